// Ordering by concurrent stations: each station adds orders of five lines
// through usp_OrderDish and places them through usp_CommitOrderDish, on its
// own room, against the bare statements the two procedures run. Two cases:
// saturated (the stations order back to back: orders per second from the
// first order to the last, 8 stations on SQLite, 20 on PostgreSQL, the
// better of two runs of each taken in turn) and a
// Saturday night (20 stations, each placing an order every 2 seconds on
// average after a random pause: latency percentiles and failed orders).
// Each case times at least 2,000 orders. PostgreSQL runs when
// KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "platform/Clock.h"
#include "shared/DModCore.h"
#include "platform/IniFile.h"
#include "database/Schema.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/Procs.h"
#include "database/procs/RoomProcs.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ktv;
using namespace ktv::shared;

namespace {
// Measures the same order in two forms, sent by child processes that each work on a room of their
// own: Bare runs the statements itself, the other mode calls the procedures. runBench() opens a
// bill on each room and starts the children with the arguments from stationsOf(); child() looks up
// its bill and orders in a loop. Four sets of rooms keep the two modes and the two cases on
// separate bills. Rooms, bills and environment have to be ready before the first child starts.
constexpr int kSamples = 2000;      // orders timed in each case and mode
constexpr int kNightStations = 20;
constexpr double kNightPauseMs = 2000;
constexpr int kLinesPerOrder = 5;
const char *const kItems[kLinesPerOrder] = {"0101", "0501", "0402", "0602", "0301"};

QString S(const char *s) { return QString::fromUtf8(s); }
// Set 1 with station 3 gives 910003; the digit after the 9 keeps the rooms of the four sets apart.
QString roomCode(int set, int station) { return S("9%1%2").arg(set).arg(station, 4, 10, QLatin1Char('0')); }

// The statements that usp_OrderDish (with the price rule) and
// usp_CommitOrderDish run for plain lines on a private room, prepared once
// and run in the same transactions.
class Bare {
public:
    explicit Bare(QSqlDatabase db) : m_db(db)
    {
        auto prep = [&](QSqlQuery &q, const char *sql, const QString &tail = QString()) {
            // The members start as queries on the default connection, so each is replaced by one
            // on m_db before it is prepared.
            q = QSqlQuery(m_db);
            if (!q.prepare(S(sql) + tail)) throwSqlError(q.lastError());
        };
        // SQLite has no FOR UPDATE, so there the same two reads run without a row lock.
        const QString forUpdate = isPostgres(m_db) ? S(" FOR UPDATE") : QString();
        prep(lockBill, "SELECT 1 FROM T_帐单库 WHERE 帐单号 = :b", forUpdate);
        prep(lockRoom, "SELECT 1 FROM T_房台库 WHERE 房台代码 = :c", forUpdate);
        prep(bill, "SELECT b.房台代码 AS 帐单房台代码, b.帐单状态代码, b.收入类别, r.房台状态代码, r.帐单号 AS 房台帐单号, "
                   "r.房台名称, r.出品部门代码1, r.出品部门代码2, r.出品部门代码3 "
                   "FROM T_帐单库 b LEFT JOIN T_房台库 r ON r.房台代码 = :c WHERE b.帐单号 = :b");
        prep(room, "SELECT 启用即付款结算, 房台执行菜品单价 FROM T_房台库 WHERE 房台代码 = :c");
        prep(item, "SELECT d.菜品代码, d.菜品名称, d.菜类代码, d.单位, d.启用状态, d.启用允许赠送, d.启用计入最低消费, "
                   "d.启用收取服务费, d.启用允许打折, d.出品部门代码, d.跟随房台出品设置, d.包房单价1 AS 执行单价, "
                   "c.出品部门代码 AS 菜类出品部门代码, p.套餐方案代码, p.启用计入最低消费 AS 套餐计入最低消费, "
                   "p.启用收取服务费 AS 套餐收取服务费, p.启用允许打折 AS 套餐允许打折, "
                   "(SELECT COUNT(*) FROM T_消费赠送条件 g WHERE g.菜品代码 = d.菜品代码) AS 促销数 "
                   "FROM T_菜品库 d LEFT JOIN T_菜类库 c ON c.菜类代码 = d.菜类代码 "
                   "LEFT JOIN T_套餐方案 p ON p.菜品代码 = d.菜品代码 WHERE d.菜品代码 = :d");
        // Counts this operator's lines on the bill that are not yet placed: no 明细号, no 出品状态 and
        // not cancelled. lines and place use the same test, so insert has to leave both columns
        // empty.
        prep(pending, "SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 点菜人代码 = :u "
                      "AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = '' AND 取消单否 = 0");
        prep(params, "SELECT 菜品单价执行模式, 大厅菜品执行单价, 包房菜品执行单价 FROM T_经营参数 ORDER BY ID");
        // The quantity is fixed at 1, so :p serves as both unit price and amount.
        prep(insert, "INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 菜类代码, "
                     "单位, 单价, 数量, 金额, 提赠方式代码, 点菜人姓名, 点菜人代码, 落单时间, 出品状态, 出品部门代码) "
                     "VALUES (:b, :t, :o, '', :r, :rn, :d, :n, :c, :u, :p, 1, :p, 0, 'bench', :op, :tt, '', :dept)");
        prep(billRoom, "SELECT b.房台代码, b.帐单状态代码, b.收入类别, b.启用消费限制, b.消费限制金额, b.应收金额, b.菜类消费金额, "
                       "r.房台状态代码, r.帐单号 AS 房台帐单号 FROM T_帐单库 b LEFT JOIN T_房台库 r ON r.房台代码 = :r "
                       "WHERE b.帐单号 = :b");
        prep(lines, "SELECT ID, 落单序号, 金额, 提赠方式代码 FROM T_消费明细库 WHERE 帐单号 = :b AND 房台代码 = :r "
                    "AND 点菜人代码 = :u AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = '' AND 取消单否 = 0");
        // Lines placed together share a 明细号, so the distinct count is the number of orders already
        // placed on the bill.
        prep(batch, "SELECT COUNT(DISTINCT 明细号) FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') <> ''");
        // The WHERE must match the one in lines, so that the rows read are the rows placed. Once
        // 明细号 is filled they no longer match, and the next order leaves them alone.
        prep(place, "UPDATE T_消费明细库 SET 明细号 = :m, 日期 = :t, 落单时间 = :tt, "
                    "出品状态 = CASE WHEN 确认出品否 = 1 THEN '不出品' ELSE '刚落单' END WHERE 帐单号 = :b AND 房台代码 = :r "
                    "AND 点菜人代码 = :u AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = '' AND 取消单否 = 0");
    }

