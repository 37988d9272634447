// Opening rooms, the consumption ceiling and the price rule.
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "database/procs/Procs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/RoomProcs.h"
#include "database/procs/ProcSupport.h"
#include "platform/InputRules.h"

namespace ktv::procs {

namespace {
// A bill number: the business date as yyMMdd and a 7-digit counter.
QString billNoPrefix(const QString &day)
{
    return QDate::fromString(day, S("yyyy-MM-dd")).toString(S("yyMMdd"));
}

QString nextBillNo(const QSqlDatabase &db, const QString &day)
{
    const QVariant v = scalar(db, S("UPDATE T_最大帐单号 SET 帐单序号 = 帐单序号 + 1 RETURNING 帐单序号"));
    if (!v.isValid()) throw DbError(S("T_最大帐单号 没有记录"));
    return billNoPrefix(day) + QStringLiteral("%1").arg(v.toLongLong() % 10000000, 7, 10, QLatin1Char('0'));
}

struct OpenKind { bool second; };

// What a new bill takes from its room and the parameters.
struct BillStart {
    QString bill, day, now;
    qint64 guests = 1;
    bool second = false;
    QString reserveNo = {}, bookerCode = {}, bookerName = {}, memberCard = {};
};

// The room's amount that a bill may not take (below 0 or above
// kMaxAmountCents); empty when all are sound.
QString badRoomAmount(const Dataset &r)
{
    for (const char *col : {"房台费", "小时费单价", "节目费单价", "最低消费单价", "最低消费", "消费限制金额"}) {
        if (r.fieldIndex(S(col)) < 0) continue;
        const Money m = r.field(S(col)).asMoney();
        if (m.cents() < 0 || m.cents() > kMaxAmountCents) return S(col);
    }
    return QString();
}

// The values of a bill opened on room `r` (a T_房台库 row): fees, minimum
// charge, ceiling, tax and service rates.
QVariantMap openBillValues(const TSysOptInfo &opt, const Dataset &r, const BillStart &s)
{
    const int minMode = opt.SysOpt_MinConsumeMode;
    const bool instant = r.field(S("启用即付款结算")).asBool();
    // An instant-pay table's bill is paid line by line at the lines' amounts
    // (and its minimum charge by the pre-collection): it bears no service
    // charge or tax, or it would owe more than is ever collected.
    const Rate tax = instant ? Rate() : opt.SysOpt_TaxRate;
    const Rate service = instant ? Rate() : opt.SysOpt_ServiceRate;
    const bool useMin = r.field(S("启用最低消费")).asBool();
    const Money fee = s.second ? Money() : r.field(S("房台费")).asMoney();
    const Money minPrice = s.second ? Money() : r.field(S("最低消费单价")).asMoney();
    Money minAmount;
    if (!s.second && useMin)
        minAmount = minMode == 1 ? minPrice.times(s.guests) : r.field(S("最低消费")).asMoney();
    const Money limit = r.field(S("消费限制金额")).asMoney();
    return {{S("b"), s.bill}, {S("rc"), r.field(S("房台代码")).asTrimmed()}, {S("rn"), r.field(S("房台名称")).asTrimmed()},
            {S("ic"), instant ? 1 : 0}, {S("t"), s.now}, {S("d"), s.day}, {S("g"), s.guests}, {S("fee"), fee.toVariant()},
            {S("hp"), r.field(S("小时费单价")).asMoney().toVariant()}, {S("pp"), r.field(S("节目费单价")).asMoney().toVariant()},
            {S("mp"), minPrice.toVariant()}, {S("ma"), minAmount.toVariant()}, {S("sr"), service.toVariant()},
            {S("tr"), tax.toVariant()}, {S("to"), tax.isPositive() ? 1 : 0}, {S("lo"), limit.cents() > 0 ? 1 : 0}, {S("la"), limit.toVariant()},
            {S("guest"), r.field(S("客户姓名")).asTrimmed()}, {S("res"), s.reserveNo},
            {S("bc"), s.bookerCode}, {S("bn"), s.bookerName}, {S("card"), s.memberCard}};
}

// Inserts the new bill of `values` under the next bill number and returns
// it. A counter that fell behind the bills (restored from an older backup,
// edited by hand) skips the numbers taken instead of handing out a settled
// bill's number again. The currency is the one whose rate is 1.
//
// The counter row is held until commit and so orders concurrent openings:
// on PostgreSQL the number is drawn in the bill's own statement, which keeps
// that stretch one round trip shorter.
QString insertOpenBill(const QSqlDatabase &db, QVariantMap values)
{
    static const QString insert = S(
        "INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 查询日期, 消费人数, "
        "房台费, 小时费单价, 节目费单价, 最低消费单价, 最低消费金额, 服务费率, 税率, 启用收取税费, 启用消费限制, "
        "消费限制金额, 币种, 汇率, 折扣率, 客户姓名, 预订服务号, 订位人代码, 订位人姓名, 会员卡编号, 帐单打印次数) "
        "VALUES (%1, :rc, :rn, 0, :ic, :t, :d, :g, :fee, :hp, :pp, :mp, :ma, :sr, :tr, :to, :lo, :la, "
        "COALESCE((SELECT TRIM(币种) FROM T_汇率 WHERE 汇率 = 1 ORDER BY 币种 LIMIT 1), '人民币'), 1, "
        "100, :guest, :res, :bc, :bn, :card, 0) ON CONFLICT (帐单号) DO NOTHING");
    static const QString drawnInside =
        S("WITH n AS (UPDATE T_最大帐单号 SET 帐单序号 = 帐单序号 + 1 RETURNING 帐单序号) ")
        + insert.arg(S("(SELECT :p || LPAD(CAST(帐单序号 % 10000000 AS TEXT), 7, '0') FROM n)"))
        + S(" RETURNING 帐单号");
    static const QString drawnBefore = insert.arg(S(":b"));
    const bool pg = isPostgres(db);
    if (pg) values.insert(S("p"), billNoPrefix(values.value(S("d")).toString()));
    for (int tries = 0; tries < 10000; ++tries) {
        if (pg) {
            const QVariant no = scalar(db, drawnInside, values);
            if (no.isValid()) return no.toString().trimmed();
            continue;
        }
        values.insert(S("b"), nextBillNo(db, values.value(S("d")).toString()));
        if (execSql(db, drawnBefore, values) == 1) return values.value(S("b")).toString();
    }
    throw DbError(S("T_最大帐单号 的帐单序号落后于帐单库，请联系管理员"));
}

// The common part of the two openings.
int openRoom(ProcContext &c, OpenKind kind)
{
    const QSqlDatabase &db = c.db;
    const QString room = c.text(S("@RoomID"));
    const QString user = c.text(S("@UserName"));
    const QString userId = c.text(S("@UserID"));
    const qint64 guests = c.integer(S("@ConsumerCount"));
    if (guests < 1 || guests > kMaxGuests)
        return c.refuse(4, S("客户人数必须在1到%1之间。").arg(kMaxGuests));

    // The options, and the bill of an instant-pay table: read without
    // locks, an open instant-pay bill that the opening reuses is locked
    // before the room, as every transaction locks them.
    Dataset o(db);
    o.setSql(S("SELECT p.启用二次开台, p.当前营业日期, p.税率, p.服务费率, p.最低消费计算方式, p.启用开台后自动落单, "
               "r.帐单号 AS 即付款帐单号, b.收入类别 AS 即付款帐单收入类别 FROM T_经营参数 p "
               "LEFT JOIN T_房台库 r ON r.房台代码 = :c AND r.启用即付款结算 = 1 "
               "LEFT JOIN T_帐单库 b ON b.帐单号 = r.帐单号 WHERE p.ID = :id"));
    o.bind(S("c"), room);
    o.bind(S("id"), 1);
    TSysOptInfo opt;
    QString tableBill, reused;
    if (o.open() > 0) {
        takeSysOptions(o, opt);
        tableBill = o.field(S("即付款帐单号")).asTrimmed();
        if (!tableBill.isEmpty() && o.field(S("即付款帐单收入类别")).asInt() == 1
            && lockRow(db, Locked::OpenBill, tableBill))
            reused = tableBill;
    }

    // The room is locked: what the bill takes from it holds until commit;
    // the state guard of the claim below decides between stations.
    Dataset r(db);
    r.setSql(S("SELECT * FROM T_房台库 WHERE 房台代码 = :c AND 启用状态 = 1") + forUpdate(db));
    r.bind(S("c"), room);
    if (r.open() == 0) return c.refuse(1, S("房台不存在或未启用"));
    if (kind.second && !opt.SysOpt_CanSecondOpenRoom) return c.refuse(3, S("系统不允许二次开房"));
    const QString taken = kind.second ? S("房台并非【结帐未走房】状态") : S("房台并非【空闲】状态，可能已被其他站点开台");

    const bool instant = r.field(S("启用即付款结算")).asBool();
    const QString day = businessDay(opt);
    const QString now = Clock::nowStamp();

    // Reservation held by the room (first opening only).
    QString reserveNo, bookerCode, bookerName, memberCard;
    bool member = false;
    const QString roomReserve = r.field(S("预订服务号")).asTrimmed();
    if (!kind.second && !roomReserve.isEmpty()) {
        Dataset rv(db);
        // Only a reservation of the current business date arrives: walk-in
        // guests in a room reserved for a later day leave that reservation
        // open and assigned, and its booker off their bill.
        rv.setSql(S("SELECT * FROM T_预订事务 WHERE 预订服务号 = :n AND 取消预订否 = 0 AND 预订受理否 = 0 "
                    "AND 查询日期 = :d"));
        rv.bind(S("n"), roomReserve);
        rv.bind(S("d"), Clock::businessDate(Clock::now()).toString(S("yyyy-MM-dd")));
        if (rv.open() > 0) {
            reserveNo = roomReserve;
            bookerCode = rv.field(S("订位人代码")).asTrimmed();
            bookerName = rv.field(S("订位人姓名")).asTrimmed();
            if (rv.field(S("启用会员预订")).asBool()) {
                const QString card = rv.field(S("会员卡编号")).asTrimmed();
                if (!card.isEmpty()
                    && scalar(db, S("SELECT COUNT(*) FROM T_会员卡信息 WHERE 会员卡编号 = :c AND 状态代码 = 0"),
                              {{S("c"), card}}).toInt() > 0) {
                    memberCard = card;
                    member = true;
                }
            }
        }
    }

    // The bill: an instant-pay table's open instant-pay bill is reused, the
    // one locked above unless the table changed meanwhile.
    if (instant && r.field(S("帐单号")).asTrimmed() != tableBill) return c.refuse(2, taken);
    QString bill = reused;
    if (const QString bad = badRoomAmount(r); !bad.isEmpty())
        return c.refuse(9, S("房台【%1】的【%2】无效（须为0到%3之间的金额），请在房台设置中修改。")
                               .arg(r.field(S("房台名称")).asTrimmed(), bad, Money::fromCents(kMaxAmountCents).toString()));

    // The bill, then the room's claim: its state guard decides between
    // concurrent stations, and a refusal undoes the bill.
    const QVariantMap values = openBillValues(opt, r,
                                              {.bill = bill, .day = day, .now = now, .guests = guests,
                                               .second = kind.second, .reserveNo = reserveNo, .bookerCode = bookerCode,
                                               .bookerName = bookerName, .memberCard = memberCard});
    if (!bill.isEmpty()) {
        execSql(db, S("UPDATE T_帐单库 SET 开台时间 = :t, 消费人数 = :g, 房台费 = :fee, 小时费单价 = :hp, 节目费单价 = :pp, "
                      "最低消费单价 = :mp, 最低消费金额 = :ma, 服务费率 = :sr, 税率 = :tr, 启用收取税费 = :to, "
                      "启用消费限制 = :lo, 消费限制金额 = :la WHERE 帐单号 = :b"),
                values);
    } else {
        bill = insertOpenBill(db, values);
    }
    const RoomRule &rule = procedureRoomRules().rule(kind.second ? RoomOp::SecondOpen : RoomOp::Open);
    const RoomState newState = member ? RoomState::Member : RoomState::Occupied;
    QVariantMap claim{{S("s"), code(newState)}, {S("b"), bill}, {S("r"), reserveNo}, {S("c"), room}};
    const QString guard = rule.accepts.sqlCondition(S("房台状态代码"), S("f"), &claim);
    const int claimed = execSql(db,
                                S("UPDATE T_房台库 SET 房台状态代码 = :s, 帐单号 = :b, 当日开台次数 = 当日开台次数 + 1, "
                                  "已收取最低消费 = 0, 预订服务号 = :r WHERE 房台代码 = :c") + guard,
                                claim);
    if (claimed != 1) return c.refuse(2, taken);
    if (!reserveNo.isEmpty())
        execSql(db, S("UPDATE T_预订事务 SET 预订受理否 = 1 WHERE 预订服务号 = :n"), {{S("n"), reserveNo}});

    // Automatic orders, where the ordering procedures are installed.
    if (!kind.second && ProcRegistry::find(S("usp_ExecReservAutoOrder"))) {
        QStringList plans;
        if (opt.SysOpt_AutoOrderOnOpen)
            plans << r.field(S("自动落单方案代码")).asTrimmed();
        if (!bookerCode.isEmpty())
            plans << scalar(db, S("SELECT 自动落单方案代码 FROM T_高级经营权限人 WHERE 员工代码 = :c"), {{S("c"), bookerCode}})
                         .toString().trimmed();
        for (const QString &plan : plans) {
            if (plan.isEmpty()) continue;
            ExecReservAutoOrder{.roomId = room, .accountNo = bill, .userName = user, .userId = userId,
                                .autoOrderPlanId = plan}
                .call(db);
        }
    }

    writeOperationLog(db, user, userId, kind.second ? S("二次开台") : S("开台"),
                      S("房台：%1 帐单号：%2").arg(r.field(S("房台名称")).asTrimmed(), bill));
    c.setOut(S("@AccountNo"), bill);
    return 0;
}

int openRoomProc(ProcContext &c) { return openRoom(c, {false}); }

int createInstantPayAccountUnit(ProcContext &c)
{
    const QString bill = createInstantPayBill(c.db, c.text(S("@RoomID")), businessDay(c.db));
    if (bill.isEmpty()) return c.refuse(1, S("房台不存在、未启用或不是即付款房台"));
    c.setOut(S("@AccountNo"), bill);
    return 0;
}
int secondOpenRoomProc(ProcContext &c) { return openRoom(c, {true}); }

int checkConsumeIsOutLimit(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    c.setOut(S("@CanConsumeMoney"), Money().toVariant());
    const qint64 quantity = c.integer(S("@DishQuantity"));
    if (quantity < 1 || quantity > kMaxItemCount)
        return c.refuse(2, S("点菜数量必须在1到%1之间。").arg(kMaxItemCount));
    Dataset b(db);
    b.setSql(S("SELECT 房台代码, 启用消费限制, 消费限制金额, 应收金额, 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :b"));
    b.bind(S("b"), c.text(S("@AccountNo")));
    if (b.open() == 0) return 0;
    const Money ceiling = b.field(S("消费限制金额")).asMoney();
    if (!b.field(S("启用消费限制")).asBool() || ceiling.cents() <= 0) return 0;

    Money base = freshSysOptions(db, {"房台封顶消费限制方案"}).SysOpt_CeilingScheme == 1 ? b.field(S("菜类消费金额")).asMoney()
                                                                                 : b.field(S("应收金额")).asMoney();
    // The bill's pending lines count too (gifts excepted).
    Dataset pending(db);
    pending.setSql(S("SELECT 金额 FROM T_消费明细库 WHERE 帐单号 = :b AND (明细号 IS NULL OR 明细号 = '') "
                     "AND 取消单否 = 0 AND 提赠方式代码 <> 1"));
    pending.bind(S("b"), c.text(S("@AccountNo")));
    pending.open();
    for (pending.first(); !pending.eof(); pending.next()) base += pending.field(S("金额")).asMoney();

    const QString column = priceColumnForRoom(db, b.field(S("房台代码")).asTrimmed());
    const Money price = Money::fromVariant(
        scalar(db, S("SELECT %1 FROM T_菜品库 WHERE 菜品代码 = :d").arg(column), {{S("d"), c.text(S("@DishCode"))}}));
    const Money added = price.times(quantity);
    if (base + added <= ceiling) return 0;
    const Money left = ceiling - base;
    c.setOut(S("@CanConsumeMoney"), (left.cents() > 0 ? left : Money()).toVariant());
    // Over the ceiling: said by the return value, whatever amount is left.
    return c.refuse(1, S("超出房台的峰顶消费限制"));
}

int priceRuleProc(ProcContext &c)
{
    c.setOut(S("@ExecPriceField"), priceColumnForRoom(c.db, c.text(S("@RoomID"))));
    return 0;
}
} // namespace

QString createInstantPayBill(const QSqlDatabase &db, const QString &roomCode, const QString &day)
{
    Dataset r(db);
    r.setSql(S("SELECT * FROM T_房台库 WHERE 房台代码 = :c AND 启用状态 = 1 AND 启用即付款结算 = 1") + forUpdate(db));
    r.bind(S("c"), roomCode);
    if (r.open() == 0) return QString();
    const TSysOptInfo opt = freshSysOptions(db, {"税率", "服务费率", "最低消费计算方式"});
    const QString bill = insertOpenBill(db, openBillValues(opt, r, {.bill = {}, .day = day, .now = Clock::nowStamp(), .guests = 1}));
    execSql(db, S("UPDATE T_房台库 SET 帐单号 = :b WHERE 房台代码 = :c"), {{S("b"), bill}, {S("c"), roomCode}});
    return bill;
}

const RoomRules &procedureRoomRules()
{
    using S_ = RoomState;
    // A first opening also takes a room paid but not left (the reception
    // opens those); it then opens a normal bill, unlike the second opening.
    static const RoomRules rules{
        {RoomOp::Open, {S_::Free, S_::Reserved, S_::LedIn}, {S_::Free, S_::Reserved, S_::LedIn, S_::PaidNotLeft},
         {S_::Occupied, S_::Member}},
        {RoomOp::SecondOpen, {S_::PaidNotLeft}, {S_::PaidNotLeft}, {S_::Occupied, S_::Member}},
        {RoomOp::Order, {S_::Occupied, S_::Member}, {S_::Occupied, S_::Member}, {}},
        // A party moving, merging or swapping leaves its room requesting a
        // change; the destination's state is the way's own.
        {RoomOp::Move, {S_::Occupied, S_::Member}, {S_::Occupied, S_::Member}, {S_::ChangeRequested}},
        {RoomOp::Void, {}, RoomStates::all(), {S_::Free}},
        // A reservation moves from the room that holds it to one free or
        // paid but not left.
        {RoomOp::MoveReserve, {S_::Reserved}, {S_::Reserved}, {S_::Free}},
        {RoomOp::TakeReserve, {S_::Free, S_::PaidNotLeft}, {S_::Free, S_::PaidNotLeft}, {S_::Reserved}},
        // A reservation takes a room free, paid but not left or under
        // repair; cancelling it frees the room it still holds.
        {RoomOp::Reserve, {S_::Free, S_::PaidNotLeft, S_::Repair}, {S_::Free, S_::PaidNotLeft, S_::Repair}, {S_::Reserved}},
        {RoomOp::CancelReserve, {S_::Reserved}, {S_::Reserved}, {S_::Free}},
    };
    return rules;
}

QString priceColumnForRoom(const QSqlDatabase &db, const QString &roomCode)
{
    Dataset r(db);
    r.setSql(S("SELECT 启用即付款结算, 房台执行菜品单价 FROM T_房台库 WHERE 房台代码 = :c"));
    r.bind(S("c"), roomCode);
    if (r.open() == 0) return S("包房单价1");
    const bool instant = r.field(S("启用即付款结算")).asBool();
    const TSysOptInfo opt = freshSysOptions(db, {"菜品单价执行模式", "大厅菜品执行单价", "包房菜品执行单价"});
    const int mode = opt.SysOpt_PriceMode;
    int n = instant ? opt.SysOpt_InstantPayConsumeExecPr : opt.SysOpt_RoomConsumeExecPriceID;
    if (mode == 1) {
        n = r.field(S("房台执行菜品单价")).asInt();
    } else if (mode == 2) {
        const QDateTime now = Clock::now();
        const QString t = now.time().toString(S("HH:mm:ss"));
        Dataset rules(db);
        rules.setSql(S("SELECT 开始时间, 截止时间, 星期几列表, 执行单价 FROM T_时段单价表 "
                       "WHERE 启用状态 = 1 AND 房台模式 = :m ORDER BY ID"));
        rules.bind(S("m"), instant ? 0 : 1);
        rules.open();
        for (rules.first(); !rules.eof(); rules.next()) {
            const QString from = rules.field(S("开始时间")).asTrimmed();
            const QString to = rules.field(S("截止时间")).asTrimmed();
            const QStringList days = rules.field(S("星期几列表")).asTrimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // A period that runs past midnight belongs to the day it began:
            // its hours after midnight count for the day before.
            QDate day = now.date();
            if (from <= to) {
                if (t < from || t > to) continue;
            } else if (t <= to) {
                day = day.addDays(-1);
            } else if (t < from) {
                continue;
            }
            if (!days.contains(QString::number(day.dayOfWeek()))) continue;
            n = rules.field(S("执行单价")).asTrimmed().right(1).toInt();
            break;
        }
    }
    if (n < 1 || n > 3) n = 1;
    return (instant ? S("大厅单价") : S("包房单价")) + QString::number(n);
}

Outcome OpenRoom::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, second ? S("usp_SecondOpenRoom") : S("usp_OpenRoom"),
                                {{S("@RoomID"), roomId}, {S("@UserName"), userName}, {S("@UserID"), userId},
                                 {S("@ConsumerCount"), consumerCount}},
                                &outs);
    accountNo = outs.value(S("@AccountNo")).toString().trimmed();
    return o;
}

