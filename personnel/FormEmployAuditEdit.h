#pragma once
// TfrmEmployAuditEdit: the hiring assessment editor with its scored items
// (the current assessment, or a new one of an applicant).
#include "personnel/RecordEditor.h"

namespace ktv::personnel {

class TfrmEmployAuditEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmEmployAuditEdit(QWidget *owner);
    TfrmEmployAuditEdit(QWidget *owner, const QString &applicantNo, const QString &name);

    void NewAssessment(const QString &applicantNo, const QString &name);
    // Saves the item being edited and recomputes the count, total and
    // truncated average of the assessment's own items.
    void RecalcAuditTotals(bool force = false);
    bool Save() override;
    void Discard() override;
    bool isDirty() const override;

    Dataset *Items;
    FieldBinder *ItemBinder;
    QLineEdit *EditFileNo, *EditName, *EditCount, *EditTotal, *EditAverage;
    QComboBox *CBItem, *CBExaminer, *CBRemark, *CBApprover;
    QLineEdit *EditScore;
    QCheckBox *CheckPassed;
    TDBGrid *GridItems;
    QPushButton *BtnAdd, *BtnSave, *BtnOK, *BtnCancel, *BtnAddItem, *BtnDelItem;

public slots:
    void BtnAddItemClick();
    void BtnDelItemClick();
    void BtnAddClick();

private:
    void build();
    void setItemEditors(bool on);
    qint64 assessmentId() const;
    // Saves the assessment; with `accept` the applicant is marked accepted too.
    bool saveAssessment(bool accept);
    bool m_createdHere = false;     // posted by this editor to carry items
};

} // namespace ktv::personnel
