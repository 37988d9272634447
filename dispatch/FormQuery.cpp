/*
 * Shows the department's produced lines and their totals, picked by clicking in a tree of rooms or
 * a tree of categories and items. The constructor builds the trees, opens the full list and
 * connects the clicks; a click then runs a new statement into ADOQueryHis, the one dataset behind
 * both grids. Tree labels double as search keys: the click handlers cut the key back out of the
 * node text, so the label format and the cutting must change together. Tree counts go through
 * ADOQuerySum and totals through ADOQuery, which leaves the grids' dataset alone.
 */
#include "dispatch/FormQuery.h"
#include "dispatch/DataModule.h"
#include "platform/DataControls.h"
#include "platform/DatasetModel.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ktv::dispatch {

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// A line of the department that was produced.
const char *const kProduced = "出品状态 = '已出品' AND 确认出品否 = 1 AND 取消单否 = 0";

// The text of a tree node before its first "(".
QString nodeKey(const QTreeWidgetItem *item) { return item->text(0).section(QLatin1Char('('), 0, 0); }
} // namespace

// Gets the six totals in one pass over the table, as conditional sums in a single statement, and
// joins them into one line of text. It runs on dm.ADOQuery and so replaces whatever result that
// query held before.
QString OutputTotalsText(TDMod &dm, TotalsBy by, const QString &value)
{
    // The condition text is made of fixed pieces only; the department and the searched value
    // travel as bound parameters, so quotes in a name cannot break the statement.
    QString where = S("出品部门代码 = :d");
    QVariantMap params{{S("d"), dm.OutMarkDept}};
    switch (by) {
    case TotalsBy::Department: break;
    case TotalsBy::Room: where += S(" AND 房台名称 = :v"); break;
    case TotalsBy::Category: where += S(" AND 菜类代码 = :v"); break;
    case TotalsBy::Item: where += S(" AND 菜品名称 = :v"); break;
    }
    // Without a restriction the statement has no :v, so the value is bound only when one of the
    // other cases added it.
    if (by != TotalsBy::Department) params.insert(S("v"), value);
    const QString produced = S(kProduced);
    // The sums overlap on purpose of their conditions: c to f are subsets of a. Two produced lines
    // with quantities 3 and -1 give a = 2 and c = -1, and a produced gift of 2 counts in both a
    // and d. Only b stands apart, since it needs an unconfirmed, cancelled line. A CASE without
    // ELSE yields NULL, which SUM skips.
    dm.RunQuery(dm.ADOQuery,
                S("SELECT SUM(CASE WHEN %1 THEN 数量 END) AS a, "
                  "SUM(CASE WHEN 确认出品否 = 0 AND 出品状态 = '待出品' AND 取消单否 = 1 THEN 数量 END) AS b, "
                  "SUM(CASE WHEN %1 AND 数量 < 0 THEN 数量 END) AS c, "
                  "SUM(CASE WHEN %1 AND 提赠方式代码 = 1 THEN 数量 END) AS d, "
                  "SUM(CASE WHEN %1 AND 提赠方式代码 = 2 THEN 数量 END) AS e, "
                  "SUM(CASE WHEN %1 AND 提赠方式代码 = 3 THEN 数量 END) AS f "
                  "FROM T_消费明细库 WHERE %2")
                    .arg(produced, where),
                params, true);
    // An aggregate without GROUP BY returns one row even when no line matches, so there is a row
    // to read here. The letters are the column aliases of the statement above.
    auto t = [&](const char *f) { return dm.ADOQuery->field(QString::fromLatin1(f)).asString(); };
    return S("实际已出品：") + t("a") + S("  取消数：") + t("b") + S("  退品数：") + t("c") + S("  赠品数：") + t("d")
           + S("  提成品数：") + t("e") + S("  取酒数：") + t("f");
}

