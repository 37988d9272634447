/*
 * Asks for a reason and cancels one open reservation. The constructor builds the form, looks the
 * reservation up and notes whether it was found; showCancelScheduleScreen shows the dialog only in
 * that case. BitBtn1Click passes the reason and the time taken at opening to
 * procs::cancelReservation, whose result decides whether the dialog stays or closes.
 */
#include "reception/FormCancelSchedule.h"
#include "database/procs/ReserveProcs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "reception/DataModule.h"
#include "reception/Screens.h"
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::reception {

TfrmCancelSchedule::TfrmCancelSchedule(QWidget *owner, const QString &reserveNo) : KDialog(owner), m_reserveNo(reserveNo)
{
    setObjectName(QStringLiteral("TfrmCancelSchedule"));
    setWindowTitle(QStringLiteral("取消预订登记"));
    auto *column = new QVBoxLayout(this);
    auto *summary = new QGroupBox(QStringLiteral("预定登记摘要"), this);
    summary->setObjectName(QStringLiteral("GroupBox1"));
    auto *rows = new QFormLayout(summary);
    auto label = [&](const char *name, const char *caption) {
        auto *l = new QLabel(summary);
        l->setObjectName(QString::fromLatin1(name));
        rows->addRow(QString::fromUtf8(caption), l);
        return l;
    };
    LabelReserveNo = label("LabelReserveNo", "预定服务号：");
    LabelGuest = label("LabelGuest", "客户姓名：");
    LabelTaken = label("LabelTaken", "开台日期：");
    LabelReserved = label("LabelReserved", "预留日期：");
    column->addWidget(summary);

    auto *fields = new QFormLayout;
    EditCancelTime = new QLineEdit(this);
    EditCancelTime->setObjectName(QStringLiteral("DBEditCancelTime"));
    EditCancelTime->setReadOnly(true);
    CBoxReason = new QComboBox(this);
    CBoxReason->setObjectName(QStringLiteral("DBCBoxReason"));
    // The entries are suggestions; the host may type any other text, and currentText() returns
    // either.
    CBoxReason->setEditable(true);
    CBoxReason->addItems({QStringLiteral("客人未赴约。"), QStringLiteral("客户电话取消。"), QStringLiteral("其他原因")});
    // Adding items selects the first one, so without this "客人未赴约。" would stand as the reason
    // before the host chose anything.
    CBoxReason->setCurrentIndex(-1);
    fields->addRow(QStringLiteral("取消时间(&C)："), EditCancelTime);
    fields->addRow(QStringLiteral("取消原因(&T)："), CBoxReason);
    column->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    column->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmCancelSchedule::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Only an open reservation: a cancelled or arrived one shows nothing.
    Dataset row(DMod->ADOConnection);
    // A dataset of its own keeps the lookup away from the shared datasets that other windows
    // display.
    row.setSql(QStringLiteral("SELECT * FROM T_预订事务 WHERE 预订服务号 = :n AND 取消预订否 = 0 AND 预订受理否 = 0"));
    row.bind(QStringLiteral("n"), reserveNo);
    m_found = row.open() > 0;
    // The labels and m_cancelAt stay unset here, so the caller must ask found() before showing the
    // dialog.
    if (!m_found) return;
    LabelReserveNo->setText(row.field(QStringLiteral("预订服务号")).asTrimmed());
    LabelGuest->setText(row.field(QStringLiteral("客户姓名")).asTrimmed() + row.field(QStringLiteral("称谓")).asTrimmed());
    LabelTaken->setText(row.field(QStringLiteral("受理日期")).asTrimmed());
    LabelReserved->setText(row.field(QStringLiteral("预留日期")).asTrimmed());
    // Taken once, so the time shown is the time sent: a dialog opened at 20:00:00 and confirmed at
    // 20:05:00 still passes 20:00:00.
    m_cancelAt = Clock::now();
    EditCancelTime->setText(DMod->DateTimeText(m_cancelAt));
}

void TfrmCancelSchedule::BitBtn1Click()
{
    // A reservation that arrived, or whose room was led in, opened or given
    // to another meanwhile, stays as it is; the caller's refresh shows it.
    const Outcome cancelled = procs::cancelReservation(DMod->ADOConnection, m_reserveNo, CBoxReason->currentText(),
                                                       m_cancelAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                       DMod->UserName, DMod->UserID);
    if (cancelled.code == 3) {
        // A reason the input rules refuse: said, and the dialog stays for another.
        dlg::showMessage(this, cancelled.reason, windowTitle(), MsgIcon::Warning);
        return;
    }
    // Any other failure closes with mrCancel, the same result as the cancel button, and without a
    // message.
    done(cancelled.done() ? mrOk : mrCancel);
}

int showCancelScheduleScreen(QWidget *owner, const QString &reserveNo)
{
    TfrmCancelSchedule dialog(owner, reserveNo);
    // A reservation that is no longer open gives mrCancel without a window appearing.
    if (!dialog.found()) return mrCancel;
    return dlg::showModal(&dialog);
}

} // namespace ktv::reception
