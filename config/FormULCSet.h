#pragma once
// TfrmULCSet: the privileged persons who discount, give, sign, charge and
// book, with their limits, running amounts (read-only) and password, and the
// items each may give free, which follow the person shown.
#include "config/FormMasterData.h"
#include "config/PasswordField.h"

namespace ktv::config {

class TfrmULCSet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmULCSet(QWidget *owner);

    DBGrid *DBAdvStringGrid1;          // persons
    DBGrid *DBAdvStringGrid2;          // "可赠送菜品项"
    DBEdit *EditCode, *EditName;
    PasswordField *Password;
    DBComboBox *ComboLowAgio;          // 最低打折率
    DBEdit *EditLargessMoney, *EditLargessed, *EditAgioed;
    DBLookupComboBox *LookupOpenPlan, *LookupOrderPlan, *LookupGroup;
    QPushButton *BtnFromPlan, *BtnFromType, *BtnItemAdd, *BtnItemDelete, *BtnPlanSet;

    void FormCreate() override;
    void done(int r) override;
    // The giftable items of the current person.
    void reloadItems();

public slots:
    void BtnFromPlanClick();           // 从赠送方案选择
    void BtnFromTypeClick();           // 从菜类添加
    void BtnItemAddClick();            // 添加 (an item)
    void BtnItemDeleteClick();         // 删除 (an item)
    void DBAdvStringGrid2DblClick();   // change an item
    void BtnPlanSetClick();            // 可赠菜品库 赠送方案设置
    void EditCodeExit();

protected:
    void newRecord() override;
    void saveRecord() override;
    void deleteCurrent() override;

private:
    // The current person's code once the row is saved ("" otherwise, after saving a pending row first).
    QString savedPerson();
    void updateEditability();
};

inline const QString UlvarTitle = QStringLiteral("Ulvar娱乐管理");

} // namespace ktv::config
