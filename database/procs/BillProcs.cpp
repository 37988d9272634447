// The bill procedures: the bill's figures, changing, returning and
// cancelling placed lines, voiding a bill, and the cashier's bill settings.
//
// Every procedure that changes a bill locks its row first (the guarded
// no-op UPDATE), then the lines, then the people whose figures change.
#include "database/procs/BillProcs.h"
#include "database/procs/DayCloseProcs.h"
#include "database/procs/LineSupport.h"
#include "database/procs/MemberProcs.h"
#include "database/procs/Payments.h"
#include "database/procs/ProcSupport.h"
#include "platform/InputRules.h"
#include "database/procs/Procs.h"
#include "platform/Clock.h"
#include "platform/CompareAndSet.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Rate.h"

namespace ktv::procs {

namespace {

// Placed lines: a 明细号 given by the placing.
const char *const kPlaced = "COALESCE(明细号, '') <> ''";

// Fills in the test for placed lines, so the statements share one definition of it. COALESCE makes
// a NULL 明细号 count as empty, that is, as not placed. A statement holding the token must pass
// through here, or the database is sent the braces.
QString placedSql(const char *sql) { return S(sql).replace(S("{PLACED}"), S(kPlaced)); }

// `m` times `tenThousandthsPct` / 1,000,000 (a percentage with four
// decimals), rounded half away from zero to the cent.
Money percentOf(Money m, qint64 tenThousandthsPct)
{
    // Taken in 128 bits, because the product of two 64-bit numbers can overflow 64. Division
    // truncates toward zero and the remainder takes the product's sign: 5 cents at 50% is 5 x
    // 500000 = 2500000, so q is 2 and r is 500000; twice r reaches d and the result is 3 cents.
    // For -5 cents it is -3.
    const __int128 p = __int128(m.cents()) * tenThousandthsPct;
    const __int128 d = 1000000;
    __int128 q = p / d;
    const __int128 r = p % d;
    if (r * 2 >= d) ++q;
    else if (r * 2 <= -d) --q;
    // Checked before the cast, which would otherwise drop the high bits without notice.
    if (q > __int128(INT64_MAX) || q < -__int128(INT64_MAX)) throw MoneyOverflow();
    return Money::fromCents(qint64(q));
}
Money percentOf(Money m, Rate pct) { return percentOf(m, pct.scaled()); }

// An instant-pay line's amount is booked on its debtor's running debt: at
// placing in flow modes 0 and 2 (the order clerk), when taken out in mode 1
// (the food runner). Gives back (sign -1) or books (sign 1) the non-gift
// amounts of the unpaid, placed lines chosen by `where` on bill :b.
void bookDebts(const QSqlDatabase &db, const QString &where, const QVariantMap &params, int flowMode, int sign)
{
    // Summed per debtor first, so each person's row is updated once. QMap walks its keys in
    // ascending order, so two stations booking on the same people reach their rows in the same
    // order.
    QMap<QString, Money> debts;
    eachRow(db,
            placedSql("SELECT 点菜人代码, 传菜人代码, 出品状态, 金额 FROM T_消费明细库 WHERE 帐单号 = :b AND {PLACED} "
                      "AND 付款状态 = '未付款' AND 提赠方式代码 <> 1 AND ") + where,
            params, [&](const QSqlQuery &q) {
                // Stays empty in mode 1 for a line not yet 已出品: it has not been taken out, so
                // there is nobody to book it on. Return lines carry negative amounts, so 30.00,
                // 20.00 and -10.00 of one person make 40.00.
                QString debtor;
                if (flowMode == 1) {
                    if (q.value(2).toString().trimmed() == S("已出品")) debtor = q.value(1).toString().trimmed();
                } else {
                    debtor = q.value(0).toString().trimmed();
                }
                if (!debtor.isEmpty()) debts[debtor] += Money::fromVariant(q.value(3));
            });
    for (auto it = debts.cbegin(); it != debts.cend(); ++it)
        execSql(db, S("UPDATE T_点单员 SET 当前落单金额 = 当前落单金额 + :v WHERE 员工代码 = :u"),
                {{S("v"), it.value().times(sign).toVariant()}, {S("u"), it.key()}});
}

// Charges (sign 1) or gives back (sign -1) to their givers the gift lines
// chosen by `where` on bill :b. Return lines count negative: a line and its
// returns give back the net, and a return line charged gives its part back.
void chargeGiftLines(const QSqlDatabase &db, const QString &where, const QVariantMap &params, int sign)
{
    // Gathers one demand per giver, with counts per item and the value of all his lines: a gift of
    // 5 with a return line of -2 gives a count of 3. Lines without a giver are gathered under the
    // empty code and skipped at the end.
    QMap<QString, GiftDemand> back;
    eachRow(db,
            placedSql("SELECT 提赠人代码, 菜品代码, 数量, 金额 FROM T_消费明细库 WHERE 帐单号 = :b AND {PLACED} "
                      "AND 提赠方式代码 = 1 AND ") + where,
            params, [&](const QSqlQuery &q) {
                GiftDemand &d = back[q.value(0).toString().trimmed()];
                d.counts[q.value(1).toString().trimmed()] += q.value(2).toLongLong();
                d.value += Money::fromVariant(q.value(3));
            });
    for (auto it = back.cbegin(); it != back.cend(); ++it)
        if (!it.key().isEmpty()) chargeGifts(db, it.key(), it.value(), sign);
}

// ---- usp_AccountTotal

int accountTotalProc(ProcContext &c)
{
    // Works out the bill from its row, its room, its card and its placed lines, in a fixed order:
    // fees, service, shortfall, discount, tax, amount due. Each step uses the ones before it.
    // Nothing is written until the range check near the end has passed, so a refused bill keeps
    // its old figures.
    const QSqlDatabase &db = c.db;
    const QString billNo = c.text(S("@AccountNo"));
    if (!lockOpenBill(db, billNo)) return c.refuse(1, S("帐单不存在或已经结帐。"));

    Dataset b(db);
    // The left joins keep the bill when it has no room row or no card with 状态代码 0. The discounting
    // manager's floor is looked up by his code; only for a bill without a code does the name
    // decide, and MAX then takes the strictest floor among people of the same name.
    b.setSql(S("SELECT b.开台时间, b.消费人数, b.启用收取税费, b.税率, b.房台费, b.小时费单价, b.节目费单价, b.服务费率, "
               "b.最低消费单价, b.最低消费金额, b.打折人姓名, b.打折人代码, b.折扣率, "
               "r.启用小时计费, r.节目费 AS 房台节目费, r.启用最低消费, "
               "k.会员卡编号 AS 卡号, k.启用免房台费, k.启用免节目费, k.启用免服务费, k.启用免最低消费, "
               "k.启用允许打折 AS 卡允许打折, k.折扣率 AS 卡折扣率, "
               "COALESCE((SELECT m.最低打折率 FROM T_高级经营权限人 m WHERE m.员工代码 = b.打折人代码), "
               "(SELECT MAX(n.最低打折率) FROM T_高级经营权限人 n WHERE n.员工姓名 = b.打折人姓名 "
               "AND COALESCE(b.打折人代码, '') = '')) AS 打折人最低折扣 "
               "FROM T_帐单库 b LEFT JOIN T_房台库 r ON r.房台代码 = b.房台代码 "
               "LEFT JOIN T_会员卡信息 k ON k.会员卡编号 = b.会员卡编号 AND k.状态代码 = 0 "
               "WHERE b.帐单号 = :b"));
    b.bind(S("b"), billNo);
    b.open();
    auto money = [&](const char *f) { return b.field(S(f)).asMoney(); };
    auto flag = [&](const char *f) { return b.field(S(f)).asBool(); };
    const TSysOptInfo opt = freshSysOptions(
        db, {"小时费_第一个钟折扣率", "小时费_第二个钟折扣率", "小时费_第三个钟折扣率", "小时费_启用允许打折", "小时费_启用收取服务费",
             "小时费_启用入最低消费", "节目费计算方式", "节目费_启用允许打折", "节目费_启用收取服务费", "节目费_启用入最低消费",
             "房台费_启用允许打折", "房台费_启用收取服务费", "房台费_启用入最低消费", "服务费_启用允许打折", "服务费_启用入最低消费",
             "最低消费计算方式", "最低消费_启用收取服务费", "满最低消费打折方案", "不满最低消费打折方案", "最低折扣限制"});
    // True only when the join found a usable card. Each waiver below tests it first, so a card
    // number on the bill that matched no row waives nothing.
    const bool card = !b.field(S("卡号")).asTrimmed().isEmpty();

    // The placed, uncancelled lines, summed in one statement.
    Dataset l(db);
    l.setSql(placedSql(
        "SELECT SUM(CASE WHEN 提赠方式代码 <> 1 THEN 金额 ELSE 0 END), "
        "SUM(CASE WHEN 提赠方式代码 <> 1 THEN 数量 ELSE 0 END), "
        "SUM(CASE WHEN 提赠方式代码 = 1 THEN 金额 ELSE 0 END), "
        "SUM(CASE WHEN 提赠方式代码 <> 1 AND 启用计入最低消费 = 1 THEN 金额 ELSE 0 END), "
        "SUM(CASE WHEN 提赠方式代码 <> 1 AND 启用收取服务费 = 1 THEN 金额 ELSE 0 END), "
        "SUM(CASE WHEN 提赠方式代码 <> 1 AND 启用允许打折 = 1 THEN 金额 ELSE 0 END), "
        "SUM(CASE WHEN 提赠方式代码 <> 1 AND COALESCE(并台原帐单号, '') <> '' THEN 金额 ELSE 0 END) "
        "FROM T_消费明细库 WHERE 帐单号 = :b AND 取消单否 = 0 AND {PLACED}"));
    l.bind(S("b"), billNo);
    l.open();
    // Read by position, in the order of the sums above; a new sum belongs at the end or the
    // indexes must move with it. Gift lines enter only the gift sum, so they add nothing to the
    // total, the minimum, the service or the discount base.
    const Money items = l.field(0).asMoney();
    const qint64 itemCount = l.field(1).asInt64();
    const Money gifts = l.field(2).asMoney();
    const Money itemsInMinimum = l.field(3).asMoney();
    const Money itemsServiced = l.field(4).asMoney();
    const Money itemsDiscountable = l.field(5).asMoney();
    // Lines a merge carried here, with what their own bill made of them:
    // they add their amount and nothing else.
    const Money carried = l.field(6).asMoney();

    // Fees.
    const qint64 guests = b.field(S("消费人数")).asInt64();
    const Money roomFee = card && flag("启用免房台费") ? Money() : money("房台费");
    Money hourFee;
    if (flag("启用小时计费")) {
        // Each started hour counts, and a full hour starts the next: 3599 seconds make 1 hour,
        // 3600 make 2. An unreadable opening time, or one later than now, counts as 0 seconds and
        // so as one hour.
        const QDateTime opened = QDateTime::fromString(b.field(S("开台时间")).asTrimmed(), S("yyyy-MM-dd HH:mm:ss"));
        const qint64 secs = opened.isValid() ? std::max<qint64>(0, opened.secsTo(Clock::now())) : 0;
        const qint64 hours = secs / 3600 + 1;
        const qint64 later = hours > 2 ? hours - 2 : 0;
        // The hours' percentages are added up and applied once, so the fee is rounded once. Three
        // hours at 100, 80 and 50 percent make 230 percent: an hour price of 60.00 gives 138.00.
        const qint64 pct = opt.SysOpt_FirstHourAgio.scaled() + (hours > 1 ? opt.SysOpt_SecondHourAgio.scaled() : 0)
                           + later * opt.SysOpt_LaterHoursAgio.scaled();
        hourFee = percentOf(money("小时费单价"), pct);
    }
    Money programFee = opt.SysOpt_ProgramFeeMode == 1 ? money("节目费单价").times(guests) : money("房台节目费");
    if (card && flag("启用免节目费")) programFee = Money();
    // `minimum` keeps its value when the card waives the minimum: it is the figure stored on the
    // bill and the one discount scheme 1 subtracts. `minimumDue`, which the waiver sets to zero,
    // decides the shortfall alone.
    Money minimum = !flag("启用最低消费") ? Money()
                  : opt.SysOpt_MinConsumeMode == 1 ? money("最低消费单价").times(guests) : money("最低消费金额");
    const Money minimumDue = card && flag("启用免最低消费") ? Money() : minimum;
    const Rate serviceRate = card && flag("启用免服务费") ? Rate() : Rate::orZero(b.field(S("服务费率")).value());

    // Service before the shortfall, which it may count toward; then the
    // shortfall, which may bear service itself.
    Money serviceBase = itemsServiced;
    if (opt.SysOpt_RoomFeeService) serviceBase += roomFee;
    if (opt.SysOpt_HourFeeService) serviceBase += hourFee;
    if (opt.SysOpt_ProgramFeeService) serviceBase += programFee;
    // The service without any shortfall. Service may count toward the minimum and the shortfall
    // may bear service, so one of them has to be fixed first; this figure feeds `counted`, and the
    // final service is worked out after it.
    const Money serviceBefore = percentOf(serviceBase, serviceRate);
    Money counted = itemsInMinimum;
    if (opt.SysOpt_RoomFeeInMinConsume) counted += roomFee;
    if (opt.SysOpt_HourFeeInMinConsume) counted += hourFee;
    if (opt.SysOpt_ProgramFeeInMinConsume) counted += programFee;
    if (opt.SysOpt_ServiceInMinConsume) counted += serviceBefore;
    // With a minimum of 500.00 and 420.00 counted, the shortfall is 80.00; at or above the minimum
    // it is zero.
    const Money shortfall = minimumDue > counted ? minimumDue - counted : Money();
    // Takes the percentage of base and shortfall together, not of the shortfall alone, so it is
    // rounded once. On a base of 400.00 at 10 percent, a shortfall of 80.00 raises the service
    // from 40.00 to 48.00. The shortfall is not worked out again from the higher service.
    const Money service = opt.SysOpt_MinConsumeService && !shortfall.isZero()
                              ? percentOf(serviceBase + shortfall, serviceRate) : serviceBefore;
    const Money fees = roomFee + hourFee + programFee;
    const Money total = items + fees + service + shortfall;

    // The discount rate: the bill's (a member card's when the bill has
    // none), never below the venue's floor or the discounting manager's.
    Rate rate = Rate::fromWhole(100);
    const QVariant stored = b.field(S("折扣率")).value();
    // The rate is the part the guest pays: 88 means 12 percent off. NULL or a value outside 1 to
    // 100 leaves it at 100, which is no discount.
    if (!stored.isNull() && stored.toLongLong() >= 1 && stored.toLongLong() <= 100) rate = Rate::fromWhole(stored.toLongLong());
    // The card's own rate is used only while the bill stands at 100, so a rate given on the bill
    // wins even when the card's is lower. A card rate that is unreadable, not positive, or 100 and
    // above is passed over.
    if (card && flag("卡允许打折") && rate == Rate::fromWhole(100)) {
        const std::optional<Rate> own = Rate::parse(b.field(S("卡折扣率")).value());
        if (own && own->isPositive() && *own < Rate::fromWhole(100)) rate = *own;
    }
    // A floor is the lowest rate allowed, so it is applied with max. A bill at 70 with a venue
    // floor of 80 and a manager's floor of 85 ends at 85, that is 15 percent off.
    rate = std::max(rate, Rate::fromWhole(opt.SysOpt_LowAgioLimit));
    if (!b.field(S("打折人姓名")).asTrimmed().isEmpty() || !b.field(S("打折人代码")).asTrimmed().isEmpty())
        rate = std::max(rate, Rate::fromWhole(b.field(S("打折人最低折扣")).asInt()));
    // A floor entered above 100 would turn the discount into a surcharge, so the rate is cut back
    // to 100; a card rate below 1 is raised to 1.
    rate = std::clamp(rate, Rate::fromWhole(1), Rate::fromWhole(100));

    Money discountBase;
    const bool met = shortfall.isZero();
    // The scheme numbers mean different things on the two sides. With the minimum met, 0 takes the
    // discountable parts, 1 what goes beyond the minimum, and any other value the whole total.
    // Below the minimum, 1 takes the discountable parts, 2 the whole total, and 0 gives no
    // discount.
    const int scheme = met ? opt.SysOpt_AgioWhenMinReached : opt.SysOpt_AgioWhenMinNotReached;
    auto discountable = [&] {
        Money d = itemsDiscountable;
        if (opt.SysOpt_RoomFeeAgio) d += roomFee;
        if (opt.SysOpt_HourFeeAgio) d += hourFee;
        if (opt.SysOpt_ProgramFeeAgio) d += programFee;
        if (opt.SysOpt_ServiceAgio) d += service;
        return d;
    };
    if (met) {
        // Scheme 1 in numbers: items of 600.00 and fees of 100.00 against a minimum of 500.00
        // leave 200.00 to discount.
        if (scheme == 0) discountBase = discountable();
        else if (scheme == 1) discountBase = items - carried + fees - minimum;
        else discountBase = total - carried;
    } else {
        if (scheme == 1) discountBase = discountable();
        else if (scheme == 2) discountBase = total - carried;
    }
    // Scheme 1 can fall below zero: with the minimum waived by the card, items of 300.00 against a
    // minimum of 500.00 give -200.00. A negative base would add to the bill instead of lowering
    // it.
    if (discountBase.cents() < 0) discountBase = Money();
    // The part taken off is 100 minus the rate: a base of 200.00 at rate 88 gives 12 percent,
    // 24.00.
    const Money discount = percentOf(discountBase, Rate::fromWhole(100).scaled() - rate.scaled());
    // Tax is taken on what remains after the discount. Carried lines are left out of it, as they
    // are out of the whole-total discount base.
    const Money tax = flag("启用收取税费")
                          ? percentOf(total - carried - discount, Rate::orZero(b.field(S("税率")).value())) : Money();
    // Only the amount due is rounded to whole yuan; the total, discount and tax are stored with
    // their cents.
    const Money due = Money::fromYuan((total - discount + tax).wholeRounded());

    // Tested before the UPDATE, so an amount too large for its column is refused with a code of
    // its own instead of failing in the database or being stored cut.
    for (const Money &m : {items, gifts, hourFee, programFee, minimum, service, discount, total, tax, due})
        if (!m.fitsColumn()) return c.refuse(kProcMoneyOutOfRange, S("帐单金额超出范围。"));
    execSql(db,
            S("UPDATE T_帐单库 SET 菜类消费数量 = :n, 菜类消费金额 = :i, 赠送金额 = :g, 小时费金额 = :h, 节目费金额 = :p, "
              "最低消费金额 = :m, 服务费金额 = :s, 折扣金额 = :d, 合计金额 = :t, 税费金额 = :x, 应收金额 = :a "
              "WHERE 帐单号 = :b"),
            {{S("n"), itemCount}, {S("i"), items.toVariant()}, {S("g"), gifts.toVariant()}, {S("h"), hourFee.toVariant()},
             {S("p"), programFee.toVariant()}, {S("m"), minimum.toVariant()}, {S("s"), service.toVariant()},
             {S("d"), discount.toVariant()}, {S("t"), total.toVariant()}, {S("x"), tax.toVariant()},
             {S("a"), due.toVariant()}, {S("b"), billNo}});
    return 0;
}

// ---- usp_ModificationMenu

// The count sent back from a line by its uncancelled return lines.
qint64 returnedCount(const QSqlDatabase &db, qint64 id)
{
    // Return lines hold negative counts, so the sum is negated: returns of -2 and -1 give 3.
    // Cancelled return lines are left out, which makes their count returnable again.
    return -scalar(db, S("SELECT COALESCE(SUM(数量), 0) FROM T_消费明细库 WHERE 退品原ID = :id AND 取消单否 = 0"),
                   {{S("id"), id}}).toLongLong();
}

// Splits the part sent back off line `id`: a line of its own on a new order
// number, keeping the line's kind, person and payment state and taking its
// returns; line `id` keeps the `live` part.
void splitOffReturned(const QSqlDatabase &db, qint64 id, qint64 returned, qint64 live, Money price)
{
    // For a line of 5 with 2 sent back, the new line gets 2 and the old one keeps 3. The copy must
    // be made before line `id` is changed, since it reads its values from there. A part not yet
    // 已出品 is marked 不出品.
    const qint64 orderNo = nextOrderNo(db);
    execSql(db,
            S("INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 单位, 菜类代码, 单价, "
              "数量, 金额, 提赠方式代码, 提赠人姓名, 提赠人代码, 点菜人姓名, 点菜人代码, 落单时间, 出品要求, 现卖否, 确认出品否, "
              "出品状态, 出品部门代码, 取消单否, 付款状态, 收款人姓名, 收款人代码, 出品时间, 出品人姓名, 出品人代码, 传菜人姓名, "
              "传菜人代码, 备注, 启用计入最低消费, 启用收取服务费, 启用允许打折, 会员卡编号, 并台原帐单号) "
              "SELECT 帐单号, 日期, :o, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 单位, 菜类代码, 单价, :q, :a, 提赠方式代码, "
              "提赠人姓名, 提赠人代码, 点菜人姓名, 点菜人代码, 落单时间, 出品要求, 现卖否, 确认出品否, "
              "CASE WHEN 出品状态 = '已出品' THEN 出品状态 ELSE '不出品' END, 出品部门代码, 0, 付款状态, 收款人姓名, 收款人代码, "
              "出品时间, 出品人姓名, 出品人代码, 传菜人姓名, 传菜人代码, 备注, 启用计入最低消费, 启用收取服务费, 启用允许打折, "
              "会员卡编号, 并台原帐单号 FROM T_消费明细库 WHERE ID = :id"),
            {{S("o"), orderNo}, {S("q"), returned}, {S("a"), price.times(returned).toVariant()}, {S("id"), id}});
    // The new order number is the only handle on the inserted row, so its ID is read back through
    // it.
    const qint64 part = scalar(db, S("SELECT ID FROM T_消费明细库 WHERE 落单序号 = :o"), {{S("o"), orderNo}}).toLongLong();
    // Moves the return lines to the new part. From then on nothing counts as returned from line
    // `id`, whose whole count is the live one, while the new part is returned in full.
    execSql(db, S("UPDATE T_消费明细库 SET 退品原ID = :p WHERE 退品原ID = :id"), {{S("p"), part}, {S("id"), id}});
    execSql(db, S("UPDATE T_消费明细库 SET 数量 = :q, 金额 = :a WHERE ID = :id"),
            {{S("q"), live}, {S("a"), price.times(live).toVariant()}, {S("id"), id}});
}

// Changes what a line is (ordinary, gift or commission), who gives it, and its preparation
// request; the count and price stay. The bill is locked before the line is read, and the checks
// come before the first write, apart from the new giver's limits, which can only be judged once
// the former giver has his charge back.
int modificationMenuProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const QString billNo = c.text(S("@AccountNo"));
    const qint64 orderNo = c.integer(S("@OrderNo"));
    const int kind = int(c.integer(S("@Medif_ULType")));
    const QString giverName = c.text(S("@Medif_ULManName"));
    const QString giverId = c.text(S("@Medif_ULManID"));
    if (!lockOpenBill(db, billNo)) return c.refuse(1, S("帐单不存在或已经结帐。"));
    Dataset line(db);
    line.setSql(S("SELECT ID, 菜品代码, 数量, 单价, 金额, 提赠方式代码, 提赠人代码, 明细号, 付款状态, 点菜人代码, 传菜人代码, "
                  "出品状态 FROM T_消费明细库 WHERE 帐单号 = :b AND 落单序号 = :o AND 取消单否 = 0"));
    line.bind(S("b"), billNo);
    line.bind(S("o"), orderNo);
    // Refuses lines that are gone or cancelled, return lines (count not above 0) and liquor lines
    // (kind 3).
    if (line.open() != 1 || line.field(S("数量")).asInt64() <= 0 || line.field(S("提赠方式代码")).asInt() == 3)
        return c.refuse(1, S("此落单记录已被取消、退品或修改，不能修改。"));
    // The caller sends back the count and price it showed. A difference means either an attempt to
    // change them or a line that has changed meanwhile, and both are refused.
    if (c.integer(S("@Medif_Count")) != line.field(S("数量")).asInt64()
        || c.money(S("@Medif_Price")) != line.field(S("单价")).asMoney())
        return c.refuse(2, S("不能修改落单的数量或单价。"));
    if (kind < 0 || kind > 2) return c.refuse(5, S("无效的提赠方式。"));
    if (kind != 0 && (giverId.isEmpty() || giverName.isEmpty()))
        return c.refuse(5, S("当提赠方式为【赠送】或【提成】时，必选选择相应的【提赠人】。"));
    if (kind == 2 && scalar(db, S("SELECT COUNT(*) FROM T_提成权限人 WHERE 提成人代码 = :c"), {{S("c"), giverId}}).toInt() == 0)
        return c.refuse(5, S("提成人无效，请重新选择提成人。"));

