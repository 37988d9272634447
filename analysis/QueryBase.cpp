/*
 * Provides the common ground of the query windows: a top bar with two dates and its buttons, an
 * optional switch between live and history data, and helpers for grids, printing and previews. The
 * dates chosen become text bounds for the SQL, the rows opened go into a dataset, and the grid
 * model and the print columns format them by the same list of money fields. A derived window
 * supplies its query handler and fills the body, and calls AddTodaySwitch or AddSumDetailPrint
 * once the constructor here has built the bar they insert into.
 */
#include "analysis/QueryBase.h"
#include "analysis/DataModule.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/DataControls.h"
#include "platform/report/ReportPreview.h"
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScreen>
#include <QSet>

namespace ktv::analysis {

using namespace report;

// Both days belong to the window, as the statements compare with >= and <=. The bounds are text
// whose order is that of the dates. A start after the end isn't swapped and matches no rows.
DateWindow businessWindow(const QDate &from, const QDate &to)
{
    return {from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))};
}

// A business day runs from noon to noon, so the end moves to the day after the last date. The 1st
// to the 3rd gives the 1st 12:00:00 up to the 4th 12:00:00.
DateWindow noonWindow(const QDate &from, const QDate &to)
{
    return {from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 12:00:00"),
            to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 12:00:00")};
}

bool afterNoon(const QDateTime &now)
{
    // Compared as text, which works because HH:mm:ss has a fixed width. Noon itself does not count
    // as after noon.
    const QString t = now.time().toString(QStringLiteral("HH:mm:ss"));
    return t > QLatin1String("12:00:00") && t < QLatin1String("23:59:59");
}

bool isMoneyField(const QString &field)
{
    // Built on the first call and shared from then on. The match is on the exact field name, and
    // both grids and prints depend on it: a new amount column that isn't listed here appears
    // unformatted.
    static const QSet<QString> money = [] {
        QSet<QString> s;
        for (const char *f : {"房台费", "小时费单价", "小时费金额", "节目费单价", "节目费金额", "服务费金额", "最低消费单价",
                              "最低消费金额", "消费限制金额", "税费金额", "折扣金额", "赠送金额", "菜类消费金额", "合计金额",
                              "应收金额", "实收金额", "单价", "金额", "累计金额", "消费合计", "非低消金额", "实消总额",
                              "提成金额", "出品金额", "面值金额", "余额", "累计消费金额", "订金", "赠送合计", "折扣合计",
                              "房台费合计", "小时费合计", "节目费合计", "服务费合计", "现金合计", "信用卡合计", "会员卡",
                              "签单合计", "记帐合计", "公司数合计", "跑单合计", "应收合计", "实收合计", "付款金额"})
            s.insert(QString::fromUtf8(f));
        return s;
    }();
    return money.contains(field);
}

QVariant TQueryGridModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && index.isValid() && isMoneyField(fieldAt(index.column()))) {
        // The raw value is read through EditRole and formatted here. An empty value stays empty,
        // so a missing amount is not shown as a zero.
        const QVariant v = DatasetModel::data(index, Qt::EditRole);
        return v.toString().isEmpty() ? QVariant(QString()) : QVariant(formatValue(v, Format::Money));
    }
    if (role == Qt::TextAlignmentRole && index.isValid()) {
        const QVariant v = DatasetModel::data(index, Qt::EditRole);
        const int t = v.typeId();
        // Amounts often arrive as text, so their type alone would align them left; the field name
        // decides for them and the type for counts.
        const bool number = isMoneyField(fieldAt(index.column())) || t == QMetaType::Int || t == QMetaType::LongLong
            || t == QMetaType::Double;
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return DatasetModel::data(index, role);
}

