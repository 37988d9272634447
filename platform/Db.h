#pragma once
// Connection helpers shared by every program: engine dialect, errors, and
// the one way to run a set of changes as a transaction.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

namespace ktv {

enum class Engine { SQLite, PostgreSQL };

// A database failure carried to the application's exception display.
// message() is what the operator reads; detail() adds the SQL text for
// the program's log.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &nativeCode = QString(), const QString &detail = QString(),
                     bool connectionLost = false, bool outcomeUnknown = false);
    QString message() const { return m_message; }
    QString nativeCode() const { return m_nativeCode; }
    QString detail() const { return m_detail.isEmpty() ? m_message : m_detail; }
    bool isSerializationFailure() const;   // PostgreSQL 40001 / 40P01, SQLite busy
    // The server could not be reached: the connection is opened again by
    // the next action.
    bool isConnectionLost() const { return m_lost; }
    // The connection was lost at COMMIT: the changes may have been applied
    // or not (outcomeUnknownMessage()).
    bool isOutcomeUnknown() const { return m_unknown; }
private:
    QString m_message;
    QString m_nativeCode;
    QString m_detail;
    bool m_lost = false;
    bool m_unknown = false;
};

// What the operator reads while the database server cannot be reached.
QString connectionLostMessage();
// What the operator reads when the connection was lost at COMMIT: the
// outcome is unknown, and where to look before doing anything again.
QString outcomeUnknownMessage();

// Test seams of the connection layer. The statement hook sees every
// statement sent (BEGIN and COMMIT included) before it goes out, and may
// throw to end the program's work there (a kill point). The commit hook is
// asked after each COMMIT was answered; when it returns true the answer is
// treated as lost: the connection is closed as the server would have left
// it and the transaction reports an unknown outcome.
void setStatementHookForTests(std::function<void(const QString &sql)> hook);
void setCommitAnswerLostForTests(std::function<bool()> hook);
void statementHook(const QString &sql);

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

// A PostgreSQL connection that the server dropped (it restarted, the
// network went down): the driver has closed it.
bool connectionLost(const QSqlDatabase &db);
// Opens a dropped connection again (prepared statements are prepared
// afresh); throws a lost-connection DbError while the server stays away.
void reopenIfLost(QSqlDatabase &db);
// Throws e as a lost connection: the clear message, e's detail for the log.
[[noreturn]] void throwConnectionLost(const DbError &e);
// Forgets the statements prepared on a connection (defined with the cache).
void forgetPreparedStatements(const QSqlDatabase &db);

// How a transaction runs on PostgreSQL; ReadOnly also keeps a SQLite
// transaction from taking the write lock (BEGIN, one snapshot to read).
enum class Isolation { ReadCommitted, Serializable, ReadOnly };

// How long, from its first failure, a transaction is tried again after
// deadlocks and serialization failures before the user is asked to try again.
constexpr int kTransactionRetryMs = 5000;

// What the user reads when a transaction still failed after its retries
// (nothing was changed).
QString tryAgainMessage();

// Runs fn as one transaction. SQLite takes the write lock up front
// (BEGIN IMMEDIATE); PostgreSQL runs at the given isolation (READ COMMITTED:
// fn takes its row locks itself, see lockRows in the procedures). A deadlock
// or serialization failure runs the whole function again until retryMs have
// passed since the first one (0: no retry), so fn must have no effects outside the database; then a
// DbError with tryAgainMessage() is thrown. When the connection is already
// inside a transaction opened here, fn joins it (and its isolation). A
// transaction cut off by a lost connection runs again whole once on a new
// connection; one lost at its COMMIT is not run again (it may have been
// applied): a DbError with outcomeUnknownMessage() is thrown.
void runInTransaction(QSqlDatabase &db, const std::function<void()> &fn, Isolation isolation = Isolation::ReadCommitted,
                      int retryMs = kTransactionRetryMs);
bool inTransaction(const QSqlDatabase &db);

// The key of a write that the operator may repeat after its outcome was
// unknown (a COMMIT whose answer was lost): made before the first try, the
// same while the write's input stays the same, and a new one once the
// outcome was known (done or refused) or the input changed.
class OperationKey {
public:
    QString forInput(const QString &input);
    void settle() { m_key.clear(); }
private:
    QString m_key;
    QString m_input;
};
// Operation keys (T_操作键): a write that may be repeated after its outcome
// was unknown stores its key in its own transaction, with the row it made
// (记录表, 记录ID), only when it is applied; a refusal stores nothing.
constexpr int kOperationKeyLength = 40;
// What the operator reads for a key longer than the column: refused, never cut.
QString operationKeyTooLongText();
// True when the key is stored: the write was applied by an earlier try,
// *recordId being the row it made. An empty key is never stored.
bool operationApplied(const QSqlDatabase &db, const QString &key, qint64 *recordId = nullptr);
// Stores the key of the write being made (nothing for an empty key).
void recordOperation(const QSqlDatabase &db, const QString &key, const QString &kind, const QString &table = QString(),
                     const QVariant &recordId = QVariant());

// Inside a transaction: waits for and takes the lock of a rule that spans
// rows (its name), held to the end of the transaction, so two stations
// check and write it one after the other. PostgreSQL: an advisory lock;
// SQLite: nothing, its transaction holds the write lock from the start.
void lockRule(const QSqlDatabase &db, const QString &rule);

// Dialect pieces: the few texts that differ between the engines.
QString identityColumnType(Engine e);   // for "ID" columns
QString blobType(Engine e);
// A LIKE pattern for the texts that begin with `text`, with its %, _ and
// backslashes escaped: written as "column LIKE :p ESCAPE '\'".
QString likePrefixPattern(const QString &text);

} // namespace ktv
