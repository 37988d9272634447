#pragma once
// TfrmMemberCardClass: the member card classes and what a card of each
// class frees its holder from.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmMemberCardClass : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmMemberCardClass(QWidget *owner);
    DBEdit *EditCode, *EditName, *EditRate;
protected:
    void newRecord() override;
};

inline const QString CardClassLimitText = QStringLiteral("会员卡分类代码已经达到99，不能再增加分类");

} // namespace ktv::config
