/*
 * Gives the procedure code its common database helpers: cached UTF-8 text, thin wrappers over the
 * platform's scalar and row calls, row locking and calls by name. S supplies the text of the lock
 * statements, forUpdate adds the engine's lock clause, and lockRow joins the two and reports
 * whether the row exists. The caches are thread-local, so threads share no state through them and
 * need no mutex. On PostgreSQL a row lock ends with the transaction, so lockRow belongs inside
 * one.
 */
#include "database/procs/ProcSupport.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Statements.h"
#include <QByteArray>
#include <QHash>

namespace ktv::procs {

QString S(const char *utf8)
{
    struct Decoded {
        QByteArray bytes;
        QString text;
    };
    // By address; the bytes are compared too, so a buffer reused for
    // another text is decoded afresh.
    thread_local QHash<const char *, Decoded> decoded;
    const auto it = decoded.constFind(utf8);
    if (it != decoded.cend() && qstrcmp(it->bytes.constData(), utf8) == 0) return it->text;
    // The bound keeps the addresses of short-lived buffers from filling the cache without limit.
    // Texts already returned stay valid, because a QString shares its data by reference count.
    if (decoded.size() > 8192) decoded.clear();
    const QString text = QString::fromUtf8(utf8);
    decoded.insert(utf8, {QByteArray(utf8), text});
    return text;
}

Money sumMoney(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    return Money::fromVariant(scalar(db, sql, params));
}

void eachRow(const QSqlDatabase &db, const QString &sql, const QVariantMap &params,
             const std::function<void(const QSqlQuery &)> &fn)
{
    forEachRow(db, sql, params, fn);
}

QString forUpdate(const QSqlDatabase &db, const QString &alias)
{
    if (!isPostgres(db)) return {};
    return alias.isEmpty() ? S(" FOR UPDATE") : S(" FOR UPDATE OF ") + alias;
}

bool lockRow(const QSqlDatabase &db, Locked what, const QVariant &key)
{
    if (key.isNull() || key.toString().isEmpty()) return false;
    const char *sql = "";
    switch (what) {
    case Locked::Bill: sql = "SELECT 1 FROM T_帐单库 WHERE 帐单号 = :k"; break;
    case Locked::OpenBill: sql = "SELECT 1 FROM T_帐单库 WHERE 帐单号 = :k AND 帐单状态代码 = 0"; break;
    case Locked::Room: sql = "SELECT 1 FROM T_房台库 WHERE 房台代码 = :k"; break;
    case Locked::Line: sql = "SELECT 1 FROM T_消费明细库 WHERE ID = :k"; break;
    case Locked::Clerk: sql = "SELECT 1 FROM T_点单员 WHERE 员工代码 = :k"; break;
    case Locked::Giver: sql = "SELECT 1 FROM T_高级经营权限人 WHERE 员工代码 = :k"; break;
    case Locked::MemberCard: sql = "SELECT 1 FROM T_会员卡信息 WHERE 会员卡编号 = :k"; break;
    case Locked::OpenMemberCard: sql = "SELECT 1 FROM T_会员卡信息 WHERE 会员卡编号 = :k AND 状态代码 = 0"; break;
    }
    // The statement of each row kind, made once per engine.
    thread_local QString made[2][int(Locked::OpenMemberCard) + 1];
    // The last enumerator sizes this array, so a new kind placed after OpenMemberCard needs the
    // bound changed too.
    QString &text = made[isPostgres(db) ? 1 : 0][int(what)];
    if (text.isEmpty()) text = S(sql) + forUpdate(db);
    return scalar(db, text, {{S("k"), key}}).isValid();
}

Outcome callNamed(const QSqlDatabase &db, const QString &name, const QVariantMap &in, QVariantMap *outs)
{
    Outcome o;
    o.code = callProc(db, name, in, outs, &o.reason);
    return o;
}

} // namespace ktv::procs
