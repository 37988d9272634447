/*
 * Lists the reward and punishment records of E_考核奖惩明细 in a grid, with the two long texts of the
 * current row in memos below it. Grid, memos and filter all share DMod->ADOQueryRewardPunish: the
 * filter bar reloads it, and its signals keep the memos in step. Adding and modifying go through
 * TfrmRewardPunishEdit, which gets a file number for a new record and none for the current one.
 * Deleting acts directly on the dataset's current row.
 */
#include "personnel/FormRewardPunish.h"
#include "personnel/DataModule.h"
#include "personnel/FormFind.h"
#include "personnel/FormRewardPunishEdit.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmRewardPunish::TfrmRewardPunish(QWidget *owner) : TModuleForm(owner, "TfrmRewardPunish")
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    BtnAdd = makeButton(this, "BtnAdd", QStringLiteral("添加奖惩记录"));
    BtnDelete = makeButton(this, "BtnDelete", QStringLiteral("删除奖惩记录"));
    BtnModify = makeButton(this, "BtnModify", QStringLiteral("修改奖惩记录"));
    BtnPrint = makeButton(this, "BtnPrint", QStringLiteral("打印奖惩记录"));
    BtnClose = makeButton(this, "BtnClose", QStringLiteral("关      闭"));
    for (QPushButton *b : {BtnAdd, BtnDelete, BtnModify, BtnPrint, BtnClose}) left->addWidget(b);
    left->addStretch();
    layout->addLayout(left);
    auto *right = new QVBoxLayout;
    FilterBar = new TFilterBar(this);
    right->addWidget(FilterBar);
    QList<DatasetModel::Column> cols;
    for (const char *f : {"登记日期", "奖惩类型", "员工姓名", "员工代码", "部门名称", "职务", "执行日期", "审核人姓名",
                          "警告罚金", "记过罚金", "记大过罚金", "嘉奖奖金", "记功奖金", "记大功奖金", "操作员姓名"})
        cols << DatasetModel::Column{QString::fromUtf8(f), QString()};
    DBGrid1 = new TDBGrid(this, "DBGrid1", DMod->ADOQueryRewardPunish, cols);
    right->addWidget(DBGrid1, 1);
    auto *memos = new QHBoxLayout;
    MemoReason = new QPlainTextEdit(this);
    MemoReason->setObjectName(QStringLiteral("MemoReason"));
    MemoMeasure = new QPlainTextEdit(this);
    MemoMeasure->setObjectName(QStringLiteral("MemoMeasure"));
    for (QPlainTextEdit *m : {MemoReason, MemoMeasure}) {
        // The memos are for display; changes to these texts go through the edit dialog.
        m->setReadOnly(true);
        m->setMaximumHeight(90);
    }
    memos->addWidget(makeLabel(this, QStringLiteral("奖惩原因及文号")));
    memos->addWidget(MemoReason);
    memos->addWidget(makeLabel(this, QStringLiteral("奖惩办法")));
    memos->addWidget(MemoMeasure);
    right->addLayout(memos);
    layout->addLayout(right, 1);

    connect(BtnAdd, &QPushButton::clicked, this, &TfrmRewardPunish::BtnAddClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmRewardPunish::BtnDeleteClick);
    connect(BtnModify, &QPushButton::clicked, this, &TfrmRewardPunish::BtnModifyClick);
    connect(DBGrid1, &TDBGrid::recordDoubleClicked, this, &TfrmRewardPunish::BtnModifyClick);
    connect(FilterBar, &TFilterBar::filterChanged, this, &TfrmRewardPunish::DeptDateFilter);
    // The memos are not bound to the dataset, so they are refilled both when the cursor moves and
    // when the row's values change. With this form as receiver, Qt drops the connections when the
    // form is destroyed, although the dataset belongs to DMod.
    connect(DMod->ADOQueryRewardPunish, &Dataset::scrolled, this, &TfrmRewardPunish::ShowMemos);
    connect(DMod->ADOQueryRewardPunish, &Dataset::rowChanged, this, &TfrmRewardPunish::ShowMemos);
    // Loads the full list, unfiltered. It runs after the connections are made, so signals raised
    // by the load already reach ShowMemos.
    DMod->RunQuery(DMod->ADOQueryRewardPunish, QStringLiteral("SELECT * FROM E_考核奖惩明细 ORDER BY ID"), true);
}

void TfrmRewardPunish::ShowMemos()
{
    Dataset *ds = DMod->ADOQueryRewardPunish;
    // Without a current row the memos are cleared, so the texts of a deleted or filtered-out
    // record do not linger.
    const bool has = ds->isActive() && ds->recordCount() > 0;
    MemoReason->setPlainText(has ? ds->field(QStringLiteral("奖惩原因及文号")).asString() : QString());
    MemoMeasure->setPlainText(has ? ds->field(QStringLiteral("奖惩办法")).asString() : QString());
}

void TfrmRewardPunish::BtnAddClick()
{
    TfrmFind find(this);
    // A new record needs an employee's file. Leaving the search without one, by cancelling or with
    // an empty file number, ends the action before the editor opens.
    if (dlg::showModal(&find) != mrOk || find.FoundFileNo.isEmpty()) return;
    TfrmRewardPunishEdit edit(this, find.FoundFileNo);
    dlg::showModal(&edit);
}

void TfrmRewardPunish::BtnDeleteClick()
{
    Dataset *ds = DMod->ADOQueryRewardPunish;
    if (ds->isEmpty()) {
        error(this, QStringLiteral("无效操作！无记录可删除。"));
        return;
    }
    // The row is deleted only after a confirmed warning, as the deletion cannot be undone.
    if (ask(this, QStringLiteral("是否确认删除当前所选择的考核奖惩记录？\n\n注意：此操作不能撤销，请慎重操作！"),
            MsgIcon::Warning, QStringLiteral("Travok娱乐管理")))
        ds->deleteRecord();
}

void TfrmRewardPunish::BtnModifyClick()
{
    // A double click in the grid also lands here, so an empty list is passed over without a
    // message.
    if (DMod->ADOQueryRewardPunish->isEmpty()) return;
    TfrmRewardPunishEdit edit(this);
    dlg::showModal(&edit);
}

// Runs on each change in the filter bar and reloads the shared dataset, which replaces the full
// list loaded by the constructor.
void TfrmRewardPunish::DeptDateFilter()
{
    loadDeptDateFilter(DMod->ADOQueryRewardPunish, QStringLiteral("E_考核奖惩明细"), QStringLiteral("部门名称"), FilterBar);
}

} // namespace ktv::personnel
