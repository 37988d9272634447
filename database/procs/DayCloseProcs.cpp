// The day close and the practice close, one step a call.
#include "database/procs/DayCloseProcs.h"
#include "database/procs/Payments.h"
#include "database/procs/ProductionProcs.h"
#include "database/procs/Procs.h"
#include "database/procs/ProcSupport.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include <QMap>
#include <QSqlField>
#include <QSqlRecord>

namespace ktv::procs {

namespace {

// Indexed by the step number from 0, so the order must match the cases in dayCloseWork. The text
// also goes into the operation log.
const char *const kLabels[kDayCloseSteps] = {
    "统计当日营业各项汇总信息到历史库.........",
    "提交即付款房台用帐单到已结帐单库.........",
    "提交当日已结帐单到历史帐单库.........",
    "提交当日菜品消费明细到历史帐单明细库.........",
    "提交当日帐单付款方式明细到历史帐单付款方式明细库..........",
    "清空日营业帐单库.........",
    "清空日营业消费明细库.........",
    "清空日营业帐单付款方式明细库.........",
    "为即付款做次日营业初始化, 并创建帐单.........",
    "初始化所有房台.........",
    "初始化系统临时参数表.........",
    "检查并初始化赠送权限人可用赠送额.........",
    "提交系统操作日志到历史库，并初始化.........",
    "提交转并台日至到历史库，并初始化.........",
};

QString nextDay(const QString &day)
{
    // Month and year ends carry over: 2023-12-31 gives 2024-01-01. Text that is not in this form
    // gives an empty string.
    return QDate::fromString(day, S("yyyy-MM-dd")).addDays(1).toString(S("yyyy-MM-dd"));
}

// The columns a live table and its history twin share, 查询日期 left out.
QStringList sharedColumns(const QSqlDatabase &db, const QString &live, const QString &history)
{
    // Lower case because PostgreSQL folds unquoted table names that way. A table that is not found
    // gives an empty record, which ends in the throw below.
    const QSqlRecord l = db.record(live.toLower()), h = db.record(history.toLower());
    QStringList cols;
    for (int i = 0; i < l.count(); ++i) {
        const QString name = l.fieldName(i);
        // A column that exists on one side alone is dropped, so the two tables may differ. 查询日期 is
        // left out because copyToHistory supplies it itself.
        if (name != S("查询日期") && h.indexOf(name) >= 0) cols << name;
    }
    if (cols.isEmpty()) throw DbError(S("表 %1 或 %2 不存在").arg(live, history));
    return cols;
}

// The statement that copies the rows of `live` that `where` picks (alias x)
// into `history` with 查询日期 = :d, skipping rows whose key the history
// already holds.
QString copyToHistory(const QSqlDatabase &db, const QString &live, const QString &history, const QString &key,
                      const QString &where)
{
    // For shared columns ID and 金额 the result reads INSERT INTO history (ID, 金额, 查询日期) SELECT
    // x.ID, x.金额, :d. The :d stays in the text for the caller to bind. The NOT EXISTS test makes a
    // repeated run add nothing for keys already copied.
    const QStringList cols = sharedColumns(db, live, history);
    QStringList picked;
    for (const QString &c : cols) picked << S("x.") + c;
    return S("INSERT INTO %1 (%2, 查询日期) SELECT %3, :d FROM %4 x WHERE %5 AND NOT EXISTS "
             "(SELECT 1 FROM %1 h WHERE h.%6 = x.%6)")
        .arg(history, cols.join(S(", ")), picked.join(S(", ")), live, where, key);
}

// The statement that deletes the rows of `live` whose key the history holds.
QString clearCopied(const QString &live, const QString &history, const QString &key, const QString &orWhere = QString())
{
    // Deleting by the copy's existence means a row that was not archived stays live, such as a
    // bill opened while the close runs. No alias is used here, so orWhere must name the live table
    // in full.
    return S("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %2 h WHERE h.%3 = %1.%3)%4")
        .arg(live, history, key, orWhere.isEmpty() ? QString() : S(" OR ") + orWhere);
}

} // namespace

// Fresh statistics for the tables a step moved rows in, or for every
// table. SQLite samples a bounded number of rows, so a year of history
// costs no more than a day.
void refreshStatistics(const QSqlDatabase &db, const QStringList &tables)
{
    // An empty list means nothing to do; a bare ANALYZE would cover the whole database, which is
    // the other overload's job.
    if (tables.isEmpty()) return;
    if (!isPostgres(db)) execSql(db, S("PRAGMA analysis_limit = 1000"));
    for (const QString &t : tables) execSql(db, S("ANALYZE ") + t);
}

void refreshStatistics(const QSqlDatabase &db)
{
    if (!isPostgres(db)) execSql(db, S("PRAGMA analysis_limit = 1000"));
    execSql(db, S("ANALYZE"));
}

// The tables whose rows the step with this number moved or removed: the
// bills, lines and payments after step 7, the operation logs after 12, the
// move and hostess logs after 13.
QStringList tablesMovedBy(int step)
{
    switch (step) {
    case 7: return {S("T_帐单库"), S("T_历史帐单库"), S("T_消费明细库"), S("T_历史消费明细库"), S("T_帐单付款方式明细"),
                    S("T_历史帐单付款方式明细")};
    case 12: return {S("S_系统操作日志"), S("S_历史系统操作日志")};
    case 13: return {S("T_转并台日志"), S("T_历史转并台日志"), S("T_公关业务明细"), S("T_历史公关业务明细")};
    default: return {};
    }
}

// The tables the step reads in bulk that filled since they were last
// analysed: the day's bills, lines and payments before the summary.
QStringList tablesSummarisedBy(int step)
{
    if (step != 0) return {};
    return {S("T_帐单库"), S("T_消费明细库"), S("T_帐单付款方式明细")};
}

namespace {

// A row of a detail table (alias x) whose bill the history holds.
const char *const kCopiedBill = "EXISTS (SELECT 1 FROM T_历史帐单库 hb WHERE hb.帐单号 = x.帐单号)";

// Step 0: one summary row per room area of the day's bills that are not void.
void summarise(const QSqlDatabase &db, const QString &day)
{
    // Totals of one area. The zero defaults matter: an area without bills still gets a summary
    // row, filled with zeros.
    struct Row {
        qint64 openings = 0, guests = 0;
        Money gifts, discounts, items, roomFees, hourFees, showFees, serviceFees, due;
        Money cash, credit, member, signed_, account, company, walkout, received;
    };
    // The map holds the totals, and the list keeps the order in which the rows are written: areas
    // by code first, then names met only among the bills.
    QMap<QString, Row> rows;
    QStringList order;
    eachRow(db, S("SELECT 房台区域描述 FROM T_房台区域 ORDER BY 房台区域代码"), {}, [&](const QSqlQuery &q) {
        const QString a = q.value(0).toString().trimmed();
        if (!rows.contains(a)) order << a;
        rows[a];
    });
    // A bill whose room or area is missing is grouped under an empty name rather than lost, which
    // is also why the joins are LEFT joins.
    const QString area = S("COALESCE(a.房台区域描述, '')");
    const QString areaJoin = S("LEFT JOIN T_房台库 r ON r.房台代码 = b.房台代码 LEFT JOIN T_房台区域 a ON a.房台区域代码 = r.房台区域代码");
    // A bill of 收入类别 0 counts as an opening by itself. Another kind counts once it has a line with
    // a 明细号, so an instant-pay bill created in advance and never used adds no opening.
    eachRow(db,
            S("SELECT %1 AS area, SUM(CASE WHEN b.收入类别 = 0 OR EXISTS (SELECT 1 FROM T_消费明细库 d WHERE d.帐单号 = b.帐单号 "
              "AND COALESCE(d.明细号, '') <> '') THEN 1 ELSE 0 END), SUM(b.消费人数), SUM(b.赠送金额), SUM(b.折扣金额), "
              "SUM(b.菜类消费金额), SUM(b.房台费), SUM(b.小时费金额), SUM(b.节目费金额), SUM(b.服务费金额), SUM(b.应收金额) "
              "FROM T_帐单库 b %2 WHERE b.帐单状态代码 <> 2 GROUP BY %1")
                .arg(area, areaJoin),
            {}, [&](const QSqlQuery &q) {
                const QString a = q.value(0).toString().trimmed();
                if (!rows.contains(a)) order << a;
                Row &r = rows[a];
                r.openings = q.value(1).toLongLong();
                r.guests = q.value(2).toLongLong();
                Money *m[] = {&r.gifts, &r.discounts, &r.items, &r.roomFees, &r.hourFees, &r.showFees, &r.serviceFees, &r.due};
                // Columns 3 to 10 fill the eight pointers in order, 3 being the gifts and 10 the
                // amount due. A column added to the SELECT must be matched in this array.
                for (int i = 0; i < 8; ++i) *m[i] = Money::fromVariant(q.value(3 + i));
            });
    // Each payment line at its rate, as the bills' 实收金额 took it.
    eachRow(db,
            S("SELECT %1 AS area, p.付款方式名称, p.付款金额, p.汇率, p.币种, p.帐单号 FROM T_帐单付款方式明细 p "
              "JOIN T_帐单库 b ON b.帐单号 = p.帐单号 %2 WHERE b.帐单状态代码 <> 2")
                .arg(area, areaJoin),
            {}, [&](const QSqlQuery &q) {
                const QString a = q.value(0).toString().trimmed();
                if (!rows.contains(a)) order << a;
                Row &r = rows[a];
                const QString type = q.value(1).toString().trimmed();
                const std::optional<Money> paid = paidAtRate(q.value(2), q.value(3));
                // A payment without a usable rate stops the step instead of being skipped, since
                // skipping it would make the received total too low without notice.
                if (!paid)
                    throw DbError(S("帐单【%1】的付款记录【%2 %3】没有有效的汇率，不能计算已付金额。")
                                      .arg(q.value(5).toString().trimmed(), type, q.value(4).toString().trimmed()));
                const Money v = *paid;
                // Added before the payment type is looked at. A type that matches none of the
                // names below therefore shows in the received total alone, and the separate
                // columns can sum to less than it.
                r.received += v;
                if (type == S("现金") || type == S("支票") || type == S("现金支票")) r.cash += v;
                else if (type == S("信用卡")) r.credit += v;
                else if (type == S("会员卡")) r.member += v;
                else if (type == S("签单")) r.signed_ += v;
                else if (type == S("记帐") || type == S("挂账")) r.account += v;
                else if (type == S("公司数")) r.company += v;
                else if (type == S("跑单")) r.walkout += v;
            });
    // Removing the day's rows first lets a repeated summary replace the earlier one instead of
    // doubling it.
    execSql(db, S("DELETE FROM T_历史日营业汇总统计表 WHERE 查询日期 = :d"), {{S("d"), day}});
    QSqlQuery ins(db);
    const QString sql = S("INSERT INTO T_历史日营业汇总统计表 (查询日期, 房台区域描述, 开台次数, 消费人数, 赠送合计, 折扣合计, "
                          "菜类消费金额, 房台费合计, 小时费合计, 节目费合计, 服务费合计, 现金合计, 信用卡合计, 会员卡, 签单合计, "
                          "记帐合计, 公司数合计, 跑单合计, 应收合计, 实收合计) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                          "?, ?, ?, ?, ?)");
    if (!ins.prepare(sql)) throwSqlError(ins.lastError(), sql);
    for (const QString &a : order) {
        const Row &r = rows[a];
        // The values are bound by position, so their order must follow the column list above. The
        // amounts due and received come last, after the payment types.
        const QVariantList v{day, a, r.openings, r.guests, r.gifts.toVariant(), r.discounts.toVariant(),
                             r.items.toVariant(), r.roomFees.toVariant(), r.hourFees.toVariant(), r.showFees.toVariant(),
                             r.serviceFees.toVariant(), r.cash.toVariant(), r.credit.toVariant(), r.member.toVariant(),
                             r.signed_.toVariant(), r.account.toVariant(), r.company.toVariant(), r.walkout.toVariant(),
                             r.due.toVariant(), r.received.toVariant()};
        for (int i = 0; i < v.size(); ++i) ins.bindValue(i, v[i]);
        if (!ins.exec()) throwSqlError(ins.lastError(), sql);
    }
}

// Step 1: every open instant-pay bill is settled with what was paid on it.
void settleInstantPayBills(const QSqlDatabase &db)
{
    // The numbers are collected before the updates begin, so the loop does not change the table
    // while it is still being read.
    QStringList bills;
    eachRow(db, S("SELECT 帐单号 FROM T_帐单库 WHERE 帐单状态代码 = 0 AND 收入类别 = 1 ORDER BY 帐单号"), {},
            [&](const QSqlQuery &q) { bills << q.value(0).toString().trimmed(); });
    const QString now = Clock::nowStamp();
    for (const QString &b : bills) {
        // Locked before its payments are summed: a collection at this moment waits or is done.
        if (!lockOpenBill(db, b)) continue;
        const PaidAtRates paid = paidAtRates(db, b);
        // Thrown rather than returned, this ends the whole step; callStep turns it into a refusal
        // the caller can show.
        if (!paid.outcome.done()) throw DbError(paid.outcome.reason);
        // Status 1 is what lets step 2 copy the bill to the history. The payment names are cut to
        // 50 characters.
        execSql(db, S("UPDATE T_帐单库 SET 实收金额 = :p, 结算时间 = :t, 付款方式 = :w, 帐单状态代码 = 1 WHERE 帐单号 = :b"),
                {{S("p"), paid.total.toVariant()}, {S("t"), now}, {S("w"), settlementPayTypes(db, b).left(50)}, {S("b"), b}});
    }
}

// Step 8: a new open bill for every enabled instant-pay table without one.
void createInstantPayBills(const QSqlDatabase &db, const QString &day)
{
    // The open-bill test also covers a repeat: a table that already got its bill is not picked
    // again.
    QStringList rooms;
    eachRow(db,
            S("SELECT 房台代码 FROM T_房台库 r WHERE 启用即付款结算 = 1 AND 启用状态 = 1 AND NOT EXISTS "
              "(SELECT 1 FROM T_帐单库 b WHERE b.帐单号 = r.帐单号 AND b.帐单状态代码 = 0) ORDER BY 房台代码"),
            {}, [&](const QSqlQuery &q) { rooms << q.value(0).toString().trimmed(); });
    for (const QString &r : rooms) createInstantPayBill(db, r, day);
}

// A room whose 帐单号 names an open private-room bill: opened after the
// close began, left as it is.
const char *const kHeldRoom =
    "EXISTS (SELECT 1 FROM T_帐单库 b WHERE b.帐单号 = T_房台库.帐单号 AND b.帐单状态代码 = 0 AND b.收入类别 = 0)";

// Step 9: rooms free for the next day, except rooms under repair, rooms
// reserved for the next day or later, and rooms open on a live bill.
void resetRooms(const QSqlDatabase &db, const QString &next)
{
    const QString held = S(kHeldRoom);
    // The day's counters are cleared even for rooms under repair or reserved; the room state is
    // handled separately below.
    execSql(db, S("UPDATE T_房台库 SET 当日开台次数 = 0, 已收取最低消费 = 0 WHERE NOT ") + held);
    // Status 9 is left alone, and status 1 survives if its reservation is neither cancelled nor
    // taken up and is dated on the next day or later. With 2024-05-02 as next, a reservation for
    // that day stays and one for 2024-05-01 is released.
    execSql(db,
            S("UPDATE T_房台库 SET 房台状态代码 = 0, 预订服务号 = '', 客户姓名 = '' WHERE 房台状态代码 <> 9 AND NOT %1 "
              "AND NOT (房台状态代码 = 1 AND EXISTS (SELECT 1 FROM T_预订事务 v WHERE v.预订服务号 = T_房台库.预订服务号 "
              "AND v.取消预订否 = 0 AND v.预订受理否 = 0 AND v.查询日期 >= :n))")
                .arg(held),
            {{S("n"), next}});
    // Drops numbers that no longer lead to an open bill. The bills made in step 8 are open, so
    // their tables keep the link.
    execSql(db, S("UPDATE T_房台库 SET 帐单号 = '' WHERE 帐单号 <> '' AND NOT EXISTS "
                  "(SELECT 1 FROM T_帐单库 b WHERE b.帐单号 = T_房台库.帐单号 AND b.帐单状态代码 = 0)"));
}

void emptyScratchTables(const QSqlDatabase &db)
{
    for (const char *t : {"T_包房营业日报表", "T_出品日汇总报表", "T_出品汇总查询", "S_TempTable", "T_备落单套餐成员明细"})
        execSql(db, S("DELETE FROM ") + S(t));
}

void resetGiftAllowances(const QSqlDatabase &db)
{
    // Clears what the authorised people have given and discounted, and fills the per-item gift
    // quantities up to their limits again.
    execSql(db, S("UPDATE T_高级经营权限人 SET 已赠送金额 = 0, 已打折金额 = 0"));
    execSql(db, S("UPDATE T_赠送人可赠菜品库 SET 可赠数量 = 限制数量"));
}

// The work of one step of the day close on `day`.
void dayCloseWork(const QSqlDatabase &db, int step, const QString &day)
{
    // Steps 8 to 11 prepare the following day and work from this date, while the earlier ones
    // record the day being closed.
    const QString next = nextDay(day);
    refreshStatistics(db, tablesSummarisedBy(step));
    // The order carries the data. Step 1 settles instant-pay bills so that step 2 copies them;
    // steps 3 and 4 copy details of bills the history already holds; steps 5 to 7 then delete what
    // was copied. Moving a deletion ahead of its copy would lose rows or leave details without a
    // bill.
    switch (step) {
    case 0: summarise(db, day); break;
    case 1: settleInstantPayBills(db); break;
    case 2: case 3: case 4: case 5: case 6: case 7: case 12: case 13:
        // The copies contain :d and get the day; the deletions contain no such placeholder and are
        // run without a value.
        for (const QString &sql : dayCloseMoveStatements(db, step))
            execSql(db, sql, sql.contains(S(":d")) ? QVariantMap{{S("d"), day}} : QVariantMap{});
        break;
    case 8: createInstantPayBills(db, next); break;
    case 9: resetRooms(db, next); break;
    case 10:
        emptyScratchTables(db);
        // From here the stored business day is already the next one, though steps 11 to 13 are
        // still to come. dayToClose keeps finding the old day through its unfinished S_日结状态 row.
        execSql(db, S("UPDATE T_经营参数 SET 当前营业日期 = :n"), {{S("n"), next}});
        break;
    case 11: {
        const int period = freshSysOptions(db).SysOpt_GiftPeriod;
        // Period 1 renews the allowances at each close, other values at a month's start: closing
        // 2024-04-30 makes next 2024-05-01, day 1, and resets them.
        if (period == 1 || QDate::fromString(next, S("yyyy-MM-dd")).day() == 1) resetGiftAllowances(db);
        break;
    }
    }
    refreshStatistics(db, tablesMovedBy(step));
}

int findings(const QSqlDatabase &db)
{
    // Adds up the rows found by the check queries, each wrapped as a subquery. Zero means that
    // nothing holds the close back.
    int n = 0;
    for (const QString &sql : dayCloseCheckSql()) n += scalar(db, S("SELECT COUNT(*) FROM (%1) f").arg(sql)).toInt();
    return n;
}

void logStep(const QSqlDatabase &db, const QString &what, int step, const QString &station)
{
    // Steps are shown from 1, so step 0 is logged as 步骤1. The same text stands in for the employee
    // name and the operation type, and the employee code stays empty.
    writeOperationLog(db, what, QString(), what,
                      S("步骤%1：%2 站点：%3").arg(step + 1).arg(dayCloseStepLabel(step), station));
}

// Returns -1 for a missing or out-of-range step. The range is tested on the 64-bit value, before
// the narrowing to int could turn a huge number into a valid one.
int stepOf(ProcContext &c)
{
    if (c.isNull(S("@DoAction"))) return -1;
    const qint64 step = c.integer(S("@DoAction"));
    return step >= 0 && step < kDayCloseSteps ? int(step) : -1;
}

// Runs one step of the close and records how far the day has come in S_日结状态, so an interrupted
// close can go on from there. The result is 0 for done, or a refusal: -1 for a bad step, 1 for
// open findings, 2 for the wrong day or order, 3 for a day not yet begun.
int halvik(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const int step = stepOf(c);
    if (step < 0) return c.refuse(-1, S("步骤必须在0到13之间。"));
    const QString station = c.text(S("@Station"));
    // Every step first writes the parameter row: two stations closing at
    // once queue here, and the later one sees what the first has done.
    execSql(db, S("UPDATE T_经营参数 SET 当前营业日期 = 当前营业日期"));
    // A blank day means the unfinished close if there is one, otherwise the current business day.
    QString day = c.text(S("@WorkDay"));
    if (day.isEmpty()) day = dayToClose(db);

    Dataset run(db);
    run.setSql(S("SELECT 已完成步骤 FROM S_日结状态 WHERE 营业日期 = :d"));
    run.bind(S("d"), day);
    const bool started = run.open() > 0;
    const int done = started ? run.field(S("已完成步骤")).asInt() : -1;
    // A step already recorded succeeds without running again: with 5 done, a call for 3 or 5
    // changes nothing. This lets a station repeat a call whose answer it lost.
    if (started && done >= step) return 0;
    if (step == 0) {
        // Step 0 alone opens a close, so the day, the clock and the unsettled items are checked
        // here and not again in later steps.
        if (day != dayToClose(db)) return c.refuse(2, S("营业日期 %1 不是待结的营业日。").arg(day));
        if (const QString early = dayNotBegun(day); !early.isEmpty()) return c.refuse(3, early);
        if (findings(db) > 0) return c.refuse(1, S("还有未结帐单、未付款的即付款落单项或欠款人。"));
        // The -1 stands for no step finished, and the empty 结束时间 marks the close as unfinished
        // until the last step fills it.
        execSql(db, S("INSERT INTO S_日结状态 (营业日期, 已完成步骤, 站点, 开始时间, 结束时间) VALUES (:d, -1, :s, :t, '')"),
                {{S("d"), day}, {S("s"), station.left(64)}, {S("t"), Clock::nowStamp()}});
    } else if (!started || done != step - 1) {
        // With 4 done, 5 is the one step accepted; 6 is refused here because its data would not be
        // ready.
        return c.refuse(2, S("请按顺序执行：上一步骤尚未完成。"));
    }
    dayCloseWork(db, step, day);
    // Written after the work, so the recorded number stands for a finished step. The end time is
    // filled in at step 13 and stays empty before that.
    execSql(db, S("UPDATE S_日结状态 SET 已完成步骤 = :k, 站点 = :s, 结束时间 = :e WHERE 营业日期 = :d"),
            {{S("k"), step}, {S("s"), station.left(64)},
             {S("e"), step == kDayCloseSteps - 1 ? Clock::nowStamp() : QString()}, {S("d"), day}});
    // Logged after the work, so the entry for step 12 lands in the live log that this step has
    // just emptied and waits there for the next close.
    logStep(db, S("营业初始化"), step, station);
    return 0;
}

// Clears the data of a practice period with the same step numbers. Unlike halvik it keeps no
// progress and checks no order or open bills: the rows are deleted without a copy, history
// included.
int halvikExercise(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const int step = stepOf(c);
    if (step < 0) return c.refuse(-1, S("步骤必须在0到13之间。"));
    const auto empty = [&](std::initializer_list<const char *> tables) {
        for (const char *t : tables) execSql(db, S("DELETE FROM ") + S(t));
    };
    // A day made open ahead of the clock stays until the clock reaches it.
    if (const QString early = dayNotBegun(businessDay(db)); !early.isEmpty()) return c.refuse(3, early);
    // Taken from the clock and not from the stored business day, because the practice may have
    // left that day behind.
    const QString today = Clock::businessDate(Clock::now()).toString(S("yyyy-MM-dd"));
    switch (step) {
    case 0: empty({"T_历史日营业汇总统计表"}); break;
    case 1: empty({"T_帐单付款方式明细"}); break;
    case 2: empty({"T_历史帐单库"}); break;
    case 3: empty({"T_历史消费明细库"}); break;
    case 4: empty({"T_历史帐单付款方式明细"}); break;
    case 5: empty({"T_帐单库"}); break;
    case 6: empty({"T_消费明细库", "T_出品小票", "T_出品小票明细"}); break;
    case 7: empty({"T_帐单付款方式明细"}); break;
    case 8: createInstantPayBills(db, today); break;
    case 9:
        // Applies to the whole room table, with no exception for reserved or occupied rooms.
        // Status 9 is the one state kept.
        execSql(db, S("UPDATE T_房台库 SET 当日开台次数 = 0, 已收取最低消费 = 0, 预订服务号 = '', 客户姓名 = '', "
                      "房台状态代码 = CASE WHEN 房台状态代码 = 9 THEN 9 ELSE 0 END"));
        // Run after step 5 has emptied the bills, this leaves a number just on rooms with an open
        // bill, such as those created in step 8.
        execSql(db, S("UPDATE T_房台库 SET 帐单号 = '' WHERE NOT EXISTS "
                      "(SELECT 1 FROM T_帐单库 b WHERE b.帐单号 = T_房台库.帐单号 AND b.帐单状态代码 = 0)"));
        break;
    case 10:
        empty({"T_预订事务", "T_走客登记明细"});
        emptyScratchTables(db);
        execSql(db, S("UPDATE T_经营参数 SET 当前营业日期 = :d"), {{S("d"), today}});
        break;
    case 11:
        resetGiftAllowances(db);
        execSql(db, S("UPDATE T_点单员 SET 当前落单金额 = 0"));
        break;
    // The close's progress rows go too, so no practice day is later taken for an unfinished or
    // completed one. The log entry below is written after this and remains.
    case 12: empty({"S_系统操作日志", "S_历史系统操作日志", "S_日结状态"}); break;
    case 13: empty({"T_转并台日志", "T_历史转并台日志", "T_公关业务明细", "T_历史公关业务明细"}); break;
    }
    refreshStatistics(db, tablesMovedBy(step));
    logStep(db, S("开业初始化"), step, c.text(S("@Station")));
    return 0;
}

// Turns a database error into an outcome with code 1 and the error's text, so the caller handles
// it like a refusal. Other exceptions pass through.
Outcome callStep(const QSqlDatabase &db, const QString &name, const QVariantMap &in)
{
    try {
        return callNamed(db, name, in);
    } catch (const DbError &e) {
        Outcome o;
        o.code = 1;
        o.reason = e.message();
        return o;
    }
}

} // namespace

QString dayCloseStepLabel(int step)
{
    return step >= 0 && step < kDayCloseSteps ? S(kLabels[step]) : QString();
}

QStringList dayCloseCheckSql()
{
    // These return full rows, so they can be listed as well as counted. Open instant-pay bills are
    // left out of the first because step 1 settles them; their unpaid lines are caught by the
    // second.
    return {S("Select * from T_帐单库 WHERE 帐单状态代码=0 AND 收入类别<>1"),
            S("Select * From V_即付款消费明细 WHERE 付款状态='未付款'"),
            S("Select * From T_点单员 WHERE 当前落单金额<>0")};
}

QStringList dayCloseMoveStatements(const QSqlDatabase &db, int step)
{
    switch (step) {
    // Settled (1) and void (2) bills are archived. Void ones are missing from the summary but
    // still reach the history, and open bills stay live.
    case 2: return {copyToHistory(db, S("T_帐单库"), S("T_历史帐单库"), S("帐单号"), S("x.帐单状态代码 IN (1, 2)"))};
    case 3: return {copyToHistory(db, S("T_消费明细库"), S("T_历史消费明细库"), S("ID"), S(kCopiedBill))};
    case 4: return {copyToHistory(db, S("T_帐单付款方式明细"), S("T_历史帐单付款方式明细"), S("ID"), S(kCopiedBill))};
    case 5: return {clearCopied(S("T_帐单库"), S("T_历史帐单库"), S("帐单号"))};
    // Besides the copied lines, this removes lines whose bill no longer exists. It relies on step
    // 5 having already taken out the closed bills.
    case 6: {
        // The production tickets go with the day's lines, printed or not: a
        // ticket of a closed day never prints as a new order.
        QStringList sql{clearCopied(S("T_消费明细库"), S("T_历史消费明细库"), S("ID"),
                                    S("NOT EXISTS (SELECT 1 FROM T_帐单库 b WHERE b.帐单号 = T_消费明细库.帐单号)")),
                        S("DELETE FROM T_出品小票 WHERE 已打印否 = 1")};
        return sql + deleteGoneTicketsSql();
    }
    case 7: return {clearCopied(S("T_帐单付款方式明细"), S("T_历史帐单付款方式明细"), S("ID"))};
    case 12:
        // The copy must stand before the deletion, which removes just what it finds in the
        // history.
        return {copyToHistory(db, S("S_系统操作日志"), S("S_历史系统操作日志"), S("ID"), S("1 = 1")),
                clearCopied(S("S_系统操作日志"), S("S_历史系统操作日志"), S("ID"))};
    case 13:
        return {copyToHistory(db, S("T_转并台日志"), S("T_历史转并台日志"), S("ID"), S("1 = 1")),
                clearCopied(S("T_转并台日志"), S("T_历史转并台日志"), S("ID")),
                copyToHistory(db, S("T_公关业务明细"), S("T_历史公关业务明细"), S("ID"), S("1 = 1")),
                clearCopied(S("T_公关业务明细"), S("T_历史公关业务明细"), S("ID"))};
    default: return {};
    }
}

QString dayNotBegun(const QString &day)
{
    const QString now = Clock::businessDate(Clock::now()).toString(S("yyyy-MM-dd"));
    // Dates written as yyyy-MM-dd sort as text in calendar order. The current business day itself
    // passes, so the close can run before that day is over.
    if (day <= now) return QString();
    return S("营业日期 %1 尚未开始（按当前时间仍是 %2 的营业日），不能进行营业初始化。请在 %1 12:00 以后再运行本向导。")
        .arg(day, now);
}

QString unfinishedDayClose(const QSqlDatabase &db)
{
    // Ordered by day, so the oldest unfinished close comes first if there are several.
    const QVariant open = scalar(db, S("SELECT 营业日期 FROM S_日结状态 WHERE 结束时间 = '' ORDER BY 营业日期"));
    return open.isValid() ? open.toString().trimmed() : QString();
}

QString dayToClose(const QSqlDatabase &db)
{
    // The unfinished close takes precedence because after step 10 the business day already names
    // the next day.
    const QString open = unfinishedDayClose(db);
    return open.isEmpty() ? businessDay(db) : open;
}

QString settlementPayTypes(const QSqlDatabase &db, const QString &bill)
{
    // Names are kept once, in the order of payment: 现金, 信用卡, 现金 gives 现金+信用卡. A bill without
    // payments gives an empty string.
    QStringList types;
    eachRow(db, S("SELECT 付款方式名称 FROM T_帐单付款方式明细 WHERE 帐单号 = :b ORDER BY ID"), {{S("b"), bill}},
            [&](const QSqlQuery &q) {
                const QString t = q.value(0).toString().trimmed();
                if (!types.contains(t)) types << t;
            });
    return types.join(QLatin1Char('+'));
}

Outcome Halvik::call(const QSqlDatabase &db) const
{
    return callStep(db, S("usp_Halvik"), {{S("@DoAction"), doAction}, {S("@WorkDay"), workDay}, {S("@Station"), station}});
}

Outcome HalvikExercise::call(const QSqlDatabase &db) const
{
    return callStep(db, S("usp_Halvik_Exercise"), {{S("@DoAction"), doAction}, {S("@Station"), station}});
}

void registerDayCloseProcedures()
{
    // SERIALIZABLE: a step sums and moves whole tables while stations work,
    // so it reads one snapshot of the day.
    ProcRegistry::add({S("usp_Halvik"),
                       {in("@DoAction", ParamType::Integer), in("@WorkDay", ParamType::Text, 10),
                        in("@Station", ParamType::Text, 64)},
                       halvik, true, Isolation::Serializable});
    ProcRegistry::add({S("usp_Halvik_Exercise"), {in("@DoAction", ParamType::Integer), in("@Station", ParamType::Text, 64)},
                       halvikExercise});
}

} // namespace ktv::procs
