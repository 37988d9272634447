#pragma once
// TfrmReport: holds the station's two printed reports, the daily output
// summary QuickRep1 (75 x 297 mm) over the department's rows of
// T_出品日汇总报表, and the cancelled lines QuickRepCancel (A4). Made with a
// mode, it first rebuilds the summary behind the please-wait window.
#include "platform/report/Report.h"
#include <QWidget>

namespace ktv::dispatch {

class TfrmReport : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReport(QWidget *owner);
    TfrmReport(QWidget *owner, int mode);

    report::Report *QuickRep1;
    report::Report *QuickRepCancel;
    QString DeptName;

private:
    void FormCreate();
};

} // namespace ktv::dispatch
