/*
 * Runs the main window as a guarded menu: a mouse click or Enter on an icon ends in ListViewClick,
 * which takes the selected row, tests the right named by that row's caption and hands the row to
 * OpenItem. The row number is what ties the captions, the pictures and the cases of OpenItem
 * together, so their order must agree. Separately, window activation and a ten-second timer drive
 * the figures at the foot, with RefreshCounter deciding which ticks read the database. The data
 * module DMod must be ready before the window is built, because the constructor ends with a query
 * for the venue name.
 */
#include "analysis/FormMain.h"
#include "analysis/DataModule.h"
#include "analysis/FormCalletMgr.h"
#include "analysis/FormDBTools.h"
#include "analysis/FormQueryAccountUnit.h"
#include "analysis/FormQueryBusinessSum.h"
#include "analysis/FormQueryCancelMenu.h"
#include "analysis/FormQueryConsume.h"
#include "analysis/FormQueryEmpOrder.h"
#include "analysis/FormQueryLargessAgio.h"
#include "analysis/FormQueryMakeMenu.h"
#include "analysis/FormQueryMemConsume.h"
#include "analysis/FormQueryPatch.h"
#include "analysis/FormQueryQD_GZ.h"
#include "analysis/FormQuerySchedRoom.h"
#include "analysis/FormQuerySendBackMenu.h"
#include "analysis/FormQueryTaking.h"
#include "analysis/FormQueryUnitMoveRoom.h"
#include "analysis/FormRoomStateNow.h"
#include "analysis/FormUpMoney.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Version.h"
#include "plugins/PluginApi.h"
#include "shared/FormMainBase.h"
#include "shared/OutsideLibraries.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

namespace ktv::analysis {

namespace {
// The menu pictures: a rounded tile with the caption's first character.
QIcon menuIcon(int index, const QString &caption)
{
    // Five colours serve all the icons in turn: index % 5 gives item 7 the third colour, the same
    // as item 2.
    static const QColor colours[] = {QColor(0x2A, 0x9D, 0x8F), QColor(0xE7, 0x6F, 0x51), QColor(0x26, 0x46, 0x53),
                                     QColor(0xF4, 0xA2, 0x61), QColor(0x6A, 0x4C, 0x93)};
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colours[index % 5]);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
    QFont f = uiFont(16, true);
    // The pixel size replaces the point size from uiFont, so the character keeps its proportion to
    // the 48-pixel tile at any screen resolution.
    f.setPixelSize(26);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, caption.left(1));
    return QIcon(pm);
}

// The window is a local object and is destroyed when this returns, so each opening starts from a
// newly built window and nothing typed in it is kept for the next one.
template <class Window> void showWindow(QWidget *owner)
{
    Window w(owner);
    dlg::showModal(&w);
}
} // namespace

