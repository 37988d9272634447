#pragma once
// TfrmUpMoneyManSet: the commission persons, each in a commission department.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmUpMoneyManSet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmUpMoneyManSet(QWidget *owner);
    DBEdit *EditCode, *EditName;
    DBLookupComboBox *LookupDept;
    void done(int r) override;
protected:
    void newRecord() override;
};

} // namespace ktv::config
