/*
 * Builds the operation-log window in its constructor and runs it on two datasets: one holds the
 * people of the chosen staff kind, the other feeds the grid through GridModel. A change of tree
 * node runs the first query and refills the icon list; a selection there gives the second query a
 * new statement and parameters and opens it. The log dataset keeps what it was last given, so
 * refreshing only has to reopen it. Printing takes its rows from the same GridModel and its
 * heading from UserName and UserID. Both datasets are opened through openQuery, which turns an
 * exception into a message and a false result.
 */
#include "plugins/Marvest/FormMainQuery.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/report/GridReport.h"
#include "platform/report/ReportPreview.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

namespace ktv::plugins {

namespace {

// The staff kinds of the tree and the one statement that lists each kind's
// enabled people: the table comes from this list, never from the node's text.
struct StaffKind {
    const char *caption;
    const char *sql;
};
// A row's position is its identity: the constructor stores it in the tree node and TreeViewChange
// uses it as the index here. Each statement must return 员工代码 and 员工姓名, because the list is filled
// by those names.
const StaffKind kStaffKinds[] = {
    {"收银员", "SELECT 员工代码, 员工姓名 FROM T_收银员 WHERE 启用状态 = 1 ORDER BY 员工代码"},
    {"咨客员", "SELECT 员工代码, 员工姓名 FROM T_咨客员 WHERE 启用状态 = 1 ORDER BY 员工代码"},
    {"出品员", "SELECT 员工代码, 员工姓名 FROM T_出品员 WHERE 启用状态 = 1 ORDER BY 员工代码"},
    {"点单员", "SELECT 员工代码, 员工姓名 FROM T_点单员 WHERE 启用状态 = 1 ORDER BY 员工代码"},
};

// Set in the constructor but not opened there. It has no parameters, so refreshing before a person
// has been picked runs it as it stands.
const char kWholeLiveLog[] = "SELECT 操作时间, 员工姓名, 操作类型, 操作描述 FROM S_系统操作日志 ORDER BY 操作时间";
const char kLiveLog[] = "SELECT 操作时间, 员工姓名, 操作类型, 操作描述 FROM S_系统操作日志 "
                        "WHERE 员工代码 = :code ORDER BY 操作时间";
// BETWEEN includes both ends: equal dates select that single day, and a start later than the end
// matches no rows.
const char kHistoryLog[] = "SELECT 操作时间, 员工姓名, 操作类型, 操作描述 FROM S_历史系统操作日志 "
                           "WHERE 员工代码 = :code AND 查询日期 BETWEEN :from AND :to ORDER BY 操作时间";

// The Chinese literals in this source are UTF-8 bytes; reading them as Latin-1 would garble
// captions and column names.
QString u(const char *s) { return QString::fromUtf8(s); }

QToolButton *toolButton(QToolBar *bar, const char *name, const QString &caption)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

// Starts on the Clock's current date, so two fresh pickers span exactly today.
QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(Clock::now().date(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// The order matters: the log dataset must exist before GridModel is built on it, and the model
// must have its columns before the widths are applied. Signals are connected after the tree is
// filled, so building the window runs no query.
TfrmMainQuery::TfrmMainQuery(const QString &connectionName, bool byDate, QWidget *parent)
    : KDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_byDate(byDate)
{
    setObjectName(QStringLiteral("TfrmMainQuery"));
    setWindowTitle(QStringLiteral("操作日志查询"));
    QFont f = uiFont();
    f.setPixelSize(12);
    setFont(f);

    Image1 = new QLabel(QStringLiteral("  操作日志查询"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedHeight(36);
    Image1->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 16px; font-weight: bold; "
                                         "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f3f7a, stop:1 #5b86c5); }"));
    // A frameless window has no title bar to drag, so eventFilter watches this label for presses
    // instead.
    Image1->installEventFilter(this);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBtnRefresh = toolButton(toolBar, "ToolBtnRefresh", QStringLiteral("刷新"));
    ToolButton1 = toolButton(toolBar, "ToolButton1", QStringLiteral("查找"));
    ToolButton2 = toolButton(toolBar, "ToolButton2", QStringLiteral("打印"));
    ToolButton3 = toolButton(toolBar, "ToolButton3", QStringLiteral("  退出  "));

    PanelDateQuery = new QWidget(this);
    PanelDateQuery->setObjectName(QStringLiteral("PanelDateQuery"));
    DatePick1 = datePicker(PanelDateQuery, "DatePick1");
    DatePick2 = datePicker(PanelDateQuery, "DatePick2");
    auto *dateOk = new QPushButton(QStringLiteral("确定"), PanelDateQuery);
    dateOk->setObjectName(QStringLiteral("Button1"));
    auto *dates = new QHBoxLayout(PanelDateQuery);
    dates->setContentsMargins(4, 0, 4, 0);
    dates->addWidget(new QLabel(QStringLiteral("起始日期："), PanelDateQuery));
    dates->addWidget(DatePick1);
    dates->addWidget(new QLabel(QStringLiteral("截至日期："), PanelDateQuery));
    dates->addWidget(DatePick2);
    dates->addWidget(dateOk);
    // The panel and its pickers are created in both modes and merely hidden for the live log, so
    // DatePick1 and DatePick2 are valid pointers either way.
    PanelDateQuery->setVisible(byDate);

    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setRootIsDecorated(false);
    for (int i = 0; i < int(std::size(kStaffKinds)); ++i) {
        auto *node = new QTreeWidgetItem(TreeView, QStringList{u(kStaffKinds[i].caption)});
        // The index into kStaffKinds travels with the node, so a caption can change without
        // affecting which statement runs.
        node->setData(0, Qt::UserRole, i);
    }

    ListView = new QListWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setViewMode(QListView::IconMode);
    ListView->setResizeMode(QListView::Adjust);
    // Icon mode would otherwise let the operator drag people about; Static pins them to the grid.
    ListView->setMovement(QListView::Static);
    ListView->setIconSize(QSize(32, 32));
    ListView->setGridSize(QSize(80, 64));
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);

    // The false argument looks the connection up without trying to open it, so the constructor
    // does not wait on the database.
    ADOQueryOperUser = new Dataset(QSqlDatabase::database(connectionName, false), this, QStringLiteral("ADOQueryOperUser"));
    ADOQuerySysOperLog = new Dataset(QSqlDatabase::database(connectionName, false), this, QStringLiteral("ADOQuerySysOperLog"));
    ADOQuerySysOperLog->setSql(u(kWholeLiveLog));

    DBAdvStringGrid = new QTableView(this);
    DBAdvStringGrid->setObjectName(QStringLiteral("DBAdvStringGrid"));
    GridModel = new DatasetModel(ADOQuerySysOperLog, this);
    // All three log statements select these same four columns, so the column set stays valid when
    // the statement is exchanged.
    const QList<DatasetModel::Column> columns{{u("操作时间"), u("操作时间"), 150},
                                              {u("员工姓名"), u("员工姓名"), 80},
                                              {u("操作类型"), u("操作类型"), 120},
                                              {u("操作描述"), u("操作描述"), 360}};
    GridModel->setColumns(columns);
    DBAdvStringGrid->setModel(GridModel);
    DBAdvStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBAdvStringGrid->verticalHeader()->setDefaultSectionSize(20);
    // The first three columns take 150 + 80 + 120 = 350 pixels; the last one's 360 gives way to
    // the stretch set below.
    for (int c = 0; c < columns.size(); ++c) DBAdvStringGrid->setColumnWidth(c, columns[c].width);
    // A description is read whole: it takes the rest of the width and its
    // row grows to as many lines as it needs.
    DBAdvStringGrid->horizontalHeader()->setStretchLastSection(true);
    DBAdvStringGrid->setWordWrap(true);
    DBAdvStringGrid->setTextElideMode(Qt::ElideNone);
    DBAdvStringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *top = new QHBoxLayout;
    top->addWidget(toolBar);
    top->addStretch(1);
    top->addWidget(PanelDateQuery);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(TreeView);
    split->addWidget(ListView);
    // 160 + 640 matches the 800-pixel width that FormCreate gives the window.
    split->setSizes({160, 640});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Image1);
    layout->addLayout(top);
    layout->addWidget(split, 2);
    layout->addWidget(DBAdvStringGrid, 3);

    // The signal also carries the previous node, which is dropped here; the new one can be null
    // when no item is current.
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) { TreeViewChange(node); });
    connect(ListView, &QListWidget::itemSelectionChanged, this, &TfrmMainQuery::ListViewChange);
    connect(ToolBtnRefresh, &QToolButton::clicked, this, &TfrmMainQuery::ToolBtnRefreshClick);
    connect(ToolButton2, &QToolButton::clicked, this, &TfrmMainQuery::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmMainQuery::ToolButton3Click);
    FormCreate();
}

