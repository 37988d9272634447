#pragma once
// TfrmSysOption: the personnel program's local options (the IC card reader
// settings of Pelmar_Local.config, stored and read by no other window).
#include "platform/Dialogs.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace ktv::personnel {

// Pelmar_Local.config in the program's folder.
QString localConfigPath();

class TfrmSysOption : public KDialog {
    Q_OBJECT
public:
    explicit TfrmSysOption(QWidget *owner = nullptr);

    QCheckBox *CheckBoxUseIC;
    QGroupBox *RadioGroupDevType, *RadioGroupPort;
    QButtonGroup *DevType, *DevPort;
    QPushButton *BtnOK, *BtnCancel;

public slots:
    void BtnOKClick();
    void CheckBoxUseICClick();
};

} // namespace ktv::personnel
