// Production: ticket numbers per department and business day.
#include "database/procs/ProductionProcs.h"
#include "database/procs/ProcSupport.h"
#include "database/procs/Procs.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv::procs {

namespace {
constexpr int kMaxTicketNo = 9999;

int createMaxOutMakeMenuNo(ProcContext &c)
{
    const QString dept = c.text(S("@OutMakeMenuDeptNo"));
    bool ok = false;
    qint64 step = c.text(S("@OutMakeMenuNo")).toLongLong(&ok);
    if (!ok || step < 1) step = 1;
    step = (step - 1) % kMaxTicketNo + 1;
    const QString day = businessDay(c.db);
    // The department's row is made on its first ticket; the count starts
    // again on another business day and after 9999. One statement, so two
    // stations of a department never get the same number.
    execSql(c.db, S("INSERT INTO T_最大出品单号 (部门代码, 营业日期, 当前单号) VALUES (:d, '', 0) "
                    "ON CONFLICT (部门代码) DO NOTHING"),
            {{S("d"), dept}});
    const QVariant n = scalar(c.db,
                              S("UPDATE T_最大出品单号 SET 当前单号 = CASE WHEN 营业日期 = :day1 "
                                "THEN (当前单号 + :step1 - 1) % 9999 + 1 ELSE :step2 END, 营业日期 = :day2 "
                                "WHERE 部门代码 = :d RETURNING 当前单号"),
                              {{S("day1"), day}, {S("day2"), day}, {S("step1"), step}, {S("step2"), step},
                               {S("d"), dept}});
    c.setOut(S("@OutMakeMenuNo"), QStringLiteral("%1").arg(n.toInt(), 4, 10, QLatin1Char('0')));
    return 0;
}
} // namespace

Outcome CreateMaxOutMakeMenuNo::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("usp_CreateMaxOutMakeMenuNo"),
                                {{S("@OutMakeMenuDeptNo"), deptNo}, {S("@OutMakeMenuNo"), step}}, &outs);
    menuNo = outs.value(S("@OutMakeMenuNo")).toString();
    return o;
}

void registerProductionProcedures()
{
    ProcRegistry::add({S("usp_CreateMaxOutMakeMenuNo"),
                       {in("@OutMakeMenuDeptNo", ParamType::Text, 6), inout("@OutMakeMenuNo", ParamType::Text, 4)},
                       createMaxOutMakeMenuNo});
}

} // namespace ktv::procs
