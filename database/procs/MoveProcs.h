#pragma once
// Typed entries of the room-move procedures: moving a party to a free room,
// merging its bill into another occupied room's, and swapping two occupied
// rooms. Each is one transaction: the bills are locked first, then the
// rooms, and every room is written by a statement that checks what it
// expects, so a room changed by another station meanwhile refuses the whole
// operation and nothing is written.
#include "database/RoomStates.h"
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>

namespace ktv::procs {

// The three ways, as the move dialog numbers them.
enum class MoveWay { Move = 0, Unite = 1, Exchange = 2 };

// Refusals the three procedures share (other codes: bad parameters).
constexpr int kMoveSourceChanged = 1;    // the source is no longer an occupied room on an open bill
constexpr int kMoveDestRefused = 2;      // the destination does not meet the way's rule

// The states a destination must be in: free for a move, occupied for a
// merge or a swap. Besides, a destination is enabled, of the source's kind
// (启用即付款结算) and not the source itself.
RoomStates moveDestinationStates(MoveWay way);

// usp_MoveRoom: the source's bill with all its lines goes to a free room,
// which takes the source's state, bill, reservation, guest name and
// minimum-charge flag (2 when the source had collected its minimum and the
// destination's is higher); the bill takes the destination's fees. The
// source is left requesting a change (5) with nothing on it.
struct MoveRoom {
    QString sourceRoomId = {};
    QString destRoomId = {};
    QString userName = {};
    QString userId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// usp_UniteRoom: the destination bill owes what the two bills owed. The
// source bill's placed lines move over no longer counting toward a minimum,
// bearing service or taking a discount there, and the rest of what it owed
// (its amount due less its items: fees, service, the shortfall of its
// minimum, discount and tax) becomes one placed line "并台转入" + the source
// room's name, likewise outside the destination's minimum, service and
// discount; its payment lines move over; the source bill is closed as void with 备注 "并台→" and
// the destination bill; the source room is left requesting a change (5).
struct UniteRoom {
    QString sourceRoomId = {};
    QString destRoomId = {};
    QString userName = {};
    QString userId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// Harnix_000110: two occupied rooms exchange their bills, reservations,
// guest names and minimum-charge flags; each keeps its state, each bill its
// fee settings.
struct ExchRoom {
    QString sourceRoomId = {};
    QString targetRoomId = {};
    QString userName = {};
    QString userId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// The procedure of a way, called with the dialog's parameters.
Outcome runMoveWay(const QSqlDatabase &db, MoveWay way, const QString &sourceRoomId, const QString &destRoomId,
                   const QString &userName, const QString &userId);

} // namespace ktv::procs
