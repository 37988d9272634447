#pragma once
// TfrmTimePriceSet: the time-period price rules: which price set applies
// to instant-pay tables or to rooms billed at checkout in a period of the
// day on some weekdays.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmTimePriceSet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmTimePriceSet(QWidget *owner);
    DBTimePicker *PickerStart, *PickerEnd;
    DBEdit *EditWeekdays;
    DBComboBox *ComboPrice;
    DBRadioGroup *RadioRoomMode;   // 0 "即付款房台", 1 "后付款房台"

protected:
    void newRecord() override;
};

} // namespace ktv::config
