/*
 * Sets up the inherited code and name list for the room areas: the constructor only passes on the
 * dataset, the two fields, their captions and the two-digit code length.
 */
#pragma once
// TfrmRoomPlace: The room areas.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmRoomPlace : public TfrmCodeNameList {
    Q_OBJECT
public:
    explicit TfrmRoomPlace(QWidget *owner)
        : TfrmCodeNameList(owner, {"TfrmRoomPlace", QStringLiteral("房台区域设置"), DMod->ADOQueryRoomPlace, QStringLiteral("房台区域代码"),
                                   QStringLiteral("区域代码："), QStringLiteral("2位"), 2, QStringLiteral("房台区域描述"),
                                   QStringLiteral("区域描述："), true, true})
    {
    }
};

} // namespace ktv::config
