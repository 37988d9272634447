// The history reports over a generated year (about 110,000 settled bills and
// a million lines): "营业明细" over a month and over the year, the room-mode
// commission over the year and the production summary over the year, each
// against the bare SQL reading the same rows. Goal: at most 1.5 times the
// bare SQL.
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "analysis/Queries.h"
#include "bench/BenchStations.h"
#include "platform/ConnectionSettings.h"
#include "platform/Db.h"
#include "tests/support/TestDb.h"
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

using namespace ktv;
using namespace ktv::analysis;

namespace {
// Fills the dish and history tables with a pseudo-random year in a child process, then times each
// report in the parent against the plain SQL behind it. generate() sends its rows through two
// BatchInsert objects inside one transaction. Each comparison runs both sides through best():
// bare() reads the rows straight from the driver, the report's own functions do their work above
// it, and report() prints the ratio. The child has to finish before anything is measured, and it
// finds the database through the environment that the parent sets.
constexpr int kDays = 365;
constexpr int kBillsPerDay = 300;       // 109,500 bills
constexpr int kRooms = 200;
constexpr int kBatch = 100;             // rows per INSERT statement
constexpr int kRounds = 3;
const QDate kFirstDay(2008, 6, 1);

QString u(const char *s) { return QString::fromUtf8(s); }
QString code6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

void prepareOrThrow(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
}

// Inserts rows in batches of one multi-row statement, prepared once.
class BatchInsert {
public:
    // columns must equal the number of names in head and of values in each added row, since
    // nothing here checks it. The destructor writes nothing, so the caller has to call flush() for
    // the last rows.
    BatchInsert(const QSqlDatabase &db, const QString &head, int columns) : m_db(db), m_head(head), m_columns(columns)
    {
        prepareOrThrow(m_full, statement(kBatch));
    }
    void add(const QVariantList &row)
    {
        m_rows << row;
        if (m_rows.size() == kBatch) flush();
    }
    void flush()
    {
        if (m_rows.isEmpty()) return;
        QSqlQuery partial(m_db);
        // Only a full batch fits the statement prepared in the constructor. A shorter rest gets
        // one of its own size: with 30 rows left, partial has 30 groups.
        QSqlQuery &q = m_rows.size() == kBatch ? m_full : partial;
        if (&q == &partial) prepareOrThrow(partial, statement(int(m_rows.size())));
        // Placeholders are numbered through the whole statement, so with 22 columns the third
        // value of the second row is bound at 22 + 2 = 24.
        int k = 0;
        for (const QVariantList &r : m_rows)
            for (const QVariant &v : r) q.bindValue(k++, v);
        if (!q.exec()) throwSqlError(q.lastError(), m_head);
        m_rows.clear();
    }
private:
    QString statement(int rows) const
    {
        QString one = u("(");
        for (int c = 0; c < m_columns; ++c) one += c ? u(", ?") : u("?");
        one += u(")");
        QStringList all;
        for (int r = 0; r < rows; ++r) all << one;
        return m_head + u(" VALUES ") + all.join(u(", "));
    }
    QSqlDatabase m_db;
    QString m_head;
    int m_columns;
    // Built from m_db, so it has to stay declared after it: members are initialised in the order
    // of their declaration.
    QSqlQuery m_full{m_db};
    QList<QVariantList> m_rows;
};

// Writes the year into the database; returns the number of lines.
int generate(QSqlDatabase &db)
{
    // The fixed seed gives both engines the same year. The draws form one sequence, so adding,
    // removing or moving one changes the data drawn after it.
    QRandomGenerator rng(20080601);
    struct Dish { QString code, name, category; qint64 price; };
    QList<Dish> menu;
    // Fifteen categories of twenty dishes give 300 dishes, coded 0101 to 1520. Prices are whole
    // yuan from 10 to 599, because bounded() leaves out its upper end.
    for (int c = 1; c <= 15; ++c)
        for (int i = 1; i <= 20; ++i)
            menu << Dish{QStringLiteral("%1%2").arg(c, 2, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0')),
                         QStringLiteral("菜品%1-%2").arg(c).arg(i), QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0')),
                         qint64(rng.bounded(10, 600)) * 100};
    int lines = 0;
    runInTransaction(db, [&] {
        QSqlQuery dish(db);
        prepareOrThrow(dish, u("INSERT INTO T_菜品库 (菜品代码, 菜类代码, 菜品名称, 单位, 成本) VALUES (?, ?, ?, '份', ?)"));
        for (const Dish &d : menu) {
            dish.bindValue(0, d.code);
            dish.bindValue(1, d.category);
            dish.bindValue(2, d.name);
            dish.bindValue(3, Money::fromCents(d.price / 3).toString());
            if (!dish.exec()) throwSqlError(dish.lastError(), dish.lastQuery());
        }
        BatchInsert bills(db,
                          u("INSERT INTO T_历史帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 结算时间, 查询日期, "
                            "消费人数, 订位人姓名, 订位人代码, 房台费, 最低消费金额, 折扣金额, 赠送金额, 菜类消费金额, 合计金额, 应收金额, "
                            "实收金额, 收银员姓名, 收银员代码, 付款方式)"),
                          22);
        BatchInsert consume(db,
                            u("INSERT INTO T_历史消费明细库 (ID, 帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, "
                              "单位, 菜类代码, 单价, 数量, 金额, 提赠方式代码, 提赠人姓名, 提赠人代码, 点菜人姓名, 点菜人代码, 取消单否, "
                              "启用计入最低消费, 查询日期)"),
                            22);
        qint64 id = 0;
        for (int day = 0; day < kDays; ++day) {
            const QDate date = kFirstDay.addDays(day);
            const QString d = date.toString(u("yyyy-MM-dd"));
            for (int b = 0; b < kBillsPerDay; ++b) {
                const QString no = date.toString(u("yyMMdd")) + QStringLiteral("%1").arg(b + 1, 7, 10, QLatin1Char('0'));
                const int room = int(rng.bounded(kRooms));
                const int booker = int(rng.bounded(50));
                const bool hasBooker = booker < 20;
                // About 2 bills in 100 get state 2; they keep their amount due but are written
                // with nothing received.
                const int state = rng.bounded(100) < 2 ? 2 : 1;
                const int n = int(rng.bounded(4, 15));
                Money items, gifts;
                // Opening falls between 19:00:00 and 23:59:59, so late lines and the settling
                // three hours later can pass midnight. The 查询日期 column still gets the opening day.
                const QDateTime opened(date, QTime(19, 0).addSecs(int(rng.bounded(5 * 3600))));
                for (int k = 0; k < n; ++k) {
                    const Dish &m = menu[rng.bounded(int(menu.size()))];
                    const int quantity = int(rng.bounded(1, 7));
                    const int roll = int(rng.bounded(100));
                    const int kind = roll < 5 ? 1 : roll < 8 ? 2 : 0;
                    const bool cancelled = rng.bounded(100) == 0;
                    const Money amount = Money::fromCents(m.price).times(quantity);
                    // Cancelled lines are still written below but count in neither sum. Kind 1
                    // goes to gifts, while kind 2 stays in items with the ordinary lines.
                    if (!cancelled) (kind == 1 ? gifts : items) += amount;
                    const QDateTime at = opened.addSecs(60 * (k + 1));
                    const int giver = int(rng.bounded(10));
                    // A braced list is evaluated from left to right, so ++id comes first and the
                    // later id repeats the new value as 落单序号. The 22 values must follow the column
                    // order in the head.
                    consume.add({++id, no, at.toString(u("yyyy-MM-dd HH:mm:ss")), id, u("1"), code6(room + 1),
                                 QStringLiteral("R%1").arg(room, 3, 10, QLatin1Char('0')), m.code, m.name, u("份"), m.category,
                                 Money::fromCents(m.price).toString(), quantity, amount.toString(), kind,
                                 kind ? QStringLiteral("经理%1").arg(giver) : QString(), kind ? code6(900 + giver) : QString(),
                                 QStringLiteral("点单%1").arg(k % 30), code6(500 + k % 30), cancelled ? 1 : 0,
                                 m.category.toInt() % 5 == 0 ? 0 : 1, d});
                    ++lines;
                }
                const Money minimum = Money::fromYuan(rng.bounded(0, 5) * 200);
                // The guest owes at least the minimum: items of 350 yuan against a minimum of 400
                // make 400 due.
                const Money due = items > minimum ? items : minimum;
                bills.add({no, code6(room + 1), QStringLiteral("R%1").arg(room, 3, 10, QLatin1Char('0')), state, room >= 180 ? 1 : 0,
                           opened.toString(u("yyyy-MM-dd HH:mm:ss")), opened.addSecs(3 * 3600).toString(u("yyyy-MM-dd HH:mm:ss")),
                           d, int(rng.bounded(1, 12)), hasBooker ? QStringLiteral("订位%1").arg(booker) : QString(),
                           hasBooker ? code6(700 + booker) : QStringLiteral(""), u("0.00"), minimum.toString(), u("0.00"),
                           gifts.toString(), items.toString(), items.toString(), due.toString(),
                           state == 2 ? u("0.00") : due.toString(), u("张明"), u("000001"), u("现金")});
            }
        }
        // Both rests must go in before the transaction ends. The 109,500 bills fill 1,095 batches
        // exactly, so their flush finds nothing, while the number of lines depends on the draws.
        bills.flush();
        consume.flush();
    });
    QSqlQuery(db).exec(u("ANALYZE"));
    return lines;
}

// Keeps the shortest of kRounds runs, since other load on the machine tends to lengthen a run. fn
// must return a double, as std::min takes two values of one type.
template <typename F> double best(F fn)
{
    double b = 1e18;
    for (int i = 0; i < kRounds; ++i) b = std::min(b, fn());
    return b;
}

// The rows of statements read with nothing done to them.
double bare(const QSqlDatabase &db, const QStringList &sqls, const QVariantMap &params, int *rows = nullptr,
            QSql::NumericalPrecisionPolicy precision = QSql::HighPrecision)
{
    // The clock starts before the prepare, so the result covers preparing, executing and reading
    // each statement.
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (const QString &sql : sqls) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(precision);
        prepareOrThrow(q, sql);
        // A value is bound only where the statement names it, which lets one parameter map serve
        // several statements.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (sql.contains(QLatin1Char(':') + it.key())) q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec()) throwSqlError(q.lastError(), sql);
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c) q.value(c);
            ++n;
        }
    }
    if (rows) *rows = n;
    return t.nsecsElapsed() / 1e6;
}

