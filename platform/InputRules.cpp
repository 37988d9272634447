/*
 * Checks entered values against rules before they go to the database, and turns each accepted
 * value into the form to store. checkInput does the work: it handles empty input, converts the
 * value to the rule's type and then tests length, characters or range. Rules come from the caller
 * or are derived from the column type declared in the database, which is cached per thread.
 * checkColumns applies this to a map of column values, checkFieldInput to one dataset field.
 * Refusals are returned as Chinese text for the user, and output values are set only on
 * acceptance.
 */
#include "platform/InputRules.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Password.h"
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace ktv {

namespace {
QString field(const InputRule &r) { return QStringLiteral("【%1】").arg(r.caption); }

// Returns false in every case, so a check can store its text and fail in one return statement.
bool refuse(QString *refusal, const QString &text)
{
    *refusal = text;
    return false;
}

// A string of blanks counts as empty, the number 0 does not.
bool isEmptyValue(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// A scaled decimal as text: 12345 at scale 2 is "123.45".
QString scaledText(int64_t v, int scale)
{
    if (scale == 0) return QString::number(v);
    // Negating as unsigned also works for the smallest int64_t, whose positive value does not fit
    // the signed type. At scale 2, -5 gives a = 5 and unit = 100, hence "-0.05"; the zero fill
    // keeps the 0 before the 5.
    const uint64_t a = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
    uint64_t unit = 1;
    for (int i = 0; i < scale; ++i) unit *= 10;
    return QStringLiteral("%1%2.%3").arg(v < 0 ? QStringLiteral("-") : QString()).arg(a / unit)
        .arg(a % unit, scale, 10, QLatin1Char('0'));
}

bool checkNumber(const InputRule &r, const QVariant &in, QVariant *out, QString *refusal)
{
    QString text;
    if (in.typeId() == QMetaType::QString || in.typeId() == QMetaType::QByteArray) text = in.toString().trimmed();
    else if (in.canConvert<double>() && std::isfinite(in.toDouble())) text = QString::number(in.toDouble(), 'f', r.scale + 3);
    int64_t v = 0;
    if (!parseExactDecimal(text, r.scale, &v))
        return refuse(refusal, QStringLiteral("%1必须是数值，最多%2位小数。").arg(field(r)).arg(r.scale));
    // Limits are in scaled units like v: at scale 2 a max of 9999 means 99.99. The result is
    // handed on as text, so no binary rounding enters it.
    if (v < r.min || v > r.max)
        return refuse(refusal, QStringLiteral("%1必须在%2到%3之间。").arg(field(r), scaledText(r.min, r.scale),
                                                                  scaledText(r.max, r.scale)));
    *out = scaledText(v, r.scale);
    return true;
}

// Maps a declared column type to a rule. The numbers in brackets are length or precision and
// scale: NUMERIC(10,3) gives first = 10 and second = 3, a type without brackets gives 0 for both.
InputRule ruleOfType(const QString &column, const QString &declared)
{
    const QString t = declared.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const QRegularExpressionMatch m = sized.match(t);
    const int first = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int second = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
    if (t.contains(QLatin1String("CHAR"))) return InputRule::text(column, first);
    // Integer columns get 0 as their lower limit, so negative values need a rule passed in by the
    // caller.
    if (t.startsWith(QLatin1String("SMALLINT"))) return InputRule::integer(column, 0, 32767);
    if (t.startsWith(QLatin1String("BIGINT"))) return InputRule::integer(column, 0, INT64_MAX);
    if (t.startsWith(QLatin1String("INT"))) return InputRule::integer(column, 0, 2147483647);
    if (t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("DECIMAL"))) {
        // Two decimals mean money whatever the precision, with the default limit of money().
        if (second == 2) return InputRule::money(column);
        InputRule r{column, InputRule::Number};
        r.scale = second;
        // Capped at 18 digits because 10 to the 18th still fits a signed 64-bit number and 10 to
        // the 19th does not. NUMERIC(5,3) gives max = 99999, which is 99.999.
        const int digits = qBound(1, first > 0 ? first : 18, 18);
        r.max = 1;
        for (int i = 0; i < digits; ++i) r.max *= 10;
        r.max -= 1;
        return r;
    }
    if (t.startsWith(QLatin1String("REAL")) || t.startsWith(QLatin1String("DOUBLE")) || t.startsWith(QLatin1String("FLOAT"))) {
        InputRule r{column, InputRule::Number};
        r.scale = 4;
        // Fifteen digits, about what a double holds exactly; with four decimals the limit is
        // 99999999999.9999.
        r.max = 999'999'999'999'999;
        return r;
    }
    // Other types, and an empty type, are taken as text without a length limit.
    return InputRule::text(column, 0);
}
} // namespace

namespace {
// The meaning of min and max depends on the kind: plain values for integers, cents for money,
// years for dates. Both limits are included.
InputRule made(const QString &caption, InputRule::Kind kind, qint64 min, qint64 max)
{
    InputRule r{caption, kind};
    r.min = min;
    r.max = max;
    return r;
}
} // namespace

// A size of 0 means no length limit. line() and typed() build on this rule and each adds one
// restriction, so a change here reaches them and password() as well.
InputRule InputRule::text(const QString &caption, int size, bool required)
{
    InputRule r = made(caption, Text, 0, 0);
    r.size = size;
    r.required = required;
    return r;
}

InputRule InputRule::line(const QString &caption, int size, bool required)
{
    InputRule r = text(caption, size, required);
    r.oneLine = true;
    return r;
}

InputRule InputRule::typed(const QString &caption, int size, bool required)
{
    InputRule r = line(caption, size, required);
    r.halfWidth = true;
    return r;
}

InputRule InputRule::password(const QString &caption) { return typed(caption, kMaxPasswordLength); }

InputRule InputRule::integer(const QString &caption, qint64 min, qint64 max) { return made(caption, Integer, min, max); }
InputRule InputRule::money(const QString &caption, qint64 maxCents) { return made(caption, Money, 0, maxCents); }
InputRule InputRule::date(const QString &caption, int firstYear, int lastYear) { return made(caption, Date, firstYear, lastYear); }
InputRule InputRule::dateTime(const QString &caption, int firstYear, int lastYear)
{
    return made(caption, DateTime, firstYear, lastYear);
}

bool checkInput(const InputRule &r, const QVariant &in, QVariant *out, QString *refusal)
{
    // Empty text goes on to the Text case, which makes its own required test. For other kinds an
    // optional empty value is stored as a null QVariant.
    if (isEmptyValue(in) && r.kind != InputRule::Text) {
        if (r.required) return refuse(refusal, QStringLiteral("请输入%1。").arg(field(r)));
        *out = QVariant();
        return true;
    }
    ParamType type = ParamType::Text;
    switch (r.kind) {
    case InputRule::Integer: type = ParamType::Integer; break;
    case InputRule::Money: type = ParamType::Money; break;
    case InputRule::Date: case InputRule::DateTime: type = ParamType::DateTime; break;
    case InputRule::Text: case InputRule::Number: type = ParamType::Text; break;
    }
    QVariant v;
    QString why;
    // A number as text is still checked as text first: NUL, broken UTF-16.
    const bool textual = in.typeId() == QMetaType::QString || in.typeId() == QMetaType::QByteArray;
    // Typed text is converted twice, first as Text and then from that result to the target type: a
    // typed amount passes as Text and then as Money. Number keeps the Text type here and is parsed
    // later by checkNumber.
    if (!convertParam(ProcParam{r.caption, textual ? ParamType::Text : type}, in, &v, &why)
        || (textual && type != ParamType::Text && !convertParam(ProcParam{r.caption, type}, v, &v, &why)))
        return refuse(refusal, QStringLiteral("%1的值无效：%2。").arg(field(r), why));

    switch (r.kind) {
    case InputRule::Text: {
        const QString s = v.toString();
        if (r.required && s.trimmed().isEmpty()) return refuse(refusal, QStringLiteral("请输入%1。").arg(field(r)));
        // Counts UTF-16 units, so a character outside the basic plane, such as an emoji, takes
        // two.
        if (r.size > 0 && s.size() > r.size)
            return refuse(refusal, QStringLiteral("%1最多%2个字符。").arg(field(r)).arg(r.size));
        if (r.oneLine && std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
            return refuse(refusal, QStringLiteral("%1不能含有制表符、换行等控制字符。").arg(field(r)));
        if (r.halfWidth && std::any_of(s.cbegin(), s.cend(), [](QChar c) {
                const char16_t u = c.unicode();
                // These are the ideographic space and the full-width forms of ASCII and of some
                // signs. A full-width digit one (U+FF11) is refused; Chinese characters lie
                // outside these ranges and pass.
                return u == 0x3000 || (u >= 0xFF01 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
            }))
            return refuse(refusal, QStringLiteral("%1不能含有全角字符。").arg(field(r)));
        *out = v;
        return true;
    }
    case InputRule::Integer: {
        const qint64 n = v.toLongLong();
        if (n < r.min || n > r.max)
            return refuse(refusal, QStringLiteral("%1必须是%2到%3之间的整数。").arg(field(r)).arg(r.min).arg(r.max));
        *out = n;
        return true;
    }
    case InputRule::Money: {
        const ktv::Money m = ktv::Money::fromVariant(v);
        // Compared in whole cents, so no rounding can shift a value across a limit.
        if (m.cents() < r.min || m.cents() > r.max)
            return refuse(refusal, QStringLiteral("%1必须是%2到%3之间的金额。")
                                       .arg(field(r), ktv::Money::fromCents(r.min).toString(),
                                            ktv::Money::fromCents(r.max).toString()));
        *out = m.toVariant();
        return true;
    }
    case InputRule::Number:
        return checkNumber(r, v, out, refusal);
    case InputRule::Date: case InputRule::DateTime: {
        const QString s = v.toString().trimmed();
        const bool withTime = r.kind == InputRule::DateTime;
        // The layout has to match in full, with two-digit months and days, and the date has to
        // exist: 2024-02-30 is refused. A date without a time gets midnight just for this test.
        const QDateTime at = withTime ? QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                      : QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!at.isValid() || at.date().year() < r.min || at.date().year() > r.max)
            return refuse(refusal, QStringLiteral("%1不是%2至%3年的有效%4（%5）。")
                                       .arg(field(r)).arg(r.min).arg(r.max)
                                       .arg(withTime ? QStringLiteral("日期时间") : QStringLiteral("日期"),
                                            withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd")));
        *out = s;
        return true;
    }
    }
    return refuse(refusal, QStringLiteral("%1的类型未知。").arg(field(r)));
}

namespace {
// The column's type as the schema declares it; empty for no such column.
QString declaredType(const QSqlDatabase &db, const QString &table, const QString &column, bool *known)
{
    // One cache per thread needs no lock. The key includes driver, host, port and database, so
    // tables of the same name on different connections stay apart.
    thread_local QHash<QString, QString> declared;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(db.driverName(), db.hostName(), QString::number(db.port()), db.databaseName(),
                                 table.toLower(), column.toLower());
    *known = true;
    auto it = declared.constFind(key);
    if (it == declared.cend()) {
        QVariant t;
        try {
        if (isPostgres(db))
            t = scalar(db,
                       QStringLiteral("SELECT format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                                      "WHERE a.attrelid = to_regclass(:t) AND a.attname = :c AND a.attnum > 0 "
                                      "AND NOT a.attisdropped"),
                       {{QStringLiteral("t"), table.toLower()}, {QStringLiteral("c"), column.toLower()}});
        else
            t = scalar(db, QStringLiteral("SELECT type FROM pragma_table_info(:t) WHERE lower(name) = lower(:c)"),
                       {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}});
        } catch (const DbError &) {
            *known = false;   // not known now: asked again next time
            return QString();
        }
        // Clearing has to come before the insert, since it would invalidate the iterator returned
        // below. Until then entries stay, including those for columns that were not found.
        if (declared.size() > 4096) declared.clear();
        it = declared.insert(key, t.isValid() ? t.toString() : QString());
    }
    return *it;
}
} // namespace

InputRule columnRule(const QSqlDatabase &db, const QString &table, const QString &column)
{
    bool known = false;
    // The known flag is not used here: an unreadable type and a missing column both come back
    // empty and give the unlimited text rule.
    return ruleOfType(column, declaredType(db, table, column, &known));
}

// Replaces values in place and stops at the first refusal, in key order. Entries before that one
// are already converted, so the map is complete only when the outcome is ok.
Outcome checkColumns(const QSqlDatabase &db, const QString &table, QVariantMap &values,
                     const QHash<QString, InputRule> &rules)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        // A rule from the caller replaces the column's rule completely; the two are not merged,
        // and the database is not asked for that column.
        InputRule r = rules.contains(it.key()) ? rules.value(it.key()) : columnRule(db, table, it.key());
        if (r.caption.isEmpty()) r.caption = it.key();
        QVariant v;
        QString refusal;
        if (!checkInput(r, it.value(), &v, &refusal)) return Outcome::refused(refusal);
        it.value() = v;
    }
    return Outcome::ok();
}

bool checkFieldInput(const Dataset &ds, const QString &name, const QVariant &in, QVariant *out, QString *refusal)
{
    const FieldRule narrowed = ds.fieldRule(name);
    InputRule r;
    if (ds.updateTable().isEmpty()) {
        // Nothing of it reaches the database.
        if (!narrowed.oneLine && !narrowed.required) {
            *out = in;
            return true;
        }
        // There is no column to take a type from, so just the field's own required and one-line
        // rules are checked.
        r = InputRule::text(name, 0);
    } else {
        bool known = false;
        const QString type = declaredType(ds.database(), ds.updateTable(), name, &known);
        // Binary columns and fields of other tables (a joined name) are the database's to refuse.
        if (known && (type.isEmpty() || type.contains(QLatin1String("BLOB"), Qt::CaseInsensitive)
                      || type.contains(QLatin1String("bytea"), Qt::CaseInsensitive))) {
            *out = in;
            return true;
        }
        r = ruleOfType(name, type);
    }
    if (!narrowed.caption.isEmpty()) r.caption = narrowed.caption;
    // The flags are combined with or, so a field rule can tighten the column's rule but never
    // loosen it.
    r.oneLine = r.oneLine || narrowed.oneLine;
    r.required = r.required || narrowed.required;
    return checkInput(r, in, out, refusal);
}

} // namespace ktv
