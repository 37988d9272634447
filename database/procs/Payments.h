#pragma once
// A bill's payment lines (T_帐单付款方式明细) and the currencies they are in.
#include "platform/Money.h"
#include "platform/Outcome.h"
#include "platform/Rate.h"
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace ktv::procs {

// The rate a currency converts at (T_汇率): nothing when the currency has
// none, or one that is not above 0.
std::optional<Rate> currencyRate(const QSqlDatabase &db, const QString &currency);

// What a bill's payment lines are worth in the home currency, each at its
// own rate, exact to the cent. A line whose rate is missing or not above 0
// cannot be valued: it is never counted at some rate of its own; the
// outcome is refused and names it, and the total holds the other lines.
struct PaidAtRates {
    Money total;
    Outcome outcome;
};
PaidAtRates paidAtRates(const QSqlDatabase &db, const QString &billNo,
                        std::optional<qint64> exceptLineId = std::nullopt);

} // namespace ktv::procs
