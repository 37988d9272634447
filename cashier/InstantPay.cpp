/*
 * Turns the lines of V_即付款消费明细 into what a window shows and prints: a room tree, a list with tick
 * boxes, and receipt text. loadRoomTree puts the room code into the node text and nodeRoomCode
 * cuts it out again, so the two must agree on the format. loadInstantLines returns lines in a
 * chosen order and showInstantLines adds them to the list in that same order, so row i stands for
 * lines[i] until either is reloaded or sorted. The ticks are kept in the list rows and not in
 * InstantLine. Nothing here writes to the database.
 */
#include "cashier/InstantPay.h"
#include "cashier/DataModule.h"
#include "platform/Db.h"
#include "platform/Gb2312.h"
#include "shared/StationMessages.h"
#include <QHeaderView>
#include <QMenu>
#include "platform/Statements.h"
#include <QSqlQuery>
#include <QTreeWidget>

namespace ktv::cashier {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

constexpr int kLineData = Qt::UserRole + 1;

// The widths 16, 4, 4 and 6 with a blank after each come to 34 bytes when every text fits, so a
// kind of two Chinese characters (4 bytes) ends at byte 38, inside the rule of 40 dashes.
QString receiptRow(const QString &name, const QString &count, const QString &unit, const QString &amount, const QString &kind)
{
    return gbPad(name, 16) + QLatin1Char(' ') + gbPad(count, 4, true) + QLatin1Char(' ') + gbPad(unit, 4, true)
        + QLatin1Char(' ') + gbPad(amount, 6, true) + QLatin1Char(' ') + kind;
}
} // namespace

QString lineKindText(int kind)
{
    switch (kind) {
    case 0: return S(" ");
    case 1: return S("赠送");
    case 2: return S("提成");
    case 3: return S("取酒");
    default: return QString();
    }
}

procs::StationBinding stationBinding(const TDMod *dm)
{
    // The address and the name are filled in even when the option is off, so only the on field
    // tells whether the binding applies. dm must not be null.
    return {.on = dm->SysOpt.SysOpt_InstantRoomSpecifyBa, .macAddr = dm->LocalMacAddr,
            .computerName = shared::stationComputerName()};
}

int loadRoomTree(const QSqlDatabase &db, QTreeWidget *tree, const QString &where, const QVariantMap &params)
{
    tree->clear();
    int n = 0;
    // The condition is joined into the statement as text, so it must not be empty, or WHERE would
    // be followed directly by GROUP BY. Values belong in params under their placeholder names.
    forEachRow(db,
               S("SELECT 房台代码, 房台名称, SUM(金额) FROM V_即付款消费明细 WHERE ") + where
                   + S(" GROUP BY 房台代码, 房台名称 ORDER BY 房台代码"),
               params, [&](const QSqlQuery &q) {
                   // Giving the tree as parent appends the node at the top level and makes the
                   // tree its owner; the next clear() deletes it.
                   auto *node = new QTreeWidgetItem(tree);
                   node->setText(0, S("(") + q.value(0).toString().trimmed() + S(")") + q.value(1).toString().trimmed()
                                        + S(" <") + Money::fromVariant(q.value(2)).toDisplay() + S(">"));
                   ++n;
               });
    return n;
}

// Skips the opening bracket and takes six characters: "(000101)A1 <...>" gives "000101". This
// holds for codes that are exactly six characters long after trimming.
QString nodeRoomCode(const QString &nodeText) { return nodeText.mid(1, 6); }

