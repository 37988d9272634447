#pragma once
// Typed entries of the room procedures: opening rooms, the consumption
// ceiling and the price rule.
#include "platform/Money.h"
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>

namespace ktv::procs {

// usp_OpenRoom, or with `second` usp_SecondOpenRoom (a room whose bill is
// settled, opened again): the room on a new bill. Refused when the room is
// not there or its state does not accept the opening.
struct OpenRoom {
    QString roomId = {};
    QString userName = {};
    QString userId = {};
    qint64 consumerCount = 1;
    bool second = false;
    QString accountNo = {};            // out: the bill the room is open on
    Outcome call(const QSqlDatabase &db);
};

// usp_CreateInstantPayAccountUnit: a new open instant-pay bill for an
// enabled instant-pay table, on the open business day, written into the
// room's 帐单号 (the room's state is left alone). Refused (1) for an
// unknown, disabled or private room.
struct CreateInstantPayAccountUnit {
    QString roomId = {};
    QString userName = {};
    QString userId = {};
    QString accountNo = {};            // out
    Outcome call(const QSqlDatabase &db);
};

// Usp_CheckConsumeIsOutLimit: whether ordering `dishQuantity` of an item on
// a bill passes the room's consumption ceiling. Refused (code 1) when it
// does; `canConsumeMoney` is then what may still be ordered.
struct CheckConsumeIsOutLimit {
    QString accountNo = {};
    QString dishCode = {};
    qint64 dishQuantity = 0;
    Money canConsumeMoney = {};        // out
    Outcome call(const QSqlDatabase &db);
};

// harnix_000118: the T_菜品库 price column that applies to a room now.
struct RoomPriceField {
    QString roomId = {};
    QString execPriceField = {};       // out: 包房单价1-3 or 大厅单价1-3
    Outcome call(const QSqlDatabase &db);
};

} // namespace ktv::procs
