// The connection agent: opens a program's database connection.
//
// The program names its connection; the agent registers it with the right
// driver and opens it. Embedded SQLite is the default (one database file
// for the whole installation); PostgreSQL when the settings name it.
// Settings, later ones winning: etc/Ambrel.ini [Connection], then the
// environment (KTV_DB_ENGINE, KTV_DB_FILE, KTV_DB_HOST, KTV_DB_PORT,
// KTV_DB_NAME, KTV_DB_USER, KTV_DB_PASSWORD). The PostgreSQL host defaults
// to SQLServerName of etc/DBConnSrv.ini, used only as a host name.
// Credentials are never written to any log.
#include "Db.h"
#include "IniFile.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// This library is unloaded right after the call, so nothing that outlives
// it may point into its read-only data: every text handed to the
// connection is copied onto the heap first.
QString owned(const char *utf8) { return QString::fromUtf8(utf8); }

QString setting(const ktv::IniFile &ini, const char *key, const char *env, const char *def = "")
{
    const QByteArray e = qgetenv(env);
    if (!e.isEmpty()) return QString::fromUtf8(e);
    return ini.readString(QStringLiteral("Connection"), QString::fromLatin1(key), owned(def));
}

bool validHost(const QString &h)
{
    const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._:\\-\\[\\]]{1,253}$"));
    return re.match(h).hasMatch();
}

bool open(const QString &name)
{
    using namespace ktv;
    const IniFile ini(etcPath(QStringLiteral("Ambrel.ini")));
    const QString engine = setting(ini, "Engine", "KTV_DB_ENGINE", "sqlite").toLower();
    if (QSqlDatabase::contains(name)) QSqlDatabase::removeDatabase(name);

    if (engine == QLatin1String("postgres") || engine == QLatin1String("postgresql")) {
        const IniFile srv(etcPath(QStringLiteral("DBConnSrv.ini")));
        QString host = setting(ini, "Host", "KTV_DB_HOST");
        if (host.isEmpty())
            host = srv.readString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName"), owned("SQL"));
        if (!validHost(host)) return false;
        QSqlDatabase db = QSqlDatabase::addDatabase(owned("QPSQL"), name);
        db.setHostName(host);
        db.setPort(setting(ini, "Port", "KTV_DB_PORT", "5432").toInt());
        db.setDatabaseName(setting(ini, "Database", "KTV_DB_NAME", "venue"));
        db.setUserName(setting(ini, "User", "KTV_DB_USER"));
        db.setPassword(setting(ini, "Password", "KTV_DB_PASSWORD"));
        db.setConnectOptions(owned("connect_timeout=5"));
        if (!db.open()) return false;
    } else {
        QString file = setting(ini, "DatabaseFile", "KTV_DB_FILE", "data/venue.db");
        if (QFileInfo(file).isRelative()) file = programDir() + QLatin1Char('/') + file;
        // A missing file is a failed connection, never a new empty database.
        if (!QFileInfo(file).isFile()) return false;
        QSqlDatabase db = QSqlDatabase::addDatabase(owned("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(owned("QSQLITE_BUSY_TIMEOUT=30000"));
        if (!db.open()) return false;
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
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
