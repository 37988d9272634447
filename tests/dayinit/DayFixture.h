/*
 * Fills a venue database with one business day for the close tests to work on. writeClosableDay
 * sends literal rows through a DayWriter, which binds them to its prepared inserts, then updates
 * room rows to point at those bills by number. Amounts travel as decimal text and are stored as
 * given: no code here adds lines up or checks payments against a bill, so the figures agree only
 * as far as the literals do. The tests' expected totals rest on the same literals, so a changed
 * amount must be followed there.
 */
#pragma once
// A business day written straight into the live tables, as the cashier's
// settlement, voids, instant pay, moves and reservations leave it.
#include "platform/Dataset.h"
#include "platform/Db.h"
#include <QSqlError>
#include "platform/Money.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace ktv::test {

// The parentheses matter: u8("x") calls this function and gives a QString, while u8"x" is a UTF-8
// literal of the language.
inline QString u8(const char *s) { return QString::fromUtf8(s); }

// Filled by position, so the order of the fields is part of the interface. With just the first
// three given, a bill is settled, not instant pay, for two guests and with zero amounts.
struct DayBill {
    QString no, room, roomName;
    int state = 1;       // 0 open, 1 settled, 2 void
    int income = 0;      // 1 instant pay
    int guests = 2;
    QString due = QStringLiteral("0"), gifts = QStringLiteral("0"), discount = QStringLiteral("0"),
            items = QStringLiteral("0"), roomFee = QStringLiteral("0");
};

// Prepared inserts of bills, order lines and payment lines, reused for
// every row (the benchmark writes thousands).
class DayWriter {
public:
    DayWriter(const QSqlDatabase &db, const QString &day) : m_day(day), m_bill(db), m_line(db), m_pay(db)
    {
        prep(m_bill, u8("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 结算时间, 查询日期, "
                        "消费人数, 应收金额, 实收金额, 赠送金额, 折扣金额, 菜类消费金额, 房台费, 合计金额) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        prep(m_line, u8("INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 单位, "
                        "单价, 数量, 金额, 点菜人姓名, 点菜人代码, 传菜人姓名, 付款状态, 出品状态, 取消单否) "
                        "VALUES (?, ?, ?, ?, ?, ?, '0101', '啤酒', '支', ?, 1, ?, '吴强', '000009', '郑敏', ?, '已出品', ?)"));
        prep(m_pay, u8("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, 应收金额) "
                       "VALUES (?, ?, '人民币', 1, '000001', '张明', ?, ?)"));
    }

    void bill(const DayBill &b)
    {
        // The values follow the column order of the insert. An open bill gets a null settlement
        // time, while a void one still gets 23:30. Money counts as received on a settled bill
        // alone: a void bill of 100 stores 100 due and 0 received.
        const QVariantList v{b.no, b.room, b.roomName, b.state, b.income, m_day + u8(" 20:00:00"),
                             b.state == 0 ? QVariant() : QVariant(m_day + u8(" 23:30:00")), m_day, b.guests, b.due,
                             b.state == 1 ? b.due : u8("0"), b.gifts, b.discount, b.items, b.roomFee, b.due};
        run(m_bill, v);
    }
    // An order line; batch "" is a pending line, paid "" a private-room line.
    void line(const QString &bill, const QString &room, const QString &amount, const QString &batch = u8("1"),
              const QString &paid = QString(), bool cancelled = false)
    {
        // The quantity is fixed at 1, so the amount is bound as both unit price and total. Order
        // numbers count up from 1 within one writer; another writer starts at 1 again.
        run(m_line, {bill, m_day + u8(" 21:00:00"), ++m_orderNo, batch, room, room, amount, amount, paid,
                     cancelled ? 1 : 0});
    }
    void pay(const QString &bill, const QString &type, const QString &amount)
    {
        run(m_pay, {bill, type, amount, amount});
    }

private:
    static void prep(QSqlQuery &q, const QString &sql)
    {
        if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
    }
    static void run(QSqlQuery &q, const QVariantList &v)
    {
        // Positions start at 0, and each row rebinds all placeholders of its statement, so nothing
        // of the row before stays behind.
        for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
        if (!q.exec()) throwSqlError(q.lastError(), q.lastQuery());
    }
    QString m_day;
    QSqlQuery m_bill, m_line, m_pay;
    qint64 m_orderNo = 0;
};

