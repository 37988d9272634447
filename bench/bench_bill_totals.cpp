// The bill's figures: usp_AccountTotal on open bills of 10, 100 and 500
// placed lines, calls per second, against the bare SQL it runs (the bill
// locked and read, the parameters read, the lines summed, the figures
// written, in one transaction).
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "database/Schema.h"
#include "database/procs/BillProcs.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

using namespace ktv;

namespace {
// Fills a test database with bills of three sizes, then times two ways of totalling each: the
// procedure's call and a replay of its statements from queries prepared beforehand. Both run on
// the same bill and the same connection, one after the other, so their rates can be compared.
// Neither closes the bill in the replay's statements, which is why one bill can be totalled over
// and over. Failed statements throw and end the measurement.
constexpr double kSeconds = 1.5;   // how long each figure is measured

QString u(const char *s) { return QString::fromUtf8(s); }

// Forward-only mode has to be set before preparing. High precision asks the driver for decimals as
// text where it supports that, so amounts do not pass through double.
void prepareOrThrow(QSqlQuery &q, const QString &sql)
{
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
}
void execOrThrow(QSqlQuery &q)
{
    if (!q.exec()) throwSqlError(q.lastError(), q.lastQuery());
}

// Pads the line count to twelve digits, so 10 gives B000000000010; generate and runBench both
// derive the key from here and must agree.
QString billNo(int lines) { return QStringLiteral("B%1").arg(lines, 12, 10, QLatin1Char('0')); }

// An open bill on its own room with `lines` placed lines (gifts, returns,
// lines toward the minimum, with service and discountable mixed), and as
// many lines of other bills around it.
void generate(QSqlDatabase &db, int lines)
{
    runInTransaction(db, [&] {
        const QString room = QStringLiteral("B%1").arg(lines, 5, 10, QLatin1Char('0'));
        execSql(db, u("INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 房台类型代码, 启用状态, 房台状态代码, 启用最低消费, "
                      "启用小时计费, 节目费) VALUES (:c, :c, '02', '03', 1, 3, 1, 1, 50)"),
                {{u("c"), room}});
        // The second bill, with X appended, shares the room and gets the same lines. Over the
        // three sizes the table holds 2 × (10 + 100 + 500) = 1220 lines, so the sums must pick
        // their bill out of others.
        for (const QString &bill : {billNo(lines), billNo(lines) + u("X")}) {
            execSql(db, u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 开台时间, 消费人数, 房台费, 小时费单价, "
                          "服务费率, 最低消费金额, 折扣率, 打折人代码, 打折人姓名, 启用收取税费, 税率) "
                          "VALUES (:b, :c, :c, 0, '2026-03-14 20:00:00', 6, 98, 60, 10, 680, 90, '000011', '黄志强', 1, 5)"),
                    {{u("b"), bill.left(15)}, {u("c"), room}});
            // Prepared once per bill and rebound for every line. The literal '1' as 明细号 makes the
            // lines count as placed, since the bare sum skips those where it is empty.
            QSqlQuery ins(db);
            prepareOrThrow(ins, u("INSERT INTO T_消费明细库 (帐单号, 落单序号, 明细号, 房台代码, 菜品代码, 菜品名称, 单价, 数量, 金额, "
                                  "提赠方式代码, 取消单否, 启用计入最低消费, 启用收取服务费, 启用允许打折, 出品状态) "
                                  "VALUES (?, ?, '1', ?, '0101', '青岛啤酒', ?, ?, ?, ?, ?, ?, ?, ?, '已出品')"));
            for (int i = 0; i < lines; ++i) {
                const int count = i % 17 == 5 ? -1 : 1 + i % 4;
                const Money price = Money::fromCents(1500 + (i % 23) * 250);
                const QVariantList v{bill.left(15), i + 1, room, price.toString(), count, price.times(count).toString(),
                                     i % 11 == 3 ? 1 : (i % 13 == 4 ? 2 : 0), i % 29 == 7 ? 1 : 0, i % 3 != 0 ? 1 : 0,
                                     i % 2, i % 5 != 0 ? 1 : 0};
                for (int k = 0; k < v.size(); ++k) ins.bindValue(k, v[k]);
                execOrThrow(ins);
            }
        }
    });
}

