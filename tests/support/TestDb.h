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
    explicit TestDatabase(bool demo = false);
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
