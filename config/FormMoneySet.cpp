/*
 * Edits currencies and their exchange rates, accepting a save only when the rate parses as a
 * positive number.
 */
#include "config/FormMoneySet.h"
#include <QRegularExpressionValidator>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmMoneySet::TfrmMoneySet(QWidget *owner)
    : TfrmMasterData(owner, S("TfrmMoneySet"), S("汇率设置"), DMod->ADOTableMoneySet)
{
    deleteGuarded = false;
    EditName = edit(S("币种"), DBEdit::Text, 10);
    addRow(S("币种名称："), EditName);
    EditRate = new DBEdit(m_ds, S("汇率"), this, DBEdit::Text);
    EditRate->setValidator(new QRegularExpressionValidator(QRegularExpression(S("\\d{0,5}(\\.\\d{0,4})?")), EditRate));
    addRow(S("汇率："), EditRate);
    placeGrid(grid({{S("币种"), S("币种"), 120}, {S("汇率"), S("汇率"), 100}}));
    resize(400, 400);
    FormCreate();
}

bool TfrmMoneySet::canSave()
{
    bool ok = false;
    const double rate = m_ds->value(S("汇率")).toString().trimmed().toDouble(&ok);
    if (ok && rate > 0) return true;
    dlg::showMessage(this, RateText, MasterTitle, MsgIcon::Error);
    EditRate->setFocus();
    return false;
}

void TfrmMoneySet::done(int r)
{
    // No close query: a pending change is dropped.
    m_ds->cancel();
    KDialog::done(r);
}

} // namespace ktv::config
