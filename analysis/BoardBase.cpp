/*
 * Builds the frame that analysis boards share, plus an order-line panel and the data of a ranking
 * chart. The board constructor lays out the top bar and an empty Body; a derived board then adds
 * buttons, filters, queries, grids and timers through the helpers and puts its own widgets into
 * Body. Queries and filter boxes work through the global DMod, so it must exist before they are
 * made. TOrderLinePart reads into two datasets handed to it, while rankBars uses a local one on
 * the connection it is given.
 */
#include "analysis/BoardBase.h"
#include "analysis/DataModule.h"
#include "analysis/QueryBase.h"
#include "shared/FormChildRoomList.h"
#include "shared/OrderKinds.h"
#include "platform/DataControls.h"
#include <QChartView>
#include <QHeaderView>
#include <iterator>
#include <QGuiApplication>
#include <QScreen>

namespace ktv::analysis {

// PanelTop and TopBar must exist before AddButton runs, because it parents the button to the one
// and inserts it into the other. The stretch goes in first so that it pushes the close button to
// the right edge. Without a primary screen the geometry is left as it is.
TfrmBoardBase::TfrmBoardBase(QWidget *owner, const QString &objectName, const QString &caption)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    PanelTop = new QFrame(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(56);
    // The #PanelTop selector matches the object name set above and keeps the gradient off the
    // buttons and labels inside the panel.
    PanelTop->setStyleSheet(QStringLiteral("#PanelTop { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #E4ECF7, "
                                           "stop:1 #B8CBE4); }"));
    TopBar = new QHBoxLayout(PanelTop);
    TopBar->setContentsMargins(8, 2, 8, 2);
    TopBar->addStretch(1);
    SpeedButtonClose = AddButton(QStringLiteral("SpeedButtonClose"), QStringLiteral("关闭"));
    connect(SpeedButtonClose, &QToolButton::clicked, this, [this] { done(mrCancel); });
    auto *body = new QWidget(this);
    Body = new QVBoxLayout(body);
    Body->setContentsMargins(4, 4, 4, 4);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(PanelTop);
    l->addWidget(body, 1);
}

// SpeedButtonClose is still null while its own button is being made, so that one is appended at
// the end. From then on the index is count() - 1, directly before the close button: with the
// stretch and the close button in place count() is 2 and the next button goes in at 1. Buttons
// therefore stand in the order in which they were added.
QToolButton *TfrmBoardBase::AddButton(const QString &name, const QString &text, bool checkable)
{
    auto *b = new QToolButton(PanelTop);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setMinimumSize(64, 40);
    // Buttons go before the stretch that keeps "关闭" at the right.
    TopBar->insertWidget(SpeedButtonClose ? TopBar->count() - 1 : TopBar->count(), b);
    return b;
}

// Inserts from index 0 upwards, so the two filters end up left of whatever the bar already holds.
// Both combo pointers stay null on a board that does not call this.
void TfrmBoardBase::AddAreaAndType()
{
    CBox_RoomPlace = new QComboBox(PanelTop);
    CBox_RoomPlace->setObjectName(QStringLiteral("CBox_RoomPlace"));
    CBox_RoomType = new QComboBox(PanelTop);
    CBox_RoomType->setObjectName(QStringLiteral("CBox_RoomType"));
    int at = 0;
    TopBar->insertWidget(at++, new QLabel(QStringLiteral("访台区域："), PanelTop));
    TopBar->insertWidget(at++, CBox_RoomPlace);
    TopBar->insertSpacing(at++, 8);
    TopBar->insertWidget(at++, new QLabel(QStringLiteral("房台类型："), PanelTop));
    TopBar->insertWidget(at++, CBox_RoomType);
    TopBar->insertSpacing(at++, 12);
    shared::fillAreaAndTypeBoxes(DMod, CBox_RoomPlace, CBox_RoomType);
}

Dataset *TfrmBoardBase::NewQuery(const QString &name) { return new Dataset(DMod->ADOConnection, this, name); }

QTableView *TfrmBoardBase::AddGrid(QWidget *parent, const QString &name, Dataset *ds, const QStringList &fields)
{
    return newGrid(parent, name, ds, fields);
}

// The timer comes back stopped, and the caller starts it once the board is ready. Since it is
// stopped during the tick, the interval counts from the end of one tick to the start of the next:
// 60000 ms with a tick of 5 seconds gives a run about every 65 seconds. The lambda holds its own
// copy of tick.
QTimer *TfrmBoardBase::AddTimer(const QString &name, int ms, const std::function<void()> &tick)
{
    auto *t = new QTimer(this);
    t->setObjectName(name);
    t->setInterval(ms);
    connect(t, &QTimer::timeout, this, [t, tick] {
        t->stop();
        try {
            tick();
        } catch (...) {
            // An exception must not end the refreshing, so the timer is started again before the
            // error travels on.
            t->start();
            throw;
        }
        t->start();
    });
    return t;
}

// The view takes ownership of the chart, so the returned pointer is valid only as long as *view
// lives. The view argument is written to and must not be null.
QChart *TfrmBoardBase::NewChart(QWidget *parent, const QString &name, QChartView **view)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    *view = new QChartView(chart, parent);
    (*view)->setObjectName(name);
    (*view)->setRenderHint(QPainter::Antialiasing);
    return chart;
}

