#pragma once
// TfrmRoomSet: the rooms and hall tables. A room is added with the next
// code and the settings of the last room; a room in use cannot be deleted.
#include "config/FormMasterData.h"
#include <QLineEdit>

namespace ktv::config {

// The cashier stations that can collect for an instant-pay table: the
// computer names the instant-pay desk compares its own name with.
QStringList cashierStationNames();

class TfrmRoomSet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmRoomSet(QWidget *owner);

    DBEdit *EditRoomCode, *EditRoomName2;
    QLineEdit *EditRoomName;              // "搜索房台："
    DBLookupComboBox *LookupPlace, *LookupType, *LookupDept1, *LookupDept2, *LookupDept3, *LookupPlan;
    DBComboBox *ComboPriceSet, *ComboCashier;
    QPushButton *BitBtn6, *BtnDelPlan;

public slots:
    void BitBtn6Click();
    void EditRoomNameChange(const QString &text);
    void BtnDelPlanClick();

protected:
    void newRecord() override;
    void deleteCurrent() override;
};

} // namespace ktv::config
