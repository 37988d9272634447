#pragma once
// TfrmMenuSet: the menu items of the category chosen on the left. An item
// is added with the next code of its category and the flags of its last
// item; while it is new, the first room price fills the other prices.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmMenuSet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmMenuSet(QWidget *owner);
    DBGrid *GridMenuType;          // "菜类列表"
    DBEdit *EditCode, *DBEditMenuName, *EditPinyin, *DBEdit1, *DBEdit9;
    DBComboBox *ComboUnit, *ComboFollow;
    DBLookupComboBox *LookupDept;

public slots:
    void FormCreate() override;
    void DBEditMenuNameChange();
    void DBEdit1Change();
    void DBEdit9Change();

protected:
    void newRecord() override;
};

// Price copying of a new item or set meal: the first room price fills the
// other five, the first hall price the other two hall prices.
void copyRoomPrice(Dataset &ds);
void copyHallPrice(Dataset &ds);
// The quick code follows the name while a row is edited or inserted.
void followNameWithPinyin(Dataset &ds);

} // namespace ktv::config
