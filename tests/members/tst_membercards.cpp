// The card list's filters, state changes that hold only against the state
// shown, the top-up amounts and the top-up receipt, on both engines.
#include "cashier/DataModule.h"
#include "database/procs/MemberProcs.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "shared/MemberCards.h"
#include "tests/support/TestVenue.h"
#include <QSqlQuery>
#include <QtTest>
#include <tuple>

using namespace ktv;
using namespace ktv::cashier;

namespace {
// The literals hold Chinese text, so they are decoded as UTF-8 whatever the machine's local
// encoding. It also turns the const char * fields of the card table into QStrings for binding.
QString S(const char *s) { return QString::fromUtf8(s); }

// Cards of class 01 or 02 with the states, points, names and birthdays the
// filters are tried on.
void addCards(const QSqlDatabase &db)
{
    // Both tables are emptied first because the tests compare whole result lists: one card left
    // from elsewhere would make the unfiltered rows fail.
    execSql(db, S("DELETE FROM T_会员档案"));
    execSql(db, S("DELETE FROM T_会员卡信息"));
    struct C {
        const char *no, *cls;
        int state, points;
        const char *name, *birth, *auditor;
    };
    // The values sit on the edges of the filters: points 10 and 20 exactly, two birthdays on the
    // same day of different years and one a day later, and names holding % and _, which are
    // wildcards in an SQL LIKE. States 0 to 3 all occur. Changing a card here means working out
    // the expected lists of filters() and search() again.
    const C cards[] = {
        {"200010", "01", 0, 10, "张三", "1980-05-12", "张明"}, {"200011", "01", 1, 11, "李%四", "1985-12-05", "李红"},
        {"200019", "02", 2, 19, "王_五", "1990-05-12", "张明"}, {"200020", "02", 3, 20, "赵六", "1975-01-01", "张明"},
        {"312000", "01", 0, 0, "李四", "2000-05-13", "张明"},
    };
    for (const C &c : cards) {
        // Each card gets a row in both tables under the same number, since the name and birthday
        // live in T_会员档案 and the rest in T_会员卡信息. The balance is 100 on each card.
        execSql(db,
                S("INSERT INTO T_会员卡信息 (会员卡编号, 类别代码, 类别名称, 状态代码, 积分, 余额, 累计消费金额, 发卡日期, 核对人姓名) "
                  "VALUES (:n, :c, '卡', :s, :p, 100, 0, '2026-01-01', :a)"),
                {{S("n"), S(c.no)}, {S("c"), S(c.cls)}, {S("s"), c.state}, {S("p"), c.points}, {S("a"), S(c.auditor)}});
        execSql(db, S("INSERT INTO T_会员档案 (会员卡编号, 姓名, 出生日期) VALUES (:n, :m, :b)"),
                {{S("n"), S(c.no)}, {S("m"), S(c.name)}, {S("b"), S(c.birth)}});
    }
}

// Runs a filter as a caller would: the SQL text comes from cardListSql(), the values travel
// separately as bound parameters. Nothing is sorted here, so the order of the returned numbers is
// the order the query gives, and filters() checks that too.
QStringList cards(const QSqlDatabase &db, const shared::CardFilter &f)
{
    Dataset q(db);
    q.setSql(shared::cardListSql(f));
    for (auto it = f.params.cbegin(); it != f.params.cend(); ++it) q.bind(it.key(), it.value());
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.field(S("会员卡编号")).asTrimmed();
    return out;
}
} // namespace

