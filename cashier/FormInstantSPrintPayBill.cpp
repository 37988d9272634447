/*
 * Lists the tables that have paid instant-pay lines, shows the lines of the chosen table and
 * prints the ticked ones again. Choosing a tree node reloads m_lines and rebuilds the list, and
 * everything later works by row number, so m_lines and the list rows must stay in the same order.
 * Clicks, key releases and the tick menu all end in UpdateSelectionTotals, which recounts from the
 * ticks themselves. Printing reads those ticks once more and builds the text without a query.
 */
#include "cashier/FormInstantSPrintPayBill.h"
#include "cashier/DataModule.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "shared/DragHandle.h"
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ktv::cashier {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

QLabel *label(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

TfrmInstantSPrintPayBill::TfrmInstantSPrintPayBill(QWidget *owner)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_dm(DMod)
{
    setObjectName(S("TfrmInstantSPrintPayBill"));
    setWindowTitle(S("即付款收款项补打印"));
    setFont(uiFont(10));
    // The widgets and connections must exist first: FormCreate fills the tree and selects a node,
    // and that selection loads the lines through the connected signal.
    build();
    FormCreate();
}

void TfrmInstantSPrintPayBill::build()
{
    resize(820, 520);
    QWidget *titleBar = shared::titleStrip(this, windowTitle(), nullptr);   // "Shape5": dragging it moves the window

    TreeViewRoom = new QTreeWidget(this);
    TreeViewRoom->setObjectName(S("TreeViewRoom"));
    TreeViewRoom->setHeaderLabel(S("房台列表"));
    TreeViewRoom->setRootIsDecorated(false);
    TreeViewRoom->setFixedWidth(220);
    ListView = instantLineList(this);
    ListView->installEventFilter(this);
    PopupMenu1 = tickMenu(ListView, [this](bool on) { tickAll(on); });

    LabelCount = label(this, "LabelCount", S("已点选数量：0"));
    LabelMoney = label(this, "LabelMoney", S("已点选金额："));
    BtnPrintPatchPayUnit = new QPushButton(S("补打付款小票"), this);
    BtnPrintPatchPayUnit->setObjectName(S("BtnPrintPatchPayUnit"));
    BtnPrintPatchPayUnit->setEnabled(false);
    SpeedButton1 = new QPushButton(S("关闭"), this);
    SpeedButton1->setObjectName(S("SpeedButton1"));
    for (QPushButton *b : {BtnPrintPatchPayUnit, SpeedButton1}) b->setMinimumHeight(36);
    // A shortcut works only once its action belongs to a widget, hence addAction below although no
    // menu shows it.
    auto *esc = new QAction(this);
    esc->setObjectName(S("Action1"));
    esc->setShortcut(Qt::Key_Escape);
    addAction(esc);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LabelCount);
    bottom->addSpacing(20);
    bottom->addWidget(LabelMoney);
    bottom->addStretch();
    bottom->addWidget(BtnPrintPatchPayUnit);
    bottom->addWidget(SpeedButton1);
    auto *right = new QVBoxLayout;
    right->addWidget(ListView, 1);
    right->addLayout(bottom);
    auto *body = new QHBoxLayout;
    body->addWidget(TreeViewRoom);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(titleBar);
    layout->addLayout(body, 1);

    connect(TreeViewRoom, &QTreeWidget::currentItemChanged, this, &TfrmInstantSPrintPayBill::TreeViewRoomChange);
    // An item that is not at top level gives row -1, which ListViewClick rejects.
    connect(ListView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *i) { ListViewClick(ListView->indexOfTopLevelItem(i)); });
    connect(BtnPrintPatchPayUnit, &QPushButton::clicked, this, &TfrmInstantSPrintPayBill::BtnPrintPatchPayUnitClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmInstantSPrintPayBill::SpeedButton1Click);
    connect(esc, &QAction::triggered, this, &TfrmInstantSPrintPayBill::SpeedButton1Click);
}

// The returned text and the values put into params belong together: a caller has to run the query
// with the same map, adding its own conditions after the text.
QString TfrmInstantSPrintPayBill::paidCondition(QVariantMap &params) const
{
    const procs::StationBinding binding = stationBinding(m_dm);
    binding.bind(params);
    return S("取消单否 = 0 AND 付款状态 = '已付款'") + binding.condition();
}

