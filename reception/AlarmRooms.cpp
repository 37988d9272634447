#include "reception/AlarmRooms.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Log.h"

namespace ktv::reception {

void TAlarmRooms::read(const QSqlDatabase &db)
{
    QSet<QString> codes;
    try {
        Dataset q(db);
        q.setSql(QStringLiteral("SELECT 房台代码 FROM T_房台库"));
        q.open();
        for (q.first(); !q.eof(); q.next()) codes.insert(q.field(QStringLiteral("房台代码")).asTrimmed());
    } catch (const DbError &e) {
        // The rooms read before stay; tried again at the next chance.
        writeLog(QStringLiteral("room codes not read: ") + e.detail());
        m_readAt = Clock::now();
        return;
    }
    m_codes = codes;
    m_stale = false;
    m_readAt = Clock::now();
}

bool TAlarmRooms::accepts(const QSqlDatabase &db, const QString &roomCode, const QString &sender)
{
    if (m_stale) read(db);
    if (m_codes.contains(roomCode)) return true;
    if (!m_readAt.isValid() || m_readAt.secsTo(Clock::now()) >= 60 || m_readAt > Clock::now()) {
        read(db);
        if (m_codes.contains(roomCode)) return true;
    }
    const qint64 minute = Clock::now().toSecsSinceEpoch() / 60;
    if (m_loggedMinute.value(sender, -1) != minute) {
        // Senders are registered stations: the table stays small, and
        // entries of past minutes go when it grows.
        if (m_loggedMinute.size() > 256) m_loggedMinute.removeIf([minute](auto it) { return it.value() != minute; });
        m_loggedMinute.insert(sender, minute);
        writeLog(QStringLiteral("room-change request from %1 names no room: %2").arg(sender, roomCode.left(64)));
    }
    return false;
}

} // namespace ktv::reception
