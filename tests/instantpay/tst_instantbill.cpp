// The instant-pay table's bill window: its tabs and payments, printing and
// clearing once every line is paid, the minimum charge collected in advance
// or topped up under the room board's guard, the line panel's cancel and
// return, and the refusals that leave the window as it was; both engines.
#include "cashier/FormInstantAccountMagr.h"
#include "cashier/FormPayType.h"
#include "database/procs/BillProcs.h"
#include "platform/Db.h"
#include "shared/FormQInputRoomID.h"
#include "tests/instantpay/InstantFixture.h"
#include "tests/support/DialogScripts.h"
#include <QPushButton>
#include <QtTest>

using namespace ktv;
using namespace ktv::cashier;
using namespace ktv::test;

namespace {
const QString kPrivate = S("000014");   // private room "202"

int billState(const QSqlDatabase &db, const QString &bill)
{
    return scalar(db, S("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt();
}
int minimumFlag(const QSqlDatabase &db, const QString &room)
{
    return scalar(db, S("SELECT 已收取最低消费 FROM T_房台库 WHERE 房台代码 = :r"), {{S("r"), room}}).toInt();
}
} // namespace

class TstInstantBill : public test::InstantVenueTest {
    Q_OBJECT

    void grantAll()
    {
        for (bool *r : {&dm->RightOpenRoom, &dm->RightSecondOpen, &dm->RightMoveRoom, &dm->RightModifyItem, &dm->RightModifyBill,
                        &dm->RightVoidBill, &dm->RightPatchBill, &dm->RightOrder})
            *r = true;
    }
    // Makes the line named the grid's current line.
    void selectLine(TfrmInstantAccountMagr &w, const QString &name)
    {
        Dataset *c = dm->ADOQueryConsume;
        for (int r = 1; r <= c->recordCount(); ++r) {
            c->setRecNo(r);
            if (c->field(S("菜品名称")).asTrimmed() == name) {
                w.DBGridOrderedMenu->selectRow(r - 1);
                return;
            }
        }
        QFAIL("no such line");
    }
    QStringList gridNames()
    {
        QStringList out;
        Dataset *c = dm->ADOQueryConsume;
        for (int r = 1; r <= c->recordCount(); ++r) {
            c->setRecNo(r);
            out << c->field(S("菜品名称")).asTrimmed();
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());
    }
    void init()
    {
        resetVenue();
        grantAll();
        sent.clear();
    }

    // The tabs split the lines; a refresh goes back to all of them while
    // the chosen tab stays highlighted; the payments and their sum.
    void tabsAndPayments()
    {
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .name = S("青岛啤酒"), .price = S("15"), .pay = S("已付款")});
        addLine({.bill = bill, .room = kHall, .name = S("绿茶"), .price = S("12")});
        addLine({.bill = bill, .room = kHall, .name = S("果盘"), .price = S("38"), .cancelled = 1});
        execSql(db,
                S("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 付款金额, 应收金额, 收银员代码, 收银员姓名, 备注) "
                  "VALUES (:b, '现金', '人民币', 1, 15, 15, '000001', '张明', ''), (:b2, '信用卡', '人民币', 1, 20.5, 20.5, "
                  "'000001', '张明', 'V-0001'), (:b3, '现金', '美元', 7.1, 10, 71, '000001', '张明', '')"),
                {{S("b"), bill}, {S("b2"), bill}, {S("b3"), bill}});
        TfrmInstantAccountMagr w(nullptr, bill, kHall, S("大厅01"));
        QCOMPARE(gridNames(), (QStringList{S("青岛啤酒"), S("绿茶")}));
        w.Label38Click(1);
        QCOMPARE(gridNames(), QStringList{S("青岛啤酒")});
        w.Label38Click(2);
        QCOMPARE(gridNames(), QStringList{S("绿茶")});
        w.BtnRefreshClick();
        QCOMPARE(w.ActiveTab(), 2);
        QCOMPARE(gridNames(), (QStringList{S("青岛啤酒"), S("绿茶")}));
        w.Label38Click(3);
        QVERIFY(w.DBAdvStringGrid1->isVisibleTo(&w));
        QVERIFY(!w.DBGridOrderedMenu->isVisibleTo(&w));
        QCOMPARE(w.DBAdvStringGrid1->rowCount(), 3);
        QCOMPARE(w.DBAdvStringGrid1->item(1, 6)->text(), S("V-0001"));
        QCOMPARE(w.LabelPayedMoney->text(), S("106.50"));   // the dollars at their rate
        // The printed bill's payment lines: Chinese names count two bytes; the
        // dollars name their currency and what they came to.
        QCOMPARE(w.BuildPaymentLinesText(),
                 S("*******************付款方式********************\n"
                   "现金     支付：      15元  凭证：                    \n"
                   "信用卡   支付：    20.5元  凭证：V-0001              \n"
                   "现金     支付：      10美元(折合71元)  凭证：                    \n"
                   "实收金额合计: 106 元"));
    }

