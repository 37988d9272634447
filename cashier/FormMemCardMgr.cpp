/*
 * Lists member cards and lets the operator search them, change a card's state, top a card up and
 * open the card editor or the report. CardFilter is the shared state behind the list: the class
 * tree with the state boxes, the number field and the condition panel each replace it whole, then
 * call BtnRefreshClick, which turns it into SQL, binds its parameters and opens the dataset. The
 * grid, the page labels and the three state buttons then follow that dataset and its current
 * record. State changes and top-ups take the card number first, write to the database, then read
 * the list again and look the card up by that number. A top-up runs in a fixed order of right,
 * card state, card in the printer, amounts, booking and printing, so nothing is printed for money
 * that was not booked.
 */
#include "cashier/FormMemCardMgr.h"
#include "carddrivers/Kelmora/Kelmora.h"
#include "cashier/DataModule.h"
#include "cashier/Screens.h"
#include "cashier/ufrmMemCardReport.h"
#include "database/procs/MemberProcs.h"
#include "database/procs/Procs.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Library.h"
#include "shared/CommitThenPrint.h"
#include "shared/DragHandle.h"
#include "shared/FormInput.h"
#include <QCalendarWidget>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ktv::cashier {
using namespace ktv::shared;

namespace {
// The literals hold Chinese text in UTF-8, so they must be decoded as such. The same texts serve
// as captions and as database column names, and a wrong decoding would break both.
QString S(const char *s) { return QString::fromUtf8(s); }

const QString kTitle = S("Ulvar会员管理");
const QString kPrinterTitle = S("Ulvar收银管理");

// The window most recently constructed, or null when that one is gone. The constructor sets it and
// the destructor clears it.
TfrmMemCardMgr *g_current = nullptr;

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// The colour of a card state's mark in the grid.
QColor stateColour(int state)
{
    switch (state) {
    case kCardNormal: return QColor(0x2e, 0x9e, 0x44);
    case kCardFrozen: return QColor(0x3a, 0x6e, 0xd8);
    case kCardLost: return QColor(0xe0, 0x8a, 0x00);
    // Cancelled cards land here, and so does a code that none of the cases knows.
    default: return QColor(0x90, 0x90, 0x90);
    }
}

// The card number in bold after its state's mark; the balance bold and
// right-aligned.
class CardGridDelegate : public QStyledItemDelegate {
public:
    // The grid is passed on as the Qt parent because setItemDelegate does not take ownership. The
    // delegate is therefore deleted together with the grid, and m_grid cannot outlive it.
    CardGridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Columns are recognised by field name and not by position, so the grid's columns can be
        // reordered without touching this code.
        const QString field = m_grid->gridModel()->fieldAt(index.column());
        if (field == S("会员卡编号")) {
            option->font.setBold(true);
            // The state comes from the row being painted, not from the dataset's current record,
            // and its column is not shown in the grid. This relies on view rows and dataset rows
            // having the same numbers, so a sorting proxy between them would colour the wrong
            // cards.
            const int state = m_grid->dataset()->valueAt(index.row(), S("状态代码")).toInt();
            QPixmap mark(12, 12);
            // A new pixmap has undefined content. Without this fill the area around the dot could
            // show garbage.
            mark.fill(Qt::transparent);
            QPainter p(&mark);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(stateColour(state));
            p.setPen(Qt::NoPen);
            // The 10 pixel dot starts at 1,1 in a 12 pixel square, which leaves a one pixel margin
            // for the smoothed edge.
            p.drawEllipse(1, 1, 10, 10);
            // Painting has to end before the pixmap is copied into the icon, because a pixmap
            // should not be copied while a painter is still active on it.
            p.end();
            option->icon = QIcon(mark);
            // The base class sets this flag only when the model supplies a decoration. The icon is
            // added here by hand, so without the flag the style would leave no room for it and not
            // draw it.
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = QSize(12, 12);
        } else if (field == S("余额")) {
            option->font.setBold(true);
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (field == S("累计消费金额") || field == S("积分")) {
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
    }

private:
    DBGrid *m_grid;
};
} // namespace

// Null while no such window exists, so the result must be tested before use.
TfrmMemCardMgr *TfrmMemCardMgr::current() { return g_current; }

TfrmMemCardMgr::TfrmMemCardMgr(QWidget *owner) : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_dm(DMod)
{
    setObjectName(S("TfrmMemCardMgr"));
    setWindowTitle(S("娱乐管理系统－会员卡管理"));
    // Wide enough for the grid's columns on a 1024 × 768 screen.
    resize(1000, 600);
    setFont(uiFont(10));
    // The dataset has to exist before build, which hands it to the grid and connects to its
    // signal. The tree and the first query come last because they fill widgets that build creates.
    ADOQueryCardList = new Dataset(m_dm->ADOConnection, this, S("ADOQueryCardList"));
    build();
    g_current = this;
    LoadCardClassTree();
    FormCreate();
}

TfrmMemCardMgr::~TfrmMemCardMgr()
{
    // If a second window was opened meanwhile, g_current already points to that one and must stay
    // as it is.
    if (g_current == this) g_current = nullptr;
}

void TfrmMemCardMgr::build()
{
    // ---- title strip and toolbar
    LabelVersion = new QLabel(this);
    LabelVersion->setObjectName(S("LabelVersion"));
    QWidget *titleBar = titleStrip(this, windowTitle(), LabelVersion);

    BtnRefresh = textToolButton(this, "BtnRefresh", S("  刷新  "));
    ToolBtn_OpenRoom = textToolButton(this, "ToolBtn_OpenRoom", S("新卡"));
    ToolButton3 = textToolButton(this, "ToolButton3", S("打开"));
    BtnDJ = textToolButton(this, "BtnDJ", S("冻结"), true);
    BtnGS = textToolButton(this, "BtnGS", S("挂失"), true);
    BtnZX = textToolButton(this, "BtnZX", S("注销"), true);
    // The tags are the values of 状态代码 that the buttons stand for. BtnDJClick stores the tag as the
    // new state, and DBAdvStringGridClick presses the button whose tag equals the card's state.
    // State 0, the normal card, has no button and shows as none pressed.
    BtnDJ->setProperty("tag", 1);
    BtnGS->setProperty("tag", 2);
    BtnZX->setProperty("tag", 3);
    ToolButton8 = textToolButton(this, "ToolButton8", S("充值"));
    ToolBtnInstantOrder = textToolButton(this, "ToolBtnInstantOrder", S("查找"), true);
    ToolButton10 = textToolButton(this, "ToolButton10", S("报表"));
    ToolButton5 = textToolButton(this, "ToolButton5", S("关闭"));
    auto *toolBar = new QHBoxLayout;
    toolBar->setContentsMargins(6, 4, 6, 4);
    for (QToolButton *b : {BtnRefresh, ToolBtn_OpenRoom, ToolButton3}) toolBar->addWidget(b);
    toolBar->addSpacing(12);
    for (QToolButton *b : {BtnDJ, BtnGS, BtnZX}) toolBar->addWidget(b);
    toolBar->addSpacing(12);
    for (QToolButton *b : {ToolButton8, ToolBtnInstantOrder, ToolButton10}) toolBar->addWidget(b);
    toolBar->addStretch();
    toolBar->addWidget(ToolButton5);

    // ---- left: classes, class rights, states, number
    auto *left = new QFrame(this);
    left->setObjectName(S("PanelLeft"));
    left->setFixedWidth(230);
    auto *leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(4, 4, 4, 4);
    TreeViewCardType = new QTreeWidget(left);
    TreeViewCardType->setObjectName(S("TreeViewCardType"));
    TreeViewCardType->setHeaderHidden(true);
    leftBox->addWidget(TreeViewCardType, 1);

    PanelCardTypeInfo = new QFrame(left);
    PanelCardTypeInfo->setObjectName(S("PanelCardTypeInfo"));
    PanelCardTypeInfo->setFrameShape(QFrame::StyledPanel);
    auto *info = new QVBoxLayout(PanelCardTypeInfo);
    LabelTypeDes = new QLabel(PanelCardTypeInfo);
    LabelTypeDes->setObjectName(S("LabelTypeDes"));
    LabelTypeDes->setFont(uiFont(10, true));
    info->addWidget(LabelTypeDes);
    CheckBox4 = checkBox(PanelCardTypeInfo, "CheckBox4", S("免房台费"));
    CheckBox5 = checkBox(PanelCardTypeInfo, "CheckBox5", S("免节目费"));
    CheckBox6 = checkBox(PanelCardTypeInfo, "CheckBox6", S("免服务费"));
    CheckBox7 = checkBox(PanelCardTypeInfo, "CheckBox7", S("免最低消费"));
    CheckBox8 = checkBox(PanelCardTypeInfo, "CheckBox8", S("允许打折  折扣率："));
    for (QCheckBox *c : {CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8}) {
        // The panel only shows the class: a click changes nothing.
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Mouse transparency does not stop the keyboard. Without focus the space bar cannot toggle
        // the box either.
        c->setFocusPolicy(Qt::NoFocus);
        info->addWidget(c);
    }
    LabelOverdrf = new QLabel(PanelCardTypeInfo);
    LabelOverdrf->setObjectName(S("LabelOverdrf"));
    LabelParvalue = new QLabel(PanelCardTypeInfo);
    LabelParvalue->setObjectName(S("LabelParvalue"));
    info->addWidget(LabelOverdrf);
    info->addWidget(LabelParvalue);
    leftBox->addWidget(PanelCardTypeInfo);

    auto *states = new QGridLayout;
    CheckBox0 = checkBox(left, "CheckBox0", S("正常卡"));
    CheckBox1 = checkBox(left, "CheckBox1", S("冻结卡"));
    CheckBox2 = checkBox(left, "CheckBox2", S("挂失卡"));
    CheckBox3 = checkBox(left, "CheckBox3", S("注销卡"));
    int i = 0;
    // The order matters beyond the layout: CheckBox0Click walks the same sequence and takes a
    // box's position as its state code. In the two-column grid the third box, i = 2, lands in row
    // 1, column 0.
    for (QCheckBox *c : {CheckBox0, CheckBox1, CheckBox2, CheckBox3}) {
        // All four states start ticked, which agrees with the unrestricted list that FormCreate
        // loads first.
        c->setChecked(true);
        states->addWidget(c, i / 2, i % 2);
        ++i;
    }
    leftBox->addLayout(states);
    leftBox->addWidget(new QLabel(S("会员卡编号："), left));
    EditSearchByNo = lineEdit(left, "EditSearchByNo");
    leftBox->addWidget(EditSearchByNo);

    // ---- the condition search panel
    PanelSearch = new QFrame(this);
    PanelSearch->setObjectName(S("PanelSearch"));
    PanelSearch->setFrameShape(QFrame::StyledPanel);
    auto *search = new QGridLayout(PanelSearch);
    EditName = lineEdit(PanelSearch, "EditName");
    EditSex = new QComboBox(PanelSearch);
    EditSex->setObjectName(S("EditSex"));
    EditSex->addItems({QString(), S("男"), S("女")});
    EditSPoint = lineEdit(PanelSearch, "EditSPoint");
    EditEPoint = lineEdit(PanelSearch, "EditEPoint");
    EditSTotalMoney = lineEdit(PanelSearch, "EditSTotalMoney");
    EditETotalMoney = lineEdit(PanelSearch, "EditETotalMoney");
    EditSSendDate = lineEdit(PanelSearch, "EditSSendDate");
    EditESendDate = lineEdit(PanelSearch, "EditESendDate");
    EditSAuditDate = lineEdit(PanelSearch, "EditSAuditDate");
    EditEAuditDate = lineEdit(PanelSearch, "EditEAuditDate");
    EditBirthday = lineEdit(PanelSearch, "EditBirthday");
    EditAuditName = new QComboBox(PanelSearch);
    EditAuditName->setObjectName(S("EditAuditName"));
    EditAuditName->setEditable(true);
    // Pressing Enter must not add typed text to the list, since the entries are the auditor names
    // that ToolBtnInstantOrderClick reads from the database.
    EditAuditName->setInsertPolicy(QComboBox::NoInsert);
    // Makes a date editor so narrow that little more than its drop-down button shows. The chosen
    // date is written into the line edit beside it, which can stay empty to mean no date,
    // something a QDateEdit cannot do. The tag is the index into the two arrays of
    // DateTimePicker1CloseUp.
    auto picker = [this](const char *name, int tag) {
        auto *d = new QDateEdit(Clock::now().date(), PanelSearch);
        d->setObjectName(QString::fromLatin1(name));
        // Must come before the calendarWidget call below, which returns null while the calendar
        // popup is off.
        d->setCalendarPopup(true);
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setFixedWidth(22);
        // Connected after the constructor has set today's date, so the line edit beside the picker
        // starts empty.
        connect(d, &QDateEdit::dateChanged, this, [this, tag] { DateTimePicker1CloseUp(tag); });
        // A pick of the date shown (today at first) changes no date, yet it
        // is a pick: the popup's own click writes it.
        connect(d->calendarWidget(), &QCalendarWidget::clicked, this, [this, d, tag](QDate picked) {
            // The date is set first because DateTimePicker1CloseUp reads it back from the picker.
            // When the date does change, the dateChanged handler has already written the same
            // text, and the second write alters nothing.
            d->setDate(picked);
            DateTimePicker1CloseUp(tag);
        });
        return d;
    };
    // The tags follow the array order in DateTimePicker1CloseUp, not the numbers in the picker
    // names: DateTimePicker5 has tag 2 and DateTimePicker3 has tag 4.
    DateTimePicker1 = picker("DateTimePicker1", 0);
    DateTimePicker2 = picker("DateTimePicker2", 1);
    DateTimePicker5 = picker("DateTimePicker5", 2);
    DateTimePicker6 = picker("DateTimePicker6", 3);
    DateTimePicker3 = picker("DateTimePicker3", 4);
    // Lays out one from-to condition: the label goes into column col and both fields share the
    // cell at col + 1, so a range takes two grid columns. A null picker is left out, as for points
    // and money.
    auto range = [&](int row, int col, const QString &label, QWidget *from, QWidget *fromPick, QWidget *to,
                     QWidget *toPick) {
        search->addWidget(new QLabel(label, PanelSearch), row, col);
        auto *box = new QHBoxLayout;
        box->addWidget(from);
        if (fromPick) box->addWidget(fromPick);
        box->addWidget(new QLabel(S("至"), PanelSearch));
        box->addWidget(to);
        if (toPick) box->addWidget(toPick);
        search->addLayout(box, row, col + 1);
    };
    search->addWidget(new QLabel(S("*姓名："), PanelSearch), 0, 0);
    search->addWidget(EditName, 0, 1);
    search->addWidget(new QLabel(S("性别："), PanelSearch), 0, 2);
    search->addWidget(EditSex, 0, 3);
    auto *birthday = new QHBoxLayout;
    birthday->addWidget(EditBirthday);
    birthday->addWidget(DateTimePicker3);
    search->addWidget(new QLabel(S("*会员生日："), PanelSearch), 0, 4);
    search->addLayout(birthday, 0, 5);
    range(1, 0, S("积分："), EditSPoint, nullptr, EditEPoint, nullptr);
    range(1, 2, S("累计消费："), EditSTotalMoney, nullptr, EditETotalMoney, nullptr);
    search->addWidget(new QLabel(S("审核人："), PanelSearch), 1, 4);
    search->addWidget(EditAuditName, 1, 5);
    range(2, 0, S("发卡日期："), EditSSendDate, DateTimePicker1, EditESendDate, DateTimePicker2);
    range(2, 2, S("审核日期："), EditSAuditDate, DateTimePicker5, EditEAuditDate, DateTimePicker6);
    BtnPrintBill = textToolButton(PanelSearch, "BtnPrintBill", S("开始查询"));
    SpeedButton1 = textToolButton(PanelSearch, "SpeedButton1", S("清除条件"));
    search->addWidget(BtnPrintBill, 2, 4);
    search->addWidget(SpeedButton1, 2, 5);
    PanelSearch->hide();

    // ---- the card grid and the status labels
    DBAdvStringGrid = new DBGrid(ADOQueryCardList,
                                 {{S("会员卡编号"), S("会员卡编号"), 110},
                                  {S("类别名称"), S("类别名称"), 80},
                                  {S("发卡日期"), S("发卡日期"), 90},
                                  {S("姓名"), S("姓名"), 80},
                                  {S("性别"), S("性别"), 40},
                                  {S("职务"), S("职务"), 80},
                                  {S("手机"), S("手机"), 110},
                                  {S("余额"), S("余额"), 90},
                                  {S("累计消费金额"), S("累计消费"), 90},
                                  {S("积分"), S("积分"), 60},
                                  {S("备注"), S("备注"), 160}},
                                 this);
    DBAdvStringGrid->setObjectName(S("DBAdvStringGrid"));
    DBAdvStringGrid->gridModel()->setMoneyFields({S("余额"), S("累计消费金额")});
    // The delegate looks up the columns by the field names given above, so a renamed field loses
    // its state mark or alignment without an error.
    DBAdvStringGrid->setItemDelegate(new CardGridDelegate(DBAdvStringGrid));
    DBAdvStringGrid->horizontalHeader()->setStretchLastSection(true);
    lblPageCount = new QLabel(this);
    lblPageCount->setObjectName(S("lblPageCount"));
    lblDisplayCount = new QLabel(this);
    lblDisplayCount->setObjectName(S("lblDisplayCount"));
    auto *status = new QHBoxLayout;
    status->setContentsMargins(6, 2, 6, 2);
    status->addWidget(lblPageCount);
    status->addSpacing(24);
    status->addWidget(lblDisplayCount);
    status->addStretch();

    auto *centre = new QVBoxLayout;
    centre->addWidget(PanelSearch);
    centre->addWidget(DBAdvStringGrid, 1);
    centre->addLayout(status);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(4, 0, 4, 4);
    body->addWidget(left);
    body->addLayout(centre, 1);
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(titleBar);
    all->addLayout(toolBar);
    all->addLayout(body, 1);

    // ---- handlers
    connect(BtnRefresh, &QToolButton::clicked, this, &TfrmMemCardMgr::BtnRefreshClick);
    connect(ToolBtn_OpenRoom, &QToolButton::clicked, this, &TfrmMemCardMgr::ToolBtn_OpenRoomClick);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmMemCardMgr::DBAdvStringGridDblClick);
    connect(DBAdvStringGrid, &QTableView::doubleClicked, this, &TfrmMemCardMgr::DBAdvStringGridDblClick);
    // The signal is clicked and not toggled: DBAdvStringGridClick calls setChecked to show a
    // card's state, and with toggled that alone would start a state change. Each lambda holds its
    // own button, so one handler serves all three.
    for (QToolButton *b : stateButtons()) connect(b, &QToolButton::clicked, this, [this, b] { BtnDJClick(b); });
    connect(ToolButton8, &QToolButton::clicked, this, &TfrmMemCardMgr::ToolButton8Click);
    connect(ToolBtnInstantOrder, &QToolButton::clicked, this, &TfrmMemCardMgr::ToolBtnInstantOrderClick);
    connect(ToolButton10, &QToolButton::clicked, this, &TfrmMemCardMgr::ToolButton10Click);
    connect(ToolButton5, &QToolButton::clicked, this, [this] { done(mrCancel); });
    for (QCheckBox *c : {CheckBox0, CheckBox1, CheckBox2, CheckBox3})
        connect(c, &QCheckBox::clicked, this, &TfrmMemCardMgr::CheckBox0Click);
    // Selecting a node only refreshes the class rights panel. The list is queried on a click, so
    // walking through the tree with the arrow keys runs no card query.
    connect(TreeViewCardType, &QTreeWidget::currentItemChanged, this, &TfrmMemCardMgr::TreeViewCardTypeChange);
    connect(TreeViewCardType, &QTreeWidget::itemClicked, this, &TfrmMemCardMgr::CheckBox0Click);
    connect(TreeViewCardType, &QTreeWidget::itemDoubleClicked, this, &TfrmMemCardMgr::CheckBox0Click);
    connect(EditSearchByNo, &QLineEdit::textChanged, this, &TfrmMemCardMgr::EditSearchByNoChange);
    connect(DBAdvStringGrid, &QTableView::clicked, this, &TfrmMemCardMgr::DBAdvStringGridClick);
    connect(ADOQueryCardList, &Dataset::scrolled, this, &TfrmMemCardMgr::DBAdvStringGridClick);
    // The current page is worked out from the topmost visible row, so it has to be recalculated
    // whenever the grid scrolls.
    connect(DBAdvStringGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrmMemCardMgr::writeStatus);
    // The filter sits on the viewport because writeStatus measures the viewport's height, not the
    // grid's. It is installed after the status labels exist, as the first resize already writes to
    // them.
    DBAdvStringGrid->viewport()->installEventFilter(this);
    connect(BtnPrintBill, &QToolButton::clicked, this, &TfrmMemCardMgr::BtnPrintBillClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmMemCardMgr::SpeedButton1Click);
}

