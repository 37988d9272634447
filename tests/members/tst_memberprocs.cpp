// Member card top-ups and stored liquor on both engines: the balance and its
// history row, refusals that write nothing, liquor taken onto a bill, given
// back and placed with its witness; and stations of their own processes
// topping up one card and taking the last bottle at once.
#include "cashier/DataModule.h"
#include "database/procs/MemberProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/Payments.h"
#include "database/procs/Procs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "shared/MemberCards.h"
#include "tests/support/TestVenue.h"
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <cstdio>
#include <iostream>

using namespace ktv;
using namespace ktv::cashier;

namespace {
// Decodes the literal as UTF-8, so the Chinese table, column and person names reach SQL and the
// comparisons as proper QStrings.
QString S(const char *s) { return QString::fromUtf8(s); }

// Demo: card 100001 (金卡, balance 4200, one bottle of 芝华士 0201 in store),
// 100002 (银卡, 1500); private room 201 and instant-pay table 大厅01 are free.
const QString kCard = S("100001"), kCard2 = S("100002");
// Procedures take the room's key, not the number on its door: 000013 is room 201 and 000001 is the
// table 大厅01.
const QString k201 = S("000013"), kHall1 = S("000001");
const QString kWhisky = S("0201");

// Amounts are compared as Money or as its text, so a difference in how an engine returns a number
// does not decide a test.
Money money(const QSqlDatabase &db, const QString &sql, const QVariantMap &p = {})
{
    return Money::fromVariant(scalar(db, sql, p));
}

// Turns a result into text: columns joined by '|', rows by line breaks, values trimmed. NULL, an
// empty string and blanks all come out as nothing between two bars, and a query without rows gives
// an empty string.
QString rowsOf(const QSqlDatabase &db, const QString &sql)
{
    QStringList out;
    QSqlQuery q(db);
    // Without the throw a failed query would give an empty text, and two fingerprints taken around
    // a refusal would still match.
    if (!q.exec(sql)) throwSqlError(q.lastError(), sql);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString().trimmed();
        out << row.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

// What the member procedures may touch.
QString fingerprint(const QSqlDatabase &db)
{
    // Sorted by key so that two calls on unchanged data give the same text. The liquor histories
    // and the system log go in by count only: an added or removed row shows, a change inside an
    // existing row does not. The '#' lines keep one table's rows from running into the next.
    return rowsOf(db, S("SELECT 会员卡编号, 余额, 累计消费金额, 状态代码 FROM T_会员卡信息 ORDER BY 会员卡编号")) + S("\n#\n")
           + rowsOf(db, S("SELECT * FROM T_会员卡充值记录明细 ORDER BY ID")) + S("\n#\n")
           + rowsOf(db, S("SELECT 会员卡编号, 菜品代码, 数量 FROM T_会员卡存酒库 ORDER BY 会员卡编号, 菜品代码")) + S("\n#\n")
           + rowsOf(db, S("SELECT ID, 帐单号, 明细号, 出品状态, 数量 FROM T_消费明细库 ORDER BY ID")) + S("\n#\n")
           + rowsOf(db, S("SELECT COUNT(*) FROM T_会员卡存取酒记录明细")) + S("|")
           + rowsOf(db, S("SELECT COUNT(*) FROM T_会员卡取酒记录")) + S("|")
           + rowsOf(db, S("SELECT COUNT(*) FROM S_系统操作日志"));
}

// Makes the count exact whatever the card held before, by deleting its row and inserting a new
// one. Name and unit are copied from T_菜品库; an item code not found there inserts nothing and
// leaves the card without that item.
void setStock(const QSqlDatabase &db, const QString &card, const QString &item, int count)
{
    execSql(db, S("DELETE FROM T_会员卡存酒库 WHERE 会员卡编号 = :c AND 菜品代码 = :i"), {{S("c"), card}, {S("i"), item}});
    execSql(db,
            S("INSERT INTO T_会员卡存酒库 (会员卡编号, 菜品代码, 菜品名称, 单位, 数量, 存酒日期) "
              "SELECT :c, 菜品代码, 菜品名称, 单位, :n, '2026-03-01' FROM T_菜品库 WHERE 菜品代码 = :i"),
            {{S("c"), card}, {S("i"), item}, {S("n"), count}});
}

// toInt() gives 0 for a NULL or invalid value too, so a 0 from here means nothing is left, not
// that a row with 0 is still there.
int stock(const QSqlDatabase &db, const QString &card, const QString &item)
{
    return scalar(db, S("SELECT 数量 FROM T_会员卡存酒库 WHERE 会员卡编号 = :c AND 菜品代码 = :i"),
                  {{S("c"), card}, {S("i"), item}})
        .toInt();
}
} // namespace

// QtTest runs init() before and cleanup() after each test function and each of its data rows. The
// expected figures count on the demo data being at its start each time: 4200 on card 100001, 1500
// on 100002 and one bottle of 0201.
class TstMemberProcs : public test::VenueTest<TDMod> {
    Q_OBJECT