QList<InstantLine> loadInstantLines(const QSqlDatabase &db, const QString &where, const QVariantMap &params,
                                    const QString &orderBy)
{
    QList<InstantLine> out;
    // The columns are read below by position, 0 to 14, so a change to this list must be matched in
    // the lambda. The condition and the order are both joined in as text and neither may be empty.
    const QString sql = S("SELECT ID, 落单序号, 菜品名称, 单位, 落单时间, 出品状态, 点菜人姓名, 传菜人姓名, 房台名称, 帐单号, 数量, 金额, "
                          "提赠方式代码, 启用允许打折, 启用计入最低消费 FROM V_即付款消费明细 WHERE ")
        + where + S(" ORDER BY ") + orderBy;
    forEachRow(db, sql, params, [&](const QSqlQuery &q) {
        InstantLine l;
        l.id = q.value(0).toLongLong();
        l.orderNo = q.value(1).toLongLong();
        l.name = q.value(2).toString().trimmed();
        l.unit = q.value(3).toString().trimmed();
        l.time = q.value(4).toString().trimmed();
        l.state = q.value(5).toString().trimmed();
        l.orderer = q.value(6).toString().trimmed();
        l.runner = q.value(7).toString().trimmed();
        l.roomName = q.value(8).toString().trimmed();
        l.bill = q.value(9).toString().trimmed();
        l.quantity = q.value(10).toLongLong();
        l.amount = Money::fromVariant(q.value(11));
        // A NULL kind reads as 0, an ordinary line, and a NULL in either of the two flags below
        // reads as false.
        l.kind = q.value(12).toInt();
        l.discount = q.value(13).toInt() != 0;
        l.countsMin = q.value(14).toInt() != 0;
        out << l;
    });
    return out;
}

QTreeWidget *instantLineList(QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(S("ListView"));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels({S("菜品名称"), S("数量"), S("单位"), S("金额"), S("落单时间"), S("出品状态"), S("提赠"), S("点菜人"), S("传菜人")});
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Without this policy the list does not emit customContextMenuRequested, and the menu from
    // tickMenu would never open.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

void showInstantLines(QTreeWidget *list, const QList<InstantLine> &lines)
{
    list->clear();
    for (const InstantLine &l : lines) {
        auto *row = new QTreeWidgetItem(list, {l.name, QString::number(l.quantity), l.unit, l.amount.toString(), l.time, l.state,
                                               lineKindText(l.kind), l.orderer, l.runner});
        row->setData(0, kLineData, l.id);
        row->setCheckState(0, Qt::Checked);
        // The box stays visible but a click no longer toggles it; the tick changes only through
        // code such as setTicked.
        row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
    }
}

// The menu changes no tick itself: it calls tickAll with true or false and leaves the work to the
// caller, who can then update a total as well. tickAll must hold a function, as calling an empty
// one throws. The menu is a child of the list and is deleted with it.
QMenu *tickMenu(QTreeWidget *list, const std::function<void(bool)> &tickAll)
{
    auto *menu = new QMenu(list);
    menu->setObjectName(S("PopupMenu1"));
    QAction *all = menu->addAction(S("全部勾选(&A)"));
    all->setObjectName(S("C1"));
    QAction *none = menu->addAction(S("取消全选(&C)"));
    none->setObjectName(S("C2"));
    QObject::connect(all, &QAction::triggered, list, [tickAll] { tickAll(true); });
    QObject::connect(none, &QAction::triggered, list, [tickAll] { tickAll(false); });
    // For a scrolling view the point is given in viewport coordinates, so it is mapped from the
    // viewport; mapping from the list would shift the menu by the header's height.
    QObject::connect(list, &QWidget::customContextMenuRequested, menu,
                     [menu, list](const QPoint &p) { menu->popup(list->viewport()->mapToGlobal(p)); });
    return menu;
}

bool isTicked(const QTreeWidget *list, int row)
{
    // topLevelItem returns null for a row outside the list, which counts as not ticked; setTicked
    // ignores such a row.
    const QTreeWidgetItem *i = list->topLevelItem(row);
    return i && i->checkState(0) == Qt::Checked;
}

void setTicked(QTreeWidget *list, int row, bool on)
{
    if (QTreeWidgetItem *i = list->topLevelItem(row)) i->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

QString instantReceiptText(const QString &title, const QStringList &heading, const QList<InstantLine> &rows, Money total,
                           const QString &collector, const QDateTime &when)
{
    const QString dashes(40, QLatin1Char('-'));
    QStringList out;
    out << S("        ") + title;
    out << heading;
    out << receiptRow(S("菜品名称"), S("数量"), S("单位"), S("金额"), S("提赠"));
    out << dashes;
    for (const InstantLine &l : rows)
        out << receiptRow(l.name, QString::number(l.quantity), l.unit, l.amount.toDisplay(), lineKindText(l.kind));
    out << dashes;
    // The total is printed as passed in and not added up from the rows, so the caller must pass
    // the sum that belongs to these rows.
    out << S("合  计：") + total.toDisplay();
    out << S("收款人：") + collector;
    out << when.toString(S("yy-MM-dd HH:mm"));
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ktv::cashier