void TfrmMemCardMgr::FormCreate()
{
    LabelVersion->setText(S("Travok酒吧娱乐管理系统"));
    // An empty filter puts no condition on the first listing.
    CardFilter = {};
    BtnRefreshClick();
    // This only greys the button. TopUpMemberCard tests the right again itself.
    ToolButton8->setEnabled(m_dm->RightCardTopUp);
}

void TfrmMemCardMgr::LoadCardClassTree()
{
    TreeViewCardType->clear();
    auto *root = new QTreeWidgetItem(TreeViewCardType, {S("全部卡类")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    Dataset q(m_dm->ADOConnection);
    q.setSql(S("SELECT 类别代码, 类别名称 FROM T_会员卡分类"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // The node text is also the store for the class code: CheckBox0Click and
        // TreeViewCardTypeChange cut it out again with mid(1, 2). "(01) Gold" gives "01", so the
        // bracket must stay first and the codes must be two characters long.
        auto *node = new QTreeWidgetItem(root, {S("(") + q.field(S("类别代码")).asTrimmed() + S(") ")
                                                + q.field(S("类别名称")).asTrimmed()});
        node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
    root->setExpanded(true);
    TreeViewCardType->setCurrentItem(root);
    PanelCardTypeInfo->hide();
}

// The common reload behind every filter. The SQL is set before the parameters are bound, and both
// come from the same CardFilter so that names and placeholders match. If the query fails the error
// is shown, and the status line and state buttons are still updated.
void TfrmMemCardMgr::BtnRefreshClick()
{
    try {
        ADOQueryCardList->setSql(cardListSql(CardFilter));
        for (auto it = CardFilter.params.cbegin(); it != CardFilter.params.cend(); ++it)
            ADOQueryCardList->bind(it.key(), it.value());
        ADOQueryCardList->open();
    } catch (...) {
        showCaughtException();
    }
    writeStatus();
    DBAdvStringGridClick();
}

// Derives paging from what fits on screen. With a viewport of 500 and rows of 25 a page holds 20
// rows; 41 records give (41 + 19) / 20 = 3 pages, and with row 20 on top the current page is 20 /
// 20 + 1 = 2. With no records both numbers are 0.
void TfrmMemCardMgr::writeStatus()
{
    const int count = ADOQueryCardList->isActive() ? ADOQueryCardList->recordCount() : 0;
    // The lower limits of 1 here and on the next line prevent a division by zero, for instance
    // when the grid is lower than a single row.
    const int rowHeight = qMax(1, DBAdvStringGrid->verticalHeader()->defaultSectionSize());
    const int perPage = qMax(1, DBAdvStringGrid->viewport()->height() / rowHeight);
    const int pages = (count + perPage - 1) / perPage;
    // rowAt returns -1 when no row lies at the top edge, as in an empty grid.
    const int top = qMax(0, DBAdvStringGrid->rowAt(0));
    const int page = count == 0 ? 0 : qMin(pages, top / perPage + 1);
    lblPageCount->setText(S("总页数：%1  当前第：%2 页").arg(pages).arg(page));
    lblDisplayCount->setText(S("总记录数：%1").arg(count));
}

bool TfrmMemCardMgr::eventFilter(QObject *watched, QEvent *event)
{
    // A page is what the grid shows at once: its size decides the count.
    if (watched == DBAdvStringGrid->viewport() && event->type() == QEvent::Resize) writeStatus();
    // The event is only observed. Passing it on lets the viewport handle its own resize.
    return KDialog::eventFilter(watched, event);
}

// An empty result means that no card is selected, whether the list is closed or has no rows.
// Callers test for that before they read other fields of the record.
QString TfrmMemCardMgr::currentCardNo() const
{
    if (!ADOQueryCardList->isActive() || ADOQueryCardList->isEmpty()) return QString();
    return ADOQueryCardList->field(S("会员卡编号")).asTrimmed();
}

void TfrmMemCardMgr::CheckBox0Click()
{
    QString classCode;
    // The root node has no parent and stands for all classes, so the class code stays empty for
    // it, as it does when nothing is selected.
    if (QTreeWidgetItem *node = TreeViewCardType->currentItem(); node && node->parent())
        classCode = node->text(0).mid(1, 2);
    QList<int> states;
    int state = 0;
    for (QCheckBox *c : {CheckBox0, CheckBox1, CheckBox2, CheckBox3}) {
        // With the first and third boxes ticked the list becomes 0 and 2.
        if (c->isChecked()) states << state;
        ++state;
    }
    CardFilter = cardClassAndStateFilter(classCode, states);
    BtnRefreshClick();
}

void TfrmMemCardMgr::EditSearchByNoChange(const QString &text)
{
    // Clearing the number field goes back to the class and states chosen on the left, not to the
    // full list.
    if (text.trimmed().isEmpty()) {
        CheckBox0Click();
        return;
    }
    CardFilter = cardNumberFilter(text);
    BtnRefreshClick();
}

// The texts are handed over exactly as typed, and cardConditionFilter makes the conditions from
// them. The class tree and the state boxes are not part of this search.
void TfrmMemCardMgr::BtnPrintBillClick()
{
    CardConditions c;
    c.name = EditName->text();
    c.sex = EditSex->currentText();
    c.pointsFrom = EditSPoint->text();
    c.pointsTo = EditEPoint->text();
    c.spentFrom = EditSTotalMoney->text();
    c.spentTo = EditETotalMoney->text();
    c.issuedFrom = EditSSendDate->text();
    c.issuedTo = EditESendDate->text();
    c.auditedFrom = EditSAuditDate->text();
    c.auditedTo = EditEAuditDate->text();
    c.birthday = EditBirthday->text();
    c.auditor = EditAuditName->currentText();
    CardFilter = cardConditionFilter(c);
    BtnRefreshClick();
}

// Empties the conditions without running a query, so the list stays as it is until the next
// search. The search through the children is recursive and also finds the inner fields of the date
// pickers, hence the test in the loop.
void TfrmMemCardMgr::SpeedButton1Click()
{
    for (QLineEdit *e : PanelSearch->findChildren<QLineEdit *>()) {
        // The date pickers' own fields keep their dates.
        if (qobject_cast<QDateEdit *>(e->parentWidget())) continue;
        e->clear();
    }
    EditSex->setCurrentIndex(0);
    EditAuditName->setEditText(QString());
}

void TfrmMemCardMgr::DateTimePicker1CloseUp(int tag)
{
    // The two arrays run in parallel: tag 2 reads DateTimePicker5 and writes the start of the
    // audit date range. A new picker needs an entry at the same index in both, and the range check
    // below must grow with them.
    QDateEdit *const pickers[] = {DateTimePicker1, DateTimePicker2, DateTimePicker5, DateTimePicker6, DateTimePicker3};
    QLineEdit *const edits[] = {EditSSendDate, EditESendDate, EditSAuditDate, EditEAuditDate, EditBirthday};
    if (tag < 0 || tag > 4) return;
    edits[tag]->setText(pickers[tag]->date().toString(S("yyyy-MM-dd")));
}

void TfrmMemCardMgr::TreeViewCardTypeChange()
{
    QTreeWidgetItem *node = TreeViewCardType->currentItem();
    if (!node || !node->parent()) {
        PanelCardTypeInfo->hide();
        return;
    }
    PanelCardTypeInfo->show();
    std::optional<TMemberCardTypeLevelInfo> cls;
    try {
        cls = readCardClass(m_dm->ADOConnection, node->text(0).mid(1, 2));
    } catch (...) {
        showCaughtException();
    }
    if (!cls) return;
    LabelTypeDes->setText(cls->name + S(" 权限"));
    CheckBox4->setChecked(cls->freeRoomFee);
    CheckBox5->setChecked(cls->freeProgramFee);
    CheckBox6->setChecked(cls->freeServiceFee);
    CheckBox7->setChecked(cls->freeMinimum);
    CheckBox8->setChecked(cls->discount);
    CheckBox8->setText(S("允许打折  折扣率：") + shortestNumber(cls->discountRate));
    LabelOverdrf->setText(S("允许透支的最高金额：") + shortestNumber(cls->overdraft));
    LabelParvalue->setText(S("面值金额：") + shortestNumber(cls->faceValue));
}

// Brings the state buttons in line with the current record. A click flips a checkable button by
// itself, so BtnDJClick also calls this to undo the flip when the operator declines. Without a
// card the state counts as 0 and all buttons are released.
void TfrmMemCardMgr::DBAdvStringGridClick()
{
    const int state = currentCardNo().isEmpty() ? 0 : ADOQueryCardList->field(S("状态代码")).asInt();
    for (QToolButton *b : stateButtons()) b->setChecked(b->property("tag").toInt() == state);
}

void TfrmMemCardMgr::BtnDJClick(QToolButton *button)
{
    const QString cardNo = currentCardNo();
    if (cardNo.isEmpty()) {
        DBAdvStringGridClick();
        return;
    }
    // The button has already flipped when this handler runs, so isChecked tells what the operator
    // wants. Pressed means the button's own state, released means back to 0: releasing the button
    // with tag 1 on a card in state 1 makes the card normal.
    const bool pressed = button->isChecked();
    const int newState = pressed ? button->property("tag").toInt() : 0;
    // Read before the question is asked, so setCardState receives the state the operator was
    // looking at when deciding.
    const int shownState = ADOQueryCardList->field(S("状态代码")).asInt();
    const QString caption = button->text();
    const QString question = pressed ? S("是否设置此会员卡为<") + caption + S(">状态？")
                                     : S("是否取消此会员卡的<") + caption + S(">状态？");
    if (!dlg::askYesNo(this, question, kTitle)) {
        DBAdvStringGridClick();
        return;
    }
    try {
        const Outcome o = setCardState(m_dm->ADOConnection, cardNo, shownState, newState,
                                       pressed ? caption : S("正常"), m_dm->UserName, m_dm->UserID);
        if (!o.done()) dlg::showMessage(this, o.reason, kTitle, MsgIcon::Warning);
    } catch (...) {
        showCaughtException();
    }
    // The reload also follows a refusal or an error, because the button has flipped by then and
    // must show the stored state again. The card can drop out of the list here, for example when
    // it is frozen while only normal cards are ticked.
    BtnRefreshClick();
    ADOQueryCardList->locate(S("会员卡编号"), cardNo);
}

void TfrmMemCardMgr::ToolButton8Click()
{
    // Taken before the reload, which opens the list anew and would otherwise lose the operator's
    // place.
    const QString cardNo = currentCardNo();
    TopUpMemberCard(cardNo);
    BtnRefreshClick();
    if (!cardNo.isEmpty()) ADOQueryCardList->locate(S("会员卡编号"), cardNo);
}

void TfrmMemCardMgr::ToolBtnInstantOrderClick()
{
    PanelSearch->setVisible(ToolBtnInstantOrder->isChecked());
    if (!ToolBtnInstantOrder->isChecked()) return;
    // Refilling the box overwrites its text: clear empties it, and the first item added becomes
    // the current one. The typed name is kept aside and put back at the end, even when the query
    // fails.
    const QString typed = EditAuditName->currentText();
    EditAuditName->clear();
    try {
        Dataset q(m_dm->ADOConnection);
        q.setSql(S("SELECT DISTINCT 核对人姓名 FROM T_会员卡信息 WHERE COALESCE(TRIM(核对人姓名), '') <> '' ORDER BY 核对人姓名"));
        q.open();
        for (q.first(); !q.eof(); q.next()) EditAuditName->addItem(q.field(S("核对人姓名")).asTrimmed());
    } catch (...) {
        showCaughtException();
    }
    EditAuditName->setEditText(typed);
}

void TfrmMemCardMgr::ToolButton10Click()
{
    TfrmMemCardReport report(nullptr);
    dlg::showModal(&report);
}

void TfrmMemCardMgr::ToolBtn_OpenRoomClick()
{
    showMemCardInfoScreen(this, QString(), true);
    BtnRefreshClick();
}

void TfrmMemCardMgr::DBAdvStringGridDblClick()
{
    const QString cardNo = currentCardNo();
    if (cardNo.isEmpty()) return;
    showMemCardInfoScreen(this, cardNo, true);
}

// ---- top-up

void TfrmMemCardMgr::TopUpMemberCard(const QString &cardNo)
{
    // Every check from here to the amounts may return freely, because nothing is stored until
    // plus.call.
    if (!m_dm->RightCardTopUp) {
        dlg::showMessage(this, S("没有会员卡充值权限，不能充值!!!"), kTitle, MsgIcon::Warning);
        return;
    }
    const QString card = cardNo.trimmed();
    try {
        // An empty number is refused without a query. The count is 0 for an unknown card as well
        // as for one in a state other than 0, so both get the same message. Dialogs follow, during
        // which the state may change, and the booking therefore reports an outcome of its own.
        if (card.isEmpty()
            || scalar(m_dm->ADOConnection, S("SELECT COUNT(*) FROM T_会员卡信息 WHERE 会员卡编号 = :c AND 状态代码 = 0"),
                      {{S("c"), card}})
                       .toInt()
                   == 0) {
            dlg::showMessage(this, procs::cardNotUsableText(), kTitle, MsgIcon::Warning);
            return;
        }
    } catch (...) {
        showCaughtException();
        return;
    }

    // Both settings are copied once, so the card is read before the booking and printed after it
    // under the same conditions, however long the dialogs stay open.
    const bool printer = m_dm->UseSCCardDrv;
    const int port = m_dm->SCDrvPort;
    if (printer) {
        if (!dlg::askYesNo(this, S("请插入视窗卡"), kPrinterTitle)) return;
        QString inPrinter;
        // The text is copied into a QString inside the callback, so no pointer of the library is
        // kept. A null becomes an empty string, which then fails the comparison below. If the
        // library call itself fails, the top-up ends with nothing booked.
        if (!callLibrary<ReadCardFn>(S("Kelmora"), "ReadCard", [&](ReadCardFn readCard) {
                const char *text = readCard(port);
                inPrinter = QString::fromUtf8(text ? text : "").trimmed();
            }))
            return;
        // Prevents booking money on the selected card while a different card is in the printer and
        // would get its face printed.
        if (inPrinter != card) {
            dlg::showMessage(this, S("插入卡号与所选充值卡号不符！"), m_dm->MessageTitle, MsgIcon::None);
            return;
        }
    }

    // Declared outside the block so that the amounts survive the input dialog, which is destroyed
    // before any message about them appears.
    TopUpAmounts amounts;
    {
        TfrmInput input(this);
        input.setWindowTitle(S("会员卡充值 (卡号：+") + card + S(")"));
        input.Label->setText(S("请输入充值金额："));
        input.setTextMode();
        input.Edit->clear();
        input.Edit->setEditText(QString());
        input.showSecond(S("请输入实收金额："));
        input.Edit2->clear();
        input.Edit2->setEditText(QString());
        if (dlg::showModal(&input) != mrOk) return;
        // The first text is the amount added to the card, the second the money received. They are
        // booked and reported separately.
        amounts = parseTopUpAmounts(input.text(), input.text2());
    }
    if (!amounts.outcome.done()) {
        dlg::showMessage(this, amounts.outcome.reason, kTitle, MsgIcon::Error);
        return;
    }

    // The key stays while the same top-up is tried again after an unknown outcome.
    procs::PlusMoney plus{.cardNo = card, .plusMoney = amounts.plus, .factMoney = amounts.fact,
                          .userName = m_dm->UserName, .userId = m_dm->UserID,
                          .opKey = m_topUpKey.forInput(card + S("|") + amounts.plus.toString() + S("|")
                                                       + amounts.fact.toString())};
    try {
        const Outcome o = plus.call(m_dm->ADOConnection);
        // Reached whether the booking was done or refused, since either way the outcome is known.
        // An exception skips it, so the key stays for the same card and amounts. The three parts
        // are joined with a bar to keep, say, 12 and 3 distinct from 1 and 23.
        m_topUpKey.settle();
        if (!o.done()) {
            dlg::showMessage(this, o.reason, kTitle, MsgIcon::Warning);
            return;
        }
        // The top-up had already been booked under this key. The operator is told, and the code
        // goes on to the printing, which may not have happened the first time.
        if (plus.repeated) dlg::showMessage(this, procs::operationDoneText(), kTitle, MsgIcon::Information);
    } catch (...) {
        showCaughtException();
        return;
    }

    // The top-up is committed: a print that fails says so and never invites a second one.
    const CommittedWork work{
        .done = S("会员卡%1已充值%2元（实收%3元），充值已入帐，请勿重复充值。")
                    .arg(card, amounts.plus.toString(), amounts.fact.toString()),
        .reprint = S("充值记录可在会员卡资料的“充值记录”中查看。"),
        .title = kTitle};
    printAfterCommit(this, work, [&] {
        if (printer) {
            dlg::showMessage(this, S("请再插入视窗卡后，点击确定\"按钮\"。"), kPrinterTitle, MsgIcon::None);
            // This dataset is shared through the data module, so its fields are copied into face
            // before anything else is called that might reuse it.
            Dataset *q = m_dm->ADOQueryTemp;
            // The inner joins require the card, its member file and the record of this very
            // top-up. A result of 0 ends the printing here, before the card face and the slip.
            if (m_dm->RunQuery(q,
                               S("SELECT k.会员卡编号, d.姓名, k.余额, k.类别名称, k.积分, k.发卡日期, k.累计消费金额, "
                                 "h.存前金额 FROM T_会员卡信息 k JOIN T_会员档案 d ON d.会员卡编号 = k.会员卡编号 "
                                 "JOIN T_会员卡充值记录明细 h ON h.ID = :id WHERE k.会员卡编号 = :c"),
                               {{S("c"), card}, {S("id"), plus.recordId}}, true)
                == 0)
                return;
            // The balance before is the one the top-up found on the locked card.
            const QList<QByteArray> face{card.toUtf8(),
                                         q->field(S("姓名")).asTrimmed().toUtf8(),
                                         q->field(S("存前金额")).asMoney().toString().toUtf8(),
                                         QByteArray::number(qlonglong(q->field(S("余额")).asMoney().wholeTruncated())),
                                         QByteArray::number(q->field(S("积分")).asInt64()),
                                         q->field(S("类别名称")).asTrimmed().toUtf8(),
                                         q->field(S("发卡日期")).asTrimmed().left(10).toUtf8(),
                                         q->field(S("累计消费金额")).asMoney().toString().toUtf8()};
            // The eight texts are passed by position, so the order in face must match the
            // parameters. The new balance goes without its fraction, 150.75 as 150, while the
            // balance before and the total spent keep theirs.
            callLibrary<PrintCardFaceFn>(S("Kelmora"), "PrintCardPlus", [&](PrintCardFaceFn print) {
                print(face[0], face[1], face[2], face[3], face[4], face[5], face[6], face[7], port);
            });
        }
        // Runs with and without a card printer. The slip is built from the stored record and not
        // from the amounts typed, so it shows what was booked.
        m_dm->PrintSlip(BuildTopUpSlip(plus.recordId));
    });
}

QString TfrmMemCardMgr::BuildTopUpSlip(qint64 recordId) const { return topUpSlip(m_dm->ADOConnection, recordId); }

} // namespace ktv::cashier
