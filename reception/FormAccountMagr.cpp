/*
 * Shows a room's current bill in read-only boxes and runs the host desk's operations on that room.
 * BtnRefreshClick is the centre: it reads the room again, takes the state and bill number from it,
 * reopens the bill and line datasets and sets the buttons through billViewButtons. The operations
 * go through the data module, and those that change what is shown refresh when it returns 1. The
 * boxes and the grid are bound to datasets shared through the data module, so other code that
 * reopens these changes what this window shows.
 */
#include "reception/FormAccountMagr.h"
#include "database/procs/BookerProcs.h"
#include "platform/Application.h"
#include "reception/DataModule.h"
#include "reception/FormMemberInfo.h"
#include "reception/Screens.h"
#include "shared/BillView.h"
#include "shared/DragHandle.h"
#include "shared/FormSelectMan.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ktv::reception {

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(70, 34);
    // Without focus on click, pressing a tool button leaves the keyboard where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

// Depends on its arguments alone, so the rules can be checked without a window. Example: in state
// 8, an instant-pay table offers the second opening even when RightSecondOpen is false, while
// freeing the room still needs RightSetRoomFree.
BillViewButtons billViewButtons(int state, bool instantPay, const TDMod &dm)
{
    BillViewButtons b;
    switch (state) {
    // Of the states listed here, 0 is the one that offers repair; guiding is offered in 0 and 1,
    // and without asking for a right.
    case 0: b.guide = true; b.open = dm.RightOpenRoom; b.setRepair = true; break;
    case 1: b.guide = true; b.open = dm.RightOpenRoom; break;
    case 2: b.open = dm.RightOpenRoom; break;
    case 3: case 4: case 5: b.move = dm.RightMoveRoom; b.changeBooker = dm.RightChangeBooker; break;
    // Known states in which every operation is off. This differs from the default below, where
    // setButtons leaves most buttons as they were.
    case 6: case 7: break;
    case 8: b.secondOpen = instantPay || dm.RightSecondOpen; b.setFree = dm.RightSetRoomFree; break;
    case 9: b.setFree = dm.RightSetRoomFree; break;
    default: b.known = false; break;
    }
    return b;
}

// Only stores its arguments and sets title and font. It must not call build(), which uses the
// virtual lineArea() and refreshPayments(): while a base constructor runs, these resolve to the
// base versions. A derived window therefore calls build() from its own constructor. DMod must be
// set before, since m_dm is copied from it here.
TfrmAccountMagr::TfrmAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode,
                                 const QString &roomName, bool instantPay)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), AccountNo(accountNo), RoomCode(roomCode),
      RoomName(roomName), m_dm(DMod), m_instantPay(instantPay)
{
    setWindowTitle(S("帐单管理"));
    setFont(uiFont(10));
}

// The plain window is complete once the delegated constructor returns, so it may build itself
// here; lineArea() then gives the grid and refreshPayments() does nothing.
TfrmAccountMagr::TfrmAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode,
                                 const QString &roomName)
    : TfrmAccountMagr(owner, accountNo, roomCode, roomName, false)
{
    setObjectName(S("TfrmAccountMagr"));
    build();
}

// Valid only after build() has created the grid; before that the pointer is unset.
QWidget *TfrmAccountMagr::lineArea() { return DBGridOrderedMenu; }

