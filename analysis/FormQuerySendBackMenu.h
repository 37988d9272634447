#pragma once
// TfrmQuerySendBackMenu: "退品查询", the returned items of the open day or
// of the history, grouped by bill, time, room, item, price and staff.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQuerySendBackMenu : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQuerySendBackMenu(QWidget *owner = nullptr);
    Dataset *ADOQuery1;
    QTableView *DBAdvStringGrid1;
    void SpeedButtonQueryClick() override;
    void SpeedButtonPrintClick() override;
};

// The printed columns of the returned-items report, shared by the other line reports.
QList<PrintColumn> lineReportColumns();

} // namespace ktv::analysis
