/*
 * Shows one room's bill with its order lines and lets the cashier change its settings, print it
 * and settle it. Refreshing looks up the room's current bill, recalculates it and fills the panel
 * from the stored row. A change starts by keeping a copy of the settings as read in m_billRead;
 * saving sends only the values that differ from that copy, then refreshes. Two flags steer the
 * field handlers: m_loading is set while code fills the panel, and m_changing while the cashier
 * has it open for editing.
 */
#include "cashier/FormAccountMagr.h"
#include "cashier/FormMemberInfo.h"
#include "cashier/Screens.h"
#include "database/procs/BillProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/Payments.h"
#include "database/SysOptions.h"
#include "platform/Application.h"
#include "platform/DataControls.h"
#include "platform/Db.h"
#include "platform/InputRules.h"
#include "shared/BillView.h"
#include "shared/DragHandle.h"
#include "shared/FormCancelOrderMenuQuery.h"
#include "shared/FormInput.h"
#include "shared/FormModifOrderMenu.h"
#include "shared/FormOrderDish.h"
#include "shared/FormQInputRoomID.h"
#include "shared/FormSelectMan.h"
#include "shared/cards/FormInsertICCardWait.h"
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace ktv::cashier {

namespace {
const QString kTitle = QStringLiteral("Travok娱乐管理");

// The states in which the bill may be settled.
constexpr RoomStates kBillStates{RoomState::Occupied, RoomState::Member, RoomState::BillPrinting};

// The literals hold Chinese column names, so they must be decoded as UTF-8, and this source file
// has to stay saved in that encoding. Read as Latin-1 the names would match no column.
QString S(const char *s) { return QString::fromUtf8(s); }
} // namespace

// The widgets must exist before FormCreate fills them, so build comes first.
TfrmAccountMagr::TfrmAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName)
    : TBillWindow(owner, accountNo, roomCode, roomName, false)
{
    setObjectName(QStringLiteral("TfrmAccountMagr"));
    build();
    runAccountTotal();
    FormCreate();
}

