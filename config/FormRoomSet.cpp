/*
 * Edits the rooms: a searchable list on the left moves the shared dataset's cursor, and the bound
 * controls on the right edit the row it stands on. newRecord gathers a full set of start values
 * before it appends. deleteCurrent replaces the base class's deletion with deleteRoom, which may
 * refuse with a reason. The search and the plan button do their work inside guarded().
 */
#include "config/FormRoomSet.h"
#include "config/MasterDataRules.h"
#include "database/RoomStates.h"
#include <QGroupBox>
#include <QHBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

QStringList cashierStationNames()
{
    return {S("sy001"), S("sy002"), S("sy003"), S("sy004"), S("sy005"), S("sy006"), S("sy007"), S("sy008"), S("sy010")};
}

TfrmRoomSet::TfrmRoomSet(QWidget *owner)
    : TfrmMasterData(owner, QStringLiteral("TfrmRoomSet"), S("房台设置"), DMod->ADOQueryRoom,
                     Buttons{"BitBtn3", "BtnSave", "BitBtn2", "BtnOK", S("添加新房台(&A)"), S("保存设置(&S)"), S("删除"),
                             S("确定")})
{
    Dataset *place = m_dm->ADOQueryRoomPlace, *type = m_dm->ADOTableRoomType, *dept = m_dm->ADOQueryMakeMenuDept,
            *plan = m_dm->ADOTableAutoOrderPlan;
    // No lookup control on this form shows the room states, so their dataset is added to lookups
    // directly.
    lookups << m_dm->ADOQueryRoomState;
    EditRoomCode = edit(S("房台代码"), DBEdit::Text, 6);
    EditRoomCode->setReadOnly(true);
    addRow(S("房台代码："), EditRoomCode, 0, S("6位"));
    EditRoomName2 = edit(S("房台名称"), DBEdit::Text, 20);
    // The search box carries the object name "EditRoomName", so the bound name field needs a
    // different one.
    EditRoomName2->setObjectName(S("DBEditRoomName"));
    addRow(S("房台名称："), EditRoomName2);
    LookupPlace = lookup(S("房台区域代码"), place, S("房台区域代码"), S("房台区域描述"));
    addRow(S("房台区域："), LookupPlace);
    addRow(S("容纳人数："), edit(S("容纳人数"), DBEdit::Integer));
    LookupType = lookup(S("房台类型代码"), type, S("房台类型代码"), S("房台类型描述"));
    addRow(S("房台类型："), LookupType);
    LookupDept1 = lookup(S("出品部门代码1"), dept, S("部门代码"), S("部门名称"));
    LookupDept2 = lookup(S("出品部门代码2"), dept, S("部门代码"), S("部门名称"));
    LookupDept3 = lookup(S("出品部门代码3"), dept, S("部门代码"), S("部门名称"));
    addRow(S("出品部门1："), LookupDept1);
    addRow(S("出品部门2："), LookupDept2);
    addRow(S("出品部门3："), LookupDept3);
    ComboPriceSet = new DBComboBox(m_ds, S("房台执行菜品单价"), {S("1"), S("2"), S("3")}, false, this);
    ComboPriceSet->setNumeric(true);
    addRow(S("房台菜品执行单价："), ComboPriceSet);

    addRow(S("房台费："), edit(S("房台费"), DBEdit::Money), 1);
    addRow(S("节目费单价："), edit(S("节目费单价"), DBEdit::Money), 1);
    addRow(S("(固)节目费："), edit(S("节目费"), DBEdit::Money), 1);
    addRow(S("小时费单价："), edit(S("小时费单价"), DBEdit::Money), 1);
    addRow(S("最低消费单价："), edit(S("最低消费单价"), DBEdit::Money), 1);
    addRow(S("(固)最低消费："), edit(S("最低消费"), DBEdit::Money), 1);
    LookupPlan = lookup(S("自动落单方案代码"), plan, S("自动落单方案代码"), S("自动落单方案名称"));
    auto *planRow = new QWidget(this);
    auto *pr = new QHBoxLayout(planRow);
    pr->setContentsMargins(0, 0, 0, 0);
    pr->addWidget(LookupPlan, 1);
    BtnDelPlan = new QPushButton(S("清"), planRow);
    BtnDelPlan->setObjectName(S("BtnDelPlan"));
    BtnDelPlan->setFixedWidth(28);
    BtnDelPlan->setAutoDefault(false);
    pr->addWidget(BtnDelPlan);
    addRow(S("自动落单方案："), planRow, 1);
    // The items offered for 结算收银MacAddr are computer names such as "sy001", not hardware
    // addresses.
    ComboCashier = new DBComboBox(m_ds, S("结算收银MacAddr"), cashierStationNames(), false, this);
    addRow(S("收银台编号："), ComboCashier, 1);
    auto *charging = new QGroupBox(S("营业计费方式"), this);
    auto *cl = new QHBoxLayout(charging);
    cl->addWidget(check(S("启用即付款结算"), S("启用即付款结算")));
    cl->addWidget(check(S("启用最低消费"), S("启用最低消费")));
    addRow(QString(), charging, 1);
    addRow(QString(), check(S("启用状态"), S("启用当前房台(&E)")), 1);

    // The room list on the left, with its search box.
    auto *split = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(S("搜索房台："), this));
    EditRoomName = new QLineEdit(this);
    EditRoomName->setObjectName(S("EditRoomName"));
    search->addWidget(EditRoomName);
    left->addLayout(search);
    left->addWidget(grid({{S("房台代码"), S("房台代码"), 80}, {S("房台名称"), S("房台名称"), 110}}), 1);
    Grid->setMinimumWidth(220);
    split->addLayout(left);
    // Move the field area beside the list.
    body()->removeItem(fields());
    // fields() has to leave body() first, because Qt does not add a layout that still has a parent
    // to another one.
    split->addLayout(fields(), 1);
    body()->addLayout(split, 1);

    BitBtn6 = new QPushButton(S("取消设置(&C)"), this);
    BitBtn6->setObjectName(S("BitBtn6"));
    BitBtn6->setAutoDefault(false);
    // The index of BtnSave plus 1 puts the cancel button directly after it.
    buttonRow()->insertWidget(buttonRow()->indexOf(BtnSave) + 1, BitBtn6);
    connect(BitBtn6, &QPushButton::clicked, this, &TfrmRoomSet::BitBtn6Click);
    connect(BtnDelPlan, &QPushButton::clicked, this, &TfrmRoomSet::BtnDelPlanClick);
    connect(EditRoomName, &QLineEdit::textChanged, this, &TfrmRoomSet::EditRoomNameChange);
    resize(860, 560);
    FormCreate();
}

