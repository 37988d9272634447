/*
 * Converts amounts and rates between text, variants and scaled integers, and does the arithmetic
 * that needs rounding. Text goes through parseScaled: its exact mode, used for typed amounts,
 * refuses digits that the other mode rounds away. Products are formed in 128 bits and narrowed by
 * inRange, directly or through divRound, so a result beyond 64 bits throws MoneyOverflow.
 */
#include "platform/Money.h"
#include "platform/Rate.h"
#include <cmath>

namespace ktv {

namespace {
constexpr __int128 kMin = INT64_MIN, kMax = INT64_MAX;

int64_t inRange(__int128 v)
{
    if (v < kMin || v > kMax) throw MoneyOverflow();
    return int64_t(v);
}

// Divides with rounding half away from zero.
int64_t divRound(__int128 num, __int128 den)
{
    // With den positive, the sign of num alone gives the direction of rounding.
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den, r = num % den;
    if (r < 0) r = -r;
    // The sign comes from num because q may be 0: -50 / 100 has q = 0 and r = 50, and 2 * 50 >=
    // 100 makes it -1.
    if (2 * r >= den) q += (num < 0 ? -1 : 1);
    return inRange(q);
}

enum class Parse { Ok, Bad, OutOfRange };

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Parses a plain decimal text of ASCII digits into value * 10^scale
// (rounded; with `exact`, digits past the scale other than 0 are Bad and
// an exponent is not taken). Reads the text in place: reports parse every
// amount of every row.
Parse parseScaled(QStringView text, int scale, int64_t &out, bool exact = false)
{
    const QStringView whole = text.trimmed();
    QStringView s = whole;
    if (s.isEmpty()) return Parse::Bad;
    bool neg = false;
    if (s.startsWith(u'-')) { neg = true; s = s.mid(1); }
    else if (s.startsWith(u'+')) s = s.mid(1);
    if (s.contains(u'e', Qt::CaseInsensitive)) {
        // Past this point the text is read through a double from `whole`, since s has already lost
        // its sign.
        if (exact) return Parse::Bad;
        bool ok = false;
        const double d = whole.toDouble(&ok);
        if (!ok || !std::isfinite(d)) return Parse::Bad;
        const double scaled = std::round(d * std::pow(10.0, scale));
        // 2^63 is the first double beyond the range.
        if (!(scaled > -9223372036854775808.0 && scaled < 9223372036854775808.0)) return Parse::OutOfRange;
        out = int64_t(scaled);
        return Parse::Ok;
    }
    const qsizetype dot = s.indexOf(u'.');
    const QStringView ip = dot < 0 ? s : s.left(dot);
    const QStringView fp = dot < 0 ? QStringView() : s.mid(dot + 1);
    if (ip.isEmpty() && fp.isEmpty()) return Parse::Bad;
    __int128 v = 0;
    bool over = false;
    auto push = [&](int digit) {
        v = v * 10 + digit;
        // Clamping keeps a long run of digits from overflowing 128 bits. The loops still go on, so
        // a bad character later in the text gives Bad and not OutOfRange.
        if (v > kMax) { over = true; v = kMax; }
    };
    for (QChar c : ip) { if (!isAsciiDigit(c)) return Parse::Bad; push(c.digitValue()); }
    int used = 0;
    for (QChar c : fp) {
        if (!isAsciiDigit(c)) return Parse::Bad;
        if (used < scale) { push(c.digitValue()); ++used; }
        else if (exact) { if (c != u'0') return Parse::Bad; }
        else if (used == scale) { if (c.digitValue() >= 5) v += 1; ++used; }
    }
    // Fills in missing decimals: 12.5 at scale 2 becomes 1250.
    for (; used < scale; ++used) push(0);
    // Rounding can push v one past kMax without setting `over`, hence the second test.
    if (over || v > kMax) return Parse::OutOfRange;
    out = int64_t(neg ? -v : v);
    return Parse::Ok;
}
} // namespace

MoneyOverflow::MoneyOverflow() : std::overflow_error("金额超出范围") {}

void Money::overflow() { throw MoneyOverflow(); }

Money Money::fromDouble(double d)
{
    const double c = std::round(d * 100.0);
    // Written as a negated range test so that NaN, which fails every comparison, throws too.
    if (!(c > -9223372036854775808.0 && c < 9223372036854775808.0)) throw MoneyOverflow();
    return fromCents(int64_t(c));
}

Money Money::fromString(const QString &s, bool *ok)
{
    int64_t c = 0;
    const bool good = parseScaled(s, 2, c, true) == Parse::Ok;
    if (ok) *ok = good;
    return good ? fromCents(c) : Money();
}

Money Money::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return Money();
    switch (v.typeId()) {
    // Integers are whole yuan, not cents: 12 becomes 1200 cents.
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
        return fromYuan(v.toLongLong());
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(INT64_MAX)) throw MoneyOverflow();
        return fromYuan(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        return fromDouble(v.toDouble());
    default: {
        int64_t c = 0;
        const QString text = v.toString();
        switch (parseScaled(text, 2, c)) {
        case Parse::Ok: return fromCents(c);
        case Parse::OutOfRange: throw MoneyOverflow();
        case Parse::Bad: break;
        }
        return Money();
    }
    }
}

