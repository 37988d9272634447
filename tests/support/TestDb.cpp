#include "tests/support/TestDb.h"
#include "platform/Dataset.h"
#include "database/Schema.h"
#include "platform/Password.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace ktv::test {

namespace {
std::atomic<int> g_counter{0};

// Test binaries make their digests at the cost KTV_PBKDF2_ITERATIONS asks
// (within the floor); the programs they start do not.
const bool g_testIterations = [] {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KTV_PBKDF2_ITERATIONS", &ok);
    if (ok) setTestPasswordIterations(n);
    return ok;
}();

QString pg(const char *what, const char *def = "")
{
    const QByteArray v = qgetenv(QByteArray("KTV_TEST_PG_") + what);
    return v.isEmpty() ? QString::fromLatin1(def) : QString::fromUtf8(v);
}

QSqlDatabase pgConnection(const QString &name, const QString &dbName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(pg("HOST", "127.0.0.1"));
    db.setPort(pg("PORT", "5432").toInt());
    db.setUserName(pg("USER", "postgres"));
    db.setPassword(pg("PASSWORD"));
    db.setDatabaseName(dbName);
    return db;
}
} // namespace

Engine engine()
{
    return qgetenv("KTV_TEST_ENGINE") == "postgres" ? Engine::PostgreSQL : Engine::SQLite;
}

QString engineName() { return engine() == Engine::PostgreSQL ? QStringLiteral("postgres") : QStringLiteral("sqlite"); }

QString unavailableReason()
{
    if (engine() != Engine::PostgreSQL) return QString();
    if (qEnvironmentVariableIsEmpty("KTV_TEST_PG_HOST")) return QStringLiteral("no PostgreSQL test server (KTV_TEST_PG_HOST)");
    static QString reason = [] {
        QSqlDatabase db = pgConnection(QStringLiteral("ktv_probe"), QStringLiteral("postgres"));
        QString r;
        if (!db.open()) r = QStringLiteral("PostgreSQL test server unreachable: ") + db.lastError().text();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("ktv_probe"));
        return r;
    }();
    return reason;
}

QString binDir()
{
    const QByteArray b = qgetenv("KTV_BIN_DIR");
    return b.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1String("/..") : QString::fromUtf8(b);
}

TestDatabase::TestDatabase(bool demo, int schemaVersion)
{
    const int n = ++g_counter;
    m_conn = QStringLiteral("test_%1").arg(n);
    if (engine() == Engine::PostgreSQL) {
        m_dbName = QStringLiteral("ktvt_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
        {
            QSqlDatabase admin = pgConnection(QStringLiteral("ktv_admin"), QStringLiteral("postgres"));
            if (!admin.open()) throwSqlError(admin.lastError(), QStringLiteral("open postgres"));
            QSqlQuery q(admin);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_dbName));
            if (!q.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_dbName)))
                throwSqlError(q.lastError(), QStringLiteral("create database"));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ktv_admin"));
    } else {
        m_file = m_dir.path() + QLatin1String("/venue.db");
    }
    openConnection(m_conn);
    QSqlDatabase d = db();
    schema::create(d, schemaVersion);
    if (demo) schema::loadDemoData(d, QStringLiteral("1234"), QStringLiteral("teststation"), 8001);
}

void TestDatabase::openConnection(const QString &name) const
{
    QSqlDatabase d;
    if (engine() == Engine::PostgreSQL) {
        d = pgConnection(name, m_dbName);
    } else {
        d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(m_file);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    }
    if (!d.open()) throwSqlError(d.lastError(), QStringLiteral("open test database"));
    prepareConnection(d);
}

QSqlDatabase TestDatabase::openAnother(const QString &name) const
{
    openConnection(name);
    return QSqlDatabase::database(name, false);
}

void TestDatabase::applyEnvironment() const
{
    if (engine() == Engine::PostgreSQL) {
        qputenv("KTV_DB_ENGINE", "postgres");
        qputenv("KTV_DB_HOST", pg("HOST", "127.0.0.1").toUtf8());
        qputenv("KTV_DB_PORT", pg("PORT", "5432").toUtf8());
        qputenv("KTV_DB_USER", pg("USER", "postgres").toUtf8());
        qputenv("KTV_DB_PASSWORD", pg("PASSWORD").toUtf8());
        qputenv("KTV_DB_NAME", m_dbName.toUtf8());
    } else {
        qputenv("KTV_DB_ENGINE", "sqlite");
        qputenv("KTV_DB_FILE", m_file.toUtf8());
    }
}

TestDatabase::~TestDatabase()
{
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &c : names) {
        QSqlDatabase d = QSqlDatabase::database(c, false);
        const bool ours = engine() == Engine::PostgreSQL ? d.databaseName() == m_dbName : d.databaseName() == m_file;
        if (!ours) continue;
        d.close();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(c);
    }
    if (engine() == Engine::PostgreSQL && !m_dbName.isEmpty()) {
        {
            QSqlDatabase admin = pgConnection(QStringLiteral("ktv_admin"), QStringLiteral("postgres"));
            if (admin.open()) QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_dbName));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ktv_admin"));
    }
}

Installation::Installation(const QStringList &binaries)
{
    QDir().mkpath(m_dir.path() + QLatin1String("/etc"));
    for (const QString &b : binaries) {
        const QString src = binDir() + QLatin1Char('/') + b;
        const QString dst = m_dir.path() + QLatin1Char('/') + b;
        QFile::copy(src, dst);
        QFile(dst).setPermissions(QFile(src).permissions());
    }
}

QMap<QString, QStringList> tableColumns(const QSqlDatabase &db)
{
    QMap<QString, QStringList> out;
    for (const QString &table : db.tables()) {
        if (table.startsWith(QLatin1String("sqlite_"))) continue;
        const QSqlRecord r = db.record(table);
        QStringList cols;
        for (int i = 0; i < r.count(); ++i) cols << r.fieldName(i).toLower();
        cols.sort();
        out.insert(table.toLower(), cols);
    }
    return out;
}

QMap<QString, QStringList> tableRows(const QSqlDatabase &db, const QMap<QString, QStringList> &columns)
{
    QMap<QString, QStringList> out;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const QString sql = QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(it.value().join(QStringLiteral("\",\"")), it.key());
        if (!q.exec(sql)) throwSqlError(q.lastError(), sql);
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < it.value().size(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        out.insert(it.key(), rows);
    }
    return out;
}

QString rowsDiffer(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after)
{
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QStringList now = after.value(it.key());
        if (now == it.value()) continue;
        for (const QString &row : it.value())
            if (!now.contains(row)) return QStringLiteral("%1: row gone or changed: %2").arg(it.key(), row);
        for (const QString &row : now)
            if (!it.value().contains(row)) return QStringLiteral("%1: row added or changed: %2").arg(it.key(), row);
        return QStringLiteral("%1: %2 rows before, %3 after").arg(it.key()).arg(it.value().size()).arg(now.size());
    }
    return QString();
}

} // namespace ktv::test