    const qint64 id = line.field(S("ID")).asInt64();
    const bool placed = !line.field(S("明细号")).asTrimmed().isEmpty();
    const int oldKind = line.field(S("提赠方式代码")).asInt();
    const QString oldGiver = line.field(S("提赠人代码")).asTrimmed();
    // Only the part of the line not sent back changes. The part sent back
    // stays what it was, with its returns: it becomes a line of its own.
    const qint64 count = line.field(S("数量")).asInt64();
    const qint64 returned = returnedCount(db, id);
    const qint64 live = count - returned;
    if (live <= 0) return c.refuse(1, S("此落单记录已被取消、退品或修改，不能修改。"));
    const Money price = line.field(S("单价")).asMoney();
    // Split only when the kind or the giver really changes. A new preparation request alone leaves
    // the line and its returns together. An unplaced line is not split.
    if (placed && returned > 0 && (oldKind != kind || (kind != 0 && oldGiver != giverId)))
        splitOffReturned(db, id, returned, live, price);
    GiftDemand d;
    // Built from the live part only. The returned part has been charged to and given back from its
    // giver already, so counting it here would move it twice.
    d.counts.insert(line.field(S("菜品代码")).asTrimmed(), live);
    d.value = price.times(live);
    d.lines = 1;
    // With the same giver on both sides the gift's charge does not move, so the limits are not
    // checked again and nobody is charged.
    const bool sameGift = oldKind == 1 && kind == 1 && oldGiver == giverId;
    if (!sameGift) {
        // Both givers' rows are locked in code order, so two stations moving a
        // gift between the same two givers cannot wait on each other.
        if (placed && oldKind == 1 && kind == 1)
            for (const QString &g : {qMin(oldGiver, giverId), qMax(oldGiver, giverId)}) lockRow(db, Locked::Giver, g);
        // The former giver's charge comes back before the new one is checked.
        if (placed && oldKind == 1 && !oldGiver.isEmpty()) chargeGifts(db, oldGiver, d, -1);
        if (kind == 1) {
            const int rc = checkGiver(c, giverId, billNo, d, true, Money(), Money());
            // checkGiver leaves its text in the context. A reason that speaks of 次数 becomes code 4
            // and any other becomes 3, so the wording of those reasons decides which code the
            // caller sees.
            if (rc != 0) return c.refuse(c.reason().contains(S("次数")) ? 4 : 3, c.reason());
            if (placed) chargeGifts(db, giverId, d, 1);
        }
    }
    // An unpaid instant-pay line that turns into or out of a gift moves its
    // amount off or onto its debtor.
    if (placed && line.field(S("付款状态")).asTrimmed() == S("未付款") && (oldKind == 1) != (kind == 1)) {
        const int mode = freshSysOptions(db).SysOpt_InstantPayFlowMode;
        const QVariantMap p{{S("b"), billNo}, {S("id"), id}};
        // bookDebts skips gift lines, so the order matters. A line becoming a gift must come off
        // the debt while it is still stored as ordinary; a line ceasing to be one must first be
        // stored with its new kind and is booked afterwards.
        if (kind == 1) bookDebts(db, S("ID = :id"), p, mode, -1);
        execSql(db, S("UPDATE T_消费明细库 SET 提赠方式代码 = :k WHERE ID = :id"), {{S("k"), kind}, {S("id"), id}});
        if (kind != 1) bookDebts(db, S("ID = :id"), p, mode, 1);
    }
    // An ordinary line has no giver, so for kind 0 both giver columns are cleared whatever the
    // caller sent.
    execSql(db,
            S("UPDATE T_消费明细库 SET 提赠方式代码 = :k, 提赠人姓名 = :gn, 提赠人代码 = :gi, 出品要求 = :r WHERE ID = :id"),
            {{S("k"), kind}, {S("gn"), kind == 0 ? QString() : giverName}, {S("gi"), kind == 0 ? QString() : giverId},
             {S("r"), c.text(S("@Medif_MarkRequest"))}, {S("id"), id}});
    writeOperationLog(db, c.text(S("@UserName")), c.text(S("@UserID")), S("改单"),
                      S("帐单号：%1 落单序号：%2 提赠方式：%3→%4 提赠人：%5→%6")
                          .arg(billNo).arg(orderNo).arg(oldKind).arg(kind).arg(oldGiver, giverId));
    return 0;
}

// ---- travok_getbackmenunum and usp_MenuSendBack

// The count of a placed line that may still be returned; 0 for a line that
// cannot be returned. `line` is open on the line's row.
qint64 returnable(const QSqlDatabase &db, const Dataset &line)
{
    // A line of 5 with 2 already returned gives 3. Return lines, cancelled and unplaced lines, and
    // liquor (kind 3) give 0. menuSendBackProc uses the same function for its own check, so the
    // number shown and the number accepted follow one rule.
    const qint64 count = line.field(S("数量")).asInt64();
    const int kind = line.field(S("提赠方式代码")).asInt();
    if (count <= 0 || kind < 0 || kind > 2 || line.field(S("取消单否")).asBool()
        || line.field(S("明细号")).asTrimmed().isEmpty())
        return 0;
    return std::max<qint64>(0, count - returnedCount(db, line.field(S("ID")).asInt64()));
}

void openLine(Dataset &line, qint64 id)
{
    line.setSql(S("SELECT * FROM T_消费明细库 WHERE ID = :id"));
    line.bind(S("id"), id);
    line.open();
}

int getBackMenuNumProc(ProcContext &c)
{
    Dataset line(c.db);
    openLine(line, c.integer(S("@IDID")));
    // A line that does not exist or belongs to another bill answers 0, the same as one with
    // nothing left to return.
    const bool found = !line.isEmpty() && line.field(S("帐单号")).asTrimmed() == c.text(S("@AccountNo"));
    c.setOut(S("@MaxNum"), found ? returnable(c.db, line) : 0);
    return 0;
}

// Writes a return as a new line with a negative count that points to its original through 退品原ID;
// the original stays as it is. The bill number is read first only to know what to lock; the line
// is read in full after both locks, so a return just made by another station is already counted.
int menuSendBackProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const qint64 id = c.integer(S("@ID"));
    const QString billNo = scalar(db, S("SELECT 帐单号 FROM T_消费明细库 WHERE ID = :id"), {{S("id"), id}}).toString().trimmed();
    if (!lockOpenBill(db, billNo)) return c.refuse(1, S("帐单不存在或已经结帐。"));
    // The line itself, so two stations returning it take turns.
    lockRow(db, Locked::Line, id);
    Dataset line(db);
    openLine(line, id);
    const qint64 left = returnable(db, line);
    if (left <= 0) return c.refuse(1, S("当前菜品已经全部退品，不能再次退品。"));
    // The caller names the kind it showed. If the line has become a gift or stopped being one
    // since, the return would go to the wrong account, so it is refused.
    if (c.integer(S("@UL_TypeID")) != line.field(S("提赠方式代码")).asInt())
        return c.refuse(1, S("此落单记录已被修改，请刷新后再退品。"));
    // The count comes negative; it is checked before it is turned round.
    const qint64 back = c.integer(S("@BackSendCount"));
    // With 3 left, -3 to -1 is accepted and 0 or -4 is refused. After this check the number is
    // small, so turning its sign round cannot overflow, as it would for the lowest 64-bit value.
    if (back > -1 || back < -left) return c.refuse(2, S("退品数量必须在1到%1之间。").arg(left));
    const qint64 n = -back;

