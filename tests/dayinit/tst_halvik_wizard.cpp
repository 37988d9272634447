// The day-initialization wizard offscreen, both builds, on both engines.
#include "dayinit/FormMain.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Password.h"
#include "tests/dayinit/DayFixture.h"
#include "tests/support/TestVenue.h"
#include <QCloseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace ktv;
using namespace ktv::dayinit;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// The ruler line that opens each section of the check report. Its length counts, because
// allPassReport() compares the report line by line.
const QString kTildes(56, QLatin1Char('~'));
} // namespace

// Each test gets a fresh venue and a clock fixed at 02:00, drives a TfrmMain through its public
// buttons and fields, and reads the result from its widgets or from `db`. The passwords are set
// once for all tests, so a test that changes one has to put it back.
class TstHalvikWizard : public test::VenueTest<shared::TDModCore> {
    Q_OBJECT
    QTemporaryDir m_programDir;

    std::unique_ptr<TfrmMain> wizard(Edition e = Edition::Halvik)
    {
        auto w = std::make_unique<TfrmMain>(e);
        // The connection is attached before the window is shown, so the wizard works on the test's
        // database. The caller owns the window.
        w->attachConnection(tdb->connectionName());
        w->show();
        return w;
    }
    // With KTV_SCREENSHOT_DIR set, the window as shown, for looking at.
    static void snap(TfrmMain &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (!dir.isEmpty()) w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Blank lines of the report stay in the list as empty strings, so tests can check a line by
    // its position.
    static QStringList report(const TfrmMain &w) { return w.MemoChkDataReport->toPlainText().split(QLatin1Char('\n')); }
    static void type(TfrmMain &w, const QString &text)
    {
        // Sends real key events to the password field, so whatever is wired to typing runs too.
        // The keys go through Latin-1, which limits this to passwords in that character set.
        for (const QChar c : text) QTest::keyClick(w.EditPassword, c.toLatin1());
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // Lowers the cost of the password digest for the tests, and does so before the first
        // password is stored.
        setTestPasswordIterations(1000);
        setProgramDirForTests(m_programDir.path());
        QVERIFY(setOperationPassword(s("Halvik"), s("2468")));
        QVERIFY(setOperationPassword(s("Demo_Halvik"), s("abcde1234")));
    }
    void init()
    {
        openVenue();
        // The business day turns at noon, so at this hour the open day is still 2026-03-14.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(2, 0)));
    }
    void cleanup()
    {
        Clock::useSystem();
        closeVenue();
    }

    void allPassReport()
    {
        auto w = wizard();
        // The first page has nothing before it. The check runs on the way to the second page, and
        // Back is enabled there.
        QVERIFY(!w->BtnBack->isEnabled());
        w->BtnNextClick();
        QCOMPARE(report(*w), (QStringList{QString(), kTildes, s("检查未结帐房台和帐单 ..........................    OK"), QString(),
                                          QString(), QString(), kTildes,
                                          s("检查即付款落单项付款状态 ......................    OK")}));
        QVERIFY(w->BtnNext->isEnabled());
        QVERIFY(w->BtnBack->isEnabled());
    }

    void findingsBlock_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<bool>("blocked");
        // The edition travels as an int column and is cast back in the test. The same findings
        // stop the live edition but only inform in the practice one.
        QTest::newRow("Halvik") << int(Edition::Halvik) << true;
        QTest::newRow("Demo_Halvik") << int(Edition::Practice) << false;
    }
    // One open private-room bill, instant-pay bills open as expected, an
    // unpaid instant-pay line and a clerk owing -5.
    void findingsBlock()
    {
        QFETCH(int, edition);
        QFETCH(bool, blocked);
        test::DayWriter d(db, s("2026-03-14"));
        d.bill({s("2603140000001"), s("000013"), s("201"), 0, 0});
        // An open instant-pay bill in the hall is normal during the day, so the report below must
        // count 1 unsettled bill and not 2.
        d.bill({s("2603140000002"), s("000001"), s("大厅01"), 0, 1});
        d.line(s("2603140000002"), s("000001"), s("30"), s("1"), s("未付款"));
        execSql(db, s("UPDATE T_点单员 SET 当前落单金额 = -5 WHERE 员工代码 = '000010'"));
        auto w = wizard(Edition(edition));
        w->BtnNextClick();
        snap(*w, QStringLiteral("findings-") + QString::fromLatin1(QTest::currentDataTag()));
        const QStringList r = report(*w);
        QCOMPARE(r.contains(s("初始化向导不能继续。请先完结下述事物后重新运行本向导。")), blocked);
        // The blocking headline comes first and a blank line follows it. Without blocking, neither
        // is checked for at this place.
        if (blocked) QCOMPARE(r.value(1), QString());
        QVERIFY(r.contains(s("检查到有未结帐单或房台：     共1笔")));
        QVERIFY(r.contains(s("    房台：201   帐单号：2603140000001    开台时间:2026-03-14 20:00:00")));
        QVERIFY(r.contains(s("检查到有未付款的即付款落单项：     共1笔")));
        QVERIFY(r.contains(s("    房台：000001    品名:啤酒   点菜人:吴强   传菜人:郑敏")));
        QVERIFY(r.contains(s("    欠款人列表：")));
        QVERIFY(r.filter(s("      欠款人：郑敏(000010)   欠款额:-5")).size() == 1);
        QCOMPARE(w->BtnNext->isEnabled(), !blocked);
        // Back and Next again: the check runs again from an empty report.
        w->BtnBackClick();
        // Next was disabled by the findings, yet the first page has to offer it again, or the
        // check could never be repeated.
        QVERIFY(w->BtnNext->isEnabled());
        execSql(db, s("UPDATE T_点单员 SET 当前落单金额 = 0"));
        w->BtnNextClick();
        QCOMPARE(w->Notebook->currentIndex(), 1);
        // Only the debt was cleared. Its lines are gone, which shows the report was rebuilt, while
        // the open bill is still listed and still blocks the live edition.
        QVERIFY(report(*w).filter(s("欠款人")).isEmpty());
        QVERIFY(report(*w).contains(s("检查到有未结帐单或房台：     共1笔")));
        QCOMPARE(w->BtnNext->isEnabled(), !blocked);
    }