// Takes the data module from the global DMod, which must already exist because the reference is
// bound before the body runs.
TfrmQuery::TfrmQuery(QWidget *owner) : KDialog(owner), m_dm(*DMod)
{
    setObjectName(S("TfrmQuery"));
    setWindowTitle(S("已出品项查询"));
    resize(1000, 600);
    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split, 1);

    PageControl1 = new QTabWidget(split);
    PageControl1->setObjectName(S("PageControl1"));
    auto *rooms = new QWidget(PageControl1);
    auto *r = new QVBoxLayout(rooms);
    auto *toggles = new QHBoxLayout;
    BtnDetail = new QToolButton(rooms);
    BtnDetail->setObjectName(S("BtnDetail"));
    BtnDetail->setText(S("查看明细"));
    BtnClass = new QToolButton(rooms);
    BtnClass->setObjectName(S("BtnClass"));
    BtnClass->setText(S("归类统计"));
    // Auto-exclusive buttons under one parent behave like radio buttons, so one of the two modes
    // stays on. Detail starts checked, which agrees with the summary grid being hidden below.
    for (QToolButton *b : {BtnDetail, BtnClass}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        toggles->addWidget(b);
    }
    BtnDetail->setChecked(true);
    r->addLayout(toggles);
    TreeView = new QTreeWidget(rooms);
    TreeView->setObjectName(S("TreeView"));
    TreeView->setHeaderHidden(true);
    r->addWidget(TreeView, 1);
    PageControl1->addTab(rooms, S("出品房台"));

    auto *cats = new QWidget(PageControl1);
    auto *c = new QVBoxLayout(cats);
    auto *expand = new QHBoxLayout;
    BtnExpand = new QToolButton(cats);
    BtnExpand->setObjectName(S("BtnExpand"));
    BtnExpand->setText(S("扩展"));
    BtnCollapse = new QToolButton(cats);
    BtnCollapse->setObjectName(S("BtnCollapse"));
    BtnCollapse->setText(S("合并"));
    expand->addWidget(BtnExpand);
    expand->addWidget(BtnCollapse);
    c->addLayout(expand);
    TreeViewMenu = new QTreeWidget(cats);
    TreeViewMenu->setObjectName(S("TreeViewMenu"));
    TreeViewMenu->setHeaderHidden(true);
    c->addWidget(TreeViewMenu, 1);
    PageControl1->addTab(cats, S("菜类分类统计"));

    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    DBAdvStringGrid_RoomDetail = new QTableView(right);
    DBAdvStringGrid_RoomDetail->setObjectName(S("DBAdvStringGrid_RoomDetail"));
    DBAdvStringGrid_RoomSumClass = new QTableView(right);
    DBAdvStringGrid_RoomSumClass->setObjectName(S("DBAdvStringGrid_RoomSumClass"));
    DBAdvStringGrid_RoomSumClass->hide();
    for (QTableView *g : {DBAdvStringGrid_RoomDetail, DBAdvStringGrid_RoomSumClass}) {
        g->verticalHeader()->hide();
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        rl->addWidget(g, 1);
    }
    auto *caption = new QLabel(S("统计信息："), right);
    caption->setObjectName(S("LabelCaption"));
    rl->addWidget(caption);
    LabelTotalInfo = new QLabel(right);
    LabelTotalInfo->setObjectName(S("LabelTotalInfo"));
    LabelTotalClassInfo = new QLabel(right);
    LabelTotalClassInfo->setObjectName(S("LabelTotalClassInfo"));
    rl->addWidget(LabelTotalInfo);
    rl->addWidget(LabelTotalClassInfo);
    split->addWidget(PageControl1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    buildRoomTree();
    buildCategoryTree();
    openProduced(QString(), {});
    LabelTotalInfo->setText(OutputTotalsText(m_dm));

    // The field name serves as the column heading too, so a name listed here has to match a column
    // of the statements.
    auto columns = [](std::initializer_list<const char *> fields) {
        QList<DatasetModel::Column> out;
        for (const char *f : fields) out << DatasetModel::Column{S(f), S(f), 0};
        return out;
    };
    m_detail = new DatasetModel(m_dm.ADOQueryHis, this);
    m_detail->setColumns(columns({"落单序号", "落单时间", "出品时间", "房台名称", "菜品名称", "数量", "单位", "提赠方式代码",
                                  "点菜人姓名", "传菜人姓名", "出品人姓名"}));
    // Both models sit on ADOQueryHis. The summary statement in TreeViewClick names its sum 数量 so
    // that this column list fits the detail rows and the summed rows alike.
    m_class = new DatasetModel(m_dm.ADOQueryHis, this);
    m_class->setColumns(columns({"菜品名称", "数量", "单位"}));
    DBAdvStringGrid_RoomDetail->setModel(m_detail);
    keepColumnsInView(DBAdvStringGrid_RoomDetail);
    DBAdvStringGrid_RoomSumClass->setModel(m_class);

    // The signal's item and column arguments are dropped; the handlers ask the tree for its
    // current item instead.
    connect(TreeView, &QTreeWidget::itemClicked, this, &TfrmQuery::TreeViewClick);
    connect(TreeViewMenu, &QTreeWidget::itemClicked, this, &TfrmQuery::TreeViewMenuClick);
    // Both mode buttons share one handler, which reads the state after the click rather than which
    // button sent it.
    connect(BtnDetail, &QToolButton::clicked, this, &TfrmQuery::BtnDetailClick);
    connect(BtnClass, &QToolButton::clicked, this, &TfrmQuery::BtnDetailClick);
    connect(BtnExpand, &QToolButton::clicked, this, [this] { ExpandClick(1); });
    connect(BtnCollapse, &QToolButton::clicked, this, [this] { ExpandClick(2); });
}

