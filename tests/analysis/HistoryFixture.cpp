/*
 * Writes closed bills, order lines and payments directly into the history tables, one INSERT for
 * each call, so that a test chooses the stored figures itself. Lines and payments refer to their
 * bill by number only, and nothing here checks that the bill exists. They draw their IDs from one
 * shared counter, while bills are keyed by the caller's number. clearHistory empties these tables
 * and related ones between tests.
 */
#include "tests/analysis/HistoryFixture.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Money.h"

namespace ktv::test {

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }
// Raised before use, so the first line or payment gets 1001. clearHistory does not set it back, so
// an ID is not used twice within one run.
qint64 g_id = 1000;
} // namespace

void insertHistoryBill(const QSqlDatabase &db, const HistoryBill &b)
{
    // The items figure fills both the item amount and the total, and the received figure both the
    // due and the paid amount. Opening is at 20:00 on the day and settlement at 01:00 on the next
    // date: a bill of 2009-06-01 is settled at 2009-06-02 01:00:00.
    execSql(db,
            u("INSERT INTO T_历史帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 结算时间, 查询日期, 消费人数, "
              "会员卡编号, 订位人姓名, 订位人代码, 房台费, 最低消费金额, 折扣率, 折扣金额, 赠送金额, 菜类消费金额, 合计金额, "
              "应收金额, 实收金额, 帐单打印次数, 收银员姓名, 收银员代码, 签单人, 签单人代码, 记帐保证人, 记帐保证人代码, "
              "公司数接待人, 公司数接待人代码, 付款方式, 备注) VALUES (:no, :r, :rn, :st, :inc, :o, :s, :d, 4, :card, :bn, :bc, "
              ":fee, :min, :rate, :disc, :gift, :items, :items, :recv, :recv, :pc, '张明', '000001', :sn, :sc, :gn, :gc, "
              ":hn, :hc, :pay, :rem)"),
            {{u("no"), b.no}, {u("r"), b.room}, {u("rn"), b.roomName}, {u("st"), b.state}, {u("inc"), b.income},
             {u("o"), b.day + u(" 20:00:00")}, {u("s"), QDate::fromString(b.day, u("yyyy-MM-dd")).addDays(1).toString(u("yyyy-MM-dd")) + u(" 01:00:00")},
             {u("d"), b.day}, {u("card"), b.card}, {u("bn"), b.bookerName}, {u("bc"), b.bookerCode}, {u("fee"), b.roomFee},
             {u("min"), b.minimum}, {u("rate"), b.rate}, {u("disc"), b.discount}, {u("gift"), b.gift}, {u("items"), b.items},
             {u("recv"), b.received}, {u("pc"), b.printCount}, {u("sn"), b.signer}, {u("sc"), b.signerCode},
             {u("gn"), b.guarantor}, {u("gc"), b.guarantorCode}, {u("hn"), b.host}, {u("hc"), b.hostCode}, {u("pay"), b.pay},
             {u("rem"), b.remark}});
}

qint64 insertHistoryLine(const QSqlDatabase &db, const HistoryLine &l)
{
    const qint64 id = ++g_id;
    const QDateTime t = QDateTime::fromString(l.time, u("yyyy-MM-dd HH:mm:ss"));
    // An empty amount is worked out in Money from price and quantity, so 25 × 2 gives 50; a given
    // amount is stored as it is, even when it disagrees with them.
    const QString amount = l.amount.isEmpty() ? Money::fromString(l.price).times(l.quantity).toString() : l.amount;
    execSql(db,
            u("INSERT INTO T_历史消费明细库 (ID, 帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 单位, 菜类代码, "
              "单价, 数量, 金额, 提赠方式代码, 提赠人姓名, 提赠人代码, 点菜人姓名, 点菜人代码, 落单时间, 出品状态, 取消单否, "
              "传菜人姓名, 启用计入最低消费, 查询日期) VALUES (:id, :b, :t, :id, '1', '000013', :rn, :c, :n, :u, :cat, :p, :q, :a, "
              ":k, :gn, :gc, :on, :oc, :lt, '已出品', :x, '郑敏', :min, :d)"),
            {{u("id"), id}, {u("b"), l.bill}, {u("t"), l.time}, {u("rn"), l.roomName}, {u("c"), l.dish}, {u("n"), l.name},
             {u("u"), l.unit}, {u("cat"), l.category.isNull() ? QVariant() : QVariant(l.category)}, {u("p"), l.price},
             {u("q"), l.quantity}, {u("a"), amount}, {u("k"), l.kind}, {u("gn"), l.giverName}, {u("gc"), l.giverCode},
             {u("on"), l.ordererName}, {u("oc"), l.ordererCode}, {u("lt"), l.time.mid(11)}, {u("x"), l.cancelled ? 1 : 0},
             {u("min"), l.countsToMinimum ? 1 : 0},
             {u("d"), Clock::businessDate(t).toString(u("yyyy-MM-dd"))}});
    return id;
}

void insertHistoryPay(const QSqlDatabase &db, const QString &bill, const QString &type, const QString &amount,
                      const QString &day)
{
    execSql(db,
            u("INSERT INTO T_历史帐单付款方式明细 (ID, 帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, 应收金额, "
              "查询日期) VALUES (:id, :b, :t, '人民币', 1, '000001', '张明', :a, :a, :d)"),
            {{u("id"), ++g_id}, {u("b"), bill}, {u("t"), type}, {u("a"), amount}, {u("d"), day}});
}

void clearHistory(const QSqlDatabase &db)
{
    // A table name cannot be a bound parameter, so it is put into the statement text.
    for (const char *t : {"T_历史帐单库", "T_历史帐单付款方式明细", "T_历史消费明细库", "T_历史转并台日志", "T_历史公关业务明细",
                          "T_历史日营业汇总统计表", "S_历史系统操作日志", "T_预订事务", "T_出品汇总查询"})
        execSql(db, u("DELETE FROM %1").arg(u(t)));
}

} // namespace ktv::test
