/*
 * Creates, shows and edits one member card together with its member file, and also makes the
 * physical card, exchanges points and lists liquor, bills and top-ups. The constructor loads the
 * two rows, builds controls bound to them, then sets the mode: new, editable or read-only. Edits
 * go into the datasets, and their change signals fill two sets of column names. Saving collects
 * the columns from those sets, or the filled ones for a new card, and passes them to issueCard or
 * saveCardChanges; the datasets are then cancelled, not posted.
 */
#include "cashier/FormMemCardInfo.h"
#include "carddrivers/Kelmora/Kelmora.h"
#include "cashier/DataModule.h"
#include "cashier/FormMemCardMgr.h"
#include "cashier/Screens.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Library.h"
#include "shared/DragHandle.h"
#include "shared/FormInput.h"
#include "shared/MemberCards.h"
#include "shared/cards/CardRoutines.h"
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace ktv::cashier {
using namespace ktv::shared;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

const QString kTitle = S("Travok娱乐管理");
// Dates are written to the row as text in this format, parsed back with it and shown with it. With
// another format here, dates already stored as yyyy-MM-dd would fail to parse and the pickers
// would fall back to today.
const QString kDate = S("yyyy-MM-dd");

// The member file's columns with their captions, in the page's order.
const QList<std::pair<const char *, const char *>> kMemberFields{
    {"姓名", "姓名："},       {"性别", "性别："},         {"称谓", "称谓："},         {"出生日期", "出生日期："},
    {"证件号码", "证件号码："}, {"城市", "所在地区："},     {"工作单位", "工作单位："}, {"职务", "职务："},
    {"手机", "移动电话："},   {"单位电话", "商务电话："}, {"单位传真", "    传真："}, {"家庭电话", "住宅电话："},
    {"家庭传真", "电子邮件："}, {"单位地址", "地址1："},    {"家庭地址", "地址2："},    {"备注", "备注信息："}};

// Boxes that hold 0 when left empty.
const QStringList kZeroWhenEmpty{S("实收金额"), S("最大透支金额"), S("面值金额"), S("当日消费限制")};

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(30);
    return b;
}

QLabel *figure(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(uiFont(16, true));
    l->setStyleSheet(S("color: #1f4e8c;"));
    return l;
}

// Blanks count as empty, a stored 0 does not.
bool emptyValue(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
} // namespace

// Emits on the press, not the release, and for whichever mouse button. A disabled widget receives
// no mouse events, so disabling such a label is enough to lock the page behind it.
void TClickLabel::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    emit clicked();
}

TfrmMemCardInfo::TfrmMemCardInfo(QWidget *owner) : TfrmMemCardInfo(owner, QString(), true) {}

// The trimmed number decides the mode: blank means a new card, and a new card is editable even if
// the caller passed false. The order of the calls at the end matters, because build binds its
// controls to the loaded datasets and FormCreate sets values in both.
TfrmMemCardInfo::TfrmMemCardInfo(QWidget *owner, const QString &cardNo, bool editable)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), CardNo(cardNo.trimmed()), m_dm(DMod),
      m_new(cardNo.trimmed().isEmpty()), m_editable(editable || cardNo.trimmed().isEmpty())
{
    setObjectName(S("TfrmMemCardInfo"));
    setWindowTitle(S("会员/卡详细资料"));
    setFont(uiFont(10));
    const QSqlDatabase db = m_dm->ADOConnection;
    ADOQueryMember = new Dataset(db, this, S("ADOQueryMember"));
    ADOQueryCard = new Dataset(db, this, S("ADOQueryCard"));
    ADOQueryDrinkLib = new Dataset(db, this, S("ADOQueryDrinkLib"));
    ADOQueryGetDrink = new Dataset(db, this, S("ADOQueryGetDrink"));
    ADOQueryAccountHis = new Dataset(db, this, S("ADOQueryAccountHis"));
    ADOQueryPushMoneyHis = new Dataset(db, this, S("ADOQueryPushMoneyHis"));
    loadDatasets();
    build();
    FormCreate();
}

