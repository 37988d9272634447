#pragma once
// TfrmQueryUnitMoveRoom: "转/并台查询", the room moves and merges of the
// open day or of the history.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQueryUnitMoveRoom : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryUnitMoveRoom(QWidget *owner = nullptr);
    Dataset *ADOQuery1;
    QTableView *DBAdvStringGrid1;
    void SpeedButtonQueryClick() override;
    void SpeedButtonPrintClick() override;
};

} // namespace ktv::analysis
