// Ordering: pending lines, placing an order, dropping a pending line and the
// automatic order plans.
//
// A pending line has an empty 明细号 and an empty 出品状态 and belongs to its
// orderer (点菜人代码). Placing gives the orderer's pending lines of a bill one
// 明细号 and their production state. Gift allowances are checked when a gift
// line is written and again, on the whole order, when it is placed; they are
// charged only when it is placed.
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Statements.h"
#include "platform/Money.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/Procs.h"
#include "database/procs/ProcSupport.h"
#include "platform/InputRules.h"
#include "database/procs/LineSupport.h"
#include "database/procs/MemberProcs.h"
#include <QHash>
#include <QMap>
#include <QSet>

namespace ktv::procs {

namespace {
// orderDish compares this limit with the orderer's pending rows on the bill, where set-meal
// members and promotion gifts count as rows of their own. commitOrder compares it with the number
// of distinct order numbers. Both refusal messages spell out the 8, so a new value here has to go
// into those texts as well.
constexpr int kMaxPendingLines = 8;

// Lines not yet placed.
const char *const kPending = PendingLine;

// Puts the pending condition in place of {PENDING}, so that the statements here agree on what a
// pending line is. The result is kept under the unexpanded text; callers pass literals and bind
// their values, which keeps the number of stored texts small.
QString pendingSql(const char *sql)
{
    // One cache per thread, so it needs no lock.
    thread_local QHash<QString, QString> made;
    const QString text = S(sql);
    const auto it = made.constFind(text);
    if (it != made.cend()) return *it;
    return *made.insert(text, QString(text).replace(S("{PENDING}"), S(kPending)));
}

// The room of the query's current row (its 房台状态代码) takes orders.
bool takesOrders(const Dataset &room)
{
    // The query must have selected 房台状态代码. Ordering, placing, the automatic plans and the
    // supplementary line all ask this same rule, so a state opened or closed for RoomOp::Order
    // changes them together.
    return procedureRoomRules().accepts(RoomOp::Order, roomStateOf(room.field(S("房台状态代码")).value()));
}

// One line to be written.
struct LineRequest {
    QString roomName, room, bill, item;
    qint64 count = 0;
    // 0 is an ordinary line, 1 a gift, 2 a line with a commission earner. orderDish refuses other
    // values, so stored liquor (kind 3) cannot be ordered this way.
    int kind = 0;
    // The giver fields hold the gift giver for kind 1 and the commission earner for kind 2;
    // insertLine writes them blank for kind 0.
    QString giverName, giverId, ordererName, ordererId;
    // Automatic orders: no limit of lines, set meals with their required members.
    bool automatic = false;
    qint64 orderNo = 0;   // drawn before the transaction; 0: drawn when written
};

} // namespace

// Tells whether a giver may give the gifts in `d`: 0, or refusal 7 with its reason in `c`. It
// writes nothing; chargeGifts does the charging. With pendingToo the giver's stored pending gifts
// are added to the demand, as needed while a line is being ordered. At placing `d` already holds
// those lines, and adding them would count them twice. The two amounts extend the bill's placed
// gifts and sales in the share check.
int checkGiver(ProcContext &c, const QString &giverId, const QString &bill, const GiftDemand &d, bool pendingToo,
               const Money &billGiftsToo, const Money &billSalesToo)
{
    const QSqlDatabase &db = c.db;
    if (giverId.isEmpty()) return c.refuse(7, S("赠送必须指定赠送人。"));
    // The giver's row is locked: gifts of one giver are checked one after the other.
    Dataset g(db);
    g.setSql(S("SELECT 员工姓名, 启用状态, 启用允许赠送, 最高赠送额, 已赠送金额, 最高赠送次数, 赠送限额率 "
               "FROM T_高级经营权限人 WHERE 员工代码 = :g") + forUpdate(db));
    g.bind(S("g"), giverId);
    if (g.open() == 0 || !g.field(S("启用状态")).asBool() || !g.field(S("启用允许赠送")).asBool())
        return c.refuse(7, S("赠送人【%1】没有赠送权限。").arg(giverId));
    const QString name = g.field(S("员工姓名")).asTrimmed();

    for (auto it = d.counts.cbegin(); it != d.counts.cend(); ++it) {
        if (scalar(db, S("SELECT 启用允许赠送 FROM T_菜品库 WHERE 菜品代码 = :d"), {{S("d"), it.key()}}).toInt() != 1)
            return c.refuse(7, S("此菜品不允许赠送。"));
    }

    // A giver with a list of giftable items gives only those, within their counts.
    const int listed = scalar(db, S("SELECT COUNT(*) FROM T_赠送人可赠菜品库 WHERE 赠送人代码 = :g"), {{S("g"), giverId}}).toInt();
    // No rows in the list means no restriction by item. A single row is enough to make the list
    // binding, and an item absent from it is then refused.
    if (listed > 0) {
        for (auto it = d.counts.cbegin(); it != d.counts.cend(); ++it) {
            const QVariant left = scalar(db, S("SELECT 可赠数量 FROM T_赠送人可赠菜品库 WHERE 赠送人代码 = :g AND 菜品代码 = :d"),
                                         {{S("g"), giverId}, {S("d"), it.key()}});
            // The pending sum has no bill condition, so gifts waiting on other bills use up the
            // same count. With 5 left, 3 pending and 3 asked for, used is 6 and the gift is
            // refused.
            qint64 used = it.value();
            if (pendingToo)
                used += scalar(db, pendingSql("SELECT COALESCE(SUM(数量), 0) FROM T_消费明细库 WHERE {PENDING} "
                                              "AND 提赠方式代码 = 1 AND 提赠人代码 = :g AND 菜品代码 = :d"),
                               {{S("g"), giverId}, {S("d"), it.key()}}).toLongLong();
            if (!left.isValid() || left.toLongLong() < used)
                return c.refuse(7, S("赠送人【%1】对此菜品的可赠数量不足。").arg(name));
        }
    }

    const TSysOptInfo opt = freshSysOptions(db, {"赠送限额方式", "赠送额有效期限", "当前营业日期"});
    // Mode 0 limits the giver by an amount of money; another mode limits the gifts to a share of
    // this bill's consumption.
    if (opt.SysOpt_GiftLimitMode == 0) {
        // With a maximum of 500, 300 already given and 100 pending, 100 is left: a gift of exactly
        // 100 passes and a dearer one is refused. The message shows 0 when the remainder is
        // negative.
        Money left = g.field(S("最高赠送额")).asMoney() - g.field(S("已赠送金额")).asMoney();
        if (pendingToo)
            left -= sumMoney(db, pendingSql("SELECT SUM(金额) FROM T_消费明细库 WHERE {PENDING} "
                                            "AND 提赠方式代码 = 1 AND 提赠人代码 = :g"),
                             {{S("g"), giverId}});
        if (d.value > left)
            return c.refuse(7, S("超出赠送人【%1】的可赠送金额（剩余：%2）。")
                                   .arg(name, (left.cents() > 0 ? left : Money()).toString()));
    } else {
        // A share of the bill's consumption.
        const Rate rate = Rate::orZero(g.field(S("赠送限额率")).value());
        // The query sees placed gifts alone. Pending gifts of the bill come in through
        // billGiftsToo and the gifts being checked through d.value, so the caller must keep the
        // two apart.
        const Money gifts = sumMoney(db, S("SELECT SUM(金额) FROM T_消费明细库 WHERE 帐单号 = :b AND 取消单否 = 0 "
                                           "AND 提赠方式代码 = 1 AND COALESCE(明细号, '') <> ''"), {{S("b"), bill}})
                            + billGiftsToo + d.value;
        const Money sales = sumMoney(db, S("SELECT SUM(金额) FROM T_消费明细库 WHERE 帐单号 = :b AND 取消单否 = 0 "
                                           "AND 提赠方式代码 <> 1 AND COALESCE(明细号, '') <> ''"), {{S("b"), bill}})
                            + billSalesToo;
        // Both sides are multiplied out instead of dividing, so a bill without sales needs no
        // special case: there a gift with a price is refused. With sales of 1000 and a rate of 10,
        // the right side is 10000; gifts of 100 just pass and gifts of 101 are refused.
        if (gifts.times(100) > sales.mulRate(rate))
            return c.refuse(7, S("赠送金额超出本房台消费额的赠送限额。"));
    }

    const int maxTimes = g.field(S("最高赠送次数")).asInt();
    // A maximum of 0 means no limit on the number of gifts.
    if (maxTimes > 0) {
        // Gifts of the period: the open day, and with a monthly period the
        // closed days of the month as well.
        qint64 done = scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 提赠方式代码 = 1 AND 提赠人代码 = :g "
                                   "AND 取消单否 = 0 AND COALESCE(明细号, '') <> ''"), {{S("g"), giverId}}).toLongLong();
        if (pendingToo)
            done += scalar(db, pendingSql("SELECT COUNT(*) FROM T_消费明细库 WHERE {PENDING} AND 提赠方式代码 = 1 "
                                          "AND 提赠人代码 = :g"), {{S("g"), giverId}}).toLongLong();
        // Period 0 is the monthly one. The range runs from the 1st up to but not including the
        // business day, because the open day's lines were counted above from the current table. On
        // the 17th it covers the 1st to the 16th; on the 1st it is empty.
        if (opt.SysOpt_GiftPeriod == 0) {
            const QString day = businessDay(opt);
            done += scalar(db, S("SELECT COUNT(*) FROM T_历史消费明细库 WHERE 提赠方式代码 = 1 AND 提赠人代码 = :g "
                                 "AND 取消单否 = 0 AND 查询日期 >= :m AND 查询日期 < :d"),
                           {{S("g"), giverId}, {S("m"), day.left(8) + S("01")}, {S("d"), day}}).toLongLong();
        }
        // Lines are counted here, not pieces: a gift line of 5 pieces is one time. With a maximum
        // of 3 and 2 done, one more line passes and two are refused.
        if (done + d.lines > maxTimes) return c.refuse(7, S("可赠送的次数已达到限制"));
    }
    return 0;
}