    // By keyboard: the wizard opens centred, Enter goes on page by page,
    // and a check that failed runs again once the business is finished.
    void byKeyboard()
    {
        test::writeClosableDay(db);
        // Reopens one bill of a day that could otherwise be closed, so that exactly this bill
        // holds the wizard up.
        execSql(db, s("UPDATE T_帐单库 SET 帐单状态代码 = 0 WHERE 帐单号 = '2603140000001'"));
        auto w = wizard();
        const QPoint centre = w->screen()->availableGeometry().center();
        // The distance is the horizontal plus the vertical offset, and up to 8 pixels are allowed
        // for frame and rounding.
        QVERIFY2((w->frameGeometry().center() - centre).manhattanLength() <= 8,
                 qPrintable(QStringLiteral("%1,%2").arg(w->frameGeometry().center().x()).arg(w->frameGeometry().center().y())));
        QTest::keyClick(w.get(), Qt::Key_Return);
        QCOMPARE(w->Notebook->currentIndex(), 1);
        QVERIFY(!w->BtnNext->isEnabled());
        snap(*w, QStringLiteral("keyboard-1-blocked"));
        // Enter must not get round the disabled Next button, so the page stays.
        QTest::keyClick(w.get(), Qt::Key_Return);
        QCOMPARE(w->Notebook->currentIndex(), 1);
        w->BtnBack->setFocus();
        // With the focus on Back, Enter presses Back and not Next.
        QTest::keyClick(w->BtnBack, Qt::Key_Return);
        QCOMPARE(w->Notebook->currentIndex(), 0);
        snap(*w, QStringLiteral("keyboard-0-again"));
        execSql(db, s("UPDATE T_帐单库 SET 帐单状态代码 = 1 WHERE 帐单号 = '2603140000001'"));
        QTest::keyClick(w.get(), Qt::Key_Return);
        QCOMPARE(w->Notebook->currentIndex(), 1);
        QVERIFY(!report(*w).contains(s("初始化向导不能继续。请先完结下述事物后重新运行本向导。")));
        QTest::keyClick(w.get(), Qt::Key_Return);
        QCOMPARE(w->Notebook->currentIndex(), 2);
        type(*w, s("2468"));
        // Enter in the password field checks the password and, if it is right, runs all the steps
        // before the call returns. The list is therefore complete on the next lines.
        QTest::keyClick(w->EditPassword, Qt::Key_Return);
        QCOMPARE(w->Notebook->currentIndex(), 3);
        QCOMPARE(w->ListBoxInitProc->count(), 14);
        QTest::keyClick(w.get(), Qt::Key_Return);
        QCOMPARE(w->Notebook->currentIndex(), 4);
        snap(*w, QStringLiteral("keyboard-4"));
        // On the last page Enter finishes the wizard, with exit code 0 after a run without
        // failures.
        QTest::keyClick(w.get(), Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->exitCode(), 0);
    }

