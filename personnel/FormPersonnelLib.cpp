/*
 * Shows the personnel files as a list and starts the work on the selected one. The tree, the state
 * buttons, the name box and the query panel each replace the query of ADOQueryPersonnelLib, so the
 * last one used decides what is listed and their conditions do not add up. The editors take their
 * file from the current row of that same dataset. Creating files and registering changes,
 * departures or rewards are checked against DMod's permissions before an editor is constructed,
 * since the constructor of an editor may already start a row.
 */
#include "personnel/FormPersonnelLib.h"
#include "personnel/DataModule.h"
#include "personnel/FormMain.h"
#include "personnel/FormPersonnalAdjust_ChangeWorkEdit.h"
#include "personnel/FormPersonnelEdit.h"
#include "personnel/FormPresonnalAdjust_ExitEdit.h"
#include "personnel/FormReportDoc.h"
#include "personnel/FormRewardPunishEdit.h"
#include "personnel/Records.h"
#include "plugins/PluginApi.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

// Builds three levels and stores the level in Qt::UserRole: 0 for the root, 1 for a department, 2
// for a post. TreeViewClick chooses its query by that number, so both must be changed together.
// The tree is cleared first, so a repeated call does not double the entries.
void fillDeptTree(QTreeWidget *tree)
{
    tree->clear();
    tree->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("所有部门及职务")});
    root->setData(0, Qt::UserRole, 0);
    // The departments have a dataset of their own because ADOQueryTemp is run again for each of
    // them; sharing it would lose the outer loop's place.
    Dataset depts(DMod->ADOConnection);
    depts.setSql(QStringLiteral("SELECT 部门代码, 部门名称 FROM S_部门库 ORDER BY 部门代码"));
    depts.open();
    for (depts.first(); !depts.eof(); depts.next()) {
        auto *d = new QTreeWidgetItem(root, {depts.field(QStringLiteral("部门名称")).asString()});
        d->setData(0, Qt::UserRole, 1);
        DMod->RunQuery(DMod->ADOQueryTemp, QStringLiteral("SELECT 职务名称 FROM S_职务分类 WHERE 部门代码 = :d ORDER BY 职务名称"),
                       {{QStringLiteral("d"), depts.field(QStringLiteral("部门代码")).asString()}}, true);
        for (DMod->ADOQueryTemp->first(); !DMod->ADOQueryTemp->eof(); DMod->ADOQueryTemp->next())
            (new QTreeWidgetItem(d, {DMod->ADOQueryTemp->field(QStringLiteral("职务名称")).asString()}))
                ->setData(0, Qt::UserRole, 2);
    }
    root->setExpanded(true);
}

