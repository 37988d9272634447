// The cashier's start-up: settings, connection failure, logon and its
// password change, the logon record; and the real program's exit codes,
// also on a database of another schema version.
#include "cashier/DataModule.h"
#include "shared/FormInput.h"
#include "shared/FormLogon.h"
#include "platform/IniFile.h"
#include "platform/Application.h"
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include "shared/Operators.h"
#include "database/Schema.h"
#include "tests/support/TestDb.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::cashier;

namespace {
// One wording covers an unknown operator, a wrong password and a wrong current password in the
// password change, so several tests compare against it.
const QString kWrong = QStringLiteral("用户不存在或密码不正确！请核对。");

// Builds a handler that fills in the logon and presses OK. The lambda captures by value, so it
// stays valid when the script runs it later. The cast is unchecked: the dialog handed in must be a
// TfrmLogon.
dlg::ModalScript logonWith(const QString &entry, const QString &password)
{
    return [=](QDialog *d) {
        auto *f = static_cast<TfrmLogon *>(d);
        f->CBoxUserName->setEditText(entry);
        f->EditPassword->setText(password);
        f->ImageOK->click();
    };
}

// Counts over all operators. The database is shared by the whole class, so tests compare the count
// before and after instead of expecting a fixed number.
int logCount(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '收银登陆'")).toInt();
}
} // namespace

