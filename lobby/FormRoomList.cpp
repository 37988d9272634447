/*
 * Shows the rooms as tiles and runs the operator's work on the chosen one: ordering, the order
 * query, taking out stored drinks and opening the room. The choice is kept as a room code in
 * m_roomCode, which selectRecord sets together with the dataset position and the marked cell, and
 * which the tool buttons read. LoadRoomList refills the tiles on request, on a change of area and
 * whenever the window becomes active again, then looks the code up anew. Most buttons follow one
 * pattern: fetch the room's current state, check it against the rules, then open a modal window.
 * CloseChildWindows lets the start screen end those windows from outside.
 */
#include "lobby/FormRoomList.h"
#include "lobby/TouchSizes.h"
#include "lobby/DataModule.h"
#include "lobby/FormOrderQuery.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "platform/Library.h"
#include "shared/FormGetMenuFromLib.h"
#include "shared/FormOrderDish.h"
#include "shared/cards/OrderDishCards.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ktv::lobby {
using namespace ktv::shared;

namespace {
const QString kTitle = QStringLiteral("Travok娱乐管理");
// roomListSql compares the area box with this text: it means no area filter, just as an empty box
// does.
const QString kAllAreas = QStringLiteral("全部区域");

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(88, 44);
    b->setFont(uiFont(13, true));
    // Without focus on the buttons, a press leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QFrame *strip(QWidget *parent, const char *name, const QString &style, int height)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    // The style is tied to the object name, so the background applies to the strip and not to the
    // labels and buttons inside it.
    f->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(QString::fromLatin1(name), style));
    f->setFixedHeight(height);
    return f;
}
} // namespace

// Fits as many whole tiles as the width allows and shares the rest among them. With a scroll bar
// of 20 and tiles of 100, a width of 1044 leaves 1024: 10 columns of 102, and 4 pixels stay over.
// A grid narrower than one tile still gets one column, and the width is held at 1 or more, so
// neither division nor layout meets a zero.
TGridGeometry gridGeometry(int gridWidth)
{
    const int usable = gridWidth - TfrmRoomList::ScrollBarWidth;
    TGridGeometry g;
    g.columns = qMax(1, usable / TfrmRoomList::TileWidth);
    g.columnWidth = qMax(1, usable / g.columns);
    return g;
}