// Opens the rows the editor needs at once. The withdrawals, bills and top-ups are queried when
// their page or label is first used.
void TfrmMemCardInfo::loadDatasets()
{
    try {
        m_dm->RunQuery(ADOQueryMember, S("SELECT * FROM T_会员档案 WHERE 会员卡编号 = :c"), {{S("c"), CardNo}}, true);
        m_dm->RunQuery(ADOQueryCard, S("SELECT * FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), CardNo}}, true);
        m_dm->RunQuery(ADOQueryDrinkLib,
                       S("SELECT 菜品名称 AS 酒品名称, 菜品代码 AS 酒品代码, 单位, 数量, 数量 AS 余量合计, 存酒日期, 过期日期 "
                         "FROM T_会员卡存酒库 WHERE 会员卡编号 = :c ORDER BY 菜品代码"),
                       {{S("c"), CardNo}}, true);
        // The bound controls edit both rows at once; a card without its
        // member file starts an empty one.
        if (ADOQueryMember->isEmpty()) ADOQueryMember->append();
        else ADOQueryMember->edit();
        if (ADOQueryCard->isEmpty()) ADOQueryCard->append();
        else ADOQueryCard->edit();
    } catch (...) {
        // A failed load is reported, but construction goes on and the controls are still built.
        showCaughtException();
    }
    // Connected only after the rows are in edit or append state, so the sets hold changes made
    // from here on and nothing from the loading. BtnOKClick relies on that to save just the
    // touched columns of a stored card.
    connect(ADOQueryCard, &Dataset::fieldChanged, this, [this](const QString &f) { m_cardChanged.insert(f); });
    connect(ADOQueryMember, &Dataset::fieldChanged, this, [this](const QString &f) { m_memberChanged.insert(f); });
}

// Builds the five pages and fills the controls from the loaded rows. Several signals are connected
// only after their control has its first value, so that showing a stored value does not count as
// an edit.
void TfrmMemCardInfo::build()
{
    resize(780, 600);
    // ---- title
    QWidget *titleBar = titleStrip(this, S("会员/卡详细资料"), nullptr, &LabelCaption);
    titleBar->setFixedHeight(32);
    LabelCaption->setObjectName(S("LabelCaption"));

    // ---- card number and its hint
    DBEditCardNo = new QLineEdit(this);
    DBEditCardNo->setObjectName(S("DBEditCardNo"));
    DBEditCardNo->setMaxLength(6);
    DBEditCardNo->setFixedWidth(120);
    DBEditCardNo->setFont(uiFont(12, true));
    // Digits and blanks only; the save checks the rest of the rule.
    DBEditCardNo->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9 ]{0,6}")), DBEditCardNo));
    DBEditCardNo->setText(ADOQueryCard->field(S("会员卡编号")).asString());
    PanelHint = new QLabel(S("请先输入会员卡编号后,才能编辑会员资料!"), this);
    PanelHint->setObjectName(S("PanelHint"));
    PanelHint->setStyleSheet(S("color: #c00000;"));
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(S("会员卡编号："), this));
    numberRow->addWidget(DBEditCardNo);
    numberRow->addWidget(PanelHint);
    numberRow->addStretch();
    TimerFlash = new QTimer(this);
    TimerFlash->setInterval(500);
    // Alternates red and light blue every half second. FormCreate starts the timer for new cards
    // only, and the first typed character stops it.
    connect(TimerFlash, &QTimer::timeout, this, [this] {
        m_flash = !m_flash;
        DBEditCardNo->setStyleSheet(m_flash ? S("background: #FF0000;") : S("background: #C9E0F8;"));
    });
    // textEdited reports typing only, so the setText above does not hide the hint.
    connect(DBEditCardNo, &QLineEdit::textEdited, this, &TfrmMemCardInfo::DBEditCardNoKeyPress);

    // ---- page labels
    LabelA = new TClickLabel(S("会员档案资料"), this);
    LabelB = new TClickLabel(S("会员卡信息"), this);
    LabelD = new TClickLabel(S("存取酒记录"), this);
    LabelE = new TClickLabel(S("消费记录"), this);
    LabelF = new TClickLabel(S("充值记录"), this);
    auto *tabs = new QHBoxLayout;
    int tag = 0;
    // The tag is at once the index into names, the page number given to ShowPage and the position
    // in Notebook. LabelD is therefore page 2, and the pages below must be added in this same
    // order. The lambda copies the tag, since the variable keeps counting.
    for (TClickLabel *l : {LabelA, LabelB, LabelD, LabelE, LabelF}) {
        static const char *names[] = {"LabelA", "LabelB", "LabelD", "LabelE", "LabelF"};
        l->setObjectName(QString::fromLatin1(names[tag]));
        l->setProperty("tag", tag);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumSize(110, 28);
        l->setCursor(Qt::PointingHandCursor);
        connect(l, &TClickLabel::clicked, this, [this, tag] { ShowPage(tag); });
        tabs->addWidget(l);
        ++tag;
    }
    tabs->addStretch();
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(S("Notebook"));

    // ---- page 0: member file
    auto *page0 = new QWidget(Notebook);
    auto *memberGrid = new QGridLayout(page0);
    int i = 0;
    for (const auto &[field, caption] : kMemberFields) {
        QWidget *control = nullptr;
        const QString f = S(field);
        // These three fields offer fixed choices and become combo boxes; the others become plain
        // edits.
        if (f == S("性别") || f == S("称谓") || f == S("职务")) {
            const QStringList items = f == S("性别") ? QStringList{S("男"), S("女")}
                                      : f == S("称谓")
                                          ? QStringList{S("先生"), S("女士"), S("总经理"), S("副总经理"), S("科长"), S("处长"), S("局长")}
                                          : QStringList{S("管理人员"), S("工程师"), S("业务销售"), S("人事管理"), S("财务管理")};
            auto *combo = new DBComboBox(ADOQueryMember, f, items, f != S("性别"), page0);
            // Kept in a list because setReadOnly has to reach these boxes without touching the
            // card class box.
            m_memberCombos << combo;
            control = combo;
        } else {
            auto *edit = new DBEdit(ADOQueryMember, f, page0);
            m_memberEdits << edit;
            control = edit;
        }
        control->setObjectName(S("DBEdit_") + f);
        const bool wide = f == S("单位地址") || f == S("家庭地址") || f == S("备注");
        // The first 13 fields go two to a row: index 5 lands in row 2, column 2. The wide ones
        // fill a row each, indexes 13, 14 and 15 going to rows 8, 9 and 10. This holds only while
        // the wide fields stay at the end of kMemberFields, starting at index 13.
        const int row = wide ? 8 + (i - 13) : i / 2, col = wide ? 0 : (i % 2) * 2;
        memberGrid->addWidget(new QLabel(S(caption), page0), row, col);
        memberGrid->addWidget(control, row, col + 1, 1, wide ? 3 : 1);
        ++i;
    }
    memberGrid->setRowStretch(12, 1);
    Notebook->addWidget(page0);

    // ---- page 1: card
    auto *page1 = new QWidget(Notebook);
    auto *cardGrid = new QGridLayout(page1);
    DBCBoxMemCardType = new QComboBox(page1);
    DBCBoxMemCardType->setObjectName(S("DBCBoxMemCardType"));
    // The blank entry stands for no class. Without it the box would start on the first class,
    // although the card has none yet.
    DBCBoxMemCardType->addItem(QString());
    DBCBoxMemCardType->addItems(m_dm->GetMemberCardClassList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // This box is not editable, so a class name missing from the list leaves the blank entry
    // selected.
    DBCBoxMemCardType->setCurrentText(ADOQueryCard->field(S("类别名称")).asTrimmed());
    // Makes a picker for a date column that is stored as text. The inner lambda copies the field
    // pointer, which stays valid after build returns because it points to a string literal.
    auto datePicker = [&](const char *name, const char *field) {
        auto *d = new QDateEdit(page1);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(kDate);
        const QDate stored = QDate::fromString(ADOQueryCard->field(S(field)).asTrimmed(), kDate);
        // A missing or unreadable date shows as today. The date is set before the signal is
        // connected, so this substitute is not written to the row unless the operator picks
        // another date.
        d->setDate(stored.isValid() ? stored : Clock::now().date());
        connect(d, &QDateEdit::dateChanged, this, [this, field](const QDate &date) {
            ADOQueryCard->setValue(S(field), date.toString(kDate));
        });
        return d;
    };
    DateIssue = datePicker("DateIssue", "发卡日期");
    DateExpiry = datePicker("DateExpiry", "截止日期");
    DateAudit = datePicker("DateAudit", "核对日期");
    DBCheckBox1 = new DBCheckBox(ADOQueryCard, S("启用免房台费"), S("免房台费"), page1);
    DBCheckBox2 = new DBCheckBox(ADOQueryCard, S("启用免节目费"), S("免节目费"), page1);
    DBCheckBox3 = new DBCheckBox(ADOQueryCard, S("启用免服务费"), S("免服务费"), page1);
    DBCheckBox4 = new DBCheckBox(ADOQueryCard, S("启用免最低消费"), S("免最低消费"), page1);
    DBCheckBox5 = new DBCheckBox(ADOQueryCard, S("启用允许打折"), S("允许打折  折扣率："), page1);
    int n = 1;
    for (DBCheckBox *c : {DBCheckBox1, DBCheckBox2, DBCheckBox3, DBCheckBox4, DBCheckBox5})
        c->setObjectName(S("DBCheckBox%1").arg(n++));
    auto dbEdit = [&](const char *name, const char *field, DBEdit::Kind kind) {
        auto *e = new DBEdit(ADOQueryCard, S(field), page1, kind);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    DBEdit17 = dbEdit("DBEdit17", "折扣率", DBEdit::Money);
    DBEdit17->setPercent();
    DBEdit16 = dbEdit("DBEdit16", "最大透支金额", DBEdit::Money);
    // The limit comes from the card class, see DBCBoxMemCardTypeChange; setReadOnly keeps this box
    // locked in the editable mode too.
    DBEdit16->setReadOnly(true);
    DBEditParValue = dbEdit("DBEditParValue", "面值金额", DBEdit::Money);
    DBEdit13 = dbEdit("DBEdit13", "当日消费限制", DBEdit::Money);
    DBEdit12 = dbEdit("DBEdit12", "核对人姓名", DBEdit::Text);
    DBEdit12->setMaxLength(8);
    DBEditFateMoney = dbEdit("DBEditFateMoney", "实收金额", DBEdit::Money);
    DBMemo2 = dbEdit("DBMemo2", "状态描述", DBEdit::Text);
    DBMemo2->setMaxLength(50);
    LabelBalance = figure(page1, "LabelBalance");
    LabelTotal = figure(page1, "LabelTotal");
    LabelPoints = figure(page1, "LabelPoints");
    LabelMakeTimes = figure(page1, "LabelMakeTimes");
    SpeedButton1 = button(page1, "SpeedButton1", S("兑分"));
    auto lbl = [&](const char *t) { return new QLabel(S(t), page1); };
    cardGrid->addWidget(lbl("会员卡类别："), 0, 0);
    cardGrid->addWidget(DBCBoxMemCardType, 0, 1);
    cardGrid->addWidget(lbl("发卡日期："), 0, 2);
    cardGrid->addWidget(DateIssue, 0, 3);
    cardGrid->addWidget(lbl("截止日期："), 1, 2);
    cardGrid->addWidget(DateExpiry, 1, 3);
    auto *rights = new QVBoxLayout;
    for (DBCheckBox *c : {DBCheckBox1, DBCheckBox2, DBCheckBox3, DBCheckBox4}) rights->addWidget(c);
    auto *discount = new QHBoxLayout;
    discount->addWidget(DBCheckBox5);
    discount->addWidget(DBEdit17);
    discount->addWidget(lbl("%"));
    rights->addLayout(discount);
    // Spans rows 1 to 4 and the two left columns, beside the four labelled fields on the right.
    cardGrid->addLayout(rights, 1, 0, 4, 2);
    cardGrid->addWidget(lbl("最高透支金额："), 2, 2);
    cardGrid->addWidget(DBEdit16, 2, 3);
    cardGrid->addWidget(lbl("面值金额："), 3, 2);
    cardGrid->addWidget(DBEditParValue, 3, 3);
    cardGrid->addWidget(lbl("当日消费限制："), 4, 2);
    cardGrid->addWidget(DBEdit13, 4, 3);
    auto *figures = new QGridLayout;
    figures->addWidget(lbl("余额"), 0, 0);
    figures->addWidget(lbl("累计消费"), 0, 1);
    figures->addWidget(lbl("积分"), 0, 2);
    figures->addWidget(lbl("制卡次数"), 0, 3);
    figures->addWidget(LabelBalance, 1, 0);
    figures->addWidget(LabelTotal, 1, 1);
    auto *points = new QHBoxLayout;
    points->addWidget(LabelPoints);
    points->addWidget(SpeedButton1);
    figures->addLayout(points, 1, 2);
    figures->addWidget(LabelMakeTimes, 1, 3);
    cardGrid->addLayout(figures, 5, 0, 1, 4);
    cardGrid->addWidget(lbl("审核日期："), 6, 0);
    cardGrid->addWidget(DateAudit, 6, 1);
    cardGrid->addWidget(lbl("审核人："), 6, 2);
    cardGrid->addWidget(DBEdit12, 6, 3);
    cardGrid->addWidget(lbl("实收金额："), 7, 0);
    cardGrid->addWidget(DBEditFateMoney, 7, 1);
    cardGrid->addWidget(lbl("状态描述："), 8, 0);
    cardGrid->addWidget(DBMemo2, 8, 1, 1, 3);
    cardGrid->setRowStretch(9, 1);
    Notebook->addWidget(page1);

    // ---- page 2: stored liquor and withdrawals
    auto *page2 = new QWidget(Notebook);
    auto *liquor = new QVBoxLayout(page2);
    Label28 = new TClickLabel(S("存酒明细"), page2);
    Label28->setObjectName(S("Label28"));
    Label20 = new TClickLabel(S("取酒记录"), page2);
    Label20->setObjectName(S("Label20"));
    BtnDrinkLibDelItem = button(page2, "BtnDrinkLibDelItem", S("删除(&R)"));
    BtnDrinkPost = button(page2, "BtnDrinkPost", S("存酒(&R)"));
    BtnDrinkGet = button(page2, "BtnDrinkGet", S("取酒(&R)"));
    // Buttons without an action here: deposits and withdrawals have their own windows.
    for (QPushButton *b : {BtnDrinkLibDelItem, BtnDrinkPost, BtnDrinkGet}) b->hide();
    auto *liquorBar = new QHBoxLayout;
    liquorBar->addWidget(Label28);
    liquorBar->addWidget(Label20);
    liquorBar->addStretch();
    liquor->addLayout(liquorBar);
    DBAdvGridPost = new DBGrid(ADOQueryDrinkLib,
                               {{S("酒品名称"), S("酒品名称"), 120}, {S("酒品代码"), S("酒品代码"), 70}, {S("单位"), S("单位"), 50},
                                {S("数量"), S("现存数量"), 70}, {S("余量合计"), S("余量合计"), 70},
                                {S("存酒日期"), S("存酒日期"), 100}, {S("过期日期"), S("过期日期"), 100}},
                               page2);
    DBAdvGridPost->setObjectName(S("DBAdvGridPost"));
    DBAdvGridGet = new DBGrid(ADOQueryGetDrink,
                              {{S("取酒日期"), S("取酒日期"), 150}, {S("酒品名称"), S("酒品名称"), 120},
                               {S("房台名称"), S("取酒房台"), 80}, {S("数量"), S("数量"), 50}, {S("单位"), S("单位"), 50},
                               {S("操作员姓名"), S("操作员"), 80}},
                              page2);
    DBAdvGridGet->setObjectName(S("DBAdvGridGet"));
    // Both grids share the page, and Label28Click and Label20Click swap which one is visible.
    DBAdvGridGet->hide();
    liquor->addWidget(DBAdvGridPost, 1);
    liquor->addWidget(DBAdvGridGet, 1);
    Notebook->addWidget(page2);
    connect(Label28, &TClickLabel::clicked, this, &TfrmMemCardInfo::Label28Click);
    connect(Label20, &TClickLabel::clicked, this, &TfrmMemCardInfo::Label20Click);

    // ---- page 3: bills
    auto *page3 = new QWidget(Notebook);
    auto *bills = new QVBoxLayout(page3);
    RadioButton4 = new QRadioButton(S("当日消费记录"), page3);
    RadioButton4->setObjectName(S("RadioButton4"));
    RadioButton4->setChecked(true);
    RadioButton5 = new QRadioButton(S("历史消费记录"), page3);
    RadioButton5->setObjectName(S("RadioButton5"));
    auto *billBar = new QHBoxLayout;
    billBar->addWidget(RadioButton4);
    billBar->addWidget(RadioButton5);
    billBar->addStretch();
    bills->addLayout(billBar);
    DBAdvGridAccountHis = new DBGrid(ADOQueryAccountHis,
                                     {{S("帐单号"), S("帐单号"), 130}, {S("房台名称"), S("房台"), 80},
                                      {S("开台时间"), S("开台时间"), 150}, {S("付款金额"), S("消费金额"), 90},
                                      {S("收银员姓名"), S("收银员"), 80}},
                                     page3);
    DBAdvGridAccountHis->setObjectName(S("DBAdvGridAccountHis"));
    DBAdvGridAccountHis->gridModel()->setMoneyFields({S("付款金额")});
    bills->addWidget(DBAdvGridAccountHis, 1);
    Notebook->addWidget(page3);
    // Both buttons run the same slot, which asks RadioButton5 for the choice. Using clicked gives
    // one query per click, where toggled would fire for the button switched on and for the one
    // switched off.
    connect(RadioButton4, &QRadioButton::clicked, this, &TfrmMemCardInfo::RadioButton4Click);
    connect(RadioButton5, &QRadioButton::clicked, this, &TfrmMemCardInfo::RadioButton4Click);

    // ---- page 4: top-ups
    auto *page4 = new QWidget(Notebook);
    auto *topUps = new QVBoxLayout(page4);
    DBAdvGridPushMoneyHis = new DBGrid(ADOQueryPushMoneyHis,
                                       {{S("日期"), S("日期"), 150}, {S("充值金额"), S("充值金额"), 80},
                                        {S("存前金额"), S("存前金额"), 80}, {S("存后金额"), S("存后金额"), 80},
                                        {S("增值金额"), S("增值金额"), 80}, {S("实收金额"), S("实收金额"), 80},
                                        {S("操作员姓名"), S("操作员姓名"), 80}},
                                       page4);
    DBAdvGridPushMoneyHis->setObjectName(S("DBAdvGridPushMoneyHis"));
    DBAdvGridPushMoneyHis->gridModel()->setMoneyFields({S("充值金额"), S("存前金额"), S("存后金额"), S("增值金额"), S("实收金额")});
    topUps->addWidget(DBAdvGridPushMoneyHis, 1);
    Notebook->addWidget(page4);

    // ---- buttons
    BtnMarkICCard = button(this, "BtnMarkICCard", S("制卡"));
    BtnMCPlusMoney = button(this, "BtnMCPlusMoney", S(" 充值"));
    BtnOK = button(this, "BtnOK", S("确定"));
    BtnCancel = button(this, "BtnCancel", S("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnMarkICCard);
    buttons->addWidget(BtnMCPlusMoney);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 8);
    all->addWidget(titleBar);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(10, 4, 10, 0);
    inner->addLayout(numberRow);
    inner->addLayout(tabs);
    inner->addWidget(Notebook, 1);
    inner->addLayout(buttons);
    all->addLayout(inner, 1);

    // Connected after the box has been filled and set to the card's class. Earlier, merely opening
    // a stored card would run the class change and overwrite its own rights, discount and limits
    // with those of the class.
    connect(DBCBoxMemCardType, &QComboBox::currentTextChanged, this, &TfrmMemCardInfo::DBCBoxMemCardTypeChange);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmMemCardInfo::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmMemCardInfo::BtnCancelClick);
    connect(BtnMarkICCard, &QPushButton::clicked, this, &TfrmMemCardInfo::BtnMarkICCardClick);
    connect(BtnMCPlusMoney, &QPushButton::clicked, this, &TfrmMemCardInfo::BtnMCPlusMoneyClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmMemCardInfo::SpeedButton1Click);
}

// Sets the window to its mode once the controls exist. A new card gets its starting values here,
// through the same setValue calls that an edit uses, so they count as changed columns.
void TfrmMemCardInfo::FormCreate()
{
    if (m_new) {
        LabelCaption->setText(LabelCaption->text() + S(" (新建会员卡)"));
        PanelHint->show();
        TimerFlash->start();
        // These pages list what is already stored under a card number, which a new card does not
        // have yet.
        for (TClickLabel *l : {LabelD, LabelE, LabelF}) l->setEnabled(false);
        // The set values of a new card, saved unless the operator changes them.
        ADOQueryCard->setValue(S("当日消费限制"), 999999);
        for (QDateEdit *d : {DateIssue, DateExpiry, DateAudit}) d->setDate(Clock::now().date());
        // Moving the picker from today to 365 days ahead emits dateChanged, and that writes 截止日期
        // into the row. The other two pickers already stood at today and emit nothing, so their
        // columns are written explicitly below.
        DateExpiry->setDate(Clock::now().date().addDays(365));
        ADOQueryCard->setValue(S("发卡日期"), DateIssue->date().toString(kDate));
        ADOQueryCard->setValue(S("核对日期"), DateAudit->date().toString(kDate));
    } else {
        LabelCaption->setText(LabelCaption->text() + (m_editable ? S(" (编辑模式)") : S(" (只读模式)")));
        PanelHint->hide();
        DBEditCardNo->setReadOnly(true);
        // The class of a stored card cannot be changed here. BtnMarkICCardClick also uses this
        // box: while it is enabled the card counts as not yet saved.
        DBCBoxMemCardType->setEnabled(false);
        setReadOnly(!m_editable);
    }
    BtnOK->setVisible(m_editable);
    BtnMarkICCard->setVisible(m_editable);
    BtnMCPlusMoney->setEnabled(m_dm->RightCardTopUp);
    showFigures();
    ShowPage(0);
}

// Covers the bound edits and check boxes of both the member and the card page by searching the
// children. The combo boxes come from their own list, so the class box that FormCreate disabled is
// not enabled again.
void TfrmMemCardInfo::setReadOnly(bool readOnly)
{
    for (DBEdit *e : findChildren<DBEdit *>()) e->setReadOnly(readOnly || e == DBEdit16);
    for (QComboBox *c : m_memberCombos) c->setEnabled(!readOnly);
    for (DBCheckBox *c : findChildren<DBCheckBox *>()) c->setEnabled(!readOnly);
    for (QDateEdit *d : {DateIssue, DateExpiry, DateAudit}) d->setReadOnly(readOnly);
}

// These labels are not bound to the row. Code that changes one of the figures has to set its label
// itself, as the class change and the points exchange do.
void TfrmMemCardInfo::showFigures()
{
    LabelBalance->setText(ADOQueryCard->field(S("余额")).asMoney().toString());
    LabelTotal->setText(ADOQueryCard->field(S("累计消费金额")).asMoney().toString());
    LabelPoints->setText(QString::number(ADOQueryCard->field(S("积分")).asInt64()));
    LabelMakeTimes->setText(QString::number(ADOQueryCard->field(S("制卡次数")).asInt64()));
}

QString TfrmMemCardInfo::memberName() const { return ADOQueryMember->field(S("姓名")).asTrimmed(); }

void TfrmMemCardInfo::DBEditCardNoKeyPress()
{
    PanelHint->hide();
    TimerFlash->stop();
    // Set again because the flashing may have stopped on red.
    DBEditCardNo->setStyleSheet(S("background: #C9E0F8;"));
}

// Copies the chosen class into the card row: code, name, the rights, discount rate, overdraft and
// face value. Each setValue marks its column as changed, so later edits by the operator start from
// the class values and are saved in their place.
void TfrmMemCardInfo::DBCBoxMemCardTypeChange(const QString &text)
{
    std::optional<TMemberCardTypeLevelInfo> cls;
    try {
        cls = readCardClass(m_dm->ADOConnection, text);
    } catch (...) {
        showCaughtException();
    }
    // When no class was read, by an error or because the text matches none, the row keeps what it
    // had.
    if (!cls) return;
    ClassCode = cls->code;
    ADOQueryCard->setValue(S("类别代码"), cls->code);
    ADOQueryCard->setValue(S("类别名称"), cls->name);
    ADOQueryCard->setValue(S("启用免房台费"), int(cls->freeRoomFee));
    ADOQueryCard->setValue(S("启用免节目费"), int(cls->freeProgramFee));
    ADOQueryCard->setValue(S("启用免服务费"), int(cls->freeServiceFee));
    ADOQueryCard->setValue(S("启用免最低消费"), int(cls->freeMinimum));
    ADOQueryCard->setValue(S("启用允许打折"), int(cls->discount));
    ADOQueryCard->setValue(S("折扣率"), shortestNumber(cls->discountRate));
    ADOQueryCard->setValue(S("最大透支金额"), shortestNumber(cls->overdraft));
    ADOQueryCard->setValue(S("面值金额"), shortestNumber(cls->faceValue));
    // Only the label shows the face value as the balance; the 余额 column is not written here.
    LabelBalance->setText(shortestNumber(cls->faceValue));
}

// Checks the number, gathers the columns to save with their earlier values, and lets one call
// store them. Each failure returns with the window open and the edits intact, so the operator can
// correct and try again.
void TfrmMemCardInfo::BtnOKClick()
{
    const QString typed = DBEditCardNo->text();
    if (!validCardNumber(typed)) {
        dlg::showMessage(this, cardNumberRuleText(), kTitle, MsgIcon::Error);
        DBEditCardNo->setFocus();
        return;
    }
    // Clearing 实收金额 on a stored card saves 0. The same column left empty and untouched stays null
    // and is not written, so opening and confirming a card alters nothing.
    for (const QString &f : kZeroWhenEmpty)
        if (emptyValue(ADOQueryCard->value(f)) && (m_new || m_cardChanged.contains(f))) ADOQueryCard->setValue(f, 0);

    // Works as the list of columns the editor may write. Balance, total spending, points and the
    // count of cards made are absent, so saving cannot overwrite them with figures read when the
    // window opened.
    static const QStringList cardColumns{S("类别代码"), S("类别名称"), S("面值金额"), S("实收金额"), S("发卡日期"), S("截止日期"),
                                         S("核对人姓名"), S("核对日期"), S("启用免房台费"), S("启用免节目费"), S("启用免服务费"),
                                         S("启用免最低消费"), S("启用允许打折"), S("最大透支金额"), S("折扣率"), S("状态描述"),
                                         S("当日消费限制")};
    // Each changed column with the value read when the editor opened.
    auto readValue = [](Dataset *ds, const QString &f) {
        // recNo counts from 1 and valueAt from 0, so the first record is row 0. A row being
        // appended has no earlier value and gives an empty variant.
        return ds->state() == Dataset::Edit ? ds->valueAt(ds->recNo() - 1, f) : QVariant();
    };
    QVariantMap card, member, cardRead, memberRead;
    for (const QString &f : cardColumns) {
        if (!m_new && !m_cardChanged.contains(f)) continue;
        QVariant v = ADOQueryCard->value(f);
        // Flags are reduced to 1 or 0 before the null test below. A flag never set on a new card
        // thus becomes 0 and is saved, while other null columns are left out.
        if (f.startsWith(S("启用"))) v = v.toInt() != 0 ? 1 : 0;
        if (m_new && v.isNull()) continue;
        card.insert(f, v);
        cardRead.insert(f, readValue(ADOQueryCard, f));
    }
    for (const auto &[field, caption] : kMemberFields) {
        const QString f = S(field);
        if (!m_new && !m_memberChanged.contains(f)) continue;
        // Read from the member row under the same rule: changed columns for a stored card, filled
        // columns for a new one.
        const QVariant v = ADOQueryMember->value(f);
        if (m_new && v.isNull()) continue;
        member.insert(f, v);
        memberRead.insert(f, readValue(ADOQueryMember, f));
    }
    // Stays as it is when a stored card has no changes; the window then closes with mrOk without
    // touching the database.
    Outcome o = Outcome::ok();
    try {
        if (m_new) {
            // Overrides whatever the loop collected, so code and name come from the last class
            // read and from the text in the box.
            card.insert(S("类别代码"), ClassCode);
            card.insert(S("类别名称"), DBCBoxMemCardType->currentText().trimmed());
            o = issueCard(m_dm->ADOConnection, NewCard{typed, card, member}, m_dm->UserName);
        } else if (!card.isEmpty() || !member.isEmpty()) {
            // The values read at opening go along with the new ones, column by column, so the two
            // maps of each pair must hold the same keys.
            o = saveCardChanges(m_dm->ADOConnection, CardNo, card, member, cardRead, memberRead);
        }
    } catch (...) {
        showCaughtException();
        return;
    }
    if (!o.done()) {
        dlg::showMessage(this, o.reason, o.reason == cardNumberTakenText() ? S("Travok娱乐卡管理") : kTitle,
                         MsgIcon::Error);
        return;
    }
    // The data has been stored by the call above, so the pending edits in the datasets are
    // dropped; posting them would write the rows a second time.
    ADOQueryCard->cancel();
    ADOQueryMember->cancel();
    done(mrOk);
}

void TfrmMemCardInfo::BtnCancelClick()
{
    ADOQueryCard->cancel();
    ADOQueryMember->cancel();
    done(mrCancel);
}

// Makes the physical card for a saved member card. Depending on UseSCCardDrv this goes through the
// driver library, which writes and prints, or through the contactless writer, which also records
// the card's serial.
void TfrmMemCardInfo::BtnMarkICCardClick()
{
    // Enabled means a new card, whose row is not in the database yet.
    if (DBCBoxMemCardType->isEnabled()) {
        dlg::showMessage(this, S("编缉状态不能制卡！"), m_dm->MessageTitle, MsgIcon::None);
        return;
    }
    const QString cardNo = DBEditCardNo->text().trimmed();
    if (cardNo.isEmpty()) {
        dlg::showMessage(this, S("请先输入会员卡编号后，在执行制卡操作。"), kTitle, MsgIcon::Warning);
        DBEditCardNo->setFocus();
        return;
    }
    if (m_dm->UseSCCardDrv) {
        const int port = m_dm->SCDrvPort;
        // Held in a variable because the driver gets a bare pointer into these bytes; they must
        // live until the calls are over.
        const QByteArray number = cardNo.toUtf8();
        bool written = false;
        LibraryHandle lib(S("Kelmora"));
        // A missing library function counts as a failure, just like a result other than 1.
        // Printing the face is attempted only after a successful write, and its result does not
        // change the message.
        if (auto write = lib.resolve<WriteCardFn>("WriteCard"); write && write(number.constData(), port) == 1) {
            written = true;
            if (auto print = lib.resolve<PrintCardFaceFn>("PrintMakeCard")) {
                const QByteArray name = memberName().toUtf8(), cls = DBCBoxMemCardType->currentText().toUtf8(),
                                 issued = DateIssue->date().toString(kDate).toUtf8();
                print(number.constData(), name.constData(), "0", "0", "0", cls.constData(), issued.constData(), "0", port);
            }
        }
        // The library is released before the message, so it does not stay loaded while the box
        // waits for an answer.
        lib.unload();
        if (written) dlg::showMessage(this, S("视窗卡执行制卡成功。"), kTitle, MsgIcon::Warning);
        else dlg::showMessage(this, S("视窗卡执行制卡失败。"), kTitle, MsgIcon::Error);
        return;
    }
    // cardNo is captured by reference, which is fine only because the writer runs inside this call
    // and is not kept for later.
    makeContactlessMemberCard(this, m_dm, cardNo, [this, &cardNo](quint32 &serial) {
        return WriteCardNoByType(m_dm->CardType, quint16(m_dm->ICDrvPort), quint32(m_dm->ICDrvBaud), true, cardNo, serial);
    });
}

// Makes a contactless card with the writer the caller supplies and then stores its serial. The
// order is the point: the serial in the table is replaced only after the writer reports success,
// so a refusal or a failed write leaves the earlier card as the registered one.
void makeContactlessMemberCard(QWidget *owner, TDMod *dm, const QString &cardNo,
                               const std::function<int(quint32 &serial)> &write)
{
    try {
        // COALESCE turns a null serial into empty text, so a card never made before skips the
        // question below.
        const QString stored = scalar(dm->ADOConnection,
                                      S("SELECT COALESCE(cardserial, '') FROM T_会员卡信息 WHERE 会员卡编号 = :c"),
                                      {{S("c"), cardNo}})
                                   .toString()
                                   .trimmed();
        // The card made before stops paying once its serial is replaced.
        if (!stored.isEmpty()
            && !dlg::askYesNo(owner, S("会员卡【%1】已经制作过IC卡，重新制卡后原来的卡将不能再使用。\n\n是否确认重新制卡？").arg(cardNo),
                              kTitle))
            return;
        quint32 serial = 0;
        const int written = write(serial);
        // The writer's result has three cases: 0 goes on to store the serial, -1 shows the failure
        // message, and another value ends quietly without storing anything.
        if (written == -1) {
            dlg::showMessage(owner, S("执行制卡失败。"), kTitle, MsgIcon::Error);
            return;
        }
        if (written != 0) return;
        // If this update throws, the error is shown and the success message is skipped, although
        // the card itself has been written.
        execSql(dm->ADOConnection, S("UPDATE T_会员卡信息 SET cardserial = :s WHERE 会员卡编号 = :c"),
                {{S("s"), CardSerialText(serial)}, {S("c"), cardNo}});
    } catch (...) {
        showCaughtException();
        return;
    }
    dlg::showMessage(owner, S("执行制卡成功。"), kTitle, MsgIcon::Warning);
}

void TfrmMemCardInfo::BtnMCPlusMoneyClick()
{
    // With no card manager open the click does nothing. The number comes from the loaded row, not
    // from the input box.
    if (TfrmMemCardMgr *manager = TfrmMemCardMgr::current())
        manager->TopUpMemberCard(ADOQueryCard->field(S("会员卡编号")).asTrimmed());
}

// Exchanges points in three steps: an approver's card is read and checked, the operator enters the
// number of points, and exchangePoints books it. Nothing is booked before the last step, so
// leaving earlier changes nothing.
void TfrmMemCardInfo::SpeedButton1Click()
{
    QString approver;
    quint32 serial = 0;
    // A failed read is treated as no approver, so a number left behind by the reader is not used
    // for the check.
    if (ReadCardNoByType(m_dm->CardType, quint16(m_dm->ICDrvPort), quint32(m_dm->ICDrvBaud), true, approver, serial) != 0)
        approver.clear();
    approver = approver.trimmed();
    try {
        if (!mayApproveExchange(m_dm->ADOConnection, approver, serial)) {
            dlg::showMessage(this, noExchangeRightText(), kTitle, MsgIcon::Error);
            return;
        }
    } catch (...) {
        showCaughtException();
        return;
    }
    TfrmInput input(this);
    input.setWindowTitle(S("请输入兑换分数(正数):"));
    input.Label->clear();   // the caption asks; not the box's send-back prompt
    if (dlg::showModal(&input) != mrOk) return;
    bool ok = false;
    // Text that is not a whole number, such as "12.5", leaves ok false and goes on as 0 points;
    // the answer then comes from exchangePoints.
    const qint64 points = input.text().trimmed().toLongLong(&ok);
    const QString cardNo = DBEditCardNo->text().trimmed();
    PointsExchange r;
    try {
        // The key is built from card, points and approver, for example "100001|50|100002". settle
        // is reached only when the call returned without throwing, so after an error the key is
        // still unsettled on the next attempt.
        const QString key = m_exchangeKey.forInput(cardNo + S("|") + QString::number(ok ? points : 0) + S("|") + approver);
        r = exchangePoints(m_dm->ADOConnection, cardNo, ok ? points : 0, approver, serial, m_dm->UserName, m_dm->UserID,
                           key);
        m_exchangeKey.settle();
    } catch (...) {
        showCaughtException();
        return;
    }
    // The reason is shown for success and refusal alike, with only the icon telling them apart.
    // The label changes only after a completed exchange and takes the remaining points from the
    // result.
    if (!r.outcome.reason.isEmpty())
        dlg::showMessage(this, r.outcome.reason, kTitle, r.outcome.done() ? MsgIcon::Information : MsgIcon::Warning);
    if (!r.outcome.done()) return;
    LabelPoints->setText(QString::number(r.left));
}

// Marks the chosen label, loads what the page needs and then turns to it. Pages 0 and 1 need no
// query, while pages 3 and 4 are queried on each visit and so show current rows. A failed query is
// reported and the page is still shown.
void TfrmMemCardInfo::ShowPage(int page)
{
    const QList<TClickLabel *> labels{LabelA, LabelB, LabelD, LabelE, LabelF};
    for (int i = 0; i < labels.size(); ++i)
        labels[i]->setStyleSheet(i == page ? S("background: #C9E0F8; border: 1px solid #8CBEF0; font-weight: bold;")
                                           : S("background: #8CBEF0; border: 1px solid #8CBEF0;"));
    const QString cardNo = DBEditCardNo->text().trimmed();
    try {
        // Going back to this page starts with the deposits, even if the withdrawals were shown
        // last.
        if (page == 2) Label28Click();
        if (page == 3) RadioButton4Click();
        if (page == 4)
            m_dm->RunQuery(ADOQueryPushMoneyHis,
                           S("SELECT 日期, 充值金额, 存前金额, 存后金额, 增值金额, 实收金额, 操作员姓名 FROM T_会员卡充值记录明细 "
                             "WHERE 会员卡编号 = :c ORDER BY 日期, ID"),
                           {{S("c"), cardNo}}, true);
    } catch (...) {
        showCaughtException();
    }
    Notebook->setCurrentIndex(page);
}

// Only swaps the grids: the stored liquor was read when the window opened and is not read again
// here.
void TfrmMemCardInfo::Label28Click()
{
    DBAdvGridPost->show();
    DBAdvGridGet->hide();
}

// Queries the withdrawals on each click, before the grid is shown. After an error the empty or
// earlier grid still appears.
void TfrmMemCardInfo::Label20Click()
{
    try {
        m_dm->RunQuery(ADOQueryGetDrink,
                       S("SELECT 取酒日期, 酒品名称, 房台名称, 数量, 单位, 操作员姓名 FROM T_会员卡取酒记录 WHERE 会员卡编号 = :c "
                         "ORDER BY 取酒日期"),
                       {{S("c"), CardNo}}, true);
    } catch (...) {
        showCaughtException();
    }
    DBAdvGridPost->hide();
    DBAdvGridGet->show();
}

void TfrmMemCardInfo::RadioButton4Click()
{
    // Reached from both radio buttons and from ShowPage, so the choice is read from the button's
    // state. A view name cannot be a bound parameter and is put into the text; the card number is
    // bound.
    const QString view = RadioButton5->isChecked() ? S("V_历史会员卡消费记录") : S("V_当日会员卡消费记录");
    try {
        // The view's name is one of two fixed names.
        m_dm->RunQuery(ADOQueryAccountHis,
                       S("SELECT 帐单号, 房台名称, 开台时间, 付款金额, 收银员姓名 FROM %1 WHERE 会员卡编号 = :c ORDER BY 开台时间")
                           .arg(view),
                       {{S("c"), DBEditCardNo->text().trimmed()}}, true);
    } catch (...) {
        showCaughtException();
    }
}

// Returns the window's result: mrOk after a save or a confirmation without changes, mrCancel from
// the cancel button. A blank cardNo opens it for a new card.
int showMemCardInfoScreen(QWidget *owner, const QString &cardNo, bool editable)
{
    TfrmMemCardInfo editor(owner, cardNo, editable);
    return dlg::showModal(&editor);
}

} // namespace ktv::cashier
