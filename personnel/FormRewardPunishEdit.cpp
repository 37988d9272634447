/*
 * Builds an editor whose fields are tied by column name to DMod->ADOQueryRewardPunish, so it works
 * on that dataset's own row and not on a copy. One constructor edits the current row; the other
 * builds the same form and then starts a new row for a file number. Save posts the row once a type
 * is chosen, and the cancel button discards the changes.
 */
#include "personnel/FormRewardPunishEdit.h"
#include "personnel/DataModule.h"
#include "personnel/FormPersonnalAdjust_ChangeWorkEdit.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmRewardPunishEdit::TfrmRewardPunishEdit(QWidget *owner)
    : TRecordEditor(owner, "TfrmRewardPunishEdit", QStringLiteral("人事奖惩登记"), DMod->ADOQueryRewardPunish,
                    QStringLiteral("当前登记内容已经发生改变，是否保存其设置？"))
{
    build();
}

// Delegates first, so every control and its binding exists before the new row is started and
// shown.
TfrmRewardPunishEdit::TfrmRewardPunishEdit(QWidget *owner, const QString &fileNo) : TfrmRewardPunishEdit(owner)
{
    NewRewardPunishRecord(fileNo);
}

void TfrmRewardPunishEdit::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    addEdit(g, 0, 0, QStringLiteral("员工姓名"), QStringLiteral("姓名："), true);
    addEdit(g, 0, 1, QStringLiteral("员工代码"), QStringLiteral("员工代码："), true);
    addEdit(g, 0, 2, QStringLiteral("部门名称"), QStringLiteral("部门："), true);
    addEdit(g, 1, 0, QStringLiteral("职务"), QStringLiteral("职务："), true);
    addDate(g, 1, 1, QStringLiteral("登记日期"), QStringLiteral("登记日期："));
    addDate(g, 1, 2, QStringLiteral("执行日期"), QStringLiteral("执行日期："));
    CBType = addCombo(g, 2, 0, QStringLiteral("奖惩类型"), QStringLiteral("奖惩类型："),
                      {QStringLiteral("奖励"), QStringLiteral("处罚")}, false);
    // The names arrive as one CRLF-separated string; SkipEmptyParts keeps a trailing separator
    // from adding a blank entry.
    addCombo(g, 2, 1, QStringLiteral("审核人姓名"), QStringLiteral("审核人："),
             DMod->GetAdminNameList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    addEdit(g, 3, 0, QStringLiteral("警告罚金"), QStringLiteral("警告罚金："));
    addEdit(g, 3, 1, QStringLiteral("记过罚金"), QStringLiteral("记过罚金："));
    addEdit(g, 3, 2, QStringLiteral("记大过罚金"), QStringLiteral("记大过罚金："));
    addEdit(g, 4, 0, QStringLiteral("嘉奖奖金"), QStringLiteral("嘉奖奖金："));
    addEdit(g, 4, 1, QStringLiteral("记功奖金"), QStringLiteral("记功奖金："));
    addEdit(g, 4, 2, QStringLiteral("记大功奖金"), QStringLiteral("记大功奖金："));
    layout->addLayout(g);
    layout->addWidget(makeLabel(this, QStringLiteral("奖惩原因及文号：")));
    layout->addWidget(addMemo(this, QStringLiteral("奖惩原因及文号")));
    layout->addWidget(makeLabel(this, QStringLiteral("奖惩办法：")));
    layout->addWidget(addMemo(this, QStringLiteral("奖惩办法")));
    auto *buttons = new QHBoxLayout;
    BtnOK = makeButton(this, "BtnOK", QStringLiteral("确定"));
    BtnCancel = makeButton(this, "BtnCancel", QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmRewardPunishEdit::OkClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        Discard();
        done(mrCancel);
    });
    // Has to come after all the add calls, so that no bound control misses the first load.
    Binder->refresh();
}

bool TfrmRewardPunishEdit::NewRewardPunishRecord(const QString &fileNo)
{
    const bool ok = startRegisterRow(m_ds, fileNo, QStringLiteral("执行日期"), false,
                                     {QStringLiteral("部门名称=部门名称"), QStringLiteral("职务=职务")});
    // Runs whether or not the row was started, so the controls match the dataset in both cases.
    Binder->refresh();
    return ok;
}

bool TfrmRewardPunishEdit::Save()
{
    // An untouched row counts as saved, so the type is not checked for it.
    if (!m_ds->isModified()) return true;
    // A type made only of spaces is refused too. Nothing is posted then, and the edits stay in the
    // dataset for the user to complete.
    if (m_ds->field(QStringLiteral("奖惩类型")).asTrimmed().isEmpty()) {
        error(this, QStringLiteral("必须选择人事奖罚类型，以便查询统计。"));
        CBType->setFocus();
        return false;
    }
    m_ds->post();
    return true;
}

} // namespace ktv::personnel
