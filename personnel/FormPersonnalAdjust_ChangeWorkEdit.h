#pragma once
// TfrmPersonnalAdjust_ChangeWorkEdit: a post change (the current one, or a
// new one of a file).
#include "personnel/RecordEditor.h"

namespace ktv::personnel {

// Starts a new register row of a file: the file number, today's dates, the
// employee and the administrator; false when the file is not found.
bool startRegisterRow(Dataset *ds, const QString &fileNo, const QString &secondDate, bool pinyin,
                      const QStringList &copy);

class TfrmPersonnalAdjust_ChangeWorkEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmPersonnalAdjust_ChangeWorkEdit(QWidget *owner);
    TfrmPersonnalAdjust_ChangeWorkEdit(QWidget *owner, const QString &fileNo);

    bool NewChangeRecord(const QString &fileNo);
    bool Save() override;

    QComboBox *CBType, *CBDeptAfter, *CBPostAfter, *CBStateAfter, *CBApprover;
    QLineEdit *EditSalaryBefore, *EditSalaryAfter;
    QPushButton *BtnOK, *BtnCancel;

public slots:
    void CBDeptAfterChange();

private:
    void build();
    // The file's department, post, salary and state as this change found
    // them: before a new change, after an existing one.
    void keepFileAsRead();
    QVariantMap m_fileRead;
};

} // namespace ktv::personnel