    const Money price = line.field(S("单价")).asMoney();
    const Money amount = price.times(-n);
    const bool instant = scalar(db, S("SELECT 收入类别 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), billNo}}).toInt() == 1;
    const qint64 orderNo = nextOrderNo(db);
    // The return forms a batch of its own: with 3 different 明细号 on the bill it gets 4. Having a
    // 明细号 also makes it a placed line, so the totals and the booking below include it.
    const qint64 batch = scalar(db, S("SELECT COUNT(DISTINCT 明细号) FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') <> ''"),
                                {{S("b"), billNo}}).toLongLong() + 1;
    const QString now = Clock::nowStamp();
    // The return line repeats whether the original was taken out. In flow mode 1 bookDebts books
    // only 已出品 lines, so a return of a line taken out lowers the runner's debt, and a return of
    // one not taken out changes nothing.
    const bool produced = line.field(S("出品状态")).asTrimmed() == S("已出品");
    execSql(db,
            S("INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 菜类代码, 单位, "
              "单价, 数量, 金额, 提赠方式代码, 提赠人姓名, 提赠人代码, 点菜人姓名, 点菜人代码, 传菜人姓名, 传菜人代码, 落单时间, "
              "出品要求, 现卖否, 确认出品否, 出品状态, 出品部门代码, 取消单否, 付款状态, 启用计入最低消费, 启用收取服务费, "
              "启用允许打折, 退品原ID, 并台原帐单号) "
              "SELECT 帐单号, :d, :o, :m, 房台代码, 房台名称, 菜品代码, 菜品名称, 菜类代码, 单位, 单价, :q, :a, 提赠方式代码, "
              "提赠人姓名, 提赠人代码, 点菜人姓名, 点菜人代码, 传菜人姓名, 传菜人代码, :t, '', 0, 1, :s, 出品部门代码, 0, :p, "
              "启用计入最低消费, 启用收取服务费, 启用允许打折, ID, 并台原帐单号 FROM T_消费明细库 WHERE ID = :id"),
            {{S("d"), now}, {S("o"), orderNo}, {S("m"), QString::number(batch)}, {S("q"), -n}, {S("a"), amount.toVariant()},
             {S("t"), now.mid(11)}, {S("s"), produced ? S("已出品") : S("不出品")},
             {S("p"), instant ? S("未付款") : QString()}, {S("id"), id}});
    // Needs the inserted row, which it finds by its order number. The line is 未付款 and its amount
    // negative, so booking it with sign 1 lowers the debt: 2 sent back at 30.00 book -60.00.
    if (instant)
        bookDebts(db, S("落单序号 = :o"), {{S("b"), billNo}, {S("o"), orderNo}},
                  freshSysOptions(db).SysOpt_InstantPayFlowMode, 1);
    // A returned gift has a negative count and value, so charging it gives the giver that part of
    // his allowance back. For a line that is no gift, nothing is found and nothing happens.
    chargeGiftLines(db, S("落单序号 = :o"), {{S("b"), billNo}, {S("o"), orderNo}}, 1);
    return 0;
}

// ---- usp_CommitAccountUnit

// The settlement of the locked open bill, whose payment lines are written:
// a private bill must have been printed, an instant-pay bill may owe no
// line. The bill takes what its lines are worth, its pay types and a credit
// card's voucher; the people's running amounts grow; the room is freed or
// left paid but not left.
int settleBill(ProcContext &c, const QString &billNo)
{
    const QSqlDatabase &db = c.db;
    const QVariantMap bill{{S("b"), billNo}};
    Dataset b(db);
    b.setSql(S("SELECT 收入类别, 帐单打印次数, 房台名称, 备注, 折扣金额, 打折人代码 FROM T_帐单库 WHERE 帐单号 = :b"));
    b.bind(S("b"), billNo);
    b.open();
    const bool instant = b.field(S("收入类别")).asInt() == 1;
    // Private bills must have been printed at least once; instant-pay bills are exempt and must
    // have no unpaid line instead.
    if (!instant && b.field(S("帐单打印次数")).asInt() < 1) return c.refuse(3, S("结算付款前，必须先打印当前帐单。"));
    if (instant
        && scalar(db, placedSql("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND {PLACED} AND 付款状态 = '未付款' "
                                        "AND 取消单否 = 0"),
                  bill).toInt() > 0)
        return c.refuse(4, S("此帐单还有未付款的消费项，不能结帐。"));
    // The payments are valued before anything is written, so a refusal leaves the bill open and
    // the room untouched.
    const PaidAtRates paid = paidAtRates(db, billNo);
    if (!paid.outcome.done()) return c.refuse(5, paid.outcome.reason);

    // The bill: what was taken, how, and the first credit-card voucher
    // where the bill has no remark.
    QString voucher;
    QMap<QString, Money> signedBy, chargedBy;
    // Read in order of entry, which is what makes the voucher kept the first one. For signed and
    // charged payments the person's code is the part of the remark before the first "|"; several
    // payments of one person are added up and booked once.
    eachRow(db, S("SELECT 付款方式名称, 付款金额, 汇率, 备注 FROM T_帐单付款方式明细 WHERE 帐单号 = :b ORDER BY ID"), bill,
            [&](const QSqlQuery &q) {
                const PayKind kind = payKindOf(q.value(0).toString());
                const QString note = q.value(3).toString().trimmed();
                const Money value = paidAtRate(q.value(1), q.value(2)).value_or(Money());
                const QString person = note.section(QLatin1Char('|'), 0, 0).trimmed();
                if (kind == PayKind::CreditCard && voucher.isEmpty()) voucher = note;
                if (kind == PayKind::Sign && !person.isEmpty()) signedBy[person] += value;
                if (kind == PayKind::Charge && !person.isEmpty()) chargedBy[person] += value;
            });
    QString remark = b.field(S("备注")).asTrimmed();
    // A remark already on the bill wins; the voucher only fills an empty one.
    if (remark.isEmpty()) remark = voucher;
    // Status 1 marks the bill as settled. The pay types and the remark are cut to 50 and 200
    // characters, while the operation log gets the pay types in full.
    execSql(db,
            S("UPDATE T_帐单库 SET 帐单状态代码 = 1, 结算时间 = :t, 实收金额 = :p, 付款方式 = :w, 备注 = :r WHERE 帐单号 = :b"),
            {{S("t"), Clock::nowStamp()}, {S("p"), paid.total.toVariant()}, {S("w"), settlementPayTypes(db, billNo).left(50)},
             {S("r"), remark.left(200)}, {S("b"), billNo}});
    dropPendingLiquor(db, billNo, kEveryOrder);   // liquor taken and never placed goes back to its card
    // Removes what was entered but never placed, so a settled bill keeps no line that its total
    // leaves out.
    execSql(db, S("DELETE FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = ''"), bill);

    // The room, while it is on this bill.
    const TSysOptInfo opt = freshSysOptions(db);
    // An instant-pay bill frees its room in any case; for a private one the option decides. In the
    // paid but not left state the room keeps its bill number and guest, while a freed room loses
    // them. The update finds the room by the bill number, so a room already on another bill is not
    // touched.
    const RoomState next = !instant && opt.SysOpt_RoomStateAfterPay == RoomState::PaidNotLeft ? RoomState::PaidNotLeft
                                                                                              : RoomState::Free;
    if (next == RoomState::Free)
        execSql(db,
                S("UPDATE T_房台库 SET 房台状态代码 = :s, 帐单号 = '', 预订服务号 = '', 客户姓名 = '', 已收取最低消费 = 0 "
                  "WHERE 帐单号 = :b"),
                {{S("s"), code(next)}, {S("b"), billNo}});
    else
        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = :s, 已收取最低消费 = 0 WHERE 帐单号 = :b"),
                {{S("s"), code(next)}, {S("b"), billNo}});

    // The people's running amounts.
    for (auto it = signedBy.cbegin(); it != signedBy.cend(); ++it)
        execSql(db, S("UPDATE T_高级经营权限人 SET 已签单金额 = 已签单金额 + :v WHERE 员工代码 = :c"),
                {{S("v"), it.value().toVariant()}, {S("c"), it.key()}});
    for (auto it = chargedBy.cbegin(); it != chargedBy.cend(); ++it)
        execSql(db, S("UPDATE T_高级经营权限人 SET 已记帐金额 = 已记帐金额 + :v WHERE 员工代码 = :c"),
                {{S("v"), it.value().toVariant()}, {S("c"), it.key()}});
    const Money discount = b.field(S("折扣金额")).asMoney();
    const QString discounter = b.field(S("打折人代码")).asTrimmed();
    // The discount is the one the last calculation stored on the bill, and it is booked on the
    // manager only when the bill carries his code.
    if (!discount.isZero() && !discounter.isEmpty())
        execSql(db, S("UPDATE T_高级经营权限人 SET 已打折金额 = 已打折金额 + :v WHERE 员工代码 = :c"),
                {{S("v"), discount.toVariant()}, {S("c"), discounter}});

    writeOperationLog(db, c.text(S("@UserName")), c.text(S("@UserID")), S("结帐"),
                      S("房台：%1 帐单号：%2 实收金额：%3 付款方式：%4")
                          .arg(b.field(S("房台名称")).asTrimmed(), billNo, paid.total.toString(),
                               settlementPayTypes(db, billNo)));
    return 0;
}

// Type 1 settles the bill and type 2 voids it. Either way the bill is locked first, and a bill no
// longer open is refused, so two stations cannot both close it. The code after the call to
// settleBill is the void.
int commitAccountUnitProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const QString billNo = c.text(S("@AccountNo"));
    const QString user = c.text(S("@UserName")), userId = c.text(S("@UserID"));
    const qint64 type = c.integer(S("@CommitType"));
    if (type != 1 && type != 2) return c.refuse(9, S("无效的结帐类型。"));
    if (!lockOpenBill(db, billNo)) return c.refuse(1, S("此帐单已经结帐或作废。"));
    if (type == 1) return settleBill(c, billNo);
    const QVariantMap bill{{S("b"), billNo}};
    const TSysOptInfo opt = freshSysOptions(db);
    // Must come before the next statement, which clears the 未付款 mark that bookDebts selects by.
    // Cancelled lines are left out, because cancelling them has already given their amounts back.
    bookDebts(db, S("取消单否 = 0"), bill, opt.SysOpt_InstantPayFlowMode, -1);
    execSql(db, placedSql("UPDATE T_消费明细库 SET 付款状态 = '' WHERE 帐单号 = :b AND {PLACED} AND 付款状态 = '未付款'"), bill);
    // The gifts go back to their givers net of returns, and without the cancelled lines, whose
    // charge was returned when they were cancelled.
    chargeGiftLines(db, S("取消单否 = 0"), bill, -1);
    dropPendingLiquor(db, billNo, kEveryOrder);
    execSql(db, S("DELETE FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = ''"), bill);
    // Status 2 marks the bill as void; the given reason replaces its remark.
    execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 2, 结算时间 = :t, 备注 = :d WHERE 帐单号 = :b"),
            {{S("t"), Clock::nowStamp()}, {S("d"), c.text(S("@Desc"))}, {S("b"), billNo}});
    // The state a voided bill leaves its room in comes from the shared room rules, not from the
    // option that settling follows.
    const RoomState freed = procedureRoomRules().rule(RoomOp::Void).result();
    QString roomName;
    eachRow(db, S("SELECT 房台名称 FROM T_帐单库 WHERE 帐单号 = :b"), bill,
            [&](const QSqlQuery &q) { roomName = q.value(0).toString().trimmed(); });
    execSql(db,
            S("UPDATE T_房台库 SET 房台状态代码 = :s, 帐单号 = '', 预订服务号 = '', 客户姓名 = '', 已收取最低消费 = 0 "
              "WHERE 帐单号 = :b"),
            {{S("s"), code(freed)}, {S("b"), billNo}});
    writeOperationLog(db, user, userId, S("废单"), S("房台：%1 帐单号：%2 理由：%3").arg(roomName, billNo, c.text(S("@Desc"))));
    return 0;
}

} // namespace

