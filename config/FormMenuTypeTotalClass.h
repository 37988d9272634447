#pragma once
// TfrmMenuTypeTotalClass: The statistic classes of menu categories; delete is not guarded by the row count.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmMenuTypeTotalClass : public TfrmCodeNameList {
    Q_OBJECT
public:
    explicit TfrmMenuTypeTotalClass(QWidget *owner)
        : TfrmCodeNameList(owner, {"TfrmMenuTypeTotalClass", QStringLiteral("菜类统计分类设置"), DMod->ADOTableMenuTypeTotalClass, QStringLiteral("统计代码"),
                                   QStringLiteral("统计代码："), QStringLiteral("2位"), 2, QStringLiteral("统计名称"),
                                   QStringLiteral("统计名称："), false, true})
    {
    }
};

} // namespace ktv::config
