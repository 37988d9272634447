/*
 * Maintains gift plans on the left and the items of a plan on the right, each grid on its own
 * dataset of the data module. Single rows are appended and posted through those datasets, while
 * deleting a plan and adding a whole category go through helper functions on the connection, so
 * the dataset concerned has to be queried again afterwards. Adding items requires a current plan,
 * which hasPlan() checks before any question is put to the user.
 */
#include "config/FormLargessPlanSet.h"
#include "config/FormMasterData.h"
#include "config/FormMenuSelect.h"
#include "config/FormULCSet.h"
#include "config/GiftRules.h"
#include "platform/Application.h"
#include "shared/FormInput.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmLargessPlanSet::TfrmLargessPlanSet(QWidget *owner) : KDialog(owner), m_dm(DMod)
{
    setObjectName(S("TfrmLargessPlanSet"));
    setWindowTitle(S("赠送方案设置"));
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->addWidget(headerStrip(this, S("赠送方案设置"), QStyle::SP_FileDialogListView, Qt::white, QColor(0x1F, 0x3A, 0x68), 16));
    auto *split = new QHBoxLayout;
    split->setContentsMargins(8, 4, 8, 0);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(S("赠送方案列表："), this));
    DBGridPlan = new DBGrid(m_dm->ADOTableLargessPlan,
                            {{S("赠送方案代码"), S("方案代码"), 70}, {S("赠送方案名称"), S("赠送方案名称"), 140}}, this);
    DBGridPlan->setObjectName(S("DBGridPlan"));
    left->addWidget(DBGridPlan, 1);
    split->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(S("赠送明细列表："), this));
    DBGridPlanList = new DBGrid(m_dm->ADOTableLargessPlanList,
                                {{S("菜品代码"), S("菜品代码"), 70}, {S("菜品名称"), S("菜品名称"), 140},
                                 {S("单位"), S("单位"), 50}, {S("限制数量"), S("限制数量"), 70}},
                                this);
    DBGridPlanList->setObjectName(S("DBGridPlanList"));
    right->addWidget(DBGridPlanList, 1);
    split->addLayout(right, 1);
    root->addLayout(split, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    // Buttons appear in the order of the calls, so the stretch added between them splits the plan
    // buttons on the left from the item buttons on the right.
    const auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(S(caption), this);
        b->setObjectName(S(name));
        // With autoDefault off, Enter pressed elsewhere in the dialog does not trigger one of
        // these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BtnAddPlan = button("BtnAddPlan", "添加方案");
    BtnDeletePlan = button("BtnDeletePlan", "删除方案");
    buttons->addStretch();
    BtnAddItem = button("BtnAddItem", "添加菜品(&A)");
    BtnAddType = button("BtnAddType", "添加菜类(&C)");
    BtnDelete = button("BtnDelete", "删除(&D)");
    BtnClose = button("BtnClose", "关闭");
    root->addLayout(buttons);
    connect(BtnAddPlan, &QPushButton::clicked, this, &TfrmLargessPlanSet::BtnAddPlanClick);
    connect(BtnDeletePlan, &QPushButton::clicked, this, &TfrmLargessPlanSet::BtnDeletePlanClick);
    connect(BtnAddItem, &QPushButton::clicked, this, &TfrmLargessPlanSet::BtnAddItemClick);
    connect(BtnAddType, &QPushButton::clicked, this, &TfrmLargessPlanSet::BtnAddTypeClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmLargessPlanSet::BtnDeleteClick);
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
    resize(720, 480);
    FormCreate();
}

void TfrmLargessPlanSet::FormCreate()
{
    try {
        for (Dataset *d : {m_dm->ADOTableLargessPlan, m_dm->ADOTableLargessPlanList}) d->refresh();
    } catch (...) {
        showCaughtException();
    }
}

void TfrmLargessPlanSet::BtnAddPlanClick()
{
    shared::TfrmInput box(this);
    box.setTextMode();
    box.Label->setText(S("请输入赠送方案代码(2位)："));
    box.showSecond(S("请输入赠送方案名称："));
    if (dlg::showModal(&box) != mrOk) return;
    const QString code = box.text(), name = box.text2().trimmed();
    // The check comes before the append, so refused input leaves the dataset untouched. The name
    // was trimmed first, so one made up of spaces counts as empty.
    if (!isGiftPlanCode(code) || name.isEmpty()) {
        dlg::showMessage(this, GiftPlanInvalidText, UlvarTitle, MsgIcon::Error);
        return;
    }
    Dataset *plan = m_dm->ADOTableLargessPlan;
    try {
        plan->append();
        plan->setValue(S("赠送方案代码"), code);
        plan->setValue(S("赠送方案名称"), name);
        plan->post();
    } catch (...) {
        // A failed post would leave the new row pending in the shared dataset; cancelling returns
        // the grid to the stored plans.
        plan->cancel();
        showCaughtException();
    }
}

