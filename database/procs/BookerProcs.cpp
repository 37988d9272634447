/*
 * Changes the booker of an open bill inside one transaction body that first locks and checks, then
 * writes. The checks compare the caller's view of the room and bill with the locked rows, and a
 * failed check sets the captured result and returns before a write. Running out of reservation
 * numbers comes later, when the order plan may already have written, so that refusal leaves as an
 * exception. The reservation number settled midway ties the last updates together: bill, room and
 * reservation must end up carrying the same one.
 */
#include "database/procs/BookerProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/ProcSupport.h"
#include "database/procs/Procs.h"
#include "database/procs/ReserveProcs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv::procs {

namespace {
// Carries a refusal out of the transaction body as an exception. A plain return there would end
// the body normally and leave the plan's order lines standing.
struct Refused {
    Outcome outcome;
};
} // namespace

Outcome changeBooker(const QSqlDatabase &connection, const BookerChange &c)
{
    const QSqlDatabase db = connection;
    QSqlDatabase tx = connection;
    Outcome result;
    try {
    runInTransaction(tx, [&] {
        // Set inside the body, so a run of it starts from success and a refusal has to replace it.
        result = Outcome::ok();
        const Outcome changed = Outcome::refused(S("此房台的【房台状态】可能已经发生改变。"), 2);
        // The bill first, then the room: their rows stay locked to the end,
        // so a second station waits here and then sees this change.
        if (!lockOpenBill(db, c.accountNo)) {
            result = changed;
            return;
        }
        // Locked before the view is read, so the state and bill number checked below still hold
        // when the updates run.
        lockRow(db, Locked::Room, c.roomCode);
        Dataset room(db);
        room.setSql(S("SELECT 房台名称, 房台状态代码, 帐单号, 预订服务号, 房台类型描述, 房台区域描述 FROM V_RoomStateDisplay "
                      "WHERE 房台代码 = :c"));
        room.bind(S("c"), c.roomCode);
        if (room.open() == 0) {
            result = changed;
            return;
        }
        const int state = room.field(S("房台状态代码")).asInt();
        if (state != code(RoomState::Occupied) && state != code(RoomState::Member)) {
            result = Outcome::refused(S("该房台不在入客状态，不能修改预订人。"), 1);
            return;
        }
        // The stored number is trimmed but the caller's is not, so the caller must pass it without
        // padding.
        if (room.field(S("帐单号")).asTrimmed() != c.accountNo) {
            result = changed;
            return;
        }

        Dataset bill(db);
        bill.setSql(S("SELECT 订位人姓名, 订位人代码 FROM T_帐单库 WHERE 帐单号 = :b"));
        bill.bind(S("b"), c.accountNo);
        bill.open();
        // Doubles as the log text and the test for a first booker: name 李 with code 007 gives
        // "李(007)", and two blank columns give "()".
        const QString before = bill.field(S("订位人姓名")).asTrimmed() + S("(") + bill.field(S("订位人代码")).asTrimmed() + S(")");
        const QString after = c.bookerName + S("(") + c.bookerCode + S(")");

        // Only a bill's first booker brings a plan.
        if (before == S("()")) {
            // A booker without a row here yields an invalid value, which becomes an empty string
            // and means no plan.
            const QString plan = scalar(db, S("SELECT 自动落单方案代码 FROM T_高级经营权限人 WHERE 员工代码 = :c"),
                                        {{S("c"), c.bookerCode}})
                                     .toString()
                                     .trimmed();
            if (!plan.isEmpty())
                ExecReservAutoOrder{.roomId = c.roomCode, .accountNo = c.accountNo, .userName = c.bookerName,
                                    .userId = c.bookerCode, .autoOrderPlanId = plan}
                    .call(db);
        }

        QString reserveNo = room.field(S("预订服务号")).asTrimmed();
        if (reserveNo.isEmpty()) {
            const QDateTime now = Clock::now();
            reserveNo = nextReserveNo(db, now.date());
            // The plan's lines go too: nothing of the change is kept.
            if (reserveNo.isEmpty())
                throw Refused{Outcome::refused(
                    S("预订服务号已经用完（9999999），无法再生成新的预订服务号。\n\n请联系系统管理员。"), 3)};
            // One reading of the clock serves the whole row: at 21:47:33 the reserved time becomes
            // 21:47:00, while 查询日期 takes the business date.
            execSql(db,
                    S("INSERT INTO T_预订事务 (预订服务号, 受理日期, 预留日期, 预订受理否, 人数, 排房状态, 订金, 操作员姓名, "
                      "操作员代码, 取消预订否, 称谓, 启用会员预订, 客户姓名, 预订房台名称, 预订房台代码, 预订房台类型, "
                      "预订房台区域, 查询日期) VALUES (:n, :t, :at, 1, 0, 1, 0, :un, :ui, 0, '先生', 0, :g, :rn, :rc, :rt, "
                      ":ra, :d)"),
                    {{S("n"), reserveNo}, {S("t"), Clock::stamp(now)},
                     {S("at"), now.toString(S("yyyy-MM-dd HH:mm")) + S(":00")}, {S("un"), c.userName},
                     {S("ui"), c.userId}, {S("g"), c.bookerName}, {S("rn"), room.field(S("房台名称")).asTrimmed()},
                     {S("rc"), c.roomCode}, {S("rt"), room.field(S("房台类型描述")).asTrimmed()},
                     {S("ra"), room.field(S("房台区域描述")).asTrimmed()},
                     {S("d"), Clock::businessDate(now).toString(S("yyyy-MM-dd"))}});
            execSql(db, S("UPDATE T_房台库 SET 客户姓名 = :g, 预订服务号 = :n WHERE 房台代码 = :c"),
                    {{S("g"), c.bookerName}, {S("n"), reserveNo}, {S("c"), c.roomCode}});
        }
        execSql(db, S("UPDATE T_帐单库 SET 订位人姓名 = :bn, 订位人代码 = :bc, 预订服务号 = :n WHERE 帐单号 = :b"),
                {{S("bn"), c.bookerName}, {S("bc"), c.bookerCode}, {S("n"), reserveNo}, {S("b"), c.accountNo}});
        // Matched by number, this also fills the booker columns that the INSERT above leaves out
        // of a new reservation.
        execSql(db, S("UPDATE T_预订事务 SET 订位人姓名 = :bn, 订位人代码 = :bc WHERE 预订服务号 = :n"),
                {{S("bn"), c.bookerName}, {S("bc"), c.bookerCode}, {S("n"), reserveNo}});
        writeOperationLog(db, c.userName, c.userId, S("更改订位人"),
                          S("帐单号：") + c.accountNo + S("；原订位人：") + before + S(" 改为：") + after);
    });
    } catch (const Refused &r) {
        return r.outcome;
    }
    return result;
}

} // namespace ktv::procs