TfrmRoomList::TfrmRoomList(QWidget *owner, TDMod *dm)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_dm(dm ? dm : DMod)
{
    setObjectName(QStringLiteral("TfrmRoomList"));
    setWindowTitle(QStringLiteral("Travok落单"));
    setFont(uiFont(10));
    setStyleSheet(QStringLiteral("#TfrmRoomList { background: #1a3473; }"));
    useTouchSizes(this);
    if (const QScreen *s = QGuiApplication::primaryScreen()) setGeometry(s->geometry());

    // Top strip: the title and the operator.
    QFrame *top = strip(this, "PanelTop", QStringLiteral("background: #0b1d4a;"), 36);
    auto *title = new QLabel(QStringLiteral("Travok酒吧娱乐管理系统 "), top);
    title->setObjectName(QStringLiteral("LabelTitle"));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setFont(uiFont(14, true));
    LabelICUser = new QLabel(top);
    LabelICUser->setObjectName(QStringLiteral("LabelICUser"));
    LabelICUser->setStyleSheet(QStringLiteral("color: #ffe98a;"));
    LabelICUser->setFont(uiFont(13, true));
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(10, 0, 14, 0);
    topRow->addWidget(title);
    topRow->addStretch();
    topRow->addWidget(LabelICUser);

    QFrame *captionBar = strip(this, "PanelCaption", QStringLiteral("background: #2c5aa0;"), 30);
    auto *caption = new QLabel(QStringLiteral("Travok落单"), captionBar);
    caption->setObjectName(QStringLiteral("LabelCaption"));
    caption->setStyleSheet(QStringLiteral("color: white;"));
    caption->setFont(uiFont(13, true));
    auto *captionRow = new QHBoxLayout(captionBar);
    captionRow->setContentsMargins(10, 0, 10, 0);
    captionRow->addWidget(caption);

    // Toolbar.
    QFrame *toolbar = strip(this, "ToolBar1", QStringLiteral("background: #dfe7f3;"), 56);
    BtnRefresh = toolButton(toolbar, "BtnRefresh", QStringLiteral("刷新"));
    ToolBtnOrderDish = toolButton(toolbar, "ToolBtnOrderDish", QStringLiteral("点菜"));
    ToolButton1 = toolButton(toolbar, "ToolButton1", QStringLiteral("落单查询"));
    ToolButton2 = toolButton(toolbar, "ToolButton2", QStringLiteral("取酒"));
    ToolButton3 = toolButton(toolbar, "ToolButton3", QStringLiteral("开台"));
    ToolButton5 = toolButton(toolbar, "ToolButton5", QStringLiteral("房态统计"));
    ToolButton10 = toolButton(toolbar, "ToolButton10", QStringLiteral("退出"));
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(6, 4, 6, 4);
    for (QToolButton *b : {BtnRefresh, ToolBtnOrderDish, ToolButton1, ToolButton2, ToolButton3, ToolButton5})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(ToolButton10);
    // The summary stays hidden.
    ToolButton5->setVisible(false);

    // Area panel.
    QFrame *areaPanel = strip(this, "PanelArea", QStringLiteral("background: #c9d6ea;"), 40);
    auto *areaLabel = new QLabel(QStringLiteral("房台区域："), areaPanel);
    areaLabel->setFont(uiFont(12, true));
    CBoxRoomPlace = new QComboBox(areaPanel);
    CBoxRoomPlace->setObjectName(QStringLiteral("CBoxRoomPlace"));
    CBoxRoomPlace->setMinimumWidth(200);
    CBoxRoomPlace->setFont(uiFont(12));
    auto *areaRow = new QHBoxLayout(areaPanel);
    areaRow->setContentsMargins(10, 4, 10, 4);
    areaRow->addWidget(areaLabel);
    areaRow->addWidget(CBoxRoomPlace);
    areaRow->addStretch();

    // The tile grid.
    ADOQueryRoomList = new Dataset(this, QStringLiteral("ADOQueryRoomList"));
    ADOQueryRoomList->setDatabase(m_dm->ADOConnection);
    RoomModel = new TRoomTileModel(ADOQueryRoomList, 1, this, TRoomTileModel::RoomFee);
    DBGridRoomList = new TRoomGrid(TileWidth, TileHeight, this);
    DBGridRoomList->setObjectName(QStringLiteral("DBGridRoomList"));
    DBGridRoomList->setFrameShape(QFrame::NoFrame);
    // Fixed to the very width that gridGeometry subtracts; if the two differed, the columns would
    // no longer fit the space beside the bar.
    DBGridRoomList->verticalScrollBar()->setFixedWidth(ScrollBarWidth);
    DBGridRoomList->setModel(RoomModel);
    DBGridRoomList->setItemDelegate(new TRoomTileDelegate(TRoomTileDelegate::Lobby, DBGridRoomList));
    // The grid's size changes reach this dialog through eventFilter, which recomputes the columns.
    DBGridRoomList->installEventFilter(this);

    QFrame *bottom = strip(this, "PanelBottom", QStringLiteral("background: #0b1d4a;"), 24);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(captionBar);
    layout->addWidget(toolbar);
    layout->addWidget(areaPanel);
    layout->addWidget(DBGridRoomList, 1);
    layout->addWidget(bottom);

    connect(BtnRefresh, &QToolButton::clicked, this, &TfrmRoomList::BtnRefreshClick);
    connect(ToolBtnOrderDish, &QToolButton::clicked, this, &TfrmRoomList::ToolBtnOrderDishClick);
    connect(ToolButton1, &QToolButton::clicked, this, &TfrmRoomList::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TfrmRoomList::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmRoomList::ToolButton3Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TfrmRoomList::ToolButton5Click);
    connect(ToolButton10, &QToolButton::clicked, this, &TfrmRoomList::ToolButton10Click);
    connect(DBGridRoomList, &TRoomGrid::pressed, this, &TfrmRoomList::gridPressed);
    connect(DBGridRoomList, &TRoomGrid::doubleClickedCell, this, [this](const QModelIndex &i) {
        // Record 0 means a cell without a room, such as the unused end of the last row. Otherwise
        // the room is selected first, because the order handler takes it from m_roomCode.
        if (RoomModel->recordAt(i) == 0) return;
        selectRecord(RoomModel->recordAt(i));
        ToolBtnOrderDishClick();
    });

    ToolButton3->setEnabled(m_dm->OperatorKind == okOrderClerk && m_dm->CanOpenRoom);
    // In card mode the turn ends by taking the card away, so the exit button is off; Timer2Timer
    // closes the grid by calling done directly.
    ToolButton10->setEnabled(!m_dm->UseICCardDrv);
    FormCreate();
}