void TfrmLargessPlanSet::BtnDeletePlanClick()
{
    Dataset *plan = m_dm->ADOTableLargessPlan;
    if (!plan->isActive() || plan->isEmpty()) return;
    // Only an explicit yes goes on; no, cancel and closing the question all leave the plan alone.
    if (dlg::askYesNoCancel(this, S("是否确认删除当前方案及其所属的方案明细？"), UlvarTitle, MsgIcon::Warning) != mrYes) return;
    try {
        // The description has to be read before the plan is gone, and it is logged after the
        // deletion so that a failure, which jumps to the catch, is not recorded as done.
        const QString desc = m_dm->RecordDescription(plan);
        deleteGiftPlan(m_dm->ADOConnection, plan->field(S("赠送方案代码")).asTrimmed());
        m_dm->WriteOperateLog(S("删除"), desc);
        // deleteGiftPlan works on the connection and not through this dataset, so the grid needs a
        // new query to lose the row.
        plan->requery();
    } catch (...) {
        showCaughtException();
    }
}

bool TfrmLargessPlanSet::hasPlan()
{
    Dataset *plan = m_dm->ADOTableLargessPlan;
    if (plan->isActive() && !plan->isEmpty()) return true;
    dlg::showMessage(this, GiftPlanMissingText, UlvarTitle, MsgIcon::Error);
    return false;
}

// Runs the input box as a counter from 1 to 9999, starting at 1, so a limit of zero cannot be
// returned. The range is set before the position. On cancel, limit keeps the caller's value.
bool TfrmLargessPlanSet::askLimit(const QString &prompt, int &limit)
{
    shared::TfrmInput box(this);
    box.Label->setText(prompt);
    box.UpDown->Min = 1;
    box.UpDown->Max = 9999;
    box.UpDown->setPosition(1);
    if (dlg::showModal(&box) != mrOk) return false;
    limit = box.UpDown->position();
    return true;
}

// Collects the item and then its limit, and touches the dataset only once both are known, so
// backing out of either dialog leaves no pending row to clean up.
void TfrmLargessPlanSet::BtnAddItemClick()
{
    if (!hasPlan()) return;
    TfrmMenuSelect picker(this, TfrmMenuSelect::PickItem);
    if (dlg::showModal(&picker) != mrOk || picker.picked().code.isEmpty()) return;
    int limit = 1;
    if (!askLimit(S("请输入限制数量："), limit)) return;
    Dataset *items = m_dm->ADOTableLargessPlanList;
    try {
        items->append();
        // The new row is tied to whichever plan is current at this moment; both dialogs were
        // modal, so it is still the one the user had selected.
        items->setValue(S("赠送方案代码"), m_dm->ADOTableLargessPlan->field(S("赠送方案代码")).asTrimmed());
        items->setValue(S("菜品名称"), picker.picked().name);
        items->setValue(S("菜品代码"), picker.picked().code);
        items->setValue(S("单位"), picker.picked().unit);
        items->setValue(S("限制数量"), limit);
        items->post();
    } catch (...) {
        items->cancel();
        showCaughtException();
    }
}

// Works like adding an item, but for a category: the helper gets its code and the one limit
// entered, and returns how many items it added. That count goes into the log, where the category
// appears by name.
void TfrmLargessPlanSet::BtnAddTypeClick()
{
    if (!hasPlan()) return;
    TfrmMenuSelect picker(this, TfrmMenuSelect::PickCategory);
    if (dlg::showModal(&picker) != mrOk || picker.picked().code.isEmpty()) return;
    int limit = 1;
    if (!askLimit(S("输入菜类【") + picker.picked().name + S("】限制数量："), limit)) return;
    try {
        const QString plan = m_dm->ADOTableLargessPlan->field(S("赠送方案代码")).asTrimmed();
        const int added = addPlanCategory(m_dm->ADOConnection, plan, picker.picked().code, limit);
        m_dm->WriteOperateLog(S("添加"), S("表：T_赠送方案明细，代码：%1，菜类：%2，%3项").arg(plan, picker.picked().name).arg(added));
        // The rows were written through the connection, so the item grid shows them only after a
        // new query.
        m_dm->ADOTableLargessPlanList->requery();
    } catch (...) {
        showCaughtException();
    }
}

void TfrmLargessPlanSet::BtnDeleteClick()
{
    Dataset *items = m_dm->ADOTableLargessPlanList;
    if (!items->isActive() || items->isEmpty()) return;
    try {
        // LogRecord works on the current row, so it has to run before deleteRecord removes it.
        // Unlike deleting a plan, this asks for no confirmation.
        m_dm->LogRecord(items, S("删除"));
        items->deleteRecord();
    } catch (...) {
        showCaughtException();
    }
}

} // namespace ktv::config
