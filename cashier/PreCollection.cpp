/*
 * Checks the rates, then within one transaction claims the open bill, inserts the payment lines
 * and runs the caller's own writes. A refusal inside the transaction is thrown as Refused, so that
 * it leaves runInTransaction as an exception, and is turned into false with a reason at the end.
 */
#include "cashier/PreCollection.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv::cashier {

namespace {
// Carries an expected refusal out of the transaction. Only this type is caught below; other
// exceptions go on to the caller.
struct Refused {
    QString reason;
};
} // namespace

bool savePreCollection(QSqlDatabase db, const QString &accountNo, const QList<PaymentLine> &lines, Money due,
                       const QString &userName, const QString &userId, const CollectionWrites &writes,
                       QString *reason)
{
    // Checked before the transaction starts, so a line without a usable rate touches no table.
    for (const PaymentLine &l : lines) {
        if (!l.rate.isPositive()) {
            if (reason) *reason = QStringLiteral("币种【%1】没有有效的汇率，请先设置汇率。").arg(l.currency);
            return false;
        }
    }
    try {
        runInTransaction(db, [&] {
            // The bill first: a bill settled or voided meanwhile takes no money.
            if (execSql(db,
                        QStringLiteral("UPDATE T_帐单库 SET 收银员姓名 = :n, 收银员代码 = :u "
                                       "WHERE 帐单号 = :b AND 帐单状态代码 = 0"),
                        {{QStringLiteral("n"), userName}, {QStringLiteral("u"), userId}, {QStringLiteral("b"), accountNo}})
                != 1)
                throw Refused{QStringLiteral("帐单不存在或已经结帐。")};
            // Each line stores the whole due amount, not its share: 60 and 40 paid on a due of 100
            // give two rows with 应收金额 100, so that column must not be summed over a bill.
            for (const PaymentLine &l : lines)
                execSql(db,
                        QStringLiteral("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, "
                                       "付款金额, 应收金额, 备注) VALUES (:b, :t, :c, :r, :u, :n, :a, :d, :note)"),
                        {{QStringLiteral("b"), accountNo}, {QStringLiteral("t"), l.payType},
                         {QStringLiteral("c"), l.currency}, {QStringLiteral("r"), l.rate.toVariant()},
                         {QStringLiteral("u"), userId}, {QStringLiteral("n"), userName},
                         {QStringLiteral("a"), l.amount.toVariant()}, {QStringLiteral("d"), due.toVariant()},
                         {QStringLiteral("note"), l.note}});
            QString why;
            // Runs last, so the caller's writes can rely on the payment lines being there.
            if (writes && !writes(db, &why)) throw Refused{why};
        });
    } catch (const Refused &r) {
        if (reason) *reason = r.reason;
        return false;
    }
    return true;
}

} // namespace ktv::cashier
