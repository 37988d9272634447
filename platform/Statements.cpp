/*
 * Turns "column is one of these values" into an SQL condition with a single bound parameter. Each
 * inList overload writes its list as one text, a PostgreSQL array literal or a JSON array, puts it
 * into params and returns the condition that reads it. The condition and params belong together:
 * the caller binds the map with the statement that holds the returned text.
 */
#include "platform/Statements.h"
#include "platform/Db.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace ktv {

namespace {
// ":ids" and "ids" both give "ids", so the key in params matches the name after the colon in the
// condition.
QString paramName(const QString &name) { return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name; }

// For example, "id", "ids" and "BIGINT" give "id = ANY(CAST(:ids AS BIGINT[]))". The column is
// inserted as it stands, without quoting.
QString arrayCondition(const QString &column, const QString &p, const char *pgType)
{
    return QStringLiteral("%1 = ANY(CAST(:%2 AS %3[]))").arg(column, p, QLatin1String(pgType));
}

QString jsonCondition(const QString &column, const QString &p)
{
    return QStringLiteral("%1 IN (SELECT value FROM json_each(:%2))").arg(column, p);
}
} // namespace

QString inList(const QSqlDatabase &db, const QString &column, const QString &name, const QList<qint64> &values,
               QVariantMap &params)
{
    // Numbers are written the same way in an array and in JSON: only the brackets differ.
    const bool pg = engineOf(db) == Engine::PostgreSQL;
    // The values 3 and 15 become "{3,15}" or "[3,15]"; no values give "{}" or "[]", which match no
    // row.
    QString text;
    text.reserve(2 + values.size() * 8);
    text += pg ? QLatin1Char('{') : QLatin1Char('[');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i) text += QLatin1Char(',');
        text += QString::number(values[i]);
    }
    text += pg ? QLatin1Char('}') : QLatin1Char(']');
    const QString p = paramName(name);
    params.insert(p, text);
    return pg ? arrayCondition(column, p, "BIGINT") : jsonCondition(column, p);
}

QString inList(const QSqlDatabase &db, const QString &column, const QString &name, const QStringList &values,
               QVariantMap &params)
{
    const QString p = paramName(name);
    if (engineOf(db) == Engine::PostgreSQL) {
        QStringList items;
        for (const QString &v : values) {
            // An array element in double quotes, its quotes and backslashes escaped.
            QString e = v;
            // Backslashes are doubled first; in the other order, the backslash added before a
            // quote would itself be doubled.
            e.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            items << QLatin1Char('"') + e + QLatin1Char('"');
        }
        params.insert(p, QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}'));
        return arrayCondition(column, p, "TEXT");
    }
    params.insert(p, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact)));
    return jsonCondition(column, p);
}

} // namespace ktv
