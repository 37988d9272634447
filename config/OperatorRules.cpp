/*
 * Keeps the staff tables consistent while operators are numbered, saved and deleted. A save or
 * delete runs in one transaction: locks first, then the checks that need the old state, the write,
 * and for administrators a check of the result. A Refusal thrown inside rolls everything back and
 * comes out as an ordinary Outcome, while database errors pass on to the caller. The dataset is
 * brought up to date only after the transaction has succeeded.
 */
#include "config/OperatorRules.h"
#include "platform/Db.h"
#include "shared/Operators.h"
#include <QRegularExpression>
#include <QSet>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

// For rights whose caption is the column name itself, so each name is written once.
QList<QPair<QString, QString>> sameCaptions(std::initializer_list<const char *> columns)
{
    QList<QPair<QString, QString>> r;
    for (const char *c : columns) r.append({S(c), S(c)});
    return r;
}

QList<OperatorKind> makeKinds()
{
    // The leading number of each entry equals its position in the list, and operatorKind looks
    // kinds up by position; an entry inserted in the middle would shift the later ones.
    QList<OperatorKind> k;
    k.append({0, ClerkTable, S("点单员设置"), "PanelDD",
              {{S("启用包房点菜"), S("包房点菜")},
               {S("启用大堂点菜"), S("大堂点菜")},
               {S("启用传菜"), S("允许传菜")},
               {S("启用开台"), S("允许开台")},
               {S("启用预订房台"), S("允许订位")}}});
    k.append({1, S("T_收银员"), S("收银员设置"), "PanelSY",
              sameCaptions({"启用允许开台", "启用允许转并台", "启用允许修改明细", "启用允许修改帐单", "启用允许点单",
                            "启用允许废单", "启用允许会员业务", "启用允许会员卡充值", "启用允许补单", "启用允许二次开台",
                            "启用公关管理"})});
    k.append({2, S("T_咨客员"), S("咨客员设置"), "PanelZK",
              sameCaptions({"启用允许开台", "启用允许转并台", "启用允许预订登记", "启用允许删除预订登记",
                            "启用允许修改订位人", "启用允许置空台", "启用允许二次开台"})});
    k.append({3, S("T_出品员"), S("出品员设置"), "PanelCP", {}});
    k.append({4, S("T_后台查询员"), S("后台查询员设置"), "PanelHT",
              sameCaptions({"启用补单查询", "启用出品查询", "启用订位查询", "启用公关业务查询", "启用会员卡消费查询",
                            "启用勘误查询", "启用签单/记帐/公司数/查询", "启用取消单查询", "启用提成查询", "启用退品查询",
                            "启用营业房态查询", "启用营业汇总", "启用营业即时信息查询", "启用营业明细",
                            "启用营业消费状况查询", "启用员工业绩", "启用赠送打折查询", "启用帐单查询", "启用转/并台查询",
                            "启用数据库维护"})});
    k.append({5, S("E_人事管理员"), S("人事管理员设置"), "PanelRS",
              sameCaptions({"启用允许人事审核", "启用允许建立人事档案", "启用允许建立应聘档案", "启用允许录用考核",
                            "启用允许人事变动", "启用允许人事考勤", "启用允许考核奖惩"})});
    k.append({6, AdminTable, S("系统管理员设置"), "PanelXT", {{S("启用系统设置"), S("启用系统设置")}}});
    return k;
}

int count(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    return scalar(db, sql, params).toInt();
}

bool isAdministratorTable(const QString &table) { return table.compare(AdminTable, Qt::CaseInsensitive) == 0; }

