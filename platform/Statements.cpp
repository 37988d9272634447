#include "platform/Statements.h"
#include "platform/Db.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace ktv {

namespace {
QString listCondition(const QSqlDatabase &db, const QString &column, const QString &name, const QString &pgType,
                      const QStringList &pgItems, const QJsonArray &items, QVariantMap &params)
{
    const QString p = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    if (engineOf(db) == Engine::PostgreSQL) {
        params.insert(p, QLatin1Char('{') + pgItems.join(QLatin1Char(',')) + QLatin1Char('}'));
        return QStringLiteral("%1 = ANY(CAST(:%2 AS %3[]))").arg(column, p, pgType);
    }
    params.insert(p, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)));
    return QStringLiteral("%1 IN (SELECT value FROM json_each(:%2))").arg(column, p);
}
} // namespace

QString inList(const QSqlDatabase &db, const QString &column, const QString &name, const QList<qint64> &values,
               QVariantMap &params)
{
    QStringList pg;
    QJsonArray json;
    for (const qint64 v : values) {
        pg << QString::number(v);
        json.append(v);
    }
    return listCondition(db, column, name, QStringLiteral("BIGINT"), pg, json, params);
}

QString inList(const QSqlDatabase &db, const QString &column, const QString &name, const QStringList &values,
               QVariantMap &params)
{
    QStringList pg;
    QJsonArray json;
    for (const QString &v : values) {
        // An array element in double quotes, its quotes and backslashes escaped.
        QString e = v;
        e.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        pg << QLatin1Char('"') + e + QLatin1Char('"');
        json.append(v);
    }
    return listCondition(db, column, name, QStringLiteral("TEXT"), pg, json, params);
}

} // namespace ktv
