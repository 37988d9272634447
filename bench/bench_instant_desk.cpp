// The cashier's instant-pay desk with 300 debtors over 30,000 instant-pay
// lines on 100 tables (unpaid, paid, gift and cancelled lines): the debtor
// list with its amounts, and the whole refresh (list, totals, the first
// debtor's lines in the grid), against the bare grouped SQL reading the
// same debtors.
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "cashier/DataModule.h"
#include "cashier/FormInstantPay.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTreeWidget>
#include <cstdio>

using namespace ktv;
using namespace ktv::cashier;
using bench::median;

namespace {
// Loads a hall of open bills and measures the debtor list in three ways: the bare grouped SQL,
// loadInstantDebtors() alone, and a full refresh of the real form. generate() has to run first,
// and the data module is attached to the test connection before the form is built. The medians of
// the three series give the printed ratios, and the row counts are compared to show whether both
// sides list the same number of debtors.
constexpr int kDebtors = 300;
constexpr int kTables = 100;
constexpr int kLines = 30000;
constexpr int kRuns = 20;

QString u(const char *s) { return QString::fromUtf8(s); }

void prepareOrThrow(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
}
void execOrThrow(QSqlQuery &q)
{
    if (!q.exec()) throwSqlError(q.lastError(), q.lastQuery());
}

void generate(QSqlDatabase &db)
{
    QRandomGenerator rng(20240101);
    runInTransaction(db, [&] {
        QSqlQuery clerk(db), room(db), bill(db), line(db);
        prepareOrThrow(clerk, u("INSERT INTO T_点单员 (员工代码, 员工姓名, 启用状态, 启用大堂点菜, 当前落单金额, 累计点菜金额) "
                                "VALUES (?, ?, 1, 1, 0, 0)"));
        prepareOrThrow(room, u("INSERT INTO T_房台库 (房台代码, 房台名称, 启用即付款结算, 启用状态, 房台状态代码, 帐单号) "
                               "VALUES (?, ?, 1, 1, 3, ?)"));
        prepareOrThrow(bill, u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间) "
                               "VALUES (?, ?, ?, 0, 1, '2024-05-01 20:00:00')"));
        prepareOrThrow(line, u("INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 单位, "
                               "单价, 数量, 金额, 提赠方式代码, 点菜人姓名, 点菜人代码, 传菜人姓名, 传菜人代码, 落单时间, 出品状态, "
                               "取消单否, 付款状态, 启用计入最低消费) VALUES (?, '2024-05-01 21:00:00', ?, '1', ?, ?, '0101', '青岛啤酒', "
                               "'瓶', 15, ?, ?, ?, ?, ?, ?, ?, '21:00:00', ?, ?, ?, 1)"));
        for (int i = 1; i <= kDebtors; ++i) {
            clerk.bindValue(0, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            clerk.bindValue(1, QStringLiteral("员工%1").arg(i));
            execOrThrow(clerk);
        }
        for (int t = 1; t <= kTables; ++t) {
            const QString code = QStringLiteral("T%1").arg(t, 5, 10, QLatin1Char('0'));
            // The line loop builds room code and bill number again by the same formulas, so both
            // places must change together: table 1 is T00001 with bill B00000001.
            const QString no = QStringLiteral("B%1").arg(t, 8, 10, QLatin1Char('0'));
            room.bindValue(0, code);
            room.bindValue(1, QStringLiteral("大厅%1").arg(t));
            room.bindValue(2, no);
            execOrThrow(room);
            bill.bindValue(0, no);
            bill.bindValue(1, code);
            bill.bindValue(2, QStringLiteral("大厅%1").arg(t));
            execOrThrow(bill);
        }
        for (int i = 0; i < kLines; ++i) {
            // Lines go round the tables in turn, so each of the 100 tables gets exactly 300. The
            // debtor is drawn at random, about 100 lines for each.
            const int t = 1 + i % kTables;
            const int d = 1 + int(rng.bounded(kDebtors));
            const int count = 1 + int(rng.bounded(4));
            // One roll settles several fields at once: 0 to 4 is a gift, 60 to 96 paid, 97 to 99
            // cancelled. Gifts and cancelled lines are therefore unpaid; roll 98 gives a
            // cancelled, unpaid line marked 已出品.
            const int roll = int(rng.bounded(100));
            const QString debtor = QStringLiteral("%1").arg(d, 6, 10, QLatin1Char('0'));
            // Fourteen values in the order of the question marks. The amount uses the unit price
            // of 15 that is fixed in the SQL, so the two must stay equal.
            const QVariantList v{QStringLiteral("B%1").arg(t, 8, 10, QLatin1Char('0')), i + 1,
                                 QStringLiteral("T%1").arg(t, 5, 10, QLatin1Char('0')), QStringLiteral("大厅%1").arg(t), count,
                                 15 * count, roll < 5 ? 1 : 0, QStringLiteral("员工%1").arg(d), debtor, QString(), QString(),
                                 roll % 3 == 0 ? u("待出品") : u("已出品"), roll >= 97 ? 1 : 0,
                                 roll >= 60 && roll < 97 ? u("已付款") : u("未付款")};
            for (int k = 0; k < v.size(); ++k) line.bindValue(k, v[k]);
            execOrThrow(line);
        }
    });
    QSqlQuery(db).exec(u("ANALYZE"));
}

// The debtors and their amounts read with nothing done to them.
double bareSql(const QSqlDatabase &db, int *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The CASE has no ELSE, so gifts and cancelled lines add nothing to the sum, yet their debtor
    // still forms a group and is counted.
    prepareOrThrow(q, u("SELECT 点菜人姓名, 点菜人代码, SUM(CASE WHEN 提赠方式代码 <> 1 AND 取消单否 = 0 THEN 金额 END) "
                        "FROM V_即付款消费明细 WHERE 付款状态 = '未付款' GROUP BY 点菜人姓名, 点菜人代码"));
    execOrThrow(q);
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < 3; ++c) q.value(c);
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

    // Declared before the desk, so it is destroyed after it.
    TDMod dm;
    dm.attachConnection(tdb.connectionName());
    dm.UserID = u("000001");
    dm.UserName = u("张明");
    TfrmInstantPay desk(nullptr);

    QVector<double> bare, list, refresh;
    int rows = 0, listed = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The three are measured in turn within each run, so a slow spell of the machine does not
        // fall on one series alone.
        bare << bareSql(db, &rows);
        QElapsedTimer t;
        t.start();
        listed = int(loadInstantDebtors(db, 0).size());
        list << t.nsecsElapsed() / 1e6;
        t.restart();
        desk.ToolBtnRefreshClick();
        refresh << t.nsecsElapsed() / 1e6;
    }
    // Compares the counts of the last run. A difference is only reported on stderr; the timings
    // are still printed.
    if (listed != rows || desk.ListView->topLevelItemCount() != rows)
        fprintf(stderr, "the desk lists %d debtors, the bare SQL %d\n", desk.ListView->topLevelItemCount(), rows);
    const double b = median(bare), l = median(list), r = median(refresh);
    printf("instant-pay desk, %d debtors over %d lines, %-8s: generated in %.0f ms\n", rows, kLines, engine, genMs);
    printf("  bare grouped SQL %6.2f ms, debtor list %6.2f ms (ratio %.2f), whole refresh %6.2f ms (ratio %.2f: list, "
           "totals, the first debtor's lines)\n",
           b, l, l / b, r, r / b);
}
} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, which chooses its platform plugin then. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAllProcedures();
    bench::onBothEngines(runBench);
    return 0;
}