void TfrmRoomList::FormCreate()
{
    {
        // Filling the box would otherwise count as a choice of area. It is connected only
        // afterwards, and the one load below then runs with the column count already set.
        const QSignalBlocker quiet(CBoxRoomPlace);
        fillAreaAndTypeBoxes(m_dm, CBoxRoomPlace, nullptr);
    }
    connect(CBoxRoomPlace, &QComboBox::currentIndexChanged, this, &TfrmRoomList::LoadRoomList);
    DBGridRoomListResize();
    LoadRoomList();
}

// Builds the query and puts the value for :area into params, which must not be null when an area
// is chosen. The box holds area names while the view is filtered by code, hence the lookup.
QString TfrmRoomList::roomListSql(QVariantMap *params) const
{
    QString sql = QStringLiteral("SELECT * FROM V_RoomStateDisplay WHERE 启用状态 = 1");
    const QString area = CBoxRoomPlace->currentText();
    if (!area.isEmpty() && area != kAllAreas) {
        sql += QStringLiteral(" AND 房台区域代码 = :area");
        params->insert(QStringLiteral("area"), m_dm->GetRoomAreaCode(area));
    }
    // Clerks work at the hall's instant-pay tables only.
    if (m_dm->OperatorKind != okManager) sql += QStringLiteral(" AND 启用即付款结算 = 1");
    return sql + QStringLiteral(" ORDER BY 房台代码");
}

void TfrmRoomList::LoadRoomList()
{
    // A reload runs once at a time (activation comes again while one shows an error).
    if (m_loading) return;
    m_loading = true;
    // Clears the flag on a database error too; without that, one failed load would block all later
    // ones.
    const auto done = qScopeGuard([this] { m_loading = false; });
    CBoxRoomPlace->setFocus();
    QVariantMap params;
    m_dm->RunQuery(ADOQueryRoomList, roomListSql(&params), params, true);
    RoomModel->reload();
    // Looks the room up by code because its position can change: if a room before it drops out,
    // record 3 becomes record 2 and stays selected. If the room itself is gone, the first one is
    // taken; with no rooms at all selectRecord(1) is out of range and clears the selection.
    const int record = RoomModel->recordOfCode(m_roomCode);
    selectRecord(record > 0 ? record : 1);
    DBGridRoomList->viewport()->update();
}

// The one place that changes the selection. Records count from 1; anything outside 1 to roomCount
// clears the code and the marking, and the tool buttons that need a room then do nothing.
void TfrmRoomList::selectRecord(int record)
{
    if (record < 1 || record > RoomModel->roomCount()) {
        m_roomCode.clear();
        DBGridRoomList->clearSelection();
        return;
    }
    ADOQueryRoomList->setRecNo(record);
    m_roomCode = RoomModel->tile(record).code;
    const QModelIndex i = RoomModel->indexOfRecord(record);
    DBGridRoomList->selectCell(i.row(), i.column());
}

