// A day paid partly in other currencies through the day close: the
// business summary, the bill list and the bills' 实收金额 agree to the cent,
// on both engines.
#include "analysis/Queries.h"
#include "database/procs/DayCloseProcs.h"
#include "database/procs/Payments.h"
#include "database/procs/Procs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "shared/DModCore.h"
#include "tests/dayinit/DayFixture.h"
#include "tests/support/TestVenue.h"
#include <QtTest>

using namespace ktv;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
const QString kDay = s("2026-03-14");
} // namespace

// The slots of this class share the `db` that init() opens afresh, and row() and settle() build on
// it, so both need an open venue.
class TstDayTotals : public test::VenueTest<shared::TDModCore> {
    Q_OBJECT

    procs::PaymentLine row(const char *currency, const char *amount)
    {
        procs::PaymentLine l;
        l.currency = s(currency);
        // A currency without a rate gets a default Rate here instead of stopping the test, so a
        // mistyped name shows up later, in the settlement or the sums.
        l.rate = procs::currencyRate(db, l.currency).value_or(Rate());
        l.amount = Money::fromString(s(amount));
        return l;
    }
    // A private bill of the day on room 203 owing `due`, printed, settled with `lines`.
    void settle(test::DayWriter &w, const char *no, const char *due, const QList<procs::PaymentLine> &lines)
    {
        w.bill({s(no), s("000015"), s("203"), 0, 0, 2, s(due)});
        execSql(db, s("UPDATE T_帐单库 SET 帐单打印次数 = 1 WHERE 帐单号 = :b"), {{s("b"), s(no)}});
        const Outcome o = procs::saveSettlement(db, s(no), lines, s("张明"), s("000001"));
        // A failed check returns from settle() only; the calling test is marked as failed but goes
        // on with its next line.
        QVERIFY2(o.done(), qPrintable(o.reason));
    }
    Money billsReceived()
    {
        Dataset bills(db);
        // Reads the history table, so the sum means something only after the close has moved the
        // day's bills there. Bills with status 2 are left out, and no rows give a default Money.
        bills.setSql(s("SELECT 实收金额 FROM T_历史帐单库 WHERE 查询日期 = :d AND 帐单状态代码 <> 2"));
        bills.bind(s("d"), kDay);
        bills.open();
        Money m;
        for (bills.first(); !bills.eof(); bills.next()) m += bills.field(s("实收金额")).asMoney();
        return m;
    }

private slots:
    void initTestCase() { KTV_REQUIRE_ENGINE(); }
    void init()
    {
        openVenue();
        // Two in the morning of the 15th still belongs to the business day of the 14th, which is
        // kDay.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(2, 0)));
        test::writeClosableDay(db);
    }
    void cleanup()
    {
        Clock::useSystem();
        closeVenue();
    }

    void foreignCurrencyThroughTheClose()
    {
        // Switches on the limit for the difference between owed and received and sets it to 0, so
        // the settlements below run under the strictest setting.
        execSql(db, s("UPDATE T_经营参数 SET 启用应收与实收差额限制 = 1, 实收与应收差额限制金额 = 0"));
        test::DayWriter w(db, kDay);
        // Dollars and the rest in yuan; dollars paying more than the bill.
        settle(w, "2603140000021", "866", {row("美元", "100"), row("人民币", "156")});
        // The expected sums imply 7.10 yuan to the dollar: 100 dollars are 710, and 156 yuan more
        // make 866; 130 dollars are 923, which is 57 over the bill.
        settle(w, "2603140000022", "866", {row("美元", "130")});
        QCOMPARE(Money::fromVariant(scalar(db, s("SELECT 实收金额 FROM T_帐单库 WHERE 帐单号 = '2603140000021'"))).toString(),
                 s("866.00"));
        // Hong Kong dollars on an open instant-pay bill, settled by the close.
        w.bill({s("2603140000023"), s("000004"), s("大厅04"), 0, 1, 2, s("46")});
        w.line(s("2603140000023"), s("000004"), s("46"), s("1"), s("已付款"));
        // The payment is written straight to the table while the bill stays open, so the close
        // itself has to settle it: 50 at 0.92 is 46 yuan.
        execSql(db, s("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, 应收金额) "
                      "VALUES ('2603140000023', '现金', '港币', 0.92, '000001', '张明', 50, 46)"));

        for (int step = 0; step < procs::kDayCloseSteps; ++step) {
            const procs::Halvik close{.doAction = step, .station = s("STATION-A")};
            // The steps run in ascending order, one call each, and the first code other than 0
            // ends the test before a later step can work on a half-closed day.
            QCOMPARE(close.call(db).code, 0);
        }

        // 营业汇总: the summary's total row.
        Dataset summary(db);
        analysis::rebuildBusinessSum(db, analysis::businessWindow(QDate(2026, 3, 14), QDate(2026, 3, 14)), &summary);
        Money summed;
        bool totalRow = false;
        for (summary.first(); !summary.eof(); summary.next())
            if (summary.field(s("查询日期")).asTrimmed() == s("统计")) {
                // The total row carries 统计 where other rows carry a date. The flag tells a summary
                // without that row from one whose total is zero.
                summed = summary.field(s("实收合计")).asMoney();
                totalRow = true;
            }
        QVERIFY(totalRow);
        // 营业明细: the bill list's 营业总额.
        Dataset taking(db);
        taking.setSql(analysis::takingSql());
        taking.bind(s("f"), kDay);
        taking.bind(s("t"), kDay);
        taking.open();
        const Money listed = analysis::takingTotals(taking).received;

        // The fixture's day took 2030.50; 866 + 923 + 46 more in yuan.
        QCOMPARE(billsReceived().toString(), s("3865.50"));
        QCOMPARE(listed.toString(), billsReceived().toString());
        QCOMPARE(summed.toString(), billsReceived().toString());
        QCOMPARE(Money::fromVariant(scalar(db, s("SELECT 实收金额 FROM T_历史帐单库 WHERE 帐单号 = '2603140000023'"))).toString(),
                 s("46.00"));
        // The two bills on room 203 bring 866 + 923 = 1789 yuan, so foreign notes count here at
        // their yuan value; the 46 was taken in the hall.
        QCOMPARE(Money::fromVariant(scalar(db, s("SELECT 现金合计 FROM T_历史日营业汇总统计表 WHERE 查询日期 = :d "
                                                "AND 房台区域描述 = '二楼包房'"),
                                           {{s("d"), kDay}}))
                     .toString(),
                 s("2089.00"));
    }
};

QTEST_MAIN(TstDayTotals)
#include "tst_daytotals.moc"
