/*
 * Declares the applicant list window, whose slots, filters and grid share one query in the data
 * module.
 */
#pragma once
// TfrmEngageMagr: the applicant list module ("应聘档案").
#include "personnel/Controls.h"
#include "personnel/QueryPanel.h"

namespace ktv::personnel {

class TfrmEngageMagr : public TModuleForm {
    Q_OBJECT
public:
    explicit TfrmEngageMagr(QWidget *owner);

    // Set by the constructor before it makes any connection, so a slot run by a signal finds them
    // ready.
    QPushButton *BtnNew, *BtnDelete, *BtnModify, *BtnPrint, *BtnClose, *BtnAudit;
    QToolButton *BtnQuery;
    QLineEdit *EditName;
    QCheckBox *CheckBoxAccepted;
    TDBGrid *DBGrid1;
    TQueryPanel *PanelQuery;

public slots:
    void BtnNewClick();
    void BtnDeleteClick();
    void BtnModifyClick();
    void BtnPrintClick();
    void BtnAuditClick();
    void EditNameChange();
    void CheckBoxAcceptedClick();
    void RunCustomQuery();
};

} // namespace ktv::personnel
