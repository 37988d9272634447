#pragma once
// Exact money: integer cents. Database NUMERIC(14,2) values are read through
// it (rounded half away from zero to the cent) and never summed as doubles.
#include <QString>
#include <QVariant>
#include <cstdint>

namespace ktv {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(int64_t c) { Money m; m.m_cents = c; return m; }
    static Money fromVariant(const QVariant &v);          // null -> 0
    static Money fromString(const QString &s, bool *ok = nullptr);
    static Money fromDouble(double d);
    static constexpr Money fromYuan(int64_t y) { return fromCents(y * 100); }

    constexpr int64_t cents() const { return m_cents; }
    double toDouble() const { return double(m_cents) / 100.0; }
    QVariant toVariant() const { return QVariant(toDouble()); }
    QString toString() const;            // "12.50", "-0.30"
    QString toDisplay() const;           // trailing zeros dropped: "12.5", "12"
    int64_t wholeTruncated() const { return m_cents / 100; }
    int64_t wholeRounded() const;        // half away from zero

    // rate in percent (0..100) applied to this amount, rounded to the cent
    Money percent(int64_t pct) const;
    Money times(int64_t n) const { return fromCents(m_cents * n); }
    Money mulRate(const QString &rate) const;   // exact decimal multiplication, rounded to the cent
    Money divRate(const QString &rate) const;   // exact decimal division, rounded to the cent

    constexpr Money operator+(Money o) const { return fromCents(m_cents + o.m_cents); }
    constexpr Money operator-(Money o) const { return fromCents(m_cents - o.m_cents); }
    constexpr Money operator-() const { return fromCents(-m_cents); }
    Money &operator+=(Money o) { m_cents += o.m_cents; return *this; }
    Money &operator-=(Money o) { m_cents -= o.m_cents; return *this; }
    constexpr auto operator<=>(const Money &) const = default;
    bool isZero() const { return m_cents == 0; }

private:
    int64_t m_cents = 0;
};

// A decimal rate such as "8.0000" as a scaled integer (value * 10^4).
int64_t rateToScaled(const QString &rate, bool *ok = nullptr);

} // namespace ktv