    // The order number is drawn before the line's transaction; the bill's
    // row is locked first, then the room's.
    void orderLine(const QString &billNo, const QString &roomNo, const QString &itemCode, const QString &op)
    {
        const qint64 orderNo = procs::nextOrderNo(m_db);
        runInTransaction(m_db, [&] {
            run(lockBill, {{S(":b"), billNo}});
            run(lockRoom, {{S(":c"), roomNo}});
            const QString roomName = run(bill, {{S(":b"), billNo}, {S(":c"), roomNo}}).value(S("房台名称")).toString();
            // The rows of room, params and pending are not used afterwards; these reads run for
            // their cost alone.
            run(room, {{S(":c"), roomNo}});
            run(params, {});
            const QSqlRecord it = run(item, {{S(":d"), itemCode}});
            const QVariant price = it.value(S("执行单价"));
            const QString name = it.value(S("菜品名称")).toString(), cat = it.value(S("菜类代码")).toString(),
                          unit = it.value(S("单位")).toString(), dept = it.value(S("出品部门代码")).toString();
            run(pending, {{S(":b"), billNo}, {S(":u"), op}});
            // One stamp fills both columns: from 2024-05-01 21:00:00, mid(11) leaves 21:00:00.
            const QString now = Clock::nowStamp();
            run(insert, {{S(":b"), billNo}, {S(":t"), now}, {S(":o"), orderNo}, {S(":r"), roomNo}, {S(":rn"), roomName},
                         {S(":d"), itemCode}, {S(":n"), name}, {S(":c"), cat}, {S(":u"), unit}, {S(":p"), price},
                         {S(":op"), op}, {S(":tt"), now.mid(11)}, {S(":dept"), dept}});
        });
    }

