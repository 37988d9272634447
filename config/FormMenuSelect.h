#pragma once
// TfrmMenuSelect: the member picker of a set meal. The tree of statistic
// classes and categories narrows the offered items; a double click adds an
// item as a member with its quantity and must-order flag. Members are
// saved as they are added, changed or removed.
#include "config/DataModule.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QPushButton>
#include <QTreeWidget>

namespace ktv::config {

class TfrmMenuSelect : public KDialog {
    Q_OBJECT
public:
    TfrmMenuSelect(QWidget *owner, const QString &planCode);
    // Pick-only, for the gift plans: stores nothing. PickItem reports the
    // item double-clicked (and closes with 1); PickCategory reports the
    // category node chosen in the tree when 确定 is pressed.
    enum Mode { Members, PickItem, PickCategory };
    TfrmMenuSelect(QWidget *owner, Mode mode);
    struct Picked { QString code, name, unit; };
    Picked picked() const { return m_picked; }
    QTreeWidget *TreeViewMenuType;
    DBGrid *DBGridMenu;      // "可选套餐成员"
    DBGrid *DBGridMember;    // "已选套餐成员"
    Dataset *ADOQueryMember; // the set meal's members
    QPushButton *SpeedButton2, *SpeedButton1, *BtnOK;

    void done(int r) override;

public slots:
    void FormCreate();
    void TreeViewMenuTypeChange();
    void DBGridMenuDblClick();
    void SpeedButton2Click();   // 修改成员
    void SpeedButton1Click();   // 删除已选成员
    void BtnOKClick();

private:
    void build();
    // Asks for a quantity and the must-order flag; false when cancelled.
    bool askMember(const QString &name, int quantity, bool mustOrder, int &outQuantity, bool &outMust);
    TDMod *m_dm;
    QString m_plan;
    Mode m_mode = Members;
    Picked m_picked;
};

} // namespace ktv::config
