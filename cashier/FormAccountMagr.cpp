#include "cashier/FormAccountMagr.h"
#include "cashier/FormMemberInfo.h"
#include "cashier/Screens.h"
#include "database/procs/BillProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/Payments.h"
#include "database/SysOptions.h"
#include "platform/Application.h"
#include "platform/Db.h"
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

// The states in which the bill may be printed or settled.
constexpr RoomStates kBillStates{RoomState::Occupied, RoomState::Member, RoomState::BillPrinting};

// Which toolbar actions the room's state offers (before the rights).
struct Offered {
    bool open = false, secondOpen = false, move = false, order = false, liquor = false, patch = false, resume = false,
         change = false, voidBill = false, balance = false;
};
Offered offeredIn(RoomState s)
{
    using S = RoomState;
    switch (s) {
    case S::Free: case S::Reserved: case S::LedIn:
        return {.open = true};
    case S::Occupied: case S::Member:
        return {.move = true, .order = true, .liquor = true, .patch = true, .change = true, .voidBill = true, .balance = true};
    case S::ChangeRequested:
        return {.move = true, .resume = true};
    case S::BillRequested: case S::BillPrinting:
        return {.resume = true, .change = true, .balance = true};
    case S::PaidNotLeft:
        return {.secondOpen = true};
    default:
        return {};
    }
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(62, 34);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit *edit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly) e->setStyleSheet(QStringLiteral("background: #eef2f7;"));
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QString S(const char *s) { return QString::fromUtf8(s); }
} // namespace

TfrmAccountMagr::TfrmAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), AccountNo(accountNo), RoomCode(roomCode), RoomName(roomName),
      m_dm(DMod)
{
    setObjectName(QStringLiteral("TfrmAccountMagr"));
    setWindowTitle(QStringLiteral("帐单管理"));
    setFont(uiFont(10));
    build();
    runAccountTotal();
    FormCreate();
}

