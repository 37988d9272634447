/*
 * Runs registered C++ functions as stored procedures with typed parameters and all-or-nothing
 * effect. StoredProc collects raw values by name; execProc finds the definition, converts each
 * input, runs the optional before step and then the body in a transaction or savepoint. The body
 * works on a ProcContext, whose accessors convert values again and throw when one does not fit.
 * Return code, reason, outputs and rows are copied back to StoredProc afterwards. A definition
 * must be registered before execProc, and names in all these tables go through the same lower-case
 * key.
 */
#include "platform/StoredProc.h"
#include "platform/Db.h"
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlError>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace ktv {

namespace {
// "Room", "@ROOM" and "@room" all become "@room".
QString makeKey(const QString &name)
{
    QString k = name.toLower();
    if (!k.startsWith(QLatin1Char('@'))) k.prepend(QLatin1Char('@'));
    return k;
}

// The lookup key of a parameter name (lower case, with '@'). Names are few
// and asked for on every call: each is lowered once per thread.
QString key(const QString &name)
{
    // The size limit keeps varying names from growing the cache without end. Callers get a copy of
    // the string, so a later clear does not affect them.
    thread_local QHash<QString, QString> made;
    const auto it = made.constFind(name);
    if (it != made.cend()) return *it;
    if (made.size() > 4096) made.clear();
    return *made.insert(name, makeKey(name));
}

// The table is created on first use, so procedures can be registered during static initialization
// whatever the order of the source files.
QHash<QString, ProcDef> &registry()
{
    static QHash<QString, ProcDef> r;
    return r;
}

// Thrown by a body's run with a non-zero return value, so that the transaction or savepoint around
// it rolls back. It carries nothing, because the code and reason are already kept outside.
struct Refusal {};

// A value for a parameter the procedure does not declare would be dropped
// and the parameter left NULL: refused instead, naming both.
void checkDeclared(const ProcDef &def, const QString &name)
{
    const QString paramKey = key(name);
    if (def.hasReturnValue && paramKey == QLatin1String("@return_value")) return;
    if (def.keys.contains(paramKey)) return;
    throw DbError(QStringLiteral("存储过程 '%1' 没有参数 '%2'").arg(def.name, name));
}

QString paramReason(const QString &name, const QString &why)
{
    return QStringLiteral("参数 %1 的值无效：%2。").arg(name, why);
}

bool isNumberType(int t)
{
    switch (t) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Returns false so that a converter can set the reason and refuse in one return statement.
bool fail(QString *why, const char *text)
{
    *why = QString::fromUtf8(text);
    return false;
}

// " 12 " gives 12 and the double 3.0 gives 3, while the text "3.0" and the double 3.5 are refused.
// Blank text becomes null, not 0.
bool toInteger(const QVariant &in, const QString &text, bool textual, QVariant *out, QString *why)
{
    if (textual) {
        const QString s = text.trimmed();
        if (s.isEmpty()) { *out = QVariant(); return true; }
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        // With the form checked first, a failure of toLongLong below can be reported as a number
        // out of range.
        if (!digits.match(s).hasMatch()) return fail(why, "不是整数");
        bool ok = false;
        const qlonglong v = s.toLongLong(&ok);
        if (!ok) return fail(why, "超出整数范围");
        *out = v;
        return true;
    }
    switch (in.typeId()) {
    case QMetaType::Bool:
        *out = qlonglong(in.toBool() ? 1 : 0);
        return true;
    case QMetaType::ULongLong: case QMetaType::ULong:
        // A larger unsigned value would turn negative in the signed result.
        if (in.toULongLong() > quint64(INT64_MAX)) return fail(why, "超出整数范围");
        *out = in.toLongLong();
        return true;
    case QMetaType::Double: case QMetaType::Float: {
        const double d = in.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d)) return fail(why, "不是整数");
        // 2^63 is the first double beyond the range.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return fail(why, "超出整数范围");
        *out = qlonglong(d);
        return true;
    }
    default:
        if (!isNumberType(in.typeId())) return fail(why, "不是整数");
        *out = in.toLongLong();
        return true;
    }
}

bool toMoney(const QVariant &in, const QString &text, bool textual, QVariant *out, QString *why)
{
    Money m;
    try {
        if (textual) {
            const QString s = text.trimmed();
            if (s.isEmpty()) { *out = QVariant(); return true; }
            bool ok = false;
            m = Money::fromString(s, &ok);
            if (!ok) {
                Money::fromVariant(s);   // throws when the text is a number out of range
                int64_t scaled = 0;
                // Tells two mistakes apart once Money has refused the text: a decimal readable
                // with up to nine places gets the message about cents, other text the message that
                // it is no amount.
                if (parseExactDecimal(s, 9, &scaled)) return fail(why, "金额只能精确到分");
                return fail(why, "不是金额");
            }
        } else if (in.typeId() == QMetaType::Double || in.typeId() == QMetaType::Float) {
            // A binary amount must lie on the cent: nothing is rounded away.
            const double d = in.toDouble();
            if (!std::isfinite(d)) return fail(why, "不是金额");
            const double c = d * 100.0;
            // The tolerance absorbs binary error: 0.29 * 100 gives 28.999999999999996 and passes,
            // while 12.345 lies half a cent off and is refused. Above 1e9 cents the relative part
            // takes over, since the spacing of doubles grows with the amount.
            if (std::fabs(c - std::round(c)) > std::max(1e-6, std::fabs(c) * 1e-15))
                return fail(why, "金额只能精确到分");
            m = Money::fromDouble(d);
        } else if (isNumberType(in.typeId())) {
            m = Money::fromVariant(in);
        } else {
            return fail(why, "不是金额");
        }
    } catch (const MoneyOverflow &) {
        return fail(why, "超出金额范围");
    }
    // Both the text and the number paths end here, so the column's range holds for each. The
    // amount is passed on as decimal text.
    if (!m.fitsColumn()) return fail(why, "超出金额范围");
    *out = m.toString();
    return true;
}

bool toNumber(const QVariant &in, const QString &text, bool textual, QVariant *out, QString *why)
{
    if (textual) {
        const QString s = text.trimmed();
        if (s.isEmpty()) { *out = QVariant(); return true; }
        // Accepts "5", "5.", ".5" and "-1.25", but neither "1e3" nor a lone point. The trimmed
        // text is passed on as typed, so no digits are lost through a double.
        static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)$"));
        if (!decimal.match(s).hasMatch()) return fail(why, "不是数值");
        *out = s;
        return true;
    }
    if (!isNumberType(in.typeId()) || !std::isfinite(in.toDouble())) return fail(why, "不是数值");
    *out = in;
    return true;
}

