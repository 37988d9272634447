// The dated operation-log viewer over a year of history (50 operators,
// about a million log rows): one operator's year chosen in the viewer of
// libMarvest.so and filled into its grid, against the bare SQL reading the
// same rows.
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "plugins/PluginApi.h"
#include "tests/support/TestDb.h"
#include <QDateEdit>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>

using namespace ktv;

namespace {
// Fills the log table, then times one operator's year read straight by bareSql() and chosen in the
// real viewer. The viewer is modal, so its part runs as a script callback that works the widgets
// while showMarvestByDate() waits, and leaves its best time and row count in variables of
// runBench(). Both sides keep the shortest of kRounds runs. Operator index 7 and the date range
// are written down on both sides and must stay the same for the comparison to hold.
constexpr int kOperators = 50;
constexpr int kDays = 365;
constexpr int kRowsPerDay = 2740;   // about a million rows in the year
constexpr int kBatch = 500;
constexpr int kRounds = 5;
const QDate kFirstDay(2008, 6, 10);

QString u(const char *s) { return QString::fromUtf8(s); }
QString code(int op) { return QStringLiteral("%1").arg(100001 + op, 6, 10, QLatin1Char('0')); }

void prepareOrThrow(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
}

void generate(QSqlDatabase &db)
{
    runInTransaction(db, [&] {
        QSqlQuery op(db);
        prepareOrThrow(op, u("INSERT INTO T_收银员 (员工代码, 员工姓名, 启用状态) VALUES (?, ?, 1)"));
        for (int i = 0; i < kOperators; ++i) {
            op.bindValue(0, code(i));
            op.bindValue(1, QStringLiteral("收银%1").arg(i));
            if (!op.exec()) throwSqlError(op.lastError(), op.lastQuery());
        }
        QString sql = u("INSERT INTO S_历史系统操作日志 (ID, 员工代码, 员工姓名, 操作时间, 操作类型, 操作描述, 查询日期) VALUES ");
        for (int i = 0; i < kBatch; ++i) sql += (i ? u(", ") : QString()) + u("(?, ?, ?, ?, ?, ?, ?)");
        QSqlQuery log(db);
        prepareOrThrow(log, sql);
        const QStringList types{u("开台"), u("点单"), u("结帐"), u("转台"), u("退单")};
        int id = 0, inBatch = 0;
        for (int day = 0; day < kDays; ++day) {
            const QDate date = kFirstDay.addDays(day);
            // A day's entries start at 12:00:01 and come 31 seconds apart. The last, k = 2739, is
            // 84,909 seconds later, at 11:35:10 on the next day, but 查询日期 keeps the day the series
            // began.
            const QDateTime noon(date, QTime(12, 0, 1));
            for (int k = 0; k < kRowsPerDay; ++k) {
                // 2,740 entries over 50 operators give the first forty 55 a day and the others 54,
                // so operator 7 has 55 x 365 = 20,075 rows.
                const int o = k % kOperators;
                const int base = inBatch * 7;
                log.bindValue(base, ++id);
                log.bindValue(base + 1, code(o));
                log.bindValue(base + 2, QStringLiteral("收银%1").arg(o));
                log.bindValue(base + 3, noon.addSecs(k * 31).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                log.bindValue(base + 4, types[k % types.size()]);
                log.bindValue(base + 5, QStringLiteral("房台 %1 操作 %2").arg(k % 200, 6, 10, QLatin1Char('0')).arg(id));
                log.bindValue(base + 6, date.toString(Qt::ISODate));
                if (++inBatch == kBatch) {
                    if (!log.exec()) throwSqlError(log.lastError(), sql);
                    inBatch = 0;
                }
            }
        }
        // The rest, one row a statement.
        QSqlQuery one(db);
        prepareOrThrow(one, u("INSERT INTO S_历史系统操作日志 (ID, 员工代码, 员工姓名, 操作时间, 操作类型, 操作描述, 查询日期) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // 1,000,100 rows fill 2,000 batches and leave 100, bound in log but not executed. Just the
        // first inBatch rows are copied, since the places after them still hold the previous
        // batch.
        const QVariantList bound = log.boundValues();
        for (int r = 0; r < inBatch; ++r) {
            for (int c = 0; c < 7; ++c) one.bindValue(c, bound.at(r * 7 + c));
            if (!one.exec()) throwSqlError(one.lastError(), one.lastQuery());
        }
    });
    QSqlQuery(db).exec(u("ANALYZE"));
}

// The same rows read with nothing done to them.
double bareSql(const QSqlDatabase &db, int *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    prepareOrThrow(q, u("SELECT 操作时间, 员工姓名, 操作类型, 操作描述 FROM S_历史系统操作日志 "
                        "WHERE 员工代码 = ? AND 查询日期 BETWEEN ? AND ? ORDER BY 操作时间"));
    q.addBindValue(code(7));
    q.addBindValue(kFirstDay.toString(Qt::ISODate));
    q.addBindValue(kFirstDay.addDays(kDays - 1).toString(Qt::ISODate));
    if (!q.exec()) throwSqlError(q.lastError(), q.lastQuery());
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < 4; ++c) q.value(c);
        ++n;
    }
    *rows = n;
    return t.nsecsElapsed() / 1e6;
}

void runBench(const char *engine)
{
    test::TestDatabase tdb;
    QSqlDatabase db = tdb.db();
    QElapsedTimer g;
    g.start();
    generate(db);
    const double genMs = g.nsecsElapsed() / 1e6;

    test::Installation inst({QStringLiteral("libAmbrel.so"), QStringLiteral("libMarvest.so")});
    tdb.applyEnvironment();
    setProgramDirForTests(inst.dir());

    int bareRows = 0;
    double bare = 1e18;
    for (int i = 0; i < kRounds; ++i) bare = std::min(bare, bareSql(db, &bareRows));

    double viewer = 1e18;
    int gridRows = 0;
    dlg::Script s;
    // Runs while the dialog is open and writes to variables captured by reference. The widgets are
    // found by object name, and a renamed one would give a null pointer here.
    s.onModal([&](QDialog *w) {
        w->findChild<QDateEdit *>(QStringLiteral("DatePick1"))->setDate(kFirstDay);
        w->findChild<QDateEdit *>(QStringLiteral("DatePick2"))->setDate(kFirstDay.addDays(kDays - 1));
        auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("TreeView"));
        tree->setCurrentItem(tree->topLevelItem(0));
        auto *list = w->findChild<QListWidget *>(QStringLiteral("ListView"));
        auto *grid = w->findChild<QTableView *>(QStringLiteral("DBAdvStringGrid"));
        // Has to be the operator whose code bareSql() asks for, 100008. The report prints both row
        // counts, so a different number of rows would show there.
        QListWidgetItem *person = list->item(7);
        for (int i = 0; i < kRounds; ++i) {
            // Selecting an item that is already selected signals no change, so it is cleared
            // first, outside the clock.
            person->setSelected(false);
            QElapsedTimer t;
            t.start();
            // The clock stops right after the row count, so the measure relies on the grid being
            // filled by the time setSelected() returns.
            person->setSelected(true);
            gridRows = grid->model()->rowCount();
            viewer = std::min(viewer, t.nsecsElapsed() / 1e6);
        }
    });
    // Without the viewer there is nothing to compare, so the program ends with code 1 and a later
    // engine is not run.
    if (!plugins::showMarvestByDate()) {
        fprintf(stderr, "bench_oplog_viewer: libMarvest.so or its export is missing in %s\n", qPrintable(inst.dir()));
        std::exit(1);
    }
    printf("dated operation-log viewer, %d operators, %d log rows, %-8s: generated in %.0f ms\n", kOperators,
           kDays * kRowsPerDay, engine, genMs);
    printf("  one operator's year (%d rows) into the grid %8.1f ms, bare SQL %8.1f ms (%d rows), ratio %.2f\n", gridRows,
           viewer, bare, bareRows, viewer / bare);
    if (!s.messages().isEmpty()) printf("  messages: %s\n", qPrintable(s.messages().join(QLatin1String(" / "))));
}
} // namespace

int main(int argc, char **argv)
{
    // Has to exist before applicationDirPath() is asked for the program's folder.
    QApplication app(argc, argv);
    // The libraries lie beside this program (tests sit one folder deeper).
    if (qEnvironmentVariableIsEmpty("KTV_BIN_DIR")) qputenv("KTV_BIN_DIR", QCoreApplication::applicationDirPath().toUtf8());
    bench::onBothEngines(runBench);
    return 0;
}