// Moves the giver's allowances by the demand: sign 1 charges them, -1 gives them back. No limit is
// tested here, so a charge must follow checkGiver in the same transaction, while the giver's row
// is still locked.
void chargeGifts(const QSqlDatabase &db, const QString &giverId, const GiftDemand &d, int sign)
{
    execSql(db, S("UPDATE T_高级经营权限人 SET 已赠送金额 = 已赠送金额 + :v WHERE 员工代码 = :g"),
            {{S("v"), d.value.times(sign).toVariant()}, {S("g"), giverId}});
    // For a giver without a list of giftable items these updates match no row, which leaves such a
    // giver limited by the other rules alone.
    for (auto n = d.counts.cbegin(); n != d.counts.cend(); ++n)
        execSql(db, S("UPDATE T_赠送人可赠菜品库 SET 可赠数量 = 可赠数量 - :n WHERE 赠送人代码 = :g AND 菜品代码 = :d"),
                {{S("n"), n.value() * sign}, {S("g"), giverId}, {S("d"), n.key()}});
}

// Finds the department that makes the item. When the item follows the room, its setting 1, 2 or 3
// picks the room's column of that number, so "2" reads 出品部门代码2. If that is blank, or the item does
// not follow the room, the item's own department counts, and after it the category's. Both rows
// must have been selected with these columns.
QString itemDepartment(const Dataset &item, const Dataset &room)
{
    const QString follow = item.field(S("跟随房台出品设置")).asTrimmed();
    if (follow == QLatin1String("1") || follow == QLatin1String("2") || follow == QLatin1String("3")) {
        const QString dept = room.field(S("出品部门代码") + follow).asTrimmed();
        if (!dept.isEmpty()) return dept;
    }
    const QString dept = item.field(S("出品部门代码")).asTrimmed();
    return dept.isEmpty() ? item.field(S("菜类出品部门代码")).asTrimmed() : dept;
}

