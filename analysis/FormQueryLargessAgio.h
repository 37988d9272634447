#pragma once
// TfrmQueryLargess: "赠送打折查询", the gift lines of the open day or of the
// history per giver, with the chosen giver's gifts and item totals.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQueryLargess : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryLargess(QWidget *owner = nullptr);
    Dataset *ADOQueryUser, *ADOQueryLargess, *ADOQuerySum;
    QTableView *DBAdvStringGrid2, *DBAdvStringGrid1, *DBAdvStringGrid3;
    QToolButton *BtnPrintSum, *BtnPrintDetail;   // "打印汇总" (tag 0), "打印明细" (tag 1)
    report::Report *QuickRep2;                   // the detail of one giver
    void SpeedButtonQueryClick() override;
    void PrintClick(int tag);
    void DBAdvStringGrid2ClickCell();
};

} // namespace ktv::analysis
