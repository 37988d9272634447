/*
 * Builds the reception's main window and connects its toolbar buttons, shortcuts and popup menu to
 * the slots that open the other screens. The constructor makes the controls and reads the rights;
 * the room board is made later, when FormCreate hands startStation a factory for it. Station
 * messages come in as lists, and a state change among them reloads the board through the same
 * refresh button the user clicks.
 */
#include "reception/FormMain.h"
#include "platform/Dialogs.h"
#include "reception/DataModule.h"
#include "reception/FormApplyCheckOutAlarm.h"
#include "reception/FormChildRoomListReception.h"
#include "reception/Screens.h"
#include "shared/FormProperties.h"

namespace ktv::reception {
using namespace ktv::shared;

TfrmMain::TfrmMain(QWidget *parent)
    : TfrmMainBase(parent, DMod, QStringLiteral("Travok咨客"), QStringLiteral("Travok酒吧娱乐管理系统 - 咨客管理")),
      m_dm(DMod)
{
    BtnRefresh = addToolButton("BtnRefresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    ToolBar1->addSeparator();
    ToolButton5 = addToolButton("ToolButton5", QStringLiteral("预订事务"), QStyle::SP_FileDialogListView);
    ToolButton10 = addToolButton("ToolButton10", QStringLiteral("走客登记"), QStyle::SP_FileDialogDetailedView);
    BtnRoomStateTotal = addToolButton("BtnRoomStateTotal", QStringLiteral("房态统计"), QStyle::SP_FileDialogInfoView);
    ToolButton8 = addToolButton("ToolButton8", QStringLiteral("汇总报表"), QStyle::SP_FileDialogContentsView);
    ToolBar1->addSeparator();
    ToolButton2 = addToolButton("ToolButton2", QStringLiteral("其它功能"), QStyle::SP_DirHomeIcon);
    ToolButton15 = addToolButton("ToolButton15", QStringLiteral("退出系统"), QStyle::SP_DialogCloseButton);

    // A shortcut works only for an action that belongs to a widget. These actions appear in no
    // menu or toolbar, so addAction puts them on the window itself.
    auto action = [this](const char *name, const QKeySequence &key) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    Action_OpenScheduleMgr = action("Action_OpenScheduleMgr", QKeySequence(Qt::CTRL | Qt::Key_F1));
    Action_RoomStateTotal = action("Action_RoomStateTotal", QKeySequence(Qt::CTRL | Qt::Key_F7));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = PopupMenu1->addAction(QStringLiteral("注销/锁屏(&L)"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    MenuItem1->setShortcutContext(Qt::WindowShortcut);
    // The item is added to the window as well as to the menu, so that Ctrl+Shift+F12 belongs to
    // the window and does not hang on the popup menu alone.
    addAction(MenuItem1);
    PopupMenu1->addSeparator();
    P1 = PopupMenu1->addAction(QStringLiteral("查看房台属性(&P)"));
    P1->setObjectName(QStringLiteral("P1"));
    ToolButton2->setMenu(PopupMenu1);
    ToolButton2->setPopupMode(QToolButton::InstantPopup);

    connect(BtnRefresh, &QToolButton::clicked, this, &TfrmMain::BtnRefreshClick);
    // Button and shortcut share one slot, so both ways of opening the screen run the same code;
    // the room state totals below are wired the same way.
    connect(ToolButton5, &QToolButton::clicked, this, &TfrmMain::Action_OpenScheduleMgrExecute);
    connect(Action_OpenScheduleMgr, &QAction::triggered, this, &TfrmMain::Action_OpenScheduleMgrExecute);
    connect(ToolButton10, &QToolButton::clicked, this, &TfrmMain::ToolButton10Click);
    connect(BtnRoomStateTotal, &QToolButton::clicked, this, &TfrmMain::Action_RoomStateTotalExecute);
    connect(Action_RoomStateTotal, &QAction::triggered, this, &TfrmMain::Action_RoomStateTotalExecute);
    connect(ToolButton8, &QToolButton::clicked, this, &TfrmMain::ToolButton8Click);
    connect(ToolButton15, &QToolButton::clicked, this, &TfrmMain::ToolButton15Click);
    connect(MenuItem1, &QAction::triggered, this, &TfrmMain::MenuItem1Click);
    connect(P1, &QAction::triggered, this, &TfrmMain::P1Click);

    if (m_dm) ReadReceptionRights(*m_dm);
}

std::optional<int> TfrmMain::FormCreate()
{
    // The lambda is a factory: RoomList stays null until startStation calls it with the host
    // widget. The result of startStation goes to the caller unchanged.
    return startStation([this](QWidget *host) {
        RoomList = new TfrmRoomListReception(host, m_dm);
        return RoomList;
    });
}

void TfrmMain::NMUDPDDEDataReceived(const QList<StationMessage> &messages)
{
    bool reload = false;
    for (const StationMessage &m : messages) {
        if (m.code == MsgRoomStateChanged) {
            reload = true;
            // This is called inside the loop and not after it, so an alarm request later in the
            // same list is judged with the state change already taken into account.
            m_alarmRooms.roomsChanged();
        } else if (m.code == MsgRoomChangeAlarm && m_alarmRooms.accepts(m_dm->ADOConnection, m.payload, m.sender)) {
            // One window per room, on top; a repeated request brings it to
            // the front with its new time. The host works on meanwhile.
            TfrmApplyCheckOutAlarm *alarm = nullptr;
            for (TfrmApplyCheckOutAlarm *a : findChildren<TfrmApplyCheckOutAlarm *>(Qt::FindDirectChildrenOnly))
                if (a->isVisible() && a->roomCode() == m.payload) alarm = a;   // a closed one is being freed
            // The new window becomes a direct child of this one, which is what lets the search
            // above find it when the room's next request comes.
            if (!alarm) alarm = new TfrmApplyCheckOutAlarm(this, m_dm->ADOConnection, m.payload);
            alarm->renew();
        }
    }
    // Several reload requests that arrive together make one reload.
    if (reload) BtnRefresh->click();
}

// Also reached through click() when station messages ask for a reload, so it has to cope with a
// board that has not been created yet.
void TfrmMain::BtnRefreshClick()
{
    if (RoomList) RoomList->RefreshRoomList();
}

void TfrmMain::Action_OpenScheduleMgrExecute() { showScheduleScreen(); }

void TfrmMain::ToolButton10Click() { showEscapeScreen(this); }

void TfrmMain::Action_RoomStateTotalExecute() { showRoomStateTotal(this); }

void TfrmMain::ToolButton8Click() { showReportCollect(this); }

void TfrmMain::ToolButton15Click() { close(); }

void TfrmMain::MenuItem1Click() { lockScreen(QStringLiteral("T_咨客员")); }

// The room code is read at the moment of the click. The sheet lives on the stack, so it is gone
// once the modal call returns.
void TfrmMain::P1Click()
{
    TfrmProperties sheet(this, m_dm->CurRoomCode, m_dm);
    dlg::showModal(&sheet);
}

} // namespace ktv::reception
