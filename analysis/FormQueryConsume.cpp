/*
 * Shows the bill behind a picked row next to a bar chart of ranked spending. openRooms fills
 * ADOQueryRoomList either with rooms that have guests or with settled bills, and both statements
 * deliver the same three columns. A click moves that dataset to the clicked row and passes its
 * bill number to OrderLines, which shares ADOQueryConsume and ADOQueryAccount with this window;
 * the labels in AccountFields are then filled from ADOQueryAccount. The chart takes its own path
 * through rankBars and does not depend on the list.
 */
#include "analysis/FormQueryConsume.h"
#include "analysis/DataModule.h"
#include "analysis/QueryBase.h"
#include "shared/FormChildRoomList.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QGridLayout>
#include <QRadioButton>
#include <QSplitter>

namespace ktv::analysis {

namespace {
// Ends inside a WHERE clause on purpose, so that further conditions can be appended with AND. An
// ORDER BY has to come after the last of them.
const QString kRooms = QStringLiteral("SELECT 房台名称, 房台代码, 帐单号 FROM V_RoomStateDisplay WHERE 启用状态 = 1");
// Narrows kRooms to the listed state codes. The leading space keeps it apart from the text it is
// appended to.
const QString kWithGuests = QStringLiteral(" AND 房台状态代码 IN (3, 4, 5, 6, 7)");
}

TfrmQueryConsume::TfrmQueryConsume(QWidget *owner)
    : TfrmBoardBase(owner, QStringLiteral("TfrmQueryConsume"), QStringLiteral("营业消费状况查询"))
{
    AddAreaAndType();
    RadioGroup1 = new QGroupBox(PanelTop);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioItems = new QButtonGroup(RadioGroup1);
    auto *rl = new QVBoxLayout(RadioGroup1);
    rl->setContentsMargins(6, 0, 6, 0);
    rl->setSpacing(0);
    int i = 0;
    for (const char *text : {"查看正在消费的房台", "查看已结算房台"}) {
        auto *b = new QRadioButton(QString::fromUtf8(text), RadioGroup1);
        // The ids are given explicitly as 0 and 1 because SwitchItem returns the checked id and
        // the handlers compare it with 0. Without them QButtonGroup would hand out negative ids of
        // its own.
        RadioItems->addButton(b, i++);
        rl->addWidget(b);
    }
    RadioItems->button(0)->setChecked(true);
    TopBar->insertWidget(TopBar->indexOf(CBox_RoomType) + 2, RadioGroup1);
    SpeedButtonRefresh = AddButton(QStringLiteral("SpeedButtonRefresh"), QStringLiteral("刷新"));

    ADOQueryRoomList = NewQuery(QStringLiteral("ADOQueryRoomList"));
    ADOQueryConsume = NewQuery(QStringLiteral("ADOQueryConsume"));
    ADOQueryAccount = NewQuery(QStringLiteral("ADOQueryAccount"));
    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *rooms = new QGroupBox(QStringLiteral("房台列表"), split);
    DBAdvStringGrid2 = AddGrid(rooms, QStringLiteral("DBAdvStringGrid2"), ADOQueryRoomList, {QStringLiteral("房台名称")});
    (new QVBoxLayout(rooms))->addWidget(DBAdvStringGrid2);
    rooms->setMaximumWidth(170);
    auto *middle = new QSplitter(Qt::Vertical, split);
    OrderLines = new TOrderLinePart(middle, ADOQueryConsume, ADOQueryAccount);
    PanelAccount = new QGroupBox(QStringLiteral("收费项明细"), middle);
    PanelAccount->setObjectName(QStringLiteral("PanelAccount"));
    auto *form = new QGridLayout(PanelAccount);
    // The column given here is the caption's; the value label goes into the next one. Captions
    // therefore sit in columns 0 and 2 and values in 1 and 3.
    const struct { const char *caption, *field; int row, column; } fields[] = {
        {"订位人姓名：", "订位人姓名", 0, 0}, {"订位人代码：", "订位人代码", 0, 2}, {"本台人数(&A):", "消费人数", 1, 0},
        {"会员卡号(&B):", "会员卡编号", 1, 2}, {"客户姓名(&C):", "客户姓名", 2, 0}, {"房 台 费(&T):", "房台费", 2, 2},
        {"小时单价(&E):", "小时费单价", 3, 0}, {"合", "小时费金额", 3, 2}, {"节 目 费(&S):", "节目费单价", 4, 0},
        {"合", "节目费金额", 4, 2}, {"服务费率(&G):", "服务费率", 5, 0}, {"合", "服务费金额", 5, 2},
        {"最低消费(&H):", "最低消费单价", 6, 0}, {"合", "最低消费金额", 6, 2}, {"结算方式(&K):", "付款方式", 7, 0},
        {"币    种(&L):", "币种", 8, 0}, {"汇  率(&R):", "汇率", 8, 2}, {"折 扣 人(&N):", "打折人姓名", 9, 0},
        {"折扣率(&P):", "折扣率", 9, 2}, {"合计:", "合计金额", 10, 0}, {"应收:", "应收金额", 10, 2}};
    for (const auto &f : fields) {
        const QString field = QString::fromUtf8(f.field);
        // A QLabel without a buddy shows '&' as plain text, so the shortcut marks are taken out:
        // "本台人数(&A):" is shown as "本台人数(A):".
        form->addWidget(new QLabel(QString::fromUtf8(f.caption).remove(QLatin1Char('&')), PanelAccount), f.row, f.column);
        auto *value = new QLabel(PanelAccount);
        value->setObjectName(QStringLiteral("Edit_") + field);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(90);
        if (field == QStringLiteral("合计金额") || field == QStringLiteral("应收金额")) {
            QFont big = value->font();
            big.setPixelSize(22);
            big.setBold(true);
            value->setFont(big);
        }
        form->addWidget(value, f.row, f.column + 1);
        // The key is the field name itself, so the click handler can fill every label in one loop.
        // A new entry in the table above needs a field of that name in ADOQueryAccount.
        AccountFields.insert(field, value);
    }
    auto *chartPart = new QWidget(split);
    auto *cl = new QVBoxLayout(chartPart);
    cl->setContentsMargins(0, 0, 0, 0);
    NewChart(chartPart, QStringLiteral("Chart3"), &Chart3);
    cl->addWidget(Chart3, 1);
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("查看消费前10名"), chartPart);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("查看消费后10名"), chartPart);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    cl->addLayout(buttons);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 1);
    Body->addWidget(split);

    // The signals are connected only now because their handlers use the datasets, the chart and
    // the labels created above.
    connect(CBox_RoomPlace, &QComboBox::currentIndexChanged, this, &TfrmQueryConsume::AreaOrTypeChange);
    connect(CBox_RoomType, &QComboBox::currentIndexChanged, this, &TfrmQueryConsume::AreaOrTypeChange);
    connect(RadioItems, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { ShowRanking(true); });
    connect(Button2, &QPushButton::clicked, this, [this] { ShowRanking(false); });
    connect(SpeedButtonRefresh, &QToolButton::clicked, this, &TfrmQueryConsume::SpeedButtonRefreshClick);
    connect(DBAdvStringGrid2, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (!ADOQueryRoomList->isActive()) return;
        // Model rows count from 0 and record numbers from 1, so a click on row 0 selects record 1.
        // The handler reads the current record, which is why the move comes first.
        ADOQueryRoomList->setRecNo(index.row() + 1);
        DBAdvStringGrid2ClickCell();
    });
    Timer1 = AddTimer(QStringLiteral("Timer1"), 10000, [this] { ShowRanking(true); });

    RoomCondition = kRooms;
    openRooms(RoomCondition + kWithGuests, {});
    ShowRanking(true);
    Timer1->start();
}

