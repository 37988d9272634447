#pragma once
// The date tree of the reservation manager and the walk-out register: a
// root, under it the months "yyyy-MM" and under each month its business
// dates, from the distinct 查询日期 of a table.
#include <QString>

class QTreeWidget;

namespace ktv::reception {

// Rebuilds the tree from the business dates of `table` (a table of the
// program's own, never outside text). With `expand` the root and the last
// month are opened.
void buildDateTree(QTreeWidget *tree, const QString &rootText, const QString &table, bool expand);

} // namespace ktv::reception
