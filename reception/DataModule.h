#pragma once
// TDMod: the reception program's data module. Opens the connection through
// the agent, logs the host in, holds the host's rights, the current room and
// the datasets of the reception windows, and carries the room operations of
// the host desk: guiding guests in, opening, freeing, repair, moving a
// party or a reservation, and the reservation numbers.
#include "shared/DModCore.h"
#include <optional>

namespace ktv::reception {
using namespace ktv::shared;

class TDMod : public TDModCore {
    Q_OBJECT
public:
    explicit TDMod(QObject *parent = nullptr);
    ~TDMod() override;

    // Start-up: connection (a failure asks for the server and ends with 0),
    // logon (cancel ends with -1), the reservation dataset and the logon
    // record. Returns the exit code when the program must end.
    std::optional<int> DataModuleCreate();

    // ---- reservations and bookers
    // The next reservation number, "S" + today's yyMMdd + the counter plus
    // one; "" (after telling the host) when the counter is used up.
    QString GetNextReserveNo();
    QString GetAutoOrderPlanID(const QString &employeeCode);
    QString GetBookingManList(bool withCode);

    // ---- room operations (refusals tell the host)
    const RoomRules &roomRules() const override;
    // Guides the guests in (0, 1 -> 2) or cancels the guiding (2 -> 1 or 0);
    // returns the current room state afterwards.
    RoomState SetRoomLedIn(const QString &roomCode);
    int SetRoomFree(const QString &roomCode);
    int SetRoomRepair(const QString &roomCode);
    int OpenRoom(const QString &roomCode);
    // Opening from the host desk's board or an instant-pay table's bill
    // view: only a free, reserved or led-in room, and never an instant-pay
    // table with a minimum (the cashier opens those); then OpenRoom.
    int OpenRoomAtDesk(const TRoomInfo &room);
    int SecondOpenRoom(const QString &roomCode);
    bool CheckRoomCanOperate(const QString &roomCode);
    int MoveRoom(const QString &roomName, const QString &roomCode);
    // Moves a reservation from the room that holds it to another room and
    // tells the host of a failure; the procedure's return value (0 done, -1
    // a room changed meanwhile, -2 the reservation is gone or closed, -3 the
    // target holds another one). A host without the reservation right is
    // refused (1).
    int MoveReservation(const QString &reserveNo, const QString &roomCode, const QString &formerRoomCode);

    // The host's rights (read by the main window after logon).
    bool RightOpenRoom = false, RightMoveRoom = false, RightReserve = false, RightChangeBooker = false,
         RightSetRoomFree = false, RightSecondOpen = false;

    // Datasets of the reception windows, by component name.
    Dataset *ADOQuerySchedule, *ADOQueryV_ScheduleRoomList, *ADOQueryAccountUnit, *ADOQueryConsume,
        *ADOQueryMemberInfo, *ADOQueryMemberCard, *ADOQueryMC_PlusMoneyHIS, *ADOQueryMC_ConsumeHIS, *ADOQueryEscape,
        *ADOQueryRoomProperties, *ADOQueryReportCollect;

private:
    void warn(const QString &text);
};

// Fills the data module's six rights from the host's row of T_咨客员 (a
// missing row has none).
void ReadReceptionRights(TDMod &dm);

extern TDMod *DMod;

} // namespace ktv::reception
