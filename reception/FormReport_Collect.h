#pragma once
// TfrmReport_Collect: the reservation summary of the current business day,
// QuickRep_Collect (A4) over the data module's ADOQueryReportCollect: the
// arrived reservations that were not cancelled, by booker, with the
// minimum and the amount received of their bills. The form is never
// shown; its report is previewed.
#include "platform/report/Report.h"
#include <QWidget>

namespace ktv::reception {

class TfrmReport_Collect : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReport_Collect(QWidget *owner);
    report::Report *QuickRep_Collect;

private:
    void FormCreate();
};

} // namespace ktv::reception