// Creates the controls of the bill panel, lays out the window and connects the signals. Nothing is
// read from the bill here; loadPanel does that later.
void TfrmAccountMagr::build()
{
    // Each pair is the column of the order line followed by the heading shown for it.
    buildShared({{"明细号", "单号"}, {"菜品名称", "菜品名称"}, {"单价", "单价"}, {"数量", "数量"}, {"单位", "单位"},
                 {"金额", "金额"}, {"出品状态", "出品状态"}, {"提赠人代码", "提赠(取酒)"}, {"点菜人姓名", "点菜人"},
                 {"传菜人姓名", "传菜人"}, {"现卖否", "现卖"}, {"备注", "备注"}});

    // ---- the bill panel
    PanelAccountUnit = new QFrame(this);
    PanelAccountUnit->setObjectName(QStringLiteral("PanelAccountUnit"));
    PanelAccountUnit->setFrameShape(QFrame::StyledPanel);
    PanelAccountUnit->setFixedWidth(300);
    QWidget *p = PanelAccountUnit;
    DBEdit8 = billEdit(p, "DBEdit8", true);
    DBAdvSpinEdit = new QSpinBox(p);
    DBAdvSpinEdit->setObjectName(QStringLiteral("DBAdvSpinEdit"));
    // A spin box clamps what it is given, so a stored count of 0 is displayed as 1 and one of 120
    // as 100.
    DBAdvSpinEdit->setRange(1, 100);
    DBEdit_MemberID = billEdit(p, "DBEdit_MemberID");
    DBEdit_MemberID->setMaxLength(6);
    DBCBox_MemberName = new QComboBox(p);
    DBCBox_MemberName->setObjectName(QStringLiteral("DBCBox_MemberName"));
    DBCBox_MemberName->setEditable(true);
    DBCBox_MemberName->lineEdit()->setMaxLength(20);
    DBCheckBox1 = new QCheckBox(QStringLiteral("收取税费"), p);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBText4 = new QLabel(p);
    DBText4->setObjectName(QStringLiteral("DBText4"));
    DBText5 = new QLabel(p);
    DBText5->setObjectName(QStringLiteral("DBText5"));
    DBEdit9 = billEdit(p, "DBEdit9");
    DBEdit10 = billEdit(p, "DBEdit10");
    DBEdit_TimeSum = billEdit(p, "DBEdit_TimeSum", true);
    DBEdit4 = billEdit(p, "DBEdit4");
    DBEdit_ActSum = billEdit(p, "DBEdit_ActSum", true);
    DBEdit1 = billEdit(p, "DBEdit1");
    DBEdit_ServerSum = billEdit(p, "DBEdit_ServerSum", true);
    DBEdit12 = billEdit(p, "DBEdit12");
    DBEdit_LowConsumeSum = billEdit(p, "DBEdit_LowConsumeSum");
    DBCheckBox2 = new QCheckBox(QStringLiteral("限制消费"), p);
    DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
    DBEdit_LimiteMoney = billEdit(p, "DBEdit_LimiteMoney");
    DBCBox_CurrencyType = new QComboBox(p);
    DBCBox_CurrencyType->setObjectName(QStringLiteral("DBCBox_CurrencyType"));
    DBEdit_ExchangeRate = billEdit(p, "DBEdit_ExchangeRate", true);
    DEdit_AgioMan = billEdit(p, "DEdit_AgioMan", true);
    DEdit_AgioManButton = new QToolButton(p);
    DEdit_AgioManButton->setObjectName(QStringLiteral("DEdit_AgioManButton"));
    DEdit_AgioManButton->setText(QStringLiteral("..."));
    DBEditAgio_Rate = billEdit(p, "DBEditAgio_Rate");
    DBEdit_SUMMoney = billEdit(p, "DBEdit_SUMMoney", true);
    DBEdit_ReceivableMeony = billEdit(p, "DBEdit_ReceivableMeony", true);
    for (QLineEdit *e : {DBEdit_SUMMoney, DBEdit_ReceivableMeony}) e->setFont(uiFont(12, true));
    // Ties each amount field to the money rule of its own column. The service rate in DBEdit1 is
    // left out because it is a rate, not an amount, and is parsed as one when the changes are
    // collected.
    for (const auto &[e, column] : {std::pair{DBEdit9, "房台费"}, std::pair{DBEdit10, "小时费单价"}, std::pair{DBEdit4, "节目费单价"},
                                    std::pair{DBEdit12, "最低消费单价"}, std::pair{DBEdit_LowConsumeSum, "最低消费金额"},
                                    std::pair{DBEdit_LimiteMoney, "消费限制金额"}})
        setNumberInput(e, InputRule::money(S(column)));

    auto *form = new QGridLayout(p);
    form->setVerticalSpacing(3);
    int row = 0;
    // Adds one row of the four-column grid and moves `row` on. With a second widget the row is
    // caption, field, middle text, field; without one the field spans the last three columns and
    // `mid` is not shown.
    auto line = [&](const QString &caption, QWidget *a, const QString &mid = QString(), QWidget *b = nullptr) {
        form->addWidget(new QLabel(caption, p), row, 0);
        if (b) {
            form->addWidget(a, row, 1);
            form->addWidget(new QLabel(mid, p), row, 2);
            form->addWidget(b, row, 3);
        } else {
            form->addWidget(a, row, 1, 1, 3);
        }
        ++row;
    };
    line(QStringLiteral("订 位 人："), DBEdit8);
    line(QStringLiteral("本台人数："), DBAdvSpinEdit);
    line(QStringLiteral("会员卡号："), DBEdit_MemberID);
    line(QStringLiteral("客户姓名："), DBCBox_MemberName);
    // The tax rows are placed by hand because a check box stands where `line` would put the
    // caption. Such rows must advance `row` themselves, or the next one would land on top of them.
    form->addWidget(DBCheckBox1, row, 0);
    form->addWidget(new QLabel(QStringLiteral("税率："), p), row, 1);
    form->addWidget(DBText4, row, 2);
    ++row;
    form->addWidget(new QLabel(QStringLiteral("税金："), p), row, 1);
    form->addWidget(DBText5, row, 2);
    ++row;
    line(QStringLiteral("房 台 费："), DBEdit9);
    line(QStringLiteral("小时单价："), DBEdit10, QStringLiteral("合"), DBEdit_TimeSum);
    line(QStringLiteral("节 目 费："), DBEdit4, QStringLiteral("合"), DBEdit_ActSum);
    line(QStringLiteral("服务费率："), DBEdit1, QStringLiteral("% 合"), DBEdit_ServerSum);
    line(QStringLiteral("最低消费："), DBEdit12, QStringLiteral("合"), DBEdit_LowConsumeSum);
    form->addWidget(DBCheckBox2, row, 0);
    form->addWidget(new QLabel(QStringLiteral("限制金额："), p), row, 1);
    form->addWidget(DBEdit_LimiteMoney, row, 2, 1, 2);
    ++row;
    line(QStringLiteral("币    种："), DBCBox_CurrencyType);
    line(QStringLiteral("汇  率："), DBEdit_ExchangeRate);
    auto *man = new QHBoxLayout;
    man->addWidget(DEdit_AgioMan);
    man->addWidget(DEdit_AgioManButton);
    form->addWidget(new QLabel(QStringLiteral("折 扣 人："), p), row, 0);
    form->addLayout(man, row, 1, 1, 3);
    ++row;
    // The empty widget is there for the sake of the percent sign: `line` shows its middle text
    // only when it gets a second widget.
    line(QStringLiteral("折扣率："), DBEditAgio_Rate, QStringLiteral("%"), new QWidget(p));
    line(QStringLiteral("合计:"), DBEdit_SUMMoney);
    line(QStringLiteral("应收:"), DBEdit_ReceivableMeony);
    // The panel starts locked and is opened by setChanging, which keeps the fields from being
    // edited before the bill's settings have been copied for comparison.
    PanelAccountUnit->setEnabled(false);

    PanelBalance = new QFrame(this);
    PanelBalance->setObjectName(QStringLiteral("PanelBalance"));
    SpeedButton1 = billButton(PanelBalance, "SpeedButton1", QStringLiteral("结算"));
    SpeedButton1->setMinimumHeight(36);
    auto *balance = new QHBoxLayout(PanelBalance);
    balance->setContentsMargins(0, 0, 0, 0);
    balance->addWidget(BtnBalance);
    balance->addWidget(SpeedButton1);

    auto *left = new QVBoxLayout;
    left->addWidget(DBGridOrderedMenu, 1);
    left->addLayout(sumsLayout());
    left->addLayout(lineActionsLayout());
    auto *right = new QVBoxLayout;
    right->addWidget(PanelAccountUnit);
    right->addWidget(SpeedButton2);
    right->addWidget(PanelBalance);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(titleBar());
    layout->addLayout(toolbarLayout());
    layout->addLayout(body, 1);
    layout->addLayout(bottomLayout());

    connect(BtnChangeAccountUnit, &QToolButton::clicked, this, &TfrmAccountMagr::BtnChangeAccountUnitClick);
    connect(ToolButton4, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton4Click);
    connect(BtnBalance, &QPushButton::clicked, this, &TfrmAccountMagr::BtnBalanceClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmAccountMagr::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmAccountMagr::SpeedButton2Click);
    // This signal also fires when code changes the selection, not just the cashier, so the handler
    // relies on m_loading and m_changing to tell the two apart.
    connect(DBCBox_CurrencyType, &QComboBox::currentIndexChanged, this, &TfrmAccountMagr::DBCBox_CurrencyTypeChange);
    connect(DEdit_AgioManButton, &QToolButton::clicked, this, &TfrmAccountMagr::DEdit_AgioManClickBtn);
    // textChanged is wanted here, as the name is set by code from the picker and cleared by code
    // on a key press, and the handler must follow both.
    connect(DEdit_AgioMan, &QLineEdit::textChanged, this, &TfrmAccountMagr::DEdit_AgioManChange);
    // textEdited fires for typing only. The handler can thus correct the text with setText without
    // calling itself again.
    connect(DBEditAgio_Rate, &QLineEdit::textEdited, this, &TfrmAccountMagr::DBEditAgio_RateChange);
    connect(DBEditAgio_Rate, &QLineEdit::editingFinished, this, &TfrmAccountMagr::DBEditAgio_RateExit);
    DEdit_AgioMan->installEventFilter(this);
    connect(BtnModifMenu_Modif, &QPushButton::clicked, this, &TfrmAccountMagr::BtnModifMenu_ModifClick);
}

