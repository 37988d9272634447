// The connection agent: opens a program's database connection.
//
// The program names its connection; the agent registers it with the right
// driver and opens it. Embedded SQLite is the default (one database file
// for the whole installation); PostgreSQL when the settings name it.
// Where the database is: ConnectionSettings. Credentials are never written
// to any log.
#include "platform/ConnectionSettings.h"
#include "platform/Db.h"
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

bool open(const QString &name)
{
    using namespace ktv;
    const ConnectionSettings settings = ConnectionSettings::read();
    if (settings.postgres && !settings.hostIsValid()) return false;
    // A missing file is a failed connection, never a new empty database.
    if (!settings.postgres && !QFileInfo(settings.file).isFile()) return false;
    QSqlDatabase db = settings.addConnection(name);
    if (!db.open()) return false;
    try {
        prepareConnection(db);
        // The venue database has its parameter row; anything else is not ours.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM T_经营参数"))) {
            db.close();
            return false;
        }
    } catch (...) {
        db.close();
        return false;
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