    QString openRoom(const QString &room)
    {
        // A refusal is only logged here. The caller gets whatever bill billOf() finds for the
        // room, so a room that failed to open shows up in the caller's own checks.
        const Outcome o =
            procs::OpenRoom{.roomId = room, .userName = S("张明"), .userId = S("000001"), .consumerCount = 2}.call(db);
        if (!o.done()) qWarning() << o.reason;
        return test::billOf(db, room);
    }
    // Builds the call without running it. Keep the returned object in a variable where the line is
    // needed later: call() fills in its orderNo, which CancelGetMenu, CancelMenu and CommitGetMenu
    // use to find the line.
    procs::GetMenuFromLib take(const QString &room, const QString &bill, const QString &card, const QString &item,
                               qint64 count)
    {
        return procs::GetMenuFromLib{.roomId = room, .accountNo = bill, .cardNo = card, .menuId = item,
                                     .getCount = count, .ordererName = S("张明"), .ordererId = S("000001")};
    }

private slots:
    void initTestCase() { KTV_REQUIRE_ENGINE(); }
    void init()
    {
        openVenue();
        // Pins the time that topUp() expects in the history row, 2026-03-14 21:00:00, and puts
        // both calls of topUpsInOneSecond() in the same second.
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(21, 0)));
    }
    void cleanup() { closeVenue(); }
    // The fixed time outlasts a single test, so the system clock is put back once, after the last
    // one.
    void cleanupTestCase() { Clock::useSystem(); }

    // A top-up raises the balance by the amount; its history row holds the
    // balance before and after, the value added beyond the money received and
    // the business day, and the log names it.
    void topUp_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("plus");
        QTest::addColumn<QString>("fact");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("added");
        // 4200 + 100 = 4300 on the card; 100 added less 90 received leaves 10 as the value given
        // on top.
        QTest::newRow("100 for 90") << kCard << "100" << "90" << "4300.00" << "10.00";
        // 1500 + 100.5 = 1600.50, and with nothing received the whole 100.50 counts as added
        // value.
        QTest::newRow("cents, nothing received") << kCard2 << "100.5" << "0" << "1600.50" << "100.50";
        // The blanks around the number must not keep the card from being found, and the history
        // row must hold the number without them.
        QTest::newRow("number with blanks") << S(" 100002 ") << "500" << "500" << "2000.00" << "0.00";
    }
    void topUp()
    {
        QFETCH(QString, card);
        QFETCH(QString, plus);
        QFETCH(QString, fact);
        QFETCH(QString, after);
        QFETCH(QString, added);
        // The checks look the card up by its trimmed number, since the third data row hands the
        // procedure one with blanks.
        const QString no = card.trimmed();
        const Money before = money(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), no}});
        procs::PlusMoney p{.cardNo = card, .plusMoney = Money::fromString(plus), .factMoney = Money::fromString(fact),
                           .userName = S("张明"), .userId = S("000001")};
        const Outcome o = p.call(db);
        QVERIFY2(o.done(), qPrintable(o.reason));
        // call() sets recordId to the key of the history row it wrote; the checks below read
        // exactly that row by it.
        QVERIFY(p.recordId > 0);
        QCOMPARE(money(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), no}}).toString(), after);
        QCOMPARE(rowsOf(db, S("SELECT 会员卡编号, 日期, 操作员姓名, 操作员代码, 查询日期 FROM T_会员卡充值记录明细 WHERE ID = %1")
                                .arg(p.recordId)),
                 QStringList({no, S("2026-03-14 21:00:00"), S("张明"), S("000001"), procs::businessDay(db)}).join(QLatin1Char('|')));
        QStringList amounts;
        // A column name cannot be a bound parameter, so it is put into the text, while the ID is
        // bound. Reading each amount through Money gives the same two decimals on either engine.
        for (const char *col : {"充值金额", "存前金额", "存后金额", "增值金额", "实收金额"})
            amounts << money(db, S("SELECT %1 FROM T_会员卡充值记录明细 WHERE ID = :i").arg(S(col)), {{S("i"), p.recordId}}).toString();
        // For the first data row this is 100.00, 4200.00, 4300.00, 10.00 and 90.00, in the order
        // of the columns above.
        QCOMPARE(amounts, QStringList({Money::fromString(plus).toString(), before.toString(), after, added,
                                       Money::fromString(fact).toString()}));
        QCOMPARE(rowsOf(db, S("SELECT 操作类型 FROM S_系统操作日志 ORDER BY ID DESC LIMIT 1")), S("会员卡充值"));
    }

    // Two top-ups in the same second: each call names its own row.
    void topUpsInOneSecond()
    {
        procs::PlusMoney a{.cardNo = kCard, .plusMoney = Money::fromYuan(100), .factMoney = Money::fromYuan(100),
                           .userName = S("张明"), .userId = S("000001")};
        // Copied before a is called, so b starts without a's recordId and the comparison below
        // shows what b's own call set.
        procs::PlusMoney b = a;
        b.plusMoney = Money::fromYuan(200);
        QVERIFY(a.call(db).done());
        QVERIFY(b.call(db).done());
        QVERIFY(a.recordId != b.recordId);
        // The first row ends at 4200 + 100 = 4300 and the second at 4300 + 200 = 4500. With the
        // clock fixed, card and time are the same in both rows, so only the recordId tells them
        // apart.
        QCOMPARE(money(db, S("SELECT 存后金额 FROM T_会员卡充值记录明细 WHERE ID = :i"), {{S("i"), a.recordId}}).toString(),
                 S("4300.00"));
        QCOMPARE(money(db, S("SELECT 存后金额 FROM T_会员卡充值记录明细 WHERE ID = :i"), {{S("i"), b.recordId}}).toString(),
                 S("4500.00"));
    }

    // Refused top-ups write nothing.
    void topUpRefused_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("plus");
        QTest::addColumn<QString>("fact");
        QTest::addColumn<int>("code");
        // Codes expected here: 1 for an amount not above zero, 2 for a negative sum received, 3
        // for a card that is missing or not in state 0.
        QTest::newRow("-50") << kCard << 0 << "-50" << "0" << 1;
        QTest::newRow("0") << kCard << 0 << "0" << "0" << 1;
        QTest::newRow("received below 0") << kCard << 0 << "100" << "-1" << 2;
        QTest::newRow("frozen card") << kCard << 1 << "100" << "100" << 3;
        QTest::newRow("cancelled card") << kCard << 3 << "100" << "100" << 3;
        QTest::newRow("no such card") << S("999999") << 0 << "100" << "100" << 3;
        QTest::newRow("empty number") << S("") << 0 << "100" << "100" << 3;
        // The balance would become 4200 + 999999999999.99 = 1000000004199.99, which must be
        // refused as out of range rather than stored.
        QTest::newRow("balance beyond money") << kCard << 0 << "999999999999.99" << "0" << int(kProcMoneyOutOfRange);
    }
    void topUpRefused()
    {
        QFETCH(QString, card);
        QFETCH(int, state);
        QFETCH(QString, plus);
        QFETCH(QString, fact);
        QFETCH(int, code);
        // Sets the state of card 100001 even for the rows that name another number; with state 0
        // that changes nothing they test. It has to come before the fingerprint, which includes
        // the state column.
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = :s WHERE 会员卡编号 = :c"), {{S("s"), state}, {S("c"), kCard}});
        const QString before = fingerprint(db);
        procs::PlusMoney p{.cardNo = card, .plusMoney = Money::fromString(plus), .factMoney = Money::fromString(fact),
                           .userName = S("张明"), .userId = S("000001")};
        const Outcome o = p.call(db);
        QCOMPARE(o.code, code);
        QVERIFY(!o.reason.isEmpty());
        // A refused call must leave recordId at 0, so that no caller takes it for a written row.
        QCOMPARE(p.recordId, 0);
        QCOMPARE(fingerprint(db), before);
    }

    // Taking liquor: the stock falls by one statement, the bill gets a pending
    // line of kind 3 at price 0 naming the card; what is not there is refused.
    void takeAndGiveBack()
    {
        const QString bill = openRoom(k201);
        setStock(db, kCard, kWhisky, 2);
        // Kept as a variable because the checks and the cancelling below need the orderNo that
        // call() fills in.
        auto t = take(k201, bill, kCard, kWhisky, 2);
        QVERIFY2(t.call(db).done(), "take");
        QCOMPARE(stock(db, kCard, kWhisky), 0);
        // The empty fields after the card number are 明细号 and 出品状态: both stay blank while the line
        // is pending. Then come the department 000002 and the orderer 000001.
        QCOMPARE(rowsOf(db, S("SELECT 菜品名称, 单位, 数量, 提赠方式代码, 会员卡编号, 明细号, 出品状态, 出品部门代码, 点菜人代码 "
                              "FROM T_消费明细库 WHERE 帐单号 = '%1' AND 落单序号 = %2").arg(bill).arg(t.orderNo)),
                 S("芝华士|瓶|2|3|100001|||000002|000001"));
        // Summing absolute values keeps a positive and a negative amount from cancelling out to
        // zero.
        QVERIFY(money(db, S("SELECT SUM(ABS(单价) + ABS(金额)) FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), bill}}).isZero());

        // A used-up item is refused, with nothing written.
        const QString before = fingerprint(db);
        // The stock is 0 after the first take, so even one bottle is too many. A temporary is
        // enough here, since a refusal leaves no line to refer to.
        const Outcome again = take(k201, bill, kCard, kWhisky, 1).call(db);
        QCOMPARE(again.code, int(procs::kLiquorShort));
        QCOMPARE(fingerprint(db), before);

        // Dropping it gives the stock back, once.
        QVERIFY((procs::CancelGetMenu{.accountNo = bill, .cardNo = kCard, .orderNo = t.orderNo}.call(db).done()));
        // Both bottles of the line come back, 0 + 2, and the check below sees that the line itself
        // is gone from the bill.
        QCOMPARE(stock(db, kCard, kWhisky), 2);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 0);
        // Cancelling a line that no longer exists still reports done. What matters is the stock
        // after it: a second return would make it 4.
        QVERIFY((procs::CancelGetMenu{.accountNo = bill, .cardNo = kCard, .orderNo = t.orderNo}.call(db).done()));
        QCOMPARE(stock(db, kCard, kWhisky), 2);

        // The ordering screen's drop of a pending line gives it back as well.
        auto u = take(k201, bill, kCard, kWhisky, 1);
        QVERIFY(u.call(db).done());
        QCOMPARE(stock(db, kCard, kWhisky), 1);
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // macro arguments.
        QVERIFY((procs::CancelMenu{.accountNo = bill, .orderNo = u.orderNo, .doAction = 0, .userName = S("张明"),
                                   .userId = S("000001")}.call(db).done()));
        QCOMPARE(stock(db, kCard, kWhisky), 2);
    }

    // Apart from the card state, these rows use the demo stock as it is: one bottle of 0201 on
    // card 100001. Asking for 2 is therefore already more than stored.
    void takeRefused_data()
    {
        QTest::addColumn<int>("cardState");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("billOpen");
        QTest::addColumn<int>("code");
        QTest::newRow("count 0") << 0 << kCard << kWhisky << 0 << true << int(procs::kLiquorBadCount);
        QTest::newRow("count -1") << 0 << kCard << kWhisky << -1 << true << int(procs::kLiquorBadCount);
        QTest::newRow("more than stored") << 0 << kCard << kWhisky << 2 << true << int(procs::kLiquorShort);
        QTest::newRow("item not stored") << 0 << kCard << S("0101") << 1 << true << int(procs::kLiquorShort);
        // Card 100002 is in order but holds no 0201, so the refusal must concern the stock and not
        // the card, though another card has a bottle.
        QTest::newRow("another card's liquor") << 0 << kCard2 << kWhisky << 1 << true << int(procs::kLiquorShort);
        QTest::newRow("frozen card") << 1 << kCard << kWhisky << 1 << true << int(procs::kLiquorCardRefused);
        QTest::newRow("lost card") << 2 << kCard << kWhisky << 1 << true << int(procs::kLiquorCardRefused);
        QTest::newRow("bill settled") << 0 << kCard << kWhisky << 1 << false << int(procs::kLiquorBillRefused);
    }
    void takeRefused()
    {
        QFETCH(int, cardState);
        QFETCH(QString, card);
        QFETCH(QString, item);
        QFETCH(int, count);
        QFETCH(bool, billOpen);
        QFETCH(int, code);
        const QString bill = openRoom(k201);
        // The room is opened first and the state and the bill are changed after it, all ahead of
        // the fingerprint, so that only what the refused take itself writes could make a
        // difference.
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = :s WHERE 会员卡编号 = :c"), {{S("s"), cardState}, {S("c"), kCard}});
        // Marks the bill settled straight in the table; no payment is run for it.
        if (!billOpen) execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 1 WHERE 帐单号 = :b"), {{S("b"), bill}});
        const QString before = fingerprint(db);
        const Outcome o = take(k201, bill, card, item, count).call(db);
        QCOMPARE(o.code, code);
        QVERIFY(!o.reason.isEmpty());
        QCOMPARE(fingerprint(db), before);
    }

    // Three lines placed with one witness: each placed on the bill with him as
    // its 提赠人, both histories written; on an instant-pay bill paid.
    void commitWithWitness_data()
    {
        QTest::addColumn<bool>("instant");
        QTest::newRow("private room") << false;
        QTest::newRow("instant-pay table") << true;
    }
    void commitWithWitness()
    {
        QFETCH(bool, instant);
        const QString room = instant ? kHall1 : k201;
        const QString bill = openRoom(room);
        QVERIFY(!bill.isEmpty());
        // The lines below take 2 and 1 of 0201 and 1 of 0202, so 3 - 2 - 1 = 0 and 2 - 1 = 1 must
        // remain.
        setStock(db, kCard, kWhisky, 3);
        setStock(db, kCard, S("0202"), 2);
        QList<qint64> orders;
        // The item 0201 comes twice on purpose: the two lines differ in their orderNo, so placing
        // one must not touch the other.
        for (const auto &[item, n] : {std::pair{kWhisky, 2}, std::pair{S("0202"), 1}, std::pair{kWhisky, 1}}) {
            auto t = take(room, bill, kCard, item, n);
            QVERIFY2(t.call(db).done(), qPrintable(item));
            orders << t.orderNo;
        }
        // Counted after the taking and before the placing, so the three new rows expected below
        // are those written by CommitGetMenu.
        const int historyBefore = scalar(db, S("SELECT COUNT(*) FROM T_会员卡存取酒记录明细")).toInt();
        for (qint64 no : orders) {
            const Outcome o = procs::CommitGetMenu{.roomId = room, .accountNo = bill, .cardNo = kCard, .orderNo = no,
                                                   .attestorId = S("000011"), .userName = S("张明"), .userId = S("000001")}
                                  .call(db);
            QVERIFY2(o.done(), qPrintable(o.reason));
        }
        // COALESCE treats a NULL and an empty 明细号 alike, as not yet placed. The expected rows end
        // in an empty payment state. For the instant-pay table replace() puts 已付款 before each line
        // break, and append() adds it to the last row, which has no break after it.
        QCOMPARE(rowsOf(db, S("SELECT 菜品代码, 数量, 提赠人姓名, 提赠人代码, 出品状态, 付款状态 FROM T_消费明细库 "
                              "WHERE 帐单号 = '%1' AND 提赠方式代码 = 3 AND COALESCE(明细号, '') <> '' ORDER BY 落单序号").arg(bill)),
                 QStringList({S("0201|2|黄志强|000011|刚落单|"), S("0202|1|黄志强|000011|刚落单|"), S("0201|1|黄志强|000011|刚落单|")})
                     .join(QLatin1Char('\n'))
                     .replace(S("|\n"), instant ? S("|已付款\n") : S("|\n"))
                     .append(instant ? S("已付款") : QString()));
        // The bottles left the store when they were taken; placing the lines must not lower the
        // stock a second time.
        QCOMPARE(stock(db, kCard, kWhisky), 0);
        QCOMPARE(stock(db, kCard, S("0202")), 1);
        // Picks the newest rows by taking the three highest IDs; the count after this shows that
        // exactly three were added.
        QCOMPARE(rowsOf(db, S("SELECT 帐单号, 操作来源, 菜品代码, 取出数量, 存入数量, 操作员代码, 证明人 FROM T_会员卡存取酒记录明细 "
                              "WHERE ID > (SELECT MAX(ID) - 3 FROM T_会员卡存取酒记录明细) ORDER BY ID")),
                 QStringList({bill + S("|收银|0201|2|0|000001|黄志强"), bill + S("|收银|0202|1|0|000001|黄志强"),
                              bill + S("|收银|0201|1|0|000001|黄志强")})
                     .join(QLatin1Char('\n')));
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员卡存取酒记录明细")).toInt(), historyBefore + 3);
        // The name of item 0202 is read from T_菜品库 and filled in for %1. All rows of the card are
        // compared, so it must have none in this table beforehand.
        QCOMPARE(rowsOf(db, S("SELECT 酒品名称, 数量, 证明人 FROM T_会员卡取酒记录 WHERE 会员卡编号 = '100001' ORDER BY 取酒日期")),
                 QStringList({S("芝华士|2|黄志强"), S("%1|1|黄志强"), S("芝华士|1|黄志强")})
                     .join(QLatin1Char('\n'))
                     .arg(scalar(db, S("SELECT 菜品名称 FROM T_菜品库 WHERE 菜品代码 = '0202'")).toString()));
        // A placed line is not given back.
        QVERIFY((procs::CancelGetMenu{.accountNo = bill, .cardNo = kCard, .orderNo = orders[0]}.call(db).done()));
        // The first line held 2 bottles. Cancelling it after it was placed reports done yet must
        // leave the stock at 0.
        QCOMPARE(stock(db, kCard, kWhisky), 0);
    }

    void commitRefused_data()
    {
        // The key selects the one thing that is spoiled in an otherwise valid call, so each
        // expected code has a single cause.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("code");
        QTest::newRow("witness no manager") << "witness" << int(procs::kLiquorWitness);
        QTest::newRow("card frozen meanwhile") << "frozen" << int(procs::kLiquorCardRefused);
        QTest::newRow("line of another card") << "card" << int(procs::kLiquorNoLine);
        QTest::newRow("line placed already") << "placed" << int(procs::kLiquorNoLine);
        QTest::newRow("bill settled") << "settled" << int(procs::kLiquorBillRefused);
    }
    void commitRefused()
    {
        QFETCH(QString, refusal);
        QFETCH(int, code);
        const QString bill = openRoom(k201);
        // Takes the demo's only bottle while card and bill are still in order; a frozen card or a
        // settled bill would already have refused the taking.
        auto t = take(k201, bill, kCard, kWhisky, 1);
        QVERIFY(t.call(db).done());
        procs::CommitGetMenu commit{.roomId = k201, .accountNo = bill, .cardNo = kCard, .orderNo = t.orderNo,
                                    .attestorId = S("000011"), .userName = S("张明"), .userId = S("000001")};
        if (refusal == S("witness")) commit.attestorId = S("000001");
        if (refusal == S("frozen")) execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 1 WHERE 会员卡编号 = '100001'"));
        // Card 100002 is itself usable, so the refusal must come from the line, which belongs to
        // 100001.
        if (refusal == S("card")) {
            commit.cardNo = kCard2;
        }
        // The first call places the line and has to succeed; the one under test is the second, on
        // the same orderNo.
        if (refusal == S("placed")) QVERIFY(commit.call(db).done());
        if (refusal == S("settled")) execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 1 WHERE 帐单号 = :b"), {{S("b"), bill}});
        // Taken after the taking and the spoiling, including the first placing in the "placed"
        // case, so it covers the refused call alone.
        const QString before = fingerprint(db);
        const Outcome o = commit.call(db);
        QCOMPARE(o.code, code);
        QVERIFY(!o.reason.isEmpty());
        QCOMPARE(fingerprint(db), before);
    }

    // Stations of their own processes at once: every top-up counted once with
    // its history row continuing the one before; of two stations taking the
    // last bottle one gets it.
    void stationsTopUp()
    {
        // Read before the stations start; the final balance is measured against it, 4200 + 180 =
        // 4380 with the demo data.
        const Money start = money(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = '100001'"));
        // Different amounts make a lost top-up traceable: a shortfall of 7 or 11 tells which
        // station's was dropped.
        const QList<int> codes = runStations({{S("plus"), kCard, S("7")}, {S("plus"), kCard, S("11")}});
        QCOMPARE(codes, QList<int>({0, 0}));
        // Each station topped up 10 times.
        QCOMPARE(money(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = '100001'")),
                 start + Money::fromYuan(10 * (7 + 11)));
        // Two stations with ten top-ups each make 20 rows, given that the card starts without any.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员卡充值记录明细 WHERE 会员卡编号 = '100001'")).toInt(), 20);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员卡充值记录明细 WHERE 存后金额 <> 存前金额 + 充值金额")).toInt(), 0);
        // The rows chain: each starts where another ended, or at the start.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员卡充值记录明细 r WHERE r.会员卡编号 = '100001' AND r.存前金额 <> :s "
                              "AND NOT EXISTS (SELECT 1 FROM T_会员卡充值记录明细 p WHERE p.会员卡编号 = r.会员卡编号 "
                              "AND p.存后金额 = r.存前金额)"),
                        {{S("s"), start.toVariant()}})
                     .toInt(),
                 0);
    }

    // Stations of their own processes at once: two topping one card up and a
    // third paying bills with it. Every top-up and payment counts once: the
    // balance is the start plus the top-ups less the payments, the total
    // spent grows by the payments, and each history row's balance after is its
    // balance before plus its top-up.
    void stationsTopUpAndPay()
    {
        // The paying station collects on this bill, so it must be open before the processes start.
        const QString bill = openRoom(k201);
        const Money start = money(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = '100001'"));
        const Money spent = money(db, S("SELECT 累计消费金额 FROM T_会员卡信息 WHERE 会员卡编号 = '100001'"));
        // The words after each operation reach station() as args[4] onwards: card, yuan and, for
        // "pay", the bill.
        const QList<int> codes =
            runStations({{S("plus"), kCard, S("7")}, {S("plus"), kCard, S("11")}, {S("pay"), kCard, S("5"), bill}});
        QCOMPARE(codes, QList<int>({0, 0, 0}));
        // Each station ran 10 times.
        QCOMPARE(money(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = '100001'")),
                 start + Money::fromYuan(10 * (7 + 11)) - Money::fromYuan(10 * 5));
        // Ten payments of 5 make 50. Top-ups must not count as spending, so the 180 put on the
        // card does not appear here.
        QCOMPARE(money(db, S("SELECT 累计消费金额 FROM T_会员卡信息 WHERE 会员卡编号 = '100001'")), spent + Money::fromYuan(50));
        // The paying station writes the card number as the note of its payment line, which is how
        // its payments are found on this bill.
        QCOMPARE(money(db, S("SELECT SUM(付款金额) FROM T_帐单付款方式明细 WHERE 帐单号 = :b AND 备注 = '100001'"), {{S("b"), bill}}),
                 Money::fromYuan(50));
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员卡充值记录明细 WHERE 会员卡编号 = '100001'")).toInt(), 20);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员卡充值记录明细 WHERE 存后金额 <> 存前金额 + 充值金额")).toInt(), 0);
    }

    // Two stations changing one card's state from the state both saw: one
    // change holds and is logged, the other is refused.
    void stationsChangeState()
    {
        const int logs = scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '会员卡状态'")).toInt();
        // Both stations name state 0 as the one they saw and ask for different new states, so the
        // final state shows whose change held.
        const QList<int> codes = runStations({{S("state"), kCard2, S("1")}, {S("state"), kCard2, S("2")}});
        // runStations() returns a shorter list when a station fails; without this check the
        // indexing below could run past its end.
        QCOMPARE(codes.size(), 2);
        // One code must be 0 and the other exactly 1, meaning the state had changed; a 2 would be
        // some other refusal. On failure both digits are printed, so codes 1 and 2 show as 12.
        QVERIFY2((codes[0] == 0) != (codes[1] == 0) && codes[0] + codes[1] == 1, qPrintable(QString::number(codes[0] * 10 + codes[1])));
        // The winner decides the value: the first station asks for state 1, the second for state
        // 2.
        QCOMPARE(scalar(db, S("SELECT 状态代码 FROM T_会员卡信息 WHERE 会员卡编号 = '100002'")).toInt(), codes[0] == 0 ? 1 : 2);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '会员卡状态'")).toInt(), logs + 1);
    }

    void stationsTakeLastBottle()
    {
        const QString bill = openRoom(k201);
        // Makes sure there really is just one bottle to compete for; with two, both stations would
        // rightly succeed.
        QCOMPARE(stock(db, kCard, kWhisky), 1);
        QList<int> codes = runStations({{S("take"), bill, kCard}, {S("take"), bill, kCard}});
        // Either station may be first, so the codes are sorted before they are compared.
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, QList<int>({0, int(procs::kLiquorShort)}));
        QCOMPARE(stock(db, kCard, kWhisky), 0);
        // The one that was refused must not have left a line on the bill either.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 提赠方式代码 = 3"), {{S("b"), bill}}).toInt(), 1);
    }

    // Two stations issuing one card number: one card, one member file, one refusal.
    void stationsIssueOneNumber()
    {
        QList<int> codes = runStations({{S("issue"), S("400001")}, {S("issue"), S("400001")}});
        // Which station gets the number is open; after sorting, 0 is the issued card and 1 the
        // refusal because the number was taken.
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, QList<int>({0, 1}));
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员卡信息 WHERE 会员卡编号 = '400001'")).toInt(), 1);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员档案 WHERE 会员卡编号 = '400001'")).toInt(), 1);
    }

