#include "database/procs/Payments.h"
#include "platform/Dataset.h"
#include "database/procs/ProcSupport.h"

namespace ktv::procs {

std::optional<Rate> currencyRate(const QSqlDatabase &db, const QString &currency)
{
    const std::optional<Rate> r = Rate::parse(scalar(db, S("SELECT 汇率 FROM T_汇率 WHERE 币种 = :c"), {{S("c"), currency}}));
    if (!r || !r->isPositive()) return std::nullopt;
    return r;
}

PaidAtRates paidAtRates(const QSqlDatabase &db, const QString &billNo, std::optional<qint64> exceptLineId)
{
    Dataset paid(db);
    paid.setSql(S("SELECT ID, 付款方式名称, 币种, 付款金额, 汇率 FROM T_帐单付款方式明细 WHERE 帐单号 = :b")
                + (exceptLineId ? S(" AND ID <> :id") : QString()));
    paid.bind(S("b"), billNo);
    if (exceptLineId) paid.bind(S("id"), *exceptLineId);
    paid.open();
    PaidAtRates out;
    for (paid.first(); !paid.eof(); paid.next()) {
        const std::optional<Rate> rate = Rate::parse(paid.field(S("汇率")).value());
        if (!rate || !rate->isPositive()) {
            if (out.outcome.done())
                out.outcome = Outcome::refused(S("帐单【%1】的付款记录【%2 %3】没有有效的汇率，不能计算已付金额。")
                                                   .arg(billNo, paid.field(S("付款方式名称")).asTrimmed(),
                                                        paid.field(S("币种")).asTrimmed()));
            continue;
        }
        out.total += paid.field(S("付款金额")).asMoney().mulRate(*rate);
    }
    return out;
}

} // namespace ktv::procs
