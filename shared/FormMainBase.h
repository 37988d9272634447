#pragma once
// TfrmMainBase: what the main windows of the cashier and reception programs
// share: the title strip with the version, the top bar with the program's
// caption, its toolbar and the clock, the panel that hosts the room board,
// the status line with the logged-on operator, the network-message library
// and the listener on the workstation's port, and the screen lock.
#include "platform/Library.h"
#include "shared/StationMessages.h"
#include <QLabel>
#include <QMainWindow>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <optional>

namespace ktv::shared {

class TDModCore;
class TfrmRoomList;

// The live room-state summary of the outside library Dornick; a missing
// library or function is told.
void showRoomStateTotal(QWidget *owner);

class TfrmMainBase : public QMainWindow {
    Q_OBJECT
public:
    ~TfrmMainBase() override;

    // Sends a station message through the network-message library; does
    // nothing when the library is not loaded.
    void SendSysDDEMsg(const QString &code);
    bool stationMessagesLoaded() const { return m_send != nullptr; }

    // Components by name.
    QLabel *LabelVersion;
    QWidget *PanelTopBar;
    QLabel *Label6;             // the program's caption
    QToolBar *ToolBar1;
    QWidget *PanelClock;
    QLabel *LabelClock, *LabelDate;
    QWidget *PanelFormMain;
    QWidget *PanelBottomBar;
    QLabel *LabelLogonInfo;
    TStationListener *NMUDPDDE = nullptr;
    QTimer *Timer1;

public slots:
    void Timer1Timer();
    // What the program does with the station messages of one batch.
    virtual void NMUDPDDEDataReceived(const QList<ktv::shared::StationMessage> &messages) = 0;

protected:
    TfrmMainBase(QWidget *parent, TDModCore *dm, const QString &caption, const QString &windowTitle);
    QToolButton *addToolButton(const char *name, const QString &caption, QStyle::StandardPixmap icon);

    // The creation steps both programs take, in order: the version title,
    // the network-message library (its load error shown once), the computer
    // name ("获取本机计算机名称失败!" and exit code 0 when there is none),
    // the listener on the workstation's port (a computer without a row gets
    // one line on standard error naming the command that registers it), the
    // board `makeBoard` builds placed in PanelFormMain under "所有房台", the
    // logon line, the file version and the clock.
    std::optional<int> startStation(const std::function<TfrmRoomList *(QWidget *host)> &makeBoard);
    // Locks the screen until the logged-on operator's password is typed
    // (taken without its outer blanks, as the logon does); only an enabled row of
    // `operatorTable` unlocks it. Esc and closing the box keep it locked.
    void lockScreen(const QString &operatorTable);
    // Releases the network-message library (the window closes).
    void closeStation();
    void closeEvent(QCloseEvent *e) override;

    TDModCore *m_core;

private:
    std::unique_ptr<LibraryHandle> m_silvaro;
    using InitFn = void (*)(void *, const char *);
    using SendFn = int (*)(const char *);
    InitFn m_init = nullptr;
    SendFn m_send = nullptr;
};

} // namespace ktv::shared
