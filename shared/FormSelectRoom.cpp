/*
 * Builds the room query from the caller's fixed filter and the two combo boxes, and shows the
 * resulting rows as a grid of tiles. The constructor loads the rows first and fills the boxes
 * afterwards; from then on an edit in either box runs load() again. The choice itself is held by
 * the dataset's current record: moving through the grid sets it, and BtnOKClick reads the room's
 * code and name from it. Without a data module the dialog still opens, but with no rows and empty
 * boxes.
 */
#include "shared/FormSelectRoom.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "shared/DModCore.h"
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ktv::shared {

// Each condition starts with " AND", so the result can be appended to a query that already has a
// WHERE; an empty filter gives an empty string. The values go into the caller's map under fixed
// names, so those names must not be used for anything else in the same query.
QString roomFilterConditions(const TRoomFilter &filter, QVariantMap *params)
{
    QString sql;
    if (!filter.states.isEmpty()) sql += filter.states.sqlCondition(QStringLiteral("房台状态代码"), QStringLiteral("st"), params);
    // This tests whether the option is set, not its value: an option holding false still adds the
    // condition, with 0 bound, while an unset one adds nothing.
    if (filter.instantPay) {
        sql += QStringLiteral(" AND 启用即付款结算 = :instant");
        params->insert(QStringLiteral("instant"), *filter.instantPay ? 1 : 0);
    }
    if (!filter.excludeRoomCode.isEmpty()) {
        sql += QStringLiteral(" AND 房台代码 <> :exclude");
        params->insert(QStringLiteral("exclude"), filter.excludeRoomCode);
    }
    if (!filter.areaPrefix.isEmpty()) {
        sql += QStringLiteral(" AND 房台区域描述 LIKE :areaprefix ESCAPE '\\'");
        params->insert(QStringLiteral("areaprefix"), likePrefixPattern(filter.areaPrefix));
    }
    if (!filter.typePrefix.isEmpty()) {
        sql += QStringLiteral(" AND 房台类型描述 LIKE :typeprefix ESCAPE '\\'");
        params->insert(QStringLiteral("typeprefix"), likePrefixPattern(filter.typePrefix));
    }
    return sql;
}

TfrmSelectRoom::TfrmSelectRoom(QWidget *owner, const TRoomFilter &filter, TDModCore *dm)
    : KDialog(owner), m_dm(dm ? dm : coreDMod()), m_filter(filter)
{
    setObjectName(QStringLiteral("TfrmSelectRoom"));
    setWindowTitle(QStringLiteral("frmSelectRoom"));
    setFixedSize(722, 522);

    ADOQueryRoomList = new Dataset(this, QStringLiteral("ADOQueryRoomList"));
    if (m_dm) ADOQueryRoomList->setDatabase(m_dm->ADOConnection);
    RoomModel = new TRoomTileModel(ADOQueryRoomList, 10, this, TRoomTileModel::RoomFee);
    DBGridRoomList = new TRoomGrid(70, 70, this);
    DBGridRoomList->setObjectName(QStringLiteral("DBGridRoomList"));
    DBGridRoomList->setModel(RoomModel);
    DBGridRoomList->setItemDelegate(new TRoomTileDelegate(TRoomTileDelegate::Picker, DBGridRoomList));

    Label1 = new QLabel(QStringLiteral("房台类型："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CBox_RoomType = new QComboBox(this);
    CBox_RoomType->setObjectName(QStringLiteral("CBox_RoomType"));
    CBox_RoomType->setEditable(true);
    CBox_RoomType->setInsertPolicy(QComboBox::NoInsert);
    Label2 = new QLabel(QStringLiteral("房台区域："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    CBox_RoomPlace = new QComboBox(this);
    CBox_RoomPlace->setObjectName(QStringLiteral("CBox_RoomPlace"));
    CBox_RoomPlace->setEditable(true);
    CBox_RoomPlace->setInsertPolicy(QComboBox::NoInsert);
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BitBtn1 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    for (QPushButton *b : {BtnOK, BitBtn1}) b->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmSelectRoom::BtnOKClick);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(DBGridRoomList, &TRoomGrid::doubleClickedCell, this, [this](const QModelIndex &) { BtnOKClick(); });
    // Keeps the dataset's record on the tile that has the focus, since BtnOKClick reads that
    // record. Records count from 1, so a result of 0 or less means there is no room to move to.
    connect(DBGridRoomList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        const int record = RoomModel->recordAt(i);
        if (record > 0) ADOQueryRoomList->setRecNo(record);
    });

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(8, 8, 8, 8);
    l->addWidget(DBGridRoomList, 1);
    auto *bar = new QHBoxLayout;
    bar->addWidget(Label1);
    bar->addWidget(CBox_RoomType, 1);
    bar->addWidget(Label2);
    bar->addWidget(CBox_RoomPlace, 1);
    bar->addStretch(1);
    bar->addWidget(BtnOK);
    bar->addWidget(BitBtn1);
    l->addLayout(bar);

    // The change signals are connected after this block, so filling the boxes here cannot start a
    // second query.
    if (m_dm) {
        load();
        FormCreate();
    }
    connect(CBox_RoomType, &QComboBox::editTextChanged, this, &TfrmSelectRoom::CBox_RoomTypeChange);
    connect(CBox_RoomPlace, &QComboBox::editTextChanged, this, &TfrmSelectRoom::CBox_RoomTypeChange);
}

void TfrmSelectRoom::FormCreate()
{
    // FormCreate is a public slot and can run again once the signals are connected; the flag then
    // stops CBox_RoomTypeChange from querying for every text set during the fill.
    m_filling = true;
    fillAreaAndTypeBoxes(m_dm, CBox_RoomPlace, CBox_RoomType);
    m_filling = false;
}

QString TfrmSelectRoom::roomSql(QVariantMap *params) const
{
    QString sql = QStringLiteral("SELECT 房台代码, 房台名称, 房台状态代码, 房台状态颜色, 房台类型描述, 客户姓名, 房台费 "
                                 "FROM V_RoomStateDisplay WHERE 启用状态 = 1");
    addAreaAndTypeConditions(CBox_RoomPlace, CBox_RoomType, &sql, params);
    return sql + roomFilterConditions(m_filter, params) + QStringLiteral(" ORDER BY 房台代码");
}

// Runs the query for the current boxes and returns to the first room, so an earlier choice is lost
// on each reload. The record is set directly as well, without relying on the grid to report a
// changed cell.
void TfrmSelectRoom::load()
{
    QVariantMap params;
    const QString sql = roomSql(&params);
    m_dm->RunQuery(ADOQueryRoomList, sql, params, true);
    RoomModel->reload();
    if (RoomModel->roomCount() > 0) {
        DBGridRoomList->selectCell(0, 0);
        ADOQueryRoomList->setRecNo(1);
    }
}

void TfrmSelectRoom::CBox_RoomTypeChange()
{
    if (m_filling || !m_dm) return;
    load();
}

// Also reached by a double click on a tile. With no current room both results are cleared and the
// dialog still closes with mrOk, so an empty RoomCode is how a caller sees that nothing was
// chosen.
void TfrmSelectRoom::BtnOKClick()
{
    if (!ADOQueryRoomList->isEmpty() && ADOQueryRoomList->recNo() >= 1) {
        RoomName = ADOQueryRoomList->field(QStringLiteral("房台名称")).asTrimmed();
        RoomCode = ADOQueryRoomList->field(QStringLiteral("房台代码")).asTrimmed();
    } else {
        RoomName.clear();
        RoomCode.clear();
    }
    done(mrOk);
}

} // namespace ktv::shared