// ---- usp_CancelMenu, cancelling a placed line

int cancelPlacedLines(ProcContext &c)
{
    // Cancels the placed lines of one order number together with the return lines made from them.
    // The rows stay and are marked with who cancelled them and why. A manager with the right to
    // cancel is looked for first, then the cashier himself.
    const QSqlDatabase &db = c.db;
    const QString billNo = c.text(S("@AccountNo"));
    const qint64 orderNo = c.integer(S("@OrderNo"));
    const QString manager = c.text(S("@CancelManID"));
    if (!lockOpenBill(db, billNo)) return c.refuse(1, S("帐单不存在或已经结帐。"));
    QVariant managerName = scalar(db, S("SELECT 员工姓名 FROM T_高级经营权限人 WHERE 员工代码 = :m AND 启用状态 = 1 "
                                        "AND 启用允许取消单 = 1"), {{S("m"), manager}});
    // A cashier who may change lines cancels on his own code.
    if (!managerName.isValid() && manager == c.text(S("@UserID")))
        managerName = scalar(db, S("SELECT 员工姓名 FROM T_收银员 WHERE 员工代码 = :m AND 启用状态 = 1 AND 启用允许修改明细 = 1"),
                             {{S("m"), manager}});
    if (manager.isEmpty() || !managerName.isValid()) return c.refuse(3, S("此卡无效！请核对。"));

    // The group of the order number, and the return lines of its lines.
    const QVariantMap p{{S("b"), billNo}, {S("o"), orderNo}};
    // Taking the returns along keeps the sums right: an order of 5 with a return of -2 gives back
    // 3, and no negative line is left on the bill without its original. The brackets make the
    // first condition hold for both halves of the OR.
    const QString group = S("取消单否 = 0 AND (落单序号 = :o OR 退品原ID IN (SELECT ID FROM T_消费明细库 WHERE 帐单号 = :b "
                            "AND 落单序号 = :o AND 取消单否 = 0))");
    Dataset head(db);
    head.setSql(placedSql("SELECT COUNT(*) AS n, SUM(CASE WHEN 提赠方式代码 = 3 THEN 1 ELSE 0 END) AS liquor, "
                          "SUM(CASE WHEN 付款状态 = '已付款' THEN 1 ELSE 0 END) AS paid FROM T_消费明细库 "
                          "WHERE 帐单号 = :b AND 落单序号 = :o AND 取消单否 = 0 AND {PLACED}"));
    head.bind(S("b"), billNo);
    head.bind(S("o"), orderNo);
    head.open();
    // Tested first, because with no matching line the two SUMs are NULL and tell nothing.
    if (head.field(S("n")).asInt() == 0) return c.refuse(2, S("此落单记录已被取消或不存在。"));
    if (head.field(S("liquor")).asInt() > 0) return c.refuse(2, S("非法操作！取酒项不能取消。"));
    if (head.field(S("paid")).asInt() > 0) return c.refuse(2, S("此落单记录已经付款，不能取消。"));

    // Debts and gifts are given back before the lines are marked. Both calls choose their lines by
    // 取消单否 = 0, and the debts also by 未付款; after the UPDATE neither would find any.
    bookDebts(db, group, p, freshSysOptions(db).SysOpt_InstantPayFlowMode, -1);
    chargeGiftLines(db, group, p, -1);
    QVariantMap w = p;
    w.insert(S("mc"), manager);
    w.insert(S("mn"), managerName.toString().trimmed());
    w.insert(S("r"), c.text(S("@CancelDesc")));
    // An unpaid line loses its payment state, so it no longer counts as owed when the bill is
    // settled.
    execSql(db,
            placedSql("UPDATE T_消费明细库 SET 取消单否 = 1, 取消人代码 = :mc, 取消人姓名 = :mn, 取消原因 = :r, "
                      "付款状态 = CASE WHEN 付款状态 = '未付款' THEN '' ELSE 付款状态 END "
                      "WHERE 帐单号 = :b AND {PLACED} AND ")
                + group,
            w);
    writeOperationLog(db, c.text(S("@UserName")), c.text(S("@UserID")), S("取消单"),
                      S("帐单号：%1 落单序号：%2 取消人：%3 原因：%4").arg(billNo).arg(orderNo).arg(manager, c.text(S("@CancelDesc"))));
    return 0;
}

