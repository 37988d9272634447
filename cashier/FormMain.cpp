#include "cashier/FormMain.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "cashier/DataModule.h"
#include "platform/Dialogs.h"
#include "cashier/FormAccountReport.h"
#include "cashier/FormChildRoomListCashier.h"
#include "shared/FormInput.h"
#include "shared/FormProperties.h"
#include "shared/MainWindowFrame.h"
#include "cashier/FormReport_DaySum.h"
#include "shared/Operators.h"
#include "cashier/Screens.h"
#include "platform/Version.h"
#include <QApplication>
#include <cstdio>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace ktv::cashier {
using namespace ktv::shared;

void ReadCashierRights(TDMod &dm)
{
    bool *const rights[] = {&dm.RightOpenRoom, &dm.RightSecondOpen, &dm.RightMoveRoom, &dm.RightModifyItem,
                            &dm.RightModifyBill, &dm.RightVoidBill, &dm.RightPatchBill, &dm.RightOrder,
                            &dm.RightMember, &dm.RightCardTopUp};
    if (dm.UserID == QLatin1String("System")) {
        for (bool *r : rights) *r = true;
        return;
    }
    static const char *const columns[] = {"启用允许开台", "启用允许二次开台", "启用允许转并台", "启用允许修改明细",
                                          "启用允许修改帐单", "启用允许废单",     "启用允许补单",   "启用允许点单",
                                          "启用允许会员业务", "启用允许会员卡充值"};
    QStringList select;
    for (const char *c : columns) select << QString::fromUtf8(c);
    dm.RunQuery(dm.ADOQuery,
                QStringLiteral("SELECT %1 FROM T_收银员 WHERE 员工代码 = :c").arg(select.join(QLatin1String(", "))),
                {{QStringLiteral("c"), dm.UserID}}, true);
    const bool found = !dm.ADOQuery->isEmpty();
    for (int i = 0; i < 10; ++i) *rights[i] = found && dm.ADOQuery->field(select[i]).asBool();
}

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent, Qt::FramelessWindowHint), m_dm(DMod)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("Travok酒吧娱乐管理系统 - 收银结算管理"));
    setFont(uiFont(10));

    QVBoxLayout *layout = mainColumn(this);
    QWidget *central = centralWidget();

    LabelVersion = versionStrip(central);
    layout->addWidget(LabelVersion);

    // Top bar: caption, toolbar, clock.
    QHBoxLayout *top = nullptr;
    PanelTopBar = topBar(central, &top);
    Label6 = new QLabel(QStringLiteral("Travok收银"), PanelTopBar);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setFont(uiFont(18, true));
    top->addWidget(Label6);
    top->addSpacing(16);
    ToolBar1 = buttonBar(PanelTopBar, QStringLiteral("ToolBar1"));
    top->addWidget(ToolBar1, 1);
    BtnRefresh = addBarButton(ToolBar1, "BtnRefresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    ToolBar1->addSeparator();
    ToolBtnDesk = addBarButton(ToolBar1, "ToolBtnDesk", QStringLiteral("即付款"), QStyle::SP_DialogApplyButton);
    ToolBtn_DaiWei = addBarButton(ToolBar1, "ToolBtn_DaiWei", QStringLiteral("会员业务"), QStyle::SP_DirHomeIcon);
    ToolButton10 = addBarButton(ToolBar1, "ToolButton10", QStringLiteral("房态信息"), QStyle::SP_FileDialogDetailedView);
    ToolButton11 = addBarButton(ToolBar1, "ToolButton11", QStringLiteral("汇总报表"), QStyle::SP_FileDialogContentsView);
    ToolBar1->addSeparator();
    ToolButton15 = addBarButton(ToolBar1, "ToolButton15", QStringLiteral("退出系统"), QStyle::SP_DialogCloseButton);

    const ClockLabels clock = clockPanel(PanelTopBar);
    PanelClock = clock.panel;
    LabelClock = clock.clock;
    LabelDate = clock.date;
    top->addWidget(PanelClock);
    layout->addWidget(PanelTopBar);

    PanelFormMain = new QWidget(central);
    PanelFormMain->setObjectName(QStringLiteral("PanelFormMain"));
    auto *host = new QVBoxLayout(PanelFormMain);
    host->setContentsMargins(0, 0, 0, 0);   // the board fits a 1024-pixel screen
    layout->addWidget(PanelFormMain, 1);

    PanelBottomBar = new QWidget(central);
    PanelBottomBar->setObjectName(QStringLiteral("PanelBottomBar"));
    auto *bottom = new QHBoxLayout(PanelBottomBar);
    bottom->setContentsMargins(8, 2, 8, 2);
    LabelLogonInfo = new QLabel(PanelBottomBar);
    LabelLogonInfo->setObjectName(QStringLiteral("LabelLogonInfo"));
    bottom->addWidget(LabelLogonInfo, 1);
    layout->addWidget(PanelBottomBar);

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
    addAction(MenuItem1);
    P1 = item(PopupMenu_OtherOperate, "P1", QStringLiteral("查看房台属性(&P)"));
    PopupMenu_Report = menu("PopupMenu_Report");
    E2 = item(PopupMenu_Report, "E2", QStringLiteral("生成当前收银包房营业报表(&E)"));
    N6 = item(PopupMenu_Report, "N6", QStringLiteral("生成全部包房营业报表(&A)"));
    T1 = item(PopupMenu_Report, "T1", QStringLiteral("生成大厅散台营业报表(&T)"));
    R1 = item(PopupMenu_Report, "R1", QStringLiteral("转并台日至查询(&R)"));
    C1 = item(PopupMenu_Report, "C1", QStringLiteral("作废帐单查询(&C)"));
    int tag = 1;
    for (QAction *a : {E2, N6, T1, R1, C1}) {
        a->setData(tag++);
        connect(a, &QAction::triggered, this, [this, a] { R1Click(a->data().toInt()); });
    }
    ToolBtn_DaiWei->setMenu(PopupMenu_Member);
    ToolButton10->setMenu(PopupMenu_OtherOperate);
    ToolButton11->setMenu(PopupMenu_Report);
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

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(10000);
    connect(Timer2, &QTimer::timeout, this, &TfrmMain::Timer2Timer);

    // The cashier's rights.
    if (m_dm) ReadCashierRights(*m_dm);
    ToolBtn_DaiWei->setEnabled(m_dm && m_dm->RightMember);
}