void TfrmAccountMagr::build()
{
    // ---- title strip and toolbar
    LabelVersion = new QLabel(this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    QWidget *titleBar = titleStrip(this, QStringLiteral("帐单管理"), LabelVersion);

    BtnRefresh = toolButton(this, "BtnRefresh", QStringLiteral(" 刷新 "));
    BtnOpenRoom = toolButton(this, "BtnOpenRoom", QStringLiteral("开台F2"));
    BtnSecondOpenRoom = toolButton(this, "BtnSecondOpenRoom", QStringLiteral("二次开台"));
    ToolButton1 = toolButton(this, "ToolButton1", QStringLiteral("转并台F3"));
    ToolButton3 = toolButton(this, "ToolButton3", QStringLiteral("点菜F4"));
    ToolButton13 = toolButton(this, "ToolButton13", QStringLiteral("取酒F5"));
    ToolButton6 = toolButton(this, "ToolButton6", QStringLiteral("补单F6"));
    ToolButton7 = toolButton(this, "ToolButton7", QStringLiteral("继续消费F8"));
    BtnChangeAccountUnit = toolButton(this, "BtnChangeAccountUnit", QStringLiteral("改单F9"));
    BtnChangeAccountUnit->setCheckable(true);
    ToolButton10 = toolButton(this, "ToolButton10", QStringLiteral("废单F11"));
    ToolButton4 = toolButton(this, "ToolButton4", QStringLiteral("关闭ESC"));
    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton *b : {BtnRefresh, BtnOpenRoom, BtnSecondOpenRoom, ToolButton1, ToolButton3, ToolButton13, ToolButton6,
                           ToolButton7, BtnChangeAccountUnit, ToolButton10, ToolButton4})
        toolbar->addWidget(b);
    toolbar->addStretch();

    // ---- lines
    DBGridOrderedMenu = new QTableView(this);
    DBGridOrderedMenu->setObjectName(QStringLiteral("DBGridOrderedMenu"));
    DBGridOrderedMenu->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridOrderedMenu->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridOrderedMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridOrderedMenu->verticalHeader()->hide();
    m_lines = new DatasetModel(m_dm->ADOQueryConsume, this);
    m_lines->setMoneyFields({S("单价"), S("金额")});
    m_lines->setFlagFields({S("现卖否")});
    QList<DatasetModel::Column> cols;
    for (const auto &[f, c] : QList<std::pair<const char *, const char *>>{
             {"明细号", "单号"}, {"菜品名称", "菜品名称"}, {"单价", "单价"}, {"数量", "数量"}, {"单位", "单位"}, {"金额", "金额"},
             {"出品状态", "出品状态"}, {"提赠人代码", "提赠(取酒)"}, {"点菜人姓名", "点菜人"}, {"传菜人姓名", "传菜人"},
             {"现卖否", "现卖"}, {"备注", "备注"}})
        cols << DatasetModel::Column{S(f), S(c)};
    m_lines->setColumns(cols);
    DBGridOrderedMenu->setModel(m_lines);
    connect(DBGridOrderedMenu->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                if (i.isValid() && m_dm->ADOQueryConsume->isActive()) m_dm->ADOQueryConsume->setRecNo(i.row() + 1);
            });
    DBTextCount = new QLabel(this);
    DBTextCount->setObjectName(QStringLiteral("DBTextCount"));
    DBTextAmount = new QLabel(this);
    DBTextAmount->setObjectName(QStringLiteral("DBTextAmount"));
    DBTextGift = new QLabel(this);
    DBTextGift->setObjectName(QStringLiteral("DBTextGift"));
    auto *sums = new QHBoxLayout;
    sums->addWidget(new QLabel(QStringLiteral("数量："), this));
    sums->addWidget(DBTextCount);
    sums->addWidget(new QLabel(QStringLiteral("金额："), this));
    sums->addWidget(DBTextAmount);
    sums->addWidget(new QLabel(QStringLiteral("赠送金额："), this));
    sums->addWidget(DBTextGift);
    sums->addStretch();

    BtnModifOrderMenu = button(this, "BtnModifOrderMenu", QStringLiteral("修改明细(&B)"));
    BtnCancelMenuQuery = button(this, "BtnCancelMenuQuery", QStringLiteral("查看所有落单(&V)"));
    PanelModifOrderMenu = new QFrame(this);
    PanelModifOrderMenu->setObjectName(QStringLiteral("PanelModifOrderMenu"));
    BtnSendBackMenu = button(PanelModifOrderMenu, "BtnSendBackMenu", QStringLiteral("退品(&E)"));
    BtnModifMenu_Del = button(PanelModifOrderMenu, "BtnModifMenu_Del", QStringLiteral("取消(&D)"));
    BtnModifMenu_Modif = button(PanelModifOrderMenu, "BtnModifMenu_Modif", QStringLiteral("修改(&M)"));
    BtnModifMenu_OK = button(PanelModifOrderMenu, "BtnModifMenu_OK", QStringLiteral("完成(&F)"));
    auto *linePanel = new QHBoxLayout(PanelModifOrderMenu);
    linePanel->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {BtnSendBackMenu, BtnModifMenu_Del, BtnModifMenu_Modif, BtnModifMenu_OK}) linePanel->addWidget(b);
    PanelModifOrderMenu->hide();
    auto *lineActions = new QHBoxLayout;
    lineActions->addWidget(BtnModifOrderMenu);
    lineActions->addWidget(PanelModifOrderMenu);
    lineActions->addStretch();
    lineActions->addWidget(BtnCancelMenuQuery);

    // ---- the bill panel
    PanelAccountUnit = new QFrame(this);
    PanelAccountUnit->setObjectName(QStringLiteral("PanelAccountUnit"));
    PanelAccountUnit->setFrameShape(QFrame::StyledPanel);
    PanelAccountUnit->setFixedWidth(300);
    QWidget *p = PanelAccountUnit;
    DBEdit8 = edit(p, "DBEdit8", true);
    DBAdvSpinEdit = new QSpinBox(p);
    DBAdvSpinEdit->setObjectName(QStringLiteral("DBAdvSpinEdit"));
    DBAdvSpinEdit->setRange(1, 100);
    DBEdit_MemberID = edit(p, "DBEdit_MemberID");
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
    DBEdit9 = edit(p, "DBEdit9");
    DBEdit10 = edit(p, "DBEdit10");
    DBEdit_TimeSum = edit(p, "DBEdit_TimeSum", true);
    DBEdit4 = edit(p, "DBEdit4");
    DBEdit_ActSum = edit(p, "DBEdit_ActSum", true);
    DBEdit1 = edit(p, "DBEdit1");
    DBEdit_ServerSum = edit(p, "DBEdit_ServerSum", true);
    DBEdit12 = edit(p, "DBEdit12");
    DBEdit_LowConsumeSum = edit(p, "DBEdit_LowConsumeSum");
    DBCheckBox2 = new QCheckBox(QStringLiteral("限制消费"), p);
    DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
    DBEdit_LimiteMoney = edit(p, "DBEdit_LimiteMoney");
    DBCBox_CurrencyType = new QComboBox(p);
    DBCBox_CurrencyType->setObjectName(QStringLiteral("DBCBox_CurrencyType"));
    DBEdit_ExchangeRate = edit(p, "DBEdit_ExchangeRate", true);
    DEdit_AgioMan = edit(p, "DEdit_AgioMan", true);
    DEdit_AgioManButton = new QToolButton(p);
    DEdit_AgioManButton->setObjectName(QStringLiteral("DEdit_AgioManButton"));
    DEdit_AgioManButton->setText(QStringLiteral("..."));
    DBEditAgio_Rate = edit(p, "DBEditAgio_Rate");
    DBEdit_SUMMoney = edit(p, "DBEdit_SUMMoney", true);
    DBEdit_ReceivableMeony = edit(p, "DBEdit_ReceivableMeony", true);
    for (QLineEdit *e : {DBEdit_SUMMoney, DBEdit_ReceivableMeony}) e->setFont(uiFont(12, true));

    auto *form = new QGridLayout(p);
    form->setVerticalSpacing(3);
    int row = 0;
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
    line(QStringLiteral("折扣率："), DBEditAgio_Rate, QStringLiteral("%"), new QWidget(p));
    line(QStringLiteral("合计:"), DBEdit_SUMMoney);
    line(QStringLiteral("应收:"), DBEdit_ReceivableMeony);
    PanelAccountUnit->setEnabled(false);

    SpeedButton2 = button(this, "SpeedButton2", QStringLiteral("查看会员资料"));
    PanelBalance = new QFrame(this);
    PanelBalance->setObjectName(QStringLiteral("PanelBalance"));
    BtnBalance = button(PanelBalance, "BtnBalance", QStringLiteral("打印帐单"));
    SpeedButton1 = button(PanelBalance, "SpeedButton1", QStringLiteral("结算"));
    for (QPushButton *b : {BtnBalance, SpeedButton1}) b->setMinimumHeight(36);
    auto *balance = new QHBoxLayout(PanelBalance);
    balance->setContentsMargins(0, 0, 0, 0);
    balance->addWidget(BtnBalance);
    balance->addWidget(SpeedButton1);

    // ---- bottom bar
    EditRoomName = edit(this, "EditRoomName", true);
    EditRoomName->installEventFilter(this);
    EditRoomState = edit(this, "EditRoomState", true);
    LabelAccountNo = new QLabel(this);
    LabelAccountNo->setObjectName(QStringLiteral("LabelAccountNo"));
    LabelOpenTime = new QLabel(this);
    LabelOpenTime->setObjectName(QStringLiteral("LabelOpenTime"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("当前房台："), this));
    bottom->addWidget(EditRoomName);
    bottom->addWidget(new QLabel(QStringLiteral("房台状态："), this));
    bottom->addWidget(EditRoomState);
    bottom->addWidget(new QLabel(QStringLiteral("账单号："), this));
    bottom->addWidget(LabelAccountNo);
    bottom->addWidget(new QLabel(QStringLiteral("开台时间："), this));
    bottom->addWidget(LabelOpenTime);
    bottom->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(DBGridOrderedMenu, 1);
    left->addLayout(sums);
    left->addLayout(lineActions);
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
    layout->addWidget(titleBar);
    layout->addLayout(toolbar);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);

    connect(BtnRefresh, &QToolButton::clicked, this, &TfrmAccountMagr::BtnRefreshClick);
    connect(BtnOpenRoom, &QToolButton::clicked, this, &TfrmAccountMagr::BtnOpenRoomClick);
    connect(BtnSecondOpenRoom, &QToolButton::clicked, this, &TfrmAccountMagr::BtnSecondOpenRoomClick);
    connect(ToolButton1, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton1Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton3Click);
    connect(ToolButton13, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton13Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton7Click);
    connect(BtnChangeAccountUnit, &QToolButton::clicked, this, &TfrmAccountMagr::BtnChangeAccountUnitClick);
    connect(ToolButton10, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton10Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TfrmAccountMagr::ToolButton4Click);
    connect(BtnBalance, &QPushButton::clicked, this, &TfrmAccountMagr::BtnBalanceClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmAccountMagr::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmAccountMagr::SpeedButton2Click);
    connect(BtnCancelMenuQuery, &QPushButton::clicked, this, &TfrmAccountMagr::BtnCancelMenuQueryClick);
    connect(DBCBox_CurrencyType, &QComboBox::currentIndexChanged, this, &TfrmAccountMagr::DBCBox_CurrencyTypeChange);
    connect(DEdit_AgioManButton, &QToolButton::clicked, this, &TfrmAccountMagr::DEdit_AgioManClickBtn);
    connect(DEdit_AgioMan, &QLineEdit::textChanged, this, &TfrmAccountMagr::DEdit_AgioManChange);
    connect(DBEditAgio_Rate, &QLineEdit::textEdited, this, &TfrmAccountMagr::DBEditAgio_RateChange);
    connect(DBEditAgio_Rate, &QLineEdit::editingFinished, this, &TfrmAccountMagr::DBEditAgio_RateExit);
    DEdit_AgioMan->installEventFilter(this);
    connect(BtnModifOrderMenu, &QPushButton::clicked, this, &TfrmAccountMagr::BtnModifOrderMenuClick);
    connect(BtnModifMenu_OK, &QPushButton::clicked, this, &TfrmAccountMagr::BtnModifMenu_OKClick);
    connect(BtnModifMenu_Modif, &QPushButton::clicked, this, &TfrmAccountMagr::BtnModifMenu_ModifClick);
    connect(BtnModifMenu_Del, &QPushButton::clicked, this, &TfrmAccountMagr::BtnModifMenu_DelClick);
    connect(BtnSendBackMenu, &QPushButton::clicked, this, &TfrmAccountMagr::BtnSendBackMenuClick);
}