// ---- creation and refresh

void TfrmAccountMagr::FormCreate()
{
    if (const QScreen *s = QGuiApplication::primaryScreen(); s && s->geometry().width() >= 1000) resize(1000, 600);
    LabelVersion->setText(QStringLiteral("Travok酒吧娱乐管理系统"));
    // Adding the first item to an empty combo box selects it and raises the change signal, which
    // must not be taken for the cashier's choice.
    m_loading = true;
    DBCBox_CurrencyType->clear();
    // The list arrives as one text with a currency per line. The split drops empty lines, and the
    // trimmed test also drops lines made of blanks.
    for (const QString &c : m_dm->GetCurrencyList().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty()) DBCBox_CurrencyType->addItem(c.trimmed());
    m_loading = false;
    // Must follow the filling of the currency list, because loadPanel looks the bill's currency up
    // in it.
    BtnRefreshClick();
    // Returning and deleting lines each need both the cashier's right to modify items and the
    // matching system option.
    BtnSendBackMenu->setEnabled(m_dm->RightModifyItem && m_dm->SysOpt.SysOpt_CanModfOrderList);
    BtnModifMenu_Del->setEnabled(m_dm->RightModifyItem && m_dm->SysOpt.SysOpt_CanCancelOrderList);
    BtnModifMenu_Modif->setEnabled(true);
    BtnModifMenu_OK->setEnabled(true);
}

