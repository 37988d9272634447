/*
 * Moves stored items between a member card's store and the bill of one room. Each take or return
 * is a procedure call on the data module's connection followed by a reload, so the grids show the
 * database's state and no tally is kept here. Pending lines therefore exist in the database as
 * soon as they are taken. Placing the order commits them one by one after a witness has confirmed,
 * while cancelling gives them back one by one; both go through eachPendingOrder and close the
 * window only when every line succeeded.
 */
#include "shared/FormGetMenuFromLib.h"
#include "database/procs/MemberProcs.h"
#include "platform/Application.h"
#include "shared/DModCore.h"
#include "shared/FormInput.h"
#include "shared/FormSelectMan.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace ktv::shared {

// Static, so one assignment by the program serves every instance of the window. It starts empty.
std::function<bool(QWidget *, const QString &, const QString &)> TfrmGetMenuFromLib::ConfirmWitnessCard;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
const QString kTitle = S("Travok娱乐管理");
} // namespace

TfrmGetMenuFromLib::TfrmGetMenuFromLib(QWidget *owner, const QString &roomCode, const QString &cardNo, TDModCore *dm)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), MemberCardNo(cardNo.trimmed()), m_dm(dm ? dm : coreDMod())
{
    setObjectName(S("TfrmGetMenuFromLib"));
    setFont(uiFont(10));
    setFixedSize(475, 534);
    // Centres the window on its owner. For an owner at (100, 100) sized 1000 x 800 the centre is
    // (599, 499); less this window's own (237, 266), the corner lands at (362, 233).
    if (owner) move(owner->geometry().center() - rect().center());

    const QSqlDatabase db = m_dm->ADOConnection;
    ADOQueryMC_MenuLib = new Dataset(db, this, S("ADOQueryMC_MenuLib"));
    ADOQueryConsume = new Dataset(db, this, S("ADOQueryConsume"));
    const QList<DatasetModel::Column> columns{{S("菜品名称"), S("菜品名称"), 200}, {S("数量"), S("数量"), 80}, {S("单位"), S("单位"), 80}};
    DBAdvStringGrid4 = new DBGrid(ADOQueryMC_MenuLib, columns, this);
    DBAdvStringGrid4->setObjectName(S("DBAdvStringGrid4"));
    DBAdvStringGrid = new DBGrid(ADOQueryConsume, columns, this);
    DBAdvStringGrid->setObjectName(S("DBAdvStringGrid"));
    for (DBGrid *g : {DBAdvStringGrid4, DBAdvStringGrid}) g->horizontalHeader()->setStretchLastSection(true);

    auto button = [this](const char *name, const QString &text) { return textToolButton(this, name, text); };
    BtnAdd = button("BtnAdd", S("  取酒  "));
    ToolBtnDelete = button("ToolBtnDelete", S("删除"));
    ToolButton1 = button("ToolButton1", S(" 落单 "));
    ToolBtnCancel = button("ToolBtnCancel", S(" 取消 "));
    LabelUser = new QLabel(this);
    LabelUser->setObjectName(S("LabelUser"));

    auto *bar = new QHBoxLayout;
    for (QToolButton *b : {BtnAdd, ToolBtnDelete, ToolButton1, ToolBtnCancel}) bar->addWidget(b);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBAdvStringGrid4, 1);
    layout->addLayout(bar);
    layout->addWidget(DBAdvStringGrid, 1);
    layout->addWidget(LabelUser);

    connect(BtnAdd, &QToolButton::clicked, this, &TfrmGetMenuFromLib::BtnAddClick);
    connect(ToolBtnDelete, &QToolButton::clicked, this, &TfrmGetMenuFromLib::ToolBtnDeleteClick);
    connect(ToolButton1, &QToolButton::clicked, this, &TfrmGetMenuFromLib::ToolButton1Click);
    connect(ToolBtnCancel, &QToolButton::clicked, this, &TfrmGetMenuFromLib::ToolBtnCancelClick);
    connect(DBAdvStringGrid4, &QTableView::doubleClicked, this, &TfrmGetMenuFromLib::BtnAddClick);
    connect(DBAdvStringGrid, &QTableView::doubleClicked, this, &TfrmGetMenuFromLib::ToolBtnDeleteClick);

    try {
        // GetRoomState leaves the room's name and bill in the data module, which other code
        // shares, so they are copied at once. If it throws, the error is shown and the window is
        // still built, with the room and bill fields empty.
        m_dm->GetRoomState(roomCode);
        CurRoomCode = roomCode.trimmed();
        CurRoomName = m_dm->CurRoomName;
        CurAccountNo = m_dm->CurAccountNo;
        Reload();
    } catch (...) {
        showCaughtException();
    }
    LabelUser->setText(S("点菜人：") + m_dm->UserName + S(" (") + m_dm->UserID + S(")"));
}

