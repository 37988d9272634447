/*
 * Shows occupied rooms as a grid of painted panels and, in their place when toggled, a log of
 * hostess business. The room query feeds TCalletRoomModel, which folds its flat list of records
 * into rows of seven, and TCalletRoomDelegate paints a cell straight from the dataset behind the
 * model. After the room query is opened or read again, the model's reload must follow, because the
 * model keeps its own record count. The log has a separate query, whose table and dates depend on
 * the radio buttons.
 */
#include "analysis/FormCalletMgr.h"
#include "analysis/DataModule.h"
#include "analysis/QueryBase.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include <QHeaderView>
#include <QPainter>
#include <QRadioButton>

namespace ktv::analysis {

// Counts the ";" that ends each name, so "A;B;" gives 2 and an empty field 0. A dataset without
// the name column counts as 0.
int hostessCount(const Dataset &rooms)
{
    const int c = rooms.fieldIndex(QStringLiteral("公关员姓名"));
    if (c < 0) return 0;
    int n = 0;
    for (int r = 0; r < rooms.recordCount(); ++r) n += int(rooms.rowAt(r).at(c).toString().count(QLatin1Char(';')));
    return n;
}

// ---- the room panels

TCalletRoomModel::TCalletRoomModel(Dataset *ds, QObject *parent) : QAbstractTableModel(parent), m_ds(ds) {}

// The count changes only inside the model reset, so the view never sees a new shape unannounced. A
// dataset that is not open counts as no rooms.
void TCalletRoomModel::reload()
{
    beginResetModel();
    m_rows = m_ds->isActive() ? m_ds->recordCount() : 0;
    endResetModel();
}

// Record numbers start at 1, leaving 0 free to mean no room. Row 1, column 2 is record 1 * 7 + 2 +
// 1 = 10. With ten rooms the next cell would be record 11, which is past the end and returns 0, as
// do the other spare cells of the last row.
int TCalletRoomModel::recordAt(const QModelIndex &index) const
{
    if (!index.isValid()) return 0;
    const int record = index.row() * Columns + index.column() + 1;
    return record <= m_rows ? record : 0;
}

// The inverse of recordAt: record 10 gives row 9 / 7 = 1 and column 9 % 7 = 2. The inherited
// index() returns an invalid index for a row beyond rowCount.
QModelIndex TCalletRoomModel::indexOfRecord(int record) const
{
    return record < 1 ? QModelIndex() : index((record - 1) / Columns, (record - 1) % Columns);
}

// Rounds up so that a part-filled last row counts: 15 rooms give (15 + 6) / 7 = 3 rows.
int TCalletRoomModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : (m_rows + Columns - 1) / Columns; }
int TCalletRoomModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Columns; }

// The display role gives the room name and the user role the room code. The dataset's rows count
// from 0, hence record - 1.
QVariant TCalletRoomModel::data(const QModelIndex &index, int role) const
{
    const int record = recordAt(index);
    if (record == 0 || (role != Qt::DisplayRole && role != Qt::UserRole)) return QVariant();
    return m_ds->valueAt(record - 1, role == Qt::UserRole ? QStringLiteral("房台代码") : QStringLiteral("房台名称"));
}

// In a cell of 112 x 83 the frame r is 108 x 79. The guests and minimum charge share a line at
// offset 1, the room name takes offsets 15 to 35, and the pink box with the names starts at 37 and
// is 79 - 40 = 39 high, leaving 3 pixels below it. Changing the cell size means checking these
// offsets. A spare cell, or a model of another class, has record 0 and stays unpainted.
void TCalletRoomDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TCalletRoomModel *>(index.model());
    const int record = model ? model->recordAt(index) : 0;
    const QRect r = option.rect.adjusted(2, 2, -2, -2);
    if (record == 0) return;
    const Dataset *ds = model->dataset();
    auto text = [ds, record](const char *f) { return ds->valueAt(record - 1, QString::fromUtf8(f)).toString().trimmed(); };
    // The view uses the same painter for other cells, so pen and font are put back by restore at
    // the end.
    p->save();
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(r, selected ? QColor(0xFF, 0xE0, 0x8A) : QColor(0xF1, 0xFA, 0xEE));
    p->setPen(QColor(0x45, 0x7B, 0x9D));
    p->drawRect(r);
    QFont small = uiFont(9);
    // Font sizes are set in pixels because the bands they must fit are fixed in pixels too.
    small.setPixelSize(11);
    p->setFont(small);
    p->setPen(Qt::black);
    p->drawText(QRect(r.left() + 3, r.top() + 1, r.width() - 6, 14), Qt::AlignLeft | Qt::AlignVCenter,
                text("消费人数") + QStringLiteral("人"));
    p->drawText(QRect(r.left() + 3, r.top() + 1, r.width() - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("￥") + moneyText(ds->valueAt(record - 1, QStringLiteral("最低消费"))));
    QFont bold = uiFont(11, true);
    bold.setPixelSize(15);
    p->setFont(bold);
    p->drawText(QRect(r.left(), r.top() + 15, r.width(), 20), Qt::AlignCenter, text("房台名称"));
    const QRect box(r.left() + 3, r.top() + 37, r.width() - 6, r.height() - 40);
    p->fillRect(box, QColor(0xFF, 0xC8, 0xDD));
    p->setFont(small);
    p->drawText(box.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text("公关员姓名"));
    p->restore();
}

