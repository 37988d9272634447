#pragma once
// Values the data-module readers hand to the windows.
#include "database/RoomStates.h"
#include "database/SysOptions.h"
#include <QString>

namespace ktv::shared {

// One room as read from V_RoomStateDisplay.
struct TRoomInfo {
    QString ReserveNo;
    QString RoomName;
    QString RoomCode;
    ktv::RoomState RoomState = ktv::RoomState::Free;
    QString AccountNo;
    QString StateDesc;
    bool IsInstantPay = false;
    QString AreaDesc;
    QString TypeDesc;
    int RoomFee = 0;
    int MinConsume = 0;
    int MinConsumeCollected = 0;
    QString SpecialItemPrefix;
    bool UseMinConsume = false;
};

// Station message codes.
inline const QString MsgRoomStateChanged = QStringLiteral("0x011");
inline const QString MsgOrderPlaced = QStringLiteral("0x012");
inline const QString MsgBillRequested = QStringLiteral("0x013");
inline const QString MsgRoomChangeAlarm = QStringLiteral("0x014");

} // namespace ktv::shared
