#pragma once
// TfrmFind: finds an employee's file ("查找") by file number, name or
// initials, or employee code.
#include "personnel/Controls.h"

namespace ktv::personnel {

class TfrmFind : public KDialog {
    Q_OBJECT
public:
    explicit TfrmFind(QWidget *owner);
    QString FoundName, FoundCode, FoundFileNo;
    QLineEdit *EditFileNo, *EditName, *EditCode;
    QCheckBox *CheckFuzzy;
    QPushButton *BtnOK, *BtnFind, *BtnCancel;
    TDBGrid *DBGrid1;
public slots:
    void BtnFindClick();
    void BtnOKClick();
protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

} // namespace ktv::personnel
