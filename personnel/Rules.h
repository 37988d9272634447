#pragma once
// The personnel program's rules as plain functions: identity numbers,
// personal data, attendance codes and counts, the monthly recomputation,
// shift-plan days and the list filters. Windows call these and show what
// they return.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace ktv::personnel {

// ---- identity numbers

struct IdNumberInfo {
    bool empty = false;        // nothing typed: no check
    bool valid = false;
    QString region;            // DQ of the region
    QString birthDate;         // "yyyy-MM-dd"
    QString sex;               // "男" or "女"
};
// Checks an identity number: the first six characters name a known region
// (regionOf returns a null text for an unknown one), the length is 15 or 18,
// the birth date characters make a real date and the sex character is a
// digit.
IdNumberInfo parseIdNumber(const QString &text, const std::function<QString(const QString &)> &regionOf);
QString invalidIdMessage();    // "身份证号码无效！请核对！"

// ---- personal data: shown only with the right to make such records

bool isPersonalField(const QString &field);
QStringList personalFields();
QString maskedText();

// ---- attendance codes

struct AttendanceCounts {
    int present = 0, late = 0, early = 0, absent = 0, leave = 0;
    bool operator==(const AttendanceCounts &o) const
    {
        return present == o.present && late == o.late && early == o.early && absent == o.absent && leave == o.leave;
    }
};
// Counts the day codes (null days and codes outside the table count nowhere).
AttendanceCounts countDays(const QVector<QVariant> &days);
// The month "yyyy-MM" of a month button: always the given year.
QString monthText(int year, int month);

struct RecalcOutcome {
    int records = 0;           // daily records read
    int skipped = 0;           // records whose employee has no file
    int sheetsMade = 0;        // sheets made from the file
    int sheetsWritten = 0;
    int recordsWritten = 0;
};
// Recomputes the monthly sheets of a month from its daily records and its
// shift plan, in one transaction: a missing punch makes the record 5, a
// special approval 1, a plan rest day (S = 10) makes the sheet's day 10;
// each sheet with records gets its counts over all its days. A record whose
// employee has no sheet gets one made from the file; without a file it is
// skipped. Each changed row is written once.
RecalcOutcome recalcMonthAttendance(QSqlDatabase db, const QString &month);

// ---- shift plans

struct PlanDay {
    QVariant code;             // null, 1 or 10
    QString start, end;        // "HH:mm:ss"
};
// The days of one plan row from the batch panel: every day gets the times,
// working days the code (null or 1), rest days 10 — every (n + 1)th day
// with everyN, else the listed day numbers ("6,13,19,26").
QVector<PlanDay> planDays(const QString &start, const QString &end, bool everyN, int n, const QString &restDays,
                          bool workingAsOne);
// Day numbers 1 to 31 of a comma-separated text; anything else marks no day.
QList<int> restDayList(const QString &text);

// ---- list filters

// Department and date filter of the change, departure and reward lists:
// nullopt when only one date is filled (the list stays as it was);
// otherwise the condition (possibly empty) with its parameters. Dates are
// typed in the short date format or as yyyy-MM-dd.
struct Condition {
    QString where;
    QVariantMap params;
};
std::optional<Condition> deptDateFilter(const QString &deptColumn, const QString &dept, const QString &from,
                                        const QString &to, const QString &allDepts = QStringLiteral("全部部门"));
// A typed date as yyyy-MM-dd; empty when it is not a date.
QString isoDate(const QString &typed);
// The system's short date format, its year always of four digits.
QString shortDateFormat();
// A LIKE pattern for "begins with": the user's % and _ escaped with '\'.
QString likePrefix(const QString &text);

// The custom query of applicants and files: the condition boxes in their
// order, empty boxes left out.
struct CustomQuery {
    QString sex, birthFrom, birthTo, province, nation, education, height, weight, guarantor, insurance, blood,
        language;
};
// The WHERE clause (after the name condition) for the table's columns; the
// weight is compared as a number by keepByWeight.
Condition customCondition(const CustomQuery &q, bool files);
// True when the row's stored weight is at least the typed weight.
bool keepByWeight(const QVariant &stored, const QString &typed);

} // namespace ktv::personnel
