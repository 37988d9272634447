#pragma once
// TfrmUpMoneyDeptSet: the commission departments, and beside them the
// persons of the department shown.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmUpMoneyDeptSet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmUpMoneyDeptSet(QWidget *owner);
    DBEdit *EditCode, *EditName;
    DBGrid *GridMen;
    void FormCreate() override;
    void done(int r) override;
protected:
    void newRecord() override;
};

} // namespace ktv::config