// The order counts: the grid must exist before lineArea() is asked for it, the widgets before
// their signals are connected, and the refresh comes last because it writes to the room boxes and
// the buttons.
void TfrmAccountMagr::build()
{
    // ---- title strip and toolbar
    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(S("PanelTitle"));
    titleBar->setFixedHeight(30);
    titleBar->setStyleSheet(S("#PanelTitle { background: #1f4e8c; } QLabel { color: white; }"));
    auto *title = new QLabel(S("帐单管理"), titleBar);
    title->setFont(uiFont(12, true));
    LabelVersion = new QLabel(S("Travok酒吧娱乐管理系统"), titleBar);
    LabelVersion->setObjectName(S("LabelVersion"));
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(8, 2, 8, 2);
    titleRow->addWidget(title);
    titleRow->addStretch();
    titleRow->addWidget(LabelVersion);
    // The window is frameless, so this strip takes the place of the system's title bar for moving
    // it.
    dragBy(titleBar, this);

    BtnRefresh = toolButton(this, "BtnRefresh", S("刷新"));
    ToolBtnGuideRoom = toolButton(this, "ToolBtnGuideRoom", S("带位登记"));
    // A checkable button flips its own check on a click, before the slot runs;
    // ToolBtnGuideRoomClick then brings the check in line with the room's state.
    ToolBtnGuideRoom->setCheckable(true);
    ToolButton5 = toolButton(this, "ToolButton5", S("开台"));
    ToolButton8 = toolButton(this, "ToolButton8", S("二次开台"));
    ToolButton1 = toolButton(this, "ToolButton1", S("转台/并台"));
    ToolButton2 = toolButton(this, "ToolButton2", S("房态管理"));
    PopupMenuState = new QMenu(this);
    PopupMenuState->setObjectName(S("PopupMenuState"));
    C1 = PopupMenuState->addAction(S("设置空房(&C)"));
    C1->setObjectName(S("C1"));
    W1 = PopupMenuState->addAction(S("设置维修房(&W)"));
    W1->setObjectName(S("W1"));
    ToolButton2->setMenu(PopupMenuState);
    // A click opens the menu at once. The button has no action of its own, so it has no clicked
    // connection below.
    ToolButton2->setPopupMode(QToolButton::InstantPopup);
    ToolButton4 = toolButton(this, "ToolButton4", S("关闭"));
    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton *b : {BtnRefresh, ToolBtnGuideRoom, ToolButton5, ToolButton8, ToolButton1, ToolButton2, ToolButton4})
        toolbar->addWidget(b);
    toolbar->addStretch();

    // ---- lines
    Dataset *bill = m_dm->ADOQueryAccountUnit;
    DBGridOrderedMenu = new DBGrid(m_dm->ADOQueryConsume,
                                   {{S("明细号"), S("单号"), 90}, {S("菜品名称"), S("菜品名称"), 140}, {S("单价"), S("单价"), 60},
                                    {S("数量"), S("数量"), 50}, {S("单位"), S("单位"), 45}, {S("金额"), S("金额"), 70},
                                    {S("出品状态"), S("出品状态"), 70}, {S("提赠人姓名"), S("提赠人"), 60},
                                    {S("点菜人姓名"), S("点菜人"), 60}},
                                   this);
    DBGridOrderedMenu->setObjectName(S("DBGridOrderedMenu"));
    DBGridOrderedMenu->gridModel()->setMoneyFields({S("单价"), S("金额")});
    // Click focus lets the host mark and copy a figure with the mouse, while moving on with Tab or
    // Return passes the box by.
    auto readOnly = [&](Dataset *ds, const char *field, QWidget *parent, DBEdit::Kind kind = DBEdit::Text) {
        auto *e = new DBEdit(ds, S(field), parent, kind);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        return e;
    };
    DBTextCount = readOnly(bill, "菜类消费数量", this, DBEdit::Integer);
    DBTextAmount = readOnly(bill, "菜类消费金额", this, DBEdit::Money);
    DBTextGift = readOnly(bill, "赠送金额", this, DBEdit::Money);
    auto *sums = new QHBoxLayout;
    for (auto [caption, box] : {std::pair{"数量：", DBTextCount}, std::pair{"金额：", DBTextAmount},
                                std::pair{"赠送金额：", DBTextGift}}) {
        sums->addWidget(new QLabel(S(caption), this));
        box->setMaximumWidth(110);
        sums->addWidget(box);
    }
    sums->addStretch();

    // ---- the bill panel, read only
    PanelAccountUnit = new QFrame(this);
    PanelAccountUnit->setObjectName(S("PanelAccountUnit"));
    PanelAccountUnit->setFrameShape(QFrame::StyledPanel);
    PanelAccountUnit->setFixedWidth(310);
    QWidget *p = PanelAccountUnit;
    auto *form = new QGridLayout(p);
    form->setVerticalSpacing(3);
    int row = 0;
    // Adds one row to the panel and returns its first box. Without a second field the box spans
    // columns 1 to 3; with one, column 1 holds the first box, column 2 the text between and column
    // 3 the second box. "小时单价" thus gives the hourly price, "合" and the amount. The row counter is
    // captured by reference, so the order of the calls is the order on screen.
    auto line = [&](const char *caption, const char *field, DBEdit::Kind kind = DBEdit::Text, const char *mid = nullptr,
                    const char *second = nullptr, DBEdit::Kind secondKind = DBEdit::Money) {
        form->addWidget(new QLabel(S(caption), p), row, 0);
        DBEdit *a = readOnly(bill, field, p, kind);
        if (second) {
            form->addWidget(a, row, 1);
            form->addWidget(new QLabel(S(mid), p), row, 2);
            form->addWidget(readOnly(bill, second, p, secondKind), row, 3);
        } else {
            form->addWidget(a, row, 1, 1, 3);
        }
        ++row;
        return a;
    };
    line("订 位 人：", "订位人姓名");
    line("订位代码：", "订位人代码");
    line("本台人数：", "消费人数", DBEdit::Integer);
    line("会员卡号：", "会员卡编号");
    line("客户姓名：", "客户姓名");
    line("房 台 费：", "房台费", DBEdit::Money);
    line("小时单价：", "小时费单价", DBEdit::Money, "合", "小时费金额");
    line("节 目 费：", "节目费单价", DBEdit::Money, "合", "节目费金额");
    line("服务费率：", "服务费率", DBEdit::Money, "% 合", "服务费金额");
    line("最低消费：", "最低消费单价", DBEdit::Money, "合", "最低消费金额");
    line("结算方式：", "付款方式");
    line("币    种：", "币种", DBEdit::Text, "汇率", "汇率");
    line("折 扣 人：", "打折人姓名", DBEdit::Text, "折扣率", "折扣率");
    DBEdit *total = line("合计:", "合计金额", DBEdit::Money);
    DBEdit *due = line("应收:", "应收金额", DBEdit::Money);
    for (DBEdit *e : {total, due}) e->setFont(uiFont(12, true));

    SpeedButton1 = new QPushButton(S("修改定位人"), this);
    SpeedButton1->setObjectName(S("SpeedButton1"));
    SpeedButton2 = new QPushButton(S("查看会员资料"), this);
    SpeedButton2->setObjectName(S("SpeedButton2"));
    for (QPushButton *b : {SpeedButton1, SpeedButton2}) b->setMinimumHeight(32);

    // ---- bottom bar
    EditRoomName = new QLineEdit(this);
    EditRoomName->setObjectName(S("EditRoomName"));
    EditRoomState = new QLineEdit(this);
    EditRoomState->setObjectName(S("EditRoomState"));
    for (QLineEdit *e : {EditRoomName, EditRoomState}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        e->setMaximumWidth(120);
    }
    DBTextAccountNo = readOnly(bill, "帐单号", this);
    DBTextOpenTime = readOnly(bill, "开台时间", this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(S("当前房台："), this));
    bottom->addWidget(EditRoomName);
    bottom->addWidget(new QLabel(S("房台状态："), this));
    bottom->addWidget(EditRoomState);
    bottom->addWidget(new QLabel(S("帐单号："), this));
    bottom->addWidget(DBTextAccountNo);
    bottom->addWidget(new QLabel(S("开台时间："), this));
    bottom->addWidget(DBTextOpenTime);
    bottom->addStretch();

    auto *left = new QVBoxLayout;
    // Asked through the virtual method, so a derived window can put its own widget in place of the
    // bare grid.
    left->addWidget(lineArea(), 1);
    left->addLayout(sums);
    auto *right = new QVBoxLayout;
    right->addWidget(PanelAccountUnit);
    right->addWidget(SpeedButton1);
    right->addWidget(SpeedButton2);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(titleBar);
    layout->addLayout(toolbar);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);

    connect(BtnRefresh, &QToolButton::clicked, this, &TfrmAccountMagr::BtnRefreshClick);
    connect(ToolBtnGuideRoom, &QToolButton::clicked, this, &TfrmAccountMagr::ToolBtnGuideRoomClick);
    connect(ToolButton5, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton5Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton8Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton1Click);
    connect(C1, &QAction::triggered, this, &TfrmAccountMagr::C1Click);
    connect(W1, &QAction::triggered, this, &TfrmAccountMagr::W1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TfrmAccountMagr::Action_CloseExecute);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmAccountMagr::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmAccountMagr::SpeedButton2Click);

    resize(1000, 620);
    // The first refresh fills the window; until then the room boxes are empty and the buttons all
    // enabled.
    BtnRefreshClick();
}

