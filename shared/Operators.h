#pragma once
// Operator tables by logon role and the one password check and change
// that every program uses (salted digests, never the typed text).
#include <QSqlDatabase>
#include <QString>
#include <initializer_list>

namespace ktv::shared {

// The operator table of a logon role (0, 4, 6 cashier; 1 reception; 2
// production; 3 personnel; 5 back office; 7 administrator); "" for others.
QString logonRoleTable(int role);

// Checks the password of an enabled operator who, when `right` names one of
// the table's Boolean 启用… columns, also holds that right. On success fills
// *name with the operator's name from the row.
bool checkOperatorPassword(const QSqlDatabase &db, const QString &table, const QString &code,
                           const QString &password, QString *name = nullptr, const QString &right = QString());
// Stores the digest of a new password; refuses an empty one. Returns the
// rows changed (0 or 1).
int setOperatorPassword(const QSqlDatabase &db, const QString &table, const QString &code,
                        const QString &newPassword);

// A right of an operator: a Boolean column of its row and the flag it fills.
struct OperatorRight {
    const char *column;
    bool *flag;
};
// Reads the rights from the operator's row; without a row every flag is
// false. Returns whether the row was there.
bool readOperatorRights(const QSqlDatabase &db, const QString &table, const QString &code,
                        std::initializer_list<OperatorRight> rights);

} // namespace ktv::shared
