// Member card top-ups and stored liquor taken onto a bill.
#include "database/procs/MemberProcs.h"
#include "database/procs/LineSupport.h"
#include "database/procs/ProcSupport.h"
#include "database/procs/Procs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv::procs {

// The row is locked before it is read, so the balance returned cannot be one that another station
// is just changing. A card that cannot be locked comes back with found false, which the caller
// must test before using the amounts.
LockedCard lockMemberCard(const QSqlDatabase &db, const QString &cardNo)
{
    LockedCard card;
    const QVariantMap p{{S("c"), cardNo}};
    if (!lockRow(db, Locked::OpenMemberCard, cardNo)) return card;
    eachRow(db, S("SELECT 余额, 累计消费金额 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), p, [&](const QSqlQuery &q) {
        card.found = true;
        card.balance = Money::fromVariant(q.value(0));
        card.spent = Money::fromVariant(q.value(1));
    });
    return card;
}

QString cardNotUsableText() { return S("当前会员卡不存，或会员卡状态非正常使用。请核对。"); }

// Deletes liquor lines that were taken from a card but not yet placed, and puts their counts back
// into the card's store. Each filter widens when left open: kEveryOrder takes all orders of the
// bill, an empty card number all cards, an empty orderer everyone's lines.
void dropPendingLiquor(const QSqlDatabase &db, const QString &accountNo, qint64 orderNo, const QString &cardNo,
                       const QString &ordererId)
{
    struct Pending {
        qint64 id = 0, count = 0;
        QString card, item, name, unit;
    };
    // The lines are read completely before the first delete, so no query is still running over the
    // table while its rows go.
    QList<Pending> lines;
    // A line is pending while it has neither a 明细号 nor a 出品状态 and is not cancelled. Code 3 is what
    // getMenuFromLibProc writes for liquor taken from a card.
    QString sql = S("SELECT ID, 数量, 会员卡编号, 菜品代码, 菜品名称, 单位 FROM T_消费明细库 WHERE 帐单号 = :b "
                    "AND 提赠方式代码 = 3 AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = '' AND 取消单否 = 0");
    QVariantMap params{{S("b"), accountNo}};
    if (orderNo != kEveryOrder) {
        sql += S(" AND 落单序号 = :o");
        params.insert(S("o"), orderNo);
    }
    if (!cardNo.isEmpty()) {
        sql += S(" AND 会员卡编号 = :c");
        params.insert(S("c"), cardNo);
    }
    if (!ordererId.isEmpty()) {
        sql += S(" AND 点菜人代码 = :u");
        params.insert(S("u"), ordererId);
    }
    eachRow(db, sql + S(" ORDER BY ID"), params, [&](const QSqlQuery &q) {
                lines << Pending{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString().trimmed(),
                                 q.value(3).toString().trimmed(), q.value(4).toString().trimmed(),
                                 q.value(5).toString().trimmed()};
            });
    for (const Pending &l : lines) {
        // Only a line still pending gives its count back: one placed by
        // another station meanwhile stays on the bill.
        if (execSql(db,
                    S("DELETE FROM T_消费明细库 WHERE ID = :id AND COALESCE(明细号, '') = '' "
                      "AND COALESCE(出品状态, '') = '' AND 取消单否 = 0"),
                    {{S("id"), l.id}})
            != 1)
            continue;
        // The line is already deleted at this point; without a card or a positive count there is
        // just nothing to give back.
        if (l.card.isEmpty() || l.count <= 0) continue;
        const QVariantMap p{{S("c"), l.card}, {S("i"), l.item}, {S("n"), l.count}};
        // Adds to the stored row of the same card and item: 3 stored and 2 given back make 5. When
        // no such row exists any more, one is created from the name and unit kept on the line,
        // with today as its storing date.
        if (execSql(db, S("UPDATE T_会员卡存酒库 SET 数量 = 数量 + :n WHERE 会员卡编号 = :c AND 菜品代码 = :i"), p) == 0)
            execSql(db,
                    S("INSERT INTO T_会员卡存酒库 (会员卡编号, 菜品代码, 菜品名称, 单位, 数量, 存酒日期) "
                      "VALUES (:c, :i, :name, :unit, :n, :d)"),
                    {{S("c"), l.card}, {S("i"), l.item}, {S("name"), l.name}, {S("unit"), l.unit}, {S("n"), l.count},
                     {S("d"), Clock::nowStamp().left(10)}});
    }
}

