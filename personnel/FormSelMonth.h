#pragma once
// TfrmSelMonth: picks a month ("月份选择").
#include "platform/Dialogs.h"
#include <QPushButton>

namespace ktv::personnel {

class TfrmSelMonth : public KDialog {
    Q_OBJECT
public:
    explicit TfrmSelMonth(QWidget *owner);
    int SelectedMonth = 0;
    QList<QPushButton *> MonthButtons;
    QPushButton *BtnCancel;
};

} // namespace ktv::personnel
