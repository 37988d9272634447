#pragma once
// The operators of the seven roles and the privileged persons: their
// tables and rights, how codes are proposed, and the saves and deletes that
// check the rules every program relies on (one person is an order clerk or
// a privileged person, never both; an enabled administrator with the
// configuration right always remains). Each save or delete is one
// transaction; a refusal writes nothing.
#include "config/MasterCodes.h"
#include "platform/Dataset.h"
#include "platform/Outcome.h"
#include <QList>
#include <QPair>
#include <QSqlDatabase>

namespace ktv::config {

// TOperatorKind: 0 order clerks ... 6 system administrators.
struct OperatorKind {
    int kind;
    QString table;
    QString caption;                          // window caption
    const char *panel;                        // the rights group's object name
    QList<QPair<QString, QString>> rights;    // Boolean column, check box caption
};
const OperatorKind &operatorKind(int kind);   // kinds outside 0..6 give kind 4
inline const QString ManagerTable = QStringLiteral("T_高级经营权限人");
inline const QString ClerkTable = QStringLiteral("T_点单员");
inline const QString AdminTable = QStringLiteral("T_系统管理员");

inline const QString ClerkIsManagerText = QStringLiteral(
    "该员工代码已经是打折、赠送、签单人，不能再加入点单员。\n如须加入点单员，请先从打折、赠送、签单人中删除该员工!!!");
inline const QString ManagerIsClerkText = QStringLiteral(
    "该员工代码已经是点单员，不能再加入打折、赠送、签单人。\n如须加入打折、赠送、签单人，请先从点单员中删除该员工!!!");
inline const QString OperatorCodeText = QStringLiteral("员工代码必须是6位数字。");
inline const QString OperatorTakenText = QStringLiteral("该员工代码已经存在，不能重复加入。");
inline const QString OperatorLimitText = QStringLiteral("员工代码已经达到999999，不能再增加操作员。");
inline const QString OwnAdministratorText =
    QStringLiteral("不能删除或停用当前登录的系统管理员，也不能取消其“启用系统设置”权限。");
inline const QString LastAdministratorText =
    QStringLiteral("必须至少保留一个启用并具有“启用系统设置”权限的系统管理员。");
inline const QString NoPasswordText = QStringLiteral("该人员尚未设置密码，设置密码之前不能登录。");
inline const QString ManagerDuplicateText =
    QStringLiteral("您输入的员工代码有重复的记录存在，请输入其他工号，以保证工号的唯一性。");

// Exactly six digits.
bool isOperatorCode(const QString &code);
// The next code after the base ("%06d" of base + 1; a base that is not a
// number counts as 1) that no row of the table holds and, for order clerks,
// no privileged person holds either.
CodeOutcome nextFreeOperatorCode(const QSqlDatabase &db, const QString &table, const QString &baseCode);
// Whether a row of the table holds the code.
bool codeInTable(const QSqlDatabase &db, const QString &table, const QString &code);
// The clerk/manager exclusion for a code about to be in `table`: refused
// with the message of that table when the other one holds the code.
Outcome exclusionOf(const QSqlDatabase &db, const QString &table, const QString &code);

// Saves the operator or privileged person pending in `row` (a dataset over
// `table` in edit or insert state): the code check, the exclusion, the row's
// changed columns, the digest of a typed password and, for administrators,
// the lock-out guard, in one transaction. Refused or failed: nothing is
// written and the row keeps its state. An empty password keeps the digest.
Outcome saveOperatorRow(QSqlDatabase db, Dataset &row, const QString &table, const QString &password,
                        const QString &loggedOnId);
// Deletes the current row of `row` (administrators: under the lock-out guard).
Outcome deleteOperatorRow(QSqlDatabase db, Dataset &row, const QString &table, const QString &loggedOnId);

// Stores the serial of a person's staff card (unsigned decimal text) in the
// cardserial of the person's row of T_点单员 or T_高级经营权限人.
void storeCardSerial(const QSqlDatabase &db, const QString &table, const QString &code, const QString &serialText);

} // namespace ktv::config
