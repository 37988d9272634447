/*
 * Shows the walk-outs of a day or month in a grid beside a date tree, and leads to adding,
 * changing and deleting them. The grid, the delete and TfrmEscapeEdit share DMod->ADOQueryEscape,
 * so the dialog works on the row selected in the grid. The constructor names the update table,
 * opens the current business date and then builds the tree; a double click below the tree's root
 * reopens the dataset with that node's text as filter.
 */
#include "reception/FormEscape.h"
#include "platform/Clock.h"
#include "platform/Application.h"
#include "reception/DataModule.h"
#include "reception/DateTree.h"
#include "reception/FormEscapeEdit.h"
#include "reception/FormSchedule.h"
#include "reception/Screens.h"
#include <QKeyEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace ktv::reception {
using namespace ktv::shared;

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

// The window has no frame, so the coloured band stands in for the title bar and the toolbar's last
// button closes it.
TfrmEscape::TfrmEscape(QWidget *owner) : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(S("TfrmEscape"));
    setWindowTitle(S("走客管理"));
    // Wide enough for the grid's columns on a 1024 × 768 screen.
    resize(1000, 600);
    setFont(uiFont(10));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *band = new QWidget(this);
    band->setObjectName(S("PanelTitle"));
    band->setStyleSheet(S("#PanelTitle { background: #1f4e8c; } QLabel { color: white; }"));
    LabelTitle = new QLabel(S("走客管理"), band);
    LabelTitle->setFont(uiFont(14, true));
    LabelVersion = new QLabel(band);
    LabelVersion->setObjectName(S("LabelVersion"));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->addWidget(LabelTitle);
    bandRow->addStretch(1);
    bandRow->addWidget(LabelVersion);
    column->addWidget(band);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(S("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const char *name, const char *caption) {
        QAction *a = ToolBar1->addAction(S(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    ToolBtnRefresh = action("ToolBtnRefresh", "刷新");
    ToolButton1 = action("ToolButton1", "添加走客");
    ToolBtnModified = action("ToolBtnModified", "修改");
    ToolButton11 = action("ToolButton11", "删除");
    ToolButton12 = action("ToolButton12", "打印");
    ToolButton3 = action("ToolButton3", "关闭");
    column->addWidget(ToolBar1);

    auto *split = new QSplitter(this);
    TreeView = new QTreeWidget(split);
    TreeView->setObjectName(S("TreeView"));
    TreeView->setHeaderHidden(true);
    DBGridEscape = new DBGrid(DMod->ADOQueryEscape,
                              {{S("走客时间"), S("走客时间"), 150},
                               {S("房台名称"), S("房台名"), 80},
                               {S("客户名称"), S("客户名称"), 110},
                               {S("走客人数"), S("走客人数"), 70},
                               {S("走客原因"), S("走客原因"), 220},
                               {S("客户需求"), S("客户需求"), 220}},
                              split);
    DBGridEscape->setObjectName(S("DBGridEscape"));
    // The grid takes the width gained when the window grows; 200 + 800 fills the 1000 set above.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});
    column->addWidget(split, 1);

    connect(ToolBtnRefresh, &QAction::triggered, this, &TfrmEscape::ToolBtnRefreshClick);
    connect(ToolButton1, &QAction::triggered, this, &TfrmEscape::ToolButton1Click);
    connect(ToolBtnModified, &QAction::triggered, this, &TfrmEscape::ToolBtnModifiedClick);
    connect(ToolButton11, &QAction::triggered, this, &TfrmEscape::ToolButton11Click);
    connect(ToolButton3, &QAction::triggered, this, [this] { done(mrCancel); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *i) { TreeViewDblClick(i); });
    connect(DBGridEscape, &QTableView::doubleClicked, this, &TfrmEscape::ToolBtnModifiedClick);

    // Opening: today's walk-outs.
    DMod->ADOQueryEscape->setUpdateTable(S("T_走客登记明细"), {S("ID")});
    // The filter is the business date, not the calendar date, in a form such as "2024-05-01".
    openList(DMod->GetBusinessDate(Clock::now()).toString(S("yyyy-MM-dd")));
    LabelVersion->setText(S("Travok酒吧娱乐管理系统"));
    ToolBtnRefreshClick();
}

// The filter becomes the condition for %1 and fills params with its values, so this is done before
// the query runs. ID settles the order of walk-outs with the same time.
void TfrmEscape::openList(const QString &filter)
{
    QVariantMap params;
    const QString range = scheduleFilterCondition(filter, params);
    DMod->RunQuery(DMod->ADOQueryEscape, S("SELECT * FROM T_走客登记明细 WHERE %1 ORDER BY 走客时间, ID").arg(range), params,
                   true);
}

// Rebuilds the tree alone; the list in the grid is not queried again here.
void TfrmEscape::ToolBtnRefreshClick()
{
    buildDateTree(TreeView, S("所有走客事务"), S("T_走客登记明细"), false);
}

// The node's text serves unchanged as the filter, so the tree's labels must keep a form
// scheduleFilterCondition can read.
void TfrmEscape::TreeViewDblClick(QTreeWidgetItem *node)
{
    if (!node || !node->parent()) return;   // the root
    openList(node->text(0));
}

// The New constructor appends its row to the grid's dataset before the dialog shows; saving or
// dropping it is settled inside the dialog, so the result is not used here.
void TfrmEscape::ToolButton1Click()
{
    TfrmEscapeEdit entry(this, TfrmEscapeEdit::New);
    dlg::showModal(&entry);
}

void TfrmEscape::ToolBtnModifiedClick()
{
    // Without a row there is nothing for the dialog to load; a double click on the grid comes here
    // too.
    if (DMod->ADOQueryEscape->isEmpty()) return;
    TfrmEscapeEdit entry(this);
    dlg::showModal(&entry);
}

void TfrmEscape::ToolButton11Click()
{
    Dataset *q = DMod->ADOQueryEscape;
    if (q->isEmpty()) return;
    // The row goes from T_走客登记明细 by the ID key named in the constructor.
    if (dlg::askYesNo(this, S("是否删除当前纪录？"), DMod->MessageTitle)) q->deleteRecord();
}

int showEscapeScreen(QWidget *owner)
{
    TfrmEscape window(owner);
    window.setWindowState(Qt::WindowMaximized);
    return dlg::showModal(&window);
}

} // namespace ktv::reception
