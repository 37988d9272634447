// Order numbers taken by 8 concurrent processes, through the data module's
// GetNextOrderNo, against the bare statement that draws one the same way
// (the sequence on PostgreSQL, one autocommit UPDATE ... RETURNING on
// SQLite); numbers per second from the first to the last, counted in
// batches of 100.
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "shared/DModCore.h"
#include "platform/IniFile.h"
#include "database/Schema.h"
#include "bench/BenchStations.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QSqlQuery>
#include <cstdio>
#include <cstring>

using namespace ktv;
using namespace ktv::shared;

namespace {
constexpr int kProcesses = 8;
constexpr int kPerProcess = 2000;
constexpr int kBatch = 100;

int child(const QString &mode, const QString &programDir)
{
    setProgramDirForTests(programDir);
    TDModCore dm;
    if (!dm.ConnectDatabase()) return 3;
    QSqlQuery q(dm.ADOConnection);
    q.prepare(isPostgres(dm.ADOConnection) ? QStringLiteral("SELECT nextval('sq_落单序号')")
                                           : QStringLiteral("UPDATE T_最大落单序号 SET 落单序号 = 落单序号 + 1 RETURNING 落单序号"));
    return bench::stationLoop([&](int) {
        for (int i = 0; i < kBatch; ++i) {
            if (mode == QLatin1String("ktv")) {
                dm.GetNextOrderNo();
                continue;
            }
            if (!q.exec() || !q.next()) return false;
            q.finish();
        }
        return true;
    });
}

double run(const QString &mode, const QString &programDir)
{
    QList<QStringList> children;
    for (int i = 0; i < kProcesses; ++i) children << QStringList{mode, programDir};
    const bench::Timings t = bench::runSaturated(children, kPerProcess / kBatch);
    return t.perSecond() * kBatch;
}

void runBench(const char *engine)
{
    test::TestDatabase tdb;
    tdb.applyEnvironment();
    test::Installation inst({QStringLiteral("libAmbrel.so")});
    const double bare = run(QStringLiteral("bare"), inst.dir());
    const double ktv = run(QStringLiteral("ktv"), inst.dir());
    printf("order numbers, %d processes x %d, %-8s: GetNextOrderNo %8.0f/s, bare %s %8.0f/s, ratio %.2f\n",
           kProcesses, kPerProcess, engine, ktv, std::strcmp(engine, "postgres") == 0 ? "nextval" : "UPDATE RETURNING",
           bare, bare / ktv);
}
} // namespace

int main(int argc, char **argv)
{
    return bench::stationBenchMain(
        argc, argv, [](const QStringList &a) { return a.size() == 2 ? child(a[0], a[1]) : 2; }, runBench);
}
