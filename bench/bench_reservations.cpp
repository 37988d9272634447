// The reservation manager over a year of reservations (about 60,000 rows;
// reservations have no history table): its refresh (the month tree, today's
// list and today's counts) and a month chosen in the tree, each against the
// bare SQL reading the same rows; the painting of the window apart.
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "database/Schema.h"
#include "platform/Clock.h"
#include "reception/DataModule.h"
#include "reception/FormSchedule.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QHash>
#include <QSqlRecord>
#include <cstdio>

using namespace ktv;
using bench::BareSql;
using bench::median;

namespace {
constexpr int kDays = 365;
constexpr int kPerDay = 165;   // about 60,000 in the year
// One statement holds exactly one day's rows, so the last batch is full when the loops end.
// generate() runs a statement only when it is full: with a batch size that does not divide 365 *
// 165 = 60,225, the remaining rows would never be inserted.
constexpr int kBatch = kPerDay;   // a day a statement
constexpr int kRuns = 15;
const QDate kFirstDay(2025, 1, 1);
// The bench's fixed "today", inside the generated year: days before it can have arrivals, while
// this day and later ones have none.
const QDate kToday(2025, 10, 15);

QString u(const char *s) { return QString::fromUtf8(s); }

// Fills the year in one transaction. Every value is computed from the day and the counters, with
// nothing random, so both engines hold the same rows and can be compared.
void generate(QSqlDatabase &db)
{
    runInTransaction(db, [&] {
        QString sql = u("INSERT INTO T_预订事务 (预订服务号, 受理日期, 预留日期, 查询日期, 客户姓名, 称谓, 人数, 电话, 手机, "
                        "预订房台代码, 预订房台名称, 排房状态, 订位人代码, 订位人姓名, 预订受理否, 取消预订否, 操作员代码, 操作员姓名) VALUES ");
        // Each row has 14 placeholders and the rest are constants, so the statement takes 165 * 14
        // = 2,310 bound values. A column added here needs its value at the same place in the row
        // list below.
        for (int i = 0; i < kBatch; ++i) sql += (i ? u(", ") : QString()) + u("(?, ?, ?, ?, ?, '先生', 4, ?, ?, ?, ?, ?, ?, ?, ?, ?, '000003', '王芳')");
        QSqlQuery insert(db);
        if (!insert.prepare(sql)) throwSqlError(insert.lastError(), sql);
        int n = 0, inBatch = 0;
        for (int day = 0; day < kDays; ++day) {
            const QDate date = kFirstDay.addDays(day);
            for (int k = 0; k < kPerDay; ++k) {
                ++n;
                // Arrivals are 97 seconds apart from 18:00:00. The last, k = 164, is 15,908
                // seconds later at 22:25:08, so neither the modulo nor midnight is reached. A much
                // larger kPerDay would wrap the time while keeping the same date.
                const QDateTime at(date, QTime(18, 0).addSecs(k * 97 % 30000));
                // One in ten cancelled; the past mostly arrived; a room for
                // one reservation in three, each room once a day.
                const bool cancelled = k % 10 == 0;
                // Cancelled wins over arrived, so no row is both. Of a day's 165 rows, 17 are
                // cancelled (k = 0, 10, ... 160), which leaves 148 for the lists that leave out
                // cancelled ones.
                const bool arrived = !cancelled && date < kToday && k % 4 != 1;
                const bool assigned = k % 3 == 0;
                // k = 0, 3, ... 162 gives rooms 000001 to 000055, so no room repeats within a day.
                // The other rows carry a null string here.
                const QString room = assigned ? QStringLiteral("%1").arg(k / 3 + 1, 6, 10, QLatin1Char('0')) : QString();
                // n runs on through the whole year and is not reset by day, which keeps the
                // service numbers unique. The first is S2501010000001.
                const QVariantList row{QStringLiteral("S%1%2").arg(date.toString(QStringLiteral("yyMMdd"))).arg(n, 7, 10, QLatin1Char('0')),
                                       at.addDays(-2).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                       at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                       Clock::businessDate(at).toString(QStringLiteral("yyyy-MM-dd")),
                                       QStringLiteral("客人%1").arg(n),
                                       QStringLiteral("0755-%1").arg(n, 8, 10, QLatin1Char('0')),
                                       QStringLiteral("139%1").arg(n, 8, 10, QLatin1Char('0')),
                                       room,
                                       assigned ? QStringLiteral("房%1").arg(k / 3 + 1) : QString(),
                                       assigned ? 1 : 0,
                                       QStringLiteral("%1").arg(11 + k % 20, 6, 10, QLatin1Char('0')),
                                       QStringLiteral("订位%1").arg(k % 20),
                                       arrived ? 1 : 0,
                                       cancelled ? 1 : 0};
                // Placeholders are numbered from 0 across the whole statement, so row inBatch
                // begins at inBatch * 14; the third row fills positions 28 to 41.
                for (int c = 0; c < row.size(); ++c) insert.bindValue(inBatch * row.size() + c, row[c]);
                if (++inBatch == kBatch) {
                    if (!insert.exec()) throwSqlError(insert.lastError(), sql);
                    inBatch = 0;
                }
            }
        }
    });
    // Run after the load has committed, so that the planner's statistics describe the full table
    // for the manager's queries and the bare ones alike.
    execSql(db, u("ANALYZE T_预订事务"));
}

// Builds the data once, then measures the manager and the bare SQL side by side in each run, so
// that a slow spell of the machine touches both.
void runBench(const char *engine)
{
    test::TestDatabase tdb;
    QSqlDatabase db = tdb.db();
    QElapsedTimer made;
    made.start();
    generate(db);
    const int total = scalar(db, u("SELECT COUNT(*) FROM T_预订事务")).toInt();
    printf("reservations, %-8s: %d rows made in %.1f s\n", engine, total, made.nsecsElapsed() / 1e9);

    reception::TDMod dm;
    dm.attachConnection(tdb.connectionName());
    dm.UserID = QStringLiteral("000003");
    dm.UserName = u("王芳");
    dm.RightReserve = true;
    // The clock is held at 21:00 of kToday while the manager runs, making the result independent
    // of the machine's date. The bare queries bind the same day through the string below.
    Clock::setFixed(QDateTime(kToday, QTime(21, 0)));
    const QString today = kToday.toString(Qt::ISODate);
    reception::TfrmSchedule manager(nullptr);
    // With this attribute show() still lays the window out, but no window appears on the screen.
    manager.setAttribute(Qt::WA_DontShowOnScreen);
    manager.resize(1280, 800);
    manager.show();
    // Handles the events queued by show() now, so that the first layout does not fall into a timed
    // section.
    QCoreApplication::processEvents();
    QTreeWidgetItem *month = manager.TreeView->topLevelItem(0)->child(5);   // 2025-06
    // The item's text is a month such as 2025-06, which gives the half-open range from 2025-06-01
    // up to but not including 2025-07-01. The length of the month then does not matter.
    const QString lo = month->text(0) + u("-01"), hi = QDate::fromString(lo, Qt::ISODate).addMonths(1).toString(Qt::ISODate);

    BareSql bare{db, {}};
    QVector<double> bareRefresh, refresh, bareMonth, monthFilter, frame;
    int todayRows = 0, monthRows = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The previous run left the manager on the month, so it is put back to today before the
        // timer starts.
        manager.BtnGotToTodayClick();
        QElapsedTimer t;
        t.start();
        // The bare side of a refresh is five statements: the dates for the tree, today's list and
        // the three counts below.
        bare.read(u("SELECT 查询日期 FROM T_预订事务 GROUP BY 查询日期 ORDER BY 查询日期"), {});
        todayRows = bare.read(u("SELECT * FROM T_预订事务 WHERE 查询日期 = ? AND 取消预订否 = 0 ORDER BY 预留日期"), {today});
        for (const char *c : {"取消预订否 = 0 AND 预订受理否 = 0", "取消预订否 = 0 AND 预订受理否 = 1", "取消预订否 = 1"})
            bare.read(u("SELECT COUNT(*) FROM T_预订事务 WHERE 查询日期 = ? AND ") + u(c), {today});
        bareRefresh << t.nsecsElapsed() / 1e6;
        t.restart();
        manager.Action_RefreshExecute();
        refresh << t.nsecsElapsed() / 1e6;
        t.restart();
        // repaint() paints at once instead of queuing an update, so the time is the painting
        // itself. Both this frame and the month's go into one list, giving 30 samples for 15 runs.
        manager.repaint();
        frame << t.nsecsElapsed() / 1e6;
        // The ratio means something only if both sides read the same rows. A mismatch is reported
        // on stderr, but the run goes on.
        if (dm.ADOQuerySchedule->recordCount() != todayRows) fprintf(stderr, "today's list has %d rows\n", dm.ADOQuerySchedule->recordCount());

        t.restart();
        // The dates were stored as yyyy-MM-dd text, whose order as text is also the order of the
        // days, so plain comparisons pick out the month.
        monthRows = bare.read(
            u("SELECT * FROM T_预订事务 WHERE 查询日期 >= ? AND 查询日期 < ? AND 取消预订否 = 0 ORDER BY 预留日期"), {lo, hi});
        bareMonth << t.nsecsElapsed() / 1e6;
        // The refresh covers the tree too, so the item is looked up again rather than kept from
        // before it. The lookup is done before the timer restarts.
        month = manager.TreeView->topLevelItem(0)->child(5);
        t.restart();
        manager.TreeViewDblClick(month);
        monthFilter << t.nsecsElapsed() / 1e6;
        t.restart();
        manager.repaint();
        frame << t.nsecsElapsed() / 1e6;
        if (dm.ADOQuerySchedule->recordCount() != monthRows) fprintf(stderr, "the month has %d rows\n", dm.ADOQuerySchedule->recordCount());
    }
    // The fixed time belongs to the Clock and not to this function, so it is released before the
    // next engine's run.
    Clock::useSystem();
    const double br = median(bareRefresh), r = median(refresh), bm = median(bareMonth), m = median(monthFilter);
    printf("reservation manager, %-8s: refresh (tree, %d of today, counts) %7.2f ms, bare SQL %7.2f ms, ratio %.2f\n", engine,
           todayRows, r, br, r / br);
    printf("reservation manager, %-8s: month %s (%d rows)            %7.2f ms, bare SQL %7.2f ms, ratio %.2f\n", engine,
           qPrintable(lo.left(7)), monthRows, m, bm, m / bm);
    printf("reservation manager, %-8s: one frame of the window %7.2f ms\n", engine, median(frame));
}
} // namespace

// The platform must be set before QApplication is constructed, because the plugin is loaded there;
// a value already in the environment is kept. The procedures are registered once, before either
// engine runs.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAllProcedures();
    bench::onBothEngines(runBench);
    return 0;
}
