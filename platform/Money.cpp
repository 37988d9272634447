#include "platform/Money.h"
#include <cmath>

namespace ktv {

namespace {
// Divides with rounding half away from zero.
int64_t divRound(__int128 num, __int128 den)
{
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den, r = num % den;
    if (r < 0) r = -r;
    if (2 * r >= den) q += (num < 0 ? -1 : 1);
    return int64_t(q);
}

// Parses a plain decimal text into value * 10^scale (rounded).
bool parseScaled(const QString &text, int scale, int64_t &out)
{
    QString s = text.trimmed();
    if (s.isEmpty()) return false;
    bool neg = false;
    if (s.startsWith(QLatin1Char('-'))) { neg = true; s.remove(0, 1); }
    else if (s.startsWith(QLatin1Char('+'))) s.remove(0, 1);
    if (s.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok) return false;
        out = int64_t(std::llround(d * std::pow(10.0, scale)));
        return true;
    }
    const int dot = s.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? s : s.left(dot);
    QString fp = dot < 0 ? QString() : s.mid(dot + 1);
    if (ip.isEmpty() && fp.isEmpty()) return false;
    __int128 v = 0;
    for (QChar c : ip) { if (!c.isDigit()) return false; v = v * 10 + c.digitValue(); }
    int used = 0;
    for (QChar c : fp) {
        if (!c.isDigit()) return false;
        if (used < scale) { v = v * 10 + c.digitValue(); ++used; }
        else if (used == scale) { if (c.digitValue() >= 5) v += 1; ++used; }
    }
    for (; used < scale; ++used) v *= 10;
    out = int64_t(neg ? -v : v);
    return true;
}
} // namespace

Money Money::fromDouble(double d)
{
    return fromCents(int64_t(std::llround(d * 100.0)));
}

Money Money::fromString(const QString &s, bool *ok)
{
    int64_t c = 0;
    const bool good = parseScaled(s, 2, c);
    if (ok) *ok = good;
    return good ? fromCents(c) : Money();
}

Money Money::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return Money();
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return fromCents(v.toLongLong() * 100);
    case QMetaType::Double: case QMetaType::Float:
        return fromDouble(v.toDouble());
    default:
        return fromString(v.toString());
    }
}

QString Money::toString() const
{
    const int64_t a = m_cents < 0 ? -m_cents : m_cents;
    return QStringLiteral("%1%2.%3").arg(m_cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toDisplay() const
{
    QString s = toString();
    while (s.endsWith(QLatin1Char('0')) && s.contains(QLatin1Char('.'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

int64_t Money::wholeRounded() const { return divRound(m_cents, 100); }

Money Money::percent(int64_t pct) const { return fromCents(divRound(__int128(m_cents) * pct, 100)); }

int64_t rateToScaled(const QString &rate, bool *ok)
{
    int64_t v = 0;
    const bool good = parseScaled(rate, 4, v);
    if (ok) *ok = good;
    return good ? v : 0;
}

Money Money::mulRate(const QString &rate) const
{
    return fromCents(divRound(__int128(m_cents) * rateToScaled(rate), 10000));
}

Money Money::divRate(const QString &rate) const
{
    const int64_t r = rateToScaled(rate);
    if (r == 0) return Money();
    return fromCents(divRound(__int128(m_cents) * 10000, r));
}

} // namespace ktv