// After the change, inside its transaction: the logged-on administrator
// keeps his row, his enabled state and his right, and some enabled
// administrator with the right remains.
Outcome administratorsKept(const QSqlDatabase &db, const QString &loggedOnId)
{
    // An empty id skips this test, and so does "System", which needs no row of its own. The test
    // for a last administrator below still applies to both.
    if (!loggedOnId.isEmpty()
        && count(db, S("SELECT COUNT(*) FROM T_系统管理员 WHERE 员工代码 = :c AND 启用状态 = 1 AND 启用系统设置 = 1"),
                 {{S("c"), loggedOnId}}) == 0
        && loggedOnId != QLatin1String("System"))
        return Outcome::refused(OwnAdministratorText);
    if (count(db, S("SELECT COUNT(*) FROM T_系统管理员 WHERE 启用状态 = 1 AND 启用系统设置 = 1"), {}) == 0)
        return Outcome::refused(LastAdministratorText);
    return Outcome::ok();
}

// The rules spanning rows that a save or delete of the table checks: their
// lock is taken before anything is read, so two stations check one after
// the other.
void lockRulesOf(const QSqlDatabase &db, const QString &table)
{
    if (isAdministratorTable(table)) lockRule(db, QStringLiteral("operators: an administrator remains"));
    // Clerks and managers share one lock name because each table's check reads the other. With
    // separate locks, two stations could add the same code to both tables at once.
    if (table.compare(ClerkTable, Qt::CaseInsensitive) == 0 || table.compare(ManagerTable, Qt::CaseInsensitive) == 0)
        lockRule(db, QStringLiteral("operators: clerk or manager"));
}

// Thrown inside a transaction to roll it back with a refusal.
struct Refusal {
    // Carries the text to show; leaving the lambda with a plain return would not signal a
    // rollback.
    Outcome outcome;
};
} // namespace

const OperatorKind &operatorKind(int kind)
{
    static const QList<OperatorKind> kinds = makeKinds();
    // A number outside the list falls back to entry 4, the back-office query operators, instead of
    // indexing past the end.
    return kinds.at(kind >= 0 && kind < kinds.size() ? kind : 4);
}

bool isOperatorCode(const QString &code)
{
    static const QRegularExpression six(QStringLiteral("^\\d{6}$"));
    return six.match(code).hasMatch();
}

bool codeInTable(const QSqlDatabase &db, const QString &table, const QString &code)
{
    // A table name cannot be a bound parameter, so it is put into the text and must come from the
    // program's own constants; the code is bound.
    return count(db, S("SELECT COUNT(*) FROM %1 WHERE 员工代码 = :c").arg(table), {{S("c"), code.trimmed()}}) > 0;
}

CodeOutcome nextFreeOperatorCode(const QSqlDatabase &db, const QString &table, const QString &baseCode)
{
    QSet<QString> taken;
    QString sql = S("SELECT 员工代码 FROM %1").arg(table);
    // A clerk may not share a code with a manager, so manager codes count as taken too.
    if (table.compare(ClerkTable, Qt::CaseInsensitive) == 0) sql += S(" UNION SELECT 员工代码 FROM T_高级经营权限人");
    Dataset codes(db);
    codes.setSql(sql);
    codes.open();
    for (int r = 0; r < codes.recordCount(); ++r) taken.insert(codes.valueAt(r, 0).toString().trimmed());
    // Steps upward from the base until a code is free: with base "000004" and "000005" and
    // "000006" taken, the result is "000007". Gaps below the base are not looked for, and the loop
    // also ends when the limit is reached.
    CodeOutcome c = nextOperatorCode(baseCode);
    while (c.made() && taken.contains(c.code)) c = nextOperatorCode(c.code);
    return c;
}

Outcome exclusionOf(const QSqlDatabase &db, const QString &table, const QString &code)
{
    // Checked in both directions, by the table being written; for the other tables the answer is
    // always ok.
    if (table.compare(ClerkTable, Qt::CaseInsensitive) == 0 && codeInTable(db, ManagerTable, code))
        return Outcome::refused(ClerkIsManagerText);
    if (table.compare(ManagerTable, Qt::CaseInsensitive) == 0 && codeInTable(db, ClerkTable, code))
        return Outcome::refused(ManagerIsClerkText);
    return Outcome::ok();
}

