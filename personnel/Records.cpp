/*
 * Runs the SQL behind the personnel windows: month rows, the flags that link applicants,
 * assessments and files, post changes, and the custom query. Functions taking the connection by
 * const reference open no transaction, so their statements join the one the caller has open. Those
 * taking it by value wrap their statements in runInTransaction(). Values from callers are bound as
 * named parameters, while table names and generated column lists are put into the SQL text.
 */
#include "personnel/Records.h"
#include "platform/CompareAndSet.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv::personnel {

// Looks at the plan table alone and at no particular month, so one row from any month gives true.
bool monthRowsExist(const QSqlDatabase &db, const QString &employeeCode)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM E_月排班表 WHERE 员工代码 = :c"),
                  {{QStringLiteral("c"), employeeCode}})
               .toInt()
        > 0;
}

// :c is bound to two columns, so the IC card number starts out equal to the employee code. The two
// inserts belong together, and a caller that needs both or neither has to hold a transaction
// around them.
void insertMonthRows(const QSqlDatabase &db, const QString &name, const QString &code, const QString &dept,
                     const QString &post, const QString &month)
{
    const QVariantMap p{{QStringLiteral("n"), name}, {QStringLiteral("c"), code}, {QStringLiteral("d"), dept},
                        {QStringLiteral("p"), post}, {QStringLiteral("m"), month}};
    for (const char *table : {"E_月排班表", "E_月考勤明细"})
        execSql(db,
                QStringLiteral("INSERT INTO %1 (员工姓名, 员工代码, IC卡编号, 部门名称, 职务, 月份) "
                               "VALUES (:n, :c, :c, :d, :p, :m)")
                    .arg(QString::fromUtf8(table)),
                p);
}

// Touches each assessment with this applicant number, not just the latest one.
void markAssessmentsFiled(const QSqlDatabase &db, const QString &applicantNo, bool filed)
{
    execSql(db, QStringLiteral("UPDATE E_录用考核 SET 人事建档否 = :f WHERE 应聘建档编号 = :a"),
            {{QStringLiteral("f"), filed ? 1 : 0}, {QStringLiteral("a"), applicantNo}});
}

void markApplicantAccepted(const QSqlDatabase &db, const QString &applicantNo)
{
    execSql(db, QStringLiteral("UPDATE E_应聘档案 SET 应聘受理否 = 1 WHERE 应聘建档编号 = :a"),
            {{QStringLiteral("a"), applicantNo}});
}

void deleteAssessment(QSqlDatabase db, qint64 assessmentId)
{
    runInTransaction(db, [&] {
        const QVariantMap p{{QStringLiteral("id"), assessmentId}};
        // The items refer to the assessment through 考核ID, so they go first; the other order would
        // leave them pointing at a deleted row for a moment.
        execSql(db, QStringLiteral("DELETE FROM E_录用考核项目明细 WHERE 考核ID = :id"), p);
        execSql(db, QStringLiteral("DELETE FROM E_录用考核 WHERE ID = :id"), p);
    });
}

AuditTotals auditTotals(const QSqlDatabase &db, qint64 assessmentId)
{
    Dataset ds(db);
    // SUM over no rows is NULL; COALESCE turns it into 0, so an assessment without items reports
    // zero for all three figures.
    ds.setSql(QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(考核分数), 0) AS s FROM E_录用考核项目明细 WHERE 考核ID = :id"));
    ds.bind(QStringLiteral("id"), assessmentId);
    ds.open();
    AuditTotals t;
    t.count = ds.field(QStringLiteral("n")).asInt();
    t.total = ds.field(QStringLiteral("s")).asInt();
    // Integer division drops the remainder: a total of 200 over 3 items gives 66. The test on
    // count avoids dividing by zero.
    t.average = t.count ? t.total / t.count : 0;
    return t;
}

