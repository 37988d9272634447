// Settlements by 8 concurrent stations, each on bills of its own: a member
// card row and a cash row written, the card debited and the bill closed
// through usp_CommitAccountUnit in one transaction (procs::saveSettlement),
// settlements per second against the bare SQL of the same transaction.
// SQLite, and PostgreSQL when KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "database/Schema.h"
#include "database/procs/Payments.h"
#include "platform/Clock.h"
#include "platform/ConnectionSettings.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "tests/support/TestDb.h"
#include <QSqlQuery>
#include <cstdio>

using namespace ktv;

namespace {
constexpr int kStations = 8;
// A bill can be settled once, since closing moves it out of state 0, so this is also the number of
// settlements per station. Each mode gets 8 x 40 = 320 bills.
constexpr int kBillsPerStation = 40;

QString u(const char *s) { return QString::fromUtf8(s); }
// Bill, room and card of a station; mode 'K' settles through the procedures, 'R' bare.
QString billNo(QChar mode, int station, int i) { return QStringLiteral("%1%2%3").arg(mode).arg(station, 2, 10, QLatin1Char('0')).arg(i, 12, 10, QLatin1Char('0')); }
// Mode 'K', station 3, index 7 gives room "K03007" and, through billNo, bill "K03000000000007".
// The leading letter keeps the two modes on separate rows.
QString roomCode(QChar mode, int station, int i)
{
    return QStringLiteral("%1%2%3").arg(mode).arg(station, 2, 10, QLatin1Char('0')).arg(i, 3, 10, QLatin1Char('0'));
}
// One card serves all bills of a station in a mode, as "K00003" for station 3, so stations do not
// wait for each other's card rows.
QString cardNo(QChar mode, int station) { return QStringLiteral("%1%2").arg(mode).arg(station, 5, 10, QLatin1Char('0')); }

// Forward-only has to be set before the query runs and spares the driver from caching rows. High
// precision delivers numeric columns as text, so amounts do not pass through a double.
void prepareOrThrow(QSqlQuery &q, const QString &sql)
{
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
}
// Binds by position, so the values must follow the order of the question marks. For a select it
// also steps through the rows and reads the first column, so the measured time includes fetching
// and not just execution.
void run(QSqlQuery &q, const QVariantList &values)
{
    for (int k = 0; k < values.size(); ++k) q.bindValue(k, values[k]);
    if (!q.exec()) throwSqlError(q.lastError(), q.lastQuery());
    while (q.isSelect() && q.next()) q.value(0);
}

// Open bills of 268.00 (six placed lines and a room fee of 52.00) with one
// pending line and a collection of 50.00 taken earlier, each on a room of
// its own; a card per station. The bills are printed afterwards.
void generate(QSqlDatabase &db, QChar mode)
{
    // One transaction for all the rows avoids a commit per insert and leaves no half-built data
    // set if a statement throws.
    runInTransaction(db, [&] {
        QSqlQuery room(db), bill(db), line(db), pay(db);
        prepareOrThrow(room, u("INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 房台类型代码, 启用状态, 房台状态代码, 帐单号) "
                               "VALUES (?, ?, '02', '03', 1, 7, ?)"));
        // The due amount is six lines of 36 plus the room fee, 216 + 52 = 268. The print count
        // starts at 1.
        prepareOrThrow(bill, u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 消费人数, 应收金额, "
                               "帐单打印次数, 折扣金额, 房台费) VALUES (?, ?, ?, 0, 0, '2026-03-14 20:00:00', 4, 268, 1, 0, 52)"));
        prepareOrThrow(line, u("INSERT INTO T_消费明细库 (帐单号, 落单序号, 明细号, 房台代码, 菜品代码, 菜品名称, 单价, 数量, 金额, "
                               "提赠方式代码, 取消单否, 出品状态) VALUES (?, ?, ?, ?, '0101', '青岛啤酒', 36, 1, 36, 0, 0, ?)"));
        // These 50 leave 268 - 50 = 218 to collect, which both modes settle as 100 by card and 118
        // in cash.
        prepareOrThrow(pay, u("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, 应收金额, 备注) "
                              "VALUES (?, '现金', '人民币', 1, '000001', '张明', 50, 50, '')"));
        // Each mode uses 8 x 40 x 7 = 2,240 order numbers, so the 'K' numbers end at 2240, far
        // below the start of the 'R' numbers.
        int order = mode == QLatin1Char('K') ? 1 : 500000;
        for (int s = 0; s < kStations; ++s) {
            // Forty settlements of 100 take 4,000 from the card, so the balance of 1,000,000
            // cannot run out during a run.
            execSql(db, u("INSERT INTO T_会员卡信息 (会员卡编号, 类别代码, 类别名称, 余额, 累计消费金额, 状态代码) "
                          "VALUES (:c, '01', '金卡', 1000000, 0, 0)"),
                    {{u("c"), cardNo(mode, s)}});
            for (int i = 0; i < kBillsPerStation; ++i) {
                const QString b = billNo(mode, s, i), r = roomCode(mode, s, i);
                run(room, {r, r, b});
                run(bill, {b, r, r});
                // The seventh line (k = 6) gets neither a detail number nor a state. That makes it
                // the pending line, which the sums leave out and the settlement deletes.
                for (int k = 0; k < 7; ++k) run(line, {b, order++, k < 6 ? u("1") : QString(), r, k < 6 ? u("已出品") : QString()});
                run(pay, {b});
            }
        }
    });
}

