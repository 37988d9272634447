/*
 * Collects payment for the unpaid lines of one debtor, room by room. Choosing a room loads its
 * lines into m_lines, whose indexes match the rows of the list, and the ticks on those rows are
 * the record of what is selected; the totals are recomputed from them. Confirming checks the ticks
 * and the room, splits the amount into lines that count towards the minimum charge and lines that
 * do not, and lets the settlement step decide whether a payment window is needed. A receipt, if
 * switched on, is printed after the collection, and the window closes with mrOk.
 */
#include "cashier/FormInstantPayMoney.h"
#include "cashier/DataModule.h"
#include "cashier/FormPayType.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "shared/CommitThenPrint.h"
#include "shared/DragHandle.h"
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ktv::cashier {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
const QString kTitle = S("Ulvar收银管理");

QLabel *label(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

TfrmInstantPayMoney::TfrmInstantPayMoney(QWidget *owner, const QString &debtorCode, const QString &debtorName)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), DebtorCode(debtorCode), DebtorName(debtorName), m_dm(DMod)
{
    start();
}

// Arms the automatic confirmation: when autoFlag is not 0, the first mouse move over the lines
// presses the confirm button. With 0 the arming has no effect, because ListViewMouseMove tests
// both flags.
TfrmInstantPayMoney::TfrmInstantPayMoney(QWidget *owner, const QString &debtorCode, int autoFlag, const QString &debtorName)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), DebtorCode(debtorCode), DebtorName(debtorName),
      AutoConfirm(autoFlag != 0), AutoConfirmArmed(true), m_dm(DMod)
{
    start();
}

void TfrmInstantPayMoney::start()
{
    setObjectName(S("TfrmInstantPayMoney"));
    setWindowTitle(S("即付款消款"));
    setFont(uiFont(10));
    m_flowMode = m_dm->SysOpt.SysOpt_InstantPayFlowMode;
    DebtorKind = procs::debtorKind(m_flowMode);
    build();
    LabelSetUser->setText(S("交款人：") + DebtorName + S("(") + DebtorCode + S(")"));
    LabelGetUser->setText(S("收款人：") + m_dm->UserName + S("(") + m_dm->UserID + S(")"));
    // Selecting the first room fires TreeViewRoomChange, which loads its lines; build must have
    // connected it by then. With no owed room the list stays empty.
    if (LoadOwedRooms() > 0) TreeViewRoom->setCurrentItem(TreeViewRoom->topLevelItem(0));
}

