#pragma once
// The personnel counters: applicant numbers ("YP" + yyMMdd + 4 digits), file
// numbers ("RS" + yyMMdd + 4 digits) and employee codes (6 digits). Each
// issue is one atomic statement on the counter row, so two stations never
// get the same number; a give-back steps the counter back only while it
// still holds the number given back, so it never re-issues another
// station's number.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace ktv::personnel {

enum class Counter { Applicant, PersonnelFile, Employee };

struct NumberOutcome {
    QString number;         // the number issued; empty when refused
    QString refusal;        // why nothing was issued
    bool ok() const { return refusal.isEmpty(); }
};

// "编号已用尽，请与系统管理员联系。"
QString exhaustedMessage();

// Issues the next number of the counter on the given day.
NumberOutcome issueNumber(const QSqlDatabase &db, Counter counter, const QDate &today);
// Gives `issued` back: the counter becomes today's date with the counter
// part less one (employee codes: the code less one), but only while it
// still holds `issued`. Returns true when it was given back, false when a
// gap is left.
bool giveBackNumber(const QSqlDatabase &db, Counter counter, const QString &issued, const QDate &today);

// The counter part of a number (characters 9 to 12, or the whole code);
// -1 when it is not a number.
int counterPart(Counter counter, const QString &number);

} // namespace ktv::personnel