// Both bands must have their heights before the call, because the rectangles are computed from
// them. With a header of 7 the caption starts at 1 and fills the lower 6.
void addColumns(Band &header, Band &detail, const QList<PrintColumn> &columns, double left)
{
    // Caption and field share one running position, which keeps them in line. A column of width 20
    // at 30 has its caption from 30 to 50 and its field from 30.6 to 49.4.
    double x = left;
    for (const PrintColumn &c : columns) {
        const bool money = isMoneyField(c.field);
        header.addText(QRectF(x, header.height - 6, c.width, 6), c.caption, Qt::AlignCenter)
            .setFont(pixelFont(12, true))
            .setFrame(Frame{false, false, false, true});
        // A little space on both sides keeps a right-aligned amount off the next column.
        detail.addField(QRectF(x + 0.6, 0, c.width - 1.2, detail.height), c.field,
                        (money ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)
            .setFormat(money ? Format::Money : Format::Auto)
            .shrink();
        x += c.width;
    }
}

void designListReport(Report &r, const QString &titleName, const QList<PrintColumn> &columns)
{
    r.setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    r.font = pixelFont(12);
    const double w = r.contentWidth();
    r.titleBand.enabled = true;
    r.titleBand.height = 16;
    // The title is left empty but gets a name, by which SetTitle finds it and puts in the text
    // before a print.
    r.titleBand.addText(QRectF(0, 0, w, 10), QString(), Qt::AlignCenter).setName(titleName).setFont(pixelFont(21, true));
    r.titleBand.addSystem(QRectF(w - 70, 10, 70, 5), SystemData::DateTime, QString(), Qt::AlignRight | Qt::AlignVCenter);
    r.columnHeader.enabled = true;
    // Heights first, then the columns, since addColumns reads them. The widths given have to fit
    // the page's content width; nothing here scales them.
    r.columnHeader.height = 7;
    r.detail.height = 5.5;
    addColumns(r.columnHeader, r.detail, columns);
    r.pageFooter.enabled = true;
    r.pageFooter.height = 7;
    r.pageFooter.addSystem(QRectF(0, 1, w, 5), SystemData::PageOfPages, QString(), Qt::AlignCenter);
}

// ---- the window

TfrmQueryBase::TfrmQueryBase(QWidget *owner, const QString &objectName, const QString &caption)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    // The window has no frame and covers the screen's available area, which leaves the taskbar
    // free. Without a primary screen the default size stays.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());

    Panel8 = new QFrame(this);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setFixedHeight(64);
    Panel8->setStyleSheet(QStringLiteral("#Panel8 { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #E4ECF7, "
                                         "stop:1 #B8CBE4); }"));
    Image4 = new QLabel(Panel8);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setFixedWidth(6);
    Label1 = new QLabel(QStringLiteral("起始日期："), Panel8);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("截至日期："), Panel8);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto picker = [this](const char *name) {
        auto *d = new QDateEdit(Panel8);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    DatePick1 = picker("DatePick1");
    DatePick2 = picker("DatePick2");
    // Sends the key presses of both date boxes through eventFilter, which turns Enter into a
    // query.
    DatePick1->installEventFilter(this);
    DatePick2->installEventFilter(this);
    auto button = [this](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(Panel8);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(56);
        return b;
    };
    SpeedButtonQuery = button("SpeedButtonQuery", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    SpeedButtonPrint = button("SpeedButtonPrint", QStringLiteral("打印"), QStyle::SP_FileDialogDetailedView);
    SpeedButtonClose = button("SpeedButtonClose", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    TopBar = new QHBoxLayout(Panel8);
    TopBar->setContentsMargins(4, 2, 8, 2);
    TopBar->addWidget(Image4);
    TopBar->addWidget(Label1);
    TopBar->addWidget(DatePick1);
    TopBar->addSpacing(8);
    TopBar->addWidget(Label2);
    TopBar->addWidget(DatePick2);
    // This gap and the stretch after it mark where AddTodaySwitch puts its group: it counts two
    // places on from DatePick2. Adding an item between them would shift the group.
    TopBar->addSpacing(12);
    TopBar->addStretch(1);
    TopBar->addWidget(SpeedButtonQuery);
    TopBar->addWidget(SpeedButtonPrint);
    TopBar->addWidget(SpeedButtonClose);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("PanelBody"));
    Body = new QVBoxLayout(body);
    Body->setContentsMargins(4, 4, 4, 4);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(Panel8);
    l->addWidget(body, 1);

    QuickRep1 = new Report(this, QStringLiteral("QuickRep1"));
    // Called through a lambda at the time of the click, when the derived object is complete, so
    // its own override of the query handler runs.
    connect(SpeedButtonQuery, &QToolButton::clicked, this, [this] { SpeedButtonQueryClick(); });
    connect(SpeedButtonPrint, &QToolButton::clicked, this, [this] { SpeedButtonPrintClick(); });
    connect(SpeedButtonClose, &QToolButton::clicked, this, [this] { done(mrCancel); });
    FormCreate();
}

void TfrmQueryBase::FormCreate()
{
    const QDate today = Clock::now().date();
    // The window starts with yesterday and today. AddTodaySwitch replaces these dates when it
    // selects its first item.
    DatePick1->setDate(today.addDays(-1));
    DatePick2->setDate(today);
}

QString TfrmQueryBase::TitleText(const QString &suffix) const
{
    // Uses the dates as they stand in the boxes at the moment of the call, so it gives the range
    // of a query just when they haven't been changed since.
    return DatePick1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至")
        + DatePick2->date().toString(QStringLiteral("yyyy-MM-dd")) + suffix;
}

// Does nothing by default. Windows with separate summary and detail prints hide this button
// through AddSumDetailPrint.
void TfrmQueryBase::SpeedButtonPrintClick() {}

// Enter in a date box runs the query, as "查询" does.
bool TfrmQueryBase::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && (watched == DatePick1 || watched == DatePick2)) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // isHidden asks about the button itself and not about its parents. The key is swallowed
        // after the click, so the dialog doesn't handle the same Enter again; if the button is
        // disabled or hidden, the key takes its normal way.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && SpeedButtonQuery->isEnabled() && !SpeedButtonQuery->isHidden()) {
            SpeedButtonQuery->click();
            return true;
        }
    }
    return KDialog::eventFilter(watched, e);
}