void TfrmInstantPayMoney::build()
{
    resize(860, 560);
    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(S("Shape5"));
    titleBar->setFixedHeight(30);
    titleBar->setStyleSheet(S("#Shape5 { background: #1f4e8c; } QLabel { color: white; }"));
    auto *title = new QLabel(S("即付款消款"), titleBar);
    title->setFont(uiFont(12, true));
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(8, 2, 8, 2);
    titleRow->addWidget(title);
    titleRow->addStretch();
    shared::dragBy(titleBar, this);

    TreeViewRoom = new QTreeWidget(this);
    TreeViewRoom->setObjectName(S("TreeViewRoom"));
    TreeViewRoom->setHeaderLabel(S("欠款房台列表"));
    TreeViewRoom->setRootIsDecorated(false);
    TreeViewRoom->setFixedWidth(220);
    ListView = instantLineList(this);
    // Qt reports mouse moves without a pressed button just for tracked widgets, and the automatic
    // confirmation waits for such a move.
    ListView->viewport()->setMouseTracking(true);
    // The viewport receives the list's mouse events while the list itself receives its keys, so
    // the filter goes on both.
    ListView->viewport()->installEventFilter(this);
    ListView->installEventFilter(this);
    PopupMenu1 = tickMenu(ListView, [this](bool on) { C1Click(on ? 1 : 0); });

    LabelSetUser = label(this, "LabelSetUser");
    LabelGetUser = label(this, "LabelGetUser");
    LabelCount = label(this, "LabelCount", S("已点选单数："));
    LabelMoney = label(this, "LabelMoney", S("已点选金额："));
    LabelShouldPayMoney = label(this, "LabelShouldPayMoney", S("0"));
    LabelShouldPayMoney2 = label(this, "LabelShouldPayMoney2", S("0"));
    LabelShouldPayMoney->setFont(uiFont(16, true));
    LabelShouldPayMoney2->hide();   // drawn under the first
    LabelCurrRoomSum = label(this, "LabelCurrRoomSum", S("消费合计："));
    LabelCurrRoomSum1 = label(this, "LabelCurrRoomSum1");
    LabelCurrRoomSum1->hide();
    LabelAgioMoney = label(this, "LabelAgioMoney", S("折 扣 率: 0%  折扣额: 0"));
    BtnConfirmPay = new QPushButton(S("确认交款(&E)"), this);
    BtnConfirmPay->setObjectName(S("BtnConfirmPay"));
    SpeedButton7 = new QPushButton(S("关闭"), this);
    SpeedButton7->setObjectName(S("SpeedButton7"));
    for (QPushButton *b : {BtnConfirmPay, SpeedButton7}) b->setMinimumHeight(36);
    auto *esc = new QAction(this);
    esc->setObjectName(S("Action1"));
    esc->setShortcut(Qt::Key_Escape);
    addAction(esc);

    auto *people = new QHBoxLayout;
    people->addWidget(LabelSetUser);
    people->addSpacing(30);
    people->addWidget(LabelGetUser);
    people->addStretch();
    auto *sums = new QHBoxLayout;
    sums->addWidget(LabelCount);
    sums->addSpacing(20);
    sums->addWidget(LabelMoney);
    sums->addSpacing(20);
    sums->addWidget(LabelAgioMoney);
    sums->addStretch();
    sums->addWidget(LabelCurrRoomSum);
    auto *pay = new QHBoxLayout;
    pay->addWidget(new QLabel(S("应付金额："), this));
    pay->addWidget(LabelShouldPayMoney);
    pay->addWidget(LabelShouldPayMoney2);
    pay->addStretch();
    pay->addWidget(BtnConfirmPay);
    pay->addWidget(SpeedButton7);
    auto *right = new QVBoxLayout;
    right->addLayout(people);
    right->addWidget(ListView, 1);
    right->addLayout(sums);
    right->addLayout(pay);
    auto *body = new QHBoxLayout;
    body->addWidget(TreeViewRoom);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(titleBar);
    layout->addLayout(body, 1);

    connect(TreeViewRoom, &QTreeWidget::currentItemChanged, this, &TfrmInstantPayMoney::TreeViewRoomChange);
    // The row number passed on is also the index into m_lines, which holds as long as the list is
    // neither sorted nor filled apart from m_lines.
    connect(ListView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *i) { ListViewClick(ListView->indexOfTopLevelItem(i)); });
    connect(BtnConfirmPay, &QPushButton::clicked, this, &TfrmInstantPayMoney::BtnConfirmPayClick);
    connect(SpeedButton7, &QPushButton::clicked, this, &TfrmInstantPayMoney::SpeedButton7Click);
    connect(esc, &QAction::triggered, this, &TfrmInstantPayMoney::SpeedButton7Click);
}

// Returns the condition and fills params with the values for its placeholders, so the two must be
// used in the same query. TreeViewRoomChange adds the room with :r; a further name must not clash
// with :d, :r or those of the binding.
QString TfrmInstantPayMoney::ownerCondition(QVariantMap &params) const
{
    params.insert(S("d"), DebtorCode);
    const procs::StationBinding binding = stationBinding(m_dm);
    binding.bind(params);
    return S("取消单否 = 0 AND 付款状态 = '未付款' AND ") + procs::debtorCodeColumn(m_flowMode) + S(" = :d")
        + binding.condition();
}

int TfrmInstantPayMoney::LoadOwedRooms()
{
    QVariantMap p;
    const QString where = ownerCondition(p);
    return loadRoomTree(m_dm->ADOConnection, TreeViewRoom, where, p);
}

void TfrmInstantPayMoney::TreeViewRoomChange()
{
    const QTreeWidgetItem *node = TreeViewRoom->currentItem();
    // Cleared first, so that with no room selected the list is shown empty and nothing of the
    // former room can be confirmed.
    m_lines.clear();
    if (node) {
        QVariantMap p;
        const QString where = ownerCondition(p) + S(" AND 房台代码 = :r");
        p.insert(S("r"), nodeRoomCode(node->text(0)));
        m_lines = loadInstantLines(m_dm->ADOConnection, where, p, S("落单序号, ID"));
    }
    showInstantLines(ListView, m_lines);
    LabelCount->setText(S("已点选单数："));
    LabelMoney->setText(S("已点选金额："));
    LabelShouldPayMoney->setText(S("0"));
    LabelShouldPayMoney2->setText(S("0"));
    LabelAgioMoney->setText(S("折 扣 率: 0%  折扣额: 0"));
    if (node) {
        const Money sum = Money::fromVariant(scalar(m_dm->ADOConnection, S("SELECT 应收金额 FROM V_RoomStateDisplay WHERE 房台代码 = :r"),
                                                    {{S("r"), nodeRoomCode(node->text(0))}}));
        LabelCurrRoomSum->setText(S("消费合计：") + sum.toDisplay());
        LabelCurrRoomSum1->setText(LabelCurrRoomSum->text());
    }
    UpdateSelectionTotals();
}

