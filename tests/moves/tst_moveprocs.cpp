// Moving, merging and swapping rooms on both engines: the rooms, the bills,
// their lines, payment lines and totals and the move log after each way;
// refusals that write nothing; and two stations of their own processes racing on the same rooms.
#include "cashier/DataModule.h"
#include "database/procs/BillProcs.h"
#include "database/procs/DayCloseProcs.h"
#include "database/procs/InstantPay.h"
#include "database/procs/MoveProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "tests/support/TestVenue.h"
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <cstdio>
#include <iostream>
#include <tuple>

using namespace ktv;
using namespace ktv::cashier;
using procs::MoveWay;

namespace {
// Opens rooms through the booking and ordering procedures, runs runMoveWay on them and reads the
// tables back as text or Money to compare with the expected state. Cases come mostly as data rows,
// and init resets rooms, bills and options before each row, so a row relies on nothing an earlier
// one set up. Tests share the one database connection db. For the race, the program starts itself
// twice with --station; main sends such a start to station(), which connects on its own, says
// ready, waits for a line and prints the code of its one move.
QString S(const char *s) { return QString::fromUtf8(s); }

// Demo rooms: private rooms 201 to 205 (room fee 98, minimum 380) and 209
// (168, 680); instant-pay tables 大厅01, 大厅02, 大厅08 (no minimum), 卡座01
// and 卡座02 (300).
const QString k201 = S("000013"), k202 = S("000014"), k203 = S("000015"), k204 = S("000016"), k205 = S("000017"),
              k209 = S("000021"), kHall1 = S("000001"), kHall2 = S("000002"), kHall8 = S("000008"), kBooth1 = S("000009"),
              kBooth2 = S("000010");

// Amounts pass through Money, so a stored amount and a SUM compare as amounts and not as the text
// an engine gave them.
Money money(const QSqlDatabase &db, const QString &sql, const QVariantMap &p = {})
{
    return Money::fromVariant(scalar(db, sql, p));
}

QString text(const QSqlDatabase &db, const QString &sql, const QVariantMap &p = {})
{
    // Trimmed, so padding spaces from a column do not decide a comparison.
    return scalar(db, sql, p).toString().trimmed();
}

// Every row of a query as text, for comparing a state before and after.
QString rowsOf(const QSqlDatabase &db, const QString &sql)
{
    QStringList out;
    QSqlQuery q(db);
    q.exec(sql);
    while (q.next()) {
        QStringList row;
        // A null value becomes an empty field here, so a row with three empty columns at its end
        // reads "000013|5|||".
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString().trimmed();
        out << row.join(QLatin1Char('|'));
    }
    // No rows give an empty string, which is what checkBillsOnOneRoom expects from its two
    // queries.
    return out.join(QLatin1Char('\n'));
}

// What a refused operation must leave untouched.
QString fingerprint(const QSqlDatabase &db)
{
    // Each list is ordered by its key, since the same rows in another order would read as a
    // change. The "#" lines keep the tables apart. The move log goes in as a count only, which is
    // enough to show that a refusal added no entry.
    return rowsOf(db, S("SELECT 房台代码, 房台状态代码, 帐单号, 客户姓名, 已收取最低消费 FROM T_房台库 ORDER BY 房台代码")) + S("\n#\n")
           + rowsOf(db, S("SELECT 帐单号, 帐单状态代码, 房台代码, 房台费, 应收金额 FROM T_帐单库 ORDER BY 帐单号")) + S("\n#\n")
           + rowsOf(db, S("SELECT ID, 帐单号, 房台代码, 金额 FROM T_消费明细库 ORDER BY ID")) + S("\n#\n")
           + rowsOf(db, S("SELECT ID, 帐单号 FROM T_帐单付款方式明细 ORDER BY ID")) + S("\n#\n")
           + rowsOf(db, S("SELECT COUNT(*) FROM T_转并台日志"));
}

// Every open bill is on exactly one room, and every room's bill is open.
void checkBillsOnOneRoom(const QSqlDatabase &db)
{
    // The query lists the offenders and not the good rows: a bill with no room counts 0, one on
    // two rooms counts 2, and both show up with their number in the failure output. QCOMPARE
    // returns from this helper only, so a caller goes on after a failure here, though the test is
    // marked as failed.
    QCOMPARE(rowsOf(db, S("SELECT b.帐单号, (SELECT COUNT(*) FROM T_房台库 r WHERE r.帐单号 = b.帐单号) FROM T_帐单库 b "
                          "WHERE b.帐单状态代码 = 0 AND (SELECT COUNT(*) FROM T_房台库 r WHERE r.帐单号 = b.帐单号) <> 1")),
             QString());
    // The other direction: a room that names a bill must be named back by that bill, and the bill
    // must be open. This catches a source room that still holds the number of a bill that has left
    // it or was voided.
    QCOMPARE(rowsOf(db, S("SELECT r.房台代码, r.帐单号 FROM T_房台库 r WHERE COALESCE(r.帐单号, '') <> '' AND NOT EXISTS "
                          "(SELECT 1 FROM T_帐单库 b WHERE b.帐单号 = r.帐单号 AND b.帐单状态代码 = 0 "
                          "AND b.房台代码 = r.房台代码)")),
             QString());
}
} // namespace

// QTest runs the private slots in the order they are declared, initTestCase once and init before
// each data row. A slot ending in _data supplies the rows of the slot of the same name. The
// helpers above the slots are not run as tests.
class TstMoveProcs : public test::VenueTest<TDMod> {
    Q_OBJECT

