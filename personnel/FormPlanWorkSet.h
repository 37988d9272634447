#pragma once
// TfrmPlanWorkSet: the monthly shift plans, shown inside the attendance
// window: new month plans, listing by department and post, batch setting
// of hours and rest days, the day editor and the printed plan.
#include "personnel/Controls.h"
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>

namespace ktv::personnel {

class TfrmPlanWorkSet : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPlanWorkSet(QWidget *owner);

    QTreeWidget *TreeView;
    QComboBox *CBMonth;
    QPushButton *BtnNew, *BtnSet, *BtnPrint, *BtnOne, *BtnAll;
    QToolButton *BtnBatch;
    QWidget *PanelBatch;
    QTimeEdit *TimeStart, *TimeEnd;
    QRadioButton *RadioEvery, *RadioDays;
    QSpinBox *SpinN;
    QLineEdit *EditDays;
    TDBGrid *DBGrid1;

public slots:
    void FillMonths();
    void CBMonthChange();
    void TreeViewClick();
    void BtnNewClick();
    void BtnSetClick();
    void BtnPrintClick();
    void BtnOneClick();
    void BtnAllClick();

private:
    void applyBatch(bool all);
};

} // namespace ktv::personnel