namespace {

// usp_MC_PlusMoney
int plusMoneyProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const QString cardNo = c.text(S("@MemberCardNo"));
    const Money plus = c.money(S("@PlusMoney"));
    const Money fact = c.money(S("@FactMoney"));
    // The amount credited must be above 0, while the money received may be 0, as for a top-up
    // given entirely as a bonus.
    if (plus.cents() <= 0) return c.refuse(1, S("充值金额必须大于0。"));
    if (fact.cents() < 0) return c.refuse(2, S("实收金额不能小于0。"));
    // Refused rather than cut: a cut key could match another write's.
    const QString key = c.value(S("@OpKey")).toString().trimmed();
    if (key.size() > kOperationKeyLength) return c.refuse(kProcBadParameter, operationKeyTooLongText());
    qint64 earlier = 0;
    // A repeated call with a key already applied returns the record of the first one and flags it
    // in @Repeated. It has to leave before the balance is touched, or a retry would credit the
    // card twice.
    if (operationApplied(db, key, &earlier)) {
        c.setOut(S("@RecordID"), earlier);
        c.setOut(S("@Repeated"), 1);
        return 0;
    }
    // The lock must precede the calculation: two top-ups of 100 on a balance of 50 would otherwise
    // both read 50 and both write 150.
    const LockedCard card = lockMemberCard(db, cardNo);
    if (!card.found) return c.refuse(3, cardNotUsableText());
    // A balance of 50 topped up by 120 for 100 received becomes 170, of which 20 is recorded as
    // added value (增值金额).
    const Money after = card.balance + plus;
    const Money added = plus - fact;
    // Both derived amounts are tested before the first write, so a refusal leaves the card and its
    // records as they were.
    if (!after.fitsColumn() || !added.fitsColumn()) return c.refuse(kProcMoneyOutOfRange, S("充值金额超出范围。"));

    // Writes the computed balance and not an increment, which is correct only while the lock from
    // lockMemberCard is held.
    execSql(db, S("UPDATE T_会员卡信息 SET 余额 = :a WHERE 会员卡编号 = :c"), {{S("a"), after.toVariant()}, {S("c"), cardNo}});
    const QString user = c.text(S("@UserName"));
    const QString userId = c.text(S("@UserID"));
    // The row keeps the balance before and after, so each top-up can be checked by itself. 日期 is
    // the clock's time but 查询日期 the business day, and the two can differ when business runs past
    // midnight. The returned ID links the operation key and the caller to this row.
    const qint64 id = scalar(db,
                             S("INSERT INTO T_会员卡充值记录明细 (会员卡编号, 日期, 充值金额, 存前金额, 存后金额, 增值金额, 实收金额, "
                               "操作员姓名, 操作员代码, 查询日期) VALUES (:c, :d, :p, :b, :a, :v, :f, :un, :ui, :day) RETURNING ID"),
                             {{S("c"), cardNo}, {S("d"), Clock::nowStamp()}, {S("p"), plus.toVariant()},
                              {S("b"), card.balance.toVariant()}, {S("a"), after.toVariant()}, {S("v"), added.toVariant()},
                              {S("f"), fact.toVariant()}, {S("un"), user}, {S("ui"), userId}, {S("day"), businessDay(db)}})
                          .toLongLong();
    // Ties the key to the new row; this is what operationApplied finds when the same call comes
    // again.
    recordOperation(db, key, S("会员卡充值"), S("T_会员卡充值记录明细"), id);
    writeOperationLog(db, user, userId, S("会员卡充值"),
                      S("会员卡：%1 充值金额：%2 实收金额：%3 存前金额：%4 存后金额：%5")
                          .arg(cardNo, plus.toString(), fact.toString(), card.balance.toString(), after.toString()));
    c.setOut(S("@RecordID"), id);
    c.setOut(S("@Repeated"), 0);
    return 0;
}

