/*
 * Issues and takes back numbers kept in one counter table per kind, with def() choosing table,
 * column and prefix. issueNumber raises the stored number and reads it back in a single UPDATE ...
 * RETURNING. giveBackNumber uses counterPart to find the previous value and writes it only if the
 * counter is unchanged.
 */
#include "personnel/Numbers.h"
#include "platform/Dataset.h"
#include "platform/Db.h"

namespace ktv::personnel {

namespace {
struct CounterDef {
    const char *table;
    const char *column;
    const char *prefix;     // nullptr for the plain employee code
};

CounterDef def(Counter c)
{
    switch (c) {
    case Counter::Applicant: return {"E_最大应聘建档编号", "应聘建档编号", "YP"};
    case Counter::PersonnelFile: return {"E_最大人事档案号", "人事档案编号", "RS"};
    case Counter::Employee: break;
    }
    return {"S_最大员工代码", "员工代码", nullptr};
}

QString padded(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Always 12 characters for counters up to 9999: prefix YP, 5 March 2024 and 7 give "YP2403050007".
QString withDate(const CounterDef &d, const QDate &day, int counter)
{
    return QString::fromUtf8(d.prefix) + day.toString(QStringLiteral("yyMMdd")) + padded(counter, 4);
}
} // namespace

QString exhaustedMessage() { return QStringLiteral("编号已用尽，请与系统管理员联系。"); }

int counterPart(Counter counter, const QString &number)
{
    bool ok = false;
    // mid() counts from 0, so position 8 here is the same character as position 9 in the SQL
    // substr.
    const int n = (counter == Counter::Employee ? number.trimmed() : number.mid(8, 4)).toInt(&ok);
    return ok ? n : -1;
}

NumberOutcome issueNumber(const QSqlDatabase &db, Counter counter, const QDate &today)
{
    const CounterDef d = def(counter);
    const QString table = QString::fromUtf8(d.table), col = QString::fromUtf8(d.column);
    // The zero padding is written so that one text serves both engines:
    // the last w characters of '000…' followed by the number.
    QString sql;
    QVariantMap params;
    if (d.prefix) {
        // Only the counter digits are read back, so the count runs on when the date changes. From
        // 41 the text '0000' || 42 is '000042', and its last four characters are '0042'.
        const QString n = QStringLiteral("(CAST(substr(%1, 9, 4) AS INTEGER) + 1)").arg(col);
        sql = QStringLiteral("UPDATE %1 SET %2 = :p || substr('0000' || %3, length('0000' || %3) - 3, 4) "
                             "WHERE CAST(substr(%2, 9, 4) AS INTEGER) < 9999 RETURNING %2")
                  .arg(table, col, n);
        params.insert(QStringLiteral("p"), QString::fromUtf8(d.prefix) + today.toString(QStringLiteral("yyMMdd")));
    } else {
        const QString n = QStringLiteral("(CAST(%1 AS INTEGER) + 1)").arg(col);
        sql = QStringLiteral("UPDATE %1 SET %2 = substr('000000' || %3, length('000000' || %3) - 5, 6) "
                             "WHERE CAST(%2 AS INTEGER) < 999999 RETURNING %2")
                  .arg(table, col, n);
    }
    const QVariant v = scalar(db, sql, params);
    if (v.isValid()) return {v.toString().trimmed(), QString()};
    // No returned row means either an empty table, which is a setup error and throws, or a counter
    // at its limit, which is refused.
    if (!scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt())
        throw DbError(QStringLiteral("%1 没有记录").arg(table));
    return {QString(), exhaustedMessage()};
}

bool giveBackNumber(const QSqlDatabase &db, Counter counter, const QString &issued, const QDate &today)
{
    const int n = counterPart(counter, issued);
    // Rejects unreadable numbers (-1) and 0, which has no predecessor.
    if (n < 1) return false;
    const CounterDef d = def(counter);
    const QString back = d.prefix ? withDate(d, today, n - 1) : padded(n - 1, 6);
    return execSql(db,
                   QStringLiteral("UPDATE %1 SET %2 = :back WHERE %2 = :issued")
                       .arg(QString::fromUtf8(d.table), QString::fromUtf8(d.column)),
                   {{QStringLiteral("back"), back}, {QStringLiteral("issued"), issued}})
        == 1;
}

} // namespace ktv::personnel