// The statements the settlement runs, prepared once and run bare.
struct BareSettlement {
    QSqlQuery claim, bill, paid, options, cardLock, card, cardWrite, insert, cashier, lock, billRow, lines, close, pending,
        roomFree, log, totalBill, lineSums, totalWrite, digestBill, digestLines;
    // Every query is bound to db here and prepared once, before the station loop starts, so a bare
    // settlement costs only binding, execution and fetching.
    explicit BareSettlement(const QSqlDatabase &db)
        : claim(db), bill(db), paid(db), options(db), cardLock(db), card(db), cardWrite(db), insert(db), cashier(db), lock(db),
          billRow(db), lines(db), close(db), pending(db), roomFree(db), log(db), totalBill(db), lineSums(db), totalWrite(db),
          digestBill(db), digestLines(db)
    {
        // The bill's total and the digest of what its print showed.
        prepareOrThrow(totalBill, u("SELECT b.开台时间, b.消费人数, b.启用收取税费, b.税率, b.房台费, b.小时费单价, b.节目费单价, b.服务费率, "
                                    "b.最低消费单价, b.最低消费金额, b.打折人姓名, b.打折人代码, b.折扣率, r.启用小时计费, r.节目费, "
                                    "r.启用最低消费, k.会员卡编号 FROM T_帐单库 b LEFT JOIN T_房台库 r ON r.房台代码 = b.房台代码 "
                                    "LEFT JOIN T_会员卡信息 k ON k.会员卡编号 = b.会员卡编号 AND k.状态代码 = 0 WHERE b.帐单号 = ?"));
        // One pass yields all the sums. Cancelled lines and lines without a detail number are left
        // out, and type 1 lines are summed apart from the rest. A generated bill gives 216 and a
        // quantity of 6.
        prepareOrThrow(lineSums, u("SELECT SUM(CASE WHEN 提赠方式代码 <> 1 THEN 金额 ELSE 0 END), SUM(CASE WHEN 提赠方式代码 <> 1 "
                                   "THEN 数量 ELSE 0 END), SUM(CASE WHEN 提赠方式代码 = 1 THEN 金额 ELSE 0 END), SUM(CASE WHEN "
                                   "启用计入最低消费 = 1 THEN 金额 ELSE 0 END), SUM(CASE WHEN 启用收取服务费 = 1 THEN 金额 ELSE 0 END), "
                                   "SUM(CASE WHEN 启用允许打折 = 1 THEN 金额 ELSE 0 END) FROM T_消费明细库 WHERE 帐单号 = ? "
                                   "AND 取消单否 = 0 AND COALESCE(明细号, '') <> ''"));
        // The results are written as literals because all generated bills are alike: 216 for the
        // lines plus 52 for the room is 268. A change to the amounts in generate() has to be
        // carried over here.
        prepareOrThrow(totalWrite, u("UPDATE T_帐单库 SET 菜类消费数量 = 6, 菜类消费金额 = '216.00', 赠送金额 = 0, 小时费金额 = 0, "
                                     "节目费金额 = 0, 最低消费金额 = 0, 服务费金额 = 0, 折扣金额 = 0, 合计金额 = '268.00', 税费金额 = 0, "
                                     "应收金额 = '268.00' WHERE 帐单号 = ?"));
        // Only the reads behind the digest are reproduced; no digest is computed from the rows.
        prepareOrThrow(digestBill, u("SELECT 菜类消费数量, 应收金额, 合计金额, 菜类消费金额, 赠送金额, 折扣金额, 服务费金额, 最低消费金额, "
                                     "税费金额, 房台费, 小时费金额, 节目费金额, 打印内容摘要 FROM T_帐单库 WHERE 帐单号 = ?"));
        prepareOrThrow(digestLines, u("SELECT ID, 数量, 金额, 提赠方式代码, 提赠人代码, 取消单否 FROM T_消费明细库 WHERE 帐单号 = ? "
                                      "AND COALESCE(明细号, '') <> '' ORDER BY ID"));
        // Assigning the state to itself changes no data but makes the transaction take its write
        // lock on the bill, and the condition matches only a bill that is still open.
        prepareOrThrow(claim, u("UPDATE T_帐单库 SET 帐单状态代码 = 帐单状态代码 WHERE 帐单号 = ? AND 帐单状态代码 = 0"));
        prepareOrThrow(bill, u("SELECT 应收金额, 帐单打印次数, 收入类别 FROM T_帐单库 WHERE 帐单号 = ?"));
        prepareOrThrow(paid, u("SELECT ID, 付款方式名称, 币种, 付款金额, 汇率 FROM T_帐单付款方式明细 WHERE 帐单号 = ?"));
        prepareOrThrow(options, u("SELECT * FROM T_经营参数"));
        // The same kind of lock for the card. It must come before the balance is read, because the
        // new balance is computed in the program and a concurrent change in between would be
        // overwritten.
        prepareOrThrow(cardLock, u("UPDATE T_会员卡信息 SET 余额 = 余额 WHERE 会员卡编号 = ? AND 状态代码 = 0"));
        prepareOrThrow(card, u("SELECT 余额, 累计消费金额 FROM T_会员卡信息 WHERE 会员卡编号 = ?"));
        prepareOrThrow(cardWrite, u("UPDATE T_会员卡信息 SET 余额 = ?, 累计消费金额 = ? WHERE 会员卡编号 = ? AND 状态代码 = 0"));
        // Both new payment rows record 218.00 as due, the 268 of the bill less the 50 collected
        // earlier.
        prepareOrThrow(insert, u("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, "
                                 "应收金额, 备注) VALUES (?, ?, '人民币', '1.0000', '000002', '李红', ?, '218.00', ?)"));
        prepareOrThrow(cashier, u("UPDATE T_帐单库 SET 收银员姓名 = '李红', 收银员代码 = '000002' WHERE 帐单号 = ?"));
        // The same text as claim, run a second time once the payment rows are written.
        prepareOrThrow(lock, u("UPDATE T_帐单库 SET 帐单状态代码 = 帐单状态代码 WHERE 帐单号 = ? AND 帐单状态代码 = 0"));
        prepareOrThrow(billRow, u("SELECT 收入类别, 帐单打印次数, 房台名称, 备注, 折扣金额, 打折人代码 FROM T_帐单库 WHERE 帐单号 = ?"));
        prepareOrThrow(lines, u("SELECT 付款方式名称, 付款金额, 汇率, 备注 FROM T_帐单付款方式明细 WHERE 帐单号 = ? ORDER BY ID"));
        // The received amount is 50 + 100 + 118 = 268, the earlier collection included.
        prepareOrThrow(close, u("UPDATE T_帐单库 SET 帐单状态代码 = 1, 结算时间 = ?, 实收金额 = '268.00', 付款方式 = '现金+会员卡', "
                                "备注 = '' WHERE 帐单号 = ?"));
        // Removes lines with neither a detail number nor a state; COALESCE treats null and empty
        // alike. Of the seven generated lines only the last one goes.
        prepareOrThrow(pending, u("DELETE FROM T_消费明细库 WHERE 帐单号 = ? AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = ''"));
        // Finds the room through its bill number and sets the same state 8 that runBench stores in
        // the parameters for rooms after settlement.
        prepareOrThrow(roomFree, u("UPDATE T_房台库 SET 房台状态代码 = 8, 已收取最低消费 = 0 WHERE 帐单号 = ?"));
        prepareOrThrow(log, u("INSERT INTO S_系统操作日志 (操作时间, 员工姓名, 员工代码, 操作类型, 操作描述) VALUES (?, '李红', '000002', '结帐', ?)"));
    }
    // Runs the whole settlement in one transaction, in this order: lock and total the bill, lock
    // and debit the card, write the payment rows, close the bill, clear the pending line, free the
    // room and log. A failing statement throws out of the lambda.
    void settle(QSqlDatabase &db, const QString &b, const QString &c)
    {
        runInTransaction(db, [&] {
            run(claim, {b});
            run(bill, {b});
            run(totalBill, {b});
            run(options, {});
            run(lineSums, {b});
            run(totalWrite, {b});
            run(digestBill, {b});
            run(digestLines, {b});
            run(paid, {b});
            run(options, {});
            run(cardLock, {c});
            // Executed directly and not through run(), because the two amounts are needed
            // afterwards while run() discards what it reads.
            card.bindValue(0, c);
            if (!card.exec()) throwSqlError(card.lastError());
            Money balance, total;
            while (card.next()) {
                balance = Money::fromVariant(card.value(0));
                total = Money::fromVariant(card.value(1));
            }
            const Money value = Money::fromYuan(100);
            // The first settlement of a station turns a balance of 1000000 into 999900 and a
            // consumed total of 0 into 100. Absolute values are written, so this relies on the
            // card lock taken above.
            run(cardWrite, {(balance - value).toVariant(), (total + value).toVariant(), c});
            run(insert, {b, u("会员卡"), value.toVariant(), c});
            run(insert, {b, u("现金"), u("118.00"), QString()});
            run(cashier, {b});
            run(lock, {b});
            run(billRow, {b});
            run(paid, {b});
            run(lines, {b});
            // One stamp for the closing time and the log line.
            const QString now = Clock::nowStamp();
            run(close, {now, b});
            run(pending, {b});
            run(options, {});
            run(roomFree, {b});
            run(log, {now, b});
        });
    }
};

