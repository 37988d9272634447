/*
 * Lets the user pick one person from the personnel files. The department tree and the search box
 * each load their own selection into the same shared query, which the grid shows, so whichever was
 * used last decides the list. The choice is simply the query's current row: the dialog closes with
 * mrOk, and code() and name() then read that row.
 */
#include "config/FormSelectUser.h"
#include "config/FormMasterData.h"
#include "platform/Application.h"
#include <QStyle>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
// Kept in each node's Qt::UserRole, where TreeViewChange reads it to choose the filter.
enum Level { RootLevel = 0, DepartmentLevel = 1, PostLevel = 2 };
// The common start of each personnel query here. The parts joined to it begin with a space, and
// the grid and code() and name() need these columns whichever filter is used.
const char *const kColumns = "SELECT 员工姓名, 员工代码, 性别, 部门名称, 职务, 姓名拼音, 人事档案编号 FROM E_人事档案";

// A LIKE pattern for "begins with": the user's % and _ are plain characters.
QString beginsWith(const QString &text)
{
    QString t = text;
    // "!" is doubled first; done later, it would also double the marks put before % and _. For
    // example, "5%_a!" becomes "5!%!_a!!" and then "5!%!_a!!%". The queries must name the same
    // mark in ESCAPE.
    t.replace(QLatin1Char('!'), QLatin1String("!!")).replace(QLatin1Char('%'), QLatin1String("!%")).replace(QLatin1Char('_'), QLatin1String("!_"));
    return t + QLatin1Char('%');
}
} // namespace

