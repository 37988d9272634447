// Operation log and the shared counters.
#include "Procs.h"
#include "Clock.h"
#include "Dataset.h"
#include "StoredProc.h"

namespace ktv::procs {

namespace {
ProcParam in(const char *name, ParamType t, int size = 0) { return {QString::fromUtf8(name), t, size, ParamDir::Input}; }

int createSysOperateLog(ProcContext &c)
{
    execSql(c.db,
            QStringLiteral("INSERT INTO S_系统操作日志 (操作时间, 员工姓名, 员工代码, 操作类型, 操作描述) "
                           "VALUES (:d, :n, :u, :t, :s)"),
            {{QStringLiteral("d"), Clock::nowStamp()},
             {QStringLiteral("n"), c.text(QStringLiteral("@UserName"))},
             {QStringLiteral("u"), c.text(QStringLiteral("@UserID"))},
             {QStringLiteral("t"), c.text(QStringLiteral("@OperType"))},
             {QStringLiteral("s"), c.text(QStringLiteral("@OperDesc"))}});
    return 0;
}
} // namespace

void registerCoreProcedures()
{
    ProcRegistry::add({QStringLiteral("usp_CreateSysOperateLog"),
                       {in("@UserName", ParamType::Text, 8), in("@UserID", ParamType::Text, 6),
                        in("@OperType", ParamType::Text, 20), in("@OperDesc", ParamType::Text, 254)},
                       createSysOperateLog});
}

} // namespace ktv::procs