namespace {

// The values of one row before it is written. lineOf fills them from the menu; orderDish then
// changes what differs for the head line, set-meal members and promotion gifts.
struct Line {
    QString item, name, category, unit, dept;
    // Unit price; insertLine works out the amount from it, so a price of 0 makes the amount 0 too.
    Money price;
    qint64 count = 0;
    int kind = 0;
    QString giverName, giverId;
    bool minimum = false, service = false, discount = false;
};

// Writes one row as pending: 明细号 and 出品状态 are blank, which is how commitOrder and the pending
// queries find it. The names are cut to 8 characters and the codes to 6. The item's name, price
// and flags are copied into the row, so later changes to the menu do not reach it.
void insertLine(const QSqlDatabase &db, const LineRequest &r, qint64 orderNo, const Line &l)
{
    // One stamp gives both 日期 and 落单时间, so the two cannot disagree. mid(11) drops the date and the
    // blank after it, leaving the time.
    const QString now = Clock::nowStamp();
    execSql(db,
            S("INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 菜类代码, 单位, "
              "单价, 数量, 金额, 提赠方式代码, 提赠人姓名, 提赠人代码, 点菜人姓名, 点菜人代码, 落单时间, 出品要求, 现卖否, "
              "确认出品否, 出品状态, 出品部门代码, 取消单否, 付款状态, 启用计入最低消费, 启用收取服务费, 启用允许打折) "
              "VALUES (:b, :d, :o, '', :rc, :rn, :i, :n, :c, :u, :p, :q, :a, :k, :gn, :gi, :on, :oi, :t, '', 0, 0, '', "
              ":dept, 0, '', :mi, :sv, :di)"),
            {{S("b"), r.bill}, {S("d"), now}, {S("o"), orderNo}, {S("rc"), r.room}, {S("rn"), r.roomName},
             {S("i"), l.item}, {S("n"), l.name}, {S("c"), l.category}, {S("u"), l.unit}, {S("p"), l.price.toVariant()},
             {S("q"), l.count}, {S("a"), l.price.times(l.count).toVariant()}, {S("k"), l.kind},
             {S("gn"), l.kind == 0 ? S("") : l.giverName.left(8)}, {S("gi"), l.kind == 0 ? S("") : l.giverId.left(6)},
             {S("on"), r.ordererName.left(8)}, {S("oi"), r.ordererId.left(6)}, {S("t"), now.mid(11)},
             {S("dept"), l.dept}, {S("mi"), l.minimum ? 1 : 0}, {S("sv"), l.service ? 1 : 0}, {S("di"), l.discount ? 1 : 0}});
}

// An item with the values a line takes from it: its price in the room's
// column, the department of its category, its set meal and whether a
// promotion names it.
Dataset *openItem(Dataset &ds, const QString &code, const QString &priceColumn)
{
    // priceColumn is one of the six price columns named by the price rule.
    ds.setSql(S("SELECT d.菜品代码, d.菜品名称, d.菜类代码, d.单位, d.启用状态, d.启用允许赠送, d.启用计入最低消费, "
                "d.启用收取服务费, d.启用允许打折, d.出品部门代码, d.跟随房台出品设置, d.%1 AS 执行单价, "
                "c.出品部门代码 AS 菜类出品部门代码, p.套餐方案代码, p.启用计入最低消费 AS 套餐计入最低消费, "
                "p.启用收取服务费 AS 套餐收取服务费, p.启用允许打折 AS 套餐允许打折, "
                "(SELECT COUNT(*) FROM T_消费赠送条件 g WHERE g.菜品代码 = d.菜品代码) AS 促销数 "
                "FROM T_菜品库 d LEFT JOIN T_菜类库 c ON c.菜类代码 = d.菜类代码 "
                "LEFT JOIN T_套餐方案 p ON p.菜品代码 = d.菜品代码 WHERE d.菜品代码 = :d")
                  .arg(priceColumn));
    // The pointer returned is the caller's own dataset and serves as a found flag; nothing is
    // handed over to be freed. An item that is switched off is still found, so a caller to whom
    // that matters tests 启用状态 itself.
    ds.bind(S("d"), code);
    return ds.open() > 0 ? &ds : nullptr;
}

// Builds a line from the current row of openItem and the room's three departments. The kind stays
// 0 and the giver blank; callers set these afterwards where needed.
Line lineOf(const Dataset &item, const Dataset &room, qint64 count)
{
    Line l;
    l.item = item.field(S("菜品代码")).asTrimmed();
    l.name = item.field(S("菜品名称")).asTrimmed();
    l.category = item.field(S("菜类代码")).asTrimmed();
    l.unit = item.field(S("单位")).asTrimmed();
    l.price = item.field(S("执行单价")).asMoney();
    l.count = count;
    l.minimum = item.field(S("启用计入最低消费")).asBool();
    l.service = item.field(S("启用收取服务费")).asBool();
    l.discount = item.field(S("启用允许打折")).asBool();
    l.dept = itemDepartment(item, room);
    return l;
}

// usp_OrderDish: one pending line, with the members of a set meal and the
// gifts of a promotion under its order number.
int orderDish(ProcContext &c, LineRequest r)
{
    const QSqlDatabase &db = c.db;
    // The bill first, then the room, then read: lines of one bill are
    // written one after the other, and the room's state holds until commit.
    lockRow(db, Locked::Bill, r.bill);
    // The same order, bill before room, is used in commitOrder and placeSupplementaryLine. Taking
    // them the other way round in one place could make two stations wait for each other.
    lockRow(db, Locked::Room, r.room);
    Dataset room(db);
    // The room is joined by the code passed in, not by the bill's own room. That lets the checks
    // below compare both directions: the bill must name this room, and the room must hold this
    // bill.
    room.setSql(S("SELECT b.房台代码 AS 帐单房台代码, b.帐单状态代码, b.收入类别, r.房台状态代码, r.帐单号 AS 房台帐单号, "
                  "r.房台名称, r.出品部门代码1, r.出品部门代码2, r.出品部门代码3 "
                  "FROM T_帐单库 b LEFT JOIN T_房台库 r ON r.房台代码 = :r WHERE b.帐单号 = :b"));
    room.bind(S("b"), r.bill);
    room.bind(S("r"), r.room);
    if (r.bill.isEmpty() || room.open() == 0 || room.field(S("帐单状态代码")).asInt() != 0
        || room.field(S("帐单房台代码")).asTrimmed() != r.room)
        return c.refuse(1, S("帐单不存在、已经结帐或不属于此房台。"));
    // An instant-pay bill gets a promotion's gifts only where the promotion's period allows
    // instant pay.
    const bool instantBill = room.field(S("收入类别")).asInt() == 1;
    if (room.field(S("房台帐单号")).asTrimmed() != r.bill
        || !takesOrders(room))
        return c.refuse(2, S("此房台的【房台状态】可能已经发生改变。"));
    if (r.roomName.isEmpty()) r.roomName = room.field(S("房台名称")).asTrimmed();

    // Chosen once, so the head line and the promotion gifts are priced from the same column.
    const QString priceColumn = priceColumnForRoom(db, r.room);
    Dataset item(db);
    if (!openItem(item, r.item, priceColumn) || !item.field(S("启用状态")).asBool())
        return c.refuse(3, S("没有此【代码】的菜品。"));
    if (r.count < 1) return c.refuse(4, S("请输入点菜的【数量】，并且保证其数量值不为【0】。"));
    if (r.count > kMaxItemCount) return c.refuse(4, S("点菜数量不能超过%1。").arg(kMaxItemCount));
    if (r.kind < 0 || r.kind > 2) return c.refuse(5, S("无效的提赠方式。"));
    // A commission line needs an earner listed in T_提成权限人; a blank code is refused without a
    // query.
    if (r.kind == 2
        && (r.giverId.isEmpty()
            || scalar(db, S("SELECT COUNT(*) FROM T_提成权限人 WHERE 提成人代码 = :c"), {{S("c"), r.giverId}}).toInt() == 0))
        return c.refuse(6, S("提成人无效，请重新选择提成人。"));

    if (!r.automatic) {
        // Counted before the new rows are written, per orderer and bill. With 7 rows pending a set
        // meal is still accepted, although its members take the count past 8; the next order is
        // then refused.
        const int pending = scalar(db, pendingSql("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b "
                                                  "AND 点菜人代码 = :u AND {PENDING}"),
                                   {{S("b"), r.bill}, {S("u"), r.ordererId}}).toInt();
        if (pending >= kMaxPendingLines)
            return c.refuse(8, S("一次性落单数已超出限制（每次最大落单数为8项），请分多次落单。"));
    }

    Line head = lineOf(item, room, r.count);
    // A price the menu should never hold is refused, never ordered.
    if (head.price.cents() < 0 || head.price.cents() > kMaxAmountCents)
        return c.refuse(9, S("菜品【%1】的单价无效（须为0到%2之间的金额），请在菜品设置中修改。")
                               .arg(head.name, Money::fromCents(kMaxAmountCents).toString()));
    // A valid price times a valid count can still be too large for the amount column, so the
    // product is tested before it is written.
    if (!head.price.times(head.count).fitsColumn()) return c.refuse(9, S("点菜金额超出范围。"));
    head.kind = r.kind;
    head.giverName = r.giverName;
    head.giverId = r.giverId;

    if (r.kind == 1) {
        // The demand covers this new line alone. The giver's earlier pending gifts are added
        // inside checkGiver because pendingToo is true.
        GiftDemand d;
        d.counts.insert(head.item, head.count);
        d.value = head.price.times(head.count);
        d.lines = 1;
        // These two sums take the bill's pending lines from all orderers, so a gift may lean on
        // sales that are ordered but not yet placed. commitOrder repeats the check with the sales
        // being placed.
        const Money billSales = sumMoney(db, pendingSql("SELECT SUM(金额) FROM T_消费明细库 WHERE 帐单号 = :b "
                                                        "AND 提赠方式代码 <> 1 AND {PENDING}"), {{S("b"), r.bill}});
        const Money billGifts = sumMoney(db, pendingSql("SELECT SUM(金额) FROM T_消费明细库 WHERE 帐单号 = :b "
                                                        "AND 提赠方式代码 = 1 AND {PENDING}"), {{S("b"), r.bill}});
        if (const int rc = checkGiver(c, r.giverId, r.bill, d, true, billGifts, billSales)) return rc;
    }

    // Set meal: the members chosen for this bill and plan, used up here.
    QList<Line> members;
    const QString planCode = item.field(S("套餐方案代码")).asTrimmed();
    // An automatic order has nobody choosing members, so it takes those marked as required in the
    // plan. Otherwise the members chosen beforehand for this bill and plan are read.
    if (!planCode.isEmpty()) {
        Dataset chosen(db);
        if (r.automatic)
            chosen.setSql(S("SELECT 菜品代码, 数量 FROM T_套餐成员明细 WHERE 套餐方案代码 = :p AND 启用落单必点 = 1 ORDER BY ID"));
        else
            chosen.setSql(S("SELECT 菜品代码, 数量 FROM T_备落单套餐成员明细 WHERE 帐单号 = :b AND 套餐方案代码 = :p ORDER BY ID"));
        chosen.bind(S("p"), planCode);
        // The statement for automatic orders has no :b, so the bill is bound just for the other
        // one.
        if (!r.automatic) chosen.bind(S("b"), r.bill);
        chosen.open();
        for (chosen.first(); !chosen.eof(); chosen.next()) {
            Dataset member(db);
            const qint64 perSet = chosen.field(S("数量")).asInt64();
            // A member whose item is gone, or whose count is 0 or less, is left out without
            // refusing the set meal.
            if (!openItem(member, chosen.field(S("菜品代码")).asTrimmed(), priceColumn) || perSet <= 0) continue;
            // The member's count follows the number of sets: 2 per set and 3 sets give 6. Its
            // price is then set to 0 because the head line carries the price of the whole meal.
            Line m = lineOf(member, room, perSet * r.count);
            m.price = Money();
            // The set meal's flags govern its members.
            m.minimum = item.field(S("套餐计入最低消费")).asBool();
            m.service = item.field(S("套餐收取服务费")).asBool();
            m.discount = item.field(S("套餐允许打折")).asBool();
            members << m;
        }
        if (!r.automatic)
            execSql(db, S("DELETE FROM T_备落单套餐成员明细 WHERE 帐单号 = :b AND 套餐方案代码 = :p"),
                    {{S("b"), r.bill}, {S("p"), planCode}});
    }

    // Promotions whose period holds the order time.
    QList<Line> promoted;
    Dataset promo(db);
    // The count came along with the item, so an item without promotions costs no further query.
    if (item.field(S("促销数")).asInt() > 0) {
        const QString t = Clock::timeText();
        promo.setSql(S("SELECT s.开始时间, s.截止时间, s.启用允许即付款, g.消费数量, g.赠送菜品代码, g.赠送数量, g.赠送人姓名, "
                       "g.赠送人代码 FROM T_消费赠送条件 g JOIN T_消费赠送时间段 s ON s.代码 = g.代码 "
                       "WHERE g.菜品代码 = :d ORDER BY g.ID"));
        promo.bind(S("d"), head.item);
        promo.open();
        const bool perOrder = freshSysOptions(db, {"消费赠送执行方式"}).SysOpt_PromotionMode == 0;
        for (promo.first(); !promo.eof(); promo.next()) {
            const QString from = promo.field(S("开始时间")).asTrimmed(), to = promo.field(S("截止时间")).asTrimmed();
            // A period whose start is later than its end runs over midnight. From 22:00 to 02:00,
            // both 23:30 and 01:00 are inside and 12:00 is not. Both ends belong to the period.
            // The times are compared as text, so the stored ones must have the same zero-padded
            // form as the clock's.
            const bool inside = from <= to ? (t >= from && t <= to) : (t >= from || t <= to);
            if (!inside || (instantBill && !promo.field(S("启用允许即付款")).asBool())) continue;
            const qint64 need = promo.field(S("消费数量")).asInt64();
            const qint64 each = promo.field(S("赠送数量")).asInt64();
            // Besides skipping promotions that give nothing, this keeps the divisions below from
            // dividing by zero.
            if (need <= 0 || each <= 0) continue;
            const QString giftItem = promo.field(S("赠送菜品代码")).asTrimmed();
            qint64 n;
            // Per order, each full group of the needed count earns its gifts and the rest is
            // dropped by the integer division: 7 ordered with 3 needed and 1 given makes 7 / 3 * 1
            // = 2.
            if (perOrder) {
                n = r.count / need * each;
            } else {
                // In the other mode the whole bill counts, pending and placed lines alike. The
                // line being ordered is not written yet, so its count is added by hand.
                const qint64 ordered = scalar(db, S("SELECT COALESCE(SUM(数量), 0) FROM T_消费明细库 WHERE 帐单号 = :b "
                                                    "AND 菜品代码 = :d AND 提赠方式代码 <> 1 AND 取消单否 = 0"),
                                              {{S("b"), r.bill}, {S("d"), head.item}}).toLongLong() + r.count;
                // Counts just those gifts that share an order number with the promoted item, so
                // the same item given for another reason does not reduce what is due here.
                const qint64 given = scalar(db, S("SELECT COALESCE(SUM(g.数量), 0) FROM T_消费明细库 g WHERE g.帐单号 = :b "
                                                  "AND g.菜品代码 = :gi AND g.提赠方式代码 = 1 AND g.取消单否 = 0 AND g.落单序号 IN "
                                                  "(SELECT h.落单序号 FROM T_消费明细库 h WHERE h.帐单号 = :b AND h.菜品代码 = :d)"),
                                            {{S("b"), r.bill}, {S("gi"), giftItem}, {S("d"), head.item}}).toLongLong();
                // With 3 needed and 1 given, 4 ordered before, 1 gift received and 2 ordered now,
                // the result is 6 / 3 * 1 - 1 = 1. It can be negative after cancellations, and the
                // test below then skips the promotion.
                n = ordered / need * each - given;
            }
            Dataset gift(db);
            if (n <= 0 || !openItem(gift, giftItem, priceColumn)) continue;
            Line g = lineOf(gift, room, n);
            // A promotion gift is an ordinary gift line in the name of the promotion's giver, so
            // it draws on that person's allowances when it is placed.
            g.kind = 1;
            g.giverName = promo.field(S("赠送人姓名")).asTrimmed();
            g.giverId = promo.field(S("赠送人代码")).asTrimmed();
            GiftDemand d;
            d.counts.insert(g.item, n);
            d.value = g.price.times(n);
            d.lines = 1;
            // The check runs in a context of its own, so a refusal does not end up in `c`. The
            // customer's order goes through without the gift when the promotion's giver has no
            // allowance left.
            ProcContext probe(db);
            if (checkGiver(probe, g.giverId, r.bill, d, true, Money(), Money()) != 0) continue;
            promoted << g;
        }
    }

    // All rows are tested before the first insert. Members pass the price test with their price of
    // 0; for gifts it matters, since their price comes straight from the menu.
    for (const QList<Line> *lines : {&members, &promoted})
        for (const Line &l : *lines) {
            if (l.price.cents() < 0 || l.price.cents() > kMaxAmountCents)
                return c.refuse(9, S("菜品【%1】的单价无效（须为0到%2之间的金额），请在菜品设置中修改。")
                                       .arg(l.name, Money::fromCents(kMaxAmountCents).toString()));
            if (!l.price.times(l.count).fitsColumn()) return c.refuse(9, S("点菜金额超出范围。"));
        }

    // Automatic orders come here with 0 and draw their number inside the transaction.
    const qint64 orderNo = r.orderNo > 0 ? r.orderNo : nextOrderNo(db);
    // The head line, its members and its gifts share one order number. cancelMenuProc relies on
    // this to drop them together, commitOrder to count them as one order, and the promotion count
    // above to find earlier gifts.
    insertLine(db, r, orderNo, head);
    for (const Line &m : members) insertLine(db, r, orderNo, m);
    for (const Line &g : promoted) insertLine(db, r, orderNo, g);
    return 0;
}

int orderDishProc(ProcContext &c)
{
    LineRequest r;
    r.roomName = c.text(S("@RoomName"));
    r.room = c.text(S("@RoomID"));
    r.bill = c.text(S("@AccountNo"));
    r.item = c.text(S("@MenuID"));
    r.count = c.integer(S("@OrderCount"));
    r.kind = int(c.integer(S("@ULM_Type")));
    r.giverName = c.text(S("@ULM_Name"));
    r.giverId = c.text(S("@ULM_ID"));
    r.ordererName = c.text(S("@OrderDish_Man_Name"));
    r.ordererId = c.text(S("@OrderDish_Man_ID"));
    // When no number was drawn the value converts to 0, and orderDish draws one itself.
    r.orderNo = c.drawn.value(S("落单序号")).toLongLong();
    return orderDish(c, r);
}

// The line's order number is drawn before its transaction: stations
// ordering at once do not queue on the counter.
int drawOrderNo(ProcContext &c)
{
    // A number drawn for an order that is then refused is not used again, so gaps in the order
    // numbers are normal.
    c.drawn.insert(S("落单序号"), nextOrderNo(c.db));
    return 0;
}

} // namespace

