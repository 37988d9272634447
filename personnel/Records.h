#pragma once
// The writes of the personnel windows that belong together, as plain
// functions over the connection; the windows run them inside one
// transaction with their own record's save.
#include "personnel/Rules.h"
#include <QSqlDatabase>
#include <QString>

namespace ktv::personnel {

// Plan and attendance rows of an employee.
bool monthRowsExist(const QSqlDatabase &db, const QString &employeeCode);
void insertMonthRows(const QSqlDatabase &db, const QString &name, const QString &code, const QString &dept,
                     const QString &post, const QString &month);

// 人事建档否 of the applicant's assessments.
void markAssessmentsFiled(const QSqlDatabase &db, const QString &applicantNo, bool filed);
// 应聘受理否 = 1 on the applicant file.
void markApplicantAccepted(const QSqlDatabase &db, const QString &applicantNo);
// An assessment with its own items, in one transaction.
void deleteAssessment(QSqlDatabase db, qint64 assessmentId);
// Sum and truncated average of the assessment's item scores.
struct AuditTotals { int count = 0, total = 0, average = 0; };
AuditTotals auditTotals(const QSqlDatabase &db, qint64 assessmentId);
// A file and its assessment back to unfiled, in one transaction.
void deletePersonnelFile(QSqlDatabase db, const QString &fileNo, const QString &applicantNo);

// The file's department, post, salary and state from a post change, only
// while the file still holds `read` (those four columns as the editor read
// them); false, with nothing written, when another station changed them.
bool applyChangeToFile(const QSqlDatabase &db, const QString &fileNo, const QVariant &dept, const QVariant &post,
                       const QVariant &salary, const QVariant &state, const QVariantMap &read);
// True when the change is the file's latest (highest ID).
bool isLatestChange(const QSqlDatabase &db, const QString &fileNo, qint64 changeId);
void setFileState(const QSqlDatabase &db, const QString &fileNo, int state);

// Plan and attendance rows of a month for every file not in state 3 or 5
// that has no plan row of the month yet, in one transaction; returns how
// many employees were added.
int createMonthPlan(QSqlDatabase db, const QString &month);
// Writes the days of one plan row.
void writePlanRow(const QSqlDatabase &db, const QString &employeeCode, const QString &month,
                  const QVector<PlanDay> &days);

} // namespace ktv::personnel

namespace ktv { class Dataset; }
namespace ktv::personnel {
// The custom query of applicants (E_应聘档案 by 姓名) or files (E_人事档案 by
// 员工姓名) into the dataset; the weight is compared as a number. Returns
// the rows found.
int openCustomQuery(Dataset *ds, const CustomQuery &q, bool files);
} // namespace ktv::personnel
