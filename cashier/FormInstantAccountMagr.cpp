/*
 * Shows and settles the bill of an instant-pay table: its order lines filtered by payment state,
 * the payments taken, the minimum charge and the clearing of the table. BtnRefreshClick is the
 * centre: it reads the room, takes the bill number from it, then reloads the bill, both grids and
 * the buttons, so anything that changes the bill is followed by a refresh or by closing the
 * window. Lines and bill live in the data module's shared queries, while payments are read through
 * local datasets. Clearing runs in a strict order: instant-pay check, unpaid check, confirmation,
 * new totals, optional print, commit, notice to the system, close.
 */
#include "cashier/FormInstantAccountMagr.h"
#include "cashier/FormChildRoomListCashier.h"
#include "cashier/FormMemberInfo.h"
#include "cashier/Screens.h"
#include "database/procs/BillProcs.h"
#include "database/procs/Payments.h"
#include "database/SysOptions.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "platform/Gb2312.h"
#include "shared/BillView.h"
#include "shared/FormOrderDish.h"
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace ktv::cashier {

namespace {
const QString kTitle = QStringLiteral("Travok娱乐管理");
const QString kCashTitle = QStringLiteral("Ulvar收银管理");

// Column names, table names and SQL are Chinese text in narrow literals, so the source must reach
// the compiler as UTF-8 for the queries to match the database.
QString S(const char *s) { return QString::fromUtf8(s); }

// The lines each tab shows, besides the bill's uncancelled ones.
QString tabCondition(int tag)
{
    // The result is pasted into the SQL text by loadLines, so it must stay fixed text and never
    // carry input. Tag 0 gives an empty string, which adds no condition. Tag 3, the payments tab,
    // does not get this far because Label38Click returns first.
    switch (tag) {
    case 1: return S("付款状态 = '已付款'");
    case 2: return S("付款状态 = '未付款'");
    default: return QString();
    }
}

const QColor kHighlight(0x3d, 0x7e, 0xc9);
} // namespace

// The order matters: build creates the widgets that the refresh inside FormCreate writes to, and
// the totals are worked out before that refresh reads the bill's sums.
TfrmInstantAccountMagr::TfrmInstantAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode,
                                               const QString &roomName)
    : TBillWindow(owner, accountNo, roomCode, roomName, true)
{
    setObjectName(QStringLiteral("TfrmInstantAccountMagr"));
    build();
    runAccountTotal();
    LinesQuery = tabCondition(0);
    FormCreate();
}

