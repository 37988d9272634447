/*
 * Builds the host desk's context menu on the shared room board and carries out its commands.
 * PopupMenuPopup sets captions and enabled states from menuRoomState(), the room rules and the
 * operator's rights. A click handler then starts from the room code: some read the room anew with
 * GetRoomInfo before acting, others hand the code straight to the data module. S1Click, N7Click
 * and N10Click send MsgRoomStateChanged themselves; the other handlers send nothing from here.
 */
#include "reception/FormChildRoomListReception.h"
#include "platform/Dialogs.h"
#include "reception/DataModule.h"
#include "reception/Screens.h"
#include "shared/FormInput.h"
#include "shared/FormQInputRoomID.h"

namespace ktv::reception {
using namespace ktv::shared;

TfrmRoomListReception::TfrmRoomListReception(QWidget *owner, TDMod *dm)
    : TfrmRoomList(owner, dm ? dm : DMod), m_rdm(dm ? dm : DMod)
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Returns the action so it can be kept in a member: PopupMenuPopup later changes it through
    // that pointer.
    auto item = [this](const char *name, const QString &caption, void (TfrmRoomListReception::*slot)()) {
        QAction *a = PopupMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    S1 = item("S1", QStringLiteral("预订登记(&D)"), &TfrmRoomListReception::S1Click);
    N7 = item("N7", QStringLiteral("预订转移"), &TfrmRoomListReception::N7Click);
    PopupMenu->addSeparator();
    N1 = item("N1", QStringLiteral("带位(&R)"), &TfrmRoomListReception::N1Click);
    PopupMenu->addSeparator();
    O1 = item("O1", QStringLiteral("开台(&O)"), &TfrmRoomListReception::O1Click);
    N3 = item("N3", QStringLiteral("转并台(&E)"), &TfrmRoomListReception::N3Click);
    N10 = item("N10", QStringLiteral("二次开台"), &TfrmRoomListReception::N10Click);
    PopupMenu->addSeparator();
    N4 = item("N4", QStringLiteral("置空台(&C)"), &TfrmRoomListReception::N4Click);
    M1 = item("M1", QStringLiteral("置维修台(&M)"), &TfrmRoomListReception::M1Click);
    PopupMenu->addSeparator();
    S2 = item("S2", QStringLiteral("查看预订信息(&V)"), &TfrmRoomListReception::S2Click);
    PopupMenu->addSeparator();
}

void TfrmRoomListReception::PopupMenuPopup()
{
    TfrmRoomList::PopupMenuPopup();
    const RoomState s = menuRoomState();
    TDMod *d = m_rdm;
    const RoomRules &rules = d->roomRules();
    // One entry serves two opposite commands. The caption turns to cancelling where the rules
    // offer CancelReserve, and S1Click tests CancelReserve first too, so both agree as long as the
    // state has not changed in between.
    S1->setText(rules.offers(RoomOp::CancelReserve, s) ? QStringLiteral("取消预订(&D)") : QStringLiteral("预订登记(&D)"));
    S1->setEnabled((rules.offers(RoomOp::Reserve, s) || rules.offers(RoomOp::CancelReserve, s)) && d->RightReserve);
    N7->setEnabled(rules.offers(RoomOp::MoveReserve, s) && d->RightReserve);
    N1->setText(rules.offers(RoomOp::CancelGuide, s) ? QStringLiteral("取消带位(&R)") : QStringLiteral("带位(&R)"));
    N1->setEnabled(rules.offers(RoomOp::GuideIn, s) || rules.offers(RoomOp::CancelGuide, s));
    O1->setEnabled(rules.offers(RoomOp::Open, s) && d->RightOpenRoom);
    N3->setEnabled(rules.offers(RoomOp::Move, s) && d->RightMoveRoom);
    N10->setEnabled(rules.offers(RoomOp::SecondOpen, s) && d->RightSecondOpen);
    // MaySetRoomFree gets the room's code besides its state, where the neighbouring entries ask
    // offers() with the state alone.
    N4->setEnabled(d->MaySetRoomFree(menuRoomCode(), s, true) && d->RightSetRoomFree);
    M1->setEnabled(rules.offers(RoomOp::Repair, s));
    S2->setEnabled(rules.offers(RoomOp::ViewReserve, s));
}

void TfrmRoomListReception::S1Click()
{
    TRoomInfo room;
    // The room is read again, since its state may have changed after the menu opened; a result
    // other than 1 ends the command before a dialog or broadcast.
    if (m_rdm->GetRoomInfo(menuRoomCode(), room) != 1) return;
    if (!m_rdm->RightReserve) {
        dlg::showMessage(this, QStringLiteral("对不起，您没有添加预订事务登记或取消预订的操作权限"), m_rdm->MessageTitle,
                         MsgIcon::Error);
        return;
    }
    const RoomRules &rules = m_rdm->roomRules();
    if (rules.accepts(RoomOp::CancelReserve, room.RoomState))
        showCancelScheduleScreen(this, room.ReserveNo);
    else if (!rules.accepts(RoomOp::Reserve, room.RoomState))
        dlg::showMessage(this, QStringLiteral("当前房台所处状态，无法进行预订操作。"), m_rdm->MessageTitle, MsgIcon::Warning);
    else
        showScheduleEditScreen(room.RoomCode, room.RoomName);
    // Sent whichever branch ran, even when the dialog was closed without a change: its result is
    // not looked at here.
    m_rdm->SendSysDDEMsg(MsgRoomStateChanged);
}

void TfrmRoomListReception::N7Click()
{
    TRoomInfo room;
    if (m_rdm->GetRoomInfo(menuRoomCode(), room) != 1) return;
    const RoomRules &rules = m_rdm->roomRules();
    if (!rules.accepts(RoomOp::MoveReserve, room.RoomState)) {
        dlg::showMessage(this, QStringLiteral("当前房台非预订状态,不能执行【预订转移】操作。"), m_rdm->MessageTitle,
                         MsgIcon::Warning);
        return;
    }
    // Source and target follow different rules: the source had to pass MoveReserve, the targets
    // are the states TakeReserve accepts. The condition is joined directly behind 启用状态 = 1, so it
    // must bring its own AND; its values travel in params.
    QVariantMap params;
    const QString targets = rules.rule(RoomOp::TakeReserve).accepts.sqlCondition(QStringLiteral("房台状态代码"),
                                                                                  QStringLiteral("s"), &params);
    m_rdm->RunQuery(m_rdm->ADOQuery,
                    QStringLiteral("SELECT 房台名称, 房台代码 FROM T_房台库 WHERE 启用状态 = 1") + targets
                        + QStringLiteral(" ORDER BY 房台代码"),
                    params, true);
    // The rooms are copied out as text before the dialog opens, so the choice does not depend on
    // the shared ADOQuery staying as it is.
    QStringList entries;
    Dataset *q = m_rdm->ADOQuery;
    for (q->first(); !q->eof(); q->next())
        entries << q->field(QStringLiteral("房台代码")).asTrimmed() + QStringLiteral(" | ")
                       + q->field(QStringLiteral("房台名称")).asTrimmed();
    if (entries.isEmpty()) {
        dlg::showMessage(this, QStringLiteral("没有空房台供预订转移,不能执行【预订转移】操作。"), m_rdm->MessageTitle,
                         MsgIcon::Warning);
        return;
    }
    {
        TfrmInput box(this);
        box.setWindowTitle(QStringLiteral("预订转移"));
        box.Label->setText(QStringLiteral("请选择原房台【") + room.RoomName + QStringLiteral("】预订转移的目标房台:"));
        box.setTextMode();
        // The box takes no free text and starts on the first entry, so OK without a choice means
        // the lowest room code. The first six characters are passed on as the target's code:
        // "000012 | A" gives "000012".
        box.Edit->setEditable(false);
        box.Edit->clear();
        box.Edit->addItems(entries);
        box.Edit->setCurrentIndex(0);
        box.BtnClear->setEnabled(false);
        if (dlg::showModal(&box) == mrOk)
            m_rdm->MoveReservation(room.ReserveNo, box.text().left(6), room.RoomCode);
    }
    m_rdm->SendSysDDEMsg(MsgRoomStateChanged);
}

// Guiding in and cancelling it share this call; the choice between them is not made here.
void TfrmRoomListReception::N1Click() { m_rdm->SetRoomLedIn(menuRoomCode()); }

void TfrmRoomListReception::O1Click()
{
    TRoomInfo room;
    if (m_rdm->GetRoomInfo(menuRoomCode(), room) != 1) return;
    m_rdm->OpenRoomAtDesk(room);
}

void TfrmRoomListReception::N3Click() { m_rdm->MoveRoom(menuRoomName(), menuRoomCode()); }

void TfrmRoomListReception::N10Click()
{
    m_rdm->SecondOpenRoom(menuRoomCode());
    m_rdm->SendSysDDEMsg(MsgRoomStateChanged);
}

void TfrmRoomListReception::N4Click() { m_rdm->SetRoomFree(menuRoomCode()); }

void TfrmRoomListReception::M1Click() { m_rdm->SetRoomRepair(menuRoomCode()); }

void TfrmRoomListReception::S2Click()
{
    TRoomInfo room;
    if (m_rdm->GetRoomInfo(menuRoomCode(), room) != 1) return;
    if (!m_rdm->roomRules().accepts(RoomOp::ViewReserve, room.RoomState)) {
        dlg::showMessage(this, QStringLiteral("当前房台不在预订状态，不能查看预订信息!!!。"), m_rdm->MessageTitle,
                         MsgIcon::Information);
        return;
    }
    // showScheduleViewScreen takes no argument, so the reservation is put in ADOQuerySchedule
    // before the call.
    m_rdm->RunQuery(m_rdm->ADOQuerySchedule, QStringLiteral("SELECT * FROM T_预订事务 WHERE 预订服务号 = :n"),
                    {{QStringLiteral("n"), room.ReserveNo}}, true);
    showScheduleViewScreen();
}

// Turns the cell into a record number, where 0 ends the command, then reads the room anew so that
// account number and pay mode are current. IsInstantPay picks the bill window.
void TfrmRoomListReception::DBGridRoomListDblClickCell(int row, int column)
{
    const int record = RoomModel->recordAt(RoomModel->index(row, column));
    if (record == 0) return;
    TRoomInfo room;
    if (m_rdm->GetRoomInfo(RoomModel->tile(record).code, room) != 1) return;
    if (room.IsInstantPay) showInstandAccountMagrScreen(nullptr, room.AccountNo, room.RoomCode, room.RoomName);
    else showAccountMagrScreen(nullptr, room.AccountNo, room.RoomCode, room.RoomName);
}

// Enter does not open the selected tile: it asks for a room, and the input dialog hands back the
// account and pay mode, so GetRoomInfo is not called here. Key_Return is the main key, Key_Enter
// the keypad's.
void TfrmRoomListReception::DBGridRoomListKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    TfrmQInputRoomID input(this);
    if (dlg::showModal(&input) != mrOk) return;
    if (input.IsInstantPay) showInstandAccountMagrScreen(this, input.AccountNo, input.RoomCode, input.RoomName);
    else showAccountMagrScreen(this, input.AccountNo, input.RoomCode, input.RoomName);
}

} // namespace ktv::reception
