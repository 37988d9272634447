/*
 * Collects a start time, an end time and a flag, and on 确定 appends them as one row through
 * ADOTableConsumeLargessTime, under a code worked out from those already in T_消费赠送时间段. The code is
 * computed at the moment of saving, so it reflects the rows present then. The dialog closes with
 * mrOk once the row is posted; an exception on the way is shown and leaves it open with the
 * entries intact.
 */
#include "config/FormStartEndTimeSet.h"
#include "config/FormMasterData.h"
#include "platform/Application.h"
#include "platform/DataControls.h"
#include "platform/Db.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmStartEndTimeSet::TfrmStartEndTimeSet(QWidget *owner) : KDialog(owner), m_dm(DMod)
{
    setObjectName(S("TfrmStartEndTimeSet"));
    setWindowTitle(S("时间段设置"));
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    DateTimePicker1 = new QTimeEdit(this);
    DateTimePicker1->setObjectName(S("DateTimePicker1"));
    DateTimePicker2 = new QTimeEdit(this);
    DateTimePicker2->setObjectName(S("DateTimePicker2"));
    for (QTimeEdit *t : {DateTimePicker1, DateTimePicker2}) t->setDisplayFormat(S("HH:mm:ss"));
    placeField(this, grid, 0, 0, S("开始时间："), DateTimePicker1);
    placeField(this, grid, 1, 0, S("截至时间："), DateTimePicker2);
    root->addLayout(grid);
    root->addWidget(new QLabel(S("注意：时间格式为（23:00:00）"), this));
    CheckBox1 = new QCheckBox(S("允许即付款使用"), this);
    CheckBox1->setObjectName(S("CheckBox1"));
    CheckBox1->setChecked(true);
    root->addWidget(CheckBox1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(S("BtnOK"));
    BtnCancel = new QPushButton(S("取消"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmStartEndTimeSet::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmStartEndTimeSet::BtnOKClick()
{
    Dataset *time = m_dm->ADOTableConsumeLargessTime;
    try {
        QStringList codes;
        // All codes are read and trimmed before nextPeriodCode picks one; an empty table hands it
        // an empty list.
        m_dm->RunQuery(m_dm->ADOQuery, S("SELECT 代码 FROM T_消费赠送时间段"), true);
        for (Dataset *q = m_dm->ADOQuery; !q->eof(); q->next()) codes << q->field(0).asTrimmed();
        const CodeOutcome code = nextPeriodCode(codes);
        // A refusal is thrown rather than shown here, so it takes the same path as a database
        // error. It comes before append(), so no row has been started yet.
        if (!code.made()) throw UserError(code.error);
        if (!time->isActive()) time->open();
        time->append();
        time->setValue(S("代码"), code.code);
        time->setValue(S("开始时间"), DateTimePicker1->time().toString(S("HH:mm:ss")));
        time->setValue(S("截止时间"), DateTimePicker2->time().toString(S("HH:mm:ss")));
        time->setValue(S("启用允许即付款"), CheckBox1->isChecked() ? 1 : 0);
        time->post();
    } catch (...) {
        // Drops a row that was appended but not posted, so the shared table is not left holding
        // it.
        time->cancel();
        showCaughtException();
        return;
    }
    done(mrOk);
}

} // namespace ktv::config
