// Instant pay: the amount inside a paid minimum (Harnix_000010), the
// collection window with its payment and marks in one transaction, the
// receipt, on both engines.
#include "cashier/DataModule.h"
#include "cashier/FormInstantPay.h"
#include "cashier/FormInstantPayMoney.h"
#include "cashier/FormPayType.h"
#include "database/procs/InstantPay.h"
#include "database/procs/RoomProcs.h"
#include "database/procs/BillProcs.h"
#include "platform/Db.h"
#include "platform/Gb2312.h"
#include "tests/instantpay/InstantFixture.h"
#include "tests/support/NoPrinter.h"
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTreeWidget>
#include <QtTest>

using namespace ktv;
using namespace ktv::cashier;
using test::S;
using namespace ktv::test;

class TstInstantPay : public test::InstantVenueTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());
    }
    void init() { resetVenue(); }

    // Harnix_000010: only a minimum collected in advance (state 1) is
    // credited, less what paid counted lines used of it; returns pass.
    void amountInsideMinimum_data()
    {
        QTest::addColumn<int>("collected");
        QTest::addColumn<QString>("paidCounted");   // paid lines counting toward the minimum of 300
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("shouldPay");
        QTest::newRow("not collected") << 0 << "0" << "100" << "100.00";
        QTest::newRow("collected, inside") << 1 << "150" << "100" << "0.00";
        QTest::newRow("collected, partly over") << 1 << "250" << "80.50" << "30.50";
        QTest::newRow("collected, used up") << 1 << "300" << "60" << "60.00";
        QTest::newRow("top-up due") << 2 << "0" << "60" << "60.00";
        QTest::newRow("a return") << 1 << "0" << "-40" << "-40.00";
    }
    void amountInsideMinimum()
    {
        QFETCH(int, collected);
        QFETCH(QString, paidCounted);
        QFETCH(QString, counted);
        QFETCH(QString, shouldPay);
        const QString bill = openTable(kBooth, collected);
        if (paidCounted != S("0")) addLine({.bill = bill, .room = kBooth, .price = paidCounted, .pay = S("已付款")});
        addLine({.bill = bill, .room = kBooth, .price = S("500"), .countsMin = 0, .pay = S("已付款")});   // outside: never credited
        procs::GetInstantPayMoney calc{.accountNo = bill, .noncePayMoney = Money::fromString(counted)};
        QVERIFY(calc.call(db).done());
        QCOMPARE(calc.shouldPayMoney.toString(), shouldPay);
    }

    // The collection of a table's lines: what the payment dialog is asked
    // for, what is marked and what the debt becomes.
    void collect_data()
    {
        QTest::addColumn<QString>("lines");      // price:count:kind:countsMin per line, ';' between
        QTest::addColumn<int>("collected");      // 已收取最低消费 of the booth (minimum 300)
        QTest::addColumn<QString>("untick");     // rows unticked before confirming
        QTest::addColumn<QString>("answer");     // the minimum question: "", "yes", "no"
        QTest::addColumn<QString>("offered");    // the payment dialog's amount ("" none)
        QTest::addColumn<QString>("payments");   // payment lines written, "type amount" joined by ';'
        QTest::addColumn<QString>("debtAfter");  // 吴强's 当前落单金额
        QTest::addColumn<QString>("message");    // the last message
        QTest::newRow("plain") << "30:2:0:1;20.50:1:0:1" << 0 << "" << "" << "80.50" << "现金 80.50" << "0.00" << "";
        QTest::newRow("gifts add nothing") << "30:1:0:1;15:2:1:1" << 0 << "" << "" << "30.00" << "现金 30.00" << "0.00" << "";
        QTest::newRow("one unticked") << "30:1:0:1;20:1:0:1" << 0 << "1" << "" << "30.00" << "现金 30.00" << "20.00" << "";
        QTest::newRow("return, one unticked") << "30:1:0:1;-50:1:0:1" << 0 << "0" << "" << "" << "" << "-20.00"
                                              << "存在退品项，必须选择所有项目才能消款!!!";
        QTest::newRow("return, all ticked: a refund") << "30:1:0:1;-50:1:0:1" << 0 << "" << "" << "" << "现金 -20.00" << "0.00" << "";
        QTest::newRow("minimum top-up due") << "30:1:0:1" << 2 << "" << "" << "" << "" << "30.00"
                                            << "当前房台需要补收最低消费，请补收最低消费差额后再进行此操作。";
        QTest::newRow("inside minimum, No") << "30:1:0:1" << 1 << "" << "no" << "" << "" << "30.00" << "";
        QTest::newRow("inside minimum, Yes") << "30:1:0:1" << 1 << "" << "yes" << "" << "" << "0.00" << "";
        QTest::newRow("inside minimum, Yes, outside taken") << "30:1:0:1;12:1:0:0" << 1 << "" << "yes" << "12.00" << "现金 12.00"
                                                            << "0.00" << "";
        QTest::newRow("nothing ticked") << "30:1:0:1" << 0 << "0" << "" << "" << "" << "30.00" << "请选择要付款的消费品。";
    }
    void collect()
    {
        QFETCH(QString, lines);
        QFETCH(int, collected);
        QFETCH(QString, untick);
        QFETCH(QString, answer);
        QFETCH(QString, offered);
        QFETCH(QString, payments);
        QFETCH(QString, debtAfter);
        QFETCH(QString, message);
        const QString bill = openTable(kBooth, collected);
        for (const QString &l : lines.split(QLatin1Char(';'))) {
            const QStringList f = l.split(QLatin1Char(':'));
            addLine({.bill = bill, .room = kBooth, .price = f[0], .count = f[1].toInt(), .kind = f[2].toInt(),
                     .countsMin = f[3].toInt()});
        }
        const auto before = rowsOf(bill);
        TfrmInstantPayMoney w(nullptr, kClerk, S("吴强"));
        QCOMPARE(w.TreeViewRoom->topLevelItemCount(), 1);
        QVERIFY(w.TreeViewRoom->topLevelItem(0)->text(0).startsWith(S("(") + kBooth + S(")卡座01 <")));
        for (const QString &r : untick.split(QLatin1Char(','), Qt::SkipEmptyParts)) w.ListViewClick(r.toInt());
        dlg::Script script;
        QString asked;
        if (!answer.isEmpty()) answer == S("yes") ? script.answerYes() : script.answerNo();
        if (!offered.isEmpty()) script.onModal(payWhatIsOffered(&asked));
        w.BtnConfirmPayClick();
        QCOMPARE(asked, offered);
        if (!answer.isEmpty())
            QCOMPARE(script.messages().value(0), S("当前房台已付最低消费，且消费未到达最低消费。\n\n是否确认消款？"));
        if (!message.isEmpty()) QCOMPARE(script.lastMessage(), message);
        QCOMPARE(paymentsOf(bill), payments);
        QCOMPARE(debt(kClerk).toString(), debtAfter);
        const bool collectedNow = w.result() == mrOk;
        QCOMPARE(collectedNow, message.isEmpty() && answer != S("no"));
        if (!collectedNow) {
            QCOMPARE(rowsOf(bill), before);
            return;
        }
        // The lines ticked are paid by this cashier; the others stay unpaid.
        const int ticked = lines.count(QLatin1Char(';')) + 1 - untick.split(QLatin1Char(','), Qt::SkipEmptyParts).size();
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 付款状态 = '已付款' AND 收款人代码 = '000001'"),
                        {{S("b"), bill}}).toInt(),
                 ticked);
        QVERIFY(debtInvariantHolds());
    }

    // Flow mode 2: a set meal is ticked and released whole; a line the
    // production never makes keeps its state.
    void flowModeTwoSetMeal()
    {
        dm->SysOpt.SysOpt_InstantPayFlowMode = 2;
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .orderNo = 50, .name = S("欢唱啤酒套餐"), .price = S("98"), .state = S("待付款")});
        addLine({.bill = bill, .room = kHall, .orderNo = 50, .name = S("青岛啤酒"), .price = S("0"), .count = 6, .state = S("待付款")});
        addLine({.bill = bill, .room = kHall, .orderNo = 50, .name = S("果盘"), .price = S("0"), .state = S("不出品")});
        addLine({.bill = bill, .room = kHall, .orderNo = 51, .name = S("绿茶"), .price = S("15"), .state = S("待付款")});
        TfrmInstantPayMoney w(nullptr, kClerk, S("吴强"));
        QCOMPARE(w.lines().size(), 4);
        w.ListViewClick(1);   // a member: the whole meal goes
        QCOMPARE(w.LabelMoney->text(), S("已点选金额：15"));
        w.ListViewClick(2);
        QCOMPARE(w.LabelMoney->text(), S("已点选金额：113"));
        w.ListViewClick(3);
        dlg::Script script;
        QString asked;
        script.onModal(payWhatIsOffered(&asked));
        w.BtnConfirmPayClick();
        QCOMPARE(asked, S("98.00"));
        QCOMPARE(states(bill), S("欢唱啤酒套餐 已付款 刚落单;青岛啤酒 已付款 刚落单;果盘 已付款 不出品;绿茶 未付款 待付款"));
        QCOMPARE(debt(kClerk).toString(), S("15.00"));
    }

    // A line collected at another station after the list was loaded: nothing
    // is written, the cashier is told to refresh.
    void collectedElsewhere()
    {
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .price = S("30")});
        addLine({.bill = bill, .room = kHall, .price = S("40")});
        TfrmInstantPayMoney w(nullptr, kClerk, S("吴强"));
        execSql(db, S("UPDATE T_消费明细库 SET 付款状态 = '已付款' WHERE 帐单号 = :b AND 金额 = 40"), {{S("b"), bill}});
        dlg::Script script;
        script.onModal([](QDialog *d) {
            auto *pay = static_cast<TfrmPayType *>(d);
            pay->BtnComfmGetMoneyClick();
            if (pay->result() != mrOk) pay->done(mrCancel);
        });
        w.BtnConfirmPayClick();
        QVERIFY2(script.messages().join(S("|")).contains(procs::collectedElsewhereMessage()), qPrintable(script.messages().join(S("|"))));
        QCOMPARE(w.result(), 0);
        QCOMPARE(paymentsOf(bill), QString());
        QCOMPARE(debt(kClerk).toString(), S("70.00"));
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 付款状态 = '未付款'"), {{S("b"), bill}}).toInt(), 1);
    }

    // Opened from the bar screen: the first mouse movement confirms once.
    void automaticConfirmation()
    {
        TfrmInstantPayMoney w(nullptr, S("000001"), 1, S("张明"));
        QCOMPARE(w.TreeViewRoom->topLevelItemCount(), 0);
        dlg::Script script;
        w.ListViewMouseMove();
        QCOMPARE(script.messages(), QStringList{S("请选择要付款的消费品。")});
        w.ListViewMouseMove();
        QCOMPARE(script.messages().size(), 1);
    }

    // Tables bound to a cashier station show only at that station: by its
    // adapter address or by its computer name.
    void stationBinding_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("boundTo");
        QTest::addColumn<int>("tables");
        QTest::newRow("off") << false << "sy009" << 2;
        QTest::newRow("on, another station") << true << "sy009" << 1;
        QTest::newRow("on, this adapter") << true << "00163E112233" << 2;
        QTest::newRow("on, this computer") << true << "cashier-east" << 2;
        QTest::newRow("on, unbound table") << true << "" << 1;
    }
    void stationBinding()
    {
        QFETCH(bool, on);
        QFETCH(QString, boundTo);
        QFETCH(int, tables);
        qputenv("KTV_STATION_NAME", "cashier-east");
        dm->LocalMacAddr = S("00163E112233");
        dm->SysOpt.SysOpt_InstantRoomSpecifyBa = on;
        const QString a = openTable(kHall, 0), b = openTable(kBooth, 0);
        addLine({.bill = a, .room = kHall, .price = S("30")});
        addLine({.bill = b, .room = kBooth, .price = S("30")});
        execSql(db, S("UPDATE T_房台库 SET 结算收银MacAddr = :m WHERE 房台代码 = :r"), {{S("m"), boundTo}, {S("r"), kHall}});
        execSql(db, S("UPDATE T_房台库 SET 结算收银MacAddr = 'sy001' WHERE 房台代码 = :r"), {{S("r"), kBooth}});
        if (!on) execSql(db, S("UPDATE T_房台库 SET 结算收银MacAddr = 'sy009' WHERE 房台代码 = :r"), {{S("r"), kBooth}});
        else execSql(db, S("UPDATE T_房台库 SET 结算收银MacAddr = :m WHERE 房台代码 = :r"), {{S("m"), S("cashier-east")}, {S("r"), kBooth}});
        TfrmInstantPayMoney w(nullptr, kClerk, S("吴强"));
        QCOMPARE(w.TreeViewRoom->topLevelItemCount(), tables);
        qunsetenv("KTV_STATION_NAME");
        dm->SysOpt.SysOpt_InstantRoomSpecifyBa = false;
    }

    // A hall table's bill owes what instant pay collects: no service charge
    // or tax, whether the table is opened on a new bill or on the one the
    // day close made for it.
    void hallTableOwesWhatIsCollected_data()
    {
        QTest::addColumn<bool>("dayCloseBill");
        QTest::newRow("opened on a new bill") << false;
        QTest::newRow("opened on the day close's bill") << true;
    }
    void hallTableOwesWhatIsCollected()
    {
        QFETCH(bool, dayCloseBill);
        const QVariant service = scalar(db, S("SELECT 服务费率 FROM T_经营参数"));
        const QVariant tax = scalar(db, S("SELECT 税率 FROM T_经营参数"));
        execSql(db, S("UPDATE T_经营参数 SET 服务费率 = 10, 税率 = 5"));
        const auto rates = qScopeGuard([&] {
            execSql(db, S("UPDATE T_经营参数 SET 服务费率 = :s, 税率 = :t"), {{S("s"), service}, {S("t"), tax}});
        });
        auto billRates = [this](const QString &bill) {
            return Rate::orZero(scalar(db, S("SELECT 服务费率 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}})).toString() + S("/")
                + Rate::orZero(scalar(db, S("SELECT 税率 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}})).toString();
        };
        if (dayCloseBill) {
            procs::CreateInstantPayAccountUnit made;
            made.roomId = kHall;
            made.userName = S("张明");
            made.userId = S("000001");
            QVERIFY(made.call(db).done());
            QCOMPARE(billRates(made.accountNo), Rate().toString() + S("/") + Rate().toString());
            setRoomState(db, kHall, 0);
            const Outcome opened =
                procs::OpenRoom{.roomId = kHall, .userName = S("张明"), .userId = S("000001"), .consumerCount = 2}.call(db);
            QVERIFY(opened.done());
            QCOMPARE(billOf(db, kHall), made.accountNo);
        } else {
            openTable(kHall, 0);
        }
        const QString bill = billOf(db, kHall);
        QCOMPARE(billRates(bill), Rate().toString() + S("/") + Rate().toString());
        addLine({.bill = bill, .room = kHall, .name = S("青岛啤酒"), .price = S("15"), .count = 2});
        QString asked;
        QCOMPARE(collectFromClerk(&asked), int(mrOk));
        QCOMPARE(asked, S("30.00"));
        const Outcome totalled = procs::AccountTotal{.accountNo = bill, .roomId = kHall}.call(db);
        QVERIFY(totalled.done());
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}})).toString(),
                 S("30.00"));
        QCOMPARE(paymentsOf(bill), S("现金 30.00"));
    }

    // The receipt: columns counted in GB2312 bytes, Chinese names two each;
    // printed at a collection when the venue asks for it.
    void receipt()
    {
        InstantLine beer{.name = S("青岛啤酒"), .unit = S("瓶"), .quantity = 4, .amount = Money::fromYuan(60)};
        InstantLine gift{.name = S("Chivas 12年苏格兰威士忌特醇"), .unit = S("瓶"), .quantity = 1, .amount = Money::fromCents(5850),
                         .kind = 1};
        const QString text = instantReceiptText(S("收银即付款小票"), {S("帐单号:2401010000004"), S("交款人:吴强 房台:000001")},
                                                {beer, gift}, Money::fromYuan(60), S("张明"),
                                                QDateTime(QDate(2024, 1, 2), QTime(1, 5)));
        const QStringList l = text.split(QLatin1Char('\n'));
        QCOMPARE(l.value(0), S("        收银即付款小票"));
        QCOMPARE(l.value(2), S("交款人:吴强 房台:000001"));
        QCOMPARE(toGb(l.value(3)), toGb(S("菜品名称         数量 单位   金额 提赠")));
        QCOMPARE(l.value(4), QString(40, QLatin1Char('-')));
        QCOMPARE(toGb(l.value(5)), toGb(S("青岛啤酒            4   瓶     60  ")));
        QCOMPARE(toGb(l.value(5)).indexOf('4'), 20);   // 16 bytes of name, a blank, the count right-aligned in 4
        QVERIFY(l.value(6).startsWith(S("Chivas 12年苏格兰威士忌特醇    1   瓶   58.5 赠送")));   // a long name is kept whole
        QCOMPARE(l.value(8), S("合  计：60"));
        QCOMPARE(l.value(9), S("收款人：张明"));
        QCOMPARE(l.value(10), S("24-01-02 01:05"));

        // Printed with the collection, and not when the venue turns it off.
        for (bool print : {true, false}) {
            resetVenue();
            dm->SysOpt.SysOpt_PrintInstantPayedUnit = print;
            const QString bill = openTable(kHall, 0);
            addLine({.bill = bill, .room = kHall, .name = S("青岛啤酒"), .price = S("15"), .count = 4});
            const int slips = spoolFiles();
            QCOMPARE(collectFromClerk(), int(mrOk));
            QCOMPARE(spoolFiles(), slips + (print ? 1 : 0));
            if (print) QVERIFY(lastSpoolText().contains(S("收银即付款小票")));
        }
    }

    // The money is taken before the receipt prints: a printer that fails
    // leaves the collection done, says so with the printer's reason and the
    // reprint, and closes the window, so the lines are not offered again.
    void receiptPrinterFails()
    {
        dm->SysOpt.SysOpt_PrintInstantPayedUnit = true;
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .name = S("青岛啤酒"), .price = S("15"), .count = 2});
        QTemporaryFile notADir;
        QVERIFY(notADir.open());
        qputenv("KTV_PRINT_SPOOL", (notADir.fileName() + S("/spool")).toUtf8());
        const auto restore = qScopeGuard([this] { qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8()); });
        QList<dlg::Record> records;
        QCOMPARE(collectFromClerk(nullptr, &records), int(mrOk));
        QCOMPARE(records.size(), 2);   // the payment dialog, one message
        const QString said = records.last().text;
        QVERIFY2(said.startsWith(S("即付款已收款：交款人吴强，房台大厅01，合计30.00元。")), qPrintable(said));
        QVERIFY2(said.contains(S("小票没有打印出来：打印目录")), qPrintable(said));
        QVERIFY2(said.contains(S("“补打小票”")), qPrintable(said));
        QCOMPARE(records.last().icon, MsgIcon::Warning);
        QCOMPARE(paymentsOf(bill), S("现金 30.00"));
        QCOMPARE(states(bill), S("青岛啤酒 已付款 已出品"));
        QCOMPARE(debt(kClerk).toString(), S("0.00"));
        // Nothing is left to collect from the clerk.
        TfrmInstantPayMoney again(nullptr, kClerk, S("吴强"));
        QCOMPARE(again.TreeViewRoom->topLevelItemCount(), 0);
    }

    // Pictures for a look by eye (KTV_SCREENSHOT_DIR): a collection with no
    // printer at all, the message, and the desk afterwards.
    void receiptPrinterFailsScreens()
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        dm->SysOpt.SysOpt_PrintInstantPayedUnit = true;
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .name = S("青岛啤酒"), .price = S("15"), .count = 2});
        addLine({.bill = bill, .room = kHall, .name = S("绿茶"), .price = S("12"), .orderer = kRunner});
        const test::NoPrinter noPrinter;
        auto save = [&](QWidget *w, const char *name) {
            w->show();
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
            w->hide();
        };
        TfrmInstantPayMoney w(nullptr, kClerk, S("吴强"));
        save(&w, "instant-pay-before");
        dlg::Script script;
        QString asked;
        script.onModal(payWhatIsOffered(&asked));
        w.BtnConfirmPayClick();
        QCOMPARE(w.result(), int(mrOk));
        const dlg::Record said = script.records.last();
        qInfo().noquote() << said.text;
        auto box = dlg::makeMessageBox(nullptr, said.text, said.title, said.icon, false);
        save(box.get(), "instant-pay-printer-failed");
        script.clear();
        TfrmInstantPay desk(nullptr);
        desk.resize(1280, 800);
        save(&desk, "instant-pay-desk-after");
    }
};

QTEST_MAIN(TstInstantPay)
#include "tst_instantpay.moc"
