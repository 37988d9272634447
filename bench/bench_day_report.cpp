// The cashier's day report over a month of 10,000 and of 100,000 settled
// bills: the rows with the pay-type pivot and the total row against the bare
// SQL that reads the same rows, and the printed pages of the smaller.
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "platform/Db.h"
#include "cashier/FormReport_DaySum.h"
#include "platform/Money.h"
#include "platform/report/Report.h"
#include "database/Schema.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>

using namespace ktv;
using namespace ktv::cashier;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// Turns a failed prepare into an exception that carries the SQL text, so a bench cannot go on and
// time a query that never ran.
void prepareOrThrow(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
}
void execOrThrow(QSqlQuery &q)
{
    if (!q.exec()) throwSqlError(q.lastError(), q.lastQuery());
}

// A month of bills: 200 rooms, 30 days, one or two payment lines each.
void generate(QSqlDatabase &db, int count)
{
    // The fixed seed gives the same bills in every run and on both engines, so their times can be
    // compared. One more draw anywhere in the loop changes all the values after it.
    QRandomGenerator rng(20260314);
    // Repeated names weight the draw: cash fills three of the nine places.
    const QStringList types = {u("现金"), u("现金"), u("现金"), u("信用卡"), u("会员卡"), u("签单"), u("记帐"), u("公司数"), u("跑单")};
    runInTransaction(db, [&] {
        QSqlQuery bill(db), pay(db);
        prepareOrThrow(bill, u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 结算时间, 查询日期, "
                               "折扣率, 折扣金额, 赠送金额, 应收金额, 实收金额, 最低消费金额, 收银员代码, 收银员姓名, 会员卡编号, 签单人, "
                               "记帐保证人, 公司数接待人, 备注) VALUES (?, ?, ?, 1, ?, ?, ?, ?, 100, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        prepareOrThrow(pay, u("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, 应收金额, 备注) "
                              "VALUES (?, ?, '人民币', 1, ?, ?, ?, ?, '')"));
        for (int i = 0; i < count; ++i) {
            // The 30 days run from 2026-02-01 to 2026-03-02. The running number i is part of the
            // bill number, so it stays unique across days: i = 30 falls on the first day again as
            // 2602010000030.
            const QDate d = QDate(2026, 2, 1).addDays(i % 30);
            const QString no = d.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
            // Rooms 180 to 199 are the hall, about a tenth of the bills, and get income type 1.
            // The bare query asks for type 0, so it reads only about 9,000 of 10,000 bills.
            const int room = int(rng.bounded(200));
            const bool hall = room >= 180;
            const QString cashier = QStringLiteral("%1").arg(1 + i % 4, 6, 10, QLatin1Char('0'));
            // The upper bound is exclusive, so amounts run from 50.00 to 2999.99. The discount is
            // drawn separately and is not taken off the amount due.
            const Money due = Money::fromCents(qint64(rng.bounded(5000, 300000)));
            const Money discount = Money::fromCents(qint64(rng.bounded(0, 500)));
            // The 19 values follow the placeholders. The state 1 and the rate 100 are literals in
            // the statement and have no entry here.
            const QVariantList values{no, QStringLiteral("R%1").arg(room, 5, 10, QLatin1Char('0')),
                                      QStringLiteral("%1%2").arg(hall ? u("大厅") : u("V")).arg(room, 3, 10, QLatin1Char('0')),
                                      hall ? 1 : 0, d.toString(Qt::ISODate) + u(" 20:00:00"), d.toString(Qt::ISODate) + u(" 23:30:00"),
                                      d.toString(Qt::ISODate), discount.toString(), u("0.00"), due.toString(), due.toString(),
                                      u("500.00"), cashier, QStringLiteral("收银%1").arg(1 + i % 4), u("100001"), u("赵总"),
                                      u("孙经理"), u("周总"), u("6222000011112222")};
            for (int k = 0; k < values.size(); ++k) bill.bindValue(k, values[k]);
            execOrThrow(bill);
            // One bill in five is split. Halving cuts off the odd cent and the second line takes
            // the rest: 50.01 becomes 25.00 and 25.01. The first line is cash and the second may
            // draw cash too, so a bill can hold two lines of one pay type.
            const bool split = rng.bounded(5) == 0;
            const Money first = split ? Money::fromCents(due.cents() / 2) : due;
            const QList<QPair<QString, Money>> lines = split
                ? QList<QPair<QString, Money>>{{u("现金"), first}, {types[rng.bounded(int(types.size()))], due - first}}
                : QList<QPair<QString, Money>>{{types[rng.bounded(int(types.size()))], due}};
            for (const auto &l : lines) {
                const QVariantList pv{no, l.first, cashier, QStringLiteral("收银%1").arg(1 + i % 4), l.second.toString(), due.toString()};
                for (int k = 0; k < pv.size(); ++k) pay.bindValue(k, pv[k]);
                execOrThrow(pay);
            }
        }
    });
}

