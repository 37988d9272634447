#pragma once
// The rooms a room-change request may name: the codes of T_房台库, read
// once, again after the rooms changed ("0x011") and, for a code not known,
// at most once a minute, so a flood of requests naming no room costs no
// query per datagram. A request naming no room is written to the log once
// per sender and minute.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace ktv::reception {

class TAlarmRooms {
public:
    // Whether the code is a room of the venue (read on `db` when due); a
    // request from `sender` naming none is logged (once per sender and minute).
    bool accepts(const QSqlDatabase &db, const QString &roomCode, const QString &sender);
    // The rooms changed: the next request reads them again.
    void roomsChanged() { m_stale = true; }

private:
    void read(const QSqlDatabase &db);
    QSet<QString> m_codes;
    bool m_stale = true;
    QDateTime m_readAt;
    QHash<QString, qint64> m_loggedMinute;   // sender -> minute of its last entry
};

} // namespace ktv::reception
