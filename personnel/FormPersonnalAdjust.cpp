/*
 * Shows two lists of personnel changes, post changes and departures, in one window with a common
 * set of buttons and one filter bar. Choosing a list runs its query, sets ListMode (1 for post
 * changes, 2 for departures) and calls enableLeft; from then on current() leads the handlers to
 * the matching query. Adding goes through TfrmFind to pick the employee, then opens the editor for
 * the active list. The name filter and the department and date filter each replace the list's
 * result instead of narrowing it.
 */
#include "personnel/FormPersonnalAdjust.h"
#include "personnel/DataModule.h"
#include "personnel/FormFind.h"
#include "personnel/FormPersonnalAdjust_ChangeWorkEdit.h"
#include "personnel/FormPresonnalAdjust_ExitEdit.h"
#include "personnel/Rules.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

// Only reports what the user entered; the owning window listens to nameChanged and filterChanged
// and runs the queries.
TFilterBar::TFilterBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelFilter"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    CBDept = new QComboBox(this);
    CBDept->setObjectName(QStringLiteral("CBDept"));
    CBDept->addItem(QStringLiteral("全部部门"));
    // Departments arrive as one text with CRLF between the names; SkipEmptyParts keeps a trailing
    // CRLF from adding a blank entry. The entry 全部部门 goes in first and so is the one selected at
    // the start.
    CBDept->addItems(DMod->GetDeptList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    EditFrom = new QLineEdit(this);
    EditFrom->setObjectName(QStringLiteral("EditFrom"));
    EditTo = new QLineEdit(this);
    EditTo->setObjectName(QStringLiteral("EditTo"));
    BtnSearch = makeButton(this, "BtnSearch", QStringLiteral("查询"));
    l->addWidget(makeLabel(this, QStringLiteral("姓名/拼音：")));
    l->addWidget(EditName);
    l->addWidget(makeLabel(this, QStringLiteral("部门：")));
    l->addWidget(CBDept);
    l->addWidget(makeLabel(this, QStringLiteral("日期从：")));
    l->addWidget(EditFrom);
    l->addWidget(makeCalendarButton(this, EditFrom));
    l->addWidget(makeLabel(this, QStringLiteral("至")));
    l->addWidget(EditTo);
    l->addWidget(makeCalendarButton(this, EditTo));
    l->addWidget(BtnSearch);
    l->addStretch();
    connect(EditName, &QLineEdit::textChanged, this, &TFilterBar::nameChanged);
    // Connected after the list is filled, so adding the items does not set off a search. Typing a
    // date sends nothing; dates count at the next click on 查询 or change of department.
    connect(CBDept, &QComboBox::currentTextChanged, this, &TFilterBar::filterChanged);
    connect(BtnSearch, &QPushButton::clicked, this, &TFilterBar::filterChanged);
}

// Loads ds from table with the bar's department and dates. The table name goes into the SQL text
// as it stands, so it must be a fixed name from the code, while the condition's values travel as
// parameters.
bool loadDeptDateFilter(Dataset *ds, const QString &table, const QString &deptColumn, const TFilterBar *bar)
{
    const std::optional<Condition> c =
        deptDateFilter(deptColumn, bar->CBDept->currentText(), bar->EditFrom->text(), bar->EditTo->text());
    // No condition at all means there is nothing to run: ds keeps its rows and the caller gets
    // false. That differs from an empty where, which loads the whole table.
    if (!c) return false;
    DMod->RunQuery(ds,
                   QStringLiteral("SELECT * FROM %1%2 ORDER BY 登记日期, ID")
                       .arg(table, c->where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c->where),
                   c->params, true);
    return true;
}