void TfrmMainQuery::FormCreate()
{
    resize(800, 600);
    // The resize must come first, since the offset is half the final size. On an available area of
    // 1920 x 1040 at the origin the centre is (959, 519), which puts the corner at (559, 219).
    // Without a screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// Closing first makes a repeated open fetch fresh rows. Catching everything matters because the
// callers run as slots, and an exception must not unwind into Qt's event loop.
bool TfrmMainQuery::openQuery(Dataset *ds)
{
    try {
        ds->close();
        ds->open();
        return true;
    } catch (...) {
        Application::showException(std::current_exception());
        return false;
    }
}

void TfrmMainQuery::TreeViewChange(QTreeWidgetItem *node)
{
    if (!node) return;
    const int kind = node->data(0, Qt::UserRole).toInt();
    if (kind < 0 || kind >= int(std::size(kStaffKinds))) return;
    ADOQueryOperUser->setSql(u(kStaffKinds[kind].sql));
    const bool opened = openQuery(ADOQueryOperUser);
    // Cleared even when the query failed, so the people of the previous kind do not stay listed
    // under the new node.
    ListView->clear();
    if (!opened) return;
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogInfoView);
    for (int r = 0; r < ADOQueryOperUser->recordCount(); ++r) {
        auto *item = new QListWidgetItem(icon, ADOQueryOperUser->valueAt(r, u("员工姓名")).toString().trimmed(), ListView);
        // The code rides along unseen, which keeps two people of the same name apart. Trimming
        // keeps padding out of the later comparison with :code.
        item->setData(Qt::UserRole, ADOQueryOperUser->valueAt(r, u("员工代码")).toString().trimmed());
    }
}

