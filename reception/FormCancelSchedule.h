#pragma once
// TfrmCancelSchedule: cancels one open reservation. Shows its summary, the
// cancel time and a reason to type or choose; "确定" frees the room that
// still holds it and marks it cancelled in one step.
#include "platform/Dialogs.h"
#include <QDateTime>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ktv::reception {

class TfrmCancelSchedule : public KDialog {
    Q_OBJECT
public:
    TfrmCancelSchedule(QWidget *owner, const QString &reserveNo);

    // False when no open reservation has the number: the dialog is not
    // shown and nothing is written.
    bool found() const { return m_found; }

    QLabel *LabelReserveNo, *LabelGuest, *LabelTaken, *LabelReserved;
    QLineEdit *EditCancelTime;
    QComboBox *CBoxReason;
    QPushButton *BitBtn1, *BitBtn2;

public slots:
    void BitBtn1Click();

private:
    QString m_reserveNo;
    bool m_found = false;
    QDateTime m_cancelAt;   // the time shown, stored as "yyyy-MM-dd HH:mm:ss"
};

} // namespace ktv::reception
