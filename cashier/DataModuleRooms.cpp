// The cashier's room operations: the guarded state change, opening and
// second opening, freeing and repair, and the gates to the bill windows.
#include "cashier/DataModule.h"
#include "database/procs/RoomProcs.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "shared/RoomRules.h"
#include "database/procs/Payments.h"
#include "cashier/Screens.h"

namespace ktv::cashier {
using namespace ktv::shared;
using procs::PaidAtRates;

// Gives the room operations below the cashier's own table of accepted states and results. They ask
// this table instead of comparing states themselves, so a change to the rules belongs there.
const RoomRules &TDMod::roomRules() const { return cashierRoomRules(); }

// The gate in front of moving, ordering, patching and changing a bill: 1 lets the caller go on, 0
// means the operator has already been told why not. It is more than a test, since it can also
// write a new room state. Pass `items` as true when the caller is about to work on an order line.
int TDMod::CheckRoomCanOperate(bool items, const QString &roomCode)
{
    // Read once and used for both rules below, so that they judge the same state.
    const RoomState state = GetRoomState(roomCode);
    if (!roomRules().accepts(RoomOp::Work, state)) {
        dlg::showMessage(nullptr, QStringLiteral("此房台没有【开台】或已经【申请转台】，不能进行操作！"), MessageTitle,
                         MsgIcon::Information);
        return 0;
    }
    // A room in one of the resume states goes back to work by being operated on. The stored state
    // and CurRoomState are set together so that the module's copy does not lag behind.
    if (roomRules().accepts(RoomOp::Resume, state)) {
        const RoomState resumed = roomRules().rule(RoomOp::Resume).result();
        SetRoomState(roomCode, resumed);
        CurRoomState = resumed;
    }
    // isActive is tested first because a closed dataset has no rows to ask about. This comes after
    // the resume step, so a refusal here leaves the room in its resumed state.
    if (items && (!ADOQueryConsume->isActive() || ADOQueryConsume->isEmpty())) {
        dlg::showMessage(nullptr, QStringLiteral("操作无效！\n\n没有落单记录可供修改。"), MessageTitle, MsgIcon::Information);
        return 0;
    }
    return 1;
}

int TDMod::OpenRoom(const QString &roomCode, bool *opened)
{
    // Set before any refusal can return, so the caller reads false rather than an old value when
    // the room was not opened.
    if (opened) *opened = false;
    if (!RightOpenRoom) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，您没有【开台】的操作权限"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    if (!roomRules().accepts(RoomOp::Open, GetRoomState(roomCode))) {
        dlg::showMessage(nullptr, QStringLiteral("此房台并非【空闲】状态，不能开台。"), MessageTitle, MsgIcon::Warning);
        return 0;
    }
    // The rights and the state have been settled by now; the confirmation and the opening itself
    // are shared with SecondOpenRoom, which passes true as the second argument where this passes
    // false.
    return ConfirmAndOpenRoom(roomCode, false, QStringLiteral("输入"), true, opened);
}

// Checks from the general to the particular: whether the system permits second openings, whether
// this cashier may do them, and last whether this room is in a fitting state. Each refusal has its
// own message, and the room's state is not read until the first two have passed.
int TDMod::SecondOpenRoom(const QString &roomCode)
{
    if (!CanSecondOpenRoom()) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，系统不允许二次开房"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    if (!RightSecondOpen) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，您没有【二次开台】的操作权限"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    if (!roomRules().accepts(RoomOp::SecondOpen, GetRoomState(roomCode))) {
        dlg::showMessage(nullptr, QStringLiteral("此房台并非【结帐未走房】状态，不能开台。"), MessageTitle, MsgIcon::Warning);
        return 0;
    }
    return ConfirmAndOpenRoom(roomCode, true, QStringLiteral("输入"), true);
}

// Tests the state twice, around the question to the operator. The first test avoids asking about a
// room that cannot be freed; the guarded update afterwards catches a change made elsewhere while
// the question was open.
int TDMod::SetRoomFree(const QString &roomCode)
{
    if (!MaySetRoomFree(roomCode, GetRoomState(roomCode), false)) {
        dlg::showMessage(nullptr,
                         QStringLiteral("无法设置【空房台】状态！\n\n要设置空房的房台，其状态必须是【带位】 或【结帐未走房】或【维修房】"),
                         MessageTitle, MsgIcon::Warning);
        return 0;
    }
    if (!dlg::askYesNo(nullptr, QStringLiteral("是否确定将此房台设置为【空闲】状态？"), MessageTitle)) return 0;
    // Anything but 1 means the room was not freed, and the operator is asked to refresh rather
    // than being shown a success.
    if (SetRoomFreeGuarded(roomCode) != 1) {
        dlg::showMessage(nullptr, QStringLiteral("房台状态已被其他站点更改，请刷新后再试。"), MessageTitle, MsgIcon::Warning);
        return 0;
    }
    return 1;
}

int TDMod::SetRoomRepair(const QString &roomCode)
{
    // The same rule supplies the states for the first check, the states for the update and the
    // resulting state, so the three cannot drift apart.
    const RoomRule &repair = roomRules().rule(RoomOp::Repair);
    if (!repair.accepts.contains(GetRoomState(roomCode))) {
        dlg::showMessage(nullptr,
                         QStringLiteral("无法设置【维修房】状态！\n\n要设置维修状态的房台，其状态必须是【空房】 或者【结帐未走房】。"),
                         MessageTitle, MsgIcon::Warning);
        return 0;
    }
    if (!dlg::askYesNo(nullptr, QStringLiteral("是否设置此房台为【维修房】？"), MessageTitle)) return 0;
    // The set-state guard lets repair through from any state: the update
    // checks the operation's own states again.
    if (changeRoomState(ADOConnection, roomCode, repair.result(), repair.accepts) != 1) {
        dlg::showMessage(nullptr, QStringLiteral("房台状态已被其他站点更改，请刷新后再试。"), MessageTitle, MsgIcon::Warning);
        return 0;
    }
    return 1;
}

