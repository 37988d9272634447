/*
 * Edits commission persons on the shared master-data form, with their department picked through a
 * lookup on the department table.
 */
#include "config/FormUpMoneyManSet.h"

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmUpMoneyManSet::TfrmUpMoneyManSet(QWidget *owner)
    : TfrmMasterData(owner, S("TfrmUpMoneyManSet"), S("提成人设置"), DMod->ADOTableUpMoneyMan)
{
    // The department dialog switches this link on for the same table object; here the list must
    // not follow a department.
    m_dm->LinkUpMoneyMan(false);
    EditCode = edit(S("提成人代码"), DBEdit::Text, 6);
    EditCode->setReadOnly(true);
    addRow(S("提成人代码："), EditCode, 0, S("6位"));
    EditName = edit(S("提成人姓名"), DBEdit::Text, 8);
    addRow(S("提成人姓名："), EditName);
    LookupDept = lookup(S("提成部门代码"), m_dm->ADOTableUpMoneyDept, S("提成部门代码"), S("提成部门名称"));
    addRow(S("所属提成部门："), LookupDept);
    placeGrid(grid({{S("提成人代码"), S("提成人代码"), 80}, {S("提成人姓名"), S("提成人姓名"), 110},
                    {S("提成部门代码"), S("提成部门代码"), 90}}));
    resize(460, 440);
    FormCreate();
}

void TfrmUpMoneyManSet::done(int r)
{
    if (!FormCloseQuery()) return;
    m_ds->close();
    // The table behind the lookup is closed too, but only after the close query has agreed.
    m_dm->ADOTableUpMoneyDept->close();
    KDialog::done(r);
}

void TfrmUpMoneyManSet::newRecord() { appendWithSixDigitCode(this, m_ds, S("提成人代码"), EditName); }

} // namespace ktv::config
