/*
 * Gives the cashier's room board its menu and its double-click and Enter actions, and collects the
 * minimum consumption of instant-pay rooms. The menu slots work on the room in m_menuRoom, after
 * PopupMenuPopup has enabled the items that the room's state and the cashier's rights permit. For
 * the minimum, one function works out the amount still due, collectMinimum opens the payment
 * dialog, and markMinimumCollected sets the room's flag with a conditional update that settles
 * races between stations. The slots that set a room's state themselves then send
 * MsgRoomStateChanged.
 */
#include "cashier/FormChildRoomListCashier.h"
#include "database/procs/BillProcs.h"
#include "cashier/Screens.h"
#include "cashier/DataModule.h"
#include "platform/Dialogs.h"
#include "shared/FormQInputRoomID.h"
#include "platform/StoredProc.h"
#include "database/procs/Payments.h"

namespace ktv::cashier {
using namespace ktv::shared;

// Takes what has been paid on the bill, subtracts the paid lines that are flagged as not counting
// toward the minimum, and passes the rest to minimumDue. With 350.80 paid and 100.50 of such
// lines, 350 - 100.50 = 249.50 is cut to 249; a minimum of 300 not yet collected then leaves 51
// due.
MinimumCollection minimumToCollect(const QSqlDatabase &db, const TRoomInfo &room)
{
    MinimumCollection c;
    const procs::PaidAtRates paid = procs::paidAtRates(db, room.AccountNo);
    // The refusal travels in the result, so callers must check outcome before using step or
    // amount, as N10Click does.
    if (!paid.outcome.done()) {
        c.outcome = paid.outcome;
        return c;
    }
    const Money p1 = paid.total;
    Dataset lines(db);
    // COALESCE keeps lines whose gift code is null: comparing null with 1 is not true in SQL, and
    // those lines would drop out of the sum.
    lines.setSql(QStringLiteral("SELECT 金额 FROM V_即付款消费明细 WHERE 帐单号 = :b AND 付款状态 = '已付款' "
                                "AND 取消单否 = 0 AND COALESCE(提赠方式代码, 0) <> 1 AND 启用计入最低消费 = 0"));
    lines.bind(QStringLiteral("b"), room.AccountNo);
    lines.open();
    Money p2;
    for (lines.first(); !lines.eof(); lines.next()) p2 += lines.field(QStringLiteral("金额")).asMoney();

    // P1 cut to whole yuan; d = P1 - P2 cut toward zero, never negative.
    const Money p1Whole = Money::fromYuan(p1.wholeTruncated());
    return minimumDue(room, int(qMax<int64_t>(0, (p1Whole - p2).wholeTruncated())));
}

// Decides by the room's collected flag, where 0 is not collected and 2 is a top-up. With a minimum
// of 300 and 120 paid, both give 180. With 300 paid both give AlreadyCovered, and amount then
// still holds 300 and must not be charged. For other flag values the full minimum is returned, so
// callers have to rule those out first.
MinimumCollection minimumDue(const TRoomInfo &room, int paid)
{
    MinimumCollection c;
    const int m = room.MinConsume;
    c.paid = paid;
    c.amount = m;
    if (room.MinConsumeCollected == 2) {
        if (m - paid < 1) c.step = MinimumCollection::AlreadyCovered;
        else c.amount = m - paid;
    } else if (room.MinConsumeCollected == 0) {
        if (paid >= m) c.step = MinimumCollection::AlreadyCovered;
        else if (paid > 0) c.amount = m - paid;
    }
    return c;
}

// The counterpart of minimumToCollect: it adds up the paid lines that do count toward the minimum
// instead of subtracting those that don't. Cancelled lines and gift code 1 are left out in both.
MinimumCollection minimumFromCountedLines(const QSqlDatabase &db, const TRoomInfo &room)
{
    const Money paid = Money::fromVariant(
        scalar(db,
               QStringLiteral("SELECT SUM(金额) FROM V_即付款消费明细 WHERE 帐单号 = :b AND 付款状态 = '已付款' AND 取消单否 = 0 "
                              "AND COALESCE(提赠方式代码, 0) <> 1 AND 启用计入最低消费 = 1"),
               {{QStringLiteral("b"), room.AccountNo}}));
    return minimumDue(room, int(qMax<int64_t>(0, paid.wholeTruncated())));
}

int collectMinimum(QWidget *owner, const TRoomInfo &room, int amount)
{
    // Nothing is marked while the dialog is open: a window cancelled, or a
    // station that dies with it open, leaves the minimum collectable, and of
    // two stations confirming the same collection the second is refused.
    const QString code = room.RoomCode;
    // The flag as it was before the dialog opened. The callback passes it to markMinimumCollected,
    // which refuses if the stored flag has changed since.
    const int from = room.MinConsumeCollected;
    return showPayTypeScreen(owner, room.AccountNo, Money::fromYuan(amount), QStringLiteral("付款方式明细"),
                             [code, from](QSqlDatabase &db, QString *reason) { return markMinimumCollected(db, code, from, reason); });
}

// Without a data module of its own the board uses the global DMod; the base class and m_cdm get
// the same one.
TfrmRoomListCashier::TfrmRoomListCashier(QWidget *owner, TDMod *dm)
    : TfrmRoomList(owner, dm ? dm : DMod), m_cdm(dm ? dm : DMod)
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    auto item = [this](const char *name, const QString &caption, void (TfrmRoomListCashier::*slot)()) {
        QAction *a = PopupMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    O1 = item("O1", QStringLiteral("开台(&O)"), &TfrmRoomListCashier::O1Click);
    N3 = item("N3", QStringLiteral("转并台(&E)"), &TfrmRoomListCashier::N3Click);
    N12 = item("N12", QStringLiteral("续单"), &TfrmRoomListCashier::N12Click);
    N8 = item("N8", QStringLiteral("二次开台"), &TfrmRoomListCashier::N8Click);
    PopupMenu->addSeparator();
    N10 = item("N10", QStringLiteral("预收最低消费"), &TfrmRoomListCashier::N10Click);
    PopupMenu->addSeparator();
    O2 = item("O2", QStringLiteral("点菜(&D)"), &TfrmRoomListCashier::O2Click);
    P1 = item("P1", QStringLiteral("补单(&P)"), &TfrmRoomListCashier::P1Click);
    PopupMenu->addSeparator();
    N4 = item("N4", QStringLiteral("置空房(&C)"), &TfrmRoomListCashier::N4Click);
    M1 = item("M1", QStringLiteral("置维修房台(&M)"), &TfrmRoomListCashier::M1Click);
}

void TfrmRoomListCashier::PopupMenuPopup()
{
    TfrmRoomList::PopupMenuPopup();
    const RoomState s = menuRoomState();
    TDMod *d = m_cdm;
    const RoomRules &rules = d->roomRules();
    // Most items need two things: the rules must offer the operation in this state, and the
    // cashier must hold the right to it.
    O1->setEnabled(rules.offers(RoomOp::Open, s) && d->RightOpenRoom);
    N3->setEnabled(rules.offers(RoomOp::Work, s) && d->RightMoveRoom);
    TRoomInfo info;
    const bool exists = d->GetRoomInfo(m_menuRoom, info) == 1;
    // Builds on the enabled state of N3 set just above, so it also needs that item's room state
    // and right, and the two lines must stay in this order.
    N10->setEnabled(N3->isEnabled() && exists && (info.MinConsumeCollected == 0 || info.MinConsumeCollected == 2)
                    && info.IsInstantPay && info.UseMinConsume);
    // The caption follows the flag. For other values the text of an earlier popup stays, but the
    // item is disabled then.
    if (exists && info.MinConsumeCollected == 0) N10->setText(QStringLiteral("预收最低消费"));
    else if (exists && info.MinConsumeCollected == 2) N10->setText(QStringLiteral("[补]收最低消费"));
    N12->setEnabled(rules.offers(RoomOp::Resume, s));
    N8->setEnabled(rules.offers(RoomOp::SecondOpen, s) && d->RightSecondOpen && d->SysOpt.SysOpt_CanSecondOpenRoom);
    O2->setEnabled(rules.offers(RoomOp::Work, s) && d->RightOrder);
    P1->setEnabled(rules.offers(RoomOp::Work, s) && d->RightPatchBill);
    N4->setEnabled(d->MaySetRoomFree(m_menuRoom, s, true));
    M1->setEnabled(rules.offers(RoomOp::Repair, s));
}

// Recomputes the bill's figures in the database. It runs before the bill window opens on a double
// click, and after ordering in an instant-pay room.
void TfrmRoomListCashier::runAccountTotal(const QString &accountNo, const QString &roomCode)
{
    procs::AccountTotal{.accountNo = accountNo, .roomId = roomCode}.call(m_cdm->ADOConnection);
}

// The room is read again here, so the choice rests on its current state and not on what the tile
// shows. The order of the tests matters: the bill windows are reached only when the room can be
// neither opened nor set free.
void TfrmRoomListCashier::openRoomWork(const QString &roomCode, bool doubleClick)
{
    TRoomInfo info;
    if (m_cdm->GetRoomInfo(roomCode, info) != 1) return;
    // The room's state decides, as the board's menu does: open a free
    // room, set free one that the menu would, else work on its bill.
    const RoomRules &rules = m_cdm->roomRules();
    if (rules.offers(RoomOp::Open, info.RoomState)) {
        m_cdm->OpenRoom(roomCode);
        return;
    }
    if (m_cdm->MaySetRoomFree(roomCode, info.RoomState, true)) {
        if (!dlg::askYesNo(this, QStringLiteral("是否确认将房台 【") + info.RoomName + QStringLiteral("】设置为空台？"),
                           m_cdm->MessageTitle, MsgIcon::Question))
            return;
        // Another station may have changed the room while the question was open, so the guarded
        // call can refuse. The message below is sent in either case.
        if (m_cdm->SetRoomFreeGuarded(roomCode) != 1)
            dlg::showMessage(this, QStringLiteral("房台状态已被其他站点更改，请刷新后再试。"), m_cdm->MessageTitle,
                             MsgIcon::Warning);
        m_cdm->SendSysDDEMsg(MsgRoomStateChanged);
        return;
    }
    if (info.IsInstantPay) {
        showInstantAccountMagrScreen(info.AccountNo, roomCode, info.RoomName);
        return;
    }
    // The Enter key path passes false and opens the window without this recalculation.
    if (doubleClick) runAccountTotal(info.AccountNo, roomCode);
    showAccountMagrScreen(info.AccountNo, roomCode, info.RoomName);
}

void TfrmRoomListCashier::DBGridRoomListDblClickCell(int row, int column)
{
    const int record = RoomModel->recordAt(RoomModel->index(row, column));
    // Record 0 means the cell holds no room.
    if (record == 0) return;
    openRoomWork(RoomModel->tile(record).code, true);
}

void TfrmRoomListCashier::DBGridRoomListKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    QString code;
    {
        // The inner block destroys the input dialog before the next window opens; only the room
        // code outlives it.
        TfrmQInputRoomID input(this);
        if (dlg::showModal(&input) != mrOk) return;
        code = input.RoomCode;
    }
    openRoomWork(code, false);
}

