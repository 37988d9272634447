#pragma once
// TfrmQueryEmpOrder: "员工业绩", the history lines of a range of business
// days per order taker, with the chosen taker's lines and item totals.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQueryEmpOrder : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryEmpOrder(QWidget *owner = nullptr);
    Dataset *ADOQueryUser, *ADOQueryOrderList, *ADOQueryOrderGroup;
    QTableView *DBAdvStringGrid2, *DBAdvStringGrid1, *DBAdvStringGrid3;
    QLabel *Panel3;
    void SpeedButtonQueryClick() override;
    void SpeedButtonPrintClick() override;
    void DBAdvStringGrid2ClickCell();
};

} // namespace ktv::analysis
