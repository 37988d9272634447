#pragma once
// TDMod: the cashier program's data module. Reads the local settings,
// opens the connection through the agent, logs the cashier in, and holds
// the shared datasets and procedures every cashier window works through.
#include "shared/DModCore.h"
#include <optional>

namespace ktv::cashier {
using namespace ktv::shared;

class TDMod : public TDModCore {
    Q_OBJECT
public:
    explicit TDMod(QObject *parent = nullptr);
    ~TDMod() override;

    // Start-up steps 3 to 10. Returns the exit code when the program must
    // end (connection failed: 0; logon cancelled: -1), nothing to go on.
    std::optional<int> DataModuleCreate();
    void ReadSettings();

    // ---- room operations (refusals tell the operator and return 0)
    const RoomRules &roomRules() const override;
    int CheckRoomCanOperate(bool items, const QString &roomCode);
    // `*opened` (when given) says whether the room was opened here.
    int OpenRoom(const QString &roomCode, bool *opened = nullptr);
    int SecondOpenRoom(const QString &roomCode);
    int SetRoomFree(const QString &roomCode);
    int SetRoomRepair(const QString &roomCode);
    virtual int MoveRoom(const QString &roomName, const QString &roomCode);
    virtual int MoveRoom(const QString &roomName, const QString &roomCode, const QString &, const QString &, int);
    int OrderDish(const QString &accountNo, const QString &roomCode, bool instantPay, const QString &roomName);
    int PatchBill(const QString &accountNo, const QString &roomName, const QString &roomCode);

    // ---- dataset events
    void DataSourcePayTypeDataChange(Dataset &ds, const QString &field);

    // Cashier rights (read by the main window after logon).
    bool RightOpenRoom = false, RightSecondOpen = false, RightMoveRoom = false, RightModifyItem = false,
         RightModifyBill = false, RightVoidBill = false, RightPatchBill = false, RightOrder = false,
         RightMember = false, RightCardTopUp = false;

    QString LocalMacAddr;
    QString SQLServerName;

    // Local settings, named after their keys.
    bool UseCancelMenu = false;
    bool UseTimerRefresh = false;
    int TimerRefreshInterval = 60000;
    bool UseViewPlace = false;
    QString ViewPlace;
    int InstantRoomOrderMode = 0;
    bool UseICCardDrv = false;
    int CardType = 0;
    int ICDrvPort = 0;
    int ICDrvBaud = 9600;
    bool UseSCCardDrv = false;
    int SCDrvPort = 0;

    // Shared datasets and procedures, by component name.
    Dataset *ADOQueryMenuType, *ADOQueryMenu, *ADOQueryConsume, *ADOQueryAccountUnit, *ADOQueryPayType,
        *ADOQueryMemberInfo, *ADOQueryMemberCard, *ADOQueryMC_PlusMoneyHIS, *ADOQueryMC_ConsumeHIS,
        *ADOQueryMC_SellDetail, *ADOQueryMC_MenuLib, *ADOQueryMC_PosGetMenuHIS, *ADOQueryCancelOrderMenu,
        *ADOQueryRoomProperties, *ADOQueryV_InstandPayConsume, *ADOQueryPrintConsumeDetail,
        *ADOQueryPrintConsume_LargessDetail, *ADOQueryPrintConsume_CancelDetail, *ADOQueryRoomDayReport,
        *ADOQueryTotalConsume;
    StoredProc *ADOStoredProcOpenRoom, *ADOStoredProcSecondOpenRoom, *ADOStoredProcCheckConsumeIsOutLimit,
        *ADOStoredProcAccountTotal, *ADOStoredProcOrderDish, *ADOStoredProcCommitOrderDish,
        *ADOStoredProcCommitAccountUnit, *ADOStoredProcModificationMenu, *ADOStoredProcCancelMenu,
        *ADOStoredProcMenuSendBack, *ADOStoredProcRoomPrice, *ADOStoredProc1MaxBackMenu,
        *ADOStoredProcMemberCardSellDetail, *ADOStoredProcMCPlusMoney, *ADOStoredProcMC_GetMenuFromLib,
        *ADOStoredProcMC_CancelGetMenu, *ADOStoredProcMC_CommitGetMenu,
        *ADOStoredProcCreateInstantPayAccountUnit, *ADOStoredProcGetInstantPayMoney;

private:
    Dataset *query(const char *name);
    StoredProc *proc(const char *name, const char *procName);
};

extern TDMod *DMod;

} // namespace ktv::cashier
