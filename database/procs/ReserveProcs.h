#pragma once
// Typed entries of the reservation procedures, and the reservation number.
#include "platform/Outcome.h"
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace ktv::procs {

// Harnix_000119: moves an open reservation from the room that holds it to
// another enabled room that is free or paid but not left. Return values: -1
// the former room no longer holds it (state 1 with its number) or the
// target is not enabled in 0 or 8; -2 the reservation is missing, cancelled
// or arrived; -3 the target holds another open reservation of that day.
struct MoveSchedule {
    QString destineNo = {};
    QString roomId = {};
    QString userName = {};
    QString userId = {};
    QString formerlyRoomId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// The next reservation number, "S" + the day as yyMMdd + the 7-digit
// counter plus one, drawn and stored in one statement (T_最大预订服务号).
// "" when the counter has reached 9999999: it never takes an eighth digit.
QString nextReserveNo(const QSqlDatabase &db, const QDate &day);

} // namespace ktv::procs
