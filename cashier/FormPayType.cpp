/*
 * Takes the payment of a bill, either its settlement or a collection on it, in a grid with one row
 * for each means of payment. The grid holds the rows themselves: line() reads one into a
 * PaymentLine, setCell and setLine write it, and the totals follow amounts and rates. Choosing a
 * pay type may start steps that fill the note or turn the row back to cash. Confirming checks the
 * rows, saves them, and only then prints the card. The class counts rows from 1, the table widget
 * from 0.
 */
#include "cashier/FormPayType.h"
#include "cashier/DataModule.h"
#include "cashier/Screens.h"
#include "carddrivers/Kelmora/Kelmora.h"
#include "database/SysOptions.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "platform/Gb2312.h"
#include "platform/Library.h"
#include "shared/CommitThenPrint.h"
#include "shared/DragHandle.h"
#include "shared/FormInput.h"
#include "shared/cards/CardRoutines.h"
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ktv::cashier {

using procs::PaymentLine;
using procs::PayKind;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

const QString kTitle = S("Ulvar收银管理");
const QString kCardTitle = S("Ulvar会员卡管理");
const QString kNoCard = S("付款操作无法继续。\n\n无法识别当前会员卡或会员卡已被停用，请核对！");
// A new row starts with this pay type, and a card or person step that is left or fails returns its
// row to it.
const QString kCash = S("现金");
const QString kHomeCurrency = S("人民币");

// The codes and the guest of a row, kept with its note.
constexpr int kRowData = Qt::UserRole + 1;

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(30);
    return b;
}

// An amount as typed: a plain number of at most two decimals.
std::optional<Money> typedAmount(const QString &text)
{
    // Both the Money parser and this pattern must accept the text: "12.5" and "-5" pass, while
    // "12.345", "1,000" and an empty cell give nullopt. Zero passes as well.
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.\\d{1,2})?$"));
    bool ok = false;
    const Money m = Money::fromString(text.trimmed(), &ok);
    if (!ok || !plain.match(text.trimmed()).hasMatch()) return std::nullopt;
    return m;
}

// The entries of a list text, one a line.
QStringList entries(const QString &list) { return list.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts); }

// A list entry "code | name": the code, and the name after the separator.
QString entryCode(const QString &entry) { return entry.section(S(" | "), 0, 0).trimmed(); }
// For "07 | Front desk <1>" the code is 07 and the name Front desk: the first cut keeps all that
// follows the first separator, the second drops the part from " <" on. An entry without a
// separator is all code and has an empty name.
QString entryName(const QString &entry) { return entry.section(S(" | "), 1).section(S(" <"), 0, 0).trimmed(); }
} // namespace

// The amount passed in is only a starting value: FormCreate replaces it with the bill's current
// due when it finds the bill. build must run first, since the label and the grid are created
// there.
TfrmPayType::TfrmPayType(QWidget *owner, const QString &accountNo, const QString &amountText, const QString &roomCode)
    : KDialog(owner, Qt::FramelessWindowHint), m_dm(DMod), m_accountNo(accountNo), m_roomCode(roomCode),
      m_amountText(amountText), m_mode(Settlement)
{
    build();
    m_due = Money::fromString(amountText.trimmed());
    LabelShouldPayMoney->setText(amountText);
    FormCreate();
}

// Here the amount given stands and is not read from the bill; zero selects a mode of its own.
// Disabling the print button also stops F5, whose shortcut asks for the button's state.
TfrmPayType::TfrmPayType(QWidget *owner, const QString &accountNo, Money amount, const procs::CollectionWrites &writes)
    : KDialog(owner, Qt::FramelessWindowHint), m_dm(DMod), m_accountNo(accountNo),
      m_mode(amount.isZero() ? CollectionZero : Collection), m_due(amount), m_writes(writes)
{
    build();
    LabelShouldPayMoney->setText(amount.toString());
    PrintAccountUnit->setEnabled(false);
    FormCreate();
}