private:
    // Runs one process per entry and returns their codes in the order of ops. Any trouble with a
    // station ends it early with a shorter list, which the callers' comparisons then reject.
    QList<int> runStations(const QList<QStringList> &ops)
    {
        // Comes before the processes are started, because a child takes over this process's
        // environment as it is at that moment.
        tdb->applyEnvironment();
        // Must live until the stations have ended, since they are given its directory as their
        // program directory.
        test::Installation inst({S("libAmbrel.so")});
        QList<QProcess *> stations;
        for (const QStringList &op : ops) {
            auto *p = new QProcess(this);
            // Starts this same test program again. In station(), args[1] is --station, args[2] the
            // directory, args[3] the operation and the rest its own values.
            p->start(QCoreApplication::applicationFilePath(), QStringList{S("--station"), inst.dir()} + op);
            stations << p;
        }
        QList<int> codes;
        for (QProcess *p : stations) {
            // Output may arrive in pieces, so it waits until a whole line is there, up to 60
            // seconds for each piece.
            while (!p->canReadLine()) {
                if (!p->waitForReadyRead(60000)) {
                    qWarning() << p->readAllStandardError();
                    return codes;
                }
            }
            if (p->readLine().trimmed() != QByteArray("ready")) return codes;
        }
        // Sent only once all stations have reported ready. Starting up and connecting take varying
        // time, and without this step one could be finished before the next begins.
        for (QProcess *p : stations) p->write("go\n");
        for (QProcess *p : stations) {
            if (!p->waitForFinished(600000) || p->exitCode() != 0) {
                qWarning() << p->readAllStandardError();
                return codes;
            }
            // The "ready" line has been read already, so what remains on standard output is the
            // code.
            codes << p->readAllStandardOutput().trimmed().toInt();
        }
        return codes;
    }
};