// buildShared has to come first, because the layouts and connections below use widgets that are
// not created here, such as DBGridOrderedMenu, BtnBalance and SpeedButton2.
void TfrmInstantAccountMagr::build()
{
    // Each pair is the field name in the line query, then the heading shown for it; the two may
    // differ, as with 明细号 shown as 单号. The column width set below counts on 菜品名称 staying second.
    buildShared({{"明细号", "单号"}, {"菜品名称", "菜品名称"}, {"单价", "单价"}, {"数量", "数量"}, {"单位", "单位"},
                 {"金额", "金额"}, {"出品状态", "出品状态"}, {"付款状态", "付款状态"}, {"提赠人姓名", "提赠(取酒)"},
                 {"点菜人姓名", "点菜人"}, {"传菜人姓名", "传菜人"}, {"现卖否", "现卖"}, {"备注", "备注"}});

    DBGridOrderedMenu->horizontalHeader()->setDefaultSectionSize(64);
    DBGridOrderedMenu->setColumnWidth(1, 130);

    // ---- tabs
    auto tab = [this](const char *shape, const char *name, const QString &caption, int tag, QLabel **label) {
        auto *f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(shape));
        // Without this the frame would not paint its own background, and the colour highlightTab
        // puts in the palette would not show.
        f->setAutoFillBackground(true);
        f->setFrameShape(QFrame::StyledPanel);
        auto *l = new QLabel(caption, f);
        l->setObjectName(QString::fromLatin1(name));
        // The tag is the tab's identity: eventFilter reads it back from the clicked label and
        // hands it to Label38Click. It must equal the frame's position in highlightTab's array.
        l->setProperty("tag", tag);
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so the window watches the label's mouse events itself.
        l->installEventFilter(this);
        auto *box = new QHBoxLayout(f);
        box->setContentsMargins(10, 4, 10, 4);
        box->addWidget(l);
        *label = l;
        return f;
    };
    Shape38 = tab("Shape38", "Label38", QStringLiteral("全部消费明细"), 0, &Label38);
    Shape36 = tab("Shape36", "Label36", QStringLiteral("已付款明细"), 1, &Label36);
    ShapeC = tab("ShapeC", "LabelC", QStringLiteral("未付款明细"), 2, &LabelC);
    Shape17 = tab("Shape17", "Label17", QStringLiteral("付款方式明细"), 3, &Label17);
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(2);
    for (QFrame *f : {Shape38, Shape36, ShapeC, Shape17}) tabs->addWidget(f);
    tabs->addStretch();
    // Needs all four frames to exist, since it recolours every one of them.
    highlightTab(0);

    // ---- payments
    DBAdvStringGrid1 = new QTableWidget(0, 7, this);
    DBAdvStringGrid1->setObjectName(QStringLiteral("DBAdvStringGrid1"));
    DBAdvStringGrid1->setHorizontalHeaderLabels({S("付款方式名称"), S("汇率"), S("币种"), S("应收金额"), S("付款金额"),
                                                 S("收银员姓名"), S("备注/凭证")});
    DBAdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvStringGrid1->verticalHeader()->hide();
    DBAdvStringGrid1->horizontalHeader()->setDefaultSectionSize(72);
    DBAdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    // Both grids sit in the same column of the layout and Label38Click shows one at a time; the
    // window starts on the order lines.
    DBAdvStringGrid1->hide();
    LabelPayedMoney = new QLabel(this);
    LabelPayedMoney->setObjectName(QStringLiteral("LabelPayedMoney"));
    LabelPayedMoney->setFont(uiFont(11, true));
    auto *payedRow = new QHBoxLayout;
    payedRow->addStretch();
    payedRow->addWidget(new QLabel(QStringLiteral("已付款总额："), this));
    payedRow->addWidget(LabelPayedMoney);

    // ---- the bill panel
    PanelAccountUnit = new QFrame(this);
    PanelAccountUnit->setObjectName(QStringLiteral("PanelAccountUnit"));
    PanelAccountUnit->setFrameShape(QFrame::StyledPanel);
    PanelAccountUnit->setFixedWidth(250);
    QWidget *p = PanelAccountUnit;
    DBEdit8 = billEdit(p, "DBEdit8", true);
    DBEdit_MemberID = billEdit(p, "DBEdit_MemberID");
    DBEdit_MemberName = billEdit(p, "DBEdit_MemberName");
    DBAdvSpinEdit = new QSpinBox(p);
    DBAdvSpinEdit->setObjectName(QStringLiteral("DBAdvSpinEdit"));
    // The spin box clamps what it is given, so a bill with 0 guests shows 1 and one with 120 shows
    // 100.
    DBAdvSpinEdit->setRange(1, 100);
    auto *form = new QGridLayout(p);
    form->addWidget(new QLabel(QStringLiteral("订 位 人："), p), 0, 0);
    form->addWidget(DBEdit8, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("会员卡号："), p), 1, 0);
    form->addWidget(DBEdit_MemberID, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("客户姓名："), p), 2, 0);
    form->addWidget(DBEdit_MemberName, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("本台人数："), p), 3, 0);
    form->addWidget(DBAdvSpinEdit, 3, 1);
    // Disabling the frame disables every field in it, so the bill's data is for reading only.
    PanelAccountUnit->setEnabled(false);

    auto *minimum = new QFrame(this);
    minimum->setObjectName(QStringLiteral("PanelMinConsume"));
    minimum->setFrameShape(QFrame::StyledPanel);
    minimum->setFixedWidth(250);
    CheckBoxUseMinConsume = new QCheckBox(QStringLiteral("低消房台"), minimum);
    CheckBoxUseMinConsume->setObjectName(QStringLiteral("CheckBoxUseMinConsume"));
    CheckBoxUseMinConsume->setEnabled(false);
    EditMinConsume = billEdit(minimum, "EditMinConsume", true);
    EditMinConsume->setEnabled(false);
    Label9 = new QLabel(minimum);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setFont(uiFont(10, true));
    SpeedButton3 = billButton(minimum, "SpeedButton3", QStringLiteral("预(补)收最低消费"));
    auto *minForm = new QGridLayout(minimum);
    minForm->addWidget(CheckBoxUseMinConsume, 0, 0, 1, 2);
    minForm->addWidget(new QLabel(QStringLiteral("最低金额："), minimum), 1, 0);
    minForm->addWidget(EditMinConsume, 1, 1);
    minForm->addWidget(new QLabel(QStringLiteral("低消状态："), minimum), 2, 0);
    minForm->addWidget(Label9, 2, 1);
    minForm->addWidget(SpeedButton3, 3, 0, 1, 2);

    SpeedButton6 = billButton(this, "SpeedButton6", QStringLiteral("清台"));
    SpeedButton6->setMinimumHeight(36);

    auto *left = new QVBoxLayout;
    left->addLayout(tabs);
    left->addWidget(DBGridOrderedMenu, 1);
    left->addWidget(DBAdvStringGrid1, 1);
    left->addLayout(sumsLayout());
    left->addLayout(payedRow);
    left->addLayout(lineActionsLayout());
    auto *right = new QVBoxLayout;
    right->addWidget(PanelAccountUnit);
    right->addWidget(SpeedButton2);
    right->addWidget(minimum);
    right->addStretch();
    right->addWidget(BtnBalance);
    right->addWidget(SpeedButton6);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(titleBar());
    layout->addLayout(toolbarLayout());
    layout->addLayout(body, 1);
    layout->addLayout(bottomLayout());

    connect(BtnChangeAccountUnit, &QToolButton::clicked, this, &TfrmInstantAccountMagr::BtnChangeAccountUnitClick);
    connect(ToolButton4, &QToolButton::clicked, this, &TfrmInstantAccountMagr::ToolButton4Click);
    connect(BtnBalance, &QPushButton::clicked, this, &TfrmInstantAccountMagr::BtnBalanceClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmInstantAccountMagr::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TfrmInstantAccountMagr::SpeedButton3Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TfrmInstantAccountMagr::SpeedButton6Click);
}