// ---- the board

TfrmCalletMgr::TfrmCalletMgr(QWidget *owner)
    : TfrmBoardBase(owner, QStringLiteral("TfrmCalletMgr"), QStringLiteral("公关业务查询"))
{
    LogSource = QStringLiteral("T_公关业务明细");
    BtnRefresh = AddButton(QStringLiteral("BtnRefresh"), QStringLiteral("刷新"));
    // Checkable, so the button stays down and its click handler can tell from isChecked which
    // panel to show.
    SpeedButton8 = AddButton(QStringLiteral("SpeedButton8"), QStringLiteral("业务日志"), true);
    SpeedButton1 = AddButton(QStringLiteral("SpeedButton1"), QStringLiteral("查找公关员"), true);
    BtnPrint = AddButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"));
    LabelTotalInfo = new QLabel(QStringLiteral("已入台人数："), PanelTop);
    LabelTotalInfo->setObjectName(QStringLiteral("LabelTotalInfo"));
    LabelTotalInfo->setFont(uiFont(12, true));
    // Index 0 lies before the stretch, so the total stands at the left while the buttons stay at
    // the right.
    TopBar->insertWidget(0, LabelTotalInfo);

    // The rooms with the find bar above them.
    PanelRoomList = new QWidget(this);
    PanelRoomList->setObjectName(QStringLiteral("PanelRoomList"));
    auto *rl = new QVBoxLayout(PanelRoomList);
    rl->setContentsMargins(0, 0, 0, 0);
    PanelFindCallet = new QWidget(PanelRoomList);
    PanelFindCallet->setObjectName(QStringLiteral("PanelFindCallet"));
    auto *fl = new QHBoxLayout(PanelFindCallet);
    fl->addWidget(new QLabel(QStringLiteral("通过此查询，可以快速得知某人员所在台位。"), PanelFindCallet));
    EditName = new QLineEdit(PanelFindCallet);
    EditName->setObjectName(QStringLiteral("EditName"));
    fl->addWidget(EditName);
    BitBtn2 = new QPushButton(QStringLiteral("查找"), PanelFindCallet);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    fl->addWidget(BitBtn2);
    fl->addStretch(1);
    PanelFindCallet->hide();
    rl->addWidget(PanelFindCallet);
    ADOQueryRoomList = NewQuery(QStringLiteral("ADOQueryRoomList"));
    // Only the text is set here; FormCreate opens the query.
    ADOQueryRoomList->setSql(QStringLiteral("SELECT * FROM V_CalletRoomState ORDER BY 房台名称"));
    RoomModel = new TCalletRoomModel(ADOQueryRoomList, this);
    DBCtrlGridRooms = new QTableView(PanelRoomList);
    DBCtrlGridRooms->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGridRooms->setModel(RoomModel);
    DBCtrlGridRooms->setItemDelegate(new TCalletRoomDelegate(DBCtrlGridRooms));
    DBCtrlGridRooms->horizontalHeader()->hide();
    DBCtrlGridRooms->verticalHeader()->hide();
    DBCtrlGridRooms->horizontalHeader()->setDefaultSectionSize(112);
    DBCtrlGridRooms->verticalHeader()->setDefaultSectionSize(83);
    DBCtrlGridRooms->setShowGrid(false);
    DBCtrlGridRooms->setSelectionMode(QAbstractItemView::SingleSelection);
    DBCtrlGridRooms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Seven columns and six rows of panels with a little to spare: 804 x 502 pixels.
    DBCtrlGridRooms->setMinimumSize(112 * 7 + 20, 83 * 6 + 4);
    rl->addWidget(DBCtrlGridRooms, 1, Qt::AlignLeft);
    Body->addWidget(PanelRoomList);

    // The log with its own dates and switch.
    PanelCalletLog = new QWidget(this);
    PanelCalletLog->setObjectName(QStringLiteral("PanelCalletLog"));
    auto *ll = new QVBoxLayout(PanelCalletLog);
    auto *bar = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("起始日期："), PanelCalletLog);
    Label2 = new QLabel(QStringLiteral("截至日期："), PanelCalletLog);
    DatePick1 = new QDateEdit(PanelCalletLog);
    DatePick1->setObjectName(QStringLiteral("DatePick1"));
    DatePick2 = new QDateEdit(PanelCalletLog);
    DatePick2->setObjectName(QStringLiteral("DatePick2"));
    for (QDateEdit *d : {DatePick1, DatePick2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    RadioGroup1 = new QGroupBox(PanelCalletLog);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioItems = new QButtonGroup(RadioGroup1);
    auto *sl = new QHBoxLayout(RadioGroup1);
    // The ids follow the order of the captions, 0 for today and 1 for history, and
    // RadioGroup1Click relies on that.
    int i = 0;
    for (const char *text : {"查看今日数据", "查看历史数据"}) {
        auto *b = new QRadioButton(QString::fromUtf8(text), RadioGroup1);
        RadioItems->addButton(b, i++);
        sl->addWidget(b);
    }
    RadioItems->button(0)->setChecked(true);
    BitBtn1 = new QPushButton(QStringLiteral("查询"), PanelCalletLog);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(DatePick1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(DatePick2), static_cast<QWidget *>(RadioGroup1), static_cast<QWidget *>(BitBtn1)})
        bar->addWidget(w);
    bar->addStretch(1);
    ll->addLayout(bar);
    ADOQueryCalletLogDetail = NewQuery(QStringLiteral("ADOQueryCalletLogDetail"));
    ADOQueryCalletLogDetail->setSql(QStringLiteral("SELECT 日期, 房台名称, 公关员姓名, 公关员代码, 帐单号, 业务描述 FROM T_公关业务明细"));
    DBAdvGridCalletLog = AddGrid(PanelCalletLog, QStringLiteral("DBAdvGridCalletLog"), ADOQueryCalletLogDetail,
                                 {QStringLiteral("日期"), QStringLiteral("房台名称"), QStringLiteral("公关员姓名"),
                                  QStringLiteral("公关员代码"), QStringLiteral("帐单号"), QStringLiteral("业务描述")});
    ll->addWidget(DBAdvGridCalletLog);
    PanelCalletLog->hide();
    Body->addWidget(PanelCalletLog);

    connect(BtnRefresh, &QToolButton::clicked, this, &TfrmCalletMgr::BtnRefreshClick);
    connect(SpeedButton8, &QToolButton::clicked, this, &TfrmCalletMgr::SpeedButton8Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmCalletMgr::SpeedButton1Click);
    // idClicked reports clicks by the user and not setChecked, which is why FormCreate calls
    // RadioGroup1Click itself.
    connect(RadioItems, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmCalletMgr::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmCalletMgr::BitBtn2Click);
    TimerRef = AddTimer(QStringLiteral("TimerRef"), 60000, [this] { BtnRefreshClick(); });
    FormCreate();
    // Started only after FormCreate, so the first requery finds the room query already open.
    TimerRef->start();
}

