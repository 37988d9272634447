// Three closed business days of the demo venue, as the day close leaves
// them in the history tables: settled, instant-pay and void bills with their
// lines (gifts, commission items, a return, a cancelled line, a
// supplementary charge) and payments, the day summary per area, a room move,
// hostess business, the operation log and the reservations of the bookers.
#include "database/Schema.h"
#include "database/procs/Procs.h"
#include "platform/Dataset.h"
#include "platform/Money.h"
#include <QDate>
#include <QHash>
#include <QMap>

namespace ktv::schema {

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }

// An aggregate filled by position, so the defaults let a row stop early: {"0101", 12} is a normal
// line, {"0602", 1, 1} a gift and {"0502", 1, 0, true} a cancelled one.
struct Line {
    const char *dish;
    int quantity;
    int kind = 0;              // 提赠方式代码: 0 normal, 1 gift, 2 commission
    bool cancelled = false;
};

// A template without dates or amounts; loadDemoHistory() works those out for each day. The texts
// must not be null, since empty ones are recognised by their first character.
struct Bill {
    const char *room;
    int state = 1;             // 1 settled, 2 void
    const char *pay = "现金";
    // Percent of the item total that is charged: 90 means a discount of 10 percent.
    int rate = 100;
    const char *bookerCode = "", *bookerName = "";
    const char *signer = "";   // a bill signed by the duty manager
    const char *card = "";
    QList<Line> lines;
    bool returned = false;     // two beers sent back
    bool supplementary = false;
};

const QList<Bill> &demoBills()
{
    // The position in the list decides the bill number and the times. The first entry becomes
    // number 0000001 of each day, which the hostess rows refer to, so moving it changes the bill
    // they belong to.
    static const QList<Bill> bills = {
        {"000013", 1, "现金", 100, "000012", "林小燕", "", "", {{"0101", 12}, {"0602", 1, 1}, {"0801", 1}, {"0503", 2}}, true},
        {"000014", 1, "信用卡", 100, "", "", "", "", {{"0201", 1}, {"0406", 6}, {"0601", 1}, {"0502", 1, 0, true}}},
        {"000021", 1, "会员卡", 90, "000013", "马丽娜", "", "100001", {{"0202", 1, 2}, {"0105", 6}, {"0602", 1}}, false, true},
        {"000027", 1, "签单", 100, "000012", "林小燕", "黄志强", "", {{"0701", 1}, {"0801", 2}, {"0404", 4, 1}}},
        {"000031", 1, "现金", 100, "", "", "", "", {{"0203", 1, 2}, {"0107", 1}, {"0601", 1}, {"0505", 2}}},
        {"000001", 1, "现金", 100, "", "", "", "", {{"0101", 4}, {"0504", 1}}},
        {"000014", 2, "", 100, "", "", "", "", {{"0102", 2}}},
    };
    return bills;
}

struct Dish {
    QString name, unit, category;
    Money roomPrice, hallPrice;
    bool countsToMinimum = true;
};

struct Room {
    QString name, area, areaName;
    Money fee, minimum;
    // Taken from 启用即付款结算. It selects the hall price, drops the room fee and the minimum, and sets
    // 收入类别 to 1.
    bool hall = false;
};

class Writer {
public:
    explicit Writer(QSqlDatabase db) : m_db(std::move(db)) {}
    void exec(const char *sql, const QVariantMap &p) { execSql(m_db, u(sql), p); }
private:
    QSqlDatabase m_db;
};
} // namespace