// The widgets are children of this window, so Qt deletes them with it. FormCreate has to come
// last, since it writes into Label1 and PanelVersion.
TfrmMain::TfrmMain(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("营业查询分析"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1D, 0x35, 0x57));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title;
    // Families are tried in order: the two names for the brush script first, then the general
    // Chinese fonts where neither is installed.
    title.setFamilies(QStringList{QStringLiteral("华文行楷"), QStringLiteral("STXingkai")} + cjkFontFamilies());
    title.setPixelSize(75);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setStyleSheet(QStringLiteral("color: white;"));

    ListView = new QListWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setViewMode(QListView::IconMode);
    ListView->setIconSize(QSize(48, 48));
    ListView->setGridSize(QSize(150, 96));
    ListView->setResizeMode(QListView::Adjust);
    ListView->setMovement(QListView::Static);
    ListView->setWordWrap(true);
    ListView->setCursor(Qt::PointingHandCursor);
    ListView->setFrameShape(QFrame::NoFrame);
    ListView->setStyleSheet(QStringLiteral("QListWidget { background: transparent; color: white; font-size: 14px; }"));
    // The position of a caption here becomes the row number that ListViewClick reads back and
    // OpenItem switches on.
    const QStringList &captions = menuCaptions();
    for (int i = 0; i < captions.size(); ++i)
        ListView->addItem(new QListWidgetItem(menuIcon(i, captions[i]), captions[i]));

    QFont figures = uiFont(12, true);
    figures.setPixelSize(16);
    LabelOpenRoomCount = new QLabel(this);
    LabelOpenRoomCount->setObjectName(QStringLiteral("LabelOpenRoomCount"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    // Each figure keeps room for its captions, a large amount and its three
    // lines, so the row is laid out whole before the first refresh and stays
    // still after it.
    const QFontMetrics fm(figures);
    // Eight digits and two decimals set the room for an amount; a longer one would still be shown
    // if the layout can widen the label.
    const int amount = fm.horizontalAdvance(QStringLiteral("99999999.99"));
    // Gives the width of the longest caption plus one amount. It measures with the font the labels
    // receive below, so a change of that font carries through to the widths.
    const auto widest = [&](std::initializer_list<const char *> captions) {
        int w = 0;
        for (const char *c : captions) w = qMax(w, fm.horizontalAdvance(QString::fromUtf8(c)));
        return w + amount;
    };
    LabelOpenRoomCount->setMinimumWidth(widest({"今日累计开台次数："}));
    Label2->setMinimumWidth(widest({"全场已消费：", "已收入金额："}));
    Label3->setMinimumWidth(widest({"全场已赠: ", "全场已折扣: "}));
    for (QLabel *l : {LabelOpenRoomCount, Label2, Label3}) {
        // Three lines, because Timer1Timer puts a blank line between the two figures of Label2 and
        // Label3.
        l->setMinimumHeight(3 * fm.lineSpacing());
        l->setFont(figures);
        l->setStyleSheet(QStringLiteral("color: #F1FAEE;"));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    CGauge = new QProgressBar(this);
    CGauge->setObjectName(QStringLiteral("CGauge"));
    CGauge->setRange(0, 100);
    CGauge->setValue(0);
    CGauge->setFixedWidth(120);
    CGauge->setTextVisible(false);

    PanelVersion = new QLabel(this);
    PanelVersion->setObjectName(QStringLiteral("PanelVersion"));
    PanelVersion->setAutoFillBackground(true);
    PanelVersion->setContentsMargins(10, 4, 10, 4);
    PanelVersion->setStyleSheet(QStringLiteral("background: #0B1F33; color: white;"));
    PanelVersion->setText(QStringLiteral("Travok酒吧娱乐管理系统  营业查询分析"));
    BitBtn1 = new QPushButton(QStringLiteral("退出系统"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 20, 0, 10);
    titleRow->addWidget(Label1, 1, Qt::AlignHCenter);
    layout->addLayout(titleRow);
    auto *menuRow = new QHBoxLayout;
    menuRow->setContentsMargins(60, 0, 60, 0);
    menuRow->addWidget(ListView);
    layout->addLayout(menuRow, 1);
    auto *figureRow = new QHBoxLayout;
    figureRow->setContentsMargins(60, 10, 60, 20);
    figureRow->setSpacing(40);
    figureRow->addWidget(LabelOpenRoomCount);
    figureRow->addWidget(Label2);
    figureRow->addWidget(Label3);
    figureRow->addStretch(1);
    figureRow->addWidget(CGauge, 0, Qt::AlignBottom);
    layout->addLayout(figureRow);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 6, 0);
    bottom->addWidget(PanelVersion, 1);
    bottom->addWidget(BitBtn1);
    layout->addLayout(bottom);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Ten seconds is the length of one tick, not of one refresh: Timer1Timer reads the figures on
    // every sixth tick. The timer is not started here but in FormActivate.
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    connect(ListView, &QListWidget::itemClicked, this, &TfrmMain::ListViewClick);
    // The list has the keyboard focus when an icon is chosen, so its key presses reach this window
    // only through a filter.
    ListView->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmMain::BitBtn1Click);
    FormCreate();
}

void TfrmMain::FormCreate()
{
    // Qt returns null when no screen is attached; the window then keeps its default geometry.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
    DMod->RunQuery(DMod->ADOQuery, QStringLiteral("SELECT 场收名称 FROM T_经营参数 ORDER BY ID"), true);
    // The first row by ID supplies the name, and an empty table leaves the title blank.
    Label1->setText(DMod->ADOQuery->isEmpty() ? QString() : DMod->ADOQuery->field(QStringLiteral("场收名称")).asTrimmed());
    // This appends to the text set in the constructor, so a second call of FormCreate would show
    // the version twice.
    PanelVersion->setText(PanelVersion->text() + QStringLiteral(" (版本号：")
                          + GetFileVersionText(QCoreApplication::applicationFilePath()) + QLatin1Char(')'));
}

bool TfrmMain::event(QEvent *e)
{
    // Closing a window opened from the menu normally activates this one again, which reads the
    // figures anew. The base class still has to see the event afterwards.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    else if (e->type() == QEvent::WindowDeactivate) FormDeactivate();
    return QWidget::event(e);
}

// Enter on a menu icon opens it, as a click does.
bool TfrmMain::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == ListView && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Qt reports the main Enter key and the one on the number pad as different keys.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ListViewClick();
            // Returning true ends the handling of the key, so the list does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TfrmMain::FormActivate()
{
    Timer1->start();
    // Any value from 5 up would do: the direct call below raises it to 61, passes the test for 6
    // and reads the figures at once instead of a minute later.
    RefreshCounter = 60;
    Timer1Timer();
}

// While another window is active no tick runs, and so no figures are read in the background.
void TfrmMain::FormDeactivate() { Timer1->stop(); }

void TfrmMain::Timer1Timer()
{
    // The gauge takes the counter before it is raised, so between two refreshes it steps through 0
    // to 5.
    CGauge->setValue(qBound(0, RefreshCounter, 100));
    ++RefreshCounter;
    // After a refresh the counter is 0; five ticks raise it to 5 and return here, and the sixth
    // makes it 6 and reads, 60 seconds later.
    if (RefreshCounter < 6) return;
    RefreshCounter = 0;
    const DayFigures f = DMod->ReadDayFigures();
    LabelOpenRoomCount->setText(QStringLiteral("今日累计开台次数：") + f.openCount);
    Label2->setText(QStringLiteral("全场已消费：") + f.consumed + QStringLiteral("\n\n已收入金额：") + f.received);
    Label3->setText(QStringLiteral("全场已赠: ") + f.given + QStringLiteral("\n\n全场已折扣: ") + f.discounted);
}

void TfrmMain::ListViewClick()
{
    // The selection is used rather than the item sent by the signal, so the same method serves the
    // Enter key, which brings no item. With nothing selected it does nothing.
    const QList<QListWidgetItem *> chosen = ListView->selectedItems();
    if (chosen.isEmpty()) return;
    const int index = ListView->row(chosen.first());
    // The caption itself is the name of the right, so rewording a caption also changes which right
    // is looked up.
    if (!DMod->HasRight(menuCaptions().value(index))) {
        dlg::showMessage(this, QStringLiteral("对不起，您没有操作此功能的权限。"), TDMod::Title(), MsgIcon::Error);
        return;
    }
    OpenItem(index);
}

void TfrmMain::OpenItem(int index)
{
    // The cases follow the order of menuCaptions. A caption inserted in the middle shifts every
    // later row, and the cases must then be renumbered with it.
    switch (index) {
    case 0: showWindow<TfrmRoomStateNow>(this); break;
    case 1: showWindow<TfrmQueryConsume>(this); break;
    // This item and item 6 are calls to shared code instead of windows of this program, so they
    // bypass showWindow.
    case 2: shared::showRoomStateTotal(this); break;
    case 3: showWindow<TfrmQueryAccountUnit>(this); break;
    case 4: showWindow<TfrmQueryBusinessSum>(this); break;
    case 5: showWindow<TfrmQueryTaking>(this); break;
    case 6:
        shared::callOutsideLibrary(this, plugins::showMarvestByDate, QStringLiteral("Marvest"),
                                   QStringLiteral("勘误查询"), TDMod::Title());
        break;
    case 7: showWindow<TfrmQueryUpMoney>(this); break;
    case 8: showWindow<TfrmQueryEmpOrder>(this); break;
    case 9: showWindow<TfrmQueryMakeMenu>(this); break;
    case 10: showWindow<TfrmQueryLargess>(this); break;
    case 11: showWindow<TfrmQuerySchedRoom>(this); break;
    case 12: showWindow<TfrmQueryPatch>(this); break;
    case 13: showWindow<TfrmQueryCancelMenu>(this); break;
    case 14: showWindow<TfrmQuerySendBackMenu>(this); break;
    case 15: showWindow<TfrmQueryUnitMoveRoom>(this); break;
    case 16: showWindow<TfrmQueryMemConsume>(this); break;
    case 17: showWindow<TfrmQueryQD_GZ>(this); break;
    case 18: showWindow<TfrmCalletMgr>(this); break;
    case 19: showWindow<TfrmDBTools>(this); break;
    default: break;
    }
}

void TfrmMain::BitBtn1Click() { close(); }

} // namespace ktv::analysis
