// The production station's poll over a year of placed lines in
// T_消费明细库 (700,000, nearly all produced, as if the day were never
// closed) with a few groups waiting: an idle poll and a poll that finds new
// lines at each print option (at option 0 the group's claim, its stored
// ticket and its print to the spool folder), and a confirmation of ten
// lines; each against the bare query of new groups.
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "database/Schema.h"
#include "database/procs/DayCloseProcs.h"
#include "dispatch/FormMain.h"
#include "platform/print/PrintService.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace ktv;
using bench::median;
using namespace ktv::dispatch;

namespace {
constexpr int kLines = 700000;
constexpr int kRuns = 30;
const QString kDept = QStringLiteral("000002");

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

void makeYear(QSqlDatabase &db)
{
    // A year of evenings in three departments; every line produced but a
    // few cancelled ones.
    constexpr int kDays = 365;
    const QDate first(2025, 3, 10);
    runInTransaction(db, [&] {
        for (int day = 0; day < kDays; ++day) {
            const int from = qint64(kLines) * day / kDays, to = qint64(kLines) * (day + 1) / kDays;
            execSql(db, S("WITH RECURSIVE n(i) AS (SELECT CAST(:f AS INTEGER) UNION ALL SELECT i + 1 FROM n WHERE i < CAST(:t AS INTEGER)) "
                          "INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 菜类代码, 单位, "
                          "单价, 数量, 金额, 点菜人姓名, 点菜人代码, 落单时间, 确认出品否, 出品状态, 出品部门代码, 取消单否, 出品时间) "
                          "SELECT 'B' || (i / 8), :d, i, '1', '000013', '201', '0101', '青岛啤酒', '01', '瓶', "
                          "25, 1, 25, '吴强', '000009', '20:00:00', 1, '已出品', "
                          "CASE i % 3 WHEN 0 THEN '000001' WHEN 1 THEN '000002' ELSE '000003' END, "
                          "CASE WHEN i % 97 = 0 THEN 1 ELSE 0 END, '20:05:00' FROM n"),
                    {{S("f"), from + 1}, {S("t"), to}, {S("d"), first.addDays(day).toString(S("yyyy-MM-dd 20:00:00"))}});
        }
    });
    procs::refreshStatistics(db);
}

qint64 g_orderNo = 10000000;

// A group of just-placed lines of the department (one room, one time).
void newGroup(const QSqlDatabase &db, int lines, int group)
{
    for (int i = 0; i < lines; ++i)
        execSql(db,
                S("INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 菜类代码, 单位, "
                  "单价, 数量, 金额, 点菜人姓名, 点菜人代码, 落单时间, 确认出品否, 出品状态, 出品部门代码, 取消单否) "
                  "VALUES ('B1', '2026-03-10 21:00:00', :o, '1', '000014', '202', '0102', '百威啤酒', '01', '瓶', 30, 2, 60, "
                  "'吴强', '000009', :t, 0, '刚落单', :d, 0)"),
                {{S("o"), ++g_orderNo}, {S("t"), QStringLiteral("21:%1:00").arg(group % 60, 2, 10, QLatin1Char('0'))}, {S("d"), kDept}});
}

template <typename Fn> double timed(Fn &&fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

void runBench(const char *engine)
{
    test::TestDatabase tdb(true);
    QSqlDatabase db = tdb.db();
    QElapsedTimer load;
    load.start();
    makeYear(db);
    const double loadSeconds = load.nsecsElapsed() / 1e9;
    QTemporaryDir spool;
    qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());

    TDMod dm;
    dm.attachConnection(tdb.connectionName());
    dm.OutMarkDept = kDept;
    dm.HostName = S("BENCH");
    dm.UserID = S("000005");
    dm.UserName = S("陈静");
    TfrmMain w;
    w.FormCreate();
    for (QTimer *t : {w.Timer, w.Timer1, w.TimerClock}) t->stop();
    for (int g = 0; g < 3; ++g) newGroup(db, 3, g);   // a few groups waiting

    // The bare query of new groups, as the station asks it.
    QSqlQuery bareQuery(db);
    bareQuery.prepare(S("SELECT COUNT(数量) AS 总数, 房台名称, 落单时间 FROM T_消费明细库 WHERE 出品状态 = '刚落单' "
                        "AND 确认出品否 = 0 AND 取消单否 = 0 AND 出品部门代码 = ? GROUP BY 房台名称, 落单时间"));
    QVector<double> bare, idle0, claim0, idle1, new1, confirm;
    for (int run = 0; run < kRuns; ++run) {
        bare << timed([&] {
            bareQuery.addBindValue(kDept);
            if (!bareQuery.exec()) throwSqlError(bareQuery.lastError());
            while (bareQuery.next()) bareQuery.value(0);
        });
        dm.PrintOption = 0;
        claim0 << timed([&] { w.RefreshNewOrders(); });   // claims, stores and prints the oldest group
        newGroup(db, 3, 3 + run);
    }
    // Print option 0 with nothing new.
    execSql(db, S("UPDATE T_消费明细库 SET 出品状态 = '待出品' WHERE 出品状态 = '刚落单'"));
    for (int run = 0; run < kRuns; ++run) idle0 << timed([&] { w.RefreshNewOrders(); });
    dm.PrintOption = 1;
    for (int run = 0; run < kRuns; ++run) {
        newGroup(db, 3, run);
        new1 << timed([&] { w.RefreshNewOrders(); });
        idle1 << timed([&] { w.RefreshNewOrders(); });
    }
    dm.PrintOption = 0;
    for (int run = 0; run < kRuns; ++run) {
        w.ChooseAll(0);
        for (int i = 0; i < 10 && i < w.entryCount(); ++i) w.setChosen(i, true);
        confirm << timed([&] { w.ConfirmChosenLines(); });
        newGroup(db, 10, run);
        dm.PrintOption = 1;
        w.RefreshNewOrders();
        dm.PrintOption = 0;
    }
    // The print alone: a stored ticket written to the spool folder again.
    QVector<double> print;
    const QString ticket = scalar(db, S("SELECT 小票内容 FROM T_出品小票 ORDER BY ID")).toString();
    for (int run = 0; run < kRuns; ++run) print << timed([&] { print::printTextSlipKeyed(ticket, S("出品小票"), S("bench")); });
    const double b = median(bare);
    auto line = [&](const char *what, const QVector<double> &v) {
        const double m = median(v);
        printf("  %-52s %7.2f ms, ratio %6.2f to the bare query\n", what, m, m / b);
    };
    printf("production poll, %d placed lines, %s (loaded in %.1f s): bare query of new groups %.2f ms\n", kLines, engine,
           loadSeconds, b);
    line("poll, print option 0, nothing new", idle0);
    line("poll, print option 0, a group claimed and printed", claim0);
    line("  of which the ticket's print to the spool folder", print);
    line("poll, print option 1, nothing new", idle1);
    line("poll, print option 1, three new lines", new1);
    line("confirmation of ten lines", confirm);
    fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAllProcedures();
    bench::onBothEngines(runBench);
    return 0;
}
