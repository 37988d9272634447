#pragma once
// TfrmMakeMenuDept: The production departments; the list opens without moving to its first row.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmMakeMenuDept : public TfrmCodeNameList {
    Q_OBJECT
public:
    explicit TfrmMakeMenuDept(QWidget *owner)
        : TfrmCodeNameList(owner, {"TfrmMakeMenuDept", QStringLiteral("出品部门设置"), DMod->ADOQueryMakeMenuDept, QStringLiteral("部门代码"),
                                   QStringLiteral("部门代码："), QStringLiteral("6位"), 6, QStringLiteral("部门名称"),
                                   QStringLiteral("部门名称："), true, false})
    {
    }
};

} // namespace ktv::config
