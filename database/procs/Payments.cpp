/*
 * Values a bill's payment lines in yuan, checks the rows a cashier enters and writes them under a
 * transaction. Collection, settlement and print each claim the open bill first, and a refusal
 * anywhere inside is thrown as Refused and handed back as an Outcome. Rows pass checkLines and
 * checkDifference before writeLines adds the change line, debits cards and inserts them. Printing
 * stores a digest of the bill's figures, and settlement compares it with a fresh one, so the total
 * must be brought up to date before either digest is taken.
 */
#include "database/procs/Payments.h"
#include "database/procs/BillProcs.h"
#include "database/procs/MemberProcs.h"
#include "database/procs/ProcSupport.h"
#include "database/RoomStates.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Gb2312.h"
#include <QCryptographicHash>

namespace ktv::procs {

// A missing row, an unreadable rate and a rate of zero or below all come back as nothing, so a
// caller holding a Rate can multiply or divide by it without testing it again.
std::optional<Rate> currencyRate(const QSqlDatabase &db, const QString &currency)
{
    const std::optional<Rate> r = Rate::parse(scalar(db, S("SELECT 汇率 FROM T_汇率 WHERE 币种 = :c"), {{S("c"), currency}}));
    if (!r || !r->isPositive()) return std::nullopt;
    return r;
}

std::optional<Money> paidAtRate(const QVariant &amount, const QVariant &rate)
{
    // The rate is tested before the amount is read: a rate of 0 would otherwise turn a real
    // payment into 0 yuan without notice.
    const std::optional<Rate> r = Rate::parse(rate);
    if (!r || !r->isPositive()) return std::nullopt;
    return paidAtRate(Money::fromVariant(amount), *r);
}

PaidAtRates paidAtRates(const QSqlDatabase &db, const QString &linesSql, const QVariantMap &params)
{
    PaidAtRates out;
    // The walk goes on past a line that cannot be valued, so the total still holds the others. The
    // first such line is the one named; later ones leave the outcome as it is.
    eachRow(db, linesSql, params, [&](const QSqlQuery &q) {
        if (const std::optional<Money> v = paidAtRate(q.value(0), q.value(1))) {
            out.total += *v;
        } else if (out.outcome.done()) {
            out.outcome = Outcome::refused(S("帐单【%1】的付款记录【%2 %3】没有有效的汇率，不能计算已付金额。")
                                               .arg(q.value(4).toString().trimmed(), q.value(2).toString().trimmed(),
                                                    q.value(3).toString().trimmed()));
        }
    });
    return out;
}

// Passing exceptLineId leaves that line out of the sum, which gives what the bill's other lines
// are worth. The column order in the statement must stay as it is, because the shared overload
// reads by position.
PaidAtRates paidAtRates(const QSqlDatabase &db, const QString &billNo, std::optional<qint64> exceptLineId)
{
    QVariantMap params{{S("b"), billNo}};
    if (exceptLineId) params.insert(S("id"), *exceptLineId);
    return paidAtRates(db,
                       S("SELECT 付款金额, 汇率, 付款方式名称, 币种, 帐单号 FROM T_帐单付款方式明细 WHERE 帐单号 = :b")
                           + (exceptLineId ? S(" AND ID <> :id") : QString()),
                       params);
}

QString payLineText(const QString &payType, Money amount, const QString &currency, Rate rate, const QString &note,
                    bool compact)
{
    const auto text = [compact](Money m) { return compact ? m.toDisplay() : m.toString(); };
    const QString c = currency.trimmed();
    // An empty currency counts as home. A home-currency line at a rate other than 1 does not, and
    // is shown with its converted amount like a foreign one.
    const bool home = (c.isEmpty() || c == homeCurrency()) && rate == Rate::fromWhole(1);
    // For 13.89 at rate 7.2 the text names the currency and adds the yuan value 100.01, computed
    // by the same paidAtRate that the sums use, so the printed line agrees with the totals.
    const QString paid = gbPad(text(amount), 8, true)
                         + (home ? S("元") : (c.isEmpty() ? S("外币") : c) + S("(折合") + text(paidAtRate(amount, rate)) + S("元)"));
    return gbPad(payType.trimmed(), 8) + S(" 支付：") + paid + S("  凭证：") + gbPad(note.trimmed(), 20);
}

PayKind payKindOf(const QString &payType)
{
    const QString t = payType.trimmed();
    if (t == S("现金")) return PayKind::Cash;
    if (t == S("信用卡")) return PayKind::CreditCard;
    // The exact name must be tested before the contains test below. In the other order a plain
    // member card would become MemberCardNamed, and writeLines would note the card without
    // debiting it.
    if (t == S("会员卡")) return PayKind::MemberCard;
    if (t.contains(S("会员卡"))) return PayKind::MemberCardNamed;
    if (t == S("签单")) return PayKind::Sign;
    if (t == S("记帐") || t == S("挂账")) return PayKind::Charge;
    if (t == S("公司数")) return PayKind::House;
    return PayKind::Other;
}

// checkLines uses an empty result here as the sign that a row lacks its required note, so each
// kind returns the field it cannot do without.
QString shownNote(const PaymentLine &l)
{
    switch (payKindOf(l.payType)) {
    case PayKind::MemberCard: case PayKind::MemberCardNamed: return l.cardNo;
    case PayKind::Sign: return l.personCode;
    // An empty guarantor gives an empty text rather than a lone separator, which would pass as a
    // note. A guarantor without a customer still gives a text; writeLines refuses that row when it
    // looks the customer up.
    case PayKind::Charge: return l.personCode.isEmpty() ? QString() : l.personCode + S("|") + l.customerCode;
    case PayKind::House: return l.personCode.isEmpty() ? QString() : l.personCode + S("|") + l.guest;
    default: return l.note;
    }
}

Outcome checkDifference(Money received, Money due, const TSysOptInfo &options, Money slack)
{
    // With the limit on, a due of 100 and a limit of 5 accept 95 and refuse 94.99. With it off,
    // 100.00 meets a due of 100.50 because both cut to 100, while 101.00 is over by 0.50 and needs
    // that much slack.
    const bool met = options.SysOpt_GatheringLimit
                         ? due - received <= Money::fromYuan(options.SysOpt_CatheringLimitMoney)
                         : received.wholeTruncated() == due.wholeTruncated()
                               || (received >= due && received - due <= slack);
    return met ? Outcome::ok() : Outcome::refused(S("应收金额与实收金额不符请确认!"), kRefusedDifference);
}

Money roundingSlack(const QList<PaymentLine> &lines)
{
    Money slack;
    for (const PaymentLine &l : lines)
        if (l.rate.isPositive() && l.rate != Rate::fromWhole(1))
            slack = std::max(slack, Money::fromCents((l.rate.scaled() + Rate::kScale - 1) / Rate::kScale));
    return slack;
}

Outcome checkDifference(const QList<PaymentLine> &lines, Money due, const TSysOptInfo &options)
{
    return checkDifference(receivedBy(lines), due, options, roundingSlack(lines));
}

Money changeGiven(Money received, Money due)
{
    // Change exists for a positive due alone. For a refund or a bill already paid the result is
    // zero, so no change line is made.
    return due.cents() > 0 && received > due ? received - due : Money();
}

PaymentLine changeLine(Money change)
{
    // The amount is negative so that it subtracts in every sum: 100 received for a due of 80
    // becomes lines of 100 and -20, together 80.
    return PaymentLine{.payType = S("现金"), .currency = homeCurrency(), .rate = Rate::fromWhole(1), .amount = -change,
                       .note = changeNote()};
}

QList<PaymentLine> keptLines(const QList<PaymentLine> &rows, Money due)
{
    QList<PaymentLine> out = rows;
    // Change is worked out over all rows together, so one line at most is added, also when the
    // excess comes from rounding a foreign row. Rows that fall short of the due are returned as
    // they came.
    if (const Money change = changeGiven(receivedBy(rows), due); change.cents() > 0) out << changeLine(change);
    return out;
}

Money receivedBy(const QList<PaymentLine> &lines)
{
    Money m;
    // Each line is rounded to the cent before it is added. Adding raw amounts first and converting
    // the sum could differ by cents from the stored lines.
    for (const PaymentLine &l : lines) m += valueOf(l);
    return m;
}

// Rounding down could leave the row short: 99.99 yuan at 7.2 is 13.8875, and 13.88 would be worth
// 99.94, while 13.89 is worth 100.01.
Money amountCovering(Money yuan, Rate rate) { return yuan.divRateUp(rate); }

QList<PaymentLine> rowsForDue(QList<PaymentLine> rows, Money madeFor, Money due)
{
    if (madeFor == due) return rows;
    // The search runs from the end, so with several home cash rows the last one is changed and the
    // earlier ones stay as entered.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        PaymentLine &l = rows[i];
        const QString c = l.currency.trimmed();
        if (payKindOf(l.payType) != PayKind::Cash || !(c.isEmpty() || c == homeCurrency()) || l.rate != Rate::fromWhole(1))
            continue;
        // The row moves by the change in the due, not to the due itself, so the other rows keep
        // their share: a cash row of 60 made for 100 becomes 80 when the due is 120.
        const Money amount = l.amount + due - madeFor;
        // If the due falls by 20 and the cash row holds 10, the result would be -10 and the row is
        // left alone. The break below then ends the search without trying an earlier cash row.
        if (amount.cents() > 0) l.amount = amount;
        break;
    }
    return rows;
}

