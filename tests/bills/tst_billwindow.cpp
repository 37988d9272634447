// The bill window, its line panel, the line change and cancelled-lines
// dialogs and the bar ordering screen, offscreen on both engines.
#include "cashier/DataModule.h"
#include "cashier/FormAccountMagr.h"
#include "cashier/FormOrderDish_Bar.h"
#include "database/procs/BillProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/Procs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/CompareAndSet.h"
#include "platform/Db.h"
#include "shared/FormCancelOrderMenuQuery.h"
#include "shared/FormInput.h"
#include "shared/FormModifOrderMenu.h"
#include "shared/FormSelectMan.h"
#include "shared/cards/FormInsertICCardWait.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/TestVenue.h"
#include <QtTest>

using namespace ktv;
using test::inputCount;
using test::pickMan;
using namespace ktv::shared;
using namespace ktv::cashier;

namespace {
// Decodes as UTF-8 whatever the local encoding is, so Chinese table names, captions and messages
// match the text in the database and the windows.
QString S(const char *s) { return QString::fromUtf8(s); }

// Apart from the hall used for the bar screen, the tests work on this one room, so what a test
// leaves on it is what the next one finds.
const QString kRoom = S("000014");   // private room "202"
const QString kTitle = S("Travok娱乐管理");

// The card prompt answered with a manager's card.
dlg::ModalScript card(const QString &number)
{
    // The cast is unchecked, so queue this script just where the card prompt is the next modal
    // dialog. CardNo is set before done(), because the caller reads it as soon as the dialog
    // returns.
    return [number](QDialog *d) {
        auto *w = static_cast<TfrmInsertICWait *>(d);
        w->CardNo = number;
        w->done(mrOk);
    };
}
} // namespace

// The slots run in the order they are declared and share one database, one dm and the current
// bill. A test that needs a bill without earlier lines calls reopen() first; a test that changes
// the room state, a right or an option puts it back before it ends. Each window test follows the
// same pattern: write the rows, build the window, queue the answers in a dlg::Script, press a
// button, then compare the messages, the stored rows and the boxes.
class TstBillWindow : public test::VenueTest<TDMod> {
    Q_OBJECT

    QString bill;

