#pragma once
// Stored procedures: each is a C++ function over the schema, registered by
// its name (ASCII case ignored) with its parameter list. A call runs as one
// transaction (or joins the caller's, inside a savepoint); a non-zero
// return value rolls back everything the procedure did.
#include "platform/Db.h"
#include "platform/Money.h"
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <stdexcept>

namespace ktv {

enum class ParamDir { Input, Output, InputOutput };
enum class ParamType { Text, Integer, Money, Number, DateTime };

struct ProcParam {
    QString name;           // with '@'
    ParamType type = ParamType::Text;
    int size = 0;           // text width in characters; 0 = unlimited
    ParamDir dir = ParamDir::Input;
};

// The return value of a call refused because a parameter's value does not
// convert to its declared type (the reason names the parameter).
constexpr int kProcBadParameter = 98;
// The return value of a call refused because an amount left the range of money.
constexpr int kProcMoneyOutOfRange = 97;

// Converts a parameter's value to its declared type: text without NUL and
// with valid UTF-16, a whole number within 64 bits (no fraction, no
// exponent text), money within NUMERIC(14,2), a number, a date or
// date-time. Null stays null; blank text into a number is null. Returns
// false, with why, for a value that does not convert.
bool convertParam(const ProcParam &p, const QVariant &in, QVariant *out, QString *why);

// Thrown by the accessors for a value that does not convert; the call is
// refused with kProcBadParameter and the reason.
class ProcParamError : public std::runtime_error {
public:
    explicit ProcParamError(const QString &reason);
    QString reason() const { return m_reason; }
private:
    QString m_reason;
};

class ProcContext {
public:
    explicit ProcContext(QSqlDatabase db) : db(std::move(db)) {}
    QSqlDatabase db;

    // Strict accessors: a value that does not convert to the parameter's
    // declared type throws ProcParamError (a refusal naming the parameter).
    QVariant value(const QString &name) const;     // raw value
    QString text(const QString &name) const;       // trimmed and cut to width
    qint64 integer(const QString &name) const;     // null -> 0
    Money money(const QString &name) const;        // null -> 0
    bool isNull(const QString &name) const;
    void setOut(const QString &name, const QVariant &v);

    // A refusal: returns code and keeps a reason for the caller.
    int refuse(int code, const QString &reason) { m_reason = reason; return code; }
    QString reason() const { return m_reason; }

    // Result set of a procedure that returns rows.
    void setResult(const QStringList &fields, const QVector<QVector<QVariant>> &rows)
    { resultFields = fields; resultRows = rows; }
    QStringList resultFields;
    QVector<QVector<QVariant>> resultRows;

    // Filled by the caller.
    QHash<QString, QVariant> values;   // keys lower-case, with '@'
    // What the procedure's `before` step kept for its body (by name).
    QHash<QString, QVariant> drawn;
    QHash<QString, ProcParam> params;
private:
    QString m_reason;
};

using ProcFn = std::function<int(ProcContext &)>;

struct ProcDef {
    QString name;
    QList<ProcParam> params;
    ProcFn fn;
    bool hasReturnValue = true;
    // PostgreSQL's isolation for the call's own transaction.
    Isolation isolation = Isolation::ReadCommitted;
    // Runs before the call's transaction (inside the caller's when it joins
    // one), once however often the body is retried, and whatever the body
    // returns: numbers drawn from counters that may leave gaps. What it puts
    // in ctx.drawn reaches the body; it returns 0 or a refusal.
    ProcFn before = {};
    // Filled by ProcRegistry::add: each parameter's lookup key (lower case, with '@').
    QStringList keys = {};
};

namespace ProcRegistry {
void add(const ProcDef &def);
const ProcDef *find(const QString &name);
QStringList names();
}

class StoredProc : public QObject {
    Q_OBJECT
public:
    StoredProc(const QSqlDatabase &db, const QString &procName, QObject *parent = nullptr,
               const QString &objectName = QString());

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QString procName() const { return m_name; }
    void setProcName(const QString &name);

    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams() { m_values.clear(); }

    // Runs the procedure; returns @RETURN_VALUE (0 success).
    int execProc();
    int returnValue() const { return m_return; }
    QString reason() const { return m_reason; }
    QStringList resultFields() const { return m_resultFields; }
    const QVector<QVector<QVariant>> &resultRows() const { return m_resultRows; }

private:
    QSqlDatabase m_db;
    QString m_name;
    QHash<QString, QVariant> m_values;
    int m_return = 0;
    QString m_reason;
    QStringList m_resultFields;
    QVector<QVector<QVariant>> m_resultRows;
};

// Shorthand for callers that need only the return value and out parameters.
int callProc(const QSqlDatabase &db, const QString &name, const QVariantMap &params,
             QVariantMap *outs = nullptr, QString *reason = nullptr);

} // namespace ktv