    void placeOrder(const QString &billNo, const QString &roomNo, const QString &op)
    {
        runInTransaction(m_db, [&] {
            // Keeps the lock order of orderLine(). On PostgreSQL, two transactions taking the same
            // rows in opposite orders could end up waiting for each other.
            run(lockBill, {{S(":b"), billNo}});
            run(lockRoom, {{S(":c"), roomNo}});
            run(billRoom, {{S(":b"), billNo}, {S(":r"), roomNo}});
            run(lines, {{S(":b"), billNo}, {S(":r"), roomNo}, {S(":u"), op}});
            // With no order placed yet the count is 0 and the new number 1. On PostgreSQL the lock
            // on the bill's row keeps two placements on one bill from taking the same count.
            const QString m = QString::number(run(batch, {{S(":b"), billNo}}).value(0).toLongLong() + 1);
            const QString now = Clock::nowStamp();
            run(place, {{S(":m"), m}, {S(":t"), now}, {S(":tt"), now.mid(11)}, {S(":b"), billNo}, {S(":r"), roomNo},
                        {S(":u"), op}});
        });
    }

private:
    // Runs a prepared statement and keeps its first row in q's record.
    QSqlRecord run(QSqlQuery &q, const QVariantMap &values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it) q.bindValue(it.key(), it.value());
        if (!q.exec()) throwSqlError(q.lastError());
        QSqlRecord first;
        if (q.next()) first = q.record();
        // Reads the remaining rows so that the whole result is paid for; finish() then releases
        // the statement before the commit. If there is no row, as for the INSERT and the UPDATE,
        // the returned record is empty.
        while (q.next()) {}
        q.finish();
        return first;
    }
    QSqlDatabase m_db;
    QSqlQuery lockBill, lockRoom, bill, room, item, pending, params, insert, billRoom, lines, batch, place;
};

int child(const QString &mode, int set, int station, const QString &programDir)
{
    setProgramDirForTests(programDir);
    registerAllProcedures();
    TDModCore dm;
    if (!dm.ConnectDatabase()) return 3;
    QSqlDatabase db = dm.ADOConnection;
    const QString room = roomCode(set, station);
    // Reads the bill that runBench() opened on this room. scalar() is given the name without the
    // colon, while Bare::run() needs it with one.
    const QString billNo = scalar(db, S("SELECT 帐单号 FROM T_房台库 WHERE 房台代码 = :c"), {{S("c"), room}}).toString();
    const QString op = S("%1").arg(station, 6, 10, QLatin1Char('0'));
    Bare bare(db);
    // One order: five lines added, then placed.
    return bench::stationLoop([&](int) {
        // Bare statements fail by exception, so this branch returns true whenever it reaches its
        // end. The procedures report through done(), and a line that is not done ends the order at
        // once, without placing it.
        if (mode == QLatin1String("bare")) {
            for (const char *item : kItems) bare.orderLine(billNo, room, S(item), op);
            bare.placeOrder(billNo, room, op);
            return true;
        }
        for (const char *item : kItems)
            if (!procs::OrderDish{.roomId = room, .accountNo = billNo, .menuId = S(item), .ordererName = S("bench"),
                                  .ordererId = op}
                     .call(db)
                     .done())
                return false;
        return procs::CommitOrderDish{.accountNo = billNo, .roomId = room, .ordererName = S("bench"), .ordererId = op}
            .call(db)
            .done();
    });
}

// The stations of one case and mode, each on its own room of `set`.
QList<QStringList> stationsOf(const QString &mode, int set, int stations, const QString &programDir)
{
    QList<QStringList> out;
    // main() expects exactly these four arguments and hands them to child() in this order: mode,
    // set, station, program folder.
    for (int s = 0; s < stations; ++s) out << QStringList{mode, QString::number(set), QString::number(s), programDir};
    return out;
}

