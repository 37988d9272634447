/*
 * Edits the charge companies on the shared dataset, which stays open until done() closes it.
 */
#include "config/FormRegAccountCorp.h"

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmRegAccountCorp::TfrmRegAccountCorp(QWidget *owner)
    : TfrmMasterData(owner, S("TfrmRegAccountCorp"), S("记帐公司设置"), DMod->ADOTableRegAccountCorp)
{
    deleteGuarded = false;
    EditCode = edit(S("客户代码"), DBEdit::Text, 6);
    EditCode->setReadOnly(true);
    addRow(S("公司代码："), EditCode, 0, S("6位"));
    EditName = edit(S("客户名称"), DBEdit::Text, 40);
    addRow(S("公司名称："), EditName);
    placeGrid(grid({{S("客户代码"), S("公司代码"), 80}, {S("客户名称"), S("公司名称"), 240}}));
    resize(460, 420);
    FormCreate();
}

void TfrmRegAccountCorp::newRecord() { appendWithSixDigitCode(this, m_ds, S("客户代码"), EditName); }

void TfrmRegAccountCorp::done(int r)
{
    // The query comes first, so a refusal leaves both dialog and dataset open; KDialog::done ends
    // the dialog once the dataset is closed.
    if (!FormCloseQuery()) return;
    m_ds->close();
    KDialog::done(r);
}

} // namespace ktv::config
