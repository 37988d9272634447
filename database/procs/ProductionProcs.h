#pragma once
// Typed entries of the production procedures.
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace ktv::procs {

// usp_CreateMaxOutMakeMenuNo: the next production ticket number of a
// department, "0001" to "9999" per business day ("0001" again after
// "9999"); `step` is the input text ("1"), a step of one unless it is a
// larger positive number.
struct CreateMaxOutMakeMenuNo {
    QString deptNo = {};
    QString step = QStringLiteral("1");
    QString menuNo = {};               // out: the ticket number
    Outcome call(const QSqlDatabase &db);
};

// The same number taken by one statement inside the caller's transaction
// (no procedure call around it).
QString takeTicketNumber(const QSqlDatabase &db, const QString &dept, qint64 step = 1);

// A production ticket whose lines are gone: one of the order lines it
// prints (T_出品小票明细) is no longer in T_消费明细库. SQL conditions on
// the ticket row, alias t.
extern const char *const kTicketLinesGone;

// The statements that delete the production tickets whose lines are gone,
// printed or not, and the line links of deleted tickets.
QStringList deleteGoneTicketsSql();
// The statement that deletes the line links of deleted tickets.
QString deleteLeftTicketLinksSql();

} // namespace ktv::procs