// Reads dishes and rooms into hashes, then writes the three days before the open business day in
// one transaction. The dish, room and area tables and the business day must therefore be in place
// before the call.
void loadDemoHistory(QSqlDatabase &db)
{
    QHash<QString, Dish> dishes;
    {
        Dataset q(db);
        q.setSql(u("SELECT 菜品代码, 菜品名称, 单位, 菜类代码, 包房单价1, 大厅单价1, 启用计入最低消费 FROM T_菜品库"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            dishes.insert(q.field(u("菜品代码")).asTrimmed(),
                          {q.field(u("菜品名称")).asTrimmed(), q.field(u("单位")).asTrimmed(), q.field(u("菜类代码")).asTrimmed(),
                           q.field(u("包房单价1")).asMoney(), q.field(u("大厅单价1")).asMoney(), q.field(u("启用计入最低消费")).asBool()});
    }
    QHash<QString, Room> rooms;
    {
        Dataset q(db);
        // The LEFT JOIN keeps a room whose area has no row of its own; an inner join would lose
        // it, and its bills would get a default Room.
        q.setSql(u("SELECT r.房台代码, r.房台名称, r.房台区域代码, a.房台区域描述, r.房台费, r.最低消费, r.启用即付款结算 "
                   "FROM T_房台库 r LEFT JOIN T_房台区域 a ON a.房台区域代码 = r.房台区域代码"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            rooms.insert(q.field(u("房台代码")).asTrimmed(),
                         {q.field(u("房台名称")).asTrimmed(), q.field(u("房台区域代码")).asTrimmed(),
                          q.field(u("房台区域描述")).asTrimmed(), q.field(u("房台费")).asMoney(), q.field(u("最低消费")).asMoney(),
                          q.field(u("启用即付款结算")).asBool()});
    }
    const QDate open = QDate::fromString(procs::businessDay(db), u("yyyy-MM-dd"));
    Writer w(db);
    // One counter serves the order lines, payments, log entries, room moves and hostess rows. It
    // is raised before each use, so the first row gets 900000001.
    qint64 id = 900000000;       // history rows keep their own range of IDs
    // Runs on over all three days. Three of the bills have a booker, so it ends at 9.
    int reservation = 0;
    runInTransaction(db, [&] {
        // Oldest day first, so IDs and reservation numbers rise with the date. The open day itself
        // gets no rows.
        for (int back = 3; back >= 1; --back) {
            const QDate day = open.addDays(-back);
            const QString d = day.toString(u("yyyy-MM-dd"));
            // Bills are settled after midnight, on the next calendar date, while 查询日期 stays on the
            // business day d.
            const QString next = day.addDays(1).toString(u("yyyy-MM-dd"));
            // Totals of one area for one day, gathered from the settled bills and written after
            // the bill loop.
            struct AreaSum {
                int opened = 0, guests = 0;
                Money gifts, discounts, items, fees, due, received;
                QMap<QString, Money> pays;
            };
            QMap<QString, AreaSum> areas;
            int n = 0;
            for (const Bill &b : demoBills()) {
                // A code missing from the hash gives a default Room with empty texts, not an
                // error.
                const Room room = rooms.value(u(b.room));
                // The date and seven digits, starting at 0000001 each day. n is raised here, and
                // the times and the guest count below use the raised value.
                const QString no = day.toString(u("yyMMdd")) + QStringLiteral("%1").arg(++n, 7, 10, QLatin1Char('0'));
                // Bill 1 opens at 20:10, bill 2 at 21:20 and bill 6 at 19:00.
                const QString opened = d + QStringLiteral(" %1:%2:00").arg(19 + n % 3).arg(10 * (n % 6), 2, 10, QLatin1Char('0'));
                // n % 3 gives the hour: bill 1 settles at 01:15, bill 3 at 00:15.
                const QString settled = next + QStringLiteral(" 0%1:15:00").arg(n % 3);
                // Between 2 and 6 guests; bill 1 of the oldest day has 2 + (1 + 3) % 5 = 6.
                const int guests = 2 + (n + back) % 5;
                Money items, gifts;
                int lineNo = 0;
                // Writes one order line and adds it to items or gifts of the current bill, which
                // it captures by reference. The bill itself can be written only after all its
                // lines have passed through here.
                auto line = [&](const QString &code, const QString &name, const QString &unit, const QString &category,
                                const Money &price, int quantity, int kind, bool cancelled, bool countsToMinimum,
                                const QVariant &returnOf) {
                    // A negative quantity gives a negative amount, which is how a return lowers
                    // the item total.
                    const Money amount = price.times(quantity);
                    const QString time = d + QStringLiteral(" %1:%2:00").arg(20 + lineNo % 3).arg(7 * lineNo % 60, 2, 10, QLatin1Char('0'));
                    const bool gift = kind == 1;
                    // The braces evaluate their entries from left to right, so 落单序号 is computed
                    // from the ID just raised: 900000001 gives 1. Kind 1 names the person with
                    // code 000011 as giver, kind 2 the one with code 000013.
                    w.exec("INSERT INTO T_历史消费明细库 (ID, 帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 单位, "
                           "菜类代码, 单价, 数量, 金额, 提赠方式代码, 提赠人姓名, 提赠人代码, 点菜人姓名, 点菜人代码, 落单时间, 出品状态, "
                           "出品部门代码, 取消单否, 出品时间, 传菜人姓名, 传菜人代码, 取消人姓名, 取消人代码, 取消原因, "
                           "启用计入最低消费, 退品原ID, 查询日期) VALUES (:id, :b, :t, :k, '1', :r, :rn, :c, :n, :u, :cat, :p, :q, :a, "
                           ":kind, :gn, :gc, :on, :oc, :lt, :st, '000002', :x, :lt, '郑敏', '000010', :xn, :xc, :xr, :min, :ret, :d)",
                           {{u("id"), ++id}, {u("b"), no}, {u("t"), time}, {u("k"), id - 900000000}, {u("r"), u(b.room)},
                            {u("rn"), room.name}, {u("c"), code}, {u("n"), name}, {u("u"), unit}, {u("cat"), category},
                            {u("p"), price.toString()}, {u("q"), quantity}, {u("a"), amount.toString()}, {u("kind"), kind},
                            {u("gn"), gift ? u("黄志强") : kind == 2 ? u("马丽娜") : u("")},
                            {u("gc"), gift ? u("000011") : kind == 2 ? u("000013") : u("")},
                            {u("on"), lineNo % 2 ? u("郑敏") : u("吴强")}, {u("oc"), lineNo % 2 ? u("000010") : u("000009")},
                            {u("lt"), time.mid(11)}, {u("st"), cancelled ? u("不出品") : u("已出品")}, {u("x"), cancelled ? 1 : 0},
                            {u("xn"), cancelled ? u("张明") : u("")}, {u("xc"), cancelled ? u("000001") : u("")},
                            {u("xr"), cancelled ? u("客人不要了") : u("")}, {u("min"), countsToMinimum ? 1 : 0},
                            {u("ret"), returnOf}, {u("d"), d}});
                    ++lineNo;
                    // A cancelled line is stored with its amount but counts neither as consumption
                    // nor as a gift.
                    if (cancelled) return;
                    // Gifts are summed apart, so they raise neither the amount due nor the
                    // consumption held against the minimum. Commission lines, kind 2, count as
                    // normal items.
                    if (gift) gifts += amount;
                    else items += amount;
                };
                qint64 firstBeer = 0;
                for (const Line &l : b.lines) {
                    const Dish dish = dishes.value(u(l.dish));
                    // The middle day gets one more of each line that is not cancelled, 13 beers
                    // instead of 12, so the days do not all show the same figures.
                    const int quantity = l.quantity + (back == 2 && !l.cancelled ? 1 : 0);
                    // line() raises id before it stores the row, so the coming line will have id +
                    // 1. The return below needs this value to point at the original.
                    if (QLatin1String(l.dish) == QLatin1String("0101") && !firstBeer) firstBeer = id + 1;
                    line(u(l.dish), dish.name, dish.unit, dish.category, room.hall ? dish.hallPrice : dish.roomPrice, quantity,
                         l.kind, l.cancelled, dish.countsToMinimum, QVariant());
                }
                if (b.returned) {
                    const Dish beer = dishes.value(u("0101"));
                    // Uses the room price, so the returned flag belongs on a bill outside the
                    // hall, with a 0101 line to refer to. With 12 beers ordered, 10 remain in the
                    // item total.
                    line(u("0101"), beer.name, beer.unit, beer.category, beer.roomPrice, -2, 0, false, true, firstBeer);
                }
                // 0599 is not looked up among the dishes, so its name, unit and category are given
                // here. The 30 yuan join the item total before the discount: at a rate of 90 they
                // add 3 to it.
                if (b.supplementary)
                    line(u("0599"), u("补单费"), u("项"), u("05"), Money::fromYuan(30), 1, 0, false, true, QVariant());

                const Money fee = room.hall ? Money() : room.fee;
                const Money discount = b.rate == 100 ? Money() : items.percent(100 - b.rate);
                const Money minimum = room.hall ? Money() : room.minimum;
                // The larger of consumption and minimum is charged, then the fee is added and the
                // discount taken off. With items 300, minimum 500, fee 100 and rate 90 this is 500
                // + 100 - 30 = 570; the discount comes from the items alone.
                const Money due = (items > minimum ? items : minimum) + fee - discount;
                const bool isVoid = b.state == 2;
                // The reservation number uses reservation + 1 because the counter is raised only
                // further down, where the matching T_预订事务 row is written. 合计金额 is items plus fee
                // before the discount. A void bill keeps its computed amount due but has 0.00
                // received.
                w.exec("INSERT INTO T_历史帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 结算时间, 查询日期, 消费人数, "
                       "会员卡编号, 订位人姓名, 订位人代码, 预订服务号, 房台费, 最低消费单价, 最低消费金额, 币种, 汇率, 打折人姓名, 打折人代码, "
                       "折扣率, 折扣金额, 赠送金额, 菜类消费金额, 合计金额, 应收金额, 实收金额, 帐单打印次数, 收银员姓名, 收银员代码, "
                       "签单人, 签单人代码, 付款方式, 备注) VALUES (:b, :r, :rn, :st, :inc, :o, :s, :d, :g, :card, :bn, :bc, :res, :fee, "
                       ":min, :min, '人民币', 1, :dn, :dc, :rate, :disc, :gift, :items, :total, :due, :recv, 1, '张明', '000001', "
                       ":sn, :sc, :pay, :rem)",
                       {{u("b"), no}, {u("r"), u(b.room)}, {u("rn"), room.name}, {u("st"), b.state}, {u("inc"), room.hall ? 1 : 0},
                        {u("o"), opened}, {u("s"), settled}, {u("d"), d}, {u("g"), guests}, {u("card"), u(b.card)},
                        {u("bn"), u(b.bookerName)}, {u("bc"), u(b.bookerCode)},
                        {u("res"), *b.bookerCode ? QStringLiteral("S%1%2").arg(day.toString(u("yyMMdd"))).arg(reservation + 1, 7, 10, QLatin1Char('0')) : u("")},
                        {u("fee"), fee.toString()}, {u("min"), minimum.toString()},
                        {u("dn"), b.rate == 100 ? u("") : u("黄志强")}, {u("dc"), b.rate == 100 ? u("") : u("000011")},
                        {u("rate"), b.rate}, {u("disc"), discount.toString()}, {u("gift"), gifts.toString()},
                        {u("items"), items.toString()}, {u("total"), (items + fee).toString()}, {u("due"), due.toString()},
                        {u("recv"), isVoid ? u("0.00") : due.toString()}, {u("sn"), u(b.signer)},
                        {u("sc"), *b.signer ? u("000011") : u("")}, {u("pay"), u(b.pay)},
                        {u("rem"), isVoid ? u("开错房台") : u("")}});
                // A void bill ends here: no payment, reservation, log entry or share in the day
                // summary.
                if (isVoid) continue;
                // One payment covers the whole amount due. Its note holds the card number for a
                // member card, or code and name for a signed bill.
                w.exec("INSERT INTO T_历史帐单付款方式明细 (ID, 帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, 应收金额, "
                       "备注, 查询日期) VALUES (:id, :b, :t, '人民币', 1, '000001', '张明', :a, :a, :n, :d)",
                       {{u("id"), ++id}, {u("b"), no}, {u("t"), u(b.pay)}, {u("a"), due.toString()},
                        {u("n"), QLatin1String(b.pay) == QLatin1String("会员卡") ? u(b.card) : *b.signer ? u("000011|黄志强") : u("")},
                        {u("d"), d}});
                if (*b.bookerCode) {
                    // Raised before the number is formed, so it equals the one already stored in
                    // the bill.
                    ++reservation;
                    w.exec("INSERT INTO T_预订事务 (预订服务号, 受理日期, 预留日期, 查询日期, 客户姓名, 称谓, 客源, 人数, 电话, "
                           "预订房台类型, 预订房台区域, 预订房台代码, 预订房台名称, 排房状态, 订位人代码, 订位人姓名, 预订受理否, "
                           "取消预订否, 操作员代码, 操作员姓名) VALUES (:no, :a, :o, :d, :c, '先生', '老客户', :g, '13800000000', "
                           "'', :area, :r, :rn, 1, :bc, :bn, 1, 0, '000003', '王芳')",
                           {{u("no"), QStringLiteral("S%1%2").arg(day.toString(u("yyMMdd"))).arg(reservation, 7, 10, QLatin1Char('0'))},
                            {u("a"), d + u(" 14:20:00")}, {u("o"), opened}, {u("d"), d},
                            {u("c"), reservation % 2 ? u("陈先生") : u("刘先生")}, {u("g"), guests}, {u("area"), room.areaName},
                            {u("r"), u(b.room)}, {u("rn"), room.name}, {u("bc"), u(b.bookerCode)}, {u("bn"), u(b.bookerName)}});
                }
                // The first settled bill of an area creates its entry.
                AreaSum &a = areas[room.areaName];
                ++a.opened;
                a.guests += guests;
                a.gifts += gifts;
                a.discounts += discount;
                a.items += items;
                a.fees += fee;
                a.due += due;
                a.received += due;
                // The key must be one of the names looked up for the summary row; another name
                // would count in the amount due but appear in no payment column.
                a.pays[u(b.pay)] += due;
                w.exec("INSERT INTO S_历史系统操作日志 (ID, 员工代码, 员工姓名, 操作时间, 操作类型, 操作描述, 查询日期) "
                       "VALUES (:id, '000001', '张明', :t, '结帐', :s, :d)",
                       {{u("id"), ++id}, {u("t"), settled}, {u("s"), u("房台：") + room.name + u("，帐单号：") + no}, {u("d"), d}});
            }
            // An area without a settled bill on that day gets no summary row.
            for (auto it = areas.cbegin(); it != areas.cend(); ++it) {
                const AreaSum &a = it.value();
                // A payment kind that no bill of the area used yields a default Money.
                w.exec("INSERT INTO T_历史日营业汇总统计表 (查询日期, 房台区域描述, 开台次数, 消费人数, 赠送合计, 折扣合计, 菜类消费金额, "
                       "房台费合计, 小时费合计, 节目费合计, 服务费合计, 现金合计, 信用卡合计, 会员卡, 签单合计, 记帐合计, 公司数合计, "
                       "跑单合计, 应收合计, 实收合计) VALUES (:d, :area, :n, :g, :gift, :disc, :items, :fee, 0, 0, 0, :cash, :credit, "
                       ":card, :sign, :charge, :house, :run, :due, :recv)",
                       {{u("d"), d}, {u("area"), it.key()}, {u("n"), a.opened}, {u("g"), a.guests}, {u("gift"), a.gifts.toString()},
                        {u("disc"), a.discounts.toString()}, {u("items"), a.items.toString()}, {u("fee"), a.fees.toString()},
                        {u("cash"), a.pays.value(u("现金")).toString()}, {u("credit"), a.pays.value(u("信用卡")).toString()},
                        {u("card"), a.pays.value(u("会员卡")).toString()}, {u("sign"), a.pays.value(u("签单")).toString()},
                        {u("charge"), a.pays.value(u("记帐")).toString()}, {u("house"), a.pays.value(u("公司数")).toString()},
                        {u("run"), a.pays.value(u("跑单")).toString()}, {u("due"), a.due.toString()},
                        {u("recv"), a.received.toString()}});
            }
            w.exec("INSERT INTO T_历史转并台日志 (ID, 日期, 操作类型, 源房台代码, 源房台名称, 源房台区域, 源房台类型, 目标房台名称, "
                   "目标房台区域, 目标房台类型, 操作员姓名, 查询日期) VALUES (:id, :t, '转台', '000013', '201', '二楼包房', '小包', "
                   "'202', '二楼包房', '小包', '张明', :d)",
                   {{u("id"), ++id}, {u("t"), d + u(" 21:40:00")}, {u("d"), d}});
            // All three entries carry bill number 0000001 of the day, which exists because n
            // starts there each day.
            const struct { const char *time, *room, *name, *code, *what; } hostess[] = {
                {" 20:30:00", "201", "小雪", "200001", "入台"}, {" 20:45:00", "201", "小敏", "200002", "入台"},
                {" 22:10:00", "301", "小雪", "200001", "转台"}};
            for (const auto &h : hostess)
                w.exec("INSERT INTO T_历史公关业务明细 (ID, 日期, 房台名称, 公关员姓名, 公关员代码, 帐单号, 业务描述, 查询日期) "
                       "VALUES (:id, :t, :r, :n, :c, :b, :w, :d)",
                       {{u("id"), ++id}, {u("t"), d + u(h.time)}, {u("r"), u(h.room)}, {u("n"), u(h.name)}, {u("c"), u(h.code)},
                        {u("b"), day.toString(u("yyMMdd")) + u("0000001")}, {u("w"), u(h.what)}, {u("d"), d}});
        }
        // Must follow the loops, since it stores the last number given out: the date of the newest
        // history day and 0000009.
        execSql(db, u("UPDATE T_最大预订服务号 SET 预订服务号 = :n"),
                {{u("n"), QStringLiteral("S%1%2").arg(open.addDays(-1).toString(u("yyMMdd"))).arg(reservation, 7, 10, QLatin1Char('0'))}});
    }, Isolation::ReadCommitted, 0);
}

} // namespace ktv::schema