// The old value in the WHERE clause makes this a compare-and-set. If two stations both read 0, the
// first update turns it into 1 and changes one row; the second finds no row with 0 and returns
// false. A caller that needs no text may pass a null reason.
bool markMinimumCollected(const QSqlDatabase &db, const QString &roomCode, int from, QString *reason)
{
    // Without this test a from of 1 would match a room already collected, change 1 to 1 and count
    // as a success.
    if ((from == 0 || from == 2)
        && execSql(db,
                   QStringLiteral("UPDATE T_房台库 SET 已收取最低消费 = 1 WHERE 房台代码 = :c AND 已收取最低消费 = :from"),
                   {{QStringLiteral("c"), roomCode}, {QStringLiteral("from"), from}})
               == 1)
        return true;
    if (reason) *reason = QStringLiteral("当前房台的最低消费已由其他收银站收取，无需重复收取。");
    return false;
}

void TfrmRoomListCashier::O1Click()
{
    const QString code = m_menuRoom;
    // Only a room opened here has its minimum collected here.
    bool opened = false;
    m_cdm->OpenRoom(code, &opened);
    if (!opened) return;
    TRoomInfo info;
    // Read after opening, because the checks below and the payment need the bill number and state
    // that the opening produced.
    if (m_cdm->GetRoomInfo(code, info) != 1) return;
    if (!info.IsInstantPay || !info.UseMinConsume || !m_cdm->roomRules().rule(RoomOp::Open).leaves.contains(info.RoomState)
        || info.MinConsumeCollected != 0)
        return;
    dlg::showMessage(this, QStringLiteral("当前房台是即付款低消房台，按【确定】进行预收低消操作!!!"), m_cdm->MessageTitle,
                     MsgIcon::Warning);
    // A newly opened room is asked for the whole minimum; earlier payments are considered only in
    // N10Click.
    collectMinimum(this, info, info.MinConsume);
}

