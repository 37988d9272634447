// The day close of a day of 2,000 bills with their lines and payments, on a
// year of history and on an empty one: the 14 steps of usp_Halvik (without
// the wizard's waits) against the bare SQL of the same statements, each step
// one transaction, the statistics refreshed alike.
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
// KTV_BENCH_HISTORY_DAYS sets the days of history (default 365).
#include "bench/BenchStations.h"
#include "database/Schema.h"
#include "database/procs/DayCloseProcs.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "tests/dayinit/DayFixture.h"
#include "tests/support/TestDb.h"
#include <QElapsedTimer>
#include <QSqlRecord>
#include <cstdio>

using namespace ktv;
using test::u8;

namespace {
// The bills take numbers 1 to 2000 after the date prefix, well below the 9000001 and up of the
// open bills.
constexpr int kBills = 2000;
constexpr int kRounds = 3;
const QString kDay = QStringLiteral("2026-03-14");

void exec(const QSqlDatabase &db, const QString &sql, const QVariantMap &p = {}) { execSql(db, sql, p); }

// The day: 80% private-room bills, 20% instant-pay bills, one in twenty
// void, three lines each, one or two payments; an open instant-pay bill on
// every instant-pay table; the day's operation log, moves and hostess rows.
void writeDay(const QSqlDatabase &db, const QString &day)
{
    // runInTransaction() gets a handle that is not const. The copy still refers to the same
    // connection.
    QSqlDatabase d = db;
    // Six characters, such as 260314, followed by a seven-digit number. writeHistory() relies on
    // this length when it cuts the prefix off with substr(帐单号, 7).
    const QString prefix = QDate::fromString(day, u8("yyyy-MM-dd")).toString(u8("yyMMdd"));
    const QStringList types = {u8("现金"), u8("现金"), u8("信用卡"), u8("会员卡"), u8("签单"), u8("记帐"), u8("公司数")};
    runInTransaction(d, [&] {
        test::DayWriter w(db, day);
        for (int i = 0; i < kBills; ++i) {
            // Every fifth bill is instant pay on rooms 000001 to 000012, the others fall on 000013
            // to 000040. Void bills (i % 20 == 7) are never multiples of five, so all 100 of them
            // are private-room bills.
            const bool instant = i % 5 == 0;
            const QString room = instant ? QStringLiteral("%1").arg(1 + i % 12, 6, 10, QLatin1Char('0'))
                                         : QStringLiteral("%1").arg(13 + i % 28, 6, 10, QLatin1Char('0'));
            const QString no = prefix + QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            // Spreads the amounts between 30.00 and 929.99 without random numbers, so every round
            // has the same day. For i = 1 it is 3000 + 3733 = 6733 cents, or 67.33, with lines of
            // 22.44 that add up to 67.32 because the third is rounded down.
            const int cents = 3000 + (i * 3733) % 90000;
            const QString due = Money::fromCents(cents).toString(), third = Money::fromCents(cents / 3).toString();
            w.bill({no, room, room, i % 20 == 7 ? 2 : 1, instant ? 1 : 0, 2 + i % 6, due, u8("0"), u8("0"), due});
            for (int k = 0; k < 3; ++k) w.line(no, room, third, u8("1"), instant ? u8("已付款") : QString());
            if (i % 20 == 7) continue;
            // The second payment is the remainder, so the two always add up to the amount due: i =
            // 4 gives 179.32, paid as 89.66 in cash and 89.66 as 签单. Void bills were skipped above
            // and have no payment.
            if (i % 4 == 0) {
                w.pay(no, u8("现金"), Money::fromCents(cents / 2).toString());
                w.pay(no, types[i % types.size()], Money::fromCents(cents - cents / 2).toString());
            } else {
                w.pay(no, types[i % types.size()], due);
            }
        }
        for (int t = 1; t <= 12; ++t) {
            const QString room = QStringLiteral("%1").arg(t, 6, 10, QLatin1Char('0'));
            const QString no = prefix + QStringLiteral("%1").arg(9000000 + t, 7, 10, QLatin1Char('0'));
            // State 0 and income type 1 make these the only 12 bills that step 1 of the bare close
            // settles. Numbers from 9000001 keep them clear of the ordinary bills of the day.
            w.bill({no, room, room, 0, 1, 2, u8("0")});
            w.line(no, room, u8("30"), u8("1"), u8("已付款"));
            w.pay(no, u8("现金"), u8("30"));
            exec(db, u8("UPDATE T_房台库 SET 帐单号 = :b, 房台状态代码 = 3 WHERE 房台代码 = :r"), {{u8("b"), no}, {u8("r"), room}});
        }
        for (int i = 0; i < 3000; ++i)
            exec(db, u8("INSERT INTO S_系统操作日志 (员工代码, 员工姓名, 操作时间, 操作类型, 操作描述) VALUES "
                        "('000001', '张明', :t, '点单', '房台：201')"),
                 {{u8("t"), day + u8(" 21:00:00")}});
        for (int i = 0; i < 20; ++i) {
            exec(db, u8("INSERT INTO T_转并台日志 (日期, 操作类型, 源房台代码, 源房台名称, 目标房台名称, 操作员姓名) VALUES "
                        "(:t, '转台', '000013', '201', '202', '张明')"),
                 {{u8("t"), day + u8(" 22:00:00")}});
            exec(db, u8("INSERT INTO T_公关业务明细 (日期, 房台名称, 公关员姓名, 公关员代码, 帐单号, 业务描述) VALUES "
                        "(:t, '201', '林小燕', '000012', '', '陪同')"),
                 {{u8("t"), day + u8(" 22:00:00")}});
        }
        exec(db, u8("UPDATE T_经营参数 SET 当前营业日期 = :d"), {{u8("d"), day}});
        // Above every number written here, the highest being 9000012, and below the 9500001 and up
        // that the bare close gives its own new bills.
        exec(db, u8("UPDATE T_最大帐单号 SET 帐单序号 = 9100000"));
    });
}

// The columns of `live` that its history table also has (the history keeps
// no live-only column), less `except`.
QStringList columnsOf(const QSqlDatabase &db, const QString &live, const QString &history, const QStringList &except)
{
    // PostgreSQL folds unquoted names to lower case, so the catalogue holds T_ and S_ tables with
    // a small first letter. SQLite ignores the case.
    const QSqlRecord r = db.record(live.toLower());
    const QSqlRecord h = db.record(history.toLower());
    QStringList cols;
    for (int i = 0; i < r.count(); ++i)
        if (!except.contains(r.fieldName(i), Qt::CaseInsensitive) && h.contains(r.fieldName(i))) cols << r.fieldName(i);
    return cols;
}

// A year of history: the day written once, then copied into the history
// tables under each earlier date with keys of their own.
void writeHistory(QSqlDatabase &db, int days)
{
    // The date only has to be a valid one, since the copies replace the bill prefix and 查询日期.
    // Times inside the rows, such as that of the log, stay those of this date.
    writeDay(db, u8("2025-01-01"));
    // The copying statements supply the keys and 查询日期 themselves, so these lists must not contain
    // them. A live table that shares 查询日期 with its history has to exclude it here, or the INSERT
    // would name the column twice.
    const QStringList billCols = columnsOf(db, u8("T_帐单库"), u8("T_历史帐单库"), {u8("帐单号"), u8("查询日期")});
    const QStringList lineCols = columnsOf(db, u8("T_消费明细库"), u8("T_历史消费明细库"), {u8("ID"), u8("帐单号")});
    const QStringList payCols = columnsOf(db, u8("T_帐单付款方式明细"), u8("T_历史帐单付款方式明细"), {u8("ID"), u8("帐单号")});
    const QStringList logCols = columnsOf(db, u8("S_系统操作日志"), u8("S_历史系统操作日志"), {u8("ID")});
    for (int k = 1; k <= days; ++k) {
        const QDate date = QDate::fromString(kDay, u8("yyyy-MM-dd")).addDays(-k);
        // Each day shifts the IDs by its own 100,000,000, so ID 5 becomes 200000005 two days back.
        // Live IDs must stay below that step to remain unique. The product needs 64 bits, as day
        // 365 reaches 36,500,000,000.
        const QVariantMap p{{u8("p"), date.toString(u8("yyMMdd"))}, {u8("d"), date.toString(u8("yyyy-MM-dd"))},
                            {u8("o"), qint64(k) * 100000000}};
        runInTransaction(db, [&] {
            // Bill 2501010000001 becomes 2603130000001 for k = 1. The lines and payments change
            // their bill number in the same way and so still join to their bill. Both %1 take the
            // same column list, which keeps the inserted and selected columns in step.
            exec(db, u8("INSERT INTO T_历史帐单库 (帐单号, %1, 查询日期) SELECT :p || substr(帐单号, 7), %1, :d FROM T_帐单库")
                         .arg(billCols.join(u8(", "))), p);
            exec(db, u8("INSERT INTO T_历史消费明细库 (ID, 帐单号, %1, 查询日期) SELECT ID + :o, :p || substr(帐单号, 7), %1, :d "
                        "FROM T_消费明细库").arg(lineCols.join(u8(", "))), p);
            exec(db, u8("INSERT INTO T_历史帐单付款方式明细 (ID, 帐单号, %1, 查询日期) SELECT ID + :o, :p || substr(帐单号, 7), %1, :d "
                        "FROM T_帐单付款方式明细").arg(payCols.join(u8(", "))), p);
            exec(db, u8("INSERT INTO S_历史系统操作日志 (ID, %1, 查询日期) SELECT ID + :o, %1, :d FROM S_系统操作日志")
                         .arg(logCols.join(u8(", "))), p);
        });
    }
    // Only the copies are wanted. The template rows leave the live tables, and the rooms it marked
    // are put back by resetDay().
    for (const char *t : {"T_帐单库", "T_消费明细库", "T_帐单付款方式明细", "S_系统操作日志", "T_转并台日志", "T_公关业务明细"})
        exec(db, u8("DELETE FROM ") + u8(t));
    for (const char *t : {"T_历史帐单库", "T_历史消费明细库", "T_历史帐单付款方式明细", "S_历史系统操作日志"})
        exec(db, u8("ANALYZE ") + u8(t));
}

// Back to the open day: the close's history of the day removed, the live
// tables written again, the rooms and the run record as before.
void resetDay(QSqlDatabase &db)
{
    // Deleting by kDay leaves the generated earlier history in place and also removes the summary
    // rows inserted by the bare close. The live tables are emptied whole, which takes the bills
    // opened for the next day with them.
    runInTransaction(db, [&] {
        for (const char *t : {"T_历史帐单库", "T_历史消费明细库", "T_历史帐单付款方式明细", "S_历史系统操作日志", "T_历史转并台日志",
                              "T_历史公关业务明细", "T_历史日营业汇总统计表"})
            exec(db, u8("DELETE FROM %1 WHERE 查询日期 = :d").arg(u8(t)), {{u8("d"), kDay}});
        for (const char *t : {"T_帐单库", "T_消费明细库", "T_帐单付款方式明细", "S_系统操作日志", "T_转并台日志", "T_公关业务明细",
                              "S_日结状态"})
            exec(db, u8("DELETE FROM ") + u8(t));
        exec(db, u8("UPDATE T_房台库 SET 帐单号 = '', 房台状态代码 = 0"));
    });
    // Outside the block above because writeDay() opens a transaction of its own. It also sets the
    // business date and the bill counter back, which both closes need to start from the same
    // state.
    writeDay(db, kDay);
}

// Runs the steps in order, one call each, and returns the total in milliseconds. A failed step is
// reported on stderr and the loop goes on, so the time is meaningful only when nothing was
// reported. Setting KTV_BENCH_STEPS prints the time of each step.
double closeWithProcedure(const QSqlDatabase &db)
{
    QElapsedTimer t;
    t.start();
    for (int step = 0; step < procs::kDayCloseSteps; ++step) {
        QElapsedTimer st; st.start();
        const Outcome o = procs::Halvik{.doAction = step, .station = u8("BENCH")}.call(db);
        if (!o.done()) fprintf(stderr, "step %d failed: %s\n", step, qPrintable(o.reason));
        if (qEnvironmentVariableIsSet("KTV_BENCH_STEPS")) fprintf(stderr, "proc step %d %.1f\n", step, st.nsecsElapsed() / 1e6);
    }
    return t.nsecsElapsed() / 1e6;
}

// The same statements with nothing around them: no run record, no checks,
// no operation log, no per-row work.
double closeWithBareSql(QSqlDatabase &db)
{
    // The day after kDay. The 260315 prefix of the new bills, their opening time and the fixed
    // clock in runBench() are written out too, so a change of kDay has to reach all of them.
    const QString next = u8("2026-03-15");
    const QVariantMap day{{u8("d"), kDay}};
    // The procedure's own moving statements, run as they are.
    const auto move = [&](int step) {
        // Only statements that mention :d get the date, the others run with no bound values. The
        // test looks for the bare text, so another parameter whose name starts with d would match
        // as well.
        for (const QString &sql : procs::dayCloseMoveStatements(db, step))
            exec(db, sql, sql.contains(u8(":d")) ? day : QVariantMap{});
        // Runs inside the step's transaction, so its cost counts towards the bare time too.
        procs::refreshStatistics(db, procs::tablesMovedBy(step));
    };
    // The position in the list is the step number, from 0 to 13, so the order has to follow the
    // procedure's steps. The lambdas hold references to locals of this function and must not
    // outlive it.
    const QList<std::function<void()>> steps = {
        [&] {
            procs::refreshStatistics(db, procs::tablesSummarisedBy(0));
            const QString join = u8("FROM T_帐单库 b LEFT JOIN T_房台库 r ON r.房台代码 = b.房台代码 "
                                    "LEFT JOIN T_房台区域 a ON a.房台区域代码 = r.房台区域代码 ");
            // The outer COUNT makes the database do the grouping while a single value comes back.
            // Void bills (state 2) are left out of both summaries.
            scalar(db, u8("SELECT COUNT(*) FROM (SELECT COALESCE(a.房台区域描述, ''), SUM(b.消费人数), SUM(b.应收金额) %1"
                          "WHERE b.帐单状态代码 <> 2 GROUP BY COALESCE(a.房台区域描述, '')) g").arg(join));
            scalar(db, u8("SELECT COUNT(*) FROM (SELECT COALESCE(a.房台区域描述, ''), p.付款方式名称, SUM(p.付款金额) "
                          "FROM T_帐单付款方式明细 p JOIN T_帐单库 b ON b.帐单号 = p.帐单号 LEFT JOIN T_房台库 r ON r.房台代码 = b.房台代码 "
                          "LEFT JOIN T_房台区域 a ON a.房台区域代码 = r.房台区域代码 WHERE b.帐单状态代码 <> 2 "
                          "GROUP BY COALESCE(a.房台区域描述, ''), p.付款方式名称) g"));
            // A fixed number of inserts, not fed from the sums above. They carry kDay, by which
            // resetDay() removes them.
            for (int i = 0; i < 4; ++i)
                exec(db, u8("INSERT INTO T_历史日营业汇总统计表 (查询日期, 房台区域描述) VALUES (:d, 'x')"), day);
        },
        [&] {
            // Matches the 12 open bills of writeDay(), each with one payment of 30, so each is
            // settled with 30 received.
            exec(db, u8("UPDATE T_帐单库 SET 实收金额 = (SELECT SUM(p.付款金额) FROM T_帐单付款方式明细 p WHERE p.帐单号 = T_帐单库.帐单号), "
                        "帐单状态代码 = 1 WHERE 帐单状态代码 = 0 AND 收入类别 = 1"));
        },
        [&] { move(2); },
        [&] { move(3); },
        [&] { move(4); },
        [&] { move(5); },
        [&] { move(6); },
        [&] { move(7); },
        [&] {
            // Opens a new bill for the next day on each of the 12 instant-pay tables and points
            // the room at it. Numbers such as 2603159500001 cannot meet those of the closed day,
            // whose prefix differs.
            for (int t = 1; t <= 12; ++t) {
                const QString room = QStringLiteral("%1").arg(t, 6, 10, QLatin1Char('0'));
                const QString no = u8("260315") + QStringLiteral("%1").arg(9500000 + t, 7, 10, QLatin1Char('0'));
                exec(db, u8("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 查询日期, 消费人数) "
                            "VALUES (:b, :r, :r, 0, 1, '2026-03-15 02:00:00', :n, 1)"),
                     {{u8("b"), no}, {u8("r"), room}, {u8("n"), next}});
                exec(db, u8("UPDATE T_房台库 SET 帐单号 = :b WHERE 房台代码 = :r"), {{u8("b"), no}, {u8("r"), room}});
            }
        },
        [&] {
            exec(db, u8("UPDATE T_房台库 SET 当日开台次数 = 0, 已收取最低消费 = 0, 房台状态代码 = 0 WHERE 房台状态代码 <> 9"));
        },
        [&] {
            for (const char *t : {"T_包房营业日报表", "T_出品日汇总报表", "T_出品汇总查询", "S_TempTable", "T_备落单套餐成员明细"})
                exec(db, u8("DELETE FROM ") + u8(t));
            exec(db, u8("UPDATE T_经营参数 SET 当前营业日期 = :n"), {{u8("n"), next}});
        },
        [&] {
            exec(db, u8("UPDATE T_高级经营权限人 SET 已赠送金额 = 0, 已打折金额 = 0"));
            exec(db, u8("UPDATE T_赠送人可赠菜品库 SET 可赠数量 = 限制数量"));
        },
        [&] { move(12); },
        [&] { move(13); },
    };
    QElapsedTimer t;
    t.start();
    int k = 0;
    for (const auto &step : steps) {
        QElapsedTimer st; st.start();
        // The commit falls within the timing, as it does in every step.
        runInTransaction(db, step);
        if (qEnvironmentVariableIsSet("KTV_BENCH_STEPS")) fprintf(stderr, "bare step %d %.1f\n", k, st.nsecsElapsed() / 1e6);
        ++k;
    }
    return t.nsecsElapsed() / 1e6;
}

void runBench(const char *engine)
{
    // A value that is empty or not a number reads as 0, and then both passes run on an empty
    // history.
    const int historyDays = qEnvironmentVariableIsSet("KTV_BENCH_HISTORY_DAYS")
                                ? qEnvironmentVariableIntValue("KTV_BENCH_HISTORY_DAYS")
                                : 365;
    for (const int days : {historyDays, 0}) {
        test::TestDatabase tdb(true);
        QSqlDatabase db = tdb.db();
        // Two in the morning after the business day, the date that the bare close uses as the next
        // day.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(2, 0)));
        QElapsedTimer g;
        g.start();
        if (days > 0) writeHistory(db, days);
        const double genMs = g.nsecsElapsed() / 1e6;
        // Larger than any real time, so the first round always replaces it. Both sides then keep
        // their best of three rounds.
        double proc = 1e18, bare = 1e18;
        for (int round = 0; round < kRounds; ++round) {
            // Each close moves the day out of the live tables, so the day has to be written afresh
            // before either one runs. The reset is not timed.
            resetDay(db);
            bare = std::min(bare, closeWithBareSql(db));
            resetDay(db);
            proc = std::min(proc, closeWithProcedure(db));
        }
        // Counts what the last procedure close moved, since resetDay() cleared this date just
        // before it. A count far below kBills points to a step that failed.
        const int moved = scalar(db, u8("SELECT COUNT(*) FROM T_历史帐单库 WHERE 查询日期 = :d"), {{u8("d"), kDay}}).toInt();
        printf("day close, %d bills moved, %-8s, %3d days of history (made in %.0f ms):\n", moved, engine, days, genMs);
        // The goal is only printed, the exit code stays 0 when it is missed.
        printf("  14 steps %8.1f ms, bare SQL of the same statements %8.1f ms, ratio %.2f, goal <= 1.50: %s\n", proc, bare,
               proc / bare, proc / bare <= 1.5 ? "met" : "NOT MET");
        fflush(stdout);
        Clock::useSystem();
    }
}
} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL drivers as plugins, which needs the application object to exist first.
    QApplication app(argc, argv);
    registerAllProcedures();
    bench::onBothEngines(runBench);
    return 0;
}