// The card in state 0, else the refusal.
int checkCard(ProcContext &c, const QString &cardNo)
{
    // A missing card and a card in another state get the same refusal, since both give a count of
    // 0. An empty number is refused without a query. Callers return a nonzero result at once.
    if (cardNo.isEmpty()
        || scalar(c.db, S("SELECT COUNT(*) FROM T_会员卡信息 WHERE 会员卡编号 = :c AND 状态代码 = 0"), {{S("c"), cardNo}})
                   .toInt()
               == 0)
        return c.refuse(kLiquorCardRefused, S("会员卡【%1】不存在或状态非正常，不能取酒。").arg(cardNo));
    return 0;
}

// usp_MC_GetMenuFromLib
int getMenuFromLibProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const QString bill = c.text(S("@AccountNo"));
    const QString roomCode = c.text(S("@RoomID"));
    const QString cardNo = c.text(S("@MC_No"));
    const QString item = c.text(S("@MenuID"));
    const qint64 count = c.integer(S("@GetCount"));

    // The bill first, as every order on it takes it.
    if (!lockOpenBill(db, bill)) return c.refuse(kLiquorBillRefused, S("帐单不存在、已经结帐或不属于此房台。"));
    // The room is joined by the code the caller passed, not by the bill's own, so that the two can
    // be compared below. The LEFT JOIN keeps the bill's row even when that room does not exist.
    Dataset room(db);
    room.setSql(S("SELECT b.房台代码 AS 帐单房台代码, b.收入类别, r.房台名称, r.房台状态代码, r.帐单号 AS 房台帐单号, "
                  "r.出品部门代码1, r.出品部门代码2, r.出品部门代码3 "
                  "FROM T_帐单库 b LEFT JOIN T_房台库 r ON r.房台代码 = :r WHERE b.帐单号 = :b"));
    room.bind(S("b"), bill);
    room.bind(S("r"), roomCode);
    // Bill and room must point at each other: the bill names this room and the room currently
    // holds this bill. A room that does not exist has an empty 房台帐单号 and fails here too. The
    // room's state must also accept orders.
    if (room.open() == 0 || room.field(S("帐单房台代码")).asTrimmed() != roomCode
        || room.field(S("房台帐单号")).asTrimmed() != bill
        || !procedureRoomRules().accepts(RoomOp::Order, roomStateOf(room.field(S("房台状态代码")).value())))
        return c.refuse(kLiquorBillRefused, S("帐单不存在、已经结帐或不属于此房台。"));
    if (const int rc = checkCard(c, cardNo)) return rc;
    // The lower limit also protects the store: a count of -2 would pass the condition of the
    // update below and add 2 instead of taking them.
    if (count < 1 || count > kMaxItemCount)
        return c.refuse(kLiquorBadCount, S("请输入取酒的【数量】，数量须为1至%1的整数。").arg(kMaxItemCount));

    // Testing and taking are one statement, so two stations cannot both take the last bottles.
    // With 5 stored, taking 3 leaves 2, and a second request for 3 matches no row and is refused.
    // The store falls here already, not when the order is placed.
    if (execSql(db,
                S("UPDATE T_会员卡存酒库 SET 数量 = 数量 - :n WHERE 会员卡编号 = :c AND 菜品代码 = :i AND 数量 >= :n"),
                {{S("n"), count}, {S("c"), cardNo}, {S("i"), item}})
        != 1)
        return c.refuse(kLiquorShort, S("存酒数量不足。"));

    // The stored row is still there after the update, even at quantity 0. The LEFT JOINs let an
    // item that has left the menu be taken out all the same.
    Dataset stock(db);
    stock.setSql(S("SELECT s.菜品代码, s.菜品名称 AS 存酒名称, s.单位 AS 存酒单位, d.菜品名称, d.单位, d.菜类代码, "
                   "d.出品部门代码, d.跟随房台出品设置, k.出品部门代码 AS 菜类出品部门代码 FROM T_会员卡存酒库 s "
                   "LEFT JOIN T_菜品库 d ON d.菜品代码 = s.菜品代码 LEFT JOIN T_菜类库 k ON k.菜类代码 = d.菜类代码 "
                   "WHERE s.会员卡编号 = :c AND s.菜品代码 = :i"));
    stock.bind(S("c"), cardNo);
    stock.bind(S("i"), item);
    stock.open();
    // The menu's current value comes first; the one saved with the stored liquor fills in when the
    // menu has none.
    auto either = [&](const char *menu, const char *stored) {
        const QString v = stock.field(S(menu)).asTrimmed();
        return v.isEmpty() ? stock.field(S(stored)).asTrimmed() : v;
    };
    QString roomName = c.text(S("@RoomName"));
    if (roomName.isEmpty()) roomName = room.field(S("房台名称")).asTrimmed();
    const QString now = Clock::nowStamp();
    // Each withdrawal gets an order number of its own, by which it is later placed or cancelled
    // alone.
    const qint64 orderNo = nextOrderNo(db);
    // Written as a pending line: 明细号 and 出品状态 stay empty until it is placed. Price and amount are
    // 0 and the minimum, service and discount flags are off, so the liquor does not change what
    // the bill owes. The card number must be on the line, because dropPendingLiquor returns the
    // count to the card it finds there.
    execSql(db,
            S("INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 菜类代码, 单位, "
              "单价, 数量, 金额, 提赠方式代码, 提赠人姓名, 提赠人代码, 点菜人姓名, 点菜人代码, 落单时间, 出品要求, 现卖否, "
              "确认出品否, 出品状态, 出品部门代码, 取消单否, 付款状态, 启用计入最低消费, 启用收取服务费, 启用允许打折, "
              "会员卡编号) VALUES (:b, :d, :o, '', :rc, :rn, :i, :n, :k, :u, 0, :q, 0, 3, '', '', :on, :oi, :t, '', 0, 0, "
              "'', :dept, 0, '', 0, 0, 0, :card)"),
            {{S("b"), bill}, {S("d"), now}, {S("o"), orderNo}, {S("rc"), roomCode}, {S("rn"), roomName}, {S("i"), item},
             {S("n"), either("菜品名称", "存酒名称")}, {S("k"), stock.field(S("菜类代码")).asTrimmed()},
             {S("u"), either("单位", "存酒单位")}, {S("q"), count}, {S("on"), c.text(S("@OrderDish_Man_Name"))},
             {S("oi"), c.text(S("@OrderDish_Man_ID"))}, {S("t"), now.mid(11)}, {S("dept"), itemDepartment(stock, room)},
             {S("card"), cardNo}});
    c.setOut(S("@OrderNo"), orderNo);
    return 0;
}

