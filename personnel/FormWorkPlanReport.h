#pragma once
// TfrmWorkPlanReport: the printed shift plan (QuickRepWorkPlan on the
// listed plan rows): 297 × 210 mm, one block per row with its 31 days.
#include "platform/Dialogs.h"
#include "platform/report/Report.h"

namespace ktv::personnel {

class TfrmWorkPlanReport : public KDialog {
    Q_OBJECT
public:
    explicit TfrmWorkPlanReport(QWidget *owner);
    report::Report *QuickRepWorkPlan;
};

// The caption of a day code ("上班", "工休" ...), or the number.
QString dayCodeCaption(const QVariant &code);

} // namespace ktv::personnel
