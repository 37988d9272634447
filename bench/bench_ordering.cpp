// Ordering by concurrent stations: each station adds orders of five lines
// through usp_OrderDish and places them through usp_CommitOrderDish, on its
// own room, against the bare statements the two procedures run. Orders per
// second and the 99th-percentile latency of an order (five adds and the
// placing). 8 stations on SQLite, 20 on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "platform/Clock.h"
#include "shared/DModCore.h"
#include "platform/IniFile.h"
#include "database/Schema.h"
#include "database/procs/OrderProcs.h"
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
constexpr int kOrders = 20;          // per station
constexpr int kLinesPerOrder = 5;
const char *const kItems[kLinesPerOrder] = {"0101", "0501", "0402", "0602", "0301"};

QString S(const char *s) { return QString::fromUtf8(s); }
QString roomCode(int set, int station) { return S("9%1%2").arg(set).arg(station, 4, 10, QLatin1Char('0')); }

// The statements that usp_OrderDish (with the price rule) and
// usp_CommitOrderDish run for plain lines on a private room, prepared once
// and run in the same transactions.
class Bare {
public:
    explicit Bare(QSqlDatabase db) : m_db(db)
    {
        auto prep = [&](QSqlQuery &q, const char *sql) {
            q = QSqlQuery(m_db);
            if (!q.prepare(S(sql))) throwSqlError(q.lastError());
        };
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
        prep(pending, "SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 点菜人代码 = :u "
                      "AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = '' AND 取消单否 = 0");
        prep(params, "SELECT 菜品单价执行模式, 大厅菜品执行单价, 包房菜品执行单价 FROM T_经营参数 ORDER BY ID");
        prep(counter, "UPDATE T_最大落单序号 SET 落单序号 = 落单序号 + 1 RETURNING 落单序号");
        prep(insert, "INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 菜类代码, "
                     "单位, 单价, 数量, 金额, 提赠方式代码, 点菜人姓名, 点菜人代码, 落单时间, 出品状态, 出品部门代码) "
                     "VALUES (:b, :t, :o, '', :r, :rn, :d, :n, :c, :u, :p, 1, :p, 0, 'bench', :op, :tt, '', :dept)");
        prep(touch, "UPDATE T_帐单库 SET 帐单状态代码 = 帐单状态代码 WHERE 帐单号 = :b");
        prep(billRoom, "SELECT b.房台代码, b.帐单状态代码, b.收入类别, b.启用消费限制, b.消费限制金额, b.应收金额, b.菜类消费金额, "
                       "r.房台状态代码, r.帐单号 AS 房台帐单号 FROM T_帐单库 b LEFT JOIN T_房台库 r ON r.房台代码 = :r "
                       "WHERE b.帐单号 = :b");
        prep(lines, "SELECT ID, 落单序号, 金额, 提赠方式代码 FROM T_消费明细库 WHERE 帐单号 = :b AND 房台代码 = :r "
                    "AND 点菜人代码 = :u AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = '' AND 取消单否 = 0");
        prep(batch, "SELECT COUNT(DISTINCT 明细号) FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') <> ''");
        prep(place, "UPDATE T_消费明细库 SET 明细号 = :m, 日期 = :t, 落单时间 = :tt, "
                    "出品状态 = CASE WHEN 确认出品否 = 1 THEN '不出品' ELSE '刚落单' END WHERE 帐单号 = :b AND 房台代码 = :r "
                    "AND 点菜人代码 = :u AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = '' AND 取消单否 = 0");
    }

    void orderLine(const QString &billNo, const QString &roomNo, const QString &itemCode, const QString &op)
    {
        runInTransaction(m_db, [&] {
            const QString roomName = run(bill, {{S(":b"), billNo}, {S(":c"), roomNo}}).value(S("房台名称")).toString();
            run(room, {{S(":c"), roomNo}});
            run(params, {});
            const QSqlRecord it = run(item, {{S(":d"), itemCode}});
            const QVariant price = it.value(S("执行单价"));
            const QString name = it.value(S("菜品名称")).toString(), cat = it.value(S("菜类代码")).toString(),
                          unit = it.value(S("单位")).toString(), dept = it.value(S("出品部门代码")).toString();
            run(pending, {{S(":b"), billNo}, {S(":u"), op}});
            const qint64 orderNo = run(counter, {}).value(0).toLongLong();
            const QString now = Clock::nowStamp();
            run(insert, {{S(":b"), billNo}, {S(":t"), now}, {S(":o"), orderNo}, {S(":r"), roomNo}, {S(":rn"), roomName},
                         {S(":d"), itemCode}, {S(":n"), name}, {S(":c"), cat}, {S(":u"), unit}, {S(":p"), price},
                         {S(":op"), op}, {S(":tt"), now.mid(11)}, {S(":dept"), dept}});
        });
    }