// ---- refresh

void TfrmAccountMagr::BtnRefreshClick()
{
    // The room is the fixed point of the window and the bill follows it: the number given to the
    // constructor is replaced by the one the room holds now, as after an opening.
    TRoomInfo info;
    // Without a room record the former state, bill and buttons stay as they are.
    if (m_dm->GetRoomInfo(RoomCode, info) != 1) return;
    CurState = info.RoomState;
    AccountNo = info.AccountNo;
    openBillAndLines(*m_dm, m_dm->ADOQueryAccountUnit, m_dm->ADOQueryConsume, AccountNo);
    // Runs after the bill and its lines are open and AccountNo is current, so an override can rely
    // on all three.
    refreshPayments();
    showState();
    EditRoomName->setText(RoomName);
    if (CurState == RoomState::LedIn) ToolBtnGuideRoom->setChecked(true);
    else if (CurState == RoomState::Occupied) ToolBtnGuideRoom->setChecked(false);
    setButtons();
}

void TfrmAccountMagr::showState() { showRoomStateBox(EditRoomState, *m_dm, CurState); }

// Applies billViewButtons to the widgets. The booker change is switched off first, so that it is
// off for an unknown state too: with state 10 the early return leaves the other buttons as the
// last known state set them.
void TfrmAccountMagr::setButtons()
{
    SpeedButton1->setEnabled(false);
    const BillViewButtons b = billViewButtons(code(CurState), m_instantPay, *m_dm);
    if (!b.known) return;
    ToolBtnGuideRoom->setEnabled(b.guide);
    ToolButton5->setEnabled(b.open);
    ToolButton8->setEnabled(b.secondOpen);
    ToolButton1->setEnabled(b.move);
    C1->setEnabled(b.setFree);
    W1->setEnabled(b.setRepair);
    SpeedButton1->setEnabled(b.changeBooker);
}

