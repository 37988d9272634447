/*
 * Builds an editor in two panes: the plans on the left, typed straight into their grid, and on the
 * right the entry fields and rows of the items in ADOTableAutoOrderDetail. Adding an item first
 * saves the plan row, then appends an item with default values. Leaving the item code fills in the
 * name and unit from the menu query, and the giver comes from a picker whose list depends on the
 * chosen manner of giving. Both panes work on datasets owned by the data module, so what is
 * pending there outlasts any single handler.
 */
#include "config/FormAutoOrderPlanSet.h"
#include "config/MasterDataRules.h"
#include "shared/FormSelectMan.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
// Captions and column names are Chinese literals, so they are decoded as UTF-8; the decoded names
// must match the table's fields exactly.
QString S(const char *s) { return QString::fromUtf8(s); }

} // namespace

// The base class takes the item table and the names of its four buttons; the rest of the window is
// built here. FormCreate runs last, when every bound control exists. It is virtual, but called
// from a constructor it resolves to this class's version, so an override in a further subclass
// would not run here.
TfrmAutoOrderPlanSet::TfrmAutoOrderPlanSet(QWidget *owner)
    : TfrmMasterData(owner, QStringLiteral("TfrmAutoOrderPlanSet"), S("自动落单方案设置"), DMod->ADOTableAutoOrderDetail,
                     Buttons{"BitBtn2", "BtnSave", "BitBtn3", "BtnOK", S("添加菜品"), S("保存"), S("删除"), S("确定")})
{
    DBEdit1 = edit(S("菜品代码"), DBEdit::Text, 4);
    DBEdit1->setObjectName(S("DBEdit1"));
    addRow(S("菜品代码："), DBEdit1);
    EditName = edit(S("菜品名称"), DBEdit::Text, 40);
    addRow(S("菜品名称："), EditName);
    EditCount = edit(S("数量"), DBEdit::Integer);
    addRow(S("数量："), EditCount);
    // The row stores the code while the list shows the description. BitBtn7Click and canSave
    // compare currentText, so they depend on the wording of the descriptions (赠送, 提成, 正常) and not
    // on the codes.
    DBLookupComboBox1 = lookup(S("提赠方式代码"), m_dm->ADOTableULTypeDesc, S("提赠方式代码"), S("提赠方式描述"));
    DBLookupComboBox1->setObjectName(S("DBLookupComboBox1"));
    addRow(S("提赠方式："), DBLookupComboBox1, 1);
    EditGiver = edit(S("提赠人姓名"), DBEdit::Text, 8);
    // The name may only come from the picker, which writes the giver's code along with it; typing
    // here would leave the two out of step.
    EditGiver->setReadOnly(true);
    auto *giverRow = new QWidget(this);
    auto *gr = new QHBoxLayout(giverRow);
    gr->setContentsMargins(0, 0, 0, 0);
    gr->addWidget(EditGiver, 1);
    BitBtn7 = new QPushButton(S("选择.."), giverRow);
    BitBtn7->setObjectName(S("BitBtn7"));
    BitBtn7->setAutoDefault(false);
    gr->addWidget(BitBtn7);
    addRow(S("提赠人："), giverRow, 1);

    DBAdvStringGrid1 = new DBGrid(m_dm->ADOTableAutoOrderPlan,
                                  {{S("自动落单方案代码"), S("方案代码"), 70}, {S("自动落单方案名称"), S("方案名称"), 150}}, this);
    DBAdvStringGrid1->setObjectName(S("DBAdvStringGrid1"));
    DBAdvStringGrid1->gridModel()->setEditable(true);
    DBAdvStringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::AnyKeyPressed);
    DBAdvStringGrid1->setFixedWidth(250);
    auto *item = grid({{S("菜品代码"), S("菜品代码"), 70}, {S("菜品名称"), S("菜品名称"), 150}, {S("数量"), S("数量"), 50},
                       {S("单位"), S("单位"), 50}, {S("提赠方式代码"), S("提赠方式"), 70}});
    item->setObjectName(S("DBAdvStringGrid2"));
    // A click on the item list drops an unsaved item.
    item->beforeMove = [this] { m_ds->cancel(); };
    connect(item, &QTableView::clicked, this, &TfrmAutoOrderPlanSet::DBAdvStringGrid2Click);

    auto *split = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(S("自动落单方案"), this));
    left->addWidget(DBAdvStringGrid1, 1);
    auto *planButtons = new QHBoxLayout;
    BitBtn1 = new QPushButton(S("新建方案"), this);
    BitBtn1->setObjectName(S("BitBtn1"));
    BitBtn4 = new QPushButton(S("删除方案"), this);
    BitBtn4->setObjectName(S("BitBtn4"));
    // Without this, Qt could make one of these the dialog's default button, and Enter in a field
    // would press it.
    for (QPushButton *b : {BitBtn1, BitBtn4}) {
        b->setAutoDefault(false);
        planButtons->addWidget(b);
    }
    left->addLayout(planButtons);
    split->addLayout(left);
    auto *right = new QVBoxLayout;
    // Qt refuses to add a layout that still has a parent, so the base's field rows are taken out
    // of the body before they go into the right-hand pane.
    body()->removeItem(fields());
    right->addLayout(fields());
    right->addWidget(item, 1);
    split->addLayout(right, 1);
    body()->addLayout(split, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAutoOrderPlanSet::BitBtn1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmAutoOrderPlanSet::BitBtn4Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TfrmAutoOrderPlanSet::BitBtn7Click);
    onFocusOut(DBEdit1, [this] { DBEdit1Exit(); });
    onFocusOut(DBLookupComboBox1, [this] { DBLookupComboBox1Exit(); });
    resize(820, 520);
    FormCreate();
}