// This looks at the rows alone and reads no database; card balances, people's rights and the sum
// against the due are tested later. The first failing row decides the refusal.
Outcome checkLines(const QList<PaymentLine> &lines, bool collection, Money due)
{
    if (lines.isEmpty()) return Outcome::refused(S("付款金额和汇率不能为空或为零!"), kRefusedRow);
    for (const PaymentLine &l : lines) {
        const PayKind k = payKindOf(l.payType);
        if (l.payType.trimmed().isEmpty()
            || (k != PayKind::Cash && k != PayKind::CreditCard && shownNote(l).trimmed().isEmpty()))
            return Outcome::refused(S("不是现金付款时,备注不能为空或为零!"), kRefusedRow);
        if (!l.rate.isPositive()) return Outcome::refused(S("币种【%1】没有有效的汇率，请先设置汇率。").arg(l.currency), kRefusedRow);
        if (!l.amount.fitsColumn()) return Outcome::refused(S("付款金额超出范围。"), kRefusedRow);
    }
    // Money given back: one cash row of exactly that amount.
    if (collection && due.cents() < 0) {
        // A due of -30 needs one cash row of -30 at rate 1. This branch must come before the
        // amount test at the end, which refuses anything not above 0.
        if (lines.size() != 1 || payKindOf(lines[0].payType) != PayKind::Cash || lines[0].amount != due
            || lines[0].rate != Rate::fromWhole(1))
            return Outcome::refused(S("退款只能用一行现金付款，金额等于应退金额。"), kRefusedRow);
        return Outcome::ok();
    }
    // Nothing left to take: one row of 0 settles without a line.
    if (!collection && due.cents() <= 0 && lines.size() == 1 && lines[0].amount.isZero()) return Outcome::ok();
    // Reached by ordinary payments. A zero row beside other rows is refused here, as is a single
    // zero row in a collection.
    for (const PaymentLine &l : lines)
        if (l.amount.cents() <= 0) return Outcome::refused(S("付款金额和汇率不能为空或为零!"), kRefusedRow);
    return Outcome::ok();
}