    // Printing and clearing wait for every line to be paid; a cancelled
    // line that still says "未付款" no longer holds them up. Clearing settles
    // the bill, frees the table, tells the stations and closes the window;
    // with 启用即付款清台必打帐单 the bill preview comes first. Every line is
    // paid by then: a printer that fails says so, with the reprints, and the
    // table is cleared all the same.
    void printAndClear_data()
    {
        QTest::addColumn<bool>("printFirst");
        QTest::addColumn<bool>("printerFails");
        QTest::newRow("plain") << false << false;
        QTest::newRow("printed before clearing") << true << false;
        QTest::newRow("printed before clearing, the printer failing") << true << true;
    }
    void printAndClear()
    {
        QFETCH(bool, printFirst);
        QFETCH(bool, printerFails);
        dm->SysOpt.SysOpt_InstantClearRoomAfterPr = printFirst;
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .name = S("青岛啤酒"), .pay = S("已付款")});
        const qint64 unpaid = addLine({.bill = bill, .room = kHall, .name = S("绿茶"), .price = S("12")});
        addLine({.bill = bill, .room = kHall, .name = S("果盘"), .price = S("38"), .cancelled = 1});
        TfrmInstantAccountMagr w(nullptr, bill, kHall, S("大厅01"));
        dlg::Script script;
        w.BtnBalanceClick();
        QCOMPARE(script.lastMessage(), S("您现在不能打印帐单。系统发现还有 1 笔未付款项。"));
        QCOMPARE(script.records.last().title, S("Ulvar收银管理"));
        w.SpeedButton6Click();
        QCOMPARE(script.lastMessage(), S("您现在不能清台。系统发现还有 1 笔未付款项。"));
        QCOMPARE(billState(db, bill), 0);

        execSql(db, S("UPDATE T_消费明细库 SET 付款状态 = '已付款' WHERE ID = :id"), {{S("id"), unpaid}});
        script.clear();
        script.onModal([](QDialog *d) { d->done(mrCancel); });
        w.BtnBalanceClick();
        QCOMPARE(script.records.last().objectName, S("PreviewDialog"));
        script.clear();
        script.answerYes();
        QTemporaryFile notADir;
        QVERIFY(notADir.open());
        if (printerFails) qputenv("KTV_PRINT_SPOOL", (notADir.fileName() + S("/spool")).toUtf8());
        const auto restore = qScopeGuard([this] { qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8()); });
        if (printFirst)
            script.onModal([=](QDialog *d) {
                if (printerFails) d->findChild<QPushButton *>(S("BtnPrint"))->click();
                else d->done(mrCancel);
            });
        w.SpeedButton6Click();
        QCOMPARE(script.messages().value(0), S("是否确认清台?"));
        if (printerFails) {
            QCOMPARE(script.messages().size(), 2);
            const QString said = script.lastMessage();
            QVERIFY2(said.startsWith(S("帐单%1（房台大厅01）已汇总，应收金额").arg(bill)), qPrintable(said));
            QVERIFY2(said.contains(S("\n\n帐单没有打印出来：打印目录")), qPrintable(said));
            QVERIFY2(said.endsWith(S("可再点“打印帐单”重新打印；已清台的，可在“即付款”窗口点击“补打小票”补打。")), qPrintable(said));
        }
        QCOMPARE(script.records.value(1).objectName == S("PreviewDialog"), printFirst);
        QCOMPARE(billState(db, bill), 1);
        QCOMPARE(roomState(db, kHall), 0);
        QCOMPARE(sent, QStringList{S("0x011")});
        QCOMPARE(w.result(), int(mrOk));
    }

    // Clearing only ever settles an instant-pay bill, and the quick look-up
    // takes only instant-pay tables.
    void onlyInstantPayBills()
    {
        const QString bill = openTable(kPrivate, 0);
        QVERIFY(!bill.isEmpty());
        TfrmInstantAccountMagr w(nullptr, bill, kPrivate, S("202"));
        dlg::Script script;
        script.answerYes();
        w.SpeedButton6Click();
        QCOMPARE(script.lastMessage(), S("此房台不是即付款台。"));
        QCOMPARE(billState(db, bill), 0);

        const QString hall = openTable(kHall, 0);
        TfrmInstantAccountMagr table(nullptr, hall, kHall, S("大厅01"));
        script.clear();
        auto pick = [](const QString &typed) {
            return [typed](QDialog *d) {
                auto *q = static_cast<TfrmQInputRoomID *>(d);
                q->EditRoomID->setText(typed);
                q->BtnOKClick();
            };
        };
        script.onModal(pick(S("202")));
        table.ActionInputRoomNameExecute();
        QCOMPARE(script.lastMessage(), S("此房台不是即付款台。"));
        QCOMPARE(table.RoomCode, kHall);
        QCOMPARE(table.AccountNo, hall);
        script.onModal(pick(kBooth));
        table.ActionInputRoomNameExecute();
        QCOMPARE(table.RoomCode, kBooth);
        // The table's quick look-up from the keyboard.
        script.onModal(pick(kHall));
        QTest::keyClick(&table, Qt::Key_F12);
        QCOMPARE(table.RoomCode, kHall);
        QCOMPARE(billState(db, bill), 0);
        procs::CommitAccountUnit{.accountNo = bill, .commitType = 2, .desc = S("t")}.call(db);
    }

    // "预(补)收最低消费" on a table with a minimum of 200: what the paid lines
    // that count toward it leave due (gifts, cancelled lines and lines kept
    // out of the minimum never count), the payment dialog for it, and the
    // flag claimed with the payment.
    void minimum_data()
    {
        QTest::addColumn<int>("collected");
        QTest::addColumn<QString>("paid");       // paid lines counting toward the minimum
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("offered");    // the payment dialog's amount ("" none)
        QTest::newRow("200/150") << 0 << "150" << "当前房台有已付款（不入低消）消费项[150元]，需补收低消[50元]。" << "50.00";
        QTest::newRow("200/250") << 0 << "250" << "当前房台已付款（不入低消）消费项已超过最低消费，无需再补收最低消费。" << "";
        QTest::newRow("nothing paid") << 0 << "0" << "" << "200.00";
        QTest::newRow("top-up, 0 left") << 2 << "200" << "当前房台以付款金额已超过最低消费，无需再补收最低消费。" << "";
        QTest::newRow("top-up due") << 2 << "150.80" << "" << "50.00";
    }
    void minimum()
    {
        QFETCH(int, collected);
        QFETCH(QString, paid);
        QFETCH(QString, message);
        QFETCH(QString, offered);
        execSql(db, S("UPDATE T_房台库 SET 启用最低消费 = 1, 最低消费 = 200 WHERE 房台代码 = :r"), {{S("r"), kBooth}});
        const QString bill = openTable(kBooth, collected);
        if (paid != S("0")) addLine({.bill = bill, .room = kBooth, .price = paid, .pay = S("已付款")});
        addLine({.bill = bill, .room = kBooth, .price = S("500"), .countsMin = 0, .pay = S("已付款")});
        addLine({.bill = bill, .room = kBooth, .price = S("300"), .kind = 1, .pay = S("已付款")});
        addLine({.bill = bill, .room = kBooth, .price = S("300"), .pay = S("已付款"), .cancelled = 1});
        TfrmInstantAccountMagr w(nullptr, bill, kBooth, S("卡座01"));
        QCOMPARE(w.Label9->text(), collected == 0 ? S("未收取最低消费") : S("补收取最低消费"));
        QVERIFY(w.SpeedButton3->isEnabled());
        dlg::Script script;
        QString asked;
        if (!offered.isEmpty()) script.onModal(payWhatIsOffered(&asked));
        w.SpeedButton3Click();
        QCOMPARE(asked, offered);
        QCOMPARE(script.messages().value(0), message);
        QCOMPARE(minimumFlag(db, kBooth), 1);
        QCOMPARE(paymentsOf(bill), offered.isEmpty() ? QString() : S("现金 ") + offered);
        if (!offered.isEmpty()) {
            QCOMPARE(w.Label9->text(), S("已收取最低消费"));
            QVERIFY(!w.SpeedButton3->isEnabled());
        }
    }

    // Two stations collecting one table's minimum: the one that confirms
    // second is refused and writes no payment; a window showing the table
    // before another station collected does not offer to collect again.
    void minimumCollectedElsewhere()
    {
        execSql(db, S("UPDATE T_房台库 SET 启用最低消费 = 1, 最低消费 = 200 WHERE 房台代码 = :r"), {{S("r"), kBooth}});
        const QString bill = openTable(kBooth, 0);
        TfrmInstantAccountMagr w(nullptr, bill, kBooth, S("卡座01"));
        dlg::Script script;
        script.onModal([this](QDialog *d) {
            execSql(db, S("UPDATE T_房台库 SET 已收取最低消费 = 1 WHERE 房台代码 = :r"), {{S("r"), kBooth}});
            auto *pay = static_cast<TfrmPayType *>(d);
            pay->BtnComfmGetMoneyClick();
            if (pay->result() != mrOk) pay->done(mrCancel);
        });
        w.SpeedButton3Click();
        QVERIFY2(script.messages().join(S("|")).contains(S("当前房台的最低消费已由其他收银站收取，无需重复收取。")),
                 qPrintable(script.messages().join(S("|"))));
        QCOMPARE(paymentsOf(bill), QString());

        execSql(db, S("UPDATE T_房台库 SET 已收取最低消费 = 0 WHERE 房台代码 = :r"), {{S("r"), kBooth}});
        w.BtnRefreshClick();
        execSql(db, S("UPDATE T_房台库 SET 已收取最低消费 = 1 WHERE 房台代码 = :r"), {{S("r"), kBooth}});
        script.clear();
        w.SpeedButton3Click();
        QCOMPARE(script.lastMessage(), S("当前房台的最低消费已由其他收银站收取，无需重复收取。"));
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(paymentsOf(bill), QString());
        QVERIFY(!w.SpeedButton3->isEnabled());
    }

    // Cancelling a line: no manager card, the operator's own right; paid
    // lines and set-meal members are refused. A refusal by the procedure is
    // shown and the window stays as it was.
    void cancelLine()
    {
        const QString bill = openTable(kHall, 0);
        addLine({.bill = bill, .room = kHall, .name = S("青岛啤酒"), .pay = S("已付款")});
        addLine({.bill = bill, .room = kHall, .orderNo = 70, .name = S("欢唱啤酒套餐"), .price = S("98")});
        addLine({.bill = bill, .room = kHall, .orderNo = 70, .name = S("百威啤酒"), .price = S("0"), .count = 6});
        TfrmInstantAccountMagr w(nullptr, bill, kHall, S("大厅01"));
        dlg::Script script;
        selectLine(w, S("青岛啤酒"));
        w.BtnModifMenu_DelClick();
        QCOMPARE(script.lastMessage(), S("非法操作！已付款菜品不能取消。"));
        selectLine(w, S("百威啤酒"));
        w.BtnModifMenu_DelClick();
        QCOMPARE(script.lastMessage(), S("非法操作！套餐成员不能取消。"));
        QCOMPARE(debt(kClerk).toString(), S("98.00"));

        // An operator without the right to change lines: refused, said, the
        // tab and the line kept.
        dm->UserID = S("000002");
        dm->UserName = S("李红");
        w.Label38Click(2);
        const QStringList before = gridNames();
        selectLine(w, S("欢唱啤酒套餐"));
        script.answerYes();
        script.onModal(inputCount(S("手误")));
        w.BtnModifMenu_DelClick();
        QCOMPARE(script.lastMessage(), S("取消失败：此卡无效！请核对。"));
        QCOMPARE(dm->ADOQueryConsume->field(S("菜品名称")).asTrimmed(), S("欢唱啤酒套餐"));
        QCOMPARE(gridNames(), before);
        QCOMPARE(w.ActiveTab(), 2);
        selectLine(w, S("欢唱啤酒套餐"));
        dm->UserID = S("000001");
        dm->UserName = S("张明");

        script.answerYes();
        script.onModal(inputCount(S("手误")));
        w.BtnModifMenu_DelClick();
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 落单序号 = 70 AND 取消单否 = 1 AND 取消人代码 = '000001'")).toInt(), 2);
        QCOMPARE(debt(kClerk).toString(), S("0.00"));
        QVERIFY(debtInvariantHolds());
    }

    // Returning a line: only while the table is in use; in flow mode 1 an
    // unpaid line cannot be returned, a paid one can, and the return is a
    // new unpaid line booked on the runner.
    void returnLine_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("pay");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("mode 1, unpaid") << 1 << "未付款" << 3 << "传菜人收款模式下，未付款菜品不能退品。";
        QTest::newRow("mode 1, paid") << 1 << "已付款" << 3 << "";
        QTest::newRow("mode 0, unpaid") << 0 << "未付款" << 4 << "";
        QTest::newRow("move requested") << 0 << "已付款" << 5 << "此房台没有【开台】或已经【申请转台】，不能进行操作！";
    }
    void returnLine()
    {
        QFETCH(int, mode);
        QFETCH(QString, pay);
        QFETCH(int, state);
        QFETCH(QString, message);
        dm->SysOpt.SysOpt_InstantPayFlowMode = mode;
        execSql(db, S("UPDATE T_经营参数 SET 即付款流程模式 = :m"), {{S("m"), mode}});
        const QString bill = openTable(kHall, 0);
        const qint64 id = addLine({.bill = bill, .room = kHall, .name = S("青岛啤酒"), .price = S("15"), .count = 4,
                                   .runner = kRunner, .pay = pay});
        setRoomState(db, kHall, state);
        TfrmInstantAccountMagr w(nullptr, bill, kHall, S("大厅01"));
        selectLine(w, S("青岛啤酒"));
        dlg::Script script;
        if (message.isEmpty()) script.onModal(inputCount(S("3")));
        w.BtnSendBackMenuClick();
        const int returned = scalar(db, S("SELECT COALESCE(SUM(数量), 0) FROM T_消费明细库 WHERE 退品原ID = :id"), {{S("id"), id}}).toInt();
        if (!message.isEmpty()) {
            QCOMPARE(script.lastMessage(), message);
            QCOMPARE(returned, 0);
        } else {
            QCOMPARE(returned, -3);
            QCOMPARE(scalar(db, S("SELECT 付款状态 FROM T_消费明细库 WHERE 退品原ID = :id"), {{S("id"), id}}).toString().trimmed(),
                     S("未付款"));
            QVERIFY(debtInvariantHolds());
            QVERIFY(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '收银退品'")).toInt() > 0);
        }
        dm->SysOpt.SysOpt_InstantPayFlowMode = 0;
        execSql(db, S("UPDATE T_经营参数 SET 即付款流程模式 = 0"));
    }

    // The toolbar by the table's state; the bill-edit toggle never edits.
    void toolbar_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("in use") << 3 << QStringList{"ToolButton1", "ToolButton3", "ToolButton13", "ToolButton6", "ToolButton10",
                                                    "BtnBalance", "SpeedButton6"};
        QTest::newRow("move requested") << 5 << QStringList{"ToolButton1", "ToolButton7"};
        QTest::newRow("bill printing") << 7 << QStringList{"ToolButton7", "BtnBalance", "SpeedButton6"};
        QTest::newRow("free") << 0 << QStringList{"BtnOpenRoom"};
    }
    void toolbar()
    {
        QFETCH(int, state);
        QFETCH(QStringList, enabled);
        const QString bill = openTable(kHall, 0);
        setRoomState(db, kHall, state);
        TfrmInstantAccountMagr w(nullptr, bill, kHall, S("大厅01"));
        QStringList on;
        for (const char *name : {"BtnOpenRoom", "BtnSecondOpenRoom", "ToolButton1", "ToolButton3", "ToolButton13", "ToolButton6",
                                 "ToolButton7", "BtnChangeAccountUnit", "ToolButton10", "BtnBalance", "SpeedButton6"}) {
            auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
            QVERIFY(b);
            if (b->isEnabled()) on << QString::fromLatin1(name);
        }
        QCOMPARE(on, enabled);
        QVERIFY(!w.PanelAccountUnit->isEnabled());
        QVERIFY(!w.BtnModifMenu_Modif->isEnabled());
        dlg::Script script;
        QTest::keyClick(&w, Qt::Key_F9);
        QVERIFY(!w.PanelAccountUnit->isEnabled());
    }

    // F8 runs "继续消费F8"; a refused void is said and the window stays.
    void resumeAndVoid()
    {
        const QString bill = openTable(kHall, 0);
        setRoomState(db, kHall, 6);
        TfrmInstantAccountMagr w(nullptr, bill, kHall, S("大厅01"));
        dlg::Script script;
        script.answerYes();
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(script.messages().value(0), S("是否设置此房台【继续消费】？"));
        QCOMPARE(roomState(db, kHall), 3);
        QCOMPARE(w.EditRoomState->text(), dm->GetRoomStateDesc(RoomState::Occupied));

        execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 1 WHERE 帐单号 = :b"), {{S("b"), bill}});
        script.answerYes();
        script.onModal(inputCount(S("走客")));
        w.ToolButton10Click();
        QCOMPARE(script.lastMessage(), S("废单失败：此帐单已经结帐或作废。"));
        QCOMPARE(w.result(), 0);
        QVERIFY(sent.isEmpty());
        execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 0 WHERE 帐单号 = :b"), {{S("b"), bill}});
        script.answerYes();
        script.onModal(inputCount(S("走客")));
        w.ToolButton10Click();
        QCOMPARE(billState(db, bill), 2);
        QCOMPARE(w.result(), int(mrOk));
    }

    // A picture of the window for a look by eye, when KTV_SCREENSHOT_DIR is set.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        execSql(db, S("UPDATE T_房台库 SET 启用最低消费 = 1, 最低消费 = 300 WHERE 房台代码 = :r"), {{S("r"), kBooth}});
        const QString bill = openTable(kBooth, 0);
        addLine({.bill = bill, .room = kBooth, .name = S("芝华士12年"), .price = S("680"), .pay = S("已付款")});
        addLine({.bill = bill, .room = kBooth, .name = S("青岛啤酒"), .price = S("15"), .count = 6});
        addLine({.bill = bill, .room = kBooth, .name = S("果盘"), .price = S("38"), .kind = 1});
        execSql(db,
                S("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 付款金额, 应收金额, 收银员代码, 收银员姓名, 备注) "
                  "VALUES (:b, '现金', '人民币', 1, 680, 680, '000001', '张明', '')"),
                {{S("b"), bill}});
        procs::AccountTotal{.accountNo = bill, .roomId = kBooth}.call(db);
        TfrmInstantAccountMagr w(nullptr, bill, kBooth, S("卡座01"));
        auto save = [&](const char *name) {
            w.show();
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
        };
        save("instant-bill");
        w.BtnModifOrderMenuClick();
        w.Label38Click(3);
        save("instant-bill-payments");
        w.hide();
    }
};

QTEST_MAIN(TstInstantBill)
#include "tst_instantbill.moc"