// Loads produced lines into the grids' dataset. The condition is either empty or starts with "
// AND", because it is appended directly to the fixed part, and its placeholders must be in params.
// The department is added to a copy of params, so callers need not pass it.
void TfrmQuery::openProduced(const QString &condition, const QVariantMap &params)
{
    QVariantMap p = params;
    p.insert(S("d"), m_dm.OutMarkDept);
    m_dm.RunQuery(m_dm.ADOQueryHis,
                  S("SELECT * FROM T_消费明细库 WHERE 出品部门代码 = :d AND %1%2 ORDER BY 落单序号, ID").arg(S(kProduced), condition),
                  p, true);
}

// Puts the rooms under a single root. TreeViewClick recognises the root by its missing parent and
// takes it as "no room filter", so rooms must stay child nodes.
void TfrmQuery::buildRoomTree()
{
    TreeView->clear();
    auto *root = new QTreeWidgetItem(TreeView, {S("全部房台")});
    m_dm.RunQuery(m_dm.ADOQuerySum,
                  S("SELECT 房台名称, COUNT(*) AS n FROM T_消费明细库 WHERE 出品部门代码 = :d AND %1 GROUP BY 房台名称 "
                    "ORDER BY 房台名称").arg(S(kProduced)),
                  {{S("d"), m_dm.OutMarkDept}}, true);
    // The number counts lines, not quantities: a room A01 with 3 produced lines reads "A01(落单 3
    // 项)", and nodeKey later cuts that back to "A01".
    for (m_dm.ADOQuerySum->first(); !m_dm.ADOQuerySum->eof(); m_dm.ADOQuerySum->next())
        new QTreeWidgetItem(root, {m_dm.ADOQuerySum->field(S("房台名称")).asTrimmed() + S("(落单 ")
                                   + m_dm.ADOQuerySum->field(S("n")).asString() + S(" 项)")});
    root->setExpanded(true);
}

