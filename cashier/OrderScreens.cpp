// The ordering screens the room gates open.
#include "cashier/DataModule.h"
#include "platform/Dialogs.h"
#include "shared/FormGetMenuFromLib.h"
#include "shared/FormOrderDish.h"
#include "cashier/FormOrderDish_Bar.h"
#include "shared/cards/OrderDishCards.h"
#include "cashier/Screens.h"

namespace ktv::cashier {
using namespace ktv::shared;

int showOrderDishScreen(int mode, const QString &accountNo, const QString &roomCode, const QString &roomName, bool bar)
{
    // Gifts are confirmed by the giver's manager card where the venue asks for it.
    if (!TfrmOrderDish::ConfirmGiverCard) TfrmOrderDish::ConfirmGiverCard = confirmGiverByManagerCard;
    if (bar) {
        TfrmOrderDish_Bar screen(nullptr, mode, roomName, roomCode, accountNo, DMod);
        return dlg::showModal(&screen);
    }
    TfrmOrderDish screen(nullptr, mode, roomName, roomCode, accountNo, DMod);
    return dlg::showModal(&screen);
}

int showGetMenuFromLibScreen(QWidget *owner, const QString &roomCode, const QString &cardNo)
{
    // The witness confirms as a gift giver does: his own manager card.
    if (!TfrmGetMenuFromLib::ConfirmWitnessCard) TfrmGetMenuFromLib::ConfirmWitnessCard = confirmWitness;
    TfrmGetMenuFromLib screen(owner, roomCode, cardNo, DMod);
    return dlg::showModal(&screen);
}

} // namespace ktv::cashier