void TfrmQueryConsume::openRooms(const QString &sql, const QVariantMap &params)
{
    DMod->RunQuery(ADOQueryRoomList, sql, params, true);
}

void TfrmQueryConsume::AreaOrTypeChange()
{
    // The condition starts again from kRooms and the parameters are emptied, so that an earlier
    // area or type does not pile up with the new choice. The helper adds to both, and they must
    // stay in step because the text names the parameters.
    RoomCondition = kRooms;
    RoomParams.clear();
    shared::addAreaAndTypeConditions(CBox_RoomPlace, CBox_RoomType, &RoomCondition, &RoomParams);
    openRooms(RoomCondition + kWithGuests + QStringLiteral(" ORDER BY 房台名称"), RoomParams);
}

void TfrmQueryConsume::RadioGroup1Click()
{
    if (SwitchItem() == 0)
        openRooms(kRooms + kWithGuests, {});
    else
        openRooms(QStringLiteral("SELECT 房台名称, 房台代码, 帐单号 FROM T_帐单库 WHERE 帐单状态代码 = :s ORDER BY 帐单号"),
                  {{QStringLiteral("s"), 1}});
}

// Draws two bars for each ranked room, the minimum charge and the bill total, from the top or the
// bottom of the ranking. Both sets and the room names grow in the same loop, because a bar finds
// its category by position alone.
void TfrmQueryConsume::ShowRanking(bool top)
{
    const QList<RankBar> bars = rankBars(DMod->ADOConnection, top);
    QChart *chart = Chart3->chart();
    // The chart is reused on each timer tick, so the old contents must go before the new series
    // and axes are added.
    shared::clearChart(chart);
    auto *minimum = new QBarSet(QStringLiteral("最低消费金额"));
    minimum->setColor(shared::wholeNumberColor(255));
    auto *total = new QBarSet(QStringLiteral("合计金额"));
    total->setColor(shared::wholeNumberColor(15120327));
    QStringList rooms;
    // Tracks the largest value of both sets for the axis. Rooms with 500 and 380, then 200 and
    // 900, give 900; with no rooms it stays 0.
    qint64 highest = 0;
    for (const RankBar &b : bars) {
        *minimum << double(b.minimum);
        *total << double(b.total);
        rooms << b.room;
        highest = qMax(highest, qMax(b.minimum, b.total));
    }
    auto *series = new QBarSeries;
    series->setObjectName(QStringLiteral("Series"));
    series->append(minimum);
    series->append(total);
    chart->addSeries(series);
    shared::addCategoryAxis(chart, series, rooms);
    shared::addWholeNumberAxis(chart, series, double(highest));
}

