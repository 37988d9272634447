#pragma once
// TfrmConsumeLargessSet: the periods of the buy-X-get-Y promotions and,
// beside them, the conditions of the period chosen.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmConsumeLargessSet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmConsumeLargessSet(QWidget *owner);
    DBGrid *DBGridTime;                 // "消费赠送时段："
    QPushButton *BtnAddTime, *BtnDeleteTime, *BtnModify;
    void FormCreate() override;

public slots:
    void BtnAddTimeClick();
    void BtnDeleteTimeClick();
    void BtnModifyClick();

protected:
    void newRecord() override;
    // A pending condition is complete, whoever posts it (确定 → 是, a move to another period).
    bool canSave() override;
};

} // namespace ktv::config