// usp_MC_CancelGetMenu
int cancelGetMenuProc(ProcContext &c)
{
    const QString bill = c.text(S("@AccountNo"));
    const QString cardNo = c.text(S("@MC_No"));
    // Has to stop here, because dropPendingLiquor takes an empty card number to mean every card
    // and would drop other guests' liquor as well.
    if (cardNo.isEmpty()) return 0;
    // The empty orderer lets anyone cancel the withdrawal, whoever entered it. Finding nothing
    // pending is no error, so cancelling twice does no harm.
    dropPendingLiquor(c.db, bill, c.integer(S("@OrderNo")), cardNo, QString());
    return 0;
}

// usp_MC_CommitGetMenu
int commitGetMenuProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const QString bill = c.text(S("@AccountNo"));
    const QString roomCode = c.text(S("@RoomID"));
    const QString cardNo = c.text(S("@MC_No"));
    const qint64 orderNo = c.integer(S("@OrderNo"));
    const QString user = c.text(S("@UserName"));
    const QString userId = c.text(S("@UserID"));

    // The bill is locked before the card is checked, in the same order as when the liquor was
    // taken.
    if (!lockOpenBill(db, bill)) return c.refuse(kLiquorBillRefused, S("帐单不存在、已经结帐或不属于此房台。"));
    // Checked again, since the card's state may have changed between taking the liquor and placing
    // it.
    if (const int rc = checkCard(c, cardNo)) return rc;

    QString witness = c.text(S("@Attestor"));
    const QString witnessId = c.text(S("@AttestorID"));
    // With an ID the witness must be an enabled entry of T_高级经营权限人, and the name found there
    // replaces the one passed in, cut to the 8 characters of @Attestor. Without an ID the passed
    // name is kept unchecked.
    if (!witnessId.isEmpty()) {
        const QVariant name = scalar(db, S("SELECT 员工姓名 FROM T_高级经营权限人 WHERE 员工代码 = :c AND 启用状态 = 1"),
                                     {{S("c"), witnessId}});
        if (!name.isValid() || name.isNull())
            return c.refuse(kLiquorWitness, S("证明人【%1】不是有效的经理。").arg(witnessId));
        witness = name.toString().trimmed().left(8);
    }

    Dataset line(db);
    line.setSql(S("SELECT ID, 点菜人代码, 房台名称, 菜品代码, 菜品名称, 数量, 单位 FROM T_消费明细库 WHERE 帐单号 = :b "
                  "AND 房台代码 = :r AND 落单序号 = :o AND 会员卡编号 = :c AND 提赠方式代码 = 3 "
                  "AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = '' AND 取消单否 = 0"));
    line.bind(S("b"), bill);
    line.bind(S("r"), roomCode);
    line.bind(S("o"), orderNo);
    line.bind(S("c"), cardNo);
    // Exactly one line must match. None means it was placed or cancelled meanwhile; several would
    // leave it open which one the records below describe.
    if (line.open() != 1) return c.refuse(kLiquorNoLine, S("没有待落单的取酒记录，可能已被其他站点落单或删除。"));
    // Kept because placing gives the line a 明细号, after which the search above would no longer find
    // it.
    const qint64 id = line.field(S("ID")).asInt64();

    // Only this order number is placed, so other pending lines of the same orderer stay pending.
    // The orderer is the one on the line, not the user confirming it. Codes 1 to 3 of commitOrder
    // become this procedure's own; others are shifted by 10, so 4 is returned as 14. The reason
    // text is passed on unchanged.
    if (const int rc = commitOrder(c, bill, roomCode, line.field(S("点菜人代码")).asTrimmed(), {orderNo}, true))
        return c.refuse(rc == 1 || rc == 2 ? kLiquorBillRefused : rc == 3 ? kLiquorNoLine : 10 + rc, c.reason());
    // The bar brings the bottle: never held for payment, since it is paid.
    execSql(db,
            S("UPDATE T_消费明细库 SET 提赠人姓名 = :wn, 提赠人代码 = :wi, "
              "出品状态 = CASE WHEN 出品状态 = '待付款' THEN '刚落单' ELSE 出品状态 END WHERE ID = :id"),
            {{S("wn"), witness}, {S("wi"), witnessId}, {S("id"), id}});

    QString roomName = c.text(S("@RoomName"));
    if (roomName.isEmpty()) roomName = line.field(S("房台名称")).asTrimmed();
    const QString now = Clock::nowStamp();
    // One set of values serves both history inserts, so they agree in time, item and count; the
    // second uses only some of them. The store itself is not touched again, as the count was taken
    // off when the line was written.
    const QVariantMap p{{S("c"), cardNo}, {S("t"), now}, {S("b"), bill}, {S("r"), roomName},
                        {S("n"), line.field(S("菜品名称")).asTrimmed()}, {S("i"), line.field(S("菜品代码")).asTrimmed()},
                        {S("q"), line.field(S("数量")).asInt64()}, {S("u"), line.field(S("单位")).asTrimmed()},
                        {S("un"), user}, {S("ui"), userId}, {S("w"), witness}};
    // A withdrawal fills 取出数量 and leaves 存入数量 at 0.
    execSql(db,
            S("INSERT INTO T_会员卡存取酒记录明细 (会员卡编号, 操作时间, 帐单号, 操作来源, 房台名称, 菜品名称, 菜品代码, 取出数量, "
              "存入数量, 单位, 操作员姓名, 操作员代码, 证明人) VALUES (:c, :t, :b, '收银', :r, :n, :i, :q, 0, :u, :un, :ui, :w)"),
            p);
    execSql(db,
            S("INSERT INTO T_会员卡取酒记录 (会员卡编号, 取酒日期, 酒品名称, 房台名称, 数量, 单位, 操作员姓名, 证明人) "
              "VALUES (:c, :t, :n, :r, :q, :u, :un, :w)"),
            p);
    return 0;
}

} // namespace