    void placeOrder(const QString &billNo, const QString &roomNo, const QString &op)
    {
        runInTransaction(m_db, [&] {
            run(touch, {{S(":b"), billNo}});
            run(billRoom, {{S(":b"), billNo}, {S(":r"), roomNo}});
            run(lines, {{S(":b"), billNo}, {S(":r"), roomNo}, {S(":u"), op}});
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
        while (q.next()) {}
        q.finish();
        return first;
    }
    QSqlDatabase m_db;
    QSqlQuery bill, room, item, pending, params, counter, insert, touch, billRoom, lines, batch, place;
};

int child(const QString &mode, int set, int station, const QString &programDir)
{
    setProgramDirForTests(programDir);
    registerAllProcedures();
    TDModCore dm;
    if (!dm.ConnectDatabase()) return 3;
    QSqlDatabase db = dm.ADOConnection;
    const QString room = roomCode(set, station);
    const QString billNo = scalar(db, S("SELECT 帐单号 FROM T_房台库 WHERE 房台代码 = :c"), {{S("c"), room}}).toString();
    const QString op = S("%1").arg(station, 6, 10, QLatin1Char('0'));
    Bare bare(db);
    for (int n = 0; n < kOrders; ++n) {
        QElapsedTimer t;
        t.start();
        try {
            if (mode == QLatin1String("ktv")) {
                for (const char *item : kItems)
                    if (!procs::OrderDish{.roomId = room, .accountNo = billNo, .menuId = S(item), .ordererName = S("bench"),
                                          .ordererId = op}
                             .call(db)
                             .done())
                        return 4;
                if (!procs::CommitOrderDish{.accountNo = billNo, .roomId = room, .ordererName = S("bench"), .ordererId = op}
                         .call(db)
                         .done())
                    return 5;
            } else {
                for (const char *item : kItems) bare.orderLine(billNo, room, S(item), op);
                bare.placeOrder(billNo, room, op);
            }
            printf("%lld\n", static_cast<long long>(t.nsecsElapsed() / 1000));
        } catch (const DbError &e) {
            // Retries exhausted under contention: counted, not timed.
            printf("failed\n");
            fprintf(stderr, "%s\n", e.what());
        }
    }
    return 0;
}

struct Result { double ordersPerSecond = 0; double p99ms = 0; int failed = 0; };

Result run(const QString &mode, int set, int stations, const QString &programDir)
{
    QList<QProcess *> procs;
    QElapsedTimer t;
    t.start();
    for (int s = 0; s < stations; ++s) {
        auto *p = new QProcess;
        p->start(QCoreApplication::applicationFilePath(),
                 {S("--child"), mode, QString::number(set), QString::number(s), programDir});
        procs << p;
    }
    QList<qint64> latencies;
    Result r;
    for (QProcess *p : procs) {
        p->waitForFinished(-1);
        if (p->exitCode() != 0) fprintf(stderr, "station failed: %d %s\n", p->exitCode(), p->readAllStandardError().constData());
        for (const QByteArray &l : p->readAllStandardOutput().split('\n')) {
            if (l == "failed") ++r.failed;
            else if (!l.isEmpty()) latencies << l.toLongLong();
        }
        delete p;
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    std::sort(latencies.begin(), latencies.end());
    r.ordersPerSecond = latencies.size() / seconds;
    if (!latencies.isEmpty()) r.p99ms = latencies[qMin(latencies.size() - 1, qsizetype(latencies.size() * 0.99))] / 1000.0;
    return r;
}

void runBench(const char *engine, int stations)
{
    registerAllProcedures();
    test::TestDatabase tdb(true);
    QSqlDatabase db = tdb.db();
    for (int set = 1; set <= 2; ++set)
        for (int s = 0; s < stations; ++s) {
            execSql(db, S("INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 房台类型代码, 启用状态, 出品部门代码1) "
                          "VALUES (:c, :n, '02', '03', 1, '000001')"),
                    {{S("c"), roomCode(set, s)}, {S("n"), S("B") + roomCode(set, s)}});
            procs::OpenRoom{.roomId = roomCode(set, s), .userName = S("bench"), .userId = S("000001"), .consumerCount = 2}
                .call(db);
        }
    tdb.applyEnvironment();
    test::Installation inst({S("libAmbrel.so")});
    const Result bare = run(S("bare"), 1, stations, inst.dir());
    const Result ktv = run(S("ktv"), 2, stations, inst.dir());
    printf("ordering, %d stations x %d orders of %d lines, %-8s: procedures %6.1f orders/s (p99 %7.1f ms, %d failed), "
           "bare statements %6.1f orders/s (p99 %7.1f ms, %d failed), ratio %.2f\n",
           stations, kOrders, kLinesPerOrder, engine, ktv.ordersPerSecond, ktv.p99ms, ktv.failed, bare.ordersPerSecond,
           bare.p99ms, bare.failed, ktv.ordersPerSecond > 0 ? bare.ordersPerSecond / ktv.ordersPerSecond : 0.0);
    fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    return bench::stationBenchMain(
        argc, argv,
        [](const QStringList &a) { return a.size() == 4 ? child(a[0], a[1].toInt(), a[2].toInt(), a[3]) : 2; },
        [](const char *engine) { runBench(engine, std::strcmp(engine, "postgres") == 0 ? 20 : 8); });
}
