/*
 * Runs the start screen and each operator's turn: a logon dialog first and, when that returns
 * mrOk, the room grid, both modal and both held on the stack while open. In click mode Image2Click
 * starts a turn; in card mode TimerTimer polls the reader and starts it, while Timer2Timer goes on
 * ticking inside the modal loops and ends it. The two slots share m_cardTurn, m_cardNo and
 * m_cardSerial, and Timer2Timer reaches the open windows through frmLogon and frmRoomList. Each
 * slot stops its own timer on entry and restarts it through a scope guard, so the timer cannot
 * enter it again meanwhile.
 */
#include "lobby/FormMain.h"
#include "lobby/TouchSizes.h"
#include "lobby/FormLogon.h"
#include "lobby/FormRoomList.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Version.h"
#include "shared/cards/CardRoutines.h"
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

namespace ktv::lobby {

namespace {
const QString kTitle = QStringLiteral("Travok娱乐管理");

// The picture the screen shows without Screen.bmp.
QPixmap designPicture()
{
    // The frame is centred: 120 + 400 + 120 = 640 across and 90 + 180 + 90 = 360 down. Image2 does
    // not scale the picture; on a larger screen the form's background, the same colour, continues
    // around it.
    QPixmap pm(640, 360);
    pm.fill(QColor(0x1A, 0x34, 0x73));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 120), 3));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRoundedRect(QRectF(120, 90, 400, 180), 24, 24);
    QFont f = uiFont(28, true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(120, 90, 400, 120), Qt::AlignCenter, QStringLiteral("欢迎光临"));
    f.setPointSize(16);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0xff, 0xe9, 0x8a));
    p.drawText(QRect(120, 190, 400, 60), Qt::AlignCenter, QStringLiteral("触摸屏幕或刷卡开始点单"));
    return pm;
}

QRect screenRect(const QWidget *w)
{
    if (const QScreen *s = w->screen()) return s->geometry();
    if (const QScreen *s = QGuiApplication::primaryScreen()) return s->geometry();
    return QRect(0, 0, 1024, 768);
}
} // namespace

// Fires on the press, not the release. The connected slot runs to its end inside the emit, so for
// Image2 the base handler is reached only after the logon and the grid have closed.
void TouchArea::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) emit clicked();
    QLabel::mousePressEvent(e);
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so a double
// click gives one clicked and then one doubleClicked.
void TouchArea::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) emit doubleClicked();
    QLabel::mouseDoubleClickEvent(e);
}