// Places the orderer's pending lines of this bill and room: reads them, makes every check, and
// then writes. An empty `only` takes all of them; otherwise just the order numbers listed.
// `automatic` lifts the limit on the number of orders. Returns 0 or a refusal from 1 to 7. The
// bill's own totals are not updated here; that is left to the caller.
int commitOrder(ProcContext &c, const QString &billNo, const QString &roomCode, const QString &ordererId,
                const QList<qint64> &only, bool automatic)
{
    const QSqlDatabase &db = c.db;
    // The bill and the room are locked first, so placings on one bill follow
    // one another and each sees what the one before placed.
    lockRow(db, Locked::Bill, billNo);
    lockRow(db, Locked::Room, roomCode);
    Dataset bill(db);
    bill.setSql(S("SELECT b.房台代码, b.帐单状态代码, b.收入类别, b.启用消费限制, b.消费限制金额, b.应收金额, b.菜类消费金额, "
                  "r.房台状态代码, r.帐单号 AS 房台帐单号 FROM T_帐单库 b LEFT JOIN T_房台库 r ON r.房台代码 = :r "
                  "WHERE b.帐单号 = :b"));
    bill.bind(S("b"), billNo);
    bill.bind(S("r"), roomCode);
    if (bill.open() == 0 || bill.field(S("房台帐单号")).asTrimmed() != billNo
        || !takesOrders(bill))
        return c.refuse(1, S("此房台的【房台状态】可能已经发生改变。"));
    if (bill.field(S("帐单状态代码")).asInt() != 0 || bill.field(S("房台代码")).asTrimmed() != roomCode)
        return c.refuse(2, S("此帐单已经结帐或作废。"));
    const bool instant = bill.field(S("收入类别")).asInt() == 1;
    const Money ceiling = bill.field(S("消费限制金额")).asMoney();
    // A ceiling switched on with an amount of 0 counts as no ceiling.
    const bool ceilingSet = bill.field(S("启用消费限制")).asBool() && ceiling.cents() > 0;
    // The options are read only when one of them is needed: the scheme is used under a ceiling and
    // the flow mode on an instant-pay bill.
    int scheme = 0, flowMode = 0;
    if (ceilingSet || instant) {
        const TSysOptInfo opt = freshSysOptions(db, {"房台封顶消费限制方案", "即付款流程模式"});
        scheme = opt.SysOpt_CeilingScheme;
        flowMode = opt.SysOpt_InstantPayFlowMode;
    }

    Dataset p(db);
    p.setSql(pendingSql("SELECT ID, 落单序号, 菜品代码, 数量, 金额, 提赠方式代码, 提赠人代码, 确认出品否 FROM T_消费明细库 "
                        "WHERE 帐单号 = :b AND 房台代码 = :r AND 点菜人代码 = :u AND {PENDING} ORDER BY 落单序号, ID"));
    p.bind(S("b"), billNo);
    p.bind(S("r"), roomCode);
    p.bind(S("u"), ordererId);
    p.open();
    // The row IDs are fixed here, and the updates at the end name these IDs. What is placed is
    // therefore what was checked.
    QList<qint64> ids;
    QSet<qint64> orderNos;
    Money sales;
    // The map is sorted by giver code, so each placing locks its givers in the same order and two
    // placings with the same givers cannot block each other.
    QMap<QString, GiftDemand> gifts;   // by giver
    Money giftTotal;
    for (p.first(); !p.eof(); p.next()) {
        const qint64 orderNo = p.field(S("落单序号")).asInt64();
        if (!only.isEmpty() && !only.contains(orderNo)) continue;
        ids << p.field(S("ID")).asInt64();
        orderNos.insert(orderNo);
        const Money amount = p.field(S("金额")).asMoney();
        // Gifts are gathered by giver and stay out of the sales. The sales figure is what counts
        // toward the ceiling, the clerk's limit and the base of the gift share.
        if (p.field(S("提赠方式代码")).asInt() == 1) {
            GiftDemand &d = gifts[p.field(S("提赠人代码")).asTrimmed()];
            d.counts[p.field(S("菜品代码")).asTrimmed()] += p.field(S("数量")).asInt64();
            d.value += amount;
            ++d.lines;
            giftTotal += amount;
        } else {
            sales += amount;
        }
    }
    if (ids.isEmpty()) return c.refuse(3, S("无菜品项可供落单！"));
    // Order numbers are counted, not rows, so a set meal with its members and gifts is one order.
    if (!automatic && orderNos.size() > kMaxPendingLines)
        return c.refuse(7, S("一次性落单数已超出限制（每次最大落单数为8项），请分多次落单。"));

    // The room's ceiling, on what is placed (figures of the last bill total
    // with its lines counted afresh) and this order.
    if (ceilingSet) {
        const Money placed = sumMoney(db, S("SELECT SUM(金额) FROM T_消费明细库 WHERE 帐单号 = :b AND 取消单否 = 0 "
                                            "AND 提赠方式代码 <> 1 AND COALESCE(明细号, '') <> ''"), {{S("b"), billNo}});
        Money base = placed;
        // Scheme 0 counts fees toward the ceiling as well, taken as the amount due less the items.
        // A negative difference, as a discount can cause, does not widen the ceiling.
        if (scheme == 0) {
            const Money fees = bill.field(S("应收金额")).asMoney() - bill.field(S("菜类消费金额")).asMoney();
            if (fees.cents() > 0) base += fees;
        }
        // With a ceiling of 1000, 600 placed and 100 in fees, the base is 700. An order of 300
        // still passes; one of 301 is refused with 300 shown as the amount left.
        if (base + sales > ceiling) {
            const Money left = ceiling - base;
            return c.refuse(4, S("你点的菜已经超出房台的峰顶消费限制，您还能继续点菜的金额为: %1")
                                   .arg((left.cents() > 0 ? left : Money()).wholeRounded()));
        }
    }

    // People after the bill and the room: the order clerk, then the givers
    // (checkGiver locks each).
    const bool bookDebt = instant && (flowMode == 0 || flowMode == 2);
    // Without this lock, two placings by one clerk on different bills could both read the same
    // current amount and together pass the limit.
    if (bookDebt) lockRow(db, Locked::Clerk, ordererId);
    for (auto it = gifts.cbegin(); it != gifts.cend(); ++it) {
        // pendingToo is false because the demand already holds the pending lines being placed. The
        // gifts of the other givers in this order are passed separately: with 30 from one and 20
        // from another, the first is checked with 20 plus its own 30. The giver's reason is kept,
        // but the code becomes 5.
        if (checkGiver(c, it.key(), billNo, it.value(), false, giftTotal - it.value().value, sales) != 0)
            return c.refuse(5, c.reason());
    }

    Dataset clerk(db);
    clerk.setSql(S("SELECT 落单金额上限, 当前落单金额 FROM T_点单员 WHERE 员工代码 = :u"));
    clerk.bind(S("u"), ordererId);
    // The query is opened only when the amount is to be booked. An orderer who is not in T_点单员 has
    // no limit and nothing is booked on them.
    const bool isClerk = bookDebt && clerk.open() > 0;
    if (isClerk) {
        const Money cap = clerk.field(S("落单金额上限")).asMoney();
        const Money owed = clerk.field(S("当前落单金额")).asMoney();
        // A limit of 0 means none. With a limit of 500 and 450 booked, sales of 60 are refused and
        // sales of 50 pass.
        if (cap.cents() > 0 && owed + sales > cap)
            return c.refuse(6, S("超出点单员的落单金额上限（可落单金额：%1）。").arg((cap - owed).toString()));
    }

    // Charge the gifts.
    for (auto it = gifts.cbegin(); it != gifts.cend(); ++it) chargeGifts(db, it.key(), it.value(), 1);

    // The next batch number is the number of batches so far plus one: with batches 1 and 2 on the
    // bill this gives 3. Cancelled lines are counted too, so their batch number is not given out
    // again. The lock on the bill keeps two placings from getting the same number.
    const qint64 batch = scalar(db, S("SELECT COUNT(DISTINCT 明细号) FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') <> ''"),
                                {{S("b"), billNo}}).toLongLong() + 1;
    // In flow mode 2 the lines of an instant-pay bill start as waiting for payment; otherwise they
    // start as just placed. Rows with 确认出品否 set become '不出品' in either case.
    const QString held = instant && flowMode == 2 ? S("待付款") : S("刚落单");
    QVariantMap placing{{S("b"), billNo}};
    // inList adds the IDs to `placing`, so this must come before the copy into `placed`. The two
    // maps stay separate because the payment update has no use for the batch, time and state
    // values.
    const QString idIn = S(" AND ") + inList(db, S("ID"), S("ids"), ids, placing);
    const QString now = Clock::nowStamp();
    QVariantMap placed = placing;
    placed.insert(S("m"), QString::number(batch));
    placed.insert(S("d"), now);
    placed.insert(S("t"), now.mid(11));
    placed.insert(S("s"), held);
    execSql(db,
            S("UPDATE T_消费明细库 SET 明细号 = :m, 日期 = :d, 落单时间 = :t, "
              "出品状态 = CASE WHEN 确认出品否 = 1 THEN '不出品' ELSE :s END WHERE 帐单号 = :b") + idIn,
            placed);
    // Stored liquor (kind 3) is marked as paid at once, while other lines, gifts included, start
    // unpaid. On other bills 付款状态 is left as it is.
    if (instant)
        execSql(db, S("UPDATE T_消费明细库 SET 付款状态 = CASE WHEN 提赠方式代码 = 3 THEN '已付款' ELSE '未付款' END "
                      "WHERE 帐单号 = :b") + idIn,
                placing);
    // Books the same sales figure that was tested against the limit, without the gifts.
    if (isClerk && !sales.isZero())
        execSql(db, S("UPDATE T_点单员 SET 当前落单金额 = 当前落单金额 + :v WHERE 员工代码 = :u"),
                {{S("v"), sales.toVariant()}, {S("u"), ordererId}});
    return 0;
}