void TfrmPayType::build()
{
    setObjectName(S("TfrmPayType"));
    setWindowTitle(S("付款方式明细"));
    setFixedSize(475, 416);
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);

    Shape8 = new QWidget(this);
    Shape8->setObjectName(S("Shape8"));
    Shape8->setAutoFillBackground(true);
    Shape8->setStyleSheet(S("#Shape8 { background: #2d5b8c; } QLabel { color: white; }"));
    auto *bar = new QHBoxLayout(Shape8);
    LabelTitle = new QLabel(S("付款方式明细"), Shape8);
    LabelTitle->setObjectName(S("LabelTitle"));
    LabelTitle->setFont(uiFont(12, true));
    bar->addWidget(LabelTitle);
    root->addWidget(Shape8);
    shared::dragBy(Shape8, this);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(10, 4, 10, 4);
    head->addWidget(new QLabel(S("房台名称："), this));
    LabelRoomName = new QLabel(this);
    LabelRoomName->setObjectName(S("LabelRoomName"));
    LabelRoomName->setFont(uiFont(11, true));
    head->addWidget(LabelRoomName);
    head->addStretch();
    head->addWidget(new QLabel(S("应收金额："), this));
    LabelShouldPayMoney = new QLabel(this);
    LabelShouldPayMoney->setObjectName(S("LabelShouldPayMoney"));
    LabelShouldPayMoney->setFont(uiFont(14, true));
    LabelShouldPayMoney->setStyleSheet(S("color: #c00000;"));
    head->addWidget(LabelShouldPayMoney);
    root->addLayout(head);

    DBAdvGrid = new QTableWidget(0, 6, this);
    DBAdvGrid->setObjectName(S("DBAdvGrid"));
    DBAdvGrid->setHorizontalHeaderLabels({QString(), S("付款方式"), S("币种"), S("汇率"), S("付款金额"), S("备注/凭证号码")});
    DBAdvGrid->verticalHeader()->hide();
    DBAdvGrid->setColumnWidth(ColFixed, 12);
    DBAdvGrid->setColumnWidth(ColPayType, 90);
    DBAdvGrid->setColumnWidth(ColCurrency, 70);
    DBAdvGrid->setColumnWidth(ColRate, 55);
    DBAdvGrid->setColumnWidth(ColAmount, 80);
    DBAdvGrid->horizontalHeader()->setStretchLastSection(true);
    DBAdvGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBAdvGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The table reports rows from 0; adding 1 here turns them into the numbers cell(), line() and
    // m_currentRow use.
    connect(DBAdvGrid, &QTableWidget::cellClicked, this, [this](int r, int c) { DBAdvGridClickCell(r + 1, c); });
    // The table reports row -1 when it has no current cell; the last chosen row is kept then.
    connect(DBAdvGrid, &QTableWidget::currentCellChanged, this, [this](int r, int c) {
        if (r >= 0) DBAdvGridClickCell(r + 1, c);
    });
    // Text written by setCell arrives here too, so code that sets an amount or a rate need not
    // refresh the totals itself. Pay type and currency are combo boxes in the cells and do not
    // pass this way.
    connect(DBAdvGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == ColAmount || item->column() == ColRate) updateTotals();
    });
    auto *gridRow = new QHBoxLayout;
    gridRow->setContentsMargins(8, 0, 8, 0);
    gridRow->addWidget(DBAdvGrid);
    root->addLayout(gridRow, 1);

    auto *totals = new QHBoxLayout;
    totals->setContentsMargins(10, 0, 10, 0);
    totals->addWidget(new QLabel(S("实收合计："), this));
    LabelReceived = new QLabel(this);
    LabelReceived->setObjectName(S("LabelReceived"));
    LabelReceived->setFont(uiFont(12, true));
    totals->addWidget(LabelReceived);
    totals->addStretch();
    totals->addWidget(new QLabel(S("找零："), this));
    LabelChange = new QLabel(this);
    LabelChange->setObjectName(S("LabelChange"));
    LabelChange->setFont(uiFont(14, true));
    LabelChange->setStyleSheet(S("color: #c00000;"));
    totals->addWidget(LabelChange);
    root->addLayout(totals);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    BtnAddPayType = button(this, "BtnAddPayType", S("添加(&A)"));
    BtnDelPayType = button(this, "BtnDelPayType", S("删除(&D)"));
    PrintAccountUnit = button(this, "PrintAccountUnit", S("打印帐单(F5)"));
    BtnComfmGetMoney = button(this, "BtnComfmGetMoney", S("确认收款(F8)"));
    BtnClose = button(this, "BtnClose", S("关闭"));
    // Without auto-default, Enter in the dialog does not press one of these buttons. The strong
    // focus policy lets a click take the focus out of a cell.
    for (QPushButton *b : {BtnAddPayType, BtnDelPayType, PrintAccountUnit, BtnComfmGetMoney, BtnClose}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::StrongFocus);
        buttons->addWidget(b);
    }
    // The button that has the keyboard shows it plainly.
    setStyleSheet(S("QPushButton { border: 1px solid #8c8c8c; border-radius: 3px; background: #f3f3f3; padding: 2px 6px; }"
                    "QPushButton:hover { background: #e6eef8; }"
                    "QPushButton:focus { border: 2px solid #1a5fb4; background: #dde9f8; }"
                    "QPushButton:disabled { color: #9a9a9a; background: #ececec; }"));
    root->addLayout(buttons);
    connect(BtnAddPayType, &QPushButton::clicked, this, &TfrmPayType::BtnAddPayTypeClick);
    connect(BtnDelPayType, &QPushButton::clicked, this, &TfrmPayType::BtnDelPayTypeClick);
    connect(PrintAccountUnit, &QPushButton::clicked, this, &TfrmPayType::PrintAccountUnitClick);
    connect(BtnComfmGetMoney, &QPushButton::clicked, this, &TfrmPayType::BtnComfmGetMoneyClick);
    connect(BtnClose, &QPushButton::clicked, this, &TfrmPayType::BtnCloseClick);
    auto *f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(f8, &QShortcut::activated, this, &TfrmPayType::BtnComfmGetMoneyClick);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // The shortcut calls the slot directly and knows nothing of the button, so a disabled button
    // has to be respected by hand.
    connect(f5, &QShortcut::activated, this, [this] {
        if (PrintAccountUnit->isEnabled()) PrintAccountUnitClick();
    });

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// ---- rows

int TfrmPayType::rowCount() const { return DBAdvGrid->rowCount(); }

// Takes a row counted from 1; the cast gives null when the cell holds no combo box.
QComboBox *TfrmPayType::payTypeBox(int row) const
{
    return qobject_cast<QComboBox *>(DBAdvGrid->cellWidget(row - 1, ColPayType));
}

QComboBox *TfrmPayType::currencyBox(int row) const
{
    return qobject_cast<QComboBox *>(DBAdvGrid->cellWidget(row - 1, ColCurrency));
}