TfrmMain::TfrmMain(TDMod *dm, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_dm(dm ? dm : DMod)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#TfrmMain { background: rgb(26, 52, 115); }"));
    useTouchSizes(this);
    QFont base = uiFont(9);
    base.setPixelSize(12);
    setFont(base);
    setGeometry(screenRect(this));

    Image2 = new TouchArea(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(designPicture());
    PanelVersion = new QLabel(this);
    PanelVersion->setObjectName(QStringLiteral("PanelVersion"));
    PanelVersion->setFixedHeight(31);
    PanelVersion->setAlignment(Qt::AlignCenter);
    PanelVersion->setStyleSheet(QStringLiteral("background: rgb(11, 29, 74); color: white;"));
    QFont panelFont = uiFont(12, true);
    panelFont.setPixelSize(16);
    PanelVersion->setFont(panelFont);
    PanelVersion->setText(QStringLiteral("Travok酒吧娱乐管理系统 大堂落单终端"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image2, 1);
    layout->addWidget(PanelVersion);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    QFont titleFont;
    titleFont.setFamilies(QStringList{QStringLiteral("华文行楷"), QStringLiteral("STXingkai")} + cjkFontFamilies());
    titleFont.setPixelSize(75);
    titleFont.setBold(true);
    Label2->setFont(titleFont);
    Label1 = new TouchArea(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedSize(193, 81);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setStyleSheet(QStringLiteral("background: transparent;"));

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TfrmMain::TimerTimer);
    connect(Timer2, &QTimer::timeout, this, &TfrmMain::Timer2Timer);
    connect(Image2, &TouchArea::clicked, this, &TfrmMain::Image2Click);
    connect(Label1, &TouchArea::doubleClicked, this, &TfrmMain::Label1DblClick);
    // Must stay last: it moves, fills and starts widgets and timers created above.
    FormCreate();
}

void TfrmMain::FormCreate()
{
    const QString picture = programDir() + QStringLiteral("/Screen.bmp");
    if (QFile::exists(picture)) {
        const QPixmap pm(picture);
        if (!pm.isNull()) Image2->setPixmap(pm);
    }
    // Appends to the text set in the constructor, so a second call would show the version twice.
    PanelVersion->setText(PanelVersion->text() + QStringLiteral(" (版本号:")
                          + GetFileVersionText(QCoreApplication::applicationFilePath()) + QLatin1Char(')'));

    const QRect screen = screenRect(this);
    // Label1 is outside the layout, so it is placed by hand: on a screen 768 high its top is 768 -
    // 81 - 4 = 683. Raised, it takes the presses in that corner, which therefore do not reach
    // Image2 and open no logon.
    Label1->move(0, screen.height() - Label1->height() - 4);
    Label1->raise();

    m_dm->RunQuery(m_dm->ADOQuery, QStringLiteral("SELECT 场收名称 FROM T_经营参数 ORDER BY ID"), true);
    const QString venue = m_dm->ADOQuery->isEmpty() ? QString() : m_dm->ADOQuery->field(QStringLiteral("场收名称")).asTrimmed();
    Label2->setText(venue + QStringLiteral("大堂落单"));
    Label2->adjustSize();
    // Centred after adjustSize, which gives the width for this text: a title 600 wide on a 1024
    // screen starts at (1024 - 602) / 2 = 211.
    Label2->move((screen.width() - (Label2->width() + 2)) / 2, 60);
    Label2->raise();
    setWindowTitle(Label2->text());

    frmLogon = nullptr;
    frmRoomList = nullptr;
    if (m_dm->UseICCardDrv) {
        Timer->start();
        Timer2->start();
    }
}

// Publishes the dialog in frmLogon while it is open so that Timer2Timer can cancel it; that cancel
// comes back here as a result other than mrOk, and no grid follows.
bool TfrmMain::runLogon(TfrmLogon &logon)
{
    frmLogon = &logon;
    logon.move(screenRect(this).center() - logon.rect().center());
    const int result = dlg::showModal(&logon);
    frmLogon = nullptr;
    return result == mrOk;
}

void TfrmMain::runRoomList()
{
    TfrmRoomList grid(this, m_dm);
    frmRoomList = &grid;
    grid.LabelICUser->setText(QStringLiteral("当前点菜人：") + m_dm->UserName + QStringLiteral("( ") + m_dm->UserID
                              + QStringLiteral(" )"));
    dlg::showModal(&grid);
    frmRoomList = nullptr;
}

void TfrmMain::Image2Click()
{
    // In card mode only a card may start a turn, so a touch does nothing.
    if (m_dm->UseICCardDrv) return;
    bool loggedOn = false;
    {
        TfrmLogon logon(this, m_dm);
        loggedOn = runLogon(logon);
    }
    if (loggedOn) runRoomList();
}

void TfrmMain::TimerTimer()
{
    Timer->stop();
    // Whatever happens (a database error included), the poll goes on.
    const auto again = qScopeGuard([this] {
        m_cardTurn = false;
        m_cardNo.clear();
        m_cardSerial = 0;
        Timer->start();
    });
    QString number;
    quint32 serial = 0;
    if (ReadCardNoByType(m_dm->CardType, quint16(m_dm->ICDrvPort), quint32(m_dm->ICDrvBaud), true, number, serial) != 0)
        return;
    // A failed read returned quietly above; a card that belongs to no operator gets a message, and
    // is reported again at a later poll if it still lies on the reader.
    const std::optional<TCardOperator> op = m_dm->FindCardOperator(number, serial);
    if (!op) {
        dlg::showMessage(this, QStringLiteral("此卡无效！请核对。"), kTitle, MsgIcon::Error);
        return;
    }
    // The turn belongs to this card until it leaves the reader.
    m_cardTurn = true;
    m_cardNo = number;
    m_cardSerial = serial;
    bool loggedOn = false;
    {
        TfrmLogon logon(this, m_dm);
        // The card number stands in as the operator code: a clerk with number 000123 gives
        // "(点)000123 | " and the name, the form cutLogonEntry takes apart.
        logon.CBoxUserName->setEditText(logonEntry(op->kind, number, op->name));
        logon.CBoxUserName->setEnabled(false);
        loggedOn = runLogon(logon);
    }
    if (loggedOn) runRoomList();
}

void TfrmMain::Timer2Timer()
{
    Timer2->stop();
    const auto again = qScopeGuard([this] { Timer2->start(); });
    QString number;
    quint32 serial = 0;
    const bool read =
        ReadCardNoByType(m_dm->CardType, quint16(m_dm->ICDrvPort), quint32(m_dm->ICDrvBaud), false, number, serial) == 0;
    // No card, or not the card of the turn: the turn ends, but not while a
    // withdrawal reads the member's and the witness's cards.
    if (frmRoomList && frmRoomList->SwappingCards) return;
    if (!read || (m_cardTurn && (number != m_cardNo || serial != m_cardSerial))) {
        if (frmRoomList) {
            // The windows above the grid go first, because their modal loops run inside the grid's
            // and must end before its own can return. The pointer is tested again afterwards, as a
            // QPointer turns null once its window is destroyed.
            frmRoomList->CloseChildWindows();
            if (frmRoomList) frmRoomList->done(mrCancel);
        }
        if (frmLogon) frmLogon->done(mrCancel);
    }
}

void TfrmMain::Label1DblClick()
{
    Timer->stop();
    close();
}

} // namespace ktv::lobby
