#pragma once
// The instant-pay tests' venue: the demo's instant-pay tables emptied before
// each case, a table opened on a fresh bill, lines written as the ordering
// and the production leave them (their sales booked on the debtor), and the
// figures the tests compare.
#include "cashier/DataModule.h"
#include "cashier/FormInstantPayMoney.h"
#include "cashier/FormPayType.h"
#include "database/procs/InstantPay.h"
#include "database/procs/RoomProcs.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "tests/report/PdfTools.h"
#include "tests/support/TestVenue.h"
#include <QDir>
#include <QLabel>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace ktv::test {

inline QString S(const char *s) { return QString::fromUtf8(s); }

inline const QString kHall = S("000001");    // 大厅01
inline const QString kBooth = S("000009");   // 卡座01, minimum 300
inline const QString kClerk = S("000009");   // 吴强, order clerk
inline const QString kRunner = S("000010");  // 郑敏, who also runs

// One line as a test writes it; its amount is price times count.
struct TestLine {
    QString bill, room;
    qint64 orderNo = 0;                 // 0: a new group
    QString name = S("青岛啤酒");
    QString price = S("15");
    int count = 1;
    int kind = 0;                       // 提赠方式代码
    int countsMin = 1;                  // 启用计入最低消费
    QString orderer = kClerk;
    QString runner = QString();
    QString state = S("已出品");
    QString pay = S("未付款");
    int cancelled = 0;
};

class InstantVenueTest : public VenueTest<cashier::TDMod> {
protected:
    QTemporaryDir spool;
    qint64 m_nextOrder = 1000;

