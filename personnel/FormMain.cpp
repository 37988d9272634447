/*
 * Builds the main window, keeps its clock running and shows one module at a time. A click on a
 * module button goes through switchModule, which checks the right, deletes the old module and
 * places a newly created one in PanelFormMain. m_current and the checked state of the buttons
 * together record what is open, so code that opens or closes a module must keep both in step. A
 * module that closes itself reports back through moduleClosed; the option window and the outside
 * libraries run without touching the current module.
 */
#include "personnel/FormMain.h"
#include "personnel/DataModule.h"
#include "personnel/FormCheckWork.h"
#include "personnel/FormEmployAudit.h"
#include "personnel/FormEngageMagr.h"
#include "personnel/FormPersonnalAdjust.h"
#include "personnel/FormPersonnelLib.h"
#include "personnel/FormRewardPunish.h"
#include "personnel/frmOptionSet.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "plugins/PluginApi.h"
#include "shared/OutsideLibraries.h"
#include "platform/Version.h"
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QStyle>
#include <QVBoxLayout>

namespace ktv::personnel {

bool callPlugin(QWidget *parent, const std::function<bool()> &call, const QString &library, const QString &what)
{
    return shared::callOutsideLibrary(parent, call, library, what, TDMod::Title());
}

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("人事管理系统"));
    QFont f = uiFont(10);
    // The font families are tried in order, so the CJK fallbacks serve where the first one is not
    // installed.
    f.setFamilies(QStringList{QStringLiteral("宋体")} + cjkFontFamilies());
    setFont(f);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    LabelVersion = new QLabel(central);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    // A plain child widget does not paint its palette's Window colour by itself; without this flag
    // the colour set below would not show. The other coloured panels need it for the same reason.
    LabelVersion->setAutoFillBackground(true);
    LabelVersion->setContentsMargins(8, 2, 8, 2);
    {
        QPalette p = LabelVersion->palette();
        p.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x68));
        p.setColor(QPalette::WindowText, Qt::white);
        LabelVersion->setPalette(p);
    }
    layout->addWidget(LabelVersion);

    PanelTopBar = new QWidget(central);
    PanelTopBar->setObjectName(QStringLiteral("PanelTopBar"));
    PanelTopBar->setAutoFillBackground(true);
    {
        QPalette p = PanelTopBar->palette();
        p.setColor(QPalette::Window, QColor(0xE4, 0xEC, 0xF7));
        PanelTopBar->setPalette(p);
    }
    auto *top = new QHBoxLayout(PanelTopBar);
    top->setContentsMargins(8, 2, 8, 2);
    Label1 = new QLabel(QStringLiteral("Travok人事"), PanelTopBar);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont caption;
    caption.setFamilies(QStringList{QStringLiteral("隶书"), QStringLiteral("LiSu")} + cjkFontFamilies());
    caption.setPixelSize(24);
    caption.setBold(true);
    Label1->setFont(caption);
    top->addWidget(Label1);
    top->addSpacing(16);

    ToolBar1 = new QToolBar(PanelTopBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(32, 32));
    top->addWidget(ToolBar1, 1);
    // Makes a toolbar button; check = true lets it keep its pressed state, which switchModule
    // reads to tell opening from closing.
    auto button = [this](const char *name, const QString &text, QStyle::StandardPixmap icon, bool check) {
        QToolButton *b = makeToolButton(ToolBar1, name, text, check);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(64);
        ToolBar1->addWidget(b);
        return b;
    };
    ToolButton5 = button("ToolButton5", QStringLiteral("应聘档案"), QStyle::SP_FileDialogNewFolder, true);
    ToolButton10 = button("ToolButton10", QStringLiteral("录用审核"), QStyle::SP_DialogApplyButton, true);
    ToolButton1 = button("ToolButton1", QStringLiteral("人事档案"), QStyle::SP_DirHomeIcon, true);
    BtnRoomStateTotal = button("BtnRoomStateTotal", QStringLiteral("人事变动"), QStyle::SP_BrowserReload, true);
    ToolButton2 = button("ToolButton2", QStringLiteral("考核奖惩"), QStyle::SP_DialogYesButton, true);
    BtnRefresh = button("BtnRefresh", QStringLiteral("考勤管理"), QStyle::SP_FileDialogDetailedView, true);
    ToolBar1->addSeparator();
    ToolButton4 = button("ToolButton4", QStringLiteral("营业动态"), QStyle::SP_FileDialogContentsView, false);
    BtnOpenRoom = button("BtnOpenRoom", QStringLiteral("网内短信"), QStyle::SP_MessageBoxInformation, false);
    ToolButton7 = button("ToolButton7", QStringLiteral("系统设置"), QStyle::SP_ComputerIcon, false);
    ToolButton8 = button("ToolButton8", QStringLiteral("退出系统"), QStyle::SP_DialogCloseButton, false);
    // The buttons that exclude one another; switchModule unchecks the others from this list, so a
    // new module button must be added here.
    m_moduleButtons = {ToolButton5, ToolButton10, ToolButton1, BtnRoomStateTotal, ToolButton2, BtnRefresh};

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuLog = PopupMenu1->addAction(QStringLiteral("员工操作日志(&L)"));
    MenuLog->setObjectName(QStringLiteral("N1"));
    MenuRoomState = PopupMenu1->addAction(QStringLiteral("营业信息查询(&Q)"));
    MenuRoomState->setObjectName(QStringLiteral("N2"));
    ToolButton4->setMenu(PopupMenu1);
    // A press opens the menu at once, so this button needs no click handler of its own.
    ToolButton4->setPopupMode(QToolButton::InstantPopup);

    PanelClock = new QWidget(PanelTopBar);
    PanelClock->setObjectName(QStringLiteral("PanelClock"));
    auto *clock = new QVBoxLayout(PanelClock);
    clock->setContentsMargins(0, 0, 0, 0);
    LabelClock = new QLabel(PanelClock);
    LabelClock->setObjectName(QStringLiteral("LabelClock"));
    QFont clockFont(QStringLiteral("Arial"));
    clockFont.setBold(true);
    clockFont.setPixelSize(24);
    LabelClock->setFont(clockFont);
    LabelDate = new QLabel(PanelClock);
    LabelDate->setObjectName(QStringLiteral("LabelDate"));
    for (QLabel *l : {LabelClock, LabelDate}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        clock->addWidget(l);
    }
    top->addWidget(PanelClock);
    layout->addWidget(PanelTopBar);

    PanelFormMain = new QWidget(central);
    PanelFormMain->setObjectName(QStringLiteral("PanelFormMain"));
    PanelFormMain->setAutoFillBackground(true);
    {
        QPalette p = PanelFormMain->palette();
        p.setColor(QPalette::Window, QColor(102, 102, 102));
        PanelFormMain->setPalette(p);
    }
    // switchModule adds each module to this layout, which stretches it over the whole panel.
    auto *host = new QVBoxLayout(PanelFormMain);
    host->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelFormMain, 1);

    auto *bottom = new QWidget(central);
    bottom->setObjectName(QStringLiteral("PanelBottomBar"));
    bottom->setFixedHeight(6);
    bottom->setAutoFillBackground(true);
    {
        QPalette p = bottom->palette();
        p.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x68));
        bottom->setPalette(p);
    }
    layout->addWidget(bottom);

    connect(ToolButton5, &QToolButton::clicked, this, &TfrmMain::ToolButton5Click);
    connect(ToolButton10, &QToolButton::clicked, this, &TfrmMain::ToolButton10Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TfrmMain::ToolButton1Click);
    connect(BtnRoomStateTotal, &QToolButton::clicked, this, &TfrmMain::BtnRoomStateTotalClick);
    connect(ToolButton2, &QToolButton::clicked, this, &TfrmMain::ToolButton2Click);
    connect(BtnRefresh, &QToolButton::clicked, this, &TfrmMain::BtnRefreshClick);
    connect(ToolButton7, &QToolButton::clicked, this, &TfrmMain::ToolButton7Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TfrmMain::ToolButton8Click);
    connect(MenuLog, &QAction::triggered, this, &TfrmMain::MenuLogClick);
    connect(MenuRoomState, &QAction::triggered, this, &TfrmMain::MenuRoomStateClick);

    LabelVersion->setText(QStringLiteral("Travok酒吧娱乐管理系统") + QStringLiteral("Build 20090609")
                          + QStringLiteral("  ( 版本号：") + GetFileVersionText(QCoreApplication::applicationFilePath())
                          + QLatin1Char(')'));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    Timer1->start();
    // The first timeout comes a second after the start, so the labels are filled once by hand.
    Timer1Timer();
}