// A station of its own process: says ready, waits, then runs its operation
// and prints the first refusal's code (0 when all were done).
//   plus CARD YUAN: ten top-ups of YUAN; pay CARD YUAN BILL: ten payments of
//   YUAN from the card on the open bill; take BILL CARD: one bottle of 0201 from room 201;
//   state CARD STATE: the card from state 0 to STATE (1: its state had changed);
//   issue NUMBER: a new card (1: the number was taken).
static int station(const QStringList &args)
{
    // The directory has to be set before ConnectDatabase(), so that the station works from the
    // installation made by its parent.
    setProgramDirForTests(args[2]);
    registerAllProcedures();
    shared::TDModCore dm;
    // Leaves before printing "ready"; the parent then finds no such line and gives up on the run.
    if (!dm.ConnectDatabase()) return 3;
    printf("ready\n");
    // Standard output to a pipe is buffered. Without the flush "ready" would stay in this process
    // while it waits for input, and the parent would wait until its time ran out.
    fflush(stdout);
    std::string go;
    // Blocks until the parent releases all stations; only the arrival of the line counts, not its
    // text.
    std::getline(std::cin, go);
    int code = 0;
    if (args[3] == QLatin1String("plus")) {
        // Stops at the first refusal, so its code is what gets printed and no later success
        // overwrites it.
        for (int i = 0; i < 10 && code == 0; ++i) {
            procs::PlusMoney p{.cardNo = args[4], .plusMoney = Money::fromYuan(args[5].toInt()),
                               .factMoney = Money::fromYuan(args[5].toInt()), .userName = S("站点"), .userId = S("000002")};
            code = p.call(dm.ADOConnection).code;
        }
    } else if (args[3] == QLatin1String("pay")) {
        // Ten collections of YUAN on the open BILL, each paid from the card.
        for (int i = 0; i < 10 && code == 0; ++i) {
            // The card number goes in twice: as the card that pays and as the note by which
            // stationsTopUpAndPay() sums the payments.
            const procs::PaymentLine l{.payType = S("会员卡"), .amount = Money::fromYuan(args[5].toInt()), .note = args[4],
                                       .cardNo = args[4]};
            QString why;
            // savePreCollection() only reports success or failure, so any failure becomes code 1.
            if (!procs::savePreCollection(dm.ADOConnection, args[6], {l}, l.amount, S("站点"), S("000002"), {}, &why))
                code = 1;
        }
    } else if (args[3] == QLatin1String("state")) {
        // The old state is passed as a constant, not read from the table, so both stations act on
        // the same view of the card whichever runs first.
        const Outcome o = shared::setCardState(dm.ADOConnection, args[4], shared::kCardNormal, args[5].toInt(), S("冻结"),
                                               S("站点"), S("000002"));
        // The reason text is the means of telling the expected refusal (1) from any other (2), so
        // it must be compared with the shared function's text and not with a copy.
        code = o.done() ? 0 : o.reason == shared::cardStateChangedText() ? 1 : 2;
    } else if (args[3] == QLatin1String("take")) {
        // The room is fixed to 201, so the bill passed in must be one opened there, as
        // stationsTakeLastBottle() does.
        procs::GetMenuFromLib t{.roomId = k201, .accountNo = args[4], .cardNo = args[5], .menuId = kWhisky,
                                .getCount = 1, .ordererName = S("站点"), .ordererId = S("000002")};
        code = t.call(dm.ADOConnection).code;
    } else if (args[3] == QLatin1String("issue")) {
        const shared::NewCard c{args[4], {{S("类别代码"), S("02")}, {S("面值金额"), S("2000")}}, {{S("姓名"), S("站点")}}};
        const Outcome o = shared::issueCard(dm.ADOConnection, c, S("站点"));
        code = o.done() ? 0 : o.reason == shared::cardNumberTakenText() ? 1 : 2;
    }
    // A refusal is a result and goes to standard output with exit code 0. A nonzero exit code
    // tells the parent that the station itself failed.
    printf("%d\n", code);
    return 0;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Checked before the tests are set up, so that a child process runs its one operation instead
    // of the whole suite. The size check makes sure args[2] and args[3] exist.
    if (args.size() >= 4 && args[1] == QLatin1String("--station")) return station(args);
    TstMemberProcs t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_memberprocs.moc"
