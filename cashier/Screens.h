#pragma once
// The windows the room gates open. Each is implemented by the unit of its
// window.
#include "database/procs/Payments.h"
#include "platform/Money.h"
#include "shared/FormMoveRoom.h"
#include "shared/NotYetAvailable.h"
#include <QString>

class QObject;
class QWidget;

namespace ktv::cashier {
using namespace ktv::shared;

// The ordering screen (mode 0 cashier, 1 order clerk, 2 manager); the bar
// variant for instant-pay rooms when `bar` is set. Returns the modal result.
int showOrderDishScreen(int mode, const QString &accountNo, const QString &roomCode, const QString &roomName, bool bar);
// The stored-liquor withdrawal of a member card onto the room's bill, its
// witness confirmed by his manager card; returns the modal result.
int showGetMenuFromLibScreen(QWidget *owner, const QString &roomCode, const QString &cardNo);
// The supplementary bill; returns the modal result.
int showPatchBillScreen(QObject *owner, const QString &accountNo, const QString &roomCode, const QString &roomName);

// The bill print of a bill (layout 0 the room bill), previewed; returns
// the modal result.
int showBillPrintScreen(const QString &accountNo, int layout, const QString &bookingPhone, const QString &venueName,
                        const QString &paymentText);
// The room bill window (cashier/FormAccountMagr.cpp); returns the modal result.
int showAccountMagrScreen(const QString &accountNo, const QString &roomCode, const QString &roomName);
// The instant-pay table's bill window; returns the modal result.
int showInstantAccountMagrScreen(const QString &accountNo, const QString &roomCode, const QString &roomName);
using procs::CollectionWrites;
// The payment dialog collecting `amount` on the bill, its title label set to
// `title`; returns the modal result (1 when the money was taken). At its
// confirmation the dialog runs `writes` in the transaction that writes the
// payment lines (procs::savePreCollection), so they are kept together or
// not at all.
int showPayTypeScreen(QWidget *owner, const QString &accountNo, Money amount, const QString &title,
                      const CollectionWrites &writes = {});
// The payment dialog settling the bill (cashier/FormPayType.cpp); returns
// the modal result (1 when the bill was settled).
int showSettlementScreen(QWidget *owner, const QString &accountNo, const QString &amountText, const QString &roomCode);
// The member card editor: a new card (cardNo empty) or the card, editable
// or read-only; returns the modal result (1 when saved).
int showMemCardInfoScreen(QWidget *owner, const QString &cardNo, bool editable);

} // namespace ktv::cashier