// Date and time values are passed on as text in the same three forms that typed text must have.
bool toDateTime(const QVariant &in, const QString &text, bool textual, QVariant *out, QString *why)
{
    switch (in.typeId()) {
    case QMetaType::QDateTime:
        *out = in.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return in.toDateTime().isValid() || fail(why, "不是日期时间");
    case QMetaType::QDate:
        *out = in.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return in.toDate().isValid() || fail(why, "不是日期时间");
    case QMetaType::QTime:
        *out = in.toTime().toString(QStringLiteral("HH:mm:ss"));
        return in.toTime().isValid() || fail(why, "不是日期时间");
    default:
        break;
    }
    if (!textual) return fail(why, "不是日期时间");
    const QString s = text.trimmed();
    if (s.isEmpty()) { *out = QVariant(); return true; }
    // The text must match one form completely and name a real date or time: "2024-02-30" and
    // "2024-01-05 10:00" are both refused.
    if (!QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()
        && !QDate::fromString(s, QStringLiteral("yyyy-MM-dd")).isValid()
        && !QTime::fromString(s, QStringLiteral("HH:mm:ss")).isValid())
        return fail(why, "不是日期时间");
    *out = s;
    return true;
}
} // namespace

// Null is settled first, then the text checks common to all types, then the conversion for the
// declared type. The width in p.size is not applied here; ProcContext::text cuts to it.
bool convertParam(const ProcParam &p, const QVariant &in, QVariant *out, QString *why)
{
    if (!in.isValid() || in.isNull()) {
        *out = QVariant();
        return true;
    }
    const int t = in.typeId();
    const bool textual = t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::QChar;
    QString text;
    if (t == QMetaType::QByteArray) {
        // Stateless makes a byte sequence cut off at the end count as an error. The decoding
        // happens in the assignment, so hasError must be asked after it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(in.toByteArray());
        if (utf8.hasError()) return fail(why, "不是有效的文本");
    } else if (textual) {
        text = in.toString();
    }
    // Both engines store the same text, or neither does.
    if (textual && text.contains(QChar(0))) return fail(why, "含有空字符");
    // Refuses a surrogate without its partner, which has no valid UTF-8 form.
    if (textual && !QStringView(text).isValidUtf16()) return fail(why, "不是有效的文本");

    switch (p.type) {
    case ParamType::Text:
        if (textual) {
            *out = text;
            return true;
        }
        // Numbers, booleans, dates and times have a plain text form; other types, such as lists,
        // are refused.
        if (!isNumberType(t) && t != QMetaType::Bool && t != QMetaType::QDate && t != QMetaType::QDateTime
            && t != QMetaType::QTime)
            return fail(why, "不是文本");
        *out = in.toString();
        return true;
    case ParamType::Integer:
        return toInteger(in, text, textual, out, why);
    case ParamType::Money:
        return toMoney(in, text, textual, out, why);
    case ParamType::Number:
        return toNumber(in, text, textual, out, why);
    case ParamType::DateTime:
        return toDateTime(in, text, textual, out, why);
    }
    return fail(why, "类型未知");
}

