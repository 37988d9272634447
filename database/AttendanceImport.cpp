#include "database/AttendanceImport.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include <QDate>
#include <QTime>

namespace ktv {

namespace {
// One CSV line: fields separated by commas, a field may be quoted ("" inside).
QStringList splitCsv(const QString &line, bool *ok)
{
    QStringList out;
    QString cur;
    bool quoted = false, wasQuoted = false;
    *ok = true;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) { cur += c; ++i; }
                else quoted = false;
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"') && cur.trimmed().isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            cur.clear();
        } else if (c == QLatin1Char(',')) {
            out << (wasQuoted ? cur : cur.trimmed());
            cur.clear();
            wasQuoted = false;
        } else {
            cur += c;
        }
    }
    if (quoted) *ok = false;
    out << (wasQuoted ? cur : cur.trimmed());
    return out;
}

bool isTime(const QString &t)
{
    return t.isEmpty() || QTime::fromString(t, QStringLiteral("HH:mm:ss")).isValid();
}
} // namespace

AttendanceImport importAttendance(QSqlDatabase db, const QStringList &lines)
{
    AttendanceImport result;
    QList<QVariantMap> records;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (n == 0 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
        if (line.trimmed().isEmpty()) continue;
        auto refuse = [&](const QString &why) {
            result.badLine = n + 1;
            result.error = why;
            return result;
        };
        bool ok = true;
        const QStringList f = splitCsv(line, &ok);
        if (!ok) return refuse(QStringLiteral("引号没有闭合"));
        if (f.size() != 10) return refuse(QStringLiteral("有 %1 个字段，应为 10 个").arg(f.size()));
        if (!QDate::fromString(f[0], QStringLiteral("yyyy-MM-dd")).isValid()) return refuse(QStringLiteral("日期不是 yyyy-MM-dd 格式"));
        if (f[1].size() > 8) return refuse(QStringLiteral("员工姓名超过 8 个字符"));
        if (f[2].isEmpty() || f[2].size() > 6) return refuse(QStringLiteral("员工代码应为 1 到 6 个字符"));
        if (f[3].size() > 10) return refuse(QStringLiteral("姓名拼音超过 10 个字符"));
        if (!isTime(f[4]) || !isTime(f[5])) return refuse(QStringLiteral("打卡时间不是 HH:mm:ss 格式"));
        bool codeOk = true;
        const int code = f[6].isEmpty() ? 0 : f[6].toInt(&codeOk);
        if (!codeOk || code < 0 || code > 16) return refuse(QStringLiteral("迟退旷状态不是 0 到 16 的整数"));
        if (f[7].size() > 20) return refuse(QStringLiteral("迟退差时超过 20 个字符"));
        if (!f[8].isEmpty() && f[8] != QLatin1String("0") && f[8] != QLatin1String("1"))
            return refuse(QStringLiteral("特例核准否不是 0 或 1"));
        if (f[9].size() > 8) return refuse(QStringLiteral("特例核准人姓名超过 8 个字符"));
        auto text = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        records << QVariantMap{{QStringLiteral("d"), f[0]}, {QStringLiteral("n"), text(f[1])}, {QStringLiteral("c"), f[2]},
                               {QStringLiteral("p"), text(f[3])}, {QStringLiteral("a"), text(f[4])},
                               {QStringLiteral("b"), text(f[5])},
                               {QStringLiteral("s"), f[6].isEmpty() ? QVariant() : QVariant(code)},
                               {QStringLiteral("t"), text(f[7])}, {QStringLiteral("k"), f[8] == QLatin1String("1") ? 1 : 0},
                               {QStringLiteral("r"), text(f[9])}};
    }
    runInTransaction(db, [&] {
        for (const QVariantMap &r : records) {
            execSql(db, QStringLiteral("DELETE FROM E_日考勤表 WHERE 员工代码 = :c AND 日期 = :d"),
                    {{QStringLiteral("c"), r.value(QStringLiteral("c"))}, {QStringLiteral("d"), r.value(QStringLiteral("d"))}});
            execSql(db,
                    QStringLiteral("INSERT INTO E_日考勤表 (日期, 员工姓名, 员工代码, 姓名拼音, 上班打卡时间, 下班打卡时间, "
                                   "迟退旷状态, 迟退差时, 特例核准否, 特例核准人姓名) "
                                   "VALUES (:d, :n, :c, :p, :a, :b, :s, :t, :k, :r)"),
                    r);
        }
    });
    result.rows = int(records.size());
    return result;
}

} // namespace ktv
