/*
 * Edits the pay types on one shared dataset. Each state change of it runs updateEditability, which
 * opens name and class during an insert alone. newRecord gets a code before it appends, and
 * deleteCurrent checks the code before the base class deletes.
 */
#include "config/FormPayType.h"

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmPayType::TfrmPayType(QWidget *owner)
    : TfrmMasterData(owner, S("TfrmPayType"), S("付款方式设置"), DMod->ADOTablePayType)
{
    EditCode = edit(S("付款方式代码"), DBEdit::Text, 2);
    EditCode->setReadOnly(true);
    addRow(S("付款方式代码："), EditCode, 0, S("2位"));
    EditName = edit(S("付款方式名称"), DBEdit::Text, 20);
    addRow(S("付款方式名称："), EditName);
    EditClass = edit(S("统计分类代码"), DBEdit::Text, 3);
    addRow(S("统计分类代码："), EditClass, 0, S("3位"));
    placeGrid(grid({{S("付款方式代码"), S("付款方式代码"), 90}, {S("付款方式名称"), S("付款方式名称"), 140},
                    {S("统计分类代码"), S("统计分类代码"), 90}}));
    connect(m_ds, &Dataset::stateChanged, this, &TfrmPayType::updateEditability);
    resize(460, 440);
    FormCreate();
    // The signal reports changes only, so the state the dataset is already in needs this first
    // call.
    updateEditability();
}

void TfrmPayType::updateEditability()
{
    const bool adding = m_ds->state() == Dataset::Insert;
    EditName->setReadOnly(!adding);
    EditClass->setReadOnly(!adding);
}

void TfrmPayType::newRecord()
{
    const std::optional<QString> code =
        takeCode(nextCodeFromMax(tableMax(S("T_付款方式"), S("付款方式代码"))), PayTypeLimitText);
    if (!code) return;
    m_ds->append();
    m_ds->setValue(S("付款方式代码"), *code);
    focusLater(EditName);
}

void TfrmPayType::deleteCurrent()
{
    bool ok = false;
    const int code = m_ds->field(S("付款方式代码")).asTrimmed().toInt(&ok);
    // "07" gives 7 and is kept, "08" gives 8 and may go; an empty or non-numeric code fails the
    // conversion and is refused too.
    if (!ok || code <= 7) {
        dlg::showMessage(this, PayTypeSystemText, MasterTitle, MsgIcon::None);
        return;
    }
    TfrmMasterData::deleteCurrent();
}

} // namespace ktv::config
