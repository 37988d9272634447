#include "tests/support/TestVenue.h"
#include "platform/Dataset.h"

namespace ktv::test {

void setRoomState(const QSqlDatabase &db, const QString &room, int state)
{
    execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = :s WHERE 房台代码 = :c"),
            {{QStringLiteral("s"), state}, {QStringLiteral("c"), room}});
}

int roomState(const QSqlDatabase &db, const QString &room)
{
    return scalar(db, QStringLiteral("SELECT 房台状态代码 FROM T_房台库 WHERE 房台代码 = :c"), {{QStringLiteral("c"), room}}).toInt();
}

QString billOf(const QSqlDatabase &db, const QString &room)
{
    return scalar(db, QStringLiteral("SELECT 帐单号 FROM T_房台库 WHERE 房台代码 = :c"), {{QStringLiteral("c"), room}})
        .toString()
        .trimmed();
}

} // namespace ktv::test
