/*
 * Edits the current row of the shared condition table, which the caller has either selected or
 * just appended. Leaving an item code looks it up in the menu query and fills in the name and
 * unit, and the giver is chosen from a list. Saving goes through BtnSaveClick, whether from the
 * button, from adding another row or from the hook set on the dataset, so checkCondition is
 * applied on each of these routes. Closing cancels whatever has not been posted.
 */
#include "config/FormConsumeLargessConditionSet.h"
#include "config/FormMasterData.h"
#include "platform/Application.h"
#include "platform/StatusNote.h"
#include "shared/FormSelectMan.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmConsumeLargessConditionSet::TfrmConsumeLargessConditionSet(QWidget *owner)
    : KDialog(owner), m_dm(DMod), m_ds(DMod->ADOTableConsumeLargessCondition)
{
    setObjectName(S("TfrmConsumeLargessConditionSet"));
    setWindowTitle(S("消费赠送条件设置"));
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    root->addLayout(grid);
    // A length of 0 means no limit is set. Integer fields accept no sign, and the read-only ones
    // are filled by the lookups or the picker.
    const auto bound = [&](const char *field, DBEdit::Kind kind, int length, bool readOnly) {
        auto *e = new DBEdit(m_ds, S(field), this, kind);
        if (length) e->setMaxLength(length);
        if (kind == DBEdit::Integer) e->setUnsigned();
        e->setReadOnly(readOnly);
        return e;
    };
    EditMenuCode = bound("菜品代码", DBEdit::Text, 4, false);
    EditMenuName = bound("菜品名称", DBEdit::Text, 40, true);
    EditCount = bound("消费数量", DBEdit::Integer, 0, false);
    EditGiftCode = bound("赠送菜品代码", DBEdit::Text, 4, false);
    EditGiftName = bound("赠送菜品名称", DBEdit::Text, 40, true);
    EditGiftCount = bound("赠送数量", DBEdit::Integer, 0, false);
    EditGiver = bound("赠送人姓名", DBEdit::Text, 8, true);
    // The two unit labels are not bound to the dataset; lookUpItem sets them after a successful
    // lookup.
    LabelUnit = new QLabel(this);
    LabelGiftUnit = new QLabel(this);
    placeField(this, grid, 0, 0, S("菜品代码："), EditMenuCode);
    placeField(this, grid, 1, 0, S("菜品名称："), EditMenuName);
    placeField(this, grid, 2, 0, S("消费数量："), EditCount);
    grid->addWidget(LabelUnit, 2, 2);
    placeField(this, grid, 3, 0, S("赠品代码："), EditGiftCode);
    placeField(this, grid, 4, 0, S("赠品名称："), EditGiftName);
    placeField(this, grid, 5, 0, S("赠送数量："), EditGiftCount);
    grid->addWidget(LabelGiftUnit, 5, 2);
    placeField(this, grid, 6, 0, S("赠送人："), EditGiver);
    BtnGiver = new QPushButton(S("选择赠送人..."), this);
    BtnGiver->setObjectName(S("BtnGiver"));
    BtnGiver->setAutoDefault(false);
    grid->addWidget(BtnGiver, 6, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnAdd = new QPushButton(S("添加(&A)"), this);
    BtnAdd->setObjectName(S("BtnAdd"));
    BtnSave = new QPushButton(S("保存(&S)"), this);
    BtnSave->setObjectName(S("BtnSave"));
    BtnCancel = new QPushButton(S("取消"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    for (QPushButton *b : {BtnAdd, BtnSave, BtnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(BtnAdd, &QPushButton::clicked, this, &TfrmConsumeLargessConditionSet::BtnAddClick);
    connect(BtnSave, &QPushButton::clicked, this, [this] {
        if (BtnSaveClick()) noteSaved(this);
    });
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmConsumeLargessConditionSet::BtnCancelClick);
    connect(BtnGiver, &QPushButton::clicked, this, &TfrmConsumeLargessConditionSet::BtnGiverClick);
    onFocusOut(EditMenuCode, [this] { EditMenuCodeExit(); });
    onFocusOut(EditGiftCode, [this] { EditGiftCodeExit(); });
    // A save requested elsewhere on this dataset is routed through the dialog's own check. The
    // hook captures this dialog, so it must not outlive it.
    m_ds->setSaveHook(this, [this](Dataset &) { return BtnSaveClick(); });
    resize(420, 320);
    FormCreate();
}

// The dataset belongs to the data module and lives on; a hook left behind would call into a
// destroyed dialog.
TfrmConsumeLargessConditionSet::~TfrmConsumeLargessConditionSet() { m_ds->removeSaveHook(this); }

void TfrmConsumeLargessConditionSet::FormCreate()
{
    try {
        m_dm->RunQuery(m_dm->ADOQueryMenu, S("SELECT * FROM T_菜品库 ORDER BY 菜品代码"), true);
    } catch (...) {
        showCaughtException();
    }
}

// Works on the row as it stands, so the caller has to append first; otherwise the quantities of an
// existing condition would be overwritten with 1.
void TfrmConsumeLargessConditionSet::startNew()
{
    try {
        m_ds->setValue(S("消费数量"), 1);
        m_ds->setValue(S("赠送数量"), 1);
    } catch (...) {
        showCaughtException();
    }
    EditMenuCode->setFocus();
}

void TfrmConsumeLargessConditionSet::keyPressEvent(QKeyEvent *e)
{
    // Enter moves on to the next field.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Moving the focus also fires the focus-out handlers, so Enter in an item code runs its
        // lookup. Returning here keeps the key from QDialog, which would use it to press a default
        // button.
        focusNextChild();
        return;
    }
    KDialog::keyPressEvent(e);
}

// Serves both the ordered item and the gift; the caller supplies the target column and label.
// Nothing happens while the row is unmodified. In a modified row a blank code counts as not found,
// so it brings up the message and returns the focus like an unknown one.
void TfrmConsumeLargessConditionSet::lookUpItem(DBEdit *code, const char *nameField, QLabel *unit)
{
    if (!m_ds->isModified()) return;
    const QString typed = code->text().trimmed();
    Dataset *menu = m_dm->ADOQueryMenu;
    if (menu->isActive() && !typed.isEmpty() && menu->locate(S("菜品代码"), typed)) {
        try {
            m_ds->setValue(S(nameField), menu->field(S("菜品名称")).asTrimmed());
        } catch (...) {
            showCaughtException();
        }
        unit->setText(menu->field(S("单位")).asTrimmed());
        return;
    }
    dlg::showMessage(this, S("代码为：【") + typed + S("】的菜品不存在，请重新输入。"), MasterTitle, MsgIcon::Error);
    code->setFocus();
}

void TfrmConsumeLargessConditionSet::EditMenuCodeExit() { lookUpItem(EditMenuCode, "菜品名称", LabelUnit); }

void TfrmConsumeLargessConditionSet::EditGiftCodeExit() { lookUpItem(EditGiftCode, "赠送菜品名称", LabelGiftUnit); }

void TfrmConsumeLargessConditionSet::BtnGiverClick()
{
    QStringList lines;
    try {
        m_dm->RunQuery(m_dm->ADOQuery,
                       S("SELECT 员工代码, 员工姓名 FROM T_高级经营权限人 WHERE 启用允许赠送 = 1 ORDER BY 员工代码"), true);
        // The query returns the code first, so the fields are already in the order the picker's
        // lines need.
        for (Dataset *q = m_dm->ADOQuery; !q->eof(); q->next()) lines << q->field(0).asTrimmed() + S(" | ") + q->field(1).asTrimmed();
    } catch (...) {
        showCaughtException();
        // Without a complete list the picker is not opened, and the giver already in the row stays
        // as it was.
        return;
    }
    shared::TfrmSelectMan picker(this, lines.join(QLatin1Char('\n')));
    if (dlg::showModal(&picker) != mrOk) return;
    try {
        // Both columns are written from the same choice; checkCondition tests only the name, so
        // the code relies on being set here.
        m_ds->setValue(S("赠送人姓名"), picker.SelectedName);
        m_ds->setValue(S("赠送人代码"), picker.SelectedCode);
    } catch (...) {
        showCaughtException();
    }
}

// Runs in two passes so that blanks are reported before bad quantities. With quantity 0 and no
// giver, the first pass returns 赠送人姓名 with the incomplete text. Once everything is filled in, the
// second pass finds 0 < 1 and returns 消费数量 with the quantity text.
ConditionCheck checkCondition(const Dataset &ds)
{
    for (const char *f : {"消费数量", "赠送数量", "赠送人姓名", "菜品代码", "菜品名称", "赠送菜品代码", "赠送菜品名称"})
        if (ds.field(S(f)).asTrimmed().isEmpty()) return {S(f), ConditionIncompleteText};
    for (const char *f : {"消费数量", "赠送数量"})
        if (ds.field(S(f)).asInt() < 1) return {S(f), ConditionQuantityText};
    return {};
}

bool TfrmConsumeLargessConditionSet::BtnSaveClick()
{
    // True means that nothing is left pending, so an untouched row counts as success and adding
    // can go on.
    if (!m_ds->isModified()) return true;
    if (const ConditionCheck bad = checkCondition(*m_ds); !bad.field.isEmpty()) {
        dlg::showMessage(this, bad.message, MasterTitle, MsgIcon::Error);
        // The failing column is matched with the control bound to it, so this list must hold a
        // control for each field checkCondition can return.
        for (DBEdit *e : {EditCount, EditGiftCount, EditGiver, EditMenuCode, EditMenuName, EditGiftCode, EditGiftName})
            if (e->binding()->field() == bad.field) e->setFocus();
        return false;
    }
    try {
        m_ds->post();
        return true;
    } catch (...) {
        showCaughtException();
        return false;
    }
}

void TfrmConsumeLargessConditionSet::BtnAddClick()
{
    // A refused or failed save stops here, leaving the current condition on screen to be
    // corrected.
    if (!BtnSaveClick()) return;
    try {
        m_ds->append();
        startNew();
    } catch (...) {
        showCaughtException();
    }
}

void TfrmConsumeLargessConditionSet::BtnCancelClick() { done(mrCancel); }

void TfrmConsumeLargessConditionSet::done(int r)
{
    // After a successful save there is nothing to drop. Otherwise this discards an appended row or
    // undoes the edits to an existing one, so the caller's grid is not left with a half-finished
    // condition.
    m_ds->cancel();
    KDialog::done(r);
}

} // namespace ktv::config
