#pragma once
// TfrmSetWorkTime: edits a day of the current plan row ("工作排班编辑").
#include "personnel/FormSetWorkState.h"
#include <QTimeEdit>

namespace ktv::personnel {

class TfrmSetWorkTime : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmSetWorkTime(QWidget *owner);
    bool Save() override;
    QSpinBox *SpinDay;
    TStateButtons *GroupState;
    QTimeEdit *TimeStart, *TimeEnd;
    QPushButton *BtnOK, *BtnCancel, *BtnApply;
public slots:
    void SpinDayChange();
    void BtnApplyClick();
private:
    bool hasRow() const;
    int m_day = 1;
};

} // namespace ktv::personnel
