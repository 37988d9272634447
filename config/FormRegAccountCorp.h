#pragma once
// TfrmRegAccountCorp: the companies a bill can be charged to.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmRegAccountCorp : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmRegAccountCorp(QWidget *owner);
    DBEdit *EditCode, *EditName;
    void done(int r) override;
protected:
    void newRecord() override;
};

} // namespace ktv::config
