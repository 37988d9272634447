#pragma once
// TDMod: the lobby terminal's data module. Reads the card reader settings
// and opens the connection through the agent; it logs nobody on (the start
// screen does, by click or by staff card). Holds what the shared ordering
// screen and the lobby's windows work through, and the lobby's room checks
// and room opening.
#include "shared/DModCore.h"
#include <optional>

namespace ktv::lobby {
using namespace ktv::shared;

// Who is logged on at the terminal.
enum TOperatorKind { okManager = 0, okOrderClerk = 1 };

// The operator a staff card belongs to.
struct TCardOperator {
    TOperatorKind kind = okOrderClerk;
    QString name;
};

class TDMod : public TDModCore {
    Q_OBJECT
public:
    explicit TDMod(QObject *parent = nullptr);
    ~TDMod() override;

    // Settings and connection. Returns the exit code when the program must
    // end (connection failed or refused: 0; any other start-up error, after
    // its message: 0), nothing to go on.
    std::optional<int> DataModuleCreate();
    void ReadSettings();

    const RoomRules &roomRules() const override;
    // True for a room that is open (reads it as the current room); any
    // other state is told and gives false.
    bool CheckRoomCanOperate(const QString &roomCode);
    // 房台区域代码 of the area with this description; "" when none.
    QString GetRoomAreaCode(const QString &areaDesc);
    // Asks the number of guests and opens the room; a refusal is told.
    // Always 1, also when the operator cancelled the count.
    // The guest-count box goes over `owner` (the room grid), so it has the
    // terminal's touch sizes.
    int OpenRoom(const QString &roomCode, QWidget *owner = nullptr);
    // Brings the bill's figures up to date after an order (skipped while the
    // bill procedures are not there).
    void RunAccountTotal(const QString &accountNo, const QString &roomCode);

    // The operator of a staff card: an enabled senior manager who may grant
    // gifts, else an enabled order clerk of the hall, whose stored card
    // serial is the card's. Nothing for any other card.
    std::optional<TCardOperator> FindCardOperator(const QString &cardNo, quint32 cardSerial);
    // Checks a code and password: a senior manager who may grant gifts
    // first, else an order clerk of the hall. Only on success are UserID,
    // UserName (from the row), OperatorKind and CanOpenRoom set;
    // CanOpenRoom is the clerk's 启用开台 and false for a manager.
    bool LogOn(const QString &code, const QString &password);

    // The operator logged on.
    TOperatorKind OperatorKind = okOrderClerk;
    bool CanOpenRoom = false;

    // etc/Device.config, section LocalRunCfg.
    bool UseICCardDrv = false;
    int CardType = 0;
    int ICDrvPort = 0;
    int ICDrvBaud = 9600;

    // Components by name.
    Dataset *ADOQueryMenu, *ADOQueryConsume, *ADOQueryUser, *ADOQueryMC_MenuLib;
    StoredProc *ADOStoredProcRefreshRoomState, *ADOStoredProcModificationMenu, *ADOStoredProcAccountTotal,
        *ADOStoredProcCommitOrderDish, *ADOStoredProcOrderDish, *ADOStoredProcMC_GetMenuFromLib,
        *ADOStoredProcMC_CancelGetMenu, *ADOStoredProcMC_CommitGetMenu, *ADOStoredProcCancelMenu,
        *ADOStoredProcCheckConsumeIsOutLimit, *ADOStoredProcOpenRoom, *ADOStoredProcRoomPrice;

private:
    Dataset *query(const char *name);
    StoredProc *proc(const char *name, const char *procName);
};

extern TDMod *DMod;

} // namespace ktv::lobby
