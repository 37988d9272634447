#pragma once
// TfrmPayType (the configuration program's): the pay types. Codes follow
// the highest one up to "99"; "00" to "07" are the system's and stay; a name
// and its statistic class are typed only while the pay type is new.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmPayType : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmPayType(QWidget *owner);
    DBEdit *EditCode, *EditName, *EditClass;
protected:
    void newRecord() override;
    void deleteCurrent() override;
private:
    void updateEditability();
};

inline const QString PayTypeLimitText = QStringLiteral("付款方式代码已经达到99，不能再增加分类");
inline const QString PayTypeSystemText = QStringLiteral("系统默认付款方式，不能删除");

} // namespace ktv::config
