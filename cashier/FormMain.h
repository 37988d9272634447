#pragma once
// TfrmMain: the cashier program's main window (on the main window the
// cashier and reception share). Reads the cashier's rights, embeds the
// cashier's room board and offers the toolbar and menus of the cashier's
// other windows.
#include "shared/FormMainBase.h"
#include <QMenu>

namespace ktv::cashier {
using namespace ktv::shared;

class TDMod;
class TfrmRoomListCashier;

// Fills the data module's ten rights from the cashier's row of T_收银员
// ("System" has them all; a missing row has none).
void ReadCashierRights(TDMod &dm);

class TfrmMain : public TfrmMainBase {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    // The creation handler; returns the exit code when the program must end.
    std::optional<int> FormCreate();

    // Components by name.
    QToolButton *BtnRefresh, *ToolBtnDesk, *ToolBtn_DaiWei, *ToolButton10, *ToolButton11, *ToolButton15;
    QMenu *PopupMenu_Member, *PopupMenu_OtherOperate, *PopupMenu_Report;
    QAction *N1, *M1, *S3, *S1, *MenuItem1, *P1, *E2, *N6, *T1, *R1, *C1;
    QTimer *Timer2;
    TfrmRoomListCashier *RoomList = nullptr;

public slots:
    void NMUDPDDEDataReceived(const QList<ktv::shared::StationMessage> &messages) override;
    void Timer2Timer();
    void BtnRefreshClick();
    void ToolBtnDeskClick();
    void ToolBtn_DaiWeiClick();
    void ToolButton10Click();
    void ToolButton11Click();
    void ToolButton15Click();
    void N1Click();
    void M1Click();
    void S3Click();
    void S1Click();
    void MenuItem1Click();
    void P1Click();
    void R1Click(int tag);

private:
    TDMod *m_dm;
};

} // namespace ktv::cashier