Outcome saveOperatorRow(QSqlDatabase db, Dataset &row, const QString &table, const QString &password,
                        const QString &loggedOnId)
{
    // Lets a save that changes nothing but the password take the same path as any other.
    if (row.state() == Dataset::Browse) row.edit();
    const QString code = row.value(S("员工代码")).toString().trimmed();
    if (!isOperatorCode(code)) return Outcome::refused(OperatorCodeText);
    const bool inserting = row.state() == Dataset::Insert;
    // Prepared once because a duplicate can show up in two places: the check before writing, and
    // the key error caught below.
    const Outcome taken = Outcome::refused(table.compare(ManagerTable, Qt::CaseInsensitive) == 0 ? ManagerDuplicateText
                                                                                                : OperatorTakenText);
    QVector<QVariant> written;
    try {
        runInTransaction(db, [&] {
            // Locks come before the first read, so what the checks see cannot be changed by
            // another station that follows the same rules.
            lockRulesOf(db, table);
            const Outcome excluded = exclusionOf(db, table, code);
            if (!excluded.done()) throw Refusal{excluded};
            if (inserting && codeInTable(db, table, code)) throw Refusal{taken};
            // The row must exist before the password is set, since setting it addresses the row by
            // table and code.
            written = row.writePending();
            if (!password.isEmpty()) {
                shared::setOperatorPassword(db, table, code, password);
                // The stored value is read back into the written values, so the dataset holds what
                // the table holds. A negative index means this dataset has no such column.
                const int i = row.fieldIndex(S("密码"));
                if (i >= 0)
                    written[i] = scalar(db, S("SELECT 密码 FROM %1 WHERE 员工代码 = :c").arg(table), {{S("c"), code}});
            }
            // Checked after the write because the rule is about the result: disabling the last
            // administrator is seen here, and the throw undoes it.
            if (isAdministratorTable(table)) {
                const Outcome kept = administratorsKept(db, loggedOnId);
                if (!kept.done()) throw Refusal{kept};
            }
        });
    } catch (const Refusal &r) {
        return r.outcome;
    } catch (const DbError &e) {
        // Another station added the code meanwhile: its key refused this one.
        if (inserting && !e.isOutcomeUnknown() && !e.isConnectionLost() && codeInTable(db, table, code)) return taken;
        throw;
    }
    // Skipped on a refusal or error, so the user's input stays pending and can be corrected.
    row.acceptWritten(written);
    return Outcome::ok();
}

Outcome deleteOperatorRow(QSqlDatabase db, Dataset &row, const QString &table, const QString &loggedOnId)
{
    // Taken from the current row before the transaction, as the delete goes by code and not
    // through the dataset.
    const QString code = row.field(S("员工代码")).asTrimmed();
    try {
        runInTransaction(db, [&] {
            lockRulesOf(db, table);
            execSql(db, S("DELETE FROM %1 WHERE 员工代码 = :c").arg(table), {{S("c"), code}});
            // As in saving, the rule is tested on what remains, so an administrator's own row or
            // the last one comes back by rollback.
            if (isAdministratorTable(table)) {
                const Outcome kept = administratorsKept(db, loggedOnId);
                if (!kept.done()) throw Refusal{kept};
            }
        });
    } catch (const Refusal &r) {
        return r.outcome;
    }
    // The row was removed behind the dataset's back, so it is read again.
    row.requery();
    return Outcome::ok();
}

void storeCardSerial(const QSqlDatabase &db, const QString &table, const QString &code, const QString &serialText)
{
    // Only the two tables of staff cards; the name is never the caller's text.
    const QString t = table.compare(ManagerTable, Qt::CaseInsensitive) == 0 ? ManagerTable : ClerkTable;
    // Any table other than the managers' ends up as the clerks'. A code without a row changes
    // nothing and is not reported.
    execSql(db, S("UPDATE %1 SET cardserial = :s WHERE 员工代码 = :c").arg(t), {{S("s"), serialText}, {S("c"), code.trimmed()}});
}

} // namespace ktv::config
