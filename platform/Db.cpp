/*
 * Runs database work on SQLite or PostgreSQL behind one set of calls. runInTransaction is the
 * centre: it reopens a dropped connection, begins, runs the caller's function, commits, and on
 * failure decides between running it again and reporting a DbError. Transaction depth is kept per
 * thread and connection name, so nested calls join the outer transaction. Operation keys complete
 * this for a commit whose outcome is unknown: a key stored along with the write lets a later try
 * find out that it was applied.
 */
#include "platform/Db.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Statements.h"
#include "platform/Log.h"
#include <QElapsedTimer>
#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <cstdio>
#include <QRandomGenerator>

namespace ktv {

DbError::DbError(const QString &message, const QString &nativeCode, const QString &detail, bool connectionLost,
                 bool outcomeUnknown)
    : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode), m_detail(detail),
      m_lost(connectionLost), m_unknown(outcomeUnknown) {}

QString connectionLostMessage() { return QStringLiteral("数据库连接已中断，请稍后重试。"); }

QString outcomeUnknownMessage()
{
    return QStringLiteral("数据库连接在提交时中断，无法确定本次操作是否已经完成。\n\n"
                          "请不要直接重做：先在相应的记录中查看结果（会员卡充值记录、存取酒记录、帐单或收款记录），"
                          "确认没有完成后再操作。");
}

namespace {
std::function<void(const QString &)> &statementHookFn()
{
    static std::function<void(const QString &)> fn;
    return fn;
}
std::function<bool()> &commitLostFn()
{
    static std::function<bool()> fn;
    return fn;
}
} // namespace

void setStatementHookForTests(std::function<void(const QString &sql)> hook) { statementHookFn() = std::move(hook); }
void setCommitAnswerLostForTests(std::function<bool()> hook) { commitLostFn() = std::move(hook); }

void statementHook(const QString &sql)
{
    if (const auto &fn = statementHookFn()) fn(sql);
}

QString tryAgainMessage() { return QStringLiteral("操作未能完成，请稍后重试。"); }

bool DbError::isSerializationFailure() const
{
    // These four codes mean that another transaction got in the way, so the same work may succeed
    // when run again.
    return m_nativeCode == QLatin1String("40001") || m_nativeCode == QLatin1String("40P01")
        || m_nativeCode == QLatin1String("5") /* SQLITE_BUSY */ || m_nativeCode == QLatin1String("6");
}

Engine engineOf(const QSqlDatabase &db)
{
    // Every driver other than QPSQL is treated as SQLite.
    return db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

void throwSqlError(const QSqlError &err, const QString &context)
{
    // The operator reads the database's own words; the SQL text and the
    // driver's go with them to the log only.
    const QString text = (err.databaseText().isEmpty() ? err.text() : err.databaseText()).trimmed();
    QString detail = text;
    // When the database gave no text, err.text() may already hold the driver's words, and they are
    // not added twice. With driver text "Cannot run", database text "table missing" and code 1,
    // detail becomes "Cannot run: table missing [1]".
    if (!err.driverText().isEmpty() && !detail.contains(err.driverText()))
        detail = err.driverText() + QLatin1String(": ") + detail;
    if (!err.nativeErrorCode().isEmpty()) detail += QLatin1String(" [") + err.nativeErrorCode() + QLatin1Char(']');
    if (!context.isEmpty())
        detail = context + QLatin1String("\n") + detail;
    if (qEnvironmentVariableIsSet("KTV_SQL_TRACE"))
        fprintf(stderr, "[sql error %s] %s\n", qPrintable(err.nativeErrorCode()), qPrintable(detail));
    // The lost-connection flag stays false here, so callers must also ask connectionLost(db).
    throw DbError(text.isEmpty() ? err.driverText() : text, err.nativeErrorCode(), detail.trimmed());
}

void prepareConnection(QSqlDatabase &db)
{
    // Must run outside a transaction: SQLite ignores a change of foreign_keys inside one.
    QSqlQuery q(db);
    if (engineOf(db) == Engine::SQLite) {
        for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA busy_timeout=30000",
                                "PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL"})
            if (!q.exec(QString::fromLatin1(sql)))
                throwSqlError(q.lastError(), QString::fromLatin1(sql));
    } else {
        if (!q.exec(QStringLiteral("SET client_encoding TO 'UTF8'")))
            throwSqlError(q.lastError());
    }
}

