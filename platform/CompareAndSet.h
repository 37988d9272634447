#pragma once
// Compare-and-set for the editors that save through their own statements:
// a save writes a column only where it still holds what the editor read.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ktv {

// What the user reads when another station changed the record meanwhile.
QString staleRecordText();

// Two values of one column as a dataset reads them: both null (or missing),
// or equal as text.
bool sameStoredValue(const QVariant &a, const QVariant &b);

// Inside the save's transaction: reads the row of `table` whose `keyColumn`
// is `key` (locked on PostgreSQL until the transaction ends) and returns the
// columns of `read` whose stored value differs from the one read. A missing
// row differs in every column unless `missingIsNull` and every value read is
// null. Table and column names come from the caller's own lists.
QStringList changedSinceRead(const QSqlDatabase &db, const QString &table, const QString &keyColumn, const QVariant &key,
                             const QVariantMap &read, bool missingIsNull = false);

} // namespace ktv
