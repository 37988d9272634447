// Reservations: moving a reservation to another room, the reservation number.
#include "database/procs/ReserveProcs.h"
#include "database/procs/ProcSupport.h"
#include "database/procs/Procs.h"
#include "platform/Dataset.h"
#include "platform/Clock.h"
#include "platform/CompareAndSet.h"
#include "platform/Db.h"
#include "platform/InputRules.h"

namespace ktv::procs {

namespace {

// A refusal found after the first write: thrown to roll the transaction back.
struct Refused {
    // What the caller is to receive once the exception has left the transaction body;
    // cancelReservation catches it and returns this.
    Outcome outcome;
};

// Harnix_000119.
int moveSchedule(ProcContext &c)
{
    // Checks come first and writes after: the former room must hold the reservation, the target
    // must be free and the reservation open on a day the target has no other. Refusals return -1
    // for a room, -2 for the reservation and -3 for a clash on the target. The state conditions
    // are repeated in the UPDATEs, since another station can change a room between the check and
    // the write.
    const QSqlDatabase &db = c.db;
    const QString no = c.text(S("@DestineNo"));
    const QString target = c.text(S("@RoomID"));
    const QString former = c.text(S("@FormerlyRoomID"));

    const RoomRule &from = procedureRoomRules().rule(RoomOp::MoveReserve);
    const RoomRule &to = procedureRoomRules().rule(RoomOp::TakeReserve);
    // sqlCondition adds the values of its state condition to this map under the prefix h. The text
    // and the map are used again for the release further down, so both statements test the same
    // thing.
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
    // The map holds the room code and the values the state condition added, so each is bound by
    // its own name.
    for (auto it = free.cbegin(); it != free.cend(); ++it) room.bind(it.key(), it.value());
    // The type and area are left-joined, so a room without either still passes; a disabled room or
    // one in another state does not.
    if (room.open() != 1) return c.refuse(-1, S("目标房台不是可用的空房或结帐未走房"));

    Dataset rv(db);
    rv.setSql(S("SELECT 客户姓名, 查询日期 FROM T_预订事务 WHERE 预订服务号 = :n AND 取消预订否 = 0 AND 预订受理否 = 0"));
    rv.bind(S("n"), no);
    if (rv.open() != 1) return c.refuse(-2, S("预订不存在、已取消或已到店"));
    const QString guest = rv.field(S("客户姓名")).asTrimmed();
    const QString day = rv.field(S("查询日期")).asTrimmed();

    // The clash is judged by 查询日期, a whole day, so two reservations at different hours of one day
    // still collide. The reservation being moved is left out of the count.
    if (scalar(db,
               S("SELECT COUNT(*) FROM T_预订事务 WHERE 预订房台代码 = :c AND 查询日期 = :d AND 预订服务号 <> :n "
                 "AND 取消预订否 = 0 AND 预订受理否 = 0"),
               {{S("c"), target}, {S("d"), day}, {S("n"), no}})
            .toInt() > 0)
        return c.refuse(-3, S("目标房台当日已有其他预订"));

    // The target first: of two stations moving onto one room, the second
    // finds it taken here and changes nothing.
    QVariantMap claim{{S("c"), target}, {S("s"), code(to.result())}, {S("n"), no}, {S("g"), guest}};
    // The condition is built again because this UPDATE has no alias r; its values join the claim's
    // own in one map.
    const QString claimGuard = to.accepts.sqlCondition(S("房台状态代码"), S("f"), &claim);
    if (execSql(db,
                S("UPDATE T_房台库 SET 房台状态代码 = :s, 预订服务号 = :n, 客户姓名 = :g "
                  "WHERE 房台代码 = :c AND 启用状态 = 1")
                    + claimGuard,
                claim)
        != 1)
        return c.refuse(-1, S("目标房台状态已经改变"));
    // A copy of the first check's parameters plus the new state. The reservation number in the
    // WHERE keeps this from clearing a room that another reservation has taken since.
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
    // The room's name, type and area are copied into the reservation, so they have to be rewritten
    // together with the code. 排房状态 1 marks a room as assigned, as in saveReservation.
    execSql(db,
            S("UPDATE T_预订事务 SET 预订房台代码 = :c, 预订房台名称 = :rn, 预订房台类型 = :t, 预订房台区域 = :a, "
              "排房状态 = 1 WHERE 预订服务号 = :n"),
            {{S("c"), target}, {S("rn"), targetName}, {S("t"), room.field(S("房台类型描述")).asTrimmed()},
             {S("a"), room.field(S("房台区域描述")).asTrimmed()}, {S("n"), no}});
    // Read for the log text alone.
    const QString formerName =
        scalar(db, S("SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :c"), {{S("c"), former}}).toString().trimmed();
    writeOperationLog(db, c.text(S("@UserName")), c.text(S("@UserID")), S("预订转移"),
                      S("预订服务号：%1 原房台：%2 目标房台：%3").arg(no, formerName, targetName));
    return 0;
}

} // namespace

// Gives S, the day as six digits and a seven-digit counter, 14 characters in total. The counter
// runs on from day to day: after 0000041, 10000001 + 41 = 10000042, and its last seven characters
// are 0000042. Reading and raising it in one UPDATE keeps two stations from drawing the same
// number.
QString nextReserveNo(const QSqlDatabase &db, const QDate &day)
{
    // The counter is characters 8 to 14; 10000000 + n + 1 gives it back
    // zero-padded to seven digits after its leading 1.
    const QVariant v = scalar(db,
                              S("UPDATE T_最大预订服务号 SET 预订服务号 = :p || substr(CAST(10000001 + "
                                "CAST(substr(预订服务号, 8, 7) AS INTEGER) AS VARCHAR(8)), 2, 7) "
                                "WHERE CAST(substr(预订服务号, 8, 7) AS INTEGER) < 9999999 RETURNING 预订服务号"),
                              {{S("p"), QLatin1Char('S') + day.toString(S("yyMMdd"))}});
    // Empty when no row was updated, as when the counter has reached 9999999; a caller must test
    // for it.
    return v.isValid() ? v.toString().trimmed() : QString();
}

// The columns an editor may write. checkReservationInput refuses others, and saveReservation puts
// the accepted names straight into its SQL text, so this list also decides what can reach that
// text.
const QStringList &reservationColumns()
{
    static const QStringList columns{S("受理日期"), S("预留日期"), S("客户姓名"), S("称谓"), S("客源"), S("人数"), S("订金"),
                                     S("电话"), S("手机"), S("传真"), S("车牌号码"), S("预留停车位"), S("备注"),
                                     S("预订房台类型"), S("预订房台区域"), S("订位人代码"), S("订位人姓名"), S("启用会员预订"),
                                     S("会员卡编号"), S("预订受理否"), S("取消预订否"), S("操作员代码"), S("操作员姓名")};
    return columns;
}

QString reservationDay(const QString &reservedTime)
{
    // Text in another format, or an impossible date, yields an invalid QDateTime and so an empty
    // day, which callers take as a refusal.
    const QDateTime at = QDateTime::fromString(reservedTime.trimmed(), S("yyyy-MM-dd HH:mm:ss"));
    return at.isValid() ? Clock::businessDate(at).toString(S("yyyy-MM-dd")) : QString();
}

namespace {
Outcome reservedTimeRefused()
{
    return Outcome::refused(S("你输入的日期时间不完整或不符合日期时间的格式！\n\n请按照：2004-01-01 11:01:00 的格式填写完整。"), 4);
}
} // namespace

// Takes the reservation by non-const reference, which is why saveReservation hands it a copy.
// Tests run from the columns' names through their values to the rows they refer to, and the first
// failure is returned.
Outcome checkReservationInput(const QSqlDatabase &db, ReservationSave &r)
{
    // Runs before the other checks, so an unknown name never gets as far as a statement.
    for (auto it = r.fields.cbegin(); it != r.fields.cend(); ++it)
        if (!reservationColumns().contains(it.key())) return Outcome::refused(S("【%1】不能在预订中修改。").arg(it.key()));
    // A reserved time that is not a date and time keeps its own message.
    if (r.fields.contains(S("预留日期")) && reservationDay(r.fields.value(S("预留日期")).toString()).isEmpty())
        return reservedTimeRefused();
    static const QHash<QString, InputRule> rules{
        {S("人数"), InputRule::integer(S("人数"), 0, kMaxGuests)},
        {S("订金"), InputRule::money(S("订金"))},
        {S("受理日期"), InputRule::dateTime(S("受理日期"))},
        {S("预留日期"), InputRule::dateTime(S("预留日期"))},
        {S("启用会员预订"), InputRule::integer(S("启用会员预订"), 0, 1)},
        {S("预订受理否"), InputRule::integer(S("预订受理否"), 0, 1)},
        {S("取消预订否"), InputRule::integer(S("取消预订否"), 0, 1)}};
    if (const Outcome bad = checkColumns(db, S("T_预订事务"), r.fields, rules); !bad.done()) return bad;
    QVariant box;
    QString refusal;
    if (!checkInput(InputRule::text(S("预订房台"), 40), r.roomBox, &box, &refusal)) return Outcome::refused(refusal);
    // The time matters only for plan types 1 and 2; for another type saveReservation stores type 0
    // and a null time.
    if (r.planType == 1 || r.planType == 2) {
        QVariant at;
        if (!checkInput(InputRule::dateTime(S("自动开退台时间")), r.planTime, &at, &refusal)) return Outcome::refused(refusal);
    }
    // A room is named "code | name"; anything else names no room.
    const QString room = r.roomBox.trimmed();
    // A result below 1 covers both a missing separator (-1) and an empty code (0). For "101 |
    // Hall" the separator is at 3, and the name starts at 3 + 3 = 6, past its three characters. An
    // empty box passes, because a reservation may have no room yet.
    if (!room.isEmpty() && (room.indexOf(S(" | ")) < 1 || room.mid(room.indexOf(S(" | ")) + 3).trimmed().isEmpty()))
        return Outcome::refused(S("预订房台名称和代码有误，请核对。"), 2);
    // Codes name rows that exist: an enabled booker, a member card.
    const QString booker = r.fields.value(S("订位人代码")).toString().trimmed();
    // An absent or blank code skips the lookup, so an edit that leaves the booker alone is not
    // tested against today's permissions.
    if (!booker.isEmpty()
        && !scalar(db, S("SELECT 1 FROM T_高级经营权限人 WHERE 员工代码 = :c AND 启用允许订位 = 1 AND 启用状态 = 1"),
                   {{S("c"), booker}}).isValid())
        return Outcome::refused(S("订位人【%1】不存在或没有订位权限。").arg(booker));
    const QString card = r.fields.value(S("会员卡编号")).toString().trimmed();
    if (!card.isEmpty() && !scalar(db, S("SELECT 1 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), card}}).isValid())
        return Outcome::refused(S("会员卡【%1】不存在。").arg(card));
    return Outcome::ok();
}

// Checks the input and works out day, room and guest first, then does its locking, comparing and
// writing in one transaction. Refusals raised here carry 1 for a day already taken, 2 for a room
// whose code and name do not match, 3 for a room that could not be claimed, 4 for a bad time and 5
// for a record changed since it was read.
Outcome saveReservation(const QSqlDatabase &connection, const ReservationSave &input)
{
    ReservationSave r = input;
    if (const Outcome bad = checkReservationInput(connection, r); !bad.done()) return bad;
    // Copies of a QSqlDatabase refer to the same connection, so statements sent through db run
    // inside the transaction that tx opens below.
    const QSqlDatabase db = connection;
    const QString no = r.reserveNo.trimmed();
    // An edit may leave the time out, and then the stored one supplies the day. A reservation with
    // neither ends in the refusal below.
    const QString reserved = r.fields.contains(S("预留日期"))
                                 ? r.fields.value(S("预留日期")).toString()
                                 : scalar(db, S("SELECT 预留日期 FROM T_预订事务 WHERE 预订服务号 = :n"), {{S("n"), no}}).toString();
    const QString day = reservationDay(reserved);
    if (day.isEmpty()) return reservedTimeRefused();
    QString roomCode, roomName;
    const QString box = r.roomBox.trimmed();
    if (!box.isEmpty()) {
        roomCode = box.left(box.indexOf(S(" | "))).trimmed();
        roomName = box.mid(box.indexOf(S(" | ")) + 3).trimmed();
    }
    // The guest name is copied into the room row, so an edit that does not carry it needs the
    // stored one.
    const QString guest = r.fields.contains(S("客户姓名"))
                              ? r.fields.value(S("客户姓名")).toString()
                              : scalar(db, S("SELECT 客户姓名 FROM T_预订事务 WHERE 预订服务号 = :n"), {{S("n"), no}}).toString();
    const QString conflict = S("房台：(%1 | %2) 在 %3 已经被预订。请选择其他房台。").arg(roomCode, roomName, day);
    // A reservation without a room clashes with nothing. Cancelled and arrived ones do not count,
    // nor does the one being saved. The test is a lambda because it runs twice: under the lock,
    // and again after a database error.
    auto taken = [&] {
        return !box.isEmpty()
               && scalar(db,
                         S("SELECT COUNT(*) FROM T_预订事务 WHERE 预订房台代码 = :c AND 取消预订否 = 0 AND 预订受理否 = 0 "
                           "AND 查询日期 = :d AND 预订服务号 <> :n"),
                         {{S("c"), roomCode}, {S("d"), day}, {S("n"), no}})
                          .toInt()
                      > 0;
    };

    Outcome result;
    QSqlDatabase tx = connection;
    try {
        runInTransaction(tx, [&] {
            result = Outcome::ok();
            // The bills opened from the reservation, then the room: a second
            // station saving this room waits here and then finds this
            // reservation in the conflict check.
            execSql(db, S("SELECT 1 FROM T_帐单库 WHERE 预订服务号 = :n ORDER BY 帐单号") + forUpdate(db), {{S("n"), no}});
            // The result can be ignored: an empty code locks nothing, and a code that names no
            // room fails the count of code and name below.
            lockRow(db, Locked::Room, roomCode);
            if (!r.isNew) {
                // Every column written must still hold what the editor read.
                QVariantMap read;
                // The columns derived below are written without being in r.fields, so they are
                // added here to be compared as well.
                const QStringList written = r.fields.keys()
                                            + QStringList{S("预订房台代码"), S("预订房台名称"), S("查询日期"), S("排房状态"),
                                                          S("自动开退台类型"), S("自动开退台时间")};
                // A column missing from r.read has nothing to compare with and is passed over.
                for (const QString &column : written)
                    if (r.read.contains(column)) read.insert(column, r.read.value(column));
                if (!changedSinceRead(db, S("T_预订事务"), S("预订服务号"), no, read).isEmpty()) {
                    result = Outcome::refused(staleRecordText(), 5);
                    return;
                }
            }
            // Must follow the lock: asked earlier, two stations could both find the day free and
            // then both write.
            if (taken()) {
                result = Outcome::refused(conflict, 1);
                return;
            }
            // Stays 0 for a reservation without a room and goes into 排房状态.
            int assigned = 0;
            if (!roomCode.isEmpty() && !roomName.isEmpty()) {
                // The code and the name must belong to the same row, so a typed box with a real
                // code and a wrong name is refused.
                if (scalar(db, S("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = :c AND 房台名称 = :m"),
                           {{S("c"), roomCode}, {S("m"), roomName}})
                        .toInt()
                    == 0) {
                    result = Outcome::refused(S("预订房台名称和代码有误，请核对。"), 2);
                    return;
                }
                // Tells whether the reservation already has a room. The claim below runs only when
                // it has none, as for a new reservation.
                const QString stored = r.isNew ? QString()
                                               : scalar(db, S("SELECT 预订房台代码 FROM T_预订事务 WHERE 预订服务号 = :n"),
                                                        {{S("n"), no}})
                                                     .toString()
                                                     .trimmed();
                if (stored.isEmpty()) {
                    // The room is assigned now: the claim's state guard
                    // decides between two stations.
                    const RoomRule &take = procedureRoomRules().rule(RoomOp::Reserve);
                    QVariantMap claim{{S("c"), roomCode}, {S("s"), code(take.result())}, {S("n"), no}, {S("g"), guest}};
                    const QString guard = take.accepts.sqlCondition(S("房台状态代码"), S("f"), &claim);
                    // The count of changed rows is the answer: 0 means the room's state no longer
                    // allows a reservation. Nothing has been written by then, so returning is
                    // enough and no exception is needed.
                    if (execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = :s, 预订服务号 = :n, 客户姓名 = :g WHERE 房台代码 = :c")
                                        + guard,
                                claim)
                        != 1) {
                        result = Outcome::refused(S("房台名称已经发生改变，请核对!!!。"), 3);
                        return;
                    }
                }
                // The guest name, only while the room still holds this
                // reservation.
                execSql(db, S("UPDATE T_房台库 SET 客户姓名 = :g WHERE 房台代码 = :c AND 预订服务号 = :n"),
                        {{S("g"), guest}, {S("c"), roomCode}, {S("n"), no}});
                assigned = 1;
            }
            // The derived values go in after the editor's, so on an equal name they win.
            QVariantMap values = r.fields;
            values.insert(S("预订房台代码"), roomCode);
            values.insert(S("预订房台名称"), roomName);
            values.insert(S("查询日期"), day);
            values.insert(S("排房状态"), assigned);
            values.insert(S("自动开退台类型"), r.planType == 1 || r.planType == 2 ? r.planType : 0);
            values.insert(S("自动开退台时间"), r.planType == 1 || r.planType == 2 ? QVariant(r.planTime) : QVariant());
            // Columns, marks and assignments grow in one pass over the map, which keeps number and
            // value together. Columns a and b give "a, b" with ":v0, :v1" for the INSERT and "a =
            // :v0, b = :v1" for the UPDATE; :n stays apart for the reservation number.
            QStringList columns, marks, sets;
            QVariantMap params{{S("n"), no}};
            int i = 0;
            // The column names come from reservationColumns() and the four above.
            for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
                columns << it.key();
                marks << S(":v%1").arg(i);
                sets << S("%1 = :v%2").arg(it.key()).arg(i);
                params.insert(S("v%1").arg(i), it.value());
            }
            if (r.isNew)
                execSql(db, S("INSERT INTO T_预订事务 (预订服务号, %1) VALUES (:n, %2)").arg(columns.join(S(", ")), marks.join(S(", "))),
                        params);
            else
                execSql(db, S("UPDATE T_预订事务 SET %1 WHERE 预订服务号 = :n").arg(sets.join(S(", "))), params);
            // Reads the booker from the reservation row, so it has to come after the INSERT or
            // UPDATE; earlier it would copy the old one.
            execSql(db,
                    S("UPDATE T_帐单库 SET 订位人姓名 = (SELECT 订位人姓名 FROM T_预订事务 WHERE 预订服务号 = :n), "
                      "订位人代码 = (SELECT 订位人代码 FROM T_预订事务 WHERE 预订服务号 = :n) WHERE 预订服务号 = :n"),
                    {{S("n"), no}});
        });
    } catch (const DbError &e) {
        // The unique index of open assigned reservations: another station
        // saved this room for this business date first.
        if (taken()) return Outcome::refused(conflict, 1);
        // With no clash to explain it, the error is something else and goes on to the caller.
        throw;
    }
    return result;
}

// Frees the room and marks the reservation cancelled in one transaction. Code 1 means there is no
// open reservation, 2 that the room no longer holds it, and 3 that the reason or the time is
// unfit.
Outcome cancelReservation(const QSqlDatabase &connection, const QString &reserveNo, const QString &reason,
                          const QString &cancelTime, const QString &userName, const QString &userId)
{
    const QSqlDatabase db = connection;
    // A static built once by the lambda, because the rule for the time has to be altered before it
    // goes into the table.
    static const QHash<QString, InputRule> rules = [] {
        InputRule at = InputRule::dateTime(S("取消时间"));
        at.required = true;
        return QHash<QString, InputRule>{{S("取消预订原因"), InputRule::line(S("取消原因"), 100)}, {S("取消预订日期"), at}};
    }();
    // The later UPDATE takes its values from this map, the one that went through checkColumns, and
    // not from the arguments.
    QVariantMap typed{{S("取消预订原因"), reason}, {S("取消预订日期"), cancelTime}};
    if (Outcome bad = checkColumns(db, S("T_预订事务"), typed, rules); !bad.done()) {
        // Replaces the code of the check, so a caller can tell bad input from the refusals 1 and
        // 2.
        bad.code = 3;
        return bad;
    }
    Outcome result;
    QSqlDatabase tx = connection;
    try {
    runInTransaction(tx, [&] {
        result = Outcome::ok();
        const QVariant room = scalar(db,
                                     S("SELECT 预订房台代码 FROM T_预订事务 WHERE 预订服务号 = :n AND 取消预订否 = 0 "
                                       "AND 预订受理否 = 0"),
                                     {{S("n"), reserveNo}});
        // An invalid value means no open reservation matched; one without a room gives an empty
        // code and goes on.
        if (!room.isValid()) {
            result = Outcome::refused(S("预订不存在、已取消或已到位。"), 1);
            return;
        }
        QString roomCode = room.toString().trimmed();
        // A room code that names no room has nothing to free.
        if (!roomCode.isEmpty()
            && scalar(db, S("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = :c"), {{S("c"), roomCode}}).toInt() == 0)
            roomCode.clear();
        const RoomRule &release = procedureRoomRules().rule(RoomOp::CancelReserve);
        // The reservation number is part of the condition, so a room since given to another
        // reservation is left as it is.
        QVariantMap held{{S("c"), roomCode}, {S("n"), reserveNo}, {S("z"), code(release.result())}};
        const QString guard = release.accepts.sqlCondition(S("房台状态代码"), S("h"), &held);
        const int freed = execSql(db,
                                  S("UPDATE T_房台库 SET 房台状态代码 = :z, 预订服务号 = '', 客户姓名 = '' "
                                    "WHERE 房台代码 = :c AND 预订服务号 = :n")
                                      + guard,
                                  held);
        // The count matters only when there is a room to free. Without one the cancel goes ahead,
        // although the UPDATE changed nothing.
        if (!roomCode.isEmpty() && freed != 1) {
            result = Outcome::refused(S("房台已不再保留此预订。"), 2);
            return;
        }
        // Of two stations cancelling it, the second finds it cancelled.
        if (execSql(db,
                    S("UPDATE T_预订事务 SET 取消预订否 = 1, 取消预订日期 = :t, 取消预订原因 = :r WHERE 预订服务号 = :n "
                      "AND 取消预订否 = 0 AND 预订受理否 = 0"),
                    {{S("t"), typed.value(S("取消预订日期"))}, {S("r"), typed.value(S("取消预订原因"))}, {S("n"), reserveNo}})
            != 1)
            throw Refused{Outcome::refused(S("预订不存在、已取消或已到位。"), 1)};
        // Written in the same transaction, so a cancel that is rolled back leaves no log line.
        writeOperationLog(db, userName, userId, S("取消预订"), S("预订服务号：") + reserveNo);
    });
    } catch (const Refused &r) {
        // Only a Refused becomes an outcome here; a database error passes through to the caller.
        return r.outcome;
    }
    return result;
}

Outcome MoveSchedule::call(const QSqlDatabase &db) const
{
    return callNamed(db, S("Harnix_000119"),
                     {{S("@DestineNo"), destineNo}, {S("@RoomID"), roomId}, {S("@UserName"), userName},
                      {S("@UserID"), userId}, {S("@FormerlyRoomID"), formerlyRoomId}});
}

void registerReserveProcedures()
{
    // The 14 characters of @DestineNo match the length of the numbers that nextReserveNo makes.
    ProcRegistry::add({S("Harnix_000119"),
                       {in("@DestineNo", ParamType::Text, 14), in("@RoomID", ParamType::Text, 6),
                        in("@UserName", ParamType::Text, 16), in("@UserID", ParamType::Text, 6),
                        in("@FormerlyRoomID", ParamType::Text, 6)},
                       moveSchedule});
}

} // namespace ktv::procs
