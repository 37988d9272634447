#pragma once
// Exact rates with four decimal places: a currency's exchange rate (汇率 of
// T_汇率 and of a payment line) and the percentage rates of the business
// parameters (税率, 服务费率, ...). Read from stored text or numbers without
// floating point, bound as exact decimal text.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace ktv {

class Rate {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Rate() = default;
    static constexpr Rate fromScaled(int64_t tenThousandths) { Rate r; r.m_scaled = tenThousandths; return r; }
    static constexpr Rate fromWhole(int64_t n) { return fromScaled(n * kScale); }
    // The rate of a stored or typed value: nothing for NULL, empty text or
    // anything that is not a decimal number.
    static std::optional<Rate> parse(const QVariant &value);
    // As parse, reading nothing as 0 (an option left empty).
    static Rate orZero(const QVariant &value) { return parse(value).value_or(Rate()); }

    constexpr int64_t scaled() const { return m_scaled; }
    constexpr bool isPositive() const { return m_scaled > 0; }
    QString toString() const;                       // "6.8312", "-0.5000"
    QVariant toVariant() const { return toString(); }   // binds as an exact decimal
    constexpr auto operator<=>(const Rate &) const = default;

private:
    int64_t m_scaled = 0;
};

} // namespace ktv