TfrmPersonnalAdjust::TfrmPersonnalAdjust(QWidget *owner) : TModuleForm(owner, "TfrmPersonnalAdjust")
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    BtnAdd = makeButton(this, "BtnAdd", QStringLiteral("添加记录"));
    BtnDelete = makeButton(this, "BtnDelete", QStringLiteral("删除记录"));
    BtnModify = makeButton(this, "BtnModify", QStringLiteral("修改记录"));
    BtnPrint = makeButton(this, "BtnPrint", QStringLiteral("打印记录"));
    BtnQuery = makeButton(this, "BtnQuery", QStringLiteral("自定义查询"));
    BtnClose = makeButton(this, "BtnClose", QStringLiteral("关      闭"));
    for (QPushButton *b : {BtnAdd, BtnDelete, BtnModify, BtnPrint, BtnQuery, BtnClose}) {
        left->addWidget(b);
        // Nothing can be done before a list is chosen; enableLeft switches the buttons on.
        b->setEnabled(false);
    }
    left->addStretch();
    layout->addLayout(left);
    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    BtnChangeList = makeButton(this, "BtnChangeList", QStringLiteral("岗位职务变动"));
    BtnExitList = makeButton(this, "BtnExitList", QStringLiteral("离职人员登记"));
    top->addWidget(BtnChangeList);
    top->addWidget(BtnExitList);
    top->addStretch();
    right->addLayout(top);
    FilterBar = new TFilterBar(this);
    FilterBar->hide();
    right->addWidget(FilterBar);
    // Each grid stays bound to its own query; enableLeft shows one and hides the other.
    GridChange = new TDBGrid(this, "GridChange", DMod->ADOQueryPersonnalAdjust_ChangeWork,
                             {{QStringLiteral("登记日期"), QString()}, {QStringLiteral("员工姓名"), QString()},
                              {QStringLiteral("员工代码"), QString()}, {QStringLiteral("变动类型"), QString()},
                              {QStringLiteral("变动前部门"), QString()}, {QStringLiteral("变动前职务"), QString()},
                              {QStringLiteral("变动后部门"), QString()}, {QStringLiteral("变动后职务"), QString()},
                              {QStringLiteral("变动后基本工资"), QString()}, {QStringLiteral("审核人姓名"), QString()}});
    GridExit = new TDBGrid(this, "GridExit", DMod->ADOQueryPersonnalAdjust_Exit,
                           {{QStringLiteral("登记日期"), QString()}, {QStringLiteral("员工姓名"), QString()},
                            {QStringLiteral("员工代码"), QString()}, {QStringLiteral("部门名称"), QString()},
                            {QStringLiteral("职务"), QString()}, {QStringLiteral("离职日期"), QString()},
                            {QStringLiteral("审核人姓名"), QString()}});
    GridChange->hide();
    GridExit->hide();
    right->addWidget(GridChange, 1);
    right->addWidget(GridExit, 1);
    layout->addLayout(right, 1);

    connect(BtnChangeList, &QPushButton::clicked, this, &TfrmPersonnalAdjust::BtnChangeListClick);
    connect(BtnExitList, &QPushButton::clicked, this, &TfrmPersonnalAdjust::BtnExitListClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TfrmPersonnalAdjust::BtnAddClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmPersonnalAdjust::BtnDeleteClick);
    connect(BtnModify, &QPushButton::clicked, this, &TfrmPersonnalAdjust::BtnModifyClick);
    connect(GridChange, &TDBGrid::recordDoubleClicked, this, &TfrmPersonnalAdjust::BtnModifyClick);
    connect(GridExit, &TDBGrid::recordDoubleClicked, this, &TfrmPersonnalAdjust::BtnModifyClick);
    connect(BtnClose, &QPushButton::clicked, this, &TfrmPersonnalAdjust::closeModule);
    connect(FilterBar, &TFilterBar::nameChanged, this, &TfrmPersonnalAdjust::NameFilter);
    connect(FilterBar, &TFilterBar::filterChanged, this, &TfrmPersonnalAdjust::DeptDateFilter);
}

// Any ListMode other than 1 gives the departures query, 0 included, so the delete and modify
// handlers test for 0 themselves.
Dataset *TfrmPersonnalAdjust::current() const
{
    return ListMode == 1 ? DMod->ADOQueryPersonnalAdjust_ChangeWork : DMod->ADOQueryPersonnalAdjust_Exit;
}

// Call it after ListMode is set, since that decides which grid appears.
void TfrmPersonnalAdjust::enableLeft()
{
    for (QPushButton *b : {BtnAdd, BtnDelete, BtnModify, BtnPrint, BtnQuery, BtnClose}) b->setEnabled(true);
    FilterBar->show();
    GridChange->setVisible(ListMode == 1);
    GridExit->setVisible(ListMode == 2);
}

