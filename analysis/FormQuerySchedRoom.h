#pragma once
// TfrmQuerySchedRoom: "订位查询", the history bills of a range of business
// dates per booker, with the chosen booker's reservations whose guests came.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQuerySchedRoom : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQuerySchedRoom(QWidget *owner = nullptr);
    Dataset *ADOQueryUser, *ADOQuerySchedule;
    QTableView *DBAdvStringGrid2, *DBAdvStringGrid1;
    void SpeedButtonQueryClick() override;
    void SpeedButtonPrintClick() override;
    void DBAdvStringGrid2ClickCell();
};

} // namespace ktv::analysis
