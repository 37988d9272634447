/*
 * Builds the cashier's main window and opens the other cashier windows from its toolbar, menus and
 * shortcut. The constructor creates the buttons and menus and reads the rights; FormCreate must
 * follow, since it starts the station and creates the room board. Station messages come in as
 * batches and end in a state change in the database, a refresh of the board, or both. The click
 * handlers mostly create a dialog on the stack and run it modally, so it is gone when the handler
 * returns.
 */
#include "cashier/FormMain.h"
#include "cashier/DataModule.h"
#include "platform/Dialogs.h"
#include "cashier/FormAccountReport.h"
#include "cashier/FormChildRoomListCashier.h"
#include "cashier/FormInstantPay.h"
#include "cashier/FormMemCardMgr.h"
#include "cashier/FormMemberCardSellDetail.h"
#include "cashier/FormMemberInfo.h"
#include "cashier/FormPosMenuToLib.h"
#include "shared/FormFindMember.h"
#include "shared/FormProperties.h"
#include "shared/MainWindowFrame.h"
#include "cashier/FormReport_DaySum.h"
#include "shared/Operators.h"
#include "shared/cards/FormInsertICCardWait.h"
#include "cashier/Screens.h"

namespace ktv::cashier {
using namespace ktv::shared;

void ReadCashierRights(TDMod &dm)
{
    // One table of column names and flag addresses serves both paths below, so a right added here
    // is granted to System and read for other users alike. The addresses point into dm, which is
    // where the results land.
    const std::initializer_list<OperatorRight> rights = {
        {"启用允许开台", &dm.RightOpenRoom},         {"启用允许二次开台", &dm.RightSecondOpen},
        {"启用允许转并台", &dm.RightMoveRoom},       {"启用允许修改明细", &dm.RightModifyItem},
        {"启用允许修改帐单", &dm.RightModifyBill},   {"启用允许废单", &dm.RightVoidBill},
        {"启用允许补单", &dm.RightPatchBill},         {"启用允许点单", &dm.RightOrder},
        {"启用允许会员业务", &dm.RightMember},       {"启用允许会员卡充值", &dm.RightCardTopUp}};
    // The comparison is case-sensitive: "system" would be looked up in the table like another
    // user.
    if (dm.UserID == QLatin1String("System")) {
        for (const OperatorRight &r : rights) *r.flag = true;
        return;
    }
    readOperatorRights(dm.ADOConnection, QStringLiteral("T_收银员"), dm.UserID, rights);
}

TfrmMain::TfrmMain(QWidget *parent)
    : TfrmMainBase(parent, DMod, QStringLiteral("Travok收银"), QStringLiteral("Travok酒吧娱乐管理系统 - 收银结算管理")),
      m_dm(DMod)
{
    BtnRefresh = addToolButton("BtnRefresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    ToolBar1->addSeparator();
    ToolBtnDesk = addToolButton("ToolBtnDesk", QStringLiteral("即付款"), QStyle::SP_DialogApplyButton);
    ToolBtn_DaiWei = addToolButton("ToolBtn_DaiWei", QStringLiteral("会员业务"), QStyle::SP_DirHomeIcon);
    ToolButton10 = addToolButton("ToolButton10", QStringLiteral("房态信息"), QStyle::SP_FileDialogDetailedView);
    ToolButton11 = addToolButton("ToolButton11", QStringLiteral("汇总报表"), QStyle::SP_FileDialogContentsView);
    ToolBar1->addSeparator();
    ToolButton15 = addToolButton("ToolButton15", QStringLiteral("退出系统"), QStyle::SP_DialogCloseButton);

    // Menus, reached through the arrows beside the toolbar buttons.
    auto menu = [this](const char *name) {
        auto *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [this](QMenu *m, const char *name, const QString &caption) {
        QAction *a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    PopupMenu_Member = menu("PopupMenu_Member");
    N1 = item(PopupMenu_Member, "N1", QStringLiteral("新会员发卡(&N)"));
    M1 = item(PopupMenu_Member, "M1", QStringLiteral("会员卡管理(&M)"));
    S3 = item(PopupMenu_Member, "S3", QStringLiteral("会员卡存酒(&S)"));
    S1 = item(PopupMenu_Member, "S1", QStringLiteral("售卡记录查询(&S)"));
    PopupMenu_OtherOperate = menu("PopupMenu_OtherOperate");
    MenuItem1 = item(PopupMenu_OtherOperate, "MenuItem1", QStringLiteral("注销/锁屏(&L)"));
    MenuItem1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    MenuItem1->setShortcutContext(Qt::WindowShortcut);
    // The action sits in a popup menu that is normally closed. Adding it to the window as well is
    // what lets its window shortcut fire at such times.
    addAction(MenuItem1);
    P1 = item(PopupMenu_OtherOperate, "P1", QStringLiteral("查看房台属性(&P)"));
    PopupMenu_Report = menu("PopupMenu_Report");
    E2 = item(PopupMenu_Report, "E2", QStringLiteral("生成当前收银包房营业报表(&E)"));
    N6 = item(PopupMenu_Report, "N6", QStringLiteral("生成全部包房营业报表(&A)"));
    T1 = item(PopupMenu_Report, "T1", QStringLiteral("生成大厅散台营业报表(&T)"));
    R1 = item(PopupMenu_Report, "R1", QStringLiteral("转并台日至查询(&R)"));
    C1 = item(PopupMenu_Report, "C1", QStringLiteral("作废帐单查询(&C)"));
    // The position in this list becomes the report tag: E2 is 1, N6 is 2, T1 is 3, R1 is 4 and C1
    // is 5. R1Click hands that number to the report window, so reordering the list changes which
    // report an entry opens.
    int tag = 1;
    for (QAction *a : {E2, N6, T1, R1, C1}) {
        a->setData(tag++);
        connect(a, &QAction::triggered, this, [this, a] { R1Click(a->data().toInt()); });
    }
    ToolBtn_DaiWei->setMenu(PopupMenu_Member);
    ToolButton10->setMenu(PopupMenu_OtherOperate);
    ToolButton11->setMenu(PopupMenu_Report);
    // In this mode a click on the button itself still emits clicked, and only the arrow opens the
    // menu.
    for (QToolButton *b : {ToolBtn_DaiWei, ToolButton10, ToolButton11}) b->setPopupMode(QToolButton::MenuButtonPopup);

    connect(BtnRefresh, &QToolButton::clicked, this, &TfrmMain::BtnRefreshClick);
    connect(ToolBtnDesk, &QToolButton::clicked, this, &TfrmMain::ToolBtnDeskClick);
    connect(ToolBtn_DaiWei, &QToolButton::clicked, this, &TfrmMain::ToolBtn_DaiWeiClick);
    connect(ToolButton10, &QToolButton::clicked, this, &TfrmMain::ToolButton10Click);
    connect(ToolButton11, &QToolButton::clicked, this, &TfrmMain::ToolButton11Click);
    connect(ToolButton15, &QToolButton::clicked, this, &TfrmMain::ToolButton15Click);
    connect(N1, &QAction::triggered, this, &TfrmMain::N1Click);
    connect(M1, &QAction::triggered, this, &TfrmMain::M1Click);
    connect(S3, &QAction::triggered, this, &TfrmMain::S3Click);
    connect(S1, &QAction::triggered, this, &TfrmMain::S1Click);
    connect(MenuItem1, &QAction::triggered, this, &TfrmMain::MenuItem1Click);
    connect(P1, &QAction::triggered, this, &TfrmMain::P1Click);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(10000);
    connect(Timer2, &QTimer::timeout, this, &TfrmMain::Timer2Timer);

    // The cashier's rights.
    if (m_dm) ReadCashierRights(*m_dm);
    // Without a data module no rights were read, so the button stays off. A disabled button does
    // not open its arrow menu either.
    ToolBtn_DaiWei->setEnabled(m_dm && m_dm->RightMember);
}

std::optional<int> TfrmMain::FormCreate()
{
    // The station start-up calls back with the widget that is to hold the board. RoomList stays
    // null until then, which is why BtnRefreshClick tests it.
    const std::optional<int> rc = startStation([this](QWidget *host) {
        RoomList = new TfrmRoomListCashier(host, m_dm);
        return RoomList;
    });
    // A value in rc is the exit code for the caller, so the timer starts only when the program is
    // to go on.
    if (!rc) Timer2->start();
    return rc;
}

// Works through the whole batch before refreshing, so the board is read after the bill requests
// have changed their rooms. Three room-state messages and one bill request give one state change
// and one refresh; a batch with only bill requests changes states but triggers no refresh here.
void TfrmMain::NMUDPDDEDataReceived(const QList<StationMessage> &messages)
{
    bool reload = false;
    for (const StationMessage &m : messages) {
        if (m.code == MsgRoomStateChanged) reload = true;
        else if (m.code == MsgBillRequested && !m.payload.isEmpty()) {
            // The rule supplies both the state to set and the states it accepts as a starting
            // point; the payload names the room. An empty payload is passed over.
            const RoomRule &request = m_dm->roomRules().rule(RoomOp::RequestBill);
            changeRoomState(m_dm->ADOConnection, m.payload, request.result(), request.accepts);
        }
    }
    // Several reload requests that arrive together make one reload.
    if (reload) BtnRefresh->click();
}

void TfrmMain::Timer2Timer() { Timer2->stop(); }

void TfrmMain::BtnRefreshClick()
{
    if (RoomList) RoomList->RefreshRoomList();
}

void TfrmMain::ToolBtnDeskClick()
{
    TfrmInstantPay desk(this);
    desk.setWindowState(Qt::WindowMaximized);
    dlg::showModal(&desk);
}

void TfrmMain::ToolBtn_DaiWeiClick()
{
    TfrmMemCardMgr manager(this);
    manager.setWindowState(Qt::WindowMaximized);
    dlg::showModal(&manager);
}

void TfrmMain::ToolButton10Click() { showRoomStateTotal(this); }

void TfrmMain::ToolButton11Click()
{
    TfrmAccountReport report(nullptr);
    dlg::showModal(&report);
}

void TfrmMain::ToolButton15Click() { close(); }

void TfrmMain::N1Click()
{
    // No card number is passed here, unlike in M1Click, where the editor opens on the card picked
    // in the search.
    TfrmMemberInfo member(this);
    dlg::showModal(&member);
}

void TfrmMain::M1Click()
{
    TfrmFindMember find(nullptr, m_dm->ADOQueryMemberInfo, m_dm->ADOQueryMemberCard, 1);
    // The callback has to be set before showModal, because the search runs inside that call. The
    // editor it opens is a second modal window on top of the search.
    find.OpenMember = [](const QString &cardNo) {
        TfrmMemberInfo member(nullptr, cardNo);
        dlg::showModal(&member);
    };
    dlg::showModal(&find);
}

void TfrmMain::S3Click()
{
    TfrmInsertICWait card(this, ickMember);
    // Leaving the card prompt in another way than mrOk ends the action before a deposit window
    // exists. The card object outlives its window, so CardNo can still be read below.
    if (dlg::showModal(&card) != mrOk) return;
    TfrmPosMenuToLib deposit(this, card.CardNo);
    dlg::showModal(&deposit);
}
void TfrmMain::S1Click()
{
    TfrmMemeberCardSellDetail sales(this);
    dlg::showModal(&sales);
}

// The table named here is the one ReadCashierRights reads the operator from.
void TfrmMain::MenuItem1Click() { lockScreen(QStringLiteral("T_收银员")); }

void TfrmMain::P1Click()
{
    // The room code is taken at the moment of the click, so the sheet shows the room that is
    // current then.
    TfrmProperties sheet(this, m_dm->CurRoomCode, m_dm);
    dlg::showModal(&sheet);
}

void TfrmMain::R1Click(int tag)
{
    TfrmReport_DaySum report(this, tag);
    dlg::showModal(&report);
}

} // namespace ktv::cashier