// Counts each ticked line but leaves kind 1 out of the money: ticks on 50, 30 and a kind 1 line of
// 20 show 3 lines and 80. The sum is returned so that BtnConfirmPayClick works from the figure the
// labels show.
Money TfrmInstantPayMoney::UpdateSelectionTotals()
{
    int n = 0;
    Money amount;
    for (int r = 0; r < m_lines.size(); ++r) {
        if (!isTicked(ListView, r)) continue;
        ++n;
        if (m_lines[r].kind != 1) amount += m_lines[r].amount;
    }
    LabelCount->setText(S("已点选单数：") + QString::number(n));
    LabelMoney->setText(S("已点选金额：") + amount.toDisplay());
    LabelShouldPayMoney->setText(amount.toDisplay());
    LabelShouldPayMoney2->setText(amount.toDisplay());
    return amount;
}

// Sums a subset of what UpdateSelectionTotals adds up, with the same kind 1 exclusion, so total
// minus this result is exactly the part that counts towards the minimum.
Money TfrmInstantPayMoney::SumOutsideMinimum() const
{
    Money outside;
    for (int r = 0; r < m_lines.size(); ++r)
        if (isTicked(ListView, r) && !m_lines[r].countsMin && m_lines[r].kind != 1) outside += m_lines[r].amount;
    return outside;
}

void TfrmInstantPayMoney::ListViewClick(int row)
{
    if (row < 0 || row >= m_lines.size()) return;
    // The clicked row alone decides the new state: in flow mode 2 a click on a ticked line of a
    // half-ticked group clears the whole group.
    const bool on = !isTicked(ListView, row);
    // In flow mode 2 a group (one 落单序号: a set meal, an item with its
    // gifts) is released to production whole, so it is ticked whole.
    for (int r = 0; r < m_lines.size(); ++r)
        if (r == row || (m_flowMode == 2 && m_lines[r].orderNo == m_lines[row].orderNo)) setTicked(ListView, r, on);
    UpdateSelectionTotals();
}

void TfrmInstantPayMoney::ListViewKeyPress() { UpdateSelectionTotals(); }

void TfrmInstantPayMoney::ListViewMouseMove()
{
    if (!AutoConfirm || !AutoConfirmArmed) return;
    // Disarmed before the click, because click runs the whole confirmation at once, and mouse
    // moves delivered while its windows are open would start it again. It is not armed again after
    // a refusal.
    AutoConfirmArmed = false;
    BtnConfirmPay->click();
}

void TfrmInstantPayMoney::C1Click(int tag)
{
    for (int r = 0; r < m_lines.size(); ++r) setTicked(ListView, r, tag == 1);
    UpdateSelectionTotals();
}

// A refusal by the procedure and a database error both give false and leave *shouldPay untouched;
// the caller shows one message for either.
bool TfrmInstantPayMoney::GetInstantPayMoney(const QString &billNo, Money counted, Money *shouldPay)
{
    procs::GetInstantPayMoney calc{.accountNo = billNo, .noncePayMoney = counted};
    try {
        if (!calc.call(m_dm->ADOConnection).done()) return false;
    } catch (const DbError &) {
        return false;
    }
    *shouldPay = calc.shouldPayMoney;
    return true;
}

// Hands the line marking to the payment window along with the bill and amount, and counts anything
// but mrOk as not collected.
bool TfrmInstantPayMoney::CollectByPayType(const QString &billNo, Money amount, const procs::CollectionWrites &writes)
{
    TfrmPayType pay(this, billNo, amount, writes);
    return dlg::showModal(&pay) == mrOk;
}