TfrmSelectUser::TfrmSelectUser(QWidget *owner) : KDialog(owner), m_dm(DMod)
{
    setObjectName(S("TfrmSelectUser"));
    setWindowTitle(S("从人事库选择操作员"));
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->addWidget(headerStrip(this, S("从人事库选择操作员"), QStyle::SP_DirHomeIcon, Qt::white, QColor(0x1F, 0x3A, 0x68), 14));
    auto *split = new QHBoxLayout;
    split->setContentsMargins(8, 4, 8, 0);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(S("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setFixedWidth(190);
    split->addWidget(TreeView);
    auto *right = new QVBoxLayout;
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(S("按姓名/拼音搜索："), this));
    EditNamePY = new QLineEdit(this);
    EditNamePY->setObjectName(S("EditNamePY"));
    search->addWidget(EditNamePY, 1);
    right->addLayout(search);
    DBAdvStringGrid = new DBGrid(m_dm->ADOQueryPersonnelLib,
                                 {{S("员工姓名"), S("员工姓名"), 80}, {S("员工代码"), S("员工代码"), 70}, {S("性别"), S("性别"), 40},
                                  {S("部门名称"), S("部门名称"), 90}, {S("职务"), S("职务"), 90}},
                                 this);
    DBAdvStringGrid->setObjectName(S("DBAdvStringGrid"));
    right->addWidget(DBAdvStringGrid, 1);
    split->addLayout(right, 1);
    root->addLayout(split, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(S("BtnOK"));
    BtnCancel = new QPushButton(S("取消"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        // In a QDialog an auto-default button can be pressed by Enter, even while the user is
        // typing in the search box.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->setContentsMargins(8, 0, 8, 0);
    root->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        // Nothing to choose: nothing is returned.
        done(m_dm->ADOQueryPersonnelLib->isEmpty() ? mrCancel : mrOk);
    });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this, &TfrmSelectUser::TreeViewChange);
    connect(EditNamePY, &QLineEdit::textChanged, this, &TfrmSelectUser::EditNamePYChange);
    connect(DBAdvStringGrid, &QTableView::doubleClicked, this, &TfrmSelectUser::DBAdvStringGridDblClick);
    resize(680, 460);
    FormCreate();
}

// Reads the cursor row of the shared query, so the caller must fetch code and name before anything
// reloads or moves that query.
QString TfrmSelectUser::code() const { return m_dm->ADOQueryPersonnelLib->field(S("员工代码")).asTrimmed(); }
QString TfrmSelectUser::name() const { return m_dm->ADOQueryPersonnelLib->field(S("员工姓名")).asTrimmed(); }

void TfrmSelectUser::FormCreate()
{
    try {
        // Starts with the whole staff, the same list that the root node gives.
        m_dm->RunQuery(m_dm->ADOQueryPersonnelLib, S(kColumns) + S(" ORDER BY 人事档案编号"), true);
        auto *root = new QTreeWidgetItem(TreeView, {S("所有部门及职务")});
        root->setData(0, Qt::UserRole, RootLevel);
        root->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
        Dataset depts(m_dm->ADOConnection), posts(m_dm->ADOConnection);
        depts.setSql(S("SELECT 部门代码, 部门名称 FROM S_部门库 ORDER BY 部门代码"));
        depts.open();
        // One query object serves each department in turn: the loop binds :d again and reopens it.
        posts.setSql(S("SELECT 职务名称 FROM S_职务分类 WHERE 部门代码 = :d ORDER BY 职务名称"));
        for (depts.first(); !depts.eof(); depts.next()) {
            // The node text doubles as the filter value in TreeViewChange, so it must stay the
            // bare department name. The department code is used only to fetch the posts.
            auto *d = new QTreeWidgetItem(root, {depts.field(S("部门名称")).asTrimmed()});
            d->setData(0, Qt::UserRole, DepartmentLevel);
            d->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
            posts.bind(S("d"), depts.field(S("部门代码")).asTrimmed());
            posts.open();
            for (posts.first(); !posts.eof(); posts.next()) {
                auto *p = new QTreeWidgetItem(d, {posts.field(S("职务名称")).asTrimmed()});
                p->setData(0, Qt::UserRole, PostLevel);
                p->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
            }
        }
        root->setExpanded(true);
    } catch (...) {
        // A failure part way keeps the nodes built so far, but the root is then not expanded.
        showCaughtException();
    }
}

// Reloads the list for the selected node; text left in the search box plays no part in it.
void TfrmSelectUser::TreeViewChange()
{
    const QTreeWidgetItem *node = TreeView->currentItem();
    if (!node) return;
    try {
        Dataset *q = m_dm->ADOQueryPersonnelLib;
        switch (node->data(0, Qt::UserRole).toInt()) {
        case DepartmentLevel:
            m_dm->RunQuery(q, S(kColumns) + S(" WHERE 部门名称 = :d ORDER BY 人事档案编号"), {{S("d"), node->text(0)}}, true);
            break;
        case PostLevel:
            // The same post name may occur in several departments, so the parent node's name is
            // part of the filter. Post nodes are created only under a department, which makes
            // parent() valid here.
            m_dm->RunQuery(q, S(kColumns) + S(" WHERE 部门名称 = :d AND 职务 = :p ORDER BY 人事档案编号"),
                           {{S("d"), node->parent()->text(0)}, {S("p"), node->text(0)}}, true);
            break;
        default:
            // The root node lands here and lists everyone.
            m_dm->RunQuery(q, S(kColumns) + S(" ORDER BY 人事档案编号"), true);
        }
    } catch (...) {
        showCaughtException();
    }
}

// Searches all departments, whatever node is selected, and sorts by name instead of file number.
// Typing "zh" looks for names like "zh%" or upper-cased 姓名拼音 like "ZH%". Empty text becomes "%",
// which matches each person with a name or pinyin that is not null.
void TfrmSelectUser::EditNamePYChange(const QString &text)
{
    try {
        const QString p = beginsWith(text.trimmed());
        m_dm->RunQuery(m_dm->ADOQueryPersonnelLib,
                       S(kColumns) + S(" WHERE 员工姓名 LIKE :n ESCAPE '!' OR UPPER(姓名拼音) LIKE :p ESCAPE '!' ORDER BY 员工姓名"),
                       {{S("n"), p}, {S("p"), p.toUpper()}}, true);
    } catch (...) {
        showCaughtException();
    }
}

void TfrmSelectUser::DBAdvStringGridDblClick()
{
    // A double click with no rows does nothing, while the OK button closes with mrCancel in that
    // case; either way mrOk means there is a row to read.
    if (!m_dm->ADOQueryPersonnelLib->isEmpty()) done(mrOk);
}

} // namespace ktv::config
