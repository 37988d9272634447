#pragma once
// The bill windows and the payment dialog that the room board opens. Each
// is implemented by the unit of its window; BoardScreens.cpp stands in for
// the ones not built yet.
#include "Money.h"
#include <QString>

class QWidget;

namespace ktv {

// The room bill window; returns the modal result.
int showAccountMagrScreen(const QString &accountNo, const QString &roomCode, const QString &roomName);
// The instant-pay table's bill window; returns the modal result.
int showInstantAccountMagrScreen(const QString &accountNo, const QString &roomCode, const QString &roomName);
// The payment dialog collecting `amount` on the bill, its title label set to
// `title`; returns the modal result (1 when the money was taken).
int showPayTypeScreen(QWidget *owner, const QString &accountNo, Money amount, const QString &title);

} // namespace ktv