double timed(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

void report(const char *what, double ours, double sql, int rows)
{
    // The ratio only marks the printed line and does not fail the run: 300 ms against 200 ms is
    // 1.50 and within the goal, 320 ms is 1.60 and flagged.
    printf("  %-40s %9.1f ms, bare SQL %9.1f ms (%d rows), ratio %.2f%s\n", what, ours, sql, rows, ours / sql,
           ours / sql <= 1.5 ? "" : "  ABOVE GOAL");
}

void runBench(const char *engine)
{
    test::TestDatabase tdb;
    QSqlDatabase db = tdb.db();
    // The year is written by a process of its own, so its million
    // allocations leave this one's heap as a program's would be.
    tdb.applyEnvironment();
    const double generated = bench::runStations({{u("generate")}});
    // Counted from the tables, because generate() ran in another process and its return value
    // stayed there.
    const int bills = scalar(db, u("SELECT COUNT(*) FROM T_历史帐单库")).toInt();
    const int lines = scalar(db, u("SELECT COUNT(*) FROM T_历史消费明细库")).toInt();
    printf("history reports, %d bills and %d lines over %d days, %-8s: generated in %.0f s\n", bills, lines, kDays, engine,
           generated);

    // Both windows start on 2008-06-01; the first ends on 2008-06-30, the second on 2009-05-31,
    // the last generated day.
    for (const auto &[label, last] : {std::pair{"营业明细, a month", kFirstDay.addDays(29)},
                                      std::pair{"营业明细, the year", kFirstDay.addDays(kDays - 1)}}) {
        const DateWindow w = businessWindow(kFirstDay, last);
        int rows = 0;
        // Both read the amounts as binary numbers.
        const double sql = best([&] { return bare(db, {takingSql()}, w.params(), &rows, QSql::LowPrecisionDouble); });
        // What "查询" does: the rows into the grid's dataset and the bottom
        // bar's totals; the rows are released later, by the next query.
        const double ours = best([&] {
            Dataset ds(db);
            ds.setBinaryNumbers(true);
            ds.setSql(takingSql());
            ds.bind(u("f"), w.from);
            ds.bind(u("t"), w.to);
            const double t = timed([&] {
                ds.open();
                takingTotals(ds);
            });
            ds.close();
            return t;
        });
        report(label, ours, sql, rows);
    }

    {
        const DateWindow w = businessWindow(kFirstDay, kFirstDay.addDays(kDays - 1));
        // The person list with the bottom bar is one statement; the bare SQL reads its rows.
        int rows = 0;
        const double sql = best([&] { return bare(db, {roomCommissionSql()}, w.params(), &rows); });
        const double ours = best([&] { return timed([&] { roomCommission(db, w, 20); }); });
        report("提成查询 by room, the year", ours, sql, rows);
    }

    {
        const DateWindow w = noonWindow(kFirstDay, kFirstDay.addDays(kDays - 1));
        int rows = 0;
        // The report needs two statements, so the bare side reads both, and rows is the sum of
        // their rows.
        const double sql = best([&] { return bare(db, {makeMenuLinesSql(), makeMenuClassTotalsSql()}, w.params(), &rows); });
        const double ours = best([&] {
            // The datasets live inside the timed function, so releasing them counts as well,
            // unlike in the 营业明细 case above. Storing the rows between the two reads is also on the
            // clock.
            return timed([&] {
                Dataset sum(db), totals(db);
                storeMakeMenuRows(db, u("BENCH"), makeMenuRows(db, w), &sum);
                totals.setSql(makeMenuClassTotalsSql());
                totals.bind(u("f"), w.from);
                totals.bind(u("t"), w.to);
                totals.open();
            });
        });
        report("出品查询, the year", ours, sql, rows);
    }
}
} // namespace

int main(int argc, char **argv)
{
    return bench::stationBenchMain(
        argc, argv,
        [](const QStringList &) {
            // Runs in the child process. Exit code 1 means no connection, 2 a database error that
            // is also printed, 0 a filled database.
            QSqlDatabase db = ConnectionSettings::read().addConnection(QStringLiteral("generator"));
            if (!db.open()) return 1;
            prepareConnection(db);
            try {
                generate(db);
            } catch (const DbError &e) {
                fprintf(stderr, "%s\n", qPrintable(e.message()));
                return 2;
            }
            return 0;
        },
        runBench);
}
