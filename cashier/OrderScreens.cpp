// The ordering screens the room gates open.
#include "DataModule.h"
#include "Dialogs.h"
#include "FormOrderDish.h"
#include "Screens.h"
// Gifts confirmed by the giver's manager card where the card routines are linked in.
#if __has_include("FormInsertICCardWait.h")
#include "OrderDishCards.h"
#define KTV_GIVER_CARD_CONFIRMATION 1
#endif

namespace ktv {

int showOrderDishScreen(int mode, const QString &accountNo, const QString &roomCode, const QString &roomName, bool bar)
{
    // Instant-pay rooms get the ordinary screen until the bar screen exists.
    Q_UNUSED(bar);
#ifdef KTV_GIVER_CARD_CONFIRMATION
    if (!TfrmOrderDish::ConfirmGiverCard) TfrmOrderDish::ConfirmGiverCard = confirmGiverByManagerCard;
#endif
    TfrmOrderDish screen(nullptr, mode, roomName, roomCode, accountNo, DMod);
    return dlg::showModal(&screen);
}

} // namespace ktv
