/*
 * Joins placing an order and taking the money into one step: the pending lines are loaded,
 * confirmed by the operator and committed to the bill, and only a successful commit opens the
 * payment dialog. The rest of the ordering screen comes from the base class.
 */
#include "cashier/FormOrderDish_Bar.h"
#include "database/procs/OrderProcs.h"
#include "shared/DModCore.h"
#include "cashier/FormInstantPayMoney.h"

namespace ktv::cashier {

namespace {
const QString kTitle = QStringLiteral("Travok娱乐管理");
} // namespace

// A replaceable hook shared by all instances. It must hold a target, since calling an empty
// std::function throws. The call returns once the payment dialog is closed.
std::function<void(QWidget *, const QString &, const QString &)> TfrmOrderDish_Bar::OpenInstantPayMoney =
    [](QWidget *owner, const QString &code, const QString &name) {
        TfrmInstantPayMoney collect(owner, code, 1, name);
        dlg::showModal(&collect);
    };

TfrmOrderDish_Bar::TfrmOrderDish_Bar(QWidget *owner, int mode, const QString &roomName, const QString &roomCode,
                                     const QString &accountNo, TDModCore *dm)
    : TfrmOrderDish(owner, mode, roomName, roomCode, accountNo, dm, true)
{
}

void TfrmOrderDish_Bar::BtnInstantSellClick()
{
    // Has to run before the emptiness test, which reads the line dataset.
    LoadPendingLines();
    if (ADOQueryConsume->isEmpty()) {
        dlg::showMessage(this, QStringLiteral("无菜品项可供落单！"), kTitle, MsgIcon::Information);
        return;
    }
    if (!dlg::askYesNo(this, QStringLiteral("是否【确认】落单并交款？"), kTitle, MsgIcon::Question)) return;
    TDModCore *dm = dataModule();
    const Outcome placed = procs::CommitOrderDish{.accountNo = AccountNo, .roomId = RoomCode, .ordererName = dm->UserName,
                                                  .ordererId = dm->UserID}
                               .call(dm->ADOConnection);
    if (placed.done()) {
        OpenInstantPayMoney(this, dm->UserID, dm->UserName);
    } else {
        // Nothing is collected; the lines stay pending for the operator.
        const QString reason = placed.reason.isEmpty() ? QStringLiteral("此房台的【房台状态】可能已经发生改变。") : placed.reason;
        dlg::showMessage(this, QStringLiteral("落单失败！") + reason, kTitle, MsgIcon::Error);
    }
    done(mrOk);
}

} // namespace ktv::cashier
