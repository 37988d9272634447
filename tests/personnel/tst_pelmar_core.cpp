// The personnel program's shell: the three number generators (also from two
// processes at once), the identity-number check, month rows, the module
// switching with its rights, and the real program's exit codes.
#include "personnel/FormEngageMagr.h"
#include "personnel/FormEmployAudit.h"
#include "personnel/FormMain.h"
#include "personnel/FormPersonnelLib.h"
#include "personnel/Numbers.h"
#include "personnel/frmOptionSet.h"
#include "platform/IniFile.h"
#include "database/Schema.h"
#include "tests/personnel/PersonnelFixture.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QtTest>

using namespace ktv;
using namespace ktv::personnel;

namespace {
// Returns the number as stored, which is the last one issued and not the next. The employee case
// leaves the switch for the final return, so every path returns a value.
QString counter(const QSqlDatabase &db, Counter c)
{
    switch (c) {
    case Counter::Applicant: return scalar(db, QStringLiteral("SELECT 应聘建档编号 FROM E_最大应聘建档编号")).toString();
    case Counter::PersonnelFile: return scalar(db, QStringLiteral("SELECT 人事档案编号 FROM E_最大人事档案号")).toString();
    case Counter::Employee: break;
    }
    return scalar(db, QStringLiteral("SELECT 员工代码 FROM S_最大员工代码")).toString();
}

// Puts a counter into a known state. The updates have no WHERE, as each table holds the one
// current number.
void setCounter(const QSqlDatabase &db, Counter c, const QString &v)
{
    // Indexed with the enumerator's integer value, so the order must stay applicant, file,
    // employee. Changing the enum means changing this array.
    const char *sql[] = {"UPDATE E_最大应聘建档编号 SET 应聘建档编号 = :v", "UPDATE E_最大人事档案号 SET 人事档案编号 = :v",
                         "UPDATE S_最大员工代码 SET 员工代码 = :v"};
    execSql(db, QString::fromUtf8(sql[int(c)]), {{QStringLiteral("v"), v}});
}
} // namespace

