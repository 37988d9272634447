/*
 * Turns exported attendance lines into rows of E_日考勤表, replacing what is stored for the same
 * employees and days. The device overload limits, splits and decodes the bytes, then hands the
 * text lines to the other overload. That one checks every line first and writes only afterwards,
 * in one transaction, so a refused line leaves the table untouched. Both keep one entry per input
 * line, blank ones included, so badLine matches the line in the source.
 */
#include "database/AttendanceImport.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Gb2312.h"
#include "platform/InputRules.h"
#include <QDate>
#include <QIODevice>
#include <QSet>
#include <QStringDecoder>
#include <QTime>

namespace ktv {

namespace {
// One CSV line: fields separated by commas, a field may be quoted ("" inside).
QStringList splitCsv(const QString &line, bool *ok)
{
    // Example: a,"b ""x"", c", gives three fields: a, then b "x", c and an empty one. Unquoted
    // fields are trimmed; quoted ones keep their spaces.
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
            // A quote opens a field only when nothing but blanks came before it, and only once per
            // field; elsewhere it is ordinary text. The blanks before it are dropped.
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
    // The last field has no comma after it, so it is added here; a line with nine separating
    // commas gives ten fields.
    out << (wasQuoted ? cur : cur.trimmed());
    return out;
}

bool isTime(const QString &t)
{
    // An empty time passes, so a record may lack a punch; 25:00:00 does not.
    return t.isEmpty() || QTime::fromString(t, QStringLiteral("HH:mm:ss")).isValid();
}

// The columns in the order of a line.
const QStringList &lineColumns()
{
    // The order is relied on by position: f[4] and f[5] are the punch times, and v0 to v9 follow
    // the column list of the INSERT.
    static const QStringList c{QStringLiteral("日期"), QStringLiteral("员工姓名"), QStringLiteral("员工代码"),
                               QStringLiteral("姓名拼音"), QStringLiteral("上班打卡时间"), QStringLiteral("下班打卡时间"),
                               QStringLiteral("迟退旷状态"), QStringLiteral("迟退差时"), QStringLiteral("特例核准否"),
                               QStringLiteral("特例核准人姓名")};
    return c;
}
} // namespace

AttendanceImport importAttendance(QSqlDatabase db, const QStringList &lines)
{
    AttendanceImport result;
    // The two punch times have no rule here; isTime() checks them in the loop.
    static const QHash<QString, InputRule> rules{
        {QStringLiteral("日期"), [] { InputRule r = InputRule::date(QStringLiteral("日期")); r.required = true; return r; }()},
        {QStringLiteral("员工姓名"), InputRule::line(QStringLiteral("员工姓名"), 8)},
        {QStringLiteral("员工代码"), InputRule::line(QStringLiteral("员工代码"), 6, true)},
        {QStringLiteral("姓名拼音"), InputRule::line(QStringLiteral("姓名拼音"), 10)},
        {QStringLiteral("迟退旷状态"), InputRule::integer(QStringLiteral("迟退旷状态"), 0, 16)},
        {QStringLiteral("迟退差时"), InputRule::line(QStringLiteral("迟退差时"), 20)},
        {QStringLiteral("特例核准否"), InputRule::integer(QStringLiteral("特例核准否"), 0, 1)},
        {QStringLiteral("特例核准人姓名"), InputRule::line(QStringLiteral("特例核准人姓名"), 8)}};
    QList<QVariantMap> records;
    QList<QVariantMap> days;    // the employees and days the file holds
    QSet<QString> seen;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (n == 0 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Skipped lines still advance n, so later line numbers stay right.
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
        QVariantMap values;
        // An empty field becomes a null value, not an empty string, for both the checks and the
        // INSERT.
        for (int i = 0; i < 10; ++i) values.insert(lineColumns()[i], f[i].isEmpty() ? QVariant() : QVariant(f[i]));
        if (const Outcome bad = checkColumns(db, QStringLiteral("E_日考勤表"), values, rules); !bad.done())
            return refuse(bad.reason);
        if (!isTime(f[4]) || !isTime(f[5])) return refuse(QStringLiteral("打卡时间不是 HH:mm:ss 格式"));
        const QString code = values.value(QStringLiteral("员工代码")).toString();
        const QString day = values.value(QStringLiteral("日期")).toString();
        if (!scalar(db, QStringLiteral("SELECT 1 FROM E_人事档案 WHERE 员工代码 = :c"), {{QStringLiteral("c"), code}}).isValid())
            return refuse(QStringLiteral("员工代码 %1 没有人事档案").arg(code));
        // Two records of one employee on one day share a key, so the day is listed once for
        // deletion while both records are kept.
        if (const QString key = code + QLatin1Char('|') + day; !seen.contains(key)) {
            seen.insert(key);
            days << QVariantMap{{QStringLiteral("c"), code}, {QStringLiteral("d"), day}};
        }
        if (values.value(QStringLiteral("特例核准否")).isNull()) values.insert(QStringLiteral("特例核准否"), 0);
        records << values;
    }
    int stored = 0;
    runInTransaction(db, [&] {
        // Set back inside the body, so that a body run again would count from zero.
        stored = 0;
        // All deletions come before the first insert; mixed with the inserts, they could remove a
        // record this same import has just stored.
        for (const QVariantMap &d : days)
            execSql(db, QStringLiteral("DELETE FROM E_日考勤表 WHERE 员工代码 = :c AND 日期 = :d"), d);
        for (const QVariantMap &r : records) {
            QVariantMap params;
            for (int i = 0; i < 10; ++i) params.insert(QStringLiteral("v%1").arg(i), r.value(lineColumns()[i]));
            stored += execSql(db,
                              QStringLiteral("INSERT INTO E_日考勤表 (日期, 员工姓名, 员工代码, 姓名拼音, 上班打卡时间, "
                                             "下班打卡时间, 迟退旷状态, 迟退差时, 特例核准否, 特例核准人姓名) "
                                             "VALUES (:v0, :v1, :v2, :v3, :v4, :v5, :v6, :v7, :v8, :v9)"),
                              params);
        }
    });
    // Input with only blank lines reaches this point with 0 rows and no error.
    result.rows = stored;
    return result;
}

AttendanceImport importAttendance(QSqlDatabase db, QIODevice &in)
{
    AttendanceImport result;
    auto refuse = [&](int line, const QString &why) {
        result.badLine = line;
        result.error = why;
        return result;
    };
    // Line ends count towards the total size but are cut off before the length of a line is
    // judged.
    QList<QByteArray> raw;
    qint64 total = 0;
    while (true) {
        // One line at a time, never more than the limit (a device that
        // never ends, such as /dev/zero, is refused at its first line).
        const QByteArray line = in.readLine(kMaxAttendanceLineBytes + 2);
        // A blank line still carries its '\n', so an empty result means there is nothing more to
        // read.
        if (line.isEmpty()) break;
        total += line.size();
        const int n = int(raw.size()) + 1;
        if (total > kMaxAttendanceFileBytes)
            return refuse(n, QStringLiteral("文件超过 %1 字节").arg(kMaxAttendanceFileBytes));
        QByteArray body = line;
        if (body.endsWith('\n')) body.chop(1);
        if (body.endsWith('\r')) body.chop(1);
        // The read limit leaves two bytes for "\r\n", so 4096 bytes of text plus both still fit.
        // The second test covers a piece without '\n': 4096 bytes and a final '\r' make 4097 and
        // are refused, although the body alone would pass.
        if (body.size() > kMaxAttendanceLineBytes || (!line.endsWith('\n') && line.size() > kMaxAttendanceLineBytes))
            return refuse(n, QStringLiteral("一行超过 %1 字节").arg(kMaxAttendanceLineBytes));
        raw << body;
    }
    // Removed as bytes, before decoding, so that the mark does not become part of the first date.
    if (!raw.isEmpty() && raw[0].startsWith("\xEF\xBB\xBF")) raw[0].remove(0, 3);
    // Each line by itself: a recorder's export may carry lines of both.
    QStringList lines;
    for (int i = 0; i < raw.size(); ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(raw[i]);
        // UTF-8 goes first because its byte patterns are strict, while many UTF-8 texts would also
        // pass as GB18030. The conversion runs on assignment to text, so hasError() is asked only
        // after it.
        if (utf8.hasError() && !decodeGb18030(raw[i], &text))
            return refuse(i + 1, QStringLiteral("文本既不是 UTF-8 也不是 GB18030 编码"));
        lines << text;
    }
    return importAttendance(db, lines);
}

} // namespace ktv
