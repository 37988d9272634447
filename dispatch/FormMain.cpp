/*
 * Runs a station screen that polls for newly placed order lines, prints tickets, lists the pending
 * lines and confirms them as produced. One timer polls and prints, another reads a runner's card
 * and confirms, and each is stopped while its own handler works. The rows of ListView and the ids
 * in m_listed must change together, because those ids decide which lines the next load leaves out.
 * Confirming and reprinting hold the poll, work on the chosen ids and print the stored tickets; a
 * print failure goes to a label and the poll retries. The constructor only builds and connects;
 * FormCreate does the first load and starts the timers.
 */
#include "dispatch/FormMain.h"
#include "dispatch/FormCancelOrderMenuQuery.h"
#include "dispatch/FormInsertICWait.h"
#include "dispatch/FormOption.h"
#include "dispatch/FormQuery.h"
#include "dispatch/FormReport.h"
#include "dispatch/FormStopLock.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/Library.h"
#include "platform/Version.h"
#include "platform/report/ReportPreview.h"
#include "shared/FormInput.h"
#include "shared/MainWindowFrame.h"
#include "shared/Operators.h"
#include "shared/OrderKinds.h"
#include "shared/cards/CardRoutines.h"
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QValidator>
#include <QVBoxLayout>

namespace ktv::dispatch {

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

const char *const kTitle = "Travok娱乐管理";
// Both roles sit on the colOrderNo cell of a pending row: this one holds 1 or 0 for the chosen
// mark, the next one the line's 64-bit ID. isChosen, setChosen and idAt depend on that cell.
constexpr int kChosenRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;
const QColor kEvenRow(247, 250, 231);

// Runs a print: "" when it printed, else why it failed.
template <typename F> QString printFailure(F &&print)
{
    // The handlers turn a failed print into text, so the caller can go on with its next ticket. An
    // exception that is none of these three kinds still passes through to the caller.
    try {
        print();
        return QString();
    } catch (const DbError &e) {
        return e.message();
    } catch (const UserError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Typing is limited to a short code, while a listed entry ("code | name")
// keeps its whole text.
class ShortOrListedValidator : public QValidator {
public:
    ShortOrListedValidator(const QStringList &listed, int maxTyped, QObject *parent)
        : QValidator(parent), m_listed(listed), m_maxTyped(maxTyped) {}
    State validate(QString &input, int &) const override
    {
        // With a limit of 8, eight typed characters pass and a ninth is refused, unless the whole
        // text equals a listed entry. Invalid, not Intermediate, is what makes the line edit
        // reject the keystroke at once.
        return input.size() <= m_maxTyped || m_listed.contains(input) ? Acceptable : Invalid;
    }
private:
    QStringList m_listed;
    int m_maxTyped;
};
} // namespace

// Asks for an administrator and a password in one modal box, then checks them against the
// administrator table. Cancelling returns false without a message, while a failed check shows one
// first.
bool CheckAdministrator(QWidget *owner, TDMod &dm)
{
    // Declared outside the block so that the input box is already destroyed when the password is
    // checked and the refusal is shown.
    QString entry, password;
    {
        TfrmInput box(owner);
        box.setWindowTitle(S("系统管理员验证"));
        box.Label->setText(S("请选择系统管理员:"));
        box.setTextMode();
        QStringList admins;
        Dataset q(dm.ADOConnection);
        // Only enabled administrators are offered, but the box is editable, so a code that is not
        // in this list can still be typed and reaches the password check.
        q.setSql(S("SELECT 员工代码, 员工姓名 FROM T_系统管理员 WHERE 启用状态 = 1 ORDER BY 员工代码"));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            admins << q.valueAt(r, 0).toString().trimmed() + S(" | ") + q.valueAt(r, 1).toString().trimmed();
        box.setChoices(admins);
        // This has to come before the validator is set: a combo box that is not editable has no
        // line edit, and lineEdit() would return null.
        box.Edit->setEditable(true);
        box.Edit->lineEdit()->setValidator(new ShortOrListedValidator(admins, 8, box.Edit));
        if (!admins.isEmpty()) box.Edit->setCurrentIndex(0);
        box.showSecond(QString());
        box.Edit2->setEditText(QString());
        box.Edit2->lineEdit()->setMaxLength(8);
        box.Edit2->lineEdit()->setEchoMode(QLineEdit::Password);
        if (dlg::showModal(&box) != mrOk) return false;
        entry = box.text();
        password = box.text2();
    }
    // The first six characters of the entry are taken as the code, so a listed "100001 | name" is
    // checked as "100001", just as if only the code had been typed.
    if (!checkOperatorPassword(dm.ADOConnection, S("T_系统管理员"), entry.left(6), password)) {
        dlg::showMessage(owner, S("用户不存在或密码不正确！请核对。"), S(kTitle), MsgIcon::Error);
        return false;
    }
    return true;
}

// Builds the widgets, menus and timers and connects them, but reads no orders and starts no timer.
// m_dm points at the shared data module, which this window uses and does not delete.
TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent, Qt::FramelessWindowHint), m_dm(DMod)
{
    setObjectName(S("TfrmMain"));
    setWindowTitle(S("Travok酒吧娱乐管理系统 - 出品管理"));
    setFont(uiFont(10));
    m_chosenIcon = markIcon(S("✓"), QColor(0x2e, 0x7d, 0x32));
    m_notChosenIcon = markIcon(QString(), Qt::transparent);
    m_groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    m_lineIcon = style()->standardIcon(QStyle::SP_FileIcon);
    m_itemIcon = style()->standardIcon(QStyle::SP_FileDialogListView);

    QVBoxLayout *layout = mainColumn(this);
    QWidget *central = centralWidget();
    LabelVersion = versionStrip(central);
    layout->addWidget(LabelVersion);

    // Top bar: the confirm button, the toolbar and the clock.
    QHBoxLayout *top = nullptr;
    QWidget *bar = topBar(central, &top);
    SpeedButton1 = new QToolButton(bar);
    SpeedButton1->setObjectName(S("SpeedButton1"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpeedButton1->setIconSize(QSize(40, 40));
    SpeedButton1->setToolTip(S("确认出品"));
    SpeedButton1->setAutoRaise(true);
    top->addWidget(SpeedButton1);
    ToolBar2 = buttonBar(bar, S("ToolBar2"));
    top->addWidget(ToolBar2, 1);
    ToolBtnRefresh = addBarButton(ToolBar2, "ToolBtnRefresh", S("  刷新  "), QStyle::SP_BrowserReload);
    ToolBtnQuery = addBarButton(ToolBar2, "ToolBtnQuery", S("出品查询"), QStyle::SP_FileDialogContentsView);
    ToolBtnSummary = addBarButton(ToolBar2, "ToolBtnSummary", S("出品汇总"), QStyle::SP_FileDialogDetailedView);
    ToolBtnRoomState = addBarButton(ToolBar2, "ToolBtnRoomState", S("房态查询"), QStyle::SP_DirHomeIcon);
    ToolBtnPause = addBarButton(ToolBar2, "ToolBtnPause", S("暂停出品"), QStyle::SP_MediaPause);
    ToolBtnReprint = addBarButton(ToolBar2, "ToolBtnReprint", S("补打票据"), QStyle::SP_FileIcon);
    ToolBtnOption = addBarButton(ToolBar2, "ToolBtnOption", S("系统设置"), QStyle::SP_FileDialogInfoView);
    ToolBtnExit = addBarButton(ToolBar2, "ToolBtnExit", S("退出"), QStyle::SP_DialogCloseButton);
    const ClockLabels clock = clockPanel(bar);
    PanelClock = clock.panel;
    LabelClock = clock.clock;
    LabelDate = clock.date;
    top->addWidget(PanelClock);
    layout->addWidget(bar);

    // Work area: the tree of new groups and the per-item totals on the
    // left, the pending list on the right.
    auto *split = new QSplitter(Qt::Horizontal, central);
    split->setObjectName(S("Splitter"));
    auto *left = new QWidget(split);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    auto *treeHead = new QHBoxLayout;
    LabelTree = new QLabel(S("刚落单项(未打票)"), left);
    LabelTree->setObjectName(S("LabelTree"));
    LabelTree->setFont(uiFont(10, true));
    BtnExpand = new QToolButton(left);
    BtnExpand->setObjectName(S("BtnExpand"));
    BtnExpand->setText(S("扩展"));
    BtnCollapse = new QToolButton(left);
    BtnCollapse->setObjectName(S("BtnCollapse"));
    BtnCollapse->setText(S("合并"));
    treeHead->addWidget(LabelTree, 1);
    treeHead->addWidget(BtnExpand);
    treeHead->addWidget(BtnCollapse);
    leftLayout->addLayout(treeHead);
    TreeView = new QTreeWidget(left);
    TreeView->setObjectName(S("TreeView"));
    TreeView->setHeaderHidden(true);
    leftLayout->addWidget(TreeView, 3);
    ListViewMenuGroup = new QTreeWidget(left);
    ListViewMenuGroup->setObjectName(S("ListViewMenuGroup"));
    ListViewMenuGroup->setRootIsDecorated(false);
    ListViewMenuGroup->setHeaderLabels({S("菜品名称"), S("数量"), S("单位")});
    ListViewMenuGroup->setColumnWidth(0, 120);
    ListViewMenuGroup->setColumnWidth(1, 46);
    ListViewMenuGroup->setColumnWidth(2, 48);
    leftLayout->addWidget(ListViewMenuGroup, 2);

    ListView = new QTreeWidget(split);
    ListView->setObjectName(S("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setUniformRowHeights(true);
    {
        QFont f = uiFont(11);
        // The pixel size replaces the size given to uiFont, so the row text stays 15 pixels high
        // whatever the screen's DPI.
        f.setPixelSize(15);
        ListView->setFont(f);
    }
    // The order must match PendingColumn, because the position in this list is the column number
    // used for captions, widths and cell access.
    const QList<std::pair<QString, int>> columns = {
        {S("落单号"), 90}, {S("房台"), 70},  {S("落单时间"), 72}, {S("菜品名称"), 140}, {S("数量"), 42}, {S("单位"), 42},
        {S("出品要求"), 72}, {S("提赠人"), 80}, {S("点菜人"), 60}, {S("传菜人"), 60}, {S("金额"), 60}, {S("ID"), 0}};
    QStringList captions;
    for (const auto &c : columns) captions << c.first;
    ListView->setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i) ListView->setColumnWidth(i, columns[i].second);
    // The ID stays in the row as hidden text; the code itself reads it from kIdRole through idAt.
    ListView->setColumnHidden(colId, true);
    // The item name takes the width the other columns leave, so that every
    // column stays inside the list on a 1024-pixel screen.
    ListView->header()->setStretchLastSection(false);
    ListView->header()->setSectionResizeMode(colItem, QHeaderView::Stretch);
    // Without this policy the list would not emit customContextMenuRequested, and PopupMenu1 would
    // never open.
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    split->addWidget(left);
    split->addWidget(ListView);
    // Only the list has a stretch factor, so widening the window widens the list and leaves the
    // left pane as it is.
    split->setStretchFactor(1, 1);
    // The left pane starts as wide as its per-item columns; the list takes the rest.
    const int perItem = ListViewMenuGroup->header()->length() + 2 * ListViewMenuGroup->frameWidth()
        + ListViewMenuGroup->verticalScrollBar()->sizeHint().width() + leftLayout->contentsMargins().left()
        + leftLayout->contentsMargins().right();
    split->setSizes({perItem, QWIDGETSIZE_MAX});
    layout->addWidget(split, 1);

    auto *bottom = new QWidget(central);
    bottom->setObjectName(S("PanelBottomBar"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 2, 8, 2);
    LabelICUser = new QLabel(bottom);
    LabelICUser->setObjectName(S("LabelICUser"));
    bottomLayout->addWidget(LabelICUser, 1);
    LabelPrintFault = new QLabel(bottom);
    LabelPrintFault->setObjectName(S("LabelPrintFault"));
    LabelPrintFault->setStyleSheet(S("color: #c62828; font-weight: bold;"));
    LabelPrintFault->hide();
    bottomLayout->addWidget(LabelPrintFault);
    layout->addWidget(bottom);

    auto action = [this](QMenu *m, const char *name, const QString &caption) {
        QAction *a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(S("PopupMenu1"));
    MenuSelectGroup = action(PopupMenu1, "MenuSelectGroup", S("按房台与落单次序选择出品项目(&R)"));
    MenuSelectRoom = action(PopupMenu1, "MenuSelectRoom", S("按房台选择全部出品项(&E)"));
    PopupMenu1->addSeparator();
    MenuSelectAll = action(PopupMenu1, "MenuSelectAll", S("全选所有未出品项(&A)"));
    // The data value becomes the tag of ChooseAll: 1 here marks every row, 0 on the next action
    // clears them. One connection loop below serves both actions.
    MenuSelectAll->setData(1);
    MenuSelectNone = action(PopupMenu1, "MenuSelectNone", S("取消所有已选出品项(&C)"));
    MenuSelectNone->setData(0);
    PopupMenuQuery = new QMenu(this);
    PopupMenuQuery->setObjectName(S("PopupMenuQuery"));
    MenuCancelQuery = action(PopupMenuQuery, "MenuCancelQuery", S("取消品查询(&C)"));
    MenuOutputQuery = action(PopupMenuQuery, "MenuOutputQuery", S("出品汇总查询(&Q)"));
    ToolBtnQuery->setMenu(PopupMenuQuery);
    // A click opens the menu straight away, so this button needs no clicked handler; its two
    // actions carry the work.
    ToolBtnQuery->setPopupMode(QToolButton::InstantPopup);

    Timer = new QTimer(this);
    Timer->setObjectName(S("Timer"));
    // The interval runs from the end of one poll to the start of the next, because TimerTimer
    // stops the timer first and starts it again when done.
    Timer->setInterval(2000);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(S("Timer1"));
    Timer1->setInterval(500);
    TimerClock = new QTimer(this);
    TimerClock->setObjectName(S("TimerClock"));
    TimerClock->setInterval(1000);

    connect(Timer, &QTimer::timeout, this, &TfrmMain::TimerTimer);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    connect(TimerClock, &QTimer::timeout, this, &TfrmMain::TimerClockTimer);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmMain::SpeedButton1Click);
    connect(ListView, &QTreeWidget::itemClicked, this, &TfrmMain::ListViewClick);
    connect(ListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(ListView->viewport()->mapToGlobal(p)); });
    connect(MenuSelectGroup, &QAction::triggered, this, &TfrmMain::ChooseByRoomAndTime);
    connect(MenuSelectRoom, &QAction::triggered, this, &TfrmMain::ChooseByRoom);
    for (QAction *a : {MenuSelectAll, MenuSelectNone})
        connect(a, &QAction::triggered, this, [this, a] { ChooseAll(a->data().toInt()); });
    connect(BtnExpand, &QToolButton::clicked, this, &TfrmMain::BtnExpandClick);
    connect(BtnCollapse, &QToolButton::clicked, this, &TfrmMain::BtnCollapseClick);
    connect(ToolBtnRefresh, &QToolButton::clicked, this, &TfrmMain::ToolBtnRefreshClick);
    connect(MenuCancelQuery, &QAction::triggered, this, &TfrmMain::MenuCancelQueryClick);
    connect(MenuOutputQuery, &QAction::triggered, this, &TfrmMain::MenuOutputQueryClick);
    connect(ToolBtnSummary, &QToolButton::clicked, this, &TfrmMain::ToolBtnSummaryClick);
    connect(ToolBtnRoomState, &QToolButton::clicked, this, &TfrmMain::ToolBtnRoomStateClick);
    connect(ToolBtnPause, &QToolButton::clicked, this, &TfrmMain::ToolBtnPauseClick);
    connect(ToolBtnReprint, &QToolButton::clicked, this, &TfrmMain::ToolBtnReprintClick);
    connect(ToolBtnOption, &QToolButton::clicked, this, &TfrmMain::ToolBtnOptionClick);
    connect(ToolBtnExit, &QToolButton::clicked, this, &TfrmMain::ToolBtnExitClick);
}

TfrmMain::~TfrmMain() = default;

// Draws the icon for an order kind on first use and keeps it in m_kindIcons. The reference points
// into the hash, and a later insert may move its entries, so use it at once, as the callers do by
// passing it to setIcon.
const QIcon &TfrmMain::kindIcon(int ulType)
{
    auto it = m_kindIcons.find(ulType);
    if (it == m_kindIcons.end()) it = m_kindIcons.insert(ulType, orderKindIcon(ulType));
    return *it;
}

void TfrmMain::FormCreate()
{
    LabelVersion->setText(S("Travok酒吧娱乐管理系统") + QLatin1Char(' ') + S("Build 20090609") + S("  ( 版本号：")
                          + GetFileVersionText(QCoreApplication::applicationFilePath()) + QLatin1Char(')'));
    // The window has no frame to maximise with, so it is sized to the screen area that the taskbar
    // leaves free.
    if (const QScreen *s = screen()) setGeometry(s->availableGeometry());
    // The card timer runs only on stations with a card device. Its first tick disables the confirm
    // button, and from then on output is confirmed by card.
    if (m_dm->UseICCardDev) Timer1->start();
    m_dm->CheckUnprintedTickets();
    LoadPendingItems();
    // Called once by hand so that the clock is filled at once and not only after the first second.
    TimerClockTimer();
    TimerClock->start();
    // Started last: the first poll comes 2000 ms later, when the lines already waiting are in the
    // list.
    Timer->start();
}

void TfrmMain::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    // Activating the window resumes a poll that an error stopped; never
    // while the pause lock is up.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) resumePoll();
}

void TfrmMain::resumePoll()
{
    // Starting a timer that is already running restarts its interval, so an extra call only puts
    // the next poll off by up to 2000 ms and never doubles it.
    if (!m_paused) Timer->start();
}

// ---- the poll

void TfrmMain::TimerTimer()
{
    // Stopped while the poll works, so a slow database or printer cannot pile up timeouts. If
    // RefreshNewOrders throws, resumePoll is not reached and the poll stays off until the window
    // is activated or another handler resumes it.
    Timer->stop();
    if (m_paused) return;
    RefreshNewOrders();
    resumePoll();
}

void TfrmMain::RefreshNewOrders()
{
    // A poll asked for while one runs does nothing.
    if (m_polling) return;
    m_polling = true;
    // The guard clears the flag on the early returns and on an exception too; a flag left set
    // would turn every later poll into a no-op.
    const auto done = qScopeGuard([this] { m_polling = false; });
    // With option 1 new lines go straight to the pending list and get their tickets at
    // confirmation. Otherwise a ticket is printed per new group, before its lines are listed.
    if (m_dm->PrintOption == 1) {
        listPendingLines(true);
        printUnprinted();
        return;
    }
    // Tickets left unprinted go out before the next group's.
    printUnprinted();
    const QList<NewGroup> groups = m_dm->ReadNewGroups();
    // With nothing new the tree keeps the groups it showed last, and the pending list is not read
    // again.
    if (groups.isEmpty()) return;
    rebuildTree(groups);
    // One group is claimed per poll. With three groups waiting, the tree shows all three but only
    // the first is printed now; the others are left to later polls.
    PrintNewOrderGroup(groups.first());
    LoadPendingItems();
}

void TfrmMain::printUnprinted()
{
    if (!m_dm->HasUnprintedTickets()) return;
    // An empty result means that the print went through, and showPrintFault then hides the label,
    // so a repaired printer clears the message by itself.
    showPrintFault(printFailure([this] { m_dm->PrintUnprintedTickets(); }));
    sayDroppedTickets();
}

// Follows the steps that claim, store or print tickets, since these can find that a ticket's lines
// are gone. The message box is modal, so the caller waits here until it is closed.
void TfrmMain::sayDroppedTickets()
{
    const QStringList dropped = m_dm->TakeDroppedTickets();
    if (dropped.isEmpty()) return;
    dlg::showMessage(this,
                     S("以下出品小票的出品项已不在当日营业数据中（已日结转入历史或已删除），小票未打印：\n\n")
                         + dropped.join(QLatin1Char('\n')),
                     S(kTitle), MsgIcon::Warning);
}

void TfrmMain::showPrintFault(const QString &reason)
{
    if (reason.isEmpty()) {
        LabelPrintFault->clear();
        LabelPrintFault->hide();
        return;
    }
    int n = 0;
    // The count serves only the text. If the database fails here as well, the label still appears
    // with the reason and a count of 0.
    try {
        n = m_dm->CheckUnprintedTickets();
    } catch (const DbError &) {
        n = 0;
    }
    // The count is filled in first and the reason last, so a "%1" inside the reason is shown as it
    // is and not taken for a place marker.
    LabelPrintFault->setText(S("出品小票未打印：%1 张，每 2 秒自动重打。原因：%2").arg(n).arg(reason));
    LabelPrintFault->setToolTip(reason);
    LabelPrintFault->show();
}

// Replaces the whole tree, one node per group with its lines below it. Painting is off during the
// refill to avoid flicker, and nodes the user had expanded come back collapsed.
void TfrmMain::rebuildTree(const QList<NewGroup> &groups)
{
    TreeView->setUpdatesEnabled(false);
    TreeView->clear();
    for (const NewGroup &g : groups) {
        auto *node = new QTreeWidgetItem(TreeView, {g.roomName + S("(共 %1 项)").arg(g.rows.size())});
        node->setIcon(0, m_groupIcon);
        for (const TicketRow &r : g.rows) {
            auto *child = new QTreeWidgetItem(node, {r.itemName + S(" (") + QString::number(r.quantity) + r.unit + QLatin1Char(')')});
            child->setIcon(0, r.ulType ? kindIcon(r.ulType) : m_lineIcon);
        }
    }
    TreeView->setUpdatesEnabled(true);
}

void TfrmMain::PrintNewOrderGroup(const NewGroup &group)
{
    // The claim may yield no ticket; then nothing is printed, but dropped tickets are still
    // reported and the totals still reloaded.
    if (const std::optional<StoredTicket> ticket = m_dm->ClaimNewOrderGroup(group)) PrintTicket(*ticket);
    sayDroppedTickets();
    LoadPendingSummary();
}

void TfrmMain::PrintTicket(const StoredTicket &ticket)
{
    // The ticket stays stored unprinted on failure: the poll prints it again.
    const QString why = printFailure([&] { m_dm->PrintStoredTicket(ticket); });
    // Only a failure touches the label. A ticket that prints well must not hide the fault of
    // another one that is still waiting; clearing is left to printUnprinted.
    if (!why.isEmpty()) showPrintFault(why);
}

void TfrmMain::LoadPendingItems() { listPendingLines(false); }

void TfrmMain::listPendingLines(bool moveNew)
{
    // Only the lines not listed yet come back: the rows listed stay as they are.
    m_dm->OpenPendingLines(QList<qint64>(m_listed.cbegin(), m_listed.cend()), moveNew);
    // Taken before the rows are added, this is the index of the first new row: with 10 rows listed
    // and 3 coming in, colouring starts at row 10.
    const int listed = ListView->topLevelItemCount();
    // ADOQuery is shared, and LoadPendingSummary refills the same dataset, so this walk has to
    // finish before anything else queries through it.
    for (m_dm->ADOQuery->first(); !m_dm->ADOQuery->eof(); m_dm->ADOQuery->next()) addEntry(*m_dm->ADOQuery);
    // Rows are appended: the rows above keep their colours.
    recolour(listed);
}

// Appends one row from the dataset's current record. The caller must make sure the ID is not
// listed yet, because nothing here checks for a duplicate.
void TfrmMain::addEntry(const Dataset &row)
{
    const qint64 id = row.field(S("ID")).asInt64();
    auto *item = new QTreeWidgetItem(ListView);
    item->setText(colOrderNo, row.field(S("落单序号")).asString());
    item->setText(colRoom, row.field(S("房台名称")).asTrimmed());
    item->setText(colOrderTime, row.field(S("落单时间")).asTrimmed());
    item->setText(colItem, row.field(S("菜品名称")).asTrimmed());
    item->setText(colQuantity, row.field(S("数量")).asString());
    item->setTextAlignment(colQuantity, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(colUnit, row.field(S("单位")).asTrimmed());
    item->setText(colDemand, row.field(S("出品要求")).asString());
    item->setText(colGiver, row.field(S("提赠人姓名")).asTrimmed());
    const int ulType = row.field(S("提赠方式代码")).asInt();
    // Kind 0 stands for a line without a giving kind, so the giver cell then stays without an
    // icon.
    if (ulType != 0) item->setIcon(colGiver, kindIcon(ulType));
    item->setText(colOrderer, row.field(S("点菜人姓名")).asTrimmed());
    item->setText(colRunner, row.field(S("传菜人姓名")).asTrimmed());
    item->setText(colAmount, row.field(S("金额")).asMoney().toDisplay());
    item->setTextAlignment(colAmount, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(colId, QString::number(id));
    item->setData(colOrderNo, kIdRole, id);
    // From here on the next load leaves this line out. Whoever deletes the row must remove the ID
    // as well, or the line could not be listed again.
    m_listed.insert(id);
    // Sets the mark's value and its icon together, so a new row starts out explicitly not chosen.
    setChosen(ListView->indexOfTopLevelItem(item), false);
}

void TfrmMain::recolour(int from)
{
    for (int i = from; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListView->topLevelItem(i);
        const QBrush b = i % 2 == 0 ? QBrush(kEvenRow) : QBrush();
        // A row that kept its parity keeps its colour.
        if (item->background(0) == b) continue;
        // The hidden ID column is coloured too. Odd rows get an empty brush, which also takes away
        // the colour of a row that used to be even.
        for (int c = 0; c < kPendingColumns; ++c) item->setBackground(c, b);
    }
}

void TfrmMain::LoadPendingSummary()
{
    // Totals come from the database, not from ListView, and are grouped by name and unit: 2 and 3
    // bottles of one item give one row of 5, while a case of it gets a row of its own. Only this
    // department's pending lines that are neither confirmed nor cancelled count.
    m_dm->RunQuery(m_dm->ADOQuery,
                   S("SELECT SUM(数量) AS 总数, 菜品名称, 单位 FROM ") + linesIn(m_dm->ADOConnection, "ix_consume_pending_output")
                       + S(" WHERE 出品状态 = '待出品' AND 确认出品否 = 0 AND 取消单否 = 0 AND 出品部门代码 = :d "
                           "GROUP BY 菜品名称, 单位 ORDER BY 菜品名称"),
                   {{S("d"), m_dm->OutMarkDept}}, true);
    ListViewMenuGroup->clear();
    for (m_dm->ADOQuery->first(); !m_dm->ADOQuery->eof(); m_dm->ADOQuery->next()) {
        auto *item = new QTreeWidgetItem(ListViewMenuGroup, {m_dm->ADOQuery->field(S("菜品名称")).asTrimmed(),
                                                             m_dm->ADOQuery->field(S("总数")).asString(),
                                                             m_dm->ADOQuery->field(S("单位")).asTrimmed()});
        item->setIcon(0, m_itemIcon);
    }
}

// ---- chosen entries

qint64 TfrmMain::idAt(int row) const
{
    const QTreeWidgetItem *item = ListView->topLevelItem(row);
    // 0 means that there is no such row.
    return item ? item->data(colOrderNo, kIdRole).toLongLong() : 0;
}

bool TfrmMain::isChosen(int row) const
{
    const QTreeWidgetItem *item = ListView->topLevelItem(row);
    return item && item->data(colOrderNo, kChosenRole).toInt() == 1;
}

void TfrmMain::setChosen(int row, bool chosen)
{
    QTreeWidgetItem *item = ListView->topLevelItem(row);
    if (!item) return;
    // The value is what isChosen reads and the icon is what the user sees; both change only here,
    // which keeps them in step.
    item->setData(colOrderNo, kChosenRole, chosen ? 1 : 0);
    item->setIcon(colOrderNo, chosenIcon(chosen));
}

QList<qint64> TfrmMain::chosenIds() const
{
    // The ids come out in list order, top to bottom.
    QList<qint64> ids;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        if (isChosen(i)) ids << idAt(i);
    return ids;
}

void TfrmMain::ListViewClick()
{
    const QList<QTreeWidgetItem *> selected = ListView->selectedItems();
    QTreeWidgetItem *first = nullptr;
    // Qt promises no order for selectedItems, so the rows are walked from the top. With rows 2 to
    // 5 selected, a click flips the mark of row 2 alone.
    for (int i = 0; i < ListView->topLevelItemCount() && !first; ++i)
        if (selected.contains(ListView->topLevelItem(i))) first = ListView->topLevelItem(i);
    if (!first) return;
    const int row = ListView->indexOfTopLevelItem(first);
    setChosen(row, !isChosen(row));
}

void TfrmMain::ChooseByRoomAndTime()
{
    QTreeWidgetItem *cur = ListView->currentItem();
    // An item can stay current after it has been deselected, so both are checked before it is
    // taken as the pattern.
    if (!cur || !cur->isSelected()) return;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView->topLevelItem(i);
        // Room and time are compared as shown in the cells, over the whole list, so matching rows
        // need not be adjacent. Marks are only added; rows chosen earlier stay chosen.
        if (item->text(colRoom) == cur->text(colRoom) && item->text(colOrderTime) == cur->text(colOrderTime))
            setChosen(i, true);
    }
}

void TfrmMain::ChooseByRoom()
{
    QTreeWidgetItem *cur = ListView->currentItem();
    if (!cur || !cur->isSelected()) return;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        if (ListView->topLevelItem(i)->text(colRoom) == cur->text(colRoom)) setChosen(i, true);
}

void TfrmMain::ChooseAll(int tag)
{
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) setChosen(i, tag == 1);
}

// Used when a card arrives and nothing is chosen. It marks the unbroken run of rows that share the
// top row's room and time: with rows A, A, B, A of the same time, only the first two are marked.
void TfrmMain::chooseTopGroup()
{
    const QTreeWidgetItem *top = ListView->topLevelItem(0);
    if (!top) return;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView->topLevelItem(i);
        if (item->text(colRoom) != top->text(colRoom) || item->text(colOrderTime) != top->text(colOrderTime)) break;
        setChosen(i, true);
    }
}

void TfrmMain::BtnExpandClick() { TreeView->expandAll(); }
void TfrmMain::BtnCollapseClick() { TreeView->collapseAll(); }

// ---- output

void TfrmMain::SpeedButton1Click()
{
    if (ListView->topLevelItemCount() == 0) return;
    if (chosenIds().isEmpty()) {
        dlg::showMessage(this, S("请选择需要确认出品的菜品！"), S(kTitle), MsgIcon::Error);
        return;
    }
    bool tickets = false;
    // Only option 1 prints at confirmation; in the other modes the group's ticket was already made
    // by the poll, so the lines are confirmed without one.
    if (m_dm->PrintOption == 1) {
        if (m_dm->UseICCardDev) {
            TfrmInsertICWait prompt(this);
            // Leaving the prompt without a card confirms nothing and keeps the previous runner.
            if (dlg::showModal(&prompt) != mrOk) return;
            RunnerCode = prompt.RunnerCode;
            RunnerName = prompt.RunnerName;
            LabelICUser->setText(S("最后插卡人操作人：") + RunnerName + S("( ") + RunnerCode + S(" )"));
        }
        tickets = true;
    }
    ConfirmChosenLines(tickets);
}

// Confirms for the runner held in the window. The debt settings of TakeOut keep their defaults
// here; only the card path in Timer1Timer fills them.
void TfrmMain::ConfirmChosenLines(bool withTickets)
{
    TakeOut t;
    t.runnerCode = RunnerCode;
    t.runnerName = RunnerName;
    t.tickets = withTickets;
    takeOutChosen(t);
}

Confirmation TfrmMain::takeOutChosen(const TakeOut &t)
{
    Timer->stop();
    // Runs on every way out, an exception included, so the poll cannot stay off after a
    // confirmation. While the pause lock is up it does nothing.
    const auto resume = qScopeGuard([this] { resumePoll(); });
    const Confirmation c = m_dm->ConfirmOutput(chosenIds(), t);
    // If the confirmation did not go through, rows, marks and totals stay as they were, and the
    // caller finds the reason in the returned outcome.
    if (c.outcome.done()) {
        // A chosen entry whose line is produced, here or at another station,
        // leaves the list; the gone ones leave with the reload below.
        const QSet<qint64> gone(c.gone.cbegin(), c.gone.cend());
        int first = ListView->topLevelItemCount();
        // Walking from the bottom keeps the indexes still to be visited valid, and first ends at
        // the topmost removed row. Removing rows 5 and 2 of 8 leaves first at 2; removing none
        // leaves it at the row count, so recolour has nothing to do.
        for (int i = first - 1; i >= 0; --i)
            if (isChosen(i) && !gone.contains(idAt(i))) {
                // Must come before the row is taken out, because afterwards index i belongs to the
                // next row.
                m_listed.remove(idAt(i));
                // takeTopLevelItem hands the item over to the caller, hence the delete.
                delete ListView->takeTopLevelItem(i);
                first = i;
            }
        recolour(first);
        // The list is already up to date at this point. PrintTicket catches the usual print
        // errors, so one failing ticket does not hold back the rest.
        for (const StoredTicket &ticket : c.tickets) PrintTicket(ticket);
        sayDroppedTickets();
        if (!c.gone.isEmpty())
            reloadAfterGoneLines(S("所选出品项中有 %1 项已不在当日营业数据中（已日结转入历史或已删除），未确认出品。")
                                     .arg(c.gone.size()));
        LoadPendingSummary();
    }
    return c;
}

void TfrmMain::reloadAfterGoneLines(const QString &what)
{
    QList<qint64> listed;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) listed << idAt(i);
    // Every listed row is checked, not just the chosen ones, so entries that vanished for the same
    // reason leave in the same pass.
    const QSet<qint64> present = m_dm->PresentLines(listed);
    QStringList left;
    int first = ListView->topLevelItemCount();
    for (int i = first - 1; i >= 0; --i) {
        if (present.contains(idAt(i))) continue;
        const QTreeWidgetItem *item = ListView->topLevelItem(i);
        // The walk goes upwards, so prepending restores the list's order in the message. Passing
        // all five texts to one arg call keeps a percent sign in an item name from being read as a
        // marker.
        left.prepend(S("落单号 %1  %2  %3  %4%5")
                         .arg(item->text(colOrderNo), item->text(colRoom), item->text(colItem), item->text(colQuantity),
                              item->text(colUnit)));
        m_listed.remove(idAt(i));
        delete ListView->takeTopLevelItem(i);
        first = i;
    }
    // The rows that stay are recoloured before new ones are appended, because listPendingLines
    // colours only from the first new row on.
    recolour(first);
    LoadPendingItems();
    LoadPendingSummary();
    dlg::showMessage(this,
                     what + S("\n\n待出品列表已重新载入，已移除以下不在当日营业数据中的出品项：\n") + left.join(QLatin1Char('\n')),
                     S(kTitle), MsgIcon::Warning);
}

void TfrmMain::BuildOutputTicket(OutputKind kind, const QString &runnerName)
{
    // A normal ticket is part of a confirmation, which uses the window's current runner; the
    // runnerName argument counts only for a reprint.
    if (kind == OutputKind::Normal) {
        ConfirmChosenLines(true);
        return;
    }
    Timer->stop();
    const auto resume = qScopeGuard([this] { resumePoll(); });
    QList<qint64> gone;
    // A reprint confirms nothing: the rows stay listed and chosen. Lines that are no longer there
    // come back in gone and are reported after the printing.
    for (const StoredTicket &t : m_dm->StoreReprintTickets(chosenIds(), runnerName, &gone)) PrintTicket(t);
    sayDroppedTickets();
    if (!gone.isEmpty())
        reloadAfterGoneLines(
            S("所选出品项中有 %1 项已不在当日营业数据中（已日结转入历史或已删除），未补打。").arg(gone.size()));
}

// Polls the card reader and, once a valid card is on it, confirms the chosen entries for its
// runner, choosing the top group if nothing is marked.
void TfrmMain::Timer1Timer()
{
    if (SpeedButton1->isEnabled()) SpeedButton1->setEnabled(false);
    // Keeps a card that is left on the reader from starting a second confirmation while a message
    // box of this one is open.
    Timer1->stop();
    // Every end of the handler, an error included, lets a card be read again.
    const auto again = qScopeGuard([this] { Timer1->start(); });
    try {
        // With nothing to confirm the reader is not even asked, so a card shown to an empty list
        // has no effect.
        if (ListView->topLevelItemCount() == 0) return;
        QString cardNo;
        quint32 serial = 0;
        // A result other than 0 ends the tick without a message; the next attempt follows 500 ms
        // later.
        if (ReadCardNoByType(m_dm->CardType, quint16(m_dm->ICDrvPort), quint32(m_dm->ICDrvBaud), true, cardNo, serial) != 0)
            return;
        const QString name = m_dm->RunnerOfCard(cardNo, serial);
        if (name.isEmpty()) {
            dlg::showMessage(this, S("当前卡无效，操作不能继续！"), S("Ulvar出品管理"), MsgIcon::Error);
            return;
        }
        // The card's holder becomes the current runner and stays so afterwards, so a later reprint
        // carries this name.
        RunnerName = name;
        RunnerCode = cardNo;
        // Entries marked by hand take precedence; the automatic choice only steps in when there
        // are none.
        if (chosenIds().isEmpty()) chooseTopGroup();
        TakeOut t;
        t.runnerCode = RunnerCode;
        t.runnerName = RunnerName;
        t.tickets = true;
        t.raiseDebt = m_dm->SysOpt.SysOpt_InstantPayFlowMode == 1;
        t.blockOpenDebt = m_dm->SysOpt.SysOpt_InstantPayedMoneyLimit;
        const Confirmation c = takeOutChosen(t);
        if (!c.outcome.done()) dlg::showMessage(this, c.outcome.reason, S("Ulvar娱乐管理"), MsgIcon::Error);
    } catch (...) {
        Application::showException(std::current_exception());
    }
}

// ---- clock and toolbar

void TfrmMain::TimerClockTimer() { showClock({PanelClock, LabelClock, LabelDate}, QString()); }

void TfrmMain::ToolBtnRefreshClick()
{
    RefreshNewOrders();
    // RefreshNewOrders reloads the totals only when it handles a new group, so the button does it
    // in any case.
    LoadPendingSummary();
}

void TfrmMain::MenuCancelQueryClick()
{
    // The poll is not stopped for this dialog and goes on behind it, unlike with the output query
    // and the summary.
    TfrmCancelOrderMenuQuery q(this);
    dlg::showModal(&q);
}

void TfrmMain::MenuOutputQueryClick()
{
    Timer->stop();
    const auto resume = qScopeGuard([this] { resumePoll(); });
    TfrmQuery q(this);
    dlg::showModal(&q);
}

void TfrmMain::ToolBtnSummaryClick()
{
    Timer->stop();
    const auto resume = qScopeGuard([this] { resumePoll(); });
    // Declared before the preview, which shows its QuickRep1: locals are destroyed in reverse
    // order, so the report outlives the preview.
    TfrmReport report(this, 1);
    report::PreviewDialog preview(report.QuickRep1, S("出品汇总报表"), this);
    dlg::showModal(&preview);
}

void TfrmMain::ToolBtnRoomStateClick()
{
    using ShowFn = void (*)();
    // The function is looked up by its exported name, so the compiler cannot check the type:
    // ShowFn has to match the library's real signature, with no arguments and no result.
    callLibrary<ShowFn>(S("Dornick"), "ShowFormRoomStateTotal", [](ShowFn f) { f(); });
}

void TfrmMain::ToolBtnPauseClick()
{
    // Nothing polls while the lock is up, whichever window gets activated;
    // the runner-card timer goes on.
    Timer->stop();
    // Set before the lock is shown, because activating the window calls resumePoll, which would
    // otherwise switch the poll on again behind the lock.
    m_paused = true;
    {
        // The inner block ends the pause, even after an exception, before the timer is started
        // below; TimerTimer would return at once if the flag were still set.
        const auto unlock = qScopeGuard([this] { m_paused = false; });
        TfrmStopLock lock(this);
        dlg::showModal(&lock);
    }
    Timer->start();
}

void TfrmMain::ToolBtnReprintClick()
{
    if (chosenIds().isEmpty()) {
        dlg::showMessage(this, S("要补打出品小票，必须在待出品列表中选择要打印的出品项。"), S(kTitle), MsgIcon::Information);
        return;
    }
    BuildOutputTicket(OutputKind::Reprint, RunnerName);
}

void TfrmMain::ToolBtnOptionClick()
{
    // The settings dialog is not even created until the administrator check has passed.
    if (!CheckAdministrator(this, *m_dm)) return;
    TfrmOption option(this, *m_dm);
    if (dlg::showModal(&option) != mrOk) return;
    // The new settings take effect only after a restart. Declining leaves the program running as
    // it is; accepting ends the event loop with code 0 once control returns to it.
    if (dlg::askYesNo(this, S("要使新的设置生效，必须重新启动本系统。\n\n是否现在就退出本系统？"), S(kTitle), MsgIcon::Warning))
        QCoreApplication::exit(0);
}

void TfrmMain::ToolBtnExitClick() { close(); }

} // namespace ktv::dispatch
