/*
 * Decides which database the program uses and prepares the Qt connection for it. read() collects
 * the settings from environment variables and ini files; a bad engine or port ends it early with a
 * text in refusal, and the fields after that point are not filled in. addConnection() then
 * registers a connection from the collected fields without opening it.
 */
#include "platform/ConnectionSettings.h"
#include "platform/IniFile.h"
#include "platform/InputRules.h"
#include <QFileInfo>
#include <QRegularExpression>

namespace ktv {

namespace {
QString owned(const char *utf8) { return QString::fromUtf8(utf8); }

// A non-empty environment variable wins over the ini entry, and def applies when the entry is
// missing too. from receives the name of the source used, so that a refusal can tell the user
// where to correct the value.
QString setting(const IniFile &ini, const char *key, const char *env, const char *def = "", QString *from = nullptr)
{
    const QByteArray e = qgetenv(env);
    if (from) *from = owned(env);
    if (!e.isEmpty()) return QString::fromUtf8(e);
    if (from) *from = QStringLiteral("etc/Ambrel.ini [Connection] %1").arg(owned(key));
    return ini.readString(owned("Connection"), owned(key), owned(def));
}
} // namespace

ConnectionSettings ConnectionSettings::read()
{
    const IniFile ini(etcPath(owned("Ambrel.ini")));
    ConnectionSettings s;
    QString from;
    const QString named = setting(ini, "Engine", "KTV_DB_ENGINE", "sqlite", &from).trimmed();
    // A value of blanks only is trimmed to nothing and counts as sqlite instead of being refused.
    const QString engine = named.isEmpty() ? owned("sqlite") : named.toLower();
    s.postgres = engine == QLatin1String("postgres") || engine == QLatin1String("postgresql");
    if (!s.postgres && engine != QLatin1String("sqlite")) {
        s.refusal = QStringLiteral("数据库连接设置有误：%1 的值“%2”不是可用的数据库类型（sqlite 或 postgres）。").arg(from, named);
        return s;
    }
    if (s.postgres) {
        s.host = setting(ini, "Host", "KTV_DB_HOST");
        // Without a host of its own the program takes the server name from DBConnSrv.ini, and
        // "SQL" if that has none.
        if (s.host.isEmpty())
            s.host = IniFile(etcPath(owned("DBConnSrv.ini")))
                         .readString(owned("SQLServerCfg"), owned("SQLServerName"), owned("SQL"));
        const QString port = setting(ini, "Port", "KTV_DB_PORT", "5432", &from).trimmed();
        QVariant value;
        QString why;
        if (!checkInput(InputRule::integer(owned("数据库端口"), 1, 65535), port.isEmpty() ? owned("5432") : port, &value, &why)) {
            s.refusal = QStringLiteral("数据库连接设置有误：%1 的值“%2”不是有效的端口号（1 到 65535）。").arg(from, port);
            return s;
        }
        s.port = value.toInt();
        s.database = setting(ini, "Database", "KTV_DB_NAME", "venue");
        s.user = setting(ini, "User", "KTV_DB_USER");
        s.password = setting(ini, "Password", "KTV_DB_PASSWORD");
    } else {
        s.file = setting(ini, "DatabaseFile", "KTV_DB_FILE", "data/venue.db");
        // A relative path is taken from the program's folder, not the working directory: the
        // default becomes data/venue.db below programDir().
        if (QFileInfo(s.file).isRelative()) s.file = programDir() + QLatin1Char('/') + s.file;
    }
    return s;
}

// Accepts 1 to 253 letters, digits, dots, underscores, colons, hyphens and square brackets, which
// admits IPv6 forms. read() does not call it, so an empty refusal says nothing about the host.
bool ConnectionSettings::hostIsValid() const
{
    const QRegularExpression re(owned("^[A-Za-z0-9._:\\-\\[\\]]{1,253}$"));
    return re.match(host).hasMatch();
}

QSqlDatabase ConnectionSettings::addConnection(const QString &name) const
{
    // A connection of the same name is replaced; copies of the old one should be gone by then, as
    // Qt invalidates them.
    if (QSqlDatabase::contains(name)) QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(owned(postgres ? "QPSQL" : "QSQLITE"), name);
    if (postgres) {
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(owned("connect_timeout=5"));
    } else {
        db.setDatabaseName(file);
        // This timeout is in milliseconds, so a locked file is waited for up to 30 seconds; the
        // PostgreSQL one above is in seconds.
        db.setConnectOptions(owned("QSQLITE_BUSY_TIMEOUT=30000"));
    }
    return db;
}

} // namespace ktv
