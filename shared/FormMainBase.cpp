/*
 * Builds the frame of a main window and brings its station services up and down. The constructor
 * only lays out widgets and prepares a stopped timer; startStation then loads the message library,
 * opens the listener, places the room board and starts the clock. Outgoing messages run from the
 * data module's sink through SendSysDDEMsg into the library, and incoming batches go from the
 * listener to the derived window's NMUDPDDEDataReceived. closeStation undoes the sink and the
 * library, and may run more than once because both closing and destruction call it.
 */
#include "shared/FormMainBase.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Version.h"
#include "shared/DModCore.h"
#include "shared/FormChildRoomList.h"
#include "shared/FormInput.h"
#include "shared/MainWindowFrame.h"
#include "shared/Operators.h"
#include "shared/OutsideLibraries.h"
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>
#include <cstdio>

namespace ktv::shared {

void showRoomStateTotal(QWidget *owner)
{
    callOutsideLibrary(owner, showFormRoomStateTotal, QStringLiteral("Dornick"), QStringLiteral("房态信息"),
                       QStringLiteral("Travok娱乐管理"));
}

TfrmMainBase::TfrmMainBase(QWidget *parent, TDModCore *dm, const QString &caption, const QString &windowTitle)
    : QMainWindow(parent, Qt::FramelessWindowHint), m_core(dm)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(windowTitle);
    setFont(uiFont(10));

    QVBoxLayout *layout = mainColumn(this);
    QWidget *central = centralWidget();
    LabelVersion = versionStrip(central);
    layout->addWidget(LabelVersion);

    // Top bar: caption, toolbar, clock.
    QHBoxLayout *top = nullptr;
    PanelTopBar = topBar(central, &top);
    Label6 = new QLabel(caption, PanelTopBar);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setFont(uiFont(18, true));
    top->addWidget(Label6);
    top->addSpacing(16);
    ToolBar1 = buttonBar(PanelTopBar, QStringLiteral("ToolBar1"));
    // The stretch gives the toolbar the spare width, which pushes the clock to the right edge.
    top->addWidget(ToolBar1, 1);
    const ClockLabels clock = clockPanel(PanelTopBar);
    PanelClock = clock.panel;
    LabelClock = clock.clock;
    LabelDate = clock.date;
    top->addWidget(PanelClock);
    layout->addWidget(PanelTopBar);

    PanelFormMain = new QWidget(central);
    PanelFormMain->setObjectName(QStringLiteral("PanelFormMain"));
    // startStation adds the board through PanelFormMain->layout(), so this layout has to exist
    // before it runs.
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

    // Not started here: startStation does that once the window has its data.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMainBase::Timer1Timer);
}

// Covers a window destroyed without a close event. The sink holds this window's pointer and must
// not outlive it.
TfrmMainBase::~TfrmMainBase()
{
    closeStation();
}

QToolButton *TfrmMainBase::addToolButton(const char *name, const QString &caption, QStyle::StandardPixmap icon)
{
    return addBarButton(ToolBar1, name, caption, icon);
}

