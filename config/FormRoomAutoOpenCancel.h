#pragma once
// TfrmRoomAutoOpenCancel: the automatic open or cancel plans a booker can
// carry into his reservations: code, name, kind (1 open, 2 cancel) and time.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmRoomAutoOpenCancel : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmRoomAutoOpenCancel(QWidget *owner);
    DBEdit *EditCode, *EditName;
    DBRadioGroup *RadioKind;      // "自动开台" (1), "自动退订" (2)
    DBTimePicker *TimePicker;     // hours and minutes, stored "HH:mm:ss"

protected:
    void newRecord() override;
};

} // namespace ktv::config
