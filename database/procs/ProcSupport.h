#pragma once
// What the procedure files share: parameter declarations, UTF-8 literals,
// sums of money and row loops over a SELECT.
#include "platform/Money.h"
#include "platform/Outcome.h"
#include "platform/StoredProc.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantMap>
#include <functional>

namespace ktv::procs {

// Input ranges every procedure holds to; a value outside is refused with a
// reason, never clamped. Amounts must fit NUMERIC(14,2) (Money::fitsColumn);
// the procedure layer has already refused values of the wrong type.
constexpr qint64 kMaxItemCount = 9999;    // an ordered count
constexpr qint64 kMaxGuests = 999;        // the guests of one opening

// A UTF-8 text as a QString. The procedures' texts (statements, names) are
// literals asked for on every call: each is decoded once per thread.
QString S(const char *utf8);

inline ProcParam in(const char *name, ParamType t, int size = 0) { return {S(name), t, size, ParamDir::Input}; }
inline ProcParam out(const char *name, ParamType t, int size = 0) { return {S(name), t, size, ParamDir::Output}; }
inline ProcParam inout(const char *name, ParamType t, int size = 0) { return {S(name), t, size, ParamDir::InputOutput}; }

// The one value of a SELECT read as money (0 when there is no row or NULL).
Money sumMoney(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {});

// Runs a SELECT and hands each row to fn.
void eachRow(const QSqlDatabase &db, const QString &sql, const QVariantMap &params,
             const std::function<void(const QSqlQuery &)> &fn);

// Row locks. Every transaction takes them in one order: the bill row first,
// then the room (and the bill's lines), then the people rows whose figures
// change (order clerk, giver, member card). On PostgreSQL (READ COMMITTED) the row is read FOR
// UPDATE and held to the end of the transaction: a second station waits and
// then reads it as the first left it. On SQLite BEGIN IMMEDIATE already
// holds the whole database and the row is only read.
enum class Locked { Bill, OpenBill, Room, Line, Clerk, Giver, MemberCard, OpenMemberCard };
// Locks the row of `key` (OpenBill: a bill with 帐单状态代码 0; Line: a
// T_消费明细库 ID; OpenMemberCard: a card with 状态代码 0); false when there
// is none.
bool lockRow(const QSqlDatabase &db, Locked what, const QVariant &key);
inline bool lockOpenBill(const QSqlDatabase &db, const QString &bill) { return lockRow(db, Locked::OpenBill, bill); }
// The clause that locks what a SELECT reads (" FOR UPDATE", or " FOR UPDATE
// OF alias" for one table of a join); empty on SQLite.
QString forUpdate(const QSqlDatabase &db, const QString &alias = {});

// Runs a registered procedure (its own transaction, or a savepoint in the
// caller's): the outcome, and the output parameters by name in `outs`. The
// typed entries of the procedure families are written over it.
Outcome callNamed(const QSqlDatabase &db, const QString &name, const QVariantMap &in, QVariantMap *outs = nullptr);

} // namespace ktv::procs
