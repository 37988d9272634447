// Rooms opened and freed by 8 concurrent stations, each on its own rooms,
// through usp_OpenRoom and the guarded free, against the six statements any
// correct opening runs (the room, the venue parameters, the bill number, the
// guarded claim, the bill, the log line) with the same free. Openings per
// second from the first opening to the last, over at least 2,000 openings,
// the better of two runs of each taken in turn.
// SQLite, and PostgreSQL when KTV_TEST_PG_HOST is set.
#include "platform/Clock.h"
#include "shared/DModCore.h"
#include "platform/IniFile.h"
#include "database/Schema.h"
#include "database/procs/RoomProcs.h"
#include "bench/BenchStations.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

using namespace ktv;
using namespace ktv::shared;

namespace {
// Eight stations of 250 openings make 2,000 for one run of a mode.
constexpr int kStations = 8;
constexpr int kRoomsPerStation = 10;
// With 10 rooms per station, 250 openings come back to each room 25 times, so a room has to be
// claimable again before its next turn.
constexpr int kOpenings = 250;      // per station

// Pads the station to two digits and the room to three, so station 3, room 7 gives "903007". The
// fixed widths keep codes of different stations apart, so no two stations claim the same room.
QString roomCode(int station, int i) { return QStringLiteral("9%1%2").arg(station, 2, 10, QLatin1Char('0')).arg(i, 3, 10, QLatin1Char('0')); }

QString S(const char *s) { return QString::fromUtf8(s); }

// The six statements of an opening, prepared once, in one transaction.
class Bare {
public:
    explicit Bare(QSqlDatabase db) : m_db(db)
    {
        // The query members start out without m_db, so each is replaced by a query on m_db before
        // it is prepared.
        auto prep = [&](QSqlQuery &q, const char *sql) {
            q = QSqlQuery(m_db);
            if (!q.prepare(S(sql))) throwSqlError(q.lastError());
        };
        prep(room, "SELECT * FROM T_房台库 WHERE 房台代码 = :c AND 启用状态 = 1");
        // MIN reduces the currencies with rate 1 to a single value, so the subselect cannot return
        // several rows. With no such currency the value is null.
        prep(params, "SELECT p.*, (SELECT MIN(币种) FROM T_汇率 WHERE 汇率 = 1) AS 本币 FROM T_经营参数 p WHERE p.ID = :id");
        // RETURNING hands back the raised number from the same statement, so no other station can
        // slip in between the update and a separate read.
        prep(counter, "UPDATE T_最大帐单号 SET 帐单序号 = 帐单序号 + 1 RETURNING 帐单序号");
        // The state list is the guard: a room already in state 3 matches no row, and the changed
        // row count tells open() that the claim failed.
        prep(claim, "UPDATE T_房台库 SET 房台状态代码 = 3, 帐单号 = :b, 当日开台次数 = 当日开台次数 + 1, 已收取最低消费 = 0, "
                    "预订服务号 = '' WHERE 房台代码 = :c AND 房台状态代码 IN (0, 1, 2)");
        prep(bill, "INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 查询日期, 消费人数, "
                   "房台费, 小时费单价, 节目费单价, 最低消费单价, 最低消费金额, 服务费率, 税率, 启用收取税费, 启用消费限制, "
                   "消费限制金额, 币种, 汇率, 折扣率, 客户姓名, 预订服务号, 订位人代码, 订位人姓名, 会员卡编号, 帐单打印次数) "
                   "VALUES (:b, :c, :n, 0, 0, :t, :d, 2, :fee, :hp, :pp, :mp, :ma, :sr, :tr, 0, 0, 0, :cur, 1, 100, '', '', "
                   "'', '', '', 0)");
        prep(log, "INSERT INTO S_系统操作日志 (操作时间, 员工姓名, 员工代码, 操作类型, 操作描述) "
                  "VALUES (:t, 'bench', '000001', '开台', :c)");
    }

