// Moving, merging and swapping rooms.
//
// Each procedure locks the bills it changes (in bill-number order), then the
// two rooms (in room-code order), reads the rooms again as locked and checks
// the whole rule of its way on them; only then does it write. A room that
// another station changed between the first look and the locks refuses the
// operation (kMoveSourceChanged or kMoveDestRefused), with nothing written.
#include "database/procs/MoveProcs.h"
#include "database/procs/BillProcs.h"
#include "database/procs/Payments.h"
#include "database/procs/ProcSupport.h"
#include "database/procs/Procs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv::procs {

namespace {

// One room as the procedures read it.
struct Room {
    bool found = false;
    QString code, name, bill, reserveNo, guest, area, type;
    RoomState state = RoomState::Free;
    bool enabled = false, instant = false, useMinimum = false;
    int collected = 0;
    Money fee, hourPrice, programPrice, minimumPrice, minimum;
};

Room readRoom(const QSqlDatabase &db, const QString &code)
{
    Dataset q(db);
    q.setSql(S("SELECT r.房台代码, r.房台名称, r.帐单号, r.预订服务号, r.客户姓名, r.房台状态代码, r.启用状态, r.启用即付款结算, "
               "r.启用最低消费, r.已收取最低消费, r.房台费, r.小时费单价, r.节目费单价, r.最低消费单价, r.最低消费, "
               "a.房台区域描述, t.房台类型描述 FROM T_房台库 r "
               "LEFT JOIN T_房台区域 a ON a.房台区域代码 = r.房台区域代码 "
               "LEFT JOIN T_房台类型 t ON t.房台类型代码 = r.房台类型代码 WHERE r.房台代码 = :c"));
    q.bind(S("c"), code);
    Room r;
    if (q.open() == 0) return r;
    auto text = [&](const char *f) { return q.field(S(f)).asTrimmed(); };
    auto money = [&](const char *f) { return q.field(S(f)).asMoney(); };
    r.found = true;
    r.code = text("房台代码");
    r.name = text("房台名称");
    r.bill = text("帐单号");
    r.reserveNo = text("预订服务号");
    r.guest = text("客户姓名");
    r.area = text("房台区域描述");
    r.type = text("房台类型描述");
    r.state = roomStateOf(q.field(S("房台状态代码")).value());
    r.enabled = q.field(S("启用状态")).asBool();
    r.instant = q.field(S("启用即付款结算")).asBool();
    r.useMinimum = q.field(S("启用最低消费")).asBool();
    r.collected = q.field(S("已收取最低消费")).asInt();
    r.fee = money("房台费");
    r.hourPrice = money("小时费单价");
    r.programPrice = money("节目费单价");
    r.minimumPrice = money("最低消费单价");
    r.minimum = money("最低消费");
    return r;
}

// The two rooms, locked and read again, with the whole rule of the way
// checked on them: 0, or the refusal already recorded in `c`.
struct Pair {
    Room source, dest;
};

int lockAndCheck(ProcContext &c, MoveWay way, const QString &sourceCode, const QString &destCode, Pair &p)
{
    const QSqlDatabase &db = c.db;
    if (sourceCode == destCode) return c.refuse(kMoveDestRefused, S("目标房台不能是源房台。"));
    // A first look tells which bills to lock.
    const Room s0 = readRoom(db, sourceCode);
    const Room d0 = readRoom(db, destCode);
    const bool destBill = way != MoveWay::Move;
    QMap<QString, bool> open;   // bill -> locked open, in bill order
    if (!s0.bill.isEmpty()) open.insert(s0.bill, false);
    if (destBill && !d0.bill.isEmpty()) open.insert(d0.bill, false);
    for (auto it = open.begin(); it != open.end(); ++it) it.value() = lockOpenBill(db, it.key());
    QStringList rooms{sourceCode, destCode};
    rooms.sort();
    for (const QString &r : rooms)
        lockRow(db, Locked::Room, r);

    p.source = readRoom(db, sourceCode);
    p.dest = readRoom(db, destCode);
    const Room &s = p.source;
    const Room &d = p.dest;
    if (!s.found || !procedureRoomRules().accepts(RoomOp::Move, s.state) || s.bill.isEmpty() || s.bill != s0.bill
        || !open.value(s.bill))
        return c.refuse(kMoveSourceChanged, S("房台状态已被其他站点更改，请刷新后再试。"));
    const bool ruleMet = d.found && d.enabled && d.instant == s.instant && moveDestinationStates(way).contains(d.state);
    const bool billMet = !destBill || (!d.bill.isEmpty() && d.bill == d0.bill && d.bill != s.bill && open.value(d.bill));
    if (!ruleMet || !billMet)
        return c.refuse(kMoveDestRefused, way == MoveWay::Move
                                              ? S("目标房台已经处于非【空闲】状态，或者此房台不存在。请核对。")
                                              : S("目标房台已经处于非【使用】状态，或者此房台不存在。请核对。"));
    return 0;
}

// The room and its lines follow the party of `bill`.
void billToRoom(const QSqlDatabase &db, const QString &bill, const Room &room)
{
    const QVariantMap p{{S("b"), bill}, {S("c"), room.code}, {S("n"), room.name}};
    execSql(db, S("UPDATE T_帐单库 SET 房台代码 = :c, 房台名称 = :n WHERE 帐单号 = :b"), p);
    execSql(db, S("UPDATE T_消费明细库 SET 房台代码 = :c, 房台名称 = :n WHERE 帐单号 = :b"), p);
}

// A room left by its party: requesting a change, nothing on it.
void leaveRoom(const QSqlDatabase &db, const Room &room)
{
    execSql(db,
            S("UPDATE T_房台库 SET 房台状态代码 = :s, 帐单号 = '', 预订服务号 = '', 客户姓名 = '', 已收取最低消费 = 0 "
              "WHERE 房台代码 = :c"),
            {{S("s"), code(procedureRoomRules().rule(RoomOp::Move).result())}, {S("c"), room.code}});
}

// A room taking a party: its state, bill, reservation, guest and
// minimum-charge flag.
void takeParty(const QSqlDatabase &db, const Room &room, RoomState state, const QString &bill, const QString &reserveNo,
               const QString &guest, int collected)
{
    execSql(db,
            S("UPDATE T_房台库 SET 房台状态代码 = :s, 帐单号 = :b, 预订服务号 = :r, 客户姓名 = :g, 已收取最低消费 = :m "
              "WHERE 房台代码 = :c"),
            {{S("s"), code(state)}, {S("b"), bill}, {S("r"), reserveNo}, {S("g"), guest}, {S("m"), collected},
             {S("c"), room.code}});
}

// The bill's figures brought up to date; a refusal refuses the operation.
int total(ProcContext &c, const QString &bill, const QString &room)
{
    const Outcome o = AccountTotal{.accountNo = bill, .roomId = room}.call(c.db);
    return o.done() ? 0 : c.refuse(o.code, o.reason);
}

// The row of T_转并台日志 and the operation log.
void logMove(ProcContext &c, const QString &kind, const Pair &p, const QString &bills)
{
    const QString user = c.text(S("@UserName"));
    execSql(c.db,
            S("INSERT INTO T_转并台日志 (日期, 操作类型, 源房台代码, 源房台名称, 源房台区域, 源房台类型, 目标房台名称, 目标房台区域, "
              "目标房台类型, 操作员姓名) VALUES (:t, :k, :sc, :sn, :sa, :st, :dn, :da, :dt, :u)"),
            {{S("t"), Clock::nowStamp()}, {S("k"), kind}, {S("sc"), p.source.code}, {S("sn"), p.source.name},
             {S("sa"), p.source.area}, {S("st"), p.source.type}, {S("dn"), p.dest.name}, {S("da"), p.dest.area},
             {S("dt"), p.dest.type}, {S("u"), user.left(8)}});
    writeOperationLog(c.db, user, c.text(S("@UserID")), kind,
                      S("源房台：%1 目标房台：%2 帐单号：%3").arg(p.source.name, p.dest.name, bills));
}

int moveRoomProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    Pair p;
    if (const int rc = lockAndCheck(c, MoveWay::Move, c.text(S("@SourceRoomID")), c.text(S("@DestRoomID")), p)) return rc;
    const Room &s = p.source;
    const Room &d = p.dest;
    const QString bill = s.bill;
    billToRoom(db, bill, d);
    // The destination's fees from now on; the minimum charge is worked out
    // again by the bill's total.
    execSql(db,
            S("UPDATE T_帐单库 SET 房台费 = :fee, 小时费单价 = :hp, 节目费单价 = :pp, 最低消费单价 = :mp, 最低消费金额 = :ma "
              "WHERE 帐单号 = :b"),
            {{S("fee"), d.fee.toVariant()}, {S("hp"), d.hourPrice.toVariant()}, {S("pp"), d.programPrice.toVariant()},
             {S("mp"), d.minimumPrice.toVariant()}, {S("ma"), (d.useMinimum ? d.minimum : Money()).toVariant()},
             {S("b"), bill}});
    // A minimum collected in advance covers the source's; a higher one here
    // leaves a further amount due.
    const int collected = s.collected == 1 && d.minimum > s.minimum ? 2 : s.collected;
    leaveRoom(db, s);
    takeParty(db, d, s.state, bill, s.reserveNo, s.guest, collected);
    if (const int rc = total(c, bill, d.code)) return rc;
    logMove(c, S("转台"), p, bill);
    return 0;
}

int uniteRoomProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    Pair p;
    if (const int rc = lockAndCheck(c, MoveWay::Unite, c.text(S("@SourceRoomID")), c.text(S("@DestRoomID")), p)) return rc;
    const Room &s = p.source;
    const Room &d = p.dest;
    const QString from = s.bill, to = d.bill;
    const QVariantMap both{{S("f"), from}, {S("t"), to}, {S("c"), d.code}, {S("n"), d.name}};

    // The source's bill as it stands now. The destination takes it whole:
    // its lines, marked as carried from it (they no longer count toward a
    // minimum, bear a service charge, take a discount or bear tax there),
    // and carried lines holding the rest of what the source owed (fees,
    // service, a shortfall of its minimum, less its discount, plus its
    // tax). The merged bill then owes exactly what the two owed apart.
    if (const int rc = total(c, from, s.code)) return rc;
    Dataset b(db);
    b.setSql(S("SELECT 应收金额, 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :f"));
    b.bind(S("f"), from);
    b.open();
    const Money carried = b.field(S("应收金额")).asMoney() - b.field(S("菜类消费金额")).asMoney();

    // Between instant-pay tables, what the source's payments hold beyond its
    // paid lines (a minimum collected in advance) paid for that rest; any
    // part left was asked of no one there and is no one's debt here.
    Money paidPart;
    if (d.instant && carried.cents() > 0) {
        const PaidAtRates paid = paidAtRates(db, from);
        if (!paid.outcome.done()) return c.refuse(paid.outcome.code, paid.outcome.reason);
        const Money paidLines = sumMoney(db,
                                         S("SELECT SUM(金额) FROM T_消费明细库 WHERE 帐单号 = :f AND 付款状态 = '已付款' "
                                           "AND 取消单否 = 0 AND 提赠方式代码 <> 1 AND COALESCE(明细号, '') <> ''"),
                                         both);
        paidPart = std::clamp(paid.total - paidLines, Money(), carried);
    }

    // The lines and the payments go over to the destination bill.
    execSql(db,
            S("UPDATE T_消费明细库 SET 启用计入最低消费 = 0, 启用收取服务费 = 0, 启用允许打折 = 0, "
              "并台原帐单号 = CASE WHEN COALESCE(并台原帐单号, '') = '' THEN :f ELSE 并台原帐单号 END WHERE 帐单号 = :f "
              "AND COALESCE(明细号, '') <> '' AND 取消单否 = 0"),
            both);
    execSql(db, S("UPDATE T_消费明细库 SET 帐单号 = :t, 房台代码 = :c, 房台名称 = :n WHERE 帐单号 = :f"), both);
    execSql(db, S("UPDATE T_帐单付款方式明细 SET 帐单号 = :t WHERE 帐单号 = :f"), both);

    const QString now = Clock::nowStamp();
    const QString user = c.text(S("@UserName")), userId = c.text(S("@UserID"));
    const qint64 batch = scalar(db, S("SELECT COUNT(DISTINCT 明细号) FROM T_消费明细库 WHERE 帐单号 = :t "
                                      "AND COALESCE(明细号, '') <> ''"), both).toLongLong() + 1;
    auto carry = [&](Money amount, bool paid) {
        if (amount.isZero()) return;
        execSql(db,
                S("INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 菜类代码, "
                  "单位, 单价, 数量, 金额, 提赠方式代码, 点菜人姓名, 点菜人代码, 落单时间, 出品状态, 确认出品否, 现卖否, "
                  "取消单否, 付款状态, 收款人姓名, 收款人代码, 启用计入最低消费, 启用收取服务费, 启用允许打折, 并台原帐单号) "
                  "VALUES (:t, :d, :o, :m, :c, :n, '0099', :name, '00', '笔', :a, 1, :a, 0, :un, :ui, :time, '不出品', 1, 0, 0, "
                  ":pay, :pn, :pi, 0, 0, 0, :f)"),
                {{S("t"), to}, {S("d"), now}, {S("o"), nextOrderNo(db)}, {S("m"), QString::number(batch)},
                 {S("c"), d.code}, {S("n"), d.name}, {S("name"), S("并台转入") + s.name}, {S("a"), amount.toVariant()},
                 {S("un"), user}, {S("ui"), userId}, {S("time"), now.mid(11)},
                 {S("pay"), paid ? S("已付款") : QString()}, {S("pn"), paid ? user : QString()},
                 {S("pi"), paid ? userId : QString()}, {S("f"), from}});
    };
    carry(paidPart, true);
    carry(carried - paidPart, false);

    // The source bill carries nothing any more: void, its figures 0.
    execSql(db,
            S("UPDATE T_帐单库 SET 帐单状态代码 = 2, 结算时间 = :now, 备注 = :note, 菜类消费数量 = 0, 菜类消费金额 = 0, "
              "赠送金额 = 0, 小时费金额 = 0, 节目费金额 = 0, 服务费金额 = 0, 折扣金额 = 0, 合计金额 = 0, 税费金额 = 0, "
              "应收金额 = 0 WHERE 帐单号 = :f"),
            {{S("now"), Clock::nowStamp()}, {S("note"), S("并台→") + to}, {S("f"), from}});
    leaveRoom(db, s);
    if (const int rc = total(c, to, d.code)) return rc;
    logMove(c, S("并台"), p, from + S("→") + to);
    return 0;
}

int exchRoomProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    Pair p;
    if (const int rc = lockAndCheck(c, MoveWay::Exchange, c.text(S("@SourceRoomID")), c.text(S("@TargetRoomID")), p))
        return rc;
    const Room &s = p.source;
    const Room &d = p.dest;
    billToRoom(db, s.bill, d);
    billToRoom(db, d.bill, s);
    takeParty(db, s, s.state, d.bill, d.reserveNo, d.guest, d.collected);
    takeParty(db, d, d.state, s.bill, s.reserveNo, s.guest, s.collected);
    if (const int rc = total(c, s.bill, d.code)) return rc;
    if (const int rc = total(c, d.bill, s.code)) return rc;
    logMove(c, S("互换"), p, s.bill + S("⇄") + d.bill);
    return 0;
}

} // namespace

RoomStates moveDestinationStates(MoveWay way)
{
    if (way == MoveWay::Move) return {RoomState::Free};
    return procedureRoomRules().rule(RoomOp::Move).accepts;
}

Outcome MoveRoom::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_MoveRoom"), {{S("@SourceRoomID"), sourceRoomId}, {S("@DestRoomID"), destRoomId},
                                              {S("@UserName"), userName}, {S("@UserID"), userId}});
}

Outcome UniteRoom::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_UniteRoom"), {{S("@SourceRoomID"), sourceRoomId}, {S("@DestRoomID"), destRoomId},
                                               {S("@UserName"), userName}, {S("@UserID"), userId}});
}