TfrmMain::~TfrmMain()
{
    // Deleted here while m_current and the buttons still exist: the moduleClosed handler uses
    // them, and the base class would delete child widgets only after the members are gone.
    delete m_current.data();
}

void TfrmMain::Timer1Timer()
{
    // One reading serves both labels, so time and date cannot disagree around midnight. Five past
    // nine in the morning shows as 09:05:00.
    const QDateTime now = Clock::now();
    LabelClock->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    LabelDate->setText(QLocale().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                       + QLocale().toString(now.date(), QStringLiteral("dddd")));
}

// Deletes the open module, if there is one. It leaves the buttons alone; their state is up to the
// caller.
void TfrmMain::closeCurrent()
{
    if (TModuleForm *m = m_current) {
        // Forgotten first, so that currentModule() does not return a module that is being
        // destroyed.
        m_current = nullptr;
        // Cuts the moduleClosed connection, so a signal sent during the delete cannot uncheck a
        // button the caller is about to use.
        m->disconnect(this);
        delete m;
    }
}

// Opens, replaces or closes a module after a button click. Qt has already flipped the checkable
// button when clicked arrives, so isChecked() tells what is wanted: with 应聘档案 open, a click on
// 人事档案 finds it checked and swaps the modules, while a second click on 应聘档案 finds it unchecked and
// only closes.
void TfrmMain::switchModule(QToolButton *button, bool allowed, const std::function<TModuleForm *(QWidget *)> &create)
{
    if (!allowed) {
        // The button goes back to where it was; the module shown stays.
        button->setChecked(m_current && m_current->property("moduleButton").value<QObject *>() == button);
        TDMod::Refuse(this);
        return;
    }
    closeCurrent();
    for (QToolButton *b : m_moduleButtons)
        if (b != button) b->setChecked(false);
    if (!button->isChecked()) return;
    TModuleForm *m = create(this);
    // Remembered on the module, so a refused click can tell whether this button is the one whose
    // module is open.
    m->setProperty("moduleButton", QVariant::fromValue<QObject *>(button));
    // The module is created with the main window as owner, then moved into the panel. The
    // Qt::Widget flag makes it an embedded child instead of a window of its own, and since
    // changing parent or flags hides a widget, show() must come last.
    m->setParent(PanelFormMain);
    m->setWindowFlags(Qt::Widget);
    PanelFormMain->layout()->addWidget(m);
    m_current = m;
    connect(m, &TModuleForm::moduleClosed, this, [this, button, m] {
        if (m_current == m) m_current = nullptr;
        button->setChecked(false);
    });
    m->show();
}

