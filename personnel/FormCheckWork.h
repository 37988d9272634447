#pragma once
// TfrmCheckWork: the attendance module ("考勤管理"): daily records with
// special approvals, monthly sheets recomputed from them, and the shift
// plan window on its third tab.
#include "personnel/Controls.h"
#include <QDateEdit>
#include <QStackedWidget>

namespace ktv::personnel {

class TfrmPlanWorkSet;

class TfrmCheckWork : public TModuleForm {
    Q_OBJECT
public:
    explicit TfrmCheckWork(QWidget *owner);
    ~TfrmCheckWork() override;

    int SelectedMonth = 0;
    QPushButton *BtnDay, *BtnMonth, *BtnPlan;
    QStackedWidget *Notebook;
    QPushButton *BtnPrintDay, *BtnApprove, *BtnPrintMonth, *BtnCustom, *BtnModify;
    QLineEdit *EditName;
    QList<QToolButton *> DayMonthButtons;
    QList<QPushButton *> MonthButtons;
    QDateEdit *DatePicker;
    TDBGrid *GridDay, *GridMonth;
    QPointer<TfrmPlanWorkSet> PlanWindow;

public slots:
    void BtnDayClick();
    void BtnMonthClick();
    void BtnPlanClick();
    void DatePickerChange();
    void DayMonthClick(int month);
    void NameFilter();
    void BtnApproveClick();
    void MonthClick(int month);
    void BtnModifyClick();

private:
    void closePlan();
};

} // namespace ktv::personnel