// ---- room operations

void TfrmAccountMagr::ToolBtnGuideRoomClick()
{
    // The data module decides from the room whether this guides in or cancels; the button's check
    // plays no part in it.
    const RoomState s = m_dm->SetRoomLedIn(RoomCode);
    if (s != CurState) {
        CurState = m_dm->CurRoomState;
        showState();
    }
    // The click has already flipped the check. If guiding in a free room is refused, the button
    // now stands checked while the state is still Free, and this takes the check off again. In
    // other states the flipped check stays.
    if (CurState == RoomState::Free) ToolBtnGuideRoom->setChecked(false);
    else if (CurState == RoomState::LedIn) ToolBtnGuideRoom->setChecked(true);
}

void TfrmAccountMagr::ToolButton5Click()
{
    // Calls OpenRoom directly, without the desk checks of OpenRoomAtDesk. The slot is virtual, so
    // a derived window can apply its own rule first.
    if (m_dm->OpenRoom(RoomCode) == 1) BtnRefreshClick();
}

void TfrmAccountMagr::ToolButton8Click()
{
    if (m_dm->SecondOpenRoom(RoomCode) == 1) BtnRefreshClick();
}

void TfrmAccountMagr::ToolButton1Click()
{
    // RoomCode stays the same, so the refresh reads this window's room again and does not follow a
    // party to another one.
    if (m_dm->MoveRoom(RoomName, RoomCode) == 1) BtnRefreshClick();
}

// The window shows the old state until "刷新".
void TfrmAccountMagr::C1Click() { m_dm->SetRoomFree(RoomCode); }

void TfrmAccountMagr::W1Click()
{
    if (m_dm->SetRoomRepair(RoomCode) == 1) BtnRefreshClick();
}

// ---- booker and member

