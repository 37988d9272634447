#pragma once
// Room states (房台状态代码 of T_房台库) and the tables that say, for each
// room operation, in which states a board offers it, which states it
// accepts and which it leaves. Each program that changes room states
// declares its own table (shared/RoomRules.h); the procedures have theirs
// (database/procs/Procs.h). Code compares states through these names and
// tables, never as numbers.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>
#include <optional>

namespace ktv {

enum class RoomState : int {
    Free = 0,               // 空房
    Reserved = 1,           // 今日预定房
    LedIn = 2,              // 已带位
    Occupied = 3,           // 已入客
    Member = 4,             // 会员入客
    ChangeRequested = 5,    // 申请装房
    BillRequested = 6,      // 申请买单
    BillPrinting = 7,       // 正在打单
    PaidNotLeft = 8,        // 结帐未走房
    Repair = 9,             // 维修房
};
using TRoomStateCode = RoomState;
inline constexpr int RoomStateCount = 10;

constexpr int code(RoomState s) { return int(s); }
// The state of a stored code; nothing outside the ten codes.
constexpr std::optional<RoomState> roomStateOf(int code)
{
    if (code < 0 || code >= RoomStateCount) return std::nullopt;
    return RoomState(code);
}
// A state read from the database: NULL (and, the schema allows no other,
// anything outside the codes) reads as free.
RoomState roomStateOf(const QVariant &stored);

// A set of room states.
class RoomStates {
public:
    constexpr RoomStates() = default;
    constexpr RoomStates(std::initializer_list<RoomState> states)
    {
        for (RoomState s : states) m_bits |= bit(s);
    }
    static constexpr RoomStates all()
    {
        RoomStates r;
        r.m_bits = (1u << RoomStateCount) - 1;
        return r;
    }
    constexpr bool contains(RoomState s) const { return m_bits & bit(s); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool isAll() const { return m_bits == all().m_bits; }
    constexpr bool operator==(const RoomStates &) const = default;
    constexpr RoomStates operator|(RoomStates o) const { RoomStates r; r.m_bits = m_bits | o.m_bits; return r; }
    QList<RoomState> states() const;    // in code order
    QList<int> codes() const;

    // " AND <column> IN (:<prefix><code>, ...)" with the codes bound in
    // params; "" for every state, a condition nothing meets for none.
    QString sqlCondition(const QString &column, const QString &prefix, QVariantMap *params) const;

private:
    static constexpr unsigned bit(RoomState s) { return 1u << code(s); }
    unsigned m_bits = 0;
};

// The room operations of the tables.
enum class RoomOp {
    SetState,       // the guarded state change (one row per resulting state)
    Open,           // a new party, a new bill
    SecondOpen,     // a new party in a room paid but not left
    Free,           // set free
    Repair,         // put under repair
    GuideIn,        // guests led to the room
    Move,           // the party moves, merges or swaps rooms
    Order,          // items ordered onto the room's open bill
    Work,           // any work on the room's open bill (move, order, supplementary items)
    Resume,         // a bill requested or being printed goes back to occupied
    RequestBill,    // the guests ask for the bill (station message "0x013")
    Void,           // the room's bill voided: the room is freed
    CancelGuide,    // the guiding is cancelled: back to reserved or free
    Reserve,        // a reservation takes the room
    CancelReserve,  // the room's reservation is cancelled
    MoveReserve,    // the room's reservation moves to another room
    TakeReserve,    // a room that a moved reservation may go to
    ViewReserve,    // the room's reservation is shown
};

struct RoomRule {
    RoomOp op;
    RoomStates offered;     // states in which a board offers it
    RoomStates accepts;     // states its guard accepts
    RoomStates leaves;      // states it leaves the room in; empty: unchanged, or the work's own procedure decides
    // The one state the operation sets itself (the first it leaves).
    RoomState result() const;
};

// One program's (or the procedures') table.
class RoomRules {
public:
    RoomRules(std::initializer_list<RoomRule> rules) : m_rules(rules) {}

    const QList<RoomRule> &rows() const { return m_rules; }
    // The first row of the operation; nullptr when the table has none.
    const RoomRule *find(RoomOp op) const;
    // The row of the operation; a table without it is a programming error (throws).
    const RoomRule &rule(RoomOp op) const;
    // False when the table has no row for the operation.
    bool offers(RoomOp op, RoomState s) const;
    bool accepts(RoomOp op, RoomState s) const;
    // The states from which a set-state change to `target` is allowed:
    // those of the set-state row that leaves `target`, none without one.
    RoomStates setStateGuard(RoomState target) const;

private:
    QList<RoomRule> m_rules;
};

// The guarded change of one room: to `to` when its state is one of `from`,
// in one statement, so two stations never both pass. Returns the rows
// changed (1 done, 0 refused or no such room).
int changeRoomState(const QSqlDatabase &db, const QString &roomCode, RoomState to, RoomStates from);

// Set free: from the states of `from`, or from 申请买单 while nothing is due
// on the room (see billRequestedWithNothingDue), in one statement. Rows
// changed.
int freeRoom(const QSqlDatabase &db, const QString &roomCode, RoomStates from);
// The room is in 申请买单 with nothing due: no open bill, or only an
// instant-pay table's open bill with no line and no payment on it (the bill
// every free instant-pay table carries).
bool billRequestedWithNothingDue(const QSqlDatabase &db, const QString &roomCode);

} // namespace ktv