// Returns nothing when the start succeeded, or the exit code the program should end with. The data
// module must be set, because it is used without a test. Failure to load the library or to find a
// port does not stop the start; only a missing computer name does, and then there is no listener,
// board or running clock.
std::optional<int> TfrmMainBase::startStation(const std::function<TfrmRoomList *(QWidget *host)> &makeBoard)
{
    LabelVersion->setText(QStringLiteral("Travok酒吧娱乐管理系统") + QLatin1Char(' ') + QStringLiteral("Build 20090609"));

    // The network-message library stays loaded for the window's life.
    m_silvaro = std::make_unique<LibraryHandle>(QStringLiteral("Silvaro"));
    m_init = m_silvaro->resolve<InitFn>("InitializSilvaro");
    m_send = m_silvaro->resolve<SendFn>("SendSysDDEMsg");
    // Both functions or neither: with one missing, both pointers are cleared before the library is
    // let go. A non-null m_send therefore means the library is loaded, which stationMessagesLoaded
    // reports.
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
        // The UTF-8 buffer is a temporary that ends with this statement, so the pointer to the
        // name is valid only during the call.
        m_init(qApp, m_core->UserName.toUtf8().constData());
    }
    // Set even when the library failed to load; SendSysDDEMsg then drops the message. The lambda
    // captures this window, so closeStation has to clear it.
    m_core->stationMessageSink = [this](const QString &code) { SendSysDDEMsg(code); };

    const QString computer = stationComputerName();
    if (computer.isEmpty()) {
        dlg::showMessage(this, QStringLiteral("获取本机计算机名称失败!"), QStringLiteral("Travok科技"), MsgIcon::Error);
        return 0;
    }
    const int port = stationPort(m_core->ADOConnection, computer);
    // Created whether or not a port is found, so after a successful start NMUDPDDE is not null,
    // though it may not be listening.
    NMUDPDDE = new TStationListener(m_core->ADOConnection, this);
    connect(NMUDPDDE, &TStationListener::messagesReceived, this, &TfrmMainBase::NMUDPDDEDataReceived);
    // The range is tested before the cast, since quint16 would wrap: 70000 would become port 4464.
    if (port > 0 && port <= 65535) NMUDPDDE->listen(quint16(port));
    else
        fprintf(stderr, "station messages: this computer (%s) is not a registered station; register it with: "
                        "ktvdb station add %s PORT [ADDRESS]\n",
                qPrintable(computer), qPrintable(computer));

    // The board is built as a child of the panel and is used at once, so makeBoard must not return
    // null.
    TfrmRoomList *board = makeBoard(PanelFormMain);
    board->TitleStrip->hide();
    board->Panel->setText(QStringLiteral("所有房台"));
    PanelFormMain->layout()->addWidget(board);
    board->show();

    LabelLogonInfo->setText(QStringLiteral("操作员：") + m_core->UserName + QStringLiteral("( ") + m_core->UserID
                            + QStringLiteral(" )      登陆系统时间：") + TDModCore::DateTimeText(Clock::now()));
    // Appends to the title set at the top of this method, so the order of the two steps matters.
    LabelVersion->setText(LabelVersion->text() + QStringLiteral("  ( 版本号：")
                          + GetFileVersionText(QCoreApplication::applicationFilePath()) + QLatin1Char(')'));

    // Shows the time at once; the first tick comes only a second after start().
    Timer1Timer();
    Timer1->start();
    return std::nullopt;
}

void TfrmMainBase::SendSysDDEMsg(const QString &code)
{
    if (!m_send) return;
    m_send(code.toUtf8().constData());
}

void TfrmMainBase::Timer1Timer() { showClock({PanelClock, LabelClock, LabelDate}, QStringLiteral(" ")); }

// Each round opens a new, empty box and tests what it held when it closed. The result of showModal
// is not used, so the way the box is closed makes no difference: the loop ends only when
// checkOperatorPassword accepts the text for the current UserID.
void TfrmMainBase::lockScreen(const QString &operatorTable)
{
    // No way out but the logged-on operator's password, checked as the
    // logon does.
    for (;;) {
        QString typed;
        {
            TfrmInput box(nullptr);
            box.setWindowTitle(QStringLiteral("密码锁定，"));
            box.Label->setText(QStringLiteral("请输入【") + m_core->UserName + QStringLiteral("】的登录密码："));
            box.UpDown->hide();
            box.BitBtn2->hide();
            box.setMasked(true);
            box.Edit->setEditText(QString());
            // With BitBtn2 hidden, this adds 20 pixels before the remaining button. If the box's
            // layout has no button row at row 5, the step is skipped and the lock works the same.
            if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
                if (QLayoutItem *row = grid->itemAtPosition(5, 0))
                    if (auto *buttons = qobject_cast<QBoxLayout *>(row->layout())) buttons->insertSpacing(0, 20);
            dlg::showModal(&box);
            typed = box.text().trimmed();
        }
        if (checkOperatorPassword(m_core->ADOConnection, operatorTable, m_core->UserID, typed)) return;
    }
}

void TfrmMainBase::closeEvent(QCloseEvent *e)
{
    // The window always closes.
    closeStation();
    e->accept();
}

// The sink goes first, so the data module can no longer call into this window. The function
// pointers are cleared before the library is released, because they point into it. Each step can
// be repeated without effect.
void TfrmMainBase::closeStation()
{
    if (m_core) m_core->stationMessageSink = nullptr;
    m_init = nullptr;
    m_send = nullptr;
    m_silvaro.reset();
}

} // namespace ktv::shared