bool connectionLost(const QSqlDatabase &db)
{
    return engineOf(db) == Engine::PostgreSQL && db.isValid() && !db.isOpen();
}

void throwConnectionLost(const DbError &e)
{
    throw DbError(connectionLostMessage(), e.nativeCode(), e.detail(), true);
}

void reopenIfLost(QSqlDatabase &db)
{
    if (!connectionLost(db)) return;
    // Prepared statements belong to the server session that ended, so they are dropped before a
    // new one opens.
    forgetPreparedStatements(db);
    db.close();
    if (!db.open()) {
        const QSqlError err = db.lastError();
        writeLog(QStringLiteral("connection %1 to %2: not opened again: %3")
                     .arg(db.connectionName(), db.hostName(), err.text()));
        throw DbError(connectionLostMessage(), err.nativeErrorCode(), err.text(), true);
    }
    // A new session starts with default settings, so they are applied again before any other
    // statement.
    prepareConnection(db);
    writeLog(QStringLiteral("connection %1 to %2: opened again").arg(db.connectionName(), db.hostName()));
}

namespace {
// Transaction depth per connection name (a connection belongs to one thread);
// only the outermost level talks to the server.
QHash<QString, int> &depths()
{
    thread_local QHash<QString, int> d;
    return d;
}

void execOrThrow(QSqlDatabase &db, const QString &sql)
{
    statementHook(sql);
    QSqlQuery q(db);
    if (!q.exec(sql))
        throwSqlError(q.lastError(), sql);
}
} // namespace

bool inTransaction(const QSqlDatabase &db)
{
    // value() gives 0 for a connection not seen on this thread.
    return depths().value(db.connectionName()) > 0;
}

