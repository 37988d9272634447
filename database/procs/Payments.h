#pragma once
// A bill's payment lines (T_帐单付款方式明细), the currencies they are in,
// and the confirmations that write them: a collection adds lines to an
// open bill, a settlement adds its lines and closes the bill. Each
// confirmation is one transaction: lines, card debits, the people on the
// bill and the closing commit together or not at all.
#include "database/SysOptions.h"
#include "platform/Money.h"
#include "platform/Outcome.h"
#include "platform/Rate.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace ktv::procs {

// The rate a currency converts at (T_汇率): nothing when the currency has
// none, or one that is not above 0.
std::optional<Rate> currencyRate(const QSqlDatabase &db, const QString &currency);

// The home currency: its rows are in yuan at rate 1.
inline const QString &homeCurrency()
{
    static const QString name = QStringLiteral("人民币");
    return name;
}

// What one payment line is worth in the home currency: its amount at its
// rate, rounded to the cent. Every sum of payments adds its lines through
// this, so a bill's 实收金额, the day close and every report agree to the
// cent. A stored line whose rate is missing or not above 0 has no value.
inline Money paidAtRate(Money amount, Rate rate) { return amount.mulRate(rate); }
std::optional<Money> paidAtRate(const QVariant &amount, const QVariant &rate);

// What a bill's payment lines are worth in the home currency, each at its
// own rate, exact to the cent. A line whose rate is missing or not above 0
// cannot be valued: it is never counted at some rate of its own; the
// outcome is refused and names it, and the total holds the other lines.
struct PaidAtRates {
    Money total;
    Outcome outcome;
};
PaidAtRates paidAtRates(const QSqlDatabase &db, const QString &billNo,
                        std::optional<qint64> exceptLineId = std::nullopt);
// The same over the lines a statement gives: its columns are 付款金额,
// 汇率, 付款方式名称, 币种 and 帐单号, in that order.
PaidAtRates paidAtRates(const QSqlDatabase &db, const QString &linesSql, const QVariantMap &params);

// Refusal codes of the confirmations, so a window tells them apart (a
// refusal of usp_CommitAccountUnit keeps the procedure's own code).
enum PaymentRefusal : int {
    kRefusedRow = 11,          // a row's note, rate or amount
    kRefusedDifference = 12,   // the lines do not meet the amount due
    kRefusedBill = 13,         // the bill is missing or no longer open
    kRefusedNotPrinted = 14,   // a private bill never printed
    kRefusedCard = 15,         // the card cannot pay the row
    kRefusedPerson = 16,       // a signer, guarantor, manager or customer not allowed
    kRefusedByCaller = 17,     // the collecting caller's writes refused
    kRefusedChanged = 18,      // the bill changed since it was last printed
};

// The pay types handled by name.
enum class PayKind {
    Cash,            // 现金
    CreditCard,      // 信用卡
    MemberCard,      // 会员卡: paid from the card's balance
    MemberCardNamed, // another name containing 会员卡: the card number noted only
    Sign,            // 签单: a manager signs
    Charge,          // 记帐, 挂账: a guarantor charges an account customer
    House,           // 公司数: a manager books it to the house
    Other,           // needs a voucher or remark
};
PayKind payKindOf(const QString &payType);

// One row of the payment dialog as a confirmation writes it. The people
// and the card are given by code; their names, and the note of a people
// row, are taken from the tables when the line is written.
struct PaymentLine {
    QString payType = QStringLiteral("现金");
    QString currency = QStringLiteral("人民币");
    Rate rate = Rate::fromWhole(1);       // refused unless above 0
    Money amount = {};
    QString note = {};                    // voucher or remark
    QString cardNo = {};                  // MemberCard, MemberCardNamed
    QString personCode = {};              // Sign: signer; Charge: guarantor; House: manager
    QString customerCode = {};            // Charge: the account customer
    QString guest = {};                   // House: the guest entertained
};

// What the line is worth in the home currency.
inline Money valueOf(const PaymentLine &l) { return paidAtRate(l.amount, l.rate); }
// The line as the printed bill shows it: pay type, amount and note; a line
// in another currency names it and what it came to in yuan. `compact`
// drops the amounts' trailing zeros.
QString payLineText(const QString &payType, Money amount, const QString &currency, Rate rate, const QString &note,
                    bool compact = false);
// The note the row shows before it is written: the card number, or the
// people's codes (the names come with them at the confirmation).
QString shownNote(const PaymentLine &l);