QString Money::toString() const
{
    // Written digit by digit: reports format every amount of every row.
    char16_t buf[24];
    // The longest amount needs 21 characters: 19 digits, the point and a minus sign.
    char16_t *const end = buf + 24;
    char16_t *p = end;
    // Negated as unsigned, because -INT64_MIN does not fit in int64_t.
    uint64_t a = m_cents < 0 ? 0 - uint64_t(m_cents) : uint64_t(m_cents);
    *--p = char16_t(u'0' + a % 10);
    *--p = char16_t(u'0' + a / 10 % 10);
    *--p = u'.';
    a /= 100;
    // Runs at least once, so 5 cents come out as 0.05.
    do {
        *--p = char16_t(u'0' + a % 10);
        a /= 10;
    } while (a);
    if (m_cents < 0) *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), end - p);
}

QString Money::toDisplay() const
{
    QString s = toString();
    // 12.00 loses the point and both zeros, 12.50 only its last zero.
    if (m_cents % 100 == 0) s.chop(3);
    else if (m_cents % 10 == 0) s.chop(1);
    return s;
}

int64_t Money::wholeRounded() const { return divRound(m_cents, 100); }

Money Money::percent(int64_t pct) const { return fromCents(divRound(__int128(m_cents) * pct, 100)); }


Money Money::mulRate(Rate rate) const
{
    return fromCents(divRound(__int128(m_cents) * rate.scaled(), Rate::kScale));
}

Money Money::divRate(Rate rate) const
{
    if (rate.scaled() == 0) return Money();
    return fromCents(divRound(__int128(m_cents) * Rate::kScale, rate.scaled()));
}

Money Money::divRateUp(Rate rate) const
{
    // Leaves a positive divisor for the rounding below.
    if (rate.scaled() <= 0) return Money();
    const __int128 num = __int128(m_cents) * Rate::kScale;
    __int128 q = num / rate.scaled();
    // Division truncates toward zero, which already rounds a negative amount up, so only a
    // positive remainder adds one: 100 cents at rate 0.3 is 333 with a remainder, giving 334.
    if (num % rate.scaled() > 0) ++q;
    return fromCents(inRange(q));
}

bool parseExactDecimal(QStringView text, int scale, int64_t *scaled)
{
    return parseScaled(text, scale, *scaled, true) == Parse::Ok;
}

// Null, unreadable and out-of-range values all give nullopt, where Money::fromVariant gives 0 or
// throws.
std::optional<Rate> Rate::parse(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    int64_t v = 0;
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        ok = !__builtin_mul_overflow(value.toLongLong(), kScale, &v);
        break;
    default:
        // Doubles as their shortest text, which gives back the stored decimal.
        ok = parseScaled(value.toString(), 4, v) == Parse::Ok;
        break;
    }
    if (!ok) return std::nullopt;
    return fromScaled(v);
}

QString Rate::toString() const
{
    const int64_t a = m_scaled < 0 ? -m_scaled : m_scaled;
    // The sign is written apart because the whole part may be 0: -500 scaled gives -0.0500.
    return QStringLiteral("%1%2.%3").arg(m_scaled < 0 ? QStringLiteral("-") : QString())
        .arg(a / kScale).arg(a % kScale, 4, 10, QLatin1Char('0'));
}

} // namespace ktv