// The closable day 2026-03-14 of the demo venue: settled bills in the
// areas 二楼包房 and VIP贵宾区 paid in several pay types, a void bill, a
// settled and an open instant-pay bill with payments, an instant-pay bill
// without lines, used gift allowances, log, move and hostess rows, a room
// held for the next day, one held by an old reservation, one under repair.
inline void writeClosableDay(const QSqlDatabase &db)
{
    const QString d = u8("2026-03-14");
    execSql(db, u8("UPDATE T_经营参数 SET 当前营业日期 = :d, 赠送额有效期限 = 1"), {{u8("d"), d}});
    // The numbers written by hand end in 1 to 7, and one test adds 21 to 23, so 100 leaves them
    // all below the counter.
    execSql(db, u8("UPDATE T_最大帐单号 SET 帐单序号 = 100"));   // after the bills below
    DayWriter w(db, d);
    // Items of 402 (200 + 202) and a room fee of 98 make the 500 due, paid as 300 + 200.
    w.bill({u8("2603140000001"), u8("000013"), u8("201"), 1, 0, 4, u8("500"), u8("20"), u8("10"), u8("402"), u8("98")});
    w.line(u8("2603140000001"), u8("000013"), u8("200"));
    w.line(u8("2603140000001"), u8("000013"), u8("202"));
    w.pay(u8("2603140000001"), u8("现金"), u8("300"));
    w.pay(u8("2603140000001"), u8("信用卡"), u8("200"));
    w.bill({u8("2603140000002"), u8("000014"), u8("202"), 1, 0, 2, u8("380"), u8("0"), u8("0"), u8("282"), u8("98")});
    w.line(u8("2603140000002"), u8("000014"), u8("282"));
    w.pay(u8("2603140000002"), u8("会员卡"), u8("380"));
    w.bill({u8("2603140000003"), u8("000037"), u8("VIP1"), 1, 0, 6, u8("1000.50")});
    w.line(u8("2603140000003"), u8("000037"), u8("1000.50"));
    w.pay(u8("2603140000003"), u8("签单"), u8("600.50"));
    w.pay(u8("2603140000003"), u8("记帐"), u8("300"));
    w.pay(u8("2603140000003"), u8("挂账"), u8("100"));
    w.bill({u8("2603140000004"), u8("000015"), u8("203"), 2, 0, 2, u8("100")});
    w.line(u8("2603140000004"), u8("000015"), u8("100"), u8("1"), QString(), true);
    w.bill({u8("2603140000005"), u8("000002"), u8("大厅02"), 1, 1, 1, u8("50")});
    w.line(u8("2603140000005"), u8("000002"), u8("50"), u8("1"), u8("已付款"));
    w.pay(u8("2603140000005"), u8("跑单"), u8("50"));
    // Due stays 0 while the lines come to 60 + 40 and the payments to 70 + 30, so the 100 received
    // has to be worked out by the close.
    w.bill({u8("2603140000006"), u8("000001"), u8("大厅01"), 0, 1, 3, u8("0")});
    w.line(u8("2603140000006"), u8("000001"), u8("60"), u8("1"), u8("已付款"));
    w.line(u8("2603140000006"), u8("000001"), u8("40"), u8("2"), u8("已付款"));
    w.pay(u8("2603140000006"), u8("现金"), u8("70"));
    w.pay(u8("2603140000006"), u8("公司数"), u8("30"));
    // The number carries the day before, but the writer's day goes into 查询日期, so the bill belongs
    // to the day being closed.
    w.bill({u8("2603130000007"), u8("000003"), u8("大厅03"), 0, 1, 1});
    const auto room = [&](const char *code, int state, const QString &bill, const QString &reserve = QString()) {
        execSql(db, u8("UPDATE T_房台库 SET 房台状态代码 = :s, 帐单号 = :b, 预订服务号 = :r, 客户姓名 = :g, 当日开台次数 = 2, "
                       "已收取最低消费 = 1 WHERE 房台代码 = :c"),
                {{u8("s"), state}, {u8("b"), bill}, {u8("r"), reserve}, {u8("g"), reserve.isEmpty() ? QString() : u8("王先生")},
                 {u8("c"), u8(code)}});
    };
    room("000001", 3, u8("2603140000006"));
    room("000003", 0, u8("2603130000007"));
    room("000013", 8, u8("2603140000001"));
    room("000014", 7, u8("2603140000002"));
    // The next two reservations differ in their day: 000016 is held for the 15th and must survive
    // the close of the 14th, 000017 was held for the 14th itself and must be freed.
    room("000016", 1, QString(), u8("S2603140000001"));
    room("000017", 1, QString(), u8("S2603130000002"));
    room("000018", 9, QString());
    execSql(db, u8("INSERT INTO T_预订事务 (预订服务号, 客户姓名, 预留日期, 查询日期, 预订房台代码, 排房状态) VALUES "
                   "('S2603140000001', '王先生', '2026-03-15 20:00:00', '2026-03-15', '000016', 1), "
                   "('S2603130000002', '李女士', '2026-03-14 20:00:00', '2026-03-14', '000017', 1)"));
    execSql(db, u8("UPDATE T_高级经营权限人 SET 已赠送金额 = 200, 已打折金额 = 50 WHERE 员工代码 = '000011'"));
    execSql(db, u8("INSERT INTO T_赠送人可赠菜品库 (赠送人代码, 菜品代码, 限制数量, 可赠数量) VALUES ('000011', '0101', 10, 3)"));
    execSql(db, u8("INSERT INTO S_系统操作日志 (员工代码, 员工姓名, 操作时间, 操作类型, 操作描述) VALUES "
                   "('000001', '张明', '2026-03-14 20:00:00', '开台', '房台：201'), "
                   "('000001', '张明', '2026-03-14 23:30:00', '结帐', '房台：201')"));
    execSql(db, u8("INSERT INTO T_转并台日志 (日期, 操作类型, 源房台代码, 源房台名称, 目标房台名称, 操作员姓名) VALUES "
                   "('2026-03-14 21:00:00', '转台', '000013', '201', '202', '张明')"));
    execSql(db, u8("INSERT INTO T_公关业务明细 (日期, 房台名称, 公关员姓名, 公关员代码, 帐单号, 业务描述) VALUES "
                   "('2026-03-14 21:30:00', '201', '林小燕', '000012', '2603140000001', '陪同')"));
    execSql(db, u8("INSERT INTO T_包房营业日报表 (帐单号, 站点) VALUES ('2603140000001', 'A')"));
}

} // namespace ktv::test