namespace {

int commitOrderDishProc(ProcContext &c)
{
    return commitOrder(c, c.text(S("@AccountNo")), c.text(S("@RoomID")), c.text(S("@OrderMan_ID")));
}

// usp_CancelMenu: with @DoAction 0 the operator's own pending rows of that
// order number (the line with its set-meal members and promotion gifts) are
// dropped; with 1 a placed line is cancelled (the bill procedures).
int cancelMenuProc(ProcContext &c)
{
    const qint64 action = c.integer(S("@DoAction"));
    if (action == 1) return cancelPlacedLines(c);
    if (action != 0) return c.refuse(9, S("无效的操作。"));
    // Stored liquor goes back to the member's store.
    dropPendingLiquor(c.db, c.text(S("@AccountNo")), c.integer(S("@OrderNo")), QString(), c.text(S("@UserID")));
    // This must follow dropPendingLiquor: it deletes liquor lines as well, and their counts could
    // then no longer be given back. When no row matches, because the order was placed or dropped
    // meanwhile, the result is still success.
    execSql(c.db, pendingSql("DELETE FROM T_消费明细库 WHERE 帐单号 = :b AND 落单序号 = :o AND 点菜人代码 = :u AND {PENDING}"),
            {{S("b"), c.text(S("@AccountNo"))}, {S("o"), c.integer(S("@OrderNo"))}, {S("u"), c.text(S("@UserID"))}});
    return 0;
}

// usp_ExecReservAutoOrder: the items of an automatic order plan ordered and
// placed on a bill for the given orderer.
int execReservAutoOrderProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const QString billNo = c.text(S("@AccountNo"));
    const QString roomCode = c.text(S("@RoomID"));
    const QString plan = c.text(S("@AutoOrderPlanID"));
    const QString user = c.text(S("@UserName"));
    const QString userId = c.text(S("@UserID"));