void TfrmQueryConsume::SpeedButtonRefreshClick()
{
    ShowRanking(true);
    // No new statement is passed, so the list stays on the choice made before the refresh.
    ADOQueryRoomList->requery();
}

void TfrmQueryConsume::DBAdvStringGrid2ClickCell()
{
    if (!ADOQueryRoomList->isActive() || ADOQueryRoomList->isEmpty()) return;
    const QString bill = ADOQueryRoomList->field(QStringLiteral("帐单号")).asTrimmed();
    // Only a live bill of a room with guests is brought up to date.
    if (SwitchItem() == 0) DMod->AccountTotal(bill, ADOQueryRoomList->field(QStringLiteral("房台代码")).asTrimmed());
    // This has to run before the loop below, which reads the account dataset that OrderLines works
    // on.
    OrderLines->showBill(bill);
    for (auto it = AccountFields.cbegin(); it != AccountFields.cend(); ++it) {
        // A bill without an account row gives null values here, so plain text labels are emptied
        // and do not keep the previous bill's text.
        const QVariant v = ADOQueryAccount->isEmpty() ? QVariant() : ADOQueryAccount->value(it.key());
        it.value()->setText(isMoneyField(it.key()) ? moneyText(v) : v.toString());
    }
}

} // namespace ktv::analysis
