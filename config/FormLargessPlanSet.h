#pragma once
// TfrmLargessPlanSet "赠送方案设置": gift plans and their items, the
// templates that the privileged-persons dialog copies into a giver's list.
#include "config/DataModule.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QPushButton>

namespace ktv::config {

class TfrmLargessPlanSet : public KDialog {
    Q_OBJECT
public:
    explicit TfrmLargessPlanSet(QWidget *owner);
    DBGrid *DBGridPlan, *DBGridPlanList;
    QPushButton *BtnAddPlan, *BtnDeletePlan, *BtnAddItem, *BtnAddType, *BtnDelete, *BtnClose;

public slots:
    void FormCreate();
    void BtnAddPlanClick();      // 添加方案
    void BtnDeletePlanClick();   // 删除方案
    void BtnAddItemClick();      // 添加菜品(&A)
    void BtnAddTypeClick();      // 添加菜类(&C)
    void BtnDeleteClick();       // 删除(&D)

private:
    bool hasPlan();              // refuses (with the message) when there is none
    // Asks for a limit with the counter; false when cancelled.
    bool askLimit(const QString &prompt, int &limit);
    TDMod *m_dm;
};

inline const QString GiftPlanInvalidText = QStringLiteral("请填写有效的 赠送方案代码 和 赠送方案名称。");
inline const QString GiftPlanMissingText = QStringLiteral("要添加赠送方案成员，必须先选择或建立赠送方案！");

} // namespace ktv::config
