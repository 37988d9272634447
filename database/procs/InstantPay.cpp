/*
 * Settles instant-pay lines in two stages: the money is worked out first, then the lines are
 * marked paid. The registered procedure credits what is left of a prepaid minimum, and sign tests
 * on its result choose between asking, collecting, paying back and taking nothing. Marking runs
 * inside a transaction opened elsewhere, so paying out and settling without money can share it.
 * The bill must be locked before lines are marked, and a refusal while marking has to undo the
 * whole transaction.
 */
#include "database/procs/InstantPay.h"
#include "database/procs/ProcSupport.h"
#include "database/procs/Procs.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Statements.h"

namespace ktv::procs {

QString debtorKind(int flowMode) { return flowMode == 1 ? S("传菜") : S("点菜"); }
QString debtorCodeColumn(int flowMode) { return debtorKind(flowMode) + S("人代码"); }
QString debtorNameColumn(int flowMode) { return debtorKind(flowMode) + S("人姓名"); }

QString StationBinding::condition(const QString &column) const
{
    // Gives no text exactly when bind() adds no values, so the placeholders and the bound values
    // stay matched.
    if (!on) return QString();
    // Computer names compare without regard to ASCII case, as in S_系统客户端.
    return S(" AND (%1 = :bindmac OR LOWER(%1) = LOWER(:bindhost))").arg(column);
}

void StationBinding::bind(QVariantMap &params) const
{
    if (!on) return;
    // A null never equals anything: an unknown address or name binds no table.
    const auto value = [](const QString &v) { return v.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.trimmed()); };
    params.insert(S("bindmac"), value(macAddr));
    params.insert(S("bindhost"), value(computerName));
}

// ---- Harnix_000010

namespace {

int getInstantPayMoneyProc(ProcContext &c)
{
    const QSqlDatabase &db = c.db;
    const QString bill = c.text(S("@AccountNo"));
    const Money counted = c.money(S("@NoncePayMoney"));
    // Set first, so that each early return below leaves the whole counted amount to pay.
    c.setOut(S("@ShouldPayMoney"), counted.toVariant());
    if (counted.cents() <= 0) return 0;   // returns pass unchanged
    bool found = false, collected = false;
    Money minimum;
    eachRow(db,
            S("SELECT r.启用最低消费, r.已收取最低消费, r.最低消费 FROM T_帐单库 b JOIN T_房台库 r ON r.房台代码 = b.房台代码 "
              "WHERE b.帐单号 = :b"),
            {{S("b"), bill}}, [&](const QSqlQuery &q) {
                found = true;
                collected = q.value(0).toInt() == 1 && q.value(1).toInt() == 1;
                minimum = Money::fromVariant(q.value(2));
            });
    if (!found || !collected) return 0;
    // The lines now being collected are still unpaid, so they do not use up the minimum here.
    const Money consumed = sumMoney(db,
                                    S("SELECT SUM(金额) FROM V_即付款消费明细 WHERE 帐单号 = :b AND 付款状态 = '已付款' "
                                      "AND 取消单否 = 0 AND 提赠方式代码 <> 1 AND 启用计入最低消费 = 1"),
                                    {{S("b"), bill}});
    // With a minimum of 300 and 180 consumed the credit is 120: a counted 200 leaves 80 to pay, a
    // counted 100 leaves 0. Without the floor, consumption above the minimum would raise the
    // amount.
    const Money credit = std::max(Money(), minimum - consumed);
    c.setOut(S("@ShouldPayMoney"), std::max(Money(), counted - credit).toVariant());
    return 0;
}

} // namespace

Outcome GetInstantPayMoney::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("Harnix_000010"),
                                {{S("@AccountNo"), accountNo}, {S("@NoncePayMoney"), noncePayMoney.toVariant()},
                                 {S("@ShouldPayMoney"), Money().toVariant()}},
                                &outs);
    shouldPayMoney = Money::fromVariant(outs.value(S("@ShouldPayMoney")));
    return o;
}

// ---- the collection

InstantSettlement instantSettlement(Money shouldPay, Money counted, Money outside)
{
    // Amounts are exact: "nothing left to pay" is shouldPay not above 0.
    if (shouldPay.cents() <= 0 && counted.cents() > 0) return {InstantSettlement::AskInsideMinimum, Money()};
    // Both parts are signed and may offset each other: returns of -50 toward the minimum and 80
    // outside it make one collection of 30.
    return afterInsideMinimum(shouldPay + outside);
}

InstantSettlement afterInsideMinimum(Money amount)
{
    if (amount.cents() > 0) return {InstantSettlement::Collect, amount};
    if (amount.cents() < 0) return {InstantSettlement::PayBack, amount};
    return {InstantSettlement::NoMoney, Money()};
}

