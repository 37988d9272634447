/*
 * Manages reservations in one window: a date tree on the left, the reservations of the chosen day
 * or month on the right, and today's counts below. What the grid shows is always a date range from
 * CurrentFilter joined with a state condition, and applyFilter is where the two meet. The tree and
 * the today button change the range and go back to the reservations not cancelled; the state
 * buttons keep the range and change the condition. Adding or cancelling a reservation refreshes
 * the window and then tells the other stations.
 */
#include "reception/FormSchedule.h"
#include "platform/Clock.h"
#include "reception/DataModule.h"
#include "reception/DateTree.h"
#include "reception/Screens.h"
#include "shared/FormChildRoomList.h"
#include "shared/StationMessages.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QSplitter>
#include <QVBoxLayout>

namespace ktv::reception {
using namespace ktv::shared;

namespace {
// The index is the state button's number and also its marker's, so the order must match the arrays
// in the constructor. No reservation fits two conditions: cancelled is tested first of all, so a
// cancelled one that has a room counts only under entry 0, and an arrived one only under entry 3,
// whatever its 排房状态.
const char *const kStateConditions[4] = {
    "取消预订否 = 1",
    "取消预订否 = 0 AND 预订受理否 = 0 AND 排房状态 = 1",
    "取消预订否 = 0 AND 预订受理否 = 0 AND 排房状态 = 0",
    "取消预订否 = 0 AND 预订受理否 = 1",
};
// The business date, not the calendar date, in the text form that 查询日期 is compared with.
QString today() { return TDModCore::GetBusinessDate(Clock::now()).toString(QStringLiteral("yyyy-MM-dd")); }

// The 排房状态 column as a picture: a reserved room's for an assigned
// reservation, a free room's for one without a room.
class AssignedIcon : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem blank = option;
        blank.text.clear();
        // An invalid index gives the base class no data to draw, so it paints just the cell's
        // background and selection, and the number does not show beneath the picture.
        QStyledItemDelegate::paint(p, blank, QModelIndex());
        const QVariant v = index.data();
        // A missing value leaves the cell blank. Without this test toInt would turn it into 0 and
        // draw the free room.
        if (!v.isValid() || v.toString().isEmpty()) return;
        const QPixmap pm = roomStatePicture(v.toInt() == 1 ? RoomState::Reserved : RoomState::Free);
        // The picture shrinks to the cell but never grows: one of 32 × 32 in a cell of 28 × 24 is
        // drawn at 28 × 24, a smaller one keeps its size in the centre.
        const QSize size = pm.size().boundedTo(option.rect.size());
        QRect target(QPoint(), size);
        target.moveCenter(option.rect.center());
        p->drawPixmap(target, pm);
    }
};
} // namespace

