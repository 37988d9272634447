#pragma once
// TfrmStartEndTimeSet: adds one promotion period with the next code.
#include "config/DataModule.h"
#include "platform/Dialogs.h"
#include <QCheckBox>
#include <QPushButton>
#include <QTimeEdit>

namespace ktv::config {

class TfrmStartEndTimeSet : public KDialog {
    Q_OBJECT
public:
    explicit TfrmStartEndTimeSet(QWidget *owner);
    QTimeEdit *DateTimePicker1, *DateTimePicker2;
    QCheckBox *CheckBox1;              // "允许即付款使用"
    QPushButton *BtnOK, *BtnCancel;
public slots:
    void BtnOKClick();
private:
    TDMod *m_dm;
};

} // namespace ktv::config