// The first button is checked, so RadioGroup1Click replaces the two dates set just before with
// those of the open day and disables the pickers.
void TfrmCalletMgr::FormCreate()
{
    const QDate today = Clock::now().date();
    DatePick1->setDate(today.addDays(-1));
    DatePick2->setDate(today);
    RadioItems->button(0)->setChecked(true);
    RadioGroup1Click();
    // Must come before reload, which would count an unopened dataset as empty.
    ADOQueryRoomList->open();
    RoomModel->reload();
}

// Serves both the button and the timer. The model is reloaded right after the requery so that its
// record count matches the new rows, and the total is counted from those same rows.
void TfrmCalletMgr::BtnRefreshClick()
{
    ADOQueryRoomList->requery();
    RoomModel->reload();
    LabelTotalInfo->setText(QStringLiteral("已入台人数：") + QString::number(hostessCount(*ADOQueryRoomList)) + QStringLiteral("人"));
}

void TfrmCalletMgr::SpeedButton8Click()
{
    if (SpeedButton8->isChecked()) {
        // Opened before the panels are swapped, so an exception from open leaves the rooms in
        // view. Leaving the log closes the query, and coming back runs it again.
        ADOQueryCalletLogDetail->open();
        PanelCalletLog->show();
        PanelRoomList->hide();
    } else {
        ADOQueryCalletLogDetail->close();
        PanelCalletLog->hide();
        PanelRoomList->show();
    }
}

