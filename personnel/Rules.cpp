/*
 * Reads identity numbers, counts attendance codes, lays out shift plans and turns typed search
 * text into SQL conditions. recalcMonthAttendance() is the one function here that uses the
 * database: it brings plans, sheets and daily records of a month together and writes the
 * differences back in one transaction. The filter builders return a Condition, SQL text plus named
 * parameters, so typed values are bound and not pasted in. Days of a month are held in vectors of
 * 31 with day 1 at index 0, and a null entry means that no code is set.
 */
#include "personnel/Rules.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include <QHash>
#include <QLocale>
#include <QSet>

namespace ktv::personnel {

// ---------------------------------------------------------------- identity

QString invalidIdMessage() { return QStringLiteral("身份证号码无效！请核对！"); }

// Blank text sets `empty`, and input that fails a test comes back with both flags unset, so
// callers can tell "nothing entered" from "wrong". The other fields are filled only once all tests
// have passed. regionOf receives the first six characters and reports an unknown region with a
// null string; an empty but non-null name counts as found.
IdNumberInfo parseIdNumber(const QString &text, const std::function<QString(const QString &)> &regionOf)
{
    IdNumberInfo info;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        info.empty = true;
        return info;
    }
    if (t.size() != 15 && t.size() != 18) return info;
    const QString region = regionOf(t.left(6));
    if (region.isNull()) return info;
    const bool longForm = t.size() == 18;
    // The long form has the full date at positions 6 to 13, the short form a two-digit year at 6
    // to 11: 850312 becomes 19850312.
    const QString dateText = longForm ? t.mid(6, 8) : QStringLiteral("19") + t.mid(6, 6);
    const QDate birth = QDate::fromString(dateText, QStringLiteral("yyyyMMdd"));
    const QChar sexChar = t.at(longForm ? 16 : 14);
    // fromString() gives an invalid date for something like month 13, so impossible dates are
    // refused here.
    if (!birth.isValid() || !sexChar.isDigit()) return info;
    info.valid = true;
    info.region = region;
    info.birthDate = birth.toString(QStringLiteral("yyyy-MM-dd"));
    // An odd digit means male and an even one female: 7 % 2 is 1 and gives 男.
    info.sex = sexChar.digitValue() % 2 ? QStringLiteral("男") : QStringLiteral("女");
    return info;
}

// ---------------------------------------------------------------- personal data

QStringList personalFields()
{
    return {QStringLiteral("身份证号码"), QStringLiteral("联系电话"), QStringLiteral("联系地址"), QStringLiteral("照片")};
}

bool isPersonalField(const QString &field) { return personalFields().contains(field, Qt::CaseInsensitive); }

QString maskedText() { return QStringLiteral("******"); }

// ---------------------------------------------------------------- attendance

AttendanceCounts countDays(const QVector<QVariant> &days)
{
    // Code 5 counts twice, as late and as early. Codes without a case, such as 10, which
    // planDays() sets for rest days, count nowhere. The days 1, 1, 5, 12, 10 give two present, one
    // late, one early, one leave and no absent.
    AttendanceCounts c;
    for (const QVariant &v : days) {
        if (v.isNull() || !v.isValid()) continue;
        switch (v.toInt()) {
        case 1: ++c.present; break;
        case 2: ++c.late; break;
        case 3: ++c.early; break;
        case 4: ++c.absent; break;
        case 5: ++c.late; ++c.early; break;
        case 12: case 13: case 14: case 15: case 16: ++c.leave; break;
        default: break;
        }
    }
    return c;
}

