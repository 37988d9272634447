// What the guest is shown and charged, on both engines: a partly returned
// line changed to another gift or commission kind (the bill's figures, the
// giver's allowance and the printed bill), and an order placed by another
// station around the bill print (the print and the settlement total the
// bill themselves; a bill changed since its print is not settled).
#include "cashier/DataModule.h"
#include "cashier/FormAccountMagr.h"
#include "cashier/FormPayType.h"
#include "cashier/Screens.h"
#include "database/procs/BillProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/Payments.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "tests/report/PdfTools.h"
#include "tests/support/TestVenue.h"
#include "tests/support/NoPrinter.h"
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace ktv;
using namespace ktv::cashier;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

const QString kRoom = S("000025");   // private room "213"
const QString kBeer = S("0101");     // 青岛啤酒
const QString kBottle = S("0201");   // 芝华士

// A giver of gifts and a commission taker of the demo venue.
const QString kGiver = S("000011"), kGiverName = S("黄志强");
const QString kTaker = S("000013"), kTakerName = S("马丽娜");
} // namespace

class TstBillPrint : public test::VenueTest<TDMod> {
    Q_OBJECT
    QTemporaryDir spool;

    Money money(const QString &sql, const QVariantMap &p = {}) { return Money::fromVariant(scalar(db, sql, p)); }
    Money billMoney(const QString &bill, const char *column)
    {
        return money(S("SELECT %1 FROM T_帐单库 WHERE 帐单号 = :b").arg(S(column)), {{S("b"), bill}});
    }
    Money allowanceUsed() { return money(S("SELECT 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = :g"), {{S("g"), kGiver}}); }

