#pragma once
// Typed entries of the production procedures.
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>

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

} // namespace ktv::procs
