/*
 * Fills the tree in one pass over a sorted query, run on the data module's shared ADOQuery, so
 * whatever that dataset held before is replaced.
 */
#include "reception/DateTree.h"
#include "reception/DataModule.h"
#include <QMap>
#include <QStyle>
#include <QTreeWidget>

namespace ktv::reception {

void buildDateTree(QTreeWidget *tree, const QString &rootText, const QString &table, bool expand)
{
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {rootText});
    // The months are grouped here from the distinct business dates.
    Dataset *q = DMod->ADOQuery;
    DMod->RunQuery(q, QStringLiteral("SELECT 查询日期 FROM %1 GROUP BY 查询日期 ORDER BY 查询日期").arg(table), true);
    QMap<QString, QTreeWidgetItem *> months;
    QTreeWidgetItem *last = nullptr;
    const QIcon dayIcon = tree->style()->standardIcon(QStyle::SP_FileIcon);   // once: the style builds it anew on every call
    for (q->first(); !q->eof(); q->next()) {
        const QString date = q->field(QStringLiteral("查询日期")).asTrimmed();
        if (date.isEmpty()) continue;
        // The key is the first seven characters: "2024-03-15" goes under "2024-03". The reference
        // writes a new month node straight into the map.
        QTreeWidgetItem *&month = months[date.left(7)];
        if (!month) month = new QTreeWidgetItem(root, {date.left(7)});
        auto *day = new QTreeWidgetItem(month, {date});
        day->setIcon(0, dayIcon);
        // The dates arrive in ascending order, so this ends as the latest month.
        last = month;
    }
    if (!expand) return;
    root->setExpanded(true);
    if (last) last->setExpanded(true);
}

} // namespace ktv::reception