// The month is padded to two digits, so (2024, 3) gives "2024-03", which is also how a yyyy-MM-dd
// date of that month begins.
QString monthText(int year, int month) { return QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0')); }

namespace {
// One employee's monthly sheet in memory. isNew chooses between INSERT and UPDATE; name, ic, dept
// and post are filled for new sheets only, as the UPDATE leaves those columns alone. daysChanged
// records that a day was given a code other than the one it held.
struct Sheet {
    QString name, ic, dept, post;
    QVector<QVariant> days = QVector<QVariant>(31);
    AttendanceCounts counts;
    bool isNew = false, daysChanged = false;
};

// Null equals only null. Without that test an unset code and a stored 0 would look the same, since
// toInt() gives 0 for both.
bool sameCode(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    return an == bn && (an || a.toInt() == b.toInt());
}

// Reads columns such as S1 to S31 into indexes 0 to 30. NULL stays null here and does not become
// code 0, and sameCode() depends on that.
QVector<QVariant> dayColumns(const Dataset &ds, QChar letter)
{
    QVector<QVariant> out(31);
    for (int d = 0; d < 31; ++d) {
        const QVariant v = ds.value(QStringLiteral("%1%2").arg(letter).arg(d + 1));
        out[d] = v.isNull() ? QVariant() : QVariant(v.toInt());
    }
    return out;
}

QString dayList(QChar letter)
{
    QStringList cols;
    for (int d = 1; d <= 31; ++d) cols << QStringLiteral("%1%2").arg(letter).arg(d);
    return cols.join(QLatin1String(", "));
}
} // namespace

// Works in stages: plans and sheets are loaded by employee code, the daily records then settle the
// code of each day, and finally the differences are written. Employees without a daily record in
// the month keep their sheet as it is.
RecalcOutcome recalcMonthAttendance(QSqlDatabase db, const QString &month)
{
    RecalcOutcome out;
    runInTransaction(db, [&] {
        out = RecalcOutcome();
        const QVariantMap m{{QStringLiteral("m"), month}};
        Dataset plans(db);
        plans.setSql(QStringLiteral("SELECT 员工代码, %1 FROM E_月排班表 WHERE 月份 = :m").arg(dayList(QLatin1Char('S'))));
        plans.bind(QStringLiteral("m"), month);
        plans.open();
        QHash<QString, QVector<QVariant>> plan;
        // Keys are trimmed in all the lookups here, so padding in one table does not keep a code
        // from matching in another.
        for (plans.first(); !plans.eof(); plans.next())
            plan.insert(plans.field(QStringLiteral("员工代码")).asTrimmed(), dayColumns(plans, QLatin1Char('S')));

        Dataset sheets(db);
        sheets.setSql(QStringLiteral("SELECT * FROM E_月考勤明细 WHERE 月份 = :m"));
        sheets.bind(QStringLiteral("m"), month);
        sheets.open();
        QHash<QString, Sheet> sheet;
        for (sheets.first(); !sheets.eof(); sheets.next()) {
            Sheet s;
            s.days = dayColumns(sheets, QLatin1Char('D'));
            // The stored totals are kept to be compared with a fresh count at the end. The values
            // have to stay in the member order of AttendanceCounts.
            s.counts = {sheets.field(QStringLiteral("出勤次数")).asInt(), sheets.field(QStringLiteral("迟到次数")).asInt(),
                        sheets.field(QStringLiteral("早退次数")).asInt(), sheets.field(QStringLiteral("旷工次数")).asInt(),
                        sheets.field(QStringLiteral("请假次数")).asInt()};
            sheet.insert(sheets.field(QStringLiteral("员工代码")).asTrimmed(), s);
        }

        Dataset days(db);
        // The sort by ID decides which record wins: when an employee has several on one day, the
        // one with the highest ID is handled last and its code stays on the sheet.
        days.setSql(QStringLiteral("SELECT ID, 日期, 员工代码, 上班打卡时间, 下班打卡时间, 迟退旷状态, 特例核准否 "
                                   "FROM E_日考勤表 WHERE 日期 LIKE :m ESCAPE '\\' ORDER BY 日期, 员工代码, ID"));
        // Dates are matched as text: "2024-03" becomes "2024-03%" and finds each day of that
        // month.
        days.bind(QStringLiteral("m"), likePrefix(month));
        days.open();
        QSet<QString> touched, missing;
        QList<QPair<QVariantMap, int>> recordWrites;
        for (days.first(); !days.eof(); days.next()) {
            ++out.records;
            const QString code = days.field(QStringLiteral("员工代码")).asTrimmed();
            const QString date = days.field(QStringLiteral("日期")).asTrimmed();
            const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
            // Without a real date there is no day column to write to. The record still counts in
            // `records`, and in `skipped` as well.
            if (!day.isValid()) { ++out.skipped; continue; }
            // A code without a sheet is looked up in the personnel files once. The result lands in
            // `sheet` or in `missing`, so later records of the same employee need no query.
            if (!sheet.contains(code) && !missing.contains(code)) {
                Dataset file(db);
                file.setSql(QStringLiteral("SELECT 员工姓名, 部门名称, 职务 FROM E_人事档案 WHERE 员工代码 = :c"));
                file.bind(QStringLiteral("c"), code);
                if (file.open() == 0) {
                    missing.insert(code);
                } else {
                    Sheet s;
                    s.isNew = true;
                    s.name = file.field(QStringLiteral("员工姓名")).asString();
                    s.ic = code;
                    s.dept = file.field(QStringLiteral("部门名称")).asString();
                    s.post = file.field(QStringLiteral("职务")).asString();
                    sheet.insert(code, s);
                    ++out.sheetsMade;
                }
            }
            if (missing.contains(code)) { ++out.skipped; continue; }
            const QVariant stored = days.value(QStringLiteral("迟退旷状态"));
            // Three rules apply in turn and the last one that fits wins: the stored code, then 5
            // if either punch time is blank, then 1 if the exception was approved. A record with
            // no clock-out time but an approval therefore ends as 1.
            QVariant c = stored.isNull() ? QVariant() : QVariant(stored.toInt());
            if (days.field(QStringLiteral("上班打卡时间")).asTrimmed().isEmpty()
                || days.field(QStringLiteral("下班打卡时间")).asTrimmed().isEmpty())
                c = 5;
            if (days.field(QStringLiteral("特例核准否")).asBool()) c = 1;
            if (!sameCode(c, stored))
                recordWrites.append({{{QStringLiteral("c"), c}, {QStringLiteral("id"), days.value(QStringLiteral("ID"))}}, 0});
            const int d = day.day() - 1;
            const QVector<QVariant> p = plan.value(code);
            // A planned rest day overrides the code for the sheet only: the write for the daily
            // record was queued above with the code it had before. value() returns an empty vector
            // for an employee without a plan, hence the isEmpty() test before indexing.
            if (!p.isEmpty() && !p[d].isNull() && p[d].toInt() == 10) c = 10;
            // The entry exists by now, loaded or just made, because codes without a personnel file
            // were skipped above; otherwise operator[] would insert a blank sheet.
            Sheet &s = sheet[code];
            if (!sameCode(s.days[d], c)) {
                s.days[d] = c;
                s.daysChanged = true;
            }
            touched.insert(code);
        }

        // Queued in the loop and run after it, so the daily table does not change while its rows
        // are being walked.
        for (const auto &w : recordWrites)
            execSql(db, QStringLiteral("UPDATE E_日考勤表 SET 迟退旷状态 = :c WHERE ID = :id"), w.first);
        out.recordsWritten = int(recordWrites.size());

        for (const QString &code : touched) {
            Sheet &s = sheet[code];
            const AttendanceCounts counts = countDays(s.days);
            // The totals are compared too, since stored totals can disagree with days that are
            // themselves unchanged. New sheets are written in any case.
            if (!s.isNew && !s.daysChanged && counts == s.counts) continue;
            QVariantMap p{{QStringLiteral("e"), code}, {QStringLiteral("m"), month},
                          {QStringLiteral("c1"), counts.present}, {QStringLiteral("c2"), counts.late},
                          {QStringLiteral("c3"), counts.early}, {QStringLiteral("c4"), counts.absent},
                          {QStringLiteral("c5"), counts.leave}};
            // The same 31 columns in two shapes: `sets` serves the UPDATE, `names` and `values`
            // serve the INSERT, and both use the parameters :d1 to :d31.
            QStringList sets, names, values;
            for (int d = 0; d < 31; ++d) {
                p.insert(QStringLiteral("d%1").arg(d + 1), s.days[d]);
                sets << QStringLiteral("D%1 = :d%1").arg(d + 1);
                names << QStringLiteral("D%1").arg(d + 1);
                values << QStringLiteral(":d%1").arg(d + 1);
            }
            if (s.isNew) {
                p.insert(QStringLiteral("n"), s.name);
                p.insert(QStringLiteral("ic"), s.ic);
                p.insert(QStringLiteral("dp"), s.dept);
                p.insert(QStringLiteral("po"), s.post);
                execSql(db,
                        QStringLiteral("INSERT INTO E_月考勤明细 (员工姓名, 员工代码, IC卡编号, 部门名称, 职务, 月份, %1, "
                                       "出勤次数, 迟到次数, 早退次数, 旷工次数, 请假次数) "
                                       "VALUES (:n, :e, :ic, :dp, :po, :m, %2, :c1, :c2, :c3, :c4, :c5)")
                            .arg(names.join(QLatin1String(", ")), values.join(QLatin1String(", "))),
                        p);
            } else {
                execSql(db,
                        QStringLiteral("UPDATE E_月考勤明细 SET %1, 出勤次数 = :c1, 迟到次数 = :c2, 早退次数 = :c3, "
                                       "旷工次数 = :c4, 请假次数 = :c5 WHERE 员工代码 = :e AND 月份 = :m")
                            .arg(sets.join(QLatin1String(", "))),
                        p);
            }
            // Counts inserts and updates alike, so the sheets in sheetsMade are included.
            ++out.sheetsWritten;
        }
    });
    return out;
}

// ---------------------------------------------------------------- shift plans

QList<int> restDayList(const QString &text)
{
    // Parts that are not whole numbers from 1 to 31 are dropped without a message, and so are
    // repeats: "5, 12,x,40,5" gives 5 and 12.
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int d = part.trimmed().toInt(&ok);
        if (ok && d >= 1 && d <= 31 && !out.contains(d)) out << d;
    }
    return out;
}