// Body of one station process. A connection that cannot be opened ends it with code 3.
int child(const QString &mode, int station)
{
    registerAllProcedures();
    QSqlDatabase db = ConnectionSettings::read().addConnection(QStringLiteral("station"));
    if (!db.open()) return 3;
    prepareConnection(db);
    const QChar m = mode == QLatin1String("ktv") ? QLatin1Char('K') : QLatin1Char('R');
    // Built in both modes, before the loop, so the preparation is not part of any settlement.
    BareSettlement bare(db);
    return bench::stationLoop([&](int i) {
        // The loop index selects the bill directly and must stay below kBillsPerStation, as only
        // that many bills were generated per station.
        const QString b = billNo(m, station, i), c = cardNo(m, station);
        // The bare path reports failure by exception, so reaching the return means that all its
        // statements ran.
        if (m != QLatin1Char('K')) {
            bare.settle(db, b, c);
            return true;
        }
        procs::PaymentLine card;
        card.payType = u("会员卡");
        card.cardNo = c;
        card.amount = Money::fromYuan(100);
        procs::PaymentLine cash;
        // Only the amount is set; the payment type stays at the default of PaymentLine. With the
        // card's 100 this covers the 218 still due.
        cash.amount = Money::fromYuan(118);
        const Outcome o = procs::saveSettlement(db, b, {card, cash}, u("李红"), u("000002"));
        if (!o.done()) fprintf(stderr, "%s\n", qPrintable(o.reason));
        return o.done();
    });
}