// ---- the bill settings

const QStringList &billSettingColumns()
{
    // The only columns saveBillSettings may write. Their names go into the UPDATE text, so this
    // list is also what keeps foreign text out of the statement. 汇率 is accepted here but is stored
    // only together with a currency.
    static const QStringList columns{S("消费人数"), S("会员卡编号"), S("客户姓名"), S("启用收取税费"), S("房台费"),
                                     S("小时费单价"), S("节目费单价"), S("服务费率"), S("最低消费单价"), S("最低消费金额"),
                                     S("启用消费限制"), S("消费限制金额"), S("币种"), S("汇率"), S("打折人姓名"),
                                     S("打折人代码"), S("折扣率")};
    return columns;
}

namespace {
// A setting as the operation log shows it: money with two places, rates
// with four, anything else as text.
QString shownValue(const QString &column, const QVariant &v)
{
    // The texts are also compared to find real changes, so the form must not depend on how a value
    // came in: 50 and 50.00 of an amount both appear with two places and count as equal.
    static const QStringList amounts{S("房台费"), S("小时费单价"), S("节目费单价"), S("最低消费单价"), S("最低消费金额"),
                                     S("消费限制金额")};
    if (amounts.contains(column)) return Money::fromVariant(v).toString();
    if (column == S("服务费率") || column == S("汇率")) return Rate::orZero(v).toString();
    return v.toString().trimmed();
}
} // namespace