// Reads a combo box and a text cell alike. A row out of range or a cell without an item reads as
// empty, so line() can be used on a row still being built.
QString TfrmPayType::cell(int row, int col) const
{
    if (row < 1 || row > rowCount()) return QString();
    if (QComboBox *box = qobject_cast<QComboBox *>(DBAdvGrid->cellWidget(row - 1, col))) return box->currentText();
    const QTableWidgetItem *item = DBAdvGrid->item(row - 1, col);
    return item ? item->text() : QString();
}

// Writes a combo box or a text cell, making the item when there is none; a row out of range is
// ignored. A text the box does not offer is added to its list, because setCurrentText would
// otherwise not select it. The box's signals are held back meanwhile, and a new pay type at once
// decides whether the note can be typed.
void TfrmPayType::setCell(int row, int col, const QString &text)
{
    if (row < 1 || row > rowCount()) return;
    if (QComboBox *box = qobject_cast<QComboBox *>(DBAdvGrid->cellWidget(row - 1, col))) {
        const QSignalBlocker block(box);
        if (box->findText(text) < 0) box->addItem(text);
        box->setCurrentText(text);
        if (col == ColPayType) updateNoteEditable(row);
        return;
    }
    QTableWidgetItem *item = DBAdvGrid->item(row - 1, col);
    if (!item) {
        item = new QTableWidgetItem;
        DBAdvGrid->setItem(row - 1, col, item);
    }
    item->setText(text);
    // A new note drops the codes stored with the old one, so a card number or person code cannot
    // outlive the text that showed it.
    if (col == ColNote) item->setData(kRowData, QVariant());
}

// Only cash, credit card and other rows take a typed note. For the remaining kinds the note is
// written by the card or person steps together with hidden codes, and typing over it would part
// the two.
void TfrmPayType::updateNoteEditable(int row)
{
    QTableWidgetItem *note = DBAdvGrid->item(row - 1, ColNote);
    if (!note) return;
    const PayKind k = procs::payKindOf(cell(row, ColPayType));
    const bool typed = k == PayKind::Cash || k == PayKind::CreditCard || k == PayKind::Other;
    note->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (typed ? Qt::ItemIsEditable : Qt::NoItemFlags));
}

// Gathers what the row shows and the codes hidden in its note item. A rate that does not parse
// becomes the default Rate, so the result may only be trusted for saving after
// BtnComfmGetMoneyClick has tested the cell texts.
PaymentLine TfrmPayType::line(int row) const
{
    PaymentLine l;
    l.payType = cell(row, ColPayType).trimmed();
    l.currency = cell(row, ColCurrency).trimmed();
    l.rate = Rate::parse(cell(row, ColRate).trimmed()).value_or(Rate());
    l.amount = Money::fromString(cell(row, ColAmount).trimmed());
    l.note = cell(row, ColNote).trimmed();
    const QTableWidgetItem *note = DBAdvGrid->item(row - 1, ColNote);
    const QVariantMap data = note ? note->data(kRowData).toMap() : QVariantMap();
    l.cardNo = data.value(S("card")).toString();
    l.personCode = data.value(S("person")).toString();
    l.customerCode = data.value(S("customer")).toString();
    l.guest = data.value(S("guest")).toString();
    return l;
}

// The row's note and what it stands for.
void TfrmPayType::setLine(int row, const PaymentLine &l)
{
    // The note has to be written before the codes, because setCell clears them; it also creates
    // the item that the last line of this method relies on.
    setCell(row, ColNote, l.note);
    QVariantMap data;
    if (!l.cardNo.isEmpty()) data.insert(S("card"), l.cardNo);
    if (!l.personCode.isEmpty()) data.insert(S("person"), l.personCode);
    if (!l.customerCode.isEmpty()) data.insert(S("customer"), l.customerCode);
    if (!l.guest.isEmpty()) data.insert(S("guest"), l.guest);
    DBAdvGrid->item(row - 1, ColNote)->setData(kRowData, data.isEmpty() ? QVariant() : QVariant(data));
}

QList<PaymentLine> TfrmPayType::lines() const
{
    QList<PaymentLine> out;
    for (int r = 1; r <= rowCount(); ++r) out << line(r);
    return out;
}

// Cell widgets and items are put in place before the first setCell, which looks for a box in the
// cell to decide how to write. Only the amount item keeps the default flags and can be edited from
// the start.
void TfrmPayType::addRow(const QString &payType, const QString &currency, const QString &rate, Money amount)
{
    const int r = DBAdvGrid->rowCount();
    DBAdvGrid->insertRow(r);
    auto *fixed = new QTableWidgetItem;
    fixed->setFlags(Qt::ItemIsEnabled);
    DBAdvGrid->setItem(r, ColFixed, fixed);
    auto *payTypes = new QComboBox;
    payTypes->addItems(m_payTypes);
    auto *currencies = new QComboBox;
    currencies->addItems(m_currencies);
    DBAdvGrid->setCellWidget(r, ColPayType, payTypes);
    DBAdvGrid->setCellWidget(r, ColCurrency, currencies);
    // The rate is never typed: it comes from the caller or from currencyChosen. The note is opened
    // for typing by updateNoteEditable where the pay type allows it.
    for (int c : {ColRate, ColNote}) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        DBAdvGrid->setItem(r, c, item);
    }
    DBAdvGrid->setItem(r, ColAmount, new QTableWidgetItem);
    setCell(r + 1, ColPayType, payType);
    updateNoteEditable(r + 1);
    setCell(r + 1, ColCurrency, currency);
    setCell(r + 1, ColRate, rate);
    setCell(r + 1, ColAmount, amount.toString());
    // textActivated comes for the operator's choice only, not for setCurrentText. The row is
    // looked up at that moment, since deleting a row above moves the box: after row 2 is removed,
    // the box of row 3 sits in row 2.
    for (QComboBox *box : {payTypes, currencies}) {
        const int col = box == payTypes ? int(ColPayType) : int(ColCurrency);
        connect(box, &QComboBox::textActivated, this, [this, box, col](const QString &text) {
            for (int row = 1; row <= rowCount(); ++row)
                if (DBAdvGrid->cellWidget(row - 1, col) == box) m_currentRow = row;
            DBAdvGridComboChange(text, col);
        });
    }
}

