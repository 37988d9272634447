/*
 * Shows the enabled rooms as a grid of cells, the room states as bars, and the bill of the room
 * clicked. RoomCondition and RoomParams hold the area and type filter; the state boxes extend
 * copies of them. Every new statement goes through openRooms, and the refresh, by button or timer,
 * repeats the statement last set there. The column count depends on the grid's width, so it is
 * worked out again after each load and each resize.
 */
#include "analysis/FormRoomStateNow.h"
#include "analysis/DataModule.h"
#include "database/RoomStates.h"
#include "shared/DModCore.h"
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>

namespace ktv::analysis {

namespace {
constexpr int kCellWidth = 83;
// Ends inside the WHERE clause so that further conditions can be appended. The ORDER BY is added
// only when the statement is opened, because nothing may follow it.
const QString kRoomColumns = QStringLiteral("SELECT * FROM V_RoomStateDisplay WHERE 启用状态 = 1");
}

// With a width of 1000 and a scroll bar of 17, 983 pixels remain: 983 / 83 gives 11 columns, and
// 983 / 11 a width of 89, with 4 pixels left over. A grid narrower than one cell still gets one
// column, which also keeps the second division from dividing by zero.
RoomGridFit fitRoomColumns(int gridWidth, int scrollBarWidth)
{
    const int width = qMax(0, gridWidth - scrollBarWidth);
    RoomGridFit fit;
    fit.columns = qMax(1, width / kCellWidth);
    fit.columnWidth = width / fit.columns;
    return fit;
}

// The bars come in the order of the state codes, so the states keep their order from one refresh
// to the next. An empty view gives an empty list.
QList<shared::ChartPoint> roomStateBars(const QSqlDatabase &db)
{
    Dataset q(db);
    q.setSql(QStringLiteral("SELECT * FROM V_房台状态统计 ORDER BY 房台状态代码"));
    q.open();
    QList<shared::ChartPoint> bars;
    for (q.first(); !q.eof(); q.next())
        bars << shared::ChartPoint{q.field(QStringLiteral("RoomStateCount")).asDouble(),
                                   q.field(QStringLiteral("房台状态描述")).asTrimmed(),
                                   shared::wholeNumberColor(shared::colourValue(q.field(QStringLiteral("房台状态颜色")).asString()))};
    return bars;
}

TfrmRoomStateNow::TfrmRoomStateNow(QWidget *owner)
    : TfrmBoardBase(owner, QStringLiteral("TfrmRoomStateNow"), QStringLiteral("营业房态查询"))
{
    // Must come before the boxes are placed, as their position is looked up from CBox_RoomType.
    AddAreaAndType();
    const char *states[] = {"空房", "今日预定房", "已带位", "已入客", "会员入客", "申请装房", "申请买单", "正在打单", "结帐未走房", "维修房"};
    // The ten boxes in two rows of five, so the bar fits a 1024-pixel screen.
    auto *boxes = new QWidget(PanelTop);
    auto *grid = new QGridLayout(boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    TopBar->insertWidget(TopBar->indexOf(CBox_RoomType) + 2, boxes);
    for (int i = 0; i < 10; ++i) {
        auto *cb = new QCheckBox(QString::fromUtf8(states[i]), boxes);
        cb->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        // StateBoxClick hands this tag to roomStateOf, so the order of the captions above decides
        // which state a box stands for. A caption moved in the array changes its box's state.
        cb->setProperty("Tag", i);
        // Tag 7, for example, lands in row 1, column 2.
        grid->addWidget(cb, i / 5, i % 5);
        StateBoxes << cb;
        // clicked comes from the user's clicks and not from setChecked, so ticking a box from code
        // does not reload the list.
        connect(cb, &QCheckBox::clicked, this, &TfrmRoomStateNow::StateBoxClick);
    }
    SpeedButton1 = AddButton(QStringLiteral("SpeedButton1"), QStringLiteral("刷新"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmRoomStateNow::SpeedButton1Click);

    ADOQueryRoomList = NewQuery(QStringLiteral("ADOQueryRoomList"));
    ADOQueryConsume = NewQuery(QStringLiteral("ADOQueryConsume"));
    ADOQueryAccount = NewQuery(QStringLiteral("ADOQueryAccount"));
    auto *split = new QSplitter(Qt::Vertical, this);
    RoomModel = new shared::TRoomTileModel(ADOQueryRoomList, 1, this);
    DBGridRoomList = new shared::TRoomGrid(kCellWidth, 95, split);
    DBGridRoomList->setObjectName(QStringLiteral("DBGridRoomList"));
    DBGridRoomList->setModel(RoomModel);
    // Lets eventFilter see the grid's resizes, which also happen when the splitter is moved.
    DBGridRoomList->installEventFilter(this);
    DBGridRoomList->setItemDelegate(new shared::TRoomTileDelegate(shared::TRoomTileDelegate::Board, DBGridRoomList));
    connect(DBGridRoomList, &QTableView::clicked, this,
            [this](const QModelIndex &index) { RoomClick(RoomModel->recordAt(index)); });
    // The chart and the lines share the bottom part, two to three.
    auto *bottom = new QWidget(split);
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    NewChart(bottom, QStringLiteral("Chart0"), &Chart0);
    OrderLines = new TOrderLinePart(bottom, ADOQueryConsume, ADOQueryAccount);
    bl->addWidget(Chart0, 2);
    bl->addWidget(OrderLines, 3);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    Body->addWidget(split);
    connect(CBox_RoomPlace, &QComboBox::currentIndexChanged, this, &TfrmRoomStateNow::AreaOrTypeChange);
    connect(CBox_RoomType, &QComboBox::currentIndexChanged, this, &TfrmRoomStateNow::AreaOrTypeChange);
    Timer1 = AddTimer(QStringLiteral("Timer1"), 30000, [this] { SpeedButton1Click(); });
    // Comes after all widgets, queries and the model exist, since it loads both the rooms and the
    // chart. The timer starts only after this first load.
    FormCreate();
    Timer1->start();
}

void TfrmRoomStateNow::FormCreate()
{
    RoomCondition = kRoomColumns;
    RoomParams.clear();
    // Has to run before the refresh below, which repeats the dataset's statement and so needs one
    // to be set.
    openRooms(RoomCondition + QStringLiteral(" ORDER BY 房台名称"), RoomParams);
    SpeedButton1Click();
}

// The order matters: the model is reloaded from the dataset just filled, and the columns are then
// fitted to the new content.
void TfrmRoomStateNow::openRooms(const QString &sql, const QVariantMap &params)
{
    DMod->RunQuery(ADOQueryRoomList, sql, params, true);
    RoomModel->reload();
    FitColumns();
}

// Repeating the statement, instead of building it again, keeps the ticked states in force when the
// timer fires.
void TfrmRoomStateNow::SpeedButton1Click()
{
    shared::setBars(Chart0->chart(), roomStateBars(DMod->ADOConnection));
    // The room list again, with its statement as last set.
    ADOQueryRoomList->requery();
    RoomModel->reload();
    FitColumns();
}

void TfrmRoomStateNow::AreaOrTypeChange()
{
    // Starts from the bare statement each time, so conditions of an earlier area or type do not
    // pile up.
    RoomCondition = kRoomColumns;
    RoomParams.clear();
    shared::addAreaAndTypeConditions(CBox_RoomPlace, CBox_RoomType, &RoomCondition, &RoomParams);
    openRooms(RoomCondition + QStringLiteral(" ORDER BY 房台名称"), RoomParams);
}

void TfrmRoomStateNow::StateBoxClick()
{
    // The states narrow this list only; the room condition keeps area and type.
    RoomStates ticked;
    for (QCheckBox *cb : StateBoxes)
        if (cb->isChecked()) ticked = ticked | RoomStates{roomStateOf(cb->property("Tag"))};
    // Works on copies, so that the state condition and its parameters do not stay in the area and
    // type filter. With no box ticked nothing is added, and rooms of every state are listed.
    QString sql = RoomCondition;
    QVariantMap params = RoomParams;
    if (!ticked.isEmpty()) sql += ticked.sqlCondition(QStringLiteral("房台状态代码"), QStringLiteral("s"), &params);
    openRooms(sql + QStringLiteral(" ORDER BY 房台代码"), params);
}

void TfrmRoomStateNow::RoomClick(int record)
{
    // Record numbers count from 1, so a click that yields 0 or a number past the last room is
    // ignored.
    if (record < 1 || record > ADOQueryRoomList->recordCount()) return;
    // Makes the clicked room the current row, from which the bill number and the room code are
    // then read.
    ADOQueryRoomList->setRecNo(record);
    const QString bill = ADOQueryRoomList->field(QStringLiteral("帐单号")).asTrimmed();
    const QString room = ADOQueryRoomList->field(QStringLiteral("房台代码")).asTrimmed();
    DMod->AccountTotal(bill, room);
    OrderLines->showBill(bill);
}

void TfrmRoomStateNow::FitColumns()
{
    // Uses the scroll bar's size hint, so its space is set aside whether or not the bar is
    // showing.
    const RoomGridFit fit = fitRoomColumns(DBGridRoomList->width(), DBGridRoomList->verticalScrollBar()->sizeHint().width());
    RoomModel->setColumns(fit.columns);
    DBGridRoomList->horizontalHeader()->setDefaultSectionSize(fit.columnWidth);
}

bool TfrmRoomStateNow::eventFilter(QObject *o, QEvent *e)
{
    // The event is only watched: it goes on to the base class, and the grid still carries out its
    // own resize.
    if (o == DBGridRoomList && e->type() == QEvent::Resize) FitColumns();
    return TfrmBoardBase::eventFilter(o, e);
}

} // namespace ktv::analysis