// Turns a tree label into an SQL condition and adds the values it needs to params, so the two must
// be used together. "2024-02" becomes a valid date with "-01" added and gives the range from
// 2024-02-01 up to but not including 2024-03-01. "2024-02-15" does not parse with the suffix and
// is compared as a single day, as is any other text.
QString scheduleFilterCondition(const QString &filter, QVariantMap &params)
{
    // The stored dates have a fixed format: a month is the range of its
    // days, so the index serves both.
    const QDate month = QDate::fromString(filter + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (filter.size() == 7 && month.isValid()) {
        params.insert(QStringLiteral("lo"), month.toString(QStringLiteral("yyyy-MM-dd")));
        // The upper bound is the first day of the next month and is excluded, so the length of the
        // month does not matter; addMonths also carries over the year, from 2024-12 to 2025-01-01.
        params.insert(QStringLiteral("hi"), month.addMonths(1).toString(QStringLiteral("yyyy-MM-dd")));
        return QStringLiteral("查询日期 >= :lo AND 查询日期 < :hi");
    }
    params.insert(QStringLiteral("day"), filter);
    return QStringLiteral("查询日期 = :day");
}

TfrmSchedule::TfrmSchedule(QWidget *owner) : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TfrmSchedule"));
    setWindowTitle(QStringLiteral("预订管理"));
    // Wide enough for the grid's columns on a 1024 × 768 screen.
    resize(1000, 600);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    LabelVersion = new QLabel(this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    column->addWidget(LabelVersion);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto action = [this](const char *name, const char *caption) {
        QAction *a = ToolBar1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Action_Refresh = action("Action_Refresh", "刷新");
    Action_AddSchedule = action("Action_AddSchedule", "添加预订");
    Action_CancelSchedule = action("Action_CancelSchedule", "取消预订");
    Action_Modifie = action("Action_Modifie", "修改");
    Action_Query = action("Action_Query", "查询");
    Action_Print = action("Action_Print", "打印");
    Action_Close = action("Action_Close", "关闭");
    Action_Delete = action("Action_Delete", "删除");
    // The action exists but stays out of the toolbar, and no slot is connected to it.
    Action_Delete->setVisible(false);
    column->addWidget(ToolBar1);
    connect(Action_Refresh, &QAction::triggered, this, &TfrmSchedule::Action_RefreshExecute);
    connect(Action_AddSchedule, &QAction::triggered, this, &TfrmSchedule::Action_AddScheduleExecute);
    connect(Action_CancelSchedule, &QAction::triggered, this, &TfrmSchedule::Action_CancelScheduleExecute);
    connect(Action_Modifie, &QAction::triggered, this, &TfrmSchedule::Action_ModifieExecute);
    connect(Action_Close, &QAction::triggered, this, [this] { done(mrCancel); });

    auto *split = new QSplitter(this);
    TreeView = new QTreeWidget(split);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *i) { TreeViewDblClick(i); });

    auto *right = new QWidget(split);
    auto *rightColumn = new QVBoxLayout(right);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), right);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    BtnGotToToday = button("BtnGotToToday", "查看今日预订");
    // These are the addresses of the member pointers, so the loop can create each button and store
    // it in its member. The position in all three arrays is the index into kStateConditions.
    QPushButton **states[4] = {&BtnCancelled, &BtnAssigned, &BtnUnassigned, &BtnArrived};
    const char *names[4] = {"BtnCancelled", "BtnAssigned", "BtnUnassigned", "BtnArrived"};
    const char *captions[4] = {"已取消的预订", "已排房的预订", "未排房的预订", "已到位的预订"};
    for (int i = 0; i < 4; ++i) {
        *states[i] = button(names[i], captions[i]);
        // A small red square beside the button shows which state filter is in force. All start
        // hidden; applyFilter shows at most one.
        Marker[i] = new QFrame(right);
        Marker[i]->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        Marker[i]->setFixedSize(10, 10);
        Marker[i]->setStyleSheet(QStringLiteral("background: red"));
        Marker[i]->hide();
        buttons->addWidget(Marker[i]);
        // i is captured by value, because the loop is long over when the button is clicked.
        connect(*states[i], &QPushButton::clicked, this, [this, i] { StateButtonClick(i); });
    }
    buttons->addStretch(1);
    connect(BtnGotToToday, &QPushButton::clicked, this, &TfrmSchedule::BtnGotToTodayClick);
    rightColumn->addLayout(buttons);

    DBGridSchedule = new DBGrid(DMod->ADOQuerySchedule,
                                {{QStringLiteral("排房状态"), QStringLiteral(" "), 28},
                                 {QStringLiteral("预订受理否"), QStringLiteral("到位否"), 50},
                                 {QStringLiteral("预留日期"), QStringLiteral("预留日期"), 140},
                                 {QStringLiteral("预订房台名称"), QStringLiteral("房台"), 70},
                                 {QStringLiteral("预订房台类型"), QStringLiteral("房台类型"), 80},
                                 {QStringLiteral("预订房台区域"), QStringLiteral("预订房台区域"), 90},
                                 {QStringLiteral("订位人姓名"), QStringLiteral("订位人"), 70},
                                 {QStringLiteral("客户姓名"), QStringLiteral("客户名"), 80},
                                 {QStringLiteral("称谓"), QStringLiteral("称谓"), 50},
                                 {QStringLiteral("电话"), QStringLiteral("电话"), 100},
                                 {QStringLiteral("手机"), QStringLiteral("手机"), 100},
                                 {QStringLiteral("人数"), QStringLiteral("人数"), 50},
                                 {QStringLiteral("订金"), QStringLiteral("订金"), 70},
                                 {QStringLiteral("车牌号码"), QStringLiteral("车牌号码"), 80},
                                 {QStringLiteral("取消预订否"), QStringLiteral("取消否"), 50},
                                 {QStringLiteral("操作员姓名"), QStringLiteral("操作员"), 70}},
                                right);
    DBGridSchedule->setObjectName(QStringLiteral("DBGridSchedule"));
    DBGridSchedule->gridModel()->setFlagFields({QStringLiteral("预订受理否"), QStringLiteral("取消预订否")});
    DBGridSchedule->gridModel()->setMoneyFields({QStringLiteral("订金")});
    // Column 0 is 排房状态, so the delegate's number must change if the columns are reordered. The
    // view does not take ownership of a delegate; the grid as parent frees it.
    DBGridSchedule->setItemDelegateForColumn(0, new AssignedIcon(DBGridSchedule));
    connect(DBGridSchedule, &QTableView::doubleClicked, this, &TfrmSchedule::Action_ModifieExecute);
    rightColumn->addWidget(DBGridSchedule, 1);

    auto *bottom = new QHBoxLayout;
    auto *counts = new QLabel(QStringLiteral("当日预订情况"), right);
    bottom->addWidget(counts);
    // The loop goes over the addresses of the members and creates the labels in the order they
    // appear from left to right.
    for (QLabel **l : {&LabelNotArrived, &LabelArrived, &LabelCancelled, &LabelRecordCount}) {
        *l = new QLabel(right);
        bottom->addWidget(*l);
    }
    LabelNotArrived->setObjectName(QStringLiteral("LabelNotArrived"));
    LabelArrived->setObjectName(QStringLiteral("LabelArrived"));
    LabelCancelled->setObjectName(QStringLiteral("LabelCancelled"));
    LabelRecordCount->setObjectName(QStringLiteral("LabelRecordCount"));
    bottom->addStretch(1);
    rightColumn->addLayout(bottom);
    // Only the right-hand pane gets a stretch factor, so the grid and not the tree takes the extra
    // width of the maximized window.
    split->setStretchFactor(1, 1);
    column->addWidget(split, 1);

    // FormCreate.
    CurrentFilter = today();
    LabelVersion->setText(QStringLiteral("Travok酒吧娱乐管理系统"));
    // The refresh fills the tree and the counts, but reopens the grid's dataset only if it is
    // already active. The call after it runs the query that gives this window its first list.
    Action_RefreshExecute();
    BtnGotToTodayClick();
}

