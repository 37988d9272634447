/*
 * Shows the promotion periods beside the conditions that belong to them. Neither is typed into
 * this window: a period is added in its own dialog, and a condition is added or changed in
 * TfrmConsumeLargessConditionSet, which works on the same dataset and therefore on the row current
 * in the grid. Deleting a period goes through deletePromotionPeriod, after which both tables are
 * loaded anew.
 */
#include "config/FormConsumeLargessSet.h"
#include "config/FormConsumeLargessConditionSet.h"
#include "config/FormStartEndTimeSet.h"
#include "config/MasterDataRules.h"
#include "platform/Db.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmConsumeLargessSet::TfrmConsumeLargessSet(QWidget *owner)
    : TfrmMasterData(owner, S("TfrmConsumeLargessSet"), S("分时段买几赠几设置"), DMod->ADOTableConsumeLargessCondition,
                     Buttons{"BtnAddCondition", "BtnSave", "BtnDeleteCondition", "BtnOK", S("添加条件(&A)"), S("保存(&S)"),
                             S("删除条件(&D)"), S("确定")})
{
    // The condition dialog does its own saving, so the base's save button has no use here. The
    // base still gets a name and caption for it, as its button set expects.
    BtnSave->hide();
    DBGridTime = new DBGrid(m_dm->ADOTableConsumeLargessTime,
                            {{S("代码"), S("代码"), 50}, {S("开始时间"), S("开始时间"), 80}, {S("截止时间"), S("截止时间"), 80},
                             {S("启用允许即付款"), S("允许即付款"), 80}},
                            this);
    DBGridTime->setObjectName(S("DBGridTime"));
    DBGridTime->gridModel()->setFlagFields({S("启用允许即付款")});
    // Creates the condition grid that is used below as Grid, so it has to come before the layout
    // and the double-click connection.
    grid({{S("菜品代码"), S("品码"), 60}, {S("菜品名称"), S("菜品名称"), 120}, {S("消费数量"), S("消费数量"), 70},
          {S("赠送菜品代码"), S("赠品码"), 60}, {S("赠送菜品名称"), S("赠品名称"), 120}, {S("赠送数量"), S("赠送数量"), 70},
          {S("赠送人姓名"), S("赠送人"), 80}});
    auto *split = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(S("消费赠送时段："), this));
    left->addWidget(DBGridTime, 1);
    auto *timeButtons = new QHBoxLayout;
    BtnAddTime = new QPushButton(S("添加时间段(&T)"), this);
    BtnAddTime->setObjectName(S("BtnAddTime"));
    BtnDeleteTime = new QPushButton(S("删除时间段(&R)"), this);
    BtnDeleteTime->setObjectName(S("BtnDeleteTime"));
    for (QPushButton *b : {BtnAddTime, BtnDeleteTime}) {
        b->setAutoDefault(false);
        timeButtons->addWidget(b);
    }
    left->addLayout(timeButtons);
    split->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(S("消费赠送条件："), this));
    right->addWidget(Grid, 1);
    split->addLayout(right, 1);
    body()->addLayout(split, 1);
    BtnModify = addButton("BtnModify", S("修改条件(&M)"));
    // The new button is moved from where addButton put it to the place right after the add button:
    // with BtnAdd at position 0 it goes to position 1.
    buttonRow()->insertWidget(buttonRow()->indexOf(BtnAdd) + 1, BtnModify);
    connect(BtnAddTime, &QPushButton::clicked, this, &TfrmConsumeLargessSet::BtnAddTimeClick);
    connect(BtnDeleteTime, &QPushButton::clicked, this, &TfrmConsumeLargessSet::BtnDeleteTimeClick);
    connect(BtnModify, &QPushButton::clicked, this, &TfrmConsumeLargessSet::BtnModifyClick);
    // Double-clicking a condition does the same as the modify button; the slot ignores the index
    // because the dataset's current row decides what is edited.
    connect(Grid, &QTableView::doubleClicked, this, &TfrmConsumeLargessSet::BtnModifyClick);
    resize(1000, 480);
    FormCreate();
}

void TfrmConsumeLargessSet::FormCreate()
{
    guarded([&] {
        // Periods are opened before the conditions, which belong to them. If the first call
        // throws, the conditions are not opened.
        ensureOpen(m_dm->ADOTableConsumeLargessTime);
        ensureOpen(m_ds);
    });
}

void TfrmConsumeLargessSet::BtnAddTimeClick()
{
    TfrmStartEndTimeSet f(this);
    dlg::showModal(&f);
}

void TfrmConsumeLargessSet::BtnDeleteTimeClick()
{
    Dataset *time = m_dm->ADOTableConsumeLargessTime;
    guarded([&] {
        // Thrown inside guarded, so an attempt without any period is handled in the same way as a
        // database failure, and none of the steps below run.
        if (!time->isActive() || time->isEmpty()) throw DbError(S("无法在空数据集上执行此操作"));
        // Code and description are both taken before anything changes, because the requery further
        // down reloads the rows they come from.
        const QString code = time->field(S("代码")).asTrimmed();
        const QString desc = m_dm->RecordDescription(time);
        // An unsaved condition is dropped before its period goes. The log line follows the
        // deletion, so a deletion that throws leaves none. The periods are then reloaded, and the
        // conditions are opened after them.
        m_ds->cancel();
        deletePromotionPeriod(time->database(), code);
        m_dm->WriteOperateLog(S("删除"), desc);
        time->requery();
        m_ds->open();
    });
}

void TfrmConsumeLargessSet::newRecord()
{
    Dataset *time = m_dm->ADOTableConsumeLargessTime;
    if (!time->isActive() || time->isEmpty()) return;   // a condition belongs to a period
    TfrmConsumeLargessConditionSet f(this);
    // The row must exist before startNew writes the two quantities into it. If the user closes the
    // dialog without saving, its done cancels this row, so no cleanup is needed here.
    m_ds->append();
    f.startNew();
    dlg::showModal(&f);
}

// Applies the same check as the condition dialog, so both refuse the same rows. Only the message
// is shown, since this window has no entry fields to focus.
bool TfrmConsumeLargessSet::canSave()
{
    const ConditionCheck bad = checkCondition(*m_ds);
    if (bad.field.isEmpty()) return true;
    dlg::showMessage(this, bad.message, MasterTitle, MsgIcon::Error);
    return false;
}

void TfrmConsumeLargessSet::BtnModifyClick()
{
    // An empty table passes only with a modified row, the case of a first condition that has not
    // been stored yet.
    if (!m_ds->isActive() || (m_ds->isEmpty() && !m_ds->isModified())) return;
    // No row is handed over: the dialog binds to the shared condition table and edits its current
    // row, and startNew is left out so that the stored quantities stay.
    TfrmConsumeLargessConditionSet f(this);
    dlg::showModal(&f);
}

} // namespace ktv::config