void TfrmInstantPayMoney::BtnConfirmPayClick()
{
    QList<InstantLine> ticked;
    bool returned = false;
    for (int r = 0; r < m_lines.size(); ++r) {
        if (isTicked(ListView, r)) ticked << m_lines[r];
        // Looks at all lines, ticked or not. With 50, 30 and a returned -20, ticking the first two
        // is refused below, since 80 would be taken while the -20 stayed open; all three give 60.
        if (m_lines[r].amount.cents() < 0) returned = true;
    }
    if (ticked.isEmpty()) {
        dlg::showMessage(this, S("请选择要付款的消费品。"), kTitle, MsgIcon::Warning);
        return;
    }
    if (returned && ticked.size() != m_lines.size()) {
        dlg::showMessage(this, S("存在退品项，必须选择所有项目才能消款!!!"), kTitle, MsgIcon::Warning);
        return;
    }
    const QTreeWidgetItem *node = TreeViewRoom->currentItem();
    TRoomInfo room;
    // Asked for at this moment, since the bill number and minimum-charge state used below come
    // from it; a result other than 1 stops here.
    if (!node || m_dm->GetRoomInfo(nodeRoomCode(node->text(0)), room) != 1) {
        dlg::showMessage(this, S("获取房台信息失败!!!。"), kTitle, MsgIcon::Warning);
        return;
    }
    if (room.MinConsumeCollected == 2) {
        dlg::showMessage(this, S("当前房台需要补收最低消费，请补收最低消费差额后再进行此操作。"), kTitle, MsgIcon::Warning);
        return;
    }
    const Money total = UpdateSelectionTotals();
    BillNo = room.AccountNo;
    const Money outside = SumOutsideMinimum();
    // With ticks worth 100, of which 30 do not count towards the minimum, outside is 30 and
    // counted is 70; just the 70 goes into the minimum-charge calculation.
    const Money counted = total - outside;
    Money shouldPay;
    if (!GetInstantPayMoney(BillNo, counted, &shouldPay)) {
        dlg::showMessage(this, S("计算付款金额失败。"), kTitle, MsgIcon::Warning);
        return;
    }

    procs::InstantCollection collection{.accountNo = BillNo, .debtorCode = DebtorCode, .flowMode = m_flowMode,
                                        .ids = {}, .collectorName = m_dm->UserName, .collectorId = m_dm->UserID};
    for (const InstantLine &l : ticked) collection.ids << l.id;
    procs::InstantSettlement step = procs::instantSettlement(shouldPay, counted, outside);
    if (step.step == procs::InstantSettlement::AskInsideMinimum) {
        if (!dlg::askYesNo(this, S("当前房台已付最低消费，且消费未到达最低消费。\n\n是否确认消款？"), S("Travok娱乐管理"),
                           MsgIcon::Question))
            return;
        // After a yes the next step depends on outside alone, the lines the minimum does not
        // cover. A no has already left before a line is marked paid.
        step = procs::afterInsideMinimum(outside);
    }
    if (step.step == procs::InstantSettlement::Collect) {
        // Captures the collection by value, so the writes keep their own copy of the line ids
        // however the payment window uses them.
        const procs::CollectionWrites mark = [collection](QSqlDatabase &db, QString *reason) {
            return procs::markInstantLinesPaid(db, collection, reason);
        };
        if (!CollectByPayType(BillNo, step.amount, mark)) return;
    } else {
        Outcome settled;
        try {
            settled = procs::collectInstantWithoutDialog(m_dm->ADOConnection, collection, step.amount);
        } catch (const DbError &e) {
            settled = Outcome::refused(e.message());
        }
        if (!settled.done()) {
            dlg::showMessage(this, settled.reason, kTitle, MsgIcon::Warning);
            return;
        }
    }
    // Collected and committed: the window closes whatever the printer does.
    if (m_dm->SysOpt.SysOpt_PrintInstantPayedUnit) {
        // Both this text and the receipt carry total, the sum of the ticked lines, not
        // step.amount.
        const shared::CommittedWork work{
            .done = S("即付款已收款：交款人%1，房台%2，合计%3元。\n所选消费品已记为已付款，无需再次收款。")
                        .arg(DebtorName, room.RoomName.trimmed(), total.toString()),
            .reprint = S("可在“即付款”窗口点击“补打小票”补打。"),
            .title = kTitle};
        shared::printAfterCommit(this, work, [&] {
            m_dm->PrintSlip(instantReceiptText(S("收银即付款小票"),
                                               {S("帐单号:") + BillNo, S("交款人:") + DebtorName + S(" 房台:") + room.RoomCode},
                                               ticked, total, m_dm->UserName, Clock::now()));
        });
    }
    done(mrOk);
}

void TfrmInstantPayMoney::SpeedButton7Click() { done(mrCancel); }

bool TfrmInstantPayMoney::eventFilter(QObject *watched, QEvent *event)
{
    // Both events are passed on below after they were looked at, so the list still handles them in
    // its own way.
    if (watched == ListView->viewport() && event->type() == QEvent::MouseMove) ListViewMouseMove();
    if (watched == ListView && event->type() == QEvent::KeyRelease) ListViewKeyPress();
    return KDialog::eventFilter(watched, event);
}

} // namespace ktv::cashier
