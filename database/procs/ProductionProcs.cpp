// Production: ticket numbers per department and business day.
#include "database/procs/ProductionProcs.h"
#include "database/procs/ProcSupport.h"
#include "database/procs/Procs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv::procs {

namespace {
// The SQL in takeTicketNumber spells the same limit as 9999, so the two must change together.
constexpr int kMaxTicketNo = 9999;

int createMaxOutMakeMenuNo(ProcContext &c)
{
    bool ok = false;
    // Text that does not parse as a number counts as a step of 1.
    const qint64 step = c.text(S("@OutMakeMenuNo")).toLongLong(&ok);
    c.setOut(S("@OutMakeMenuNo"), takeTicketNumber(c.db, c.text(S("@OutMakeMenuDeptNo")), ok ? step : 1));
    return 0;
}
} // namespace

QString takeTicketNumber(const QSqlDatabase &db, const QString &dept, qint64 step)
{
    if (step < 1) step = 1;
    // Folds the step into 1 to 9999: 9999 stays and 10000 becomes 1. A department's first ticket,
    // and its first on another day, stores the step itself, so an unfolded step would leave the
    // range. A later ticket wraps the same way: 9998 with a step of 3 gives 10000 % 9999 + 1 = 2.
    step = (step - 1) % kMaxTicketNo + 1;
    // The department's row is made by its first ticket; the count starts
    // again on another business day (the open one, else the clock's) and
    // after 9999. One statement, so two stations of a department never get
    // the same number.
    const QVariant n = scalar(db,
                              S("INSERT INTO T_最大出品单号 AS m (部门代码, 营业日期, 当前单号) "
                                "VALUES (:d, COALESCE(NULLIF(TRIM((SELECT 当前营业日期 FROM T_经营参数 WHERE ID = 1)), ''), :today), :step) "
                                "ON CONFLICT (部门代码) DO UPDATE SET 当前单号 = CASE WHEN m.营业日期 = excluded.营业日期 "
                                "THEN (m.当前单号 + excluded.当前单号 - 1) % 9999 + 1 ELSE excluded.当前单号 END, "
                                "营业日期 = excluded.营业日期 RETURNING 当前单号"),
                              {{S("d"), dept},
                               {S("today"), Clock::businessDate(Clock::now()).toString(QStringLiteral("yyyy-MM-dd"))},
                               {S("step"), step}});
    // Pads to four digits, so 7 reads 0007.
    return QStringLiteral("%1").arg(n.toInt(), 4, 10, QLatin1Char('0'));
}

const char *const kTicketLinesGone =
    "EXISTS (SELECT 1 FROM T_出品小票明细 l WHERE l.小票ID = t.ID "
    "AND NOT EXISTS (SELECT 1 FROM T_消费明细库 d WHERE d.ID = l.明细ID))";

QString deleteLeftTicketLinksSql()
{
    return S("DELETE FROM T_出品小票明细 WHERE NOT EXISTS (SELECT 1 FROM T_出品小票 t WHERE t.ID = T_出品小票明细.小票ID)");
}

QStringList deleteGoneTicketsSql()
{
    // The tickets go first, because their condition looks through the line links; the second
    // statement then removes the links this has orphaned.
    return {S("DELETE FROM T_出品小票 WHERE ID IN (SELECT t.ID FROM T_出品小票 t WHERE %1)").arg(S(kTicketLinesGone)),
            deleteLeftTicketLinksSql()};
}

Outcome CreateMaxOutMakeMenuNo::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    // One parameter carries both values: the step text goes in and the ticket number comes back
    // under the same name.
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