    void dayNotBegun_data()
    {
        QTest::addColumn<int>("edition");
        QTest::newRow("Halvik") << int(Edition::Halvik);
        QTest::newRow("Demo_Halvik") << int(Edition::Practice);
    }
    // The open day is ahead of the clock (a close already ran this
    // morning): the check page says so and both builds stop there; after
    // noon the check passes.
    void dayNotBegun()
    {
        QFETCH(int, edition);
        // Moves the open day to the 15th while the clock stands at 02:00 on the 15th, an hour that
        // still counts as the 14th.
        execSql(db, s("UPDATE T_经营参数 SET 当前营业日期 = '2026-03-15'"));
        auto w = wizard(Edition(edition));
        w->BtnNextClick();
        QVERIFY(report(*w).contains(s("营业日期 2026-03-15 尚未开始（按当前时间仍是 2026-03-14 的营业日），不能进行营业初始化。"
                                      "请在 2026-03-15 12:00 以后再运行本向导。")));
        // Unlike the findings in findingsBlock(), this one puts the headline first and disables
        // Next in the practice edition as well.
        QCOMPARE(report(*w).value(0), s("初始化向导不能继续。请先完结下述事物后重新运行本向导。"));
        QVERIFY(!w->BtnNext->isEnabled());
        snap(*w, QStringLiteral("not-begun-") + QString::fromLatin1(QTest::currentDataTag()));
        // One minute past noon the 15th has begun. The clock alone changes nothing on the page;
        // going back and on again runs the check anew.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 1)));
        w->BtnBackClick();
        w->BtnNextClick();
        QVERIFY(report(*w).filter(s("尚未开始")).isEmpty());
        QVERIFY(w->BtnNext->isEnabled());
    }

    // The password is checked once per attempt (下一步 or Enter), never
    // per keystroke; a wrong one says so and keeps the page.
    void passwordCheckedOncePerAttempt()
    {
        auto w = wizard();
        int checks = 0;
        const auto check = w->CheckPassword;
        // CheckPassword is a replaceable member. The wrapper counts the calls and hands them on to
        // the original check, so the result stays genuine.
        w->CheckPassword = [&](const QString &typed) {
            ++checks;
            return check(typed);
        };
        w->BtnNextClick();
        w->BtnNextClick();
        QCOMPARE(w->Notebook->currentIndex(), 2);
        QVERIFY(w->LabelNoPassword->isHidden());
        QVERIFY(w->BtnNext->isEnabled());
        // The first four keys spell the right password and the fifth spoils it. A check on each
        // keystroke would have let it through on the way, so zero checks are expected here.
        type(*w, s("24689"));
        QCOMPARE(checks, 0);
        dlg::Script script;
        w->BtnNextClick();
        QCOMPARE(checks, 1);
        // The refused attempt shows one message and leaves the page as it was; the message count
        // grows only with refused attempts.
        QCOMPARE(script.messages(), QStringList{s("操作安全密码不正确，请重新输入。")});
        QCOMPARE(w->Notebook->currentIndex(), 2);
        w->EditPassword->clear();
        type(*w, s("246"));
        QTest::keyClick(w->EditPassword, Qt::Key_Return);
        QCOMPARE(checks, 2);
        QCOMPARE(script.messages().size(), 2);
        QCOMPARE(w->Notebook->currentIndex(), 2);
        // Back from the password page: Next as the check left it.
        w->BtnBackClick();
        QCOMPARE(w->Notebook->currentIndex(), 1);
        QVERIFY(w->BtnNext->isEnabled());
        w->BtnNextClick();
        // The wrong text stays selected: typing replaces it.
        type(*w, s("2468"));
        // If the refused 246 were not selected, the new keys would be added to it and the field
        // would read 2462468.
        QCOMPARE(w->EditPassword->text(), s("2468"));
        QCOMPARE(checks, 2);
        QTest::keyClick(w->EditPassword, Qt::Key_Return);
        QCOMPARE(checks, 3);
        // The third attempt is the right one, so the checks go up to 3 while the messages stay at
        // 2.
        QVERIFY2(script.messages().size() == 2, qPrintable(script.messages().join(QLatin1Char('|'))));
        QCOMPARE(w->Notebook->currentIndex(), 3);
        QCOMPARE(w->ListBoxInitProc->count(), 14);
    }

