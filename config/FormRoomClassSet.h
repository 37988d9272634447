#pragma once
// TfrmRoomTypeSet: The room types; delete is not guarded by the row count.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmRoomTypeSet : public TfrmCodeNameList {
    Q_OBJECT
public:
    explicit TfrmRoomTypeSet(QWidget *owner)
        : TfrmCodeNameList(owner, {"TfrmRoomTypeSet", QStringLiteral("房台类型设置"), DMod->ADOTableRoomType, QStringLiteral("房台类型代码"),
                                   QStringLiteral("类型代码："), QStringLiteral("2位"), 2, QStringLiteral("房台类型描述"),
                                   QStringLiteral("类型描述："), false, true})
    {
    }
};

} // namespace ktv::config
