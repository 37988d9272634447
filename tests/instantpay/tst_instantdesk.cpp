// The instant-pay desk: its debtor list and views in both flow modes, the
// staff-card listening on the simulated reader driven tick by tick, and the
// receipt reprint with its station binding, on both engines.
#include "cashier/FormInstantPay.h"
#include "cashier/FormInstantPayMoney.h"
#include "cashier/FormInstantSPrintPayBill.h"
#include "cashier/FormPayType.h"
#include "database/procs/BillProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/Payments.h"
#include "database/procs/Procs.h"
#include "platform/DataControls.h"
#include "platform/IniFile.h"
#include "tests/cards/CardFixture.h"
#include "tests/instantpay/InstantFixture.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <iostream>
#include <memory>

using namespace ktv;
using namespace ktv::cashier;
using namespace ktv::test;
using test::S;

namespace {
constexpr quint32 kClerkSerial = 1000000009u;   // 吴强's card in the demo venue

QStringList debtorRows(const QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + S(" ") + list->topLevelItem(i)->text(1);
    return out;
}
} // namespace

class TstInstantDesk : public InstantVenueTest {
    Q_OBJECT
    std::unique_ptr<Installation> m_inst;

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());
        m_inst = std::make_unique<Installation>(QStringList{S("libmwrf32.so"), S("libAmbrel.so")});
        setProgramDirForTests(m_inst->dir());
    }
    void cleanupTestCase() { setProgramDirForTests(QString()); }
    void init()
    {
        resetVenue();
        dm->UseICCardDrv = false;
        dm->CardType = 0;
    }

    // Order clerks owe: one row each with his unpaid sales; a clerk whose
    // unpaid lines are all gifts is listed with an empty amount. The views
    // show the chosen clerk's lines.
    void debtorsAndViews()
    {
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .price = S("30")});
        addLine({.bill = bill, .room = kHall, .price = S("40.50")});
        addLine({.bill = bill, .room = kHall, .price = S("15"), .kind = 1});
        addLine({.bill = bill, .room = kHall, .price = S("25"), .pay = S("已付款")});
        addLine({.bill = bill, .room = kHall, .price = S("99"), .cancelled = 1});
        addLine({.bill = bill, .room = kHall, .price = S("20"), .kind = 1, .orderer = kRunner});
        execSql(db, S("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, 应收金额) "
                      "VALUES (:b, '现金', '人民币', 1, '000001', '张明', 25, 25), (:b2, '现金', '美元', 7.1, '000001', '张明', 10, 96)"),
                {{S("b"), bill}, {S("b2"), bill}});

        TfrmInstantPay desk(nullptr);
        QCOMPARE(debtorRows(desk.ListView), (QStringList{S("吴强 70.50"), S("郑敏 ")}));
        QCOMPARE(desk.LabelManTotal->text(), S("未付款人数：2"));
        QCOMPARE(desk.LabelSumUnPay->text(), S("未付款合计：70.50"));
        QCOMPARE(desk.LabelSumPayed->text(), S("已收款合计：96.00"));   // the dollars at their rate
        QCOMPARE(desk.ListView->currentItem()->text(0), S("吴强"));
        QCOMPARE(desk.LabelTotal->text(), S("当前记录数：3"));   // two sales and the gift
        QCOMPARE(desk.DBAdvStringGrid->model()->rowCount(), 3);
        QVERIFY(desk.Shape1->isVisibleTo(&desk) && !desk.Shape2->isVisibleTo(&desk));
        desk.SpeedButton5->click();
        QCOMPARE(desk.LabelTotal->text(), S("当前记录数：1"));
        QVERIFY(desk.Shape2->isVisibleTo(&desk) && !desk.Shape1->isVisibleTo(&desk));
        desk.SpeedButton1->click();
        QCOMPARE(desk.LabelTotal->text(), S("当前记录数：1"));
        desk.ListView->setCurrentItem(desk.ListView->topLevelItem(1));
        QCOMPARE(desk.currentView(), TfrmInstantPay::UnPaid);
        QCOMPARE(desk.LabelTotal->text(), S("当前记录数：1"));

        // "消款" opens the collection for the chosen clerk, and the list is
        // read again when it closes.
        desk.ListView->setCurrentItem(desk.ListView->topLevelItem(0));
        dlg::Script script;
        QString opened;
        script.onModal([&](QDialog *d) {
            auto *w = static_cast<TfrmInstantPayMoney *>(d);
            opened = w->objectName() + S(" ") + w->DebtorCode + S(" ") + w->DebtorName;
            w->BtnConfirmPayClick();   // the payment dialog below takes the money
        });
        script.onModal([](QDialog *d) { static_cast<TfrmPayType *>(d)->BtnComfmGetMoneyClick(); });
        desk.ToolButton4->click();
        QCOMPARE(opened, S("TfrmInstantPayMoney 000009 吴强"));
        // Only his cancelled line is left "未付款": listed, nothing owed.
        QCOMPARE(debtorRows(desk.ListView), (QStringList{S("吴强 "), S("郑敏 ")}));
        QCOMPARE(debt(kClerk).toString(), S("0.00"));
    }

    // Flow mode 1: runners owe, and only those with a produced unpaid line are
    // listed; the amount counts their unproduced unpaid lines too, and
    // choosing a runner drops the produced-only condition from the grid.
    void flowModeOneRunners()
    {
        dm->SysOpt.SysOpt_InstantPayFlowMode = 1;
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .price = S("30"), .runner = kRunner});
        addLine({.bill = bill, .room = kHall, .price = S("20"), .runner = kRunner, .state = S("待出品")});
        addLine({.bill = bill, .room = kHall, .price = S("50"), .runner = kClerk, .state = S("待出品")});
        TfrmInstantPay desk(nullptr);
        QCOMPARE(desk.DebtorKind, S("传菜"));
        QCOMPARE(debtorRows(desk.ListView), QStringList{S("郑敏 50.00")});
        QCOMPARE(desk.LabelTotal->text(), S("当前记录数：2"));
    }

    // Nobody owes: empty list and grid, and "消款" asks for a debtor.
    void noDebtors()
    {
        for (int mode : {0, 1}) {
            dm->SysOpt.SysOpt_InstantPayFlowMode = mode;
            TfrmInstantPay desk(nullptr);
            QCOMPARE(desk.ListView->topLevelItemCount(), 0);
            QCOMPARE(desk.LabelManTotal->text(), S("未付款人数：0"));
            QCOMPARE(desk.LabelSumUnPay->text(), S("未付款合计：0.00"));
            QCOMPARE(desk.DBAdvStringGrid->model()->rowCount(), 0);
            dlg::Script script;
            desk.ToolButton4->click();
            QCOMPARE(script.messages(), QStringList{S("请在欠款人列表中，选择要消款的欠款人。")});
            QCOMPARE(script.pendingModals(), 0);
        }
    }

    // The card listening, one tick at a time: a staff card whose number and
    // serial are a clerk's opens his collection (listening held meanwhile);
    // no card, a card with another serial and a failed look-up leave it
    // listening; switching it off stops the timer and frees "消款".
    void cardListening()
    {
        CardReaders readers;
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .price = S("30")});
        dm->UseICCardDrv = true;
        TfrmInstantPay desk(nullptr);
        QVERIFY(desk.BtnListenICDrv->isChecked());
        QVERIFY(desk.tmr1->isActive());
        QCOMPARE(desk.tmr1->interval(), 500);
        QVERIFY(!desk.ToolButton4->isEnabled());
        QCOMPARE(desk.LabelMsgInfo->text(), S("正在监听IC卡读写设备，插卡后即可消款操作..."));

        dlg::Script script;
        desk.tmr1Timer();   // no card
        QVERIFY(desk.tmr1->isActive());
        QCOMPARE(desk.Label2->text(), S("000000"));

        readers.put("rf", readers.newRfCard(S("wu"), kClerkSerial, "000009"));
        QString opened;
        bool heldWhileOpen = false;
        for (int i = 0; i < 2; ++i)   // a card left on the reader opens it again
            script.onModal([&](QDialog *d) {
                auto *w = static_cast<TfrmInstantPayMoney *>(d);
                opened += w->DebtorCode + S(" ") + w->DebtorName + S(";");
                heldWhileOpen = !desk.tmr1->isActive();
                w->SpeedButton7Click();
            });
        desk.tmr1Timer();
        desk.tmr1Timer();
        QCOMPARE(opened, S("000009 吴强;000009 吴强;"));
        QVERIFY(heldWhileOpen);
        QVERIFY(desk.tmr1->isActive());
        QCOMPARE(desk.Label2->text(), S("000009"));

        // The clerk's number copied onto another card.
        readers.put("rf", readers.newRfCard(S("copy"), 42, "000010"));
        desk.tmr1Timer();
        QCOMPARE(desk.Label2->text(), S("000010"));
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(script.messages(), QStringList());
        QVERIFY(desk.tmr1->isActive());

        // A read that fails.
        readers.fail("rf", "rf_request", -1);
        desk.tmr1Timer();
        QVERIFY(desk.tmr1->isActive());
        readers.clearFailures("rf");

        // The look-up fails: told, and listening goes on.
        readers.put("rf", readers.cardFile(S("wu")));
        execSql(db, S("ALTER TABLE T_点单员 RENAME TO T_点单员_away"));
        desk.tmr1Timer();
        execSql(db, S("ALTER TABLE T_点单员_away RENAME TO T_点单员"));
        QCOMPARE(script.messages().size(), 1);
        QVERIFY(desk.tmr1->isActive());

        desk.BtnListenICDrv->click();
        QVERIFY(!desk.tmr1->isActive());
        QVERIFY(desk.ToolButton4->isEnabled());
        QCOMPARE(desk.LabelMsgInfo->text(), S("已暂停监听IC卡读写设备"));
        desk.BtnListenICDrv->click();
        QVERIFY(desk.tmr1->isActive());
        QVERIFY(!desk.ToolButton4->isEnabled());
    }

    // The grid's print preview shows the lines of the current view.
    void gridPreview()
    {
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .name = S("芝华士"), .price = S("680")});
        TfrmInstantPay desk(nullptr);
        dlg::Script script;
        QString caption;
        script.onModal([&](QDialog *d) {
            caption = d->windowTitle();
            d->done(mrCancel);
        });
        desk.ToolButton2->click();
        QCOMPARE(caption, S("即付款消费——未服务明细 预览"));
    }

    // The reprint: paid lines of a table all ticked; the amount on screen
    // leaves gifts out, the printed total takes them in; nothing ticked
    // prints the heading and a total of 0.
    void reprint()
    {
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .name = S("青岛啤酒"), .price = S("15"), .count = 4, .pay = S("已付款")});
        addLine({.bill = bill, .room = kHall, .name = S("果盘"), .price = S("30"), .kind = 1, .pay = S("已付款")});
        addLine({.bill = bill, .room = kHall, .name = S("绿茶"), .price = S("10")});
        addLine({.bill = bill, .room = kHall, .name = S("红茶"), .price = S("10"), .pay = S("已付款"), .cancelled = 1});
        TfrmInstantPay desk(nullptr);
        dlg::Script script;
        int slips = spoolFiles();
        script.onModal([&](QDialog *d) {
            auto *w = static_cast<TfrmInstantSPrintPayBill *>(d);
            QCOMPARE(w->TreeViewRoom->topLevelItemCount(), 1);
            QCOMPARE(w->TreeViewRoom->topLevelItem(0)->text(0), S("(000001)大厅01 <90>"));
            QCOMPARE(TfrmInstantSPrintPayBill::nodeRoomName(w->TreeViewRoom->topLevelItem(0)->text(0)), S("大厅01 "));
            QCOMPARE(w->ListView->topLevelItemCount(), 2);
            QCOMPARE(w->LabelCount->text(), S("已点选单数：2"));
            QCOMPARE(w->LabelMoney->text(), S("已点选金额：60"));
            QVERIFY(w->BtnPrintPatchPayUnit->isEnabled());
            const QStringList all = w->receiptText(QDateTime(QDate(2024, 1, 2), QTime(1, 5))).split(QLatin1Char('\n'));
            QCOMPARE(all.value(0), S("        收银即付款小票[补]"));
            QCOMPARE(all.value(1), S("房台:大厅01 "));
            QCOMPARE(all.value(7), S("合  计：90"));
            QCOMPARE(all.value(8), S("收款人：张明"));
            w->BtnPrintPatchPayUnit->click();
            QCOMPARE(spoolFiles(), slips + 1);
            QVERIFY(lastSpoolText().contains(S("[补]")));

            w->ListViewClick(0);   // the beer unticked
            QCOMPARE(w->LabelMoney->text(), S("已点选金额：0"));
            QCOMPARE(w->LabelCount->text(), S("已点选单数：1"));
            w->PopupMenu1->actions().at(1)->trigger();   // 取消全选
            QCOMPARE(w->LabelCount->text(), S("已点选单数：0"));
            const QStringList none = w->receiptText(QDateTime(QDate(2024, 1, 2), QTime(1, 5))).split(QLatin1Char('\n'));
            QCOMPARE(none.value(3), QString(40, QLatin1Char('-')));
            QCOMPARE(none.value(4), QString(40, QLatin1Char('-')));
            QCOMPARE(none.value(5), S("合  计：0"));
            w->PopupMenu1->actions().at(0)->trigger();   // 全部勾选
            QCOMPARE(w->LabelMoney->text(), S("已点选金额：60"));
            w->findChild<QAction *>(S("Action1"))->trigger();   // Esc
        });
        desk.ToolBtn_DaiWei->click();
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(script.records.value(0).objectName, S("TfrmInstantSPrintPayBill"));

        // Nothing paid: no table, no printing.
        resetVenue();
        TfrmInstantSPrintPayBill empty(nullptr);
        QCOMPARE(empty.TreeViewRoom->topLevelItemCount(), 0);
        QVERIFY(!empty.BtnPrintPatchPayUnit->isEnabled());
    }

    // Under the station binding the reprint offers only the tables bound to
    // this station, by its adapter address or by its computer name.
    void reprintStationBinding_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("boundTo");
        QTest::addColumn<int>("tables");
        QTest::newRow("off") << false << "sy009" << 2;
        QTest::newRow("on, another station") << true << "sy009" << 1;
        QTest::newRow("on, this adapter") << true << "00163E112233" << 2;
        QTest::newRow("on, this computer") << true << "cashier-east" << 2;
        QTest::newRow("on, unbound") << true << "" << 1;
        QTest::newRow("on, this computer in other case") << true << "Cashier-East" << 2;
    }
    void reprintStationBinding()
    {
        QFETCH(bool, on);
        QFETCH(QString, boundTo);
        QFETCH(int, tables);
        qputenv("KTV_STATION_NAME", "cashier-east");
        dm->SysOpt.SysOpt_InstantRoomSpecifyBa = on;
        const QString a = openTable(kHall, 0), b = openTable(kBooth, 0);
        addLine({.bill = a, .room = kHall, .price = S("30"), .pay = S("已付款")});
        addLine({.bill = b, .room = kBooth, .price = S("30"), .pay = S("已付款")});
        execSql(db, S("UPDATE T_房台库 SET 结算收银MacAddr = :m WHERE 房台代码 = :r"), {{S("m"), boundTo}, {S("r"), kHall}});
        execSql(db, S("UPDATE T_房台库 SET 结算收银MacAddr = '00163E112233' WHERE 房台代码 = :r"), {{S("r"), kBooth}});
        TfrmInstantSPrintPayBill w(nullptr);
        qunsetenv("KTV_STATION_NAME");
        QCOMPARE(w.TreeViewRoom->topLevelItemCount(), tables);
    }
    // A night of orders, gifts, collections, returns, cancels and voids on
    // three tables by two clerks, through the procedures the stations call:
    // after every step each clerk's 当前落单金额 is the sum of his booked
    // unpaid lines, so the day can close.
    void debtInvariantAfterANight()
    {
        QRandomGenerator rng(20240101);
        const QStringList tables{kHall, S("000002"), kBooth};
        const QStringList clerks{kClerk, kRunner};
        const QStringList items{S("0101"), S("0102"), S("0406")};
        QMap<QString, QString> bills;
        for (const QString &t : tables) bills[t] = openTable(t, 0);
        QMap<QString, int> done;
        const auto lineOf = [&](const QString &bill, const QString &where) {
            QList<QPair<qint64, qint64>> ids;   // ID, 落单序号
            QSqlQuery q(db);
            q.prepare(S("SELECT ID, 落单序号 FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') <> '' AND ") + where
                      + S(" ORDER BY ID"));
            q.bindValue(S(":b"), bill);
            q.exec();
            while (q.next()) ids << qMakePair(q.value(0).toLongLong(), q.value(1).toLongLong());
            return ids;
        };
        for (int step = 0; step < 90; ++step) {
            const QString table = tables[rng.bounded(int(tables.size()))];
            const QString bill = bills[table];
            const QString clerk = clerks[rng.bounded(int(clerks.size()))];
            const QString roomName = scalar(db, S("SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :r"), {{S("r"), table}}).toString();
            Outcome o;
            QString action;
            switch (rng.bounded(7)) {
            case 0:
            case 1:
            case 2: {
                action = S("order");
                const bool gift = rng.bounded(4) == 0;
                o = procs::OrderDish{.roomName = roomName, .roomId = table, .accountNo = bill,
                                     .menuId = items[rng.bounded(int(items.size()))], .orderCount = 1 + rng.bounded(3),
                                     .ulmType = gift ? 1 : 0, .ulmName = gift ? S("黄志强") : QString(),
                                     .ulmId = gift ? S("000011") : QString(), .ordererName = nameOf(clerk), .ordererId = clerk}
                        .call(db);
                if (o.done())
                    o = procs::CommitOrderDish{.accountNo = bill, .roomId = table, .ordererName = nameOf(clerk), .ordererId = clerk}
                            .call(db);
                break;
            }
            case 3: {
                action = S("collect");
                procs::InstantCollection c{.accountNo = bill, .debtorCode = clerk, .flowMode = 0, .ids = {},
                                           .collectorName = S("张明"), .collectorId = S("000001")};
                for (const auto &l : lineOf(bill, S("付款状态 = '未付款' AND 取消单否 = 0 AND 点菜人代码 = '") + clerk + S("'")))
                    c.ids << l.first;
                if (c.ids.isEmpty()) continue;
                o = procs::collectInstantWithoutDialog(db, c, Money());
                break;
            }
            case 4: {
                action = S("return");
                const auto lines = lineOf(bill, S("取消单否 = 0 AND 数量 > 0 AND 提赠方式代码 = 0"));
                if (lines.isEmpty()) continue;
                o = procs::MenuSendBack{.id = lines[rng.bounded(int(lines.size()))].first, .ulTypeId = 0, .backSendCount = -1}.call(db);
                break;
            }
            case 5: {
                action = S("cancel");
                const auto lines = lineOf(bill, S("取消单否 = 0 AND 付款状态 = '未付款'"));
                if (lines.isEmpty()) continue;
                o = procs::CancelMenu{.accountNo = bill, .orderNo = lines[rng.bounded(int(lines.size()))].second, .doAction = 1,
                                      .cancelManId = S("000011"), .cancelDesc = S("客人取消"), .userName = S("张明"),
                                      .userId = S("000001")}
                        .call(db);
                break;
            }
            default:
                if (rng.bounded(3) != 0) continue;
                action = S("void");
                o = procs::CommitAccountUnit{.accountNo = bill, .commitType = 2, .desc = S("走客"), .userName = S("张明"),
                                             .userId = S("000001")}
                        .call(db);
                if (o.done()) bills[table] = openTable(table, 0);
                break;
            }
            if (o.done()) ++done[action];
            QVERIFY2(debtInvariantHolds(), qPrintable(S("after step %1, %2 on %3: %4").arg(step).arg(action, table, o.reason)));
        }
        for (const char *a : {"order", "collect", "return", "cancel", "void"})
            QVERIFY2(done.value(S(a)) > 0, a);
    }

    // Two stations collect the same clerk's lines at once, each with its
    // payment dialog's cash row: one takes the money, the other is refused;
    // one set of payment lines, the debt lowered once.
    void twoStationsCollectOneDebtor()
    {
        const QString bill = openTable(kHall, 0);
        QList<qint64> ids;
        ids << addLine({.bill = bill, .room = kHall, .price = S("30")}) << addLine({.bill = bill, .room = kHall, .price = S("45.50")});
        tdb->applyEnvironment();
        QStringList idText;
        for (qint64 id : ids) idText << QString::number(id);
        QList<QProcess *> stations;
        for (int i = 0; i < 2; ++i) {
            auto *p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(), {S("--collect"), bill, kClerk, idText.join(QLatin1Char(',')), m_inst->dir()});
            stations << p;
        }
        for (QProcess *p : stations) {
            while (!p->canReadLine()) QVERIFY2(p->waitForReadyRead(60000), p->readAllStandardError().constData());
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        }
        for (QProcess *p : stations) p->write("go\n");
        QStringList results;
        for (QProcess *p : stations) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            results << QString::fromUtf8(p->readAllStandardOutput().trimmed());
        }
        std::sort(results.begin(), results.end());
        QCOMPARE(results, (QStringList{S("0"), S("1 ") + procs::collectedElsewhereMessage()}));
        QCOMPARE(paymentsOf(bill), S("现金 75.50"));
        QCOMPARE(debt(kClerk).toString(), S("0.00"));
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 累计点菜金额 FROM T_点单员 WHERE 员工代码 = :c"), {{S("c"), kClerk}})).toString(),
                 S("75.50"));
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 付款状态 = '已付款'"), {{S("b"), bill}}).toInt(), 2);
    }
};