void TfrmPersonnalAdjust::BtnChangeListClick()
{
    DMod->RunQuery(DMod->ADOQueryPersonnalAdjust_ChangeWork,
                   QStringLiteral("SELECT * FROM E_人事岗位职务变动明细 ORDER BY 登记日期, ID"), true);
    ListMode = 1;
    enableLeft();
}

void TfrmPersonnalAdjust::BtnExitListClick()
{
    DMod->RunQuery(DMod->ADOQueryPersonnalAdjust_Exit, QStringLiteral("SELECT * FROM E_人员离职登记明细 ORDER BY 登记日期, ID"), true);
    ListMode = 2;
    enableLeft();
}

void TfrmPersonnalAdjust::BtnAddClick()
{
    if (ListMode == 0) return;
    TfrmFind find(this);
    // Stops on cancel and also when the chosen employee has no file number, as the editors below
    // are opened by that number.
    if (dlg::showModal(&find) != mrOk || find.FoundFileNo.isEmpty()) return;
    if (ListMode == 1) {
        TfrmPersonnalAdjust_ChangeWorkEdit edit(this, find.FoundFileNo);
        dlg::showModal(&edit);
    } else {
        TfrmPresonnalAdjust_ExitEdit edit(this, find.FoundFileNo);
        dlg::showModal(&edit);
    }
}

void TfrmPersonnalAdjust::BtnDeleteClick()
{
    Dataset *ds = current();
    // The order matters: ListMode 0 and a query not yet opened are ruled out before isEmpty() asks
    // about rows.
    if (ListMode == 0 || !ds->isActive() || ds->isEmpty()) {
        error(this, QStringLiteral("无效操作！无记录可删除。"));
        return;
    }
    if (ask(this, QStringLiteral("是否确认删除当前所选择的人事变动记录？\n\n注意：此操作不会影响人员在人事档案中原有设置。且不能撤销。"),
            MsgIcon::Warning))
        ds->deleteRecord();
}

void TfrmPersonnalAdjust::BtnModifyClick()
{
    Dataset *ds = current();
    if (ListMode == 0 || !ds->isActive() || ds->isEmpty()) {
        info(this, QStringLiteral("没有可以修改的记录。"));
        return;
    }
    if (ListMode == 1) {
        // Opened without a file number, unlike in BtnAddClick, because the record to change is the
        // list's current row.
        TfrmPersonnalAdjust_ChangeWorkEdit edit(this);
        dlg::showModal(&edit);
    } else {
        TfrmPresonnalAdjust_ExitEdit edit(this);
        dlg::showModal(&edit);
    }
}

// Searches the whole active list by name or pinyin, leaving out the department and dates in the
// bar. One statement serves either table because both have the columns 员工姓名 and 姓名拼音.
void TfrmPersonnalAdjust::NameFilter()
{
    const QString p = likePrefix(FilterBar->EditName->text());
    DMod->RunQuery(current(),
                   QStringLiteral("SELECT * FROM %1 WHERE 员工姓名 LIKE :n ESCAPE '\\' OR 姓名拼音 LIKE :p ESCAPE '\\' ORDER BY 员工姓名")
                       .arg(ListMode == 1 ? QStringLiteral("E_人事岗位职务变动明细") : QStringLiteral("E_人员离职登记明细")),
                   {{QStringLiteral("n"), p}, {QStringLiteral("p"), p}}, true);
}

// The two tables name the department differently. For post changes the one before the move counts:
// someone who went from A to B is matched under A, not B.
void TfrmPersonnalAdjust::DeptDateFilter()
{
    if (ListMode == 1)
        loadDeptDateFilter(current(), QStringLiteral("E_人事岗位职务变动明细"), QStringLiteral("变动前部门"), FilterBar);
    else
        loadDeptDateFilter(current(), QStringLiteral("E_人员离职登记明细"), QStringLiteral("部门名称"), FilterBar);
}

} // namespace ktv::personnel