namespace {

// Carries a refusal out of a transaction body. The entry functions catch this type alone, so a
// database error passes through them to the caller.
struct Refused {
    Outcome outcome;
};
[[noreturn]] void refuse(const QString &reason, int code = 1) { throw Refused{Outcome::refused(reason, code)}; }

// A manager allowed the right named by `right`: the name, or a refusal.
QString allowedManager(const QSqlDatabase &db, const QString &code, const char *right, const QString &role)
{
    // The right is a column name placed into the statement text, since a column cannot be bound;
    // it must be a literal from this code. The employee code is bound as a value.
    const QVariant name = scalar(db,
                                 S("SELECT 员工姓名 FROM T_高级经营权限人 WHERE 员工代码 = :c AND 启用状态 = 1 AND %1 = 1")
                                     .arg(S(right)),
                                 {{S("c"), code}});
    if (code.isEmpty() || !name.isValid() || name.isNull())
        refuse(S("%1【%2】无效或没有此付款方式的权限。").arg(role, code), kRefusedPerson);
    return name.toString().trimmed();
}

// Pays `value` from a card in state 0 whose balance covers it: the row is
// locked, read, and written with the new balance and total consumption.
void debitCard(const QSqlDatabase &db, const QString &cardNo, Money value)
{
    // An unknown card, a short balance and a failed update share this one text.
    const QString insufficient = S("操作失败，会员卡余额不足！！！");
    const LockedCard card = lockMemberCard(db, cardNo);
    // A balance equal to the value is enough and leaves the card at 0. With two rows of 60 on a
    // card holding 100, the second finds 40 and the whole confirmation is refused.
    if (!card.found || card.balance < value) refuse(insufficient, kRefusedCard);
    const Money balance = card.balance, total = card.spent;
    // The state is tested again in the WHERE, and an update that touches no row is a refusal, so
    // no payment line is written without its debit. A card with balance 300 and spending 1000 that
    // pays 120 ends at 180 and 1120.
    if (execSql(db,
                S("UPDATE T_会员卡信息 SET 余额 = :b, 累计消费金额 = :t WHERE 会员卡编号 = :c AND 状态代码 = 0"),
                {{S("b"), (balance - value).toVariant()}, {S("t"), (total + value).toVariant()}, {S("c"), cardNo}})
        != 1)
        refuse(insufficient, kRefusedCard);
}

// Writes the confirmation's lines on the claimed bill: the rows and the
// change they leave over `due`, each line with what the confirmation kept,
// its card debited, its people checked and written to the bill by code, with
// the names from the tables.
void writeLines(const QSqlDatabase &db, const QString &bill, const QList<PaymentLine> &rows, Money due,
                const QString &userName, const QString &userId)
{
    const QList<PaymentLine> lines = keptLines(rows, due);
    // The sum after change, stored alike on each line inserted below: cash of 100 for a due of 80
    // writes 100 and -20, both carrying 80.
    const Money received = receivedBy(lines);
    for (const PaymentLine &l : lines) {
        // Skips the single row of 0 that checkLines lets through when nothing is left to take. The
        // test is for zero, not for below zero, because change and refund lines are negative and
        // must be written.
        if (l.amount.isZero()) continue;
        QString note = l.note.trimmed();
        switch (payKindOf(l.payType)) {
        case PayKind::MemberCard:
            // The card is charged the line's value in yuan, not its amount in the row's currency.
            // The note is replaced by the card number whatever was typed.
            debitCard(db, l.cardNo.trimmed(), valueOf(l));
            note = l.cardNo.trimmed();
            break;
        case PayKind::MemberCardNamed:
            note = l.cardNo.trimmed();
            break;
        case PayKind::Sign: {
            const QString code = l.personCode.trimmed();
            const QString name = allowedManager(db, code, "启用允许签单", S("签单人"));
            // The bill has one set of signer columns, so with several rows of this kind the last
            // one stays on the bill, while each payment line keeps its own signer in its note.
            execSql(db, S("UPDATE T_帐单库 SET 签单人 = :n, 签单人代码 = :c WHERE 帐单号 = :b"),
                    {{S("n"), name}, {S("c"), code}, {S("b"), bill}});
            note = code + S("|") + name;
            break;
        }
        case PayKind::Charge: {
            const QString code = l.personCode.trimmed(), customer = l.customerCode.trimmed();
            const QString name = allowedManager(db, code, "启用允许记帐", S("记帐保证人"));
            const QVariant customerName = scalar(db, S("SELECT 客户名称 FROM T_记帐客户 WHERE 客户代码 = :c"),
                                                 {{S("c"), customer}});
            // The guarantor is checked first, so when both are wrong the refusal names the
            // guarantor.
            if (customer.isEmpty() || !customerName.isValid())
                refuse(S("记帐客户【%1】不存在。").arg(customer), kRefusedPerson);
            execSql(db,
                    S("UPDATE T_帐单库 SET 记帐保证人 = :n, 记帐保证人代码 = :c, 记帐客户名称 = :cn, 记帐客户代码 = :cc "
                      "WHERE 帐单号 = :b"),
                    {{S("n"), name}, {S("c"), code}, {S("cn"), customerName.toString().trimmed()}, {S("cc"), customer},
                     {S("b"), bill}});
            note = code + S("|") + name + S("|") + customer + S("|") + customerName.toString().trimmed();
            break;
        }
        case PayKind::House: {
            const QString code = l.personCode.trimmed();
            const QString name = allowedManager(db, code, "启用允许公司数", S("公司数权限人"));
            // The guest is free text and is cut to 50 characters for both the bill and the note.
            const QString guest = l.guest.trimmed().left(50);
            execSql(db, S("UPDATE T_帐单库 SET 公司数接待人 = :n, 公司数接待人代码 = :c, 公司数客户名称 = :g WHERE 帐单号 = :b"),
                    {{S("n"), name}, {S("c"), code}, {S("g"), guest}, {S("b"), bill}});
            note = code + S("|") + name + S("|") + guest;
            break;
        }
        default:
            break;
        }
        // The note is built from codes and names read above and cut to 100 characters, so a long
        // charge note loses the end of the customer's name rather than its codes.
        execSql(db,
                S("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, 应收金额, 备注) "
                  "VALUES (:b, :t, :c, :r, :u, :n, :a, :d, :note)"),
                {{S("b"), bill}, {S("t"), l.payType.trimmed()}, {S("c"), l.currency.trimmed()}, {S("r"), l.rate.toVariant()},
                 {S("u"), userId}, {S("n"), userName}, {S("a"), l.amount.toVariant()}, {S("d"), received.toVariant()},
                 {S("note"), note.left(100)}});
    }
}

// Claims an open bill for the transaction; a bill settled or voided
// meanwhile is refused.
void claimOpenBill(const QSqlDatabase &db, const QString &bill)
{
    // Must come before the bill is read or written in the transaction, so that what is checked
    // afterwards still holds when the lines are written.
    if (!lockOpenBill(db, bill))
        refuse(S("帐单不存在或已经结帐。"), kRefusedBill);
}

// What a print of the bill shows, as a digest of its figures and its placed
// lines (cancelled and returned ones included), beside the digest its last
// print recorded and the amount due.
struct PrintedBill {
    QString digest, printed;
    Money amountDue;
};
PrintedBill printedBill(const QSqlDatabase &db, const QString &bill)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    PrintedBill out;
    const QVariantMap p{{S("b"), bill}};
    // The separator keeps neighbouring values apart: without it 1 followed by 23 would feed the
    // hash the same bytes as 12 followed by 3.
    auto add = [&](const QString &text) { h.addData((text + QLatin1Char('|')).toUtf8()); };
    eachRow(db,
            S("SELECT 菜类消费数量, 应收金额, 合计金额, 菜类消费金额, 赠送金额, 折扣金额, 服务费金额, 最低消费金额, 税费金额, "
              "房台费, 小时费金额, 节目费金额, 打印内容摘要 FROM T_帐单库 WHERE 帐单号 = :b"),
            p, [&](const QSqlQuery &q) {
                add(QString::number(q.value(0).toLongLong()));
                // Columns 1 to 11 are money and column 12 is the stored digest, which stays out of
                // the hash because a digest cannot cover itself. Changing the columns, their order
                // or their format makes stored digests differ, so bills already printed would have
                // to be printed again.
                for (int i = 1; i < 12; ++i) add(Money::fromVariant(q.value(i)).toString());
                out.amountDue = Money::fromVariant(q.value(1));
                out.printed = q.value(12).toString().trimmed();
            });
    // Ordering by ID gives the same lines the same digest each time. Payment lines are not read
    // here, so a collection taken after the print does not by itself call for a new one.
    eachRow(db,
            S("SELECT ID, 数量, 金额, 提赠方式代码, 提赠人代码, 取消单否 FROM T_消费明细库 WHERE 帐单号 = :b "
              "AND COALESCE(明细号, '') <> '' ORDER BY ID"),
            p, [&](const QSqlQuery &q) {
                add(S("%1,%2,%3,%4,%5,%6")
                        .arg(q.value(0).toLongLong())
                        .arg(q.value(1).toLongLong())
                        .arg(Money::fromVariant(q.value(2)).toString())
                        .arg(q.value(3).toInt())
                        .arg(q.value(4).toString().trimmed())
                        .arg(q.value(5).toInt()));
            });
    out.digest = QString::fromLatin1(h.result().toHex());
    return out;
}