    // Returns whether the room was claimed. A refused claim leaves the lambda early without an
    // error, after the counter has been raised but before the bill and the log line are written.
    bool open(const QString &code)
    {
        bool claimed = false;
        runInTransaction(m_db, [&] {
            const QSqlRecord r = run(room, {{S(":c"), code}});
            const QSqlRecord p = run(params, {{S(":id"), 1}});
            const QString no = QStringLiteral("B%1").arg(run(counter, {}).value(0).toLongLong());
            claimed = run(claim, {{S(":b"), no}, {S(":c"), code}}, true).value(0).toInt() == 1;
            if (!claimed) return;
            // Taken once, so the bill and its log line carry the same time.
            const QString now = Clock::nowStamp();
            run(bill, {{S(":b"), no}, {S(":c"), code}, {S(":n"), r.value(S("房台名称"))}, {S(":t"), now},
                       {S(":d"), p.value(S("当前营业日期"))}, {S(":fee"), r.value(S("房台费"))}, {S(":hp"), r.value(S("小时费单价"))},
                       {S(":pp"), r.value(S("节目费单价"))}, {S(":mp"), r.value(S("最低消费单价"))},
                       {S(":ma"), r.value(S("最低消费"))}, {S(":sr"), p.value(S("服务费率"))},
                       {S(":tr"), p.value(S("税率"))}, {S(":cur"), p.value(S("本币"))}});
            run(log, {{S(":t"), now}, {S(":c"), code}});
        });
        return claimed;
    }

private:
    // Runs a prepared statement: its first row, or the rows it changed.
    QSqlRecord run(QSqlQuery &q, const QVariantMap &values, bool changed = false)
    {
        // The keys carry the colon, as ":c", unlike the names handed to execSql in child().
        for (auto it = values.cbegin(); it != values.cend(); ++it) q.bindValue(it.key(), it.value());
        if (!q.exec()) throwSqlError(q.lastError());
        QSqlRecord first;
        // The row count is wrapped in a one-field record, so callers read value(0) for an update
        // just as they do for a selected row.
        if (changed) {
            first.append(QSqlField(S("n")));
            first.setValue(0, q.numRowsAffected());
        } else if (q.next()) {
            first = q.record();
        }
        // Ends the cursor so the prepared statement can be bound and run again. The row was copied
        // into the record before this.
        q.finish();
        return first;
    }
    QSqlDatabase m_db;
    QSqlQuery room, params, counter, claim, bill, log;
};

int child(const QString &mode, int station, const QString &programDir)
{
    setProgramDirForTests(programDir);
    registerAllProcedures();
    TDModCore dm;
    if (!dm.ConnectDatabase()) return 3;
    QSqlDatabase db = dm.ADOConnection;
    // Declared after dm, so the prepared statements are destroyed before the object that supplied
    // their connection.
    Bare bare(db);
    // One opening of the station's next room, then the room freed.
    return bench::stationLoop([&](int piece) {
        // Pieces 0, 10 and 20 all use room 0 of the station.
        const QString room = roomCode(station, piece % kRoomsPerStation);
        // Any mode other than "ktv" runs the bare statements.
        const bool opened = mode == QLatin1String("ktv")
            ? procs::OpenRoom{.roomId = room, .userName = S("bench"), .userId = S("000001"), .consumerCount = 2}
                  .call(db)
                  .done()
            : bare.open(room);
        // An opened room is in state 3, which the guarded free below does not accept, so it is
        // first moved to 8. Both modes pay for the same two updates, and they also run after a
        // refused opening.
        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = 8 WHERE 房台代码 = :c"), {{S("c"), room}});
        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = 0 WHERE 房台代码 = :c AND 房台状态代码 IN (2, 8, 9)"),
                {{S("c"), room}});
        return opened;
    });
}

bench::Timings run(const QString &mode, const QString &programDir)
{
    QList<QStringList> children;
    // The order mode, station, directory is the one main() unpacks for child().
    for (int s = 0; s < kStations; ++s) children << QStringList{mode, QString::number(s), programDir};
    return bench::runSaturated(children, kOpenings);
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
    // Gives the query planner statistics for the rooms just inserted, before timing begins.
    execSql(db, S("ANALYZE"));
    tdb.applyEnvironment();
    test::Installation inst({QStringLiteral("libAmbrel.so")});
    const auto [bare, ktv] = bench::bestInTurn(
        2, [&] { return run(QStringLiteral("bare"), inst.dir()); }, [&] { return run(QStringLiteral("ktv"), inst.dir()); });
    // Bare speed over procedure speed: 1,200/s against 1,000/s gives 1.20 and meets the goal. With
    // no procedure throughput the ratio stays 0, which is reported as not met.
    const double ratio = ktv.perSecond() > 0 ? bare.perSecond() / ktv.perSecond() : 0.0;
    printf("room opening, %d stations x %d openings, %-8s: usp_OpenRoom %6.0f/s (p99 %6.1f ms, %d refused), "
           "six statements %6.0f/s (p99 %6.1f ms, %d refused), ratio %.2f, goal <= 1.30: %s\n",
           kStations, kOpenings, engine, ktv.perSecond(), ktv.percentileMs(0.99), ktv.failed, bare.perSecond(),
           bare.percentileMs(0.99), bare.failed, ratio, ratio > 0 && ratio <= 1.3 ? "met" : "NOT MET");
    fflush(stdout);
}
} // namespace

// The first callback serves a child process and expects the three arguments built by run();
// another count ends with code 2, while a failed connection in child() gives 3.
int main(int argc, char **argv)
{
    return bench::stationBenchMain(
        argc, argv, [](const QStringList &a) { return a.size() == 3 ? child(a[0], a[1].toInt(), a[2]) : 2; }, runBench);
}