namespace {
// The order lines: the kind's picture before the giver, the production
// state centred.
class TOrderLineModel : public TQueryGridModel {
public:
    using TQueryGridModel::TQueryGridModel;
    // Handles two field and role pairs and leaves the rest to the base model. A kind of 0, which a
    // null code also yields through toInt, gets no picture and falls through to the base.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid()) return {};
        const QString field = fieldAt(index.column());
        if (role == Qt::DecorationRole && field == QStringLiteral("提赠人姓名")) {
            const int kind = dataset()->valueAt(index.row(), QStringLiteral("提赠方式代码")).toInt();
            if (kind != 0) return shared::orderKindIcon(kind);
        }
        if (role == Qt::TextAlignmentRole && field == QStringLiteral("出品状态"))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return TQueryGridModel::data(index, role);
    }
};
} // namespace

// The two datasets are kept as plain pointers and not deleted here, so they must outlive the part.
// The grid shows nothing of a bill until showBill has run.
TOrderLinePart::TOrderLinePart(QWidget *parent, Dataset *lines, Dataset *account)
    : QWidget(parent), m_lines(lines), m_account(account)
{
    setObjectName(QStringLiteral("PanelOrderedMenu"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    DBGridOrderedMenu = new QTableView(this);
    DBGridOrderedMenu->setObjectName(QStringLiteral("DBGridOrderedMenu"));
    auto *model = new TOrderLineModel(lines, DBGridOrderedMenu);
    QList<DatasetModel::Column> cols;
    for (const QString &f : fields()) cols << DatasetModel::Column{f, f, 0};
    model->setColumns(cols);
    DBGridOrderedMenu->setModel(model);
    keepColumnsInView(DBGridOrderedMenu);
    DBGridOrderedMenu->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridOrderedMenu->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridOrderedMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridOrderedMenu->verticalHeader()->setDefaultSectionSize(22);
    DBGridOrderedMenu->verticalHeader()->hide();
    DBGridOrderedMenu->horizontalHeader()->setHighlightSections(false);
    DBGridOrderedMenu->horizontalHeader()->setStretchLastSection(true);
    // One width for each name in fields(), in the same order; a column added there needs a width
    // here. They are set after setModel because the header has no sections before that. The last
    // column stretches, so it grows beyond its 64 where there is space.
    const int widths[] = {64, 96, 52, 36, 34, 60, 58, 80, 64};
    for (int i = 0; i < int(std::size(widths)); ++i) DBGridOrderedMenu->setColumnWidth(i, widths[i]);
    l->addWidget(DBGridOrderedMenu, 1);

    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("PanelBillSum"));
    strip->setFrameShape(QFrame::StyledPanel);
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(6, 2, 6, 2);
    // Adds a caption and a bold value label to the strip and returns the value label, which
    // showBill fills later.
    const auto value = [&](const char *caption, const char *name, bool red) {
        auto *c = new QLabel(QString::fromUtf8(caption), strip);
        auto *v = new QLabel(strip);
        v->setObjectName(QLatin1String(name));
        v->setMinimumWidth(60);
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        if (red) {
            c->setStyleSheet(QStringLiteral("color: red;"));
            v->setStyleSheet(QStringLiteral("color: red;"));
        }
        sl->addWidget(c);
        sl->addWidget(v);
        sl->addSpacing(16);
        return v;
    };
    LabelCount = value("数量：", "LabelCount", false);
    LabelAmount = value("金额：", "LabelAmount", false);
    LabelGift = value("赠送金额：", "LabelGift", true);
    sl->addStretch(1);
    l->addWidget(strip);
}

QStringList TOrderLinePart::fields()
{
    return {QStringLiteral("明细号"), QStringLiteral("菜品名称"), QStringLiteral("单价"), QStringLiteral("数量"),
            QStringLiteral("单位"), QStringLiteral("金额"), QStringLiteral("出品状态"), QStringLiteral("提赠人姓名"),
            QStringLiteral("点菜人姓名")};
}

// The strip shows the totals stored in the bill's row and does not add up the lines in the grid,
// so the two agree only when that row is up to date. A bill number without a row blanks the three
// labels, and a null amount comes out blank through moneyText.
void TOrderLinePart::showBill(const QString &bill)
{
    DMod->RunQuery(m_lines, QStringLiteral("SELECT * FROM T_消费明细库 WHERE 帐单号 = :b ORDER BY ID"),
                   {{QStringLiteral("b"), bill}}, true);
    DMod->RunQuery(m_account, QStringLiteral("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}}, true);
    const bool none = m_account->isEmpty();
    LabelCount->setText(none ? QString() : m_account->value(QStringLiteral("菜类消费数量")).toString());
    LabelAmount->setText(none ? QString() : moneyText(m_account->value(QStringLiteral("菜类消费金额"))));
    LabelGift->setText(none ? QString() : moneyText(m_account->value(QStringLiteral("赠送金额"))));
}

// The database sorts by the exact total and rounding comes afterwards, so neighbouring bars can
// show the same whole number. With six rooms in the view both directions return the same six, in
// opposite order apart from ties.
QList<RankBar> rankBars(const QSqlDatabase &db, bool top)
{
    Dataset q(db);
    q.setSql(top ? QStringLiteral("SELECT * FROM V_房台消费排行 ORDER BY 合计金额 DESC")
                 : QStringLiteral("SELECT * FROM V_房台消费排行 ORDER BY 合计金额"));
    q.open();
    QList<RankBar> bars;
    for (q.first(); !q.eof() && bars.size() < 10; q.next())
        bars << RankBar{q.field(QStringLiteral("房台名称")).asTrimmed(), q.field(QStringLiteral("最低消费金额")).asMoney().wholeRounded(),
                        q.field(QStringLiteral("合计金额")).asMoney().wholeRounded()};
    return bars;
}

} // namespace ktv::analysis
