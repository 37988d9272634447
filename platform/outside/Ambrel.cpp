// The connection agent: opens a program's database connection.
//
// The program names its connection; the agent registers it with the right
// driver and opens it. Embedded SQLite is the default (one database file
// for the whole installation); PostgreSQL when the settings name it.
// Where the database is: ConnectionSettings. Credentials are never written
// to any log.
#include "platform/ConnectionSettings.h"
#include "platform/Db.h"
#include "platform/Log.h"
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Why the connection was not opened goes to the program's log, never a
// password (the driver's words name the host, port, database and user).
bool refuse(const QString &name, const QString &why)
{
    ktv::writeLog(QStringLiteral("connection %1 not opened: %2").arg(name, why));
    return false;
}

bool open(const QString &name)
{
    using namespace ktv;
    const ConnectionSettings settings = ConnectionSettings::read();
    if (!settings.refusal.isEmpty()) return refuse(name, settings.refusal);
    if (settings.postgres && !settings.hostIsValid())
        return refuse(name, QStringLiteral("the server name is not a host name: ") + settings.host);
    // A missing file is a failed connection, never a new empty database.
    if (!settings.postgres && !QFileInfo(settings.file).isFile())
        return refuse(name, QStringLiteral("no database file ") + settings.file);
    QSqlDatabase db = settings.addConnection(name);
    if (!db.open()) {
        const QString where = settings.postgres ? QStringLiteral("%1:%2/%3").arg(settings.host).arg(settings.port).arg(settings.database)
                                                : settings.file;
        return refuse(name, where + QStringLiteral(": ") + db.lastError().text());
    }
    try {
        prepareConnection(db);
        // The venue database has its parameter row; anything else is not ours.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM T_经营参数"))) {
            const QString why = q.lastError().text();
            db.close();
            return refuse(name, QStringLiteral("not a venue database: ") + why);
        }
    } catch (const DbError &e) {
        db.close();
        return refuse(name, e.detail());
    } catch (...) {
        db.close();
        return refuse(name, QStringLiteral("the connection could not be prepared"));
    }
    return true;
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool ConnectionToSQLServer(const char *connectionName, int /*flag*/)
{
    if (!connectionName) return false;
    try {
        return open(QString::fromUtf8(connectionName));
    } catch (...) {
        return false;
    }
}