// Runs both queries again and puts each grid back on the row number it stood on. The pending query
// treats null and empty text alike through COALESCE. Both queries have a fixed order, without
// which a remembered row number would mean nothing.
void TfrmGetMenuFromLib::Reload()
{
    // Must be read before the queries run, since these replace the rows.
    const int stored = ADOQueryMC_MenuLib->recNo(), pending = ADOQueryConsume->recNo();
    m_dm->RunQuery(ADOQueryMC_MenuLib, S("SELECT 菜品代码, 菜品名称, 数量, 单位 FROM T_会员卡存酒库 WHERE 会员卡编号 = :c ORDER BY 菜品代码"),
                   {{S("c"), MemberCardNo}}, true);
    // The pending stored-liquor lines of this card on the bill, whoever took them.
    m_dm->RunQuery(ADOQueryConsume,
                   S("SELECT 落单序号, 菜品代码, 菜品名称, 数量, 单位 FROM T_消费明细库 WHERE 帐单号 = :b "
                     "AND 提赠方式代码 = 3 AND 会员卡编号 = :c AND COALESCE(出品状态, '') = '' AND COALESCE(明细号, '') = '' "
                     "AND 取消单否 = 0 ORDER BY 落单序号"),
                   {{S("b"), CurAccountNo}, {S("c"), MemberCardNo}}, true);
    // The position is restored by number, not by item. With the third of three lines returned, two
    // remain; 3 is beyond the count, so the position is left where the query put it.
    if (stored > 0 && stored <= ADOQueryMC_MenuLib->recordCount()) ADOQueryMC_MenuLib->setRecNo(stored);
    if (pending > 0 && pending <= ADOQueryConsume->recordCount()) ADOQueryConsume->setRecNo(pending);
}

void TfrmGetMenuFromLib::BtnAddClick()
{
    if (ADOQueryMC_MenuLib->isEmpty()) return;
    const qint64 stock = ADOQueryMC_MenuLib->field(S("数量")).asInt64();
    // An item may stay in the store list with a count of zero, so an existing row does not mean
    // there is something to take.
    if (stock <= 0) {
        dlg::showMessage(this, S("此菜品已经取空，不能再取！"), kTitle, MsgIcon::Information);
        return;
    }
    TfrmInput box(this);
    box.Label->setText(S("取酒的数量："));
    box.UpDown->Min = 1;
    // The stock is 64-bit and the spin range is int. A stock of 3000000000 is cut to INT_MAX
    // before the cast, which would otherwise not keep the value.
    box.UpDown->Max = int(std::min<qint64>(stock, INT_MAX));
    // Comes after the range is set, because setPosition clamps to it. The count read later through
    // position() is clamped as well: with a stock of 3, a typed 5 takes 3.
    box.UpDown->setPosition(1);
    if (dlg::showModal(&box) != mrOk) return;
    try {
        procs::GetMenuFromLib take{.roomName = CurRoomName, .roomId = CurRoomCode, .accountNo = CurAccountNo,
                                   .cardNo = MemberCardNo, .menuId = ADOQueryMC_MenuLib->field(S("菜品代码")).asTrimmed(),
                                   .getCount = box.UpDown->position(), .ordererName = m_dm->UserName,
                                   .ordererId = m_dm->UserID};
        const Outcome o = take.call(m_dm->ADOConnection);
        if (!o.done()) dlg::showMessage(this, o.reason, kTitle, MsgIcon::Warning);
        // Reloads after a refusal too, since the stock may have changed since the grid was filled.
        Reload();
    } catch (...) {
        showCaughtException();
    }
}

// Gives back the current pending line as a whole: the call carries its order number and no count.
void TfrmGetMenuFromLib::ToolBtnDeleteClick()
{
    if (ADOQueryConsume->isEmpty()) return;
    try {
        const Outcome o = procs::CancelGetMenu{.accountNo = CurAccountNo, .cardNo = MemberCardNo,
                                               .orderNo = ADOQueryConsume->field(S("落单序号")).asInt64()}
                              .call(m_dm->ADOConnection);
        if (!o.done()) dlg::showMessage(this, o.reason, kTitle, MsgIcon::Warning);
        Reload();
    } catch (...) {
        showCaughtException();
    }
}

