/*
 * Declares a list form whose slots act on the current row of a shared dataset; the widgets are
 * public and owned by the form through Qt parenting.
 */
#pragma once
// TfrmEmployAudit: the hiring assessment list module ("录用审核").
#include "personnel/Controls.h"

namespace ktv::personnel {

class TfrmEmployAudit : public TModuleForm {
    Q_OBJECT
public:
    explicit TfrmEmployAudit(QWidget *owner);
    ~TfrmEmployAudit() override;

    QPushButton *BtnAdd, *BtnDelete, *BtnModify, *BtnPrint, *BtnClose, *BtnMakeFile;
    QLineEdit *EditName, *EditScore;
    QCheckBox *CheckPassed, *CheckFiled;
    TDBGrid *GridAudit, *GridItems;
    QLabel *LabelCount, *LabelAverage, *LabelTotal;

public slots:
    void BtnAddClick();
    void BtnDeleteClick();
    void BtnModifyClick();
    void BtnMakeFileClick();
    void EditNameChange();
    void PassFilterChange();
    // Also runs on dataset signals, so it must cope with an empty list.
    void ShowTotals();
};

} // namespace ktv::personnel