// Brings the window in line with the database, in an order that matters: room, totals, bill and
// lines, then the controls. It is called after creation, after a save, after settlement and after
// a line was changed.
void TfrmAccountMagr::BtnRefreshClick()
{
    TRoomInfo info;
    // If the room cannot be read, the window keeps showing what it had.
    if (m_dm->GetRoomInfo(RoomCode, info) != 1) return;
    CurState = info.RoomState;
    // The bill number is taken from the room again, so the window follows the room if it now has
    // another bill.
    AccountNo = info.AccountNo;
    // The totals are recalculated before the bill is opened, so that the row read next carries the
    // new sums.
    runAccountTotal();
    openBillAndLines(*m_dm, m_dm->ADOQueryAccountUnit, m_dm->ADOQueryConsume, AccountNo);
    if (!m_dm->ADOQueryConsume->isEmpty()) DBGridOrderedMenu->selectRow(0);
    showRoomStateBox(EditRoomState, *m_dm, CurState);
    EditRoomName->setText(RoomName);
    // During a change the panel holds unsaved input, which reloading would overwrite. The order
    // lines and the toolbar are refreshed all the same.
    if (!m_changing) loadPanel();
    const Offered o = setToolbar();
    // The room's state decides whether a change is offered at all, and the cashier's right is
    // needed on top of that.
    BtnChangeAccountUnit->setEnabled(o.change && m_dm->RightModifyBill);
    SpeedButton1->setEnabled(o.balance);
}


// The bill row on the panel.
void TfrmAccountMagr::loadPanel()
{
    // Holds back the handlers of the currency and the discount person while their fields are set,
    // as otherwise loading a bill would look like editing it.
    m_loading = true;
    Dataset *b = m_dm->ADOQueryAccountUnit;
    // Without a bill row the helpers below give empty text, so the panel is blanked instead of
    // keeping the previous bill's values.
    const bool has = b->isActive() && !b->isEmpty();
    auto text = [&](const char *f) { return has ? b->field(S(f)).asTrimmed() : QString(); };
    auto amount = [&](const char *f) { return has ? b->field(S(f)).asMoney().toString() : QString(); };
    auto rate = [&](const char *f) { return has ? Rate::orZero(b->field(S(f)).value()).toString() : QString(); };
    DBEdit8->setText(text("订位人姓名"));
    DBAdvSpinEdit->setValue(has ? b->field(S("消费人数")).asInt() : 1);
    DBEdit_MemberID->setText(text("会员卡编号"));
    DBCBox_MemberName->setEditText(text("客户姓名"));
    DBCheckBox1->setChecked(has && b->field(S("启用收取税费")).asBool());
    DBText4->setText(rate("税率"));
    DBText5->setText(amount("税费金额"));
    DBEdit9->setText(amount("房台费"));
    DBEdit10->setText(amount("小时费单价"));
    DBEdit_TimeSum->setText(amount("小时费金额"));
    DBEdit4->setText(amount("节目费单价"));
    DBEdit_ActSum->setText(amount("节目费金额"));
    DBEdit1->setText(rate("服务费率"));
    DBEdit_ServerSum->setText(amount("服务费金额"));
    DBEdit12->setText(amount("最低消费单价"));
    DBEdit_LowConsumeSum->setText(amount("最低消费金额"));
    DBCheckBox2->setChecked(has && b->field(S("启用消费限制")).asBool());
    DBEdit_LimiteMoney->setText(amount("消费限制金额"));
    // A currency missing from the list gives -1 and leaves nothing selected. PanelChanges then
    // skips the currency, so saving does not replace the stored one.
    DBCBox_CurrencyType->setCurrentIndex(DBCBox_CurrencyType->findText(text("币种")));
    DBEdit_ExchangeRate->setText(rate("汇率"));
    AgioManCode = text("打折人代码");
    DEdit_AgioMan->setText(text("打折人姓名"));
    DBEditAgio_Rate->setText(has ? QString::number(b->field(S("折扣率")).asInt()) : QString());
    DBEdit_SUMMoney->setText(amount("合计金额"));
    DBEdit_ReceivableMeony->setText(amount("应收金额"));
    DBTextCount->setText(has ? QString::number(b->field(S("菜类消费数量")).asInt64()) : QString());
    DBTextAmount->setText(amount("菜类消费金额"));
    DBTextGift->setText(amount("赠送金额"));
    LabelAccountNo->setText(text("帐单号"));
    LabelOpenTime->setText(text("开台时间"));
    m_loading = false;
}

