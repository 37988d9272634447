#include "database/procs/ProcSupport.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv::procs {

Money sumMoney(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    return Money::fromVariant(scalar(db, sql, params));
}

void eachRow(const QSqlDatabase &db, const QString &sql, const QVariantMap &params,
             const std::function<void(const QSqlQuery &)> &fn)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) throwSqlError(q.lastError(), sql);
    while (q.next()) fn(q);
}

bool lockOpenBill(const QSqlDatabase &db, const QString &bill)
{
    return !bill.isEmpty()
        && execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 帐单状态代码 WHERE 帐单号 = :b AND 帐单状态代码 = 0"),
                   {{S("b"), bill}}) == 1;
}

Outcome callNamed(const QSqlDatabase &db, const QString &name, const QVariantMap &in, QVariantMap *outs)
{
    Outcome o;
    o.code = callProc(db, name, in, outs, &o.reason);
    return o;
}

} // namespace ktv::procs