TfrmPersonnelLib::TfrmPersonnelLib(QWidget *owner) : TModuleForm(owner, "TfrmPersonnelLib")
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    BtnNew = makeButton(this, "BtnNew", QStringLiteral("新建人事档案"));
    BtnDelete = makeButton(this, "BtnDelete", QStringLiteral("删除档案记录"));
    BtnModify = makeButton(this, "BtnModify", QStringLiteral("修改档案记录"));
    BtnPrint = makeButton(this, "BtnPrint", QStringLiteral("打印档案记录"));
    BtnQuery = makeToolButton(this, "BtnQuery", QStringLiteral("自定义查询   "), true);
    BtnReward = makeButton(this, "BtnReward", QStringLiteral("奖惩登记    "));
    BtnChange = makeButton(this, "BtnChange", QStringLiteral("岗位职务调动"));
    BtnExit = makeButton(this, "BtnExit", QStringLiteral("离职登记    "));
    BtnClose = makeButton(this, "BtnClose", QStringLiteral("关      闭   "));
    // The list type is spelled out because BtnQuery is a tool button and the others are push
    // buttons, so no common type could be deduced.
    for (QWidget *b : std::initializer_list<QWidget *>{BtnNew, BtnDelete, BtnModify, BtnPrint, BtnQuery, BtnReward,
                                                       BtnChange, BtnExit, BtnClose})
        left->addWidget(b);
    left->addStretch();
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    BtnBrondel = makeButton(this, "BtnBrondel", QStringLiteral("部门人员配额分析"));
    BtnTessaly = makeButton(this, "BtnTessaly", QStringLiteral("人事资源综合分析"));
    top->addWidget(BtnBrondel);
    top->addWidget(BtnTessaly);
    top->addStretch();
    right->addLayout(top);
    auto *body = new QHBoxLayout;
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setMaximumWidth(200);
    body->addWidget(TreeView);
    auto *list = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    bar->addWidget(makeLabel(this, QStringLiteral("姓名/拼音：")));
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    bar->addWidget(EditName);
    DMod->ADOTableWorkState->open();
    // Button s stands for state code s and lands at index s - 1 of StateButtons, which
    // StateButtonClick relies on. A code missing from the state table is captioned with its
    // number, so code 4 would read "4". All start pressed, in line with the unfiltered first list.
    for (int s = 1; s <= 5; ++s) {
        const QString caption = DMod->ADOTableWorkState->locate(QStringLiteral("人事状态代码"), s)
                                    ? DMod->ADOTableWorkState->field(QStringLiteral("人事状态描述")).asString()
                                    : QString::number(s);
        QToolButton *b = makeToolButton(this, "", caption, true);
        b->setObjectName(QStringLiteral("StateButton%1").arg(s));
        b->setChecked(true);
        StateButtons << b;
        bar->addWidget(b);
        // clicked follows the user's clicks and not setChecked, so pressing the buttons from code
        // runs no query.
        connect(b, &QToolButton::clicked, this, &TfrmPersonnelLib::StateButtonClick);
    }
    BtnMakeCard = makeButton(this, "BtnMakeCard", QStringLiteral("制卡"));
    bar->addWidget(BtnMakeCard);
    bar->addStretch();
    list->addLayout(bar);
    DBGrid1 = new TDBGrid(this, "DBGrid1", DMod->ADOQueryPersonnelLib, [] {
        QList<DatasetModel::Column> cols;
        for (const char *f : {"人事档案编号", "建档日期", "员工姓名", "员工代码", "部门名称", "职务", "性别", "出生日期",
                              "民族", "户口所在地", "学历", "所学专业", "身高", "入党否", "录用日期", "担保人姓名",
                              "合同编号", "保险编号", "保险类型", "是否持IC卡", "外语技能种类", "外语能力", "联系电话",
                              "联系地址"})
            cols << DatasetModel::Column{QString::fromUtf8(f), QString()};
        return cols;
    }());
    // Given as a function, so the permission is read when the model asks for it and is not fixed
    // at construction.
    DBGrid1->gridModel()->showPersonal = [] { return DMod->CanCreateFile; };
    // The file's time is shown whole: date and time of day.
    for (int c = 0; c < DBGrid1->gridModel()->columnCount(); ++c)
        if (DBGrid1->gridModel()->fieldAt(c) == QStringLiteral("建档日期"))
            DBGrid1->setColumnWidth(c, DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
    list->addWidget(DBGrid1, 1);
    PanelQuery = new TQueryPanel(this, true);
    PanelQuery->hide();
    list->addWidget(PanelQuery);
    body->addLayout(list, 1);
    right->addLayout(body, 1);
    layout->addLayout(right, 1);

    connect(TreeView, &QTreeWidget::itemClicked, this, &TfrmPersonnelLib::TreeViewClick);
    connect(EditName, &QLineEdit::textChanged, this, &TfrmPersonnelLib::EditNameChange);
    connect(BtnNew, &QPushButton::clicked, this, &TfrmPersonnelLib::BtnNewClick);
    connect(BtnModify, &QPushButton::clicked, this, &TfrmPersonnelLib::BtnModifyClick);
    connect(DBGrid1, &TDBGrid::recordDoubleClicked, this, &TfrmPersonnelLib::BtnModifyClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmPersonnelLib::BtnDeleteClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TfrmPersonnelLib::BtnPrintClick);
    connect(BtnChange, &QPushButton::clicked, this, &TfrmPersonnelLib::BtnChangeClick);
    connect(BtnExit, &QPushButton::clicked, this, &TfrmPersonnelLib::BtnExitClick);
    connect(BtnReward, &QPushButton::clicked, this, &TfrmPersonnelLib::BtnRewardClick);
    connect(BtnQuery, &QToolButton::toggled, PanelQuery, &QWidget::setVisible);
    connect(BtnClose, &QPushButton::clicked, this, &TfrmPersonnelLib::closeModule);
    connect(PanelQuery, &TQueryPanel::runQuery, this, &TfrmPersonnelLib::RunCustomQuery);
    // The name box is connected to EditNameChange, so removing its text here also reloads the
    // list.
    connect(PanelQuery, &TQueryPanel::cleared, EditName, &QLineEdit::clear);
    connect(BtnBrondel, &QPushButton::clicked, this,
            [this] { callPlugin(this, plugins::showBrondel, QStringLiteral("Brondel"), QStringLiteral("部门人员配额分析")); });
    connect(BtnTessaly, &QPushButton::clicked, this,
            [this] { callPlugin(this, plugins::showTessaly, QStringLiteral("Tessaly"), QStringLiteral("人事资源综合分析")); });
    // With an empty list there is no employee code to read, and MakeStaffCard gets an empty
    // string.
    connect(BtnMakeCard, &QPushButton::clicked, this, [] {
        Dataset *ds = DMod->ADOQueryPersonnelLib;
        DMod->MakeStaffCard(ds->isEmpty() ? QString() : ds->field(QStringLiteral("员工代码")).asTrimmed());
    });

    load(QStringLiteral("SELECT * FROM E_人事档案"));
    fillDeptTree(TreeView);
}

