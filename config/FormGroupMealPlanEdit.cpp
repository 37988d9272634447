/*
 * Edits one set meal through controls bound to the current row of ADOTableGroupMealPlan and sees
 * that it gets an item code belonging to the chosen category. Input lands in that dataset, whose
 * fieldChanged signal starts the follow-up work on the pinyin and, for a new row, on the prices.
 * The 确定 button and the dataset's save hook both go through save(), while closing with a result
 * other than mrOk cancels the row. The caller must therefore have moved to the right row, or
 * appended one, before building the dialog.
 */
#include "config/FormGroupMealPlanEdit.h"
#include "config/FormMasterData.h"
#include "config/FormMenuSet.h"
#include "config/MasterDataRules.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmGroupMealPlanEdit::TfrmGroupMealPlanEdit(QWidget *owner)
    : KDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_dm(DMod),
      m_ds(DMod->ADOTableGroupMealPlan)
{
    setObjectName(S("TfrmGroupMealPlanEdit"));
    setWindowTitle(S("套餐方案"));
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    root->addLayout(g);
    int rows[3] = {0, 0, 0};
    // Each column keeps its own row count, so a call names only the column and gets the next free
    // place in it. 套餐方案代码 lands in row 0 of column 0, 包房单价1 in row 0 of column 1 and 启用状态 in row 0
    // of column 2.
    const auto row = [&](const QString &label, QWidget *w, int col = 0, const QString &hint = QString()) {
        placeField(this, g, rows[col]++, col, label, w, hint);
    };
    const auto money = [&](const char *f) { return new DBEdit(m_ds, S(f), this, DBEdit::Money); };
    EditPlanCode = new DBEdit(m_ds, S("套餐方案代码"), this);
    EditPlanCode->setReadOnly(true);
    row(S("套餐方案代码："), EditPlanCode, 0, S("2位"));
    DBLookupComboBox2 = new DBLookupComboBox(m_ds, S("菜类代码"), m_dm->ADOQueryMenuType, S("菜类代码"), S("菜类名称"), this);
    DBLookupComboBox2->setObjectName(S("DBLookupComboBox2"));
    row(S("套餐分类："), DBLookupComboBox2);
    EditItemCode = new DBEdit(m_ds, S("菜品代码"), this);
    EditItemCode->setReadOnly(true);
    row(S("套餐代码："), EditItemCode, 0, S("4位"));
    DBEditMenuName = new DBEdit(m_ds, S("菜品名称"), this);
    DBEditMenuName->setObjectName(S("DBEditMenuName"));
    DBEditMenuName->setMaxLength(40);
    row(S("套餐名称："), DBEditMenuName);
    EditPinyin = new DBEdit(m_ds, S("拼音"), this);
    EditPinyin->setMaxLength(20);
    row(QString(), EditPinyin);
    ComboUnit = new DBComboBox(m_ds, S("单位"), {S("瓶"), S("盘"), S("杯"), S("厅"), S("套")}, true, this);
    ComboUnit->lineEdit()->setMaxLength(8);
    row(S("单位："), ComboUnit);
    EditMemberLimit = new DBEdit(m_ds, S("套餐成员限制数量"), this, DBEdit::Integer);
    row(S("成员数量："), EditMemberLimit);
    DBEdit1 = money("包房单价1");
    DBEdit1->setObjectName(S("DBEdit1"));
    row(S("包房单价1："), DBEdit1, 1);
    row(S("包房单价2："), money("包房单价2"), 1);
    row(S("包房单价3："), money("包房单价3"), 1);
    DBEdit9 = money("大厅单价1");
    DBEdit9->setObjectName(S("DBEdit9"));
    row(S("大厅单价1："), DBEdit9, 1);
    row(S("大厅单价2："), money("大厅单价2"), 1);
    row(S("大厅单价3："), money("大厅单价3"), 1);
    row(S("会员单价："), money("会员单价"), 1);
    row(S("提成金额："), money("提成金额"), 1);
    row(S("成本："), money("成本"), 1);
    row(QString(), new DBCheckBox(m_ds, S("启用状态"), S("启用此菜品"), this), 2);
    row(QString(), new DBCheckBox(m_ds, S("启用允许打折"), S("允许【打折】"), this), 2);
    row(QString(), new DBCheckBox(m_ds, S("启用允许赠送"), S("允许【赠送】"), this), 2);
    row(QString(), new DBCheckBox(m_ds, S("启用收取服务费"), S("收取【服务费】"), this), 2);
    row(QString(), new DBCheckBox(m_ds, S("启用计入最低消费"), S("计入【最低消费】"), this), 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn2 = new QPushButton(S("确定"), this);
    BitBtn2->setObjectName(S("BitBtn2"));
    BitBtn1 = new QPushButton(S("取消"), this);
    BitBtn1->setObjectName(S("BitBtn1"));
    for (QPushButton *b : {BitBtn2, BitBtn1}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmGroupMealPlanEdit::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmGroupMealPlanEdit::BitBtn1Click);
    // activated fires only when the user makes a choice, not when the combo is set from the row,
    // so showing an existing set meal does not renumber it.
    connect(DBLookupComboBox2, &QComboBox::activated, this, &TfrmGroupMealPlanEdit::DBLookupComboBox2CloseUp);
    connect(m_ds, &Dataset::fieldChanged, this, [this](const QString &f) {
        if (f == S("菜品名称")) DBEditMenuNameChange();
        else if (f == S("包房单价1")) DBEdit1Change();
        else if (f == S("大厅单价1") || f == S("套餐成员限制数量")) DBEdit9Change();
    });
    m_ds->setSaveHook(this, [this](Dataset &) { return save(); });
    try {
        if (!m_dm->ADOQueryMenuType->isActive()) m_dm->ADOQueryMenuType->open();
    } catch (...) {
        showCaughtException();
    }
}

// The dataset belongs to the data module and outlives the dialog. The hook captures this, so if it
// stayed registered it would call into a destroyed object.
TfrmGroupMealPlanEdit::~TfrmGroupMealPlanEdit() { m_ds->removeSaveHook(this); }

// Gives the row the item code that follows the category's highest one. A category at its limit and
// a failure are both reported here and leave 菜品代码 as it was, so a caller learns the outcome only
// by reading the field again, as save() does.
void TfrmGroupMealPlanEdit::DBLookupComboBox2CloseUp()
{
    const QString category = DBLookupComboBox2->keyValue();
    if (category.isEmpty()) return;
    try {
        const CodeOutcome c = nextItemCode(category, highestItemCode(m_ds->database(), category));
        if (c.kind == CodeOutcome::AtLimit) {
            dlg::showMessage(this, ItemLimitText, ItemLimitTitle, MsgIcon::Error);
            return;
        }
        if (!c.made()) throw UserError(c.error);
        m_ds->setValue(S("菜品代码"), c.code);
    } catch (...) {
        showCaughtException();
    }
}

void TfrmGroupMealPlanEdit::DBEditMenuNameChange() { followNameWithPinyin(*m_ds); }

void TfrmGroupMealPlanEdit::DBEdit1Change()
{
    // The copy is limited to a new row; on an existing one, changing the first price leaves the
    // others as they were set.
    if (m_ds->state() == Dataset::Insert) copyRoomPrice(*m_ds);
}

void TfrmGroupMealPlanEdit::DBEdit9Change()
{
    if (m_ds->state() == Dataset::Insert) copyHallPrice(*m_ds);
}

bool TfrmGroupMealPlanEdit::save()
{
    // An empty category or a blank name ends the save before a code is taken or the database is
    // touched.
    const QString category = DBLookupComboBox2->keyValue();
    if (category.isEmpty() || m_ds->value(S("菜品名称")).toString().trimmed().isEmpty()) return false;
    // The mirror item needs a code of the set meal's category: take the
    // category's next one, or say that it has none left.
    const auto hasCode = [&] { return isItemCodeOf(category, m_ds->value(S("菜品代码")).toString().trimmed()); };
    if (!hasCode()) {
        DBLookupComboBox2CloseUp();
        // The call above returns nothing and has already told the user what went wrong, so the
        // field is read a second time to see whether a fitting code arrived.
        if (!hasCode()) return false;
    }
    try {
        saveGroupMeal(m_ds->database(), *m_ds);
    } catch (...) {
        showCaughtException();
        return false;
    }
    return true;
}

void TfrmGroupMealPlanEdit::BitBtn2Click()
{
    if (save()) KDialog::done(mrOk);
}

void TfrmGroupMealPlanEdit::BitBtn1Click() { done(mrCancel); }

void TfrmGroupMealPlanEdit::done(int r)
{
    // 取消 and the close box both end here with a result other than mrOk, so the pending row is
    // dropped before the caller regains control.
    if (r != mrOk) m_ds->cancel();
    KDialog::done(r);
}

} // namespace ktv::config