// An exception in one step skips the steps after it, so a failure to open the items also leaves
// the plans, the menu and the manners of giving unloaded.
void TfrmAutoOrderPlanSet::FormCreate()
{
    guarded([&] {
        ensureOpen(m_ds);
        ensureOpen(m_dm->ADOTableAutoOrderPlan);
        // DBEdit1Exit searches these rows by code, so the query stays loaded while the dialog is
        // in use.
        m_dm->RunQuery(m_dm->ADOQueryMenu, S("SELECT * FROM T_菜品库 ORDER BY 菜品代码"), true);
        ensureOpen(m_dm->ADOTableULTypeDesc);
    });
}

void TfrmAutoOrderPlanSet::BitBtn1Click()
{
    // Focus moves to the grid only when the append succeeded, so that the plan can be typed there
    // at once.
    if (!guarded([&] { m_dm->ADOTableAutoOrderPlan->append(); })) return;
    DBAdvStringGrid1->setFocus();
}

void TfrmAutoOrderPlanSet::BitBtn4Click()
{
    Dataset *plan = m_dm->ADOTableAutoOrderPlan;
    // An empty table still passes when a plan is being inserted, so the first plan can be
    // abandoned before it is saved.
    if (!plan->isActive() || (plan->isEmpty() && plan->state() != Dataset::Insert)) return;
    if (!dlg::askYesNo(this, S("是否删除此自动落单方案？\n\n注意，此方案下的自动落单项也会被删除。"), MasterTitle,
                       MsgIcon::Question))
        return;
    guarded([&] {
        // A plan still being inserted is simply cancelled: no stored rows are deleted and no log
        // line is written.
        if (plan->state() == Dataset::Insert) {
            plan->cancel();
            return;
        }
        // The order matters from here on. The unsaved item is dropped before its plan goes, and
        // the description is read while the plan is still the current row. The log line follows
        // the deletion, so a deletion that throws is not logged, and the requery then removes the
        // plan from the grid.
        m_ds->cancel();
        const QString desc = m_dm->RecordDescription(plan);
        deleteAutoOrderPlan(plan->database(), plan->field(S("自动落单方案代码")).asTrimmed());
        m_dm->WriteOperateLog(S("删除"), desc);
        plan->requery();
    });
}

void TfrmAutoOrderPlanSet::newRecord()
{
    Dataset *plan = m_dm->ADOTableAutoOrderPlan;
    // The plan row exists before items are added to it.
    if (!plan->save()) return;
    // A successful save does not mean there is a plan: with an empty plan table there is nothing
    // for the item to belong to.
    if (plan->isEmpty()) return;
    m_ds->append();
    // A new item starts with quantity 1 and manner code 0, so only the item code has to be typed
    // in the ordinary case.
    m_ds->setValue(S("数量"), 1);
    m_ds->setValue(S("提赠方式代码"), 0);
    focusLater(DBEdit1);
}