int TfrmInstantSPrintPayBill::LoadPaidRooms()
{
    QVariantMap p;
    const QString where = paidCondition(p);
    return loadRoomTree(m_dm->ADOConnection, TreeViewRoom, where, p);
}

void TfrmInstantSPrintPayBill::FormCreate()
{
    // Setting the current item fires TreeViewRoomChange, which loads the first table's lines. With
    // no tables nothing is selected and the print button stays disabled.
    if (LoadPaidRooms() > 0) TreeViewRoom->setCurrentItem(TreeViewRoom->topLevelItem(0));
}

QString TfrmInstantSPrintPayBill::nodeRoomName(const QString &nodeText)
{
    // With "<" at index 14, mid(8, 6) takes indexes 8 to 13; without a "<" the length -1 takes the
    // rest of the text.
    const int end = nodeText.indexOf(QLatin1Char('<'));
    return nodeText.mid(8, end < 0 ? -1 : end - 8);
}

void TfrmInstantSPrintPayBill::TreeViewRoomChange()
{
    const QTreeWidgetItem *node = TreeViewRoom->currentItem();
    // Cleared before the node is tested, so that losing the selection also empties the list.
    m_lines.clear();
    if (node) {
        QVariantMap p;
        const QString where = paidCondition(p) + S(" AND 房台代码 = :r");
        p.insert(S("r"), nodeRoomCode(node->text(0)));
        // ID settles the order of lines placed at the same moment.
        m_lines = loadInstantLines(m_dm->ADOConnection, where, p, S("落单时间, ID"));
    }
    showInstantLines(ListView, m_lines);
    LabelCount->setText(S("已点选单数："));
    LabelMoney->setText(S("已点选金额："));
    UpdateSelectionTotals();
    BtnPrintPatchPayUnit->setEnabled(node != nullptr);
}

Money TfrmInstantSPrintPayBill::UpdateSelectionTotals()
{
    int n = 0;
    Money amount;
    for (int r = 0; r < m_lines.size(); ++r) {
        if (!isTicked(ListView, r)) continue;
        ++n;
        // Lines of kind 1 count as ticked but add no money. Ticking 30 of kind 0 and 10 of kind 1
        // shows 2 lines and 30, while receiptText totals 40.
        if (m_lines[r].kind != 1) amount += m_lines[r].amount;
    }
    LabelCount->setText(S("已点选单数：") + QString::number(n));
    LabelMoney->setText(S("已点选金额：") + amount.toDisplay());
    return amount;
}

void TfrmInstantSPrintPayBill::ListViewClick(int row)
{
    if (row < 0 || row >= m_lines.size()) return;
    setTicked(ListView, row, !isTicked(ListView, row));
    UpdateSelectionTotals();
}

void TfrmInstantSPrintPayBill::ListViewKeyPress() { UpdateSelectionTotals(); }

void TfrmInstantSPrintPayBill::tickAll(bool on)
{
    for (int r = 0; r < m_lines.size(); ++r) setTicked(ListView, r, on);
    UpdateSelectionTotals();
}

QString TfrmInstantSPrintPayBill::receiptText(const QDateTime &when) const
{
    QList<InstantLine> ticked;
    Money total;   // gift lines included
    for (int r = 0; r < m_lines.size(); ++r) {
        if (!isTicked(ListView, r)) continue;
        ticked << m_lines[r];
        total += m_lines[r].amount;
    }
    // Without a selected node the receipt still prints its room caption, followed by nothing.
    const QTreeWidgetItem *node = TreeViewRoom->currentItem();
    return instantReceiptText(S("收银即付款小票[补]"), {S("房台:") + (node ? nodeRoomName(node->text(0)) : QString())}, ticked,
                              total, m_dm->UserName, when);
}

void TfrmInstantSPrintPayBill::BtnPrintPatchPayUnitClick() { m_dm->PrintSlip(receiptText(Clock::now())); }

void TfrmInstantSPrintPayBill::SpeedButton1Click() { done(mrCancel); }

bool TfrmInstantSPrintPayBill::eventFilter(QObject *watched, QEvent *event)
{
    // By the time a key is released the list has handled the press, so a tick changed by keyboard
    // is already visible to the recount. The event is passed on, not consumed.
    if (watched == ListView && event->type() == QEvent::KeyRelease) ListViewKeyPress();
    return KDialog::eventFilter(watched, event);
}

} // namespace ktv::cashier
