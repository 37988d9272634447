// The cashier's report procedures and the day report's rows: the pivot of
// payment lines by pay type, the total row, the three kinds of bills, pay
// types the venue added, and two stations making reports at once.
#include "tests/report/BusinessDay.h"
#include "platform/Clock.h"
#include "cashier/FormReport_DaySum.h"
#include "database/Schema.h"
#include "database/procs/ReportProcs.h"
#include "tests/support/TestDb.h"
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace ktv;
using namespace ktv::cashier;
using namespace ktv::test;

namespace {
// Literals are read as UTF-8, so the Chinese field names and amounts below compare equal to the
// text that comes back from the database.
QString u(const char *s) { return QString::fromUtf8(s); }

// The row of a bill (or the total row for "合计：") as field -> text.
QVariantMap rowOf(const DaySumRows &r, const QString &billOrTotal)
{
    // The total row carries its label in column 1, the room name, while a bill is found by its
    // number in column 0. The first match wins. A bill that is not there gives an empty map, whose
    // values read as empty text just like a null cell, so a check for an empty cell only means
    // something beside a non-empty check of the same row.
    for (const auto &row : r.rows) {
        const bool total = billOrTotal == u("合计：");
        if ((total && row[1].toString() == billOrTotal) || (!total && row[0].toString() == billOrTotal)) {
            QVariantMap m;
            for (int i = 0; i < r.fields.size(); ++i) m.insert(r.fields[i], row[i].isNull() ? QString() : row[i].toString());
            return m;
        }
    }
    return {};
}

QStringList billsOf(const DaySumRows &r)
{
    QStringList out;
    // The total row has no bill number, so skipping empty numbers leaves the bills alone, in
    // report order.
    for (const auto &row : r.rows)
        if (!row[0].toString().isEmpty()) out << row[0].toString();
    return out;
}

// The bills by room name, a room's in bill order, then the total row.
bool inRoomAndBillOrder(const DaySumRows &r)
{
    // The upper bound leaves out the last row, the total, whose label is not a room. With two
    // bills and a total only i = 1 is compared. The test on bill numbers uses <=, so a bill listed
    // twice in a room also fails. A report of one bill or none passes.
    for (int i = 1; i + 1 < r.rows.size(); ++i) {
        const QString room = r.rows[i][1].toString(), before = r.rows[i - 1][1].toString();
        if (room < before || (room == before && r.rows[i][0].toString() <= r.rows[i - 1][0].toString())) return false;
    }
    return true;
}

} // namespace