double settlementsPerSecond(const QString &mode)
{
    QList<QStringList> children;
    for (int s = 0; s < kStations; ++s) children << QStringList{mode, QString::number(s)};
    return bench::runSaturated(children, kBillsPerStation).perSecond();
}

void runBench(const char *engine)
{
    // Needed in this process too, not just in the stations, because the bills are printed from
    // here.
    registerAllProcedures();
    test::TestDatabase tdb(true);
    QSqlDatabase db = tdb.db();
    // Rooms go to state 8 after settlement, as the bare statement has it, and the limit on the
    // difference between due and received amounts is switched off.
    execSql(db, u("UPDATE T_经营参数 SET 结帐后房台状态 = 8, 启用应收与实收差额限制 = 0"));
    // Both sets are created before either run, so the two modes work on tables that already hold
    // the same generated rows.
    generate(db, QLatin1Char('K'));
    generate(db, QLatin1Char('R'));
    for (int s = 0; s < kStations; ++s)
        for (int i = 0; i < kBillsPerStation; ++i) {
            // Only the 'K' bills are printed, since the 'R' bills are not passed to
            // saveSettlement. A refusal is reported but does not stop the benchmark.
            const Outcome printed = procs::totalBillForPrint(db, billNo(QLatin1Char('K'), s, i));
            if (!printed.done()) fprintf(stderr, "%s\n", qPrintable(printed.reason));
        }
    QSqlQuery(db).exec(u("ANALYZE"));
    tdb.applyEnvironment();
    const double bare = settlementsPerSecond(u("bare"));
    const double ktv = settlementsPerSecond(u("ktv"));
    // Counts the closed bills of both modes together: 640 when every generated bill was settled.
    const int settled = scalar(db, u("SELECT COUNT(*) FROM T_帐单库 WHERE 帐单状态代码 = 1")).toInt();
    // The ratio is bare speed over procedure speed, so 1.50 means the procedures reach two thirds
    // of the bare rate.
    printf("settlement, %d stations x %d bills, %-8s: saveSettlement %7.0f/s, bare SQL %7.0f/s, ratio %.2f (%d settled)\n",
           kStations, kBillsPerStation, engine, ktv, bare, bare / ktv, settled);
}
} // namespace

// A child gets two arguments, mode and station; any other count ends it with code 2.
int main(int argc, char **argv)
{
    return bench::stationBenchMain(
        argc, argv, [](const QStringList &a) { return a.size() == 2 ? child(a[0], a[1].toInt()) : 2; }, runBench);
}