// Checks and normalises the changes first, outside the transaction, then locks the bill, makes
// sure nobody has changed those columns since they were read, and writes them together. The first
// bad value refuses the whole set, so a bill is not saved in part.
Outcome saveBillSettings(const QSqlDatabase &connection, const QString &accountNo, const QVariantMap &changesIn,
                         const QString &userName, const QString &userId, const QVariantMap &read)
{
    QVariantMap changes = changesIn;
    // What the editor read of the columns it changes.
    QVariantMap asRead;
    // Taken from the caller's own changes, before derived columns such as the manager's name are
    // added, so only columns the editor really changed are compared with the bill later.
    for (auto it = changesIn.cbegin(); it != changesIn.cend(); ++it)
        if (read.contains(it.key())) asRead.insert(it.key(), read.value(it.key()));
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        if (!billSettingColumns().contains(it.key())) return Outcome::refused(S("【%1】不能在帐单中修改。").arg(it.key()));
    if (changes.isEmpty()) return Outcome::ok();
    const QSqlDatabase db = connection;
    auto has = [&](const char *col) { return changes.contains(S(col)); };
    // The texts by their columns (no NUL, within width); the numbers below.
    QVariantMap texts;
    for (const char *col : {"会员卡编号", "客户姓名", "币种", "打折人代码", "打折人姓名"})
        if (has(col)) texts.insert(S(col), changes.value(S(col)));
    if (const Outcome bad = checkColumns(db, S("T_帐单库"), texts); !bad.done()) return bad;

    for (const char *col : {"房台费", "小时费单价", "节目费单价", "最低消费单价", "最低消费金额", "消费限制金额"}) {
        if (!has(col)) continue;
        bool ok = false;
        const QVariant v = changes.value(S(col));
        // An empty entry or NULL means 0. Text that is no amount leaves `ok` false and is refused
        // below, as are negative amounts and those above kMaxAmountCents.
        const Money m = v.isNull() || v.toString().trimmed().isEmpty() ? Money() : Money::fromString(v.toString().trimmed(), &ok);
        if ((!ok && !(v.isNull() || v.toString().trimmed().isEmpty())) || m.cents() < 0 || m.cents() > kMaxAmountCents)
            return Outcome::refused(S("【%1】必须是0或以上的金额。").arg(S(col)));
        changes[S(col)] = m.toVariant();
    }
    if (has("服务费率")) {
        const QVariant v = changes.value(S("服务费率"));
        // Empty means a rate of 0, whereas text that cannot be read as a rate is refused and not
        // taken as 0.
        const std::optional<Rate> r = v.toString().trimmed().isEmpty() ? std::optional<Rate>(Rate()) : Rate::parse(v);
        if (!r || *r < Rate() || *r > Rate::fromWhole(100)) return Outcome::refused(S("【服务费率】必须在0到100之间。"));
        changes[S("服务费率")] = r->toVariant();
    }
    if (has("消费人数")) {
        bool ok = false;
        // Read as text and then as a whole number, so "2.5" or an empty entry is refused instead
        // of being rounded.
        const qint64 n = changes.value(S("消费人数")).toString().trimmed().toLongLong(&ok);
        if (!ok || n < 1 || n > 100) return Outcome::refused(S("【本台人数】必须在1到100之间。"));
        changes[S("消费人数")] = n;
    }
    if (has("折扣率")) {
        bool ok = false;
        const qint64 n = changes.value(S("折扣率")).toString().trimmed().toLongLong(&ok);
        if (!ok || n < 1 || n > 100) return Outcome::refused(S("折扣率值域无效！请输入1 ~ 100 以内的有效折扣率。"));
        changes[S("折扣率")] = n;
    }
    for (const char *col : {"启用收取税费", "启用消费限制"})
        if (has(col)) changes[S(col)] = changes.value(S(col)).toBool() ? 1 : 0;
    if (has("币种")) {
        const QString currency = changes.value(S("币种")).toString().trimmed();
        // The rate is looked up for the chosen currency and overwrites any rate sent along, so a
        // bill cannot hold a currency with the rate of another.
        const std::optional<Rate> rate = currencyRate(db, currency);
        if (!rate) return Outcome::refused(S("币种【%1】没有有效的汇率，请先设置汇率。").arg(currency));
        changes[S("币种")] = currency;
        changes[S("汇率")] = rate->toVariant();
    } else {
        changes.remove(S("汇率"));   // the rate follows the currency only
        // A set that held nothing but a rate is now empty. Without this return, the UPDATE below
        // would have no column to set.
        if (changes.isEmpty()) return Outcome::ok();
    }
    // The name stored is the one found for the code, not the one sent, so the two always belong to
    // the same person. An empty code clears both. A code without an active right to discount
    // refuses the whole set.
    if (has("打折人代码") || has("打折人姓名")) {
        const QString manager = changes.value(S("打折人代码")).toString().trimmed();
        if (manager.isEmpty()) {
            changes[S("打折人代码")] = QString();
            changes[S("打折人姓名")] = QString();
        } else {
            const QVariant name = scalar(db, S("SELECT 员工姓名 FROM T_高级经营权限人 WHERE 员工代码 = :m AND 启用状态 = 1 "
                                               "AND 启用允许打折 = 1"), {{S("m"), manager}});
            if (!name.isValid()) return Outcome::refused(S("折扣人【%1】没有打折权限。").arg(manager));
            changes[S("打折人代码")] = manager;
            changes[S("打折人姓名")] = name.toString().trimmed();
        }
    }
    for (const char *col : {"会员卡编号", "客户姓名"})
        if (has(col)) changes[S(col)] = changes.value(S(col)).toString().trimmed().left(QString::fromUtf8(col) == S("会员卡编号") ? 6 : 20);

    Outcome result;
    // Copies of a QSqlDatabase are handles on the same connection, so the statements run on `db`
    // inside the lambda belong to the transaction opened on `tx`.
    QSqlDatabase tx = connection;
    runInTransaction(tx, [&] {
        result = Outcome::ok();
        if (!lockOpenBill(db, accountNo)) {
            result = Outcome::refused(S("帐单不存在或已经结帐。"));
            return;
        }
        // Compared after the lock is held, so no other station can change the bill between this
        // check and the UPDATE. The refusal has a code of its own, which lets the caller tell a
        // stale record from a bad value.
        if (!changedSinceRead(db, S("T_帐单库"), S("帐单号"), accountNo, asRead).isEmpty()) {
            result = Outcome::refused(staleRecordText(), kStaleBillSettings);
            return;
        }
        // The old row is read before the UPDATE, as the log needs the values that are about to be
        // replaced.
        Dataset old(db);
        old.setSql(S("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"));
        old.bind(S("b"), accountNo);
        old.open();
        QStringList sets, log;
        QVariantMap params{{S("b"), accountNo}};
        int i = 0;
        // Values are bound as :v0, :v1 and so on, in the map's key order, and only the column
        // names enter the text. Each given column is written, but only those whose shown value
        // differs appear in the log, as in 折扣率：100→88.
        for (auto it = changes.cbegin(); it != changes.cend(); ++it, ++i) {
            const QString was = shownValue(it.key(), old.field(it.key()).value());
            sets << S("%1 = :v%2").arg(it.key()).arg(i);
            params.insert(S("v%1").arg(i), it.value());
            const QString now = shownValue(it.key(), it.value());
            if (was != now) log << S("%1：%2→%3").arg(it.key(), was, now);
        }
        // The column names come from billSettingColumns().
        execSql(db, S("UPDATE T_帐单库 SET %1 WHERE 帐单号 = :b").arg(sets.join(S(", "))), params);
        writeOperationLog(db, userName, userId, S("改单"), S("帐单号：%1 %2").arg(accountNo, log.join(S("；"))));
    });
    return result;
}