// Compares the panel with m_billRead and returns the new value of each differing setting under its
// column name. An empty map means there is nothing to save. Both sides are turned into text in the
// same form first, so that a difference in writing alone does not count as a change.
QVariantMap TfrmAccountMagr::PanelChanges() const
{
    QVariantMap changes;
    // Outside a change there is no copy to compare with, and every filled field would seem
    // changed.
    if (m_billRead.isEmpty()) return changes;
    // The bill's settings as read, shown as the panel shows them.
    auto read = [&](const char *column) { return m_billRead.value(S(column)); };
    auto text = [&](const char *column) { return read(column).toString().trimmed(); };
    auto number = [&](const char *column) { return QString::number(read(column).toInt()); };
    // `now` is the value to save; `stored` and `shown` serve the comparison only.
    auto differs = [&](const char *column, const QVariant &now, const QString &stored, const QString &shown) {
        if (stored != shown) changes.insert(S(column), now);
    };
    // Typed text is parsed and written out again before comparing, so 50 and 50.00 are the same
    // amount. Text that cannot be parsed is compared as typed; it then counts as a change and goes
    // to the save, which can report it, instead of being dropped here.
    auto amount = [&](const char *column, QLineEdit *e) {
        const QString stored = Money::fromVariant(read(column)).toString();
        bool ok = false;
        const Money typed = Money::fromString(e->text().trimmed(), &ok);
        differs(column, e->text().trimmed(), stored, ok ? typed.toString() : e->text().trimmed());
    };
    differs("消费人数", DBAdvSpinEdit->value(), number("消费人数"), QString::number(DBAdvSpinEdit->value()));
    differs("会员卡编号", DBEdit_MemberID->text().trimmed(), text("会员卡编号"), DBEdit_MemberID->text().trimmed());
    differs("客户姓名", DBCBox_MemberName->currentText().trimmed(), text("客户姓名"), DBCBox_MemberName->currentText().trimmed());
    differs("启用收取税费", DBCheckBox1->isChecked() ? 1 : 0, number("启用收取税费"), QString::number(DBCheckBox1->isChecked() ? 1 : 0));
    amount("房台费", DBEdit9);
    amount("小时费单价", DBEdit10);
    amount("节目费单价", DBEdit4);
    amount("最低消费单价", DBEdit12);
    amount("最低消费金额", DBEdit_LowConsumeSum);
    amount("消费限制金额", DBEdit_LimiteMoney);
    {
        // Handled like the amounts, but with the parser for rates.
        const std::optional<Rate> typed = Rate::parse(DBEdit1->text().trimmed());
        differs("服务费率", DBEdit1->text().trimmed(), Rate::orZero(read("服务费率")).toString(),
                typed ? typed->toString() : DBEdit1->text().trimmed());
    }
    differs("启用消费限制", DBCheckBox2->isChecked() ? 1 : 0, number("启用消费限制"), QString::number(DBCheckBox2->isChecked() ? 1 : 0));
    // With no selection the stored currency is left as it is.
    if (DBCBox_CurrencyType->currentIndex() >= 0)
        differs("币种", DBCBox_CurrencyType->currentText(), text("币种"), DBCBox_CurrencyType->currentText());
    differs("打折人代码", AgioManCode, text("打折人代码"), AgioManCode);
    differs("打折人姓名", AgioManCode, text("打折人姓名"), DEdit_AgioMan->text().trimmed());
    // The name is only a sign that the discount person changed; what gets saved is the code. If
    // the name differs while the code does not, the code is still included, and the name itself is
    // never in the result.
    if (changes.contains(S("打折人姓名"))) {
        changes.remove(S("打折人姓名"));
        changes.insert(S("打折人代码"), AgioManCode);
    }
    differs("折扣率", DBEditAgio_Rate->text().trimmed(), number("折扣率"), DBEditAgio_Rate->text().trimmed());
    return changes;
}

// ---- room and bill actions

void TfrmAccountMagr::setChanging(bool on)
{
    // Switches everything that depends on the mode in one place: the panel and the order grid are
    // enabled in turn, and the button's position and caption follow. setChecked does not raise
    // clicked, so this cannot start the button's handler again.
    m_changing = on;
    // The copy belongs to one change and is dropped with it. Turning the mode on leaves it alone,
    // so readBillForChange may fill it beforehand.
    if (!on) m_billRead.clear();
    PanelAccountUnit->setEnabled(on);
    DBGridOrderedMenu->setEnabled(!on);
    BtnChangeAccountUnit->setChecked(on);
    BtnChangeAccountUnit->setText(on ? QStringLiteral("保存改单") : QStringLiteral("改单F9"));
}

void TfrmAccountMagr::BtnChangeAccountUnitClick()
{
    // The button's new position says which way: down starts a change, up saves it.
    const bool pressing = BtnChangeAccountUnit->isChecked();
    if (!m_dm->RightModifyBill) {
        // The click has already flipped the button, and this puts it back: a refused start leaves
        // it up, and a refused save during a change leaves it down.
        BtnChangeAccountUnit->setChecked(!pressing && m_changing);
        dlg::showMessage(this, QStringLiteral("对不起，您没有【修改帐单】的操作权限。"), kTitle, MsgIcon::Error);
        return;
    }
    if (!m_dm->CheckRoomCanOperate(false, RoomCode)) {
        // Nothing is saved; the panel stays as it is until the next press.
        BtnChangeAccountUnit->setChecked(false);
        return;
    }
    if (pressing) {
        // The bill is read before the panel is unlocked, so the cashier begins with the stored
        // values and the copy matches what is displayed.
        readBillForChange();
        setChanging(true);
        return;
    }
    // Moving the focus away makes a discount rate still being typed finish, so DBEditAgio_RateExit
    // checks it before the values are collected. F9 would otherwise save without the focus ever
    // leaving that field.
    DBEdit_ReceivableMeony->setFocus();
    saveChange();
}