// A cashier station of its own process collecting a clerk's lines with a
// cash row of their amount: says ready, waits, collects, prints 0 or
// 1 and the reason.
static int collectingStation(const QStringList &args)
{
    const QString bill = args[2], clerk = args[3];
    QList<qint64> ids;
    for (const QString &id : args[4].split(QLatin1Char(','))) ids << id.toLongLong();
    setProgramDirForTests(args[5]);
    registerAllProcedures();
    shared::TDModCore dm;
    if (!dm.ConnectDatabase()) return 3;
    QSqlDatabase db = dm.ADOConnection;
    printf("ready\n");
    fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    const procs::InstantCollection c{.accountNo = bill, .debtorCode = clerk, .flowMode = 0, .ids = ids,
                                      .collectorName = S("站点"), .collectorId = S("000002")};
    QString reason;
    const Money due = Money::fromCents(7550);
    const bool ok = procs::savePreCollection(
        db, bill, {procs::PaymentLine{.amount = due}}, due, S("站点"), S("000002"),
        [&c](QSqlDatabase &tx, QString *why) { return procs::markInstantLinesPaid(tx, c, why); }, &reason);
    printf("%s\n", ok ? "0" : qPrintable(S("1 ") + reason));
    return 0;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("--collect")) return collectingStation(args);
    TstInstantDesk t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_instantdesk.moc"
