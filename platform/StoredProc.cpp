#include "platform/StoredProc.h"
#include "platform/Db.h"
#include <QHash>
#include <QSqlQuery>
#include <QSqlError>

namespace ktv {

namespace {
QString key(const QString &name)
{
    QString k = name.toLower();
    if (!k.startsWith(QLatin1Char('@'))) k.prepend(QLatin1Char('@'));
    return k;
}

QHash<QString, ProcDef> &registry()
{
    static QHash<QString, ProcDef> r;
    return r;
}

struct Refusal {};

// A value for a parameter the procedure does not declare would be dropped
// and the parameter left NULL: refused instead, naming both.
void checkDeclared(const ProcDef &def, const QString &name)
{
    const QString paramKey = key(name);
    if (def.hasReturnValue && paramKey == QLatin1String("@return_value")) return;
    for (const ProcParam &p : def.params)
        if (key(p.name) == paramKey) return;
    throw DbError(QStringLiteral("存储过程 '%1' 没有参数 '%2'").arg(def.name, name));
}
} // namespace

// ---- context

QVariant ProcContext::value(const QString &name) const { return values.value(key(name)); }

bool ProcContext::isNull(const QString &name) const
{
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

QString ProcContext::text(const QString &name) const
{
    QString s = value(name).toString().trimmed();
    const auto it = params.constFind(key(name));
    if (it != params.cend() && it->size > 0 && s.size() > it->size)
        s = s.left(it->size).trimmed();
    return s;
}

qint64 ProcContext::integer(const QString &name) const
{
    const QVariant v = value(name);
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    return ok ? i : qint64(v.toString().trimmed().toDouble());
}

Money ProcContext::money(const QString &name) const { return Money::fromVariant(value(name)); }

void ProcContext::setOut(const QString &name, const QVariant &v) { values.insert(key(name), v); }

// ---- registry

void ProcRegistry::add(const ProcDef &def) { registry().insert(def.name.toLower(), def); }

const ProcDef *ProcRegistry::find(const QString &name)
{
    const auto it = registry().constFind(name.toLower());
    return it == registry().cend() ? nullptr : &*it;
}

QStringList ProcRegistry::names()
{
    QStringList n;
    for (const ProcDef &d : registry()) n << d.name;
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
    m_values.clear();
}

void StoredProc::setParam(const QString &name, const QVariant &value)
{
    if (const ProcDef *def = ProcRegistry::find(m_name)) checkDeclared(*def, name);
    m_values.insert(key(name), value);
}

QVariant StoredProc::param(const QString &name) const
{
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
    m_reason.clear();
    m_resultFields.clear();
    m_resultRows.clear();

    ProcContext finalCtx(m_db);
    int rc = 0;
    auto attempt = [&]() {
        ProcContext ctx(m_db);
        for (const ProcParam &p : def->params) {
            ctx.params.insert(key(p.name), p);
            if (p.dir != ParamDir::Output)
                ctx.values.insert(key(p.name), m_values.value(key(p.name)));
        }
        rc = def->fn(ctx);
        finalCtx.values = ctx.values;
        finalCtx.resultFields = ctx.resultFields;
        finalCtx.resultRows = ctx.resultRows;
        finalCtx.refuse(0, ctx.reason());
        if (rc != 0) throw Refusal{};
    };

    const bool joined = inTransaction(m_db);
    try {
        if (joined) {
            QSqlQuery sp(m_db);
            if (!sp.exec(QStringLiteral("SAVEPOINT ktv_proc"))) throwSqlError(sp.lastError());
            try {
                attempt();
                sp.exec(QStringLiteral("RELEASE SAVEPOINT ktv_proc"));
            } catch (...) {
                sp.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ktv_proc"));
                sp.exec(QStringLiteral("RELEASE SAVEPOINT ktv_proc"));
                throw;
            }
        } else {
            runInTransaction(m_db, attempt);
        }
    } catch (const Refusal &) {
        // nothing was kept; rc and the reason tell the caller why
    }
    for (const ProcParam &p : def->params)
        if (p.dir != ParamDir::Input)
            m_values.insert(key(p.name), finalCtx.values.value(key(p.name)));
    m_return = rc;
    m_reason = finalCtx.reason();
    m_resultFields = finalCtx.resultFields;
    m_resultRows = finalCtx.resultRows;
    return rc;
}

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