void deletePersonnelFile(QSqlDatabase db, const QString &fileNo, const QString &applicantNo)
{
    runInTransaction(db, [&] {
        // A blank number is skipped, since the update would otherwise reset assessments whose own
        // number is blank.
        if (!applicantNo.trimmed().isEmpty()) markAssessmentsFiled(db, applicantNo.trimmed(), false);
        execSql(db, QStringLiteral("DELETE FROM E_人事档案 WHERE 人事档案编号 = :f"), {{QStringLiteral("f"), fileNo}});
    });
}

bool applyChangeToFile(const QSqlDatabase &db, const QString &fileNo, const QVariant &dept, const QVariant &post,
                       const QVariant &salary, const QVariant &state, const QVariantMap &read)
{
    // Cut down to the four columns written below, so a change someone else made to another column
    // of the file does not block this one. A column absent from `read` is not compared.
    QVariantMap asRead;
    for (const char *column : {"部门名称", "职务", "基本工资", "人事状态代码"})
        if (read.contains(QString::fromUtf8(column))) asRead.insert(QString::fromUtf8(column), read.value(QString::fromUtf8(column)));
    if (!changedSinceRead(db, QStringLiteral("E_人事档案"), QStringLiteral("人事档案编号"), fileNo, asRead).isEmpty())
        return false;
    execSql(db,
            QStringLiteral("UPDATE E_人事档案 SET 部门名称 = :d, 职务 = :p, 基本工资 = :s, 人事状态代码 = :st "
                           "WHERE 人事档案编号 = :f"),
            {{QStringLiteral("d"), dept}, {QStringLiteral("p"), post}, {QStringLiteral("s"), salary},
             {QStringLiteral("st"), state}, {QStringLiteral("f"), fileNo}});
    return true;
}

bool isLatestChange(const QSqlDatabase &db, const QString &fileNo, qint64 changeId)
{
    const QVariant v = scalar(db, QStringLiteral("SELECT MAX(ID) FROM E_人事岗位职务变动明细 WHERE 人事档案编号 = :f"),
                              {{QStringLiteral("f"), fileNo}});
    // MAX(ID) is NULL when the file has no changes. The null test keeps that from being read as 0
    // and matching a changeId of 0.
    return !v.isNull() && v.toLongLong() == changeId;
}

void setFileState(const QSqlDatabase &db, const QString &fileNo, int state)
{
    execSql(db, QStringLiteral("UPDATE E_人事档案 SET 人事状态代码 = :s WHERE 人事档案编号 = :f"),
            {{QStringLiteral("s"), state}, {QStringLiteral("f"), fileNo}});
}

int createMonthPlan(QSqlDatabase db, const QString &month)
{
    int added = 0;
    runInTransaction(db, [&] {
        // Reset inside the body too, so the count stays right should the body be run more than
        // once.
        added = 0;
        Dataset files(db);
        // COALESCE makes an unset state count as 0: NULL NOT IN (3, 5) is not true and would drop
        // the file. Because of NOT EXISTS, a second run for the same month adds only employees who
        // still have no plan row.
        files.setSql(QStringLiteral(
            "SELECT 员工姓名, 员工代码, 部门名称, 职务 FROM E_人事档案 f "
            "WHERE COALESCE(人事状态代码, 0) NOT IN (3, 5) "
            "AND NOT EXISTS (SELECT 1 FROM E_月排班表 p WHERE p.员工代码 = f.员工代码 AND p.月份 = :m) "
            "ORDER BY 人事档案编号"));
        files.bind(QStringLiteral("m"), month);
        files.open();
        for (files.first(); !files.eof(); files.next()) {
            const QString code = files.field(QStringLiteral("员工代码")).asTrimmed();
            const QVariantMap p{{QStringLiteral("n"), files.value(QStringLiteral("员工姓名"))}, {QStringLiteral("c"), code},
                                {QStringLiteral("d"), files.value(QStringLiteral("部门名称"))},
                                {QStringLiteral("p"), files.value(QStringLiteral("职务"))}, {QStringLiteral("m"), month}};
            execSql(db,
                    QStringLiteral("INSERT INTO E_月排班表 (员工姓名, 员工代码, IC卡编号, 部门名称, 职务, 月份) "
                                   "VALUES (:n, :c, :c, :d, :p, :m)"),
                    p);
            // The sheet may exist already (made with the file or by a recomputation).
            if (!scalar(db, QStringLiteral("SELECT COUNT(*) FROM E_月考勤明细 WHERE 员工代码 = :c AND 月份 = :m"),
                        {{QStringLiteral("c"), code}, {QStringLiteral("m"), month}})
                     .toInt())
                execSql(db,
                        QStringLiteral("INSERT INTO E_月考勤明细 (员工姓名, 员工代码, IC卡编号, 部门名称, 职务, 月份) "
                                       "VALUES (:n, :c, :c, :d, :p, :m)"),
                        p);
            // Counts the plan rows made, whether or not an attendance sheet had to be made with
            // them.
            ++added;
        }
    });
    return added;
}

