// Odd values into the typed entries that write without a procedure's
// parameter list (reservations, member cards, a bill's settings): each is
// refused with a reason naming the field and changes nothing, on both
// engines; sound values are stored as typed values.
#include "database/Schema.h"
#include "database/procs/BillProcs.h"
#include "database/procs/ReserveProcs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "shared/MemberCards.h"
#include "tests/support/TestVenue.h"
#include <QtTest>

using namespace ktv;

namespace {
// The literals are UTF-8; the names of columns and the expected words go through here before they
// are compared.
QString S(const char *s) { return QString::fromUtf8(s); }
// The NUL is added as a character of its own, because reading a plain C string stops at the first
// NUL and would drop the rest.
QString withNul(const char *a, const char *b) { return S(a) + QChar(0) + S(b); }

const QString kRoom = S("000013");
// The values of a row: "member:" names a member-file column, "number" the card number.
const QString kMember = S("member:");
} // namespace

// All slots work on the one demo database that initTestCase builds. Qt Test runs them in the order
// they are declared, which puts soundValuesStoredTyped, the slot that writes, last. The others
// compare the tables before and after, so they leave it as they found it.
class TstTypedEntries : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // The bill of the room opened in initTestCase; the bill settings are tried on it.
    QString bill;
    // The tables an entry could write to, with their columns. A change outside these is not
    // noticed.
    QMap<QString, QStringList> columns;

    // Sends one set of values to the entry named. For a new reservation or card it starts from
    // values that are sound and lays the given ones over them, so a refusal comes from the odd
    // value and not from a missing one.
    Outcome run(const QString &entry, const QVariantMap &values, const QString &box)
    {
        const QSqlDatabase db = tdb->db();
        QVariantMap card, member;
        QString number = S("300001");
        // Sorts the keys three ways: "number" replaces the default card number, "member:姓名" goes
        // to the member as 姓名, and anything else goes to the card, the reservation or the bill.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key() == S("number")) number = it.value().toString();
            else if (it.key().startsWith(kMember)) member.insert(it.key().mid(kMember.size()), it.value());
            else card.insert(it.key(), it.value());
        }
        if (entry == S("reservation")) {
            QVariantMap fields{{S("预留日期"), S("2026-12-20 20:00:00")}, {S("客户姓名"), S("乙")}};
            // insert() replaces a value whose key is already there, so a row that gives 客户姓名
            // overrides the default name.
            for (auto it = card.cbegin(); it != card.cend(); ++it) fields.insert(it.key(), it.value());
            // The number is fixed and marked as new in every call. That works because a refused
            // reservation stores nothing, so the number is still free for the sound one at the
            // end.
            return procs::saveReservation(db, {.reserveNo = S("S2612200000001"), .isNew = true, .fields = fields, .roomBox = box});
        }
        if (entry == S("issueCard")) {
            QVariantMap c{{S("类别代码"), S("01")}, {S("类别名称"), S("金卡")}, {S("面值金额"), S("5000")},
                          {S("发卡日期"), S("2026-03-14")}};
            for (auto it = card.cbegin(); it != card.cend(); ++it) c.insert(it.key(), it.value());
            return shared::issueCard(db, {number, c, member}, S("张明"));
        }
        if (entry == S("cardChanges")) return shared::saveCardChanges(db, S("100001"), card, member);
        // Any other entry name ends here, so a misspelt one would be tried as bill settings.
        return procs::saveBillSettings(db, bill, card, S("张明"), S("000001"));
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        registerAllProcedures();
        tdb = std::make_unique<test::TestDatabase>(true);
        const QSqlDatabase db = tdb->db();
        // A bill exists only once a room is opened, and the settings need one.
        procs::OpenRoom open{.roomId = kRoom, .userName = S("张明"), .userId = S("000001"), .consumerCount = 2};
        QVERIFY(open.call(db).done());
        bill = test::billOf(db, kRoom);
        const QMap<QString, QStringList> all = test::tableColumns(db);
        // The keys are in lower case. The operation log is among them, so a refused entry may not
        // leave a log line either.
        for (const char *t : {"t_预订事务", "t_房台库", "t_会员卡信息", "t_会员档案", "t_帐单库", "s_系统操作日志"})
            columns.insert(S(t), all.value(S(t)));
    }

    void refusedWithNothingChanged_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");   // the refusal names it
        const QString rv = S("reservation"), issue = S("issueCard"), change = S("cardChanges"), billSet = S("billSettings");
        // Returns the row by reference, so the values can be streamed into it in the order of the
        // columns above.
        auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
        // Reservations.
        row("guests -5") << rv << QVariantMap{{S("人数"), -5}} << QString() << S("人数");
        row("guests 100000") << rv << QVariantMap{{S("人数"), 100000}} << QString() << S("人数");
        row("guests as text") << rv << QVariantMap{{S("人数"), S("abc")}} << QString() << S("人数");
        row("guests in full-width digits") << rv << QVariantMap{{S("人数"), S("１２")}} << QString() << S("人数");
        row("deposit -200") << rv << QVariantMap{{S("订金"), S("-200")}} << QString() << S("订金");
        row("deposit past the cent") << rv << QVariantMap{{S("订金"), S("0.001")}} << QString() << S("订金");
        row("deposit in full-width digits") << rv << QVariantMap{{S("订金"), S("１２３")}} << QString() << S("订金");
        row("name of 5000 characters") << rv << QVariantMap{{S("客户姓名"), QString(5000, QChar(0x5F20))}} << QString()
                                       << S("客户姓名");
        row("NUL in the name") << rv << QVariantMap{{S("客户姓名"), withNul("张", "三")}} << QString() << S("客户姓名");
        row("NUL in the remark") << rv << QVariantMap{{S("备注"), withNul("a", "b")}} << QString() << S("备注");
        row("date 1900-01-01") << rv << QVariantMap{{S("预留日期"), S("1900-01-01 20:00:00")}} << QString() << S("预留日期");
        row("date 9999-12-31") << rv << QVariantMap{{S("预留日期"), S("9999-12-31 20:00:00")}} << QString() << S("预留日期");
        // Expects 日期时间 and not the column's name: a day that does not exist is refused in other
        // words than the real but unlikely days in the two rows above.
        row("date 2026-02-30") << rv << QVariantMap{{S("预留日期"), S("2026-02-30 20:00:00")}} << QString() << S("日期时间");
        // 000001 is a cashier's code. The sound reservation below uses 000012, which is taken.
        row("a cashier as booker") << rv << QVariantMap{{S("订位人代码"), S("000001")}} << QString() << S("订位人");
        // The card number comes with the member booking switched on, as the sound reservation does
        // it.
        row("no such member card") << rv << QVariantMap{{S("启用会员预订"), 1}, {S("会员卡编号"), S("999999")}} << QString()
                                   << S("会员卡");
        // The box holds a room code, a bar and the room's number, as in "000014 | 202". This row
        // has no bar and no such code; the next has the code but nothing behind it.
        row("room box without separator") << rv << QVariantMap{} << S("xyz") << S("房台");
        row("room box with a code only") << rv << QVariantMap{} << S("000014") << S("房台");
        // A new member card.
        row("full-width card number") << issue << QVariantMap{{S("number"), S("１２３４５６")}} << QString() << S("会员卡编号");
        row("no such class") << issue << QVariantMap{{S("类别代码"), S("99")}} << QString() << S("类别");
        row("issued 2026-02-30") << issue << QVariantMap{{S("发卡日期"), S("2026-02-30")}} << QString() << S("发卡日期");
        row("new card overdraft -100") << issue << QVariantMap{{S("最大透支金额"), S("-100")}} << QString() << S("最大透支金额");
        row("face value past the cent") << issue << QVariantMap{{S("面值金额"), S("100.001")}} << QString() << S("面值金额");
        row("NUL in the member's name") << issue << QVariantMap{{kMember + S("姓名"), withNul("a", "b")}} << QString()
                                        << S("姓名");
        row("birth date 2026-02-30") << issue << QVariantMap{{kMember + S("出生日期"), S("2026-02-30")}} << QString()
                                     << S("出生日期");
        // A card's changes.
        row("overdraft -100") << change << QVariantMap{{S("最大透支金额"), S("-100")}} << QString() << S("最大透支金额");
        row("discount 101") << change << QVariantMap{{S("折扣率"), S("101")}} << QString() << S("折扣率");
        row("daily limit as text") << change << QVariantMap{{S("当日消费限制"), S("abc")}} << QString() << S("当日消费限制");
        row("address of 5000 characters") << change << QVariantMap{{kMember + S("家庭地址"), QString(5000, QChar(u'x'))}}
                                          << QString() << S("家庭地址");
        // A bill's settings.
        row("room fee -500") << billSet << QVariantMap{{S("房台费"), S("-500")}} << QString() << S("房台费");
        row("room fee past the cent") << billSet << QVariantMap{{S("房台费"), S("0.001")}} << QString() << S("房台费");
        row("room fee in full-width digits") << billSet << QVariantMap{{S("房台费"), S("１２３")}} << QString() << S("房台费");
        // Two decimals, so the rule about cents is kept and only the size can be at fault.
        row("room fee beyond a price") << billSet << QVariantMap{{S("房台费"), S("999999999999.99")}} << QString() << S("房台费");
        row("NUL in the guest's name") << billSet << QVariantMap{{S("客户姓名"), withNul("a", "b")}} << QString() << S("客户姓名");
    }
    void refusedWithNothingChanged()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, entry);
        QFETCH(QVariantMap, values);
        QFETCH(QString, box);
        QFETCH(QString, field);
        // Read anew for each row of the table, so every refusal is measured against the state just
        // before it.
        const QMap<QString, QStringList> before = test::tableRows(tdb->db(), columns);
        const Outcome o = run(entry, values, box);
        QVERIFY(!o.done());
        // Being refused is not enough: the reason has to name the field, or the row could pass
        // because some other value was turned down.
        QVERIFY2(o.reason.contains(field), qPrintable(o.reason));
        QCOMPARE(test::rowsDiffer(before, test::tableRows(tdb->db(), columns)), QString());
    }

    // Only the rate given (it follows the currency): nothing to write, no
    // statement without columns.
    void billRateAloneWritesNothing()
    {
        KTV_REQUIRE_ENGINE();
        const QMap<QString, QStringList> before = test::tableRows(tdb->db(), columns);
        // The rate is the only value given, so once it is set aside no column is left to update.
        // The call must still count as done.
        const Outcome o = procs::saveBillSettings(tdb->db(), bill, {{S("汇率"), S("2")}}, S("张明"), S("000001"));
        QVERIFY2(o.done(), qPrintable(o.reason));
        QCOMPARE(test::rowsDiffer(before, test::tableRows(tdb->db(), columns)), QString());
    }

    // Sound values pass and are stored as numbers, not as the text typed.
    void soundValuesStoredTyped()
    {
        KTV_REQUIRE_ENGINE();
        const QSqlDatabase db = tdb->db();
        // The blanks around 12 have to be dropped before the number is stored. The card number and
        // the booker here are the sound counterparts of the refused rows above.
        const Outcome saved = run(S("reservation"),
                                  {{S("人数"), S(" 12 ")}, {S("订金"), S("200.50")}, {S("订位人代码"), S("000012")},
                                   {S("启用会员预订"), 1}, {S("会员卡编号"), S("100001")}},
                                  S("000014 | 202"));
        QVERIFY2(saved.done(), qPrintable(saved.reason));
        QCOMPARE(scalar(db, S("SELECT 人数 FROM T_预订事务 WHERE 预订服务号 = 'S2612200000001'")).toInt(), 12);
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 订金 FROM T_预订事务 WHERE 预订服务号 = 'S2612200000001'"))).toString(),
                 S("200.50"));
        // No "number" is given, so the card gets run()'s default 300001, which the query below
        // looks up.
        const Outcome issued = run(S("issueCard"), {{S("最大透支金额"), S("100")}, {S("折扣率"), S("88.5")}}, QString());
        QVERIFY2(issued.done(), qPrintable(issued.reason));
        QVERIFY(run(S("cardChanges"), {{S("最大透支金额"), S("0")}, {kMember + S("出生日期"), S("1950-05-01")}}, QString()).done());
        // In SQLite the type belongs to each stored value, so text could sit in a number column
        // and has to be looked for. PostgreSQL columns have a fixed type, which leaves nothing to
        // ask.
        if (test::engine() == Engine::SQLite) {
            // The two type names are joined without a gap: 12 is an integer and 200.50 a real,
            // giving "integerreal". For the card below it is 100 and 88.5.
            QCOMPARE(scalar(db, S("SELECT typeof(人数) || typeof(订金) FROM T_预订事务 WHERE 预订服务号 = 'S2612200000001'"))
                         .toString(),
                     S("integerreal"));
            QCOMPARE(scalar(db, S("SELECT typeof(最大透支金额) || typeof(折扣率) FROM T_会员卡信息 WHERE 会员卡编号 = '300001'"))
                         .toString(),
                     S("integerreal"));
        }
    }
};

QTEST_GUILESS_MAIN(TstTypedEntries)
#include "tst_typedentries.moc"
