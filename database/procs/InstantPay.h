#pragma once
// Instant pay: the lines of instant-pay tables are paid one collection at a
// time by the person who took the guests' money (the order clerk, or the
// food runner in flow mode 1). Harnix_000010 works out how much of a
// collection falls inside a minimum charge already paid; a collection marks
// the ticked lines paid and lowers the debtor's running debt, in the
// transaction of its payment lines.
#include "database/procs/Payments.h"
#include "platform/Money.h"
#include "platform/Outcome.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace ktv::procs {

// Who owes an instant-pay line: "传菜" (the runner) in flow mode 1, else
// "点菜" (the order clerk). With "人代码" or "人姓名" appended it names the
// debtor columns of V_即付款消费明细 and T_消费明细库.
QString debtorKind(int flowMode);
QString debtorCodeColumn(int flowMode);
QString debtorNameColumn(int flowMode);

// The cashier station an instant-pay table is bound to (结算收银MacAddr,
// under 启用即付款房台绑定收银): a line belongs to this station when the
// column holds its adapter address or its computer name (its name in
// S_系统客户端). Off: every line belongs.
struct StationBinding {
    bool on = false;
    QString macAddr;
    QString computerName;
    // " AND (<column> = :bindmac OR LOWER(<column>) = LOWER(:bindhost))" and its values;
    // nothing when off. An empty address or name matches nothing.
    QString condition(const QString &column = QStringLiteral("结算收银MacAddr")) const;
    void bind(QVariantMap &params) const;
};

// Harnix_000010: the part of `noncePayMoney` (the ticked amount that counts
// toward the minimum) still to be paid on the bill. When the table's minimum
// was collected in advance (已收取最低消费 = 1), what is left of it after the
// bill's paid lines that count toward it is credited; a negative amount
// (returns) passes unchanged. Read-only.
struct GetInstantPayMoney {
    QString accountNo = {};
    Money noncePayMoney = {};
    Money shouldPayMoney = {};         // out
    Outcome call(const QSqlDatabase &db);
};

// What a confirmed collection does with the money (the step after the
// minimum-charge question).
struct InstantSettlement {
    enum Step {
        AskInsideMinimum,   // shouldPay nothing and counted above 0: ask first
        Collect,            // the payment dialog takes `amount`
        PayBack,            // one cash row of `amount` (below 0) is paid out
        NoMoney,            // the lines are settled without money
    } step = NoMoney;
    Money amount;
};
// The step for the amounts of a collection: shouldPay (Harnix_000010's
// result), counted (the part toward the minimum) and outside (the rest).
InstantSettlement instantSettlement(Money shouldPay, Money counted, Money outside);
// After Yes to the minimum-charge question: only `outside` is still taken.
InstantSettlement afterInsideMinimum(Money outside);

// One collection from one debtor on one table's bill.
struct InstantCollection {
    QString accountNo;
    QString debtorCode;
    int flowMode = 0;
    QList<qint64> ids;                 // the lines ticked (whole groups in flow mode 2)
    QString collectorName, collectorId;
};

// The refusal when a ticked line was collected, cancelled or changed at
// another station meanwhile.
QString collectedElsewhereMessage();

// Marks the ticked lines paid, inside the caller's transaction with the bill
// already locked: each only while it is still unpaid, uncancelled and the
// debtor's; when fewer lines change than were ticked, false with the
// refusal (the caller rolls back). In flow mode 2 the lines held "待付款"
// are released to production ("刚落单"). The debtor's 当前落单金额 falls and
// 累计点菜金额 rises by the booked (non-gift) amount of the lines marked.
bool markInstantLinesPaid(const QSqlDatabase &db, const InstantCollection &c, QString *reason);

// A collection in which the payment dialog takes no money: `amount` 0
// marks the lines alone; below 0 one cash row of that amount is paid out
// with them. One transaction; refused (nothing written) when the bill is no
// longer open or the lines changed meanwhile.
Outcome collectInstantWithoutDialog(QSqlDatabase db, const InstantCollection &c, Money amount);

} // namespace ktv::procs
