#pragma once
// TfrmEngageEdit: the applicant file editor (mode 1 a new applicant, 0 the
// current row of ADOQueryEngageLib).
#include "personnel/RecordEditor.h"

namespace ktv::personnel {

class TfrmEngageEdit : public TRecordEditor {
    Q_OBJECT
public:
    TfrmEngageEdit(QWidget *owner, int mode);

    // Starts a new applicant with the next number; false when no number
    // could be issued (nothing is started).
    bool NewApplicant();
    bool Save() override;
    void Discard() override;
    bool started() const { return m_started; }

    QTabWidget *PageControl1;
    QLineEdit *EditFileNo, *EditName;
    QComboBox *CBDept, *CBPost;
    QPushButton *BtnAdd, *BtnSave, *BtnOK, *BtnCancel;

public slots:
    void BtnAddClick();
    void CBDeptChange();

private:
    bool m_started = true;
    bool m_newRow = false;
};

} // namespace ktv::personnel
