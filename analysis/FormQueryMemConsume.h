#pragma once
// TfrmQueryMemConsume: "会员卡消费查询", the member cards that paid bills of
// a range of business dates, and the bills of the card chosen, from the
// open day or from the history.
#include "analysis/QueryBase.h"

namespace ktv::analysis {

class TfrmQueryMemConsume : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryMemConsume(QWidget *owner = nullptr);
    Dataset *ADOQueryCard, *ADOQueryAccount;
    QTableView *DBAdvStringGrid1, *DBAdvStringGrid2;
    void FormCreate() override;
    void SpeedButtonQueryClick() override;
    void DBAdvStringGrid1ClickCell();
};

} // namespace ktv::analysis