void TfrmQueryBase::AddTodaySwitch(const QString &today, const QString &history, const QString &liveTable,
                                   const QString &historyTable, TodayDates dates)
{
    // Stored before the switch is set at the end, because RadioGroup1Click takes the table name
    // and the kind of dates from these fields.
    m_liveTable = liveTable;
    m_historyTable = historyTable;
    m_todayDates = dates;
    RadioGroup1 = new QGroupBox(Panel8);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioItems = new QButtonGroup(RadioGroup1);
    auto *l = new QVBoxLayout(RadioGroup1);
    l->setContentsMargins(6, 0, 6, 0);
    l->setSpacing(0);
    int i = 0;
    for (const QString &text : {today, history}) {
        auto *b = new QRadioButton(text, RadioGroup1);
        b->setObjectName(QStringLiteral("RadioItem%1").arg(i));
        // The ids follow the order of the texts, 0 for today and 1 for history, and SwitchItem and
        // RadioGroup1Click rely on them.
        RadioItems->addButton(b, i++);
        l->addWidget(b);
    }
    TopBar->insertWidget(TopBar->indexOf(DatePick2) + 2, RadioGroup1);
    connect(RadioItems, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    // Starts on the live data, which also sets SourceTable and the dates, so the window can query
    // at once.
    SetSwitchItem(0);
}

// Gives -1 in a window that has no switch, which callers can tell from both items.
int TfrmQueryBase::SwitchItem() const { return RadioItems ? RadioItems->checkedId() : -1; }

void TfrmQueryBase::SetSwitchItem(int item)
{
    if (!RadioItems) return;
    // Checking a button from code doesn't emit idClicked, so the handler is called by hand. The
    // item must be 0 or 1, the ids that exist.
    RadioItems->button(item)->setChecked(true);
    RadioGroup1Click();
}

void TfrmQueryBase::RadioGroup1Click()
{
    if (!RadioItems) return;
    const bool history = SwitchItem() == 1;
    // Dates can be chosen just for history; for live data they are computed below and the boxes
    // merely show them.
    for (QWidget *w : {static_cast<QWidget *>(DatePick1), static_cast<QWidget *>(DatePick2),
                       static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2)})
        w->setEnabled(history);
    SourceTable = history ? m_historyTable : m_liveTable;
    if (history) return;
    // The clock is read once, so that the date and the noon test can't fall on different sides of
    // midnight.
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    if (m_todayDates == TodayDates::BusinessDate) {
        // Before noon the business day is still yesterday's. On the 5th at 09:00 both boxes show
        // the 4th, at 15:00 the 5th.
        const QDate day = afterNoon(now) ? today : today.addDays(-1);
        DatePick1->setDate(day);
        DatePick2->setDate(day);
    } else if (afterNoon(now)) {
        DatePick1->setDate(today);
        DatePick2->setDate(today.addDays(1));
    } else {
        DatePick1->setDate(today.addDays(-1));
        DatePick2->setDate(today);
    }
}