// The right is checked before the room, because CheckRoomCanOperate may change the room's state
// and should not do so for a cashier who is then refused.
int TDMod::MoveRoom(const QString &roomName, const QString &roomCode)
{
    if (!RightMoveRoom) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，您没有【转/并台】的操作权限。"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    if (!CheckRoomCanOperate(false, roomCode)) return 0;
    if (showMoveRoomScreen(roomName, roomCode) != mrOk) return 0;
    // Sent only after the move window closed with mrOk; a cancelled move returns 0 above and
    // announces nothing.
    SendSysDDEMsg(MsgRoomStateChanged);
    return 1;
}

// Ignores its last three arguments and goes through the virtual two-argument form, so a class that
// overrides that one changes both.
int TDMod::MoveRoom(const QString &roomName, const QString &roomCode, const QString &, const QString &, int)
{
    return MoveRoom(roomName, roomCode);
}

int TDMod::OrderDish(const QString &accountNo, const QString &roomCode, bool instantPay, const QString &roomName)
{
    if (!RightOrder) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，您没有【点单】的操作权限。"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    if (!CheckRoomCanOperate(false, roomCode)) return 0;
    // The last argument needs both conditions: an instant-pay bill with InstantRoomOrderMode 1
    // gives true, while the same bill with mode 0, or an ordinary room with mode 1, gives false.
    showOrderDishScreen(0, accountNo, roomCode, roomName, instantPay && InstantRoomOrderMode == 1);
    // The window's result is not looked at, so the message goes out however it was closed. The 1
    // returned below means that the order window was shown, not that something was ordered.
    SendSysDDEMsg(MsgOrderPlaced);
    return 1;
}

// Follows the same pattern as OrderDish, right first and room second, but sends no message
// afterwards.
int TDMod::PatchBill(const QString &accountNo, const QString &roomName, const QString &roomCode)
{
    if (!RightPatchBill) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，您没有【补单】的操作权限。"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    if (!CheckRoomCanOperate(false, roomCode)) return 0;
    showPatchBillScreen(this, accountNo, roomCode, roomName);
    return 1;
}

// Fills in the exchange rate and the amount still to pay when the currency of a payment line
// changes. The amount is what is due less what the other lines cover, converted at the new rate.
void TDMod::DataSourcePayTypeDataChange(Dataset &ds, const QString &field)
{
    // Only the currency column starts the calculation. The two columns written below are other
    // columns, so a change event for them would stop here instead of looping.
    if (field.compare(QStringLiteral("币种"), Qt::CaseInsensitive) != 0) return;
    // Values are worked out only while the row is being edited or added; moving through stored
    // payment lines must not alter them.
    if (ds.state() != Dataset::Edit && ds.state() != Dataset::Insert) return;
    const QString currency = ds.field(QStringLiteral("币种")).asTrimmed();
    const std::optional<Rate> rate = procs::currencyRate(ADOConnection, currency);
    // Without a rate there is nothing to divide by, so both the rate and the amount keep their
    // previous values.
    if (!rate) {
        dlg::showMessage(nullptr, QStringLiteral("币种【%1】没有有效的汇率，请先设置汇率。").arg(currency), MessageTitle,
                         MsgIcon::Warning);
        return;
    }
    ds.setValue(QStringLiteral("汇率"), rate->toVariant());
    // With no bill open the number is empty, and the amount due below is zero in the same case.
    const QString accountNo = ADOQueryAccountUnit->isActive() ? ADOQueryAccountUnit->field(QStringLiteral("帐单号")).asTrimmed() : QString();
    // What the bill's other payment lines already cover; the line being
    // edited is not counted.
    const int id = ds.fieldIndex(QStringLiteral("ID"));
    // A new row is not left out by ID, as it has no stored line to exclude. For a bill paid with
    // lines of 60.00 and 40.00, editing the second counts 60.00 as covered, while adding a third
    // counts 100.00.
    const bool editing = ds.state() == Dataset::Edit && id >= 0;
    const PaidAtRates already = procs::paidAtRates(ADOConnection, accountNo,
                                                   editing ? std::optional<qint64>(ds.field(QStringLiteral("ID")).asInt64())
                                                           : std::nullopt);
    // The rate has been written by now, so a failure here leaves the new rate with the old amount
    // in the row.
    if (!already.outcome.done()) {
        dlg::showMessage(nullptr, already.outcome.reason, MessageTitle, MsgIcon::Warning);
        return;
    }
    // For example, 100.00 due with 40.00 covered at a rate of 0.8 leaves 60.00, and 60.00 / 0.8
    // proposes 75.00 in the chosen currency.
    const Money due = ADOQueryAccountUnit->isActive() ? ADOQueryAccountUnit->field(QStringLiteral("应收金额")).asMoney() : Money();
    // The rest of the bill in the chosen currency, exact to the cent.
    ds.setValue(QStringLiteral("付款金额"), (due - already.total).divRate(*rate).toVariant());
}

} // namespace ktv::cashier
