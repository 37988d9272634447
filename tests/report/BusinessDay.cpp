/*
 * Fills a test database with one fixed business day, so that report code can be checked against
 * known figures. The bill and payment helpers each write one row through a shared SQL wrapper, and
 * nothing but the bill number ties a payment to its bill. The full-day builder sets up the venue
 * first, then adds bills with their payments, and last the cards, top-ups, closed-day rows and
 * room moves. The amounts are tied together across tables, so a change to one figure usually needs
 * matching changes in others.
 */
#include "tests/report/BusinessDay.h"
#include "platform/Dataset.h"

namespace ktv::test {

namespace {
// Parameter keys are written without the colon that their placeholders carry in the SQL. The map
// is keyed by name, so entry order is free and one value can fill several columns.
void exec(const QSqlDatabase &db, const char *sql, const QVariantMap &params = {})
{
    execSql(db, QString::fromUtf8(sql), params);
}
// Decodes literals as UTF-8 explicitly, because table data and names here contain Chinese text.
QString u(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Writes one bill dated to the work day, with a fixed party of 4 and fixed opening and closing
// times. State 0 leaves the closing time NULL; other states, including the void bill's 2, get one.
// The item amount fills both the item and total columns, so the two cannot differ.
void insertBill(const QSqlDatabase &db, const BillSpec &b)
{
    exec(db,
         "INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 结算时间, 查询日期, 消费人数, "
         "会员卡编号, 订位人姓名, 折扣率, 折扣金额, 赠送金额, 菜类消费金额, 合计金额, 应收金额, 实收金额, 最低消费金额, "
         "收银员代码, 收银员姓名, 签单人, 记帐保证人, 公司数接待人, 备注) "
         "VALUES (:no, :rc, :rn, :st, :ic, :open, :close, :qd, 4, :card, :booker, :rate, :disc, :gift, :items, :items, "
         ":due, :recv, :min, :cc, :cn, :signer, :guar, :host, :remark)",
         {{u("no"), b.no}, {u("rc"), b.roomCode}, {u("rn"), b.roomName}, {u("st"), b.state}, {u("ic"), b.incomeClass},
          {u("open"), u("2026-03-14 20:05:00")}, {u("close"), b.state == 0 ? QVariant() : QVariant(u("2026-03-15 01:10:00"))},
          {u("qd"), day::kWorkDay}, {u("card"), b.card}, {u("booker"), b.booker}, {u("rate"), b.rate},
          {u("disc"), b.discount}, {u("gift"), b.gift}, {u("items"), b.itemAmount}, {u("due"), b.due},
          {u("recv"), b.received}, {u("min"), b.minimum}, {u("cc"), b.cashierCode}, {u("cn"), b.cashierName},
          {u("signer"), b.signer}, {u("guar"), b.guarantor}, {u("host"), b.host}, {u("remark"), b.remark}});
}

// Writes one payment row, using the amount for both the paid and the due column. On a split bill
// each row therefore carries only its own share as due, and summing the rows gives the bill's due
// amount. The cashier is not looked up from the bill, so callers must pass the same one.
void insertPay(const QSqlDatabase &db, const QString &bill, const QString &type, const QString &amount,
               const QString &note, const QString &cashierCode, const QString &cashierName)
{
    exec(db,
         "INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, 应收金额, 备注) "
         "VALUES (:b, :t, '人民币', 1, :cc, :cn, :a, :a, :n)",
         {{u("b"), bill}, {u("t"), type}, {u("cc"), cashierCode}, {u("cn"), cashierName}, {u("a"), amount},
          {u("n"), note}});
}

void makeVenue(const QSqlDatabase &db)
{
    // Updates an existing row, so the parameter row with ID 1 must already be there; without it
    // the statement matches nothing and raises no SQL error.
    exec(db, "UPDATE T_经营参数 SET 场收名称 = :v, 当前营业日期 = :d WHERE ID = 1",
         {{u("v"), day::kVenue}, {u("d"), day::kWorkDay}});
    exec(db, "INSERT INTO T_房台区域 (房台区域代码, 房台区域描述) VALUES ('01', '一楼包房'), ('02', '二楼包房'), ('03', '大厅')");
    // Only the two hall tables have the instant-pay flag set, which pairs with income class 1 on
    // their bills below.
    exec(db,
         "INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 启用即付款结算, 启用状态) VALUES "
         "('A01001', 'V01', '01', 0, 1), ('A01002', 'V02', '01', 0, 1), ('A01003', 'V03', '01', 0, 1), "
         "('A02001', 'V08', '02', 0, 1), ('A02002', 'V09', '02', 0, 1), ('A02003', 'V10', '02', 0, 1), "
         "('A02004', 'V11', '02', 0, 1), ('A02005', 'V12', '02', 0, 1), ('A02006', 'V15', '02', 0, 1), "
         "('H03001', '大厅1号台', '03', 1, 1), ('H03002', '大厅2号台', '03', 1, 1)");
    // The third cashier is disabled and takes no bill or payment in this data.
    exec(db,
         "INSERT INTO T_收银员 (员工代码, 员工姓名, 启用状态) VALUES ('000001', '张敏', 1), ('000002', '李强', 1), "
         "('000003', '王芳', 0)");
}

void makeBusinessDay(const QSqlDatabase &db)
{
    makeVenue(db);
    // Private rooms, settled.
    BillSpec b;
    b.no = u("2603140000001"); b.roomCode = u("A01001"); b.roomName = u("V01"); b.booker = u("刘经理");
    // Spending of 880.00 clears the 800.00 minimum, so due equals the item amount.
    b.itemAmount = b.due = b.received = u("880.00"); b.minimum = u("800.00");
    insertBill(db, b);
    insertPay(db, b.no, u("现金"), u("880.00"));

    // The spec is reset before each bill; otherwise fields such as the minimum and booker would
    // leak in from the previous one.
    b = BillSpec(); b.no = u("2603140000002"); b.roomCode = u("A01002"); b.roomName = u("V02");
    b.itemAmount = b.due = b.received = u("1288.50"); b.remark = u("6222021234");
    insertBill(db, b);
    insertPay(db, b.no, u("信用卡"), u("1288.50"), u("6222021234"));

    b = BillSpec(); b.no = u("2603140000003"); b.roomCode = u("A02001"); b.roomName = u("V08");
    b.cashierCode = u("000002"); b.cashierName = u("李强"); b.rate = 95; b.discount = u("0.40"); b.gift = u("38.00");
    // Due is 1538.40 less the 38.00 gift and 0.40 discount, giving 1500.00. The rate of 95 is
    // stored but takes no part in that sum. The two payments, 700.00 and 800.00, add up to it.
    b.itemAmount = u("1538.40"); b.due = b.received = u("1500.00"); b.card = u("100001"); b.booker = u("陈小姐");
    insertBill(db, b);
    // The empty note is passed only to reach the cashier arguments.
    insertPay(db, b.no, u("现金"), u("700.00"), QString(), u("000002"), u("李强"));
    insertPay(db, b.no, u("会员卡"), u("800.00"), u("100001"), u("000002"), u("李强"));

    b = BillSpec(); b.no = u("2603140000004"); b.roomCode = u("A02002"); b.roomName = u("V09");
    b.cashierCode = u("000002"); b.cashierName = u("李强"); b.discount = u("0.40");
    b.itemAmount = u("600.40"); b.due = b.received = u("600.00"); b.signer = u("赵总");
    insertBill(db, b);
    // The note joins a code and a name with a bar, and the name matches the bill's signer. The
    // next two bills do the same with guarantor and host.
    insertPay(db, b.no, u("签单"), u("600.00"), u("000101|赵总"), u("000002"), u("李强"));

    b = BillSpec(); b.no = u("2603140000005"); b.roomCode = u("A01003"); b.roomName = u("V03");
    b.itemAmount = b.due = b.received = u("900.00"); b.guarantor = u("孙经理");
    insertBill(db, b);
    insertPay(db, b.no, u("记帐"), u("900.00"), u("000102|孙经理"));

    b = BillSpec(); b.no = u("2603140000006"); b.roomCode = u("A02003"); b.roomName = u("V10");
    b.cashierCode = u("000002"); b.cashierName = u("李强");
    b.itemAmount = b.due = b.received = u("420.00"); b.host = u("周总");
    insertBill(db, b);
    insertPay(db, b.no, u("公司数"), u("420.00"), u("000103|周总"), u("000002"), u("李强"));

    b = BillSpec(); b.no = u("2603140000007"); b.roomCode = u("A02004"); b.roomName = u("V11");
    b.itemAmount = b.due = b.received = u("350.35");
    insertBill(db, b);
    // Two rows of the same payment type on one bill, 200.00 and 150.35, make 350.35, so counting
    // payment rows is not counting bills.
    insertPay(db, b.no, u("现金"), u("200.00"));
    insertPay(db, b.no, u("现金"), u("150.35"));

    b = BillSpec(); b.no = u("2603140000008"); b.roomCode = u("A02005"); b.roomName = u("V12");
    b.cashierCode = u("000002"); b.cashierName = u("李强");
    // Received equals due here, so only the payment type sets this bill apart from a settled one.
    b.itemAmount = b.due = u("300.00"); b.received = u("300.00");
    insertBill(db, b);
    insertPay(db, b.no, u("跑单"), u("300.00"), QString(), u("000002"), u("李强"));

    b = BillSpec(); b.no = u("2603140000009"); b.roomCode = u("A02006"); b.roomName = u("V15");
    b.itemAmount = b.due = b.received = u("680.00"); b.card = u("200001");
    insertBill(db, b);
    insertPay(db, b.no, u("会员卡"), u("680.00"), u("200001"));

    // A void bill and an open one.
    b = BillSpec(); b.no = u("2603140000010"); b.roomCode = u("A01001"); b.roomName = u("V01"); b.state = 2;
    // Neither this bill nor the open one gets a payment row, and both reuse rooms that already
    // have a settled bill.
    b.itemAmount = b.due = u("120.00"); b.remark = u("点错房台");
    insertBill(db, b);
    b = BillSpec(); b.no = u("2603140000011"); b.roomCode = u("A01002"); b.roomName = u("V02"); b.state = 0;
    b.itemAmount = b.due = u("260.00");
    insertBill(db, b);

    // Instant-pay hall tables.
    b = BillSpec(); b.no = u("2603140000012"); b.roomCode = u("H03001"); b.roomName = u("大厅1号台"); b.incomeClass = 1;
    b.itemAmount = b.due = b.received = u("86.00");
    insertBill(db, b);
    insertPay(db, b.no, u("现金"), u("86.00"));
    b = BillSpec(); b.no = u("2603140000013"); b.roomCode = u("H03002"); b.roomName = u("大厅2号台"); b.incomeClass = 1;
    b.cashierCode = u("000002"); b.cashierName = u("李强");
    b.itemAmount = b.due = b.received = u("45.50");
    insertBill(db, b);
    insertPay(db, b.no, u("现金"), u("45.50"), QString(), u("000002"), u("李强"));

    // Card classes, cards, members.
    exec(db, "INSERT INTO T_会员卡分类 (类别代码, 类别名称, 面值金额) VALUES ('01', '金卡', 2000), ('02', '银卡', 1000)");
    // Balances follow from the day's rows: card 100001 goes from 2000.00 to 2500.00 by top-up,
    // then pays 800.00, leaving 1700.00. Card 200001 goes from 1000.00 to 1300.00, then pays
    // 680.00, leaving 620.00.
    exec(db,
         "INSERT INTO T_会员卡信息 (会员卡编号, 类别代码, 类别名称, 余额, 累计消费金额, 状态代码, 发卡日期) VALUES "
         "('100001', '01', '金卡', 1700.00, 3300.00, 0, '2025-10-01'), "
         "('100002', '01', '金卡', 2000.00, 0, 0, '2026-03-14'), "
         "('200001', '02', '银卡', 620.00, 1380.00, 0, '2025-12-20')");
    exec(db,
         "INSERT INTO T_会员档案 (会员卡编号, 姓名) VALUES ('100001', '陈先生'), ('100002', '黄女士'), ('200001', '吴先生')");
    // Top-ups: two of today, two of closed days.
    exec(db,
         "INSERT INTO T_会员卡充值记录明细 (会员卡编号, 日期, 充值金额, 存前金额, 存后金额, 增值金额, 实收金额, "
         "操作员姓名, 操作员代码, 查询日期) VALUES "
         "('100001', '2026-03-14 21:15:00', 500.00, 2000.00, 2500.00, 50.00, 450.00, '张敏', '000001', '2026-03-14'), "
         "('200001', '2026-03-14 22:40:30', 300.00, 1000.00, 1300.00, 0, 300.00, '李强', '000002', '2026-03-14'), "
         "('100002', '2026-03-12 19:00:00', 1000.00, 1000.00, 2000.00, 0, 1000.00, '张敏', '000001', '2026-03-12'), "
         "('200001', '2026-03-13 23:30:00', 200.00, 800.00, 1000.00, 0, 200.00, '李强', '000002', '2026-03-13')");
    // A card payment of a closed day.
    exec(db,
         "INSERT INTO T_历史帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 查询日期, 应收金额, 实收金额) "
         "VALUES ('2603130000005', 'A01001', 'V01', 1, 0, '2026-03-13', 560.00, 560.00)");
    // The card number sits in the note column, as in the current day's card payments, and the bill
    // number matches the history bill above.
    exec(db,
         "INSERT INTO T_历史帐单付款方式明细 (ID, 帐单号, 付款方式名称, 收银员代码, 收银员姓名, 付款金额, 应收金额, 备注, 查询日期) "
         "VALUES (9001, '2603130000005', '会员卡', '000001', '张敏', 560.00, 560.00, '100001', '2026-03-13')");

    // Room moves and merges.
    exec(db,
         "INSERT INTO T_转并台日志 (日期, 操作类型, 源房台代码, 源房台名称, 源房台区域, 源房台类型, 目标房台名称, 目标房台区域, "
         "目标房台类型, 操作员姓名) VALUES "
         "('2026-03-14 20:40:00', '转台', 'A01001', 'V01', '一楼包房', '小包', 'V02', '一楼包房', '中包', '张敏'), "
         "('2026-03-14 22:05:00', '并台', 'A02002', 'V09', '二楼包房', '中包', 'V08', '二楼包房', '大包', '李强')");
}

} // namespace ktv::test