// Totals the claimed bill; a refusal of the total refuses the caller.
void totalBill(const QSqlDatabase &db, const QString &bill)
{
    const Outcome t = AccountTotal{.accountNo = bill, .roomId = QString()}.call(db);
    // Thrown as it came rather than through refuse, so the total's own code and reason reach the
    // caller.
    if (!t.done()) throw Refused{t};
}

// Totals the claimed bill for a print and records what the print shows.
void totalForPrint(const QSqlDatabase &db, const QString &bill)
{
    // The figures must be totalled before they are hashed. A digest of old figures would fail the
    // comparison in saveSettlement once the bill is totalled there.
    totalBill(db, bill);
    execSql(db, S("UPDATE T_帐单库 SET 打印内容摘要 = :d WHERE 帐单号 = :b"),
            {{S("d"), printedBill(db, bill).digest}, {S("b"), bill}});
}

} // namespace

bool savePreCollection(QSqlDatabase db, const QString &accountNo, const QList<PaymentLine> &lines, Money due,
                       const QString &userName, const QString &userId, const CollectionWrites &writes,
                       QString *reason)
{
    // Done before the transaction starts, so a badly filled row is refused without locking the
    // bill.
    Outcome result = checkLines(lines, true, due);
    if (result.done()) {
        try {
            runInTransaction(db, [&] {
                claimOpenBill(db, accountNo);
                // The limit options are read anew inside the transaction. The due is the caller's
                // own figure and is not compared with the bill's amount.
                const Outcome diff = checkDifference(lines, due, freshSysOptions(db, {"启用应收与实收差额限制", "实收与应收差额限制金额"}));
                if (!diff.done()) throw Refused{diff};
                writeLines(db, accountNo, lines, due, userName, userId);
                execSql(db, S("UPDATE T_帐单库 SET 收银员姓名 = :n, 收银员代码 = :u WHERE 帐单号 = :b"),
                        {{S("n"), userName}, {S("u"), userId}, {S("b"), accountNo}});
                QString why;
                // Runs last so the caller's writes can build on the inserted lines. An empty
                // function is skipped; a false result throws, which undoes the lines and card
                // debits too.
                if (writes && !writes(db, &why)) refuse(why, kRefusedByCaller);
            });
        } catch (const Refused &r) {
            result = r.outcome;
        }
    }
    if (reason) *reason = result.reason;
    return result.done();
}

