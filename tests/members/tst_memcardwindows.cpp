// The member card windows offscreen on both engines: the card manager's
// filters, state changes and top-ups (with and without the card printer),
// the card editor's new cards, saves, card making and points exchange, the
// member search, the member window and the card sales.
#include "cashier/DataModule.h"
#include "cashier/FormMemCardInfo.h"
#include "cashier/FormMemCardMgr.h"
#include "cashier/FormMemberCardSellDetail.h"
#include "cashier/FormMemberInfo.h"
#include "shared/FormFindMember.h"
#include "database/procs/MemberProcs.h"
#include "tests/cards/CardFixture.h"
#include "tests/support/NoPrinter.h"
#include "platform/IniFile.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include <QCalendarWidget>
#include <QDateEdit>
#include "platform/CompareAndSet.h"
#include "database/Schema.h"
#include "shared/FormInput.h"
#include "shared/cards/FormInsertICCardWait.h"
#include "tests/cards/KelmoraFixture.h"
#include "tests/report/PdfTools.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/ChildMain.h"
#include "tests/support/TestVenue.h"
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QProcess>
#include <cstdio>
#include <QtTest>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::cashier;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

// The title the card manager puts on its questions and refusals. The card editor uses another
// title for its own messages, as editorNewCard checks, so this one can't be reused for every
// window in these tests.
const QString kTitle = S("Ulvar会员管理");

// The top-up dialog answered with two amounts.
dlg::ModalScript amounts(const QString &plus, const QString &fact)
{
    // Both texts are captured by value because the script runs later, when the dialog is already
    // open and the arguments of amounts() are gone. The cast is unchecked: queue this script only
    // where the next modal dialog is the amounts box, or the pointers below are read from the
    // wrong class.
    return [plus, fact](QDialog *d) {
        auto *box = static_cast<TfrmInput *>(d);
        box->Edit->setEditText(plus);
        box->Edit2->setEditText(fact);
        box->BitBtn1->click();
    };
}

// Types into a box as the operator would.
void type(QLineEdit *box, const QString &text)
{
    // QLineEdit::setText emits textChanged but not textEdited, the signal Qt keeps for real
    // typing. It is emitted by hand so that a handler listening for the operator's edits runs as
    // it would at the keyboard.
    box->setText(text);
    emit box->textEdited(text);
}

// The receipts printed while `run` runs, each as its lines without blanks.
QList<QStringList> receiptsDuring(const std::function<void()> &run)
{
    // The folder is deleted when this function returns, so the PDFs are turned into lines before
    // that and the callers get plain text. The variable is set just around run(), so printing
    // outside it doesn't land here. Receipts come back in file name order.
    QTemporaryDir spool;
    qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());
    run();
    qunsetenv("KTV_PRINT_SPOOL");
    QList<QStringList> out;
    for (const QString &f : QDir(spool.path()).entryList({S("*.pdf")}, QDir::Files, QDir::Name))
        out << test::pdfLines(spool.filePath(f));
    return out;
}
// The other station: opens the card's editor, types `text` into the box of
// `field` (手机 of the member file, or 状态描述 of the card) and saves;
// prints the result and the message shown.
int childMain(const QStringList &args)
{
    // The arguments are, in order, the program folder, the card number, the column to change and
    // the new text. They come from editorAfterAnotherStationSaved, which runs this in a second
    // process with its own connection. It signs on as operator 000002. A failed connection ends
    // with 3 and prints nothing, which the parent notices because the expected text is absent.
    setProgramDirForTests(args.value(0));
    registerAllProcedures();
    TDMod dm;
    if (!dm.ConnectDatabase()) return 3;
    dm.UserID = S("000002");
    dm.UserName = S("李红");
    dm.RightMember = true;
    dlg::Script script;
    TfrmMemCardInfo w(nullptr, args.value(1), true);
    // One box is typed into and the others are left alone, so the save carries a change to a
    // single column of the card or of its member file.
    type(args.value(2) == S("手机") ? w.findChild<QLineEdit *>(S("DBEdit_手机")) : w.DBMemo2, args.value(3));
    w.BtnOK->click();
    // A save without any message prints "1|": the result mrOk, then an empty text. The parent
    // compares exactly that, so a refusal or a stray message in this process fails the test there.
    printf("%d|%s\n", w.result(), qPrintable(script.lastMessage()));
    return 0;
}
} // namespace

