/*
 * Edits one day of the current row of DMod->ADOQueryPlanWork, where day n is spread over three
 * columns: An for the start time, Bn for the end time and Sn for the state code. SpinDayChange
 * loads the three into the controls. A state button writes Sn at once, whereas the times reach the
 * dataset only in BtnApplyClick, which then posts through Save.
 */
#include "personnel/FormSetWorkTime.h"
#include "personnel/DataModule.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmSetWorkTime::TfrmSetWorkTime(QWidget *owner)
    : TRecordEditor(owner, "TfrmSetWorkTime", QStringLiteral("工作排班编辑"), DMod->ADOQueryPlanWork,
                    QStringLiteral("当前登记内容已经发生改变，是否保存其设置？"))
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // Read once while the dialog is built; without a row the two labels are not created at all.
    if (hasRow()) {
        top->addWidget(makeLabel(this, m_ds->field(QStringLiteral("员工姓名")).asString()));
        top->addWidget(makeLabel(this, m_ds->field(QStringLiteral("员工代码")).asString()));
    }
    SpinDay = new QSpinBox(this);
    SpinDay->setObjectName(QStringLiteral("SpinDay"));
    SpinDay->setRange(-99, 99);
    SpinDay->setValue(1);
    top->addWidget(makeLabel(this, QStringLiteral("选择日期：")));
    top->addWidget(SpinDay);
    layout->addLayout(top);
    GroupState = new TStateButtons(this, QStringLiteral("状态设置"));
    GroupState->setObjectName(QStringLiteral("GroupState"));
    layout->addWidget(GroupState);
    auto *times = new QHBoxLayout;
    TimeStart = new QTimeEdit(this);
    TimeStart->setObjectName(QStringLiteral("TimeStart"));
    TimeEnd = new QTimeEdit(this);
    TimeEnd->setObjectName(QStringLiteral("TimeEnd"));
    for (QTimeEdit *t : {TimeStart, TimeEnd}) t->setDisplayFormat(QStringLiteral("HH:mm"));
    times->addWidget(makeLabel(this, QStringLiteral("上班时间：")));
    times->addWidget(TimeStart);
    times->addWidget(makeLabel(this, QStringLiteral("下班时间：")));
    times->addWidget(TimeEnd);
    layout->addLayout(times);
    auto *buttons = new QHBoxLayout;
    BtnOK = makeButton(this, "BtnOK", QStringLiteral("确定"));
    BtnCancel = makeButton(this, "BtnCancel", QStringLiteral("取消"));
    BtnApply = makeButton(this, "BtnApply", QStringLiteral("应用"));
    buttons->addStretch();
    for (QPushButton *b : {BtnOK, BtnCancel, BtnApply}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(SpinDay, &QSpinBox::valueChanged, this, &TfrmSetWorkTime::SpinDayChange);
    // The state goes to the day in m_day, so pressing "工休" on day 8 sets S8 to 10; nothing is
    // posted yet.
    connect(GroupState, &TStateButtons::codeClicked, this, [this](int code) {
        if (hasRow()) m_ds->setValue(QStringLiteral("S%1").arg(m_day), code);
    });
    connect(BtnApply, &QPushButton::clicked, this, &TfrmSetWorkTime::BtnApplyClick);
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        // Applies first, since times still in the edits would otherwise be lost on closing.
        BtnApplyClick();
        QDialog::done(mrOk);
    });
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        Discard();
        QDialog::done(mrCancel);
    });
    // Loads day 1, because the initial setValue ran before the signal was connected.
    SpinDayChange();
}

bool TfrmSetWorkTime::hasRow() const { return m_ds->isActive() && (m_ds->recordCount() > 0 || m_ds->isModified()); }

void TfrmSetWorkTime::SpinDayChange()
{
    const int d = SpinDay->value();
    if (d < 1 || d > 31) {
        error(this, QStringLiteral("日期超出限制。有效日期为 1 - 31，请更正。"));
        return;
    }
    // Set only for a valid day, and before the row check, so m_day follows the spin box even when
    // there is nothing to load.
    m_day = d;
    if (!hasRow()) return;
    // Times are stored as text with seconds, although the edits show only hours and minutes; this
    // format must match the one BtnApplyClick writes.
    auto time = [&](const QString &f) { return QTime::fromString(m_ds->field(f).asTrimmed(), QStringLiteral("HH:mm:ss")); };
    TimeStart->setTime(time(QStringLiteral("A%1").arg(d)));
    TimeEnd->setTime(time(QStringLiteral("B%1").arg(d)));
    GroupState->setCode(m_ds->value(QStringLiteral("S%1").arg(d)));
}

// For day 5 with 08:30 and 17:00 this writes "08:30:00" to A5 and "17:00:00" to B5, then S5 if a
// state button is down, and posts them together.
void TfrmSetWorkTime::BtnApplyClick()
{
    if (!hasRow()) return;
    m_ds->setValue(QStringLiteral("A%1").arg(m_day), TimeStart->time().toString(QStringLiteral("HH:mm:ss")));
    m_ds->setValue(QStringLiteral("B%1").arg(m_day), TimeEnd->time().toString(QStringLiteral("HH:mm:ss")));
    const int code = GroupState->code();
    // No button down gives -1, which leaves the stored state untouched.
    if (code > 0) m_ds->setValue(QStringLiteral("S%1").arg(m_day), code);
    Save();
}

bool TfrmSetWorkTime::Save()
{
    // Posts only when something changed, so applying twice does not post an unchanged row.
    if (m_ds->isModified()) m_ds->post();
    return true;
}

} // namespace ktv::personnel
