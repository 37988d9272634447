/*
 * Runs the shared part of a cashier's bill window: it builds the widgets, enables the toolbar by
 * room state and user rights, and carries out the room, bill and line operations. A derived window
 * calls buildShared() first, then keeps CurState current and supplies FormCreate() and
 * BtnRefreshClick(), which the handlers here call to reload. Line operations act on the current
 * record of the data module's ADOQueryConsume, which the grid selection moves. Changes go through
 * stored procedures whose Outcome is tested; a refusal is shown by showRefusal(). Where the
 * windows differ, virtual methods decide inside the handlers.
 */
#include "cashier/BillWindow.h"
#include "cashier/Screens.h"
#include "database/procs/BillProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/Payments.h"
#include "database/SysOptions.h"
#include "platform/Application.h"
#include "platform/DataControls.h"
#include "platform/Db.h"
#include "shared/DragHandle.h"
#include "shared/FormCancelOrderMenuQuery.h"
#include "shared/FormInput.h"
#include "shared/FormOrderDish.h"
#include "shared/FormQInputRoomID.h"
#include <QHeaderView>
#include <QKeyEvent>

namespace ktv::cashier {

namespace {
const QString kTitle = QStringLiteral("Travok娱乐管理");

// The states in which the bill may be printed.
constexpr RoomStates kBillStates{RoomState::Occupied, RoomState::Member, RoomState::BillPrinting};

QString S(const char *s) { return QString::fromUtf8(s); }
} // namespace

QToolButton *billToolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(62, 34);
    // A click on the toolbar leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit *billEdit(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly) e->setStyleSheet(QStringLiteral("background: #eef2f7;"));
    return e;
}

QPushButton *billButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Creates no widgets. The public widget pointers have no initial value, so buildShared() has to
// run before setToolbar() or one of the click handlers uses them.
TBillWindow::TBillWindow(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName,
                         bool instantPay)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), AccountNo(accountNo), RoomCode(roomCode), RoomName(roomName),
      m_dm(DMod), m_instantPay(instantPay)
{
    setWindowTitle(QStringLiteral("帐单管理"));
    setFont(uiFont(10));
}