void TfrmMainQuery::ListViewChange()
{
    const QList<QListWidgetItem *> selected = ListView->selectedItems();
    // With nothing selected, the grid, UserName and UserID keep the last person.
    if (selected.isEmpty()) return;
    UserName = selected.first()->text();
    UserID = selected.first()->data(Qt::UserRole).toString();
    ADOQuerySysOperLog->setSql(u(m_byDate ? kHistoryLog : kLiveLog));
    // Values bound for the previous person are dropped before the new ones go in; the names bound
    // below must match the placeholders of the statement just set.
    ADOQuerySysOperLog->clearParams();
    ADOQuerySysOperLog->bind(QStringLiteral("code"), UserID);
    if (m_byDate) {
        ADOQuerySysOperLog->bind(QStringLiteral("from"), DatePick1->date().toString(QStringLiteral("yyyy-MM-dd")));
        ADOQuerySysOperLog->bind(QStringLiteral("to"), DatePick2->date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    openQuery(ADOQuerySysOperLog);
}

void TfrmMainQuery::ToolBtnRefreshClick() { openQuery(ADOQuerySysOperLog); }

// The preview holds a pointer to the report, so the report is declared first and destroyed last;
// the modal call keeps both alive while the preview is open.
void TfrmMainQuery::ToolButton2Click()
{
    report::Report rep(nullptr, QStringLiteral("操作日志"));
    rep.title = QStringLiteral("操作日志");
    report::GridPrintSettings settings;
    // With UserID 07 the third line ends in " (07 ) 操作日志"; the empty strings keep the other title
    // lines blank.
    settings.titleLines = {QString(), QString(), UserName + QStringLiteral(" (") + UserID + QStringLiteral(" ) 操作日志"), QString()};
    settings.font = report::reportFont(12);
    settings.headerHeightMm = report::px(20);
    settings.orientation = QPageLayout::Portrait;
    report::setUpGridReport(rep, *GridModel, settings);
    report::PreviewDialog preview(&rep, QStringLiteral("操作日志打印预览"), this);
    dlg::showModal(&preview);
}

void TfrmMainQuery::ToolButton3Click() { done(mrCancel); }

void TfrmMainQuery::Image1MouseDown()
{
    // The window manager moves the window while the button is held.
    if (QWindow *w = windowHandle()) w->startSystemMove();
}

bool TfrmMainQuery::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, which is valid only for a mouse event. The press is
    // passed on to the base class rather than swallowed here.
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        Image1MouseDown();
    return KDialog::eventFilter(watched, event);
}

} // namespace ktv::plugins