// The tests share one database and one data module and run in the order they are declared. Most of
// them put back the balance, points, serial and flags they changed, since later tests start from
// fixed figures such as 4200 on 100001 and 1500 on 100002. Some leftovers are relied on or allowed
// for: state 1 on 100004 and the new cards beginning with 3. Moving or adding a test means
// checking these values.
class TstMemCardWindows : public test::VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<test::Installation> inst;

    // The rows are read in list order, so comparing the result checks the sorting of the cards as
    // well as which of them are shown.
    QStringList listed(TfrmMemCardMgr &w)
    {
        QStringList out;
        Dataset *q = w.ADOQueryCardList;
        for (int r = 0; r < q->recordCount(); ++r) out << q->valueAt(r, S("会员卡编号")).toString().trimmed();
        return out;
    }
    // Reads the table and not the window's dataset, so a test can tell a stored change from one
    // that is merely displayed. The tests treat 0 as normal use: that is what releasing a state
    // writes.
    int state(const char *card)
    {
        return scalar(db, S("SELECT 状态代码 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), S(card)}}).toInt();
    }
    Money balance(const char *card)
    {
        return Money::fromVariant(scalar(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), S(card)}}));
    }
    // Counts the log rows of one kind over all cards. Tests of state changes therefore take the
    // count first and compare the difference, while editorExchange expects exactly 1 and depends
    // on no other test here having logged an exchange.
    int logs(const char *kind)
    {
        return scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = :k"), {{S("k"), S(kind)}}).toInt();
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        tdb->applyEnvironment();
        // This installation lives as long as the test object because its folder is handed to the
        // second process in editorAfterAnotherStationSaved. Tests that need other card libraries
        // build a local one and switch the program folder to it.
        inst = std::make_unique<test::Installation>(QStringList{S("libAmbrel.so")});
        dm->RightMember = dm->RightCardTopUp = true;
        // 15 points puts this card inside the 10 to 20 range that managerFilters searches, where
        // it must be the one hit.
        execSql(db, S("UPDATE T_会员卡信息 SET 积分 = 15 WHERE 会员卡编号 = '100002'"));
        // The date gives managerFilters a birthday to find by month and day alone, "05-12",
        // whatever the year.
        execSql(db, S("UPDATE T_会员档案 SET 出生日期 = '1985-05-12' WHERE 会员卡编号 = '100003'"));
        // A name with a real percent sign shows whether search text is escaped. Searching for "%"
        // must find this one member; taken as a wildcard it would find everybody. findMemberChoice
        // expects the same name again.
        execSql(db, S("UPDATE T_会员档案 SET 姓名 = '周%东' WHERE 会员卡编号 = '100003'"));
    }

    // The class and state filter, the number search, the conditions and the
    // class rights panel; the status labels count the rows.
    void managerFilters()
    {
        TfrmMemCardMgr w;
        w.resize(1024, 768);
        w.show();
        const QStringList all{S("100001"), S("100002"), S("100003"), S("100004"), S("100005"), S("100006"), S("100007")};
        QCOMPARE(listed(w), all);
        QCOMPARE(w.lblDisplayCount->text(), S("总记录数：7"));
        QVERIFY(w.lblPageCount->text().startsWith(S("总页数：1  当前第：1 页")));
        QCOMPARE(w.LabelVersion->text(), S("Travok酒吧娱乐管理系统"));
        // No state ticked: every state, as all four.
        for (QCheckBox *c : {w.CheckBox0, w.CheckBox1, w.CheckBox2, w.CheckBox3}) c->click();
        // The four boxes start ticked, so the loop above has just cleared them all, and the list
        // must stay the same.
        QCOMPARE(listed(w), all);
        // With every box cleared, this click ticks the first one alone, and the list shrinks to
        // the four cards in normal use. The tick stays on for the checks that follow.
        w.CheckBox0->click();
        QCOMPARE(listed(w), QStringList({S("100001"), S("100002"), S("100003"), S("100007")}));
        // A class node: its cards, and its rights in the panel.
        QTreeWidgetItem *gold = w.TreeViewCardType->topLevelItem(0)->child(0);
        QCOMPARE(gold->text(0), S("(01) 金卡"));
        // Making an item current from code doesn't emit itemClicked, so the signal is sent by hand
        // on the next line to run the click's handler.
        w.TreeViewCardType->setCurrentItem(gold);
        emit w.TreeViewCardType->itemClicked(gold, 0);
        // Class and state work together: gold cards are shown, but just those that also pass the
        // state still ticked above.
        QCOMPARE(listed(w), QStringList({S("100001"), S("100007")}));
        QVERIFY(w.PanelCardTypeInfo->isVisibleTo(&w));
        QCOMPARE(w.LabelTypeDes->text(), S("金卡 权限"));
        QCOMPARE(w.CheckBox8->text(), S("允许打折  折扣率：88"));
        QVERIFY(w.CheckBox4->isChecked() && !w.CheckBox7->isChecked());
        QCOMPARE(w.LabelParvalue->text(), S("面值金额：5000"));
        QCOMPARE(w.LabelOverdrf->text(), S("允许透支的最高金额：0"));
        // The number search ignores class and state; emptied, they are back.
        w.EditSearchByNo->setText(S(" 0000 "));
        // The blanks round the text are dropped and the rest is matched anywhere in the number:
        // "0000" sits inside 100001 to 100007. All seven come back although a class and a state
        // are still chosen.
        QCOMPARE(listed(w), all);
        w.EditSearchByNo->setText(S("%"));
        // No card number contains a percent sign, so the search must find nothing. If the sign
        // worked as a wildcard, all seven cards would be listed.
        QCOMPARE(listed(w), QStringList());
        QCOMPARE(w.lblDisplayCount->text(), S("总记录数：0"));
        // With no rows both the page count and the current page are 0, instead of page 1 of an
        // empty list.
        QCOMPARE(w.lblPageCount->text(), S("总页数：0  当前第：0 页"));
        w.EditSearchByNo->clear();
        QCOMPARE(listed(w), QStringList({S("100001"), S("100007")}));
        // The conditions replace the other filters.
        w.ToolBtnInstantOrder->click();
        QVERIFY(w.PanelSearch->isVisibleTo(&w));
        QCOMPARE(w.EditAuditName->count(), 1);
        w.EditSPoint->setText(S("10"));
        w.EditEPoint->setText(S("20"));
        w.BtnPrintBill->click();
        // 100002 is not among the gold cards listed above, so finding it by its 15 points proves
        // that the class chosen in the tree no longer applies.
        QCOMPARE(listed(w), QStringList{S("100002")});
        w.SpeedButton1->click();
        QCOMPARE(w.EditSPoint->text(), QString());
        w.DateTimePicker3->setDate(QDate(2000, 5, 12));
        // The picker writes a full date. The operator may then shorten it to month and day, as the
        // next line does, and 1985-05-12 is found by "05-12".
        QCOMPARE(w.EditBirthday->text(), S("2000-05-12"));
        w.EditBirthday->setText(S("05-12"));
        w.BtnPrintBill->click();
        QCOMPARE(listed(w), QStringList{S("100003")});
        w.SpeedButton1->click();
        w.EditName->setText(S("%"));
        w.BtnPrintBill->click();
        QCOMPARE(listed(w), QStringList{S("100003")});
        w.EditName->setText(S("周_"));
        w.BtnPrintBill->click();
        // The underscore is a one-character wildcard in LIKE and would match the percent sign that
        // follows 周 in the name of 100003. An empty list shows it is searched as plain text.
        QCOMPARE(listed(w), QStringList());
    }

    // The manager names state 1 frozen and 2 lost; a change holds only
    // against the state shown and is logged.
    void managerStateChange()
    {
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 1 WHERE 会员卡编号 = '100004'"));
        TfrmMemCardMgr w;
        // The state buttons act on the current row of the list, so the card has to be located
        // before any of them is read or clicked.
        QVERIFY(w.ADOQueryCardList->locate(S("会员卡编号"), S("100004")));
        QVERIFY(w.BtnDJ->isChecked() && !w.BtnGS->isChecked());
        const int before = logs("会员卡状态");
        dlg::Script script;
        // The answer is queued before the click because the question is modal: the click doesn't
        // return until it has been answered.
        script.answerNo();
        w.BtnGS->click();
        QCOMPARE(script.lastMessage(), S("是否设置此会员卡为<挂失>状态？"));
        QCOMPARE(script.records.last().title, kTitle);
        // A checkable button changes its own look when clicked. After No, the window has to set
        // both buttons back to the stored state, which is still 1.
        QVERIFY(w.BtnDJ->isChecked() && !w.BtnGS->isChecked());
        QCOMPARE(state("100004"), 1);
        script.answerYes();
        w.BtnGS->click();
        QCOMPARE(state("100004"), 2);
        QVERIFY(w.BtnGS->isChecked() && !w.BtnDJ->isChecked());
        script.answerYes();
        // Clicking the button of the state the card already has asks to cancel that state and
        // writes 0, where the click before it moved the card from 1 to 2.
        w.BtnGS->click();
        QCOMPARE(script.lastMessage(), S("是否取消此会员卡的<挂失>状态？"));
        QCOMPARE(state("100004"), 0);
        // Two rows for two changes, 1 to 2 and 2 to 0. The question answered with No has left no
        // log row.
        QCOMPARE(logs("会员卡状态"), before + 2);
        // Another station cancelled it meanwhile: refused, and the list shows it.
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 3 WHERE 会员卡编号 = '100004'"));
        script.answerYes();
        // The window still shows state 0 while the table holds 3. The change is made on condition
        // that the stored state equals the shown one, so despite the Yes it writes nothing, logs
        // nothing and reloads the row.
        w.BtnDJ->click();
        QCOMPARE(script.lastMessage(), cardStateChangedText());
        QCOMPARE(state("100004"), 3);
        QVERIFY(w.BtnZX->isChecked() && !w.BtnDJ->isChecked());
        QCOMPARE(logs("会员卡状态"), before + 2);
        // State 1 is left behind on purpose for later: memberWindow opens this card and expects it
        // to be shown as reported lost.
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 1 WHERE 会员卡编号 = '100004'"));
    }

    // The top-up's refusals in their order; 100/90 books 100 and prints the
    // receipt of its own row.
    void topUp()
    {
        TfrmMemCardMgr w;
        dlg::Script script;
        // The right is taken away for a single call and given back before the checks. The whole
        // message list is compared, so an amounts dialog or a second message would show up as
        // well.
        dm->RightCardTopUp = false;
        w.TopUpMemberCard(S("100001"));
        dm->RightCardTopUp = true;
        QCOMPARE(script.messages(), QStringList{S("没有会员卡充值权限，不能充值!!!")});
        // A blocked card is refused before the card printer is asked for.
        dm->UseSCCardDrv = true;
        script.clear();
        w.TopUpMemberCard(S("100005"));
        dm->UseSCCardDrv = false;
        // One message and no request to insert a card proves the order: the state of the card is
        // checked before the printer is involved, even with the printer switched on.
        QCOMPARE(script.messages(), QStringList{S("当前会员卡不存，或会员卡状态非正常使用。请核对。")});
        QCOMPARE(script.records.last().title, kTitle);
        // Each row is refused for one reason: 100.5 because the decimal point counts as a
        // character that is not a digit, -50 because the amount must be above 0, and -1 because
        // the money received can't be negative. Received money of 0 is not what stops the second
        // row, since the limit named for it is "below 0".
        for (const auto &[plus, fact, text] :
             {std::tuple{"100.5", "100", "充值金额或实收金额中，存在非数字的字符。\n\n请输入正确的充值金额或实收金额。"},
              std::tuple{"-50", "0", "充值金额必须大于0。"}, std::tuple{"100", "-1", "实收金额不能小于0。"}}) {
            script.clear();
            script.onModal(amounts(S(plus), S(fact)));
            w.TopUpMemberCard(S("100001"));
            QCOMPARE(script.messages(), QStringList{S(text)});
            QVERIFY(script.records.last().icon == MsgIcon::Error);
        }
        script.clear();
        script.modalResult(mrCancel);
        w.TopUpMemberCard(S("100001"));
        // After the refusals and the cancelled dialog the balance is still the starting 4200, so
        // none of those attempts has booked anything.
        QCOMPARE(balance("100001"), Money::fromYuan(4200));

        // The toolbar button tops up the current row, unlike the direct calls above, which name
        // the card. Locating it first decides whose money is changed.
        QVERIFY(w.ADOQueryCardList->locate(S("会员卡编号"), S("100001")));
        script.onModal([](QDialog *d) {
            QCOMPARE(d->windowTitle(), S("会员卡充值 (卡号：+100001)"));
            amounts(S("100"), S("90"))(d);
        });
        const auto receipts = receiptsDuring([&] { w.ToolButton8->click(); });
        QCOMPARE(script.messages(), QStringList());
        // The balance grows by the first amount, 100, from 4200 to 4300. The second amount, the 90
        // actually received, appears on the receipt and doesn't enter the balance.
        QCOMPARE(balance("100001"), Money::fromYuan(4300));
        // The list must be refreshed too: the operator reads the balance there, and an old figure
        // could look like a top-up that had failed.
        QCOMPARE(Money::fromVariant(w.ADOQueryCardList->field(S("余额")).value()), Money::fromYuan(4300));
        QCOMPARE(receipts.size(), 1);
        QCOMPARE(receipts[0], QStringList({S("*****会员卡充值小票*****"), S("会员卡编号：100001"), S("充值前余额：4200.00"),
                                           S("充值后余额：4300.00"), QString(40, QLatin1Char('-')), S("收银员：张明(000001)"),
                                           S("实收金额：90.00")}));
        // Puts back the balance the next tests start from. The history row of the top-up stays.
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 4200 WHERE 会员卡编号 = '100001'"));
    }

    // The search's date pickers show today and can pick it: a pick of the
    // date shown writes it as well as a pick of another.
    void datePickersPickToday()
    {
        TfrmMemCardMgr w;
        const QDate today = Clock::now().date();
        QCOMPARE(w.DateTimePicker1->date(), today);
        // The picker already shows today, so choosing today changes no date and a handler tied to
        // date changes would stay silent. The calendar's clicked signal covers this case, and it
        // is sent directly since no popup is opened here.
        emit w.DateTimePicker1->calendarWidget()->clicked(today);
        QCOMPARE(w.EditSSendDate->text(), today.toString(S("yyyy-MM-dd")));
        emit w.DateTimePicker6->calendarWidget()->clicked(today.addDays(-3));
        QCOMPARE(w.EditEAuditDate->text(), today.addDays(-3).toString(S("yyyy-MM-dd")));
        QCOMPARE(w.DateTimePicker6->date(), today.addDays(-3));
    }

    // A top-up is committed before its receipt prints: a printer that fails
    // leaves the money on the card and says so, with the printer's reason,
    // instead of an error that invites a second top-up.
    void topUpPrinterFails()
    {
        TfrmMemCardMgr w;
        QVERIFY(w.ADOQueryCardList->locate(S("会员卡编号"), S("100001")));
        // A path below an ordinary file can never be created as a folder, so printing fails on any
        // machine and under any user rights. The file object must stay alive until the click is
        // over.
        QTemporaryFile notADir;
        QVERIFY(notADir.open());
        qputenv("KTV_PRINT_SPOOL", (notADir.fileName() + S("/spool")).toUtf8());
        dlg::Script script;
        script.onModal(amounts(S("100"), S("90")));
        w.ToolButton8->click();
        qunsetenv("KTV_PRINT_SPOOL");
        QCOMPARE(script.messages().size(), 1);
        const QString said = script.lastMessage();
        // Just the fixed beginning is compared, up to the start of the printer's reason. The rest
        // depends on the temporary path.
        QVERIFY2(said.startsWith(S("会员卡100001已充值100.00元（实收90.00元），充值已入帐，请勿重复充值。\n\n小票没有打印出来：打印目录")),
                 qPrintable(said));
        QCOMPARE(script.records.last().icon, MsgIcon::Warning);
        // The 100 stays booked, 4200 to 4300, and the list shows it as well. A failed print must
        // not roll back or hide a top-up that is already committed.
        QCOMPARE(balance("100001"), Money::fromYuan(4300));
        QCOMPARE(Money::fromVariant(w.ADOQueryCardList->field(S("余额")).value()), Money::fromYuan(4300));
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 4200 WHERE 会员卡编号 = '100001'"));
    }

    // Pictures for a look by eye (KTV_SCREENSHOT_DIR): a top-up with no
    // printer at all, the message, and the card list afterwards.
    void topUpPrinterFailsScreens()
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        // Stays in scope to the end of the test, so the top-up below finds no printer.
        const test::NoPrinter noPrinter;
        // Pending events are processed before the grab so that layout and painting are complete. A
        // QVERIFY in a lambda returns from the lambda alone: a picture that can't be saved marks
        // the test as failed, and the remaining ones are still taken.
        auto save = [&](QWidget *w, const char *name) {
            w->show();
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
            w->hide();
        };
        TfrmMemCardMgr w;
        w.resize(1280, 800);
        QVERIFY(w.ADOQueryCardList->locate(S("会员卡编号"), S("100001")));
        dlg::Script script;
        script.onModal(amounts(S("500"), S("500")));
        w.ToolButton8->click();
        // The script answered the real message box, so nothing of it is left to photograph. Its
        // record is copied here and an equal box is built from the text, title and icon.
        const dlg::Record said = script.records.last();
        qInfo().noquote() << said.text;
        auto box = dlg::makeMessageBox(nullptr, said.text, said.title, said.icon, false);
        save(box.get(), "top-up-printer-failed");
        save(&w, "top-up-card-list-after");
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 4200 WHERE 会员卡编号 = '100001'"));
    }

    // On a card printer station: another card in the printer refuses before
    // the amounts; without the library nothing happens; the right card is
    // topped up, printed on and given its receipt.
    void topUpOnCardPrinter()
    {
        test::PrinterInstallation p;
        QVERIFY(p.device.isOpen());
        // The card library is looked up in the program folder, so this has to point at the
        // printer's installation before a window asks for it.
        setProgramDirForTests(p.inst.dir());
        dm->UseSCCardDrv = true;
        dm->SCDrvPort = 3;
        // Card 100002 is now the one in the printer. Topping up 100001 must therefore fail on the
        // comparison of numbers, and topping up 100002 further down must pass it.
        QCOMPARE(p.lib->writeCard("100002", 3), 1);
        TfrmMemCardMgr w;
        dlg::Script script;
        script.answerYes();
        w.TopUpMemberCard(S("100001"));
        // No amounts dialog was scripted, and the messages end with the mismatch: the card is
        // compared before the operator is asked for money.
        QCOMPARE(script.messages(), QStringList({S("请插入视窗卡"), S("插入卡号与所选充值卡号不符！")}));
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(balance("100001"), Money::fromYuan(4200));

        script.clear();
        script.answerYes();
        script.onModal(amounts(S("500"), S("500")));
        QStringList face;
        // Collects what the simulated printer puts on the card itself, which is separate from the
        // paper receipt caught by receiptsDuring.
        connect(&p.device, &ktvcards::CardPrinterDevice::printed, this, [&](const QStringList &lines) { face = lines; });
        const auto receipts = receiptsDuring([&] { w.TopUpMemberCard(S("100002")); });
        QCOMPARE(script.messages(), QStringList({S("请插入视窗卡"), S("请再插入视窗卡后，点击确定\"按钮\"。")}));
        // 1500 plus 500. The same 2000 must then appear in three places: the table, the receipt
        // and the printed face of the card.
        QCOMPARE(balance("100002"), Money::fromYuan(2000));
        QCOMPARE(receipts.size(), 1);
        QVERIFY(receipts[0].contains(S("充值后余额：2000.00")));
        QVERIFY2(face.join(QLatin1Char('|')).contains(S("2000")), qPrintable(face.join(QLatin1Char('|'))));

        // No card printer library: no top-up, no message.
        setProgramDirForTests(QString());
        // An installation with no card library in it. The operator is still asked to insert the
        // card, then the top-up ends silently and the balance stays at 2000.
        test::Installation bare({});
        setProgramDirForTests(bare.dir());
        script.clear();
        script.answerYes();
        w.TopUpMemberCard(S("100002"));
        QCOMPARE(script.messages(), QStringList{S("请插入视窗卡")});
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(balance("100002"), Money::fromYuan(2000));
        // The program folder and the printer flag outlive this test, while the folders of its
        // installations do not. They are reset here so that the next test doesn't search a deleted
        // folder or wait for a printer.
        setProgramDirForTests(QString());
        dm->UseSCCardDrv = false;
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 1500 WHERE 会员卡编号 = '100002'"));
    }


    // A new card: the number rule, a class choice, a number taken, the set
    // values and the sale it records.
    void editorNewCard()
    {
        // Without a card number the editor opens for a new card. The two page labels checked below
        // are disabled, as there is no stored card yet whose history they could list.
        TfrmMemCardInfo w(nullptr);
        QVERIFY(w.LabelCaption->text().endsWith(S(" (新建会员卡)")));
        QVERIFY(w.PanelHint->isVisibleTo(&w) && w.TimerFlash->isActive());
        QVERIFY(!w.LabelD->isEnabled() && !w.LabelF->isEnabled());
        QCOMPARE(w.DBEdit13->text(), S("999999"));
        dlg::Script script;
        w.BtnMarkICCard->click();
        QCOMPARE(script.lastMessage(), S("编缉状态不能制卡！"));
        // Six characters without blanks.
        for (const char *typed : {"30002 ", "3000", ""}) {
            // "30002 " is six characters long but has five without its blank, "3000" has four and
            // the last is empty. Each gives the number rule, and the result stays 0 because the
            // editor remains open.
            script.clear();
            w.DBEditCardNo->setText(S(typed));
            w.BtnOK->click();
            QCOMPARE(script.messages(), QStringList{cardNumberRuleText()});
            QCOMPARE(w.result(), 0);
        }
        w.DBEditCardNo->setText(S("300001"));
        emit w.DBEditCardNo->textEdited(S("300001"));
        QVERIFY(!w.PanelHint->isVisibleTo(&w) && !w.TimerFlash->isActive());
        // Choosing the class copies its settings into the new card: the rights, the discount of 88
        // and the face value of 5000, which also becomes the opening balance.
        w.DBCBoxMemCardType->setCurrentText(S("金卡"));
        QVERIFY(w.DBCheckBox1->isChecked() && w.DBCheckBox5->isChecked() && !w.DBCheckBox4->isChecked());
        QCOMPARE(w.DBEdit17->text(), S("88"));
        QCOMPARE(w.DBEditParValue->text(), S("5000"));
        QCOMPARE(w.LabelBalance->text(), S("5000"));
        type(w.findChild<QLineEdit *>(S("DBEdit_姓名")), S("新会员"));
        w.BtnOK->click();
        QCOMPARE(w.result(), int(mrOk));
        const QString today = QDate::currentDate().toString(S("yyyy-MM-dd"));
        // The row checks values that no one typed: the balance comes from the class, money
        // received is 0.00, the expiry is 365 days after issue and the seller is the signed-on
        // operator. The daily limit is the 999999 the form offered at the start.
        QCOMPARE(row(S("SELECT 类别代码, 类别名称, 余额, 实收金额, 积分, 制卡次数, 状态代码, 发卡日期, 截止日期, 发卡人姓名, 当日消费限制 "
                       "FROM T_会员卡信息 WHERE 会员卡编号 = '300001'")),
                 QStringList({S("01"), S("金卡"), S("5000.00"), S("0.00"), S("1"), S("0"), S("0"), today,
                              QDate::currentDate().addDays(365).toString(S("yyyy-MM-dd")), S("张明"), S("999999.00")}));
        QCOMPARE(row(S("SELECT 姓名 FROM T_会员档案 WHERE 会员卡编号 = '300001'")), QStringList{S("新会员")});
        // The date is matched as a prefix, so the check holds whether or not the view adds a time
        // to it. Saving the card is enough for the sale to appear; no separate step records it.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM V_会员卡销售明细 WHERE 会员卡编号 = '300001' AND 销售日期 LIKE :d"),
                        {{S("d"), today + S("%")}}).toInt(), 1);

        // Without a class; then a number already taken.
        TfrmMemCardInfo plain(nullptr);
        plain.DBEditCardNo->setText(S("300002"));
        plain.BtnOK->click();
        QCOMPARE(plain.result(), int(mrOk));
        // COALESCE makes a null class and an empty one look alike, so either way of storing "no
        // class" passes. Without a class there is no face value, and the balance is 0.00.
        QCOMPARE(row(S("SELECT COALESCE(类别代码, ''), COALESCE(类别名称, ''), 余额 FROM T_会员卡信息 WHERE 会员卡编号 = '300002'")),
                 QStringList({QString(), QString(), S("0.00")}));
        TfrmMemCardInfo taken(nullptr);
        taken.DBEditCardNo->setText(S("100001"));
        type(taken.findChild<QLineEdit *>(S("DBEdit_姓名")), S("冒名"));
        // The count is taken before the attempt to prove that a refused number leaves no
        // half-saved record: neither an extra member file nor a changed name on the card that
        // already owns the number.
        const int files = scalar(db, S("SELECT COUNT(*) FROM T_会员档案")).toInt();
        script.clear();
        taken.BtnOK->click();
        QCOMPARE(script.messages(), QStringList{cardNumberTakenText()});
        QCOMPARE(script.records.last().title, S("Travok娱乐卡管理"));
        QCOMPARE(taken.result(), 0);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_会员档案")).toInt(), files);
        QCOMPARE(row(S("SELECT 姓名 FROM T_会员档案 WHERE 会员卡编号 = '100001'")), QStringList{S("陈建国")});
    }

    // An existing card saves only what the operator changed: a top-up made
    // meanwhile stays; read-only it offers no save.
    void editorSave()
    {
        TfrmMemCardInfo w(nullptr, S("100002"), true);
        QVERIFY(w.LabelCaption->text().endsWith(S(" (编辑模式)")));
        // The first condition, written with a double negative, holds when the number box is
        // read-only. The number and the class of an existing card can't be changed in this editor.
        QVERIFY(!w.DBEditCardNo->isReadOnly() == false && !w.DBCBoxMemCardType->isEnabled());
        QCOMPARE(w.LabelBalance->text(), S("1500.00"));
        type(w.findChild<QLineEdit *>(S("DBEdit_手机")), S("13911112222"));
        type(w.DBMemo2, S("常客"));
        // The top-up and the points change happen behind the open editor, which still holds
        // 1500.00 and the old points. They stand for another station's work between load and save.
        procs::PlusMoney p{.cardNo = S("100002"), .plusMoney = Money::fromYuan(300), .factMoney = Money::fromYuan(300),
                           .userName = S("李红"), .userId = S("000002")};
        QVERIFY(p.call(db).done());
        execSql(db, S("UPDATE T_会员卡信息 SET 积分 = 77 WHERE 会员卡编号 = '100002'"));
        w.BtnOK->click();
        QCOMPARE(w.result(), int(mrOk));
        // The phone number isn't listed because it belongs to the member file. Of the card's own
        // columns just the remark was typed into, so it alone may be written.
        QCOMPARE(w.changedCardColumns(), QSet<QString>{S("状态描述")});
        // 1500 plus 300 gives 1800, and the points stay 77. If the save wrote back the whole row
        // as loaded, both would return to their old values and the top-up would be lost.
        QCOMPARE(row(S("SELECT 余额, 积分, 状态描述 FROM T_会员卡信息 WHERE 会员卡编号 = '100002'")),
                 QStringList({S("1800.00"), S("77"), S("常客")}));
        QCOMPARE(row(S("SELECT 手机, 姓名 FROM T_会员档案 WHERE 会员卡编号 = '100002'")),
                 QStringList({S("13911112222"), S("林美玲")}));
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 1500, 积分 = 15 WHERE 会员卡编号 = '100002'"));

        TfrmMemCardInfo ro(nullptr, S("100002"), false);
        QVERIFY(ro.LabelCaption->text().endsWith(S(" (只读模式)")));
        QVERIFY(!ro.BtnOK->isVisibleTo(&ro) && !ro.BtnMarkICCard->isVisibleTo(&ro));
        QVERIFY(ro.DBMemo2->isReadOnly());
        // The history pages list the card's rows.
        w.LabelF->click();
        QVERIFY(w.ADOQueryPushMoneyHis->recordCount() >= 1);
        w.LabelD->click();
        QCOMPARE(w.Notebook->currentIndex(), 2);
        // Even in edit mode the liquor page offers none of these three buttons here.
        for (QPushButton *b : {w.BtnDrinkLibDelItem, w.BtnDrinkPost, w.BtnDrinkGet}) QVERIFY(!b->isVisibleTo(&w));
    }

    // Another station saves the card while this editor is open: a column
    // both changed is refused here with nothing written and the other
    // station's value kept; a column only this editor changed is saved.
    void editorAfterAnotherStationSaved_data()
    {
        // The first two rows make both stations change one column, once in the member file and
        // once in the card, because both tables need the check. The third has each station change
        // a column of its own.
        QTest::addColumn<QString>("theirs");     // the column the other station changes
        QTest::addColumn<QString>("mine");
        QTest::addColumn<bool>("refused");
        QTest::newRow("member file, same column") << S("手机") << S("手机") << true;
        QTest::newRow("card, same column") << S("状态描述") << S("状态描述") << true;
        QTest::newRow("different columns") << S("手机") << S("状态描述") << false;
    }
    void editorAfterAnotherStationSaved()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(bool, refused);
        const char *card = "100004";
        // Both columns are set to known values before the editor loads them, since the row before
        // has left the other station's text in one of them.
        execSql(db, S("UPDATE T_会员档案 SET 手机 = '13000000000' WHERE 会员卡编号 = '100004'"));
        execSql(db, S("UPDATE T_会员卡信息 SET 状态描述 = '' WHERE 会员卡编号 = '100004'"));
        auto box = [](TfrmMemCardInfo &w, const QString &field) {
            return field == S("手机") ? w.findChild<QLineEdit *>(S("DBEdit_手机")) : static_cast<QLineEdit *>(w.DBMemo2);
        };
        // Column and table names can't be bound as parameters, so they are put into the text from
        // the fixed names of the data rows. The card number is still bound.
        auto stored = [&](const QString &field) {
            return scalar(db, S("SELECT %1 FROM %2 WHERE 会员卡编号 = :c")
                                  .arg(field, field == S("手机") ? S("T_会员档案") : S("T_会员卡信息")),
                          {{S("c"), S(card)}})
                .toString()
                .trimmed();
        };
        // The order matters: this editor loads the card first, then the other process saves, then
        // this one saves. Opened later, it would already hold the new value and there would be
        // nothing to refuse.
        TfrmMemCardInfo w(nullptr, S(card), true);
        type(box(w, mine), S("13911112222"));
        QProcess other;
        // The same program is started again with "--child", so a separate process with its own
        // connection does the other save. The wait lets it finish before this editor goes on.
        other.start(QCoreApplication::applicationFilePath(), {S("--child"), inst->dir(), S(card), theirs, S("13722223333")});
        QVERIFY(other.waitForFinished(600000));
        QCOMPARE(QString::fromUtf8(other.readAllStandardOutput()).trimmed(), S("1|"));
        dlg::Script s;
        w.BtnOK->click();
        // This holds in all three cases: whether the save here is refused or accepted, the value
        // the other station stored is never overwritten.
        QCOMPARE(stored(theirs), S("13722223333"));
        if (refused) {
            QCOMPARE(s.lastMessage(), staleRecordText());
            QCOMPARE(w.result(), 0);                     // still open
        } else {
            QCOMPARE(s.messages(), QStringList());
            QCOMPARE(w.result(), int(mrOk));
            QCOMPARE(stored(mine), S("13911112222"));
        }
    }

    // "制卡" on the contactless reader stores the card's serial, again on a
    // second card; on the card printer it writes and prints the card.
    void editorMakeCard()
    {
        // The local installation hides the member of the same name on purpose: this test needs the
        // library of the contactless reader.
        test::Installation inst({S("libmwrf32.so")});
        setProgramDirForTests(inst.dir());
        test::CardReaders readers;
        readers.put("rf", readers.newRfCard(S("blank"), 5151));
        // With no serial stored, the first card is made without a question. The replacement
        // question tested further down depends on the serial stored by this first run.
        execSql(db, S("UPDATE T_会员卡信息 SET cardserial = NULL WHERE 会员卡编号 = '100003'"));   // no card made yet
        TfrmMemCardInfo w(nullptr, S("100003"), true);
        dlg::Script script;
        w.BtnMarkICCard->click();
        QCOMPARE(script.lastMessage(), S("执行制卡成功。"));
        // The stored serial is that of the card on the reader, 5151. The count of cards made stays
        // 0 in this path.
        QCOMPARE(row(S("SELECT cardserial, 制卡次数 FROM T_会员卡信息 WHERE 会员卡编号 = '100003'")),
                 QStringList({S("5151"), S("0")}));
        // A card is made already: asked first; No writes nothing.
        readers.put("rf", readers.newRfCard(S("second"), 6262));
        script.clear();
        script.answerNo();
        w.BtnMarkICCard->click();
        QCOMPARE(script.messages().size(), 1);
        QVERIFY(script.lastMessage().contains(S("已经制作过IC卡")));
        // After No the new card on the reader is ignored, and the first card, 5151, remains the
        // one that belongs to the account.
        QCOMPARE(row(S("SELECT cardserial FROM T_会员卡信息 WHERE 会员卡编号 = '100003'")), QStringList{S("5151")});
        script.answerYes();
        w.BtnMarkICCard->click();
        QCOMPARE(row(S("SELECT cardserial FROM T_会员卡信息 WHERE 会员卡编号 = '100003'")), QStringList{S("6262")});
        // With the reader empty, even a Yes can't succeed. The serial may be replaced only after a
        // card was really written, so 6262 must survive the failure.
        readers.take("rf");
        script.clear();
        script.answerYes();
        w.BtnMarkICCard->click();
        QCOMPARE(script.lastMessage(), S("执行制卡失败。"));
        QCOMPARE(row(S("SELECT cardserial FROM T_会员卡信息 WHERE 会员卡编号 = '100003'")), QStringList{S("6262")});
        setProgramDirForTests(QString());

        test::PrinterInstallation p;
        setProgramDirForTests(p.inst.dir());
        dm->UseSCCardDrv = true;
        dm->SCDrvPort = 3;
        QStringList face;
        connect(&p.device, &ktvcards::CardPrinterDevice::printed, this, [&](const QStringList &lines) { face = lines; });
        script.clear();
        w.BtnMarkICCard->click();
        QCOMPARE(script.lastMessage(), S("视窗卡执行制卡成功。"));
        QVERIFY(p.commands().contains(quint8(0x39)));
        QVERIFY2(face.join(QLatin1Char('|')).contains(S("100003")), qPrintable(face.join(QLatin1Char('|'))));
        // From here on the editor talks to a port without a printer behind it. It must report the
        // failure in the printer's own words and not claim a finished card.
        dm->SCDrvPort = 9;   // a port that leads nowhere
        p.replyTimes(300, 100);
        script.clear();
        w.BtnMarkICCard->click();
        QCOMPARE(script.lastMessage(), S("视窗卡执行制卡失败。"));
        dm->UseSCCardDrv = false;
        setProgramDirForTests(QString());
        // Gives the card back its serial, and the lines above switch the printer off again, since
        // both are shared with the tests that follow.
        execSql(db, S("UPDATE T_会员卡信息 SET cardserial = '2000100003' WHERE 会员卡编号 = '100003'"));
    }

    // "制卡" in the member window stores the serial of the card written, so
    // the card pays; replacing a card in use is asked first.
    void memberWindowMakeCard()
    {
        test::Installation inst({S("libmwrf32.so")});
        setProgramDirForTests(inst.dir());
        test::CardReaders readers;
        const QString cfg = etcPath(S("Device.config"));
        IniFile(cfg).writeBool(S("LocalRunCfg"), S("UseICCardDrv"), true);
        auto serial = [&] { return row(S("SELECT COALESCE(cardserial, '') FROM T_会员卡信息 WHERE 会员卡编号 = '100002'")); };
        execSql(db, S("UPDATE T_会员卡信息 SET cardserial = NULL WHERE 会员卡编号 = '100002'"));
        dlg::Script script;
        // Runs one visit to the member window. The inner script is queued just before the click
        // because the click opens the write prompt modally, and the window is closed at the end so
        // that the show call can return. Passing nullptr states that no prompt is expected.
        auto make = [&](const dlg::ModalScript &onPrompt) {
            script.onModal([&](QDialog *d) {
                auto *w = static_cast<TfrmMemberInfo *>(d);
                if (onPrompt) script.onModal(onPrompt);
                w->ToolBtnMarkCard->click();
                w->done(mrCancel);
            });
            showMemberInfoForCard(nullptr, S("100002"));
        };
        auto enter = [](QDialog *d) { static_cast<TfrmInsertICWait *>(d)->ActionWriteCard->trigger(); };
        readers.put("rf", readers.newRfCard(S("first"), 7171));
        make(enter);
        QCOMPARE(script.messages(), QStringList{S("执行制卡成功。")});
        QCOMPARE(serial(), QStringList{S("7171")});
        // Another card over the one in use: asked; No leaves the first card paying.
        readers.put("rf", readers.newRfCard(S("second"), 8282));
        script.clear();
        script.answerNo();
        make(nullptr);   // no write prompt
        // One message, the question, and no write prompt. 7171 stays stored, so a card the
        // operator declined to replace goes on working.
        QCOMPARE(script.messages().size(), 1);
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(serial(), QStringList{S("7171")});
        script.clear();
        script.answerYes();
        make(enter);
        // The question and the success message make two. The serial changes from 7171 to 8282
        // together with the card that was written.
        QCOMPARE(script.messages().size(), 2);
        QCOMPARE(script.messages().last(), S("执行制卡成功。"));
        QCOMPARE(serial(), QStringList{S("8282")});
        // The prompt left with Esc: nothing said, nothing stored.
        script.clear();
        script.answerYes();
        make([](QDialog *d) { d->done(mrCancel); });
        // Just the question appears: leaving the prompt is neither a success nor a failure, and
        // 8282 remains stored.
        QCOMPARE(script.messages().size(), 1);
        QCOMPARE(serial(), QStringList{S("8282")});
        IniFile(cfg).writeBool(S("LocalRunCfg"), S("UseICCardDrv"), false);
        setProgramDirForTests(QString());
        execSql(db, S("UPDATE T_会员卡信息 SET cardserial = '2000100002' WHERE 会员卡编号 = '100002'"));
    }

    // Exchanges of 30 and 150 of 100 points, approved by the manager's own card.
    void editorExchange()
    {
        // A round start for the sums below: 100 less 30 leaves 70, and 150 is then more than the
        // card has.
        execSql(db, S("UPDATE T_会员卡信息 SET 积分 = 100 WHERE 会员卡编号 = '100001'"));
        test::Installation inst({S("libmwrf32.so")});
        setProgramDirForTests(inst.dir());
        test::CardReaders readers;
        TfrmMemCardInfo w(nullptr, S("100001"), true);
        dlg::Script script;
        // Without a card, and with his number on another card: no right.
        w.SpeedButton1->click();
        // This card carries the manager's number but another serial, 4242, and is refused just
        // like an empty reader. The same number with the serial 1000000011 is accepted further
        // down, so the number alone gives no right.
        readers.put("rf", readers.newRfCard(S("copy"), 4242, "000011"));
        w.SpeedButton1->click();
        QCOMPARE(script.messages(), QStringList({noExchangeRightText(), noExchangeRightText()}));
        readers.put("rf", readers.newRfCard(S("huang"), 1000000011u, "000011"));
        script.clear();
        script.onModal(test::inputCount(S("30")));
        w.SpeedButton1->click();
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(w.LabelPoints->text(), S("70"));
        script.onModal(test::inputCount(S("150")));
        w.SpeedButton1->click();
        // 150 is compared with the 70 points left and refused. The points stay at 70 and the log
        // holds one row, for the exchange of 30.
        QCOMPARE(script.messages(), QStringList{S("兑换积分不能大于会员卡的现有积分。")});
        QCOMPARE(row(S("SELECT 积分 FROM T_会员卡信息 WHERE 会员卡编号 = '100001'")), QStringList{S("70")});
        QCOMPARE(logs("积分兑换"), 1);
        setProgramDirForTests(QString());
        execSql(db, S("UPDATE T_会员卡信息 SET 积分 = 80 WHERE 会员卡编号 = '100001'"));
    }

    // The editor's top-up goes through the open card manager.
    void editorTopUp()
    {
        TfrmMemCardMgr manager;
        TfrmMemCardInfo w(&manager, S("100001"), true);
        dlg::Script script;
        script.onModal(amounts(S("10"), S("10")));
        // The receipts aren't examined. The helper is used to send the printing to a temporary
        // folder that is removed afterwards.
        receiptsDuring([&] { w.BtnMCPlusMoney->click(); });
        QCOMPARE(balance("100001"), Money::fromYuan(4210));
        // The editor goes on showing the balance it loaded when it was opened, while the table
        // already holds 4210.
        QCOMPARE(w.LabelBalance->text(), S("4200.00"));
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 4200 WHERE 会员卡编号 = '100001'"));
    }

    void findMember_data()
    {
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<QStringList>("boxes");   // card number, name, certificate
        QTest::addColumn<QStringList>("found");
        // The fuzzy search matches any part of the text, so "1000" finds all seven cards. "12" is
        // in none of their numbers and finds nothing either way.
        QTest::newRow("fuzzy 1000") << true << QStringList{S("1000"), S(""), S("")}
                                    << QStringList{S("100001"), S("100002"), S("100003"), S("100004"), S("100005"), S("100006"), S("100007")};
        QTest::newRow("fuzzy 12") << true << QStringList{S("12"), S(""), S("")} << QStringList();
        QTest::newRow("exact 12") << false << QStringList{S("12"), S(""), S("")} << QStringList();
        QTest::newRow("exact number") << false << QStringList{S("100002"), S(""), S("")} << QStringList{S("100002")};
        QTest::newRow("name 林") << true << QStringList{S(""), S("林"), S("")} << QStringList{S("100002")};
        QTest::newRow("certificate") << true << QStringList{S(""), S(""), S("44010419800618")} << QStringList{S("100001")};
    }
    // Fuzzy and exact search; a hit shows the grid and enables OK.
    void findMember()
    {
        QFETCH(bool, fuzzy);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, found);
        // The window fills the two datasets of the data module instead of ones of its own, which
        // is why the results are read from dm below.
        TfrmFindMember f(nullptr, dm->ADOQueryMemberInfo, dm->ADOQueryMemberCard);
        QVERIFY(!f.BtnOK->isEnabled());
        f.CheckBox1->setChecked(fuzzy);
        f.EditMemberCardNo->setText(boxes[0]);
        f.EditMemberName->setText(boxes[1]);
        f.EditMemberCertfID->setText(boxes[2]);
        dlg::Script script;
        f.BtnFind->click();
        QStringList got;
        for (int r = 0; r < dm->ADOQueryMemberInfo->recordCount(); ++r)
            got << dm->ADOQueryMemberInfo->valueAt(r, S("会员卡编号")).toString().trimmed();
        // editorNewCard has added 300001 and 300002. Dropping them keeps the expected lists the
        // same when this test is run alone.
        got.removeIf([](const QString &n) { return n.startsWith(QLatin1Char('3')); });   // the editor's new cards
        QCOMPARE(got, found);
        QCOMPARE(f.BtnOK->isEnabled(), !found.isEmpty());
        QCOMPARE(script.messages(), found.isEmpty() ? QStringList{S("没有找到符合条件的会员！")} : QStringList());
        if (!found.isEmpty()) QCOMPARE(f.height(), 420);
    }

    // Blanks count as empty (every member); entering a box empties all
    // three; choosing another row reloads both datasets for it; mode 1
    // opens the member view.
    void findMemberChoice()
    {
        TfrmFindMember f(nullptr, dm->ADOQueryMemberInfo, dm->ADOQueryMemberCard);
        dlg::Script script;
        // The button is normally disabled without a hit. It is enabled by hand and the dataset
        // closed, so that the check behind the button is reached too.
        f.BtnOK->setEnabled(true);
        dm->ADOQueryMemberInfo->close();
        f.BtnOK->click();
        QCOMPARE(script.lastMessage(), S("没有【会员记录】，操作不能继续。"));
        f.EditMemberCardNo->setText(S("   "));
        f.BtnFind->click();
        // The new cards may or may not be there, so a lower limit is checked instead of an exact
        // count. The first row's card is loaded into the second dataset at once.
        QVERIFY(dm->ADOQueryMemberInfo->recordCount() >= 6);
        QCOMPARE(dm->ADOQueryMemberCard->field(S("会员卡编号")).asTrimmed(), S("100001"));
        f.EditMemberName->setText(S("x"));
        QFocusEvent in(QEvent::FocusIn);
        // The focus event is delivered straight to the box, so the test doesn't depend on an
        // active window, which can't be relied on offscreen.
        QCoreApplication::sendEvent(f.EditMemberCertfID, &in);
        QVERIFY(f.EditMemberName->text().isEmpty() && f.EditMemberCardNo->text().isEmpty());
        // Rows count from 0, so row 2 is the third card, 100003. After OK the member dataset holds
        // this one record, no longer the whole search result.
        QVERIFY(f.DBGrid1->selectRow(2));
        f.BtnOK->click();
        QCOMPARE(f.result(), int(mrOk));
        QCOMPARE(f.MemberCardNo, S("100003"));
        QCOMPARE(f.MemberName, S("周%东"));
        QCOMPARE(dm->ADOQueryMemberInfo->recordCount(), 1);
        QCOMPARE(dm->ADOQueryMemberCard->field(S("会员卡编号")).asTrimmed(), S("100003"));

        TfrmFindMember open(nullptr, dm->ADOQueryMemberInfo, dm->ADOQueryMemberCard, 1);
        QString opened;
        // In this mode the choice is passed to the callback, which here just notes the card number
        // it was given.
        open.OpenMember = [&](const QString &card) { opened = card; };
        open.EditMemberCardNo->setText(S("100002"));
        open.BtnFind->click();
        open.BtnOK->click();
        QCOMPARE(opened, S("100002"));
    }

    // The member window names state 1 lost and 2 frozen; a release writes 0;
    // a change needs the member right and the state shown.
    void memberWindow()
    {
        // State 2 is frozen in this window but lost in the card manager, and state 1 is the other
        // way round. Both windows write the same column, so the tests keep each window's own
        // wording.
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 2 WHERE 会员卡编号 = '100005'"));
        const int before = logs("会员卡状态");
        dlg::Script script;
        auto open = [&](const char *card) {
            showMemberInfoForCard(nullptr, S(card));
        };
        // The script runs while the show call is waiting, so the whole conversation takes place
        // inside it. The messages are compared after the window has closed.
        script.onModal([&](QDialog *d) {
            auto *w = static_cast<TfrmMemberInfo *>(d);
            QCOMPARE(w->PanelStateDesc->text(), S("此会员卡已经被冻结，不能使用。"));
            QVERIFY(w->ToolBtn_CardStateSet_Fize->isChecked());
            QCOMPARE(w->ToolBtn_CardStateSet_Fize->text(), S("解除冻结"));
            QVERIFY(!w->findChild<QToolButton *>(S("ToolBtnSave"))->isVisibleTo(w));
            // Without the right: refused, the button back where it was.
            dm->RightMember = false;
            w->ToolBtn_CardStateSet_Fize->click();
            dm->RightMember = true;
            // The refused click has toggled the button, so the window must set it back to frozen.
            // The right is already restored at this point, ready for the permitted click.
            QVERIFY(w->ToolBtn_CardStateSet_Fize->isChecked());
            script.answerYes();
            w->ToolBtn_CardStateSet_Fize->click();
            QCOMPARE(w->PanelStateDesc->text(), S("此会员卡可正常使用。"));
            // Another station froze it meanwhile: refused.
            execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 3 WHERE 会员卡编号 = '100005'"));
            script.answerYes();
            // The window believes the card is free again, state 0, while the table has just been
            // set to 3. After the Yes the change is refused, and the window reloads and shows the
            // card as cancelled.
            w->ToolBtn_CardStateSet_Losted->click();
            QCOMPARE(w->PanelStateDesc->text(), S("此会员卡已经被注销，不能使用。"));
            QVERIFY(w->ToolBtn_CardStateSet_Logoff->isChecked() && !w->ToolBtn_CardStateSet_Losted->isChecked());
            w->done(mrCancel);
        });
        open("100005");
        QCOMPARE(script.messages(),
                 QStringList({S("对不起，您没有针对【会员卡业务】的操作权限。"), S("是否设置此会员卡为【解除冻结】状态？"), S("操作成功！"),
                              S("是否设置此会员卡为【挂失】状态？"), cardStateChangedText()}));
        QCOMPARE(state("100005"), 3);
        // One row, for the release. Neither the click without the right nor the refused change is
        // logged.
        QCOMPARE(logs("会员卡状态"), before + 1);
        QVERIFY(!dm->ADOQueryMemberCard->isActive());
        // A card the manager froze (1) shows here as reported lost.
        script.clear();
        script.onModal([&](QDialog *d) {
            auto *w = static_cast<TfrmMemberInfo *>(d);
            QCOMPARE(w->PanelStateDesc->text(), S("此会员卡已经申请挂失，不能使用。"));
            QCOMPARE(w->ToolBtn_CardStateSet_Losted->text(), S("解除挂失"));
            w->done(mrCancel);
        });
        // The card still has state 1 from managerStateChange.
        open("100004");
        script.clear();
        open("999999");
        // For an unknown number the message comes instead of the window, so no script for a dialog
        // is queued.
        QCOMPARE(script.messages(), QStringList{S("没有找到符合条件的会员！")});
        // Without a card nothing can be set or written.
        TfrmMemberInfo none(nullptr);
        QVERIFY(!none.ToolBtn_CardStateSet_Losted->isEnabled() && !none.ToolBtnMarkCard->isEnabled());
        // With no card loaded there is nothing to save, so the window may close without asking.
        QVERIFY(none.ConfirmUnsavedChanges());
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 2 WHERE 会员卡编号 = '100005'"));
    }

    // A period of one day, by seller; a class; details need a row.
    void cardSales()
    {
        // The four times lie one second either side of the limits of 14 March. 13 March 23:59:59
        // and 15 March 00:00:00 are outside; 00:00:00 and 23:59:59 on the 14th are inside. That
        // gives the 2 cards counted below, and shows that the end date covers its whole day.
        execSql(db, S("UPDATE T_会员卡信息 SET 发卡时间 = '2026-03-13 23:59:59' WHERE 会员卡编号 = '100001'"));
        execSql(db, S("UPDATE T_会员卡信息 SET 发卡时间 = '2026-03-14 00:00:00' WHERE 会员卡编号 = '100002'"));
        execSql(db, S("UPDATE T_会员卡信息 SET 发卡时间 = '2026-03-14 23:59:59' WHERE 会员卡编号 = '100003'"));
        execSql(db, S("UPDATE T_会员卡信息 SET 发卡时间 = '2026-03-15 00:00:00' WHERE 会员卡编号 = '100004'"));
        TfrmMemeberCardSellDetail w(nullptr);
        QCOMPARE(w.LabelTotal->text(), S("请先选择时间段，并查询。"));
        QCOMPARE(w.TreeView->topLevelItem(0)->childCount(), 2);
        dlg::Script script;
        w.BtnDetail->click();
        w.StartDatePicker->setDate(QDate(2026, 3, 14));
        w.EndDatePicker->setDate(QDate(2026, 3, 14));
        w.BitBtn3->click();
        QCOMPARE(w.LabelTotal->text(), S("销售会员卡：2   实收合计：4000.00 元"));
        QVERIFY(w.BtnDetail->isEnabled());
        // Part of the seller's name is enough. It leaves one of the two cards, 100002, with
        // 2000.00 of the 4000.00.
        w.CBox_SellMan->setEditText(S("李"));
        w.BitBtn3->click();
        QCOMPARE(w.LabelTotal->text(), S("销售会员卡：1   实收合计：2000.00 元"));
        script.onModal([](QDialog *d) {
            QCOMPARE(static_cast<TfrmMemberInfo *>(d)->CardNo, S("100002"));
            d->done(mrCancel);
        });
        w.BtnDetail->click();
        QCOMPARE(script.pendingModals(), 0);
        w.StartDatePicker->setDate(QDate(2020, 1, 1));
        w.EndDatePicker->setDate(QDate(2020, 1, 1));
        w.BitBtn3->click();
        // With no sales in the period the sum is blank and not 0.00, so the text has a gap before
        // its unit.
        QCOMPARE(w.LabelTotal->text(), S("销售会员卡：0   实收合计： 元"));
        QTreeWidgetItem *silver = w.TreeView->topLevelItem(0)->child(1);
        w.TreeView->setCurrentItem(silver);
        emit w.TreeView->itemClicked(silver, 0);
        QCOMPARE(w.LabelTotal->text(), S("销售会员卡：0   实收合计： 元"));
        // Choosing a class lists all its cards whatever the period, so the dates of 2020 no longer
        // apply. The label keeps the text of the last period search.
        QCOMPARE(dm->ADOQueryMC_SellDetail->recordCount(),
                 scalar(db, S("SELECT COUNT(*) FROM T_会员卡信息 WHERE 类别名称 = '银卡'")).toInt());
        w.done(mrCancel);
        // After the window is closed there is no current sale, so the details button has to answer
        // with a message and must not open a card.
        script.clear();
        w.BtnDetail->click();
        QCOMPARE(script.messages(), QStringList({S("请选择一条有效的会员卡销售记录。")}));
    }

    // Pictures of the windows for a look by eye, when KTV_SCREENSHOT_DIR is set.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        auto save = [&](QWidget *w, const char *name) {
            w->show();
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
        };
        {
            TfrmMemCardMgr w;
            w.resize(1280, 800);
            QVERIFY(w.ADOQueryCardList->locate(S("会员卡编号"), S("100002")));
            w.DBAdvStringGridClick();
            QTreeWidgetItem *gold = w.TreeViewCardType->topLevelItem(0)->child(0);
            w.TreeViewCardType->setCurrentItem(gold);
            save(&w, "card-manager");
            w.ToolBtnInstantOrder->click();
            save(&w, "card-manager-search");
        }
        {
            TfrmMemCardInfo w(nullptr, S("100001"), true);
            save(&w, "card-editor-member");
            for (TClickLabel *l : {w.LabelB, w.LabelD}) {
                l->click();
                // The page number goes into the file name, so each page gets its own picture. The
                // temporary text behind qPrintable lives until the call has ended.
                save(&w, qPrintable(S("card-editor-page%1").arg(w.Notebook->currentIndex())));
            }
            TfrmMemCardInfo topUps(nullptr, S("100007"), true);
            topUps.LabelF->click();
            save(&topUps, "card-editor-page4");
        }
        {
            TfrmMemCardInfo w(nullptr);
            w.LabelB->click();
            w.DBCBoxMemCardType->setCurrentText(S("金卡"));
            save(&w, "card-editor-new");
        }
        {
            dm->ADOQueryMemberCard->close();
            TfrmFindMember f(nullptr, dm->ADOQueryMemberInfo, dm->ADOQueryMemberCard);
            f.BtnFind->click();
            save(&f, "find-member");
            TfrmMemeberCardSellDetail sales(nullptr);
            sales.StartDatePicker->setDate(QDate(2024, 1, 1));
            sales.BitBtn3->click();
            save(&sales, "card-sales");
        }
        dlg::Script script;
        // The picture is taken from inside the script because the show call doesn't return until
        // the window is closed, and by then there would be nothing to grab.
        script.onModal([&](QDialog *d) {
            save(d, "member-window");
            d->done(mrCancel);
        });
        showMemberInfoForCard(nullptr, S("100004"));
    }

private:
    // Returns the first row as texts, or an empty list when the query fails or finds nothing. A
    // comparison with expected values then fails cleanly in both cases. Null columns come out as
    // empty texts.
    QStringList row(const QString &sql)
    {
        QSqlQuery q(db);
        QStringList out;
        if (!q.exec(sql) || !q.next()) return out;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Money columns read as money: SQLite keeps 5000 as a whole number.
            static const QStringList money{S("余额"), S("实收金额"), S("当日消费限制"), S("面值金额")};
            // Money is recognised by the column's name in the result, so a query that renames such
            // a column gets the raw value. Other values are trimmed, so padding in the stored text
            // doesn't matter.
            out << (money.contains(q.record().fieldName(i)) ? Money::fromVariant(v).toString() : v.toString().trimmed());
        }
        return out;
    }
};

// One program plays both parts: started normally it runs the tests, and with "--child" it runs
// childMain as the other station. The test starts its own executable for this, so no second
// program has to be built.
KTV_TEST_MAIN_WITH_CHILD(TstMemCardWindows, childMain)
#include "tst_memcardwindows.moc"