Outcome PlusMoney::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("usp_MC_PlusMoney"),
                                {{S("@MemberCardNo"), cardNo}, {S("@PlusMoney"), plusMoney.toVariant()},
                                 {S("@FactMoney"), factMoney.toVariant()}, {S("@UserName"), userName},
                                 {S("@UserID"), userId}, {S("@OpKey"), opKey}},
                                &outs);
    // Reset to 0 on a refusal, so an object used for several calls never shows the record of an
    // earlier one.
    recordId = o.done() ? outs.value(S("@RecordID")).toLongLong() : 0;
    repeated = o.done() && outs.value(S("@Repeated")).toInt() == 1;
    return o;
}

Outcome GetMenuFromLib::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("usp_MC_GetMenuFromLib"),
                                {{S("@RoomName"), roomName}, {S("@RoomID"), roomId}, {S("@AccountNo"), accountNo},
                                 {S("@MC_No"), cardNo}, {S("@MenuID"), menuId}, {S("@GetCount"), getCount},
                                 {S("@OrderDish_Man_Name"), ordererName}, {S("@OrderDish_Man_ID"), ordererId}},
                                &outs);
    // The caller needs this number for CommitGetMenu or CancelGetMenu; after a refusal it is 0.
    orderNo = o.done() ? outs.value(S("@OrderNo")).toLongLong() : 0;
    return o;
}

