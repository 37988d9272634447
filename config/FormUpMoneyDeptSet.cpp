/*
 * Lays out a two-list dialog on the shared master-data form: department fields and list on the
 * left, a second grid over the persons table on the right. The constructor closes that table,
 * switches its link on and ends in FormCreate, which opens it. When the dialog closes, done shuts
 * both tables and switches the link off.
 */
#include "config/FormUpMoneyDeptSet.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmUpMoneyDeptSet::TfrmUpMoneyDeptSet(QWidget *owner)
    : TfrmMasterData(owner, S("TfrmUpMoneyDeptSet"), S("提成部门设置"), DMod->ADOTableUpMoneyDept,
                     Buttons{"BitBtn1", "BtnSave", "BitBtn2", "BtnOK", S("添加部门(&A)"), S("保存部门设置(&S)"),
                             S("删除部门(&D)"), S("确定")})
{
    // Closed before the link changes; FormCreate opens it again once the base form's FormCreate
    // has run.
    m_dm->ADOTableUpMoneyMan->close();
    m_dm->LinkUpMoneyMan(true);
    EditCode = edit(S("提成部门代码"), DBEdit::Text, 6);
    EditCode->setReadOnly(true);
    addRow(S("提成部门代码："), EditCode, 0, S("6位"));
    EditName = edit(S("提成部门名称"), DBEdit::Text, 20);
    addRow(S("部门名称："), EditName);
    addRow(QString(), check(S("启用按月提成"), S("按月统计提成")));
    auto *split = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(S("提成部门列表："), this));
    left->addWidget(grid({{S("提成部门代码"), S("提成部门代码"), 90}, {S("提成部门名称"), S("提成部门名称"), 130}}), 1);
    split->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(S("部门所属提成人列表："), this));
    GridMen = new DBGrid(m_dm->ADOTableUpMoneyMan, {{S("提成人代码"), S("提成人代码"), 80}, {S("提成人姓名"), S("提成人姓名"), 110}},
                         this);
    GridMen->setObjectName(S("DBGrid2"));
    right->addWidget(GridMen, 1);
    split->addLayout(right, 1);
    body()->addLayout(split, 1);
    resize(620, 440);
    FormCreate();
}

void TfrmUpMoneyDeptSet::FormCreate()
{
    TfrmMasterData::FormCreate();
    guarded([&] { ensureOpen(m_dm->ADOTableUpMoneyMan); });
}

void TfrmUpMoneyDeptSet::done(int r)
{
    // A refused close query returns first, so the dialog stays up with its tables and link
    // untouched.
    if (!FormCloseQuery()) return;
    m_dm->ADOTableUpMoneyMan->close();
    // The persons dialog uses the same table object, so the link must not outlive this dialog.
    m_dm->LinkUpMoneyMan(false);
    m_ds->close();
    KDialog::done(r);
}

void TfrmUpMoneyDeptSet::newRecord() { appendWithSixDigitCode(this, m_ds, S("提成部门代码"), EditName); }

} // namespace ktv::config