void TfrmRoomListCashier::N3Click() { m_cdm->MoveRoom(m_menuRoomName, m_menuRoom); }

// The new state comes from the Resume rule, so a change to the room rules applies here without an
// edit. The message follows the change, so that a station reading the room on receipt finds the
// new state.
void TfrmRoomListCashier::N12Click()
{
    m_cdm->SetRoomState(m_menuRoom, m_cdm->roomRules().rule(RoomOp::Resume).result());
    m_cdm->SendSysDDEMsg(MsgRoomStateChanged);
}

void TfrmRoomListCashier::N8Click() { m_cdm->SecondOpenRoom(m_menuRoom); }

// The menu may have been open for a while, so the room is read again and the amount worked out
// from current payments.
void TfrmRoomListCashier::N10Click()
{
    TRoomInfo info;
    if (m_cdm->GetRoomInfo(m_menuRoom, info) != 1) return;
    const MinimumCollection c = minimumToCollect(m_cdm->ADOConnection, info);
    if (!c.outcome.done()) {
        dlg::showMessage(this, c.outcome.reason, m_cdm->MessageTitle, MsgIcon::Warning);
        return;
    }
    // Nothing is left to pay, so the flag is set without a payment dialog. The cashier is told
    // only if this station's update was the one that took effect.
    if (c.step == MinimumCollection::AlreadyCovered) {
        if (markMinimumCollected(m_cdm->ADOConnection, info.RoomCode, info.MinConsumeCollected))
            dlg::showMessage(this,
                             info.MinConsumeCollected == 2
                                 ? QStringLiteral("当前房台以付款金额已超过最低消费，无需再补收最低消费。")
                                 : QStringLiteral("当前房台已付款（不入低消）消费项已超过最低消费，无需再补收最低消费。"),
                             m_cdm->MessageTitle, MsgIcon::None);
        return;
    }
    // Explains why less than the full minimum is asked. It is shown only for a first collection
    // with something already paid; a top-up goes straight to the dialog.
    if (info.MinConsumeCollected == 0 && c.paid > 0)
        dlg::showMessage(this,
                         QStringLiteral("当前房台有已付款（不入低消）消费项[%1元]，需补收低消[%2元]。").arg(c.paid).arg(c.amount),
                         m_cdm->MessageTitle, MsgIcon::Warning);
    collectMinimum(this, info, c.amount);
}

