#pragma once
// What the ordering and the bill procedures share about order lines: the
// givers' gift allowances and the cancelling of placed lines.
#include "platform/Money.h"
#include "platform/StoredProc.h"
#include <QMap>
#include <QSqlDatabase>
#include <QString>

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

// usp_CancelMenu with @DoAction 1: a placed line cancelled with its group
// and its return lines.
int cancelPlacedLines(ProcContext &c);

} // namespace ktv::procs
