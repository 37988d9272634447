#pragma once
// Connection helpers shared by every program: engine dialect, errors, and
// the one way to run a set of changes as a transaction.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <stdexcept>

namespace ktv {

enum class Engine { SQLite, PostgreSQL };

// A database failure carried to the application's exception display.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &nativeCode = QString());
    QString message() const { return m_message; }
    QString nativeCode() const { return m_nativeCode; }
    bool isSerializationFailure() const;   // PostgreSQL 40001 / 40P01, SQLite busy
private:
    QString m_message;
    QString m_nativeCode;
};

// A refusal that the user should read (no database fault).
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

Engine engineOf(const QSqlDatabase &db);
inline bool isPostgres(const QSqlDatabase &db) { return engineOf(db) == Engine::PostgreSQL; }

[[noreturn]] void throwSqlError(const QSqlError &err, const QString &context = QString());

// Applies the per-connection settings every connection needs (SQLite: WAL,
// busy timeout, foreign keys; PostgreSQL: client encoding).
void prepareConnection(QSqlDatabase &db);

// Runs fn as one transaction. SQLite takes the write lock up front
// (BEGIN IMMEDIATE); PostgreSQL runs SERIALIZABLE and the whole function is
// retried a bounded number of times on a serialization failure or deadlock,
// so fn must have no effects outside the database. When the connection is
// already inside a transaction opened here, fn joins it.
void runInTransaction(QSqlDatabase &db, const std::function<void()> &fn, int maxAttempts = 40);
bool inTransaction(const QSqlDatabase &db);

// Dialect pieces: the few texts that differ between the engines.
QString identityColumnType(Engine e);   // for "ID" columns
QString blobType(Engine e);

} // namespace ktv