Outcome ExchRoom::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("Harnix_000110"), {{S("@SourceRoomID"), sourceRoomId}, {S("@TargetRoomID"), targetRoomId},
                                               {S("@UserName"), userName}, {S("@UserID"), userId}});
}

Outcome runMoveWay(const QSqlDatabase &db, MoveWay way, const QString &sourceRoomId, const QString &destRoomId,
                   const QString &userName, const QString &userId)
{
    switch (way) {
    case MoveWay::Move: return MoveRoom{sourceRoomId, destRoomId, userName, userId}.call(db);
    case MoveWay::Unite: return UniteRoom{sourceRoomId, destRoomId, userName, userId}.call(db);
    case MoveWay::Exchange: return ExchRoom{sourceRoomId, destRoomId, userName, userId}.call(db);
    }
    return Outcome::refused(S("无效的转台方式。"), 9);
}

void registerMoveProcedures()
{
    const QList<ProcParam> move = {in("@SourceRoomID", ParamType::Text, 6), in("@DestRoomID", ParamType::Text, 6),
                                   in("@UserName", ParamType::Text, 8), in("@UserID", ParamType::Text, 6)};
    ProcRegistry::add({S("usp_MoveRoom"), move, moveRoomProc});
    ProcRegistry::add({S("usp_UniteRoom"), move, uniteRoomProc});
    ProcRegistry::add({S("Harnix_000110"),
                       {in("@SourceRoomID", ParamType::Text, 6), in("@TargetRoomID", ParamType::Text, 6),
                        in("@UserName", ParamType::Text, 16), in("@UserID", ParamType::Text, 6)},
                       exchRoomProc});
}

} // namespace ktv::procs