// ---- typed entries

Outcome AccountTotal::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_AccountTotal"), {{S("@AccountNo"), accountNo}, {S("@RoomID"), roomId}});
}

Outcome ModificationMenu::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_ModificationMenu"),
                     {{S("@AccountNo"), accountNo}, {S("@OrderNo"), orderNo}, {S("@Medif_Count"), count},
                      {S("@Medif_Price"), price.toVariant()}, {S("@Medif_ULType"), ulType},
                      {S("@Medif_ULManName"), ulManName}, {S("@Medif_ULManID"), ulManId},
                      {S("@Medif_MarkRequest"), markRequest}, {S("@UserName"), userName}, {S("@UserID"), userId}});
}

// Not const, unlike the other calls, because it keeps the answer in maxNum. When the call brings
// back no output value, maxNum becomes 0, so a failed call allows no return.
Outcome GetBackMenuNum::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("travok_getbackmenunum"), {{S("@IDID"), id}, {S("@AccountNo"), accountNo}}, &outs);
    maxNum = outs.value(S("@MaxNum")).toLongLong();
    return o;
}

Outcome MenuSendBack::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_MenuSendBack"),
                     {{S("@ID"), id}, {S("@UL_TypeID"), ulTypeId}, {S("@BackSendCount"), backSendCount}});
}

