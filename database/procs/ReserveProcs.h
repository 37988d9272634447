#pragma once
// Typed entries of the reservation procedures, and the reservation number.
#include "platform/Outcome.h"
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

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

// A reservation as the editor saves it: the row's edited columns (those of
// reservationColumns()), the room box text ("code | name", or empty for an
// unassigned reservation) and the automatic plan (0 none, 1 open, 2 cancel,
// with its time).
struct ReservationSave {
    QString reserveNo = {};
    bool isNew = false;
    QVariantMap fields = {};
    QString roomBox = {};
    int planType = 0;
    QString planTime = {};
    // An existing reservation: every column the save writes as the editor
    // read it (the room, business date, plan and the changed fields).
    QVariantMap read = {};
};
// The columns of T_预订事务 the editor writes through its fields.
const QStringList &reservationColumns();
// The checks of a reservation's input, before anything is read or written:
// each column by its rule (人数 0 to kMaxGuests, 订金 money from 0, the
// dates real date-times, texts within their column, no NUL), the room box
// "code | name", an enabled booker with the booking right, an existing
// member card. Converts the fields to the values to bind.
Outcome checkReservationInput(const QSqlDatabase &db, ReservationSave &r);
// Saves a reservation (checked by checkReservationInput) in one transaction: the room conflict of its business
// date, the guarded claim of a room assigned for the first time, the room's
// guest name while the room still holds this reservation, the row, and the
// booker of the bills opened from it. Refusals write nothing: 1 the room is
// reserved for that business date (the message names room and date), 2 no
// room has that code and name, 3 the room is no longer free, 4 the reserved
// time is not a date and time, 5 a column it writes no longer holds what
// the editor read (staleRecordText()).
Outcome saveReservation(const QSqlDatabase &db, const ReservationSave &r);
// The business date a reserved time belongs to ("yyyy-MM-dd"); empty when
// the text is not a date and time.
QString reservationDay(const QString &reservedTime);

// Cancels an open reservation in one transaction: its room (state 1 and
// holding this number) goes back to free and the reservation is marked
// cancelled at `cancelTime` with `reason`, logged as "取消预订". A
// reservation naming a room that does not exist has no room to free.
// Refusals write nothing: 1 the reservation is missing, cancelled or
// arrived; 2 its room no longer holds it; 3 the reason (one line of at most
// 100 characters) or the cancel time (a date and time) is refused.
Outcome cancelReservation(const QSqlDatabase &db, const QString &reserveNo, const QString &reason,
                          const QString &cancelTime, const QString &userName, const QString &userId);

} // namespace ktv::procs
