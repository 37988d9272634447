/*
 * Checks and changes staff accounts kept in one table per role. A logon role gives a table name;
 * the database functions take that name with an operator code, match it against one fixed list and
 * then run a single statement. Table and column names cannot be bound as SQL parameters, so they
 * are put into the text, while codes and digests are bound.
 */
#include "shared/Operators.h"
#include "platform/Dataset.h"
#include "platform/Password.h"
#include <QRegularExpression>
#include <QStringList>

namespace ktv::shared {

// An unlisted role, such as 8, gives an empty name, which knownTable refuses, so no query runs for
// it.
QString logonRoleTable(int role)
{
    switch (role) {
    case 0: case 4: case 6: return QStringLiteral("T_收银员");
    case 1: return QStringLiteral("T_咨客员");
    case 2: return QStringLiteral("T_出品员");
    case 3: return QStringLiteral("E_人事管理员");
    case 5: return QStringLiteral("T_后台查询员");
    case 7: return QStringLiteral("T_系统管理员");
    default: return QString();
    }
}

namespace {
// Holds two tables that no logon role leads to, T_点单员 and T_高级经营权限人. A new operator table must be
// added here, or password checks and changes on it fail.
bool knownTable(const QString &table)
{
    static const QStringList tables = {QStringLiteral("T_收银员"), QStringLiteral("T_咨客员"), QStringLiteral("T_出品员"),
                                       QStringLiteral("E_人事管理员"), QStringLiteral("T_后台查询员"),
                                       QStringLiteral("T_系统管理员"), QStringLiteral("T_点单员"),
                                       QStringLiteral("T_高级经营权限人")};
    return tables.contains(table, Qt::CaseInsensitive);
}

// A right is one of the Boolean columns, named in code: 启用 and letters.
bool rightColumn(const QString &right)
{
    // Without the Unicode option \w matches ASCII only and 启用允许积分兑换 would be refused; with it that
    // name passes, while "启用a = 1" fails at the blank.
    static const QRegularExpression pattern(QStringLiteral("^启用\\w+$"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(right).hasMatch();
}
} // namespace

bool checkOperatorPassword(const QSqlDatabase &db, const QString &table, const QString &code,
                           const QString &password, QString *name, const QString &right)
{
    if (!knownTable(table) || code.trimmed().isEmpty()) return false;
    if (!right.isEmpty() && !rightColumn(right)) return false;
    Dataset ds(db);
    // A disabled operator or one lacking the right yields no row, so the caller gets the same
    // false as for a wrong password.
    ds.setSql(QStringLiteral("SELECT 员工姓名, 密码 FROM %1 WHERE 员工代码 = :code AND 启用状态 = 1").arg(table)
              + (right.isEmpty() ? QString() : QStringLiteral(" AND %1 = 1").arg(right)));
    ds.bind(QStringLiteral("code"), code.trimmed());
    if (ds.open() == 0) return false;
    if (!verifyPassword(password, ds.field(QStringLiteral("密码")).asString())) return false;
    // Written only after the password matched; on failure the caller's string keeps its old value.
    if (name) *name = ds.field(QStringLiteral("员工姓名")).asTrimmed();
    return true;
}

int setOperatorPassword(const QSqlDatabase &db, const QString &table, const QString &code, const QString &newPassword)
{
    if (!knownTable(table) || newPassword.isEmpty()) return 0;
    return execSql(db, QStringLiteral("UPDATE %1 SET 密码 = :p WHERE 员工代码 = :c").arg(table),
                   {{QStringLiteral("p"), hashPassword(newPassword)}, {QStringLiteral("c"), code.trimmed()}});
}

bool readOperatorRights(const QSqlDatabase &db, const QString &table, const QString &code,
                        std::initializer_list<OperatorRight> rights)
{
    QStringList columns;
    for (const OperatorRight &r : rights) columns << QString::fromUtf8(r.column);
    bool found = false;
    if (knownTable(table) && !columns.isEmpty()) {
        Dataset ds(db);
        ds.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE 员工代码 = :c").arg(columns.join(QLatin1String(", ")), table));
        ds.bind(QStringLiteral("c"), code.trimmed());
        found = ds.open() > 0;
        int i = 0;
        // Without a row, found stops the expression before the field is read. The index stays in
        // step because columns was filled from the same list in the same order.
        for (const OperatorRight &r : rights) *r.flag = found && ds.field(columns[i++]).asBool();
    } else {
        for (const OperatorRight &r : rights) *r.flag = false;
    }
    return found;
}

} // namespace ktv::shared
