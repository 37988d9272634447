/*
 * Provides the row of day-code buttons and a dialog that edits one day of the current row of
 * DMod->ADOQueryCheckWork_Month, where day n lives in column Dn. SpinDayChange moves m_day and
 * loads that day's code into the buttons. A click on a button writes to the dataset at once, but
 * the row is posted only by BtnApplyClick through Save. OK applies and closes; the cancel button
 * discards what is still unposted.
 */
#include "personnel/FormSetWorkState.h"
#include "personnel/DataModule.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

TStateButtons::TStateButtons(QWidget *parent, const QString &title) : QGroupBox(title, parent)
{
    auto *l = new QHBoxLayout(this);
    const QList<QPair<QString, int>> codes{{QStringLiteral("上班"), 1},  {QStringLiteral("工休"), 10}, {QStringLiteral("公差"), 11},
                                           {QStringLiteral("事假"), 12}, {QStringLiteral("病假"), 13}, {QStringLiteral("婚假"), 14},
                                           {QStringLiteral("孕假"), 15}, {QStringLiteral("丧假"), 16}};
    for (const auto &c : codes) {
        QToolButton *b = makeToolButton(this, "", c.first, true);
        b->setObjectName(QStringLiteral("StateButton%1").arg(c.second));
        b->setProperty("code", c.second);
        buttons << b;
        l->addWidget(b);
        // Exclusion is done by hand so that all buttons may be up: pressing the lowered one again
        // releases it and emits nothing. Since setChecked does not emit clicked, neither this loop
        // nor setCode causes a codeClicked.
        connect(b, &QToolButton::clicked, this, [this, b](bool down) {
            for (QToolButton *o : buttons)
                if (o != b) o->setChecked(false);
            if (down) emit codeClicked(b->property("code").toInt());
        });
    }
}

void TStateButtons::setCode(const QVariant &code)
{
    // A null or invalid value becomes -1, which no button carries, so all are released; 12 presses
    // "事假" and releases the rest.
    const int c = code.isNull() || !code.isValid() ? -1 : code.toInt();
    for (QToolButton *b : buttons) b->setChecked(b->property("code").toInt() == c);
}

int TStateButtons::code() const
{
    for (QToolButton *b : buttons)
        if (b->isChecked()) return b->property("code").toInt();
    return -1;
}

TfrmSetWorkState::TfrmSetWorkState(QWidget *owner)
    : TRecordEditor(owner, "TfrmSetWorkState", QStringLiteral("月考勤记录编辑"), DMod->ADOQueryCheckWork_Month,
                    QStringLiteral("当前登记内容已经发生改变，是否保存其设置？"))
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    LabelName = new QLabel(this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelCode = new QLabel(this);
    LabelCode->setObjectName(QStringLiteral("LabelCode"));
    SpinDay = new QSpinBox(this);
    SpinDay->setObjectName(QStringLiteral("SpinDay"));
    // Wider than a month on purpose of the check in SpinDayChange, which reports days outside 1 to
    // 31.
    SpinDay->setRange(-99, 99);
    SpinDay->setValue(1);
    top->addWidget(LabelName);
    top->addWidget(LabelCode);
    top->addWidget(makeLabel(this, QStringLiteral("选择日期：")));
    top->addWidget(SpinDay);
    layout->addLayout(top);
    GroupState = new TStateButtons(this, QStringLiteral("靠勤状态"));
    GroupState->setObjectName(QStringLiteral("GroupState"));
    layout->addWidget(GroupState);
    auto *counts = new QGroupBox(QStringLiteral("靠勤统计"), this);
    auto *g = new QGridLayout(counts);
    addEdit(g, 0, 0, QStringLiteral("出勤次数"), QStringLiteral("出勤合计："));
    addEdit(g, 0, 1, QStringLiteral("迟到次数"), QStringLiteral("迟到合计："));
    addEdit(g, 0, 2, QStringLiteral("早退次数"), QStringLiteral("早退合计："));
    addEdit(g, 1, 0, QStringLiteral("旷工次数"), QStringLiteral("旷工合计："));
    addEdit(g, 1, 1, QStringLiteral("请假次数"), QStringLiteral("请假合计："));
    layout->addWidget(counts);
    auto *buttons = new QHBoxLayout;
    BtnOK = makeButton(this, "BtnOK", QStringLiteral("确定"));
    BtnCancel = makeButton(this, "BtnCancel", QStringLiteral("取消"));
    BtnApply = makeButton(this, "BtnApply", QStringLiteral("应用"));
    buttons->addStretch();
    for (QPushButton *b : {BtnOK, BtnCancel, BtnApply}) buttons->addWidget(b);
    layout->addLayout(buttons);
    if (hasSheet()) {
        LabelName->setText(m_ds->field(QStringLiteral("员工姓名")).asString());
        LabelCode->setText(m_ds->field(QStringLiteral("员工代码")).asString());
    }
    connect(SpinDay, &QSpinBox::valueChanged, this, &TfrmSetWorkState::SpinDayChange);
    // Writes to the column of m_day, the last valid day: with m_day 5, pressing "病假" sets D5 to
    // 13.
    connect(GroupState, &TStateButtons::codeClicked, this, [this](int code) {
        if (hasSheet()) m_ds->setValue(QStringLiteral("D%1").arg(m_day), code);
    });
    connect(BtnApply, &QPushButton::clicked, this, &TfrmSetWorkState::BtnApplyClick);
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        BtnApplyClick();
        // The qualified call goes straight to QDialog's version and bypasses any override of
        // done().
        QDialog::done(mrOk);
    });
    // "取消" discards what was not applied.
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        Discard();
        QDialog::done(mrCancel);
    });
    // SpinDay got its value before its signal was connected, so day 1 has to be loaded explicitly.
    SpinDayChange();
}

// An open dataset without records still counts when it holds an unposted change. Code that touches
// row fields asks this first.
bool TfrmSetWorkState::hasSheet() const { return m_ds->isActive() && (m_ds->recordCount() > 0 || m_ds->isModified()); }

void TfrmSetWorkState::SpinDayChange()
{
    const int d = SpinDay->value();
    // Returns before m_day is set: entering 40 shows the error, and edits still belong to the last
    // valid day.
    if (d < 1 || d > 31) {
        error(this, QStringLiteral("日期超出限制。有效日期为 1 - 31，请更正。"));
        return;
    }
    m_day = d;
    // Without a sheet the empty QVariant releases all the buttons.
    GroupState->setCode(hasSheet() ? m_ds->value(QStringLiteral("D%1").arg(d)) : QVariant());
}

void TfrmSetWorkState::BtnApplyClick()
{
    if (!hasSheet()) return;
    const int code = GroupState->code();
    // With no button down code() is -1, and the stored day code is left as it is. Save still runs,
    // because the bound count fields may have changed.
    if (code > 0) m_ds->setValue(QStringLiteral("D%1").arg(m_day), code);
    Save();
}

bool TfrmSetWorkState::Save()
{
    if (m_ds->isModified()) m_ds->post();
    return true;
}

} // namespace ktv::personnel