// Works in two passes, categories first and then their items. Both use ADOQuerySum, so the
// category nodes must be kept in byCode before the second statement replaces the first result.
void TfrmQuery::buildCategoryTree()
{
    TreeViewMenu->clear();
    m_dm.RunQuery(m_dm.ADOQuerySum,
                  S("SELECT 菜类代码, 菜类名称, 总数 FROM V_菜类出品统计 WHERE 出品部门代码 = :d ORDER BY 菜类代码"),
                  {{S("d"), m_dm.OutMarkDept}}, true);
    QHash<QString, QTreeWidgetItem *> byCode;
    for (m_dm.ADOQuerySum->first(); !m_dm.ADOQuerySum->eof(); m_dm.ADOQuerySum->next()) {
        const QString code = m_dm.ADOQuerySum->field(S("菜类代码")).asTrimmed();
        byCode.insert(code, new QTreeWidgetItem(TreeViewMenu, {code + S(" | ") + m_dm.ADOQuerySum->field(S("菜类名称")).asTrimmed()
                                                              + S("(合 ") + m_dm.ADOQuerySum->field(S("总数")).asString() + S("件)")}));
    }
    m_dm.RunQuery(m_dm.ADOQuerySum,
                  S("SELECT 菜类代码, 菜品名称, SUM(数量) AS n FROM T_消费明细库 WHERE 出品部门代码 = :d AND %1 "
                    "GROUP BY 菜类代码, 菜品名称 ORDER BY 菜类代码, 菜品名称").arg(S(kProduced)),
                  {{S("d"), m_dm.OutMarkDept}}, true);
    // value() returns a null pointer for a code that has no category node, and such items are left
    // out of the tree.
    for (m_dm.ADOQuerySum->first(); !m_dm.ADOQuerySum->eof(); m_dm.ADOQuerySum->next())
        if (QTreeWidgetItem *parent = byCode.value(m_dm.ADOQuerySum->field(S("菜类代码")).asTrimmed()))
            new QTreeWidgetItem(parent, {m_dm.ADOQuerySum->field(S("菜品名称")).asTrimmed() + S("(")
                                         + m_dm.ADOQuerySum->field(S("n")).asString() + S("件)")});
    TreeViewMenu->expandAll();
}

// Reloads the grids for the clicked room. The mode buttons decide the statement: summed per item
// when BtnClass is on, otherwise the single lines.
void TfrmQuery::TreeViewClick()
{
    const QTreeWidgetItem *node = TreeView->currentItem();
    if (!node) return;
    if (!node->parent()) {
        openProduced(QString(), {});
        return;
    }
    const QString room = nodeKey(node);
    if (BtnClass->isChecked()) {
        // Grouping by unit as well keeps different units apart: 2 bottles and 1 case of the same
        // item stay two rows instead of adding up to 3.
        m_dm.RunQuery(m_dm.ADOQueryHis,
                      S("SELECT 菜品名称, 单位, SUM(数量) AS 数量 FROM T_消费明细库 WHERE 出品部门代码 = :d AND %1 "
                        "AND 房台名称 = :r GROUP BY 菜品名称, 单位 ORDER BY 菜品名称").arg(S(kProduced)),
                      {{S("d"), m_dm.OutMarkDept}, {S("r"), room}}, true);
    } else {
        openProduced(S(" AND 房台名称 = :r"), {{S("r"), room}});
    }
    LabelTotalClassInfo->setText(OutputTotalsText(m_dm, TotalsBy::Room, room));
}

void TfrmQuery::TreeViewMenuClick()
{
    const QTreeWidgetItem *node = TreeViewMenu->currentItem();
    if (!node) return;
    // Nodes with children are handled as categories, the rest as items.
    if (node->childCount() > 0) {
        // A category label starts with its code, as in "01 | Beer(合 5件)", so the first two
        // characters "01" are the key. This rests on two-character codes.
        const QString category = node->text(0).left(2);
        openProduced(S(" AND 菜类代码 = :c"), {{S("c"), category}});
        LabelTotalClassInfo->setText(OutputTotalsText(m_dm, TotalsBy::Category, category));
    } else {
        const QString item = nodeKey(node);
        openProduced(S(" AND 菜品名称 = :n"), {{S("n"), item}});
        LabelTotalClassInfo->setText(OutputTotalsText(m_dm, TotalsBy::Item, item));
    }
}

// Only swaps the visible grid and runs no statement; the mode is read again at the next room
// click.
void TfrmQuery::BtnDetailClick()
{
    DBAdvStringGrid_RoomDetail->setVisible(BtnDetail->isChecked());
    DBAdvStringGrid_RoomSumClass->setVisible(!BtnDetail->isChecked());
}

// Tag 1 opens the categories with all their levels, any other tag closes them. The constructor
// passes 1 and 2.
void TfrmQuery::ExpandClick(int tag)
{
    for (int i = 0; i < TreeViewMenu->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = TreeViewMenu->topLevelItem(i);
        if (item->childCount() == 0) continue;
        if (tag == 1) TreeViewMenu->expandRecursively(TreeViewMenu->indexFromItem(item));
        else item->setExpanded(false);
    }
}

} // namespace ktv::dispatch
