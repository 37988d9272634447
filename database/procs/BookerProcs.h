#pragma once
// The change of a bill's booker at the reception.
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>

namespace ktv::procs {

struct BookerChange {
    QString roomCode = {};
    QString accountNo = {};
    QString bookerName = {};
    QString bookerCode = {};
    QString userName = {};
    QString userId = {};
};

// Gives an occupied room's open bill a new booker, in one transaction with
// the bill and then the room locked: a bill that had no booker gets the new
// booker's automatic order plan (usp_ExecReservAutoOrder, its outcome not
// read); a room without a reservation number gets an arrived, assigned
// reservation of today named after the booker, linked from the room; the
// bill takes the booker and the room's reservation number, the
// reservation(s) of that number take the booker, and "更改订位人" is
// logged. Refusals write nothing: 1 the room is not occupied (state 3 or
// 4), 2 the bill is no longer the room's open bill, 3 no reservation
// number is left.
Outcome changeBooker(const QSqlDatabase &db, const BookerChange &change);

} // namespace ktv::procs