void runInTransaction(QSqlDatabase &db, const std::function<void()> &fn, Isolation isolation, int retryMs)
{
    int &depth = depths()[db.connectionName()];
    if (depth > 0) {
        // A joined call sets no savepoint and ignores its own isolation and retryMs. Its exception
        // passes outward, and only the outermost level rolls back or retries.
        ++depth;
        try { fn(); } catch (...) { --depth; throw; }
        --depth;
        return;
    }
    QString begin;
    if (engineOf(db) == Engine::SQLite)
        begin = isolation == Isolation::ReadOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
    else if (isolation == Isolation::Serializable)
        begin = QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE");
    else if (isolation == Isolation::ReadOnly)
        begin = QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY");
    else
        begin = QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED");
    QElapsedTimer retrying;   // from the first failure: a long wait for a lock is no failure
    bool reopened = false;
    for (int attempt = 1;; ++attempt) {
        // Stands outside the try: when the server is still away, the error goes straight to the
        // caller with no transaction begun.
        reopenIfLost(db);
        bool committing = false;
        try {
            // Set before fn runs so that nested calls join; every way out of the attempt puts it
            // back to 0.
            depth = 1;
            execOrThrow(db, begin);
            fn();
            // From here on a lost connection leaves the outcome unknown; before it, the server has
            // surely not committed.
            committing = true;
            execOrThrow(db, QStringLiteral("COMMIT"));
            depth = 0;
            if (const auto &lost = commitLostFn(); lost && lost()) {
                // As a dropped connection leaves it: the next action opens it again.
                if (engineOf(db) == Engine::PostgreSQL) db.close();
                // The true flag leads to the unknown-outcome branch below, even on SQLite, where
                // the connection stays open.
                throw DbError(QStringLiteral("server closed the connection unexpectedly"), QString(),
                              QStringLiteral("COMMIT: no answer (test)"), true);
            }
            return;
        } catch (const DbError &e) {
            depth = 0;
            if (committing && (e.isConnectionLost() || connectionLost(db))) {
                // A COMMIT that got no answer may have been applied: never
                // run again, and the operator is told the outcome is unknown.
                writeLog(QStringLiteral("connection lost at COMMIT, outcome unknown: ") + e.detail());
                throw DbError(outcomeUnknownMessage(), e.nativeCode(), e.detail(), true, true);
            }
            if (connectionLost(db)) {
                // The server rolled the transaction back: run it again whole, once.
                writeLog(QStringLiteral("transaction cut off: ") + e.detail());
                // A second loss in the same call ends it. The first goes back to the top of the
                // loop, where the connection is opened again.
                if (reopened) throwConnectionLost(e);
                reopened = true;
                continue;
            }
            // The result is ignored: if BEGIN itself failed there is nothing to roll back, and the
            // first error is the one to report.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            if (!e.isSerializationFailure()) throw;
            if (!retrying.isValid()) retrying.start();
            // With retryMs 0 nothing is left at the first failure, so the work is not tried again.
            const qint64 left = retryMs - retrying.elapsed();
            if (left <= 0) {
                writeLog(QStringLiteral("transaction given up after %1 attempts: ").arg(attempt) + e.detail());
                throw DbError(tryAgainMessage(), e.nativeCode(), e.detail());
            }
            // Back off, growing and with jitter, so the stations that collided
            // do not collide again at once.
            const int cap = qMin(100, 2 << qMin(attempt, 6));
            // The upper limit is 4 ms after attempt 1, then 8, 16, 32, 64, and 100 from attempt 6
            // on. The wait is random from 1 to that limit, but no longer than the time left.
            QThread::msleep(qMin<qint64>(left, QRandomGenerator::global()->bounded(1, cap + 1)));
        } catch (...) {
            // Exceptions other than DbError, such as a UserError thrown by fn, undo the work and
            // pass on unchanged, with no retry.
            depth = 0;
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
}

QString OperationKey::forInput(const QString &input)
{
    // settle() empties the key but keeps the input, so the same input entered again after a known
    // outcome gets a new key. A UUID without braces has 36 characters, within kOperationKeyLength.
    if (m_key.isEmpty() || input != m_input) {
        m_key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_input = input;
    }
    return m_key;
}

QString operationKeyTooLongText()
{
    return QStringLiteral("操作键超过%1个字符，操作没有执行。").arg(kOperationKeyLength);
}

bool operationApplied(const QSqlDatabase &db, const QString &key, qint64 *recordId)
{
    if (key.isEmpty()) return false;
    bool applied = false;
    forEachRow(db, QStringLiteral("SELECT 记录ID FROM T_操作键 WHERE 操作键 = :k"), {{QStringLiteral("k"), key}},
               [&](const QSqlQuery &q) {
                   applied = true;
                   // A stored key without a record gives 0 here; when the key is not found,
                   // recordId is left untouched.
                   if (recordId) *recordId = q.value(0).toLongLong();
               });
    return applied;
}

void recordOperation(const QSqlDatabase &db, const QString &key, const QString &kind, const QString &table,
                     const QVariant &recordId)
{
    if (key.isEmpty()) return;
    // Call it inside the write's own transaction, so that key and change are committed or undone
    // together. Kind and table are cut to 20 and 40 characters, but the key is passed whole.
    execSql(db,
            QStringLiteral("INSERT INTO T_操作键 (操作键, 操作类型, 记录表, 记录ID, 操作时间) VALUES (:k, :t, :r, :i, :d)"),
            {{QStringLiteral("k"), key}, {QStringLiteral("t"), kind.left(20)},
             {QStringLiteral("r"), table.isEmpty() ? QVariant() : QVariant(table.left(40))}, {QStringLiteral("i"), recordId},
             {QStringLiteral("d"), Clock::nowStamp()}});
}

QString identityColumnType(Engine e)
{
    return e == Engine::PostgreSQL ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                   : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString blobType(Engine e)
{
    return e == Engine::PostgreSQL ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
}

void lockRule(const QSqlDatabase &db, const QString &rule)
{
    // The lock is taken on a hash of the name, so two rules with equal hashes would merely wait
    // for each other. PostgreSQL releases it at commit or rollback.
    if (isPostgres(db)) scalar(db, QStringLiteral("SELECT 1 FROM (SELECT pg_advisory_xact_lock(hashtext(:r))) l"), {{QStringLiteral("r"), rule}});
}

QString likePrefixPattern(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        // The backslash is escaped too, being the escape character itself: 5%_a becomes 5\%\_a%,
        // and an empty text gives %, which matches every non-null value.
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += ch;
    }
    return out + QLatin1Char('%');
}

} // namespace ktv
