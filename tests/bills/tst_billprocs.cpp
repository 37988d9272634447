// The bill procedures on both engines: the bill's figures as a table of
// bills, line changes, returns, cancels, the void and the bill settings,
// with two stations at once on one bill or line.
#include "cashier/DataModule.h"
#include "database/procs/BillProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "tests/support/TestVenue.h"
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <iostream>
#include <limits>

using namespace ktv;
using namespace ktv::cashier;

namespace {
// The table, column and option names are Chinese, so the bytes of every literal are decoded as
// UTF-8 before they reach SQL or a comparison.
QString S(const char *s) { return QString::fromUtf8(s); }

// A room of the tests' own, inserted by initTestCase. The figure table rewrites its flags for each
// row without touching kRoom.
const QString kTestRoom = S("T00001");
// The bill of kTestRoom. accountTotal deletes and inserts it for each row, and the last row's bill
// stays behind for accountTotalLeavesClosedBills.
const QString kTestBill = S("T000000000001");
const QString kRoom = S("000013");   // private room "201"

// Options that change no figure: every rule of the bill off.
const QVariantMap kNeutralOptions{
    {S("最低折扣限制"), 0}, {S("税率"), 0}, {S("最低消费计算方式"), 0}, {S("满最低消费打折方案"), 0},
    {S("不满最低消费打折方案"), 0}, {S("最低消费_启用收取服务费"), 0}, {S("房台费_启用允许打折"), 0},
    {S("房台费_启用收取服务费"), 0}, {S("房台费_启用入最低消费"), 0}, {S("服务费_启用允许打折"), 0},
    {S("服务费_启用入最低消费"), 0}, {S("节目费计算方式"), 0}, {S("节目费_启用允许打折"), 0},
    {S("节目费_启用收取服务费"), 0}, {S("节目费_启用入最低消费"), 0}, {S("小时费_启用允许打折"), 0},
    {S("小时费_启用收取服务费"), 0}, {S("小时费_启用入最低消费"), 0}, {S("小时费_第一个钟折扣率"), 100},
    {S("小时费_第二个钟折扣率"), 100}, {S("小时费_第三个钟折扣率"), 100}, {S("即付款流程模式"), 0}};

// Updates the given columns of the rows that match. Values are bound as :v0, :v1 and so on, but
// table, column names and condition go into the SQL as text, so they must come from the test
// itself. whereParams must not use the names v0, v1 and so on, because those entries would be
// overwritten.
void setColumns(const QSqlDatabase &db, const QString &table, const QVariantMap &values, const QString &where,
                const QVariantMap &whereParams = {})
{
    // With no columns the statement would read SET WHERE, which is not valid SQL. Table rows
    // without settings rely on this return.
    if (values.isEmpty()) return;
    QStringList sets;
    QVariantMap p = whereParams;
    int i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        sets << S("%1 = :v%2").arg(it.key()).arg(i);
        p.insert(S("v%1").arg(i), it.value());
    }
    execSql(db, S("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(S(", ")), where), p);
}

// Splits each entry at its first '=' only, so a later '=' stays in the value. Values remain text,
// and the database converts them to the column's type when they are written. If a name occurs
// twice, the later entry wins.
QVariantMap pairs(const QStringList &list)
{
    QVariantMap m;
    for (const QString &p : list) m.insert(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
    return m;
}

// Reads one amount as Money, so that tests compare amounts and not whatever number type the driver
// returns.
Money money(const QSqlDatabase &db, const QString &sql, const QVariantMap &p = {})
{
    return Money::fromVariant(scalar(db, sql, p));
}

// Recalculates the stored figures of one bill. The tests expect done for an open bill and code 1
// for one that must stay untouched.
Outcome total(const QSqlDatabase &db, const QString &bill, const QString &room)
{
    return procs::AccountTotal{.accountNo = bill, .roomId = room}.call(db);
}
} // namespace

// Qt Test runs the slots in the order they are declared, and they share one open bill, so that
// order matters. sendBack leaves a gift of 30.00 that voidBill counts, billSettings expects the
// fee and guest count the room was opened with, and voidBill comes last because it closes the
// bill.
class TstBillProcs : public test::VenueTest<TDMod> {
    Q_OBJECT

    QString bill;   // the open bill of kRoom with placed lines

    // Adds a pending line to the shared bill and returns the refusal text, which is empty on
    // success. The line gets its detail number only through place(). A giver is passed together
    // with kind 1, a gift; without a giver the name is left empty as well.
    QString order(const QString &item, int count, int kind = 0, const QString &giver = QString())
    {
        const Outcome o = procs::OrderDish{.roomId = kRoom, .accountNo = bill, .menuId = item, .orderCount = count,
                                           .ulmType = kind, .ulmName = giver.isEmpty() ? QString() : S("黄志强"),
                                           .ulmId = giver, .ordererName = S("张明"), .ordererId = S("000001")}
                              .call(db);
        return o.reason;
    }
    // Places the pending lines of the bill. QVERIFY2 returns from this helper only, so after a
    // failure here the calling test still runs on, with the failure recorded.
    void place()
    {
        const Outcome o = procs::CommitOrderDish{.accountNo = bill, .roomId = kRoom, .ordererName = S("张明"),
                                                 .ordererId = S("000001")}
                              .call(db);
        QVERIFY2(o.done(), qPrintable(o.reason));
    }
    // The newest ordered line of an item. Several tests order the same item on the same bill,
    // hence MAX; return lines carry a negative count and are left out. Without a match the result
    // is 0.
    qint64 lineId(const QString &item)
    {
        return scalar(db, S("SELECT MAX(ID) FROM T_消费明细库 WHERE 帐单号 = :b AND 菜品代码 = :i AND 数量 > 0"),
                      {{S("b"), bill}, {S("i"), item}}).toLongLong();
    }
    // Returns address a line by its ID, while cancels and changes address it by order number; this
    // leads from one to the other.
    qint64 orderNoOf(qint64 id)
    {
        return scalar(db, S("SELECT 落单序号 FROM T_消费明细库 WHERE ID = :id"), {{S("id"), id}}).toLongLong();
    }
    // What the giver 000011 has given so far. Tests mostly compare the difference before and after
    // a step, because modifyLine overwrites the balance itself.
    Money gifted() { return money(db, S("SELECT 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'")); }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // The hour fee depends on the current time. With the clock held at 21:00, a bill opened at
        // 18:30 has run for exactly two and a half hours.
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(21, 0)));
        openVenue();
        execSql(db, S("INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 房台类型代码, 启用状态, 房台状态代码) "
                      "VALUES (:c, 'T1', '02', '03', 1, 3)"),
                {{S("c"), kTestRoom}});
        // The guest count of 4 comes back in billSettings, whose expected log text reads 4→6.
        QCOMPARE((procs::OpenRoom{.roomId = kRoom, .userName = S("张明"), .userId = S("000001"), .consumerCount = 4}.call(db)).code, 0);
        bill = test::billOf(db, kRoom);
        // The member card row of accountTotal sets a minimum of 500 and expects a total of 200.00,
        // which holds only while this card waives the minimum.
        execSql(db, S("UPDATE T_会员卡信息 SET 启用免最低消费 = 1 WHERE 会员卡编号 = '100001'"));
    }

    // The figures of a bill from its settings, its room, a member card and
    // its placed lines ("price*count:kind:flags", flags m counts toward the
    // minimum, s bears service, d may be discounted).
    void accountTotal_data()
    {
        // Each row states only what differs from the neutral options and the plain bill that
        // accountTotal sets up. Expected figures not named in a row are not checked.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("room");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        // Goods 200 and room fee 100 both bear service: 300 at 10% gives 30, so the total is 330.
        QTest::newRow("lines, room fee and service")
            << QStringList{"房台费_启用收取服务费=1"} << QStringList{"房台费=100", "服务费率=10"} << none
            << QStringList{"100*2:0:s"}
            << QStringList{"菜类消费金额=200.00", "服务费金额=30.00", "合计金额=330.00", "应收金额=330.00"};
        // 450 passes the minimum of 300. Only the 400 flagged d is discounted: 20% of it is 80,
        // leaving 370.
        QTest::newRow("minimum met, discount on the discountable lines")
            << none << QStringList{"最低消费金额=300", "折扣率=80"} << QStringList{"启用最低消费=1"}
            << QStringList{"200*2:0:md", "50*1:0:m"}
            << QStringList{"合计金额=450.00", "折扣金额=80.00", "应收金额=370.00"};
        // Only the part above the minimum is discounted: 400 - 300 = 100, and 20% of that is 20.
        QTest::newRow("minimum met, discount above the minimum")
            << QStringList{"满最低消费打折方案=1"} << QStringList{"最低消费金额=300", "折扣率=80"}
            << QStringList{"启用最低消费=1"} << QStringList{"400*1:0:md"}
            << QStringList{"折扣金额=20.00", "应收金额=380.00"};
        // The whole 450 is discounted by 20%, which is 90, although the line has no d flag and the
        // room fee option for discounts is off.
        QTest::newRow("minimum met, discount on the whole bill")
            << QStringList{"满最低消费打折方案=2"} << QStringList{"最低消费金额=300", "折扣率=80", "房台费=50"}
            << QStringList{"启用最低消费=1"} << QStringList{"400*1:0:m"}
            << QStringList{"合计金额=450.00", "折扣金额=90.00", "应收金额=360.00"};
        // Goods of 200 are raised to the minimum of 300. Under scheme 0 even the line flagged d
        // gets no discount.
        QTest::newRow("minimum not met, no discount")
            << none << QStringList{"最低消费金额=300", "折扣率=80"} << QStringList{"启用最低消费=1"}
            << QStringList{"200*1:0:md"}
            << QStringList{"最低消费金额=300.00", "合计金额=300.00", "折扣金额=0.00", "应收金额=300.00"};
        // The discount is 20% of the 200 in goods, which is 40. The shortfall of 100 is charged in
        // full, so 300 - 40 = 260 is due.
        QTest::newRow("minimum not met, discountable lines")
            << QStringList{"不满最低消费打折方案=1"} << QStringList{"最低消费金额=300", "折扣率=80"}
            << QStringList{"启用最低消费=1"} << QStringList{"200*1:0:md"}
            << QStringList{"折扣金额=40.00", "应收金额=260.00"};
        // Here the shortfall is discounted too: 20% of 300 is 60.
        QTest::newRow("minimum not met, whole bill with the shortfall")
            << QStringList{"不满最低消费打折方案=2"} << QStringList{"最低消费金额=300", "折扣率=80"}
            << QStringList{"启用最低消费=1"} << QStringList{"200*1:0:md"}
            << QStringList{"折扣金额=60.00", "应收金额=240.00"};
        // The minimum is worked out as 100 for each of 3 guests, and the 100 in goods is raised to
        // that 300.
        QTest::newRow("minimum per guest")
            << QStringList{"最低消费计算方式=1"} << QStringList{"最低消费单价=100", "消费人数=3"}
            << QStringList{"启用最低消费=1"} << QStringList{"100*1:0:m"}
            << QStringList{"最低消费金额=300.00", "合计金额=300.00"};
        // The room's flag decides: with it off, the 300 on the bill is replaced by 0.
        QTest::newRow("room without a minimum")
            << none << QStringList{"最低消费金额=300"} << none << QStringList{"100*1:0:m"}
            << QStringList{"最低消费金额=0.00", "合计金额=100.00"};
        // Goods 150 and room fee 100 make 250, so only 50 is missing. If the fee did not count,
        // goods would be raised to 300 and the total would be 400.
        QTest::newRow("fees counted toward the minimum")
            << QStringList{"房台费_启用入最低消费=1"} << QStringList{"最低消费金额=300", "房台费=100"}
            << QStringList{"启用最低消费=1"} << QStringList{"150*1:0:m"}
            << QStringList{"合计金额=300.00"};
        // Service is taken on the 200 in goods and on the missing 100: 10% of 300 is 30, on top of
        // the 300.
        QTest::newRow("service on the shortfall")
            << QStringList{"最低消费_启用收取服务费=1"} << QStringList{"最低消费金额=300", "服务费率=10"}
            << QStringList{"启用最低消费=1"} << QStringList{"200*1:0:ms"}
            << QStringList{"服务费金额=30.00", "合计金额=330.00"};
        // 100 plus 5.50 tax is 105.50, and the half is rounded up to 106. The next row shows the
        // other side, 100.49 becoming 100.
        QTest::newRow("tax on the discounted total, due half up")
            << none << QStringList{"启用收取税费=1", "税率=5.5"} << none << QStringList{"100*1:0:"}
            << QStringList{"税费金额=5.50", "应收金额=106.00"};
        QTest::newRow("due rounds down below half")
            << none << none << none << QStringList{"100.49*1:0:"} << QStringList{"合计金额=100.49", "应收金额=100.00"};
        // From 18:30 to 21:00 is two and a half hours. A started hour is charged whole, each at
        // its own rate: 100 + 80 + 50 = 230.
        QTest::newRow("hour fee across three hours")
            << QStringList{"小时费_第二个钟折扣率=80", "小时费_第三个钟折扣率=50"}
            << QStringList{"小时费单价=100", "开台时间=2026-03-14 18:30:00"} << QStringList{"启用小时计费=1"} << none
            << QStringList{"小时费金额=230.00", "合计金额=230.00"};
        // One minute after opening, the full first hour is already due.
        QTest::newRow("hour fee in the first hour")
            << none << QStringList{"小时费单价=100", "开台时间=2026-03-14 20:59:00"} << QStringList{"启用小时计费=1"}
            << none << QStringList{"小时费金额=100.00"};
        QTest::newRow("programme fee per guest")
            << QStringList{"节目费计算方式=1"} << QStringList{"节目费单价=25", "消费人数=4"} << none << none
            << QStringList{"节目费金额=100.00", "合计金额=100.00"};
        // The room's own fee of 60 applies. Charging per guest would give 25 for each of the
        // default 2 guests, which is 50.
        QTest::newRow("programme fee of the room")
            << none << QStringList{"节目费单价=25"} << QStringList{"节目费=60"} << none << QStringList{"节目费金额=60.00"};
        // Room fee, programme fee, service and minimum all drop out, leaving the 200 in goods. The
        // bill's own rate stays at 100, so the discount of 24, a rate of 88, comes from the card.
        QTest::newRow("member card waives fees, service and minimum, discounts")
            << none
            << QStringList{"会员卡编号=100001", "房台费=100", "服务费率=10", "最低消费金额=500", "节目费单价=0"}
            << QStringList{"启用最低消费=1", "节目费=60"} << QStringList{"200*1:0:msd"}
            << QStringList{"节目费金额=0.00", "服务费金额=0.00", "合计金额=200.00", "折扣金额=24.00", "应收金额=176.00"};
        // Sold goods are 200 - 100 = 100, and the gift of 50 appears only in its own figure. The
        // count is 2 - 1 + 3 = 4: the return is subtracted, the kind 3 line is counted, the gift
        // is not.
        QTest::newRow("gifts and returns")
            << none << none << none << QStringList{"100*2:0:", "50*1:1:", "100*-1:0:", "0*3:3:"}
            << QStringList{"菜类消费金额=100.00", "菜类消费数量=4", "赠送金额=50.00", "合计金额=100.00"};
        // The rate of 70 is lifted to the venue's 90, so 10% of 100 comes off instead of 30%.
        QTest::newRow("venue floor raises the rate")
            << QStringList{"最低折扣限制=90"} << QStringList{"折扣率=70"} << none << QStringList{"100*1:0:d"}
            << QStringList{"折扣金额=10.00"};
        // The bill asks for 50, but the discount is 30: this manager may not go below 70.
        QTest::newRow("manager floor by code")
            << none << QStringList{"折扣率=50", "打折人代码=000011", "打折人姓名=黄志强"} << none << QStringList{"100*1:0:d"}
            << QStringList{"折扣金额=30.00", "应收金额=70.00"};
        QTest::newRow("a rate out of range is no discount")
            << none << QStringList{"折扣率=0"} << none << QStringList{"100*1:0:d"} << QStringList{"折扣金额=0.00"};
    }
    void accountTotal()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QStringList, options);
        QFETCH(QStringList, settings);
        QFETCH(QStringList, room);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        // The row's options replace the neutral values of the same name. Starting from the full
        // set each time also removes what the previous row or test switched on.
        QVariantMap opt = kNeutralOptions;
        opt.insert(pairs(options));
        setColumns(db, S("T_经营参数"), opt, S("1 = 1"));
        QVariantMap r{{S("启用小时计费"), 0}, {S("启用最低消费"), 0}, {S("节目费"), 0}};
        r.insert(pairs(room));
        setColumns(db, S("T_房台库"), r, S("房台代码 = :c"), {{S("c"), kTestRoom}});
        // The previous row left this bill and its lines. Lines that stayed would be added into
        // this row's figures.
        execSql(db, S("DELETE FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), kTestBill}});
        execSql(db, S("DELETE FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), kTestBill}});
        // The plain bill: open, two guests, and a rate of 100, which means no discount. The
        // settings of the row are written over it next.
        execSql(db, S("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 开台时间, 消费人数, 折扣率) "
                      "VALUES (:b, :c, 'T1', 0, '2026-03-14 20:00:00', 2, 100)"),
                {{S("b"), kTestBill}, {S("c"), kTestRoom}});
        setColumns(db, S("T_帐单库"), pairs(settings), S("帐单号 = :b"), {{S("b"), kTestBill}});
        for (const QString &l : lines) {
            // "200*2:0:md" gives "200*2", kind "0" and flags "md". A line without flags keeps its
            // last colon, so that p[2] exists and is empty.
            const QStringList p = l.split(QLatin1Char(':'));
            const Money price = Money::fromString(p[0].section(QLatin1Char('*'), 0, 0));
            const int count = p[0].section(QLatin1Char('*'), 1).toInt();
            // The detail number '1' is what makes this a placed line. A return such as "100*-1"
            // gets a negative amount through times().
            execSql(db,
                    S("INSERT INTO T_消费明细库 (帐单号, 落单序号, 明细号, 房台代码, 菜品代码, 菜品名称, 单价, 数量, 金额, 提赠方式代码, "
                      "取消单否, 启用计入最低消费, 启用收取服务费, 启用允许打折) VALUES (:b, 1, '1', :c, '0101', 'x', :p, :n, :a, :k, 0, "
                      ":m, :s, :d)"),
                    {{S("b"), kTestBill}, {S("c"), kTestRoom}, {S("p"), price.toVariant()}, {S("n"), count},
                     {S("a"), price.times(count).toVariant()}, {S("k"), p[1].toInt()},
                     {S("m"), p[2].contains(QLatin1Char('m')) ? 1 : 0}, {S("s"), p[2].contains(QLatin1Char('s')) ? 1 : 0},
                     {S("d"), p[2].contains(QLatin1Char('d')) ? 1 : 0}});
        }
        // A pending and a cancelled line count for nothing.
        execSql(db, S("INSERT INTO T_消费明细库 (帐单号, 落单序号, 明细号, 房台代码, 菜品代码, 单价, 数量, 金额, 提赠方式代码, 取消单否) "
                      "VALUES (:b, 2, '', :c, '0101', 1000, 1, 1000, 0, 0), (:b, 3, '1', :c, '0101', 1000, 1, 1000, 0, 1)"),
                {{S("b"), kTestBill}, {S("c"), kTestRoom}});
        const Outcome o = total(db, kTestBill, kTestRoom);
        QVERIFY2(o.done(), qPrintable(o.reason));
        const QVariantMap want = pairs(expected);
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            const QVariant got = scalar(db, S("SELECT %1 FROM T_帐单库 WHERE 帐单号 = :b").arg(it.key()), {{S("b"), kTestBill}});
            // Engines may return the same number with different decimals. Counts are compared as
            // whole numbers and amounts as Money text, so one expected table serves both.
            const QString text = it.key() == S("菜类消费数量") ? QString::number(got.toLongLong()) : Money::fromVariant(got).toString();
            // The column name is added to both sides only so that a failure message says which
            // figure differs.
            QCOMPARE(text + S(" ") + it.key(), it.value().toString() + S(" ") + it.key());
        }
        // Twice gives the same row.
        const QVariant due = scalar(db, S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), kTestBill}});
        QVERIFY(total(db, kTestBill, kTestRoom).done());
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), kTestBill}})),
                 Money::fromVariant(due));
    }

    // An empty, unknown, settled or voided bill is left untouched.
    void accountTotalLeavesClosedBills()
    {
        KTV_REQUIRE_ENGINE();
        setColumns(db, S("T_经营参数"), kNeutralOptions, S("1 = 1"));
        // An empty bill number gets the same code as an unknown one.
        QCOMPARE(total(db, QString(), kTestRoom).code, 1);
        QCOMPARE(total(db, S("NOSUCHBILL"), kTestRoom).code, 1);
        for (int state : {1, 2}) {
            // States 1 and 2 are settled and voided. A due amount of 12.34 beside a total of 0 is
            // no result of a calculation, so it survives only if the procedure writes nothing.
            execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = :s, 应收金额 = 12.34, 合计金额 = 0 WHERE 帐单号 = :b"),
                    {{S("s"), state}, {S("b"), kTestBill}});
            QCOMPARE(total(db, kTestBill, kTestRoom).code, 1);
            QCOMPARE(money(db, S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), kTestBill}}).toString(), S("12.34"));
        }
    }

    // Returns: at most what is left of a line, under its lock; gifts come back
    // to their giver; a return line has an order number of its own.
    void sendBack()
    {
        KTV_REQUIRE_ENGINE();
        setColumns(db, S("T_经营参数"), kNeutralOptions, S("1 = 1"));
        // Four beers at 25.00 and two gifts at 30.00 are the starting stock for all the counts
        // below.
        QCOMPARE(order(S("0101"), 4), QString());
        QCOMPARE(order(S("0102"), 2, 1, S("000011")), QString());
        place();
        const qint64 beer = lineId(S("0101")), gift = lineId(S("0102"));
        // The call fills maxNum in this same object, so it is called again after each return to
        // read what is left.
        procs::GetBackMenuNum left{.id = beer, .accountNo = bill};
        QVERIFY(left.call(db).done());
        QCOMPARE(left.maxNum, 4);
        // Returns are passed as negative counts. This one takes 3 of 4, so 1 is left and the
        // following -2 is refused.
        QCOMPARE((procs::MenuSendBack{.id = beer, .ulTypeId = 0, .backSendCount = -3}.call(db)).code, 0);
        QVERIFY(left.call(db).done());
        QCOMPARE(left.maxNum, 1);
        QCOMPARE((procs::MenuSendBack{.id = beer, .ulTypeId = 0, .backSendCount = -2}.call(db)).code, 2);
        QCOMPARE((procs::MenuSendBack{.id = beer, .ulTypeId = 0, .backSendCount = 0}.call(db)).code, 2);
        // The smallest 64-bit number has no positive counterpart, so simply negating it would
        // overflow. It must be refused like any other count that is too large.
        QCOMPARE((procs::MenuSendBack{.id = beer, .ulTypeId = 0, .backSendCount = std::numeric_limits<qint64>::min()}.call(db)).code, 2);
        QCOMPARE((procs::MenuSendBack{.id = beer, .ulTypeId = 0, .backSendCount = 1}.call(db)).code, 2);
        QCOMPARE((procs::MenuSendBack{.id = beer, .ulTypeId = 0, .backSendCount = -1}.call(db)).code, 0);
        QVERIFY(left.call(db).done());
        QCOMPARE(left.maxNum, 0);
        // Code 1 says that the line has nothing left to return, whereas code 2 above refuses the
        // count itself.
        QCOMPARE((procs::MenuSendBack{.id = beer, .ulTypeId = 0, .backSendCount = -1}.call(db)).code, 1);
        // The return lines: own order numbers, the original named, placed.
        Dataset r(db);
        // Ordering by ID puts the return of 3 first, so the checks on the open record expect -3
        // and 3 * 25.00 = 75.00 as a negative amount.
        r.setSql(S("SELECT 落单序号, 数量, 金额, 明细号, 出品状态 FROM T_消费明细库 WHERE 退品原ID = :id ORDER BY ID"));
        r.bind(S("id"), beer);
        QCOMPARE(r.open(), 2);
        QVERIFY(r.field(S("落单序号")).asInt64() != orderNoOf(beer));
        QCOMPARE(r.field(S("数量")).asInt(), -3);
        QCOMPARE(r.field(S("金额")).asMoney().toString(), S("-75.00"));
        QVERIFY(!r.field(S("明细号")).asTrimmed().isEmpty());
        QCOMPARE(r.field(S("出品状态")).asTrimmed(), S("不出品"));
        // A line that is a return, or another bill's, returns nothing.
        procs::GetBackMenuNum other{.id = beer, .accountNo = S("NOSUCHBILL")};
        // A line that does not belong to the given bill is no error; there is just nothing to
        // return.
        QVERIFY(other.call(db).done());
        QCOMPARE(other.maxNum, 0);
        // A returned gift is given back to its giver.
        const Money before = gifted();
        // The kind passed must match the line. Kind 0 does not find the gift, and kind 1 does.
        QCOMPARE((procs::MenuSendBack{.id = gift, .ulTypeId = 0, .backSendCount = -1}.call(db)).code, 1);
        QCOMPARE((procs::MenuSendBack{.id = gift, .ulTypeId = 1, .backSendCount = -1}.call(db)).code, 0);
        QCOMPARE((before - gifted()).toString(), S("30.00"));
        QVERIFY(total(db, bill, kRoom).done());
        // All four beers went back, so goods are 0. One of the two gifts remains, which gives the
        // 30.00 below and is still on the bill when voidBill runs.
        QCOMPARE(money(db, S("SELECT 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("0.00"));
        QCOMPARE(money(db, S("SELECT 赠送金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("30.00"));
    }

    // Cancels take the whole group and its return lines, record the manager
    // whose card allowed it, and give gifts back; only a manager holding
    // 启用允许取消单 may.
    void cancelPlacedLine()
    {
        KTV_REQUIRE_ENGINE();
        // The chosen members of the set meal are stored for the bill first, so that ordering 0701
        // brings them along as lines.
        execSql(db, S("INSERT INTO T_备落单套餐成员明细 (帐单号, 套餐方案代码, 菜品代码, 数量) VALUES (:b, '01', '0101', 12), "
                      "(:b, '01', '0602', 1)"), {{S("b"), bill}});
        QCOMPARE(order(S("0701"), 1), QString());   // a set meal with its members
        QCOMPARE(order(S("0102"), 1, 1, S("000011")), QString());
        place();
        const qint64 set = lineId(S("0701")), gift = lineId(S("0102"));
        // The set and its members share one order number, which is how a single cancel reaches the
        // whole group.
        QVERIFY(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 落单序号 = :o"), {{S("o"), orderNoOf(set)}}).toInt() >= 2);
        // This return line has its own order number. The cancel can reach it only through the ID
        // of the line it came from.
        QCOMPARE((procs::MenuSendBack{.id = set, .ulTypeId = 0, .backSendCount = -1}.call(db)).code, 0);
        auto cancel = [&](qint64 id, const QString &manager) {
            return procs::CancelMenu{.accountNo = bill, .orderNo = orderNoOf(id), .doAction = 1, .cancelManId = manager,
                                     .cancelDesc = S("手误"), .userName = S("张明"), .userId = S("000001")}
                .call(db);
        };
        // 林小燕 holds no right to cancel.
        const Outcome refused = cancel(set, S("000012"));
        QCOMPARE(refused.code, 3);
        QCOMPARE(refused.reason, S("此卡无效！请核对。"));
        QCOMPARE(cancel(set, S("000011")).code, 0);
        // Counts the lines of the group, and of its return, whose cancel flag, manager or reason
        // differs from what was given; 0 means none does.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE (落单序号 = :o OR 退品原ID = :id) AND "
                              "(取消单否 <> 1 OR 取消人代码 <> '000011' OR 取消人姓名 <> '黄志强' OR 取消原因 <> '手误')"),
                         {{S("o"), orderNoOf(set)}, {S("id"), set}}).toInt(),
                 0);
        // A group that is already cancelled is refused with code 2, so its gifts cannot be given
        // back twice.
        QCOMPARE(cancel(set, S("000011")).code, 2);
        const Money before = gifted();
        QCOMPARE(cancel(gift, S("000011")).code, 0);
        QCOMPARE((before - gifted()).toString(), S("30.00"));
        // Stored liquor is never cancelled.
        execSql(db, S("UPDATE T_消费明细库 SET 提赠方式代码 = 3, 取消单否 = 0 WHERE ID = :id"), {{S("id"), gift}});
        QCOMPARE(cancel(gift, S("000011")).code, 2);
        // Puts the line back to cancelled. Left active, it would remain on the bill the later
        // tests go on using.
        execSql(db, S("UPDATE T_消费明细库 SET 取消单否 = 1 WHERE ID = :id"), {{S("id"), gift}});
    }

    // The line change: kind, giver and request; count and price stay.
    void modifyLine()
    {
        KTV_REQUIRE_ENGINE();
        QCOMPARE(order(S("0201"), 1), QString());
        place();
        const qint64 id = lineId(S("0201"));
        // Count and price repeat the stored line. The procedure compares them and refuses a
        // difference, so they work as a check and not as new values.
        procs::ModificationMenu m{.accountNo = bill, .orderNo = orderNoOf(id), .count = 1, .price = Money::fromYuan(680),
                                  .ulType = 1, .ulManName = S("黄志强"), .ulManId = S("000011"), .markRequest = S("加冰"),
                                  .userName = S("张明"), .userId = S("000001")};
        // More than the giver may still give.
        execSql(db, S("UPDATE T_高级经营权限人 SET 已赠送金额 = 900 WHERE 员工代码 = '000011'"));
        QCOMPARE(m.call(db).code, 3);
        execSql(db, S("UPDATE T_高级经营权限人 SET 已赠送金额 = 0 WHERE 员工代码 = '000011'"));
        m.count = 2;
        QCOMPARE(m.call(db).code, 2);
        m.count = 1;
        m.price = Money::fromYuan(1);
        QCOMPARE(m.call(db).code, 2);
        m.price = Money::fromYuan(680);
        QCOMPARE(m.call(db).code, 0);
        // The balance was set to 0 just before, so the whole price of the line must now stand
        // against the giver.
        QCOMPARE(gifted().toString(), S("680.00"));
        Dataset l(db);
        l.setSql(S("SELECT 提赠方式代码, 提赠人代码, 出品要求 FROM T_消费明细库 WHERE ID = :id"));
        l.bind(S("id"), id);
        l.open();
        QCOMPARE(l.field(S("提赠方式代码")).asInt(), 1);
        QCOMPARE(l.field(S("出品要求")).asTrimmed(), S("加冰"));
        // Back to no gift: the giver gets it back, the person is emptied.
        m.ulType = 0;
        QCOMPARE(m.call(db).code, 0);
        QCOMPARE(gifted().toString(), S("0.00"));
        // Opening again with the same binding reads the line as it is after the second change.
        l.open();
        QCOMPARE(l.field(S("提赠人代码")).asTrimmed(), QString());
        QVERIFY(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '改单'")).toInt() >= 2);
        // A cancelled line cannot be changed.
        execSql(db, S("UPDATE T_消费明细库 SET 取消单否 = 1 WHERE ID = :id"), {{S("id"), id}});
        // Code 1 is the answer for a cancelled line, as against code 2 for a wrong count or price.
        // twoStationsOnOneLine relies on this.
        QCOMPARE(m.call(db).code, 1);
    }

    // The settings the cashier changes: only those columns, checked, logged.
    void billSettings_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("refusal");
        // The only accepted row. billSettings checks its values and its log text literally, so a
        // second accepted row would need its expectations in the table.
        QTest::newRow("fees and rates") << QStringList{"房台费=120", "服务费率=12.5", "消费人数=6"} << QString();
        QTest::newRow("negative fee") << QStringList{"房台费=-1"} << S("【房台费】必须是0或以上的金额。");
        QTest::newRow("fee not a number") << QStringList{"小时费单价=abc"} << S("【小时费单价】必须是0或以上的金额。");
        QTest::newRow("service over 100") << QStringList{"服务费率=101"} << S("【服务费率】必须在0到100之间。");
        QTest::newRow("guests 0") << QStringList{"消费人数=0"} << S("【本台人数】必须在1到100之间。");
        QTest::newRow("rate 101") << QStringList{"折扣率=101"} << S("折扣率值域无效！请输入1 ~ 100 以内的有效折扣率。");
        QTest::newRow("manager without the right") << QStringList{"打折人代码=000012"} << S("折扣人【000012】没有打折权限。");
        QTest::newRow("currency without a rate") << QStringList{"币种=无此币"} << S("币种【无此币】没有有效的汇率，请先设置汇率。");
        // The amount due is calculated from the bill, so it is refused by name even though the
        // value is a valid amount.
        QTest::newRow("a figure") << QStringList{"应收金额=1"} << S("【应收金额】不能在帐单中修改。");
    }
    void billSettings()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QStringList, changes);
        QFETCH(QString, refusal);
        const QString before = scalar(db, S("SELECT 房台费 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString();
        const Outcome o = procs::saveBillSettings(db, bill, pairs(changes), S("张明"), S("000001"));
        QCOMPARE(o.reason, refusal);
        // A refused change must leave the bill as it was; the room fee is compared with the value
        // read before the call.
        if (!refusal.isEmpty()) {
            QCOMPARE(scalar(db, S("SELECT 房台费 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), before);
            return;
        }
        QCOMPARE(money(db, S("SELECT 房台费 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("120.00"));
        // The newest entry is wanted, because line changes are logged under the same type. The
        // text lists old and new values of the changed columns; 98.00, 10.0000 and 4 are what the
        // bill had since opening.
        QCOMPARE(scalar(db, S("SELECT 操作描述 FROM S_系统操作日志 WHERE 操作类型 = '改单' ORDER BY ID DESC")).toString(),
                 S("帐单号：%1 房台费：98.00→120.00；服务费率：10.0000→12.5000；消费人数：4→6").arg(bill));
    }

    // The discounting manager is kept by code; his floor holds whatever rate
    // was written.
    void discountManagerByCode()
    {
        KTV_REQUIRE_ENGINE();
        setColumns(db, S("T_经营参数"), kNeutralOptions, S("1 = 1"));
        // Only the code is passed, and the name must be filled in from it. The rate of 50 is
        // accepted here; the manager's floor is applied when the bill is totalled, as the row
        // "manager floor by code" shows.
        const Outcome o = procs::saveBillSettings(db, bill, {{S("打折人代码"), S("000011")}, {S("折扣率"), 50}}, S("张明"), S("000001"));
        QVERIFY2(o.done(), qPrintable(o.reason));
        QCOMPARE(scalar(db, S("SELECT 打折人姓名 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("黄志强"));
        // An empty code removes the manager and must clear the name with it. COALESCE lets the
        // column be null or empty.
        QVERIFY(procs::saveBillSettings(db, bill, {{S("打折人代码"), QString()}}, S("张明"), S("000001")).done());
        QCOMPARE(scalar(db, S("SELECT COALESCE(打折人姓名, '') FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), QString());
    }

    // A bill change saved at one station while another places an order: the
    // order stays in the totals.
    void settingsSavedWhileAnotherOrders()
    {
        KTV_REQUIRE_ENGINE();
        setColumns(db, S("T_经营参数"), kNeutralOptions, S("1 = 1"));
        QVERIFY(total(db, bill, kRoom).done());
        // Station 1 has the bill on screen; station 2 orders meanwhile.
        const QSqlDatabase station2 = tdb->openAnother(S("settings2"));
        // The order, its placing and the new totals all go through the second connection, so the
        // first one has had no part in them.
        QCOMPARE((procs::OrderDish{.roomId = kRoom, .accountNo = bill, .menuId = S("0101"), .orderCount = 2,
                                  .ordererName = S("李红"), .ordererId = S("000002")}.call(station2)).code, 0);
        QVERIFY((procs::CommitOrderDish{.accountNo = bill, .roomId = kRoom, .ordererName = S("李红"), .ordererId = S("000002")}
                    .call(station2)).done());
        QVERIFY(total(station2, bill, kRoom).done());
        const Money withOrder = money(db, S("SELECT 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}});
        // Only the guest count is handed over. Writing back the whole bill as station 1 first saw
        // it would undo the new total, which the next comparison would show.
        QVERIFY(procs::saveBillSettings(db, bill, {{S("消费人数"), 5}}, S("张明"), S("000001")).done());
        QCOMPARE(money(db, S("SELECT 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}), withOrder);
        QVERIFY(total(db, bill, kRoom).done());
        QCOMPARE(money(db, S("SELECT 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}), withOrder);
    }

    // Two stations at once on one line: returning it, or cancelling and
    // changing it.
    void twoStationsOnOneLine_data()
    {
        // The words are passed to station() as the operation, and they also serve as keys for the
        // results.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("two returns") << "return" << "return";
        QTest::newRow("two cancels") << "cancel" << "cancel";
        QTest::newRow("cancel and change") << "cancel" << "change";
    }
    void twoStationsOnOneLine()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The three pieces match what station() returns (-3) and what it repeats as the count of
        // its change.
        QCOMPARE(order(S("0101"), 3), QString());
        place();
        const qint64 id = lineId(S("0101"));
        // A child process takes over the environment as it is when it starts, so this comes before
        // the loop that starts the stations.
        tdb->applyEnvironment();
        test::Installation inst({S("libAmbrel.so")});
        QList<QProcess *> stations;
        for (const QString &op : {first, second}) {
            auto *p = new QProcess(this);
            // With the program name these make seven arguments, the number main() looks for.
            // station() reads them by position.
            p->start(QCoreApplication::applicationFilePath(),
                     {S("--station"), op, bill, QString::number(id), QString::number(orderNoOf(id)), inst.dir()});
            stations << p;
        }
        // Both stations must be connected and waiting before either may act. Otherwise the faster
        // start would decide the order and the two calls would hardly overlap.
        for (QProcess *p : stations) {
            while (!p->canReadLine()) QVERIFY2(p->waitForReadyRead(60000), p->readAllStandardError().constData());
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        }
        for (QProcess *p : stations) p->write("go\n");
        QMap<QString, QList<int>> results;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(stations[i]->waitForFinished(600000));
            QCOMPARE(stations[i]->exitCode(), 0);
            // Two equal operations collect both codes in one list, and different ones get a list
            // each. The "ready" line has been read already, so only the code is left in the
            // output.
            results[i == 0 ? first : second] << stations[i]->readAllStandardOutput().trimmed().toInt();
        }
        // Return lines hold negative counts; the sign is turned to give the number of pieces
        // returned.
        const int returned = -scalar(db, S("SELECT COALESCE(SUM(数量), 0) FROM T_消费明细库 WHERE 退品原ID = :id"), {{S("id"), id}}).toInt();
        if (first == S("return")) {
            // Had both stations returned the line, this would be 6. Either may win, so the codes
            // are sorted before they are compared: one 0 and one 1.
            QCOMPARE(returned, 3);
            std::sort(results[first].begin(), results[first].end());
            QCOMPARE(results[first], (QList<int>{0, 1}));
        } else if (second == S("cancel")) {
            std::sort(results[first].begin(), results[first].end());
            // One cancel succeeds and the other finds the line cancelled, code 2, in whichever
            // order they ran.
            QCOMPARE(results[first], (QList<int>{0, 2}));
        } else {
            // The change went first and the cancel after it, or the change
            // found the line cancelled.
            QCOMPARE(results[S("cancel")], (QList<int>{0}));
            QVERIFY(results[S("change")] == QList<int>{0} || results[S("change")] == QList<int>{1});
        }
        // Whatever order the two stations took, a cancel that took part must have the last effect
        // on the line.
        if (first != S("return"))
            QCOMPARE(scalar(db, S("SELECT 取消单否 FROM T_消费明细库 WHERE ID = :id"), {{S("id"), id}}).toInt(), 1);
    }

    // The void: the room freed, gifts given back, payment lines kept; a bill
    // voided or settled meanwhile is refused and nothing changes.
    void voidBill()
    {
        KTV_REQUIRE_ENGINE();
        QCOMPARE(order(S("0102"), 1, 1, S("000011")), QString());
        place();
        QCOMPARE(order(S("0101"), 1), QString());   // left pending
        // A payment already entered, to show that the void keeps it while it removes the pending
        // line.
        execSql(db, S("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 付款金额) VALUES (:b, '现金', '人民币', 1, 100)"),
                {{S("b"), bill}});
        // Read after placing, so that this test's gift is already in the balance and giving it
        // back shows as a difference.
        const Money before = gifted();
        // Type 2 is the void, and its description is stored as the bill's remark.
        procs::CommitAccountUnit v{.accountNo = bill, .commitType = 2, .desc = S("走客"), .userName = S("张明"), .userId = S("000001")};
        QVERIFY(v.call(db).done());
        QCOMPARE(test::roomState(db, kRoom), code(RoomState::Free));
        QCOMPARE(test::billOf(db, kRoom), QString());
        QCOMPARE(scalar(db, S("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 2);
        QCOMPARE(scalar(db, S("SELECT 备注 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("走客"));
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_帐单付款方式明细 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 1);
        // Lines without a detail number are the pending ones. They are gone after the void, while
        // placed lines stay on the bill.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') = ''"), {{S("b"), bill}}).toInt(), 0);
        // Its gifts of the earlier tests as well: two, one returned, and this one.
        QCOMPARE((before - gifted()).toString(), S("60.00"));
        const Outcome again = v.call(db);
        QCOMPARE(again.code, 1);
        QCOMPARE(again.reason, S("此帐单已经结帐或作废。"));
        // Settling a voided bill is refused with the same code as voiding it twice. An unknown
        // type gives 9 even on this closed bill.
        QCOMPARE((procs::CommitAccountUnit{.accountNo = bill, .commitType = 1}.call(db)).code, 1);
        QCOMPARE((procs::CommitAccountUnit{.accountNo = bill, .commitType = 3}.call(db)).code, 9);
    }

    // The fixed time is global to the process, so it is released at the end.
    void cleanupTestCase() { Clock::useSystem(); }
};

// A station of its own process: "return" returns the whole line, "cancel"
// cancels it with the duty manager's card, "change" makes it a commission.
// It says ready, waits, acts and prints the return value.
static int station(const QStringList &args)
{
    const QString op = args[2], bill = args[3];
    const qint64 id = args[4].toLongLong(), orderNo = args[5].toLongLong();
    // The program directory is set before connecting, so that this process works from the
    // installation its parent prepared.
    setProgramDirForTests(args[6]);
    registerAllProcedures();
    shared::TDModCore dm;
    // Nothing has been printed at this point, so the parent, still waiting for "ready", fails and
    // shows the error output.
    if (!dm.ConnectDatabase()) return 3;
    const QSqlDatabase db = dm.ADOConnection;
    printf("ready\n");
    // Output to a pipe is held back in a buffer. Without the flush the parent would wait for
    // "ready" while this process waits for "go".
    fflush(stdout);
    std::string go;
    // Blocks until the parent has heard from both stations and releases them together.
    std::getline(std::cin, go);
    Outcome o;
    if (op == QLatin1String("return")) {
        o = procs::MenuSendBack{.id = id, .ulTypeId = 0, .backSendCount = -3}.call(db);
    } else if (op == QLatin1String("cancel")) {
        o = procs::CancelMenu{.accountNo = bill, .orderNo = orderNo, .doAction = 1, .cancelManId = S("000011"),
                              .cancelDesc = S("手误"), .userName = S("站点"), .userId = S("000002")}
                .call(db);
    } else {
        // Count 3 and price 25 must equal the stored line, or the change would be refused for that
        // reason. Both queries sort by code and take the first row, so name and code belong to one
        // person.
        o = procs::ModificationMenu{.accountNo = bill, .orderNo = orderNo, .count = 3, .price = Money::fromYuan(25),
                                    .ulType = 2, .ulManName = scalar(db, S("SELECT 提成人姓名 FROM T_提成权限人 ORDER BY 提成人代码")).toString(),
                                    .ulManId = scalar(db, S("SELECT 提成人代码 FROM T_提成权限人 ORDER BY 提成人代码")).toString(),
                                    .userName = S("站点"), .userId = S("000002")}
                .call(db);
    }
    // The procedure's code goes to the output and the exit code stays 0, so the parent can tell a
    // refusal from a process that failed.
    printf("%d\n", o.code);
    return 0;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Decided before Qt Test sees the arguments, since it does not know this option. The same
    // program thus serves as test and as station.
    if (args.size() == 7 && args[1] == QLatin1String("--station")) return station(args);
    TstBillProcs t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_billprocs.moc"