void TfrmMain::ToolButton5Click()
{
    // Open to every operator; TfrmEngageMagr itself checks the rights for new applicants and for
    // assessment.
    switchModule(ToolButton5, true, [](QWidget *o) { return new TfrmEngageMagr(o); });
}

void TfrmMain::ToolButton10Click()
{
    // The right is read at each click, so a change counts the next time the button is pressed.
    switchModule(ToolButton10, DMod->CanAssess, [](QWidget *o) { return new TfrmEmployAudit(o); });
}

void TfrmMain::ToolButton1Click()
{
    switchModule(ToolButton1, true, [](QWidget *o) { return new TfrmPersonnelLib(o); });
}

void TfrmMain::BtnRoomStateTotalClick()
{
    switchModule(BtnRoomStateTotal, DMod->CanChangePost, [](QWidget *o) { return new TfrmPersonnalAdjust(o); });
}

void TfrmMain::ToolButton2Click()
{
    switchModule(ToolButton2, DMod->CanRewardPunish, [](QWidget *o) { return new TfrmRewardPunish(o); });
}

void TfrmMain::BtnRefreshClick()
{
    switchModule(BtnRefresh, true, [](QWidget *o) { return new TfrmCheckWork(o); });
}

void TfrmMain::ToolButton7Click()
{
    TfrmSysOption d(this);
    dlg::showModal(&d);
}

void TfrmMain::ToolButton8Click()
{
    // close() only hides a window that is not set to delete itself, so the module is deleted
    // explicitly first.
    closeCurrent();
    close();
}

void TfrmMain::MenuLogClick()
{
    callPlugin(this, [] { return plugins::showMarvest(); }, QStringLiteral("Marvest"), QStringLiteral("员工操作日志"));
}

void TfrmMain::MenuRoomStateClick()
{
    callPlugin(this, shared::showFormRoomStateTotal, QStringLiteral("Dornick"), QStringLiteral("营业信息"));
}

} // namespace ktv::personnel