ProcParamError::ProcParamError(const QString &reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}

// ---- context

QVariant ProcContext::value(const QString &name) const { return values.value(key(name)); }

// A name that was not set counts as null. Use this to tell a missing number from 0, as integer and
// money read both as zero.
bool ProcContext::isNull(const QString &name) const
{
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

namespace {
// The value of a parameter converted to `type`; undeclared names (values a
// procedure set for itself) are converted the same way.
QVariant convertedAs(const ProcContext &c, const QString &name, ParamType type)
{
    // The type asked for wins over the declared one, so integer() on a Text parameter parses its
    // text. The declaration still supplies the name shown in the refusal.
    const auto it = c.params.constFind(key(name));
    ProcParam p = it != c.params.cend() ? *it : ProcParam{name, type};
    p.type = type;
    QVariant out;
    QString why;
    if (!convertParam(p, c.value(name), &out, &why)) throw ProcParamError(paramReason(p.name, why));
    return out;
}
} // namespace

QString ProcContext::text(const QString &name) const
{
    QString s = convertedAs(*this, name, ParamType::Text).toString().trimmed();
    const auto it = params.constFind(key(name));
    // The second trim removes a blank left at the cut: with size 3, "ab cd" becomes "ab " and then
    // "ab". The size counts QChar units.
    if (it != params.cend() && it->size > 0 && s.size() > it->size)
        s = s.left(it->size).trimmed();
    return s;
}

qint64 ProcContext::integer(const QString &name) const
{
    return convertedAs(*this, name, ParamType::Integer).toLongLong();
}

Money ProcContext::money(const QString &name) const
{
    return Money::fromVariant(convertedAs(*this, name, ParamType::Money));
}

// The value shares the table with the inputs, so later reads in the same run see it. Under a name
// that is not declared as an output it does not reach the caller.
void ProcContext::setOut(const QString &name, const QVariant &v) { values.insert(key(name), v); }

// ---- registry

void ProcRegistry::add(const ProcDef &def)
{
    // Keys are rebuilt in the order of params, because execProc pairs keys[i] with params[i].
    // Adding a name again replaces the earlier definition.
    ProcDef d = def;
    d.keys.clear();
    for (const ProcParam &p : d.params) d.keys << makeKey(p.name);
    registry().insert(makeKey(d.name), d);
}

// The pointer leads into the registry's own table, so do not hold it across a call to add, which
// may move or replace the entry.
const ProcDef *ProcRegistry::find(const QString &name)
{
    // Procedure names are keyed like parameter names.
    const auto it = registry().constFind(key(name));
    return it == registry().cend() ? nullptr : &*it;
}

QStringList ProcRegistry::names()
{
    QStringList n;
    for (const ProcDef &d : registry()) n << d.name;
    // Hash order is arbitrary; sorting gives a stable list.
    n.sort();
    return n;
}

// ---- StoredProc

StoredProc::StoredProc(const QSqlDatabase &db, const QString &procName, QObject *parent,
                       const QString &objectName)
    : QObject(parent), m_db(db), m_name(procName)
{
    setObjectName(objectName);
}

void StoredProc::setProcName(const QString &name)
{
    m_name = name;
    // Values set for the former procedure must not reach the new one.
    m_values.clear();
}

void StoredProc::setParam(const QString &name, const QVariant &value)
{
    // With a procedure not yet registered, the value is stored unchecked and execProc checks it.
    if (const ProcDef *def = ProcRegistry::find(m_name)) checkDeclared(*def, name);
    m_values.insert(key(name), value);
}

QVariant StoredProc::param(const QString &name) const
{
    // The return value is that of the last execProc, whatever was stored under this name.
    if (key(name) == QLatin1String("@return_value")) return m_return;
    return m_values.value(key(name));
}

int StoredProc::execProc()
{
    const ProcDef *def = ProcRegistry::find(m_name);
    if (!def)
        throw DbError(QStringLiteral("存储过程 '%1' 不存在").arg(m_name));
    // Values set before the procedure was registered are checked here.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) checkDeclared(*def, it.key());
    // Results of the previous call are cleared, but m_values stays: inputs carry over to a
    // repeated call, and an InputOutput parameter starts from the value the last call left.
    m_reason.clear();
    m_resultFields.clear();
    m_resultRows.clear();

    // Every input is converted to its declared type before anything runs.
    const QList<ProcParam> &params = def->params;
    const QStringList &keys = def->keys;
    // Used when the call ends before its body runs, so that param() does not show outputs of an
    // earlier call. InputOutput parameters keep the caller's value.
    auto dropOutputs = [&] {
        for (int i = 0; i < params.size(); ++i)
            if (params[i].dir == ParamDir::Output) m_values.remove(keys[i]);
    };
    // The context's parameters and inputs, made once and shared by every
    // run of the body (outside its transaction).
    QHash<QString, ProcParam> declared;
    QHash<QString, QVariant> inputs;
    declared.reserve(params.size());
    inputs.reserve(params.size());
    for (int i = 0; i < params.size(); ++i) {
        const ProcParam &p = params[i];
        declared.insert(keys[i], p);
        // A pure output gets no entry in inputs, so the body reads it as null until it sets it.
        if (p.dir == ParamDir::Output) continue;
        QVariant v;
        QString why;
        // The first value that does not convert ends the call, before the before step or any
        // transaction.
        if (!convertParam(p, m_values.value(keys[i]), &v, &why)) {
            m_return = kProcBadParameter;
            m_reason = paramReason(p.name, why);
            dropOutputs();
            return m_return;
        }
        inputs.insert(keys[i], v);
    }

    // Each run has its own context, which is gone when attempt returns; this one keeps the last
    // run's results for the code after the transaction.
    ProcContext finalCtx(m_db);
    int rc = 0;
    QHash<QString, QVariant> drawn;
    // Each run starts from fresh copies, so a retry does not see what setOut stored in the run
    // before it. The two caught exceptions become ordinary refusals and roll back like them; other
    // exceptions leave the call.
    auto run = [&](const ProcFn &fn, ProcContext &ctx) {
        ctx.params = declared;
        ctx.values = inputs;
        try {
            rc = fn(ctx);
        } catch (const ProcParamError &e) {
            rc = ctx.refuse(kProcBadParameter, e.reason());
        } catch (const MoneyOverflow &) {
            rc = ctx.refuse(kProcMoneyOutOfRange, QStringLiteral("金额超出范围。"));
        }
    };
    auto attempt = [&]() {
        ProcContext ctx(m_db);
        ctx.drawn = drawn;
        run(def->fn, ctx);
        // Results are copied before the throw below, so a refused body still delivers its outputs
        // and reason. The call to refuse serves just to store the reason; its 0 is not used.
        finalCtx.values = ctx.values;
        finalCtx.resultFields = ctx.resultFields;
        finalCtx.resultRows = ctx.resultRows;
        finalCtx.refuse(0, ctx.reason());
        if (rc != 0) throw Refusal{};
    };

    const bool joined = inTransaction(m_db);
    // A refusal here ends the call without starting the body. From this context just drawn is
    // handed on to the body; values set with setOut are not.
    if (def->before) {
        ProcContext ctx(m_db);
        run(def->before, ctx);
        if (rc != 0) {
            m_return = rc;
            m_reason = ctx.reason();
            dropOutputs();
            return rc;
        }
        drawn = ctx.drawn;
    }
    try {
        // The savepoint limits a rollback to this procedure's work and leaves the caller's
        // transaction open. The definition's isolation is not applied, since the transaction is
        // the caller's.
        if (joined) {
            QSqlQuery sp(m_db);
            if (!sp.exec(QStringLiteral("SAVEPOINT ktv_proc"))) throwSqlError(sp.lastError());
            try {
                attempt();
                sp.exec(QStringLiteral("RELEASE SAVEPOINT ktv_proc"));
            } catch (...) {
                // Rolling back to a savepoint leaves it in place, so it is released as well before
                // the exception goes on.
                sp.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ktv_proc"));
                sp.exec(QStringLiteral("RELEASE SAVEPOINT ktv_proc"));
                throw;
            }
        } else {
            runInTransaction(m_db, attempt, def->isolation);
        }
    } catch (const Refusal &) {
        // nothing was kept; rc and the reason tell the caller why
    }
    // Outputs are written after a refusal by the body too. One that the body did not set becomes
    // null, replacing the value of an earlier call.
    for (int i = 0; i < params.size(); ++i)
        if (params[i].dir != ParamDir::Input) m_values.insert(keys[i], finalCtx.values.value(keys[i]));
    m_return = rc;
    m_reason = finalCtx.reason();
    m_resultFields = finalCtx.resultFields;
    m_resultRows = finalCtx.resultRows;
    return rc;
}

// An undeclared name in params throws DbError for a registered procedure. The entries in outs use
// the declared parameter names, whatever spelling the caller used, and are filled on refusal too.
int callProc(const QSqlDatabase &db, const QString &name, const QVariantMap &params,
             QVariantMap *outs, QString *reason)
{
    StoredProc sp(db, name);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        sp.setParam(it.key(), it.value());
    const int rc = sp.execProc();
    if (outs) {
        if (const ProcDef *def = ProcRegistry::find(name))
            for (const ProcParam &p : def->params)
                if (p.dir != ParamDir::Input) outs->insert(p.name, sp.param(p.name));
    }
    if (reason) *reason = sp.reason();
    return rc;
}

} // namespace ktv
