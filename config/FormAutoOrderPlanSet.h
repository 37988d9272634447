#pragma once
// TfrmAutoOrderPlanSet: the automatic order plans (typed into the plan
// grid) and the items each orders when a room opens, with the giver of a
// gift or the earner of a commission.
#include "config/FormMasterData.h"
#include <QLineEdit>

namespace ktv::config {

class TfrmAutoOrderPlanSet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmAutoOrderPlanSet(QWidget *owner);
    DBGrid *DBAdvStringGrid1;             // plans, editable in place
    DBEdit *DBEdit1, *EditName, *EditCount, *EditGiver;
    DBLookupComboBox *DBLookupComboBox1;  // "提赠方式："
    QPushButton *BitBtn1, *BitBtn4, *BitBtn7;

public slots:
    void FormCreate() override;
    void BitBtn1Click();           // 新建方案
    void BitBtn4Click();           // 删除方案
    void DBEdit1Exit();
    void DBLookupComboBox1Exit();
    void BitBtn7Click();           // 选择..
    void DBAdvStringGrid2Click();

protected:
    void newRecord() override;     // 添加菜品
    bool canSave() override;
};

} // namespace ktv::config
