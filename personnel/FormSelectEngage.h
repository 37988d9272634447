#pragma once
// TfrmSelectEngage: the applicant picker ("人员选择").
#include "personnel/Controls.h"

namespace ktv::personnel {

class TfrmSelectEngage : public KDialog {
    Q_OBJECT
public:
    explicit TfrmSelectEngage(QWidget *owner);

    // The base query; each date filter adds its own condition and parameters.
    QString BaseSQL;
    QVariantMap BaseParams;
    QString SelectedFileNo, SelectedName;

    Dataset *Query;
    QComboBox *CBDept, *CBPost;
    QDateEdit *DateFrom, *DateTo;
    QPushButton *BtnDate, *BtnOK, *BtnCancel;
    QLineEdit *EditName;
    TDBGrid *DBGrid1;

public slots:
    void BtnDateClick();
    void CBDeptChange();
    void FilterChange();
    void EditNameChange();
    void BtnOKClick();

private:
    void run(const QString &extra, const QVariantMap &params);
    int m_dateFilters = 0;
    bool m_filling = false;
};

} // namespace ktv::personnel