QString collectedElsewhereMessage() { return S("部分消费品已被其他收银台收款，请刷新后再试。"); }

bool markInstantLinesPaid(const QSqlDatabase &db, const InstantCollection &c, QString *reason)
{
    auto refuse = [&](const QString &why) {
        if (reason) *reason = why;
        return false;
    };
    // Stopped before any SQL: with no ids, zero lines marked would equal zero lines ticked and
    // pass as a success.
    if (c.ids.isEmpty() || c.debtorCode.trimmed().isEmpty()) return refuse(collectedElsewhereMessage());
    QVariantMap p{{S("b"), c.accountNo}, {S("d"), c.debtorCode}};
    const QString ids = inList(db, S("ID"), S("ids"), c.ids, p);
    // The sum and the update pick lines by these same conditions. The sum has to be read first,
    // since the update turns 未付款 into 已付款 and the conditions would then match nothing.
    const QString lines = S("FROM T_消费明细库 WHERE 帐单号 = :b AND %1 = :d AND 付款状态 = '未付款' AND 取消单否 = 0 "
                            "AND COALESCE(明细号, '') <> '' AND ")
                              .arg(debtorCodeColumn(c.flowMode))
                          + ids;
    // What the lines booked on the debtor: their sales, gifts left out; in
    // flow mode 1 a runner is booked only for lines he took out.
    const Money booked = sumMoney(db,
                                  S("SELECT SUM(金额) ") + lines + S(" AND 提赠方式代码 <> 1")
                                      + (c.flowMode == 1 ? S(" AND 出品状态 = '已出品'") : QString()),
                                  p);
    QVariantMap u = p;
    u.insert(S("n"), c.collectorName);
    u.insert(S("u"), c.collectorId);
    const int marked = execSql(db,
                               S("UPDATE T_消费明细库 SET 付款状态 = '已付款', 收款人姓名 = :n, 收款人代码 = :u WHERE 帐单号 = :b "
                                 "AND %1 = :d AND 付款状态 = '未付款' AND 取消单否 = 0 AND COALESCE(明细号, '') <> '' AND ")
                                       .arg(debtorCodeColumn(c.flowMode))
                                   + ids,
                               u);
    // The ids must be distinct: one id listed twice changes one row against a size of 2 and is
    // refused.
    if (marked != c.ids.size()) return refuse(collectedElsewhereMessage());
    if (c.flowMode == 2) {
        QVariantMap r{{S("b"), c.accountNo}};
        execSql(db, S("UPDATE T_消费明细库 SET 出品状态 = '刚落单' WHERE 帐单号 = :b AND 出品状态 = '待付款' AND ")
                        + inList(db, S("ID"), S("ids"), c.ids, r),
                r);
    }
    // Returns work through the sign: -20 booked raises the running amount by 20 and lowers the
    // total by 20.
    if (!booked.isZero())
        execSql(db,
                S("UPDATE T_点单员 SET 当前落单金额 = 当前落单金额 - :v, 累计点菜金额 = COALESCE(累计点菜金额, 0) + :v "
                  "WHERE 员工代码 = :d"),
                {{S("v"), booked.toVariant()}, {S("d"), c.debtorCode}});
    return true;
}

Outcome collectInstantWithoutDialog(QSqlDatabase db, const InstantCollection &c, Money amount)
{
    const CollectionWrites mark = [&c](QSqlDatabase &tx, QString *reason) { return markInstantLinesPaid(tx, c, reason); };
    // The payment row and the marking go together, the marking being handed over as a callback.
    // Amounts above 0 belong to the payment dialog and must not be passed in.
    if (amount.cents() < 0) {
        PaymentLine back;
        back.amount = amount;
        QString why;
        return savePreCollection(db, c.accountNo, {back}, amount, c.collectorName, c.collectorId, mark, &why)
                   ? Outcome::ok()
                   : Outcome::refused(why, kRefusedByCaller);
    }
    // Thrown to leave the transaction, because a plain return from the lambda would count as
    // success. Only this type is caught here, not a database error.
    struct Refused {
        Outcome outcome;
    };
    try {
        runInTransaction(db, [&] {
            if (!lockOpenBill(db, c.accountNo)) throw Refused{Outcome::refused(S("帐单不存在或已经结帐。"), kRefusedBill)};
            QString why;
            if (!mark(db, &why)) throw Refused{Outcome::refused(why, kRefusedByCaller)};
        });
    } catch (const Refused &r) {
        return r.outcome;
    }
    return Outcome::ok();
}

void registerInstantPayProcedures()
{
    ProcRegistry::add({S("Harnix_000010"),
                       {in("@AccountNo", ParamType::Text, 15), in("@NoncePayMoney", ParamType::Money),
                        inout("@ShouldPayMoney", ParamType::Money)},
                       getInstantPayMoneyProc});
}

} // namespace ktv::procs
