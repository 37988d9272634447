/*
 * Edits menu items: the left grid shows the categories, the right side the fields and rows of the
 * shared ADOQueryMenu. The base class supplies the field helpers and buttons, while this class
 * adds the layout, the defaults of a new row and the derived fields. Changes travel through the
 * dataset, whose fieldChanged signal leads to a handler that writes pinyin or prices back into the
 * same row. The copying functions work on a bare Dataset and are not tied to this form.
 */
#include "config/FormMenuSet.h"
#include "config/MasterDataRules.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
// Matched by index with flags[4] in newRecord(); another column here needs a larger array and
// higher loop bounds there.
const char *const kFlags[] = {"启用允许打折", "启用收取服务费", "启用计入最低消费", "启用允许赠送"};
}

// Overwrites the five targets whatever they hold: 包房单价1 = 30 puts 30 into the other two room
// prices and the three hall prices.
void copyRoomPrice(Dataset &ds)
{
    const QVariant v = ds.value(S("包房单价1"));
    for (const char *f : {"包房单价2", "包房单价3", "大厅单价1", "大厅单价2", "大厅单价3"}) ds.setValue(S(f), v);
}

// Leaves the room prices alone: 大厅单价1 = 20 after a room price of 30 changes only 大厅单价2 and 大厅单价3
// to 20.
void copyHallPrice(Dataset &ds)
{
    const QVariant v = ds.value(S("大厅单价1"));
    for (const char *f : {"大厅单价2", "大厅单价3"}) ds.setValue(S(f), v);
}

// Without the isModified() test, a call on an untouched row would write to it. A quick code typed
// by hand is replaced at the next change of the name.
void followNameWithPinyin(Dataset &ds)
{
    if (ds.isModified()) ds.setValue(S("拼音"), TDModCore::GetPinyinInitials(ds.value(S("菜品名称")).toString()));
}

TfrmMenuSet::TfrmMenuSet(QWidget *owner)
    : TfrmMasterData(owner, QStringLiteral("TfrmMenuSet"), S("菜品设置"), DMod->ADOQueryMenu,
                     Buttons{"BitBtn2", "BtnSave", "BitBtn4", "BtnClose", S("添加(&A)"), S("保存(&S)"), S("删除(&D)"),
                             S("关闭")})
{
    okResult = mrCancel;
    Dataset *dept = m_dm->ADOQueryMakeMenuDept;
    EditCode = edit(S("菜品代码"), DBEdit::Text, 4);
    // newRecord() derives the code from the category, so it is shown but not typed.
    EditCode->setReadOnly(true);
    addRow(S("菜品代码："), EditCode, 0, S("4位"));
    DBEditMenuName = edit(S("菜品名称"), DBEdit::Text, 40);
    DBEditMenuName->setObjectName(S("DBEditMenuName"));
    addRow(S("菜品名称："), DBEditMenuName);
    EditPinyin = edit(S("拼音"), DBEdit::Text, 20);
    addRow(QString(), EditPinyin);
    ComboUnit = new DBComboBox(m_ds, S("单位"), {S("瓶"), S("盘"), S("杯"), S("厅")}, true, this);
    ComboUnit->lineEdit()->setMaxLength(8);
    addRow(S("单位："), ComboUnit);
    LookupDept = lookup(S("出品部门代码"), dept, S("部门代码"), S("部门名称"));
    addRow(S("出品部门："), LookupDept);
    ComboFollow = new DBComboBox(m_ds, S("跟随房台出品设置"), {S("1"), S("2"), S("3"), QString()}, false, this);
    addRow(S("随房台出品设置："), ComboFollow);
    addRow(QString(), check(S("启用状态"), S("启用此菜品")));
    addRow(QString(), check(S("启用分单打印"), S("分单打印")));

    DBEdit1 = edit(S("包房单价1"), DBEdit::Money);
    DBEdit1->setObjectName(S("DBEdit1"));
    addRow(S("包房单价1："), DBEdit1, 1);
    addRow(S("包房单价2："), edit(S("包房单价2"), DBEdit::Money), 1);
    addRow(S("包房单价3："), edit(S("包房单价3"), DBEdit::Money), 1);
    DBEdit9 = edit(S("大厅单价1"), DBEdit::Money);
    DBEdit9->setObjectName(S("DBEdit9"));
    addRow(S("大厅单价1："), DBEdit9, 1);
    addRow(S("大厅单价2："), edit(S("大厅单价2"), DBEdit::Money), 1);
    addRow(S("大厅单价3："), edit(S("大厅单价3"), DBEdit::Money), 1);
    addRow(S("会员单价："), edit(S("会员单价"), DBEdit::Money), 1);
    addRow(S("提成金额："), edit(S("提成金额"), DBEdit::Money), 1);
    addRow(S("成本："), edit(S("成本"), DBEdit::Money), 1);
    addRow(QString(), check(S("启用允许打折"), S("允许【打折】")), 2);
    addRow(QString(), check(S("启用允许赠送"), S("允许【赠送】")), 2);
    addRow(QString(), check(S("启用收取服务费"), S("收取【服务费】")), 2);
    addRow(QString(), check(S("启用计入最低消费"), S("计入【最低消费】")), 2);

    // Categories on the left; the items of the chosen one on the right.
    GridMenuType = new DBGrid(m_dm->ADOQueryMenuType, {{S("菜类代码"), S("菜类代码"), 60}, {S("菜类名称"), S("菜类名称"), 110}}, this);
    GridMenuType->setObjectName(S("DBGridMenuType"));
    GridMenuType->setFixedWidth(200);
    auto *split = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(S("菜类列表"), this));
    left->addWidget(GridMenuType, 1);
    split->addLayout(left);
    auto *right = new QVBoxLayout;
    // The field layout already sits in body() and has to leave it before it can be nested in the
    // right column.
    body()->removeItem(fields());
    right->addLayout(fields());
    right->addWidget(grid({}), 1);
    split->addLayout(right, 1);
    body()->addLayout(split, 1);

    // Three source fields have a branch. copyRoomPrice() also writes 大厅单价1; if that raises the
    // signal again, the hall copy repeats the same value and the chain ends, as its targets have
    // no branch.
    connect(m_ds, &Dataset::fieldChanged, this, [this](const QString &f) {
        if (f == S("菜品名称")) DBEditMenuNameChange();
        else if (f == S("包房单价1")) DBEdit1Change();
        else if (f == S("大厅单价1")) DBEdit9Change();
    });
    resize(800, 600);
    setWindowState(Qt::WindowMaximized);
    FormCreate();
}