    // The settings files that hold the digest are the owner's only: made
    // so, and narrowed to it when they were readable by others.
    void passwordFilesOwnerOnly()
    {
        const QString path = etcPath(s("Halvik.ini"));
        // Opens the existing file to group and others first, so the next call has something to
        // narrow. The second file is removed beforehand to cover the case where it is created.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
        QVERIFY(setOperationPassword(s("Halvik"), s("2468")));
        const QString fresh = etcPath(s("Demo_Halvik_new.ini"));
        QFile::remove(fresh);
        QVERIFY(setOperationPassword(s("Demo_Halvik_new"), s("abcde1234")));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString &f : {path, fresh}) {
            // The mask holds every group and other permission, so an empty result means that none
            // of them is left.
            QCOMPARE(QFile::permissions(f) & others, QFileDevice::Permissions());
            QVERIFY(QFile::permissions(f) & QFileDevice::ReadOwner);
        }
        // Rewriting the file with new permissions must leave a digest that still matches the
        // password.
        QVERIFY(checkOperationPassword(s("Halvik"), s("2468")));
        QFile::remove(fresh);
    }

    // The practice build deletes history: its pages and steps say so.
    void practiceTexts()
    {
        auto w = wizard(Edition::Practice);
        QStringList texts;
        for (const QLabel *l : w->findChildren<QLabel *>()) texts << l->text();
        // The step texts aren't on any label before the run, so they are collected through
        // stepLabel(), whose index starts at 0.
        for (int i = 0; i < 14; ++i) texts << w->stepLabel(i);
        const QString all = texts.join(QLatin1Char('\n'));
        QVERIFY(!all.contains(s("写入历史库后")));
        // The dot doesn't match a line break, so with the texts joined by line breaks a match has
        // to lie within one line. Words from two separate labels can't combine into a false hit.
        QVERIFY(!QRegularExpression(s("提交.*到历史")).match(all).hasMatch());
        QVERIFY(all.contains(s("历史营业数据将被删除")));
        QCOMPARE(w->stepLabel(2), s("删除历史帐单库........."));
        auto live = wizard();
        QCOMPARE(live->stepLabel(2), s("提交当日已结帐单到历史帐单库........."));
        QCOMPARE(live->stepLabel(0), s("统计当日营业各项汇总信息到历史库........."));
        QCOMPARE(live->stepLabel(4), s("提交当日帐单付款方式明细到历史帐单付款方式明细库.........."));
    }

    void programWithoutConnection_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("engine");
        // Two programs by two engines give four rows. The engine of each row is set in the child's
        // environment, whichever engine this test itself runs on.
        for (const char *p : {"Halvik", "Demo_Halvik"})
            for (const char *e : {"sqlite", "postgres"})
                QTest::newRow((std::string(p) + "-" + e).c_str()) << s(p) << s(e);
    }
    // A wizard that cannot connect says so and ends with a failure code.
    void programWithoutConnection()
    {
        QFETCH(QString, program);
        QFETCH(QString, engine);
        test::Installation inst({program, s("libAmbrel.so"), s("libHalvikFramework.so")});
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
        env.insert(s("KTV_DIALOG_SCRIPT"), inst.path(s("none.json")));
        env.insert(s("KTV_DB_ENGINE"), engine);
        if (engine == s("sqlite")) {
            // The folder doesn't exist, so SQLite can neither open the file nor create it.
            env.insert(s("KTV_DB_FILE"), s("/nonexistent/venue.db"));
        } else {
            // A port nothing listens on.
            QTcpServer closed;
            // Listening makes the system pick a free port. The number is read and the socket
            // closed before the program starts, so the connection is refused.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            env.insert(s("KTV_DB_HOST"), s("127.0.0.1"));
            env.insert(s("KTV_DB_PORT"), QString::number(closed.serverPort()));
            closed.close();
            env.insert(s("KTV_DB_NAME"), s("venue"));
            env.insert(s("KTV_DB_USER"), s("nobody"));
        }
        QFile script(inst.path(s("none.json")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // An empty list of answers: the program's message goes to standard error, where it is
        // looked for below.
        script.write("[]");
        script.close();
        p.setProcessEnvironment(env);
        p.start(inst.path(program), {});
        QVERIFY(p.waitForFinished(600000));
        // Checked before the exit code, because the code means nothing after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(s("[message] 数据库连接失败: 数据库连接失败，请确认数据库服务器的IP地址或机器名是否正确")), qPrintable(err));
    }

    void passwordNotSet()
    {
        // Empties the stored password, so the password page has nothing to compare with and must
        // tell the user so.
        IniFile(etcPath(s("Halvik.ini"))).writeString(s("Security"), s("OperationPassword"), QString());
        auto w = wizard();
        w->BtnNextClick();
        w->BtnNextClick();
        QVERIFY(!w->LabelNoPassword->isHidden());
        QCOMPARE(w->LabelNoPassword->text(), s("未设置操作密码，请与系统管理员联系。"));
        QVERIFY(!w->EditPassword->isEnabled());
        w->EditPassword->setText(s("2468"));
        // Text put in by code reaches a disabled field too. It must not enable Next, even though
        // it would be the right password otherwise.
        QVERIFY(!w->BtnNext->isEnabled());
        // Puts the password back for the tests that follow, which type it again.
        QVERIFY(setOperationPassword(s("Halvik"), s("2468")));
    }

    void closingNeedsConfirmation()
    {
        auto w = wizard();
        QCloseEvent e;
        QApplication::sendEvent(w.get(), &e);
        // Closing the window by its frame is refused without a question; leaving goes through the
        // Cancel button.
        QVERIFY(!e.isAccepted());
        dlg::Script script;
        script.answerNo();
        w->BtnCancelClick();
        QVERIFY(w->isVisible());
        QCOMPARE(script.records.value(0).title, s("Travok娱乐管理"));
        QCOMPARE(script.lastMessage(), s("是否确定退出营业初始化向导？"));
        // Cancelling the question counts as No, so the window stays. Only Yes closes it, and
        // leaving this way still gives exit code 0.
        script.answerCancel();
        w->BtnCancelClick();
        QVERIFY(w->isVisible());
        script.answerYes();
        w->BtnCancelClick();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->exitCode(), 0);
    }

    void wholeRun_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("done");
        QTest::newRow("Halvik") << int(Edition::Halvik) << s("2468") << s("营业初始化成功");
        // The two editions differ in password and closing headline, and in what is left in the
        // history at the end.
        QTest::newRow("Demo_Halvik") << int(Edition::Practice) << s("abcde1234") << s("系统初始化成功");
    }
    void wholeRun()
    {
        QFETCH(int, edition);
        QFETCH(QString, password);
        QFETCH(QString, done);
        test::writeClosableDay(db);
        auto w = wizard(Edition(edition));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        snap(*w, tag + QStringLiteral("-0"));
        const QDateTime start = Clock::now();
        w->BtnNextClick();
        snap(*w, tag + QStringLiteral("-1"));
        w->BtnNextClick();
        type(*w, password);
        snap(*w, tag + QStringLiteral("-2"));
        w->BtnNextClick();
        snap(*w, tag + QStringLiteral("-3"));
        QCOMPARE(w->ListBoxInitProc->count(), 14);
        // The list counts the steps from 1 while stepLabel() counts from 0, so entry 4 reads 步骤5.
        QCOMPARE(w->ListBoxInitProc->item(0)->text(), s("步骤1:  ") + w->stepLabel(0) + s("[完成]"));
        QCOMPARE(w->ListBoxInitProc->item(4)->text(), s("步骤5:  ") + w->stepLabel(4) + s("[完成]"));
        // The clock is fixed, so only the waits can move it: 14 steps of 600 ms make exactly 8400
        // ms, and a step without its wait would show.
        QCOMPARE(start.msecsTo(Clock::now()), 14 * 600);   // a wait before every step
        QVERIFY(w->BtnNext->isEnabled());
        // Once the steps have run, there is no way back and nothing to cancel; Next is the only
        // way on.
        QVERIFY(!w->BtnBack->isEnabled());
        QVERIFY(!w->BtnCancel->isEnabled());
        w->BtnNextClick();
        snap(*w, tag + QStringLiteral("-4"));
        QVERIFY(w->BtnOK->isVisible());
        QCOMPARE(w->LabelDoneHead->text(), done);
        w->BtnOKClick();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->exitCode(), 0);
        // The live edition moves the day's 7 bills into the history, whereas the practice edition
        // deletes the history and leaves 0.
        QCOMPARE(scalar(db, s("SELECT COUNT(*) FROM T_历史帐单库")).toInt(), edition == int(Edition::Halvik) ? 7 : 0);
    }

    // A step that fails stops the run; the last page says so and the
    // program ends with exit code 1.
    void failedStep()
    {
        test::writeClosableDay(db);
        // Takes away the table that the fifth step writes to, so the four steps before it succeed
        // and this one fails.
        execSql(db, s("ALTER TABLE T_历史帐单付款方式明细 RENAME TO T_历史帐单付款方式明细X"));
        auto w = wizard();
        w->BtnNextClick();
        w->BtnNextClick();
        type(*w, s("2468"));
        w->BtnNextClick();
        // The name is restored before the first check, because a failing check returns at once and
        // would skip it.
        execSql(db, s("ALTER TABLE T_历史帐单付款方式明细X RENAME TO T_历史帐单付款方式明细"));
        // Four finished steps and the failed one are listed; the other nine were not started.
        QCOMPARE(w->ListBoxInitProc->count(), 5);
        QVERIFY(w->ListBoxInitProc->item(3)->text().endsWith(s("[完成]")));
        QVERIFY(w->ListBoxInitProc->item(4)->text().contains(s("明细库..........<失败>")));
        // Next is enabled after a failure as well, since the last page is where the user learns
        // the outcome.
        QVERIFY(w->BtnNext->isEnabled());
        snap(*w, QStringLiteral("failed-3"));
        w->BtnNextClick();
        snap(*w, QStringLiteral("failed-4"));
        QCOMPARE(w->LabelDoneHead->text(), s("营业初始化未完成"));
        QCOMPARE(w->LabelDoneText->text(), s("初始化未完成，当日营业数据未清空。请排除故障后重新运行本向导。"));
        w->BtnOKClick();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->exitCode(), 1);
        // The day's data is still in the live table, as the text on the page promises, so the
        // wizard can be run again.
        QCOMPARE(scalar(db, s("SELECT COUNT(*) FROM T_帐单库 WHERE 收入类别 = 0")).toInt(), 4);
    }

    // A database error in a check is a finding.
    void checkError()
    {
        // Without this table the check for what the clerks owe can't be answered. The rename is
        // undone before the checks below, as in failedStep().
        execSql(db, s("ALTER TABLE T_点单员 RENAME TO T_点单员X"));
        auto w = wizard();
        w->BtnNextClick();
        execSql(db, s("ALTER TABLE T_点单员X RENAME TO T_点单员"));
        // The error is reported as a line of its own and blocks like an open bill, since an
        // unanswered check can't count as passed. Back stays enabled for another try.
        QVERIFY(!w->BtnNext->isEnabled());
        QVERIFY(report(*w).filter(s("检查营业数据时数据库出错")).size() == 1);
        QVERIFY(w->BtnBack->isEnabled());
    }
};

QTEST_MAIN(TstHalvikWizard)
#include "tst_halvik_wizard.moc"
