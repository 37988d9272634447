#pragma once
// Statement-level helpers beside the dataset: rows read one by one on the
// connection's prepared statement, lists bound as one value, and the
// prepared-statement cache.
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QSqlQuery;

namespace ktv {

// Runs a SELECT and hands each row to fn, on the connection's prepared
// statement for the text.
void forEachRow(const QSqlDatabase &db, const QString &sql, const QVariantMap &params,
                const std::function<void(const QSqlQuery &)> &fn);

// "<column> is one of values", the whole list bound as the one parameter
// `name` (added to params): an array on PostgreSQL, a JSON array read by
// json_each on SQLite. The statement text is the same for any number of
// values, none included.
QString inList(const QSqlDatabase &db, const QString &column, const QString &name, const QList<qint64> &values,
               QVariantMap &params);
QString inList(const QSqlDatabase &db, const QString &column, const QString &name, const QStringList &values,
               QVariantMap &params);

// The prepared-statement cache of a connection: how many statements it
// keeps (500 unless set), and the texts it holds, most recently used first.
void setStatementCacheCapacity(const QSqlDatabase &db, int statements);
QStringList cachedStatements(const QSqlDatabase &db);

} // namespace ktv
