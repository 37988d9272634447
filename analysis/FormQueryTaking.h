#pragma once
// TfrmQueryTaking: "营业明细", the history bills of a range of business
// dates with their totals in the bottom bar.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQueryTaking : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryTaking(QWidget *owner = nullptr);
    Dataset *ADOQuery1;
    QTableView *DBAdvStringGrid1;
    QFrame *Panel1;
    QLabel *Label6, *Label3, *Label4, *Label5;
    void SpeedButtonQueryClick() override;
    void SpeedButtonPrintClick() override;
};

} // namespace ktv::analysis
