#pragma once
// Values the data-module readers hand to the windows.
#include "database/RoomStates.h"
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

// The system options of the one row of T_经营参数.
struct TSysOptInfo {
    bool SysOpt_GatheringLimit = false;
    int SysOpt_CatheringLimitMoney = 0;
    bool SysOpt_MemberCardOnlyRoomConsu = false;
    bool SysOpt_PrintInstantPayedUnit = false;
    bool SysOpt_CanSecondOpenRoom = false;
    bool SysOpt_CanCancelOrderList = false;
    bool SysOpt_BalanceLargessExecIC = false;
    bool SysOpt_CanModfOrderList = false;
    int SysOpt_RoomConsumeExecPriceID = 0;
    int SysOpt_InstantPayConsumeExecPr = 0;
    int SysOpt_LowAgioLimit = 0;
    bool SysOpt_BalanceMenuBackExecIC = false;
    bool SysOpt_CustEditExeclPopeomIC = false;
    int SysOpt_InstantPayFlowMode = 0;
    bool SysOpt_InstantClearRoomAfterPr = false;
    bool SysOpt_InstantBalanceMenuBackP = false;
    bool SysOpt_InstantRoomSpecifyBa = false;
    bool SysOpt_InstantPayedMoneyLimit = false;
};

// Station message codes.
inline const QString MsgRoomStateChanged = QStringLiteral("0x011");
inline const QString MsgOrderPlaced = QStringLiteral("0x012");
inline const QString MsgBillRequested = QStringLiteral("0x013");
inline const QString MsgRoomChangeAlarm = QStringLiteral("0x014");

} // namespace ktv::shared