    Dataset room(db);
    room.setSql(S("SELECT 房台名称, 房台状态代码, 帐单号 FROM T_房台库 WHERE 房台代码 = :c"));
    room.bind(S("c"), roomCode);
    // A first look without locks, which refuses the whole plan early. orderDish and commitOrder
    // check the bill and the room again once they are locked.
    if (room.open() == 0 || room.field(S("帐单号")).asTrimmed() != billNo
        || !takesOrders(room)
        || scalar(db, S("SELECT COUNT(*) FROM T_帐单库 WHERE 帐单号 = :b AND 房台代码 = :c AND 帐单状态代码 = 0"),
                  {{S("b"), billNo}, {S("c"), roomCode}}).toInt() == 0)
        return c.refuse(1, S("此房台的【房台状态】可能已经发生改变。"));
    if (scalar(db, S("SELECT COUNT(*) FROM T_自动落单方案 WHERE 自动落单方案代码 = :p"), {{S("p"), plan}}).toInt() == 0)
        return c.refuse(2, S("自动落单方案【%1】不存在。").arg(plan));

    Dataset items(db);
    // Items that are switched off or gone from the menu are left out by the join, so they do not
    // appear in the log as refused.
    items.setSql(S("SELECT a.* FROM T_自动落单项明细 a JOIN T_菜品库 d ON d.菜品代码 = a.菜品代码 "
                   "WHERE a.自动落单方案代码 = :p AND d.启用状态 = 1 ORDER BY a.ID"));
    items.bind(S("p"), plan);
    items.open();
    // The mark that separates the plan's lines from what the orderer already had pending. If the
    // highest number is 120 and the plan draws 121 and 122, those two are placed, and an older
    // pending order 118 stays pending.
    const qint64 before = scalar(db, S("SELECT COALESCE(MAX(落单序号), 0) FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), billNo}}).toLongLong();
    for (items.first(); !items.eof(); items.next()) {
        LineRequest r;
        r.roomName = room.field(S("房台名称")).asTrimmed();
        r.room = roomCode;
        r.bill = billNo;
        r.item = items.field(S("菜品代码")).asTrimmed();
        r.count = items.field(S("数量")).asInt64();
        r.kind = items.field(S("提赠方式代码")).asInt();
        r.giverName = items.field(S("提赠人姓名")).asTrimmed();
        r.giverId = items.field(S("提赠人代码")).asTrimmed();
        r.ordererName = user;
        r.ordererId = userId;
        r.automatic = true;
        // One refused item does not stop the plan: the refusal is logged with its reason and the
        // next item is tried.
        if (orderDish(c, r) != 0)
            writeOperationLog(db, user, userId, S("自动落单"),
                              S("方案：%1 菜品：%2 未落单：%3").arg(plan, r.item, c.reason()));
    }
    QList<qint64> mine;
    Dataset made(db);
    made.setSql(pendingSql("SELECT DISTINCT 落单序号 FROM T_消费明细库 WHERE 帐单号 = :b AND 点菜人代码 = :u "
                           "AND 落单序号 > :o AND {PENDING}"));
    made.bind(S("b"), billNo);
    made.bind(S("u"), userId);
    made.bind(S("o"), before);
    made.open();
    for (made.first(); !made.eof(); made.next()) mine << made.field(0).asInt64();
    // With no line ordered there is nothing to place. That counts as done; without this test the
    // empty list would make commitOrder take all pending lines of the orderer.
    if (mine.isEmpty()) return 0;
    if (commitOrder(c, billNo, roomCode, userId, mine, true) != 0) return c.refuse(3, c.reason());
    // Placing leaves the bill's stored figures as they were, so they are worked out again here,
    // provided that the total procedure is registered.
    if (ProcRegistry::find(S("usp_AccountTotal")))
        callProc(db, S("usp_AccountTotal"), {{S("@AccountNo"), billNo}, {S("@RoomID"), roomCode}});
    writeOperationLog(db, user, userId, S("自动落单"), S("方案：%1 帐单号：%2").arg(plan, billNo));
    return 0;
}
} // namespace

Outcome OrderDish::call(const QSqlDatabase &db) const
{
    // The values are passed by name, so the names here must match those in
    // registerOrderProcedures.
    return callNamed(db, S("usp_OrderDish"),
                     {{S("@RoomName"), roomName}, {S("@RoomID"), roomId}, {S("@AccountNo"), accountNo},
                      {S("@MenuID"), menuId}, {S("@OrderCount"), orderCount}, {S("@ULM_Type"), ulmType},
                      {S("@ULM_Name"), ulmName}, {S("@ULM_ID"), ulmId}, {S("@OrderDish_Man_Name"), ordererName},
                      {S("@OrderDish_Man_ID"), ordererId}, {S("@OrderUnitNo"), orderUnitNo}});
}

Outcome CommitOrderDish::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_CommitOrderDish"),
                     {{S("@AccountNo"), accountNo}, {S("@RoomID"), roomId}, {S("@OrderMan_Name"), ordererName},
                      {S("@OrderMan_ID"), ordererId}});
}