// The find bar lies inside PanelRoomList, so while the log is shown the button has no visible
// effect.
void TfrmCalletMgr::SpeedButton1Click() { PanelFindCallet->setVisible(SpeedButton1->isChecked()); }

// Selects the table that the next query reads, without running that query. History enables the
// pickers and keeps their dates. For today's data the dates are set here: on the 10th they become
// the 10th and 11th when afterNoon(now) holds, otherwise the 9th and 10th.
void TfrmCalletMgr::RadioGroup1Click()
{
    const bool history = RadioItems->checkedId() == 1;
    for (QWidget *w : {static_cast<QWidget *>(DatePick1), static_cast<QWidget *>(DatePick2), static_cast<QWidget *>(Label1),
                       static_cast<QWidget *>(Label2)})
        w->setEnabled(history);
    LogSource = history ? QStringLiteral("T_历史公关业务明细") : QStringLiteral("T_公关业务明细");
    if (history) return;
    const QDateTime now = Clock::now();
    const bool afternoon = afterNoon(now);
    DatePick1->setDate(afternoon ? now.date() : now.date().addDays(-1));
    DatePick2->setDate(afternoon ? now.date().addDays(1) : now.date());
}

// A bound parameter cannot stand for a table name, so LogSource goes into the text; it holds one
// of two fixed names and no user input. Both ends of the time window are included.
void TfrmCalletMgr::BitBtn1Click()
{
    DMod->RunQuery(ADOQueryCalletLogDetail,
                   QStringLiteral("SELECT * FROM %1 WHERE 日期 >= :f AND 日期 <= :t ORDER BY 日期, 房台名称").arg(LogSource),
                   noonWindow(DatePick1->date(), DatePick2->date()).params(), true);
}

void TfrmCalletMgr::BitBtn2Click()
{
    // The typed text is a contains pattern of its own characters only.
    QString text = EditName->text();
    // The backslash is doubled first; done last, it would also double the ones just put before %
    // and _. Typing "a_b" gives "a\_b", which is then bound as "%a\_b%". An empty box gives "%%",
    // which matches any room whose name field is not null.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    Dataset find(DMod->ADOConnection);
    // The doubled backslash of the C++ literal reaches the database as ESCAPE '\', the sign used
    // in the replacements above.
    find.setSql(QStringLiteral("SELECT 房台代码 FROM V_CalletRoomState WHERE 公关员姓名 LIKE :n ESCAPE '\\' ORDER BY 房台名称"));
    find.bind(QStringLiteral("n"), QLatin1Char('%') + text + QLatin1Char('%'));
    if (find.open() == 0) {
        dlg::showMessage(this, QStringLiteral("此公关员没有出台。"), TDMod::Title(), MsgIcon::Information);
        return;
    }
    // If several rooms match, the first by room name is taken.
    const QString room = find.field(QStringLiteral("房台代码")).asTrimmed();
    for (int r = 0; r < ADOQueryRoomList->recordCount(); ++r)
        if (ADOQueryRoomList->valueAt(r, QStringLiteral("房台代码")).toString().trimmed().compare(room, Qt::CaseInsensitive) == 0) {
            // Dataset record and grid cell move together; both count records from 1, while r
            // counts from 0.
            ADOQueryRoomList->setRecNo(r + 1);
            const QModelIndex i = RoomModel->indexOfRecord(r + 1);
            DBCtrlGridRooms->setCurrentIndex(i);
            DBCtrlGridRooms->scrollTo(i);
            return;
        }
}

} // namespace ktv::analysis