// Rest days come either from a cycle or from the typed list; with everyN set the list is ignored.
// The cycle is n working days and one rest day, counted from day 1: n = 6 rests on days 7, 14, 21
// and 28, and n = 0 makes each day a rest day. The result always has 31 entries, whatever the
// month's length, and rest days carry the start and end times too.
QVector<PlanDay> planDays(const QString &start, const QString &end, bool everyN, int n, const QString &restDays,
                          bool workingAsOne)
{
    QVector<PlanDay> out(31);
    const QList<int> listed = everyN ? QList<int>() : restDayList(restDays);
    int counter = 0;
    for (int d = 1; d <= 31; ++d) {
        PlanDay &p = out[d - 1];
        p.start = start;
        p.end = end;
        p.code = workingAsOne ? QVariant(1) : QVariant();
        if (everyN) {
            if (++counter > n) {
                p.code = 10;
                counter = 0;
            }
        } else if (listed.contains(d)) {
            p.code = 10;
        }
    }
    return out;
}

// ---------------------------------------------------------------- filters

QString likePrefix(const QString &text)
{
    QString t = text;
    // The backslash has to be doubled first; done later, it would also double those added for %
    // and _. "5%_a" becomes "5\%\_a%". The escapes work only in a LIKE with ESCAPE '\'.
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('%'), QLatin1String("\\%"));
    t.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return t + QLatin1Char('%');
}

