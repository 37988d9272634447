#pragma once
// TfrmReportDoc: the printed applicant and personnel files ("人事报表"):
// QuickRepEngage (the current applicant) and QuickRepPersonnel (the current
// personnel file), each an A4 page with the record once. Personal data is
// left out without the right to make such records.
#include "platform/Dialogs.h"
#include "platform/report/Report.h"

namespace ktv::personnel {

class TfrmReportDoc : public KDialog {
    Q_OBJECT
public:
    explicit TfrmReportDoc(QWidget *owner);

    report::Report *QuickRepEngage, *QuickRepPersonnel;

    // Lays the report out on the current record of its dataset.
    void PrepareEngage();
    void PreparePersonnel();
    // Shows the prepared report's preview modally (with a print button).
    int PreviewEngage();
    int PreviewPersonnel();
};

// The modal preview of a prepared report, with "打印" through the printing service.
int showReportPreview(report::Report *report, QWidget *owner, const QString &caption);

} // namespace ktv::personnel
