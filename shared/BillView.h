#pragma once
// What the bill windows of the cashier and the reception share: the bill row
// with its placed lines, and the room's state box.
#include "shared/DModCore.h"

class QLineEdit;

namespace ktv::shared {

// Opens `bill` on the bill's row of T_帐单库 and `lines` on its placed lines
// that are not cancelled, in order; `lineCondition` (a condition written in
// the caller's code, with its values in `params`) narrows the lines.
void openBillAndLines(TDModCore &dm, Dataset *bill, Dataset *lines, const QString &accountNo);
void openBillLines(TDModCore &dm, Dataset *lines, const QString &accountNo, const QString &lineCondition = QString(),
                   const QVariantMap &params = QVariantMap());

// The state's text on the state's colour.
void showRoomStateBox(QLineEdit *box, TDModCore &dm, RoomState state);

} // namespace ktv::shared