// ---- creation and refresh

void TfrmInstantAccountMagr::FormCreate()
{
    // On a narrower screen the size is left to the layout, as 1000 pixels would not fit.
    if (const QScreen *s = QGuiApplication::primaryScreen(); s && s->geometry().width() >= 1000) resize(1000, 600);
    LabelVersion->setText(QStringLiteral("Travok酒吧娱乐管理系统"));
    BtnChangeAccountUnit->setEnabled(false);
    BtnRefreshClick();
    // Returning and cancelling items each need two things at once: the operator's right and the
    // system option. These states are set on creation and are not worked out again by
    // BtnRefreshClick.
    BtnSendBackMenu->setEnabled(m_dm->RightModifyItem && m_dm->SysOpt.SysOpt_CanModfOrderList);
    BtnModifMenu_Del->setEnabled(m_dm->RightModifyItem && m_dm->SysOpt.SysOpt_CanCancelOrderList);
    BtnModifMenu_Modif->setEnabled(false);
}

// Refills the shared line query for AccountNo and LinesQuery, so both must be set beforehand. With
// the unpaid tab the condition becomes 取消单否 = 0 AND 付款状态 = '未付款'; with an empty LinesQuery only
// cancelled lines are left out.
void TfrmInstantAccountMagr::loadLines()
{
    // Lines still pending (no 明细号 yet) show too: the table's guests
    // ordered them.
    m_dm->RunQuery(m_dm->ADOQueryConsume,
                   S("SELECT * FROM T_消费明细库 WHERE 帐单号 = :b AND 取消单否 = 0%1 ORDER BY 落单序号, ID")
                       .arg(LinesQuery.isEmpty() ? QString() : S(" AND ") + LinesQuery),
                   {{S("b"), AccountNo}}, true);
    // Gives the line actions a current row straight after loading; an empty bill has no row to
    // select.
    if (!m_dm->ADOQueryConsume->isEmpty()) DBGridOrderedMenu->selectRow(0);
}

