// Bad input against the procedures directly, as any program can call them:
// out-of-range counts, guests and amounts, values that do not convert to the
// declared type, NUL characters and broken text. Each is refused with a
// reason and leaves the database as it was, on both engines.
#include "platform/Dataset.h"
#include "platform/Money.h"
#include "platform/StoredProc.h"
#include "database/Schema.h"
#include "tests/support/TestVenue.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace ktv;

namespace {
// Reads up to the first NUL, which is why the NUL rows below are joined with QChar(0).
QString S(const char *s) { return QString::fromUtf8(s); }

const QString kRoom = S("000013");       // private room "201"
const QString kFreeRoom = S("000014");
// The real number is known only once initTestCase() has opened the room, while the test rows are
// written without it; params() swaps it in at call time.
const QString kBill = S("$bill");          // stands for the open bill of kRoom
// initTestCase() sets the price to 999999999999, so one piece still fits NUMERIC(14,2) and two do
// not.
const QString kDear = S("0104");           // an item priced at the top of money's range
const QString kBelowZero = S("0103");      // an item whose price was stored below 0
const QString kBadFeeRoom = S("000015");   // a free room whose fee was stored below 0

// Everything a refused call could have touched, as sorted row texts. The
// order-number counter is left out: an order draws its number before its
// transaction, and a refusal leaves a gap.
QStringList snapshot(const QSqlDatabase &db)
{
    QStringList rows;
    for (const char *table : {"T_房台库", "T_帐单库", "T_消费明细库", "T_备落单套餐成员明细", "T_高级经营权限人",
                              "T_赠送人可赠菜品库", "T_点单员", "S_系统操作日志", "T_最大帐单号", "T_预订事务",
                              "T_会员卡信息", "T_会员卡充值记录明细"}) {
        QSqlQuery q(db);
        // Throws instead of skipping the table: two snapshots that both failed to read it would
        // compare equal and hide a change.
        if (!q.exec(S("SELECT * FROM ") + S(table))) throwSqlError(q.lastError());
        while (q.next()) {
            // The table name leads the row text, so equal rows of two tables cannot be taken for
            // each other.
            QStringList cells{S(table)};
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
    }
    // A SELECT without ORDER BY promises no order, so the rows are sorted to make two snapshots
    // comparable.
    rows.sort();
    return rows;
}

// A full set of sound parameters for the procedure. A test row then overrides just the values it
// is about, and the refusal can be traced to them.
QVariantMap defaults(const QString &proc)
{
    if (proc == S("usp_OrderDish"))
        return {{S("@RoomName"), S("201")}, {S("@RoomID"), kRoom}, {S("@AccountNo"), kBill}, {S("@MenuID"), S("0101")},
                {S("@OrderCount"), 1}, {S("@ULM_Type"), 0}, {S("@ULM_Name"), QString()}, {S("@ULM_ID"), QString()},
                {S("@OrderDish_Man_Name"), S("张明")}, {S("@OrderDish_Man_ID"), S("000001")}, {S("@OrderUnitNo"), S("0")}};
    if (proc == S("usp_OpenRoom"))
        return {{S("@RoomID"), kFreeRoom}, {S("@UserName"), S("张明")}, {S("@UserID"), S("000001")}, {S("@ConsumerCount"), 2}};
    if (proc == S("Usp_CheckConsumeIsOutLimit"))
        return {{S("@AccountNo"), kBill}, {S("@DishCode"), S("0101")}, {S("@DishQuantity"), 1}, {S("@CanConsumeMoney"), 0}};
    if (proc == S("usp_MC_PlusMoney"))
        return {{S("@MemberCardNo"), S("100001")}, {S("@PlusMoney"), S("100")}, {S("@FactMoney"), S("100")},
                {S("@UserName"), S("张明")}, {S("@UserID"), S("000001")}};
    if (proc == S("usp_CancelMenu"))
        return {{S("@AccountNo"), kBill}, {S("@OrderNo"), 1}, {S("@DoAction"), 0}, {S("@UserName"), S("张明")},
                {S("@UserID"), S("000001")}};
    // Reached by any name not matched above; here that is usp_CreateSysOperateLog. Another
    // procedure needs its own branch, or it would be called with these log parameters.
    return {{S("@UserName"), S("张明")}, {S("@UserID"), S("000001")}, {S("@OperType"), S("测试")}, {S("@OperDesc"), S("说明")}};
}
} // namespace

// One database serves all rows, unlike a fixture rebuilt for each. That works because refused
// calls change nothing, and because edgesPass(), which does write, is declared last and so runs
// last.
class TstProcInput : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Set by initTestCase() and read by params(); a call that uses kBill before then would pass an
    // empty number.
    QString bill;