// `days` has to hold at least 31 entries, day 1 at index 0, as planDays() returns them. This is a
// plain UPDATE, so the plan row has to exist already; with no matching row nothing is written.
void writePlanRow(const QSqlDatabase &db, const QString &employeeCode, const QString &month,
                  const QVector<PlanDay> &days)
{
    QStringList sets;
    QVariantMap p{{QStringLiteral("e"), employeeCode}, {QStringLiteral("m"), month}};
    for (int d = 1; d <= 31; ++d) {
        // For d = 3 this gives "S3 = :s3, A3 = :a3, B3 = :b3". The whole statement carries 93 day
        // parameters and two for the key.
        sets << QStringLiteral("S%1 = :s%1, A%1 = :a%1, B%1 = :b%1").arg(d);
        p.insert(QStringLiteral("s%1").arg(d), days[d - 1].code);
        p.insert(QStringLiteral("a%1").arg(d), days[d - 1].start);
        p.insert(QStringLiteral("b%1").arg(d), days[d - 1].end);
    }
    execSql(db,
            QStringLiteral("UPDATE E_月排班表 SET %1 WHERE 员工代码 = :e AND 月份 = :m").arg(sets.join(QLatin1String(", "))),
            p);
}

} // namespace ktv::personnel

namespace ktv::personnel {

// Works in two steps: SQL selects by all criteria but the weight, which customCondition() leaves
// out, and the loaded rows are then thinned out by keepByWeight().
int openCustomQuery(Dataset *ds, const CustomQuery &q, bool files)
{
    const QString table = files ? QStringLiteral("E_人事档案") : QStringLiteral("E_应聘档案");
    const QString name = files ? QStringLiteral("员工姓名") : QStringLiteral("姓名");
    const Condition c = customCondition(q, files);
    const QString weight = q.weight.trimmed();
    if (!weight.isEmpty()) {
        bool ok = false;
        weight.toDouble(&ok);
        // Thrown before the dataset is closed, so a mistyped weight leaves the previous result in
        // place.
        if (!ok) throw UserError(QStringLiteral("体重条件必须是数字：%1").arg(weight));
    }
    ds->close();
    ds->clearParams();
    // The name test is always there, so further criteria can simply follow with AND. It also drops
    // rows whose name is NULL, because a comparison with NULL is not true.
    ds->setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 <> '123'%3 ORDER BY %2")
                   .arg(table, name, c.where.isEmpty() ? QString() : QStringLiteral(" AND ") + c.where));
    for (auto it = c.params.cbegin(); it != c.params.cend(); ++it) ds->bind(it.key(), it.value());
    ds->open();
    if (weight.isEmpty()) return ds->recordCount();
    // Rows are gathered in their loaded order, so the sort by name survives. The table itself is
    // not touched.
    QVector<QVector<QVariant>> kept;
    for (int r = 0; r < ds->recordCount(); ++r)
        if (keepByWeight(ds->valueAt(r, QStringLiteral("体重")), weight)) kept << ds->rowAt(r);
    ds->setData(ds->fieldNames(), kept);
    return ds->recordCount();
}

} // namespace ktv::personnel
