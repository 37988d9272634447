/*
 * Deletes chosen kinds of records for a range of dates. The user ticks boxes and sets the dates;
 * on OK the dialog asks for confirmation, has the whole selection checked by cleanupRefusal, and
 * only then runs cleanKind for the ticked kinds. The caption of a box is the key that links it to
 * its entry in cleanKinds().
 */
#include "analysis/FormDBTools.h"
#include "analysis/DataModule.h"
#include "analysis/Queries.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::analysis {

TfrmDBTools::TfrmDBTools(QWidget *owner) : KDialog(owner)
{
    setObjectName(QStringLiteral("TfrmDBTools"));
    setWindowTitle(QStringLiteral("系统维护工具"));
    setFixedSize(420, 300);
    DatePick1 = new QDateEdit(this);
    DatePick1->setObjectName(QStringLiteral("DatePick1"));
    DatePick2 = new QDateEdit(this);
    DatePick2->setObjectName(QStringLiteral("DatePick2"));
    for (QDateEdit *d : {DatePick1, DatePick2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("起始日期："), this));
    dates->addWidget(DatePick1);
    dates->addSpacing(12);
    dates->addWidget(new QLabel(QStringLiteral("截至日期："), this));
    dates->addWidget(DatePick2);
    auto *group = new QGroupBox(QStringLiteral("请选择要删除的数据源"), this);
    auto *gl = new QGridLayout(group);
    const char *captions[] = {"帐单库", "预订信息", "日营业汇总", "消费明细", "转并台日志", "公关业务明细", "系统操作日志"};
    // Three boxes to a row: i = 4 is "CheckBox5" at row 1, column 1. The captions must equal the
    // box texts of cleanKinds(), since a ticked box with no matching kind would delete nothing.
    for (int i = 0; i < 7; ++i) {
        auto *cb = new QCheckBox(QString::fromUtf8(captions[i]), group);
        cb->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        gl->addWidget(cb, i / 3, i % 3);
        CheckBoxes << cb;
    }
    LabelState = new QLabel(this);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    LabelState->setStyleSheet(QStringLiteral("color: red;"));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LabelState, 1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *l = new QVBoxLayout(this);
    l->addLayout(dates);
    l->addWidget(group);
    l->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDBTools::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Last, because it writes to the date pickers made above.
    FormCreate();
}

void TfrmDBTools::FormCreate()
{
    const QDate today = Clock::now().date();
    DatePick1->setDate(today.addDays(-1));
    DatePick2->setDate(today);
}

void TfrmDBTools::BitBtn1Click()
{
    if (!dlg::askYesNo(this, QStringLiteral("注意！此操作将永久删除数据库中相关记录，且无法恢复！\n\n是否确认继续操作？"),
                       QStringLiteral("安全警告"), MsgIcon::Warning))
        return;
    // Collects captions, not positions, so the layout of the boxes can change without touching the
    // deletion.
    QStringList ticked;
    for (QCheckBox *cb : CheckBoxes)
        if (cb->isChecked()) ticked << cb->text();
    const QDate from = DatePick1->date(), to = DatePick2->date();
    // Asked once for the whole selection before anything is deleted, so a refusal leaves the data
    // untouched.
    const Outcome allowed = cleanupRefusal(DMod->ADOConnection, ticked, from, to);
    if (!allowed.done()) {
        dlg::showMessage(this, allowed.reason, TDMod::Title(), MsgIcon::Warning);
        return;
    }
    // Each kind in one transaction, in the order of the kinds: a failure
    // keeps the kinds done before it and leaves its status on screen.
    for (const CleanKind &kind : cleanKinds()) {
        // Walking the kinds and not the ticks keeps their order fixed, whatever the order of the
        // boxes.
        if (!ticked.contains(kind.box)) continue;
        LabelState->setText(kind.status);
        // setText only schedules a repaint, and the deletion then blocks the event loop; painting
        // at once lets the user see which kind is in progress.
        LabelState->repaint();
        try {
            cleanKind(DMod->ADOConnection, kind, from, to);
        } catch (...) {
            Application::showException(std::current_exception());
            // Leaves before the success message, and the ticked kinds that come later are not
            // attempted.
            return;
        }
    }
    LabelState->setText(QStringLiteral("操作成功"));
    dlg::showMessage(this, QStringLiteral("操作成功！"), TDMod::Title(), MsgIcon::Information);
}

} // namespace ktv::analysis
