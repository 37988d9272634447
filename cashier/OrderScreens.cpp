// The ordering screens the room gates open.
#include "DataModule.h"
#include "Dialogs.h"
#include "FormOrderDish.h"
#include "OrderDishCards.h"
#include "Screens.h"

namespace ktv {

int showOrderDishScreen(int mode, const QString &accountNo, const QString &roomCode, const QString &roomName, bool bar)
{
    // Instant-pay rooms get the ordinary screen until the bar screen exists.
    Q_UNUSED(bar);
    // Gifts are confirmed by the giver's manager card where the venue asks for it.
    if (!TfrmOrderDish::ConfirmGiverCard) TfrmOrderDish::ConfirmGiverCard = confirmGiverByManagerCard;
    TfrmOrderDish screen(nullptr, mode, roomName, roomCode, accountNo, DMod);
    return dlg::showModal(&screen);
}

} // namespace ktv