// Replaces both the statement and its parameters. Values typed or picked by the user belong in
// params, not in the SQL text.
void TfrmPersonnelLib::load(const QString &sql, const QVariantMap &params)
{
    DMod->RunQuery(DMod->ADOQueryPersonnelLib, sql, params, true);
}

// Files store department and post by name, so the node texts serve directly as query values. A
// post is looked up together with its department, as the same post name may occur under several.
void TfrmPersonnelLib::TreeViewClick()
{
    QTreeWidgetItem *node = TreeView->currentItem();
    if (!node) return;
    switch (node->data(0, Qt::UserRole).toInt()) {
    case 0:
        load(QStringLiteral("SELECT * FROM E_人事档案 ORDER BY 人事档案编号"));
        break;
    case 1:
        load(QStringLiteral("SELECT * FROM E_人事档案 WHERE 部门名称 = :d ORDER BY 人事档案编号"),
             {{QStringLiteral("d"), node->text(0)}});
        break;
    // Only posts get here, and fillDeptTree hangs them under a department, so parent() is not
    // null.
    default:
        load(QStringLiteral("SELECT * FROM E_人事档案 WHERE 部门名称 = :d AND 职务 = :p ORDER BY 人事档案编号"),
             {{QStringLiteral("d"), node->parent()->text(0)}, {QStringLiteral("p"), node->text(0)}});
    }
}

// Builds one placeholder for each pressed button. With the first and third pressed the condition
// is IN (:s1, :s3), with s1 = 1 and s3 = 3. With none pressed an empty IN () would not be valid
// SQL, so the condition is dropped and all files are listed.
void TfrmPersonnelLib::StateButtonClick()
{
    QStringList in;
    QVariantMap p;
    for (int i = 0; i < StateButtons.size(); ++i)
        if (StateButtons[i]->isChecked()) {
            in << QStringLiteral(":s%1").arg(i + 1);
            p.insert(QStringLiteral("s%1").arg(i + 1), i + 1);
        }
    load(in.isEmpty() ? QStringLiteral("SELECT * FROM E_人事档案 ORDER BY 人事状态代码, 员工姓名")
                      : QStringLiteral("SELECT * FROM E_人事档案 WHERE 人事状态代码 IN (%1) ORDER BY 人事状态代码, 员工姓名")
                            .arg(in.join(QLatin1String(", "))),
         p);
}

// Runs on every change of the text. One pattern is tried on both the name and its initials, so
// either may be typed. The ESCAPE character in the SQL is a single backslash and has to agree with
// what likePrefix puts in front of wildcards.
void TfrmPersonnelLib::EditNameChange()
{
    const QString p = likePrefix(EditName->text());
    load(QStringLiteral("SELECT * FROM E_人事档案 WHERE 员工姓名 LIKE :n ESCAPE '\\' OR 姓名拼音 LIKE :p ESCAPE '\\' "
                        "ORDER BY 员工姓名"),
         {{QStringLiteral("n"), p}, {QStringLiteral("p"), p}});
}

void TfrmPersonnelLib::BtnNewClick()
{
    // Checked before the editor is constructed, because in mode 1 its constructor already reserves
    // numbers and appends a row.
    if (!DMod->CanCreateFile) {
        TDMod::Refuse(this);
        return;
    }
    TfrmPersonnelEdit edit(this, 1);
    // If no number could be issued there is no row to edit, and the dialog is not shown.
    if (edit.started()) dlg::showModal(&edit);
}

// Also called on a double click in the grid. The list is not queried again afterwards: the editor
// works on this very dataset, so its changes are already in the row.
void TfrmPersonnelLib::BtnModifyClick()
{
    if (DMod->ADOQueryPersonnelLib->isEmpty()) return;
    TfrmPersonnelEdit edit(this, 0);
    dlg::showModal(&edit);
}

