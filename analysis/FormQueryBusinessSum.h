#pragma once
// TfrmQueryBusinessSum: "营业汇总", the closed days' summary rows of a range
// of business dates with the total row '统计' worked out afresh.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQueryBusinessSum : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryBusinessSum(QWidget *owner = nullptr);
    Dataset *ADOQuerySum;
    QTableView *DBAdvStringGrid2;
    void SpeedButtonQueryClick() override;
    void SpeedButtonPrintClick() override;
};

} // namespace ktv::analysis
