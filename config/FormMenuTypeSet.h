#pragma once
// TfrmMenuTypeSet: the menu categories. A category is added with the next
// code and the flags and department of the last one.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmMenuTypeSet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmMenuTypeSet(QWidget *owner);
    DBEdit *EditCode, *EditName;
    DBLookupComboBox *LookupClass, *LookupDept;

protected:
    void newRecord() override;
};

} // namespace ktv::config
