#pragma once
// TfrmPosMenuToLib: a member's card leaves liquor at the venue. 添加存酒
// opens the item panel; 确定 adds the count to the card's row of the item
// (shared::depositLiquor). 冲减存酒 lowers a stored item with a manager's
// card (shared::writeOffLiquor). While an addition is open the window
// closes only through 确定 or 取消.
#include "platform/DataControls.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

namespace ktv::cashier {

class TDMod;

class TfrmPosMenuToLib : public KDialog {
    Q_OBJECT
public:
    TfrmPosMenuToLib(QWidget *owner, const QString &cardNo);

    QString MemberCardNo;

    Dataset *ADOQueryMC_MenuLib;   // the card's stored items
    Dataset *ADOQueryMenu;         // the items to choose from
    QLabel *LabelInfo, *LabelUser;
    DBGrid *DBAdvStringGrid;
    QToolButton *BtnAdd, *ToolBtnDelete, *ToolButton3;
    QWidget *PanelAdd;
    QTreeWidget *TreeViewMenuType;
    DBGrid *DBGridMenu;
    QLineEdit *DBEditMenuID, *DBEditMenuName, *DBEditUnit, *DBEditPosCount;
    QPushButton *BtnSaveAdd, *BtnCancelAdd;

    void BtnAddClick();
    void BtnSaveAddClick();
    void BtnCancelAddClick();
    void ToolBtnDeleteClick();
    void ToolButton3Click();
    void TreeViewMenuTypeChange(QTreeWidgetItem *node);
    void DBGridMenuClick();

    bool mayClose() const { return m_mayClose; }
    void done(int r) override;

private:
    void FormCreate();
    void loadStored();
    void closeAddPanel();

    TDMod *m_dm;
    QString m_priceField;
    bool m_mayClose = false;
    OperationKey m_depositKey, m_writeOffKey;
};

} // namespace ktv::cashier
