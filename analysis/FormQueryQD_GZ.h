#pragma once
// TfrmQueryQD_GZ: "签单/记帐/公司数/查询", the history bills signed by a
// manager, charged to an account or booked as company business, per person,
// with the chosen person's bills.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQueryQD_GZ : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryQD_GZ(QWidget *owner = nullptr);
    QGroupBox *RadioGroupKind;               // "查询类型": 签单, 记帐, 公司数
    QButtonGroup *KindItems;
    Dataset *ADOQueryGroup, *ADOQueryAccount;
    QTableView *DBAdvStringGrid1, *DBAdvStringGrid2;
    // The person column of the kind chosen (one of three fixed names).
    QString PersonColumn() const;
    void SpeedButtonQueryClick() override;
    void ReadBills();

private:
    DateWindow m_window;                     // the window of the last query
};

} // namespace ktv::analysis
