// Operation log and the shared counters.
#include "database/procs/CoreProcs.h"
#include "database/procs/Procs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "database/procs/ProcSupport.h"
#include "platform/Db.h"

namespace ktv::procs {

QString operationDoneText()
{
    return S("此项操作在上次提交时已经完成（当时连接中断），没有重复记入。");
}

void writeOperationLog(const QSqlDatabase &db, const QString &userName, const QString &userId,
                       const QString &type, const QString &desc)
{
    // The cuts repeat the parameter lengths declared for usp_CreateSysOperateLog, because code
    // that calls this function directly does not pass through that declaration. Longer text loses
    // its end.
    execSql(db,
            QStringLiteral("INSERT INTO S_系统操作日志 (操作时间, 员工姓名, 员工代码, 操作类型, 操作描述) "
                           "VALUES (:d, :n, :u, :t, :s)"),
            {{QStringLiteral("d"), Clock::nowStamp()}, {QStringLiteral("n"), userName.left(8)},
             {QStringLiteral("u"), userId.left(6)}, {QStringLiteral("t"), type.left(20)},
             {QStringLiteral("s"), desc.left(254)}});
}

QString businessDay(const TSysOptInfo &options)
{
    // A day stored in the options wins over the clock; the clock's business date is the fallback
    // for an empty one.
    const QString &open = options.SysOpt_BusinessDay;
    return open.isEmpty() ? Clock::businessDate(Clock::now()).toString(QStringLiteral("yyyy-MM-dd")) : open;
}

QString businessDay(const QSqlDatabase &db) { return businessDay(freshSysOptions(db)); }

qint64 nextOrderNo(const QSqlDatabase &db)
{
    // Both forms advance and read the number in one statement, so two stations cannot draw the
    // same one. A PostgreSQL sequence does not roll back, so a failed transaction leaves a gap
    // there.
    const QVariant v = isPostgres(db)
        ? scalar(db, S("SELECT nextval('sq_落单序号')"))
        : scalar(db, S("UPDATE T_最大落单序号 SET 落单序号 = 落单序号 + 1 RETURNING 落单序号"));
    if (!v.isValid()) throw DbError(S("T_最大落单序号 没有记录"));
    return v.toLongLong();
}

qint64 lastOrderNo(const QSqlDatabase &db)
{
    // A sequence not yet called holds the number it will give next, hence the minus one:
    // last_value 101 with is_called false means 100 was the last.
    return scalar(db, isPostgres(db) ? S("SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM sq_落单序号")
                                     : S("SELECT 落单序号 FROM T_最大落单序号"))
        .toLongLong();
}

void setLastOrderNo(const QSqlDatabase &db, qint64 n)
{
    execSql(db, S("UPDATE T_最大落单序号 SET 落单序号 = :n"), {{S("n"), n}});
    // With n = 100 the sequence is set to 101 and marked uncalled, so nextOrderNo gives 101 and
    // lastOrderNo still reads 100.
    if (isPostgres(db)) scalar(db, S("SELECT setval('sq_落单序号', :n, false)"), {{S("n"), n + 1}});
}

namespace {
int createSysOperateLog(ProcContext &c)
{
    writeOperationLog(c.db, c.text(QStringLiteral("@UserName")), c.text(QStringLiteral("@UserID")),
                      c.text(QStringLiteral("@OperType")), c.text(QStringLiteral("@OperDesc")));
    return 0;
}
} // namespace

Outcome CreateSysOperateLog::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("usp_CreateSysOperateLog"),
                     {{S("@UserName"), userName}, {S("@UserID"), userId}, {S("@OperType"), operType},
                      {S("@OperDesc"), operDesc}});
}

void registerCoreProcedures()
{
    ProcRegistry::add({QStringLiteral("usp_CreateSysOperateLog"),
                       {in("@UserName", ParamType::Text, 8), in("@UserID", ParamType::Text, 6),
                        in("@OperType", ParamType::Text, 20), in("@OperDesc", ParamType::Text, 254)},
                       createSysOperateLog});
}

} // namespace ktv::procs