// Reads everything it needs before append(), since field() would read the new row afterwards. If
// the last room is "000041" with area "02", the new one gets the code that follows and area "02"
// again. Name, second and third department, order plan, cashier station and the room and hourly
// fees are not carried over.
void TfrmRoomSet::newRecord()
{
    // Defaults, or the settings of the last room (the highest code).
    QString code = S("000001"), area = S("01"), dept1, type = S("01");
    QVariant seats = 1, priceSet = 1, minPrice = Money().toVariant(), minimum = Money::fromYuan(980).toVariant();
    bool useMin = false, hourly = false, instant = false;
    if (!m_ds->isEmpty()) {
        // The last row holds the highest code only while ADOQueryRoom is sorted by 房台代码; a change
        // to that order would break the numbering.
        m_ds->last();
        const auto f = [&](const char *n) { return m_ds->field(S(n)); };
        const std::optional<QString> next = takeCode(nextSixDigitCode(f("房台代码").asTrimmed()), RoomLimitText);
        // Nothing has been appended at this point, but the cursor already stands on the last room.
        if (!next) return;
        code = *next;
        area = f("房台区域代码").asTrimmed();
        dept1 = f("出品部门代码1").asTrimmed();
        type = f("房台类型代码").asTrimmed();
        seats = f("容纳人数").value();
        priceSet = f("房台执行菜品单价").value();
        minPrice = f("最低消费单价").asMoney().toVariant();
        minimum = f("最低消费").asMoney().toVariant();
        useMin = f("启用最低消费").asBool();
        hourly = f("启用小时计费").asBool();
        instant = f("启用即付款结算").asBool();
    }
    m_ds->append();
    // Values and names pair by position, and the loop runs to values.size(), so a new setting must
    // go into both lists at the same place. State and 当日开台次数 start as Free and 0 whatever the last
    // room holds.
    const QVariantList values = {ktv::code(RoomState::Free), 0, code, area, dept1, useMin ? 1 : 0, hourly ? 1 : 0, instant ? 1 : 0, type, seats,
                                 priceSet, minPrice, minimum, Money().toVariant()};
    const char *const names[] = {"房台状态代码", "当日开台次数", "房台代码", "房台区域代码", "出品部门代码1", "启用最低消费",
                                 "启用小时计费", "启用即付款结算", "房台类型代码", "容纳人数", "房台执行菜品单价",
                                 "最低消费单价", "最低消费", "消费限制金额"};
    for (int i = 0; i < values.size(); ++i) m_ds->setValue(S(names[i]), values[i]);
    focusLater(EditRoomName2);
}

// The description is taken while the row still exists, because the log entry is written after the
// deletion. deleteRoom works on the database and not through m_ds, so the list has to be queried
// again to lose the row. A refusal shows its reason and leaves both log and list alone.
void TfrmRoomSet::deleteCurrent()
{
    const QString code = m_ds->field(S("房台代码")).asTrimmed();
    const QString desc = m_dm->RecordDescription(m_ds);
    const Outcome o = deleteRoom(m_ds->database(), code);
    if (!o.done()) {
        dlg::showMessage(this, o.reason, MasterTitle, MsgIcon::Warning);
        return;
    }
    m_dm->WriteOperateLog(S("删除"), desc);
    m_ds->requery();
}

void TfrmRoomSet::BitBtn6Click() { m_ds->cancel(); }

// Runs on each change of the search text and goes to the first room, in list order, whose name
// begins with it. Empty text matches the first row, so clearing the box returns to the top;
// without a match the cursor stays.
void TfrmRoomSet::EditRoomNameChange(const QString &text)
{
    guarded([&] {
        for (int r = 0; r < m_ds->recordCount(); ++r)
            if (m_ds->valueAt(r, S("房台名称")).toString().startsWith(text, Qt::CaseSensitive)) {
                // valueAt() counts rows from 0 and setRecNo() from 1, so a match at r = 0 becomes
                // record 1.
                m_ds->setRecNo(r + 1);
                return;
            }
    });
}

void TfrmRoomSet::BtnDelPlanClick()
{
    guarded([&] {
        // An empty table has no row to clear, except while its first room is being inserted.
        if (!m_ds->isActive() || (m_ds->isEmpty() && m_ds->state() != Dataset::Insert)) return;
        // This changes the row being edited and does not post it, so the room still has to be
        // saved.
        m_ds->setValue(S("自动落单方案代码"), QString());
    });
}

} // namespace ktv::config
