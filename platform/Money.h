#pragma once
// Exact money: integer cents. Database NUMERIC(14,2) values are read through
// it (rounded half away from zero to the cent) and never summed as doubles.
// Arithmetic that leaves the 64-bit range throws MoneyOverflow; it never wraps.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <stdexcept>

namespace ktv {

// An amount or a calculation beyond what money can hold.
class MoneyOverflow : public std::overflow_error {
public:
    MoneyOverflow();
};

class Rate;

// A plain decimal text of ASCII digits (sign allowed, no exponent) with at
// most `scale` decimals other than trailing zeros, as value * 10^scale;
// false for anything else or beyond 64 bits.
bool parseExactDecimal(QStringView text, int scale, int64_t *scaled);

class Money {
public:
    // The largest amount a NUMERIC(14,2) column holds, in cents.
    static constexpr int64_t kMaxColumnCents = 99'999'999'999'999;

    constexpr Money() = default;
    static constexpr Money fromCents(int64_t c) { Money m; m.m_cents = c; return m; }
    // null -> 0; a value beyond the 64-bit range of cents throws MoneyOverflow.
    static Money fromVariant(const QVariant &v);
    // Typed amounts: ok is false for text that is not a plain decimal number
    // of ASCII digits with at most two decimals (past the cent only zeros),
    // or is out of range. Never rounds.
    static Money fromString(const QString &s, bool *ok = nullptr);
    static Money fromDouble(double d);                    // throws MoneyOverflow for NaN, inf, out of range
    static constexpr Money fromYuan(int64_t y) { return fromCents(checkedMul(y, 100)); }

    constexpr int64_t cents() const { return m_cents; }
    double toDouble() const { return double(m_cents) / 100.0; }
    // Binds as exact decimal text ("12.50"), never as a binary double.
    QVariant toVariant() const { return QVariant(toString()); }
    QString toString() const;            // "12.50", "-0.30"
    QString toDisplay() const;           // trailing zeros dropped: "12.5", "12"
    int64_t wholeTruncated() const { return m_cents / 100; }
    int64_t wholeRounded() const;        // half away from zero

    // rate in percent (0..100) applied to this amount, rounded to the cent
    Money percent(int64_t pct) const;
    constexpr Money times(int64_t n) const { return fromCents(checkedMul(m_cents, n)); }
    Money mulRate(Rate rate) const;   // exact decimal multiplication, rounded to the cent
    Money divRate(Rate rate) const;   // exact decimal division, rounded to the cent; 0 for a rate of 0
    Money divRateUp(Rate rate) const; // as divRate, rounded up: at the rate it is worth at least this amount

    constexpr Money operator+(Money o) const { return fromCents(checkedAdd(m_cents, o.m_cents)); }
    constexpr Money operator-(Money o) const { return fromCents(checkedSub(m_cents, o.m_cents)); }
    constexpr Money operator-() const { return fromCents(checkedSub(0, m_cents)); }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money &) const = default;
    bool isZero() const { return m_cents == 0; }
    // Whether a NUMERIC(14,2) column can hold this amount.
    constexpr bool fitsColumn() const { return m_cents >= -kMaxColumnCents && m_cents <= kMaxColumnCents; }

private:
    [[noreturn]] static void overflow();
    static constexpr int64_t checkedAdd(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) overflow();
        return r;
    }
    static constexpr int64_t checkedSub(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) overflow();
        return r;
    }
    static constexpr int64_t checkedMul(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) overflow();
        return r;
    }
    int64_t m_cents = 0;
};

} // namespace ktv