// ---- creation and refresh

void TfrmAccountMagr::FormCreate()
{
    if (const QScreen *s = QGuiApplication::primaryScreen(); s && s->geometry().width() >= 800) resize(800, 600);
    LabelVersion->setText(QStringLiteral("Travok酒吧娱乐管理系统"));
    m_loading = true;
    DBCBox_CurrencyType->clear();
    for (const QString &c : m_dm->GetCurrencyList().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty()) DBCBox_CurrencyType->addItem(c.trimmed());
    m_loading = false;
    BtnRefreshClick();
    BtnSendBackMenu->setEnabled(m_dm->RightModifyItem && m_dm->SysOpt.SysOpt_CanModfOrderList);
    BtnModifMenu_Del->setEnabled(m_dm->RightModifyItem && m_dm->SysOpt.SysOpt_CanCancelOrderList);
    BtnModifMenu_Modif->setEnabled(true);
    BtnModifMenu_OK->setEnabled(true);
}

void TfrmAccountMagr::runAccountTotal()
{
    procs::AccountTotal{.accountNo = AccountNo, .roomId = RoomCode}.call(m_dm->ADOConnection);
}

void TfrmAccountMagr::BtnRefreshClick()
{
    TRoomInfo info;
    if (m_dm->GetRoomInfo(RoomCode, info) != 1) return;
    CurState = info.RoomState;
    AccountNo = info.AccountNo;
    runAccountTotal();
    openBillAndLines(*m_dm, m_dm->ADOQueryAccountUnit, m_dm->ADOQueryConsume, AccountNo);
    if (!m_dm->ADOQueryConsume->isEmpty()) DBGridOrderedMenu->selectRow(0);
    showRoomStateBox(EditRoomState, *m_dm, CurState);
    EditRoomName->setText(RoomName);
    if (!m_changing) loadPanel();
    setToolbar();
}