void TfrmAccountMagr::SpeedButton1Click()
{
    const QString title = m_dm->MessageTitle;
    // Asked again here, although setButtons already disables the button without this right, so the
    // slot holds the rule however it is reached.
    if (!m_dm->RightChangeBooker) {
        dlg::showMessage(this, S("对不起，您没有修改定位人的的操作权限。"), title, MsgIcon::Error);
        return;
    }
    TRoomInfo info;
    // The button was enabled by the state of the last refresh; another desk may have changed the
    // room since, so the state is read anew before the check.
    if (m_dm->GetRoomInfo(RoomCode, info) != 1) return;
    CurState = info.RoomState;
    // Narrower than billViewButtons, which offers the change in three states (3, 4 and 5): an
    // enabled button can still end in this refusal.
    if (CurState != RoomState::Occupied && CurState != RoomState::Member) {
        dlg::showMessage(this, S("该房台不在入客状态，不能修改预订人。"), title, MsgIcon::Error);
        return;
    }
    if (!dlg::askYesNo(this, S("是否确定要修改订位人？\n\n注意：此操作会写入系统操作日志。"), title, MsgIcon::Warning)) return;
    {
        TfrmSelectMan pick(this, m_dm->GetBookingManList(true));
        if (dlg::showModal(&pick) == mrOk) {
            // AccountNo is the number from the last refresh, that is, the bill the host has on
            // screen. The host's name and ID go along with the change.
            const Outcome changed = procs::changeBooker(
                m_dm->ADOConnection, {.roomCode = RoomCode, .accountNo = AccountNo,
                                      .bookerName = pick.SelectedName.trimmed(), .bookerCode = pick.SelectedCode.trimmed(),
                                      .userName = m_dm->UserName, .userId = m_dm->UserID});
            if (!changed.done()) dlg::showMessage(this, changed.reason, title, MsgIcon::Error);
        }
    }
    // Reached after a cancelled choice and a failed change as well, so the window shows what the
    // database holds now. Only the refusals and a "no" above leave without it.
    BtnRefreshClick();
}

void TfrmAccountMagr::SpeedButton2Click()
{
    Dataset *bill = m_dm->ADOQueryAccountUnit;
    // Field access needs an open bill with a row; a room without one gives an empty card number.
    const QString card = bill->isActive() && !bill->isEmpty() ? bill->field(S("会员卡编号")).asTrimmed() : QString();
    const QVariantMap key{{S("c"), card}};
    // The card's password digest stays in the database.
    m_dm->RunQuery(m_dm->ADOQueryMemberCard,
                   S("SELECT 会员卡编号, 类别代码, 类别名称, 面值金额, 实收金额, 发卡日期, 截止日期, 累计消费金额, 余额, "
                     "启用免房台费, 启用免节目费, 启用免服务费, 启用免最低消费, 启用允许打折, 最大透支金额, 折扣率, 状态代码, "
                     "状态描述 FROM T_会员卡信息 WHERE 会员卡编号 = :c"),
                   key, true);
    m_dm->RunQuery(m_dm->ADOQueryMemberInfo, S("SELECT * FROM T_会员档案 WHERE 会员卡编号 = :c"), key, true);
    // Both queries have run by now even for an empty card number, so the test covers three cases
    // with one message: no card on the bill, no card record, no member record.
    if (card.isEmpty() || m_dm->ADOQueryMemberCard->isEmpty() || m_dm->ADOQueryMemberInfo->isEmpty()) {
        dlg::showMessage(this, S("没有找到符合条件的会员！"), m_dm->MessageTitle, MsgIcon::Information);
        return;
    }
    TfrmMemberInfo view(this, card);
    dlg::showModal(&view);
}

void TfrmAccountMagr::Action_CloseExecute()
{
    Dataset *bill = m_dm->ADOQueryAccountUnit;
    // reject() leads here too, so dismissing the dialog that way asks the same question. The
    // dataset outlives the window, so pending edits are either posted or cancelled and not left
    // for its next user.
    if (bill->isModified()) {
        if (dlg::askYesNo(this, S("此帐单某些设置已经发生改变，是否保存？"), S("Harnix 娱乐管理系统"))) bill->post();
        else bill->cancel();
    }
    // Must be done() and not reject(), which would call this method again without end.
    done(mrOk);
}

void TfrmAccountMagr::keyPressEvent(QKeyEvent *e)
{
    // Return moves to the next control. QDialog would instead click a default button, and push
    // buttons in a dialog, such as SpeedButton1, are auto-default.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    KDialog::keyPressEvent(e);
}

int showAccountMagrScreen(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName)
{
    // Closing ends with mrOk whether or not an operation was run, so the result does not tell the
    // caller that the room changed.
    TfrmAccountMagr window(owner, accountNo, roomCode, roomName);
    return dlg::showModal(&window);
}

} // namespace ktv::reception
