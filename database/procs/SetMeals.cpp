/*
 * Turns the operator's ticked members into checked counts, then writes them for a bill and plan
 * and runs the order that uses them. A caller passes the members on only when checkSetMealChoice
 * returned an accepted outcome, since a refused one may carry a partly or fully filled list.
 */
#include "database/procs/SetMeals.h"
#include "platform/Db.h"
#include "platform/Dataset.h"
#include "database/procs/ProcSupport.h"

namespace ktv::procs {

namespace {
// Thrown to undo the members when the order that uses them is refused.
struct OrderRefused {
    int code;
};
} // namespace

SetMealMembers checkSetMealChoice(const QList<SetMealChoice> &ticked, qint64 limit)
{
    SetMealMembers out;
    qint64 sum = 0;
    for (const SetMealChoice &c : ticked) {
        bool ok = false;
        const qint64 n = c.countText.trimmed().toLongLong(&ok);
        if (!ok || n > 1000000) {
            out.outcome = Outcome::refused(S("套餐成员【%1】的数量【%2】不是有效的整数，不能落单。").arg(c.name, c.countText));
            return out;
        }
        sum += n;
        out.members << SetMealMember{c.item, n};
    }
    // With a limit of 3, the counts "2" and " 2 " add up to 4 and are refused; a sum equal to the
    // limit passes.
    if (limit < sum) {
        out.outcome = Outcome::refused(S("已选择的套餐成员数量超过套餐方案限制，不能落单。"));
        return out;
    }
    for (const SetMealMember &m : out.members) {
        if (m.count <= 0) {
            out.outcome = Outcome::refused(S("落单必点套餐成员 数量不能为0，不能落单。"));
            return out;
        }
    }
    return out;
}

Outcome orderSetMealWithMembers(QSqlDatabase db, const QString &billNo, const QString &planCode,
                                const QList<SetMealMember> &members, const std::function<int()> &order)
{
    try {
        runInTransaction(db, [&] {
            // The bill first, as the ordering that follows takes it.
            if (order) lockRow(db, Locked::Bill, billNo);
            if (order)
                execSql(db, S("DELETE FROM T_备落单套餐成员明细 WHERE 帐单号 = :b AND 套餐方案代码 = :p"),
                        {{S("b"), billNo}, {S("p"), planCode}});
            for (const SetMealMember &m : members)
                execSql(db, S("INSERT INTO T_备落单套餐成员明细 (帐单号, 套餐方案代码, 菜品代码, 数量) VALUES (:b, :p, :d, :n)"),
                        {{S("b"), billNo}, {S("p"), planCode}, {S("d"), m.item}, {S("n"), m.count}});
            // If the order returns 7, OrderRefused{7} leaves the transaction body and comes back
            // as a refused outcome with code 7 and no reason. Other exceptions go on to the
            // caller.
            if (order)
                if (const int rc = order(); rc != 0) throw OrderRefused{rc};
        });
    } catch (const OrderRefused &r) {
        return Outcome::refused(QString(), r.code);
    }
    return Outcome::ok();
}

} // namespace ktv::procs