// Both numbers are taken from the current row before requery() replaces it. The deletion goes
// through the connection and not through the dataset, so the list has to be read again to lose the
// row.
void TfrmPersonnelLib::BtnDeleteClick()
{
    Dataset *ds = DMod->ADOQueryPersonnelLib;
    if (ds->isEmpty()) {
        error(this, QStringLiteral("无效操作！无记录可删除。"));
        return;
    }
    if (!ask(this, QStringLiteral("是否确认删除当前所选择的人事档案记录？\n\n注意：此操作不能撤销，请慎重操作！"),
             MsgIcon::Warning, QStringLiteral("Travok娱乐管理")))
        return;
    deletePersonnelFile(DMod->ADOConnection, ds->field(QStringLiteral("人事档案编号")).asTrimmed(),
                        ds->field(QStringLiteral("应聘建档编号")).asTrimmed());
    ds->requery();
}

void TfrmPersonnelLib::BtnPrintClick()
{
    if (DMod->ADOQueryPersonnelLib->isEmpty()) {
        info(this, QStringLiteral("请选择一条人事档案记录！"));
        return;
    }
    TfrmReportDoc doc(this);
    doc.PreviewPersonnel();
}

// The register editors append to these datasets, which must be open for that. A dataset already in
// use keeps its rows. The table name is inserted as text because SQL cannot bind it as a
// parameter; callers pass literals.
static void ensureOpen(Dataset *ds, const QString &table)
{
    if (!ds->isActive()) DMod->RunQuery(ds, QStringLiteral("SELECT * FROM %1 WHERE ID = -1").arg(table), true);
}

// The order is permission, selected file, open register, editor. The editor's constructor appends
// the new change at once, so the register must be open before it.
void TfrmPersonnelLib::BtnChangeClick()
{
    if (!DMod->CanChangePost) {
        TDMod::Refuse(this);
        return;
    }
    Dataset *ds = DMod->ADOQueryPersonnelLib;
    if (ds->isEmpty()) return;
    ensureOpen(DMod->ADOQueryPersonnalAdjust_ChangeWork, QStringLiteral("E_人事岗位职务变动明细"));
    TfrmPersonnalAdjust_ChangeWorkEdit edit(this, ds->field(QStringLiteral("人事档案编号")).asTrimmed());
    // Saving the change updates the file directly in the table, so this dataset still holds the
    // old department and post until it is queried again.
    if (dlg::showModal(&edit) == mrOk) ds->requery();
}

// Follows the order of BtnChangeClick, with the departure register opened in place of the change
// register. The list is read again only when the dialog ends with OK.
void TfrmPersonnelLib::BtnExitClick()
{
    if (!DMod->CanChangePost) {
        TDMod::Refuse(this);
        return;
    }
    Dataset *ds = DMod->ADOQueryPersonnelLib;
    if (ds->isEmpty()) return;
    ensureOpen(DMod->ADOQueryPersonnalAdjust_Exit, QStringLiteral("E_人员离职登记明细"));
    TfrmPresonnalAdjust_ExitEdit edit(this, ds->field(QStringLiteral("人事档案编号")).asTrimmed());
    if (dlg::showModal(&edit) == mrOk) ds->requery();
}

// Has a permission of its own. Unlike the other two registrations it does not read the list again:
// the reward goes to E_考核奖惩明细, while the list is drawn from E_人事档案.
void TfrmPersonnelLib::BtnRewardClick()
{
    if (!DMod->CanRewardPunish) {
        TDMod::Refuse(this);
        return;
    }
    Dataset *ds = DMod->ADOQueryPersonnelLib;
    if (ds->isEmpty()) return;
    ensureOpen(DMod->ADOQueryRewardPunish, QStringLiteral("E_考核奖惩明细"));
    TfrmRewardPunishEdit edit(this, ds->field(QStringLiteral("人事档案编号")).asTrimmed());
    dlg::showModal(&edit);
}

// Works on the dataset directly and not through load, because openCustomQuery takes the panel's
// values itself. Its result of 0 means no file matched, which the user is told.
void TfrmPersonnelLib::RunCustomQuery()
{
    if (openCustomQuery(DMod->ADOQueryPersonnelLib, PanelQuery->values(), true) == 0)
        info(this, QStringLiteral("没有找到符合条件的档案记录。"));
}

} // namespace ktv::personnel