// Closing and opening the dataset runs its last query again, so the chosen range and state stay in
// force while the rows are read anew. A dataset that was never opened is left closed.
void TfrmSchedule::Action_RefreshExecute()
{
    buildDateTree(TreeView, QStringLiteral("所有预订事务"), QStringLiteral("T_预订事务"), true);
    if (DMod->ADOQuerySchedule->isActive()) {
        DMod->ADOQuerySchedule->close();
        DMod->ADOQuerySchedule->open();
    }
    refreshCounts();
}

// The counts are for today's business day, whatever day or month the grid shows. The first one
// takes in both assigned and unassigned reservations, so the three together cover each reservation
// of the day once.
void TfrmSchedule::refreshCounts()
{
    QVariantMap params;
    const QString day = scheduleFilterCondition(today(), params);
    // The same day and params serve all three counts; only the state condition differs. The
    // two-argument arg fills both places in one pass, so text put in for %1 is not searched for
    // %2.
    auto count = [&](const char *condition) {
        return scalar(DMod->ADOConnection,
                      QStringLiteral("SELECT COUNT(*) FROM T_预订事务 WHERE %1 AND %2").arg(day, QString::fromUtf8(condition)),
                      params)
            .toInt();
    };
    LabelNotArrived->setText(QStringLiteral("预订未到位：%1").arg(count("取消预订否 = 0 AND 预订受理否 = 0")));
    LabelArrived->setText(QStringLiteral("已到位：%1").arg(count("取消预订否 = 0 AND 预订受理否 = 1")));
    LabelCancelled->setText(QStringLiteral("取消预订：%1").arg(count("取消预订否 = 1")));
}

// Runs the grid's query and brings marker and record count into line with it. The dates travel as
// parameters, but condition becomes part of the SQL text, so callers should pass only fixed text,
// as they do here. A marker of -1 matches no index and hides all four.
void TfrmSchedule::applyFilter(const QString &condition, int marker)
{
    QVariantMap params;
    const QString range = scheduleFilterCondition(CurrentFilter, params);
    m_condition = condition;
    DMod->RunQuery(DMod->ADOQuerySchedule,
                   QStringLiteral("SELECT * FROM T_预订事务 WHERE %1 AND %2 ORDER BY 预留日期").arg(range, condition), params, true);
    for (int i = 0; i < 4; ++i) Marker[i]->setVisible(i == marker);
    // The count has to be read after RunQuery, when the dataset holds the new rows.
    LabelRecordCount->setText(QStringLiteral("当前记录数：%1").arg(DMod->ADOQuerySchedule->recordCount()));
}

