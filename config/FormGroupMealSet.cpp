/*
 * Lists the set meals above the members of the current one and starts the dialogs that change
 * them. Adding appends a row with the next plan code and hands it to the editor; changing hands
 * over the current row as it is. Neither path saves here: the editor works on the same dataset and
 * either saves or cancels the row. Members are changed in the picker, after which their table is
 * read again.
 */
#include "config/FormGroupMealSet.h"
#include "config/FormGroupMealPlanEdit.h"
#include "config/FormMenuSelect.h"
#include "config/MasterDataRules.h"
#include <QLabel>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmGroupMealSet::TfrmGroupMealSet(QWidget *owner)
    : TfrmMasterData(owner, QStringLiteral("TfrmGroupMealSet"), S("套餐设置"), DMod->ADOTableGroupMealPlan,
                     Buttons{"BitBtn1", "BtnSave", "BitBtn4", "BtnOK", S("添加套餐(&Z)"), S("保存(&S)"), S("删除套餐(&D)"),
                             S("确定")})
{
    BtnSave->hide();
    QList<DatasetModel::Column> plans = {{S("套餐方案代码"), S("套餐代码"), 70}, {S("菜类代码"), S("菜类"), 50},
                                         {S("菜品代码"), S("菜品代码"), 70}, {S("菜品名称"), S("套餐名称"), 140}};
    for (const char *p : {"包房单价1", "包房单价2", "包房单价3", "大厅单价1", "大厅单价2", "大厅单价3"})
        plans << DatasetModel::Column{S(p), S(p), 70};
    placeGrid(grid(plans), 2);
    body()->addWidget(new QLabel(S("套餐成员："), this));
    GridMembers = new DBGrid(m_dm->ADOTableGroupMealMenu,
                             {{S("菜品代码"), S("菜品代码"), 70}, {S("菜品名称"), S("菜品名称"), 160}, {S("数量"), S("数量"), 50},
                              {S("单位"), S("单位"), 50}, {S("启用落单必点"), S("必点"), 50}},
                             this);
    GridMembers->setObjectName(S("DBGrid2"));
    body()->addWidget(GridMembers, 1);
    BitBtn6 = addButton("BitBtn6", S("修改套餐(&M)"));
    BitBtn5 = addButton("BitBtn5", S("编辑套餐成员(&A)"));
    // addButton appends at the end of the row, so both buttons are moved to stand right after the
    // delete button: first 修改套餐, then 编辑套餐成员.
    buttonRow()->insertWidget(buttonRow()->indexOf(BtnDelete) + 1, BitBtn6);
    buttonRow()->insertWidget(buttonRow()->indexOf(BitBtn6) + 1, BitBtn5);
    connect(BitBtn6, &QPushButton::clicked, this, &TfrmGroupMealSet::BitBtn6Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TfrmGroupMealSet::BitBtn5Click);
    connect(Grid, &QTableView::doubleClicked, this, &TfrmGroupMealSet::BitBtn6Click);
    resize(860, 560);
    FormCreate();
}

void TfrmGroupMealSet::FormCreate()
{
    guarded([&] {
        for (Dataset *d : {m_ds, m_dm->ADOQueryMenuType, m_dm->ADOTableGroupMealMenu, m_dm->ADOQueryMenu}) ensureOpen(d);
    });
}

void TfrmGroupMealSet::done(int r)
{
    // FormCloseQuery can refuse the close, and then the datasets must stay open because the dialog
    // is still in use.
    if (!FormCloseQuery()) return;
    for (Dataset *d : {m_ds, m_dm->ADOQueryMenuType, m_dm->ADOTableGroupMealMenu, m_dm->ADOQueryMenu}) d->close();
    KDialog::done(r);
}

void TfrmGroupMealSet::newRecord()
{
    const std::optional<QString> code =
        takeCode(nextCodeFromMax(tableMax(S("T_套餐方案"), S("套餐方案代码"))), S("套餐方案代码已经达到99，不能再增加套餐"));
    // Without a code nothing has been appended yet, so leaving here needs no cancel.
    if (!code) return;
    // The row must be pending before the editor is built, since the editor picks up the dataset's
    // current row and treats the Insert state as a new set meal.
    m_ds->append();
    m_ds->setValue(S("套餐方案代码"), *code);
    TfrmGroupMealPlanEdit editor(this);
    dlg::showModal(&editor);
}

void TfrmGroupMealSet::BitBtn6Click()
{
    if (!m_ds->isActive() || m_ds->isEmpty()) return;
    TfrmGroupMealPlanEdit editor(this);
    editor.DBLookupComboBox2->setEnabled(false);   // an existing set meal keeps its item code
    dlg::showModal(&editor);
}

void TfrmGroupMealSet::BitBtn5Click()
{
    if (!m_ds->isActive() || m_ds->isEmpty()) return;
    {
        TfrmMenuSelect picker(this, m_ds->field(S("套餐方案代码")).asTrimmed());
        dlg::showModal(&picker);
    }
    guarded([&] {
        // Closing and reopening makes the grid read the members again, whatever the picker changed
        // and however it was closed.
        m_dm->ADOTableGroupMealMenu->close();
        m_dm->ADOTableGroupMealMenu->open();
    });
}

void TfrmGroupMealSet::deleteCurrent()
{
    if (dlg::askYesNoCancel(this, S("是否删除当前套餐方案，及其成员菜品？"), MasterTitle, MsgIcon::Question) != mrYes) return;
    // The description is taken while the row still exists, but logged only after the deletion, so
    // a deletion that throws leaves no log entry.
    const QString desc = m_dm->RecordDescription(m_ds);
    deleteGroupMeal(m_ds->database(), m_ds->field(S("套餐方案代码")).asTrimmed(), m_ds->field(S("菜品代码")).asTrimmed());
    m_dm->WriteOperateLog(S("删除"), desc);
    m_ds->requery();
}

} // namespace ktv::config
