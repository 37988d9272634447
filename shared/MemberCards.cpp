/*
 * Searches, changes and issues member cards, with their top-ups, stored liquor and points. The
 * filter functions return a condition with named placeholders together with its values; the
 * functions that build a SELECT insert the condition text, and the caller then binds the values of
 * that same filter. Writes run inside one transaction and judge success by the number of rows
 * changed or by a lock on the card's row, so two stations cannot both act on the same old state.
 * Deposits, write-offs and points exchanges also take an operation key, looked up before the
 * change and recorded with it, so that a repeated request is not applied twice.
 */
#include "shared/MemberCards.h"
#include "shared/CardHolders.h"
#include "platform/CompareAndSet.h"
#include "database/procs/Procs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "database/procs/ProcSupport.h"
#include "platform/Db.h"
#include "platform/InputRules.h"
#include <QRegularExpression>

namespace ktv::shared {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

// A LIKE pattern matching `text` literally, with `\` as the escape.
QString likeLiteral(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        // The backslash must be escaped too, or one in the text would act as an escape for the
        // next character. For example, 5%_a becomes 5\%\_a.
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// Collects conditions and their values side by side. With nothing added, filter() gives an empty
// condition, which cardListSql and memberSearchSql take as no WHERE at all.
struct Builder {
    QStringList parts;
    QVariantMap params;
    QString bind(const QVariant &v)
    {
        // The number of values bound so far makes the name: the first is f0, the next f1. Values
        // are never removed, so no name is given out twice within one filter.
        const QString name = S("f%1").arg(params.size());
        params.insert(name, v);
        return QLatin1Char(':') + name;
    }
    void add(const QString &condition) { parts << condition; }
    CardFilter filter() const { return {parts.join(S(" AND ")), params}; }
};

// Blank text, a fraction such as 1.5 and a number too large for 64 bits all give no value, which
// makes cardConditionFilter leave the points range out instead of reporting an error.
std::optional<qint64> wholeNumber(const QString &t)
{
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<Money> amount(const QString &t)
{
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    return ok ? std::optional<Money>(m) : std::nullopt;
}
} // namespace

// For class 01 and states 0 and 1 the condition is 类别代码 = :f0 AND 状态代码 IN (:f1, :f2). An empty
// state list adds no condition, because an IN with empty brackets is not valid SQL.
CardFilter cardClassAndStateFilter(const QString &classCode, const QList<int> &states)
{
    Builder b;
    if (!classCode.trimmed().isEmpty()) b.add(S("类别代码 = ") + b.bind(classCode.trimmed()));
    if (!states.isEmpty()) {
        QStringList in;
        for (int s : states) in << b.bind(s);
        b.add(S("状态代码 IN (%1)").arg(in.join(S(", "))));
    }
    return b.filter();
}

// Finds the typed text anywhere in the number. Blank text returns an empty filter, which matches
// all cards.
CardFilter cardNumberFilter(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    Builder b;
    b.add(S("会员卡编号 LIKE ") + b.bind(S("%") + likeLiteral(t) + S("%")) + S(" ESCAPE '\\'"));
    return b.filter();
}

// Every filled field narrows the result further. A range counts only when both of its ends are
// given, and both ends are exclusive: points from 100 to 200 finds cards with 101 to 199.
CardFilter cardConditionFilter(const CardConditions &c)
{
    Builder b;
    auto t = [](const QString &s) { return s.trimmed(); };
    if (!t(c.name).isEmpty()) b.add(S("姓名 LIKE ") + b.bind(S("%") + likeLiteral(t(c.name)) + S("%")) + S(" ESCAPE '\\'"));
    if (!t(c.sex).isEmpty()) b.add(S("性别 = ") + b.bind(t(c.sex)));
    if (const auto from = wholeNumber(t(c.pointsFrom)), to = wholeNumber(t(c.pointsTo)); from && to) {
        b.add(S("积分 > ") + b.bind(*from));
        b.add(S("积分 < ") + b.bind(*to));
    }
    // An amount that cannot be read drops the whole range, the same as a blank one.
    if (const auto from = amount(t(c.spentFrom)), to = amount(t(c.spentTo)); from && to) {
        b.add(S("累计消费金额 > ") + b.bind(from->toVariant()));
        b.add(S("累计消费金额 < ") + b.bind(to->toVariant()));
    }
    if (!t(c.issuedFrom).isEmpty() && !t(c.issuedTo).isEmpty()) {
        b.add(S("发卡日期 > ") + b.bind(t(c.issuedFrom)));
        b.add(S("发卡日期 < ") + b.bind(t(c.issuedTo)));
    }
    if (!t(c.auditedFrom).isEmpty() && !t(c.auditedTo).isEmpty()) {
        b.add(S("核对日期 > ") + b.bind(t(c.auditedFrom)));
        b.add(S("核对日期 < ") + b.bind(t(c.auditedTo)));
    }
    // The wildcard stands in front only, so the text must match the end of the stored date: typing
    // 05-12 finds that day in any birth year.
    if (!t(c.birthday).isEmpty())
        b.add(S("出生日期 LIKE ") + b.bind(S("%") + likeLiteral(t(c.birthday))) + S(" ESCAPE '\\'"));
    if (!t(c.auditor).isEmpty()) b.add(S("核对人姓名 = ") + b.bind(t(c.auditor)));
    return b.filter();
}

// One key is tried as both code and name. If it is the code of one class and the name of another,
// the sort makes the class with the lower code win. A blank key or an unknown class gives no
// value.
std::optional<TMemberCardTypeLevelInfo> readCardClass(const QSqlDatabase &db, const QString &codeOrName)
{
    const QString key = codeOrName.trimmed();
    std::optional<TMemberCardTypeLevelInfo> info;
    if (key.isEmpty()) return info;
    Dataset q(db);
    q.setSql(S("SELECT 类别代码, 类别名称, 启用免房台费, 启用免节目费, 启用免服务费, 启用免最低消费, 启用允许打折, 折扣率, "
               "最大透支金额, 面值金额 FROM T_会员卡分类 WHERE 类别代码 = :k OR 类别名称 = :k2 ORDER BY 类别代码"));
    q.bind(S("k"), key);
    q.bind(S("k2"), key);
    if (q.open() == 0) return info;
    info = TMemberCardTypeLevelInfo{q.field(S("类别代码")).asTrimmed(), q.field(S("类别名称")).asTrimmed(),
                                    q.field(S("启用免房台费")).asBool(), q.field(S("启用免节目费")).asBool(),
                                    q.field(S("启用免服务费")).asBool(), q.field(S("启用免最低消费")).asBool(),
                                    q.field(S("启用允许打折")).asBool(), q.field(S("折扣率")).asDouble(),
                                    q.field(S("最大透支金额")).asDouble(), q.field(S("面值金额")).asDouble()};
    return info;
}

// Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 prints as 0.3. From
// 1e15 upwards the text turns to exponent form.
QString shortestNumber(double v) { return QString::number(v, 'g', 15); }

QString cardListSql(const CardFilter &f)
{
    return S("SELECT * FROM V_会员卡综合信息") + (f.where.isEmpty() ? QString() : S(" WHERE ") + f.where)
           + S(" ORDER BY 会员卡编号");
}

QString cardStateChangedText() { return S("会员卡状态已被其他站点更改，请刷新后再试。"); }

// Changes the state only if the card still has the state the user was shown. If the screen showed
// 0 and another station has since stored 2, the UPDATE matches no row and the user is asked to
// refresh. A card number that does not exist ends in the same refusal.
Outcome setCardState(QSqlDatabase db, const QString &cardNo, int shownState, int newState, const QString &stateName,
                     const QString &userName, const QString &userId)
{
    if (newState < kCardNormal || newState > kCardCancelled) return Outcome::refused(S("无效的会员卡状态。"));
    bool changed = false;
    runInTransaction(db, [&] {
        changed = execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = :n WHERE 会员卡编号 = :c AND 状态代码 = :o"),
                          {{S("n"), newState}, {S("c"), cardNo.trimmed()}, {S("o"), shownState}})
                  == 1;
        // The log entry belongs to the same transaction as the change, so neither is stored
        // without the other.
        if (changed)
            procs::writeOperationLog(db, userName, userId, S("会员卡状态"),
                                     S("会员卡：%1 状态：%2→%3 %4").arg(cardNo.trimmed()).arg(shownState).arg(newState).arg(stateName));
    });
    return changed ? Outcome::ok() : Outcome::refused(cardStateChangedText());
}

// Accepts whole amounts only, with an optional sign: +50 passes, while 12.5 and 1,000 are refused.
// The amount credited must be above zero, but the amount received may be zero. The parsed amounts
// are returned even on a refusal, so check outcome before using them.
TopUpAmounts parseTopUpAmounts(const QString &plusText, const QString &factText)
{
    static const QRegularExpression whole(S("^[+-]?[0-9]+$"));
    TopUpAmounts a;
    const QString p = plusText.trimmed(), f = factText.trimmed();
    // Both flags start as false, so text that fails the pattern is refused without being parsed.
    bool okPlus = false, okFact = false;
    if (whole.match(p).hasMatch()) a.plus = Money::fromString(p, &okPlus);
    if (whole.match(f).hasMatch()) a.fact = Money::fromString(f, &okFact);
    if (!okPlus || !okFact || !a.plus.fitsColumn() || !a.fact.fitsColumn())
        a.outcome = Outcome::refused(S("充值金额或实收金额中，存在非数字的字符。\n\n请输入正确的充值金额或实收金额。"));
    else if (a.plus.cents() <= 0)
        a.outcome = Outcome::refused(S("充值金额必须大于0。"));
    else if (a.fact.cents() < 0)
        a.outcome = Outcome::refused(S("实收金额不能小于0。"));
    return a;
}

// Prints from the stored top-up record rather than from the screen, so a reprint shows the same
// balances. An unknown record gives an empty text.
QString topUpSlip(const QSqlDatabase &db, qint64 recordId)
{
    Dataset r(db);
    r.setSql(S("SELECT 会员卡编号, 存前金额, 存后金额, 实收金额, 操作员姓名, 操作员代码 FROM T_会员卡充值记录明细 WHERE ID = :i"));
    r.bind(S("i"), recordId);
    if (r.open() == 0) return {};
    return QStringList({S("*****会员卡充值小票*****"), S("会员卡编号：") + r.field(S("会员卡编号")).asTrimmed(),
                        S("充值前余额：") + r.field(S("存前金额")).asMoney().toString(),
                        S("充值后余额：") + r.field(S("存后金额")).asMoney().toString(), QString(40, QLatin1Char('-')),
                        S("收银员：") + r.field(S("操作员姓名")).asTrimmed() + S("(") + r.field(S("操作员代码")).asTrimmed() + S(")"),
                        S("实收金额  ：") + r.field(S("实收金额")).asMoney().toString()})
        .join(QLatin1Char('\n'));
}

namespace {
// The history row of a deposit or write-off, stored with the write's
// operation key.
void liquorHistory(const QSqlDatabase &db, const QString &cardNo, const QString &itemCode, qint64 out, qint64 in,
                   const QString &userName, const QString &userId, const QVariant &witness, const QString &opKey,
                   const QString &kind)
{
    // Name and unit are copied from the card's row in T_会员卡存酒库, so that row must exist when this
    // runs. depositLiquor creates it first, and writeOffLiquor lowers the quantity without
    // deleting the row, even when it reaches zero. The new ID ties the operation key to this
    // history row.
    const qint64 id =
        scalar(db,
               S("INSERT INTO T_会员卡存取酒记录明细 (会员卡编号, 操作时间, 帐单号, 操作来源, 房台名称, 菜品名称, 菜品代码, 取出数量, "
                 "存入数量, 单位, 操作员姓名, 操作员代码, 证明人) SELECT :c, :t, NULL, '收银', NULL, 菜品名称, 菜品代码, :o, :i, 单位, "
                 ":un, :ui, :w FROM T_会员卡存酒库 WHERE 会员卡编号 = :c2 AND 菜品代码 = :d RETURNING ID"),
               {{S("c"), cardNo}, {S("t"), Clock::nowStamp()}, {S("o"), out}, {S("i"), in}, {S("un"), userName.left(8)},
                {S("ui"), userId.left(6)}, {S("w"), witness}, {S("c2"), cardNo}, {S("d"), itemCode}})
            .toLongLong();
    recordOperation(db, opKey, kind, S("T_会员卡存取酒记录明细"), id);
}
} // namespace

// Adds to the card's stock of one item and writes the history row in the same transaction. The
// plain input checks come first, so a bad count or an overlong key is refused without touching the
// database.
Outcome depositLiquor(QSqlDatabase db, const QString &cardNo, const QString &itemCode, qint64 count,
                      const QString &userName, const QString &userId, const QString &opKey)
{
    const QString card = cardNo.trimmed(), item = itemCode.trimmed();
    if (item.isEmpty()) return Outcome::refused(S("请在菜品列表中选择要存入的菜品。"));
    if (count < 1 || count > procs::kMaxItemCount)
        return Outcome::refused(S("存入数量须为1至%1的整数。").arg(procs::kMaxItemCount));
    if (opKey.size() > kOperationKeyLength) return Outcome::refused(operationKeyTooLongText());
    Outcome o = Outcome::ok();
    runInTransaction(db, [&] {
        // Set again inside the body, so that a result left by an earlier run of it cannot survive
        // into the next.
        o = Outcome::ok();
        // This must come before the other checks: a repeated request whose first run succeeded is
        // told so, even if the card or the item has become unusable since.
        if (operationApplied(db, opKey)) {
            o = Outcome{0, procs::operationDoneText()};
            return;
        }
        // The lock is held to the end of the transaction, so the card cannot change state between
        // this check and the deposit.
        if (!procs::lockRow(db, procs::Locked::OpenMemberCard, card)) {
            o = Outcome::refused(S("会员卡【%1】不存在或状态非正常，不能存酒。").arg(card));
            return;
        }
        // The SELECT yields no row for an unknown or disabled item, so nothing is inserted and the
        // count is not 1. If the card already holds the item, the quantities are added, 3 in store
        // plus 2 giving 5, while the earlier date, name and unit stay as they were.
        if (execSql(db,
                    S("INSERT INTO T_会员卡存酒库 (会员卡编号, 菜品代码, 菜品名称, 单位, 数量, 存酒日期) "
                      "SELECT :c, 菜品代码, 菜品名称, 单位, :n, :d FROM T_菜品库 WHERE 菜品代码 = :i AND 启用状态 = 1 "
                      "ON CONFLICT (会员卡编号, 菜品代码) DO UPDATE SET 数量 = T_会员卡存酒库.数量 + excluded.数量"),
                    {{S("c"), card}, {S("n"), count}, {S("d"), Clock::today()}, {S("i"), item}})
            != 1) {
            o = Outcome::refused(S("没有此【代码】的菜品。"));
            return;
        }
        liquorHistory(db, card, item, 0, count, userName, userId, QVariant(), opKey, S("会员卡存酒"));
    });
    return o;
}

// Takes liquor off a card's stock on the authority of a manager, whose code is stored as the
// witness. The count needs no upper limit here, because the UPDATE refuses more than is in store.
Outcome writeOffLiquor(QSqlDatabase db, const QString &cardNo, const QString &itemCode, qint64 count,
                       const QString &managerCode, const QString &userName, const QString &userId,
                       const QString &opKey)
{
    const QString card = cardNo.trimmed(), item = itemCode.trimmed(), manager = managerCode.trimmed();
    if (count < 1) return Outcome::refused(S("冲减数量须为不小于1的整数。"));
    if (opKey.size() > kOperationKeyLength) return Outcome::refused(operationKeyTooLongText());
    Outcome o = Outcome::ok();
    runInTransaction(db, [&] {
        o = Outcome::ok();
        if (operationApplied(db, opKey)) {
            o = Outcome{0, procs::operationDoneText()};
            return;
        }
        // The code must belong to an enabled entry at the moment of writing, which is why this is
        // asked inside the transaction.
        if (manager.isEmpty()
            || scalar(db, S("SELECT COUNT(*) FROM T_高级经营权限人 WHERE 员工代码 = :m AND 启用状态 = 1"), {{S("m"), manager}})
                       .toInt()
                   == 0) {
            o = Outcome::refused(S("此卡无效！请核对。"));
            return;
        }
        // Test and subtraction are one statement, so the stock cannot fall below zero. With 5 in
        // store and two stations each taking 3, the first leaves 2 and the second matches no row.
        // A card that does not hold the item gets the same refusal.
        if (execSql(db,
                    S("UPDATE T_会员卡存酒库 SET 数量 = 数量 - :n WHERE 会员卡编号 = :c AND 菜品代码 = :i AND 数量 >= :n2"),
                    {{S("n"), count}, {S("c"), card}, {S("i"), item}, {S("n2"), count}})
            != 1) {
            o = Outcome::refused(S("冲减数量不能大于存酒数量。"));
            return;
        }
        liquorHistory(db, card, item, count, 0, userName, userId, manager, opKey, S("存酒冲减"));
        procs::writeOperationLog(db, userName, userId, S("存酒冲减"),
                                 S("会员卡：%1 菜品：%2 冲减数量：%3 证明人：%4").arg(card, item).arg(count).arg(manager));
    });
    return o;
}

QString noExchangeRightText() { return S("您没有积分兑换操作的权限。请于系统管理员联系。"); }

bool mayApproveExchange(const QSqlDatabase &db, const QString &approverCode, quint32 approverSerial)
{
    return CardHolderMatches(db, ickManager, approverCode, approverSerial, S("启用允许积分兑换"));
}

// Takes points off a card once the approver's right has been confirmed. The result's left field
// carries the card's balance both after a success and when the points do not suffice, so the
// caller can show it; after the other refusals it has not been read.
PointsExchange exchangePoints(QSqlDatabase db, const QString &cardNo, qint64 points, const QString &approverCode,
                              quint32 approverSerial, const QString &userName, const QString &userId,
                              const QString &opKey)
{
    const QString card = cardNo.trimmed(), approver = approverCode.trimmed();
    PointsExchange r;
    if (points < 1) {
        r.outcome = Outcome::refused(S("兑换积分须为不小于1的整数。"));
        return r;
    }
    if (opKey.size() > kOperationKeyLength) {
        r.outcome = Outcome::refused(operationKeyTooLongText());
        return r;
    }
    runInTransaction(db, [&] {
        r = PointsExchange();
        if (operationApplied(db, opKey)) {
            r.outcome = Outcome{0, procs::operationDoneText()};
            // For a repeated request this is the balance now, which may differ from the one after
            // the first run if the card has been used in between.
            r.left = scalar(db, S("SELECT 积分 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), card}}).toLongLong();
            return;
        }
        if (!mayApproveExchange(db, approver, approverSerial)) {
            r.outcome = Outcome::refused(noExchangeRightText());
            return;
        }
        // The balance is tested by the same statement that lowers it: with 100 points, 100 can be
        // exchanged and 101 matches no row.
        if (execSql(db, S("UPDATE T_会员卡信息 SET 积分 = 积分 - :p WHERE 会员卡编号 = :c AND 积分 >= :p2"),
                    {{S("p"), points}, {S("c"), card}, {S("p2"), points}})
            != 1) {
            r.outcome = Outcome::refused(S("兑换积分不能大于会员卡的现有积分。"));
            r.left = scalar(db, S("SELECT 积分 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), card}}).toLongLong();
            return;
        }
        // Read after the UPDATE and inside its transaction, so the log and the caller get the
        // balance this exchange produced.
        r.left = scalar(db, S("SELECT 积分 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), card}}).toLongLong();
        // Stored together with the subtraction. Without it a retry with the same key would take
        // the points a second time.
        recordOperation(db, opKey, S("积分兑换"));
        procs::writeOperationLog(db, userName, userId, S("积分兑换"),
                                 S("会员卡：%1 兑换积分：%2 剩余积分：%3 批准人：%4").arg(card).arg(points).arg(r.left).arg(approver));
    });
    return r;
}

// The text is not trimmed here, and a space lies outside the permitted range, so a space in front
// or within makes the number invalid.
bool validCardNumber(const QString &typed)
{
    // Printable ASCII only: a full-width "１２３４５６" is not another 123456.
    static const QRegularExpression rule(S("^[!-~]{6}$"));
    return rule.match(typed).hasMatch();
}

QString cardNumberRuleText() { return S("必须输入会员卡编号或会员卡编号长度为6位!"); }
QString cardNumberTakenText() { return S("会员卡编号已经存在，请输入未被使用的会员卡编号。"); }

namespace {
// The card columns an editor may set; checkCardInput refuses any other name. Balance, points,
// accumulated spending, state code and the card number are left out on purpose of the check:
// issueCard sets them itself, and saveCardChanges cannot alter them. A name added here goes
// straight into SQL text, so it must be a real column and must not repeat one of issueCard's fixed
// columns.
const QStringList &editableCardColumns()
{
    static const QStringList c{S("类别代码"), S("类别名称"), S("面值金额"), S("实收金额"), S("发卡日期"), S("截止日期"),
                               S("核对人姓名"), S("核对日期"), S("启用免房台费"), S("启用免节目费"), S("启用免服务费"),
                               S("启用免最低消费"), S("启用允许打折"), S("最大透支金额"), S("折扣率"), S("状态描述"),
                               S("当日消费限制")};
    return c;
}
// The same kind of list for the member's record. The card number is absent because issueCard and
// saveCardChanges supply it themselves.
const QStringList &memberColumns()
{
    static const QStringList c{S("姓名"), S("性别"), S("称谓"), S("出生日期"), S("证件号码"), S("城市"), S("手机"),
                               S("家庭电话"), S("家庭传真"), S("家庭地址"), S("工作单位"), S("职务"), S("单位地址"),
                               S("单位电话"), S("单位传真"), S("备注")};
    return c;
}
} // namespace

// Checks names before values, so that no unknown column gets as far as the rules or the SQL. Both
// maps are taken as modifiable references, which is why the callers pass copies of their input. A
// blank class is accepted; a filled one must exist in T_会员卡分类.
Outcome checkCardInput(const QSqlDatabase &db, QVariantMap &card, QVariantMap &member)
{
    for (auto it = card.cbegin(); it != card.cend(); ++it)
        if (!editableCardColumns().contains(it.key())) return Outcome::refused(S("会员卡没有可编辑的列【%1】。").arg(it.key()));
    for (auto it = member.cbegin(); it != member.cend(); ++it)
        if (!memberColumns().contains(it.key())) return Outcome::refused(S("会员档案没有可编辑的列【%1】。").arg(it.key()));
    static const QHash<QString, InputRule> cardRules = [] {
        QHash<QString, InputRule> r{{S("发卡日期"), InputRule::date(S("发卡日期"))},
                                    {S("截止日期"), InputRule::date(S("截止日期"))},
                                    {S("核对日期"), InputRule::date(S("核对日期"))}};
        // These five are switches, so the rule admits just 0 and 1.
        for (const char *flag : {"启用免房台费", "启用免节目费", "启用免服务费", "启用免最低消费", "启用允许打折"})
            r.insert(S(flag), InputRule::integer(S(flag), 0, 1));
        InputRule rate{S("折扣率"), InputRule::Number};
        rate.scale = 4;
        rate.max = 100 * 10000;
        r.insert(S("折扣率"), rate);
        return r;
    }();
    static const QHash<QString, InputRule> memberRules{{S("出生日期"), InputRule::date(S("出生日期"), 1900)}};
    if (const Outcome bad = checkColumns(db, S("T_会员卡信息"), card, cardRules); !bad.done()) return bad;
    if (const Outcome bad = checkColumns(db, S("T_会员档案"), member, memberRules); !bad.done()) return bad;
    const QString cls = card.value(S("类别代码")).toString().trimmed();
    // The query returns a value only if the class exists; an invalid result means that no row was
    // found.
    if (!cls.isEmpty() && !scalar(db, S("SELECT 1 FROM T_会员卡分类 WHERE 类别代码 = :c"), {{S("c"), cls}}).isValid())
        return Outcome::refused(S("会员卡类别【%1】不存在。").arg(cls));
    return Outcome::ok();
}

// Creates the card and its member record together. Everything that can be refused from the input
// alone is settled before the transaction, which leaves a number already in use as the one refusal
// decided by the insert.
Outcome issueCard(QSqlDatabase db, const NewCard &input, const QString &userName)
{
    NewCard c = input;
    if (!validCardNumber(c.cardNo)) return Outcome::refused(cardNumberRuleText());
    if (const Outcome bad = checkCardInput(db, c.card, c.member); !bad.done()) return bad;
    // A missing or blank face value counts as zero and leaves this flag true; it turns false only
    // when text is present and cannot be read.
    bool faceOk = true;
    const QVariant faceValue = c.card.value(S("面值金额"));
    const Money face = faceValue.isNull() || faceValue.toString().trimmed().isEmpty()
                           ? Money()
                           : Money::fromString(faceValue.toString().trimmed(), &faceOk);
    if (!faceOk || !face.fitsColumn() || face.cents() < 0) return Outcome::refused(S("面值金额无效。"));

    // The names here and the values v0 to v8 below are matched by position, so a column added to
    // one must be added to the other in the same place. The face value becomes the opening
    // balance, and a new card starts in state 0 with 1 point.
    QStringList cols{S("会员卡编号"), S("密码"), S("累计消费金额"), S("余额"), S("状态代码"), S("制卡次数"), S("积分"),
                     S("发卡时间"), S("发卡人姓名")};
    QVariantMap params{{S("v0"), c.cardNo}, {S("v1"), QString()}, {S("v2"), Money().toVariant()},
                       {S("v3"), face.toVariant()}, {S("v4"), 0}, {S("v5"), 0}, {S("v6"), 1},
                       {S("v7"), Clock::nowStamp()}, {S("v8"), userName.left(8)}};
    for (auto it = c.card.cbegin(); it != c.card.cend(); ++it) {
        // The list's size before the append is the new column's index: after nine fixed columns
        // the first extra value is v9. Appending first would shift every name by one. The face
        // value is stored as the parsed amount, not as the typed text.
        params.insert(S("v%1").arg(cols.size()), it.key() == S("面值金额") ? face.toVariant() : it.value());
        cols << it.key();
    }
    QStringList holders;
    for (int i = 0; i < cols.size(); ++i) holders << S(":v%1").arg(i);
    // Column names come from the lists above, never from the caller's text.
    const QString insertCard = S("INSERT INTO T_会员卡信息 (%1) VALUES (%2) ON CONFLICT (会员卡编号) DO NOTHING")
                                   .arg(cols.join(S(", ")), holders.join(S(", ")));
    // The member record is written even if no details were given; it then holds just the card
    // number.
    QStringList mcols{S("会员卡编号")};
    QVariantMap mparams{{S("m0"), c.cardNo}};
    for (auto it = c.member.cbegin(); it != c.member.cend(); ++it) {
        mparams.insert(S("m%1").arg(mcols.size()), it.value());
        mcols << it.key();
    }
    QStringList mholders;
    for (int i = 0; i < mcols.size(); ++i) mholders << S(":m%1").arg(i);
    const QString insertMember =
        S("INSERT INTO T_会员档案 (%1) VALUES (%2)").arg(mcols.join(S(", ")), mholders.join(S(", ")));

    bool taken = false;
    runInTransaction(db, [&] {
        // An existing number makes the insert do nothing and report no row, so if two stations
        // issue the same number at once, one succeeds and the other is told it is taken. The
        // member record is skipped in that case.
        taken = execSql(db, insertCard, params) != 1;
        if (!taken) execSql(db, insertMember, mparams);
    });
    return taken ? Outcome::refused(cardNumberTakenText()) : Outcome::ok();
}

// Searches by one field only, the first that is filled in the order card number, name,
// certificate. A fuzzy search matches the beginning of the column, an exact one the whole value.
// With all three blank the filter is empty and memberSearchSql lists everyone.
CardFilter memberSearchFilter(bool fuzzy, const QString &cardNo, const QString &name, const QString &certificate)
{
    Builder b;
    for (const auto &[column, value] : {std::pair{"会员卡编号", cardNo}, std::pair{"姓名", name}, std::pair{"证件号码", certificate}}) {
        if (value.trimmed().isEmpty()) continue;
        if (fuzzy)
            b.add(S(column) + S(" LIKE ") + b.bind(likeLiteral(value) + S("%")) + S(" ESCAPE '\\'"));
        else
            b.add(S(column) + S(" = ") + b.bind(value));
        // Stops at the first filled field; the later ones are ignored even if they hold text.
        break;
    }
    return b.filter();
}

QString memberSearchSql(const CardFilter &f)
{
    return S("SELECT * FROM T_会员档案") + (f.where.isEmpty() ? QString() : S(" WHERE ") + f.where) + S(" ORDER BY 会员卡编号");
}

// Both days are included in full: the same day given twice covers 00:00:00 to 23:59:59 of that
// day. The seller matches from the start of the name, and an empty one means all sellers.
CardFilter cardSalesFilter(const QDate &from, const QDate &to, const QString &seller)
{
    Builder b;
    b.add(S("销售日期 >= ") + b.bind(from.toString(S("yyyy-MM-dd")) + S(" 00:00:00")));
    b.add(S("销售日期 <= ") + b.bind(to.toString(S("yyyy-MM-dd")) + S(" 23:59:59")));
    if (!seller.isEmpty()) b.add(S("销售人姓名 LIKE ") + b.bind(likeLiteral(seller) + S("%")) + S(" ESCAPE '\\'"));
    return b.filter();
}

QString cardSalesSql(const CardFilter &f)
{
    // The WHERE is fixed text, so the filter must not be empty. Those from cardSalesFilter hold at
    // least the two date conditions.
    return S("SELECT * FROM V_会员卡销售明细 WHERE ") + f.where + S(" ORDER BY 销售日期");
}

// Saves edited columns of a card and its member record, provided that nobody has changed those
// columns since the editor read them. cardRead and memberRead hold the values as read. Either both
// tables are saved or neither is.
Outcome saveCardChanges(QSqlDatabase db, const QString &cardNo, const QVariantMap &cardIn, const QVariantMap &memberIn,
                        const QVariantMap &cardRead, const QVariantMap &memberRead)
{
    const QString no = cardNo.trimmed();
    QVariantMap card = cardIn, member = memberIn;
    if (const Outcome bad = checkCardInput(db, card, member); !bad.done()) return bad;
    // Column names come from the lists above, never from the caller's text.
    auto update = [&](const char *table, const QVariantMap &values) {
        QStringList sets;
        QVariantMap params{{S("no"), no}};
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // The map already holds no, so the first column gets v1. The name is used here before
            // the insert on the next line enlarges the map, which keeps text and value on the same
            // number.
            sets << S("%1 = :v%2").arg(it.key()).arg(params.size());
            params.insert(S("v%1").arg(params.size()), it.value());
        }
        // Returns the number of rows changed, which the member update below relies on. An empty
        // map would leave SET without columns, so the callers test for that first.
        return execSql(db, S("UPDATE %1 SET %2 WHERE 会员卡编号 = :no").arg(S(table), sets.join(S(", "))), params);
    };
    // What the editor read of the columns written, by the lists above.
    auto readOf = [](const QVariantMap &written, const QVariantMap &read) {
        // Narrows the comparison to the columns being written: if another station changed the
        // phone number while this one edits the address, the save still goes through. A column
        // missing from the read values is not compared.
        QVariantMap r;
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            if (read.contains(it.key())) r.insert(it.key(), read.value(it.key()));
        return r;
    };
    bool found = false, stale = false;
    runInTransaction(db, [&] {
        // The card's row is locked: two stations saving one card cannot both add its member record.
        found = procs::lockRow(db, procs::Locked::MemberCard, no);
        if (!found) return;
        stale = !changedSinceRead(db, S("T_会员卡信息"), S("会员卡编号"), no, readOf(card, cardRead)).isEmpty()
                || !changedSinceRead(db, S("T_会员档案"), S("会员卡编号"), no, readOf(member, memberRead), true).isEmpty();
        // Leaves before either update, so a stale save changes nothing.
        if (stale) return;
        if (!card.isEmpty()) update("T_会员卡信息", card);
        // No row changed means the card has no member record yet. A bare one is then added and the
        // same update is run again to fill it.
        if (!member.isEmpty() && update("T_会员档案", member) == 0) {
            execSql(db, S("INSERT INTO T_会员档案 (会员卡编号) VALUES (:c)"), {{S("c"), no}});
            update("T_会员档案", member);
        }
    });
    // Tested before found, because a stale card was found as well and would otherwise be reported
    // as saved.
    if (stale) return Outcome::refused(staleRecordText());
    return found ? Outcome::ok() : Outcome::refused(S("会员卡【%1】不存在。").arg(no));
}

} // namespace ktv::shared