    // Opens a room on a new bill with placed lines ("item*count") ordered by
    // 张明 or by the order clerk 吴强.
    QString open(const QString &room, const QStringList &lines = {}, bool byClerk = false)
    {
        // The second orderer matters to the instant-pay test: unpaid lines ordered under code
        // 000009 are counted as that clerk's debt.
        const QString orderer = byClerk ? S("吴强") : S("张明"), ordererId = byClerk ? S("000009") : S("000001");
        const Outcome o = procs::OpenRoom{.roomId = room, .userName = S("张明"), .userId = S("000001"), .consumerCount = 4}.call(db);
        // A refusal is only logged, because QVERIFY returns without a value and so cannot stand in
        // a function that returns a QString.
        if (!o.done()) qWarning() << o.reason;
        const QString bill = test::billOf(db, room);
        for (const QString &l : lines) {
            // "0101*2" splits at the star into menu code 0101 and count 2.
            const Outcome d = procs::OrderDish{.roomId = room, .accountNo = bill, .menuId = l.section(QLatin1Char('*'), 0, 0),
                                               .orderCount = l.section(QLatin1Char('*'), 1).toInt(), .ordererName = orderer,
                                               .ordererId = ordererId}.call(db);
            if (!d.done()) qWarning() << d.reason;
        }
        // One commit places the lines ordered above together. A room opened without lines has
        // nothing to place, so the step is left out.
        if (!lines.isEmpty())
            procs::CommitOrderDish{.accountNo = bill, .roomId = room, .ordererName = orderer, .ordererId = ordererId}.call(db);
        // Totalled at the end, so that tests which read the bill's stored amounts right after
        // opening see the placed lines in them.
        procs::AccountTotal{.accountNo = bill, .roomId = room}.call(db);
        return bill;
    }
    void pay(const QString &bill, int amount)
    {
        // The payment line is written straight into the table, in cash at an exchange rate of 1.
        // It neither marks consumption lines as paid nor totals the bill, so a test that needs
        // either does it itself.
        execSql(db, S("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 付款金额) VALUES (:b, '现金', '人民币', 1, :a)"),
                {{S("b"), bill}, {S("a"), amount}});
    }
    Outcome run(MoveWay way, const QString &source, const QString &dest)
    {
        // The operator is the same in each call made through this helper; the log check in move()
        // expects that name in the last column.
        return procs::runMoveWay(db, way, source, dest, S("张明"), S("000001"));
    }
    // The bill's figures are what its total makes of it now.
    void checkTotalled(const QString &bill, const QString &room)
    {
        // The amounts are read, the bill is totalled again, and the amounts are read once more.
        // Equal text means the operation under test had left the bill fully totalled. If it had
        // moved lines without totalling, the second reading would differ.
        const QString before = rowsOf(db, S("SELECT 合计金额, 应收金额, 服务费金额, 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = '%1'").arg(bill));
        // The extra parentheses are needed: the commas between the braces would otherwise split
        // the macro's argument.
        QVERIFY((procs::AccountTotal{.accountNo = bill, .roomId = room}.call(db).done()));
        QCOMPARE(rowsOf(db, S("SELECT 合计金额, 应收金额, 服务费金额, 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = '%1'").arg(bill)), before);
    }
    QString areaAndType(const QString &room)
    {
        // The result has the form "area|type", the same two columns in the same order as in the
        // log row, so it can be put into the expected text as it is.
        return rowsOf(db, S("SELECT a.房台区域描述, t.房台类型描述 FROM T_房台库 r JOIN T_房台区域 a ON a.房台区域代码 = r.房台区域代码 "
                            "JOIN T_房台类型 t ON t.房台类型代码 = r.房台类型代码 WHERE r.房台代码 = '%1'").arg(room));
    }
    QString logRow()
    {
        // The newest entry is the one with the highest ID. The columns are the source's code,
        // name, area and type, then the destination's name, area and type, then the operator.
        return rowsOf(db, S("SELECT 操作类型, 源房台代码, 源房台名称, 源房台区域, 源房台类型, 目标房台名称, 目标房台区域, 目标房台类型, "
                            "操作员姓名 FROM T_转并台日志 ORDER BY ID DESC LIMIT 1"));
    }
    QString opLog()
    {
        return rowsOf(db, S("SELECT 操作类型, 操作描述 FROM S_系统操作日志 ORDER BY ID DESC LIMIT 1"));
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // The clock is pinned before the venue opens, so that nothing in this process that asks
        // for the time depends on when the tests run.
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(21, 0)));
        openVenue();
    }
    // Every test starts with every room free and no open bill.
    void init()
    {
        // Open bills are set to state 2, the state a merged bill also ends in, and not deleted.
        // Their lines and payments stay in the tables, which is why the checks further down mostly
        // select by bill number.
        execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 2 WHERE 帐单状态代码 = 0"));
        // Enabling the rooms again undoes refusals(), which disables two of them; clearing the
        // collected-minimum mark undoes the instant-pay tests.
        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = 0, 帐单号 = '', 预订服务号 = '', 客户姓名 = '', 已收取最低消费 = 0, "
                      "启用状态 = 1"));
        // uniteOwesBoth() changes these options row by row. Back at 0, they cannot alter the
        // amounts of the tests that follow.
        execSql(db, S("UPDATE T_经营参数 SET 最低消费_启用收取服务费 = 0, 房台费_启用收取服务费 = 0, 房台费_启用入最低消费 = 0, "
                      "满最低消费打折方案 = 0, 不满最低消费打折方案 = 0"));
    }

    // A member party moves from 201 to 209 with its lines, reservation and
    // guest name; the bill takes 209's fees; 201 is left requesting a change.
    void move()
    {
        const QString bill = open(k201, {S("0101*2"), S("0201*1")});
        // State, guest name and reservation are set by hand, because the opening above gives none
        // of the three. State 4 must arrive at 209 as it is, which shows that the move carries the
        // source's state and does not simply mark the destination as occupied.
        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = 4, 客户姓名 = '王先生', 预订服务号 = 'S2603140000001' WHERE 房台代码 = :c"),
                {{S("c"), k201}});
        const Outcome o = run(MoveWay::Move, k201, k209);
        QVERIFY2(o.done(), qPrintable(o.reason));
        // 201 ends in state 5 with bill, reservation and guest all empty; 209 has taken over the
        // four values 201 held.
        QCOMPARE(rowsOf(db, S("SELECT 房台代码, 房台状态代码, 帐单号, 预订服务号, 客户姓名 FROM T_房台库 WHERE 房台代码 IN ('%1', '%2') "
                              "ORDER BY 房台代码").arg(k201, k209)),
                 S("%1|5|||\n%2|4|%3|S2603140000001|王先生").arg(k201, k209, bill));
        QCOMPARE(rowsOf(db, S("SELECT 房台代码, 房台名称, 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = '%1'").arg(bill)),
                 S("%1|209|0").arg(k209));
        // 201 charges 98 with a minimum of 380. Reading 168 here and 680 below shows that both
        // figures were taken anew from the destination.
        QCOMPARE(money(db, S("SELECT 房台费 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("168.00"));
        QCOMPARE(money(db, S("SELECT 最低消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("680.00"));
        // DISTINCT folds the bill's lines into one row per room, so a single row for 209 proves
        // that no line stayed behind under 201.
        QCOMPARE(rowsOf(db, S("SELECT DISTINCT 房台代码, 房台名称 FROM T_消费明细库 WHERE 帐单号 = '%1'").arg(bill)), S("%1|209").arg(k209));
        checkTotalled(bill, k209);
        // Area and type are looked up for each room and not written out, so the check holds
        // whatever the venue's data calls them.
        QCOMPARE(logRow(), S("转台|%1|201|%2|209|%3|张明").arg(k201, areaAndType(k201), areaAndType(k209)));
        QCOMPARE(opLog(), S("转台|源房台：201 目标房台：209 帐单号：%1").arg(bill));
        checkBillsOnOneRoom(db);
    }

    // The minimum charge collected in advance at an instant-pay table goes
    // with the party; a higher minimum at the destination leaves more due.
    void moveCollectedMinimum_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<int>("collected");
        QTest::addColumn<int>("expected");
        // The mark goes from 0 (nothing collected) to 1 (collected) to 2 (collected, but more is
        // due). A booth with a minimum of 300 moving to a hall table without one keeps 1; the way
        // back raises the minimum from none to 300 and turns 1 into 2. A mark of 0 stays 0 even
        // then.
        QTest::newRow("to a lower minimum") << kBooth1 << kHall1 << 1 << 1;
        QTest::newRow("to a higher minimum") << kHall1 << kBooth1 << 1 << 2;
        QTest::newRow("nothing collected") << kHall1 << kBooth1 << 0 << 0;
    }
    void moveCollectedMinimum()
    {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(int, collected);
        QFETCH(int, expected);
        open(source);
        execSql(db, S("UPDATE T_房台库 SET 已收取最低消费 = :m WHERE 房台代码 = :c"), {{S("m"), collected}, {S("c"), source}});
        QVERIFY(run(MoveWay::Move, source, dest).done());
        QCOMPARE(scalar(db, S("SELECT 已收取最低消费 FROM T_房台库 WHERE 房台代码 = :c"), {{S("c"), dest}}).toInt(), expected);
        // The mark must leave the source, or the next party at that table would count as having
        // paid its minimum.
        QCOMPARE(scalar(db, S("SELECT 已收取最低消费 FROM T_房台库 WHERE 房台代码 = :c"), {{S("c"), source}}).toInt(), 0);
    }

    // 201 merged into 202: its fees become one placed line, its lines and
    // payment lines go over, its bill is void; no amount is lost or doubled.
    void unite()
    {
        const QString from = open(k201, {S("0101*2")});
        const QString to = open(k202, {S("0102*1")});
        pay(from, 100);
        // What the bill owes beyond its items. It has to be read before the merge, since the
        // source owes nothing afterwards and the figure could not be worked out any more.
        const Money fees = money(db, S("SELECT 应收金额 - 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), from}});
        // Guards the test itself: with no fees there would be nothing to carry over, and the
        // checks on the carried line would show nothing.
        QVERIFY(fees.cents() > 0);
        // Sum and count are taken over both bills together. After the merge the destination must
        // hold this sum plus the fees, in this count plus one line.
        const Money lines = money(db, S("SELECT SUM(金额) FROM T_消费明细库 WHERE 帐单号 IN (:f, :t)"), {{S("f"), from}, {S("t"), to}});
        const int count = scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 IN (:f, :t)"), {{S("f"), from}, {S("t"), to}}).toInt();

        const Outcome o = run(MoveWay::Unite, k201, k202);
        QVERIFY2(o.done(), qPrintable(o.reason));
        QCOMPARE(rowsOf(db, S("SELECT 房台代码, 房台状态代码, 帐单号 FROM T_房台库 WHERE 房台代码 IN ('%1', '%2') ORDER BY 房台代码").arg(k201, k202)),
                 S("%1|5|\n%2|3|%3").arg(k201, k202, to));
        // The amount is cut off the text and checked through Money below, so its number of
        // decimals plays no part in this comparison.
        QCOMPARE(rowsOf(db, S("SELECT 帐单状态代码, 备注, 应收金额 FROM T_帐单库 WHERE 帐单号 = '%1'").arg(from)).section(QLatin1Char('|'), 0, 1),
                 S("2|并台→%1").arg(to));
        QVERIFY(money(db, S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), from}}).isZero());
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), from}}).toInt(), 0);
        // One line more than the two bills had together: the line that carries the source's fees.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), to}}).toInt(), count + 1);
        QCOMPARE(money(db, S("SELECT SUM(金额) FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), to}}), lines + fees);
        // The carried line must not reach production: it is stored as confirmed, not cancelled,
        // and with a production state that says it is not produced. QString::arg leaves the
        // doubled percent sign alone, and LIKE matches the same with two wildcards as with one.
        QCOMPARE(rowsOf(db, S("SELECT 菜品代码, 菜品名称, 数量, 出品状态, 确认出品否, 取消单否 FROM T_消费明细库 WHERE 帐单号 = '%1' "
                              "AND 菜品名称 LIKE '并台转入%%'").arg(to)),
                 S("0099|并台转入201|1|不出品|1|0"));
        QCOMPARE(money(db, S("SELECT 金额 FROM T_消费明细库 WHERE 帐单号 = :b AND 菜品代码 = '0099'"), {{S("b"), to}}), fees);
        // The carried line needs a detail number like an ordered line; a line inserted without one
        // would pass the checks above.
        QVERIFY(!text(db, S("SELECT 明细号 FROM T_消费明细库 WHERE 帐单号 = :b AND 菜品代码 = '0099'"), {{S("b"), to}}).isEmpty());
        QCOMPARE(rowsOf(db, S("SELECT DISTINCT 房台代码 FROM T_消费明细库 WHERE 帐单号 = '%1'").arg(to)), k202);
        QCOMPARE(rowsOf(db, S("SELECT 帐单号, 付款金额 FROM T_帐单付款方式明细")).section(QLatin1Char('|'), 0, 0), to);
        // Totalling once more must change nothing. A merge that counted the carried fees as a line
        // and kept them as fees as well would show up here.
        checkTotalled(to, k202);
        // The merged bill now counts the lines of both and 201's fees.
        QVERIFY(money(db, S("SELECT 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), to}}) >= lines + fees);
        QCOMPARE(logRow().section(QLatin1Char('|'), 0, 2), S("并台|%1|201").arg(k201));
        QCOMPARE(opLog().section(QLatin1Char('|'), 0, 0), S("并台"));
        checkBillsOnOneRoom(db);
    }

    // Whatever the minimums, the service options, the discount schemes, the
    // member cards, tax, gifts and returns, the merged bill owes what the
    // bills owed apart, to the cent, also when the source had itself taken
    // a merge: the source's lines do not count toward the destination's
    // minimum, its shortfall keeps the service it bore, and what the source
    // made of its lines is neither discounted nor taxed again.
    void uniteOwesBoth_data()
    {
        QTest::addColumn<bool>("sourceShort");
        QTest::addColumn<bool>("destShort");
        QTest::addColumn<bool>("serviceOnMinimum");
        QTest::addColumn<bool>("serviceOnRoomFee");
        QTest::addColumn<bool>("roomFeeInMinimum");
        QTest::addColumn<int>("scheme");        // 满最低消费打折方案 and 不满最低消费打折方案
        QTest::addColumn<int>("cards");         // bit 0: a gold card on the destination, bit 1: a silver one on the source
        QTest::addColumn<bool>("tax");          // 5 % on both bills
        QTest::addColumn<bool>("giftsAndReturns");
        QTest::addColumn<bool>("chained");      // 203 merged into the source first
        // Looks at the lowest bit only, so callers shift the wanted bit down: i for the source, i
        // >> 1 for the destination.
        auto shortness = [](int i) { return i & 1 ? "short" : "met"; };
        // The five low bits of i are the five switches, which gives every combination of them
        // once. Row 5, binary 00101, has a short source, a destination that meets its minimum and
        // service on the minimum, with the two room fee options off. Schemes, cards and tax stay
        // off here, so a failure points to the minimums or the service.
        for (int i = 0; i < 32; ++i)
            QTest::addRow("source %s, destination %s, service on minimum %d, on room fee %d, room fee in minimum %d",
                          shortness(i), shortness(i >> 1), (i >> 2) & 1, (i >> 3) & 1, (i >> 4) & 1)
                << bool(i & 1) << bool(i & 2) << bool(i & 4) << bool(i & 8) << bool(i & 16) << 0 << 0 << false << false
                << false;
        // For each of the four short/met pairs the schemes, cards and tax come in: twelve rows of
        // scheme, card and tax, two with tax but no scheme, and four with gifts and returns, half
        // of them after an earlier merge. That makes 18 rows a pair, 72 in all, on top of the 32
        // above.
        for (int i = 0; i < 4; ++i) {
            const bool src = i & 1, dst = i & 2;
            for (int scheme : {1, 2})
                for (int cards : {1, 2, 3})
                    for (bool tax : {false, true})
                        QTest::addRow("source %s, destination %s, scheme %d, cards %d, tax %d", shortness(i), shortness(i >> 1),
                                      scheme, cards, int(tax))
                            << src << dst << false << false << false << scheme << cards << tax << false << false;
            QTest::addRow("source %s, destination %s, scheme 0, tax", shortness(i), shortness(i >> 1))
                << src << dst << false << false << false << 0 << 0 << true << false << false;
            QTest::addRow("source %s, destination %s, scheme 0, cards, tax", shortness(i), shortness(i >> 1))
                << src << dst << false << false << false << 0 << 3 << true << false << false;
            for (int scheme : {1, 2}) {
                QTest::addRow("source %s, destination %s, scheme %d, cards, tax, gifts and returns", shortness(i),
                              shortness(i >> 1), scheme)
                    << src << dst << true << false << false << scheme << 3 << true << true << false;
                QTest::addRow("source %s, destination %s, scheme %d, cards, tax, after an earlier merge", shortness(i),
                              shortness(i >> 1), scheme)
                    << src << dst << true << false << false << scheme << 3 << true << true << true;
            }
        }
    }
    void uniteOwesBoth()
    {
        QFETCH(bool, sourceShort);
        QFETCH(bool, destShort);
        QFETCH(bool, serviceOnMinimum);
        QFETCH(bool, serviceOnRoomFee);
        QFETCH(bool, roomFeeInMinimum);
        QFETCH(int, scheme);
        QFETCH(int, cards);
        QFETCH(bool, tax);
        QFETCH(bool, giftsAndReturns);
        QFETCH(bool, chained);
        // Both discount schemes get the same number, so a bill has a scheme whether it meets its
        // minimum or not. The options are set before the rooms are opened, so that openings and
        // totals work with them from the start.
        execSql(db, S("UPDATE T_经营参数 SET 最低消费计算方式 = 0, 最低消费_启用收取服务费 = :m, 房台费_启用收取服务费 = :f, "
                      "房台费_启用入最低消费 = :i, 满最低消费打折方案 = :s, 不满最低消费打折方案 = :s"),
                {{S("m"), serviceOnMinimum ? 1 : 0}, {S("f"), serviceOnRoomFee ? 1 : 0}, {S("i"), roomFeeInMinimum ? 1 : 0},
                 {S("s"), scheme}});
        const QString first = chained ? open(k203, {S("0102*2")}) : QString();
        const QString from = open(k201, {S("0101*2")});
        const QString to = open(k202, {S("0102*1"), S("0201*1")});
        if (giftsAndReturns)
            for (const auto &[bill, room] : {std::pair{from, k201}, std::pair{to, k202}}) {
                // The gift is ordered with type 1 under the giver's name and then placed by the
                // commit below, as it would otherwise remain an order that is not yet on the bill.
                const Outcome gift = procs::OrderDish{.roomId = room, .accountNo = bill, .menuId = S("0101"), .ulmType = 1,
                                                      .ulmName = S("黄志强"), .ulmId = S("000011"), .ordererName = S("张明"),
                                                      .ordererId = S("000001")}.call(db);
                QVERIFY2(gift.done(), qPrintable(gift.reason));
                QVERIFY((procs::CommitOrderDish{.accountNo = bill, .roomId = room, .ordererName = S("张明"),
                                                .ordererId = S("000001")}.call(db).done()));
                // The oldest line that is not a gift, so the return hits a sold item and leaves
                // the gift just placed as it is.
                const qint64 sold = scalar(db, S("SELECT MIN(ID) FROM T_消费明细库 WHERE 帐单号 = :b AND 提赠方式代码 = 0"),
                                           {{S("b"), bill}}).toLongLong();
                const Outcome back = procs::MenuSendBack{.id = sold, .ulTypeId = 0, .backSendCount = -1}.call(db);
                QVERIFY2(back.done(), qPrintable(back.reason));
            }
        // Short: a minimum of 1200, above the items of any; met: none.
        QList<std::tuple<QString, QString, bool>> bills{{from, k201, sourceShort}, {to, k202, destShort}};
        // 203 takes the source's setting for the minimum. With both short, the first merge already
        // carries a shortfall into 201, which the second merge then carries on to 202.
        if (chained) bills.prepend({first, k203, sourceShort});
        for (const auto &[bill, room, isShort] : bills) {
            // Bit 0 puts card 100001 on the destination; bit 1 puts 100002 on the other bills,
            // which includes 203 when it takes part. With cards = 3 both sides have one, with 1 or
            // 2 just one side.
            const QString card = room == k202 && (cards & 1) ? S("100001") : room != k202 && (cards & 2) ? S("100002") : QString();
            // This overwrites what the opening took from the room, so the minimum is 1200 or 0
            // whatever 201, 202 and 203 have of their own. The 10 % service is the same on each
            // bill.
            execSql(db, S("UPDATE T_帐单库 SET 服务费率 = 10, 最低消费金额 = :m, 会员卡编号 = :c, 启用收取税费 = :x, 税率 = 5 "
                          "WHERE 帐单号 = :b"),
                    {{S("m"), isShort ? 1200 : 0}, {S("c"), card}, {S("x"), tax ? 1 : 0}, {S("b"), bill}});
            // The columns were changed directly, so the stored amounts are out of date until the
            // bill is totalled. The sums below depend on this step.
            QVERIFY((procs::AccountTotal{.accountNo = bill, .roomId = room}.call(db).done()));
        }
        auto due = [&](const QString &bill) {
            return money(db, S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}});
        };
        // Taken over the bills while they are still apart. Once a bill is merged its own amount is
        // gone, and this sum is the only record of what was owed.
        Money apart, itemsApart;
        for (const auto &[bill, room, isShort] : bills) {
            apart += due(bill);
            itemsApart += money(db, S("SELECT 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}});
        }
        // Confirms that totalling kept the minimum written above and did not put back the room's
        // own; otherwise the rows marked short or met would not test what their names say.
        QCOMPARE(money(db, S("SELECT 最低消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), from}}).isZero(), !sourceShort);

        // The order matters: 201 must already hold the line carried over from 203 when it becomes
        // a source itself.
        if (chained) QVERIFY(run(MoveWay::Unite, k203, k201).done());
        const Outcome o = run(MoveWay::Unite, k201, k202);
        QVERIFY2(o.done(), qPrintable(o.reason));
        // Compared as text, so that a failure prints the two amounts.
        QCOMPARE(due(to).toString(), apart.toString());
        // The bill's own total agrees, and the carried lines hold what was
        // not the sources' items.
        checkTotalled(to, k202);
        // The rise in the item amount over the separate bills must come from the carried lines
        // (code 0099) and from nothing else. COALESCE turns a bill without such a line into 0 and
        // not null.
        QCOMPARE(money(db, S("SELECT 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), to}}) - itemsApart,
                 money(db, S("SELECT COALESCE(SUM(金额), 0) FROM T_消费明细库 WHERE 帐单号 = :b AND 菜品代码 = '0099'"),
                       {{S("b"), to}}));
    }

    // A booth merged into a hall table, both instant-pay: what the booth's
    // party paid (its minimum collected in advance, its lines inside it)
    // stays paid on the hall bill, which owes what both owed; every paid line
    // is money taken, and what was unpaid stays owed by its own debtor only.
    // Once that is collected the table clears and the day close finds nothing.
    void uniteInstantPay_data()
    {
        QTest::addColumn<bool>("minimumCollected");
        QTest::addColumn<int>("roomFee");
        QTest::newRow("minimum collected in advance") << true << 0;
        QTest::newRow("minimum collected, a room fee besides") << true << 50;
        QTest::newRow("nothing collected at the booth") << false << 0;
    }
    void uniteInstantPay()
    {
        QFETCH(bool, minimumCollected);
        QFETCH(int, roomFee);
        // The clerk's running debt starts at zero, so the figures below come from this row's two
        // tables and not from earlier orders.
        execSql(db, S("UPDATE T_点单员 SET 当前落单金额 = 0"));
        const QString booth = open(kBooth2, {S("0101*2")}, true);
        const QString hall = open(kHall8, {S("0101*1")}, true);
        // The fee is set on the bill and not on the room, and the bill is totalled again below,
        // because it had been totalled without the fee when it was opened.
        execSql(db, S("UPDATE T_帐单库 SET 房台费 = :f WHERE 帐单号 = :b"), {{S("f"), roomFee}, {S("b"), booth}});
        QVERIFY((procs::AccountTotal{.accountNo = booth, .roomId = kBooth2}.call(db).done()));
        auto sum = [&](const QString &sql, const QString &bill) { return money(db, sql, {{S("b"), bill}}); };
        // The tail of a query, used both with SUM for the amount and with ID for the list of
        // lines, so that both speak of the same lines.
        const QString unpaid = S("FROM T_消费明细库 WHERE 帐单号 = :b AND 付款状态 = '未付款'");
        // A collection from 吴强 of the bill's unpaid lines, `taken` paid in cash.
        auto collect = [&](const QString &bill, Money taken) {
            // With an amount of zero no payment line is written. That is the case of lines covered
            // by a minimum paid in advance, where the lines become paid without new money.
            if (!taken.isZero()) pay(bill, int(taken.wholeRounded()));
            // The list of lines starts empty and is filled from the query below: a collection is
            // for particular lines, not for a whole bill.
            procs::InstantCollection c{.accountNo = bill, .debtorCode = S("000009"), .ids = {}, .collectorName = S("李红"),
                                       .collectorId = S("000002")};
            QSqlQuery q(db);
            q.prepare(S("SELECT ID ") + unpaid);
            q.bindValue(S(":b"), bill);
            q.exec();
            while (q.next()) c.ids << q.value(0).toLongLong();
            const Outcome o = procs::collectInstantWithoutDialog(db, c, Money());
            QVERIFY2(o.done(), qPrintable(o.reason));
        };
        if (minimumCollected) {
            // The party pays the booth's minimum of 300 in advance. The mark on the room set below
            // goes with this money, since a payment line alone does not tell that it was the
            // minimum.
            pay(booth, 300);
            execSql(db, S("UPDATE T_房台库 SET 已收取最低消费 = 1 WHERE 房台代码 = :c"), {{S("c"), kBooth2}});
            procs::GetInstantPayMoney inside{.accountNo = booth, .noncePayMoney = sum(S("SELECT SUM(金额) ") + unpaid, booth)};
            QVERIFY(inside.call(db).done());
            // Nothing more is due, as the booth's lines fit inside the 300. This is what justifies
            // collecting them with no cash just below.
            QVERIFY(inside.shouldPayMoney.isZero());
            collect(booth, Money());
        }
        // The hall table is paid in full with real money in every row, so whatever is unpaid after
        // this belongs to the booth.
        collect(hall, sum(S("SELECT SUM(金额) ") + unpaid, hall));
        const QString due = S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b");
        const Money apart = sum(due, booth) + sum(due, hall);
        // Zero when the minimum was collected, since the booth's lines were then marked as paid;
        // otherwise the amount of the booth's lines.
        const Money owed = sum(S("SELECT SUM(金额) ") + unpaid, booth);
        const QString debt = S("SELECT 当前落单金额 FROM T_点单员 WHERE 员工代码 = '000009'");
        // The clerk's debt must equal the unpaid lines before the merge, or the same comparison
        // afterwards would prove nothing.
        QCOMPARE(money(db, debt), owed);

        const Outcome o = run(MoveWay::Unite, kBooth2, kHall8);
        QVERIFY2(o.done(), qPrintable(o.reason));
        QCOMPARE(sum(due, hall).toString(), apart.toString());
        // Lines marked as paid, gifts left out, must add up to the payments on the bill. A carried
        // line marked as paid without money behind it, or a payment left on the booth's bill,
        // would break the balance.
        QCOMPARE(sum(S("SELECT SUM(金额) FROM T_消费明细库 WHERE 帐单号 = :b AND 付款状态 = '已付款' AND 提赠方式代码 <> 1"), hall)
                     .toString(),
                 sum(S("SELECT SUM(付款金额) FROM T_帐单付款方式明细 WHERE 帐单号 = :b"), hall).toString());
        QCOMPARE(money(db, S("SELECT SUM(金额) FROM V_即付款消费明细 WHERE 付款状态 = '未付款'")).toString(), owed.toString());
        // The merge must not touch the debt: the moved lines were counted when they were ordered,
        // and counting them again under the hall bill would double the amount.
        QCOMPARE(money(db, debt).toString(), owed.toString());
        // The booth's unpaid lines are now on the hall bill, so they are collected there and not
        // on the booth's.
        if (!owed.isZero()) collect(hall, owed);
        QVERIFY(money(db, debt).isZero());
        const Outcome settled = procs::CommitAccountUnit{.accountNo = hall, .commitType = 1, .userName = S("李红"),
                                                         .userId = S("000002")}.call(db);
        QVERIFY2(settled.done(), qPrintable(settled.reason));
        // A settled instant-pay table goes back to free at once: state 0 and no bill number.
        QCOMPARE(rowsOf(db, S("SELECT 房台状态代码, 帐单号 FROM T_房台库 WHERE 房台代码 = '%1'").arg(kHall8)), S("0|"));
        // Each of these queries returns the rows the day close would object to, so wrapping it in
        // a COUNT and expecting 0 means that it found none.
        for (const QString &check : procs::dayCloseCheckSql())
            QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM (%1) f").arg(check)).toInt(), 0);
    }

    // 201 (a member party) and 209 change places and keep their states; each
    // bill keeps its fees.
    void exchange()
    {
        const QString a = open(k201, {S("0101*1")});
        const QString b = open(k209, {S("0201*1")});
        // The two rooms are made to differ in state, guest and reservation, so the check below can
        // tell which value went where.
        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = 4, 客户姓名 = '甲' WHERE 房台代码 = :c"), {{S("c"), k201}});
        execSql(db, S("UPDATE T_房台库 SET 客户姓名 = '乙', 预订服务号 = 'S2603140000002' WHERE 房台代码 = :c"), {{S("c"), k209}});
        const QString feesBefore = rowsOf(db, S("SELECT 帐单号, 房台费, 最低消费单价 FROM T_帐单库 WHERE 帐单号 IN ('%1', '%2') ORDER BY 帐单号").arg(a, b));
        QVERIFY(run(MoveWay::Exchange, k201, k209).done());
        // The states stay with the rooms (201 in 4, 209 in 3), while bill, reservation and guest
        // cross over. 209 ends without a reservation because 201 had none: the swap must clear a
        // value as well as copy one.
        QCOMPARE(rowsOf(db, S("SELECT 房台代码, 房台状态代码, 帐单号, 预订服务号, 客户姓名 FROM T_房台库 WHERE 房台代码 IN ('%1', '%2') "
                              "ORDER BY 房台代码").arg(k201, k209)),
                 S("%1|4|%2|S2603140000002|乙\n%3|3|%4||甲").arg(k201, b, k209, a));
        QCOMPARE(text(db, S("SELECT 房台代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), a}}), k209);
        QCOMPARE(text(db, S("SELECT 房台代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), b}}), k201);
        QCOMPARE(rowsOf(db, S("SELECT DISTINCT 房台代码 FROM T_消费明细库 WHERE 帐单号 = '%1'").arg(a)), k209);
        QCOMPARE(rowsOf(db, S("SELECT DISTINCT 房台名称 FROM T_消费明细库 WHERE 帐单号 = '%1'").arg(b)), S("201"));
        // Unlike a move, a swap takes nothing from the new room, so the fees read before must come
        // back unchanged, bill by bill.
        QCOMPARE(rowsOf(db, S("SELECT 帐单号, 房台费, 最低消费单价 FROM T_帐单库 WHERE 帐单号 IN ('%1', '%2') ORDER BY 帐单号").arg(a, b)), feesBefore);
        checkTotalled(a, k209);
        checkTotalled(b, k201);
        QCOMPARE(logRow().section(QLatin1Char('|'), 0, 2), S("互换|%1|201").arg(k201));
        checkBillsOnOneRoom(db);
    }

    // Each way refuses a destination outside its rule, and a source that is
    // not occupied, with nothing written.
    void refusals_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<int>("code");
        // The numbers are the values of MoveWay. A move needs a free destination, a merge or swap
        // an occupied one, and each row below picks its room to suit.
        for (int way : {0, 1, 2}) {
            const char *w = way == 0 ? "move" : way == 1 ? "merge" : "swap";
            QTest::addRow("%s: the source itself", w) << way << k201 << k201 << procs::kMoveDestRefused;
            // 204 is free and 205 occupied, each right for its way, so being disabled is the only
            // reason left to refuse. The instant-pay rows use the two hall tables in the same
            // manner.
            QTest::addRow("%s: a disabled room", w) << way << k201 << (way == 0 ? k204 : k205) << procs::kMoveDestRefused;
            QTest::addRow("%s: an instant-pay table", w) << way << k201 << (way == 0 ? kHall1 : kHall2) << procs::kMoveDestRefused;
            QTest::addRow("%s: no such room", w) << way << k201 << S("999999") << procs::kMoveDestRefused;
            // Here the destination is right for the way and the source is the free room 203, so
            // the code must be the one for a changed source.
            QTest::addRow("%s: from a free room", w) << way << k203 << (way == 0 ? k209 : k202) << procs::kMoveSourceChanged;
        }
        QTest::newRow("move: to an occupied room") << 0 << k201 << k202 << procs::kMoveDestRefused;
        QTest::newRow("merge: into a free room") << 1 << k201 << k203 << procs::kMoveDestRefused;
        QTest::newRow("swap: with a free room") << 2 << k201 << k203 << procs::kMoveDestRefused;
        QTest::newRow("instant-pay: to a private room") << 0 << kHall2 << k203 << procs::kMoveDestRefused;
    }
    void refusals()
    {
        QFETCH(int, way);
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(int, code);
        open(k201, {S("0101*1")});
        open(k202, {S("0101*1")});
        open(k205);
        open(kHall2);
        // Done after the openings, so that 205 is occupied and disabled at the same time.
        execSql(db, S("UPDATE T_房台库 SET 启用状态 = 0 WHERE 房台代码 IN (:a, :b)"), {{S("a"), k204}, {S("b"), k205}});
        // Taken once the rooms are fully set up, since the disabling is part of the preparation.
        // It must be the same text after the refusal.
        const QString before = fingerprint(db);
        const Outcome o = run(MoveWay(way), source, dest);
        QCOMPARE(o.code, code);
        QVERIFY(!o.reason.isEmpty());
        QCOMPARE(fingerprint(db), before);
    }

    // Two stations at once, each in a process of its own, on the same rooms:
    // one wins where only one can, and no bill ends on two rooms.
    void twoStations_data()
    {
        QTest::addColumn<QStringList>("first");    // way, source, dest
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<bool>("oneWins");
        QTest::newRow("one source to two free rooms") << QStringList{"0", k201, k203} << QStringList{"0", k201, k204} << true;
        QTest::newRow("two sources into one free room") << QStringList{"0", k201, k203} << QStringList{"0", k202, k203} << true;
        QTest::newRow("merges both ways") << QStringList{"1", k201, k202} << QStringList{"1", k202, k201} << true;
        // The move after the swap moves the party the swap brought to 201.
        QTest::newRow("a swap and a move of one of its rooms")
            << QStringList{"2", k201, k202} << QStringList{"0", k201, k203} << false;
    }
    void twoStations()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, oneWins);
        const QString a = open(k201, {S("0101*2"), S("0201*1")});
        const QString b = open(k202, {S("0102*3")});
        pay(a, 50);
        // Covers both bills and leaves out code 0099, because a merge adds such a line. What
        // remains has the same count and sum wherever the lines end up, so one text serves every
        // row.
        const QString amounts = S("SELECT COUNT(*), SUM(金额) FROM T_消费明细库 WHERE 菜品代码 <> '0099' AND 帐单号 IN ('%1', '%2')")
                                    .arg(a, b);
        const QString linesBefore = rowsOf(db, amounts);
        const int logsBefore = scalar(db, S("SELECT COUNT(*) FROM T_转并台日志")).toInt();

        // The stations inherit this process's environment, so it must be set before they are
        // started.
        tdb->applyEnvironment();
        test::Installation inst({S("libAmbrel.so")});
        QList<QProcess *> stations;
        for (const QStringList &op : {first, second}) {
            auto *p = new QProcess(this);
            // With the program's own path in front these make six arguments: --station, way,
            // source, destination and the installation directory. main checks for that number.
            p->start(QCoreApplication::applicationFilePath(), QStringList{S("--station")} + op + QStringList{inst.dir()});
            stations << p;
        }
        // Both stations must be connected before either is let go. Otherwise the first could
        // finish while the second was still starting, and there would be no race.
        for (QProcess *p : stations) {
            while (!p->canReadLine()) QVERIFY2(p->waitForReadyRead(60000), p->readAllStandardError().constData());
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        }
        for (QProcess *p : stations) p->write("go\n");
        QList<int> codes;
        for (QProcess *p : stations) {
            QVERIFY(p->waitForFinished(600000));
            // The exit code only tells whether the station ran; it is 3 when it could not connect.
            // A refused move also exits with 0 and is told by the printed number.
            QCOMPARE(p->exitCode(), 0);
            codes << p->readAllStandardOutput().trimmed().toInt();
        }
        // Which station wins is open, so the codes are sorted and the success is looked for in
        // first place.
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes.first(), 0);          // one is carried out
        // Where one must win, the other has to be refused with one of the two expected codes. For
        // the swap with a move both may succeed, but a second code other than 0 must still be one
        // of these two.
        if (oneWins || codes.last() != 0)
            QVERIFY2(codes.last() == procs::kMoveSourceChanged || codes.last() == procs::kMoveDestRefused,
                     qPrintable(QString::number(codes.last())));
        checkBillsOnOneRoom(db);
        QCOMPARE(rowsOf(db, amounts), linesBefore);
        // The payment of 50 must be there once, on whichever of the two bills: neither lost in a
        // merge nor copied.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_帐单付款方式明细 WHERE 帐单号 IN (:a, :b)"), {{S("a"), a}, {S("b"), b}}).toInt(), 1);
        // A station that was refused leaves no log entry, so the log grows by the number of zero
        // codes, one or two.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_转并台日志")).toInt(), logsBefore + int(codes.count(0)));
        // A merge leaves one bill open, the others both.
        const int open = scalar(db, S("SELECT COUNT(*) FROM T_帐单库 WHERE 帐单状态代码 = 0")).toInt();
        QCOMPARE(open, first[0] == S("1") ? 1 : 2);
    }

    // Gives the process its real clock back after the last test.
    void cleanupTestCase() { Clock::useSystem(); }
};

// A station of its own process: says ready, waits, runs one way and prints
// its return value.
static int station(const QStringList &args)
{
    // The directory has to be set before the data module connects; it is the installation the
    // parent made for this run.
    setProgramDirForTests(args[5]);
    registerAllProcedures();
    shared::TDModCore dm;
    if (!dm.ConnectDatabase()) return 3;
    printf("ready\n");
    // Standard output is a pipe here and therefore buffered. Without the flush "ready" would stay
    // in the buffer while the parent waits for it, and neither side would go on.
    fflush(stdout);
    std::string go;
    // Blocks until the parent writes its line, which it does once both stations are ready.
    std::getline(std::cin, go);
    const Outcome o = procs::runMoveWay(dm.ADOConnection, MoveWay(args[2].toInt()), args[3], args[4], S("站点"), S("000002"));
    printf("%d\n", o.code);
    return 0;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Looked at before QTest sees the arguments, since --station is not an option of its own. Any
    // other start runs the tests.
    if (args.size() == 6 && args[1] == QLatin1String("--station")) return station(args);
    TstMoveProcs t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_moveprocs.moc"