// Places all pending lines, behind gates in a fixed order: something to place, the operator's yes,
// a witness chosen, the witness confirmed. Leaving at any of these changes nothing in the
// database, so the lines stay pending.
void TfrmGetMenuFromLib::ToolButton1Click()
{
    if (ADOQueryConsume->isEmpty()) {
        dlg::askYesNo(this, S("不能落单。没有取酒项可供落单。"), kTitle, MsgIcon::Question);
        return;
    }
    if (!dlg::askYesNo(this, S("是否确认落单？\n\n注意：点击“确认后必须选择保证人才能提交。”"), kTitle, MsgIcon::Question)) return;
    QString code, name;
    try {
        TfrmSelectMan picker(this, m_dm->GetPrivilegedManList(5, true));
        if (dlg::showModal(&picker) == mrOk) {
            // Copied out because the picker is destroyed at the end of this block.
            code = picker.SelectedCode.trimmed();
            name = picker.SelectedName.trimmed();
        }
    } catch (...) {
        showCaughtException();
        return;
    }
    // Covers both a cancelled picker and a choice without a code.
    if (code.isEmpty()) {
        dlg::showMessage(this, S("操作不能继续，必须选择一个证明人！\n\n操作提示：如果是有卡会员，请到大堂点单子系统中处理。"), kTitle,
                         MsgIcon::Warning);
        return;
    }
    // The witness confirms himself (his card, or his password where there is
    // no reader); his name on the list is not enough.
    if (!ConfirmWitnessCard || !ConfirmWitnessCard(this, code, name)) {
        // Reached when no hook is set as well as when the witness does not confirm. The hook is
        // tested before it is called because calling an empty std::function throws, and that call
        // stands outside the try blocks here.
        dlg::showMessage(this, S("取酒须由证明人【%1】本人刷经理权限卡确认（无读卡器时输入本人密码）。").arg(name), kTitle,
                         MsgIcon::Warning);
        return;
    }
    if (!eachPendingOrder([&](qint64 orderNo) {
            return procs::CommitGetMenu{.roomName = CurRoomName, .roomId = CurRoomCode, .accountNo = CurAccountNo,
                                        .cardNo = MemberCardNo, .orderNo = orderNo, .attestor = name,
                                        .attestorId = code, .userName = m_dm->UserName, .userId = m_dm->UserID}
                .call(m_dm->ADOConnection);
        }))
        return;
    done(mrOk);
}

// Gives back every pending line shown, including those other operators took. With none pending it
// simply closes; a refusal keeps the window open.
void TfrmGetMenuFromLib::ToolBtnCancelClick()
{
    if (!eachPendingOrder([&](qint64 orderNo) {
            return procs::CancelGetMenu{.accountNo = CurAccountNo, .cardNo = MemberCardNo, .orderNo = orderNo}
                .call(m_dm->ADOConnection);
        }))
        return;
    done(mrCancel);
}

// Stops at the first failure and does not undo earlier steps. With orders 11, 12 and 13 and a
// refusal at 12, the step for 11 has been done and 13 is not tried. An empty list returns true,
// which is why placing an order checks for pending lines first.
bool TfrmGetMenuFromLib::eachPendingOrder(const std::function<Outcome(qint64 orderNo)> &step)
{
    try {
        // The numbers are collected before the first step, so the loop does not depend on the
        // dataset, whose rows Reload replaces.
        QList<qint64> orders;
        for (int r = 0; r < ADOQueryConsume->recordCount(); ++r) orders << ADOQueryConsume->valueAt(r, S("落单序号")).toLongLong();
        for (const qint64 orderNo : orders) {
            const Outcome o = step(orderNo);
            if (!o.done()) {
                dlg::showMessage(this, o.reason, kTitle, MsgIcon::Warning);
                Reload();
                return false;
            }
        }
    } catch (...) {
        showCaughtException();
        Reload();
        return false;
    }
    return true;
}

void TfrmGetMenuFromLib::mousePressEvent(QMouseEvent *e)
{
    // A click on the window's own surface is 取消.
    if (e->button() == Qt::LeftButton && childAt(e->position().toPoint()) == nullptr) {
        ToolBtnCancelClick();
        return;
    }
    KDialog::mousePressEvent(e);
}

} // namespace ktv::shared