QString shortDateFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    // Widens a two-digit year, so M/d/yy becomes M/d/yyyy. The test is needed because replacing
    // "yy" inside "yyyy" would give eight letters.
    if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

// The first format that yields a valid date wins, so ISO text is read the same way under any
// locale. Blank and unreadable text both return an empty string, which is why deptDateFilter()
// looks at the typed text first.
QString isoDate(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty()) return QString();
    for (const QString &fmt : {QStringLiteral("yyyy-MM-dd"), shortDateFormat(), QLocale().dateFormat(QLocale::ShortFormat),
                               QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy-M-d")}) {
        const QDate d = QDate::fromString(t, fmt);
        if (d.isValid()) return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return QString();
}

// No value means the input cannot be used: one date of the pair is missing, or one cannot be read.
// A Condition with an empty `where` is a good result that simply restricts nothing, so callers
// have to keep the two apart. deptColumn goes into the SQL text itself and has to be a column
// name, not typed text.
std::optional<Condition> deptDateFilter(const QString &deptColumn, const QString &dept, const QString &from,
                                        const QString &to, const QString &allDepts)
{
    const bool hasFrom = !from.trimmed().isEmpty(), hasTo = !to.trimmed().isEmpty();
    if (hasFrom != hasTo) return std::nullopt;
    Condition c;
    QStringList parts;
    if (dept != allDepts && !dept.isEmpty()) {
        parts << QStringLiteral("%1 = :dept").arg(deptColumn);
        c.params.insert(QStringLiteral("dept"), dept);
    }
    if (hasFrom) {
        const QString f = isoDate(from), t = isoDate(to);
        if (f.isEmpty() || t.isEmpty()) return std::nullopt;
        // Comparing as text works because yyyy-MM-dd sorts in date order; both ends are included.
        parts << QStringLiteral("登记日期 >= :from AND 登记日期 <= :to");
        c.params.insert(QStringLiteral("from"), f);
        c.params.insert(QStringLiteral("to"), t);
    }
    c.where = parts.join(QLatin1String(" AND "));
    return c;
}

// Blank criteria add nothing, so `where` is empty when no field was filled. The weight is not
// handled here; openCustomQuery() applies it to the loaded rows.
Condition customCondition(const CustomQuery &q, bool files)
{
    Condition c;
    QStringList parts;
    auto add = [&](const QString &sql, const QString &name, const QVariant &v) {
        parts << sql;
        c.params.insert(name, v);
    };
    if (!q.sex.trimmed().isEmpty()) add(QStringLiteral("性别 = :sex"), QStringLiteral("sex"), q.sex.trimmed());
    const QString bf = isoDate(q.birthFrom), bt = isoDate(q.birthTo);
    // The range applies when both ends can be read as dates; otherwise it is left out and the
    // other criteria still count.
    if (!bf.isEmpty() && !bt.isEmpty()) {
        add(QStringLiteral("出生日期 >= :bf"), QStringLiteral("bf"), bf);
        add(QStringLiteral("出生日期 <= :bt"), QStringLiteral("bt"), bt);
    }
    if (!q.province.trimmed().isEmpty())
        add(QStringLiteral("户口所在地 LIKE :prov ESCAPE '\\'"), QStringLiteral("prov"), likePrefix(q.province.trimmed()));
    if (!q.nation.trimmed().isEmpty())
        add(QStringLiteral("民族 LIKE :nat ESCAPE '\\'"), QStringLiteral("nat"), likePrefix(q.nation.trimmed()));
    if (!q.education.trimmed().isEmpty()) add(QStringLiteral("学历 = :edu"), QStringLiteral("edu"), q.education.trimmed());
    // Matches by prefix, so "1.7" also finds a stored "1.75".
    if (!q.height.trimmed().isEmpty())
        add(QStringLiteral("身高 LIKE :hgt ESCAPE '\\'"), QStringLiteral("hgt"), likePrefix(q.height.trimmed()));
    // The typed texts below are LIKE patterns of the user's own.
    if (files) {
        // No % is added in this group, so a plain word has to match the whole value, while a typed
        // % or _ acts as a wildcard.
        if (!q.guarantor.trimmed().isEmpty()) add(QStringLiteral("担保人姓名 LIKE :gua"), QStringLiteral("gua"), q.guarantor.trimmed());
        if (!q.insurance.trimmed().isEmpty()) add(QStringLiteral("保险类型 LIKE :ins"), QStringLiteral("ins"), q.insurance.trimmed());
        if (!q.blood.trimmed().isEmpty()) add(QStringLiteral("血型 LIKE :bld"), QStringLiteral("bld"), q.blood.trimmed());
        if (!q.language.trimmed().isEmpty()) add(QStringLiteral("外语技能种类 LIKE :lng"), QStringLiteral("lng"), q.language.trimmed());
    } else {
        if (!q.language.trimmed().isEmpty()) add(QStringLiteral("外语技能种类 LIKE :lng"), QStringLiteral("lng"), q.language.trimmed());
        if (!q.blood.trimmed().isEmpty()) add(QStringLiteral("血型 LIKE :bld"), QStringLiteral("bld"), q.blood.trimmed());
    }
    c.where = parts.join(QLatin1String(" AND "));
    return c;
}

// The typed weight is a lower bound: 100 keeps 100 and 120 and drops 95, which a comparison as
// text would have kept. A stored value that is not a number is dropped; a typed one that is not a
// number keeps all rows.
bool keepByWeight(const QVariant &stored, const QString &typed)
{
    bool ok = false;
    const double want = typed.trimmed().toDouble(&ok);
    if (!ok) return true;
    bool has = false;
    const double w = stored.toString().trimmed().toDouble(&has);
    return has && w >= want;
}

} // namespace ktv::personnel
