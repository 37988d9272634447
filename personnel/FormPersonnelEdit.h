#pragma once
// TfrmPersonnelEdit: the personnel file editor (mode 1 a new file, 0 the
// current row of ADOQueryPersonnelLib with its change and reward history).
#include "personnel/RecordEditor.h"
#include "shared/FormLogon.h"

namespace ktv::personnel {

class TfrmPersonnelEdit : public TRecordEditor {
    Q_OBJECT
public:
    TfrmPersonnelEdit(QWidget *owner, int mode);

    // Starts a new file with the next file number and employee code; false
    // when a number could not be issued (nothing is started).
    bool NewPersonnelRecord();
    bool Save() override;
    void Discard() override;
    bool started() const { return m_started; }

    QTabWidget *PageControl1;
    QLineEdit *EditFileNo, *EditCode, *EditName, *EditSalary, *EditState;
    QComboBox *CBDept, *CBPost;
    shared::ClickLabel *ImagePhoto;
    QCheckBox *CheckBoxIC;
    TDBGrid *GridChange, *GridReward;
    QPushButton *BtnAdd, *BtnSave, *BtnOK, *BtnCancel;

public slots:
    void BtnAddClick();
    void CBDeptChange();
    void ImagePhotoClick();

private:
    void setPostEditors(bool on);
    void showState();
    bool m_started = true;
    bool m_newRow = false;
};

} // namespace ktv::personnel
