// Payment: the settlement and collection writes, usp_CommitAccountUnit's
// settlement, the payment dialog with its pay-type steps, and the printed
// bill, on both engines; two stations settling at once.
#include "cashier/DataModule.h"
#include "cashier/FormAccountMagr.h"
#include "cashier/FormPayType.h"
#include "cashier/FormQRPrintAccountUnit1.h"
#include "cashier/FormReport_DaySum.h"
#include "cashier/Screens.h"
#include "database/procs/BillProcs.h"
#include "database/procs/Payments.h"
#include "database/procs/Procs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/StoredProc.h"
#include "platform/report/ReportPreview.h"
#include "shared/FormInput.h"
#include "tests/cards/CardFixture.h"
#include "tests/report/PdfTools.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/TestVenue.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace ktv;
using namespace ktv::cashier;
using procs::PaymentLine;

namespace {
// Literals in this file are UTF-8 text in Chinese and go into SQL, column names and grid cells
// alike. Converting them explicitly with fromUtf8 keeps the comparisons with database and dialog
// text independent of the local encoding.
QString S(const char *s) { return QString::fromUtf8(s); }

const QString kRoom = S("000014");    // private room "202"
// These texts are compared character for character, line breaks included. kShortOfBalance serves
// twice: as the bare reason of saveSettlement, and behind "结算失败！" in the dialog's message.
// kReadFailed takes the reader's own reason in place of %1.
const QString kNoCard = S("付款操作无法继续。\n\n无法识别当前会员卡或会员卡已被停用，请核对！");
const QString kShortOfBalance = S("操作失败，会员卡余额不足！！！");
const QString kReadFailed = S("读取会员卡失败：%1\n\n此行改为现金付款。");

// Sets the amount and leaves the other fields at PaymentLine's defaults. The tests rely on those
// defaults being a cash row in yuan at rate 1: cash("100.00") settles a bill of 100.00 and is
// reported under 现金.
PaymentLine cash(const char *amount)
{
    PaymentLine l;
    l.amount = Money::fromString(S(amount));
    return l;
}
// Builds on cash(), so currency and rate stay at their defaults. A member card row made this way
// still has no cardNo, and a people row no codes; the test must fill these in before it saves the
// row.
PaymentLine paid(const char *payType, const char *amount)
{
    PaymentLine l = cash(amount);
    l.payType = S(payType);
    return l;
}

// The input box: the entry at `index` of the first list (and of the second), OK.
dlg::ModalScript pickEntry(int index, int second = -1, const QString &typed = QString())
{
    // The script runs later, when the next modal dialog opens and pickEntry has long returned, so
    // its arguments are captured by copy. A capture by reference would read dead parameters.
    return [=](QDialog *d) {
        // The cast is unchecked: the script must be queued right before the step that opens the
        // input box, because it is applied to whatever dialog comes next.
        auto *box = static_cast<shared::TfrmInput *>(d);
        box->Edit->setCurrentIndex(index);
        // With the default of -1 the second list keeps its own selection. Typed text goes in after
        // the index, since selecting an entry would overwrite what was typed.
        if (second >= 0) box->Edit2->setCurrentIndex(second);
        if (!typed.isEmpty()) box->Edit2->setEditText(typed);
        box->BitBtn1->click();
    };
}
} // namespace

// The tests share one database and one data module, and QtTest runs them in the order they are
// declared. Each therefore opens its own bill, and card balances, manager flags and driver
// switches that a test changes are put back before it ends. That matters because later tests
// compare fixed figures, such as 4200.00 on card 100001. peopleSteps likewise expects the
// manager's totals to start from zero, so an earlier test must not settle a signing on 000011.
class TstPayment : public test::VenueTest<TDMod> {
    Q_OBJECT
    QTemporaryDir spool;

