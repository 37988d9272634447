#pragma once
// A collection confirmed in the payment dialog (a minimum charge paid in
// advance, an instant-pay collection): its payment lines are added to the
// bill's earlier ones, together with the collecting caller's own writes, in
// one transaction.
#include "platform/Money.h"
#include "platform/Rate.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace ktv::cashier {

// The caller's writes that belong with the money, run inside the
// collection's transaction after its payment lines. False, with a reason,
// refuses the confirmation: nothing of it is kept.
using CollectionWrites = std::function<bool(QSqlDatabase &db, QString *reason)>;

// One row of the payment dialog as written to T_帐单付款方式明细.
struct PaymentLine {
    QString payType = QStringLiteral("现金");
    QString currency = QStringLiteral("人民币");
    Rate rate = Rate::fromWhole(1);       // refused unless above 0
    Money amount;
    QString note;
};

// Writes a confirmed collection on an open bill: the lines (each with the
// total `due`), the collecting cashier on the bill, then `writes`. Returns
// false with the reason when a line has no usable rate, the bill is not
// open or `writes` refuses.
bool savePreCollection(QSqlDatabase db, const QString &accountNo, const QList<PaymentLine> &lines, Money due,
                       const QString &userName, const QString &userId, const CollectionWrites &writes,
                       QString *reason);

} // namespace ktv::cashier
