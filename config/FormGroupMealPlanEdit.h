#pragma once
// TfrmGroupMealPlanEdit: the editor of one set meal, the current row of
// ADOTableGroupMealPlan as the caller leaves it (new or existing). 确定
// saves it with its mirror item in one transaction; 取消 drops the change.
#include "config/DataModule.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QPushButton>

namespace ktv::config {

class TfrmGroupMealPlanEdit : public KDialog {
    Q_OBJECT
public:
    explicit TfrmGroupMealPlanEdit(QWidget *owner);
    ~TfrmGroupMealPlanEdit() override;
    DBEdit *EditPlanCode, *EditItemCode, *DBEditMenuName, *EditPinyin, *DBEdit1, *DBEdit9, *EditMemberLimit;
    DBLookupComboBox *DBLookupComboBox2;   // "套餐分类："
    DBComboBox *ComboUnit;
    QPushButton *BitBtn2, *BitBtn1;        // 确定, 取消

    void done(int r) override;

public slots:
    void DBLookupComboBox2CloseUp();
    void DBEditMenuNameChange();
    void DBEdit1Change();
    void DBEdit9Change();
    void BitBtn2Click();
    void BitBtn1Click();

private:
    // The checks of 确定 and the save; false when the set meal is still pending.
    bool save();
    TDMod *m_dm;
    Dataset *m_ds;
};

} // namespace ktv::config