    // A fresh open bill on `room` owing `due` (whole yuan, its room fee),
    // printed `prints` times.
    QString openBill(const QString &room, const char *due, int prints = 1)
    {
        // The room may still carry the bill of the previous test or data row: printThenSettle, for
        // one, ends with a paid bill still attached to it. That bill is committed with type 2, not
        // the settlement's type 1, and the room is set back to state 0 before it is opened again.
        const QString old = test::billOf(db, room);
        if (!old.isEmpty()) procs::CommitAccountUnit{.accountNo = old, .commitType = 2, .desc = S("t")}.call(db);
        test::setRoomState(db, room, 0);
        procs::OpenRoom open{.roomId = room, .userName = S("张明"), .userId = S("000001"), .consumerCount = 4};
        // An empty bill number tells the caller that the room could not be opened.
        if (open.call(db).code != 0) return QString();
        const QString bill = test::billOf(db, room);
        // Service rate, minimum charges, hourly and programme fees go to 0 and the discount to
        // 100, so the room fee alone makes up the amount due. A `due` of "300.00" thus gives a
        // bill owing exactly 300.00, whatever the room's own tariff says.
        execSql(db, S("UPDATE T_帐单库 SET 房台费 = :d, 服务费率 = 0, 最低消费金额 = 0, 最低消费单价 = 0, 小时费单价 = 0, 节目费单价 = 0, "
                      "折扣率 = 100, 启用收取税费 = 0 WHERE 帐单号 = :b"),
                {{S("d"), S(due)}, {S("b"), bill}});
        // The totals must be computed after the update above, or the bill would keep the amounts
        // from its opening.
        if (prints > 0) procs::totalBillForPrint(db, bill);
        else procs::AccountTotal{.accountNo = bill, .roomId = room}.call(db);
        // The print count is written outright, last, whatever the totalling left in it. A count of
        // 0 gives the bill that a settlement refuses as not yet printed; the default of 1 spares
        // the other tests a print.
        execSql(db, S("UPDATE T_帐单库 SET 帐单打印次数 = :p WHERE 帐单号 = :b"), {{S("p"), prints}, {S("b"), bill}});
        return bill;
    }
    Money money(const QString &sql, const QVariantMap &p = {}) { return Money::fromVariant(scalar(db, sql, p)); }
    // The tests read 0 as still open and 1 as settled. A refusal has to leave 0, and so does a
    // collection, which takes money without closing the bill.
    int billState(const QString &bill)
    {
        return scalar(db, S("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt();
    }
    // Counts the pay lines kept for the bill, those of earlier collections included: two
    // collections and a settlement in two rows make 4.
    int lines(const QString &bill)
    {
        return scalar(db, S("SELECT COUNT(*) FROM T_帐单付款方式明细 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt();
    }
    // Reads the stored balance, not what the dialog shows, so a debit counts only once it has
    // reached the table.
    Money balance(const char *card)
    {
        return money(S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), S(card)}});
    }
    // Writes the difference rule into the database parameters, where the settlement looks for it.
    // Switched on, `amount` is how many yuan the received money may fall short, and paying more is
    // accepted. Switched off, the amount has no effect and both sides must agree in whole yuan.
    void setLimit(bool on, int amount)
    {
        execSql(db, S("UPDATE T_经营参数 SET 启用应收与实收差额限制 = :o, 实收与应收差额限制金额 = :a"),
                {{S("o"), on ? 1 : 0}, {S("a"), amount}});
    }
    // A picture of the dialog for a look by eye, when KTV_SCREENSHOT_DIR is set.
    void picture(QWidget &w, const char *name)
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        // The widget is shown and pending events are handled first, so that its layout is done
        // when it is grabbed.
        w.show();
        QCoreApplication::processEvents();
        // The engine's name is part of the file name, so a run on one engine does not overwrite
        // the pictures of the other. A failing QVERIFY leaves just this helper: the test is marked
        // failed but its caller carries on.
        QVERIFY(w.grab().save(dir + S("/") + S(name) + S("-") + test::engineName() + S(".png")));
    }
    // A snapshot of the tables' rows. The refusal tests take one before and one after and expect
    // test::rowsDiffer to return an empty string, which catches a stray write in a table the test
    // does not think of.
    QMap<QString, QStringList> everything() { return test::tableRows(db, test::tableColumns(db)); }
    QString lastSpooled() const
    {
        // The latest print is taken to be the last file by name, so the spooled names must sort in
        // the order of printing. Without a PDF in the folder the result is empty, which the caller
        // checks before it reads the file.
        const QStringList files = QDir(spool.path()).entryList({S("*.pdf")}, QDir::Files, QDir::Name);
        return files.isEmpty() ? QString() : spool.path() + QLatin1Char('/') + files.last();
    }
    // A placed line on the bill (or a pending one without 明细号).
    void line(const QString &bill, const char *name, const char *price, int count, int kind = 0, bool cancelled = false,
              bool placed = true, const char *giver = "")
    {
        // The row is inserted directly, so the bill's totals do not change until something totals
        // the bill again. The amount is price times count: "12.00" by 10 gives 120.00, and a count
        // of -1 at "15.00" gives -15.00, which is how a returned item is made. With `placed` false
        // both 明细号 and 出品状态 stay empty, the mark of a pending line.
        execSql(db,
                S("INSERT INTO T_消费明细库 (帐单号, 落单序号, 明细号, 房台代码, 菜品代码, 菜品名称, 单价, 数量, 金额, 单位, 提赠方式代码, "
                  "提赠人姓名, 取消单否, 出品状态) VALUES (:b, :o, :m, :r, '0101', :n, :p, :c, :a, '份', :k, :g, :x, :s)"),
                {{S("b"), bill}, {S("o"), procs::nextOrderNo(db)}, {S("m"), placed ? S("1") : QString()}, {S("r"), kRoom},
                 {S("n"), S(name)}, {S("p"), S(price)}, {S("c"), count},
                 {S("a"), Money::fromString(S(price)).times(count).toVariant()}, {S("k"), kind}, {S("g"), S(giver)},
                 {S("x"), cancelled ? 1 : 0}, {S("s"), placed ? S("刚落单") : QString()}});
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // The clock is fixed so that business day and settlement time are known in advance;
        // printThenSettle expects 2026-03-14 22:30:00 to the second.
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(22, 30)));
        // Printed PDFs go to this test's temporary folder, where lastSpooled() looks for them and
        // which is removed with the test object.
        qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());
        openVenue();
        // The dialogs use the options held in the data module, so these are loaded once before the
        // first test opens a dialog.
        QCOMPARE(dm->LoadSysOptions(dm->SysOpt), 1);
    }
    // QtTest calls this before each test function and again before each of its data rows, so a
    // limit set by one case cannot leak into the next. A test that needs the limit sets it itself.
    void init() { setLimit(false, 0); }
    void cleanupTestCase() { closeVenue(); }

    // The difference rule, limit off and on, for an amount due of 100.
    // With the limit off the two agree when both, cut to whole yuan, are equal.
    void differenceRule_data()
    {
        QTest::addColumn<bool>("limitOn");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("received");
        QTest::addColumn<bool>("passes");
        const QString due = S("100.00");
        // The "off" rows give the same result for both limits, which shows that the amount is
        // ignored while the switch is off. With the switch on, 99.00 against 100.00 passes for a
        // limit of 1 and fails for 0.
        for (int limit : {0, 1}) {
            QTest::addRow("off, limit %d, exact", limit) << false << limit << due << S("100.00") << true;
            QTest::addRow("off, limit %d, 1 under", limit) << false << limit << due << S("99.00") << false;
            QTest::addRow("off, limit %d, a cent under", limit) << false << limit << due << S("99.99") << false;
            QTest::addRow("off, limit %d, over", limit) << false << limit << due << S("101.00") << false;
            QTest::addRow("on, limit %d, exact", limit) << true << limit << due << S("100.00") << true;
            QTest::addRow("on, limit %d, 1 under", limit) << true << limit << due << S("99.00") << (limit >= 1);
            // Just past the permitted shortfall: for limit 1, 99 - 1 gives "98.00", turned into
            // "98.99", which is 1.01 short; for limit 0 it becomes "99.99", 0.01 short. Both must
            // fail.
            QTest::addRow("on, limit %d, a cent past the limit", limit)
                << true << limit << due << Money::fromYuan(99 - limit).toString().replace(S(".00"), S(".99")) << false;
            // The limit bounds a shortfall only: 101.00 for 100.00 passes even with a limit of 0.
            QTest::addRow("on, limit %d, over", limit) << true << limit << due << S("101.00") << true;
        }
        // 125.50 dollars at 7.10 come to 891.05; cut to whole yuan both sides are 891, so the row
        // passes. The rows below probe the same cut: 100.38 and 100.00 agree with 100.37, while
        // 99.99 is cut to 99 and 101.00 stays 101.
        QTest::newRow("off, 125.50 dollars for 891.00") << false << 0 << S("891.00") << S("891.05") << true;
        QTest::newRow("off, whole yuan for a due with cents") << false << 0 << S("100.37") << S("100.00") << true;
        QTest::newRow("off, a cent over a due with cents") << false << 0 << S("100.37") << S("100.38") << true;
        QTest::newRow("off, a yuan short of a due with cents") << false << 0 << S("100.37") << S("99.99") << false;
        QTest::newRow("off, into the next yuan") << false << 0 << S("100.37") << S("101.00") << false;
    }
    void differenceRule()
    {
        QFETCH(bool, limitOn);
        QFETCH(int, limit);
        QFETCH(QString, due);
        QFETCH(QString, received);
        QFETCH(bool, passes);
        TSysOptInfo o;
        o.SysOpt_GatheringLimit = limitOn;
        o.SysOpt_CatheringLimitMoney = limit;
        // First the rule by itself, with options built in memory and no database involved.
        QCOMPARE(procs::checkDifference(Money::fromString(received), Money::fromString(due), o).done(), passes);
        // The settlement weighs it against the bill as it is in the transaction.
        KTV_REQUIRE_ENGINE();
        // saveSettlement is handed no options, so the same limit has to be in the parameter table
        // for the second half. Both halves must come to the same verdict for the same amounts.
        setLimit(limitOn, limit);
        const QString bill = openBill(kRoom, due.toUtf8().constData());
        const PaymentLine row = cash(received.toUtf8().constData());
        const Outcome o2 = procs::saveSettlement(db, bill, {row}, S("张明"), S("000001"));
        QCOMPARE(o2.done(), passes);
        if (!passes) QCOMPARE(o2.reason, S("应收金额与实收金额不符请确认!"));
        // A refused settlement must also leave the bill open, not just return a reason.
        QCOMPARE(billState(bill), passes ? 1 : 0);
    }

    // Rates, amounts and notes of the rows, as the dialog checks them.
    void rowChecks_data()
    {
        QTest::addColumn<QString>("payType");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("message");   // empty: settled
        // One message covers both amount and rate, so the rows vary a single cell at a time to
        // show which one caused it.
        const QString zero = S("付款金额和汇率不能为空或为零!");
        const QString noNote = S("不是现金付款时,备注不能为空或为零!");
        QTest::newRow("cash") << S("现金") << S("1") << S("100.00") << QString() << QString();
        QTest::newRow("rate 0") << S("现金") << S("0") << S("100.00") << QString() << zero;
        QTest::newRow("rate -1") << S("现金") << S("-1") << S("100.00") << QString() << zero;
        QTest::newRow("rate empty") << S("现金") << QString() << S("100.00") << QString() << zero;
        // 200.00 at a rate of 0.5 comes to the 100.00 due, so a rate below 1 is valid as long as
        // it is above 0.
        QTest::newRow("rate 0.5") << S("现金") << S("0.5") << S("200.00") << QString() << QString();
        QTest::newRow("amount negative") << S("现金") << S("1") << S("-100.00") << QString() << zero;
        QTest::newRow("amount 0") << S("现金") << S("1") << S("0") << QString() << zero;
        QTest::newRow("amount empty") << S("现金") << S("1") << QString() << QString() << zero;
        // An amount with a third decimal place is refused, not rounded to 100.00, although the
        // rounded figure would have matched the bill.
        QTest::newRow("amount of three places") << S("现金") << S("1") << S("100.001") << QString() << zero;
        QTest::newRow("credit card without a note") << S("信用卡") << S("1") << S("100.00") << QString() << QString();
        // A cheque and a signing need a note, while a credit card, like cash, settles without one.
        QTest::newRow("cheque without a note") << S("支票") << S("1") << S("100.00") << QString() << noNote;
        QTest::newRow("cheque with a note") << S("支票") << S("1") << S("100.00") << S("CK-88") << QString();
        QTest::newRow("signing without a note") << S("签单") << S("1") << S("100.00") << QString() << noNote;
    }
    void rowChecks()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, payType);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        QFETCH(QString, note);
        QFETCH(QString, message);
        const QString bill = openBill(kRoom, "100.00");
        TfrmPayType f(nullptr, bill, S("100.00"), kRoom);
        QCOMPARE(f.LabelShouldPayMoney->text(), S("100.00"));
        // The cells are written directly and DBAdvGridComboChange is not called, so no card or
        // people step comes in between and even invalid text arrives unchanged at the
        // confirmation.
        f.setCell(1, TfrmPayType::ColPayType, payType);
        f.setCell(1, TfrmPayType::ColRate, rate);
        f.setCell(1, TfrmPayType::ColAmount, amount);
        f.setCell(1, TfrmPayType::ColNote, note);
        dlg::Script script;
        f.BtnComfmGetMoneyClick();
        QCOMPARE(script.lastMessage(), message);
        // A refusal keeps the dialog open, so its result is still QDialog's initial 0; only a
        // settlement closes it with mrOk.
        QCOMPARE(f.result(), message.isEmpty() ? int(mrOk) : 0);
        QCOMPARE(billState(bill), message.isEmpty() ? 1 : 0);
        QCOMPARE(lines(bill), message.isEmpty() ? 1 : 0);
        if (message.isEmpty())
            QCOMPARE(money(S("SELECT 实收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("100.00"));
    }

    // A row in another currency counts at its rate: the next row is offered
    // what remains in yuan, the dialog shows what the rows come to and the
    // change before the confirmation, the printed bill names the currency and
    // shows the change, the bill keeps the rows at their rates less the
    // change (a cash line of its own) and the day report counts that in yuan.
    void foreignCurrency_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("offered");     // the next row's amount; empty: no second row
        QTest::addColumn<bool>("limitOn");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("printed");     // the row's line on the bill, up to its note
        // The figures follow from the rates 7.10 for the dollar and 0.92 for the Hong Kong dollar:
        // 100 dollars are 710.00 yuan, and 866.00 - 710.00 leaves 156.00 for the next row.
        QTest::newRow("dollars, then yuan") << S("866.00") << S("美元") << S("100.00") << S("156.00") << false
                                            << S("866.00") << S("0.00") << S("现金     支付：  100.00美元(折合710.00元)");
        QTest::newRow("Hong Kong dollars, then yuan") << S("92.00") << S("港币") << S("50.00") << S("46.00") << false
                                                      << S("92.00") << S("0.00") << S("现金     支付：   50.00港币(折合46.00元)");
        // 130 dollars come to 923.00, that is 57.00 more than 866.00. The limit must be on here,
        // because with it off the whole yuan of both sides would have to agree.
        QTest::newRow("dollars paying more, change") << S("866.00") << S("美元") << S("130.00") << QString() << true
                                                     << S("923.00") << S("57.00") << S("现金     支付：  130.00美元(折合923.00元)");
        // 891.05 against 891.00 agrees in whole yuan, so this passes with the limit off and still
        // gives 0.05 back.
        QTest::newRow("dollars a few cents over, limit off") << S("891.00") << S("美元") << S("125.50") << QString() << false
                                                             << S("891.05") << S("0.05") << S("现金     支付：  125.50美元(折合891.05元)");
        QTest::newRow("Hong Kong dollars paying more, change") << S("45.00") << S("港币") << S("50.00") << QString() << true
                                                               << S("46.00") << S("1.00") << S("现金     支付：   50.00港币(折合46.00元)");
    }
    void foreignCurrency()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, due);
        QFETCH(QString, currency);
        QFETCH(QString, amount);
        QFETCH(QString, offered);
        QFETCH(bool, limitOn);
        QFETCH(QString, received);
        QFETCH(QString, change);
        QFETCH(QString, printed);
        // A limit of 0 allows no shortfall at all; switched on, it serves here to let the customer
        // pay more than the bill.
        setLimit(limitOn, 0);
        // The bill starts unprinted, because the dialog's own print further down is part of the
        // test and must come before the confirmation.
        const QString bill = openBill(kRoom, due.toUtf8().constData(), 0);
        TfrmPayType f(nullptr, bill, due, kRoom);
        QCOMPARE(f.LabelReceived->text(), due);
        QCOMPARE(f.LabelChange->text(), S("0.00"));
        dlg::Script script;
        // DBAdvGridComboChange is told the value and the column but no row; the click before it
        // names the row. The cell is set in between, as the grid would have done by the time the
        // handler runs.
        f.DBAdvGridClickCell(1, TfrmPayType::ColCurrency);
        f.setCell(1, TfrmPayType::ColCurrency, currency);
        f.DBAdvGridComboChange(currency, TfrmPayType::ColCurrency);
        // The amount is entered after the currency, because choosing a currency proposes a new
        // amount and would replace one typed before.
        f.setCell(1, TfrmPayType::ColAmount, amount);
        if (!offered.isEmpty()) {
            f.BtnAddPayTypeClick();
            QCOMPARE(f.cell(2, TfrmPayType::ColAmount), offered);
        }
        QCOMPARE(f.LabelReceived->text(), received);
        QCOMPARE(f.LabelChange->text(), change);
        if (QTest::currentDataTag() == QByteArray("dollars paying more, change")) picture(f, "pay-type-change");

        // The print opens a preview that blocks until it is closed, so the script that closes it
        // has to be queued first.
        script.onModal([](QDialog *d) { d->done(mrCancel); });
        f.PrintAccountUnitClick();
        const QStringList slip = f.PaySlipText.split(QLatin1Char('\n'));
        QVERIFY2(slip.value(1).startsWith(printed + S("  凭证：")), qPrintable(f.PaySlipText));
        const bool changeGiven = change != S("0.00");
        QCOMPARE(slip.contains(S("找零: ") + change + S(" 元")), changeGiven);
        QCOMPARE(slip.last(), S("实收金额合计: ") + received + S(" 元"));

        f.BtnComfmGetMoneyClick();
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(f.result(), int(mrOk));
        QCOMPARE(billState(bill), 1);
        // What was kept: the amount due whenever change was given.
        const QString kept = changeGiven ? due : received;
        QCOMPARE(money(S("SELECT 实收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), kept);
        QCOMPARE(procs::paidAtRates(db, bill).total.toString(), kept);
        // Change is stored as a line of its own, in cash and yuan at rate 1 with the note 找零. It
        // has to count against the other rows for the sum to fit: 923.00 less 57.00 gives the
        // 866.00 due. Without change there must be no such line.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_帐单付款方式明细 WHERE 帐单号 = :b AND 付款方式名称 = '现金' AND 币种 = '人民币' "
                              "AND 汇率 = 1 AND 备注 = '找零'"),
                        {{S("b"), bill}})
                     .toInt(),
                 changeGiven ? 1 : 0);
        // Ordered by ID, the first line is the row entered first, so this checks that the foreign
        // currency was kept and not turned into yuan.
        QCOMPARE(scalar(db, S("SELECT 币种 FROM T_帐单付款方式明细 WHERE 帐单号 = :b ORDER BY ID"), {{S("b"), bill}}).toString(),
                 currency);
        const DaySumRows report = BuildDaySumRows(db, 2, QString());
        const int billCol = int(report.fields.indexOf(S("帐单号")));
        for (const auto &row : report.rows) {
            // The report covers other bills as well, so the loop looks for this one and leaves the
            // test once its row has been checked.
            if (row.value(billCol).toString() != bill) continue;
            QCOMPARE(Money::fromVariant(row.value(int(report.fields.indexOf(S("现金"))))).toString(), kept);
            QCOMPARE(Money::fromVariant(row.value(int(report.fields.indexOf(S("实收金额"))))).toString(), kept);
            return;
        }
        // Reached only if no row carried the bill's number; without it a report lacking the bill
        // would pass unnoticed.
        QFAIL("the settled bill is not in the day report");
    }

    // A pay type that needs a note takes one typed into its row; a member
    // card's and the people's notes come from their steps, not the keyboard.
    void noteIsTyped_data()
    {
        QTest::addColumn<QString>("payType");
        QTest::addColumn<bool>("typed");
        QTest::newRow("cheque") << S("支票") << true;
        QTest::newRow("walk-out") << S("跑单") << true;
        QTest::newRow("credit card") << S("信用卡") << true;
        QTest::newRow("cash") << S("现金") << true;
        QTest::newRow("member card") << S("会员卡") << false;
        QTest::newRow("signing") << S("签单") << false;
    }
    void noteIsTyped()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, payType);
        QFETCH(bool, typed);
        const QString bill = openBill(kRoom, "120.00");
        TfrmPayType f(nullptr, bill, S("120.00"), kRoom);
        // The dialog is shown because this test types through the grid's real cell editor instead
        // of setting the cell.
        f.show();
        dlg::Script script;
        script.onModal([](QDialog *d) { d->done(mrCancel); });   // a card or people step declined
        f.DBAdvGridClickCell(1, TfrmPayType::ColPayType);
        f.setCell(1, TfrmPayType::ColPayType, payType);
        f.DBAdvGridComboChange(payType);
        if (!typed) {
            // The row is cash again after its step was declined; asked as the pay type, its note cannot be typed.
            f.setCell(1, TfrmPayType::ColPayType, payType);
            // Grid items count rows from 0, while the dialog's cell() and setCell() count from 1:
            // item(0, ...) and cell(1, ...) are the same row.
            QVERIFY(!(f.DBAdvGrid->item(0, TfrmPayType::ColNote)->flags() & Qt::ItemIsEditable));
            return;
        }
        QTableWidgetItem *note = f.DBAdvGrid->item(0, TfrmPayType::ColNote);
        f.DBAdvGrid->setCurrentItem(note);
        f.DBAdvGrid->editItem(note);
        // The view makes its cell editor a child of the viewport, which is how the test gets hold
        // of it. None would be found if the note's cell could not be edited.
        auto *editor = f.DBAdvGrid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, S("NO-7781"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();   // the view commits the edit queued
        QCOMPARE(f.cell(1, TfrmPayType::ColNote), S("NO-7781"));
        f.BtnComfmGetMoneyClick();
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(billState(bill), 1);
        // Type and note are joined in one value, so a single comparison shows that both landed in
        // the same pay line.
        QCOMPARE(scalar(db, S("SELECT 付款方式名称 || '/' || 备注 FROM T_帐单付款方式明细 WHERE 帐单号 = :b"), {{S("b"), bill}})
                     .toString(),
                 payType + S("/NO-7781"));
    }

    // A bill never printed is refused; the print counts, sets the room to 正在打单
    // and the settlement then closes the bill and leaves the room paid but not left.
    void printThenSettle()
    {
        KTV_REQUIRE_ENGINE();
        // This parameter sets the state a room takes on after settlement; the check for 8 further
        // down depends on it.
        execSql(db, S("UPDATE T_经营参数 SET 结帐后房台状态 = 8"));
        const QString bill = openBill(kRoom, "268.00", 0);
        TfrmPayType f(nullptr, bill, S("268.00"), kRoom);
        QCOMPARE(f.LabelRoomName->text(), S("202"));
        QCOMPARE(f.cell(1, TfrmPayType::ColAmount), S("268.00"));
        dlg::Script script;
        // The first confirmation meets a bill with a print count of 0 and has to stop there, with
        // the bill still open.
        f.BtnComfmGetMoneyClick();
        QCOMPARE(script.lastMessage(), S("结算付款前，必须先打印当前帐单。"));
        QCOMPARE(script.records.last().title, S("Ulvar收银管理"));
        QCOMPARE(billState(bill), 0);

        // A print of less than the bill: the figure is recorded, not taken as due.
        f.setCell(1, TfrmPayType::ColAmount, S("200.00"));
        QString previewed;
        // Keeps the name of the dialog that opened, so the test can tell that it was the preview
        // and not some other window.
        script.onModal([&](QDialog *d) {
            previewed = d->objectName();
            d->done(mrCancel);
        });
        f.PrintAccountUnitClick();
        QCOMPARE(previewed, S("PreviewDialog"));
        QCOMPARE(scalar(db, S("SELECT 帐单打印次数 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 1);
        QCOMPARE(test::roomState(db, kRoom), 7);
        QVERIFY(f.PaySlipText.startsWith(S("*******************付款方式********************\n现金     支付：  200.00元")));
        QVERIFY(f.PaySlipText.endsWith(S("实收金额合计: 200.00 元")));

        // The first dialog still holds the row of 200.00. A new one shows that the bill goes on
        // asking 268.00, although the slip just printed recorded 200.00 as received.
        TfrmPayType again(nullptr, bill, S("268.00"), kRoom);
        QCOMPARE(again.LabelShouldPayMoney->text(), S("268.00"));
        again.BtnComfmGetMoneyClick();
        QCOMPARE(again.result(), int(mrOk));
        QCOMPARE(billState(bill), 1);
        QCOMPARE(test::roomState(db, kRoom), 8);
        // The room keeps its bill after settlement under state 8; under state 0, as in
        // procedureSettles, it loses it.
        QCOMPARE(test::billOf(db, kRoom), bill);
        QCOMPARE(scalar(db, S("SELECT 付款方式 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("现金"));
        QCOMPARE(scalar(db, S("SELECT 结算时间 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(),
                 S("2026-03-14 22:30:00"));
        // The log text is searched for the bill number, and exactly one entry must exist: the
        // confirmation refused earlier must not have logged a settlement.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '结帐' AND 操作描述 LIKE :d"),
                        {{S("d"), S("%") + bill + S("%")}}).toInt(),
                 1);
        QCOMPARE(sent, QStringList());
        // The bill is no longer open: neither printed nor settled again.
        script.clear();
        again.PrintAccountUnitClick();
        QCOMPARE(script.lastMessage(), S("帐单不存在或已经结帐。"));
        // The refused print must not raise the count either, so it stays at the 1 of the first
        // print.
        QCOMPARE(scalar(db, S("SELECT 帐单打印次数 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 1);
        // The print screen makes its own check for an open bill and has a message of its own, so
        // it refuses even when called without the dialog.
        QCOMPARE(showBillPrintScreen(bill, 0, QString(), QString(), QString()), int(mrCancel));
        QCOMPARE(script.lastMessage(), S("帐单不存在或已经结帐，不能打印帐单！"));
    }

    // The bill window's "打印帐单" previews the stored bill without counting a
    // print; its "结算" opens the settlement on the bill's amount due.
    void billWindowOpensPrintAndSettlement()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openBill(kRoom, "188.00", 0);
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        dlg::Script script;
        script.onModal([](QDialog *d) { d->done(mrCancel); });
        w.BtnBalanceClick();
        QCOMPARE(script.records.last().objectName, S("PreviewDialog"));
        // Unlike the settlement dialog's print, this preview leaves the count at 0, so the bill
        // would still be refused at settlement as not printed.
        QCOMPARE(scalar(db, S("SELECT 帐单打印次数 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 0);
        QString due;
        script.onModal([&](QDialog *d) {
            // The label is read while the dialog is running, since the window that opened it gives
            // the test no access to it afterwards.
            due = static_cast<TfrmPayType *>(d)->LabelShouldPayMoney->text();
            d->done(mrCancel);
        });
        w.SpeedButton1Click();
        QCOMPARE(script.records.last().objectName, S("TfrmPayType"));
        // The window totalled the bill when it opened.
        QCOMPARE(due, money(S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString());
        QCOMPARE(billState(bill), 0);
    }

    // The procedure's settlement: refused for a private bill never printed and
    // for an instant-pay bill owing a line; pending lines go, the discounting
    // manager's figure grows, the room is freed by the parameters.
    void procedureSettles()
    {
        KTV_REQUIRE_ENGINE();
        // State 0 makes the settlement free the room, so that the test can check that the bill is
        // detached from it.
        execSql(db, S("UPDATE T_经营参数 SET 结帐后房台状态 = 0"));
        const QString bill = openBill(kRoom, "120.00", 0);
        line(bill, "青岛啤酒", "12.00", 10);
        line(bill, "待下单薯条", "18.00", 1, 0, false, false);
        execSql(db, S("UPDATE T_帐单库 SET 折扣金额 = 12.5, 打折人代码 = '000011', 打折人姓名 = '黄志强' WHERE 帐单号 = :b"),
                {{S("b"), bill}});
        // The manager's figure is compared as a difference, so discounts already recorded on him
        // do not matter: it has to grow by exactly the bill's 12.50.
        const Money discounted = money(S("SELECT 已打折金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'"));
        const procs::CommitAccountUnit settle{.accountNo = bill, .commitType = 1, .desc = QString(), .userName = S("张明"),
                                              .userId = S("000001")};
        // The procedure reports refusals by code: 3 here for a private bill not yet printed, and 4
        // below for an instant-pay bill with an unpaid line.
        QCOMPARE(settle.call(db).code, 3);
        execSql(db, S("UPDATE T_帐单库 SET 帐单打印次数 = 1 WHERE 帐单号 = :b"), {{S("b"), bill}});
        // The procedure is given no amount. It adds up the bill's pay lines at their rates: 10
        // dollars at 7.1 make 71.00. It settles although that is less than the room fee of 120.00,
        // so weighing the money against the due is the caller's part, done in saveSettlement.
        execSql(db, S("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 付款金额, 备注) VALUES (:b, '美元', '美元', 7.1, 10, 'X')"),
                {{S("b"), bill}});
        QVERIFY(settle.call(db).done());
        QCOMPARE(billState(bill), 1);
        QCOMPARE(money(S("SELECT 实收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("71.00"));
        // Two order lines went in and one is left: the pending one is removed at settlement.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 1);
        QCOMPARE((money(S("SELECT 已打折金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'")) - discounted).toString(), S("12.50"));
        QCOMPARE(test::roomState(db, kRoom), 0);
        QCOMPARE(test::billOf(db, kRoom), QString());
        // Puts back the state set by printThenSettle, so that a test added later finds the
        // parameter as that one left it.
        execSql(db, S("UPDATE T_经营参数 SET 结帐后房台状态 = 8"));

        // An instant-pay table's bill settles once no line is unpaid, and frees the table.
        const QString table = S("000001");
        QString instant = test::billOf(db, table);
        // The table may already have an open bill, so one is created only if it is missing.
        if (instant.isEmpty()) instant = procs::createInstantPayBill(db, table, procs::businessDay(db));
        QVERIFY(!instant.isEmpty());
        execSql(db, S("INSERT INTO T_消费明细库 (帐单号, 落单序号, 明细号, 房台代码, 菜品代码, 菜品名称, 单价, 数量, 金额, 提赠方式代码, "
                      "取消单否, 出品状态, 付款状态) VALUES (:b, :o, '1', :r, '0101', '青岛啤酒', 12, 1, 12, 0, 0, '已出品', '未付款')"),
                {{S("b"), instant}, {S("o"), procs::nextOrderNo(db)}, {S("r"), table}});
        const procs::CommitAccountUnit clear{.accountNo = instant, .commitType = 1, .desc = QString(), .userName = S("张明"),
                                             .userId = S("000001")};
        QCOMPARE(clear.call(db).code, 4);
        // Marking the line as paid is the one change between the two calls, so the payment state
        // alone decides between code 4 and success.
        execSql(db, S("UPDATE T_消费明细库 SET 付款状态 = '已付款' WHERE 帐单号 = :b"), {{S("b"), instant}});
        QVERIFY(clear.call(db).done());
        QCOMPARE(test::roomState(db, table), 0);
        QCOMPARE(test::billOf(db, table), QString());
    }

    // Money taken earlier stays: two collections, then the settlement of the
    // rest; every line is kept and the day report counts each once.
    void collectionsThenSettlement()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openBill(kRoom, "500.00");
        QString why;
        // A collection passes its rows together with the total it stands for, and the two must
        // agree. `why` receives the reason of a refusal and is shown if the check fails.
        QVERIFY2(procs::savePreCollection(db, bill, {cash("100.00")}, Money::fromYuan(100), S("张明"), S("000001"), {}, &why),
                 qPrintable(why));
        QVERIFY2(procs::savePreCollection(db, bill, {cash("46.50")}, Money::fromString(S("46.50")), S("张明"), S("000001"), {},
                                          &why),
                 qPrintable(why));
        TfrmPayType f(nullptr, bill, S("500.00"), kRoom);
        // The dialog is given 500.00 but subtracts what was collected before: 500.00 - 100.00 -
        // 46.50 = 353.50.
        QCOMPARE(f.LabelShouldPayMoney->text(), S("353.50"));
        QCOMPARE(f.cell(1, TfrmPayType::ColAmount), S("353.50"));
        f.setCell(1, TfrmPayType::ColAmount, S("300.00"));
        f.BtnAddPayTypeClick();
        // A new row offers what the rows above leave open: 353.50 - 300.00 = 53.50.
        QCOMPARE(f.cell(2, TfrmPayType::ColAmount), S("53.50"));
        f.setCell(2, TfrmPayType::ColPayType, S("信用卡"));
        f.setCell(2, TfrmPayType::ColNote, S("VISA-4521"));
        dlg::Script script;
        f.BtnComfmGetMoneyClick();
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(billState(bill), 1);
        // Two collections and two settlement rows: the settlement adds its lines and does not
        // replace the earlier ones.
        QCOMPARE(lines(bill), 4);
        QCOMPARE(money(S("SELECT 实收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("500.00"));
        // Three of the four lines are cash, yet the bill names each pay type once.
        QCOMPARE(scalar(db, S("SELECT 付款方式 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("现金+信用卡"));
        QCOMPARE(scalar(db, S("SELECT 备注 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("VISA-4521"));
        // Each line of one confirmation carries what the confirmation took.
        QCOMPARE(money(S("SELECT MAX(应收金额) FROM T_帐单付款方式明细 WHERE 帐单号 = :b AND 付款方式名称 = '信用卡'"),
                       {{S("b"), bill}}).toString(),
                 S("353.50"));

        const DaySumRows report = BuildDaySumRows(db, 2, QString());
        const int billCol = int(report.fields.indexOf(S("帐单号")));
        for (const auto &row : report.rows) {
            if (row.value(billCol).toString() != bill) continue;
            auto col = [&](const char *f) { return Money::fromVariant(row.value(int(report.fields.indexOf(S(f))))).toString(); };
            // 100.00 + 46.50 + 300.00 make the 446.50 in cash, and with 53.50 by card the 500.00
            // received. A line counted twice would show in one of these columns.
            QCOMPARE(col("现金"), S("446.50"));
            QCOMPARE(col("信用卡"), S("53.50"));
            QCOMPARE(col("实收金额"), S("500.00"));
            return;
        }
        QFAIL("the settled bill is not in the day report");
    }

    // A collection of money given back is one cash row of that amount.
    void refundCollection()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openBill(kRoom, "100.00");
        QString why;
        // Refused because the row says 30.00 while the collection stands for -30.00. The next call
        // has the right sum and is refused for its pay type, as money is given back in cash.
        QVERIFY(!procs::savePreCollection(db, bill, {cash("30.00")}, Money::fromYuan(-30), S("张明"), S("000001"), {}, &why));
        QVERIFY(!procs::savePreCollection(db, bill, {paid("信用卡", "-30.00")}, Money::fromYuan(-30), S("张明"), S("000001"), {},
                                          &why));
        QVERIFY2(procs::savePreCollection(db, bill, {cash("-30.00")}, Money::fromYuan(-30), S("张明"), S("000001"), {}, &why),
                 qPrintable(why));
        // Anywhere else a row below 0 is refused: a negative card row would credit the card.
        PaymentLine card = paid("会员卡", "-50.00");
        card.cardNo = S("100001");
        // The rows add up to the 30.00 asked, so the sum alone would let them through; it is the
        // negative card row that has to be refused.
        QVERIFY(!procs::savePreCollection(db, bill, {card, cash("80.00")}, Money::fromYuan(30), S("张明"), S("000001"), {}, &why));
        QCOMPARE(why, S("付款金额和汇率不能为空或为零!"));
        // Of the four attempts, just the cash refund has left a line, and the card's balance is
        // untouched.
        QCOMPARE(lines(bill), 1);
        QCOMPARE(balance("100001").toString(), S("4200.00"));
    }

    // Member cards: the card checked is the card charged, only in state 0 and
    // only while its balance covers the row.
    void memberCardPayments()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openBill(kRoom, "100.00");
        // Taken before both refusals, so one comparison afterwards covers the two of them.
        const auto before = everything();
        PaymentLine card = paid("会员卡", "100.00");
        card.cardNo = S("100003");   // balance 80
        Outcome o = procs::saveSettlement(db, bill, {card}, S("张明"), S("000001"));
        QCOMPARE(o.reason, kShortOfBalance);
        card.cardNo = S("100004");   // blocked, balance 1800
        // A blocked card is refused with the same text as a short one, even though its balance of
        // 1800 would cover the 100.00.
        QCOMPARE(procs::saveSettlement(db, bill, {card}, S("张明"), S("000001")).reason, kShortOfBalance);
        QCOMPARE(test::rowsDiffer(before, everything()), QString());

        // Typed at the dialog: a blocked card and a number of 5 characters make the row cash.
        TfrmPayType f(nullptr, bill, S("100.00"), kRoom);
        dlg::Script script;
        script.onModal(test::inputCount(S("100004")));
        f.DBAdvGridClickCell(1, TfrmPayType::ColPayType);
        f.setCell(1, TfrmPayType::ColPayType, S("会员卡"));
        f.DBAdvGridComboChange(S("会员卡"));
        QCOMPARE(script.lastMessage(), kNoCard);
        QCOMPARE(f.cell(1, TfrmPayType::ColPayType), S("现金"));
        script.clear();
        // A number of the wrong length ends in a cash row without a message, unlike the blocked
        // card above, which is reported.
        script.onModal(test::inputCount(S("10000")));
        f.setCell(1, TfrmPayType::ColPayType, S("会员卡"));
        f.DBAdvGridComboChange(S("会员卡"));
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(f.cell(1, TfrmPayType::ColPayType), S("现金"));
        // A card whose balance falls short may be kept; the confirmation refuses it.
        script.onModal(test::inputCount(S("100003")));
        // The dialog asks whether to keep a card whose balance is too low; the queued yes keeps it
        // in the row.
        script.answerYes();
        f.setCell(1, TfrmPayType::ColPayType, S("会员卡"));
        f.DBAdvGridComboChange(S("会员卡"));
        QVERIFY(script.lastMessage().startsWith(S("当前会员卡<100003>可用余额不足：<80.00>")));
        QCOMPARE(f.cell(1, TfrmPayType::ColNote), S("100003"));
        f.BtnComfmGetMoneyClick();
        QCOMPARE(script.lastMessage(), S("结算失败！\n\n") + kShortOfBalance);
        QCOMPARE(billState(bill), 0);
        // Lowered to the balance with cash for the rest, it pays.
        f.setCell(1, TfrmPayType::ColAmount, S("80.00"));
        f.BtnAddPayTypeClick();
        // The new row offers 100.00 - 80.00 = 20.00 in cash, and the card is then charged down to
        // exactly 0.00.
        QCOMPARE(f.cell(2, TfrmPayType::ColAmount), S("20.00"));
        f.BtnComfmGetMoneyClick();
        QCOMPARE(f.result(), int(mrOk));
        QCOMPARE(balance("100003").toString(), S("0.00"));
        // The card's spending total grows by the amount charged: 1920 + 80 = 2000.00.
        QCOMPARE(money(S("SELECT 累计消费金额 FROM T_会员卡信息 WHERE 会员卡编号 = '100003'")).toString(), S("2000.00"));
        QCOMPARE(scalar(db, S("SELECT 备注 FROM T_帐单付款方式明细 WHERE 帐单号 = :b AND 付款方式名称 = '会员卡'"), {{S("b"), bill}})
                     .toString(),
                 S("100003"));
        // Restores the balance and spending total that the card started with.
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 80, 累计消费金额 = 1920 WHERE 会员卡编号 = '100003'"));
    }

    // At most one member-card row: a second one turns cash, a row below keeps its type.
    void secondMemberCardRowTurnsCash()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openBill(kRoom, "300.00");
        TfrmPayType f(nullptr, bill, S("300.00"), kRoom);
        f.setCell(1, TfrmPayType::ColPayType, S("会员卡"));
        // setLine fills in note and card number without the card step, so the row is complete and
        // no dialog has to be scripted.
        f.setLine(1, PaymentLine{.note = S("100001"), .cardNo = S("100001")});
        f.setCell(1, TfrmPayType::ColAmount, S("100.00"));
        f.BtnAddPayTypeClick();
        f.BtnAddPayTypeClick();
        f.setCell(3, TfrmPayType::ColPayType, S("签单"));
        f.setLine(3, PaymentLine{.note = S("000011|黄志强"), .personCode = S("000011")});
        dlg::Script script;
        f.DBAdvGridClickCell(2, TfrmPayType::ColPayType);
        f.setCell(2, TfrmPayType::ColPayType, S("会员卡"));
        f.DBAdvGridComboChange(S("会员卡"));
        QCOMPARE(f.cell(1, TfrmPayType::ColPayType), S("会员卡"));
        QCOMPARE(f.cell(2, TfrmPayType::ColPayType), S("现金"));
        QCOMPARE(f.cell(3, TfrmPayType::ColPayType), S("签单"));
        // No dialog may open and no message may appear: the second card row is turned down before
        // the card step starts.
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(script.records.size(), 0);
    }

    // The people of signing, charging and house bills come from the lists;
    // a cancelled list makes the row cash with the remaining amount.
    void peopleSteps()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openBill(kRoom, "300.00");
        TfrmPayType f(nullptr, bill, S("300.00"), kRoom);
        f.setCell(1, TfrmPayType::ColAmount, S("100.00"));
        f.BtnAddPayTypeClick();
        // An amount other than the remainder, so the check after the cancelled list can tell that
        // the row was proposed anew: 300.00 - 100.00 = 200.00, not 25.00.
        f.setCell(2, TfrmPayType::ColAmount, S("25.00"));
        dlg::Script script;
        script.onModal([](QDialog *d) {
            auto *box = static_cast<shared::TfrmInput *>(d);
            QVERIFY(!box->Edit->isEditable());
            QCOMPARE(box->Label->text(), S("请选择签单人："));
            d->done(mrCancel);
        });
        f.DBAdvGridClickCell(2, TfrmPayType::ColPayType);
        f.setCell(2, TfrmPayType::ColPayType, S("签单"));
        f.DBAdvGridComboChange(S("签单"));
        QCOMPARE(f.cell(2, TfrmPayType::ColPayType), S("现金"));
        QCOMPARE(f.cell(2, TfrmPayType::ColAmount), S("200.00"));

        // The note becomes the person's code and name joined by a bar, here for the first entry of
        // the list.
        script.onModal(pickEntry(0));
        f.setCell(2, TfrmPayType::ColPayType, S("签单"));
        f.DBAdvGridComboChange(S("签单"));
        QCOMPARE(f.cell(2, TfrmPayType::ColNote), S("000011|黄志强"));
        f.BtnAddPayTypeClick();
        f.setCell(2, TfrmPayType::ColAmount, S("120.00"));
        f.setCell(3, TfrmPayType::ColAmount, S("80.00"));
        // Charging uses both lists: the first entry for the guarantor and the second for the
        // customer. The note then has four parts, code and name of each. The amounts 100.00,
        // 120.00 and 80.00 add up to the 300.00 due.
        script.onModal(pickEntry(0, 1));
        f.DBAdvGridClickCell(3, TfrmPayType::ColPayType);
        f.setCell(3, TfrmPayType::ColPayType, S("挂账"));
        f.DBAdvGridComboChange(S("挂账"));
        QCOMPARE(f.cell(3, TfrmPayType::ColNote), S("000011|黄志强|000002|深圳市百川科技有限公司"));
        f.BtnComfmGetMoneyClick();
        QCOMPARE(f.result(), int(mrOk));
        const QVariantMap b{{S("b"), bill}};
        QCOMPARE(scalar(db, S("SELECT 签单人 || '/' || 签单人代码 FROM T_帐单库 WHERE 帐单号 = :b"), b).toString(), S("黄志强/000011"));
        QCOMPARE(scalar(db, S("SELECT 记帐客户名称 || '/' || 记帐客户代码 || '/' || 记帐保证人代码 FROM T_帐单库 WHERE 帐单号 = :b"), b)
                     .toString(),
                 S("深圳市百川科技有限公司/000002/000011"));
        // The manager's signed and charged totals are separate: the 120.00 signed and the 80.00 he
        // guarantees each go to their own column.
        QCOMPARE(money(S("SELECT 已签单金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'")).toString(), S("120.00"));
        QCOMPARE(money(S("SELECT 已记帐金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'")).toString(), S("80.00"));
        QCOMPARE(scalar(db, S("SELECT 付款方式 FROM T_帐单库 WHERE 帐单号 = :b"), b).toString(), S("现金+签单+挂账"));
    }

    // People are checked again in the transaction, by code: a code outside the
    // list, a manager without the right or an unknown customer writes nothing.
    void peopleCheckedAgain_data()
    {
        QTest::addColumn<QString>("payType");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("customer");
        QTest::newRow("signer not in the list") << S("签单") << S("999999") << QString();
        QTest::newRow("signer without the right") << S("签单") << S("000012") << QString();
        QTest::newRow("house manager without the right") << S("公司数") << S("000012") << QString();
        QTest::newRow("unknown customer") << S("记帐") << S("000011") << S("009999");
        // The bar at the end is not part of the code; it tells the test to disable this manager
        // first.
        QTest::newRow("disabled signer") << S("签单") << S("000011|") << QString();
    }
    void peopleCheckedAgain()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, payType);
        QFETCH(QString, person);
        QFETCH(QString, customer);
        const QString bill = openBill(kRoom, "100.00");
        // The flag must be read before remove() strips the bar, because remove() changes the
        // string in place.
        const bool disable = person.endsWith(QLatin1Char('|'));
        if (disable) execSql(db, S("UPDATE T_高级经营权限人 SET 启用状态 = 0 WHERE 员工代码 = '000011'"));
        PaymentLine row = cash("100.00");
        row.payType = payType;
        row.personCode = person.remove(QLatin1Char('|'));
        row.customerCode = customer;
        row.guest = S("王总");
        const auto before = everything();
        const Outcome o = procs::saveSettlement(db, bill, {row}, S("张明"), S("000001"));
        // The comparison is made before the manager is enabled again, or that update would show up
        // as a change. The enabling in turn comes before the checks, since a failing QCOMPARE
        // leaves the function and would leave him disabled for later tests.
        const QString changed = test::rowsDiffer(before, everything());
        if (disable) execSql(db, S("UPDATE T_高级经营权限人 SET 启用状态 = 1 WHERE 员工代码 = '000011'"));
        QCOMPARE(o.code, int(procs::kRefusedPerson));
        QCOMPARE(changed, QString());
    }

    // An error inside usp_CommitAccountUnit leaves nothing of the confirmation.
    void errorInsideTheProcedureWritesNothing()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openBill(kRoom, "150.00");
        // A copy of the registered definition, not a pointer to it, because the entry is replaced
        // below and has to be put back afterwards.
        const ProcDef original = *ProcRegistry::find(S("usp_CommitAccountUnit"));
        ProcDef broken = original;
        // The original runs to its end before the error is thrown, so all its writes have been
        // made and must be rolled back. Throwing first would prove much less. The original
        // function is captured by value and does not depend on the replaced entry.
        broken.fn = [fn = original.fn](ProcContext &c) -> int {
            fn(c);
            throw DbError(S("磁盘空间不足"));
        };
        ProcRegistry::add(broken);
        TfrmPayType f(nullptr, bill, S("150.00"), kRoom);
        f.setCell(1, TfrmPayType::ColPayType, S("会员卡"));
        f.setLine(1, PaymentLine{.note = S("100001"), .cardNo = S("100001")});
        const auto before = everything();
        dlg::Script script;
        f.BtnComfmGetMoneyClick();
        // Restored before the first check, since a failing check returns at once and would leave
        // the broken procedure registered for the tests that follow.
        ProcRegistry::add(original);
        QCOMPARE(script.lastMessage(), S("结算失败！\n\n磁盘空间不足"));
        QCOMPARE(script.records.last().title, S("Ulvar收银管理"));
        QVERIFY(script.records.last().icon == MsgIcon::Error);
        QCOMPARE(f.result(), 0);
        QCOMPARE(test::rowsDiffer(before, everything()), QString());
    }

    // The card printer's face is printed after the commit; a library
    // without PrintCardConsume changes nothing of the payment, and the
    // cashier reads that the card paid and its face was not printed.
    void cardPrinterLibraryWithoutItsFunction()
    {
        KTV_REQUIRE_ENGINE();
        // The library is put into a temporary program folder and renamed, so it is found under the
        // name the card printer's driver is looked up by but does not offer the function asked
        // for.
        test::Installation inst({S("libAmbrel.so")});
        QVERIFY(QFile::rename(inst.path(S("libAmbrel.so")), inst.path(S("libKelmora.so"))));
        setProgramDirForTests(inst.dir());
        dm->UseSCCardDrv = true;
        const QString bill = openBill(kRoom, "60.00");
        TfrmPayType f(nullptr, bill, S("60.00"), kRoom);
        f.setCell(1, TfrmPayType::ColPayType, S("会员卡"));
        f.setLine(1, PaymentLine{.note = S("100002"), .cardNo = S("100002")});
        dlg::Script script;
        f.BtnComfmGetMoneyClick();
        // The driver switch and the program folder are global to the run, so both are reset before
        // the checks, which may leave the function early.
        dm->UseSCCardDrv = false;
        setProgramDirForTests(QString());
        QCOMPARE(f.result(), int(mrOk));
        // Two messages are expected: the prompt to insert the card, then the report that the
        // payment stands but the card's face was not printed.
        QCOMPARE(script.messages().size(), 2);
        QCOMPARE(script.messages().first(), S("请插入视窗卡后，点击确定\"按钮\"。"));
        QVERIFY2(script.lastMessage().startsWith(S("结算已完成，会员卡100002已支付60.00元。\n\n会员卡卡面没有打印出来：")),
                 qPrintable(script.lastMessage()));
        QCOMPARE(billState(bill), 1);
        // 1500.00 - 60.00: the failed print does not undo the debit.
        QCOMPARE(balance("100002").toString(), S("1440.00"));
        // Without a card printer library at all the choice of the card falls back to cash.
        dm->UseSCCardDrv = true;
        const QString next = openBill(kRoom, "60.00");
        TfrmPayType g(nullptr, next, S("60.00"), kRoom);
        script.clear();
        script.answerYes();
        g.DBAdvGridClickCell(1, TfrmPayType::ColPayType);
        g.setCell(1, TfrmPayType::ColPayType, S("会员卡"));
        g.DBAdvGridComboChange(S("会员卡"));
        dm->UseSCCardDrv = false;
        // The prompt comes first and then the failed reading. The row goes back to cash with its
        // 60.00, so the bill can still be paid.
        QCOMPARE(script.messages(), (QStringList{S("请插入视窗卡"), kReadFailed.arg(S("视窗卡读卡程序(Kelmora)无法使用。"))}));
        QCOMPARE(g.cell(1, TfrmPayType::ColPayType), S("现金"));
        QCOMPARE(g.cell(1, TfrmPayType::ColAmount), S("60.00"));
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 1500, 累计消费金额 = 500 WHERE 会员卡编号 = '100002'"));
    }

    // On the contactless reader a card pays only when its serial is the stored one.
    void contactlessCardSerial()
    {
        KTV_REQUIRE_ENGINE();
        test::Installation inst({S("libmwrf32.so"), S("ktvcard")});
        setProgramDirForTests(inst.dir());
        test::CardReaders readers;
        // Places a card on the simulated reader with serial 4242 and number 100001. The number is
        // right from the start; what decides is whether the stored serial matches.
        readers.put("rf", readers.newRfCard(S("member"), 4242, "100001"));
        dm->UseICCardDrv = true;
        // A stored 777 against the 4242 read: the card is refused although its number is known and
        // its balance would do.
        execSql(db, S("UPDATE T_会员卡信息 SET cardserial = '777' WHERE 会员卡编号 = '100001'"));
        const QString bill = openBill(kRoom, "60.00");
        TfrmPayType f(nullptr, bill, S("60.00"), kRoom);
        dlg::Script script;
        f.DBAdvGridClickCell(1, TfrmPayType::ColPayType);
        f.setCell(1, TfrmPayType::ColPayType, S("会员卡"));
        f.DBAdvGridComboChange(S("会员卡"));
        QCOMPARE(script.lastMessage(), kNoCard);
        QCOMPARE(f.cell(1, TfrmPayType::ColPayType), S("现金"));
        execSql(db, S("UPDATE T_会员卡信息 SET cardserial = '4242' WHERE 会员卡编号 = '100001'"));
        script.answerYes();
        f.setCell(1, TfrmPayType::ColPayType, S("会员卡"));
        f.DBAdvGridComboChange(S("会员卡"));
        QVERIFY(script.lastMessage().startsWith(S("当前会员卡<100001>可用余额为：4200.00")));
        QCOMPARE(f.cell(1, TfrmPayType::ColNote), S("100001"));
        // No card on the reader: the operator is told, and the row pays cash.
        readers.take("rf");
        script.clear();
        f.setCell(1, TfrmPayType::ColPayType, S("会员卡"));
        f.DBAdvGridComboChange(S("会员卡"));
        // The missing card is reported under the member card title, not the cashier title of
        // settlement messages. The row then loses the note of the card read before and offers the
        // full 60.00 again.
        QCOMPARE(script.messages(), QStringList{kReadFailed.arg(S("读卡器上没有会员卡，或IC卡读写设备没有响应。"))});
        QCOMPARE(script.records.last().title, S("Ulvar会员卡管理"));
        QCOMPARE(f.cell(1, TfrmPayType::ColPayType), S("现金"));
        QCOMPARE(f.cell(1, TfrmPayType::ColNote), QString());
        QCOMPARE(f.cell(1, TfrmPayType::ColAmount), S("60.00"));
        // Switch, program folder and stored serial go back to where they were, because later tests
        // pay with card 100001 without a reader.
        dm->UseICCardDrv = false;
        setProgramDirForTests(QString());
        execSql(db, S("UPDATE T_会员卡信息 SET cardserial = NULL WHERE 会员卡编号 = '100001'"));
    }

    // Choosing a currency takes its rate; a currency without one is refused.
    void currencyTakesItsRate()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openBill(kRoom, "92.00");
        TfrmPayType f(nullptr, bill, S("92.00"), kRoom);
        dlg::Script script;
        f.DBAdvGridClickCell(1, TfrmPayType::ColCurrency);
        f.setCell(1, TfrmPayType::ColCurrency, S("港币"));
        f.DBAdvGridComboChange(S("港币"), TfrmPayType::ColCurrency);
        // The rate is shown with four decimal places, and 100.00 at 0.9200 gives the 92.00 due.
        QCOMPARE(f.cell(1, TfrmPayType::ColRate), S("0.9200"));
        f.setCell(1, TfrmPayType::ColAmount, S("100.00"));
        f.setCell(1, TfrmPayType::ColCurrency, S("日元"));
        f.DBAdvGridComboChange(S("日元"), TfrmPayType::ColCurrency);
        QCOMPARE(script.lastMessage(), S("币种【日元】没有有效的汇率，请先设置汇率。"));
        // The rate cell is emptied, not left at 0.9200, so the old currency's rate cannot be
        // applied to the new one. An empty rate is refused at the confirmation, as rowChecks
        // shows.
        QCOMPARE(f.cell(1, TfrmPayType::ColRate), QString());
        f.setCell(1, TfrmPayType::ColCurrency, S("港币"));
        f.DBAdvGridComboChange(S("港币"), TfrmPayType::ColCurrency);
        f.BtnComfmGetMoneyClick();
        QCOMPARE(f.result(), int(mrOk));
        QCOMPARE(money(S("SELECT 实收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("92.00"));
    }

    // Choosing a row's currency converts: the row proposes what the other
    // rows (and earlier collections) leave, in that currency, rounded up to
    // the cent so that it covers it; paid at that, the bill settles with the
    // limit off or on and keeps the amount due.
    void currencyConverts_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("collected");   // taken on the bill before; empty: nothing
        QTest::addColumn<QString>("yuanFirst");   // a yuan row before the converted one; empty: none
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("limitOn");
        for (bool on : {false, true}) {
            const char *limit = on ? ", limit on" : ", limit off";
            // 866.00 / 7.10 is 121.97..., rounded up to 121.98, because 121.97 dollars would come
            // to 865.99 and fall short. The row below does the same for 866.00 - 200.00 = 666.00,
            // which gives 93.81.
            QTest::addRow("dollars for 866%s", limit) << S("866.00") << QString() << QString() << S("美元") << S("121.98") << on;
            QTest::addRow("dollars for what 200 yuan leave%s", limit)
                << S("866.00") << QString() << S("200.00") << S("美元") << S("93.81") << on;
        }
        QTest::newRow("Hong Kong dollars for 92") << S("92.00") << QString() << QString() << S("港币") << S("100.00") << false;
        // 100.99 left: 14.23 dollars come to 101.03, past the yuan but within a dollar cent.
        QTest::newRow("dollars for a rest with cents") << S("300.00") << S("199.01") << QString() << S("美元") << S("14.23") << false;
        // Coming back from dollars must give 866.00 again, not the 866.06 that 121.98 dollars come
        // to.
        QTest::newRow("back to yuan") << S("866.00") << QString() << QString() << S("人民币") << S("866.00") << true;
    }
    void currencyConverts()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, due);
        QFETCH(QString, collected);
        QFETCH(QString, yuanFirst);
        QFETCH(QString, currency);
        QFETCH(QString, proposed);
        QFETCH(bool, limitOn);
        setLimit(limitOn, 10);
        const QString bill = openBill(kRoom, due.toUtf8().constData());
        QString why;
        if (!collected.isEmpty())
            QVERIFY2(procs::savePreCollection(db, bill, {cash(collected.toUtf8().constData())}, Money::fromString(collected),
                                              S("张明"), S("000001"), {}, &why),
                     qPrintable(why));
        TfrmPayType f(nullptr, bill, due, kRoom);
        dlg::Script script;
        int row = 1;
        if (!yuanFirst.isEmpty()) {
            f.setCell(1, TfrmPayType::ColAmount, yuanFirst);
            f.BtnAddPayTypeClick();
            row = 2;
        }
        // The order of events when a cashier picks from the list: click, new cell value, handler.
        // `row` is captured by reference and was settled above, depending on whether a yuan row
        // comes first.
        const auto choose = [&](const QString &c) {
            f.DBAdvGridClickCell(row, TfrmPayType::ColCurrency);
            f.setCell(row, TfrmPayType::ColCurrency, c);
            f.DBAdvGridComboChange(c, TfrmPayType::ColCurrency);
        };
        // From another currency first, so that the row's amount is not yuan.
        choose(currency == S("人民币") ? S("美元") : S("人民币"));
        choose(currency);
        QCOMPARE(f.cell(row, TfrmPayType::ColAmount), proposed);
        if (QTest::currentDataTag() == QByteArray("dollars for what 200 yuan leave, limit on")) picture(f, "pay-type-currency");
        f.BtnComfmGetMoneyClick();
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(f.result(), int(mrOk));
        // Rounding up may bring in a few cents more than the due, yet the bill keeps exactly the
        // due; the surplus goes back as change.
        QCOMPARE(money(S("SELECT 实收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), due);
        QCOMPARE(money(S("SELECT 付款金额 FROM T_帐单付款方式明细 WHERE 帐单号 = :b AND 币种 = :c"),
                       {{S("b"), bill}, {S("c"), currency}})
                     .toString(),
                 proposed);
    }

    // Another station orders while the dialog is open: its print brings the
    // cash row to what the bill now asks, and prints pay lines that agree
    // with the printed total; rows it cannot bring are not settled short.
    void lateOrderBeforeThePrint_data()
    {
        QTest::addColumn<QString>("payType");
        QTest::newRow("cash row re-proposed") << S("现金");
        QTest::newRow("credit-card row, refused until it covers") << S("信用卡");
    }
    void lateOrderBeforeThePrint()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, payType);
        // The other station is a process of its own and learns from the environment which database
        // to use, so that must be set before it starts.
        tdb->applyEnvironment();
        // With the limit on, the rule does not ask for equal yuan, so the later refusal of the
        // credit-card row comes from the bill having grown while the dialog was open.
        setLimit(true, 10);
        const QString bill = openBill(kRoom, "116.00", 0);
        TfrmPayType f(nullptr, bill, S("116.00"), kRoom);
        f.setCell(1, TfrmPayType::ColPayType, payType);
        f.setCell(1, TfrmPayType::ColNote, S("VISA-4521"));
        QProcess other;
        other.start(test::binDir() + S("/tests/order_worker"), {kRoom, bill, S("0404"), S("1")});
        QVERIFY(other.waitForFinished(600000));
        // The worker prints the outcome's code. A 0 confirms that the late order is on the bill
        // before the dialog prints.
        QCOMPARE(QString::fromUtf8(other.readAllStandardOutput()).trimmed(), S("0"));

        dlg::Script script;
        script.onModal([](QDialog *d) { d->done(mrCancel); });
        f.PrintAccountUnitClick();
        const Money due = money(S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}});
        // Makes sure that the order did raise the bill; otherwise the checks below would pass
        // without testing anything.
        QVERIFY2(due > Money::fromYuan(116), qPrintable(due.toString()));
        QCOMPARE(f.LabelShouldPayMoney->text(), due.toString());
        const bool cash = payType == S("现金");
        // A cash row follows the bill to its new amount. A credit-card row stays at 116.00, since
        // the dialog cannot assume that the card was charged more.
        const Money row = cash ? due : Money::fromYuan(116);
        QCOMPARE(f.cell(1, TfrmPayType::ColAmount), row.toString());
        const QStringList slip = f.PaySlipText.split(QLatin1Char('\n'));
        QVERIFY2(slip.value(1).startsWith(procs::payLineText(payType, row, S("人民币"), Rate::fromWhole(1), S("VISA-4521"))),
                 qPrintable(f.PaySlipText));
        QCOMPARE(slip.last(), S("实收金额合计: ") + row.toString() + S(" 元"));
        // The print stores what the rows come to as the bill's received amount, so paper and
        // database show the same figure even where it is below the due.
        QCOMPARE(money(S("SELECT 实收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}), row);
        if (cash && !qEnvironmentVariableIsEmpty("KTV_SCREENSHOT_DIR")) {
            f.show();
            f.activateWindow();
            f.PrintAccountUnit->setFocus();
            picture(f, "pay-type-late-order");
        }

        f.BtnComfmGetMoneyClick();
        if (!cash) {
            // The message names the new amount due, which the cashier then enters in the row.
            // After that both data rows end with the same checks.
            QCOMPARE(script.lastMessage(), S("帐单应收金额已变为%1元，付款金额不足，请核对付款明细。").arg(due.toString()));
            QCOMPARE(billState(bill), 0);
            f.setCell(1, TfrmPayType::ColAmount, due.toString());
            f.BtnComfmGetMoneyClick();
        }
        QCOMPARE(f.result(), int(mrOk));
        QCOMPARE(billState(bill), 1);
        QCOMPARE(money(S("SELECT 实收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}), due);
    }

    // The collection mode: the print is off, the caller's writes join the
    // transaction and a refusal of theirs keeps nothing.
    void collectionRunsTheCallersWrites()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openBill(kRoom, "500.00");
        int calls = 0;
        bool refuse = true;
        // The callback writes first and refuses afterwards, so its own update has to be rolled
        // back as well. It must write through `conn`, the connection it is handed, to be part of
        // the collection's transaction.
        auto writes = [&](QSqlDatabase &conn, QString *reason) {
            ++calls;
            execSql(conn, S("UPDATE T_帐单库 SET 客户姓名 = '预收' WHERE 帐单号 = :b"), {{S("b"), bill}});
            if (refuse && reason) *reason = S("已由其他收银站收取。");
            return !refuse;
        };
        // Given a callback in place of a room, the dialog collects: it asks the 200.00 passed in,
        // not the 500.00 the bill owes, and leaves the bill open.
        TfrmPayType f(nullptr, bill, Money::fromYuan(200), writes);
        QVERIFY(!f.PrintAccountUnit->isEnabled());
        QCOMPARE(f.cell(1, TfrmPayType::ColAmount), S("200.00"));
        dlg::Script script;
        f.BtnComfmGetMoneyClick();
        QCOMPARE(script.lastMessage(), S("结算失败！\n\n已由其他收银站收取。"));
        QCOMPARE(lines(bill), 0);
        // COALESCE makes a NULL name and an empty one equal, as either shows that the callback's
        // update was undone.
        QCOMPARE(scalar(db, S("SELECT COALESCE(客户姓名, '') FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), QString());
        refuse = false;
        f.BtnComfmGetMoneyClick();
        QCOMPARE(f.result(), int(mrOk));
        // One call for each confirmation: the refused one and the one that went through.
        QCOMPARE(calls, 2);
        QCOMPARE(lines(bill), 1);
        QCOMPARE(billState(bill), 0);
        QCOMPARE(scalar(db, S("SELECT 客户姓名 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("预收"));
    }

    // The printed bill: sections present only with rows, a return only under
    // "取消/退品明细", no pending line, the payment memo.
    void billPrintPdf_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("gifts, returns and cancels") << true;
        QTest::newRow("sold lines only") << false;
    }
    void billPrintPdf()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, full);
        const QString bill = openBill(kRoom, "236.00");
        // The lines are chosen by section: a plain sale, a line of kind 2 with its giver and a
        // pending one in both cases. The full case adds a kind 1 gift, a return (count -1) and a
        // cancelled line. The kind 2 line alone must not bring up the gift section.
        line(bill, "青岛啤酒", "12.00", 6);
        line(bill, "中果盘", "68.00", 1, 2, false, true, "马丽娜");
        line(bill, "待下单薯条", "18.00", 1, 0, false, false);
        if (full) {
            line(bill, "矿泉水", "8.00", 2, 1, false, true, "黄志强");
            line(bill, "爆米花", "15.00", -1);
            line(bill, "芝士蛋糕", "38.00", 1, 0, true);
        }
        execSql(db, S("UPDATE T_帐单库 SET 收银员姓名 = '张明', 订位人姓名 = '陈小姐' WHERE 帐单号 = :b"), {{S("b"), bill}});
        // A row in dollars names its currency and what it came to.
        const QString memo = S("*******************付款方式********************\n")
                             + procs::payLineText(S("现金"), Money::fromYuan(165), S("人民币"), Rate::fromWhole(1), QString())
                             + S("\n")
                             + procs::payLineText(S("现金"), Money::fromYuan(10), S("美元"), Rate::fromScaled(71000), QString())
                             + S("\n实收金额合计: 236.00 元");
        dlg::Script script;
        // Presses the preview's print button, which writes the PDF to the spool folder. The screen
        // then returns mrOk, where a closed preview or a refused bill gives mrCancel.
        script.onModal([](QDialog *d) { d->findChild<QPushButton *>(S("BtnPrint"))->click(); });
        QCOMPARE(showBillPrintScreen(bill, 0, S("020-88886666"), S("金麦克量贩KTV"), memo), int(mrOk));
        const QString pdf = lastSpooled();
        QVERIFY(!pdf.isEmpty());
        const QStringList text = test::pdfLines(pdf);
        const QString all = text.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(S("金麦克量贩KTV结帐单")), qPrintable(all));
        QVERIFY(all.contains(S("房台类型：小包")));
        QVERIFY(all.contains(S("消费项明细")));
        QCOMPARE(all.contains(S("赠送品明细")), full);
        QCOMPARE(all.contains(S("取消/退品明细")), full);
        QVERIFY(!all.contains(S("待下单薯条")));
        QVERIFY(all.contains(S("马丽娜")));
        // The expected texts have no spaces although the memo does, because the text taken from
        // the PDF comes without them.
        QVERIFY(all.contains(S("实收金额合计:236.00元")));
        // The colons may come out of the PDF in their narrow or wide form, so both spellings are
        // accepted.
        QVERIFY2(all.contains(S("现金支付:10.00美元(折合71.00元)凭证:")) || all.contains(S("现金支付：10.00美元(折合71.00元)凭证：")),
                 qPrintable(all));
        QVERIFY(all.contains(S("谢谢光临金麦克量贩KTV订座电话:020-88886666")));
        QVERIFY(all.contains(S("收银员：")) && all.contains(S("张明")));
        // Returns the index of the first line starting with the text, or -1. Since -1 is less than
        // any heading's index, the headings are first checked to be above 0.
        auto lineStarting = [&](const QString &start) {
            for (int i = 0; i < text.size(); ++i)
                if (text[i].startsWith(start)) return i;
            return -1;
        };
        if (full) {
            const int giftHead = lineStarting(S("赠送品明细"));
            const int cancelHead = lineStarting(S("取消/退品明细"));
            // The sections follow in the order sales, gifts, cancels and returns, so an item's
            // place between the headings tells which section it was printed in.
            QVERIFY(giftHead > 0 && cancelHead > giftHead);
            QVERIFY(lineStarting(S("爆米花")) > cancelHead);
            QVERIFY(lineStarting(S("芝士蛋糕")) > cancelHead);
            // The cancelled and returned lines come from the order lines, which
            // carry no way text: none of them reads as a normal sale.
            QVERIFY(text[lineStarting(S("青岛啤酒"))].contains(S("正常")));
            for (const char *item : {"爆米花", "芝士蛋糕"})
                QVERIFY2(!text[lineStarting(S(item))].contains(S("正常")), qPrintable(text[lineStarting(S(item))]));
            QVERIFY(lineStarting(S("矿泉水")) > giftHead && lineStarting(S("矿泉水")) < cancelHead);
            QVERIFY(lineStarting(S("青岛啤酒")) < giftHead);
        }
        // The same size is expected for both data rows, so the page does not grow with the extra
        // lines of the full case.
        QCOMPARE(test::pdfPageSize(pdf).toSize(), QSize(330, 601));
        const QString shots = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (!shots.isEmpty() && full) QFile::copy(pdf, shots + S("/bill-print-") + test::engineName() + S(".pdf"));
    }

    // A picture of the dialog for a look by eye, when KTV_SCREENSHOT_DIR is set.
    void screenshot()
    {
        KTV_REQUIRE_ENGINE();
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        // The four rows leave change on purpose: 868.00 - 500.00 - 268.00 - 50.00 leaves 50.00,
        // and 10 dollars at 7.10 make 71.00, so 21.00 goes back.
        const QString bill = openBill(kRoom, "868.00");
        TfrmPayType f(nullptr, bill, S("868.00"), kRoom);
        f.setCell(1, TfrmPayType::ColAmount, S("500.00"));
        f.BtnAddPayTypeClick();
        f.setCell(2, TfrmPayType::ColPayType, S("会员卡"));
        f.setLine(2, PaymentLine{.note = S("100001"), .cardNo = S("100001")});
        f.setCell(2, TfrmPayType::ColAmount, S("268.00"));
        f.BtnAddPayTypeClick();
        f.setCell(3, TfrmPayType::ColPayType, S("签单"));
        f.setLine(3, PaymentLine{.note = S("000011|黄志强"), .personCode = S("000011")});
        f.setCell(3, TfrmPayType::ColAmount, S("50.00"));
        // The rest in dollars, more than it needs: the change shows.
        f.BtnAddPayTypeClick();
        f.DBAdvGridClickCell(4, TfrmPayType::ColCurrency);
        f.setCell(4, TfrmPayType::ColCurrency, S("美元"));
        f.DBAdvGridComboChange(S("美元"), TfrmPayType::ColCurrency);
        f.setCell(4, TfrmPayType::ColAmount, S("10.00"));
        QCOMPARE(f.LabelChange->text(), S("21.00"));
        f.show();
        QCoreApplication::processEvents();
        QVERIFY(f.grab().save(dir + S("/pay-type.png")));
    }

    // Two stations settling the same bill at once: one settles, one is refused;
    // one set of lines, one debit. Two bills paid from one card whose balance
    // covers only one: one is refused, the balance never below 0.
    void twoStationsAtOnce()
    {
        KTV_REQUIRE_ENGINE();
        // The workers are processes of their own and take the database from the environment, so
        // this comes before the first start.
        tdb->applyEnvironment();
        // Starts one settle_worker for each job, releases them together through the GO file and
        // returns their outcome codes.
        auto race = [&](const QList<QStringList> &jobs) {
            QTemporaryDir dir;
            const QString go = dir.filePath(S("go"));
            QList<QProcess *> workers;
            for (const QStringList &job : jobs) {
                auto *p = new QProcess(this);
                p->start(test::binDir() + S("/tests/settle_worker"), job + QStringList{go});
                workers << p;
            }
            for (QProcess *p : workers) if (!p->waitForStarted(300000)) return QStringList{S("not started")};
            // Opening the file for writing creates it, and its existence is the signal; nothing is
            // written to it. The temporary QFile closes it at the end of the statement.
            QFile(go).open(QIODevice::WriteOnly);
            QStringList codes;
            for (QProcess *p : workers) {
                p->waitForFinished(600000);
                codes << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
                if (p->exitCode() != 0) qWarning() << p->readAllStandardError();
                delete p;
            }
            // Which station wins is a matter of chance, so the codes are sorted to compare them
            // without regard to the order of the workers.
            codes.sort();
            return codes;
        };
        const QString bill = openBill(kRoom, "300.00");
        // The loser finds the bill already settled and is refused for the bill, not for the card,
        // whose balance would have covered both payments.
        QCOMPARE(race({{bill, S("100001")}, {bill, S("100001")}}), (QStringList{S("0"), QString::number(procs::kRefusedBill)}));
        QCOMPARE(lines(bill), 1);
        // 4200.00 - 300.00: a second debit would have left 3600.00.
        QCOMPARE(balance("100001").toString(), S("3900.00"));
        QCOMPARE(billState(bill), 1);

        // 150 covers one of the two bills of 100.00 but not both, so the second payment has to see
        // the first one's debit.
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 150 WHERE 会员卡编号 = '100002'"));
        const QString one = openBill(kRoom, "100.00");
        // The second bill needs a room of its own, because openBill closes whatever bill the room
        // already has.
        const QString two = openBill(S("000015"), "100.00");
        QCOMPARE(race({{one, S("100002")}, {two, S("100002")}}), (QStringList{S("0"), QString::number(procs::kRefusedCard)}));
        QCOMPARE(balance("100002").toString(), S("50.00"));
        // Either bill may be the one that settles, so the sums are checked: one settled bill and
        // one pay line between the two.
        QCOMPARE(billState(one) + billState(two), 1);
        QCOMPARE(lines(one) + lines(two), 1);
        // Both cards go back to their balances and spending totals from before the races.
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 4200, 累计消费金额 = 800 WHERE 会员卡编号 = '100001'"));
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 1500, 累计消费金额 = 500 WHERE 会员卡编号 = '100002'"));
    }
};

// The tests open real dialogs, so they need the widget application that QTEST_MAIN sets up. The
// moc output is included at the end because the class with Q_OBJECT is defined in this source file
// and must be known before it.
QTEST_MAIN(TstPayment)
#include "tst_payment.moc"
