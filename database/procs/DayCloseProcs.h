#pragma once
// Typed entries of the day close (usp_Halvik) and the practice close
// (usp_Halvik_Exercise), with what the day-initialization wizard shares
// with them: the step labels and the checks for unfinished business.
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace ktv::procs {

constexpr int kDayCloseSteps = 14;

// The label of step 0 to 13 as the wizard lists it.
QString dayCloseStepLabel(int step);

// The three checks for unfinished business, in order: open bills that are
// not instant-pay bills, unpaid instant-pay lines, order clerks whose
// running amount is not 0. Each is a SELECT; a row is a finding.
QStringList dayCloseCheckSql();

// The statements with which the steps 2 to 7, 12 and 13 move rows into the
// history (bound :d, the day being closed) or clear what it holds; none for
// the other steps.
QStringList dayCloseMoveStatements(const QSqlDatabase &db, int step);
// The tables whose statistics are refreshed after the step (ANALYZE).
QStringList tablesMovedBy(int step);
// The tables whose statistics are refreshed before the step reads them.
QStringList tablesSummarisedBy(int step);
void refreshStatistics(const QSqlDatabase &db, const QStringList &tables);
// The planner's statistics of every table: after a database is created and
// after bulk loads.
void refreshStatistics(const QSqlDatabase &db);

// Why a close of `day` may not run: the day has not begun by the clock (its
// date is later than the business date of now). "" when it may.
QString dayNotBegun(const QString &day);

// The business day of a close that began and has not finished ("" when none).
QString unfinishedDayClose(const QSqlDatabase &db);

// The business day a close works on: the day of an unfinished close, else
// the open business day.
QString dayToClose(const QSqlDatabase &db);

// usp_Halvik: one step of the day close, in its own transaction. A step
// runs only when the step before it is done (else 2) and marks itself done
// in S_日结状态; a step already done returns 0 and changes nothing. Step 0
// re-checks the three checks (a finding returns 1, nothing changed),
// refuses a day that has not begun (3, dayNotBegun) and opens the run; step 13 ends it. `workDay` is the day the caller checked
// ("" for dayToClose), `station` the computer that runs it (written to the
// run record and the operation log). A database error is a failed step:
// code 1 with the error's text, nothing of the step kept.
struct Halvik {
    int doAction = 0;
    QString workDay = {};
    QString station = {};
    Outcome call(const QSqlDatabase &db) const;
};

// usp_Halvik_Exercise: one step of the practice close (business data and
// history, reservations and walk-outs removed; master data, member cards and
// counters kept). While the open business day has not begun by the clock,
// every step refuses (3) and changes nothing. Errors as for Halvik.
struct HalvikExercise {
    int doAction = 0;
    QString station = {};
    Outcome call(const QSqlDatabase &db) const;
};

// The distinct pay types of a bill's payment lines in ID order, joined with
// "+": the bill's 付款方式 once it is settled.
QString settlementPayTypes(const QSqlDatabase &db, const QString &bill);

} // namespace ktv::procs