void TfrmMenuSet::FormCreate()
{
    guarded([&] {
        ensureOpen(m_ds);
        ensureOpen(m_dm->ADOQueryMenuType);
        // An empty category list gives first() no row to move to, so the handler that belongs to a
        // scroll is called by hand.
        if (m_dm->ADOQueryMenuType->isEmpty()) m_dm->ADOQueryMenuTypeAfterScroll(*m_dm->ADOQueryMenuType);
        m_dm->ADOQueryMenuType->first();
        ensureOpen(m_dm->ADOQueryMakeMenuDept);
    });
}

void TfrmMenuSet::DBEditMenuNameChange() { followNameWithPinyin(*m_ds); }

void TfrmMenuSet::DBEdit1Change()
{
    // The Insert test protects saved items: correcting 包房单价1 there would otherwise overwrite five
    // separately set prices.
    if (m_ds->state() == Dataset::Insert) copyRoomPrice(*m_ds);
}

void TfrmMenuSet::DBEdit9Change()
{
    if (m_ds->state() == Dataset::Insert) copyHallPrice(*m_ds);
}

// Collects code and flags from the last row before append() makes a blank row current. The last
// row's code is passed on as the highest, which relies on the dataset being ordered by code. A
// category without items passes an empty one and starts with all flags off.
void TfrmMenuSet::newRecord()
{
    Dataset *types = m_dm->ADOQueryMenuType;
    if (!types->isActive() || types->isEmpty()) {
        dlg::showMessage(this, S("请先选择菜类，再添加菜品。"), MasterTitle, MsgIcon::Warning);
        return;
    }
    const QString category = types->field(S("菜类代码")).asTrimmed();
    QString highest;
    bool flags[4] = {false, false, false, false};
    if (!m_ds->isEmpty()) {
        m_ds->last();
        highest = m_ds->field(S("菜品代码")).asTrimmed();
        for (int i = 0; i < 4; ++i) flags[i] = m_ds->field(S(kFlags[i])).asBool();
    }
    const std::optional<QString> code = takeCode(nextItemCode(category, highest), ItemLimitText, ItemLimitTitle, MsgIcon::Error);
    // Without a code the method ends before append(), so no blank row is left behind.
    if (!code) return;
    m_ds->append();
    m_ds->setValue(S("菜类代码"), category);
    m_ds->setValue(S("菜品代码"), *code);
    for (int i = 0; i < 4; ++i) m_ds->setValue(S(kFlags[i]), flags[i] ? 1 : 0);
    focusLater(DBEditMenuName);
}

} // namespace ktv::config
