// Rooms opened and freed by 8 concurrent stations, each on its own rooms,
// through usp_OpenRoom and the guarded free, against the bare statements
// the procedure runs. SQLite, and PostgreSQL when KTV_TEST_PG_HOST is set.
#include "platform/Clock.h"
#include "shared/DModCore.h"
#include "platform/IniFile.h"
#include "database/Schema.h"
#include "database/procs/RoomProcs.h"
#include "bench/BenchStations.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <cstdio>

using namespace ktv;
using namespace ktv::shared;

namespace {
constexpr int kStations = 8;
constexpr int kRoomsPerStation = 10;
constexpr int kRounds = 20;

QString roomCode(int station, int i) { return QStringLiteral("9%1%2").arg(station, 2, 10, QLatin1Char('0')).arg(i, 3, 10, QLatin1Char('0')); }

int child(const QString &mode, int station, const QString &programDir)
{
    setProgramDirForTests(programDir);
    registerAllProcedures();
    TDModCore dm;
    if (!dm.ConnectDatabase()) return 3;
    QSqlDatabase db = dm.ADOConnection;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kRoomsPerStation; ++i) {
            const QString room = roomCode(station, i);
            if (mode == QLatin1String("ktv")) {
                if (!procs::OpenRoom{.roomId = room, .userName = QStringLiteral("bench"), .userId = QStringLiteral("000001"),
                                     .consumerCount = 2}
                         .call(db)
                         .done())
                    return 4;
            } else {
                runInTransaction(db, [&] {
                    const QString bill = QStringLiteral("B%1").arg(scalar(db, QStringLiteral("UPDATE T_最大帐单号 SET 帐单序号 = 帐单序号 + 1 RETURNING 帐单序号")).toLongLong());
                    execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 3, 帐单号 = :b WHERE 房台代码 = :c AND 房台状态代码 IN (0, 1, 2, 8)"),
                            {{QStringLiteral("b"), bill}, {QStringLiteral("c"), room}});
                    execSql(db, QStringLiteral("INSERT INTO T_帐单库 (帐单号, 房台代码, 开台时间, 消费人数) VALUES (:b, :c, :t, 2)"),
                            {{QStringLiteral("b"), bill}, {QStringLiteral("c"), room}, {QStringLiteral("t"), Clock::nowStamp()}});
                    execSql(db, QStringLiteral("INSERT INTO S_系统操作日志 (操作时间, 员工姓名, 员工代码, 操作类型, 操作描述) VALUES (:t, 'bench', '000001', '开台', :c)"),
                            {{QStringLiteral("t"), Clock::nowStamp()}, {QStringLiteral("c"), room}});
                });
            }
            execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 8 WHERE 房台代码 = :c"), {{QStringLiteral("c"), room}});
            execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 0 WHERE 房台代码 = :c AND 房台状态代码 IN (2, 8, 9)"),
                    {{QStringLiteral("c"), room}});
        }
    }
    return 0;
}

double run(const QString &mode, const QString &programDir)
{
    QList<QStringList> children;
    for (int s = 0; s < kStations; ++s) children << QStringList{mode, QString::number(s), programDir};
    return kStations * kRoomsPerStation * kRounds / bench::runStations(children);
}

void runBench(const char *engine)
{
    test::TestDatabase tdb(true);
    QSqlDatabase db = tdb.db();
    for (int s = 0; s < kStations; ++s)
        for (int i = 0; i < kRoomsPerStation; ++i)
            execSql(db, QStringLiteral("INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 房台类型代码, 启用状态, 房台费, 最低消费, 启用最低消费) "
                                       "VALUES (:c, :n, '01', '01', 1, 98, 380, 1)"),
                    {{QStringLiteral("c"), roomCode(s, i)}, {QStringLiteral("n"), QStringLiteral("B%1").arg(roomCode(s, i))}});
    tdb.applyEnvironment();
    test::Installation inst({QStringLiteral("libAmbrel.so")});
    const double bare = run(QStringLiteral("bare"), inst.dir());
    const double ktv = run(QStringLiteral("ktv"), inst.dir());
    printf("room opening, %d stations x %d openings, %-8s: usp_OpenRoom %7.0f/s, bare statements %7.0f/s, ratio %.2f\n",
           kStations, kRoomsPerStation * kRounds, engine, ktv, bare, bare / ktv);
}
} // namespace

int main(int argc, char **argv)
{
    return bench::stationBenchMain(
        argc, argv, [](const QStringList &a) { return a.size() == 3 ? child(a[0], a[1].toInt(), a[2]) : 2; }, runBench);
}