void TfrmInstantAccountMagr::loadPayments()
{
    Dataset pays(m_dm->ADOConnection);
    pays.setSql(S("SELECT 付款方式名称, 汇率, 币种, 应收金额, 付款金额, 收银员姓名, 备注 FROM T_帐单付款方式明细 WHERE 帐单号 = :b "
                  "ORDER BY ID"));
    pays.bind(S("b"), AccountNo);
    pays.open();
    // Old rows go first, otherwise every refresh would append the same payments again.
    DBAdvStringGrid1->setRowCount(0);
    Money total;
    for (pays.first(); !pays.eof(); pays.next()) {
        const int r = DBAdvStringGrid1->rowCount();
        DBAdvStringGrid1->insertRow(r);
        const QStringList cells{pays.field(S("付款方式名称")).asTrimmed(), Rate::orZero(pays.field(S("汇率")).value()).toString(),
                                pays.field(S("币种")).asTrimmed(), pays.field(S("应收金额")).asMoney().toString(),
                                pays.field(S("付款金额")).asMoney().toString(), pays.field(S("收银员姓名")).asTrimmed(),
                                pays.field(S("备注")).asTrimmed()};
        for (int c = 0; c < cells.size(); ++c) DBAdvStringGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
        // A payment that cannot be valued at its rate is still listed but adds nothing to the
        // total. Cents are kept here: lines worth 10.60 and 20.70 give 31.30, while the printed
        // text cuts each line and gives 30.
        total += procs::paidAtRate(pays.field(S("付款金额")).value(), pays.field(S("汇率")).value()).value_or(Money());
    }
    LabelPayedMoney->setText(total.toString());
}

