#pragma once
// TfrmMain: the cashier program's main window. Reads the cashier's rights,
// binds the network-message library, listens for station messages on the
// workstation's port, embeds the room board, runs the clock and offers the
// toolbar and menus of the cashier's other windows.
#include "platform/Library.h"
#include "shared/StationMessages.h"
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <optional>

namespace ktv::cashier {
using namespace ktv::shared;

class TDMod;
class TfrmRoomListCashier;

// Fills the data module's ten rights from the cashier's row of T_收银员
// ("System" has them all; a missing row has none).
void ReadCashierRights(TDMod &dm);

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The creation handler; returns the exit code when the program must end.
    std::optional<int> FormCreate();

    // Sends a station message through the network-message library; does
    // nothing when the library is not loaded.
    void SendSysDDEMsg(const QString &code);
    bool stationMessagesLoaded() const { return m_send != nullptr; }

    // Components by name.
    QLabel *LabelVersion;
    QWidget *PanelTopBar;
    QLabel *Label6;
    QToolBar *ToolBar1;
    QToolButton *BtnRefresh, *ToolBtnDesk, *ToolBtn_DaiWei, *ToolButton10, *ToolButton11, *ToolButton15;
    QWidget *PanelClock;
    QLabel *LabelClock, *LabelDate;
    QWidget *PanelFormMain;
    QWidget *PanelBottomBar;
    QLabel *LabelLogonInfo;
    QMenu *PopupMenu_Member, *PopupMenu_OtherOperate, *PopupMenu_Report;
    QAction *N1, *M1, *S3, *S1, *MenuItem1, *P1, *E2, *N6, *T1, *R1, *C1;
    TStationListener *NMUDPDDE = nullptr;
    QTimer *Timer1, *Timer2;
    TfrmRoomListCashier *RoomList = nullptr;

public slots:
    void NMUDPDDEDataReceived(const QList<ktv::shared::StationMessage> &messages);
    void Timer1Timer();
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

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void FormClose();
    TDMod *m_dm;
    std::unique_ptr<LibraryHandle> m_silvaro;
    using InitFn = void (*)(void *, const char *);
    using SendFn = int (*)(const char *);
    InitFn m_init = nullptr;
    SendFn m_send = nullptr;
};

} // namespace ktv::cashier