    // Switches the eight rights together through pointers to the fields of dm. The window is built
    // after the call, so its buttons reflect the new values.
    void grantAll(bool on)
    {
        for (bool *r : {&dm->RightOpenRoom, &dm->RightSecondOpen, &dm->RightMoveRoom, &dm->RightModifyItem, &dm->RightModifyBill,
                        &dm->RightVoidBill, &dm->RightPatchBill, &dm->RightOrder})
            *r = on;
    }
    // A fresh open bill on kRoom.
    void reopen()
    {
        // The old bill has to be looked up and closed while the room still refers to it; then the
        // room is forced to Free so that OpenRoom accepts it. If opening fails, QCOMPARE leaves
        // this helper before bill is assigned and the old number stays.
        const QString old = test::billOf(db, kRoom);
        if (!old.isEmpty()) procs::CommitAccountUnit{.accountNo = old, .commitType = 2, .desc = S("t")}.call(db);
        test::setRoomState(db, kRoom, code(RoomState::Free));
        // The extra parentheses are needed: the commas between the braces would otherwise be read
        // as separators of the macro's arguments.
        QCOMPARE((procs::OpenRoom{.roomId = kRoom, .userName = S("张明"), .userId = S("000001"), .consumerCount = 4}.call(db).code), 0);
        bill = test::billOf(db, kRoom);
    }
    // A placed line on the bill; returns its ID.
    qint64 line(const QString &name, const QString &price, int count, int kind = 0, qint64 orderNo = 0,
                const QString &state = S("刚落单"))
    {
        // Zero asks for a new order number. Passing the same number to two calls puts both lines
        // in one order, which is how the refusals test builds a group with its member.
        if (orderNo == 0) orderNo = nextOrderNo(db);
        // The row goes straight into the table, so states and counts that ordering would not give
        // can be set up. The amount is derived from price and count: "25" with -1 stores -25.00, a
        // return line.
        execSql(db,
                S("INSERT INTO T_消费明细库 (帐单号, 落单序号, 明细号, 房台代码, 菜品代码, 菜品名称, 单价, 数量, 金额, 提赠方式代码, "
                  "取消单否, 出品状态, 启用允许打折) VALUES (:b, :o, '1', :r, '0101', :n, :p, :c, :a, :k, 0, :s, 1)"),
                {{S("b"), bill}, {S("o"), orderNo}, {S("r"), kRoom}, {S("n"), name}, {S("p"), price}, {S("c"), count},
                 {S("a"), Money::fromString(price).times(count).toVariant()}, {S("k"), kind}, {S("s"), state}});
        // The highest ID is the new row's, as nothing else inserts lines between the two
        // statements.
        return scalar(db, S("SELECT MAX(ID) FROM T_消费明细库")).toLongLong();
    }
    // The qualified name matters: inside the class a plain nextOrderNo(d) would find this member
    // and call itself without end.
    qint64 nextOrderNo(const QSqlDatabase &d) { return procs::nextOrderNo(d); }
    void selectLine(TfrmAccountMagr &w, const QString &name)
    {
        // Leaves both the dataset and the grid on the line: dialogs given ADOQueryConsume work on
        // its current record, while the panel belongs to the window. Of several lines with the
        // same name the first one is taken. QFAIL ends just this helper, so the calling test runs
        // on after it.
        Dataset *c = dm->ADOQueryConsume;
        for (int r = 1; r <= c->recordCount(); ++r) {
            c->setRecNo(r);
            if (c->field(S("菜品名称")).asTrimmed() == name) {
                // Record numbers start at 1 and grid rows at 0, so record 3 is row 2.
                w.DBGridOrderedMenu->selectRow(r - 1);
                return;
            }
        }
        QFAIL("no such line");
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // A fixed time makes anything that reads Clock give the same result on each run;
        // cleanupTestCase() goes back to the system time.
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(21, 0)));
        openVenue();
        QCOMPARE(dm->LoadSysOptions(dm->SysOpt), 1);
        grantAll(true);
        // Bills of the room with no minimum, room fee or service: their
        // figures are the lines'.
        execSql(db, S("UPDATE T_房台库 SET 启用最低消费 = 0, 房台费 = 0 WHERE 房台代码 = :r"), {{S("r"), kRoom}});
        // With the service rate at zero a line of 680 at 85% comes to exactly 578, with nothing
        // added. These settings are written before reopen(), so the first bill is already opened
        // under them.
        execSql(db, S("UPDATE T_经营参数 SET 服务费率 = 0"));
        reopen();
    }

    // The toolbar by room state and rights.
    void toolbar_data()
    {
        // The names in "enabled" must stand in the order in which toolbar() walks its buttons,
        // because the two lists are compared element by element.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<QStringList>("enabled");
        const QStringList work{"ToolButton1", "ToolButton3", "ToolButton13", "ToolButton6", "BtnChangeAccountUnit",
                               "ToolButton10", "BtnBalance", "SpeedButton1"};
        // In each of these three states opening the room is the sole action on offer among the
        // buttons compared.
        for (int s : {0, 1, 2}) QTest::addRow("state %d", s) << s << true << QStringList{"BtnOpenRoom"};
        QTest::newRow("state 3") << 3 << true << work;
        QTest::newRow("state 4") << 4 << true << work;
        QTest::newRow("state 5") << 5 << true << QStringList{"ToolButton1", "ToolButton7"};
        for (int s : {6, 7})
            QTest::addRow("state %d", s) << s << true << QStringList{"ToolButton7", "BtnChangeAccountUnit", "BtnBalance", "SpeedButton1"};
        QTest::newRow("state 8") << 8 << true << QStringList{"BtnSecondOpenRoom"};
        QTest::newRow("state 9") << 9 << true << QStringList{};
        // Of the eight buttons enabled in state 3 with rights, these three remain without them;
        // the other five depend on a right.
        QTest::newRow("state 3 without rights") << 3 << false << QStringList{"ToolButton13", "BtnBalance", "SpeedButton1"};
        QTest::newRow("state 8 without rights") << 8 << false << QStringList{};
        QTest::newRow("state 0 without rights") << 0 << false << QStringList{};
    }
    void toolbar()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, state);
        QFETCH(bool, rights);
        QFETCH(QStringList, enabled);
        // Rights and room state are set before the window is built, since nothing refreshes it
        // between its construction and the check.
        grantAll(rights);
        test::setRoomState(db, kRoom, state);
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        QStringList on;
        for (const char *name : {"BtnOpenRoom", "BtnSecondOpenRoom", "ToolButton1", "ToolButton3", "ToolButton13", "ToolButton6",
                                 "ToolButton7", "BtnChangeAccountUnit", "ToolButton10", "BtnBalance", "SpeedButton1"}) {
            // The lookup goes by object name, so renaming a button in the window gives null and
            // fails here instead of crashing on the next line.
            auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
            QVERIFY(b);
            if (b->isEnabled()) on << QString::fromLatin1(name);
        }
        QCOMPARE(on, enabled);
        // These five are expected to be enabled in each row, whatever the room state and the
        // rights.
        for (const char *name : {"BtnRefresh", "ToolButton4", "BtnModifOrderMenu", "BtnCancelMenuQuery", "SpeedButton2"})
            QVERIFY(w.findChild<QAbstractButton *>(QString::fromLatin1(name))->isEnabled());
        // dm and the room are shared with the tests that follow, so both are put back.
        grantAll(true);
        test::setRoomState(db, kRoom, code(RoomState::Occupied));
    }

    // Keys run their handlers whatever the buttons say: F10, and F11 that the
    // button names, on a free room are refused by the room check; nothing is voided.
    void voidKeyOnAFreeRoom_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("F10") << int(Qt::Key_F10);
        QTest::newRow("F11") << int(Qt::Key_F11);
    }
    void voidKeyOnAFreeRoom()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, key);
        test::setRoomState(db, kRoom, code(RoomState::Free));
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        // The script has to exist before the key is sent: the refusal is a message box that opens
        // while the key is being handled, and the script records it.
        dlg::Script script;
        // The key goes to the window and not to a button, so a disabled button cannot stop it. The
        // refusal has to come from the handler.
        QTest::keyClick(&w, Qt::Key(key));
        QCOMPARE(script.lastMessage(), S("此房台没有【开台】或已经【申请转台】，不能进行操作！"));
        // 0 is the state of an open bill; a void would have changed it.
        QCOMPARE(scalar(db, S("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 0);
        test::setRoomState(db, kRoom, code(RoomState::Occupied));
    }

    // The discount rules while changing the bill, and what is saved.
    void discountRules()
    {
        KTV_REQUIRE_ENGINE();
        // The manager's floor is 80 and the venue's is 0, so the first half of the test meets the
        // manager's rule alone. The venue's floor is raised further down.
        execSql(db, S("UPDATE T_高级经营权限人 SET 最低打折率 = 80 WHERE 员工代码 = '000011'"));
        execSql(db, S("UPDATE T_经营参数 SET 最低折扣限制 = 0"));
        line(S("芝华士"), S("680"), 1);
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        dlg::Script script;
        // One button both starts and saves the change. The first click unlocks the panel and
        // changes the caption to 保存改单, the second one stores the values.
        w.BtnChangeAccountUnit->click();
        QVERIFY(w.Changing());
        QVERIFY(w.PanelAccountUnit->isEnabled());
        QCOMPARE(w.BtnChangeAccountUnit->text(), S("保存改单"));
        // The rate box stays off until a discount manager is chosen, as there is no personal floor
        // to hold the rate against before that.
        QVERIFY(!w.DBEditAgio_Rate->isEnabled());
        // Answers are queued before the click, because the click does not return until the modal
        // dialog has been closed.
        script.onModal(pickMan(S("000011")));
        w.DEdit_AgioManButton->click();
        QCOMPARE(w.DEdit_AgioMan->text(), S("黄志强"));
        QCOMPARE(w.DBEditAgio_Rate->text(), S("80"));
        QVERIFY(w.DBEditAgio_Rate->isEnabled());
        // Below the manager's floor.
        w.DBEditAgio_Rate->setText(S("70"));
        // Setting the text moves no focus, so the exit handler is called directly. 70 is under the
        // floor of 80: the message names the floor and the box goes back to 80.
        w.DBEditAgio_RateExit();
        QCOMPARE(script.lastMessage(), S("当前折扣人的最低折扣率为： 80%，请重新设定。"));
        QCOMPARE(w.DBEditAgio_Rate->text(), S("80"));
        // Out of range, and not a whole number.
        for (const QString &typed : {S("0"), S("101"), S("-")}) {
            // 0 and 101 lie just outside the range 1 to 100, and "-" is no number at all. Each
            // resets the box to 100, no discount, and not to the manager's 80.
            w.DBEditAgio_Rate->setText(typed);
            w.DBEditAgio_RateChange();
            QCOMPARE(script.lastMessage(), S("折扣率值域无效！请输入1 ~ 100 以内的有效折扣率。"));
            QCOMPARE(w.DBEditAgio_Rate->text(), S("100"));
        }
        w.DBEditAgio_Rate->setText(S("85"));
        w.DBEditAgio_RateExit();
        w.BtnChangeAccountUnit->click();
        QVERIFY(!w.Changing());
        QCOMPARE(scalar(db, S("SELECT 打折人代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("000011"));
        QCOMPARE(scalar(db, S("SELECT 折扣率 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 85);
        // 15% of 680 is 102, so 578 is left to pay.
        QCOMPARE(w.DBEdit_ReceivableMeony->text(), Money::fromYuan(680 - 102).toString());
        // The log has to hold the old and the new rate. The percent signs at both ends are LIKE
        // wildcards, so the text is compared up to the 85.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '改单' AND 操作描述 LIKE :d"),
                        {{S("d"), S("%折扣率：100→85%")}}).toInt(), 1);
        // The venue's floor holds in the figures whatever rate is stored.
        execSql(db, S("UPDATE T_经营参数 SET 最低折扣限制 = 90"));
        // The stored rate is still 85, but the floor of 90 allows just 10% off: 68 from 680, so
        // the box shows 612 instead of 578. A refresh is enough; nothing is saved.
        w.BtnRefreshClick();
        QCOMPARE(w.DBEdit_ReceivableMeony->text(), Money::fromYuan(680 - 68).toString());
        execSql(db, S("UPDATE T_经营参数 SET 最低折扣限制 = 0"));
        // Clearing the manager: no discount, the rate box off.
        w.BtnChangeAccountUnit->click();
        // A single Backspace empties the whole name instead of taking off one character.
        QTest::keyClick(w.DEdit_AgioMan, Qt::Key_Backspace);
        QCOMPARE(w.DEdit_AgioMan->text(), QString());
        QCOMPARE(w.DBEditAgio_Rate->text(), S("100"));
        QVERIFY(!w.DBEditAgio_Rate->isEnabled());
        // Closing with the change unsaved, answered Yes: saved and totalled.
        script.answerYes();
        w.ToolButton4Click();
        // COALESCE makes null and an empty code count alike as no manager.
        QCOMPARE(scalar(db, S("SELECT COALESCE(打折人代码, '') FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), QString());
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}})),
                 Money::fromYuan(680));
        execSql(db, S("UPDATE T_高级经营权限人 SET 最低打折率 = 70 WHERE 员工代码 = '000011'"));
    }

    // Two cashiers change one bill: a save over a setting the other changed
    // meanwhile is refused and shows the bill as it is now; a setting only
    // this cashier changed saves. The amount boxes take money only.
    void billSettingsComparedWithWhatWasRead()
    {
        KTV_REQUIRE_ENGINE();
        reopen();
        // A second connection to the same database plays the other cashier, so its writes reach
        // the window through the stored bill alone.
        QSqlDatabase other = tdb->openAnother(S("cashier2"));
        auto stored = [&](const char *column) {
            return scalar(db, S("SELECT %1 FROM T_帐单库 WHERE 帐单号 = :b").arg(S(column)), {{S("b"), bill}});
        };
        auto elsewhere = [&](const QString &fee) {
            QVERIFY(procs::saveBillSettings(other, bill, {{S("房台费"), fee}}, S("李红"), S("000002")).done());
        };
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        dlg::Script script;
        w.BtnChangeAccountUnit->click();
        // The other save must come after the change was started: by then the window has read the
        // fee as 0, and the stored 200 no longer agrees with it.
        elsewhere(S("200"));
        w.DBEdit9->setText(S("150"));
        w.BtnChangeAccountUnit->click();
        QCOMPARE(script.lastMessage(), staleRecordText());
        QCOMPARE(Money::fromVariant(stored("房台费")), Money::fromYuan(200));
        QVERIFY(w.Changing());
        // After the refusal the box shows the other cashier's 200 and the typed 150 is gone. The
        // change stays open, so the cashier can decide again.
        QCOMPARE(w.DBEdit9->text(), Money::fromYuan(200).toString());
        // Saved again over what is shown now.
        w.DBEdit9->setText(S("150"));
        // This time the value read, 200, equals the stored one, and 150 is written over it.
        w.BtnChangeAccountUnit->click();
        QVERIFY(!w.Changing());
        QCOMPARE(Money::fromVariant(stored("房台费")), Money::fromYuan(150));

        // Forgets the refusal above, so the check for an empty message list covers the second half
        // alone.
        script.clear();
        w.BtnChangeAccountUnit->click();
        // The fee moves from 150 to 180 elsewhere while this window's fee box is left untouched.
        // An untouched setting is neither compared nor written, so the save passes and 180
        // survives.
        elsewhere(S("180"));
        w.DBAdvSpinEdit->setValue(6);
        w.DBEdit10->clear();
        // Typed key by key so that the box filters the input as it does for a user: the letter and
        // the third decimal are dropped, and "1a2.345" becomes 12.34.
        QTest::keyClicks(w.DBEdit10, S("1a2.345"));
        QCOMPARE(w.DBEdit10->text(), S("12.34"));
        w.BtnChangeAccountUnit->click();
        QCOMPARE(script.messages(), QStringList());
        QVERIFY(!w.Changing());
        QCOMPARE(Money::fromVariant(stored("房台费")), Money::fromYuan(180));
        QCOMPARE(Money::fromVariant(stored("小时费单价")), Money::fromString(S("12.34")));
        QCOMPARE(stored("消费人数").toInt(), 6);
        reopen();
    }

    // A bad setting is refused with its reason and the change stays open;
    // printing with the change unsaved and answered No shows the stored bill.
    void refusedSettingsAndPrint()
    {
        KTV_REQUIRE_ENGINE();
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        dlg::Script script;
        w.BtnChangeAccountUnit->click();
        // The negative fee is accepted into the box; the refusal comes when the change is saved.
        w.DBEdit9->setText(S("-5"));
        w.BtnChangeAccountUnit->click();
        QCOMPARE(script.lastMessage(), S("【房台费】必须是0或以上的金额。"));
        QVERIFY(w.Changing());
        w.DBEdit9->setText(S("150"));
        // The answers are used in the order in which the dialogs appear: first No to saving the
        // change, then the preview, which is closed at once.
        script.answerNo();
        script.onModal([](QDialog *d) { d->done(mrCancel); });
        w.BtnBalanceClick();
        QCOMPARE(script.records.last().objectName, S("PreviewDialog"));
        // The stored fee is still 0.00, so neither the refused -5 nor the unsaved 150 was written,
        // and printing has not ended the change.
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 房台费 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}})).toString(),
                 S("0.00"));
        QVERIFY(w.Changing());
        // Settling in state 6 is refused.
        w.BtnChangeAccountUnit->setChecked(false);
        script.answerNo();
        w.ToolButton4Click();
        test::setRoomState(db, kRoom, code(RoomState::BillRequested));
        // A second window is built so that it starts out with the new room state.
        TfrmAccountMagr again(nullptr, bill, kRoom, S("202"));
        // The toolbar leaves this button enabled in state 6, so the handler itself has to refuse.
        again.SpeedButton1Click();
        QCOMPARE(script.lastMessage(), S("当前房台不在入客或打单状态，不能打印帐单！"));
        test::setRoomState(db, kRoom, code(RoomState::Occupied));
    }

    // The void: refused by the procedure when another station closed the
    // bill meanwhile (no message to the stations, the window stays), done
    // otherwise (the room freed, "0x011", the window closed).
    void voidBill()
    {
        KTV_REQUIRE_ENGINE();
        // sent is shared by the tests, so messages from earlier ones are dropped before the first
        // check for an empty list.
        sent.clear();
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        dlg::Script script;
        // The bill is closed behind the window's back, after it was opened. The window still
        // offers the void, and the procedure is what finds the changed state.
        execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 1 WHERE 帐单号 = :b"), {{S("b"), bill}});
        script.answerYes();
        // inputCount() fills the input box, here with the reason for the void and not a number.
        script.onModal(inputCount(S("走客")));
        w.ToolButton10Click();
        QCOMPARE(script.lastMessage(), S("废单失败：此帐单已经结帐或作废。"));
        QVERIFY(sent.isEmpty());
        // 0 means that the window has not been closed with a result, so the cashier can still see
        // the bill.
        QCOMPARE(w.result(), 0);
        execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 0 WHERE 帐单号 = :b"), {{S("b"), bill}});
        // Answered Yes, then the reason box cancelled: nothing written.
        script.answerYes();
        script.modalResult(mrCancel);
        w.ToolButton10Click();
        QCOMPARE(scalar(db, S("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 0);
        script.answerYes();
        script.onModal(inputCount(S("走客")));
        w.ToolButton10Click();
        // Exactly one message: neither the refused void nor the abandoned one has sent anything.
        QCOMPARE(sent, QStringList{S("0x011")});
        QCOMPARE(w.result(), int(mrOk));
        QCOMPARE(test::roomState(db, kRoom), code(RoomState::Free));
        // The typed reason ends up in the remark of the bill.
        QCOMPARE(scalar(db, S("SELECT 备注 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}).toString(), S("走客"));
        // The void has left the room free, and the next tests need an open bill.
        reopen();
    }

    // The line panel's refusals.
    void linePanelRefusals_data()
    {
        // "setup" picks the line to be built, "action" the panel button to press, and "message" is
        // the whole text expected in return.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("change stored liquor") << "liquor" << "change" << S("取酒项不能修改。");
        QTest::newRow("cancel stored liquor") << "liquor" << "cancel" << S("非法操作！取酒项不能取消。");
        QTest::newRow("return stored liquor") << "liquor" << "return" << S("非法操作！取酒项不能退品。");
        QTest::newRow("change a return line") << "return line" << "change" << S("退品项不能修改！");
        QTest::newRow("cancel a return line") << "return line" << "cancel" << S("非法操作！退品项不能取消。");
        QTest::newRow("return a return line") << "return line" << "return" << S("非法操作！\n\n当前所选菜品为退品项，不能再次退品。");
        QTest::newRow("change a group member") << "member" << "change" << S("此菜品为【消费例送项】或【套餐成员】，不能修改此菜品及其成员！");
        QTest::newRow("return a member at price 0") << "member" << "return"
            << S("操作无效，不能修改此菜品。原因可能属于以下情况：\n\n此菜品为(或包含)【消费例送品】；\n此菜品为(或包含)【套餐成员品】。");
        QTest::newRow("change a line waiting for production") << "waiting" << "change"
            << S("当前菜品的出品状态为【待出品】，不能修改！\n\n操作提示：如果需要增加菜品数量，可以通过【点菜】操作来续增。");
        QTest::newRow("return a line all returned") << "all returned" << "return" << S("当前菜品已经全部退品，不能再次退品。");
    }
    void linePanelRefusals()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(QString, message);
        // Each row starts on a new bill, so the line named 目标 is the one built for this row.
        reopen();
        QString selected = S("目标");
        if (setup == S("liquor")) line(selected, S("0"), 1, 3);
        if (setup == S("return line")) line(selected, S("25"), -1);
        // A group is two lines under one order number: the set at 398 and its member at price 0.
        // The member is the one selected.
        if (setup == S("member")) {
            const qint64 o = procs::nextOrderNo(db);
            line(S("欢唱啤酒套餐"), S("398"), 1, 0, o);
            line(selected, S("0"), 12, 0, o);
        }
        if (setup == S("waiting")) line(selected, S("25"), 1, 0, 0, S("待出品"));
        if (setup == S("all returned")) {
            const qint64 id = line(selected, S("25"), 2);
            // Both pieces are returned before the window opens, so the window reads a line with
            // nothing left to return.
            QVERIFY((procs::MenuSendBack{.id = id, .ulTypeId = 0, .backSendCount = -2}.call(db).done()));
        }
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        selectLine(w, selected);
        dlg::Script script;
        w.BtnModifOrderMenu->click();
        // The window is never shown, so isVisible() would be false whatever the panel does.
        // isVisibleTo() tells whether the panel would appear along with the window.
        QVERIFY(w.PanelModifOrderMenu->isVisibleTo(&w));
        // Counted after the set-up, so the return made for "all returned" is already included. A
        // refused action must leave the count as it is.
        const int before = scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 取消单否 = 0"), {{S("b"), bill}}).toInt();
        if (action == S("change")) w.BtnModifMenu_Modif->click();
        if (action == S("cancel")) w.BtnModifMenu_Del->click();
        if (action == S("return")) w.BtnSendBackMenu->click();
        QCOMPARE(script.lastMessage(), message);
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 取消单否 = 0"), {{S("b"), bill}}).toInt(), before);
    }

    // Nine typed against four left: four returned and logged so.
    void returnCutToTheLimit()
    {
        KTV_REQUIRE_ENGINE();
        reopen();
        // Six ordered and two returned leave four that can still go back.
        const qint64 id = line(S("青岛啤酒"), S("25"), 6);
        QVERIFY((procs::MenuSendBack{.id = id, .ulTypeId = 0, .backSendCount = -2}.call(db).done()));
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        selectLine(w, S("青岛啤酒"));
        dlg::Script script;
        w.BtnModifOrderMenu->click();
        script.onModal([](QDialog *d) {
            auto *box = static_cast<TfrmInput *>(d);
            QCOMPARE(box->UpDown->Max, 4);
            QCOMPARE(box->Label->text(), S("请输入退品数量："));
            // The text is set past the limit of 4 on purpose: 9 reaches the confirm button, and
            // the quantity is cut afterwards.
            box->Edit->setEditText(S("9"));
            box->BitBtn1->click();
        });
        w.BtnSendBackMenu->click();
        // Return lines carry the ID of the line they came from. Their counts are -2 and -4, so the
        // negated sum is 6; without the cut it would be 11.
        QCOMPARE(-scalar(db, S("SELECT SUM(数量) FROM T_消费明细库 WHERE 退品原ID = :id"), {{S("id"), id}}).toInt(), 6);
        // Newest entry first, and scalar() takes the first row. The log has to name the four
        // really returned, not the nine typed.
        QVERIFY(scalar(db, S("SELECT 操作描述 FROM S_系统操作日志 WHERE 操作类型 = '收银退品' ORDER BY ID DESC")).toString()
                    .endsWith(S(" 退品数：4")));
        // 6 × 25 less the returned 6 × 25 leaves nothing to pay.
        QCOMPARE(w.DBTextAmount->text(), S("0.00"));
    }

    // With 启用收银退品需权限卡 a return needs a manager's card holding the
    // right to return lines.
    void returnWithACard()
    {
        KTV_REQUIRE_ENGINE();
        reopen();
        const qint64 id = line(S("青岛啤酒"), S("25"), 2);
        // The option lives in the shared dm, so it is switched off again further down, before the
        // final check.
        dm->SysOpt.SysOpt_BalanceMenuBackExecIC = true;
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        selectLine(w, S("青岛啤酒"));
        dlg::Script script;
        w.BtnModifOrderMenu->click();
        // One answer is queued, for the card prompt. The refusal ends the action there, and no
        // quantity is asked for.
        script.onModal(card(S("000012")));
        w.BtnSendBackMenu->click();
        QCOMPARE(script.lastMessage(), S("此卡无效！请核对。"));
        QCOMPARE(script.pendingModals(), 0);
        script.onModal(card(S("000011")));
        // The quantity box follows the accepted card. The total of -1 at the end also shows that
        // the refused attempt returned nothing.
        script.onModal(inputCount(S("1")));
        w.BtnSendBackMenu->click();
        dm->SysOpt.SysOpt_BalanceMenuBackExecIC = false;
        QCOMPARE(scalar(db, S("SELECT SUM(数量) FROM T_消费明细库 WHERE 退品原ID = :id"), {{S("id"), id}}).toInt(), -1);
    }

    // A cancel needs a manager's card holding the right to cancel lines.
    void cancelWithACard()
    {
        KTV_REQUIRE_ENGINE();
        reopen();
        line(S("青岛啤酒"), S("25"), 2);
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        selectLine(w, S("青岛啤酒"));
        dlg::Script script;
        w.BtnModifOrderMenu->click();
        script.onModal(card(S("000012")));
        w.BtnModifMenu_Del->click();
        QCOMPARE(script.lastMessage(), S("此卡无效！请核对。"));
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 取消单否 = 1"), {{S("b"), bill}}).toInt(), 0);
        // The card prompt closed: no question, no write.
        script.modalResult(mrCancel);
        // Remembers how many dialogs were recorded so far, so that the loop looks just at those
        // opened by the next click.
        const int asked = int(script.records.size());
        w.BtnModifMenu_Del->click();
        for (int i = asked; i < script.records.size(); ++i) QVERIFY(script.records[i].kind != dlg::Record::Question);
        // The order is fixed by the action: card, confirmation, reason.
        script.onModal(card(S("000011")));
        script.answerYes();
        script.onModal(inputCount(S("手误")));
        w.BtnModifMenu_Del->click();
        // The line is signed with the code from the card, so the record shows who allowed the
        // cancel.
        QCOMPARE(scalar(db, S("SELECT 取消人代码 FROM T_消费明细库 WHERE 帐单号 = :b AND 取消单否 = 1"), {{S("b"), bill}}).toString(),
                 S("000011"));
        // The dataset was read again after the cancel and no longer holds the cancelled line.
        QCOMPARE(dm->ADOQueryConsume->recordCount(), 0);
        // The cancelled-lines view: the cancelled line and its sums.
        TfrmCancelOrderMenuQuery view(&w, bill, dm.get());
        QCOMPARE(view.ADOQueryCancelOrderMenu->recordCount(), 1);
        // One line of two pieces at 25 makes 50.00.
        QCOMPARE(view.LabelTotalInfo->text(), S("取消单共：1  数量：2   金额：50.00"));
        // The button switches a second grid on and off, and the totals follow the grid on view:
        // the second one has no rows here, and the next click brings back the sums of the
        // cancelled lines.
        view.SpeedButton1->click();
        QVERIFY(view.DBAdvStringGrid1->isVisible() || view.DBAdvStringGrid1->isVisibleTo(&view));
        QCOMPARE(view.LabelTotalInfo->text(), S("记录数：0  数量：0   金额：0.00"));
        view.SpeedButton1->click();
        QVERIFY(!view.DBAdvStringGrid1->isVisibleTo(&view));
        QCOMPARE(view.LabelTotalInfo->text(), S("取消单共：1  数量：2   金额：50.00"));
    }

    // The line change dialog.
    void changeDialog()
    {
        KTV_REQUIRE_ENGINE();
        reopen();
        line(S("芝华士"), S("680"), 1);
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        selectLine(w, S("芝华士"));
        {
            // The dialog works on the record where selectLine() left the dataset, so the selection
            // has to come first.
            TfrmModifOrderMenu d(&w, bill, dm->ADOQueryConsume, dm.get());
            // OK stays off until something differs from the stored line; choosing another kind
            // below switches it on.
            QVERIFY(!d.BtnOK->isEnabled());
            QCOMPARE(d.Edit_NowULMan->text(), QString());
            QCOMPARE(d.EditSourceULType->text(), S("无赠提"));
            QCOMPARE(d.LabelMenuName->text(), S("芝华士"));
            dlg::Script script;
            d.CBox_NowULType->setCurrentIndex(1);
            QVERIFY(d.BtnOK->isEnabled());
            script.answerYes();
            d.BtnOK->click();
            QCOMPARE(script.lastMessage(), S("操作无法继续。\n\n当提赠方式为【赠送】或【提成】时，必选选择相应的【提赠人】。"));
            // The picker is titled after the persons it lists.
            QString title;
            // The kinds are tried as 2 and then 1, so the box is left on 1, the kind that the
            // giver steps below rely on.
            for (const auto &[kind, expected] : {std::pair{2, S("提成权限人")}, std::pair{1, S("高级经营权限人")}}) {
                d.CBox_NowULType->setCurrentIndex(kind);
                script.onModal([&](QDialog *p) { title = p->windowTitle(); });
                d.BtnSelectMan->click();
                QCOMPARE(title, expected);
            }
            // A giver whose allowance is used up.
            execSql(db, S("UPDATE T_高级经营权限人 SET 已赠送金额 = 1000 WHERE 员工代码 = '000011'"));
            // The name shown proves that a giver with no allowance left can still be chosen; the
            // refusal comes when the change is written, and the dialog stays open.
            script.onModal(pickMan(S("000011")));
            d.BtnSelectMan->click();
            QCOMPARE(d.Edit_NowULMan->text(), S("000011 | 黄志强"));
            script.answerYes();
            d.BtnOK->click();
            QCOMPARE(script.lastMessage(), S("修改明细失败，原因可能包含以下情况：\n\n1、修改后的赠送人可用赠送金额不足；\n2、修改后的赠送人可赠送的次数已达到限制。"));
            QCOMPARE(d.result(), 0);
            // With the used amount back at zero the same choice goes through, so the allowance was
            // the reason for the refusal.
            execSql(db, S("UPDATE T_高级经营权限人 SET 已赠送金额 = 0 WHERE 员工代码 = '000011'"));
            script.answerYes();
            d.BtnOK->click();
            QCOMPARE(d.result(), int(mrOk));
        }
        // The refresh reads the lines again, so the line has to be selected anew before the second
        // dialog takes it.
        w.BtnRefreshClick();
        selectLine(w, S("芝华士"));
        TfrmModifOrderMenu back(&w, bill, dm->ADOQueryConsume, dm.get());
        QCOMPARE(back.Edit_NowULMan->text(), S("000011 | 黄志强"));
        // Back to the kind without a giver, which has to undo the gift in both places: the giver
        // on the line and the amount booked on the person.
        back.CBox_NowULType->setCurrentIndex(0);
        dlg::Script script;
        script.answerYes();
        back.BtnOK->click();
        QCOMPARE(back.result(), int(mrOk));
        QCOMPARE(scalar(db, S("SELECT COALESCE(提赠人代码, '') FROM T_消费明细库 WHERE 帐单号 = :b AND 菜品名称 = '芝华士'"),
                        {{S("b"), bill}}).toString(), QString());
        // Money() is zero: the 680 given away has been handed back to the allowance, not left as
        // used.
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'"))), Money());
    }

    // The bar screen: "落单交款" places, then opens the collection.
    void barScreen_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("no line") << "none";
        QTest::newRow("answered No") << "no";
        QTest::newRow("refused") << "refused";
        QTest::newRow("placed") << "placed";
    }
    void barScreen()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, way);
        const QString hall = S("000003");
        test::setRoomState(db, hall, code(RoomState::Free));
        // The hall's link to the bill of the previous row is cleared by hand, so OpenRoom starts a
        // new bill for each row.
        execSql(db, S("UPDATE T_房台库 SET 帐单号 = '' WHERE 房台代码 = :r"), {{S("r"), hall}});
        QVERIFY((procs::OpenRoom{.roomId = hall, .userName = S("张明"), .userId = S("000001"), .consumerCount = 2}.call(db).done()));
        const QString hallBill = test::billOf(db, hall);
        TfrmOrderDish_Bar screen(nullptr, 0, S("大厅03"), hall, hallBill, dm.get());
        QCOMPARE(screen.objectName(), S("TfrmOrderDish_Bar"));
        QCOMPARE(screen.BtnInstantSell->text(), S("落单交款"));
        // -1 means that the collection was never opened. 0 would mean that it was opened before
        // the line was placed, which is the wrong order.
        int placedWhenOpened = -1;
        // The hook is static and outlives this test, while the lambda holds references to local
        // variables. It is therefore replaced by an empty one before the function ends.
        TfrmOrderDish_Bar::OpenInstantPayMoney = [&](QWidget *, const QString &userId, const QString &) {
            QCOMPARE(userId, S("000001"));
            // A line counts as placed once it has a 明细号; the refused case below finds its line by
            // the empty one.
            placedWhenOpened = scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') <> ''"),
                                      {{S("b"), hallBill}}).toInt();
        };
        if (way != S("none"))
            QVERIFY(screen.AddOrderItem(S("0101"), 2));
        dlg::Script script;
        if (way == S("none")) {
            screen.BtnInstantSell->click();
            QCOMPARE(script.lastMessage(), S("无菜品项可供落单！"));
            QCOMPARE(screen.result(), 0);
        } else if (way == S("no")) {
            script.answerNo();
            screen.BtnInstantSell->click();
            QCOMPARE(script.lastMessage(), S("是否【确认】落单并交款？"));
            QCOMPARE(screen.result(), 0);
            // After No the chosen line is still in the list, so the order can be continued.
            QCOMPARE(screen.ADOQueryConsume->recordCount(), 1);
        } else if (way == S("refused")) {
            // The state changes after the screen was opened and filled, so it is the placing that
            // fails and not the opening.
            test::setRoomState(db, hall, code(RoomState::Repair));
            script.answerYes();
            screen.BtnInstantSell->click();
            QVERIFY(script.lastMessage().startsWith(S("落单失败！")));
            // The screen closes with mrOk even though the placing was refused, so that result
            // alone does not say that the line was placed. The row below is still there without a
            // 明细号.
            QCOMPARE(screen.result(), int(mrOk));
            QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') = ''"),
                            {{S("b"), hallBill}}).toInt(), 1);
        } else {
            script.answerYes();
            screen.BtnInstantSell->click();
            QCOMPARE(screen.result(), int(mrOk));
            // The line was already stored as placed when the collection opened.
            QCOMPARE(placedWhenOpened, 1);
        }
        if (way != S("placed")) QCOMPARE(placedWhenOpened, -1);
        TfrmOrderDish_Bar::OpenInstantPayMoney = [](QWidget *, const QString &, const QString &) {};
        // Removes the lines of this row, the unplaced one included, from the hall's bill.
        execSql(db, S("DELETE FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), hallBill}});
    }

    // The ordering gate: the bar screen only with InstantRoomOrderMode 1.
    void orderingGate()
    {
        KTV_REQUIRE_ENGINE();
        const QString hall = S("000003");
        for (int mode : {0, 1}) {
            dm->InstantRoomOrderMode = mode;
            dlg::Script script;
            QString shown;
            // Each pass closes the dialog at once, noting its object name first, since that is
            // what tells the two ordering screens apart.
            script.onModal([&](QDialog *d) {
                shown = d->objectName();
                d->done(mrCancel);
            });
            dm->OrderDish(test::billOf(db, hall), hall, true, S("大厅03"));
            QCOMPARE(shown, mode == 1 ? S("TfrmOrderDish_Bar") : S("TfrmOrderDish"));
        }
        // Mode 0 is put back for whatever uses dm next.
        dm->InstantRoomOrderMode = 0;
    }

    // Pictures of the windows for a look by eye, when KTV_SCREENSHOT_DIR is set.
    void screenshots()
    {
        KTV_REQUIRE_ENGINE();
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        auto save = [&](QWidget *w, const char *name) {
            // A widget has to be shown and its pending events handled before the grab, so that
            // layout and painting are done.
            w->show();
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
            w->hide();
        };
        reopen();
        line(S("欢唱啤酒套餐"), S("398"), 1);
        line(S("芝华士"), S("680"), 1, 0, 0, S("已出品"));
        line(S("百威啤酒"), S("30"), 2, 1);
        TfrmAccountMagr w(nullptr, bill, kRoom, S("202"));
        save(&w, "bill-window");
        w.BtnModifOrderMenu->click();
        save(&w, "bill-window-line-panel");
        w.BtnChangeAccountUnit->click();
        save(&w, "bill-window-changing");
        // The second click saves the change and closes it, so the pictures that follow are not
        // taken in the middle of one.
        w.BtnChangeAccountUnit->click();
        selectLine(w, S("芝华士"));
        TfrmModifOrderMenu change(&w, bill, dm->ADOQueryConsume, dm.get());
        save(&change, "line-change");
        TfrmCancelOrderMenuQuery view(&w, bill, dm.get());
        save(&view, "cancelled-lines");
        TfrmOrderDish_Bar bar(nullptr, 0, S("202"), kRoom, bill, dm.get());
        save(&bar, "bar-ordering");
    }

    // The clock is shared by the whole process, so the fixed time must not outlast the tests.
    void cleanupTestCase() { Clock::useSystem(); }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstBillWindow)
#include "tst_billwindow.moc"