void TfrmQueryBase::AddSumDetailPrint(QToolButton *&sum, QToolButton *&detail, const std::function<void(int)> &print)
{
    // Hidden but left in the layout, because it still marks the place for the two new buttons and
    // lends them its icon.
    SpeedButtonPrint->hide();
    sum = new QToolButton(Panel8);
    sum->setObjectName(QStringLiteral("BtnPrintSum"));
    detail = new QToolButton(Panel8);
    detail->setObjectName(QStringLiteral("BtnPrintDetail"));
    int tag = 0;
    // Both pointers must be assigned before this loop, as the list copies them. Each button goes
    // directly before the hidden one, so the summary ends up left of the detail.
    for (QToolButton *b : {sum, detail}) {
        b->setText(tag == 0 ? QStringLiteral("打印汇总") : QStringLiteral("打印明细"));
        b->setIcon(SpeedButtonPrint->icon());
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setProperty("tag", tag);
        TopBar->insertWidget(TopBar->indexOf(SpeedButtonPrint), b);
        // The tag is captured by value, so each button keeps its own number, 0 for the summary and
        // 1 for the detail, although the counter moves on.
        connect(b, &QToolButton::clicked, this, [print, tag] { print(tag); });
        ++tag;
    }
}

Dataset *TfrmQueryBase::NewQuery(const QString &name) { return new Dataset(DMod->ADOConnection, this, name); }

int TfrmQueryBase::OpenQuery(Dataset *ds, const QString &sql, const QVariantMap &params)
{
    return DMod->RunQuery(ds, sql, params, true);
}

void TfrmQueryBase::SetTitle(Report *r, const QString &label, const QString &text)
{
    // A report without an item of that name is left as it is. The label must be the name given to
    // designListReport.
    if (Item *it = r->findItem(label)) it->text = text;
}

QTableView *newGrid(QWidget *parent, const QString &name, Dataset *ds, const QStringList &fields)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    auto *model = new TQueryGridModel(ds, grid);
    // An empty list leaves the model's columns alone; otherwise the grid shows the named fields in
    // the given order.
    if (!fields.isEmpty()) {
        QList<DatasetModel::Column> cols;
        for (const QString &f : fields) cols << DatasetModel::Column{f, f, 0};
        model->setColumns(cols);
    }
    // Setting the model also creates the selection model that OnRowChange connects to, so it has
    // to happen before that call.
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->setMinimumWidth(14);   // narrow, and wide enough for the row numbers
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setHighlightSections(false);
    keepColumnsInView(grid);
    return grid;
}

QTableView *TfrmQueryBase::AddGrid(QWidget *parent, const QString &name, Dataset *ds, const QStringList &fields)
{
    return newGrid(parent, name, ds, fields);
}

void TfrmQueryBase::OnRowChange(QTableView *grid, Dataset *ds, const std::function<void()> &changed)
{
    // The grid must already have its model, and keep it: a later setModel would bring a new
    // selection model without this connection.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [ds, changed](const QModelIndex &current) {
                if (!current.isValid() || !ds->isActive()) return;
                // Record numbers start at 1 and rows at 0. The dataset is moved before the
                // callback runs, so the callback reads the fields of the row just chosen.
                ds->setRecNo(current.row() + 1);
                changed();
            });
}

void TfrmQueryBase::OnClick(QTableView *grid, Dataset *ds, const std::function<void()> &clicked)
{
    // Unlike a row change, this also fires when the current row is clicked again. The dataset is
    // moved to the clicked row first, and nothing happens while it is closed.
    connect(grid, &QTableView::clicked, this, [ds, clicked](const QModelIndex &index) {
        if (!ds->isActive()) return;
        if (index.isValid()) ds->setRecNo(index.row() + 1);
        clicked();
    });
}

bool TfrmQueryBase::RequireQuery(const Dataset *ds)
{
    // A null dataset is treated like one that was never opened. Callers stop when this returns
    // false, the user having been told already.
    if (ds && ds->isActive()) return true;
    dlg::showMessage(this, QStringLiteral("请执行查询操作！"), TDMod::Title(), MsgIcon::Information);
    return false;
}

void TfrmQueryBase::ShowPreview(Report *report, const QList<Dataset *> &hold)
{
    // Each dataset is disabled once and enabled once, after the modal preview has closed. An early
    // return put between the two loops would leave the grids disabled.
    for (Dataset *d : hold) d->disableControls();
    report->prepare();
    PreviewDialog preview(report, QStringLiteral("打印预览"), this);
    dlg::showModal(&preview);
    for (Dataset *d : hold) d->enableControls();
}

} // namespace ktv::analysis
