#pragma once
// Test databases on the engine the run is for (KTV_TEST_ENGINE): a fresh
// SQLite file, or a fresh database on the PostgreSQL test server given by
// KTV_TEST_PG_HOST / _PORT / _USER / _PASSWORD. With KTV_REQUIRE_PG=1 a
// PostgreSQL run without a server fails instead of skipping.
#include "platform/Db.h"
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace ktv::test {

Engine engine();
QString engineName();
// Empty when the run can go on; else the reason it cannot.
QString unavailableReason();

class TestDatabase {
public:
    // The schema at `schemaVersion` (default: the newest), with the demo
    // venue when `demo` is set.
    explicit TestDatabase(bool demo = false, int schemaVersion = -1);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_conn, false); }
    QString connectionName() const { return m_conn; }
    // Another connection to the same database (another station).
    QSqlDatabase openAnother(const QString &name) const;
    // Points the connection agent (and child processes) at this database.
    void applyEnvironment() const;
    QString sqliteFile() const { return m_file; }
    QString databaseName() const { return m_dbName; }

private:
    void openConnection(const QString &name) const;
    QTemporaryDir m_dir;
    QString m_conn;
    QString m_file;
    QString m_dbName;
};

// A throwaway installation folder holding copies of the named binaries of
// the build (programs and lib*.so), with an etc/ folder of its own.
class Installation {
public:
    explicit Installation(const QStringList &binaries);
    QString dir() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString etc(const QString &file) const { return m_dir.path() + QLatin1String("/etc/") + file; }
private:
    QTemporaryDir m_dir;
};

QString binDir();

// The columns of every table (lower case, sorted), by lower-case table name.
QMap<QString, QStringList> tableColumns(const QSqlDatabase &db);
// Every row of the tables in `columns`, each row its values of those columns
// as text, sorted: two reads compare equal when no row was added, removed or
// changed in those columns.
QMap<QString, QStringList> tableRows(const QSqlDatabase &db, const QMap<QString, QStringList> &columns);
// The first table whose rows differ between two reads, with a row that is
// in one and not the other; empty when they agree.
QString rowsDiffer(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after);

} // namespace ktv::test

// Skips (or fails, when PostgreSQL is required) a test case whose engine is not available.
#define KTV_REQUIRE_ENGINE()                                                                     \
    do {                                                                                         \
        const QString why_ = ktv::test::unavailableReason();                                     \
        if (!why_.isEmpty()) {                                                                   \
            if (qEnvironmentVariableIntValue("KTV_REQUIRE_PG")) QFAIL(qPrintable(why_));         \
            QSKIP(qPrintable(why_));                                                             \
        }                                                                                        \
    } while (0)
