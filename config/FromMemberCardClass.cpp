/*
 * Builds the editor for member card classes, with the amounts, waivers and discount rate of a
 * class gathered in one group box, and numbers new classes from the highest code in the table.
 */
#include "config/FromMemberCardClass.h"
#include <QGridLayout>
#include <QGroupBox>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmMemberCardClass::TfrmMemberCardClass(QWidget *owner)
    : TfrmMasterData(owner, S("TfrmMemberCardClass"), S("会员卡分类设置"), DMod->ADOTableMemberCardClass)
{
    deleteGuarded = false;
    EditCode = edit(S("类别代码"), DBEdit::Text, 2);
    EditCode->setReadOnly(true);
    addRow(S("会员卡类别代码："), EditCode, 0, S("2位"));
    EditName = edit(S("类别名称"), DBEdit::Text, 20);
    addRow(S("会员卡分类名称："), EditName);
    auto *rights = new QGroupBox(S("会员卡权限定义"), this);
    auto *rl = new QGridLayout(rights);
    placeField(rights, rl, 0, 0, S("面值金额："), edit(S("面值金额"), DBEdit::Money));
    placeField(rights, rl, 1, 0, S("最大透支金额："), edit(S("最大透支金额"), DBEdit::Money));
    // Rows 0 and 1 hold the amounts. The four waivers take rows 2 to 5 across three columns, which
    // leaves row 6 for the discount check box, its rate and the percent sign.
    int row = 2;
    for (const char *c : {"启用免房台费", "启用免最低消费", "启用免服务费", "启用免节目费"})
        rl->addWidget(check(S(c), S(c)), row++, 0, 1, 3);
    EditRate = edit(S("折扣率"), DBEdit::Money);
    EditRate->setPercent();
    rl->addWidget(check(S("启用允许打折"), S("启用允许打折率：")), row, 0);
    rl->addWidget(EditRate, row, 1);
    rl->addWidget(new QLabel(S("%"), rights), row, 2);
    addRow(QString(), rights);
    placeGrid(grid({{S("类别代码"), S("代码"), 60}, {S("类别名称"), S("名称"), 160}}));
    resize(480, 560);
    FormCreate();
}

void TfrmMemberCardClass::newRecord()
{
    // The maximum is read from the table, so "07" gives "08"; without a code, no row is appended.
    const std::optional<QString> code =
        takeCode(nextCodeFromMax(tableMax(S("T_会员卡分类"), S("类别代码"))), CardClassLimitText);
    if (!code) return;
    m_ds->append();
    m_ds->setValue(S("类别代码"), *code);
    focusLater(EditName);
}

} // namespace ktv::config