void TfrmAutoOrderPlanSet::DBEdit1Exit()
{
    // Tabbing through an unchanged row must not trigger the lookup or its error message.
    if (!m_ds->isModified()) return;
    const QString code = DBEdit1->text().trimmed();
    Dataset *menu = m_dm->ADOQueryMenu;
    // A hit leaves the menu query on the matching row, and the name and unit are read from there.
    // For a typed 0101 that exists, both are copied into the item; otherwise the message shows the
    // code and focus returns to it.
    if (menu->locate(S("菜品代码"), code)) {
        guarded([&] {
            m_ds->setValue(S("菜品名称"), menu->field(S("菜品名称")).asTrimmed());
            m_ds->setValue(S("单位"), menu->field(S("单位")).asTrimmed());
        });
        return;
    }
    dlg::showMessage(this, S("代码为：【") + code + S("】的菜品不存在，请重新输入。"), MasterTitle, MsgIcon::Error);
    DBEdit1->setFocus();
}

void TfrmAutoOrderPlanSet::DBLookupComboBox1Exit()
{
    // Acts only when no manner is chosen. An empty table with a modified row is the first item
    // being entered, so it is let through.
    if (!DBLookupComboBox1->currentText().isEmpty() || !m_ds->isActive() || (m_ds->isEmpty() && !m_ds->isModified())) return;
    guarded([&] {
        // Name and code are cleared together, so that an item without a manner keeps no trace of
        // an earlier giver.
        m_ds->setValue(S("提赠人姓名"), QString());
        m_ds->setValue(S("提赠人代码"), QString());
    });
}

// The chosen manner decides who may be picked: 赠送 lists staff allowed to give, 提成 lists those
// entitled to commission. Any other text leaves the query empty, and the picker opens with no
// lines.
void TfrmAutoOrderPlanSet::BitBtn7Click()
{
    if (!m_ds->isActive() || (m_ds->isEmpty() && !m_ds->isModified())) return;
    const QString kind = DBLookupComboBox1->currentText();
    QString sql;
    if (kind == S("赠送")) sql = S("SELECT 员工姓名, 员工代码 FROM T_高级经营权限人 WHERE 启用允许赠送=1 ORDER BY 员工代码");
    else if (kind == S("提成")) sql = S("SELECT 提成人姓名, 提成人代码 FROM T_提成权限人 ORDER BY 提成人代码");
    QStringList lines;
    guarded([&] {
        if (sql.isEmpty()) return;
        m_dm->RunQuery(m_dm->ADOQuery, sql, true);
        // Both queries select the name first and the code second, while the picker's lines read
        // code, bar, name; hence field 1 before field 0. A new query here must keep that column
        // order.
        for (Dataset *q = m_dm->ADOQuery; !q->eof(); q->next())
            lines << q->field(1).asString().trimmed() + S(" | ") + q->field(0).asString().trimmed();
    });
    shared::TfrmSelectMan picker(this, lines.join(QLatin1Char('\n')));
    if (kind == S("提成")) picker.setWindowTitle(shared::CommissionPickerTitle);
    if (dlg::showModal(&picker) != mrOk) return;
    guarded([&] {
        m_ds->setValue(S("提赠人姓名"), picker.SelectedName);
        m_ds->setValue(S("提赠人代码"), picker.SelectedCode);
    });
}

// Reads the pending row rather than the edit controls, except for the manner of giving, whose
// description exists only in the combo box.
bool TfrmAutoOrderPlanSet::canSave()
{
    const auto text = [&](const char *f) { return m_ds->value(S(f)).toString().trimmed(); };
    if (text("菜品代码").isEmpty() || text("菜品名称").isEmpty() || text("数量").isEmpty()) {
        dlg::showMessage(this, S("请填写完整 菜品代码、菜品名称和数量。"), MasterTitle, MsgIcon::Warning);
        DBEdit1->setFocus();
        return false;
    }
    const QString kind = DBLookupComboBox1->currentText();
    // No manner, or 正常, needs no giver. With 赠送 chosen and a blank name the save is refused, and
    // focus goes to the picker button because the name field is read-only.
    if (!kind.isEmpty() && kind != S("正常") && text("提赠人姓名").isEmpty()) {
        dlg::showMessage(this, S("选择提赠方式后，必须填写提赠人。"), MasterTitle, MsgIcon::Warning);
        BitBtn7->setFocus();
        return false;
    }
    return true;
}

void TfrmAutoOrderPlanSet::DBAdvStringGrid2Click() { m_ds->cancel(); }

} // namespace ktv::config