void TfrmRoomListCashier::O2Click()
{
    TRoomInfo info;
    if (m_cdm->GetRoomInfo(m_menuRoom, info) != 1) return;
    // An order is booked on a bill, so a room without a bill number is turned away before the
    // order window opens.
    if (info.AccountNo.isEmpty()) {
        dlg::showMessage(this, QStringLiteral("房台初始化存在错误，没有帐单号，不能使用点单！\n\n请与系统管理员联系。"),
                         m_cdm->MessageTitle, MsgIcon::Error);
        return;
    }
    m_cdm->OrderDish(info.AccountNo, info.RoomCode, info.IsInstantPay, info.RoomName);
    // Runs after ordering so that the totals include the new lines. For other rooms the
    // recalculation is left to the double click that opens the bill.
    if (info.IsInstantPay) runAccountTotal(info.AccountNo, info.RoomCode);
}

void TfrmRoomListCashier::P1Click()
{
    // Called for what it leaves in the data module: the next line takes the bill number and room
    // name from there, so the two lines must not be swapped.
    m_cdm->GetRoomState(m_menuRoom);
    m_cdm->PatchBill(m_cdm->CurAccountNo, m_cdm->CurRoomName, m_menuRoom);
}

void TfrmRoomListCashier::N4Click()
{
    m_cdm->SetRoomFree(m_menuRoom);
    m_cdm->SendSysDDEMsg(MsgRoomStateChanged);
}

void TfrmRoomListCashier::M1Click()
{
    m_cdm->SetRoomRepair(m_menuRoom);
    m_cdm->SendSysDDEMsg(MsgRoomStateChanged);
}

} // namespace ktv::cashier
