#pragma once
// TfrmGroupMealSet: the set meals with their members. A set meal is added
// with the next code and edited in TfrmGroupMealPlanEdit; its members are
// chosen in TfrmMenuSelect; deleting it removes its members and its mirror
// item as well.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmGroupMealSet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmGroupMealSet(QWidget *owner);
    DBGrid *GridMembers;
    QPushButton *BitBtn6, *BitBtn5;

    void done(int r) override;

public slots:
    void FormCreate() override;
    void BitBtn6Click();   // edit
    void BitBtn5Click();   // members

protected:
    void newRecord() override;
    void deleteCurrent() override;
};

} // namespace ktv::config