// Brings the whole window in line with the database. If the room cannot be read it returns at once
// and everything keeps its former values.
void TfrmInstantAccountMagr::BtnRefreshClick()
{
    TRoomInfo info;
    if (m_dm->GetRoomInfo(RoomCode, info) != 1) return;
    CurState = info.RoomState;
    // The bill number follows the room, not the constructor's argument, and must be set before the
    // queries below, which bind it.
    AccountNo = info.AccountNo;
    m_dm->RunQuery(m_dm->ADOQueryAccountUnit, S("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), AccountNo}}, true);
    // The grid goes back to all lines; the highlighted tab stays.
    LinesQuery = tabCondition(0);
    loadLines();
    loadPayments();

    showRoomStateBox(EditRoomState, *m_dm, CurState);
    EditRoomName->setText(RoomName);
    CheckBoxUseMinConsume->setChecked(info.UseMinConsume);
    EditMinConsume->setText(QString::number(info.MinConsume));
    // States 0 and 2 both leave something to collect, so the button depends only on whether the
    // room uses a minimum. State 1 switches it off. Any other value leaves the label and button as
    // they were.
    switch (info.MinConsumeCollected) {
    case 0:
        Label9->setText(QStringLiteral("未收取最低消费"));
        SpeedButton3->setEnabled(info.UseMinConsume);
        break;
    case 1:
        Label9->setText(QStringLiteral("已收取最低消费"));
        SpeedButton3->setEnabled(false);
        break;
    case 2:
        Label9->setText(QStringLiteral("补收取最低消费"));
        SpeedButton3->setEnabled(info.UseMinConsume);
        break;
    default:
        break;
    }

    Dataset *b = m_dm->ADOQueryAccountUnit;
    // Guards every field read below: without a bill row the texts go blank and the guest count
    // falls back to 1, the lowest value the spin box takes.
    const bool has = b->isActive() && !b->isEmpty();
    auto text = [&](const char *f) { return has ? b->field(S(f)).asTrimmed() : QString(); };
    DBEdit8->setText(text("订位人姓名"));
    DBEdit_MemberID->setText(text("会员卡编号"));
    DBEdit_MemberName->setText(text("客户姓名"));
    DBAdvSpinEdit->setValue(has ? b->field(S("消费人数")).asInt() : 1);
    DBTextCount->setText(has ? QString::number(b->field(S("菜类消费数量")).asInt64()) : QString());
    DBTextAmount->setText(has ? b->field(S("菜类消费金额")).asMoney().toString() : QString());
    DBTextGift->setText(has ? b->field(S("赠送金额")).asMoney().toString() : QString());
    LabelAccountNo->setText(text("帐单号"));
    LabelOpenTime->setText(text("开台时间"));

    const Offered o = setToolbar();
    // Placed after setToolbar so that the button ends up disabled whatever state setToolbar gave
    // it. The clear button follows the same offer as the balance button.
    BtnChangeAccountUnit->setEnabled(false);
    SpeedButton6->setEnabled(o.balance);
}

// Recolours all four frames, not just the new one, so the earlier highlight is undone with the
// window's own palette. The array order has to match the tags 0 to 3 given in build.
void TfrmInstantAccountMagr::highlightTab(int tag)
{
    m_tab = tag;
    QFrame *shapes[] = {Shape38, Shape36, ShapeC, Shape17};
    for (int i = 0; i < 4; ++i) {
        QPalette pal = shapes[i]->palette();
        pal.setColor(QPalette::Window, i == tag ? kHighlight : palette().color(QPalette::Button));
        pal.setColor(QPalette::WindowText, i == tag ? Qt::white : palette().color(QPalette::ButtonText));
        shapes[i]->setPalette(pal);
    }
}

// Serves all four tabs. Tag 3 only swaps the grids and shows the payments read by the last
// refresh; the others set the line condition and query again. A tag outside 0 to 3 changes
// nothing.
void TfrmInstantAccountMagr::Label38Click(int tag)
{
    if (tag < 0 || tag > 3) return;
    highlightTab(tag);
    DBGridOrderedMenu->hide();
    DBAdvStringGrid1->hide();
    if (tag == 3) {
        DBAdvStringGrid1->show();
        return;
    }
    LinesQuery = tabCondition(tag);
    loadLines();
    DBGridOrderedMenu->show();
}

// ---- the bill

int TfrmInstantAccountMagr::unpaidCount() const
{
    // Counts over the whole bill, whichever tab is shown, because printing and clearing both
    // depend on the answer. Cancelled lines do not block either of them.
    return scalar(m_dm->ADOConnection,
                  S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 付款状态 = '未付款' AND 取消单否 = 0"),
                  {{S("b"), AccountNo}})
        .toInt();
}

// Builds the payment section of the printed bill: a heading, one line per payment with a non-zero
// amount, and the total received in whole yuan.
QString TfrmInstantAccountMagr::BuildPaymentLinesText() const
{
    Dataset pays(m_dm->ADOConnection);
    pays.setSql(S("SELECT 付款方式名称, 付款金额, 备注, 币种, 汇率 FROM T_帐单付款方式明细 WHERE 帐单号 = :b AND 付款金额 <> 0"));
    pays.bind(S("b"), AccountNo);
    pays.open();
    QStringList out{S("*******************付款方式********************")};
    qint64 total = 0;
    for (pays.first(); !pays.eof(); pays.next()) {
        const Money amount = pays.field(S("付款金额")).asMoney();
        const Rate rate = Rate::orZero(pays.field(S("汇率")).value());
        out << procs::payLineText(pays.field(S("付款方式名称")).asTrimmed(), amount, pays.field(S("币种")).asTrimmed(), rate,
                                  pays.field(S("备注")).asTrimmed(), true);
        // Each payment is cut to whole yuan before it is added, so 10.60 and 20.70 count as 10 +
        // 20 = 30. Adding first and cutting afterwards would give 31.
        total += procs::paidAtRate(amount, rate).wholeTruncated();
    }
    out << S("实收金额合计: ") + QString::number(total) + S(" 元");
    return out.join(QLatin1Char('\n'));
}

// Returns false both when unpaid lines forbid printing and when showBillPrint reports false;
// SpeedButton6Click relies on this to stop before the commit.
bool TfrmInstantAccountMagr::printBill()
{
    if (const int unpaid = unpaidCount(); unpaid > 0) {
        dlg::showMessage(this, S("您现在不能打印帐单。系统发现还有 %1 笔未付款项。").arg(unpaid), kCashTitle, MsgIcon::Error);
        return false;
    }
    return showBillPrint(BuildPaymentLinesText());
}

void TfrmInstantAccountMagr::BtnBalanceClick() { printBill(); }

// Asks the database for the bill's own category instead of trusting what the window was opened
// with. It shows the refusal itself, so a caller only has to return.
bool TfrmInstantAccountMagr::isInstantBill()
{
    const bool instant = scalar(m_dm->ADOConnection, S("SELECT 收入类别 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), AccountNo}})
                             .toInt()
                         == 1;
    if (!instant) dlg::showMessage(this, QStringLiteral("此房台不是即付款台。"), kCashTitle, MsgIcon::Error);
    return instant;
}

void TfrmInstantAccountMagr::SpeedButton6Click()
{
    // A private room's bill would be settled here with no money taken.
    if (!isInstantBill()) return;
    if (const int unpaid = unpaidCount(); unpaid > 0) {
        dlg::showMessage(this, S("您现在不能清台。系统发现还有 %1 笔未付款项。").arg(unpaid), kCashTitle, MsgIcon::Error);
        return;
    }
    if (!dlg::askYesNo(this, QStringLiteral("是否确认清台?"), kTitle)) return;
    // Totals are renewed before printing and committing, so that both work from current sums; a
    // failure here ends the clearing with nothing committed.
    if (const Outcome total = runAccountTotal(); !total.done()) {
        dlg::showMessage(this, QStringLiteral("清台失败：") + total.reason, kTitle, MsgIcon::Warning);
        return;
    }
    // Printing comes before the commit, so a print that does not go through leaves the bill
    // unsettled. printBill counts the unpaid lines again, which catches one added while the
    // question was open. With the option off, nothing is printed.
    if (m_dm->SysOpt.SysOpt_InstantClearRoomAfterPr && !printBill()) return;
    const Outcome settled = procs::CommitAccountUnit{.accountNo = AccountNo, .commitType = 1, .desc = QString(),
                                                     .userName = m_dm->UserName, .userId = m_dm->UserID}
                                .call(m_dm->ADOConnection);
    if (!settled.done()) {
        dlg::showMessage(this, QStringLiteral("清台失败：") + settled.reason, kTitle, MsgIcon::Warning);
        return;
    }
    // Sent only once the commit has succeeded, so no one is told of a room change that did not
    // happen.
    m_dm->SendSysDDEMsg(MsgRoomStateChanged);
    done(mrOk);
}

void TfrmInstantAccountMagr::SpeedButton3Click()
{
    // Read afresh, because the amount due and the collected state may have changed since the last
    // refresh.
    TRoomInfo info;
    if (m_dm->GetRoomInfo(RoomCode, info) != 1) return;
    if (info.MinConsumeCollected != 0 && info.MinConsumeCollected != 2) {
        // Collected at another station since this window was refreshed.
        dlg::showMessage(this, QStringLiteral("当前房台的最低消费已由其他收银站收取，无需重复收取。"), kTitle, MsgIcon::Warning);
        BtnRefreshClick();
        return;
    }
    // With a minimum of 300 and 180.50 paid on counted lines, the paid part is cut to 180 and 120
    // is left to collect. With 320 paid the minimum is already covered and no payment dialog
    // opens.
    const MinimumCollection c = minimumFromCountedLines(m_dm->ADOConnection, info);
    if (c.step == MinimumCollection::AlreadyCovered) {
        QString reason;
        // Passes on the state the calculation started from, so the mark is refused if another
        // station collected in between; the refresh then shows that station's result.
        if (!markMinimumCollected(m_dm->ADOConnection, info.RoomCode, info.MinConsumeCollected, &reason)) {
            dlg::showMessage(this, reason, kTitle, MsgIcon::Warning);
            BtnRefreshClick();
            return;
        }
        dlg::showMessage(this,
                         info.MinConsumeCollected == 2
                             ? QStringLiteral("当前房台以付款金额已超过最低消费，无需再补收最低消费。")
                             : QStringLiteral("当前房台已付款（不入低消）消费项已超过最低消费，无需再补收最低消费。"),
                         kTitle, MsgIcon::None);
        return;
    }
    // Explains why the amount is lower than the full minimum. It is only a notice for a first
    // collection, and the payment dialog follows either way.
    if (info.MinConsumeCollected == 0 && c.paid > 0)
        dlg::showMessage(this, QStringLiteral("当前房台有已付款（不入低消）消费项[%1元]，需补收低消[%2元]。").arg(c.paid).arg(c.amount),
                         kTitle, MsgIcon::Warning);
    collectMinimum(this, info, c.amount);
    // Runs whatever the dialog returned, so the state label, button and payments match the
    // database after a payment and after a cancel alike.
    BtnRefreshClick();
}

void TfrmInstantAccountMagr::SpeedButton2Click() { showMemberInfoForCard(this, DBEdit_MemberID->text().trimmed()); }

// F9 calls this directly, so it can run while the button is disabled and has to check the right
// and the room itself.
void TfrmInstantAccountMagr::BtnChangeAccountUnitClick()
{
    // The bill of an instant-pay table is not changed here: the toggle
    // only checks, and the fields stay read-only.
    BtnChangeAccountUnit->setChecked(false);
    if (!m_dm->RightModifyBill) {
        dlg::showMessage(this, QStringLiteral("对不起，您没有【修改帐单】的操作权限。"), kTitle, MsgIcon::Error);
        return;
    }
    if (!m_dm->CheckRoomCanOperate(false, RoomCode)) return;
    PanelAccountUnit->setEnabled(false);
    BtnChangeAccountUnit->setText(QStringLiteral("改单"));
}

// Closes with the same result as a completed clearing, so the caller cannot tell the two apart by
// the return value.
void TfrmInstantAccountMagr::ToolButton4Click() { done(mrOk); }

// ---- the line panel's rules

bool TfrmInstantAccountMagr::cancelRefused(const Dataset &line)
{
    // Members of a set meal are recognised by an amount of zero or less; a line of even 0.01
    // passes on to the payment check.
    if (line.field(S("金额")).asMoney().cents() <= 0) {
        dlg::showMessage(this, QStringLiteral("非法操作！套餐成员不能取消。"), kCashTitle, MsgIcon::Warning);
        return true;
    }
    if (line.field(S("付款状态")).asTrimmed() == S("已付款")) {
        dlg::showMessage(this, QStringLiteral("非法操作！已付款菜品不能取消。"), kCashTitle, MsgIcon::Warning);
        return true;
    }
    return false;
}

// The logged-in operator counts as the one who authorises a cancellation; nobody else is asked,
// and the result always holds a value.
std::optional<QString> TfrmInstantAccountMagr::cancellingManager() { return m_dm->UserID; }

// True means refused. A room that cannot be read refuses without a message here. After that the
// room must be in use, in either of its two occupied states.
bool TfrmInstantAccountMagr::returnRefused(const Dataset &line)
{
    TRoomInfo info;
    if (m_dm->GetRoomInfo(RoomCode, info) != 1) return true;
    if (info.RoomState != RoomState::Occupied && info.RoomState != RoomState::Member) {
        dlg::showMessage(this, QStringLiteral("当前房台非<开台使用状态>，不能进行退品操作。"), kCashTitle, MsgIcon::Error);
        return true;
    }
    // Only flow mode 1, where the waiter takes the money, bars unpaid lines from being returned;
    // in other modes the payment state does not matter.
    if (m_dm->SysOpt.SysOpt_InstantPayFlowMode == 1
        && line.field(S("付款状态")).asTrimmed() == S("未付款")) {
        dlg::showMessage(this, QStringLiteral("传菜人收款模式下，未付款菜品不能退品。"), kCashTitle, MsgIcon::Warning);
        return true;
    }
    return false;
}

// Keeps this window to instant-pay tables: any other room is turned down with a message.
bool TfrmInstantAccountMagr::takesRoom(bool instantPay)
{
    if (!instantPay) dlg::showMessage(this, QStringLiteral("此房台不是即付款台。"), kCashTitle, MsgIcon::Error);
    return instantPay;
}

// ---- keys

void TfrmInstantAccountMagr::keyPressEvent(QKeyEvent *e)
{
    // Keys call the handlers directly, so a disabled button does not stop its key. Escape is taken
    // here to close with mrOk. KDialog gets only the keys that keyAction does not use.
    switch (e->key()) {
    case Qt::Key_F7: BtnBalanceClick(); return;
    case Qt::Key_F8: ToolButton7Click(); return;
    case Qt::Key_F9: BtnChangeAccountUnitClick(); return;
    case Qt::Key_Escape: ToolButton4Click(); return;
    default:
        if (!keyAction(e->key())) KDialog::keyPressEvent(e);
    }
}

bool TfrmInstantAccountMagr::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on release and swallows the event once a tab label matches. Everything else must go on
    // to TBillWindow, or its own filtering would stop working.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (QLabel *l : {Label38, Label36, LabelC, Label17})
            if (watched == l) {
                Label38Click(l->property("tag").toInt());
                return true;
            }
    }
    return TBillWindow::eventFilter(watched, event);
}

int showInstantAccountMagrScreen(const QString &accountNo, const QString &roomCode, const QString &roomName)
{
    // The constructor already loads the bill, so the window is filled before it appears. It lives
    // on the stack and is gone once the modal loop ends; only the result is passed on.
    TfrmInstantAccountMagr window(nullptr, accountNo, roomCode, roomName);
    return dlg::showModal(&window);
}

} // namespace ktv::cashier