// The date is worked out again on each click, so a window left open past the change of business
// day moves on to the new one.
void TfrmSchedule::BtnGotToTodayClick()
{
    CurrentFilter = today();
    refreshCounts();
    applyFilter(QStringLiteral("取消预订否 = 0"), -1);
}

void TfrmSchedule::TreeViewDblClick(QTreeWidgetItem *node)
{
    if (!node || !node->parent()) return;   // the root
    // The label itself is the filter, so the tree's texts must keep a form that
    // scheduleFilterCondition understands.
    CurrentFilter = node->text(0);
    applyFilter(QStringLiteral("取消预订否 = 0"), -1);
}

// CurrentFilter is not touched, so the state applies to the day or month chosen last: after a
// click on a month in the tree, the button lists that whole month.
void TfrmSchedule::StateButtonClick(int marker) { applyFilter(QString::fromUtf8(kStateConditions[marker]), marker); }

void TfrmSchedule::Action_AddScheduleExecute()
{
    if (!DMod->RightReserve) {
        dlg::showMessage(this, QStringLiteral("对不起，您没有添加预订事务登记的操作权限"), DMod->MessageTitle, MsgIcon::Error);
        return;
    }
    // Two empty strings are passed since no reservation or room is chosen in this window. The
    // refresh and the message follow once the screen returns, whether or not something was added.
    showScheduleEditScreen(QString(), QString());
    Action_RefreshExecute();
    DMod->SendSysDDEMsg(MsgRoomStateChanged);
}

// Also runs on a double click in the grid. The test for an open dataset with rows must come first,
// because the checks after it read fields of the current row.
void TfrmSchedule::Action_ModifieExecute()
{
    Dataset *q = DMod->ADOQuerySchedule;
    if (!q->isActive() || q->isEmpty()) {
        dlg::showMessage(this, QStringLiteral("操作无效！无数据记录可操作。"), DMod->MessageTitle, MsgIcon::Error);
        return;
    }
    if (q->field(QStringLiteral("取消预订否")).asBool()) {
        dlg::showMessage(this, QStringLiteral("预订已经取消,不能修改!!!。"), DMod->MessageTitle, MsgIcon::Error);
        return;
    }
    // An assigned room stays (the board moves reservations); another
    // business day's reservation is only viewed.
    showScheduleModifyScreen(this, !q->field(QStringLiteral("预订房台代码")).asTrimmed().isEmpty(),
                             q->field(QStringLiteral("查询日期")).asTrimmed() == today());
}

// The refusals run from the state of the data to the rights of the user: no row, already arrived,
// already cancelled, no right. The first that applies gives its message and ends the call, so
// nothing is changed or sent to the stations.
void TfrmSchedule::Action_CancelScheduleExecute()
{
    Dataset *q = DMod->ADOQuerySchedule;
    if (!q->isActive() || q->isEmpty()) {
        dlg::showMessage(this, QStringLiteral("操作无效！无数据记录可操作。"), DMod->MessageTitle, MsgIcon::Error);
        return;
    }
    if (q->field(QStringLiteral("预订受理否")).asBool()) {
        dlg::showMessage(this, QStringLiteral("预订已经到位，不能取消!!!。"), DMod->MessageTitle, MsgIcon::Error);
        return;
    }
    if (q->field(QStringLiteral("取消预订否")).asBool()) {
        dlg::showMessage(this, QStringLiteral("预订已经取消!!!。"), DMod->MessageTitle, MsgIcon::Error);
        return;
    }
    // Cancelling needs the reservation right, as on the board.
    if (!DMod->RightReserve) {
        dlg::showMessage(this, QStringLiteral("对不起，您没有添加预订事务登记或取消预订的操作权限"), DMod->MessageTitle,
                         MsgIcon::Error);
        return;
    }
    // The reservation is named by its 预订服务号, taken from the current row before the refresh closes
    // and reopens the dataset and the row position may change.
    showCancelScheduleScreen(this, q->field(QStringLiteral("预订服务号")).asTrimmed());
    Action_RefreshExecute();
    DMod->SendSysDDEMsg(MsgRoomStateChanged);
}

// The window has no owner and lives on the stack for the length of the modal call; the caller
// receives the dialog's result.
int showScheduleScreen()
{
    TfrmSchedule manager(nullptr);
    manager.setWindowState(Qt::WindowMaximized);
    return dlg::showModal(&manager);
}

} // namespace ktv::reception