// All tests share one venue database, filled once in initTestCase() and not reset between tests.
// Qt Test runs the slots in the order they are declared, so a test sees what earlier ones wrote.
// For that reason most tests first set the columns they depend on, and count log and history rows
// against a number read beforehand. filters() runs before the tests that change states and points.
class TstMemberCards : public test::VenueTest<TDMod> {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        addCards(db);
    }

    // A row fills just the columns its kind uses; filters() ignores the others, so they are left
    // empty.
    void filters_data()
    {
        QTest::addColumn<int>("kind");           // 0 class and state, 1 number, 2 conditions
        QTest::addColumn<QString>("classCode");
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("conditions");   // field=value
        QTest::addColumn<QStringList>("expected");
        const QStringList all{S("200010"), S("200011"), S("200019"), S("200020"), S("312000")};
        QTest::newRow("no state ticked: every state") << 0 << "" << QList<int>() << "" << QStringList() << all;
        QTest::newRow("all four ticked: the same") << 0 << "" << QList<int>{0, 1, 2, 3} << "" << QStringList() << all;
        QTest::newRow("class 02, no state ticked") << 0 << "02" << QList<int>() << "" << QStringList()
                                                  << QStringList{S("200019"), S("200020")};
        QTest::newRow("class 01, normal only") << 0 << "01" << QList<int>{0} << "" << QStringList()
                                              << QStringList{S("200010"), S("312000")};
        // The blanks around the entry are dropped and the rest may stand anywhere in the number:
        // 312000 holds 12 from its second character on.
        QTest::newRow("number contains 12") << 1 << "" << QList<int>() << " 12 " << QStringList() << QStringList{S("312000")};
        // 200010, 200011 and 200019 hold 001 from the third character; 200020 has 0002 there and
        // drops out.
        QTest::newRow("number 001") << 1 << "" << QList<int>() << "001" << QStringList()
                                    << QStringList{S("200010"), S("200011"), S("200019")};
        // Taken as a wildcard, % would match all five cards. No number contains the character
        // itself, so the list is empty.
        QTest::newRow("number %: a plain character") << 1 << "" << QList<int>() << "%" << QStringList() << QStringList();
        // Both ends are exclusive: the cards with exactly 10 and exactly 20 points stay out, those
        // with 11 and 19 come through.
        QTest::newRow("points 10 to 20") << 2 << "" << QList<int>() << "" << QStringList{S("pf=10"), S("pt=20")}
                                        << QStringList{S("200011"), S("200019")};
        // A range with one end missing is no condition at all: even 312000 with 0 points is
        // listed, though the lower end is 10.
        QTest::newRow("points with one end") << 2 << "" << QList<int>() << "" << QStringList{S("pf=10")} << all;
        // Month and day are compared without the year, so cards born ten years apart both match.
        // The card born on 05-13 does not.
        QTest::newRow("birthday 05-12") << 2 << "" << QList<int>() << "" << QStringList{S("birthday=05-12")}
                                       << QStringList{S("200010"), S("200019")};
        QTest::newRow("name with %") << 2 << "" << QList<int>() << "" << QStringList{S("name=%")} << QStringList{S("200011")};
        QTest::newRow("name with _") << 2 << "" << QList<int>() << "" << QStringList{S("name=_")} << QStringList{S("200019")};
        // The conditions must hold together. Two names contain the character, 200011 and 312000,
        // but 200011 has another auditor.
        QTest::newRow("name 李 and auditor") << 2 << "" << QList<int>() << "" << QStringList{S("name=李"), S("auditor=张明")}
                                           << QStringList{S("312000")};
        // A field with nothing but blanks counts as not filled in; searched for literally, it
        // would find no card.
        QTest::newRow("nothing filled") << 2 << "" << QList<int>() << "" << QStringList{S("name=  ")} << all;
    }
    void filters()
    {
        QFETCH(int, kind);
        QFETCH(QString, classCode);
        QFETCH(QList<int>, states);
        QFETCH(QString, number);
        QFETCH(QStringList, conditions);
        QFETCH(QStringList, expected);
        shared::CardFilter f;
        if (kind == 0) f = shared::cardClassAndStateFilter(classCode, states);
        if (kind == 1) f = shared::cardNumberFilter(number);
        if (kind == 2) {
            shared::CardConditions c;
            for (const QString &kv : conditions) {
                // The value is everything after the first equals sign, so it may be empty, blank
                // or hold a further equals sign.
                const QString k = kv.section(QLatin1Char('='), 0, 0), v = kv.section(QLatin1Char('='), 1);
                if (k == S("pf")) c.pointsFrom = v;
                if (k == S("pt")) c.pointsTo = v;
                if (k == S("birthday")) c.birthday = v;
                if (k == S("name")) c.name = v;
                if (k == S("auditor")) c.auditor = v;
            }
            f = shared::cardConditionFilter(c);
        }
        // QCOMPARE on lists checks the order as well as the content: ascending card numbers in
        // each expected list.
        QCOMPARE(cards(db, f), expected);
    }

    // A state change holds only against the state shown, writes 状态代码
    // alone and is logged.
    void stateChange()
    {
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 0, 余额 = 100 WHERE 会员卡编号 = '200010'"));
        const int logs = scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志")).toInt();
        // The arguments after the number are the state the caller saw and the state wanted. The
        // row is at 0 as seen, so it goes to 2.
        QVERIFY(shared::setCardState(db, S("200010"), 0, 2, S("挂失"), S("张明"), S("000001")).done());
        QCOMPARE(scalar(db, S("SELECT 状态代码 FROM T_会员卡信息 WHERE 会员卡编号 = '200010'")).toInt(), 2);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志")).toInt(), logs + 1);
        // Another station saw it normal: refused, nothing written.
        const Outcome stale = shared::setCardState(db, S("200010"), 0, 1, S("冻结"), S("李红"), S("000002"));
        // The second caller still believes in state 0 while the row holds 2. It is told by its own
        // text that the state has changed, and the row and the log count below stay as they were.
        QCOMPARE(stale.reason, shared::cardStateChangedText());
        QCOMPARE(scalar(db, S("SELECT 状态代码 FROM T_会员卡信息 WHERE 会员卡编号 = '200010'")).toInt(), 2);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志")).toInt(), logs + 1);
        // A top-up meanwhile is not undone by the release.
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 250 WHERE 会员卡编号 = '200010'"));
        QVERIFY(shared::setCardState(db, S("200010"), 2, 0, S("挂失"), S("张明"), S("000001")).done());
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = '200010'"))),
                 Money::fromYuan(250));
        // A number that no card has must not count as done, although there is no differing state
        // to object to.
        QVERIFY(!shared::setCardState(db, S("999999"), 0, 1, S("冻结"), S("张明"), S("000001")).done());
    }

    void topUpAmounts_data()
    {
        QTest::addColumn<QString>("plus");
        QTest::addColumn<QString>("fact");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("reasonStart");
        QTest::newRow("100/90") << "100" << "90" << true << "";
        // Whole yuan only: a decimal point counts as a character that is not a digit, and so does
        // the thousands comma in the next row.
        QTest::newRow("100.5") << "100.5" << "100" << false << "充值金额或实收金额中，存在非数字的字符。";
        QTest::newRow("1,000") << "1,000" << "0" << false << "充值金额或实收金额中，存在非数字的字符。";
        QTest::newRow("empty received") << "100" << "" << false << "充值金额或实收金额中，存在非数字的字符。";
        // The minus sign passes the digit check, so a negative amount is refused by the range
        // check with that check's own text.
        QTest::newRow("-50") << "-50" << "0" << false << "充值金额必须大于0。";
        QTest::newRow("0") << "0" << "0" << false << "充值金额必须大于0。";
        QTest::newRow("received -1") << "100" << "-1" << false << "实收金额不能小于0。";
        // Nothing received is allowed, unlike a top-up of 0: the card may be credited without
        // payment.
        QTest::newRow("received 0") << "100" << "0" << true << "";
    }
    void topUpAmounts()
    {
        QFETCH(QString, plus);
        QFETCH(QString, fact);
        QFETCH(bool, ok);
        QFETCH(QString, reasonStart);
        const shared::TopUpAmounts a = shared::parseTopUpAmounts(plus, fact);
        QCOMPARE(a.outcome.done(), ok);
        // Just the beginning is compared, so the reason may go on after it; the full text is
        // printed when the check fails.
        if (!ok) QVERIFY2(a.outcome.reason.startsWith(reasonStart), qPrintable(a.outcome.reason));
        if (ok) QCOMPARE(a.plus, Money::fromString(plus));
    }

    // The receipt prints the row of its own top-up.
    void receipt()
    {
        // Fixes the starting balance for the slips: 100 + 100 = 200 after the first top-up, 200 +
        // 50 = 250 after the second.
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 0, 余额 = 100 WHERE 会员卡编号 = '200010'"));
        procs::PlusMoney first{.cardNo = S("200010"), .plusMoney = Money::fromYuan(100), .factMoney = Money::fromYuan(90),
                               .userName = S("张明"), .userId = S("000001")};
        QVERIFY(first.call(db).done());
        // Copied after the first call, so it starts with the first record's id. Its own call has
        // to replace that id, or the slip for second would show 200.00 instead of 250.00.
        procs::PlusMoney second = first;
        second.plusMoney = Money::fromYuan(50);
        QVERIFY(second.call(db).done());
        // Printed when the card already holds 250, yet the slip shows 100.00 and 200.00: the
        // balances come from the record of that top-up, not from the card. The amount received is
        // 90.00, which differs from the 100 credited.
        QCOMPARE(shared::topUpSlip(db, first.recordId),
                 S("*****会员卡充值小票*****\n会员卡编号：200010\n充值前余额：100.00\n充值后余额：200.00\n")
                     + QString(40, QLatin1Char('-')) + S("\n收银员：张明(000001)\n实收金额  ：90.00"));
        QVERIFY(shared::topUpSlip(db, second.recordId).contains(S("充值后余额：250.00")));
        // An id without a record gives an empty slip rather than one with blank figures.
        QVERIFY(shared::topUpSlip(db, -1).isEmpty());
    }

    // A deposit of an item the card holds raises its row; a count of 0 and a
    // card not in state 0 are refused; every deposit writes its history row.
    void deposit()
    {
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 0 WHERE 会员卡编号 = '200010'"));
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 1 WHERE 会员卡编号 = '200011'"));
        // Reads the stock afresh at each call, so the same lambda serves before and after a
        // change.
        auto stock = [&] {
            return scalar(db, S("SELECT 数量 FROM T_会员卡存酒库 WHERE 会员卡编号 = '200010' AND 菜品代码 = '0201'")).toInt();
        };
        auto history = [&] { return scalar(db, S("SELECT COUNT(*) FROM T_会员卡存取酒记录明细")).toInt(); };
        const int h = history();
        // 2 + 3 = 5 in a single stock row: the second deposit adds to the row instead of inserting
        // another for the same item.
        QVERIFY(shared::depositLiquor(db, S("200010"), S("0201"), 2, S("张明"), S("000001")).done());
        QVERIFY(shared::depositLiquor(db, S("200010"), S("0201"), 3, S("张明"), S("000001")).done());
        QCOMPARE(stock(), 5);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员卡存酒库 WHERE 会员卡编号 = '200010'")).toInt(), 1);
        QCOMPARE(history(), h + 2);
        // The newest history row holds the 3 of its own deposit, not the running stock of 5, and 0
        // as the quantity taken out.
        QCOMPARE(rowsOf(S("SELECT 操作来源, 菜品名称, 菜品代码, 取出数量, 存入数量, 单位, 操作员代码 FROM T_会员卡存取酒记录明细 "
                          "ORDER BY ID DESC LIMIT 1")),
                 S("收银|芝华士|0201|0|3|瓶|000001"));
        // Refused in turn: a count of 0, a negative count, an empty item code, an unknown item
        // code, and a card in state 1. The checks after the loop show that none of them touched
        // the stock or the history.
        for (const auto &[card, item, n] : {std::tuple{"200010", "0201", 0}, std::tuple{"200010", "0201", -1},
                                            std::tuple{"200010", "", 1}, std::tuple{"200010", "9999", 1},
                                            std::tuple{"200011", "0201", 1}})
            QVERIFY2(!shared::depositLiquor(db, S(card), S(item), n, S("张明"), S("000001")).done(), item);
        QCOMPARE(stock(), 5);
        QCOMPARE(history(), h + 2);

        // A write-off: a manager, at most the stock, its history row and log.
        const int logs = scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志")).toInt();
        // With 5 in stock, 6 is too many. The next two calls fail on a count of 0 and on a
        // confirming person, 000001, who is not a manager.
        QVERIFY(!shared::writeOffLiquor(db, S("200010"), S("0201"), 6, S("000011"), S("张明"), S("000001")).done());
        QVERIFY(!shared::writeOffLiquor(db, S("200010"), S("0201"), 0, S("000011"), S("张明"), S("000001")).done());
        QVERIFY(!shared::writeOffLiquor(db, S("200010"), S("0201"), 1, S("000001"), S("张明"), S("000001")).done());
        QCOMPARE(history(), h + 2);
        // Exactly the whole stock may go: 5 - 5 = 0.
        QVERIFY(shared::writeOffLiquor(db, S("200010"), S("0201"), 5, S("000011"), S("张明"), S("000001")).done());
        QCOMPARE(stock(), 0);
        // A write-off mirrors a deposit in the history: 5 taken out, 0 put in, with the manager's
        // code as the witness.
        QCOMPARE(rowsOf(S("SELECT 菜品代码, 取出数量, 存入数量, 证明人 FROM T_会员卡存取酒记录明细 ORDER BY ID DESC LIMIT 1")),
                 S("0201|5|0|000011"));
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志")).toInt(), logs + 1);
        // With the stock at 0 even a single unit is refused, so the quantity cannot turn negative.
        QVERIFY(!shared::writeOffLiquor(db, S("200010"), S("0201"), 1, S("000011"), S("张明"), S("000001")).done());
        QCOMPARE(stock(), 0);
    }

    // Exchanges of 30 and 150 of 100 points; the approver needs the right
    // and his own card.
    void exchange()
    {
        execSql(db, S("UPDATE T_会员卡信息 SET 积分 = 100 WHERE 会员卡编号 = '200010'"));
        execSql(db, S("UPDATE T_高级经营权限人 SET 启用允许积分兑换 = 1 WHERE 员工代码 = '000011'"));
        execSql(db, S("UPDATE T_高级经营权限人 SET 启用允许积分兑换 = 0 WHERE 员工代码 = '000012'"));
        const int logs = scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志")).toInt();
        // The manager is identified by his code and the serial of the card read; both have to
        // agree with his row. 100 - 30 leaves 70.
        const auto ok = shared::exchangePoints(db, S("200010"), 30, S("000011"), 1000000011u, S("张明"), S("000001"));
        QVERIFY(ok.outcome.done());
        QCOMPARE(ok.left, 70);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志")).toInt(), logs + 1);
        // 150 is more than the 70 left. The refusal still reports the current points, so the
        // caller can show them.
        const auto tooMany = shared::exchangePoints(db, S("200010"), 150, S("000011"), 1000000011u, S("张明"), S("000001"));
        QVERIFY(!tooMany.outcome.done());
        QCOMPARE(tooMany.left, 70);
        QVERIFY(!shared::exchangePoints(db, S("200010"), 0, S("000011"), 1000000011u, S("张明"), S("000001")).outcome.done());
        QVERIFY(!shared::exchangePoints(db, S("200010"), 10, S("000012"), 0, S("张明"), S("000001")).outcome.done());
        // His number on another card is not his card.
        const auto copied = shared::exchangePoints(db, S("200010"), 10, S("000011"), 4242u, S("张明"), S("000001"));
        QCOMPARE(copied.outcome.reason, shared::noExchangeRightText());
        // Nor is any card his while no card was made for him.
        execSql(db, S("UPDATE T_高级经营权限人 SET cardserial = NULL WHERE 员工代码 = '000011'"));
        // The serial passed is 0 because a NULL column read as a number also gives 0; a plain
        // comparison would then accept this manager.
        const auto noCard = shared::exchangePoints(db, S("200010"), 10, S("000011"), 0, S("张明"), S("000001"));
        // Put back before the result is checked: a failing QCOMPARE leaves the function at once,
        // and later code would find the manager without his card. The enabled flag below is
        // restored early for the same reason.
        execSql(db, S("UPDATE T_高级经营权限人 SET cardserial = '1000000011' WHERE 员工代码 = '000011'"));
        QCOMPARE(noCard.outcome.reason, shared::noExchangeRightText());
        // A manager no longer enabled approves nothing, with his own card too.
        execSql(db, S("UPDATE T_高级经营权限人 SET 启用状态 = 0 WHERE 员工代码 = '000011'"));
        const auto disabled = shared::exchangePoints(db, S("200010"), 10, S("000011"), 1000000011u, S("张明"), S("000001"));
        execSql(db, S("UPDATE T_高级经营权限人 SET 启用状态 = 1 WHERE 员工代码 = '000011'"));
        QCOMPARE(disabled.outcome.reason, shared::noExchangeRightText());
        // Of all the attempts just the first took points and wrote a log row.
        QCOMPARE(scalar(db, S("SELECT 积分 FROM T_会员卡信息 WHERE 会员卡编号 = '200010'")).toInt(), 70);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志")).toInt(), logs + 1);
    }

    // A new card: six characters without blanks, its set values, a number
    // already taken refused with nothing written.
    void newCard_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("ok");
        QTest::newRow("six digits") << "300001" << true;
        // Six characters long, so a check of the length alone would let it through; the blank is
        // what refuses it.
        QTest::newRow("five digits and a blank") << "30002 " << false;
        QTest::newRow("blank inside") << "300 03" << false;
        QTest::newRow("five digits") << "30004" << false;
        QTest::newRow("seven digits") << "3000050" << false;
        QTest::newRow("taken") << "200010" << false;
    }
    void newCard()
    {
        QFETCH(QString, number);
        QFETCH(bool, ok);
        const int cards = scalar(db, S("SELECT COUNT(*) FROM T_会员卡信息")).toInt();
        const int files = scalar(db, S("SELECT COUNT(*) FROM T_会员档案")).toInt();
        shared::NewCard c{number,
                          {{S("类别代码"), S("01")}, {S("类别名称"), S("金卡")}, {S("面值金额"), S("5000")},
                           {S("实收金额"), S("4800")}, {S("发卡日期"), S("2026-03-14")}, {S("启用免房台费"), 1}},
                          {{S("姓名"), S("新会员")}, {S("手机"), S("13800000000")}}};
        const Outcome o = shared::issueCard(db, c, S("张明"));
        QCOMPARE(o.done(), ok);
        if (!ok) {
            // Two different refusals: 200010 is well formed but exists already, the other numbers
            // break the rule for their form.
            QCOMPARE(o.reason, number == S("200010") ? shared::cardNumberTakenText() : shared::cardNumberRuleText());
            QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员卡信息")).toInt(), cards);
            QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员档案")).toInt(), files);
            return;
        }
        // State 0, 1 point, 0 in 制卡次数 and the issuer's name are not among the values passed in;
        // issueCard() sets them itself.
        QCOMPARE(rowsOf(S("SELECT 类别名称, 状态代码, 积分, 制卡次数, 发卡人姓名, 发卡日期, 启用免房台费 FROM T_会员卡信息 "
                          "WHERE 会员卡编号 = '300001'")),
                 S("金卡|0|1|0|张明|2026-03-14|1"));
        // The opening balance is the face value of 5000, not the 4800 received.
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = '300001'"))), Money::fromYuan(5000));
        QVERIFY(!scalar(db, S("SELECT 发卡时间 FROM T_会员卡信息 WHERE 会员卡编号 = '300001'")).toString().isEmpty());
        QCOMPARE(rowsOf(S("SELECT 姓名, 手机 FROM T_会员档案 WHERE 会员卡编号 = '300001'")), S("新会员|13800000000"));
        // A column the editor does not edit is refused.
        shared::NewCard sly{S("300009"), {{S("余额"), S("99999")}}, {}};
        QVERIFY(!shared::issueCard(db, sly, S("张明")).done());
    }

    void search_data()
    {
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<QStringList>("boxes");   // card number, name, certificate
        QTest::addColumn<QStringList>("expected");
        const QStringList all{S("200010"), S("200011"), S("200019"), S("200020"), S("312000")};
        QTest::newRow("fuzzy 2000") << true << QStringList{S("2000"), S(""), S("")}
                                    << QStringList{S("200010"), S("200011"), S("200019"), S("200020")};
        // 312000 contains 12 but does not begin with it. This search is narrower than the number
        // filter of the card list, which does find that card.
        QTest::newRow("fuzzy 12: begins with") << true << QStringList{S("12"), S(""), S("")} << QStringList();
        QTest::newRow("exact 12") << false << QStringList{S("12"), S(""), S("")} << QStringList();
        QTest::newRow("exact number") << false << QStringList{S("312000"), S(""), S("")} << QStringList{S("312000")};
        QTest::newRow("fuzzy name 李") << true << QStringList{S(""), S("李"), S("")} << QStringList{S("200011"), S("312000")};
        // 200011 has a % in its name, but not at the start, so a literal match on the beginning
        // finds nothing, while a wildcard would find every card.
        QTest::newRow("name %: plain") << true << QStringList{S(""), S("%"), S("")} << QStringList();
        QTest::newRow("blanks only") << true << QStringList{S("  "), S(" "), S("")} << all;
    }
    void search()
    {
        QFETCH(bool, fuzzy);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, expected);
        const shared::CardFilter f = shared::memberSearchFilter(fuzzy, boxes[0], boxes[1], boxes[2]);
        Dataset q(db);
        q.setSql(shared::memberSearchSql(f));
        for (auto it = f.params.cbegin(); it != f.params.cend(); ++it) q.bind(it.key(), it.value());
        q.open();
        QStringList got;
        for (q.first(); !q.eof(); q.next()) got << q.field(S("会员卡编号")).asTrimmed();
        // Cards issued by the other tests of this venue are not counted.
        got.removeIf([](const QString &n) { return !n.startsWith(QLatin1Char('2')) && !n.startsWith(QLatin1Char('3')); });
        // newCard() ran earlier and left 300001 behind; it passes the check on the first digit, so
        // it has to be removed by its number.
        got.removeAll(S("300001"));
        QCOMPARE(got, expected);
    }

    // A period of one day holds the sales from 00:00:00 to 23:59:59.
    void salesOfOneDay()
    {
        // The four cards lie on either side of both midnights: the last second of the day before,
        // the first and the last second of the day asked for, and the first second of the day
        // after.
        execSql(db, S("UPDATE T_会员卡信息 SET 发卡时间 = '2026-03-13 23:59:59', 发卡人姓名 = '张明' WHERE 会员卡编号 = '200010'"));
        execSql(db, S("UPDATE T_会员卡信息 SET 发卡时间 = '2026-03-14 00:00:00', 发卡人姓名 = '张明' WHERE 会员卡编号 = '200011'"));
        execSql(db, S("UPDATE T_会员卡信息 SET 发卡时间 = '2026-03-14 23:59:59', 发卡人姓名 = '李红' WHERE 会员卡编号 = '200019'"));
        execSql(db, S("UPDATE T_会员卡信息 SET 发卡时间 = '2026-03-15 00:00:00', 发卡人姓名 = '张明' WHERE 会员卡编号 = '200020'"));
        auto sales = [&](const QString &seller) {
            // The same date is given for both ends, so the filter must stretch the end to cover
            // that whole day. Compared with its midnight, the sale at 23:59:59 would be lost.
            const shared::CardFilter f = shared::cardSalesFilter(QDate(2026, 3, 14), QDate(2026, 3, 14), seller);
            Dataset q(db);
            q.setSql(shared::cardSalesSql(f));
            for (auto it = f.params.cbegin(); it != f.params.cend(); ++it) q.bind(it.key(), it.value());
            q.open();
            QStringList got;
            for (q.first(); !q.eof(); q.next()) got << q.field(S("会员卡编号")).asTrimmed();
            return got;
        };
        // An empty seller sets no condition; below, part of a name is enough to find the seller of
        // 200019.
        QCOMPARE(sales(QString()), QStringList({S("200011"), S("200019")}));
        QCOMPARE(sales(S("李")), QStringList({S("200019")}));
    }

    // Saving an existing card writes only what was changed: a top-up made
    // meanwhile stays; a figure the editor shows is not writable.
    void saveChanges()
    {
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 0, 余额 = 100, 积分 = 5 WHERE 会员卡编号 = '200010'"));
        // The top-up takes the balance from 100 to 150 before the save, as if made at another
        // station while the editor was open.
        procs::PlusMoney p{.cardNo = S("200010"), .plusMoney = Money::fromYuan(50), .factMoney = Money::fromYuan(50),
                           .userName = S("张明"), .userId = S("000001")};
        QVERIFY(p.call(db).done());
        QVERIFY(shared::saveCardChanges(db, S("200010"), {{S("状态描述"), S("常客")}}, {{S("手机"), S("13900000000")}}).done());
        QCOMPARE(rowsOf(S("SELECT 状态描述, 积分 FROM T_会员卡信息 WHERE 会员卡编号 = '200010'")), S("常客|5"));
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = '200010'"))), Money::fromYuan(150));
        // The name stays because only the phone number was passed: columns not named are left
        // alone in both tables.
        QCOMPARE(rowsOf(S("SELECT 姓名, 手机 FROM T_会员档案 WHERE 会员卡编号 = '200010'")), S("张三|13900000000"));
        // Amounts, points and the card's serial have their own procedures. Each is tried alone, so
        // one refused column cannot hide another that is accepted; the column name is printed on
        // failure.
        for (const char *col : {"余额", "累计消费金额", "积分", "制卡次数", "cardserial"})
            QVERIFY2(!shared::saveCardChanges(db, S("200010"), {{S(col), 1}}, {}).done(), col);
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = '200010'"))), Money::fromYuan(150));
        QVERIFY(!shared::saveCardChanges(db, S("999999"), {{S("状态描述"), S("x")}}, {}).done());
    }

private:
    // Flattens a result into text for one comparison: columns joined by |, rows by line breaks,
    // values trimmed. A query that fails gives an empty string, which none of the expected texts
    // equals.
    QString rowsOf(const QString &sql)
    {
        QSqlQuery q(db);
        q.exec(sql);
        QStringList out;
        while (q.next()) {
            QStringList row;
            // Reading past the last column gives an invalid QVariant, which ends the row, so
            // shorter queries work too. At most seven columns are read, just enough for the widest
            // queries here; an eighth would be left out silently.
            for (int i = 0; i < 7 && q.value(i).isValid(); ++i) row << q.value(i).toString().trimmed();
            out << row.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    }
};

QTEST_MAIN(TstMemberCards)
#include "tst_membercards.moc"