TfrmMain::~TfrmMain()
{
    FormClose();
}

std::optional<int> TfrmMain::FormCreate()
{
    LabelVersion->setText(QStringLiteral("Travok酒吧娱乐管理系统") + QLatin1Char(' ') + QStringLiteral("Build 20090609"));

    // The network-message library stays loaded for the window's life.
    m_silvaro = std::make_unique<LibraryHandle>(QStringLiteral("Silvaro"));
    m_init = m_silvaro->resolve<InitFn>("InitializSilvaro");
    m_send = m_silvaro->resolve<SendFn>("SendSysDDEMsg");
    if (!m_init || !m_send) {
        m_init = nullptr;
        m_send = nullptr;
        m_silvaro.reset();
        dlg::showMessage(this,
                         QStringLiteral("加载动态链接库 Silvaro.dll 发生错误。系统将无法开启“网络短信信功能。”\n\n"
                                        "请确认此文件是否存在于本程序执行文件的目录下。\n"
                                        "如果存在，请检查该文件的版本号是否与本程序相同。"),
                         QStringLiteral("Travok娱乐管理"), MsgIcon::Error);
    } else {
        m_init(qApp, m_dm->UserName.toUtf8().constData());
    }
    m_dm->stationMessageSink = [this](const QString &code) { SendSysDDEMsg(code); };

    const QString computer = stationComputerName();
    if (computer.isEmpty()) {
        dlg::showMessage(this, QStringLiteral("获取本机计算机名称失败!"), QStringLiteral("Travok科技"), MsgIcon::Error);
        return 0;
    }
    const int port = stationPort(m_dm->ADOConnection, computer);
    NMUDPDDE = new TStationListener(m_dm->ADOConnection, this);
    connect(NMUDPDDE, &TStationListener::messagesReceived, this, &TfrmMain::NMUDPDDEDataReceived);
    if (port > 0 && port <= 65535) NMUDPDDE->listen(quint16(port));
    else
        fprintf(stderr, "station messages: this computer (%s) is not a registered station; register it with: "
                        "ktvdb station add %s PORT [ADDRESS]\n",
                qPrintable(computer), qPrintable(computer));

    RoomList = new TfrmRoomListCashier(PanelFormMain, m_dm);
    RoomList->TitleStrip->hide();
    RoomList->Panel->setText(QStringLiteral("所有房台"));
    PanelFormMain->layout()->addWidget(RoomList);
    RoomList->show();

    const QDateTime now = Clock::now();
    LabelLogonInfo->setText(QStringLiteral("操作员：") + m_dm->UserName + QStringLiteral("( ") + m_dm->UserID
                            + QStringLiteral(" )      登陆系统时间：") + QLocale().toString(now.date(), QLocale::ShortFormat)
                            + QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss")));
    LabelVersion->setText(LabelVersion->text() + QStringLiteral("  ( 版本号：")
                          + GetFileVersionText(QCoreApplication::applicationFilePath()) + QLatin1Char(')'));

    Timer1Timer();
    Timer1->start();
    Timer2->start();
    return std::nullopt;
}

void TfrmMain::SendSysDDEMsg(const QString &code)
{
    if (!m_send) return;
    m_send(code.toUtf8().constData());
}

void TfrmMain::NMUDPDDEDataReceived(const QList<StationMessage> &messages)
{
    bool reload = false;
    for (const StationMessage &m : messages) {
        if (m.code == MsgRoomStateChanged) reload = true;
        else if (m.code == MsgBillRequested && !m.payload.isEmpty()) m_dm->SetRoomState(m.payload, RoomState::BillRequested);
    }
    // Several reload requests that arrive together make one reload.
    if (reload) BtnRefresh->click();
}

void TfrmMain::Timer1Timer() { showClock({PanelClock, LabelClock, LabelDate}, QStringLiteral(" ")); }

void TfrmMain::Timer2Timer() { Timer2->stop(); }

void TfrmMain::BtnRefreshClick()
{
    if (RoomList) RoomList->RefreshRoomList();
}

void TfrmMain::ToolBtnDeskClick() { showNotYetAvailable(QStringLiteral("即付款")); }

void TfrmMain::ToolBtn_DaiWeiClick() { showNotYetAvailable(QStringLiteral("会员业务")); }

void TfrmMain::ToolButton10Click()
{
    using ShowFn = void (*)();
    const bool called = callLibrary<ShowFn>(QStringLiteral("Dornick"), "ShowFormRoomStateTotal", [](ShowFn f) { f(); });
    if (!called)
        dlg::showMessage(this,
                         QStringLiteral("加载动态链接库 Dornick.dll 发生错误，无法显示房态信息。\n\n"
                                        "请确认此文件是否存在于本程序执行文件的目录下。"),
                         QStringLiteral("Travok娱乐管理"), MsgIcon::Error);
}

void TfrmMain::ToolButton11Click()
{
    TfrmAccountReport report(nullptr);
    dlg::showModal(&report);
}

void TfrmMain::ToolButton15Click() { close(); }

void TfrmMain::N1Click() { showNotYetAvailable(QStringLiteral("新会员发卡")); }
void TfrmMain::M1Click() { showNotYetAvailable(QStringLiteral("会员卡管理")); }
void TfrmMain::S3Click() { showNotYetAvailable(QStringLiteral("会员卡存酒")); }
void TfrmMain::S1Click() { showNotYetAvailable(QStringLiteral("售卡记录查询")); }

void TfrmMain::MenuItem1Click()
{
    // No way out but the logged-on cashier's password, checked as the logon does.
    for (;;) {
        QString typed;
        {
            TfrmInput box(nullptr);
            box.setWindowTitle(QStringLiteral("密码锁定，"));
            box.Label->setText(QStringLiteral("请输入【") + m_dm->UserName + QStringLiteral("】的登录密码："));
            box.UpDown->hide();
            box.BitBtn2->hide();
            box.setMasked(true);
            box.Edit->setEditText(QString());
            if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
                if (QLayoutItem *row = grid->itemAtPosition(5, 0))
                    if (auto *buttons = qobject_cast<QBoxLayout *>(row->layout())) buttons->insertSpacing(0, 20);
            dlg::showModal(&box);
            typed = box.text();
        }
        if (checkOperatorPassword(m_dm->ADOConnection, QStringLiteral("T_收银员"), m_dm->UserID, typed)) return;
    }
}

void TfrmMain::P1Click()
{
    TfrmProperties sheet(this, m_dm->CurRoomCode, m_dm);
    dlg::showModal(&sheet);
}

void TfrmMain::R1Click(int tag)
{
    TfrmReport_DaySum report(this, tag);
    dlg::showModal(&report);
}

void TfrmMain::closeEvent(QCloseEvent *e)
{
    // FormCloseQuery: the window always closes.
    FormClose();
    e->accept();
}

void TfrmMain::FormClose()
{
    if (m_dm) m_dm->stationMessageSink = nullptr;
    m_init = nullptr;
    m_send = nullptr;
    m_silvaro.reset();
}

} // namespace ktv::cashier