// Removing a row changes no item, so the totals are refreshed explicitly.
void TfrmPayType::removeRow(int row)
{
    DBAdvGrid->removeRow(row - 1);
    updateTotals();
}

// Gives what the last row has to bring: the due less the value of all rows before it, the last
// row's own amount being left out. With 100.00 due and 60.00 in the first of two rows the result
// is 40.00. For a rate other than 1 that rest is turned into an amount in the row's currency.
Money TfrmPayType::remaining() const
{
    Money m = m_due;
    for (int r = 1; r < rowCount(); ++r) m -= procs::valueOf(line(r));
    const Rate rate = line(rowCount()).rate;
    return rate.isPositive() && rate != Rate::fromWhole(1) ? procs::amountCovering(m, rate) : m;
}

// Adds the rows by valueOf and not by the amounts shown, since these may be in different
// currencies.
Money TfrmPayType::received() const
{
    Money m;
    for (int r = 1; r <= rowCount(); ++r) m += procs::valueOf(line(r));
    return m;
}

void TfrmPayType::updateTotals()
{
    const Money got = received();
    LabelReceived->setText(got.toString());
    LabelChange->setText(procs::changeGiven(got, m_due).toString());
}

// ---- handlers

void TfrmPayType::FormCreate()
{
    // Called at the end of both constructors, once the widgets, the mode and the amount are there.
    // If the bill is not found, the grid stays without rows.
    Dataset *bill = m_dm->ADOQueryTemp;
    if (m_dm->RunQuery(bill, S("SELECT 房台代码, 房台名称, 实收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), m_accountNo}}, true)
        == 0) {
        dlg::showMessage(this, S("取帐单信息失败，请核对！"), kTitle, MsgIcon::Error);
        return;
    }
    LabelRoomName->setText(bill->field(S("房台名称")).asTrimmed());
    m_roomCode = bill->field(S("房台代码")).asTrimmed();
    if (m_mode == Settlement) {
        // What is still to take: the bill's amount due less its collections.
        const procs::SettlementDue d = procs::settlementDue(m_dm->ADOConnection, m_accountNo);
        if (!d.outcome.done()) dlg::showMessage(this, d.outcome.reason, kTitle, MsgIcon::Error);
        // Collections above the bill are shown as nothing due: 300.00 billed with 350.00 collected
        // leaves -50.00, which becomes zero here.
        m_due = d.due.cents() > 0 ? d.due : Money();
        LabelShouldPayMoney->setText(m_due.toString());
    }
    // Both lists must be filled before addRow, which copies them into the boxes of the new row.
    m_currencies = entries(m_dm->GetCurrencyList());
    m_payTypes = entries(m_dm->GetPayTypeList(S("ALL"), false));
    addRow(kCash, kHomeCurrency, S("1"), m_due);
    updateTotals();
    // 0 stands for no chosen row; the handlers that work on the current row test for it and do
    // nothing.
    m_currentRow = 0;
    CurMemberCardNo.clear();
}

void TfrmPayType::DBAdvGridClickCell(int row, int) { m_currentRow = row; }

void TfrmPayType::BtnAddPayTypeClick()
{
    // The row goes in with zero first, because remaining() treats the last row as the one to fill.
    // With 100.00 due and the first row still at 100.00, the new row gets 0.00; with the first
    // lowered to 60.00, it gets 40.00.
    addRow(kCash, kHomeCurrency, S("1"), Money());
    m_currentRow = rowCount();
    DBAdvGrid->setCurrentCell(m_currentRow - 1, ColAmount);
    setCell(m_currentRow, ColAmount, remaining().toString());
}

void TfrmPayType::BtnDelPayTypeClick()
{
    // The first row cannot be deleted, so the grid keeps at least one. After deleting row 3 of 3,
    // qMin moves the choice to row 2.
    if (m_currentRow < 2 || m_currentRow > rowCount()) return;
    removeRow(m_currentRow);
    m_currentRow = qMin(m_currentRow, rowCount());
}

// Undoes a pay type whose steps were not completed. Clearing the note through setCell also removes
// any card or person codes, so the cash row carries nothing over.
void TfrmPayType::cashFallback()
{
    if (m_currentRow < 1 || m_currentRow > rowCount()) return;
    DBAdvGrid->setCurrentCell(m_currentRow - 1, ColAmount);
    setCell(m_currentRow, ColPayType, kCash);
    setCell(m_currentRow, ColNote, QString());
    setCell(m_currentRow, ColAmount, remaining().toString());
}

void TfrmPayType::DBAdvGridComboChange(const QString &text, int col)
{
    if (m_currentRow < 1 || m_currentRow > rowCount()) return;
    // At most one member-card row: a later one turns cash.
    int cards = 0;
    // The counter only rises for card rows, so the first one from the top stays. If row 3 already
    // pays by card and the operator picks the card in row 1, row 3 turns to cash; picked the other
    // way round, row 3 is again the one that changes.
    for (int r = 1; r <= rowCount(); ++r)
        if (cell(r, ColPayType) == S("会员卡") && ++cards > 1) {
            setCell(r, ColPayType, kCash);
            setCell(r, ColNote, QString());
        }
    // A change of currency leaves the pay type alone, so the note and its codes are kept.
    if (col == ColCurrency) {
        currencyChosen(m_currentRow);
        return;
    }
    // Another pay type drops what the row noted for the former one.
    setCell(m_currentRow, ColNote, QString());
    // The operator changed the box directly and not through setCell, so the note's flags still
    // belong to the former pay type.
    updateNoteEditable(m_currentRow);
    switch (procs::payKindOf(text)) {
    case PayKind::MemberCard: case PayKind::MemberCardNamed:
        // The loop above may just have turned this very row back to cash; then there is no card to
        // ask for.
        if (cell(m_currentRow, ColPayType) == text) memberCardSteps();
        break;
    case PayKind::Sign: case PayKind::Charge: case PayKind::House:
        peopleSteps(text.trimmed());
        break;
    default:
        break;
    }
}

void TfrmPayType::currencyChosen(int row)
{
    const QString currency = cell(row, ColCurrency).trimmed();
    const std::optional<Rate> rate = procs::currencyRate(m_dm->ADOConnection, currency);
    // Without a rate the cell is emptied and the amount left as it is; the confirm handler refuses
    // a row whose rate does not parse.
    if (!rate) {
        setCell(row, ColRate, QString());
        dlg::showMessage(this, S("币种【%1】没有有效的汇率，请先设置汇率。").arg(currency), m_dm->MessageTitle, MsgIcon::Warning);
        return;
    }
    setCell(row, ColRate, rate->toString());
    // The row takes what the others leave, in its currency.
    Money rest = m_due;
    // Leaves out the changed row wherever it stands. With 200.00 due and 150.00 in the other rows,
    // the row takes what covers 50.00 at its new rate; when the others already cover the due, its
    // amount is not touched.
    for (int r = 1; r <= rowCount(); ++r)
        if (r != row) rest -= procs::valueOf(line(r));
    if (rest.cents() > 0) setCell(row, ColAmount, procs::amountCovering(rest, *rate).toString());
}

// Gets the card number from one of three sources, tried in fixed order: the card printer, the
// contactless reader, or the keyboard when neither is set up. Whatever the source, the number must
// pass CheckMemberCardPay before it enters the row; otherwise the row pays cash.
void TfrmPayType::memberCardSteps()
{
    const Money amount = Money::fromString(cell(m_currentRow, ColAmount).trimmed());
    QString number;
    bool fromPrinter = false;
    if (m_dm->UseSCCardDrv) {
        if (!dlg::askYesNo(this, S("请插入视窗卡"), kTitle)) {
            cashFallback();
            return;
        }
        fromPrinter = callLibrary<ReadCardFn>(S("Kelmora"), "ReadCard", [&](ReadCardFn readCard) {
            // The text returned belongs to the library, so it is copied into number inside the
            // callback; a null result is read as empty. callLibrary's own result tells whether the
            // function could be called at all.
            const char *text = readCard(m_dm->SCDrvPort);
            number = QString::fromUtf8(text ? text : "").trimmed();
        });
        if (!fromPrinter) {
            cashFallback();
            cardReadFailed(S("视窗卡读卡程序(Kelmora)无法使用。"));
            return;
        }
    } else if (m_dm->UseICCardDrv) {
        number = readContactlessCard();
    } else {
        shared::TfrmInput input(this);
        input.Label->setText(S("请输入会员卡号："));
        input.UpDown->hide();
        input.Edit->setEditText(QString());
        if (dlg::showModal(&input) == mrOk) {
            number = input.text().trimmed();
            // A typed number of any length but six is treated like no number, and the row goes
            // back to cash without a further message.
            if (number.size() != 6) number.clear();
        }
    }
    // An empty read of the card printer fails the card check like any unknown number.
    if ((number.isEmpty() && !fromPrinter) || !CheckMemberCardPay(number, amount)) {
        // CheckMemberCardPay may have stored the number before the operator declined, so it is
        // cleared here.
        CurMemberCardNo.clear();
        cashFallback();
        return;
    }
    // The number is stored twice: as the visible note and as the hidden card code that the receipt
    // and the card printing look for.
    setLine(m_currentRow, PaymentLine{.note = number, .cardNo = number});
}

// Returns the number only for an accepted card and an empty text in every other case. The messages
// for a missing and a refused card are given here, so the caller just falls back to cash.
QString TfrmPayType::readContactlessCard()
{
    const shared::CardReaderSettings reader{m_dm->UseICCardDrv, m_dm->CardType, m_dm->ICDrvPort, m_dm->ICDrvBaud};
    QString number;
    quint32 serial = 0;
    switch (shared::ReadHolderCard(m_dm->ADOConnection, reader, shared::ickMember, true, number, serial)) {
    case shared::hcrAccepted:
        return number;
    case shared::hcrNoCard:
        cardReadFailed(S("读卡器上没有会员卡，或IC卡读写设备没有响应。"));
        return QString();
    case shared::hcrRefused:
        // Unknown, not in use, or a number copied onto another card.
        dlg::showMessage(this, kNoCard, kCardTitle, MsgIcon::Error);
        return QString();
    default:
        return QString();
    }
}

// A card that could not be read: the operator is told, the row pays cash.
void TfrmPayType::cardReadFailed(const QString &why)
{
    // Only tells the operator; changing the row to cash is left to the caller, which does it
    // through cashFallback.
    dlg::showMessage(this, S("读取会员卡失败：") + why + S("\n\n此行改为现金付款。"), kCardTitle, MsgIcon::Warning);
}

bool TfrmPayType::MemberCardExists(const QString &cardNo, bool normalOnly)
{
    // The count must be exactly 1, so an unknown number and a doubled one both fail. normalOnly
    // also demands 状态代码 0, which leaves out cards that are lost, frozen or cancelled.
    return scalar(m_dm->ADOConnection,
                  S("SELECT COUNT(*) FROM T_会员卡信息 WHERE 会员卡编号 = :c") + (normalOnly ? S(" AND 状态代码 = 0") : QString()),
                  {{S("c"), cardNo}})
               .toInt()
           == 1;
}

bool TfrmPayType::CheckMemberCardPay(const QString &cardNo, Money amount)
{
    if (cardNo.isEmpty() || !MemberCardExists(cardNo, true)) {
        dlg::showMessage(this, kNoCard, kCardTitle, MsgIcon::Error);
        return false;
    }
    const Money balance = Money::fromVariant(
        scalar(m_dm->ADOConnection, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = :c AND 状态代码 = 0"), {{S("c"), cardNo}}));
    // A short balance does not rule the card out: with 80.00 on the card and 120.00 in the row, a
    // yes accepts the card but leaves 120.00 in the row, and the operator has to lower it and add
    // cash. A balance equal to the amount goes to the ordinary question below.
    if (balance < amount) {
        if (!dlg::askYesNo(this,
                           S("当前会员卡<") + cardNo + S(">可用余额不足：<") + balance.toString()
                               + S(">，如果要继续使用此卡付款，请修改用会员卡付款的金额，并添加现金付款，使总付款额与应收金额相等。"
                                   "\n\n请确认是否用此会员卡付款？"),
                           kTitle, MsgIcon::Warning))
            return false;
        CurMemberCardNo = cardNo;
        return true;
    }
    CurMemberCardNo = cardNo;
    return dlg::askYesNo(this,
                         S("当前会员卡<") + cardNo + S(">可用余额为：") + balance.toString() + S("\n应付款金额为：")
                             + amount.toString() + S("\n\n请确认是否用此会员卡付款？"),
                         kTitle);
}

// Has the operator choose who answers for an unpaid amount and stores the choice as note and
// codes. Signing needs one person, a charge a guarantor and a customer, and the remaining kind a
// person and a free guest text.
void TfrmPayType::peopleSteps(const QString &payType)
{
    shared::TfrmInput input(this);
    input.setTextMode();
    // The people come from the lists only.
    input.Edit->setEditable(false);
    // The first entry is preselected. An empty list leaves index -1, which the check after the
    // dialog treats like a cancelled choice.
    auto fill = [](QComboBox *box, const QString &list) {
        box->clear();
        box->addItems(entries(list));
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    };
    const PayKind kind = procs::payKindOf(payType);
    if (kind == PayKind::Sign) {
        input.Label->setText(S("请选择签单人："));
        fill(input.Edit, m_dm->GetPrivilegedManList(3, true));
    } else if (kind == PayKind::Charge) {
        input.showSecond(S("请选择记帐(挂账)客户："));
        input.Edit2->setEditable(false);
        input.Label->setText(S("请选择记帐(挂账)保证人："));
        fill(input.Edit, m_dm->GetPrivilegedManList(4, true));
        fill(input.Edit2, m_dm->GetChargeCustomerList(true));
    } else {
        input.showSecond(S("请输入公司招待客户："));
        input.Edit2->clear();
        input.Label->setText(S("请选择公司数权限人："));
        fill(input.Edit, m_dm->GetPrivilegedManList(2, true));
    }
    // A customer must be chosen for a charge only; the guest text of the last kind may stay empty.
    if (dlg::showModal(&input) != mrOk || input.Edit->currentIndex() < 0
        || (kind == PayKind::Charge && input.Edit2->currentIndex() < 0)) {
        cashFallback();
        return;
    }
    // For the person "12 | Desk" a signed row gets the note "12|Desk". A charge to the customer
    // "C5 | Harbour" gets "12|Desk|C5|Harbour", and the last kind ends in the guest text. The
    // codes also go into fields of their own, so nobody has to split the note again.
    const QString entry = input.Edit->currentText();
    PaymentLine l;
    l.personCode = entryCode(entry);
    if (kind == PayKind::Sign) {
        l.note = l.personCode + S("|") + entryName(entry);
    } else if (kind == PayKind::Charge) {
        const QString customer = input.Edit2->currentText();
        l.customerCode = entryCode(customer);
        l.note = l.personCode + S("|") + entryName(entry) + S("|") + l.customerCode + S("|") + entryName(customer);
    } else {
        l.guest = input.text2().trimmed();
        l.note = l.personCode + S("|") + entryName(entry) + S("|") + l.guest;
    }
    setLine(m_currentRow, l);
    DBAdvGrid->setCurrentCell(m_currentRow - 1, ColAmount);
}

// Builds the payment part of the printed bill from the rows as they stand, reading the card
// balance from the database on the way.
QString TfrmPayType::BuildPayText() const
{
    QStringList out{S("*******************付款方式********************")};
    Money total;
    bool balanceShown = false;
    for (int r = 1; r <= rowCount(); ++r) {
        const PaymentLine l = line(r);
        out << procs::payLineText(l.payType, l.amount, l.currency, l.rate, l.note);
        total += procs::valueOf(l);
        if (l.payType == S("会员卡") && !l.cardNo.isEmpty() && !balanceShown) {
            // The balance left once the first card row is paid.
            const Money balance = Money::fromVariant(scalar(
                m_dm->ADOConnection, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = :c AND 状态代码 = 0"), {{S("c"), l.cardNo}}));
            // The payment is not yet written when the bill is printed, so the row's value is taken
            // off here: a balance of 500.00 and a card row of 120.00 print as 380.00.
            out << S("**会员卡余额**: ") + (balance - procs::valueOf(l)).toString();
            balanceShown = true;
        }
    }
    // What was handed over, and what went back.
    if (const Money change = procs::changeGiven(total, m_due); change.cents() > 0)
        out << S("找零: ") + change.toString() + S(" 元");
    out << S("实收金额合计: ") + total.toString() + S(" 元");
    return out.join(QLatin1Char('\n'));
}

void TfrmPayType::PrintAccountUnitClick()
{
    if (m_mode != Settlement) return;
    if (m_currentRow >= 1) DBAdvGrid->setCurrentCell(m_currentRow - 1, ColAmount);
    // The result carries the due and the row amounts as recorded with the print. Both are taken
    // over below, so that the screen and the paper agree.
    const procs::BillPrint printed =
        procs::recordBillPrint(m_dm->ADOConnection, m_accountNo, lines(), m_due, m_dm->UserName, m_dm->UserID);
    if (!printed.outcome.done()) {
        dlg::showMessage(this, printed.outcome.reason, kTitle, MsgIcon::Error);
        return;
    }
    // The print totalled the bill: what is due is what it shows, and the
    // rows are those it printed.
    const bool dueChanged = printed.due != m_due;
    m_due = printed.due;
    LabelShouldPayMoney->setText(m_due.toString());
    bool rowsChanged = false;
    // Both lengths are tested because the record may hold fewer rows than the grid. Only amounts
    // that differ are written, which is how rowsChanged learns whether anything moved.
    for (int r = 1; r <= rowCount() && r <= printed.rows.size(); ++r) {
        const Money amount = printed.rows[r - 1].amount;
        if (line(r).amount == amount) continue;
        setCell(r, ColAmount, amount.toString());
        rowsChanged = true;
    }
    // Rows that could not be brought to a new amount are not taken short of it.
    if (dueChanged && !rowsChanged) m_mustCover = true;
    updateTotals();
    const TSysOptInfo opt = freshSysOptions(m_dm->ADOConnection);
    // Built after due and rows were brought up to date, so the slip shows the recorded figures.
    PaySlipText = BuildPayText();
    showBillPrintScreen(m_accountNo, 0, opt.SysOpt_BookingPhone, opt.SysOpt_VenueName, PaySlipText);
}

void TfrmPayType::showFailure(const QString &reason)
{
    dlg::showMessage(this, S("结算失败！\n\n") + reason, kTitle, MsgIcon::Error);
}

void TfrmPayType::BtnComfmGetMoneyClick()
{
    // Taking the focus closes an open cell editor and commits its text. F8 does not move the focus
    // by itself, so without this the rows could be read without the amount just typed.
    BtnComfmGetMoney->setFocus();
    const QList<PaymentLine> rows = lines();
    // A row that is neither cash nor credit card has to say who or what pays. For card and person
    // rows an empty note also means that their steps were not completed.
    for (int r = 1; r <= rowCount(); ++r) {
        const PayKind k = procs::payKindOf(cell(r, ColPayType));
        if (cell(r, ColNote).trimmed().isEmpty() && k != PayKind::Cash && k != PayKind::CreditCard) {
            dlg::showMessage(this, S("不是现金付款时,备注不能为空或为零!"), m_dm->MessageTitle, MsgIcon::None);
            return;
        }
    }
    for (int r = 1; r <= rowCount(); ++r) {
        const std::optional<Rate> rate = Rate::parse(cell(r, ColRate).trimmed());
        // The texts are tested here because line() turns an unreadable rate into a default and
        // drops the parser's verdict on the amount.
        if (!rate || !rate->isPositive() || !typedAmount(cell(r, ColAmount))) {
            dlg::showMessage(this, S("付款金额和汇率不能为空或为零!"), m_dm->MessageTitle, MsgIcon::None);
            return;
        }
    }
    try {
        Money due = m_due;
        if (m_mode == Settlement) {
            // The due is read again, since collections may have been added while the dialog was
            // open. Unlike m_due it is not raised to zero and may be negative here.
            const procs::SettlementDue d = procs::settlementDue(m_dm->ADOConnection, m_accountNo);
            if (!d.outcome.done()) {
                dlg::showMessage(this, d.outcome.reason, kTitle, MsgIcon::Error);
                return;
            }
            due = d.due;
            // A settlement needs at least one recorded print of the bill; instant payment is the
            // exception.
            if (d.prints < 1 && !d.instantPay) {
                dlg::showMessage(this, S("结算付款前，必须先打印当前帐单。"), kTitle, MsgIcon::Warning);
                return;
            }
        }
        const Outcome rowsOk = procs::checkLines(rows, m_mode != Settlement, due);
        if (!rowsOk.done()) {
            dlg::showMessage(this, rowsOk.reason, m_dm->MessageTitle, MsgIcon::None);
            return;
        }
        const Money taken = received();
        // m_mustCover was set when a print changed the due but no row. If the due rose from 500.00
        // to 530.00 with 500.00 still in the rows, the payment stops here.
        if (m_mustCover && taken < due) {
            dlg::showMessage(this, S("帐单应收金额已变为%1元，付款金额不足，请核对付款明细。").arg(due.toString()), kTitle,
                             MsgIcon::Warning);
            return;
        }
        // A bill already covered by earlier collections may be settled with nothing more taken:
        // due -50.00 and received 0.00 skip the comparison. In all other cases the difference must
        // be acceptable under the options as stored now.
        if (!(m_mode == Settlement && due.cents() <= 0 && taken.isZero())
            && !procs::checkDifference(rows, due, freshSysOptions(m_dm->ADOConnection)).done()) {
            dlg::showMessage(this, S("应收金额与实收金额不符请确认!"), S("Travok娱乐管理"), MsgIcon::Error);
            return;
        }
        if (m_mode == Settlement) {
            const Outcome settled = procs::saveSettlement(m_dm->ADOConnection, m_accountNo, rows, m_dm->UserName, m_dm->UserID);
            if (!settled.done()) {
                showFailure(settled.reason);
                return;
            }
        } else {
            QString why;
            if (!procs::savePreCollection(m_dm->ADOConnection, m_accountNo, rows, due, m_dm->UserName, m_dm->UserID, m_writes,
                                          &why)) {
                showFailure(why);
                return;
            }
        }
    } catch (const DbError &e) {
        showFailure(e.message());
        return;
    }
    // Stands after the try block because the payment is already saved: trouble with the card must
    // not be reported as a failed settlement, and the dialog ends with mrOk.
    printCardConsume();
    done(mrOk);
}

// The card's face after a member-card payment, the payment being written:
// a failure says so and takes nothing again.
void TfrmPayType::printCardConsume()
{
    // Only the card printer can rewrite a card's face; with other readers there is nothing to do
    // after the payment.
    if (!m_dm->UseSCCardDrv) return;
    PaymentLine card;
    for (const PaymentLine &l : lines())
        if (l.payType == S("会员卡") && !l.cardNo.isEmpty()) {
            card = l;
            break;
        }
    if (card.cardNo.isEmpty()) return;
    dlg::showMessage(this, S("请插入视窗卡后，点击确定\"按钮\"。"), kTitle, MsgIcon::None);
    const shared::CommittedWork work{
        .done = S("%1已完成，会员卡%2已支付%3元。").arg(m_mode == Settlement ? S("结算") : S("收款"), card.cardNo,
                                                        procs::valueOf(card).toString()),
        .reprint = S("会员卡余额可在会员卡管理中查看。"),
        .title = kTitle,
        .printed = S("会员卡卡面")};
    shared::printAfterCommit(this, work, [&] {
        // Queried after the payment was saved, so the balance is already the new one and nothing
        // is subtracted, unlike in BuildPayText. If the card or its member file is not found,
        // nothing is printed.
        Dataset *q = m_dm->ADOQueryTemp;
        if (m_dm->RunQuery(q,
                           S("SELECT d.姓名, k.余额, k.类别名称, k.积分, k.发卡日期, k.累计消费金额 FROM T_会员卡信息 k "
                             "JOIN T_会员档案 d ON d.会员卡编号 = k.会员卡编号 WHERE k.会员卡编号 = :c"),
                           {{S("c"), card.cardNo}}, true)
            == 0)
            return;
        // The order is that of the print function's parameters: number, name, amount paid,
        // balance, points, card type, issue date, total spent. The list stays alive until the call
        // has returned, so the texts handed to the library remain valid.
        const QList<QByteArray> face{card.cardNo.toUtf8(),
                                     q->field(S("姓名")).asTrimmed().toUtf8(),
                                     procs::valueOf(card).toString().toUtf8(),
                                     q->field(S("余额")).asMoney().toString().toUtf8(),
                                     QByteArray::number(q->field(S("积分")).asInt64()),
                                     q->field(S("类别名称")).asTrimmed().toUtf8(),
                                     q->field(S("发卡日期")).asTrimmed().left(10).toUtf8(),
                                     q->field(S("累计消费金额")).asMoney().toString().toUtf8()};
        const int port = m_dm->SCDrvPort;
        // A library or function that cannot be used becomes a UserError, raised within the work
        // given to printAfterCommit and so apart from the saved payment.
        if (!callLibrary<PrintCardFaceFn>(S("Kelmora"), "PrintCardConsume", [&](PrintCardFaceFn print) {
                print(face[0], face[1], face[2], face[3], face[4], face[5], face[6], face[7], port);
            }))
            throw UserError(S("视窗卡打印库Kelmora无法加载，或其中没有卡面打印功能。"));
    });
}

void TfrmPayType::BtnCloseClick() { done(mrCancel); }

void TfrmPayType::done(int r) { KDialog::done(r); }

// ---- entries

int showPayTypeScreen(QWidget *owner, const QString &accountNo, Money amount, const QString &title,
                      const CollectionWrites &writes)
{
    // The caller's title replaces the default set in build. The result is mrOk only when the
    // collection was saved.
    TfrmPayType f(owner, accountNo, amount, writes);
    f.LabelTitle->setText(title);
    f.setWindowTitle(title);
    return dlg::showModal(&f);
}

// Opens the dialog in settlement mode; amountText is what the caller shows, while the amount to
// take is worked out from the bill.
int showSettlementScreen(QWidget *owner, const QString &accountNo, const QString &amountText, const QString &roomCode)
{
    TfrmPayType f(owner, accountNo, amountText, roomCode);
    return dlg::showModal(&f);
}

} // namespace ktv::cashier
