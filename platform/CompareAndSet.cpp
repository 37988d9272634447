/*
 * Detects whether a record has changed since an editor read it, by reading the same columns again
 * and comparing them one by one.
 */
#include "platform/CompareAndSet.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv {

QString staleRecordText() { return StaleRecordText; }

// A null equals only another null. Other values compare as text, so the number 5 matches the text
// "5".
bool sameStoredValue(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn;
    return a.toString() == b.toString();
}

QStringList changedSinceRead(const QSqlDatabase &db, const QString &table, const QString &keyColumn, const QVariant &key,
                             const QVariantMap &read, bool missingIsNull)
{
    if (read.isEmpty()) return {};
    Dataset row(db);
    // The row lock is added only for PostgreSQL, as SQLite has no FOR UPDATE.
    row.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k%4")
                   .arg(read.keys().join(QStringLiteral(", ")), table, keyColumn,
                        isPostgres(db) ? QStringLiteral(" FOR UPDATE") : QString()));
    row.bind(QStringLiteral("k"), key);
    const bool found = row.open() > 0;
    QStringList changed;
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        // With missingIsNull a missing row compares as nulls, so only columns that were read with
        // a value are reported.
        const QVariant stored = found ? row.value(it.key()) : QVariant();
        if (!found && !missingIsNull) changed << it.key();
        else if (!sameStoredValue(stored, it.value())) changed << it.key();
    }
    return changed;
}

} // namespace ktv