// Reads the bill afresh, shows it and takes the copy that the save will compare with. It also
// serves to start over when another station has changed the bill in the meantime.
void TfrmAccountMagr::readBillForChange()
{
    m_dm->RunQuery(m_dm->ADOQueryAccountUnit, S("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), AccountNo}}, true);
    loadPanel();
    // PanelChanges looks values up here by column name. A setting added to the panel must
    // therefore be among billSettingColumns too, or its stored side would be empty and it could
    // pass for changed.
    m_billRead.clear();
    Dataset *b = m_dm->ADOQueryAccountUnit;
    if (b->isActive() && !b->isEmpty())
        for (const QString &column : procs::billSettingColumns()) m_billRead.insert(column, b->field(column).value());
    LowestAgioRate = m_dm->GetLowestAgioRate(DEdit_AgioMan->text(), AgioManCode);
    // loadPanel ran with the handlers held back, so the rule that a discount rate needs a named
    // person has to be applied here.
    DBEditAgio_Rate->setEnabled(!DEdit_AgioMan->text().trimmed().isEmpty());
}

// Returns false only when the save was refused, which tells closing and printing to stop. With
// nothing changed it just ends the change and returns true.
bool TfrmAccountMagr::saveChange()
{
    const QVariantMap changes = PanelChanges();
    if (!changes.isEmpty()) {
        // The copy goes along with the changes so that the save can notice settings altered since
        // they were read.
        const Outcome saved = procs::saveBillSettings(m_dm->ADOConnection, AccountNo, changes, m_dm->UserName, m_dm->UserID,
                                                      m_billRead);
        if (!saved.done()) {
            // The change stays open for the cashier to put right; after
            // another station's change it shows the bill as it is now.
            dlg::showMessage(this, saved.reason, kTitle, MsgIcon::Error);
            // Replaces the cashier's input with the bill as it now stands. After other failures
            // the input is kept for correction.
            if (saved.code == procs::kStaleBillSettings) readBillForChange();
            // The change was never left, but the click has let the button up; this sets its
            // position and caption right again. The copy survives, so the next attempt is still
            // compared correctly.
            setChanging(true);
            return false;
        }
    }
    // Has to come before the refresh, which does not reload the panel as long as a change is open.
    setChanging(false);
    if (!changes.isEmpty()) runAccountTotal();
    BtnRefreshClick();
    return true;
}

// Closes the window, asking about unsaved changes only when some value really differs. Answering
// no discards them; a failed save keeps the window open.
void TfrmAccountMagr::ToolButton4Click()
{
    if (m_changing && !PanelChanges().isEmpty()) {
        if (dlg::askYesNo(this, QStringLiteral("此帐单某些设置已经发生改变，是否保存？"), kTitle)) {
            if (!saveChange()) return;
        } else {
            setChanging(false);
        }
    }
    done(mrOk);
}

void TfrmAccountMagr::BtnBalanceClick()
{
    if (m_changing) {
        // Answering no still prints and leaves the change open, whereas a save that fails stops
        // the printing.
        if (dlg::askYesNo(this, QStringLiteral("当前帐单设置未保存，是否保存当前帐单？"), kTitle, MsgIcon::Warning)) {
            if (!saveChange()) return;
        }
    }
    // The stored bill is printed; unsaved values on the panel never are.
    showBillPrint(QString());
}

void TfrmAccountMagr::SpeedButton1Click()
{
    // The state is read again instead of using CurState, as another station may have changed the
    // room since the last refresh.
    const RoomState s = m_dm->GetRoomState(RoomCode);
    if (!kBillStates.contains(s)) {
        dlg::showMessage(this, QStringLiteral("当前房台不在入客或打单状态，不能打印帐单！"), kTitle, MsgIcon::Warning);
        return;
    }
    // The bill is fetched again so that the amount passed on is the stored one, not one from
    // unsaved fields. With no row the amount is zero.
    m_dm->RunQuery(m_dm->ADOQueryAccountUnit, S("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), AccountNo}}, true);
    const Money due = m_dm->ADOQueryAccountUnit->isEmpty() ? Money()
                                                           : m_dm->ADOQueryAccountUnit->field(S("应收金额")).asMoney();
    showSettlementScreen(this, AccountNo, due.toString(), RoomCode);
    // Settlement may have changed the room and the bill, so both are read again however that
    // window was closed.
    BtnRefreshClick();
}

// Uses the card number as it stands on the panel, which during a change may not be saved yet.
void TfrmAccountMagr::SpeedButton2Click() { showMemberInfoForCard(this, DBEdit_MemberID->text().trimmed()); }

// Drops an open change without asking and always agrees. Ending the change also discards the
// copied settings, so they cannot be compared with another bill later.
bool TfrmAccountMagr::takesRoom(bool)
{
    if (m_changing) setChanging(false);
    return true;
}

// Returns the card number of a manager who is enabled and may cancel lines. No value comes back
// when the card window was not confirmed or the card lacks that permission; the second case is
// also reported to the cashier.
std::optional<QString> TfrmAccountMagr::cancellingManager()
{
    TfrmInsertICWait card(this, ickManager);
    if (dlg::showModal(&card) != mrOk) return std::nullopt;
    // Only a manager who may cancel lines.
    const QString manager = card.CardNo.trimmed();
    // Both flags must be set on the same row as the card number. A count of 0 covers an unknown
    // card, a disabled manager and a missing permission, which all get the same message.
    if (scalar(m_dm->ADOConnection, S("SELECT COUNT(*) FROM T_高级经营权限人 WHERE 员工代码 = :m AND 启用状态 = 1 AND 启用允许取消单 = 1"),
               {{S("m"), manager}}).toInt() == 0) {
        dlg::showMessage(this, QStringLiteral("此卡无效！请核对。"), kTitle, MsgIcon::Warning);
        return std::nullopt;
    }
    return manager;
}

bool TfrmAccountMagr::returnAllowed()
{
    // Returns at the cashier need a manager's card when the venue says so.
    if (!m_dm->SysOpt.SysOpt_BalanceMenuBackExecIC) return true;
    // The check resembles the one for cancelling but asks for the permission to take items back,
    // so a card good for one may be refused for the other.
    TfrmInsertICWait card(this, ickManager);
    if (dlg::showModal(&card) != mrOk) return false;
    if (scalar(m_dm->ADOConnection, S("SELECT COUNT(*) FROM T_高级经营权限人 WHERE 员工代码 = :m AND 启用状态 = 1 "
                                      "AND 启用允许退品 = 1"),
               {{S("m"), card.CardNo.trimmed()}}).toInt() == 0) {
        dlg::showMessage(this, QStringLiteral("此卡无效！请核对。"), kTitle, MsgIcon::Warning);
        return false;
    }
    return true;
}

// ---- the bill panel's rules

void TfrmAccountMagr::DBCBox_CurrencyTypeChange()
{
    if (m_loading || !m_changing) return;
    // The rate is only displayed: it is not among the values PanelChanges collects, which carry
    // the currency alone. A currency without a rate shows an empty field.
    const std::optional<Rate> rate = procs::currencyRate(m_dm->ADOConnection, DBCBox_CurrencyType->currentText());
    DBEdit_ExchangeRate->setText(rate ? rate->toString() : QString());
}

void TfrmAccountMagr::DEdit_AgioManClickBtn()
{
    TfrmSelectMan pick(this, m_dm->GetPrivilegedManList(0, true));
    if (dlg::showModal(&pick) != mrOk) return;
    // The code is set before the name because setting the name runs DEdit_AgioManChange at once,
    // and that handler clears the code if the name turns out empty.
    AgioManCode = pick.SelectedCode.trimmed();
    DEdit_AgioMan->setText(pick.SelectedName.trimmed());
    LowestAgioRate = m_dm->GetLowestAgioRate(pick.SelectedName, AgioManCode);
    // Proposes the lowest rate this person may give, which the cashier can then raise. Being set
    // by code, it does not pass through the typing check.
    DBEditAgio_Rate->setText(QString::number(LowestAgioRate));
}

void TfrmAccountMagr::DEdit_AgioManChange()
{
    if (m_loading) return;
    // No discount without someone answering for it: an empty name locks the rate and, during a
    // change, resets it to 100 and forgets the code.
    const bool named = !DEdit_AgioMan->text().trimmed().isEmpty();
    DBEditAgio_Rate->setEnabled(named);
    if (!named && m_changing) {
        AgioManCode.clear();
        DBEditAgio_Rate->setText(QStringLiteral("100"));
    }
}

void TfrmAccountMagr::DBEditAgio_RateChange()
{
    const QString t = DBEditAgio_Rate->text().trimmed();
    // An empty field is let through so that the old rate can be erased before a new one is typed.
    if (t.isEmpty()) return;
    bool whole = false;
    // The check runs on each keystroke. Typing 1, 10, 105 passes twice and is refused at the
    // third, which puts 100 in the field.
    const int rate = t.toInt(&whole);
    // Text that is no whole number counts as 0.
    if (!whole || rate > 100 || rate <= 0) {
        dlg::showMessage(this, QStringLiteral("折扣率值域无效！请输入1 ~ 100 以内的有效折扣率。"), kTitle, MsgIcon::Error);
        DBEditAgio_Rate->setText(QStringLiteral("100"));
    }
}

// Applies the limit of the discount person once the rate is complete. It cannot be done while
// typing, as the 8 of an intended 85 would already be too low.
void TfrmAccountMagr::DBEditAgio_RateExit()
{
    if (m_loading || !m_changing) return;
    LowestAgioRate = m_dm->GetLowestAgioRate(DEdit_AgioMan->text(), AgioManCode);
    // An empty field becomes 0 here and so falls below any positive limit.
    const int rate = DBEditAgio_Rate->text().trimmed().toInt();
    // With a lowest rate of 80, an entry of 75 is reported and set to 80, with the focus put back
    // in the field; 80 and above are accepted.
    if (rate < LowestAgioRate) {
        dlg::showMessage(this, QStringLiteral("当前折扣人的最低折扣率为： %1%，请重新设定。").arg(LowestAgioRate), kTitle,
                         MsgIcon::Error);
        DBEditAgio_Rate->setText(QString::number(LowestAgioRate));
        DBEditAgio_Rate->setFocus();
    } else if (rate == 100) {
        // A rate of 100 is no discount, so no person is kept for it. Clearing the name also locks
        // the rate field through DEdit_AgioManChange.
        AgioManCode.clear();
        DEdit_AgioMan->clear();
    }
}

// ---- the line panel

void TfrmAccountMagr::BtnModifMenu_ModifClick()
{
    // Passing true makes sure the order lines are open and not empty, so the fields read below
    // belong to a real row.
    if (!m_dm->CheckRoomCanOperate(true, RoomCode)) return;
    Dataset *line = m_dm->ADOQueryConsume;
    if (line->field(S("提赠方式代码")).asInt() == ultLiquor) {
        dlg::showMessage(this, QStringLiteral("取酒项不能修改。"), kTitle, MsgIcon::Warning);
        return;
    }
    // A negative quantity marks a line that takes items back, and such a line stays as it was
    // entered.
    if (line->field(S("数量")).asInt64() < 0) {
        dlg::showMessage(this, QStringLiteral("退品项不能修改！"), kTitle, MsgIcon::Warning);
        return;
    }
    if (line->field(S("出品状态")).asTrimmed() == S("待出品")) {
        dlg::showMessage(this,
                         QStringLiteral("当前菜品的出品状态为【待出品】，不能修改！\n\n操作提示：如果需要增加菜品数量，可以通过【点菜】操作来续增。"),
                         kTitle, MsgIcon::Warning);
        return;
    }
    if (lineInGroup()) {
        dlg::showMessage(this, QStringLiteral("此菜品为【消费例送项】或【套餐成员】，不能修改此菜品及其成员！"), kTitle, MsgIcon::Error);
        return;
    }
    TfrmModifOrderMenu change(this, AccountNo, line, m_dm);
    // The lines are read again only when the dialog was confirmed; a cancelled one leaves the
    // display as it is.
    if (dlg::showModal(&change) == mrOk) BtnRefreshClick();
}

// ---- keys

void TfrmAccountMagr::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F7: BtnBalanceClick(); return;
    case Qt::Key_F8: ToolButton7Click(); return;
    case Qt::Key_F9:
        // A key press does not flip the button, yet the handler reads its position to choose
        // between starting and saving. It is therefore flipped here first, as a mouse click would
        // have done.
        BtnChangeAccountUnit->setChecked(!BtnChangeAccountUnit->isChecked());
        BtnChangeAccountUnitClick();
        return;
    // Escape takes the same way as the close button, so unsaved changes are asked about instead of
    // the dialog simply being rejected.
    case Qt::Key_Escape: ToolButton4Click(); return;
    default:
        // Keys not handled above are offered to the shared bill keys first, and go to the dialog
        // only if those do not want them.
        if (!keyAction(e->key())) KDialog::keyPressEvent(e);
    }
}

// Lets the cashier remove the discount person with a key. Clearing the name triggers
// DEdit_AgioManChange, which sets the rate to 100 and locks it. While the panel is locked the
// field receives no keys, so this works only during a change.
bool TfrmAccountMagr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DEdit_AgioMan && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // The period on the numeric keypad is accepted as well, since that key doubles as Delete
        // there; the period of the main keyboard is not.
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete
            || (k->key() == Qt::Key_Period && (k->modifiers() & Qt::KeypadModifier))) {
            AgioManCode.clear();
            DEdit_AgioMan->clear();
            // Stops the key here, so the field does not process it a second time.
            return true;
        }
    }
    return TBillWindow::eventFilter(watched, event);
}

// The window lives on the stack and has no owner; it exists just as long as the modal call, whose
// result is passed back.
int showAccountMagrScreen(const QString &accountNo, const QString &roomCode, const QString &roomName)
{
    TfrmAccountMagr window(nullptr, accountNo, roomCode, roomName);
    return dlg::showModal(&window);
}

} // namespace ktv::cashier