// The difference rule: with the limit off the lines and the amount due
// agree when both, cut to whole yuan, are equal (a due with cents can be
// met by a foreign-currency row), or when the lines pass the due by no more
// than `slack`; with it on an overpayment passes and a shortfall up to the
// limit amount.
Outcome checkDifference(Money received, Money due, const TSysOptInfo &options, Money slack = {});
// What a cent of the dearest foreign currency among the lines is worth in
// yuan, rounded up: a foreign row proposed to cover the due passes it by no
// more.
Money roundingSlack(const QList<PaymentLine> &lines);
// The difference rule over the lines themselves.
Outcome checkDifference(const QList<PaymentLine> &lines, Money due, const TSysOptInfo &options);

// What is kept is what is counted: of lines worth more than a due above 0,
// the rest is change handed back. It comes out of the home-currency cash as
// a line of its own (现金, 人民币, rate 1, the change below 0, note 找零), so
// every sum of the lines at their rates is what the venue kept.
Money changeGiven(Money received, Money due);
inline const QString &changeNote()
{
    static const QString note = QStringLiteral("找零");
    return note;
}
PaymentLine changeLine(Money change);
// The lines as written: the rows, then the change line when change is given.
QList<PaymentLine> keptLines(const QList<PaymentLine> &rows, Money due);
// Every line at its rate.
Money receivedBy(const QList<PaymentLine> &lines);

// A foreign-currency row proposed for `yuan`: the amount in its currency,
// rounded up to the cent so that at its rate it covers the yuan.
Money amountCovering(Money yuan, Rate rate);

// The rows brought from the due they were made for to a new one: the last
// home-currency cash row takes the difference. Unchanged when there is no
// such row or it would not stay above 0.
QList<PaymentLine> rowsForDue(QList<PaymentLine> rows, Money madeFor, Money due);

// The rows' own checks, before anything is read: a note on every row that
// is neither cash nor credit card, a rate above 0, an amount above 0. A
// collection below 0 (money given back) is exactly one cash row of that
// amount. A settlement whose amount due is already taken may have one row
// of 0, which writes no line.
Outcome checkLines(const QList<PaymentLine> &lines, bool collection, Money due);

// The caller's writes that belong with the money, run inside the
// collection's transaction after its payment lines. False, with a reason,
// refuses the confirmation: nothing of it is kept.
using CollectionWrites = std::function<bool(QSqlDatabase &db, QString *reason)>;

// A collection of `due` on an open bill: the lines added to the bill's
// earlier ones (a member card debited, the people written to the bill),
// the collecting cashier on the bill, then `writes`. False with the reason
// when a check fails, the bill is not open, a card cannot pay or `writes`
// refuses; nothing is then written. Database errors are thrown, with
// nothing written.
bool savePreCollection(QSqlDatabase db, const QString &accountNo, const QList<PaymentLine> &lines, Money due,
                       const QString &userName, const QString &userId, const CollectionWrites &writes,
                       QString *reason);

// What a settlement still has to take: the bill's 应收金额 less what its
// earlier collections took. Refused for a bill that is missing or whose
// lines cannot be valued.
struct SettlementDue {
    Money due;
    Money amountDue;       // 应收金额
    Money collected;       // the earlier lines at their rates
    int prints = 0;        // 帐单打印次数
    bool instantPay = false;
    Outcome outcome;
};
SettlementDue settlementDue(const QSqlDatabase &db, const QString &accountNo);

// Settles an open bill: the lines are added (earlier collections stay), the
// cards debited, the people written to the bill, then usp_CommitAccountUnit
// closes it, all in one transaction. The bill is claimed first: a bill
// settled or voided at another station meanwhile is refused. Refused with
// the reason (nothing written) for a bill never printed, a private bill
// whose total or lines changed since its last print, lines that do not
// meet the amount due under the difference rule, a card that cannot pay, a
// person not allowed the pay type, or a refusal of the procedure.
Outcome saveSettlement(QSqlDatabase db, const QString &accountNo, const QList<PaymentLine> &lines,
                       const QString &userName, const QString &userId);

// A bill about to be printed: totalled under its lock, and what the print
// will show recorded, in one transaction. Refused when the bill is no
// longer open.
Outcome totalBillForPrint(QSqlDatabase db, const QString &accountNo);

// A bill print made from the payment dialog: the bill totalled and what the
// print shows recorded (as totalBillForPrint), the print counted, the rows
// brought to what the bill now asks (rowsForDue from `shownDue`), what they
// keep and the cashier written to the open bill and the room set to
// 正在打单, in one transaction. Refused when the bill is no longer open.
struct BillPrint {
    Outcome outcome;
    Money due;                      // what the printed bill asks, less earlier collections
    QList<PaymentLine> rows;        // the rows as printed
};
BillPrint recordBillPrint(QSqlDatabase db, const QString &accountNo, const QList<PaymentLine> &rows, Money shownDue,
                          const QString &userName, const QString &userId);

} // namespace ktv::procs