// The layouts made here have no parent yet; the derived window has to place them in its own
// layout. ToolButton4, BtnChangeAccountUnit, BtnModifMenu_Modif, SpeedButton2 and BtnBalance are
// created but get no connection here, because what they do belongs to the window.
void TBillWindow::buildShared(const QList<std::pair<const char *, const char *>> &columns)
{
    LabelVersion = new QLabel(this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    m_titleBar = titleStrip(this, QStringLiteral("帐单管理"), LabelVersion);

    BtnRefresh = billToolButton(this, "BtnRefresh", QStringLiteral(" 刷新 "));
    BtnOpenRoom = billToolButton(this, "BtnOpenRoom", QStringLiteral("开台F2"));
    BtnSecondOpenRoom = billToolButton(this, "BtnSecondOpenRoom", QStringLiteral("二次开台"));
    ToolButton1 = billToolButton(this, "ToolButton1", QStringLiteral("转并台F3"));
    ToolButton3 = billToolButton(this, "ToolButton3", QStringLiteral("点菜F4"));
    ToolButton13 = billToolButton(this, "ToolButton13", QStringLiteral("取酒F5"));
    ToolButton6 = billToolButton(this, "ToolButton6", QStringLiteral("补单F6"));
    ToolButton7 = billToolButton(this, "ToolButton7", QStringLiteral("继续消费F8"));
    BtnChangeAccountUnit = billToolButton(this, "BtnChangeAccountUnit", QStringLiteral("改单F9"));
    BtnChangeAccountUnit->setCheckable(true);
    ToolButton10 = billToolButton(this, "ToolButton10", QStringLiteral("废单F11"));
    ToolButton4 = billToolButton(this, "ToolButton4", QStringLiteral("关闭ESC"));
    m_toolbar = new QHBoxLayout;
    m_toolbar->setSpacing(2);
    for (QToolButton *b : {BtnRefresh, BtnOpenRoom, BtnSecondOpenRoom, ToolButton1, ToolButton3, ToolButton13, ToolButton6,
                           ToolButton7, BtnChangeAccountUnit, ToolButton10, ToolButton4})
        m_toolbar->addWidget(b);
    m_toolbar->addStretch();

    // ---- lines
    DBGridOrderedMenu = new QTableView(this);
    DBGridOrderedMenu->setObjectName(QStringLiteral("DBGridOrderedMenu"));
    DBGridOrderedMenu->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridOrderedMenu->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridOrderedMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridOrderedMenu->verticalHeader()->hide();
    // The model shows the data module's own query, not a copy of it, so the handlers and the grid
    // work on the same records.
    m_lines = new DatasetModel(m_dm->ADOQueryConsume, this);
    m_lines->setMoneyFields({S("单价"), S("金额")});
    m_lines->setFlagFields({S("现卖否")});
    QList<DatasetModel::Column> cols;
    for (const auto &[f, c] : columns) cols << DatasetModel::Column{S(f), S(c)};
    m_lines->setColumns(cols);
    DBGridOrderedMenu->setModel(m_lines);
    keepColumnsInView(DBGridOrderedMenu);
    // Connected after setModel(), because setting a model gives the view a new selection model and
    // a connection to the earlier one would no longer report anything.
    connect(DBGridOrderedMenu->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Model rows count from 0 and records from 1, so selecting row 3 makes record 4
                // current. The cancel and return handlers read that record, not the grid. A closed
                // query has no record to move to, hence the test.
                if (i.isValid() && m_dm->ADOQueryConsume->isActive()) m_dm->ADOQueryConsume->setRecNo(i.row() + 1);
            });
    DBTextCount = new QLabel(this);
    DBTextCount->setObjectName(QStringLiteral("DBTextCount"));
    DBTextAmount = new QLabel(this);
    DBTextAmount->setObjectName(QStringLiteral("DBTextAmount"));
    DBTextGift = new QLabel(this);
    DBTextGift->setObjectName(QStringLiteral("DBTextGift"));
    m_sums = new QHBoxLayout;
    m_sums->addWidget(new QLabel(QStringLiteral("数量："), this));
    m_sums->addWidget(DBTextCount);
    m_sums->addWidget(new QLabel(QStringLiteral("金额："), this));
    m_sums->addWidget(DBTextAmount);
    m_sums->addWidget(new QLabel(QStringLiteral("赠送金额："), this));
    m_sums->addWidget(DBTextGift);
    m_sums->addStretch();

    BtnModifOrderMenu = billButton(this, "BtnModifOrderMenu", QStringLiteral("修改明细(&B)"));
    BtnCancelMenuQuery = billButton(this, "BtnCancelMenuQuery", QStringLiteral("查看所有落单(&V)"));
    PanelModifOrderMenu = new QFrame(this);
    PanelModifOrderMenu->setObjectName(QStringLiteral("PanelModifOrderMenu"));
    BtnSendBackMenu = billButton(PanelModifOrderMenu, "BtnSendBackMenu", QStringLiteral("退品(&E)"));
    BtnModifMenu_Del = billButton(PanelModifOrderMenu, "BtnModifMenu_Del", QStringLiteral("取消(&D)"));
    BtnModifMenu_Modif = billButton(PanelModifOrderMenu, "BtnModifMenu_Modif", QStringLiteral("修改(&M)"));
    BtnModifMenu_OK = billButton(PanelModifOrderMenu, "BtnModifMenu_OK", QStringLiteral("完成(&F)"));
    auto *linePanel = new QHBoxLayout(PanelModifOrderMenu);
    linePanel->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {BtnSendBackMenu, BtnModifMenu_Del, BtnModifMenu_Modif, BtnModifMenu_OK}) linePanel->addWidget(b);
    PanelModifOrderMenu->hide();
    // Showing the line panel in place of its button leaves the window as it is.
    for (QWidget *w : {static_cast<QWidget *>(PanelModifOrderMenu), static_cast<QWidget *>(BtnModifOrderMenu)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
    m_lineActions = new QHBoxLayout;
    m_lineActions->addWidget(BtnModifOrderMenu);
    m_lineActions->addWidget(PanelModifOrderMenu);
    m_lineActions->addStretch();
    m_lineActions->addWidget(BtnCancelMenuQuery);

    SpeedButton2 = billButton(this, "SpeedButton2", QStringLiteral("查看会员资料"));
    BtnBalance = billButton(this, "BtnBalance", QStringLiteral("打印帐单"));
    BtnBalance->setMinimumHeight(36);

    // ---- bottom bar
    EditRoomName = billEdit(this, "EditRoomName", true);
    // The box is read-only and serves as a button: eventFilter() turns a mouse release on it into
    // the quick room look-up.
    EditRoomName->installEventFilter(this);
    EditRoomState = billEdit(this, "EditRoomState", true);
    LabelAccountNo = new QLabel(this);
    LabelAccountNo->setObjectName(QStringLiteral("LabelAccountNo"));
    LabelOpenTime = new QLabel(this);
    LabelOpenTime->setObjectName(QStringLiteral("LabelOpenTime"));
    m_bottom = new QHBoxLayout;
    m_bottom->addWidget(new QLabel(QStringLiteral("当前房台："), this));
    m_bottom->addWidget(EditRoomName);
    m_bottom->addWidget(new QLabel(QStringLiteral("房台状态："), this));
    m_bottom->addWidget(EditRoomState);
    m_bottom->addWidget(new QLabel(QStringLiteral("账单号："), this));
    m_bottom->addWidget(LabelAccountNo);
    m_bottom->addWidget(new QLabel(QStringLiteral("开台时间："), this));
    m_bottom->addWidget(LabelOpenTime);
    m_bottom->addStretch();

    connect(BtnRefresh, &QToolButton::clicked, this, &TBillWindow::BtnRefreshClick);
    connect(BtnOpenRoom, &QToolButton::clicked, this, &TBillWindow::BtnOpenRoomClick);
    connect(BtnSecondOpenRoom, &QToolButton::clicked, this, &TBillWindow::BtnSecondOpenRoomClick);
    connect(ToolButton1, &QToolButton::clicked, this, &TBillWindow::ToolButton1Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TBillWindow::ToolButton3Click);
    connect(ToolButton13, &QToolButton::clicked, this, &TBillWindow::ToolButton13Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TBillWindow::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TBillWindow::ToolButton7Click);
    connect(ToolButton10, &QToolButton::clicked, this, &TBillWindow::ToolButton10Click);
    connect(BtnCancelMenuQuery, &QPushButton::clicked, this, &TBillWindow::BtnCancelMenuQueryClick);
    connect(BtnModifOrderMenu, &QPushButton::clicked, this, &TBillWindow::BtnModifOrderMenuClick);
    connect(BtnModifMenu_OK, &QPushButton::clicked, this, &TBillWindow::BtnModifMenu_OKClick);
    connect(BtnModifMenu_Del, &QPushButton::clicked, this, &TBillWindow::BtnModifMenu_DelClick);
    connect(BtnSendBackMenu, &QPushButton::clicked, this, &TBillWindow::BtnSendBackMenuClick);
}

// Works from CurState, so the window has to update that before calling. An action needs the
// state's offer and, where one is tested, the user's right; second opening also needs a system
// option. Disabling a button does not stop its key, since keyAction() calls the slots directly, so
// checks inside the handlers must stay.
TBillWindow::Offered TBillWindow::setToolbar()
{
    using S = RoomState;
    // S names the RoomState enum in this function and hides the text helper S() above.
    Offered o;
    switch (CurState) {
    case S::Free: case S::Reserved: case S::LedIn:
        // Fields left out of the braces fall back to false, so each case names just what it
        // offers.
        o = {.open = true};
        break;
    case S::Occupied: case S::Member:
        o = {.move = true, .order = true, .liquor = true, .patch = true, .change = true, .voidBill = true, .balance = true};
        break;
    case S::ChangeRequested:
        o = {.move = true, .resume = true};
        break;
    case S::BillRequested: case S::BillPrinting:
        // Ordering, moving and voiding are withheld once the bill is asked for; resuming
        // consumption is the way back to them.
        o = {.resume = true, .change = true, .balance = true};
        break;
    case S::PaidNotLeft:
        o = {.secondOpen = true};
        break;
    // A state not listed above offers nothing, which disables all the buttons set below.
    default:
        break;
    }
    TDMod *d = m_dm;
    BtnOpenRoom->setEnabled(o.open && d->RightOpenRoom);
    BtnSecondOpenRoom->setEnabled(o.secondOpen && d->RightSecondOpen && d->SysOpt.SysOpt_CanSecondOpenRoom);
    ToolButton1->setEnabled(o.move && d->RightMoveRoom);
    ToolButton3->setEnabled(o.order && d->RightOrder);
    // Liquor, resume and balance depend on the state alone. The change offer is not applied to a
    // button here; it reaches the window through the returned value.
    ToolButton13->setEnabled(o.liquor);
    ToolButton6->setEnabled(o.patch && d->RightPatchBill);
    ToolButton7->setEnabled(o.resume);
    ToolButton10->setEnabled(o.voidBill && d->RightVoidBill);
    BtnBalance->setEnabled(o.balance);
    return o;
}

Outcome TBillWindow::runAccountTotal()
{
    return procs::AccountTotal{.accountNo = AccountNo, .roomId = RoomCode}.call(m_dm->ADOConnection);
}

// The result tells whether the preview was reached, not whether paper came out. The steps depend
// on their order: the state test keeps a room that may not print from being totalled, and the
// totalling has to succeed before the preview opens.
bool TBillWindow::showBillPrint(const QString &paymentText)
{
    // Asked for again instead of using CurState, which is as old as the last refresh; another
    // station may have changed the room since.
    const RoomState s = m_dm->GetRoomState(RoomCode);
    const TSysOptInfo opt = freshSysOptions(m_dm->ADOConnection);
    if (!kBillStates.contains(s)) {
        dlg::showMessage(this, QStringLiteral("当前房台不在入客或打单状态，不能打印帐单！"), kTitle, MsgIcon::Warning);
        return false;
    }
    // The bill is printed as it stands now, orders of other stations included.
    const Outcome totalled = procs::totalBillForPrint(m_dm->ADOConnection, AccountNo);
    if (!totalled.done()) {
        showRefusal(QString(), totalled);
        return false;
    }
    showBillPrintScreen(AccountNo, 0, opt.SysOpt_BookingPhone, opt.SysOpt_VenueName, paymentText);
    // Printed or not, the window shows the bill as it was totalled.
    BtnRefreshClick();
    return true;
}

// The reload may replace the records of ADOQueryConsume, so a caller must not rely on its current
// line afterwards. The callers here return straight after this call.
void TBillWindow::showRefusal(const QString &prefix, const Outcome &o)
{
    dlg::showMessage(this, prefix + o.reason, kTitle, MsgIcon::Warning);
    if (refreshAfterRefusal()) BtnRefreshClick();
}

// ---- room operations

void TBillWindow::BtnOpenRoomClick()
{
    // The data module does the whole operation and reports 1 when it was carried out. With another
    // result the window keeps what it shows. Second opening and moving follow the same pattern.
    if (m_dm->OpenRoom(RoomCode) == 1) BtnRefreshClick();
}

void TBillWindow::BtnSecondOpenRoomClick()
{
    if (m_dm->SecondOpenRoom(RoomCode) == 1) BtnRefreshClick();
}

void TBillWindow::ToolButton1Click()
{
    if (m_dm->MoveRoom(RoomName, RoomCode) == 1) BtnRefreshClick();
}

void TBillWindow::ToolButton3Click()
{
    // The result is not looked at, so the totalling and the reload below also follow an order
    // dialog that was given up.
    m_dm->OrderDish(AccountNo, RoomCode, m_instantPay, RoomName);
    // A bill closed meanwhile has nothing to bring up to date.
    runAccountTotal();
    BtnRefreshClick();
}

// Looks the card number up before opening the withdrawal screen, so an unknown number ends in a
// message. The room check returns without a reload; past that point the window is reloaded whether
// the input was given up, the card was unknown or the withdrawal ran.
void TBillWindow::ToolButton13Click()
{
    if (!m_dm->CheckRoomCanOperate(false, RoomCode)) return;
    dlg::showMessage(this, QStringLiteral("注意：收银端的取酒操作，只针对特例处理。落单前系统会提示选择保证人(必须)。"), kTitle,
                     MsgIcon::Warning);
    TfrmInput box(this);
    box.Label->setText(QStringLiteral("请输入会员(存酒)卡号："));
    // The same input form takes a text here and a number in BtnSendBackMenuClick(), where this
    // call is left out.
    box.setTextMode();
    if (dlg::showModal(&box) == mrOk) {
        const QString cardNo = box.text().trimmed();
        // Covers both the query and the screen it opens. An exception is shown here and does not
        // leave the slot, so the reload at the end still takes place.
        try {
            if (scalar(m_dm->ADOConnection, S("SELECT COUNT(*) FROM T_会员卡存酒库 WHERE 会员卡编号 = :c"), {{S("c"), cardNo}})
                    .toInt()
                > 0)
                showGetMenuFromLibScreen(this, RoomCode, cardNo);
            else
                dlg::showMessage(this, QStringLiteral("您输入的会员卡编号不存在，请核对！"), kTitle, MsgIcon::Information);
        } catch (...) {
            showCaughtException();
        }
    }
    BtnRefreshClick();
}

void TBillWindow::ToolButton6Click()
{
    m_dm->PatchBill(AccountNo, RoomName, RoomCode);
    BtnRefreshClick();
}

// The Resume rule supplies both the states it accepts and the state it leads to, so a change to
// the rule reaches this handler without an edit. The message below names the accepted states in
// words and has to be kept in step with the rule.
void TBillWindow::ToolButton7Click()
{
    const RoomState s = m_dm->GetRoomState(RoomCode);
    const RoomRule &resume = m_dm->roomRules().rule(RoomOp::Resume);
    if (!resume.accepts.contains(s)) {
        dlg::showMessage(this, QStringLiteral("操作无效。此房台状态并非【申请买单】或【正在打单】。"), kTitle, MsgIcon::Information);
    } else if (dlg::askYesNo(this, QStringLiteral("是否设置此房台【继续消费】？"), kTitle)) {
        m_dm->SetRoomState(RoomCode, resume.result());
        m_dm->WriteOperateLog(QStringLiteral("继续消费"), QStringLiteral("房台") + RoomName + QStringLiteral("设置为继续消费"));
    }
    // Also reached after a refusal or a "no": the state was read afresh above and may differ from
    // the one on screen.
    BtnRefreshClick();
}

// Voids the whole bill in steps that can each be given up: right, room check, confirmation,
// reason. Nothing is written until CommitAccountUnit runs, so leaving earlier changes no data.
// Giving up at the confirmation or the reason reloads the window, since time has passed in a
// dialog.
void TBillWindow::ToolButton10Click()
{
    // Tested here as well as in setToolbar(), because F10 and F11 arrive without passing through
    // the button.
    if (!m_dm->RightVoidBill) {
        dlg::showMessage(this, QStringLiteral("对不起，您没有【废单】的操作权限。"), kTitle, MsgIcon::Error);
        return;
    }
    if (!m_dm->CheckRoomCanOperate(false, RoomCode)) return;
    if (!dlg::askYesNo(this, QStringLiteral("是否确认将此帐单按【废单】处理？\n\n注意：废单后，当前房台将被清台，且此操作不能撤销！"), kTitle,
                       MsgIcon::Warning)) {
        BtnRefreshClick();
        return;
    }
    TfrmInput box;
    box.setTextMode();
    box.Label->setText(QStringLiteral("请输入废单理由："));
    box.setChoices({QStringLiteral("手误"), QStringLiteral("走客"), QStringLiteral("操作练习")});
    // A reason is filled in beforehand, so pressing OK at once sends this one.
    box.Edit->setEditText(QStringLiteral("手误"));
    box.Edit->setFixedSize(245, 80);
    box.setMaxLength(200);
    if (dlg::showModal(&box) != mrOk) {
        BtnRefreshClick();
        return;
    }
    const Outcome voided = procs::CommitAccountUnit{.accountNo = AccountNo, .commitType = 2, .desc = box.text(),
                                                    .userName = m_dm->UserName, .userId = m_dm->UserID}
                               .call(m_dm->ADOConnection);
    if (!voided.done()) {
        // Settled or voided at another station meanwhile: nothing changed here.
        showRefusal(QStringLiteral("废单失败："), voided);
        return;
    }
    // Sent only after the procedure succeeded. The window then closes with mrOk instead of
    // reloading, as its bill is no longer open.
    m_dm->SendSysDDEMsg(MsgRoomStateChanged);
    done(mrOk);
}

void TBillWindow::BtnCancelMenuQueryClick()
{
    TfrmCancelOrderMenuQuery view(this, AccountNo, m_dm);
    dlg::showModal(&view);
}

// Points the same window at another room without closing it. FormCreate() therefore runs more than
// once on one object, and an implementation must bear being called again.
void TBillWindow::ActionInputRoomNameExecute()
{
    TfrmQInputRoomID pick(this);
    if (dlg::showModal(&pick) != mrOk) return;
    // Has to come before the three fields change: the window may refuse the room or drop what it
    // still holds for the present one. After a refusal the old room and bill stay in place.
    if (!takesRoom(pick.IsInstantPay)) return;
    RoomName = pick.RoomName;
    RoomCode = pick.RoomCode;
    AccountNo = pick.AccountNo;
    // Called last because it has to find the new room name, room code and account number already
    // set.
    FormCreate();
}

// ---- the line panel

void TBillWindow::BtnModifOrderMenuClick()
{
    // The right is tested at this gate, before the line panel appears. The cancel and return
    // handlers behind it repeat the room check, since the room can change while the panel stays
    // open.
    if (!m_dm->RightModifyItem) {
        dlg::showMessage(this, QStringLiteral("对不起，您没有【修改明细】的操作权限。"), kTitle, MsgIcon::Error);
        return;
    }
    if (!m_dm->CheckRoomCanOperate(false, RoomCode)) return;
    PanelModifOrderMenu->show();
    BtnModifOrderMenu->hide();
}

void TBillWindow::BtnModifMenu_OKClick()
{
    PanelModifOrderMenu->hide();
    BtnModifOrderMenu->show();
    BtnRefreshClick();
}

// Lines entered together share one order number in 落单序号, so the count tells a group from a single
// dish: a meal line with two members gives 3 and is a group, a lone dish gives 1 and is not. It
// asks the database about the query's current record, so that record must be the line in question.
bool TBillWindow::lineInGroup()
{
    return scalar(m_dm->ADOConnection, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 落单序号 = :o"),
                  {{S("o"), m_dm->ADOQueryConsume->field(S("落单序号")).asInt64()}})
               .toInt()
           >= 2;
}

// Cancels the chosen line with everything under its order number. The refusals come first, then
// the manager's consent, the question and the reason; the procedure is the first step here that
// changes the bill, so leaving at one of the dialogs leaves it as it was.
void TBillWindow::BtnModifMenu_DelClick()
{
    if (!m_dm->CheckRoomCanOperate(true, RoomCode)) return;
    Dataset *line = m_dm->ADOQueryConsume;
    if (line->field(S("提赠方式代码")).asInt() == ultLiquor) {
        dlg::showMessage(this, QStringLiteral("非法操作！取酒项不能取消。"), kTitle, MsgIcon::Warning);
        return;
    }
    // Returned items are lines with a negative quantity. Cancelling one would undo a return, so it
    // is refused; a quantity of zero passes this test.
    if (line->field(S("数量")).asInt64() < 0) {
        dlg::showMessage(this, QStringLiteral("非法操作！退品项不能取消。"), kTitle, MsgIcon::Warning);
        return;
    }
    if (cancelRefused(*line)) return;
    // Copied before the dialogs open, so the cancel applies to the line chosen at the start even
    // if the current record moves meanwhile.
    const qint64 orderNo = line->field(S("落单序号")).asInt64();
    const std::optional<QString> manager = cancellingManager();
    // No value means refused or given up, and the handler ends without a message of its own. An
    // empty text inside the optional would still count as consent.
    if (!manager) return;
    if (!dlg::askYesNo(this,
                       QStringLiteral("是否【取消】当前所选择的落单记录？\n\n注意：\n如果该落单项包有例送品，则例送品也将被取消；\n"
                                      "如果当前落单项是套餐或套餐成员，则套餐或套餐成员则一并被取消。"),
                       QStringLiteral("Travok娱乐管理系统"), MsgIcon::Warning))
        return;
    TfrmInput reason(this);
    reason.setTextMode();
    reason.Label->setText(QStringLiteral("请输入取消单原因：(取消键视为放弃操作)"));
    reason.setChoices({QStringLiteral("手误"), QStringLiteral("教学练习")});
    // Starts empty, unlike the reason for a void, so the operator has to pick or type one to give
    // a reason.
    reason.Edit->setEditText(QString());
    reason.Edit->setFixedHeight(75);
    reason.setMaxLength(200);
    if (dlg::showModal(&reason) != mrOk) return;
    // The procedure gets the order number and not the line's ID, so it cannot tell one member of a
    // group from another. That is why the question warns about free items and set meals.
    const Outcome cancelled = procs::CancelMenu{.accountNo = AccountNo, .orderNo = orderNo, .doAction = 1, .cancelManId = *manager,
                                                .cancelDesc = reason.text(), .userName = m_dm->UserName, .userId = m_dm->UserID}
                                  .call(m_dm->ADOConnection);
    if (!cancelled.done()) {
        showRefusal(QStringLiteral("取消失败："), cancelled);
        return;
    }
    BtnRefreshClick();
}

// Returns part or all of a line by sending a negative count. The window's own refusals run before
// the shared ones, the reverse of BtnModifMenu_DelClick(). The limit is then asked for, consent
// obtained and the count chosen, in that order, so no consent is sought for a line with nothing
// left to return.
void TBillWindow::BtnSendBackMenuClick()
{
    if (!m_dm->CheckRoomCanOperate(true, RoomCode)) return;
    Dataset *line = m_dm->ADOQueryConsume;
    if (returnRefused(*line)) return;
    if (line->field(S("提赠方式代码")).asInt() == ultLiquor) {
        dlg::showMessage(this, QStringLiteral("非法操作！取酒项不能退品。"), kTitle, MsgIcon::Warning);
        return;
    }
    // Within a group, a line priced below one whole unit counts as a free item or meal member:
    // 0.50 truncates to 0 and is refused, 38.00 gives 38 and goes on. A single dish at price 0
    // also goes on, because lineInGroup() is false for it.
    if (lineInGroup() && line->field(S("单价")).asMoney().wholeTruncated() <= 0) {
        dlg::showMessage(this,
                         QStringLiteral("操作无效，不能修改此菜品。原因可能属于以下情况：\n\n此菜品为(或包含)【消费例送品】；\n"
                                        "此菜品为(或包含)【套餐成员品】。"),
                         kTitle, MsgIcon::Warning);
        return;
    }
    // Zero is refused here too, unlike in the cancel, since such a line has nothing to return.
    if (line->field(S("数量")).asInt64() <= 0) {
        dlg::showMessage(this, QStringLiteral("非法操作！\n\n当前所选菜品为退品项，不能再次退品。"), kTitle, MsgIcon::Error);
        return;
    }
    // Taken from the record before any dialog or reload can move it; the procedures and the log
    // entry below use these copies.
    const qint64 id = line->field(S("ID")).asInt64();
    const int kind = line->field(S("提赠方式代码")).asInt();
    const QString name = line->field(S("菜品名称")).asTrimmed();
    // The call fills maxNum with the largest count that may still be returned, and the checks and
    // the input box below work from it.
    procs::GetBackMenuNum limit{.id = id, .accountNo = AccountNo};
    if (const Outcome asked = limit.call(m_dm->ADOConnection); !asked.done()) {
        showRefusal(QStringLiteral("退品失败："), asked);
        return;
    }
    if (limit.maxNum <= 0) {
        dlg::showMessage(this, QStringLiteral("当前菜品已经全部退品，不能再次退品。"), kTitle, MsgIcon::Warning);
        return;
    }
    if (!returnAllowed()) return;
    {
        TfrmInput box(this);
        box.UpDown->Min = 1;
        // The box counts in int while the limit is 64-bit, so a larger limit is cut to INT_MAX
        // instead of wrapping to a wrong number.
        box.UpDown->Max = int(std::min<qint64>(limit.maxNum, INT_MAX));
        // The full remaining count is preset. With maxNum 3 the box offers 1 to 3 and starts at 3;
        // choosing 2 sends -2 to the procedure and writes 2 to the log.
        box.UpDown->setPosition(box.UpDown->Max);
        if (dlg::showModal(&box) == mrOk) {
            // Bounded by the limit once more, so the count sent cannot exceed it whatever position
            // the box reports.
            const qint64 count = std::min<qint64>(box.UpDown->position(), limit.maxNum);
            const Outcome back = procs::MenuSendBack{.id = id, .ulTypeId = kind, .backSendCount = -count}.call(m_dm->ADOConnection);
            if (!back.done()) {
                showRefusal(QStringLiteral("退品失败："), back);
                return;
            }
            m_dm->WriteOperateLog(QStringLiteral("收银退品"), QStringLiteral("房台") + RoomName + QStringLiteral("菜品：") + name
                                                              + QStringLiteral(" 退品数：") + QString::number(count));
            BtnRefreshClick();
        }
    }
    // Also runs when the count box was given up, but not after a refusal, which returns earlier.
    runAccountTotal();
}

// ---- keys

bool TBillWindow::keyAction(int key)
{
    switch (key) {
    case Qt::Key_F2: BtnOpenRoomClick(); return true;
    case Qt::Key_F3: ToolButton1Click(); return true;
    case Qt::Key_F4: ToolButton3Click(); return true;
    case Qt::Key_F5: ToolButton13Click(); return true;
    case Qt::Key_F6: ToolButton6Click(); return true;
    case Qt::Key_F10: case Qt::Key_F11: ToolButton10Click(); return true;   // the button reads F11
    case Qt::Key_F12: ActionInputRoomNameExecute(); return true;
    case Qt::Key_Return: case Qt::Key_Enter:
        // Enter moves to the next field instead of pressing a button, and counts as handled even
        // when the focus has nowhere to go.
        focusNextChild();
        return true;
    default:
        return false;
    }
}

// Takes the release of any mouse button over the room name and consumes it, so the edit does not
// see it. Events of other kinds or other widgets go on to KDialog.
bool TBillWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditRoomName && event->type() == QEvent::MouseButtonRelease) {
        ActionInputRoomNameExecute();
        return true;
    }
    return KDialog::eventFilter(watched, event);
}

} // namespace ktv::cashier