// The same rows read with nothing done to them.
double bareSql(const QSqlDatabase &db, int *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    // Lets the driver drop rows once they are passed instead of keeping them for going back, which
    // would add work to the baseline.
    q.setForwardOnly(true);
    // Asks for numeric columns at full precision, which Qt delivers as strings, instead of
    // rounding them to double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    prepareOrThrow(q, u("SELECT b.帐单号, b.房台名称, b.收银员姓名, b.订位人姓名, b.折扣率, b.折扣金额, b.赠送金额, b.实收金额, "
                        "b.应收金额, b.最低消费金额, b.备注, b.会员卡编号, b.签单人, b.记帐保证人, b.公司数接待人, "
                        "p.付款方式名称, p.付款金额, t.付款方式代码 FROM T_帐单库 b "
                        "LEFT JOIN T_帐单付款方式明细 p ON p.帐单号 = b.帐单号 "
                        "LEFT JOIN T_付款方式 t ON t.付款方式名称 = p.付款方式名称 "
                        "WHERE b.帐单状态代码 = 1 AND b.收入类别 = ? ORDER BY b.帐单号, p.ID"));
    // Income type 0, the private-room bills.
    q.addBindValue(0);
    execOrThrow(q);
    int n = 0;
    while (q.next()) {
        // Fetches each of the 18 selected columns, so that converting the values counts in the
        // baseline and not just stepping over the rows.
        for (int c = 0; c < 18; ++c) q.value(c);
        ++n;
    }
    *rows = n;
    return t.nsecsElapsed() / 1e6;
}

template <typename F> double best(int rounds, F fn)
{
    double b = 1e18;
    for (int i = 0; i < rounds; ++i) b = std::min(b, fn());
    return b;
}

// The best of rounds of two timings taken in turn, so that a busy moment of
// the machine weighs on both alike.
template <typename A, typename B> std::pair<double, double> bestInTurn(int rounds, A a, B b)
{
    double ba = 1e18, bb = 1e18;
    for (int i = 0; i < rounds; ++i) {
        ba = std::min(ba, a());
        bb = std::min(bb, b());
    }
    return {ba, bb};
}

void runReport(const char *engine, int count, bool pages)
{
    test::TestDatabase tdb;
    QSqlDatabase db = tdb.db();
    QElapsedTimer g;
    g.start();
    generate(db, count);
    // Fresh statistics for the planner before the joins are timed. This is part of the generating
    // time that is printed.
    execSql(db, u("ANALYZE"));
    const double genMs = g.nsecsElapsed() / 1e6;

    // The large case takes fewer rounds to keep the whole run short.
    const int rounds = count > 20000 ? 3 : 5;
    int lines = 0, bills = 0;
    // The pair comes back in the order of the two functions: the bare time first, then that of the
    // report rows.
    const auto [bare, rows] = bestInTurn(
        rounds, [&] { return bareSql(db, &lines); },
        [&] {
            // The rows are kept, as the report window keeps them: freeing
            // them is not part of making them.
            QElapsedTimer t;
            t.start();
            const DaySumRows made = BuildDaySumRows(db, 2, QString());
            // Taken while the rows are still alive, as they are freed when the lambda returns.
            const double ms = t.nsecsElapsed() / 1e6;
            // The last row is the total, not a bill.
            bills = int(made.rows.size()) - 1;
            return ms;
        });
    printf("day report %6d of %6d bills (%6d payment rows)  %-8s  rows with pivot and totals %8.1f ms  bare SQL %8.1f ms  "
           "ratio %4.2f  goal <= 1.50: %s  (generated in %.0f ms)\n",
           bills, count, lines, engine, rows, bare, rows / bare, rows / bare <= 1.5 ? "met" : "NOT MET", genMs);
    if (!pages) return;
    // The printed pages of the same report (layout only, no output).
    const DaySumRows data = BuildDaySumRows(db, 2, QString());
    report::Report r;
    r.setDataSource(std::make_shared<report::TableSource>(data.fields, data.rows));
    r.columnHeader.enabled = true;
    r.columnHeader.addText(QRectF(0, 0, 40, 6), u("房台号"));
    // Eight money columns of 23 make 184 in width, within the 190 of the footer. They show the
    // fields with index 4 to 11.
    for (int i = 0; i < 8; ++i)
        r.detail.addField(QRectF(i * 23.0, 0, 23, 5.5), data.fields.value(i + 4)).setFormat(report::Format::Money).shrink();
    r.pageFooter.enabled = true;
    r.pageFooter.addSystem(QRectF(0, 0, 190, 6), report::SystemData::PageNumber, u("页码:"));
    // Each round lays out the whole report again with prepare(), and the page count printed below
    // is that of the last round.
    const double layout = best(rounds, [&] {
        QElapsedTimer t;
        t.start();
        r.prepare();
        return t.nsecsElapsed() / 1e6;
    });
    printf("day report %6d bills  %-8s  page layout of %d pages %8.1f ms\n", bills, engine, r.pageCount(), layout);
}

void runBench(const char *engine)
{
    // Only the smaller report goes on to the page layout.
    runReport(engine, 10000, true);
    runReport(engine, 100000, false);
}
} // namespace

int main(int argc, char **argv)
{
    // Laying out text needs the application's fonts, and the SQL drivers are loaded as plugins, so
    // this comes before any bench.
    QApplication app(argc, argv);
    bench::onBothEngines(runBench);
    return 0;
}