    // A fresh bill on 213 with `count` of `item` placed as `kind`.
    QString openWith(const QString &item, int count, int kind)
    {
        const QString old = test::billOf(db, kRoom);
        if (!old.isEmpty()) procs::CommitAccountUnit{.accountNo = old, .commitType = 2, .desc = S("t")}.call(db);
        test::setRoomState(db, kRoom, 0);
        if (procs::OpenRoom{.roomId = kRoom, .userName = S("张明"), .userId = S("000001"), .consumerCount = 4}.call(db).code != 0)
            return QString();
        const QString bill = test::billOf(db, kRoom);
        const QString person = kind == 1 ? kGiver : kind == 2 ? kTaker : QString();
        const Outcome o = procs::OrderDish{.roomId = kRoom, .accountNo = bill, .menuId = item, .orderCount = count, .ulmType = kind,
                                           .ulmName = kind == 1 ? kGiverName : kind == 2 ? kTakerName : QString(),
                                           .ulmId = person, .ordererName = S("张明"), .ordererId = S("000001")}
                              .call(db);
        if (!o.done()) qWarning() << o.reason;
        procs::CommitOrderDish{.accountNo = bill, .roomId = kRoom, .ordererName = S("张明"), .ordererId = S("000001")}.call(db);
        return bill;
    }
    // The bill print as the guest gets it, as text.
    QString printed(const QString &bill)
    {
        dlg::Script script;
        script.onModal([](QDialog *d) { d->findChild<QPushButton *>(S("BtnPrint"))->click(); });
        if (showBillPrintScreen(bill, 0, S("020-88886666"), S("金麦克量贩KTV"), QString()) != mrOk) return QString();
        const QStringList files = QDir(spool.path()).entryList({S("*.pdf")}, QDir::Files, QDir::Name);
        return files.isEmpty() ? QString() : test::pdfText(spool.filePath(files.last()));
    }
    // The lines of `item` the print lists under each section, as
    // "count:amount", sorted.
    static QMap<QString, QStringList> sections(const QString &text, const QString &item)
    {
        QMap<QString, QStringList> out;
        QString section;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const QStringList t = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (t.isEmpty()) continue;
            if (t[0].startsWith(S("消费项明细"))) section = S("sold");
            else if (t[0].startsWith(S("赠送品明细"))) section = S("gift");
            else if (t[0].startsWith(S("取消/退品明细"))) section = S("cancel");
            else if (t[0].startsWith(S("最低消费"))) section.clear();
            else if (!section.isEmpty() && t[0] == item && t.size() >= 5) out[section] << t[2] + S(":") + t[4];
        }
        for (QStringList &l : out) l.sort();
        return out;
    }
    static QString entry(qint64 count, Money price) { return S("%1:%2").arg(count).arg(price.times(count).toString()); }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(22, 30)));
        qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());
        openVenue();
        execSql(db, S("UPDATE T_高级经营权限人 SET 最高赠送额 = 100000, 最高赠送次数 = 0 WHERE 员工代码 = :g"), {{S("g"), kGiver}});
        execSql(db, S("UPDATE T_经营参数 SET 启用应收与实收差额限制 = 0"));
    }
    void cleanupTestCase() { closeVenue(); }

    // A line partly sent back, then changed: the change acts on the part not
    // sent back; the part sent back stays, with its return, what it was.
    void changeAfterReturn_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("returned");
        QTest::addColumn<int>("newKind");
        QTest::newRow("sale to gift") << 6 << 0 << 2 << 1;
        QTest::newRow("gift to sale") << 2 << 1 << 1 << 0;
        QTest::newRow("sale to commission") << 6 << 0 << 2 << 2;
        QTest::newRow("commission to sale") << 6 << 2 << 2 << 0;
        QTest::newRow("commission to gift") << 5 << 2 << 1 << 1;
        QTest::newRow("gift to commission") << 3 << 1 << 2 << 2;
    }
    void changeAfterReturn()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, count);
        QFETCH(int, kind);
        QFETCH(int, returned);
        QFETCH(int, newKind);
        const QString bill = openWith(kBeer, count, kind);
        const qint64 id = scalar(db, S("SELECT ID FROM T_消费明细库 WHERE 帐单号 = :b AND 菜品代码 = :i"),
                                 {{S("b"), bill}, {S("i"), kBeer}}).toLongLong();
        const Money price = money(S("SELECT 单价 FROM T_消费明细库 WHERE ID = :id"), {{S("id"), id}});
        QVERIFY((procs::MenuSendBack{.id = id, .ulTypeId = kind, .backSendCount = -returned}.call(db).done()));
        const Money usedBefore = allowanceUsed();

        const qint64 orderNo = scalar(db, S("SELECT 落单序号 FROM T_消费明细库 WHERE ID = :id"), {{S("id"), id}}).toLongLong();
        const Outcome o = procs::ModificationMenu{.accountNo = bill, .orderNo = orderNo, .count = count, .price = price,
                                                  .ulType = newKind,
                                                  .ulManName = newKind == 1 ? kGiverName : newKind == 2 ? kTakerName : QString(),
                                                  .ulManId = newKind == 1 ? kGiver : newKind == 2 ? kTaker : QString(),
                                                  .markRequest = QString(), .userName = S("张明"), .userId = S("000001")}
                              .call(db);
        QVERIFY2(o.done(), qPrintable(o.reason));
        QVERIFY((procs::AccountTotal{.accountNo = bill, .roomId = kRoom}.call(db).done()));

        const qint64 live = count - returned;
        QCOMPARE(billMoney(bill, "菜类消费金额").toString(), (newKind == 1 ? Money() : price.times(live)).toString());
        QCOMPARE(billMoney(bill, "赠送金额").toString(), (newKind == 1 ? price.times(live) : Money()).toString());
        const Money moved = (newKind == 1 ? price.times(live) : Money()) - (kind == 1 ? price.times(live) : Money());
        QCOMPARE((allowanceUsed() - usedBefore).toString(), moved.toString());
        // The changed line holds the live part; nothing more can be sent back
        // from the part that already was.
        QCOMPARE(scalar(db, S("SELECT 数量 FROM T_消费明细库 WHERE ID = :id"), {{S("id"), id}}).toLongLong(), live);
        procs::GetBackMenuNum left{.id = id, .accountNo = bill};
        QVERIFY(left.call(db).done());
        QCOMPARE(left.maxNum, live);

        // The print lists the live part under its new kind, the part sent
        // back under its old one, and the return among the returns.
        const QString text = printed(bill);
        QVERIFY(!text.isEmpty());
        QMap<QString, QStringList> expected;
        expected[newKind == 1 ? S("gift") : S("sold")] << entry(live, price);
        expected[kind == 1 ? S("gift") : S("sold")] << entry(returned, price);
        if (kind == 1) expected[S("gift")] << entry(-returned, price);
        expected[S("cancel")] << entry(-returned, price);
        for (QStringList &l : expected) l.sort();
        QCOMPARE(sections(text, S("青岛啤酒")), expected);
        const QString flat = QString(text).remove(QRegularExpression(S("\\s")));
        QVERIFY2(flat.contains(S("消费品小计：") + billMoney(bill, "菜类消费金额").toString()), qPrintable(text));
        if (billMoney(bill, "赠送金额").cents() > 0)
            QVERIFY2(flat.contains(S("赠送品小计：") + billMoney(bill, "赠送金额").toString()), qPrintable(text));
    }

    // An order placed by another station before or after the print: the
    // print shows and the bill charges everything; a bill changed since its
    // print is refused until printed again (from the payment dialog or the
    // bill window), and then settles at what the new print says.
    void lateOrder_data()
    {
        QTest::addColumn<bool>("beforePrint");
        QTest::addColumn<QString>("reprint");   // "dialog", "window" or none
        QTest::newRow("ordered before the print") << true << QString();
        QTest::newRow("ordered after the print, printed again") << false << S("dialog");
        QTest::newRow("ordered after the print, printed again from the bill window") << false << S("window");
    }
    void lateOrder()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, beforePrint);
        QFETCH(QString, reprint);
        tdb->applyEnvironment();
        const QString bill = openWith(kBeer, 4, 0);
        // The bill window's total, before the other station's order.
        QVERIFY((procs::AccountTotal{.accountNo = bill, .roomId = kRoom}.call(db).done()));
        const Money windowDue = billMoney(bill, "应收金额");
        auto otherStation = [&] {
            QProcess p;
            p.start(test::binDir() + S("/tests/order_worker"), {kRoom, bill, kBottle, S("1")});
            QVERIFY(p.waitForFinished(600000));
            QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), S("0"));
        };
        auto settle = [&](Money amount) {
            procs::PaymentLine row;
            row.amount = amount;
            return procs::saveSettlement(db, bill, {row}, S("张明"), S("000001"));
        };
        auto dialogPrint = [&] {
            QVERIFY((procs::recordBillPrint(db, bill, {}, Money(), S("张明"), S("000001")).outcome.done()));
        };

        if (beforePrint) otherStation();
        dialogPrint();
        if (!beforePrint) {
            otherStation();
            // The guest was shown the bill without the bottle: no settlement.
            const Outcome refused = settle(windowDue);
            QCOMPARE(refused.code, int(procs::kRefusedChanged));
            QCOMPARE(refused.reason, S("帐单内容已经发生变化，请重新打印帐单后再结算。"));
            QCOMPARE(scalar(db, S("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 0);
            QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_帐单付款方式明细 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 0);
            if (reprint == S("dialog")) dialogPrint();
            else QVERIFY((procs::totalBillForPrint(db, bill).done()));
        }
        // The print charged the bottle: its amount due is the bill's total now.
        const Money printedDue = billMoney(bill, "应收金额");
        QVERIFY(printedDue > windowDue);
        QVERIFY((procs::AccountTotal{.accountNo = bill, .roomId = kRoom}.call(db).done()));
        QCOMPARE(billMoney(bill, "应收金额").toString(), printedDue.toString());
        const QString text = printed(bill);
        QVERIFY2(text.contains(S("芝华士")), qPrintable(text));
        QVERIFY2(QString(text).remove(QRegularExpression(S("\\s"))).contains(S("应收金额：") + printedDue.toString()), qPrintable(text));
        // The old amount is short of what the print says.
        QCOMPARE(settle(windowDue).code, int(procs::kRefusedDifference));
        const Outcome o = settle(printedDue);
        QVERIFY2(o.done(), qPrintable(o.reason));
        QCOMPARE(billMoney(bill, "实收金额").toString(), printedDue.toString());
        QCOMPARE(billMoney(bill, "应收金额").toString(), printedDue.toString());
    }

    // The payment dialog: its print shows what is due now, orders of another
    // station included; an order after the print stops the settlement with
    // the request to print again, and the new print is what is paid.
    void lateOrderInThePaymentDialog()
    {
        KTV_REQUIRE_ENGINE();
        tdb->applyEnvironment();
        const QString bill = openWith(kBeer, 4, 0);
        QVERIFY((procs::AccountTotal{.accountNo = bill, .roomId = kRoom}.call(db).done()));
        const QString windowDue = billMoney(bill, "应收金额").toString();
        TfrmPayType f(nullptr, bill, windowDue, kRoom);
        QCOMPARE(f.LabelShouldPayMoney->text(), windowDue);
        auto otherStation = [&] {
            QProcess p;
            p.start(test::binDir() + S("/tests/order_worker"), {kRoom, bill, kBottle, S("1")});
            QVERIFY(p.waitForFinished(600000));
            QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), S("0"));
        };
        dlg::Script script;
        script.onModal([](QDialog *d) { d->done(mrCancel); });
        otherStation();
        f.PrintAccountUnitClick();
        const QString printedDue = billMoney(bill, "应收金额").toString();
        QVERIFY(printedDue != windowDue);
        QCOMPARE(f.LabelShouldPayMoney->text(), printedDue);
        f.setCell(1, TfrmPayType::ColAmount, printedDue);

        otherStation();
        f.BtnComfmGetMoneyClick();
        QCOMPARE(script.lastMessage(), S("结算失败！\n\n帐单内容已经发生变化，请重新打印帐单后再结算。"));
        QCOMPARE(f.result(), 0);
        QCOMPARE(scalar(db, S("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 0);

        f.PrintAccountUnitClick();
        const QString reprintedDue = billMoney(bill, "应收金额").toString();
        QCOMPARE(f.LabelShouldPayMoney->text(), reprintedDue);
        f.setCell(1, TfrmPayType::ColAmount, reprintedDue);
        f.BtnComfmGetMoneyClick();
        QCOMPARE(f.result(), int(mrOk));
        QCOMPARE(billMoney(bill, "实收金额").toString(), reprintedDue);
    }

    // The bill is totalled and recorded before it prints: a printer that
    // fails leaves that done and says so, with the printer's reason and
    // where to print again, the window shows the bill as totalled (another
    // station's order included) and the settlement takes that total.
    void printerFails_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("bill window") << false;
        QTest::newRow("payment dialog") << true;
    }
    void printerFails()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, dialog);
        tdb->applyEnvironment();
        const QString bill = openWith(kBeer, 4, 0);
        QVERIFY((procs::AccountTotal{.accountNo = bill, .roomId = kRoom}.call(db).done()));
        const QString windowDue = billMoney(bill, "应收金额").toString();
        TfrmAccountMagr w(nullptr, bill, kRoom, S("213"));
        TfrmPayType f(nullptr, bill, windowDue, kRoom);
        QProcess p;
        p.start(test::binDir() + S("/tests/order_worker"), {kRoom, bill, kBottle, S("1")});
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), S("0"));

        const int spooled = int(QDir(spool.path()).entryList(QDir::Files).size());
        dlg::Script script;
        {
            QTemporaryFile notADir;
            QVERIFY(notADir.open());
            qputenv("KTV_PRINT_SPOOL", (notADir.fileName() + S("/spool")).toUtf8());
            const auto restore = qScopeGuard([this] { qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8()); });
            script.onModal([](QDialog *d) { d->findChild<QPushButton *>(S("BtnPrint"))->click(); });
            if (dialog) f.PrintAccountUnitClick();
            else w.BtnBalanceClick();
        }

        const QString due = billMoney(bill, "应收金额").toString();
        QVERIFY(due != windowDue);
        QCOMPARE(script.messages().size(), 1);
        const QString said = script.lastMessage();
        QVERIFY2(said.startsWith(S("帐单%1（房台213）已汇总，应收金额%2元已记下。\n\n帐单没有打印出来：打印目录").arg(bill, due)),
                 qPrintable(said));
        QVERIFY2(said.endsWith(S("\n\n打印机恢复后，可再点“打印帐单”重新打印。")), qPrintable(said));
        QCOMPARE(script.records.last().icon, MsgIcon::Warning);
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(int(QDir(spool.path()).entryList(QDir::Files).size()), spooled);

        // What the print would have shown stands: the bill stays open at that
        // total and settles at it without another print.
        QCOMPARE(scalar(db, S("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 0);
        QCOMPARE(scalar(db, S("SELECT 帐单打印次数 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), dialog ? 1 : 0);
        QCOMPARE(test::roomState(db, kRoom), dialog ? 7 : 3);
        script.clear();
        if (dialog) {
            QCOMPARE(f.LabelShouldPayMoney->text(), due);
            f.setCell(1, TfrmPayType::ColAmount, due);
            f.BtnComfmGetMoneyClick();
            QCOMPARE(script.messages(), QStringList());
            QCOMPARE(f.result(), int(mrOk));
        } else {
            QCOMPARE(w.DBEdit_ReceivableMeony->text(), due);
            execSql(db, S("UPDATE T_帐单库 SET 帐单打印次数 = 1 WHERE 帐单号 = :b"), {{S("b"), bill}});
            procs::PaymentLine row;
            row.amount = Money::fromString(due);
            const Outcome o = procs::saveSettlement(db, bill, {row}, S("张明"), S("000001"));
            QVERIFY2(o.done(), qPrintable(o.reason));
        }
        QCOMPARE(scalar(db, S("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 1);
        QCOMPARE(billMoney(bill, "实收金额").toString(), due);
    }

    // Pictures for a look by eye (KTV_SCREENSHOT_DIR): the payment dialog's
    // bill print on a station with no printer at all, the message, and the
    // dialog and the bill window afterwards.
    void printerFailsScreens()
    {
        KTV_REQUIRE_ENGINE();
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        const QString bill = openWith(kBeer, 4, 0);
        QVERIFY((procs::AccountTotal{.accountNo = bill, .roomId = kRoom}.call(db).done()));
        const test::NoPrinter noPrinter;
        auto save = [&](QWidget *w, const QString &name) {
            w->show();
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(dir + QLatin1Char('/') + name + S(".png")));
            w->hide();
        };
        TfrmPayType f(nullptr, bill, billMoney(bill, "应收金额").toString(), kRoom);
        dlg::Script script;
        script.onModal([&](QDialog *d) {
            save(d, S("bill-print-preview"));
            d->findChild<QPushButton *>(S("BtnPrint"))->click();
        });
        f.PrintAccountUnitClick();
        const dlg::Record said = script.records.last();
        qInfo().noquote() << said.text;
        auto box = dlg::makeMessageBox(nullptr, said.text, said.title, said.icon, false);
        save(box.get(), S("bill-print-printer-failed"));
        save(&f, S("bill-print-pay-type-after"));
        TfrmAccountMagr w(nullptr, bill, kRoom, S("213"));
        w.resize(1280, 800);
        save(&w, S("bill-print-bill-window-after"));
    }
};

QTEST_MAIN(TstBillPrint)
#include "tst_billprint.moc"