// One database and one program directory serve every test here, so a test that changes operators,
// settings or the schema version has to put them back before the next one runs.
class TstStartup : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    std::unique_ptr<test::Installation> inst;

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        registerAllProcedures();
        tdb = std::make_unique<test::TestDatabase>(true);
        inst = std::make_unique<test::Installation>(QStringList{QStringLiteral("Account"), QStringLiteral("libAmbrel.so")});
        setProgramDirForTests(inst->dir());
    }

    // QtTest calls this before each test and each data row. It undoes the engine and host
    // variables that connectionFailurePromptsForServer sets, and deletes the DBConnSrv.ini left by
    // an earlier row; otherwise the cancel row, which expects no such file, would find one.
    void init()
    {
        if (tdb) tdb->applyEnvironment();
        QFile::remove(inst ? inst->etc(QStringLiteral("DBConnSrv.ini")) : QString());
    }

    void settingsDefaultsWithoutEtc()
    {
        test::Installation bare({});
        setProgramDirForTests(bare.dir());
        // QDir::rmdir removes a directory only when it is empty.
        QDir(bare.dir()).rmdir(QStringLiteral("etc"));
        TDMod dm;
        dm.ReadSettings();
        QCOMPARE(dm.SQLServerName, QStringLiteral("SQL"));
        QCOMPARE(dm.UseCancelMenu, false);
        QCOMPARE(dm.TimerRefreshInterval, 60000);
        QCOMPARE(dm.ICDrvBaud, 9600);
        QCOMPARE(dm.CardType, 0);
        QCOMPARE(dm.ViewPlace, QString());
        // Later tests find their settings under the shared installation, and the bare one is about
        // to go out of scope.
        setProgramDirForTests(inst->dir());
    }

    void settingsAreRead()
    {
        // Each IniFile is a temporary that is gone at the end of its statement, so no writer is
        // still open on these files when ReadSettings runs.
        IniFile(inst->etc(QStringLiteral("Device.config"))).writeString(QStringLiteral("LocalRunCfg"), QStringLiteral("UseICCardDrv"), QStringLiteral("2"));
        IniFile(inst->etc(QStringLiteral("Device.config"))).writeString(QStringLiteral("LocalRunCfg"), QStringLiteral("ICDrvBaud"), QStringLiteral("oops"));
        IniFile(inst->etc(QStringLiteral("Balance_Local.config"))).writeInteger(QStringLiteral("LocalRunCfg"), QStringLiteral("InstantRoomOrderMode"), 1);
        TDMod dm;
        dm.ReadSettings();
        // The file holds 2, not 1, and the flag is still expected to be on.
        QCOMPARE(dm.UseICCardDrv, true);
        QCOMPARE(dm.ICDrvBaud, 9600);   // garbled value: the default
        QCOMPARE(dm.InstantRoomOrderMode, 1);
        // init() clears only DBConnSrv.ini, so these two files must go here or later tests would
        // start with them.
        QFile::remove(inst->etc(QStringLiteral("Device.config")));
        QFile::remove(inst->etc(QStringLiteral("Balance_Local.config")));
    }

    void logonAcceptedTakesNameFromRow()
    {
        KTV_REQUIRE_ENGINE();
        const int before = logCount(tdb->db());
        dlg::Script script;
        // The typed entry names the right code but another name.
        script.onModal(logonWith(QStringLiteral("000001 | 冒名顶替"), QStringLiteral("1234")));
        TDMod dm;
        // No value means start-up may go on; a value is the exit code. The tests below expect -1
        // for a cancelled logon and 1 for a failed connection.
        QCOMPARE(dm.DataModuleCreate().has_value(), false);
        QCOMPARE(dm.UserID, QStringLiteral("000001"));
        QCOMPARE(dm.UserName, QStringLiteral("张明"));
        QCOMPARE(logCount(tdb->db()), before + 1);
        // The table keeps rows from earlier logons; descending ID puts the newest one first.
        const QString desc = scalar(tdb->db(), QStringLiteral("SELECT 操作描述 FROM S_系统操作日志 WHERE 员工代码 = '000001' ORDER BY ID DESC")).toString();
        QVERIFY(desc.startsWith(QStringLiteral("登陆时间：")));
    }

    void logonRefusedThenCancelled()
    {
        KTV_REQUIRE_ENGINE();
        const int before = logCount(tdb->db());
        dlg::Script script;
        TfrmLogon *seen = nullptr;
        // Both refusals and the cancel happen inside one handler, on the same open dialog, which
        // shows that a refusal does not close the logon. The pointer is used only while the
        // handler runs.
        script.onModal([&](QDialog *d) {
            seen = static_cast<TfrmLogon *>(d);
            // The helper's handler is called directly on the open dialog. click() does its work
            // before returning, so the password field can be checked on the next line.
            logonWith(QStringLiteral("000001 | 张明"), QStringLiteral("wrong"))(d);
            QCOMPARE(seen->EditPassword->text(), QString());       // emptied after the refusal
            logonWith(QStringLiteral("999999 | 无此人"), QStringLiteral("1234"))(d);
            seen->ImageCancel->click();
        });
        TDMod dm;
        // The fallback -99 stands for "no value", so an accepted logon cannot be mistaken for the
        // expected -1.
        QCOMPARE(dm.DataModuleCreate().value_or(-99), -1);
        QCOMPARE(script.messages(), (QStringList{kWrong, kWrong}));
        // Refused attempts leave no logon record; only an accepted one adds a row.
        QCOMPARE(logCount(tdb->db()), before);
    }

    void disabledOperatorIsRefused()
    {
        KTV_REQUIRE_ENGINE();
        execSql(tdb->db(), QStringLiteral("UPDATE T_收银员 SET 启用状态 = 0 WHERE 员工代码 = '000002'"));
        QVERIFY(!checkOperatorPassword(tdb->db(), QStringLiteral("T_收银员"), QStringLiteral("000002"), QStringLiteral("1234")));
        execSql(tdb->db(), QStringLiteral("UPDATE T_收银员 SET 启用状态 = 1 WHERE 员工代码 = '000002'"));
        // The same code and password pass once the flag is 1 again, which shows that the flag
        // alone caused the refusal above.
        QVERIFY(checkOperatorPassword(tdb->db(), QStringLiteral("T_收银员"), QStringLiteral("000002"), QStringLiteral("1234")));
        // No password set yet: nobody gets in with an empty one.
        execSql(tdb->db(), QStringLiteral("UPDATE T_收银员 SET 密码 = '' WHERE 员工代码 = '000002'"));
        QVERIFY(!checkOperatorPassword(tdb->db(), QStringLiteral("T_收银员"), QStringLiteral("000002"), QString()));
        // passwordChange logs on as this operator with 1234, so the emptied password has to be set
        // again.
        setOperatorPassword(tdb->db(), QStringLiteral("T_收银员"), QStringLiteral("000002"), QStringLiteral("1234"));
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        QTest::newRow("changed") << "1234" << "5678" << "5678" << "密码修改成功！！！" << true;
        QTest::newRow("two new passwords differ") << "1234" << "5678" << "5679" << "两次新密码不一致！！！" << false;
        QTest::newRow("empty new password") << "1234" << "" << "" << "新密码不能为空！" << false;
        QTest::newRow("wrong current password") << "0000" << "5678" << "5678" << kWrong << false;
    }
    void passwordChange()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, current);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, changed);
        const QString table = QStringLiteral("T_收银员");
        const QString before = scalar(tdb->db(), QStringLiteral("SELECT 密码 FROM T_收银员 WHERE 员工代码 = '000002'")).toString();
        TDMod dm;
        // Attaching to the open test connection avoids DataModuleCreate, which would bring up a
        // logon of its own.
        dm.attachConnection(tdb->connectionName());
        dlg::Script script;
        TfrmLogon logon(nullptr, 0, &dm);
        logon.CBoxUserName->setEditText(QStringLiteral("000002 | 李红"));
        logon.EditPassword->setText(current);
        // The handler must be queued before Image19Click, which opens the input box and waits for
        // it.
        script.onModal([&](QDialog *d) {
            auto *box = static_cast<TfrmInput *>(d);
            // isVisibleTo asks whether the field would show with its box, whatever the state of
            // the windows above. A QCOMPARE that fails in a lambda leaves only the lambda; the
            // test itself runs on with the failure recorded.
            QCOMPARE(box->Edit2->isVisibleTo(box), true);
            box->Edit->setEditText(first);
            box->Edit2->setEditText(second);
            box->BitBtn1->click();
        });
        logon.Image19Click();
        QTEST(script.lastMessage(), "message");
        // The current password is cleared after a success or when it was wrong. When only the new
        // passwords are at fault, it stays: with 5678 and 5679 the field must still hold 1234, so
        // the operator need not type it again.
        QCOMPARE(logon.EditPassword->text().isEmpty(), script.lastMessage() == QStringLiteral("密码修改成功！！！") || script.lastMessage() == kWrong);
        const QString after = scalar(tdb->db(), QStringLiteral("SELECT 密码 FROM T_收银员 WHERE 员工代码 = '000002'")).toString();
        QCOMPARE(after != before, changed);
        // Every string contains the empty one, so the row with an empty new password needs the
        // second condition.
        QVERIFY(!after.contains(first) || first.isEmpty());   // never the typed text
        // Only the successful row alters the stored password, so only it has to set 1234 back for
        // the rows that follow.
        if (changed) {
            QVERIFY(checkOperatorPassword(tdb->db(), table, QStringLiteral("000002"), first));
            setOperatorPassword(tdb->db(), table, QStringLiteral("000002"), QStringLiteral("1234"));
        }
    }

    // Message boxes read the same over any window: the logon's white labels
    // do not reach them; Qt's own buttons speak Chinese.
    void messageBoxesAreLegible_data()
    {
        QTest::addColumn<bool>("yesNo");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("wrong password") << false << kWrong << QStringList{QStringLiteral("确定")};
        // The expected names stand in code point order, 否 (U+5426) before 是 (U+662F), because the
        // test sorts what it finds. The order of the buttons on screen is not checked.
        QTest::newRow("yes or no") << true << QStringLiteral("是否确认将房台 【201】设置为开台？")
                                   << QStringList{QStringLiteral("否"), QStringLiteral("是")};
    }
    void messageBoxesAreLegible()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, yesNo);
        QFETCH(QString, text);
        QVERIFY2(useChineseLocale(), "Qt's Chinese translation (qt6-translations-l10n) is not installed");
        TDMod dm;
        dm.attachConnection(tdb->connectionName());
        TfrmLogon logon(nullptr, 0, &dm);
        logon.show();
        // The logon is the box's parent, as a parent's style sheet passes down to its children.
        // show() does not block, so no script is needed to close the box.
        auto box = dlg::makeMessageBox(&logon, text, QStringLiteral("Travok娱乐管理"), yesNo ? MsgIcon::Question : MsgIcon::Error, yesNo);
        box->show();
        QStringList shown;
        // Cuts a button's text to its bare word: "是(&Y)" loses the ampersand, then everything from
        // the bracket on, leaving "是". A text without a bracket stays whole.
        for (QAbstractButton *b : box->buttons()) shown << b->text().remove(QLatin1Char('&')).section(QLatin1Char('('), 0, 0);
        shown.sort();
        QTEST(shown, "buttons");
        // The text stands out from its background.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        const QImage shot = box->grab().toImage();
        // Only the label is examined, since the icon and buttons have contrast of their own.
        // Widget positions are in logical units and the image in device pixels: at a ratio of 2, a
        // label at (60, 20) is cut from (120, 40).
        const QImage img = shot.copy(QRect(label->mapTo(box.get(), QPoint(0, 0)) * shot.devicePixelRatio(),
                                           label->size() * shot.devicePixelRatio()));
        QHash<QRgb, int> counts;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
        // The most frequent colour is taken as the background. The starting value 0 counts as zero
        // unless that colour is in the picture, so the first colour seen replaces it.
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(background)) background = it.key();
        // The largest grey distance from the background finds the core of the letters, past their
        // smoothed edges. Black on white gives 255 and passes; white on a grey of 240 gives 15 and
        // fails.
        int strongest = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            strongest = qMax(strongest, qAbs(qGray(it.key()) - qGray(background)));
        QVERIFY2(strongest > 128, qPrintable(QStringLiteral("text contrast %1").arg(strongest)));
        if (qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR"))
            shot.save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + QStringLiteral("/message-%1.png").arg(yesNo ? "yesno" : "wrong-password"));
        // Dates in the Chinese format whatever the system's locale.
        QCOMPARE(QLocale().toString(QDate(2009, 6, 9), QStringLiteral("dddd")), QStringLiteral("星期二"));
    }

    void connectionFailurePromptsForServer_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("typed");
        QTest::newRow("ok writes the name") << int(mrOk) << "192.168.1.20";
        QTest::newRow("ok with an empty name") << int(mrOk) << "";
        QTest::newRow("cancel leaves the file alone") << int(mrCancel) << "ignored";
    }
    void connectionFailurePromptsForServer()
    {
        QFETCH(int, result);
        QFETCH(QString, typed);
        qputenv("KTV_DB_ENGINE", "postgres");
        qputenv("KTV_DB_HOST", QByteArray("not a host name"));   // refused before any attempt
        const QString agent = inst->etc(QStringLiteral("Ambrel.ini"));
        // A known old value lets the cancel row show that the file was left alone.
        IniFile(agent).writeString(QStringLiteral("Connection"), QStringLiteral("Host"), QStringLiteral("old-server"));
        QString shown;
        dlg::Script script;
        script.onModal([&](QDialog *d) {
            auto *box = static_cast<TfrmInput *>(d);
            shown = box->text();
            QVERIFY(!box->UpDown->isVisibleTo(box));
            QVERIFY(!box->PanelNum->isVisibleTo(box));
            QCOMPARE(box->windowTitle(), QStringLiteral("请输入数据库服务器IP地址或机器名"));
            box->Edit->setEditText(typed);
            // Closes the box with the row's result directly, without going through its buttons.
            box->done(result);
        });
        TDMod dm;
        // Start-up ends with 1 whether the prompt was answered or cancelled; a new name is not
        // tried in this run.
        QCOMPARE(dm.DataModuleCreate().value_or(-99), 1);
        QCOMPARE(script.records.first().title, QStringLiteral("数据库连接失败"));
        QCOMPARE(shown, QStringLiteral("not a host name"));   // the host in use
        const QString ini = inst->etc(QStringLiteral("DBConnSrv.ini"));
        QCOMPARE(QFile::exists(ini), result == mrOk);
        if (result == mrOk)
            QCOMPARE(IniFile(ini).readString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName"), QStringLiteral("SQL")), typed);
        // The agent's own Host setting takes the answer too, so it is used at the next start.
        QCOMPARE(IniFile(agent).readString(QStringLiteral("Connection"), QStringLiteral("Host")),
                 result == mrOk ? typed : QStringLiteral("old-server"));
        QFile::remove(agent);
        qunsetenv("KTV_DB_HOST");
    }

    // The real program on a database of another schema version: the message
    // with both versions, exit code 0, and not one row changed.
    void otherSchemaVersionIsRefused_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("older database") << -1;
        QTest::newRow("newer database") << 1;
    }
    void otherSchemaVersionIsRefused()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, offset);
        const int latest = schema::latestVersion();
        const int other = latest + offset;
        execSql(tdb->db(), QStringLiteral("UPDATE S_数据库版本 SET 版本号 = :v"), {{QStringLiteral("v"), other}});
        // The guard restores the version on every way out, including a failed check that returns
        // early; the tests after this one need a matching version.
        const auto restore = qScopeGuard([&] {
            execSql(tdb->db(), QStringLiteral("UPDATE S_数据库版本 SET 版本号 = :v"), {{QStringLiteral("v"), latest}});
        });
        const QMap<QString, QStringList> columns = test::tableColumns(tdb->db());
        // Taken after the version was altered, so that change is not counted. The same column list
        // serves both snapshots, which keeps them comparable.
        const QMap<QString, QStringList> before = test::tableRows(tdb->db(), columns);
        QTemporaryDir dir;
        const QString scriptFile = dir.filePath(QStringLiteral("script.json"));
        QFile f(scriptFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An empty list of steps: this run is expected to end before any dialog needs an answer.
        f.write("[]");
        f.close();
        QProcess p;
        // Includes what init() put into this process's environment, so the child program opens the
        // same test database.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KTV_DIALOG_SCRIPT"), scriptFile);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(inst->path(QStringLiteral("Account")), {});
        QVERIFY(p.waitForFinished(600000));
        // An exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The first arg fills %1 and the second %2. With a program at version 7 and an offset of
        // -1, the text names 6 for the database and 7 for the program.
        QVERIFY2(err.contains(QStringLiteral("[message] 数据库版本与程序版本不一致: 数据库版本与程序版本不一致：数据库版本为 %1，程序版本为 %2。")
                                  .arg(other)
                                  .arg(latest)),
                 qPrintable(err));
        QCOMPARE(err.count(QStringLiteral("[message]")), 1);
        // An empty result means that no row differs.
        QCOMPARE(test::rowsDiffer(before, test::tableRows(tdb->db(), columns)), QString());
    }

    // The real program, driven by a dialog script: exit codes as the shell sees them.
    void programExitCodes_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<int>("exitCode");
        QJsonObject cancel{{QStringLiteral("modal"), QStringLiteral("TfrmLogon")}, {QStringLiteral("click"), QStringLiteral("ImageCancel")}};
        QJsonObject server{{QStringLiteral("modal"), QStringLiteral("TfrmInput")},
                           {QStringLiteral("set"), QJsonObject{{QStringLiteral("Edit"), QStringLiteral("dbserver")}}},
                           {QStringLiteral("click"), QStringLiteral("BitBtn1")}};
        // The shell sees only the low eight bits of an exit code, so the -1 of a cancelled logon
        // arrives as 255.
        QTest::newRow("logon cancelled") << true << QJsonArray{cancel} << 255;
        QTest::newRow("server prompt") << false << QJsonArray{server} << 1;
    }
    void programExitCodes()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, reachable);
        QFETCH(QJsonArray, steps);
        QTemporaryDir dir;
        const QString scriptFile = dir.filePath(QStringLiteral("script.json"));
        QFile f(scriptFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script is written out and closed before the program starts, so the child reads a
        // complete file.
        f.write(QJsonDocument(steps).toJson());
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KTV_DIALOG_SCRIPT"), scriptFile);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A file in a directory that does not exist cannot be opened or created, so the connection
        // fails at once whichever engine the tests use.
        if (!reachable) {
            env.insert(QStringLiteral("KTV_DB_ENGINE"), QStringLiteral("sqlite"));
            env.insert(QStringLiteral("KTV_DB_FILE"), QStringLiteral("/nonexistent/venue.db"));
        }
        p.setProcessEnvironment(env);
        p.start(inst->path(QStringLiteral("Account")), {});
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QTEST(p.exitCode(), "exitCode");
        if (!reachable) {
            // init() deleted this file before the row began, so the name found here was written by
            // the child program.
            QCOMPARE(IniFile(inst->etc(QStringLiteral("DBConnSrv.ini"))).readString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName")),
                     QStringLiteral("dbserver"));
            QVERIFY(p.readAllStandardError().contains("[message] 数据库连接失败"));
        }
    }
};

// Supplies main() with a QApplication, which the dialogs need. The slots run in the order they are
// declared. The moc include below is required because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