void runBench(const char *engine)
{
    const bool pg = std::strcmp(engine, "postgres") == 0;
    const int saturated = pg ? 20 : 8;
    registerAllProcedures();
    test::TestDatabase tdb(true);
    QSqlDatabase db = tdb.db();
    // Rooms 1 and 2: saturated, bare and procedures; 3 and 4: the night.
    for (int set = 1; set <= 4; ++set)
        for (int s = 0; s < (set <= 2 ? saturated : kNightStations); ++s) {
            execSql(db, S("INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 房台类型代码, 启用状态, 出品部门代码1) "
                          "VALUES (:c, :n, '02', '03', 1, '000001')"),
                    {{S("c"), roomCode(set, s)}, {S("n"), S("B") + roomCode(set, s)}});
            // Opening the room gives it the bill whose number the child later reads from T_房台库.
            procs::OpenRoom{.roomId = roomCode(set, s), .userName = S("bench"), .userId = S("000001"), .consumerCount = 2}
                .call(db);
        }
    execSql(db, S("ANALYZE"));
    tdb.applyEnvironment();
    test::Installation inst({S("libAmbrel.so")});

    // Rounded up, so that at least kSamples orders are made: 8 stations take 250 each, 20 take
    // 100.
    const int perStation = (kSamples + saturated - 1) / saturated;
    // Each turn uses the same rooms, so the second run adds to bills that already hold the first
    // one's lines. On SQLite that is 250 x 5 = 1,250 lines a bill and run, planned alike for both
    // modes.
    const auto [bare, ktv] = bench::bestInTurn(
        2, [&] { return bench::runSaturated(stationsOf(S("bare"), 1, saturated, inst.dir()), perStation); },
        [&] { return bench::runSaturated(stationsOf(S("ktv"), 2, saturated, inst.dir()), perStation); });
    // Above 1 the procedures are slower: 125 bare orders a second against 100 give 1.25, which
    // meets the goal. Zero stands for a procedure rate of zero and is printed as not met.
    const double ratio = ktv.perSecond() > 0 ? bare.perSecond() / ktv.perSecond() : 0.0;
    printf("ordering saturated, %2d stations x %d orders of %d lines, %-8s: procedures %6.1f orders/s (p50 %6.1f ms, "
           "p99 %7.1f ms, %d failed), bare statements %6.1f orders/s (p50 %6.1f ms, p99 %7.1f ms, %d failed), "
           "ratio %.2f, goal <= 1.30: %s\n",
           saturated, perStation, kLinesPerOrder, engine, ktv.perSecond(), ktv.percentileMs(0.5), ktv.percentileMs(0.99),
           ktv.failed, bare.perSecond(), bare.percentileMs(0.5), bare.percentileMs(0.99), bare.failed, ratio,
           ratio > 0 && ratio <= 1.3 ? "met" : "NOT MET");
    // Shows this result before the night case begins, which is planned at 100 orders about 2
    // seconds apart, some 200 seconds for each mode.
    fflush(stdout);

    const int perNight = (kSamples + kNightStations - 1) / kNightStations;
    double bareNight = 0, ktvNight = 0;
    // Both modes get the same seed, pause and number of orders, so neither is measured under an
    // easier plan.
    const bench::Timings nbare =
        bench::runPaced(stationsOf(S("bare"), 3, kNightStations, inst.dir()), perNight, kNightPauseMs, 20260314, &bareNight);
    QElapsedTimer real;
    real.start();
    const bench::Timings nktv =
        bench::runPaced(stationsOf(S("ktv"), 4, kNightStations, inst.dir()), perNight, kNightPauseMs, 20260314, &ktvNight);
    const double realSeconds = real.nsecsElapsed() / 1e9;
    // The goal is judged on PostgreSQL alone; on SQLite the figures are printed without a verdict.
    printf("ordering Saturday night, %d stations x %d orders (one every %.0f s on average), %-8s: procedures p50 %6.1f ms, "
           "p99 %7.1f ms, %d failed; bare statements p50 %6.1f ms, p99 %7.1f ms, %d failed; "
           "%.0f s of the night in %.0f s%s\n",
           kNightStations, perNight, kNightPauseMs / 1000, engine, nktv.percentileMs(0.5), nktv.percentileMs(0.99),
           nktv.failed, nbare.percentileMs(0.5), nbare.percentileMs(0.99), nbare.failed, ktvNight, realSeconds,
           pg ? (nktv.percentileMs(0.99) < 50 && nktv.failed == 0 ? ", goal p99 < 50 ms and none failed: met"
                                                                   : ", goal p99 < 50 ms and none failed: NOT MET")
              : "");
    fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    // A child started with other than four arguments ends with code 2 before it opens a
    // connection.
    return bench::stationBenchMain(
        argc, argv,
        [](const QStringList &a) { return a.size() == 4 ? child(a[0], a[1].toInt(), a[2].toInt(), a[3]) : 2; },
        runBench);
}