void TfrmAccountMagr::setToolbar()
{
    const Offered o = offeredIn(CurState);
    TDMod *d = m_dm;
    BtnOpenRoom->setEnabled(o.open && d->RightOpenRoom);
    BtnSecondOpenRoom->setEnabled(o.secondOpen && d->RightSecondOpen && d->SysOpt.SysOpt_CanSecondOpenRoom);
    ToolButton1->setEnabled(o.move && d->RightMoveRoom);
    ToolButton3->setEnabled(o.order && d->RightOrder);
    ToolButton13->setEnabled(o.liquor);
    ToolButton6->setEnabled(o.patch && d->RightPatchBill);
    ToolButton7->setEnabled(o.resume);
    BtnChangeAccountUnit->setEnabled(o.change && d->RightModifyBill);
    ToolButton10->setEnabled(o.voidBill && d->RightVoidBill);
    BtnBalance->setEnabled(o.balance);
    SpeedButton1->setEnabled(o.balance);
}

// The bill row on the panel.
void TfrmAccountMagr::loadPanel()
{
    m_loading = true;
    Dataset *b = m_dm->ADOQueryAccountUnit;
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

QVariantMap TfrmAccountMagr::PanelChanges() const
{
    QVariantMap changes;
    Dataset *b = m_dm->ADOQueryAccountUnit;
    if (!b->isActive() || b->isEmpty()) return changes;
    auto differs = [&](const char *column, const QVariant &now, const QString &stored, const QString &shown) {
        if (stored != shown) changes.insert(S(column), now);
    };
    auto amount = [&](const char *column, QLineEdit *e) {
        const QString stored = b->field(S(column)).asMoney().toString();
        bool ok = false;
        const Money typed = Money::fromString(e->text().trimmed(), &ok);
        differs(column, e->text().trimmed(), stored, ok ? typed.toString() : e->text().trimmed());
    };
    differs("消费人数", DBAdvSpinEdit->value(), QString::number(b->field(S("消费人数")).asInt()),
            QString::number(DBAdvSpinEdit->value()));
    differs("会员卡编号", DBEdit_MemberID->text().trimmed(), b->field(S("会员卡编号")).asTrimmed(), DBEdit_MemberID->text().trimmed());
    differs("客户姓名", DBCBox_MemberName->currentText().trimmed(), b->field(S("客户姓名")).asTrimmed(),
            DBCBox_MemberName->currentText().trimmed());
    differs("启用收取税费", DBCheckBox1->isChecked() ? 1 : 0, QString::number(b->field(S("启用收取税费")).asInt()),
            QString::number(DBCheckBox1->isChecked() ? 1 : 0));
    amount("房台费", DBEdit9);
    amount("小时费单价", DBEdit10);
    amount("节目费单价", DBEdit4);
    amount("最低消费单价", DBEdit12);
    amount("最低消费金额", DBEdit_LowConsumeSum);
    amount("消费限制金额", DBEdit_LimiteMoney);
    {
        const std::optional<Rate> typed = Rate::parse(DBEdit1->text().trimmed());
        differs("服务费率", DBEdit1->text().trimmed(), Rate::orZero(b->field(S("服务费率")).value()).toString(),
                typed ? typed->toString() : DBEdit1->text().trimmed());
    }
    differs("启用消费限制", DBCheckBox2->isChecked() ? 1 : 0, QString::number(b->field(S("启用消费限制")).asInt()),
            QString::number(DBCheckBox2->isChecked() ? 1 : 0));
    if (DBCBox_CurrencyType->currentIndex() >= 0)
        differs("币种", DBCBox_CurrencyType->currentText(), b->field(S("币种")).asTrimmed(), DBCBox_CurrencyType->currentText());
    differs("打折人代码", AgioManCode, b->field(S("打折人代码")).asTrimmed(), AgioManCode);
    differs("打折人姓名", AgioManCode, b->field(S("打折人姓名")).asTrimmed(), DEdit_AgioMan->text().trimmed());
    if (changes.contains(S("打折人姓名"))) {
        changes.remove(S("打折人姓名"));
        changes.insert(S("打折人代码"), AgioManCode);
    }
    differs("折扣率", DBEditAgio_Rate->text().trimmed(), QString::number(b->field(S("折扣率")).asInt()),
            DBEditAgio_Rate->text().trimmed());
    return changes;
}

// ---- room and bill actions

void TfrmAccountMagr::BtnOpenRoomClick()
{
    if (m_dm->OpenRoom(RoomCode) == 1) BtnRefreshClick();
}

void TfrmAccountMagr::BtnSecondOpenRoomClick()
{
    if (m_dm->SecondOpenRoom(RoomCode) == 1) BtnRefreshClick();
}

void TfrmAccountMagr::ToolButton1Click()
{
    if (m_dm->MoveRoom(RoomName, RoomCode) == 1) BtnRefreshClick();
}

void TfrmAccountMagr::ToolButton3Click()
{
    m_dm->OrderDish(AccountNo, RoomCode, false, RoomName);
    runAccountTotal();
    BtnRefreshClick();
}

void TfrmAccountMagr::ToolButton13Click()
{
    if (!m_dm->CheckRoomCanOperate(false, RoomCode)) return;
    dlg::showMessage(this, QStringLiteral("注意：收银端的取酒操作，只针对特例处理。落单前系统会提示选择保证人(必须)。"), kTitle,
                     MsgIcon::Warning);
    TfrmInput box(this);
    box.Label->setText(QStringLiteral("请输入会员(存酒)卡号："));
    box.setTextMode();
    if (dlg::showModal(&box) == mrOk) {
        const QString cardNo = box.text().trimmed();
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

void TfrmAccountMagr::ToolButton6Click()
{
    m_dm->PatchBill(AccountNo, RoomName, RoomCode);
    BtnRefreshClick();
}

void TfrmAccountMagr::ToolButton7Click()
{
    const RoomState s = m_dm->GetRoomState(RoomCode);
    const RoomRule &resume = m_dm->roomRules().rule(RoomOp::Resume);
    if (!resume.accepts.contains(s)) {
        dlg::showMessage(this, QStringLiteral("操作无效。此房台状态并非【申请买单】或【正在打单】。"), kTitle, MsgIcon::Information);
    } else if (dlg::askYesNo(this, QStringLiteral("是否设置此房台【继续消费】？"), kTitle)) {
        m_dm->SetRoomState(RoomCode, resume.result());
        m_dm->WriteOperateLog(QStringLiteral("继续消费"), QStringLiteral("房台") + RoomName + QStringLiteral("设置为继续消费"));
    }
    BtnRefreshClick();
}

void TfrmAccountMagr::setChanging(bool on)
{
    m_changing = on;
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
        m_dm->RunQuery(m_dm->ADOQueryAccountUnit, S("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), AccountNo}}, true);
        loadPanel();
        setChanging(true);
        LowestAgioRate = m_dm->GetLowestAgioRate(DEdit_AgioMan->text(), AgioManCode);
        DBEditAgio_Rate->setEnabled(!DEdit_AgioMan->text().trimmed().isEmpty());
        return;
    }
    DBEdit_ReceivableMeony->setFocus();
    saveChange();
}

bool TfrmAccountMagr::saveChange()
{
    const QVariantMap changes = PanelChanges();
    if (!changes.isEmpty()) {
        const Outcome saved = procs::saveBillSettings(m_dm->ADOConnection, AccountNo, changes, m_dm->UserName, m_dm->UserID);
        if (!saved.done()) {
            // The change stays open for the cashier to put right.
            dlg::showMessage(this, saved.reason, kTitle, MsgIcon::Error);
            setChanging(true);
            return false;
        }
    }
    setChanging(false);
    if (!changes.isEmpty()) runAccountTotal();
    BtnRefreshClick();
    return true;
}

void TfrmAccountMagr::ToolButton10Click()
{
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
        dlg::showMessage(this, QStringLiteral("废单失败：") + voided.reason, kTitle, MsgIcon::Warning);
        BtnRefreshClick();
        return;
    }
    m_dm->SendSysDDEMsg(MsgRoomStateChanged);
    done(mrOk);
}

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
        if (dlg::askYesNo(this, QStringLiteral("当前帐单设置未保存，是否保存当前帐单？"), kTitle, MsgIcon::Warning)) {
            if (!saveChange()) return;
        }
    }
    // The stored bill is printed; unsaved values on the panel never are.
    const RoomState s = m_dm->GetRoomState(RoomCode);
    const TSysOptInfo opt = freshSysOptions(m_dm->ADOConnection);
    if (!kBillStates.contains(s)) {
        dlg::showMessage(this, QStringLiteral("当前房台不在入客或打单状态，不能打印帐单！"), kTitle, MsgIcon::Warning);
        return;
    }
    showBillPrintScreen(AccountNo, 0, opt.SysOpt_BookingPhone, opt.SysOpt_VenueName, QString());
}

void TfrmAccountMagr::SpeedButton1Click()
{
    const RoomState s = m_dm->GetRoomState(RoomCode);
    if (!kBillStates.contains(s)) {
        dlg::showMessage(this, QStringLiteral("当前房台不在入客或打单状态，不能打印帐单！"), kTitle, MsgIcon::Warning);
        return;
    }
    m_dm->RunQuery(m_dm->ADOQueryAccountUnit, S("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), AccountNo}}, true);
    const Money due = m_dm->ADOQueryAccountUnit->isEmpty() ? Money()
                                                           : m_dm->ADOQueryAccountUnit->field(S("应收金额")).asMoney();
    showSettlementScreen(this, AccountNo, due.toString(), RoomCode);
    BtnRefreshClick();
}

void TfrmAccountMagr::SpeedButton2Click() { showMemberInfoForCard(this, DBEdit_MemberID->text().trimmed()); }

void TfrmAccountMagr::BtnCancelMenuQueryClick()
{
    TfrmCancelOrderMenuQuery view(this, AccountNo, m_dm);
    dlg::showModal(&view);
}

void TfrmAccountMagr::ActionInputRoomNameExecute()
{
    TfrmQInputRoomID pick(this);
    if (dlg::showModal(&pick) != mrOk) return;
    RoomName = pick.RoomName;
    RoomCode = pick.RoomCode;
    AccountNo = pick.AccountNo;
    if (m_changing) setChanging(false);
    FormCreate();
}

// ---- the bill panel's rules

void TfrmAccountMagr::DBCBox_CurrencyTypeChange()
{
    if (m_loading || !m_changing) return;
    const std::optional<Rate> rate = procs::currencyRate(m_dm->ADOConnection, DBCBox_CurrencyType->currentText());
    DBEdit_ExchangeRate->setText(rate ? rate->toString() : QString());
}

void TfrmAccountMagr::DEdit_AgioManClickBtn()
{
    TfrmSelectMan pick(this, m_dm->GetPrivilegedManList(0, true));
    if (dlg::showModal(&pick) != mrOk) return;
    AgioManCode = pick.SelectedCode.trimmed();
    DEdit_AgioMan->setText(pick.SelectedName.trimmed());
    LowestAgioRate = m_dm->GetLowestAgioRate(pick.SelectedName, AgioManCode);
    DBEditAgio_Rate->setText(QString::number(LowestAgioRate));
}

void TfrmAccountMagr::DEdit_AgioManChange()
{
    if (m_loading) return;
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
    if (t.isEmpty()) return;
    bool whole = false;
    const int rate = t.toInt(&whole);
    // Text that is no whole number counts as 0.
    if (!whole || rate > 100 || rate <= 0) {
        dlg::showMessage(this, QStringLiteral("折扣率值域无效！请输入1 ~ 100 以内的有效折扣率。"), kTitle, MsgIcon::Error);
        DBEditAgio_Rate->setText(QStringLiteral("100"));
    }
}

void TfrmAccountMagr::DBEditAgio_RateExit()
{
    if (m_loading || !m_changing) return;
    LowestAgioRate = m_dm->GetLowestAgioRate(DEdit_AgioMan->text(), AgioManCode);
    const int rate = DBEditAgio_Rate->text().trimmed().toInt();
    if (rate < LowestAgioRate) {
        dlg::showMessage(this, QStringLiteral("当前折扣人的最低折扣率为： %1%，请重新设定。").arg(LowestAgioRate), kTitle,
                         MsgIcon::Error);
        DBEditAgio_Rate->setText(QString::number(LowestAgioRate));
        DBEditAgio_Rate->setFocus();
    } else if (rate == 100) {
        AgioManCode.clear();
        DEdit_AgioMan->clear();
    }
}

// ---- the line panel

void TfrmAccountMagr::BtnModifOrderMenuClick()
{
    if (!m_dm->RightModifyItem) {
        dlg::showMessage(this, QStringLiteral("对不起，您没有【修改明细】的操作权限。"), kTitle, MsgIcon::Error);
        return;
    }
    if (!m_dm->CheckRoomCanOperate(false, RoomCode)) return;
    PanelModifOrderMenu->show();
    BtnModifOrderMenu->hide();
}

void TfrmAccountMagr::BtnModifMenu_OKClick()
{
    PanelModifOrderMenu->hide();
    BtnModifOrderMenu->show();
    BtnRefreshClick();
}

bool TfrmAccountMagr::lineGroupSize(int *size)
{
    *size = scalar(m_dm->ADOConnection, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 落单序号 = :o"),
                   {{S("o"), m_dm->ADOQueryConsume->field(S("落单序号")).asInt64()}})
                .toInt();
    return *size >= 2;
}

void TfrmAccountMagr::BtnModifMenu_ModifClick()
{
    if (!m_dm->CheckRoomCanOperate(true, RoomCode)) return;
    Dataset *line = m_dm->ADOQueryConsume;
    if (line->field(S("提赠方式代码")).asInt() == ultLiquor) {
        dlg::showMessage(this, QStringLiteral("取酒项不能修改。"), kTitle, MsgIcon::Warning);
        return;
    }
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
    int group = 0;
    if (lineGroupSize(&group)) {
        dlg::showMessage(this, QStringLiteral("此菜品为【消费例送项】或【套餐成员】，不能修改此菜品及其成员！"), kTitle, MsgIcon::Error);
        return;
    }
    TfrmModifOrderMenu change(this, AccountNo, line, m_dm);
    if (dlg::showModal(&change) == mrOk) BtnRefreshClick();
}

void TfrmAccountMagr::BtnModifMenu_DelClick()
{
    if (!m_dm->CheckRoomCanOperate(true, RoomCode)) return;
    Dataset *line = m_dm->ADOQueryConsume;
    if (line->field(S("提赠方式代码")).asInt() == ultLiquor) {
        dlg::showMessage(this, QStringLiteral("非法操作！取酒项不能取消。"), kTitle, MsgIcon::Warning);
        return;
    }
    if (line->field(S("数量")).asInt64() < 0) {
        dlg::showMessage(this, QStringLiteral("非法操作！退品项不能取消。"), kTitle, MsgIcon::Warning);
        return;
    }
    const qint64 orderNo = line->field(S("落单序号")).asInt64();
    TfrmInsertICWait card(this, ickManager);
    if (dlg::showModal(&card) != mrOk) return;
    // Only a manager who may cancel lines.
    const QString manager = card.CardNo.trimmed();
    if (scalar(m_dm->ADOConnection, S("SELECT COUNT(*) FROM T_高级经营权限人 WHERE 员工代码 = :m AND 启用状态 = 1 AND 启用允许取消单 = 1"),
               {{S("m"), manager}}).toInt() == 0) {
        dlg::showMessage(this, QStringLiteral("此卡无效！请核对。"), kTitle, MsgIcon::Warning);
        return;
    }
    if (!dlg::askYesNo(this,
                       QStringLiteral("是否【取消】当前所选择的落单记录？\n\n注意：\n如果该落单项包有例送品，则例送品也将被取消；\n"
                                      "如果当前落单项是套餐或套餐成员，则套餐或套餐成员则一并被取消。"),
                       QStringLiteral("Travok娱乐管理系统"), MsgIcon::Warning))
        return;
    TfrmInput reason(this);
    reason.setTextMode();
    reason.Label->setText(QStringLiteral("请输入取消单原因：(取消键视为放弃操作)"));
    reason.setChoices({QStringLiteral("手误"), QStringLiteral("教学练习")});
    reason.Edit->setEditText(QString());
    reason.Edit->setFixedHeight(75);
    reason.setMaxLength(200);
    if (dlg::showModal(&reason) != mrOk) return;
    const Outcome cancelled = procs::CancelMenu{.accountNo = AccountNo, .orderNo = orderNo, .doAction = 1, .cancelManId = manager,
                                                .cancelDesc = reason.text(), .userName = m_dm->UserName, .userId = m_dm->UserID}
                                  .call(m_dm->ADOConnection);
    if (!cancelled.done()) dlg::showMessage(this, QStringLiteral("取消失败：") + cancelled.reason, kTitle, MsgIcon::Warning);
    BtnRefreshClick();
}

void TfrmAccountMagr::BtnSendBackMenuClick()
{
    if (!m_dm->CheckRoomCanOperate(true, RoomCode)) return;
    Dataset *line = m_dm->ADOQueryConsume;
    if (line->field(S("提赠方式代码")).asInt() == ultLiquor) {
        dlg::showMessage(this, QStringLiteral("非法操作！取酒项不能退品。"), kTitle, MsgIcon::Warning);
        return;
    }
    int group = 0;
    if (lineGroupSize(&group) && line->field(S("单价")).asMoney().wholeTruncated() <= 0) {
        dlg::showMessage(this,
                         QStringLiteral("操作无效，不能修改此菜品。原因可能属于以下情况：\n\n此菜品为(或包含)【消费例送品】；\n"
                                        "此菜品为(或包含)【套餐成员品】。"),
                         kTitle, MsgIcon::Warning);
        return;
    }
    if (line->field(S("数量")).asInt64() <= 0) {
        dlg::showMessage(this, QStringLiteral("非法操作！\n\n当前所选菜品为退品项，不能再次退品。"), kTitle, MsgIcon::Error);
        return;
    }
    const qint64 id = line->field(S("ID")).asInt64();
    const int kind = line->field(S("提赠方式代码")).asInt();
    const QString name = line->field(S("菜品名称")).asTrimmed();
    procs::GetBackMenuNum limit{.id = id, .accountNo = AccountNo};
    limit.call(m_dm->ADOConnection);
    if (limit.maxNum <= 0) {
        dlg::showMessage(this, QStringLiteral("当前菜品已经全部退品，不能再次退品。"), kTitle, MsgIcon::Warning);
        return;
    }
    // Returns at the cashier need a manager's card when the venue says so.
    if (m_dm->SysOpt.SysOpt_BalanceMenuBackExecIC) {
        TfrmInsertICWait card(this, ickManager);
        if (dlg::showModal(&card) != mrOk) return;
        if (scalar(m_dm->ADOConnection, S("SELECT COUNT(*) FROM T_高级经营权限人 WHERE 员工代码 = :m AND 启用状态 = 1 "
                                          "AND 启用允许退品 = 1"),
                   {{S("m"), card.CardNo.trimmed()}}).toInt() == 0) {
            dlg::showMessage(this, QStringLiteral("此卡无效！请核对。"), kTitle, MsgIcon::Warning);
            return;
        }
    }
    {
        TfrmInput box(this);
        box.UpDown->Min = 1;
        box.UpDown->Max = int(std::min<qint64>(limit.maxNum, INT_MAX));
        box.UpDown->setPosition(box.UpDown->Max);
        if (dlg::showModal(&box) == mrOk) {
            const qint64 count = std::min<qint64>(box.UpDown->position(), limit.maxNum);
            const Outcome back = procs::MenuSendBack{.id = id, .ulTypeId = kind, .backSendCount = -count}.call(m_dm->ADOConnection);
            if (back.done()) {
                m_dm->WriteOperateLog(QStringLiteral("收银退品"), QStringLiteral("房台") + RoomName + QStringLiteral("菜品：") + name
                                                                  + QStringLiteral(" 退品数：") + QString::number(count));
            } else {
                dlg::showMessage(this, QStringLiteral("退品失败：") + back.reason, kTitle, MsgIcon::Warning);
            }
            BtnRefreshClick();
        }
    }
    runAccountTotal();
}

// ---- keys

void TfrmAccountMagr::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F2: BtnOpenRoomClick(); return;
    case Qt::Key_F3: ToolButton1Click(); return;
    case Qt::Key_F4: ToolButton3Click(); return;
    case Qt::Key_F5: ToolButton13Click(); return;
    case Qt::Key_F6: ToolButton6Click(); return;
    case Qt::Key_F7: BtnBalanceClick(); return;
    case Qt::Key_F8: ToolButton7Click(); return;
    case Qt::Key_F9:
        BtnChangeAccountUnit->setChecked(!BtnChangeAccountUnit->isChecked());
        BtnChangeAccountUnitClick();
        return;
    case Qt::Key_F10: ToolButton10Click(); return;
    case Qt::Key_F12: ActionInputRoomNameExecute(); return;
    case Qt::Key_Escape: ToolButton4Click(); return;
    case Qt::Key_Return: case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        KDialog::keyPressEvent(e);
    }
}

bool TfrmAccountMagr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditRoomName && event->type() == QEvent::MouseButtonRelease) {
        ActionInputRoomNameExecute();
        return true;
    }
    if (watched == DEdit_AgioMan && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete
            || (k->key() == Qt::Key_Period && (k->modifiers() & Qt::KeypadModifier))) {
            AgioManCode.clear();
            DEdit_AgioMan->clear();
            return true;
        }
    }
    return KDialog::eventFilter(watched, event);
}

int showAccountMagrScreen(const QString &accountNo, const QString &roomCode, const QString &roomName)
{
    TfrmAccountMagr window(nullptr, accountNo, roomCode, roomName);
    return dlg::showModal(&window);
}

} // namespace ktv::cashier
