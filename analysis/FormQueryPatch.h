#pragma once
// TfrmQueryPatch: "补单查询", the supplementary-charge lines (item codes
// ending in 99) of the history that were not cancelled.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQueryPatch : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryPatch(QWidget *owner = nullptr);
    Dataset *ADOQuery1;
    QTableView *DBAdvStringGrid1;
    void SpeedButtonQueryClick() override;
    void SpeedButtonPrintClick() override;
};

} // namespace ktv::analysis