SettlementDue settlementDue(const QSqlDatabase &db, const QString &accountNo)
{
    SettlementDue d;
    bool found = false;
    eachRow(db, S("SELECT 应收金额, 帐单打印次数, 收入类别 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), accountNo}},
            [&](const QSqlQuery &q) {
                found = true;
                d.amountDue = Money::fromVariant(q.value(0));
                d.prints = q.value(1).toInt();
                d.instantPay = q.value(2).toInt() == 1;
            });
    if (!found) {
        d.outcome = Outcome::refused(S("取帐单信息失败，请核对！"), kRefusedBill);
        return d;
    }
    // The due can be negative when collections exceed the bill: 500 asked and 600 collected gives
    // -100. When a line cannot be valued the due is still filled in from the others, so the
    // outcome must be tested before it is used.
    const PaidAtRates paid = paidAtRates(db, accountNo);
    d.collected = paid.total;
    d.outcome = paid.outcome;
    d.due = d.amountDue - d.collected;
    return d;
}

Outcome saveSettlement(QSqlDatabase db, const QString &accountNo, const QList<PaymentLine> &lines,
                       const QString &userName, const QString &userId)
{
    Outcome result;
    try {
        runInTransaction(db, [&] {
            claimOpenBill(db, accountNo);
            SettlementDue d = settlementDue(db, accountNo);
            if (!d.outcome.done()) throw Refused{d.outcome};
            // An instant-pay bill skips the print, the new total and the digest comparison, and
            // settles on the amount stored on the bill.
            if (!d.instantPay) {
                if (d.prints < 1) refuse(S("结算付款前，必须先打印当前帐单。"), kRefusedNotPrinted);
                // The bill as it is now, which must be what was last printed.
                totalBill(db, accountNo);
                // Totalling comes first so that the digest reflects the bill's present lines;
                // otherwise an item added since the print could go unnoticed in the figures.
                const PrintedBill now = printedBill(db, accountNo);
                if (now.digest != now.printed)
                    refuse(S("帐单内容已经发生变化，请重新打印帐单后再结算。"), kRefusedChanged);
                // settlementDue read the amount before the new total, so it is replaced here. What
                // was collected does not depend on the total and is kept.
                d.amountDue = now.amountDue;
                d.due = d.amountDue - d.collected;
            }
            const Outcome rows = checkLines(lines, false, d.due);
            if (!rows.done()) throw Refused{rows};
            // Nothing left to take and nothing taken: the rule has nothing to weigh.
            if (!(d.due.cents() <= 0 && receivedBy(lines).isZero())) {
                // Skipped when nothing is due and nothing taken. With the limit off, a due of -20
                // and a row of 0 differ by 20 and would be refused, and the bill could not be
                // closed.
                const Outcome diff = checkDifference(lines, d.due, freshSysOptions(db, {"启用应收与实收差额限制", "实收与应收差额限制金额"}));
                if (!diff.done()) throw Refused{diff};
            }
            writeLines(db, accountNo, lines, d.due, userName, userId);
            execSql(db, S("UPDATE T_帐单库 SET 收银员姓名 = :n, 收银员代码 = :u WHERE 帐单号 = :b"),
                    {{S("n"), userName}, {S("u"), userId}, {S("b"), accountNo}});
            // Closing comes after the lines and the cashier are written. A refusal here also takes
            // back the card debits made by writeLines.
            const Outcome closed = CommitAccountUnit{.accountNo = accountNo, .commitType = 1, .desc = QString(),
                                                     .userName = userName, .userId = userId}
                                       .call(db);
            if (!closed.done()) throw Refused{closed};
            result = Outcome::ok();
        });
    } catch (const Refused &r) {
        result = r.outcome;
    }
    return result;
}

BillPrint recordBillPrint(QSqlDatabase db, const QString &accountNo, const QList<PaymentLine> &rows, Money shownDue,
                          const QString &userName, const QString &userId)
{
    BillPrint out;
    try {
        runInTransaction(db, [&] {
            claimOpenBill(db, accountNo);
            // Must precede settlementDue, which reads the amount that totalling brings up to date.
            totalForPrint(db, accountNo);
            const SettlementDue d = settlementDue(db, accountNo);
            if (!d.outcome.done()) throw Refused{d.outcome};
            // A bill already overpaid by collections asks for 0 on the print, not a negative
            // amount.
            out.due = d.due.cents() > 0 ? d.due : Money();
            out.rows = rowsForDue(rows, shownDue, out.due);
            // What the rows would leave after change: 100 in cash for a due of 80 records 80. No
            // payment line is inserted and no card debited here; that waits for the settlement.
            const Money kept = receivedBy(keptLines(out.rows, out.due));
            if (!kept.fitsColumn()) refuse(S("付款金额超出范围。"), kRefusedRow);
            // A null print count is taken as 0, so the first print gives the 1 that saveSettlement
            // asks for. None of the columns set here enters the digest recorded just before.
            execSql(db,
                    S("UPDATE T_帐单库 SET 帐单打印次数 = COALESCE(帐单打印次数, 0) + 1, 实收金额 = :t, 收银员姓名 = :n, "
                      "收银员代码 = :u WHERE 帐单号 = :b"),
                    {{S("t"), kept.toVariant()}, {S("n"), userName}, {S("u"), userId}, {S("b"), accountNo}});
            execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = :s WHERE 帐单号 = :b"),
                    {{S("s"), code(RoomState::BillPrinting)}, {S("b"), accountNo}});
            out.outcome = Outcome::ok();
        });
    } catch (const Refused &r) {
        // A refusal raised after the rows were adjusted leaves due and rows filled in, so the
        // outcome decides whether they may be used.
        out.outcome = r.outcome;
    }
    return out;
}

// Records the digest without raising the print count, so this call alone does not satisfy the
// print test in saveSettlement.
Outcome totalBillForPrint(QSqlDatabase db, const QString &accountNo)
{
    Outcome result;
    try {
        runInTransaction(db, [&] {
            claimOpenBill(db, accountNo);
            totalForPrint(db, accountNo);
            result = Outcome::ok();
        });
    } catch (const Refused &r) {
        result = r.outcome;
    }
    return result;
}

} // namespace ktv::procs