Outcome CancelGetMenu::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_MC_CancelGetMenu"),
                     {{S("@AccountNo"), accountNo}, {S("@MC_No"), cardNo}, {S("@OrderNo"), orderNo}});
}

Outcome CommitGetMenu::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_MC_CommitGetMenu"),
                     {{S("@RoomName"), roomName}, {S("@RoomID"), roomId}, {S("@AccountNo"), accountNo},
                      {S("@MC_No"), cardNo}, {S("@OrderNo"), orderNo}, {S("@Attestor"), attestor},
                      {S("@AttestorID"), attestorId}, {S("@UserName"), userName}, {S("@UserID"), userId}});
}

// Must run before the call() methods above are used, as they reach the procedures by name.
// Procedure and parameter names have to match those in the calls exactly.
void registerMemberProcedures()
{
    ProcRegistry::add({S("usp_MC_PlusMoney"),
                       {in("@MemberCardNo", ParamType::Text, 12), in("@PlusMoney", ParamType::Money),
                        in("@FactMoney", ParamType::Money), in("@UserName", ParamType::Text, 8),
                        in("@UserID", ParamType::Text, 6), in("@OpKey", ParamType::Text, 40),
                        out("@RecordID", ParamType::Integer), out("@Repeated", ParamType::Integer)},
                       plusMoneyProc});
    ProcRegistry::add({S("usp_MC_GetMenuFromLib"),
                       {in("@RoomName", ParamType::Text, 20), in("@RoomID", ParamType::Text, 6),
                        in("@AccountNo", ParamType::Text, 15), in("@MC_No", ParamType::Text, 16),
                        in("@MenuID", ParamType::Text, 4), in("@GetCount", ParamType::Integer),
                        in("@OrderDish_Man_Name", ParamType::Text, 8), in("@OrderDish_Man_ID", ParamType::Text, 6),
                        out("@OrderNo", ParamType::Integer)},
                       getMenuFromLibProc});
    ProcRegistry::add({S("usp_MC_CancelGetMenu"),
                       {in("@AccountNo", ParamType::Text, 15), in("@MC_No", ParamType::Text, 16),
                        in("@OrderNo", ParamType::Integer)},
                       cancelGetMenuProc});
    ProcRegistry::add({S("usp_MC_CommitGetMenu"),
                       {in("@RoomName", ParamType::Text, 20), in("@RoomID", ParamType::Text, 6),
                        in("@AccountNo", ParamType::Text, 15), in("@MC_No", ParamType::Text, 16),
                        in("@OrderNo", ParamType::Integer), in("@Attestor", ParamType::Text, 8),
                        in("@AttestorID", ParamType::Text, 6), in("@UserName", ParamType::Text, 8),
                        in("@UserID", ParamType::Text, 6)},
                       commitGetMenuProc});
}

} // namespace ktv::procs