// One database is filled in initTestCase and shared by the tests that read the business day, so a
// test that changes it has to undo the change before its first check can return. Tests that need
// other contents make a TestDatabase of their own. The procedure tests look at the rows as the
// database gives them; the BuildDaySumRows tests look at the finished report with its total row.
class TstDayReport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // A second handle on the connection of tdb, which is why cleanupTestCase clears it first.
    QSqlDatabase db;

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        registerAllProcedures();
        // Half past one at night on the 15th still belongs to the business day of the 14th,
        // day::kWorkDay, by the noon rule checked in listsAndWorkDay.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(1, 30)));
        tdb = std::make_unique<TestDatabase>();
        db = tdb->db();
        makeBusinessDay(db);
    }

    void cleanupTestCase()
    {
        // Qt expects no QSqlDatabase copy to be left when a connection is removed, so this handle
        // goes before its owner.
        db = QSqlDatabase();
        tdb.reset();
    }

    void listsAndWorkDay()
    {
        KTV_REQUIRE_ENGINE();
        procs::BalanceList cashiers;
        QVERIFY(cashiers.call(db).done());
        // Each entry is an @, the code, a blank and the name; the next entry follows without a
        // separator.
        QCOMPARE(cashiers.balanceListList, u("@000001 张敏@000002 李强"));   // enabled cashiers only
        procs::RoomPlaceList areas;
        QVERIFY(areas.call(db).done());
        QCOMPARE(areas.roomPlaceDescList, u("@01 一楼包房@02 二楼包房@03 大厅"));
        procs::WorkDay workDay;
        QVERIFY(workDay.call(db).done());
        QCOMPARE(workDay.workDay, day::kWorkDay);

        // The same procedure objects are called again on a database without venue rows, so the
        // empty lists also show that nothing is carried over from the first call.
        TestDatabase empty;
        QSqlDatabase e = empty.db();
        cashiers.call(e);
        QCOMPARE(cashiers.balanceListList, QString());
        areas.call(e);
        QCOMPARE(areas.roomPlaceDescList, QString());
        // Without an open business day: the business date of now (noon belongs to the day before).
        const QDateTime keep = Clock::now();
        // The two times are one second apart, on either side of the change of day: 12:00:00 still
        // gives the 14th, 12:00:01 the 15th.
        for (const auto &[time, expected] : {std::pair{QTime(12, 0, 0), u("2026-03-14")}, std::pair{QTime(12, 0, 1), u("2026-03-15")}}) {
            Clock::setFixed(QDateTime(QDate(2026, 3, 15), time));
            workDay.call(e);
            QCOMPARE(workDay.workDay, expected);
        }
        // The fixed time is shared by the whole program, so the later tests need the night-time
        // clock back.
        Clock::setFixed(keep);
    }

    void revenueRows_data()
    {
        QTest::addColumn<QString>("proc");
        QTest::addColumn<int>("roomClass");
        QTest::addColumn<int>("billKind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rows");
        // Kind 0 must still give the full set of columns, only without rows; revenueRows checks
        // the 20 fields for this row too.
        QTest::newRow("at creation (kind 0)") << u("Harnix_000023") << 0 << 0 << QString() << 0;
        // The 11 bills are the 9 private-room and 2 instant-pay bills of the next two rows, so
        // room class 2 means both classes together.
        QTest::newRow("all rooms, normal") << u("Harnix_000023") << 2 << 1 << QString() << 11;
        QTest::newRow("private rooms") << u("Harnix_000023") << 0 << 1 << QString() << 9;
        QTest::newRow("instant pay") << u("Harnix_000023") << 1 << 1 << QString() << 2;
        QTest::newRow("void bills") << u("Harnix_000023") << 2 << 2 << QString() << 1;
        QTest::newRow("cashier 000002") << u("Harnix_000024") << 2 << 1 << u("000002") << 5;
        // An empty code is a cashier that nobody has, not a wildcard for all cashiers.
        QTest::newRow("cashier empty code") << u("Harnix_000024") << 2 << 1 << QString() << 0;
        QTest::newRow("area 02 private") << u("Harnix_000025") << 0 << 1 << u("02") << 6;
        QTest::newRow("area 03 all") << u("Harnix_000025") << 2 << 1 << u("03") << 2;
    }

    void revenueRows()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, proc);
        QFETCH(int, roomClass);
        QFETCH(int, billKind);
        QFETCH(QString, code);
        QFETCH(int, rows);
        using Scope = procs::RevenueReport::Scope;
        // The procedure name only selects the scope; a name other than the cashier's and the
        // area's falls through to all bills, where the code is left empty.
        procs::RevenueReport report{.scope = proc == u("Harnix_000024")   ? Scope::Cashier
                                             : proc == u("Harnix_000025") ? Scope::Area
                                                                         : Scope::All,
                                    .code = code,
                                    .roomClass = roomClass,
                                    .billKind = billKind};
        QVERIFY(report.call(db).done());
        // Checked even where no rows are expected, since the report's layout depends on the
        // columns being there.
        QCOMPARE(report.fields.size(), 20);
        QCOMPARE(report.fields.first(), u("帐单号"));
        QCOMPARE(report.fields.last(), u("凭证号"));
        QCOMPARE(int(report.rows.size()), rows);
    }

    void revenueRowSumsPayLines()
    {
        KTV_REQUIRE_ENGINE();
        // Dollars count at their rate.
        execSql(db, u("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员姓名, 付款金额, 应收金额, 备注) "
                      "VALUES ('2603140000007', '现金', '美元', 7.1, '张明', 10, 71, 'USD')"));
        // Scope and code keep their defaults, so this takes in the private-room bills of the whole
        // day.
        procs::RevenueReport report{.roomClass = 0, .billKind = 1};
        // The outcome is only kept here and checked after the DELETE. A failing QVERIFY returns at
        // once and would leave the dollar line in the shared database, where allPrivateRooms
        // expects 350.35 for this bill.
        const bool called = report.call(db).done();
        execSql(db, u("DELETE FROM T_帐单付款方式明细 WHERE 备注 = 'USD'"));
        QVERIFY(called);
        const QStringList f = report.fields;
        const auto rows = report.rows;
        QMap<QString, QVector<QVariant>> byBill;
        for (const auto &r : rows) byBill.insert(r[0].toString(), r);
        // An unknown bill gives an empty row and an unknown field the index -1; value() turns both
        // into empty text, so a wrong name shows up as a failed comparison and not as a crash.
        auto cell = [&](const char *bill, const char *field) { return byBill.value(u(bill)).value(f.indexOf(u(field))).toString(); };
        // One bill paid in two ways stays one row: 700.00 under cash and 800.00 under member card.
        QCOMPARE(cell("2603140000003", "现金"), u("700.00"));
        QCOMPARE(cell("2603140000003", "会员卡"), u("800.00"));
        QCOMPARE(cell("2603140000003", "凭证号"), u("100001"));
        QCOMPARE(cell("2603140000003", "折扣金额"), u("0.40"));
        // 350.35 in local cash plus 10 dollars × 7.1 = 71.00.
        QCOMPARE(cell("2603140000007", "现金"), u("421.35"));
        QCOMPARE(cell("2603140000002", "凭证号"), u("6222021234"));
        QCOMPARE(cell("2603140000002", "信用卡"), u("1288.50"));
        QCOMPARE(cell("2603140000001", "最低消费"), u("800.00"));
        QCOMPARE(cell("2603140000001", "订位人姓名"), u("刘经理"));
        // Ordered by room name.
        QStringList rooms;
        for (const auto &r : rows) rooms << r[1].toString();
        QStringList sorted = rooms;
        sorted.sort();
        QCOMPARE(rooms, sorted);
    }

    void emptyDayGivesOnlyTheTotalRow()
    {
        KTV_REQUIRE_ENGINE();
        TestDatabase empty;
        makeVenue(empty.db());
        // The number picks the report: 1 is one cashier's bills, 2 the private rooms, 3 the hall.
        // The cashier code is given for report 1 and left empty for the others.
        const DaySumRows r = BuildDaySumRows(empty.db(), 2, QString());
        QCOMPARE(r.rows.size(), 1);
        const QVariantMap total = rowOf(r, u("合计："));
        // A day without bills must show 0.00 in the total row, not blank cells.
        for (const QString &f : {u("折扣金额"), u("赠送金额"), u("应收金额"), u("实收金额"), u("现金"), u("信用卡"), u("会员卡"),
                                 u("签单"), u("记帐"), u("公司数"), u("跑单"), u("支票")})
            QCOMPARE(total.value(f).toString(), u("0.00"));
    }

    void allPrivateRooms()
    {
        KTV_REQUIRE_ENGINE();
        const DaySumRows r = BuildDaySumRows(db, 2, QString());
        QCOMPARE(billsOf(r).size(), day::kPrivateSettled);
        QCOMPARE(r.rows.last()[1].toString(), u("合计："));
        // Half cash, half member card: both columns and the card number.
        const QVariantMap b3 = rowOf(r, u("2603140000003"));
        QCOMPARE(b3.value(u("现金")).toString(), u("700.00"));
        QCOMPARE(b3.value(u("会员卡")).toString(), u("800.00"));
        QCOMPARE(b3.value(u("凭证号")).toString(), u("100001"));
        // In a bill's row a pay type that was not used stays blank; only the total row shows
        // zeros.
        QCOMPARE(b3.value(u("信用卡")).toString(), QString());
        QCOMPARE(b3.value(u("订位人姓名")).toString(), u("陈小姐"));
        // Two cash lines on one bill are summed, cents kept.
        QCOMPARE(rowOf(r, u("2603140000007")).value(u("现金")).toString(), u("350.35"));
        // Credit card voucher; approvers of signing, charge and house.
        QCOMPARE(rowOf(r, u("2603140000002")).value(u("凭证号")).toString(), u("6222021234"));
        QCOMPARE(rowOf(r, u("2603140000004")).value(u("核准人")).toString(), u("赵总"));
        QCOMPARE(rowOf(r, u("2603140000005")).value(u("核准人")).toString(), u("孙经理"));
        QCOMPARE(rowOf(r, u("2603140000006")).value(u("核准人")).toString(), u("周总"));
        QCOMPARE(rowOf(r, u("2603140000001")).value(u("最低消费")).toString(), u("800.00"));

        // The seven pay types add up to the amount due and received: 1930.35 + 1288.50 + 1480.00 +
        // 600.00 + 900.00 + 420.00 + 300.00 = 6918.85. A change to one payment of the day
        // therefore moves its own column and the sums below.
        const QVariantMap t = rowOf(r, u("合计："));
        QCOMPARE(t.value(u("现金")).toString(), u("1930.35"));
        QCOMPARE(t.value(u("信用卡")).toString(), u("1288.50"));
        QCOMPARE(t.value(u("会员卡")).toString(), u("1480.00"));
        QCOMPARE(t.value(u("签单")).toString(), u("600.00"));
        QCOMPARE(t.value(u("记帐")).toString(), u("900.00"));
        QCOMPARE(t.value(u("公司数")).toString(), u("420.00"));
        QCOMPARE(t.value(u("跑单")).toString(), u("300.00"));        // independent of 公司数
        QCOMPARE(t.value(u("折扣金额")).toString(), u("0.80"));      // 0.40 + 0.40, not rounded
        QCOMPARE(t.value(u("赠送金额")).toString(), u("38.00"));
        QCOMPARE(t.value(u("应收金额")).toString(), u("6918.85"));
        QCOMPARE(t.value(u("实收金额")).toString(), u("6918.85"));
        // Ordered by room name.
        QStringList rooms;
        for (int i = 0; i + 1 < r.rows.size(); ++i) rooms << r.rows[i][1].toString();
        QStringList sorted = rooms;
        sorted.sort();
        QCOMPARE(rooms, sorted);
        // The check above looks at room names only; this one adds the bill order within a room.
        QVERIFY(inRoomAndBillOrder(r));
        // Nothing is written to the shared table.
        QCOMPARE(scalar(db, u("SELECT COUNT(*) FROM T_包房营业日报表")).toInt(), 0);
    }

    void cashierAndHallReports()
    {
        KTV_REQUIRE_ENGINE();
        const DaySumRows mine = BuildDaySumRows(db, 1, u("000001"));
        // Compared as a list, so the order of the rows counts as well as their number.
        QCOMPARE(billsOf(mine), (QStringList{u("2603140000001"), u("2603140000002"), u("2603140000005"), u("2603140000007"),
                                             u("2603140000009")}));
        const QVariantMap t = rowOf(mine, u("合计："));
        QCOMPARE(t.value(u("现金")).toString(), u("1230.35"));
        QCOMPARE(t.value(u("应收金额")).toString(), u("4098.85"));
        // The day's 600.00 of signed bills is not this cashier's, so the column stays in the total
        // row at zero.
        QCOMPARE(t.value(u("签单")).toString(), u("0.00"));

        // Report 3 lists the hall tables' instant-pay bills, not the private rooms again.
        const DaySumRows hall = BuildDaySumRows(db, 3, QString());
        QCOMPARE(billsOf(hall), (QStringList{u("2603140000012"), u("2603140000013")}));
        QCOMPARE(rowOf(hall, u("合计：")).value(u("现金")).toString(), u("131.50"));
    }

    void payTypeAddedByVenue()
    {
        KTV_REQUIRE_ENGINE();
        TestDatabase t;
        QSqlDatabase d = t.db();
        makeVenue(d);
        // Code 09 is inserted before 08, so the column order checked below cannot come from the
        // order of insertion.
        execSql(d, u("INSERT INTO T_付款方式 (付款方式代码, 付款方式名称, 统计分类代码) VALUES ('09', '美团券', '09'), ('08', '代金券', '08')"));
        BillSpec b;
        b.no = u("2603140000101"); b.roomCode = u("A01001"); b.roomName = u("V01");
        b.due = b.received = u("500.00");
        insertBill(d, b);
        insertPay(d, b.no, u("美团券"), u("200.00"));
        insertPay(d, b.no, u("抖音券"), u("100.00"));      // a name no longer in the pay-type list
        insertPay(d, b.no, u("代金券"), u("50.50"));
        insertPay(d, b.no, u("现金"), u("149.50"));
        // A zero line under another name must not add a column to the three expected after the
        // first ten.
        insertPay(d, b.no, u("挂账"), u("0.00"));
        const DaySumRows r = BuildDaySumRows(d, 2, QString());
        // After the first ten columns come the venue's own types by code, 08 before 09, and then
        // the name that is in no list.
        QCOMPARE(r.payColumns.mid(10), (QStringList{u("代金券"), u("美团券"), u("抖音券")}));
        const QVariantMap row = rowOf(r, b.no);
        QCOMPARE(row.value(u("美团券")).toString(), u("200.00"));
        QCOMPARE(row.value(u("抖音券")).toString(), u("100.00"));
        QCOMPARE(row.value(u("代金券")).toString(), u("50.50"));
        QCOMPARE(row.value(u("现金")).toString(), u("149.50"));
        QCOMPARE(rowOf(r, u("合计：")).value(u("美团券")).toString(), u("200.00"));
        // A pay-type name is never taken for SQL: a hostile one is a column like any other.
        insertPay(d, b.no, u("');DROP TABLE T_帐单库"), u("1.00"));
        const DaySumRows r2 = BuildDaySumRows(d, 2, QString());
        QVERIFY(r2.payColumns.contains(u("');DROP TABLE T_帐单库")));
        QCOMPARE(scalar(d, u("SELECT COUNT(*) FROM T_帐单库")).toInt(), 1);
    }

    // Two stations make day reports at the same time on their own
    // connections while a third settles bills; each report is whole and
    // matches one state of the day.
    void concurrentStations()
    {
        KTV_REQUIRE_ENGINE();
        TestDatabase t;
        makeVenue(t.db());
        // Even numbers go to cashier 000001, so he has 20 of the 40 bills. The names V00 to V08
        // repeat, which gives each room several bills and makes inRoomAndBillOrder compare bill
        // numbers too.
        for (int i = 0; i < 40; ++i) {
            BillSpec b;
            b.no = QStringLiteral("26031410%1").arg(i, 5, 10, QLatin1Char('0'));
            b.roomCode = u("A01001");
            b.roomName = QStringLiteral("V%1").arg(i % 9, 2, 10, QLatin1Char('0'));
            b.cashierCode = i % 2 ? u("000002") : u("000001");
            b.due = b.received = u("100.10");
            insertBill(t.db(), b);
            insertPay(t.db(), b.no, u("现金"), u("60.05"));
            insertPay(t.db(), b.no, u("信用卡"), u("40.05"));
        }
        std::atomic<int> failures{0};
        std::atomic<bool> stop{false};
        QStringList errors;
        std::mutex errorsLock;
        // The threads only collect failures, since QVERIFY would merely return from the lambda.
        // The number serves both as report number and as part of the connection name.
        auto station = [&](int no, const QString &cashier, int expectedBills) {
            const QString name = QStringLiteral("station_%1").arg(no);
            {
                // A Qt connection may be used only in the thread that opened it, so each station
                // opens its own here. The inner block ends the handle's life before
                // removeDatabase.
                QSqlDatabase c = t.openAnother(name);
                try {
                    for (int round = 0; round < 15; ++round) {
                        const DaySumRows r = BuildDaySumRows(c, no, cashier);
                        // The last row is the total. The expected sums follow from this count: 40
                        // bills give 40 × 60.05 = 2402.00 in cash and 40 × 100.10 = 4004.00
                        // received.
                        const int bills = int(r.rows.size()) - 1;
                        const QVariantMap total = rowOf(r, u("合计："));
                        // Settled bills only grow; every bill's lines are all there.
                        const bool ok = bills >= expectedBills
                            && total.value(u("现金")).toString() == QStringLiteral("%1").arg(ktv::Money::fromCents(6005LL * bills).toString())
                            && total.value(u("实收金额")).toString() == ktv::Money::fromCents(10010LL * bills).toString()
                            && inRoomAndBillOrder(r);
                        if (!ok) {
                            ++failures;
                            std::lock_guard<std::mutex> g(errorsLock);
                            errors << QStringLiteral("station %1 round %2: %3 bills, cash %4").arg(no).arg(round).arg(bills)
                                          .arg(total.value(u("现金")).toString());
                        }
                    }
                } catch (const DbError &e) {
                    ++failures;
                    std::lock_guard<std::mutex> g(errorsLock);
                    errors << e.message();
                }
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        };
        auto settler = [&] {
            const QString name = QStringLiteral("settler");
            {
                QSqlDatabase c = t.openAnother(name);
                for (int i = 0; i < 30 && !stop; ++i) {
                    const QString no = QStringLiteral("26031420%1").arg(i, 5, 10, QLatin1Char('0'));
                    // The bill and its two payment lines must appear together. If they were
                    // committed one by one, a report could count the bill without its 60.05 in
                    // cash and fail the sum.
                    runInTransaction(c, [&] {
                        BillSpec b;
                        // V20 sorts after V00 to V08, so new bills join the end of the list while
                        // the stations read.
                        b.no = no; b.roomCode = u("A01002"); b.roomName = u("V20");
                        b.cashierCode = i % 2 ? u("000002") : u("000001");
                        b.due = b.received = u("100.10");
                        insertBill(c, b);
                        insertPay(c, no, u("现金"), u("60.05"));
                        insertPay(c, no, u("信用卡"), u("40.05"));
                    });
                }
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        };
        std::thread s1(station, 1, u("000001"), 20);
        // The last argument is the number of bills there at the start, a lower bound because the
        // settler keeps adding.
        std::thread s2(station, 2, QString(), 40);
        std::thread w(settler);
        s1.join();
        s2.join();
        // The stations finish first; the settler then ends after the bill in hand and does not
        // have to reach 30.
        stop = true;
        w.join();
        // With all threads joined, the error list can be read without its lock.
        QVERIFY2(failures == 0, qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(scalar(t.db(), u("SELECT COUNT(*) FROM T_包房营业日报表")).toInt(), 0);
    }
};

QTEST_MAIN(TstDayReport)
#include "tst_dayreport.moc"
