#pragma once
// What the ordering and the bill procedures share about order lines: the
// givers' gift allowances and the cancelling of placed lines.
#include "platform/Money.h"
#include "platform/StoredProc.h"
#include <QMap>
#include <QSqlDatabase>
#include <QString>

namespace ktv { class Dataset; }

namespace ktv::procs {

// What gift lines ask of (or give back to) their giver.
struct GiftDemand {
    QMap<QString, qint64> counts;   // by item code
    Money value;
    int lines = 0;
};

// The giver's checks (refused with code 7 and the reason). With
// `pendingToo` the giver's gifts that are written but not yet placed (and
// so not yet charged) count against the allowance as well; `bill` is the
// bill the gifts go on, `billGiftsToo` and `billSalesToo` what it will hold
// besides its placed lines.
int checkGiver(ProcContext &c, const QString &giverId, const QString &bill, const GiftDemand &d, bool pendingToo,
               const Money &billGiftsToo, const Money &billSalesToo);
// Charges the gifts to their giver (sign 1), or gives them back (sign -1).
void chargeGifts(const QSqlDatabase &db, const QString &giverId, const GiftDemand &d, int sign);

// The department whose station receives an item for a room: `item` holds
// the item's 出品部门代码 and 跟随房台出品设置 and its category's department as
// 菜类出品部门代码, `room` the room's 出品部门代码1-3.
QString itemDepartment(const Dataset &item, const Dataset &room);

// usp_CommitOrderDish's placing: the orderer's pending lines of a bill (or
// only those of the given order numbers) placed as one order under the
// bill's next 明细号. `automatic` lifts the limit of lines per order.
int commitOrder(ProcContext &c, const QString &billNo, const QString &roomCode, const QString &ordererId,
                const QList<qint64> &only = {}, bool automatic = false);

// usp_CancelMenu with @DoAction 1: a placed line cancelled with its group
// and its return lines.
int cancelPlacedLines(ProcContext &c);

} // namespace ktv::procs