Outcome CancelMenu::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_CancelMenu"),
                     {{S("@AccountNo"), accountNo}, {S("@OrderNo"), orderNo}, {S("@DoAction"), doAction},
                      {S("@CancelManID"), cancelManId}, {S("@CancelDesc"), cancelDesc}, {S("@UserName"), userName},
                      {S("@UserID"), userId}});
}

Outcome ExecReservAutoOrder::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_ExecReservAutoOrder"),
                     {{S("@RoomID"), roomId}, {S("@AccountNo"), accountNo}, {S("@UserName"), userName},
                      {S("@UserID"), userId}, {S("@AutoOrderPlanID"), autoOrderPlanId}});
}

// Accepts a price from 0 up that is present and fits its column, and a whole count from 1 to
// kMaxItemCount whose product with the price fits as well. Anything else is refusal 8.
Outcome checkSupplementaryLine(const Dataset &line)
{
    const Field price = line.field(S("单价"));
    const Money amount = price.asMoney();
    bool whole = false;
    // The count is read as a decimal number so that a fraction can be noticed: 2.5 becomes 2 as an
    // integer, the two differ, and the line is refused. `whole` tells that the text was a number
    // at all, which a blank is not.
    const double number = line.field(S("数量")).value().toString().trimmed().toDouble(&whole);
    const qint64 count = qint64(number);
    if (price.isNull() || amount.cents() < 0 || !amount.fitsColumn() || !whole || number != double(count) || count < 1
        || count > kMaxItemCount || !amount.times(count).fitsColumn())
        return Outcome::refused(S("【单价】不能小于0，【数量】必须是1到%1之间的整数。").arg(kMaxItemCount), 8);
    return Outcome::ok();
}