Outcome CommitAccountUnit::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_CommitAccountUnit"),
                     {{S("@AccountNo"), accountNo}, {S("@CommitType"), commitType}, {S("@Desc"), desc},
                      {S("@UserName"), userName}, {S("@UserID"), userId}});
}

// Declares each procedure's parameters, with the greatest length for texts, and the function that
// runs it. The names must match those the functions above ask for and those the typed calls send.
// cancelPlacedLines is not registered here, as it is one part of usp_CancelMenu.
void registerBillProcedures()
{
    ProcRegistry::add({S("usp_AccountTotal"), {in("@AccountNo", ParamType::Text, 15), in("@RoomID", ParamType::Text, 6)},
                       accountTotalProc});
    ProcRegistry::add({S("usp_ModificationMenu"),
                       {in("@AccountNo", ParamType::Text, 15), in("@OrderNo", ParamType::Integer),
                        in("@Medif_Count", ParamType::Integer), in("@Medif_Price", ParamType::Money),
                        in("@Medif_ULType", ParamType::Integer), in("@Medif_ULManName", ParamType::Text, 8),
                        in("@Medif_ULManID", ParamType::Text, 6), in("@Medif_MarkRequest", ParamType::Text, 50),
                        in("@UserName", ParamType::Text, 8), in("@UserID", ParamType::Text, 6)},
                       modificationMenuProc});
    ProcRegistry::add({S("travok_getbackmenunum"),
                       {in("@IDID", ParamType::Integer), in("@AccountNo", ParamType::Text, 15), out("@MaxNum", ParamType::Integer)},
                       getBackMenuNumProc});
    ProcRegistry::add({S("usp_MenuSendBack"),
                       {in("@ID", ParamType::Integer), in("@UL_TypeID", ParamType::Integer),
                        in("@BackSendCount", ParamType::Integer)},
                       menuSendBackProc});
    ProcRegistry::add({S("usp_CommitAccountUnit"),
                       {in("@AccountNo", ParamType::Text, 15), in("@CommitType", ParamType::Integer),
                        in("@Desc", ParamType::Text, 200), in("@UserName", ParamType::Text, 8),
                        in("@UserID", ParamType::Text, 6)},
                       commitAccountUnitProc});
}

} // namespace ktv::procs
