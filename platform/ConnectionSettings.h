#pragma once
// Where the venue database is, as the connection agent and the installation
// tool both read it. Settings, later ones winning: etc/Ambrel.ini
// [Connection] (Engine, DatabaseFile, Host, Port, Database, User, Password),
// then the environment (KTV_DB_ENGINE, KTV_DB_FILE, KTV_DB_HOST, KTV_DB_PORT,
// KTV_DB_NAME, KTV_DB_USER, KTV_DB_PASSWORD). The PostgreSQL host defaults
// to SQLServerName of etc/DBConnSrv.ini, used only as a host name.
//
// Every text here is a heap copy, never a literal of the binary, because the
// connection agent is unloaded right after it registers the connection.
#include <QSqlDatabase>
#include <QString>

namespace ktv {

struct ConnectionSettings {
    bool postgres = false;
    QString file;        // SQLite: absolute path of the database file
    QString host;        // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;    // never logged
    // Why the settings cannot be used (an engine that is none of "sqlite",
    // "postgres", "postgresql"; a port that is not 1 to 65535), naming the
    // setting; empty when they can.
    QString refusal;

    static ConnectionSettings read();
    bool hostIsValid() const;   // a plain host name or address, nothing else
    // Registers the connection `name` with these settings (not opened).
    QSqlDatabase addConnection(const QString &name) const;
};

} // namespace ktv
