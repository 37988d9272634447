#pragma once
// TfrmAccountMagr: the reception's read-only view of a private room's
// current bill: the bill's figures, its placed lines and the room's state,
// the host desk's room operations, the bill's member and the change of the
// bill's booker. TfrmInstandAccountMagr (FormInstandAccountMagr.h) is the
// same view for an instant-pay table.
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include "shared/RoomTypes.h"
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

class QVBoxLayout;

namespace ktv::reception {
using namespace ktv::shared;

class TDMod;

// Which of the window's buttons a room state offers to a host with the
// data module's rights ("带位登记", "开台", "二次开台", "转台/并台",
// "设置空房", "设置维修房", "修改定位人"). A state above 9 offers nothing
// new: `known` is false and only the booker change is off.
struct BillViewButtons {
    bool known = true;
    bool guide = false, open = false, secondOpen = false, move = false, setFree = false, setRepair = false,
         changeBooker = false;
};
BillViewButtons billViewButtons(int state, bool instantPay, const TDMod &dm);

class TfrmAccountMagr : public KDialog {
    Q_OBJECT
public:
    TfrmAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName);

    // ---- toolbar
    QToolButton *BtnRefresh, *ToolBtnGuideRoom, *ToolButton5, *ToolButton8, *ToolButton1, *ToolButton2, *ToolButton4;
    QMenu *PopupMenuState;
    QAction *C1, *W1;
    QLabel *LabelVersion;
    // ---- lines, bill panel, bottom bar
    DBGrid *DBGridOrderedMenu;
    DBEdit *DBTextCount, *DBTextAmount, *DBTextGift;
    QFrame *PanelAccountUnit;
    QPushButton *SpeedButton1, *SpeedButton2;      // 修改定位人, 查看会员资料
    QLineEdit *EditRoomName, *EditRoomState;
    DBEdit *DBTextAccountNo, *DBTextOpenTime;

    // ---- the window's data
    QString AccountNo, RoomCode, RoomName;
    RoomState CurState = RoomState::Free;
    bool isInstantPay() const { return m_instantPay; }

public slots:
    void BtnRefreshClick();
    void ToolBtnGuideRoomClick();
    virtual void ToolButton5Click();
    virtual void ToolButton8Click();
    void ToolButton1Click();
    void C1Click();
    void W1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Action_CloseExecute();

public:
    void reject() override { Action_CloseExecute(); }

protected:
    // For the instant-pay window, which builds the window itself (build()).
    TfrmAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName,
                    bool instantPay);
    // Builds the window with the line area of its kind and runs "刷新".
    void build();
    // The instant-pay window's additions to the refresh and its line area.
    virtual void refreshPayments() {}
    virtual QWidget *lineArea();
    void keyPressEvent(QKeyEvent *e) override;
    void setButtons();
    void showState();
    TDMod *m_dm;

private:
    bool m_instantPay;
};

} // namespace ktv::reception
