#pragma once
// TfrmQueryCancelMenu: "取消单查询", the cancelled lines of the history.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQueryCancelMenu : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryCancelMenu(QWidget *owner = nullptr);
    Dataset *ADOQuery1;
    QTableView *DBAdvStringGrid1;
    void SpeedButtonQueryClick() override;
    void SpeedButtonPrintClick() override;
};

} // namespace ktv::analysis
