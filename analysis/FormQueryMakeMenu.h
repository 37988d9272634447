#pragma once
// TfrmQueryMakeMenu: "出品查询", the quantities, amounts and costs of every
// item sold in a range of business days, category by category with a
// subtotal each, and the totals per consumption class. The rows are this
// station's rows of the work table T_出品汇总查询.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQueryMakeMenu : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryMakeMenu(QWidget *owner = nullptr);
    Dataset *ADOQueryMakeMenuSum, *ADOQueryTotal;
    QTableView *DBAdvStringGrid1, *DBAdvStringGrid2;
    void SpeedButtonQueryClick() override;
    void SpeedButtonPrintClick() override;
};

} // namespace ktv::analysis
