// Reservations: moving a reservation to another room, the reservation number.
#include "database/procs/ReserveProcs.h"
#include "database/procs/ProcSupport.h"
#include "database/procs/Procs.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv::procs {

namespace {

// Harnix_000119.
int moveSchedule(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const QString no = c.text(S("@DestineNo"));
    const QString target = c.text(S("@RoomID"));
    const QString former = c.text(S("@FormerlyRoomID"));

    const RoomRule &from = procedureRoomRules().rule(RoomOp::MoveReserve);
    const RoomRule &to = procedureRoomRules().rule(RoomOp::TakeReserve);
    QVariantMap held{{S("c"), former}, {S("n"), no}};
    const QString heldState = from.accepts.sqlCondition(S("房台状态代码"), S("h"), &held);
    if (scalar(db, S("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = :c AND 预订服务号 = :n") + heldState, held).toInt()
        != 1)
        return c.refuse(-1, S("原房台已不再保留此预订"));
    QVariantMap free{{S("c"), target}};
    const QString freeStates = to.accepts.sqlCondition(S("r.房台状态代码"), S("f"), &free);
    Dataset room(db);
    room.setSql(S("SELECT r.房台名称, t.房台类型描述, a.房台区域描述 FROM T_房台库 r "
                  "LEFT JOIN T_房台类型 t ON t.房台类型代码 = r.房台类型代码 "
                  "LEFT JOIN T_房台区域 a ON a.房台区域代码 = r.房台区域代码 "
                  "WHERE r.房台代码 = :c AND r.启用状态 = 1")
                + freeStates);
    for (auto it = free.cbegin(); it != free.cend(); ++it) room.bind(it.key(), it.value());
    if (room.open() != 1) return c.refuse(-1, S("目标房台不是可用的空房或结帐未走房"));

    Dataset rv(db);
    rv.setSql(S("SELECT 客户姓名, 查询日期 FROM T_预订事务 WHERE 预订服务号 = :n AND 取消预订否 = 0 AND 预订受理否 = 0"));
    rv.bind(S("n"), no);
    if (rv.open() != 1) return c.refuse(-2, S("预订不存在、已取消或已到店"));
    const QString guest = rv.field(S("客户姓名")).asTrimmed();
    const QString day = rv.field(S("查询日期")).asTrimmed();

    if (scalar(db,
               S("SELECT COUNT(*) FROM T_预订事务 WHERE 预订房台代码 = :c AND 查询日期 = :d AND 预订服务号 <> :n "
                 "AND 取消预订否 = 0 AND 预订受理否 = 0"),
               {{S("c"), target}, {S("d"), day}, {S("n"), no}})
            .toInt() > 0)
        return c.refuse(-3, S("目标房台当日已有其他预订"));

    // The target first: of two stations moving onto one room, the second
    // finds it taken here and changes nothing.
    QVariantMap claim{{S("c"), target}, {S("s"), code(to.result())}, {S("n"), no}, {S("g"), guest}};
    const QString claimGuard = to.accepts.sqlCondition(S("房台状态代码"), S("f"), &claim);
    if (execSql(db,
                S("UPDATE T_房台库 SET 房台状态代码 = :s, 预订服务号 = :n, 客户姓名 = :g "
                  "WHERE 房台代码 = :c AND 启用状态 = 1")
                    + claimGuard,
                claim)
        != 1)
        return c.refuse(-1, S("目标房台状态已经改变"));
    QVariantMap release = held;
    release.insert(S("z"), code(from.result()));
    if (execSql(db,
                S("UPDATE T_房台库 SET 房台状态代码 = :z, 预订服务号 = '', 客户姓名 = '' "
                  "WHERE 房台代码 = :c AND 预订服务号 = :n")
                    + heldState,
                release)
        != 1)
        return c.refuse(-1, S("原房台状态已经改变"));

    const QString targetName = room.field(S("房台名称")).asTrimmed();
    execSql(db,
            S("UPDATE T_预订事务 SET 预订房台代码 = :c, 预订房台名称 = :rn, 预订房台类型 = :t, 预订房台区域 = :a, "
              "排房状态 = 1 WHERE 预订服务号 = :n"),
            {{S("c"), target}, {S("rn"), targetName}, {S("t"), room.field(S("房台类型描述")).asTrimmed()},
             {S("a"), room.field(S("房台区域描述")).asTrimmed()}, {S("n"), no}});
    const QString formerName =
        scalar(db, S("SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :c"), {{S("c"), former}}).toString().trimmed();
    writeOperationLog(db, c.text(S("@UserName")), c.text(S("@UserID")), S("预订转移"),
                      S("预订服务号：%1 原房台：%2 目标房台：%3").arg(no, formerName, targetName));
    return 0;
}

} // namespace

QString nextReserveNo(const QSqlDatabase &db, const QDate &day)
{
    // The counter is characters 8 to 14; 10000000 + n + 1 gives it back
    // zero-padded to seven digits after its leading 1.
    const QVariant v = scalar(db,
                              S("UPDATE T_最大预订服务号 SET 预订服务号 = :p || substr(CAST(10000001 + "
                                "CAST(substr(预订服务号, 8, 7) AS INTEGER) AS VARCHAR(8)), 2, 7) "
                                "WHERE CAST(substr(预订服务号, 8, 7) AS INTEGER) < 9999999 RETURNING 预订服务号"),
                              {{S("p"), QLatin1Char('S') + day.toString(S("yyMMdd"))}});
    return v.isValid() ? v.toString().trimmed() : QString();
}

Outcome MoveSchedule::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("Harnix_000119"),
                     {{S("@DestineNo"), destineNo}, {S("@RoomID"), roomId}, {S("@UserName"), userName},
                      {S("@UserID"), userId}, {S("@FormerlyRoomID"), formerlyRoomId}});
}

void registerReserveProcedures()
{
    ProcRegistry::add({S("Harnix_000119"),
                       {in("@DestineNo", ParamType::Text, 14), in("@RoomID", ParamType::Text, 6),
                        in("@UserName", ParamType::Text, 16), in("@UserID", ParamType::Text, 6),
                        in("@FormerlyRoomID", ParamType::Text, 6)},
                       moveSchedule});
}

} // namespace ktv::procs