void TfrmRoomList::DBGridRoomListResize()
{
    const TGridGeometry g = gridGeometry(DBGridRoomList->width());
    RoomModel->setColumns(g.columns);
    DBGridRoomList->setCellWidth(g.columnWidth);
    // The same record falls on another row and column once the column count changes, so the cell
    // is marked again from the code.
    if (!m_roomCode.isEmpty()) selectRecord(RoomModel->recordOfCode(m_roomCode));
}

void TfrmRoomList::gridPressed(const QPoint &pos, Qt::MouseButton)
{
    const int record = RoomModel->recordAt(DBGridRoomList->indexAt(pos));
    // A press outside the tiles leaves the selection where it was.
    selectRecord(record > 0 ? record : RoomModel->recordOfCode(m_roomCode));
}

bool TfrmRoomList::eventFilter(QObject *watched, QEvent *event)
{
    // The widget already has its new width when the resize event arrives, so it can be read here.
    // The event is still passed on to the base filter.
    if (watched == DBGridRoomList && event->type() == QEvent::Resize) DBGridRoomListResize();
    return KDialog::eventFilter(watched, event);
}

void TfrmRoomList::changeEvent(QEvent *e)
{
    KDialog::changeEvent(e);
    // Back from any window above it (a message box included): reload. A
    // failure here keeps the tiles shown; telling it would activate the
    // window again and again. "刷新" reports it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        try {
            LoadRoomList();
        } catch (const DbError &) {
        }
    }
}

// Called when the card of the turn leaves the reader. Each done ends that window's modal loop with
// mrCancel, and the button handler waiting on it then carries on; a cancelled order screen
// therefore skips the account total.
void TfrmRoomList::CloseChildWindows()
{
    if (frmOrderQuery) frmOrderQuery->done(mrCancel);
    if (frmOrderDish) frmOrderDish->done(mrCancel);
    if (frmGetMenuFromLib) frmGetMenuFromLib->done(mrCancel);
}

void TfrmRoomList::BtnRefreshClick() { LoadRoomList(); }

void TfrmRoomList::ToolBtnOrderDishClick()
{
    // A copy, because the selection may move while a window is open: closing it activates the
    // grid, which reloads and can select another room. The later steps must keep to the room they
    // began with.
    const QString room = m_roomCode;
    TRoomInfo info;
    // The state is fetched fresh, since the tiles may be older than the room's real state. Without
    // exactly one result the press is dropped silently.
    if (room.isEmpty() || m_dm->GetRoomInfo(room, info) != 1) return;
    if (!m_dm->roomRules().accepts(RoomOp::Order, info.RoomState)) {
        dlg::showMessage(this, QStringLiteral("该房台不在入客状态，不能点菜。"), kTitle, MsgIcon::Error);
        return;
    }
    const int mode = m_dm->OperatorKind == okOrderClerk ? odmOrderClerk : odmManager;
    int result = mrCancel;
    {
        TfrmOrderDish screen(nullptr, mode, info.RoomName, room, info.AccountNo, m_dm);
        // Without an owner it takes the touch sizes itself; its count box,
        // pickers and messages take them from it.
        useTouchSizes(&screen);
        frmOrderDish = &screen;
        result = dlg::showModal(&screen);
    }
    // Runs after the block above has destroyed the order screen, and only if it was confirmed. It
    // uses the account number fetched before the screen opened.
    if (result == mrOk) m_dm->RunAccountTotal(info.AccountNo, room);
}