    // Every instant-pay table free and without lines, payments or debts.
    void resetVenue()
    {
        execSql(db, S("DELETE FROM T_消费明细库"));
        execSql(db, S("DELETE FROM T_帐单付款方式明细"));
        execSql(db, S("DELETE FROM T_帐单库 WHERE 收入类别 = 1"));
        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = 0, 帐单号 = '', 已收取最低消费 = 0, 结算收银MacAddr = '' "
                      "WHERE 启用即付款结算 = 1"));
        execSql(db, S("UPDATE T_点单员 SET 当前落单金额 = 0, 累计点菜金额 = 0"));
        dm->SysOpt = TSysOptInfo();
        dm->LocalMacAddr = S("00163E112233");
    }

    // The table opened on a new bill, its minimum-charge state set.
    QString openTable(const QString &room, int collected)
    {
        setRoomState(db, room, 0);
        execSql(db, S("UPDATE T_房台库 SET 帐单号 = '' WHERE 房台代码 = :r"), {{S("r"), room}});
        const Outcome o = procs::OpenRoom{.roomId = room, .userName = S("张明"), .userId = S("000001"), .consumerCount = 2}.call(db);
        if (!o.done()) qWarning() << "opening" << room << o.reason;
        execSql(db, S("UPDATE T_房台库 SET 已收取最低消费 = :c WHERE 房台代码 = :r"), {{S("c"), collected}, {S("r"), room}});
        return billOf(db, room);
    }

    // Writes the line placed; an unpaid, uncancelled sale is booked on its
    // debtor as the ordering (flow modes 0 and 2) or the take-out (mode 1) does.
    qint64 addLine(const TestLine &l)
    {
        const Money amount = Money::fromString(l.price).times(l.count);
        const qint64 orderNo = l.orderNo ? l.orderNo : ++m_nextOrder;
        const QString roomName = scalar(db, S("SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :r"), {{S("r"), l.room}}).toString();
        execSql(db,
                S("INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 菜类代码, 单位, 单价, 数量, "
                  "金额, 提赠方式代码, 提赠人姓名, 提赠人代码, 点菜人姓名, 点菜人代码, 传菜人姓名, 传菜人代码, 落单时间, 出品状态, "
                  "出品部门代码, 确认出品否, 取消单否, 付款状态, 启用计入最低消费, 启用收取服务费, 启用允许打折) VALUES "
                  "(:b, '2024-01-01 21:00:00', :o, '1', :r, :rn, '0101', :n, '01', '瓶', :p, :c, :a, :k, '', '', :on, :oc, "
                  ":rrn, :rc, '21:00:00', :s, '000002', 0, :x, :pay, :min, 1, 1)"),
                {{S("b"), l.bill}, {S("o"), orderNo}, {S("r"), l.room}, {S("rn"), roomName}, {S("n"), l.name},
                 {S("p"), Money::fromString(l.price).toVariant()}, {S("c"), l.count}, {S("a"), amount.toVariant()},
                 {S("k"), l.kind}, {S("on"), nameOf(l.orderer)}, {S("oc"), l.orderer}, {S("rrn"), nameOf(l.runner)},
                 {S("rc"), l.runner}, {S("s"), l.state}, {S("x"), l.cancelled}, {S("pay"), l.pay}, {S("min"), l.countsMin}});
        const int mode = dm->SysOpt.SysOpt_InstantPayFlowMode;
        const QString debtor = mode == 1 ? (l.state == S("已出品") ? l.runner : QString()) : l.orderer;
        if (l.pay == S("未付款") && !l.cancelled && l.kind != 1 && !debtor.isEmpty()) book(debtor, amount);
        return scalar(db, S("SELECT MAX(ID) FROM T_消费明细库")).toLongLong();
    }

    QString nameOf(const QString &code)
    {
        if (code.isEmpty()) return QString();
        return scalar(db, S("SELECT 员工姓名 FROM T_点单员 WHERE 员工代码 = :c"), {{S("c"), code}}).toString();
    }

    void book(const QString &code, Money m)
    {
        execSql(db, S("UPDATE T_点单员 SET 当前落单金额 = 当前落单金额 + :v WHERE 员工代码 = :c"), {{S("v"), m.toVariant()}, {S("c"), code}});
    }

    Money debt(const QString &code)
    {
        return Money::fromVariant(scalar(db, S("SELECT 当前落单金额 FROM T_点单员 WHERE 员工代码 = :c"), {{S("c"), code}}));
    }

    // The bill's payment lines, "type amount" in the order written.
    QString paymentsOf(const QString &bill)
    {
        QStringList out;
        QSqlQuery q(db);
        q.prepare(S("SELECT 付款方式名称, 付款金额 FROM T_帐单付款方式明细 WHERE 帐单号 = :b ORDER BY ID"));
        q.bindValue(S(":b"), bill);
        q.exec();
        while (q.next()) out << q.value(0).toString().trimmed() + S(" ") + Money::fromVariant(q.value(1)).toString();
        return out.join(S(";"));
    }

    // "name payment production" of each line of the bill, in order.
    QString states(const QString &bill)
    {
        QStringList out;
        QSqlQuery q(db);
        q.prepare(S("SELECT 菜品名称, 付款状态, 出品状态 FROM T_消费明细库 WHERE 帐单号 = :b ORDER BY ID"));
        q.bindValue(S(":b"), bill);
        q.exec();
        while (q.next())
            out << q.value(0).toString().trimmed() + S(" ") + q.value(1).toString().trimmed() + S(" ") + q.value(2).toString().trimmed();
        return out.join(S(";"));
    }

    // What a collection may change: the bill's lines and payments, the debts.
    QString rowsOf(const QString &bill)
    {
        QStringList out;
        out << states(bill) << paymentsOf(bill);
        QSqlQuery q(db);
        q.exec(S("SELECT 员工代码, 当前落单金额, 累计点菜金额 FROM T_点单员 ORDER BY 员工代码"));
        while (q.next())
            out << q.value(0).toString() + S(" ") + Money::fromVariant(q.value(1)).toString() + S(" ")
                       + Money::fromVariant(q.value(2)).toString();
        return out.join(S("|"));
    }

    // The debt invariant: every clerk's 当前落单金额 is the booked sales of
    // his unpaid, uncancelled, placed lines of open instant-pay bills.
    bool debtInvariantHolds()
    {
        const int mode = dm->SysOpt.SysOpt_InstantPayFlowMode;
        const QString column = procs::debtorCodeColumn(mode);
        QSqlQuery q(db);
        q.exec(S("SELECT 员工代码, 当前落单金额 FROM T_点单员"));
        bool ok = true;
        while (q.next()) {
            const QString code = q.value(0).toString().trimmed();
            const Money booked = Money::fromVariant(
                scalar(db,
                       S("SELECT SUM(金额) FROM V_即付款消费明细 v JOIN T_帐单库 b ON b.帐单号 = v.帐单号 AND b.帐单状态代码 = 0 "
                         "WHERE v.付款状态 = '未付款' AND v.取消单否 = 0 AND v.提赠方式代码 <> 1 AND v.%1 = :c")
                               .arg(column)
                           + (mode == 1 ? S(" AND v.出品状态 = '已出品'") : QString()),
                       {{S("c"), code}}));
            if (booked != Money::fromVariant(q.value(1))) {
                qWarning() << "debt of" << code << Money::fromVariant(q.value(1)).toString() << "booked" << booked.toString();
                ok = false;
            }
        }
        return ok;
    }

    // The payment dialog: its amount noted, then confirmed with the cash row it offers.
    static dlg::ModalScript payWhatIsOffered(QString *amount)
    {
        return [amount](QDialog *d) {
            auto *pay = static_cast<cashier::TfrmPayType *>(d);
            *amount = pay->LabelShouldPayMoney->text();
            pay->BtnComfmGetMoneyClick();
        };
    }

    // Collects what the clerk owes, paying what the payment dialog offers
    // (noted in `offered`); the messages shown meanwhile go to `said`.
    // Returns the collection window's modal result.
    int collectFromClerk(QString *offered = nullptr, QList<dlg::Record> *said = nullptr)
    {
        cashier::TfrmInstantPayMoney w(nullptr, kClerk, S("吴强"));
        dlg::Script script;
        QString asked;
        script.onModal(payWhatIsOffered(&asked));
        w.BtnConfirmPayClick();
        if (offered) *offered = asked;
        if (said) *said = script.records;
        return w.result();
    }

    int spoolFiles() const { return int(QDir(spool.path()).entryList({S("*.pdf")}, QDir::Files).size()); }
    QString lastSpoolText() const
    {
        const QFileInfoList files = QDir(spool.path()).entryInfoList({S("*.pdf")}, QDir::Files, QDir::Time);
        return files.isEmpty() ? QString() : pdfText(files.first().absoluteFilePath());
    }
};

} // namespace ktv::test