// The statements the procedure runs, prepared once and run bare.
struct BareTotal {
    QSqlQuery lock, bill, options, lines, write;
    explicit BareTotal(const QSqlDatabase &db) : lock(db), bill(db), options(db), lines(db), write(db)
    {
        // Setting the status to itself changes no data but takes the write lock, held until the
        // transaction ends. It matches only while the status is 0.
        prepareOrThrow(lock, u("UPDATE T_帐单库 SET 帐单状态代码 = 帐单状态代码 WHERE 帐单号 = ? AND 帐单状态代码 = 0"));
        // The left joins keep the bill's row even without a matching room or card. The list has 24
        // columns, the number run reads; change both together.
        prepareOrThrow(bill, u("SELECT b.开台时间, b.消费人数, b.启用收取税费, b.税率, b.房台费, b.小时费单价, b.节目费单价, b.服务费率, "
                               "b.最低消费单价, b.最低消费金额, b.打折人姓名, b.打折人代码, b.折扣率, r.启用小时计费, r.节目费, "
                               "r.启用最低消费, k.会员卡编号, k.启用免房台费, k.启用免节目费, k.启用免服务费, k.启用免最低消费, "
                               "k.启用允许打折, k.折扣率, (SELECT m.最低打折率 FROM T_高级经营权限人 m WHERE m.员工代码 = b.打折人代码) "
                               "FROM T_帐单库 b LEFT JOIN T_房台库 r ON r.房台代码 = b.房台代码 "
                               "LEFT JOIN T_会员卡信息 k ON k.会员卡编号 = b.会员卡编号 AND k.状态代码 = 0 WHERE b.帐单号 = ?"));
        prepareOrThrow(options, u("SELECT * FROM T_经营参数"));
        // Seven sums in a fixed order that run picks by index. With no GROUP BY one row always
        // comes back, holding nulls when no line matches.
        prepareOrThrow(lines, u("SELECT SUM(CASE WHEN 提赠方式代码 <> 1 THEN 金额 ELSE 0 END), "
                                "SUM(CASE WHEN 提赠方式代码 <> 1 THEN 数量 ELSE 0 END), "
                                "SUM(CASE WHEN 提赠方式代码 = 1 THEN 金额 ELSE 0 END), "
                                "SUM(CASE WHEN 提赠方式代码 <> 1 AND 启用计入最低消费 = 1 THEN 金额 ELSE 0 END), "
                                "SUM(CASE WHEN 提赠方式代码 <> 1 AND 启用收取服务费 = 1 THEN 金额 ELSE 0 END), "
                                "SUM(CASE WHEN 提赠方式代码 <> 1 AND 启用允许打折 = 1 THEN 金额 ELSE 0 END), "
                                "SUM(CASE WHEN 提赠方式代码 <> 1 AND COALESCE(并台原帐单号, '') <> '' THEN 金额 ELSE 0 END) "
                                "FROM T_消费明细库 WHERE 帐单号 = ? AND 取消单否 = 0 AND COALESCE(明细号, '') <> ''"));
        prepareOrThrow(write, u("UPDATE T_帐单库 SET 菜类消费数量 = ?, 菜类消费金额 = ?, 赠送金额 = ?, 小时费金额 = ?, 节目费金额 = ?, "
                                "最低消费金额 = ?, 服务费金额 = ?, 折扣金额 = ?, 合计金额 = ?, 税费金额 = ?, 应收金额 = ? "
                                "WHERE 帐单号 = ?"));
    }
    void run(QSqlDatabase &db, const QString &billNo)
    {
        runInTransaction(db, [&] {
            lock.bindValue(0, billNo);
            execOrThrow(lock);
            bill.bindValue(0, billNo);
            execOrThrow(bill);
            while (bill.next()) for (int c = 0; c < 24; ++c) bill.value(c);
            execOrThrow(options);
            while (options.next()) options.value(0);
            lines.bindValue(0, billNo);
            execOrThrow(lines);
            QVariantList sums;
            while (lines.next()) for (int c = 0; c < 7; ++c) sums << lines.value(c);
            // Quantity comes before amount here, the reverse of the sums' order, to match the
            // UPDATE. The remaining figures are constants: the replay measures the statements, not
            // the arithmetic between them.
            const QVariantList v{sums.value(1), Money::fromVariant(sums.value(0)).toString(), Money::fromVariant(sums.value(2)).toString(),
                                 u("180.00"), u("50.00"), u("680.00"), u("30.00"), u("10.00"), u("900.00"), u("44.50"),
                                 u("935.00"), billNo};
            for (int k = 0; k < v.size(); ++k) write.bindValue(k, v[k]);
            execOrThrow(write);
        });
    }
};

// The clock is checked before a call, so the last one may overrun; dividing by the real elapsed
// time accounts for that. Calls of 0.4 s give 4 in 1.6 s, or 2.5 per second.
template <typename F> double callsPerSecond(F fn)
{
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (t.nsecsElapsed() < qint64(kSeconds * 1e9)) {
        fn();
        ++n;
    }
    return n / (t.nsecsElapsed() / 1e9);
}

void runBench(const char *engine)
{
    registerAllProcedures();
    test::TestDatabase tdb(true);
    QSqlDatabase db = tdb.db();
    const QList<int> sizes{10, 100, 500};
    // All sizes are generated before any timing, so every bill is measured against the same full
    // tables.
    for (int lines : sizes) generate(db, lines);
    // Refreshes the planner's statistics after the bulk insert.
    QSqlQuery(db).exec(u("ANALYZE"));
    BareTotal bare(db);
    for (int lines : sizes) {
        const QString no = billNo(lines);
        const procs::AccountTotal total{.accountNo = no, .roomId = QString()};
        // An untimed first call checks that the bill is accepted, since the timed loop ignores the
        // outcome.
        if (!total.call(db).done()) throw DbError(u("usp_AccountTotal refused the bill"));
        const double withProc = callsPerSecond([&] { total.call(db); });
        const double withBare = callsPerSecond([&] { bare.run(db, no); });
        // The ratio is bare over procedure: 2000/s against 1000/s prints 2.00, meaning a procedure
        // call takes twice as long.
        printf("bill totals, bill of %3d lines, %-8s: usp_AccountTotal %7.0f/s, bare SQL %7.0f/s, ratio %.2f\n", lines,
               engine, withProc, withBare, withBare / withProc);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::onBothEngines(runBench);
    return 0;
}