void TfrmRoomList::ToolButton1Click()
{
    const QString room = m_roomCode;
    TRoomInfo info;
    if (room.isEmpty() || m_dm->GetRoomInfo(room, info) != 1) return;
    // Tests the Work rule, not the Order rule used for ordering, so the two buttons can accept
    // different room states.
    if (!m_dm->roomRules().accepts(RoomOp::Work, info.RoomState)) {
        dlg::showMessage(this, QStringLiteral("该房台不在入客状态，不能查询落单。"), kTitle, MsgIcon::Error);
        return;
    }
    TfrmOrderQuery query(info.AccountNo, this, m_dm);
    frmOrderQuery = &query;
    dlg::showModal(&query);
}

void TfrmRoomList::ToolButton2Click()
{
    const QString room = m_roomCode;
    if (room.isEmpty() || !m_dm->CheckRoomCanOperate(room)) return;
    // The member's card takes the place of the staff card on the reader, which Timer2Timer would
    // otherwise treat as the end of the turn. The guard lifts the flag on every way out; in card
    // mode the staff card must be back by the next presence check, at most about a second later,
    // or the turn ends.
    SwappingCards = true;
    const auto turnBack = qScopeGuard([this] { SwappingCards = false; });
    TfrmInsertICWait card(this, ickMember);
    if (dlg::showModal(&card) != mrOk) return;
    const QString cardNo = card.CardNo.trimmed();
    if (scalar(m_dm->ADOConnection, QStringLiteral("SELECT COUNT(*) FROM T_会员卡存酒库 WHERE 会员卡编号 = :c"),
               {{QStringLiteral("c"), cardNo}})
            .toInt()
        == 0) {
        dlg::showMessage(this, QStringLiteral("此会员卡没有存酒。"), kTitle, MsgIcon::Information);
        return;
    }
    // The witness confirms as a gift giver does: his own manager card.
    if (!TfrmGetMenuFromLib::ConfirmWitnessCard) TfrmGetMenuFromLib::ConfirmWitnessCard = confirmWitness;
    TfrmGetMenuFromLib window(this, room, cardNo, m_dm);
    frmGetMenuFromLib = &window;
    dlg::showModal(&window);
}

void TfrmRoomList::ToolButton3Click()
{
    // Repeats the condition that enables the button, so a call from elsewhere is held to it as
    // well.
    if (m_dm->OperatorKind != okOrderClerk || !m_dm->CanOpenRoom) return;
    const QString room = m_roomCode;
    TRoomInfo info;
    if (room.isEmpty() || m_dm->GetRoomInfo(room, info) != 1) return;
    if (!m_dm->roomRules().accepts(RoomOp::Open, info.RoomState)) {
        dlg::showMessage(this, QStringLiteral("该房台不是空台、预订、带位状态，不能开台。"), kTitle, MsgIcon::Error);
        return;
    }
    // Checked after the room state, so a room that is already occupied gets the state message and
    // not this one.
    if (info.UseMinConsume) {
        dlg::showMessage(this, QStringLiteral("该房台是低消房台，不能在落单点开台，请联系收银开台。"), kTitle, MsgIcon::Error);
        return;
    }
    if (!dlg::askYesNo(this, QStringLiteral("是否确认将房台 【") + info.RoomName + QStringLiteral("】设置为开台？"), kTitle,
                       MsgIcon::Question))
        return;
    // Reloads only when OpenRoom reports 1, so that the tile shows the new state.
    if (m_dm->OpenRoom(room, this) == 1) LoadRoomList();
}

void TfrmRoomList::ToolButton5Click()
{
    using ShowFn = void (*)();
    // The library function is called through a pointer without arguments or result; ShowFn must
    // match its real declaration, as the compiler cannot check it.
    callLibrary<ShowFn>(QStringLiteral("Dornick"), "ShowFormRoomStateTotal", [](ShowFn f) { f(); });
}

// Ends the modal loop in runRoomList, which ignores the result and returns to the start screen.
void TfrmRoomList::ToolButton10Click() { done(mrCancel); }

} // namespace ktv::lobby