    QVariantMap params(const QString &proc, const QVariantMap &overrides) const
    {
        QVariantMap p = defaults(proc);
        // insert() replaces a default of the same name, so an override wins, even one that holds a
        // null value.
        for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) p.insert(it.key(), it.value());
        // The type is checked before the comparison, so numbers, nulls and the raw byte array of
        // the UTF-8 row pass through untouched.
        for (auto it = p.begin(); it != p.end(); ++it)
            if (it.value().typeId() == QMetaType::QString && it.value().toString() == kBill) it.value() = bill;
        return p;
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // Has to come before the first callProc(), which finds the procedures by name.
        registerAllProcedures();
        tdb = std::make_unique<test::TestDatabase>(true);
        const QSqlDatabase db = tdb->db();
        // Opens kRoom in place of the default room. kFreeRoom stays free for the usp_OpenRoom rows
        // and for edgesPass().
        QCOMPARE(callProc(db, S("usp_OpenRoom"), params(S("usp_OpenRoom"), {{S("@RoomID"), kRoom}})), 0);
        bill = test::billOf(db, kRoom);
        QVERIFY(!bill.isEmpty());
        // The master data is changed by plain SQL, which puts in prices that the procedures must
        // then cope with.
        execSql(db, S("UPDATE T_菜品库 SET 包房单价1 = 999999999999 WHERE 菜品代码 = :d"), {{S("d"), kDear}});
        // The ceiling of 1000 is what edgesPass() runs into when it commits its order.
        execSql(db, S("UPDATE T_帐单库 SET 启用消费限制 = 1, 消费限制金额 = 1000 WHERE 帐单号 = :b"), {{S("b"), bill}});
        // Amounts that got into the master data before its input was checked.
        execSql(db, S("UPDATE T_菜品库 SET 包房单价1 = -25 WHERE 菜品代码 = :d"), {{S("d"), kBelowZero}});
        // The room itself is free, so opening it can be refused for the fee alone.
        execSql(db, S("UPDATE T_房台库 SET 房台费 = -500 WHERE 房台代码 = :r"), {{S("r"), kBadFeeRoom}});
    }

    // A row gives the procedure, the overrides, the expected return code and a piece of the
    // reason. Values that cannot be read as the declared type expect kProcBadParameter and the
    // parameter's name; values that can be read but are out of range expect the procedure's own
    // code.
    void refusedWithNothingChanged_data()
    {
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QVariantMap>("overrides");
        QTest::addColumn<int>("rc");
        QTest::addColumn<QString>("why");
        const QString order = S("usp_OrderDish"), open = S("usp_OpenRoom"), limit = S("Usp_CheckConsumeIsOutLimit");
        const int bad = kProcBadParameter;
        // Returns the row by reference so that the columns can be streamed into it.
        auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
        // Counts: from 1 to 9999.
        row("count 0") << order << QVariantMap{{S("@OrderCount"), 0}} << 4 << S("数量");
        row("count above 9999") << order << QVariantMap{{S("@OrderCount"), 10000}} << 4 << S("9999");
        row("negative count") << order << QVariantMap{{S("@OrderCount"), -3}} << 4 << S("数量");
        // At 25.00 apiece the amount would be 92233720368547758 times 2500 cents, far beyond 64
        // bits. The count has to be refused before it is multiplied.
        row("count that wrapped the amount") << order << QVariantMap{{S("@OrderCount"), qlonglong(92233720368547758LL)}} << 4
                                             << S("9999");
        // The count of 2 is in range, but 2 times 999999999999 is 1999999999998, which has 13
        // digits before the point where the column holds 12. Hence code 9 and not 4.
        row("amount beyond NUMERIC(14,2)") << order << QVariantMap{{S("@MenuID"), kDear}, {S("@OrderCount"), 2}} << 9
                                           << S("金额");
        row("limit check count above 9999") << limit << QVariantMap{{S("@DishQuantity"), 10000}} << 2 << S("9999");
        // Guests: from 1 to 999, and given.
        row("no guests") << open << QVariantMap{{S("@ConsumerCount"), 0}} << 4 << S("999");
        row("guests above 999") << open << QVariantMap{{S("@ConsumerCount"), 1000}} << 4 << S("999");
        row("negative guests") << open << QVariantMap{{S("@ConsumerCount"), -5}} << 4 << S("999");
        // The null replaces the default of 2 guests, so a missing number must not be filled in
        // silently.
        row("guests missing") << open << QVariantMap{{S("@ConsumerCount"), QVariant()}} << 4 << S("999");
        // Values that do not convert to the declared type: named, never 0 or 1.
        row("guests text") << open << QVariantMap{{S("@ConsumerCount"), S("abc")}} << bad << S("@ConsumerCount");
        // Beyond the 64-bit range, so there is no integer to check against 1 to 999; the
        // conversion itself has to fail.
        row("guests 1e20") << open << QVariantMap{{S("@ConsumerCount"), 1e20}} << bad << S("@ConsumerCount");
        // Neither 2 nor 3 may be chosen for the caller, although both would be in range.
        row("guests fraction") << open << QVariantMap{{S("@ConsumerCount"), 2.5}} << bad << S("@ConsumerCount");
        // Read as a floating-point number this would be 1000, a valid count; the notation is
        // refused, not the size.
        row("count exponent text") << order << QVariantMap{{S("@OrderCount"), S("1e3")}} << bad << S("@OrderCount");
        row("count beyond 64 bits") << order << QVariantMap{{S("@OrderCount"), S("99999999999999999999")}} << bad
                                    << S("@OrderCount");
        row("gift kind text") << order << QVariantMap{{S("@ULM_Type"), S("x")}} << bad << S("@ULM_Type");
        // A 3 converts to an integer without trouble, so the refusal comes from the procedure,
        // with code 5, and not from the conversion.
        row("gift kind 3") << order << QVariantMap{{S("@ULM_Type"), 3}} << 5 << S("提赠");
        row("limit check count text") << limit << QVariantMap{{S("@DishQuantity"), S("abc")}} << bad << S("@DishQuantity");
        row("money text") << limit << QVariantMap{{S("@CanConsumeMoney"), S("abc")}} << bad << S("@CanConsumeMoney");
        // Thirteen digits before the point, one more than NUMERIC(14,2) holds.
        row("money beyond NUMERIC(14,2)") << limit << QVariantMap{{S("@CanConsumeMoney"), S("1000000000000")}} << bad
                                          << S("@CanConsumeMoney");
        // Money is exact to the cent and digits are ASCII: nothing is rounded or read wide.
        const QString plus = S("usp_MC_PlusMoney");
        // Rounding would turn this into 2.00 and credit an amount nobody entered.
        row("top-up past the cent") << plus << QVariantMap{{S("@PlusMoney"), S("1.999")}} << bad << S("@PlusMoney");
        row("top-up of half a cent") << plus << QVariantMap{{S("@PlusMoney"), S("0.005")}} << bad << S("@PlusMoney");
        // The same amount as a double and in the other money parameter, so that the rule does not
        // depend on text input.
        row("top-up past the cent as double") << plus << QVariantMap{{S("@FactMoney"), 1.999}} << bad << S("@FactMoney");
        row("top-up in full-width digits") << plus << QVariantMap{{S("@PlusMoney"), S("１２３")}} << bad << S("@PlusMoney");
        row("count in full-width digits") << order << QVariantMap{{S("@OrderCount"), S("１２")}} << bad << S("@OrderCount");
        // Prices and fees below 0 in the master data are refused where they would be used.
        row("item priced below 0") << order << QVariantMap{{S("@MenuID"), kBelowZero}, {S("@OrderCount"), 4}} << 9 << S("单价");
        // The room is overridden and the default of 2 guests stays, which leaves the fee as the
        // reason.
        row("room fee below 0") << open << QVariantMap{{S("@RoomID"), kBadFeeRoom}} << 9 << S("房台费");
        row("order number text") << S("usp_CancelMenu") << QVariantMap{{S("@OrderNo"), S("x")}} << bad << S("@OrderNo");
        // Text the two engines would store differently.
        row("NUL in an item code") << order << QVariantMap{{S("@MenuID"), QString(S("01") + QChar(0) + S("1"))}} << bad
                                   << S("@MenuID");
        row("NUL in a room code") << open << QVariantMap{{S("@RoomID"), QString(S("00001") + QChar(0))}} << bad << S("@RoomID");
        row("NUL in a log text") << S("usp_CreateSysOperateLog") << QVariantMap{{S("@OperDesc"), QString(S("a") + QChar(0) + S("b"))}}
                                 << bad << S("@OperDesc");
        // 0xD83D is the first half of a surrogate pair. Without the second half it is no character
        // and has no valid UTF-8 form.
        row("lone surrogate") << order << QVariantMap{{S("@RoomName"), QString(QChar(0xD83D))}} << bad << S("@RoomName");
        // The bytes FF and FE never occur in UTF-8. They are passed as a byte array, because
        // making a QString of them here would already have replaced them.
        row("bytes that are not UTF-8") << order << QVariantMap{{S("@OrderDish_Man_ID"), QByteArray("\xff\xfe")}} << bad
                                        << S("@OrderDish_Man_ID");
    }
    void refusedWithNothingChanged()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, proc);
        QFETCH(QVariantMap, overrides);
        const QSqlDatabase db = tdb->db();
        // Taken for each row, just before the call, so the comparison covers this one call.
        const QStringList before = snapshot(db);
        QString reason;
        // QTEST compares the return code with the "rc" column of the current row.
        QTEST(callProc(db, proc, params(proc, overrides), nullptr, &reason), "rc");
        QFETCH(QString, why);
        QVERIFY2(reason.contains(why), qPrintable(reason));
        // The code and the reason could be right and a row still be left behind, so the tables are
        // compared as well.
        QCOMPARE(snapshot(db), before);
    }

    // The edges of the ranges pass, and a large order meets the room's
    // ceiling when it is placed.
    void edgesPass()
    {
        KTV_REQUIRE_ENGINE();
        const QSqlDatabase db = tdb->db();
        // Upper edge for guests, given as padded text: " 999 " has to be read as 999. The room is
        // kFreeRoom, the default for usp_OpenRoom.
        QCOMPARE(callProc(db, S("usp_OpenRoom"), params(S("usp_OpenRoom"), {{S("@ConsumerCount"), S(" 999 ")}})), 0);
        QCOMPARE(scalar(db, S("SELECT 消费人数 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), test::billOf(db, kFreeRoom)}}).toInt(),
                 999);
        // The order line is accepted although its amount is far above the bill's ceiling of 1000;
        // the ceiling is met at the commit below.
        QCOMPARE(callProc(db, S("usp_OrderDish"), params(S("usp_OrderDish"), {{S("@OrderCount"), 9999}})), 0);
        const QVariant amount = scalar(db, S("SELECT 金额 FROM T_消费明细库 WHERE 帐单号 = :b AND 数量 = 9999"), {{S("b"), bill}});
        // 9999 pieces at 25.00 make 249975.00. Comparing through Money gives one text form,
        // whichever way the engine returns the number.
        QCOMPARE(Money::fromVariant(amount).toString(), S("249975.00"));
        QString reason;
        // Placing the order is what checks the ceiling: 249975.00 against 1000 is refused with
        // code 4.
        QCOMPARE(callProc(db, S("usp_CommitOrderDish"),
                          {{S("@AccountNo"), bill}, {S("@RoomID"), kRoom}, {S("@OrderMan_Name"), S("张明")},
                           {S("@OrderMan_ID"), S("000001")}},
                          nullptr, &reason),
                 4);
        QVERIFY2(reason.contains(S("峰顶消费限制")), qPrintable(reason));
    }
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstProcInput)
#include "tst_procinput.moc"