// Tests the program from the inside, through the number functions, the data module and the forms,
// and from the outside, by starting real processes on the same database. Number tests set their
// counter first, so they do not depend on one another. The data module is shared and keeps state
// between calls, such as the number it last issued and its rights, so a slot that changes a right
// must put it back. Tests that go through the module fix the clock where the date matters, while
// the number functions take the date as an argument.
class TstPelmarCore : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    std::unique_ptr<TDMod> dm;
    // Appears as 090610 in the numbers expected below.
    const QDate day10{2009, 6, 10};

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        registerAllProcedures();
        tdb = std::make_unique<test::TestDatabase>(true);
        dm = test::personnelModule(*tdb);
    }
    void cleanup() { Clock::useSystem(); }

    // Applicant and file numbers are a two-letter prefix, the date as yymmdd and a serial of four
    // digits. An employee code is six digits without a date.
    void numbersFollowTheDate_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("issued");
        // The date moves from 0608 to 0610 while the serial goes on from 0036 to 0037: a new day
        // does not restart it.
        QTest::newRow("applicant, next day") << int(Counter::Applicant) << "YP0906080036" << "YP0906100037";
        // The carry from 0099 to 0100 must keep the serial four digits wide.
        QTest::newRow("file") << int(Counter::PersonnelFile) << "RS0906080099" << "RS0906100100";
        QTest::newRow("employee code") << int(Counter::Employee) << "000099" << "000100";
    }
    void numbersFollowTheDate()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, counter);
        QFETCH(QString, stored);
        const Counter c = Counter(counter);
        setCounter(tdb->db(), c, stored);
        const NumberOutcome o = issueNumber(tdb->db(), c, day10);
        QVERIFY(o.ok());
        QTEST(o.number, "issued");
        // The fetched variable counter hides the function of that name, hence the leading colons.
        QCOMPARE(::counter(tdb->db(), c), o.number);
        // Given back the same day: the counter less one, today's date.
        QVERIFY(giveBackNumber(tdb->db(), c, o.number, day10));
        // Giving back lowers the serial but does not restore the old date: YP0906080036 becomes
        // YP0906100037 on issue and then YP0906100036. The employee code has no date and returns
        // to exactly what was stored.
        QCOMPARE(::counter(tdb->db(), c),
                 c == Counter::Employee ? stored : stored.left(2) + QStringLiteral("090610") + stored.mid(8));
    }

    // A number can be given back only while it is still the newest one. Here 0037 and 0038 are
    // issued, and lowering the counter for 0037 would hand out 0038 a second time.
    void giveBackAfterAnotherIssueLeavesAGap()
    {
        KTV_REQUIRE_ENGINE();
        setCounter(tdb->db(), Counter::Applicant, QStringLiteral("YP0906100036"));
        const QString mine = issueNumber(tdb->db(), Counter::Applicant, day10).number;
        const QString theirs = issueNumber(tdb->db(), Counter::Applicant, day10).number;
        QCOMPARE(theirs, QStringLiteral("YP0906100038"));
        QVERIFY(!giveBackNumber(tdb->db(), Counter::Applicant, mine, day10));
        QCOMPARE(counter(tdb->db(), Counter::Applicant), theirs);
        // The refused 0037 stays unused for good, and the next number is 0039.
        QCOMPARE(issueNumber(tdb->db(), Counter::Applicant, day10).number, QStringLiteral("YP0906100039"));
    }

    void exhaustedCounterIssuesNothing_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("stored");
        QTest::newRow("applicant 9999") << int(Counter::Applicant) << "YP0906109999";
        QTest::newRow("file 9999") << int(Counter::PersonnelFile) << "RS0906109999";
        QTest::newRow("employee 999999") << int(Counter::Employee) << "999999";
    }
    // At the last serial a counter must stop. Going round to 0000 would repeat old numbers.
    void exhaustedCounterIssuesNothing()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, counter);
        QFETCH(QString, stored);
        const Counter c = Counter(counter);
        setCounter(tdb->db(), c, stored);
        // The module's methods take no date and read the clock instead.
        Clock::setFixed(QDateTime(day10, QTime(10, 0)));
        dlg::Script script;
        // The argument 1 asks for a new number. With 0 the same methods give the last one back.
        const QString got = c == Counter::Applicant ? dm->GetNextApplicantFileNo(1)
                            : c == Counter::PersonnelFile ? dm->GetNextPersonnelFileNo(1) : dm->GetNextEmployeeCode(1);
        QCOMPARE(got, QString());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("编号已用尽，请与系统管理员联系。")});
        // The failed attempt must leave the stored number as it was.
        QCOMPARE(::counter(tdb->db(), c), stored);
    }

    void dataModuleGivesBackOnlyItsOwnNumber()
    {
        KTV_REQUIRE_ENGINE();
        Clock::setFixed(QDateTime(day10, QTime(10, 0)));
        setCounter(tdb->db(), Counter::PersonnelFile, QStringLiteral("RS0906100036"));
        const QString no = dm->GetNextPersonnelFileNo(1);
        QCOMPARE(no, QStringLiteral("RS0906100037"));
        // The call names no number: the module remembers the one it issued and forgets it once
        // given back. Without that, the second call below would lower the counter to 0035 and free
        // a number that belongs to someone else.
        dm->GetNextPersonnelFileNo(0);
        QCOMPARE(counter(tdb->db(), Counter::PersonnelFile), QStringLiteral("RS0906100036"));
        dm->GetNextPersonnelFileNo(0);   // nothing left to give back
        QCOMPARE(counter(tdb->db(), Counter::PersonnelFile), QStringLiteral("RS0906100036"));
    }

    // Two stations issuing at once, each giving numbers back now and then.
    void twoProcessesIssueDistinctNumbers()
    {
        KTV_REQUIRE_ENGINE();
        // Starting at zero leaves ample room: two workers issue at most 1000 numbers a counter,
        // far from 9999.
        for (Counter c : {Counter::Applicant, Counter::PersonnelFile})
            setCounter(tdb->db(), c, c == Counter::Applicant ? QStringLiteral("YP0000000000") : QStringLiteral("RS0000000000"));
        setCounter(tdb->db(), Counter::Employee, QStringLiteral("000100"));
        // Puts the test database into this process's environment, which the workers inherit and
        // read. It must happen before they start.
        tdb->applyEnvironment();
        QList<QProcess *> procs;
        // Both are started before either is waited for, or they would run one after the other and
        // not compete.
        for (int i = 0; i < 2; ++i) {
            auto *p = new QProcess(this);
            p->start(test::binDir() + QStringLiteral("/tests/personnel_numbers_worker"), {QStringLiteral("500")});
            procs << p;
        }
        QSet<QString> seen;
        int kept = 0;
        for (QProcess *p : procs) {
            QVERIFY(p->waitForFinished(600000));
            // The worker exits with 1 if the database does not open, 2 if no number is issued and
            // 3 on a database error.
            QCOMPARE(p->exitCode(), 0);
            // A line holds the counter's index as well as the number, so the three kinds cannot be
            // mistaken for one another in the set.
            for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                ++kept;
                QVERIFY2(!seen.contains(line), qPrintable(QStringLiteral("issued twice: ") + line));
                seen.insert(line);
            }
            delete p;
        }
        // Each worker gives back 100 of its 500 numbers a counter and prints 400, over three
        // counters and two workers: 2400 lines.
        QCOMPARE(kept, 2 * 3 * 400);
    }

    void idNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("sex");
        // The first six digits give the region, the next eight the birth date, and the 17th the
        // sex: 3 is odd, so male.
        QTest::newRow("18 characters") << "440304199001011234" << true << true << "广东省深圳市福田区" << "1990-01-01" << "男";
        QTest::newRow("final X") << "11010119851231001X" << true << true << "北京市东城区" << "1985-12-31" << "男";
        // The old form has a two-digit year, read as 1985, and the sex in its last digit: 4 is
        // even, so female.
        QTest::newRow("15 characters, sex digit 4") << "310101850612024" << true << true << "上海市黄浦区" << "1985-06-12" << "女";
        QTest::newRow("17 characters") << "44030419900101123" << true << false << "" << "" << "";
        QTest::newRow("unknown region") << "999999199001011234" << true << false << "" << "" << "";
        // 30 February: digits alone do not make a birth date.
        QTest::newRow("impossible date") << "440304199002301234" << true << false << "" << "" << "";
        // The letter stands in 17th place, where the sex is read. An X is accepted at the very
        // end, as in the second row.
        QTest::newRow("sex character not a digit") << "4403041990010112A4" << true << false << "" << "" << "";
        // The number is valid, but the dataset is not being edited, so no field may be written.
        QTest::newRow("browsing fills nothing") << "440304199001011234" << false << true << "" << "" << "";
        // Blanks count as not filled in, which is allowed: no message and nothing derived.
        QTest::newRow("empty field") << "   " << true << true << "" << "" << "";
    }
    void idNumbers()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, text);
        QFETCH(bool, editing);
        Dataset *ds = dm->ADOQueryEngageLib;
        dm->RunQuery(ds, QStringLiteral("SELECT * FROM E_应聘档案 WHERE 应聘建档编号 = ''"), true);
        // Appending puts the dataset into an editing state. Without it the dataset is merely
        // browsed.
        if (editing) ds->append();
        dlg::Script script;
        QTEST(dm->CheckIDNumber(ds, text), "valid");
        QFETCH(bool, valid);
        // Compares the whole list of messages, so a valid number must also pass without any
        // message.
        QCOMPARE(script.messages(), valid ? QStringList() : QStringList{QStringLiteral("身份证号码无效！请核对！")});
        if (editing) {
            QTEST(ds->field(QStringLiteral("户口所在地")).asString(), "region");
            QTEST(ds->field(QStringLiteral("出生日期")).asString(), "birth");
            QTEST(ds->field(QStringLiteral("性别")).asString(), "sex");
            // Drops the unsaved record, so nothing reaches the table and the next data row starts
            // afresh.
            ds->cancel();
        }
    }

    // The month comes from the clock, and department and post from the employee's file, as the
    // call passes a name and a code alone.
    void monthRowsOnceAnEmployee()
    {
        KTV_REQUIRE_ENGINE();
        Clock::setFixed(QDateTime(QDate(2009, 6, 10), QTime(10, 0)));
        dlg::Script script;
        QVERIFY(dm->CreateMonthRows(QStringLiteral("郑敏"), QStringLiteral("000010")));
        QCOMPARE(scalar(tdb->db(), QStringLiteral("SELECT 部门名称 || 职务 || 月份 FROM E_月排班表 WHERE 员工代码 = '000010'")).toString(),
                 QStringLiteral("营业部服务员2009-06"));
        QCOMPARE(scalar(tdb->db(), QStringLiteral("SELECT IC卡编号 FROM E_月考勤明细 WHERE 员工代码 = '000010'")).toString(),
                 QStringLiteral("000010"));
        // The second call of the month is refused with a message and must add no second sheet. The
        // list holds that one message, so the first call was silent.
        QVERIFY(!dm->CreateMonthRows(QStringLiteral("郑敏"), QStringLiteral("000010")));
        QCOMPARE(script.messages(), QStringList{QStringLiteral("操作无效。已经为此员工创建了排班表！")});
        QCOMPARE(scalar(tdb->db(), QStringLiteral("SELECT COUNT(*) FROM E_月考勤明细 WHERE 员工代码 = '000010'")).toInt(), 1);
    }

    void listsAndRights()
    {
        KTV_REQUIRE_ENGINE();
        QVERIFY(dm->GetDeptList().startsWith(QStringLiteral("营业部\r\n出品部")));
        // A single post comes without a trailing line break. Entries are separated by CR LF, as
        // the department list above shows.
        QCOMPARE(dm->GetPostList(QStringLiteral("财务部")), QStringLiteral("会计"));
        // This name is no department of its own: it asks for the posts of all departments
        // together.
        QVERIFY(dm->GetPostList(QStringLiteral("全部部门")).contains(QStringLiteral("调酒师")));
        // A module of its own, so the shared one keeps its rights. It starts with none, and those
        // found after the second ReadRights must come from the database.
        auto other = test::personnelModule(*tdb, false);
        other->UserID = QStringLiteral("000015");
        other->ReadRights();
        QVERIFY(!other->CanAssess && !other->CanCreateFile && !other->CanCreateApplicant);
        other->UserID = QStringLiteral("000007");
        other->ReadRights();
        QVERIFY(other->CanAssess && other->CanCreateFile && other->CanChangePost && other->CanRewardPunish);
    }

    void moduleSwitching()
    {
        KTV_REQUIRE_ENGINE();
        // Taken away directly on the shared module, without the database.
        dm->CanAssess = false;
        TfrmMain main;
        dlg::Script script;
        main.ToolButton5->click();
        QVERIFY(qobject_cast<TfrmEngageMagr *>(main.currentModule()));
        // Without the right the module shown stays.
        main.ToolButton10->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("您无权操作此功能！情与管理员联系。")});
        QVERIFY(qobject_cast<TfrmEngageMagr *>(main.currentModule()));
        // Clicking a checkable button already changes its look, so after a refusal the window has
        // to put both buttons back to match the module shown.
        QVERIFY(main.ToolButton5->isChecked() && !main.ToolButton10->isChecked());
        main.ToolButton1->click();
        QVERIFY(qobject_cast<TfrmPersonnelLib *>(main.currentModule()));
        QVERIFY(!main.ToolButton5->isChecked());
        // The pressed button again: the grey area is empty.
        main.ToolButton1->click();
        QCOMPARE(main.currentModule(), nullptr);
        // The same window obeys the new value, so the right is read at each click and not when the
        // window is built. This also restores it for later slots.
        dm->CanAssess = true;
        main.ToolButton10->click();
        QVERIFY(qobject_cast<TfrmEmployAudit *>(main.currentModule()));
    }

    void missingPluginMakesNoCall()
    {
        KTV_REQUIRE_ENGINE();
        // An installation directory without any plugin. The forms look for plugins in the program
        // directory, which the next line points here.
        test::Installation bare({});
        setProgramDirForTests(bare.dir());
        dlg::Script script;
        TfrmPersonnelLib lib(nullptr);
        lib.BtnTessaly->click();
        // The message must name the file that could not be found. The log menu below is checked in
        // the same way with another plugin.
        QVERIFY(script.lastMessage().contains(QStringLiteral("Tessaly.dll")));
        TfrmMain main;
        main.MenuLog->trigger();
        QVERIFY(script.lastMessage().contains(QStringLiteral("Marvest.dll")));
    }

    // Needs no database: the options live in the local configuration file of an empty
    // installation.
    void optionsDialog()
    {
        test::Installation bare({});
        setProgramDirForTests(bare.dir());
        dlg::Script script;
        {
            TfrmSysOption d;
            // Without a saved file the card device is off, and the groups that describe it cannot
            // be used until the box is ticked.
            QVERIFY(!d.CheckBoxUseIC->isChecked() && !d.RadioGroupDevType->isEnabled());
            d.CheckBoxUseIC->setChecked(true);
            QVERIFY(d.RadioGroupPort->isEnabled());
            d.DevType->button(1)->setChecked(true);
            d.DevPort->button(1)->setChecked(true);
            d.BtnOK->click();
            QCOMPARE(d.result(), int(mrOk));
        }
        // Read back from the file after the dialog is destroyed, so the values were really saved
        // by OK.
        const IniFile ini(localConfigPath());
        QCOMPARE(ini.readString(QStringLiteral("LocalRunCfg"), QStringLiteral("UseICCardDev")), QStringLiteral("1"));
        QCOMPARE(ini.readInteger(QStringLiteral("LocalRunCfg"), QStringLiteral("ICDevType")), 1);
        TfrmSysOption again;
        QVERIFY(again.CheckBoxUseIC->isChecked());
        QCOMPARE(again.DevPort->checkedId(), 1);
        // Changed and then cancelled: the file must still say that the device is used.
        again.CheckBoxUseIC->setChecked(false);
        again.BtnCancel->click();
        QVERIFY(IniFile(localConfigPath()).readBool(QStringLiteral("LocalRunCfg"), QStringLiteral("UseICCardDev")));
    }

    void programExitCodes_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("exitCode");
        // Cancelling the logon and failing to connect must be told apart by the exit code.
        QTest::newRow("logon cancelled") << true << 255;
        QTest::newRow("connection failed") << false << 1;
    }
    void programExitCodes()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, reachable);
        test::Installation inst({QStringLiteral("Pelmar"), QStringLiteral("libAmbrel.so")});
        QTemporaryDir dir;
        const QString scriptFile = dir.filePath(QStringLiteral("script.json"));
        QFile f(scriptFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Tells the program to press the cancel image when its logon dialog opens. Nobody else
        // could answer that dialog, and the process would wait until the timeout.
        f.write(QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("modal"), QStringLiteral("TfrmLogon")},
                                                     {QStringLiteral("click"), QStringLiteral("ImageCancel")}}})
                    .toJson());
        // Closed before the program starts, so that the script is completely on disk.
        f.close();
        // Must come before the next line, which takes a copy of the environment. Settings made
        // later would not be in it.
        tdb->applyEnvironment();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KTV_DIALOG_SCRIPT"), scriptFile);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!reachable) {
            // These replace the working settings. SQLite would create a missing file but not a
            // missing directory, so opening fails for certain.
            env.insert(QStringLiteral("KTV_DB_ENGINE"), QStringLiteral("sqlite"));
            env.insert(QStringLiteral("KTV_DB_FILE"), QStringLiteral("/nonexistent/venue.db"));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(inst.path(QStringLiteral("Pelmar")), {});
        QVERIFY(p.waitForFinished(600000));
        // The exit code means something only if the process ended by itself and did not crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QTEST(p.exitCode(), "exitCode");
        // With no one at the screen the message goes to standard error, which shows that the
        // program failed for the expected reason.
        if (!reachable) QVERIFY(p.readAllStandardError().contains("[message] 数据库连接失败"));
    }
};

QTEST_MAIN(TstPelmarCore)
#include "tst_pelmar_core.moc"