Outcome CreateInstantPayAccountUnit::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("usp_CreateInstantPayAccountUnit"),
                                {{S("@RoomID"), roomId}, {S("@UserName"), userName}, {S("@UserID"), userId}}, &outs);
    accountNo = outs.value(S("@AccountNo")).toString().trimmed();
    return o;
}

Outcome CheckConsumeIsOutLimit::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("Usp_CheckConsumeIsOutLimit"),
                                {{S("@AccountNo"), accountNo}, {S("@DishCode"), dishCode},
                                 {S("@DishQuantity"), dishQuantity}, {S("@CanConsumeMoney"), canConsumeMoney.toVariant()}},
                                &outs);
    canConsumeMoney = Money::fromVariant(outs.value(S("@CanConsumeMoney")));
    return o;
}

Outcome RoomPriceField::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("harnix_000118"), {{S("@RoomID"), roomId}}, &outs);
    execPriceField = outs.value(S("@ExecPriceField")).toString().trimmed();
    return o;
}

void registerRoomProcedures()
{
    const QList<ProcParam> open = {in("@RoomID", ParamType::Text, 6), in("@UserName", ParamType::Text, 8),
                                   in("@UserID", ParamType::Text, 6), in("@ConsumerCount", ParamType::Integer),
                                   out("@AccountNo", ParamType::Text, 15)};
    ProcRegistry::add({S("usp_OpenRoom"), open, openRoomProc});
    ProcRegistry::add({S("usp_SecondOpenRoom"), open, secondOpenRoomProc});
    ProcRegistry::add({S("usp_CreateInstantPayAccountUnit"),
                       {in("@RoomID", ParamType::Text, 6), out("@AccountNo", ParamType::Text, 15),
                        in("@UserName", ParamType::Text, 8), in("@UserID", ParamType::Text, 6)},
                       createInstantPayAccountUnit});
    ProcRegistry::add({S("Usp_CheckConsumeIsOutLimit"),
                       {in("@AccountNo", ParamType::Text, 15), in("@DishCode", ParamType::Text, 4),
                        in("@DishQuantity", ParamType::Integer), inout("@CanConsumeMoney", ParamType::Money)},
                       checkConsumeIsOutLimit, true, Isolation::ReadOnly});
    ProcRegistry::add({S("harnix_000118"), {in("@RoomID", ParamType::Text, 6), out("@ExecPriceField", ParamType::Text, 10)},
                       priceRuleProc, false, Isolation::ReadOnly});
}

} // namespace ktv::procs