// Writes one line and places it in a single transaction, so a line that cannot be placed does not
// stay behind as pending. The line must already carry this bill, this room and this user as its
// orderer; otherwise the placing does not find it.
Outcome placeSupplementaryLine(QSqlDatabase db, Dataset &line, const QString &accountNo, const QString &roomCode,
                               const QString &userName, const QString &userId)
{
    if (const Outcome checked = checkSupplementaryLine(line); !checked.done()) return checked;
    const Money price = line.field(S("单价")).asMoney();
    const qint64 count = line.field(S("数量")).asInt64();
    // Thrown to leave the transaction body, so that a refusal undoes what was written, and turned
    // back into an Outcome below. Other exceptions are not caught here and reach the caller.
    struct Refused { Outcome o; };
    QVector<QVariant> written;
    try {
        runInTransaction(db, [&] {
            const Outcome changed = Outcome::refused(S("此房台的【房台状态】可能已经发生改变。"), 1);
            // The bill first, then the room: this bill must still be the room's.
            if (!lockOpenBill(db, accountNo)) throw Refused{changed};
            Dataset room(db);
            room.setSql(S("SELECT 房台状态代码, 帐单号 FROM T_房台库 WHERE 房台代码 = :r"));
            room.bind(S("r"), roomCode);
            if (room.open() == 0 || room.field(S("帐单号")).asTrimmed() != accountNo || !takesOrders(room))
                throw Refused{changed};
            // The row must be in the table before the placing, which reads pending lines from
            // there. Other pending lines of this user on the bill and room are placed along with
            // it.
            written = line.writePending();
            const Outcome placed = CommitOrderDish{.accountNo = accountNo, .roomId = roomCode, .ordererName = userName,
                                                   .ordererId = userId}.call(db);
            if (!placed.done()) throw Refused{placed};
            writeOperationLog(db, userName, userId, S("补单"),
                              S("房台代码：%1 帐单号：%2 %3 %4×%5 金额：%6")
                                  .arg(roomCode, accountNo, line.field(S("菜品名称")).asTrimmed(), price.toString())
                                  .arg(count)
                                  .arg(price.times(count).toString()));
        });
    } catch (const Refused &r) {
        return r.o;
    }
    // The dataset takes over the written values after the transaction has ended. On a refusal this
    // is not reached, so the line on screen keeps its unsaved state and can be corrected and sent
    // again.
    line.acceptWritten(written);
    return Outcome::ok();
}

void registerOrderProcedures()
{
    // drawOrderNo at the end is the step run before the transaction; it leaves the order number in
    // c.drawn, where orderDishProc picks it up. The names declared here are those the procedure
    // bodies read.
    ProcRegistry::add({S("usp_OrderDish"),
                       {in("@RoomName", ParamType::Text, 20), in("@RoomID", ParamType::Text, 6),
                        in("@AccountNo", ParamType::Text, 15), in("@MenuID", ParamType::Text, 4),
                        in("@OrderCount", ParamType::Integer), in("@ULM_Type", ParamType::Integer),
                        in("@ULM_Name", ParamType::Text, 8), in("@ULM_ID", ParamType::Text, 6),
                        in("@OrderDish_Man_Name", ParamType::Text, 8), in("@OrderDish_Man_ID", ParamType::Text, 6),
                        in("@OrderUnitNo", ParamType::Text, 10)},
                       orderDishProc, true, Isolation::ReadCommitted, drawOrderNo});
    ProcRegistry::add({S("usp_CommitOrderDish"),
                       {in("@AccountNo", ParamType::Text, 15), in("@RoomID", ParamType::Text, 6),
                        in("@OrderMan_Name", ParamType::Text, 8), in("@OrderMan_ID", ParamType::Text, 6)},
                       commitOrderDishProc});
    ProcRegistry::add({S("usp_CancelMenu"),
                       {in("@AccountNo", ParamType::Text, 15), in("@OrderNo", ParamType::Integer),
                        in("@DoAction", ParamType::Integer), in("@CancelManID", ParamType::Text, 6),
                        in("@CancelDesc", ParamType::Text, 200), in("@UserName", ParamType::Text, 8),
                        in("@UserID", ParamType::Text, 6)},
                       cancelMenuProc});
    ProcRegistry::add({S("usp_ExecReservAutoOrder"),
                       {in("@RoomID", ParamType::Text, 6), in("@AccountNo", ParamType::Text, 16),
                        in("@UserName", ParamType::Text, 8), in("@UserID", ParamType::Text, 6),
                        in("@AutoOrderPlanID", ParamType::Text, 2)},
                       execReservAutoOrderProc});
}

} // namespace ktv::procs
