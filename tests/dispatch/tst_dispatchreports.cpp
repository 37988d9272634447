// The production station's start-up, settings, administrator check,
// options dialog, pause lock, queries and printed reports on both engines.
#include "dispatch/FormCancelOrderMenuQuery.h"
#include "dispatch/FormInsertICWait.h"
#include "dispatch/FormMain.h"
#include "dispatch/FormOption.h"
#include "dispatch/FormQuery.h"
#include "dispatch/FormReport.h"
#include "dispatch/FormStopLock.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "shared/FormInput.h"
#include "shared/Operators.h"
#include "tests/dispatch/DispatchFixture.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

using namespace ktv;
using namespace ktv::dispatch;
using test::LineSpec;
using test::U;

namespace {
const QString kRoom = QStringLiteral("000013");   // "201"

// Lines of one item placed and then set as produced (or cancelled).
void producedLines(const QSqlDatabase &db, const QString &item, int count, int kind, bool confirmed, bool cancelled)
{
    // A nonzero kind also names a giver; an ordinary sale, kind 0, goes in with an empty one.
    QList<LineSpec> lines;
    for (int i = 0; i < count; ++i) lines << LineSpec{.item = item, .kind = kind, .giver = kind ? U("黄志强") : QString()};
    // The order goes through placeOrder first, and the state is then written straight into the
    // rows, so these tests do not depend on the station's own confirmation. A cancelled line made
    // with confirmed false keeps 待出品 and 确认出品否 0.
    for (const qint64 id : test::placeOrder(db, kRoom, lines))
        execSql(db,
                U("UPDATE T_消费明细库 SET 出品状态 = :s, 确认出品否 = :c, 取消单否 = :x WHERE ID = :id"),
                {{U("s"), confirmed ? U("已出品") : U("待出品")}, {U("c"), confirmed ? 1 : 0}, {U("x"), cancelled ? 1 : 0}, {U("id"), id}});
}
} // namespace

// One venue, one installation directory and one dm serve all the tests here. init() clears only
// the consumption lines and the station's config file; tickets, the daily summary table,
// administrators and the other ini files carry over, so a test that changes those must restore
// them or set them up itself.
class TstDispatchReports : public test::VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<test::Installation> inst;
    std::unique_ptr<test::Spool> spool;

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        // The directory has to exist before setProgramDirForTests() points at it. programExitCodes
        // later starts Fendrak from it, and the ini files the tests read and write are under its
        // etc path.
        inst = std::make_unique<test::Installation>(QStringList{U("Fendrak"), U("libAmbrel.so"), U("libPendrow.so")});
        setProgramDirForTests(inst->dir());
        spool = std::make_unique<test::Spool>();
        dm->OutMarkDept = U("000002");
        dm->HostName = U("BAR-1");
        // Fixed for the whole class; a test that moves the clock must put it back, because init()
        // does not.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(21, 0, 0)));
    }
    void init()
    {
        // The exact counts and amounts expected below hold only if no line of an earlier test is
        // left. Without the config file, a station starts on its defaults.
        execSql(db, U("DELETE FROM T_消费明细库"));
        QFile::remove(inst->etc(U("Sorvent_Local.config")));
    }
    void cleanupTestCase()
    {
        spool.reset();
        setProgramDirForTests(QString());
        Clock::useSystem();
        closeVenue();
    }

    // Station settings: defaults, a stored picker entry, a short code, and
    // the runner-card switch on only at 1.
    void stationSettings_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("cardDev");
        QTest::addColumn<QString>("wantDept");
        QTest::addColumn<bool>("wantCard");
        // With no file the department falls back to 000002.
        QTest::newRow("no file") << QString() << QString() << U("000002") << false;
        // Only the code in front of the separator is served: "000003 | 水果房" gives 000003.
        QTest::newRow("picker entry") << U("000003 | 水果房") << U("1") << U("000003") << true;
        // A code shorter than six digits is taken as it stands, so 12 stays 12. The card value 2
        // counts as off.
        QTest::newRow("short code") << U("12") << U("2") << U("12") << false;
    }
    void stationSettings()
    {
        QFETCH(QString, dept);
        QFETCH(QString, cardDev);
        // The "no file" row writes nothing, so the file removed by init() stays absent. In the
        // other rows the writer is out of scope before LoadLocalConfig() reads.
        if (!dept.isEmpty()) {
            IniFile f(inst->etc(U("Sorvent_Local.config")));
            f.writeString(U("LocalRunCfg"), U("OutMarkDept"), dept);
            f.writeString(U("LocalRunCfg"), U("UseICCardDev"), cardDev);
        }
        // A separate module loads the settings, so dm keeps the department that the other tests
        // rely on.
        TDMod station;
        station.LoadLocalConfig();
        QTEST(station.OutMarkDept, "wantDept");
        QTEST(station.UseICCardDev, "wantCard");
        // No row writes a baud rate or a print option, so both defaults must hold in all three
        // rows.
        QCOMPARE(station.ICDrvBaud, 115200);
        QCOMPARE(station.PrintOption, 0);
    }

    // The real program: a connection that fails asks for the server and
    // ends with 0; a cancelled logon ends with 255.
    void programExitCodes_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("logon cancelled")
            << true << QJsonArray{QJsonObject{{U("modal"), U("TfrmLogon")}, {U("click"), U("ImageCancel")}}} << 255;
        // The script types dbserver into the prompt and clicks BitBtn1; this row expects exit code
        // 1.
        QTest::newRow("server prompt")
            << false
            << QJsonArray{QJsonObject{{U("modal"), U("TfrmInput")}, {U("set"), QJsonObject{{U("Edit"), U("dbserver")}}}, {U("click"), U("BitBtn1")}}}
            << 1;
    }
    void programExitCodes()
    {
        QFETCH(bool, reachable);
        QFETCH(QJsonArray, steps);
        QTemporaryDir dir;
        QFile f(dir.filePath(U("script.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(steps).toJson());
        f.close();
        // Removed first, so that the server name read at the end can only have been written by the
        // program started here.
        QFile::remove(inst->etc(U("DBConnSrv.ini")));
        // Must come before systemEnvironment() is copied, or the child would not inherit what it
        // sets.
        tdb->applyEnvironment();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(U("KTV_DIALOG_SCRIPT"), f.fileName());
        env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
        // SQLite creates a missing file but not a missing directory, so opening fails whichever
        // engine the run is for. Only the child's copy of the environment changes; this process
        // keeps its own connection settings.
        if (!reachable) {
            env.insert(U("KTV_DB_ENGINE"), U("sqlite"));
            env.insert(U("KTV_DB_FILE"), U("/nonexistent/venue.db"));
        }
        p.setProcessEnvironment(env);
        p.start(inst->path(U("Fendrak")), {});
        // The limit is 600000 ms, ten minutes. The exit status is checked before the code because
        // QProcess gives a meaningful exit code only after a normal exit.
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QTEST(p.exitCode(), "exitCode");
        if (!reachable) {
            QVERIFY(p.readAllStandardError().contains("[message] 数据库连接失败"));
            QCOMPARE(IniFile(inst->etc(U("DBConnSrv.ini"))).readString(U("SQLServerCfg"), U("SQLServerName")), U("dbserver"));
        }
    }

    // The daily summary: 3 bought, 1 gift, 2 cancelled and 1 stored-liquor
    // line of one item give 3, 1, 2 and 4; an item without a confirmed line
    // is not listed; another department's rows are left alone.
    void dailySummary()
    {
        // Seven lines of item 0101 go in. The expected total of 4 is 3 bought plus 1 gift: neither
        // the 2 cancelled lines nor the confirmed stored-liquor line is part of it.
        producedLines(db, U("0101"), 3, 0, true, false);
        producedLines(db, U("0101"), 1, 1, true, false);
        producedLines(db, U("0101"), 2, 0, false, true);
        producedLines(db, U("0101"), 1, 3, true, false);
        producedLines(db, U("0102"), 2, 0, false, false);
        producedLines(db, U("0501"), 1, 0, true, false);   // the kitchen's
        // The kitchen builds its summary first, so its rows are already in the shared table when
        // the bar builds. They must still number two afterwards, one item and one total.
        auto kitchen = test::stationOn(*tdb, U("000001"), U("KITCHEN"));
        kitchen->BuildOutputSummary();
        QList<int> progress;
        dm->BuildOutputSummary([&](int count, int index) { progress << count << index; });
        // The list holds (count, index) pairs: two calls, each with count 1 and index 0.
        QCOMPARE(progress, (QList<int>{1, 0, 1, 0}));
        const Dataset &r = *dm->ADOQueryReport;
        QCOMPARE(r.recordCount(), 2);
        QCOMPARE(r.valueAt(0, U("菜品名称")).toString(), U("青岛啤酒"));
        QCOMPARE(r.valueAt(0, U("买单数")).toInt(), 3);
        QCOMPARE(r.valueAt(0, U("赠送数")).toInt(), 1);
        QCOMPARE(r.valueAt(0, U("取消数")).toInt(), 2);
        QCOMPARE(r.valueAt(0, U("合计")).toInt(), 4);
        // The last row is the total. It has no ID, and its name carries the cancelled count.
        QCOMPARE(r.valueAt(1, U("菜品名称")).toString(), U("合计： 取消(2)"));
        QVERIFY(r.valueAt(1, U("ID")).isNull());
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_出品日汇总报表 WHERE 部门代码 = '000001'")).toInt(), 2);
        // The same check the other way round: a second kitchen build must leave the bar's two rows
        // alone.
        kitchen->BuildOutputSummary();   // the bar's rows stay
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_出品日汇总报表 WHERE 部门代码 = '000002'")).toInt(), 2);

        // The summary and the cancelled lines, printed.
        TfrmReport report(nullptr, 1);
        QCOMPARE(report.DeptName, U("吧台"));
        QTemporaryDir dir;
        const QString pdf = report.QuickRep1->exportPdf(dir.filePath(U("summary.pdf")));
        // PDF sizes are in points, 72 to the inch of 25.4 mm: 75 mm is about 212.6 and 297 mm
        // about 841.9. One point of difference is allowed.
        const QSizeF paper = test::pdfPageSize(pdf);
        QVERIFY(qAbs(paper.width() - 75 / 25.4 * 72) < 1 && qAbs(paper.height() - 297 / 25.4 * 72) < 1);
        const QStringList lines = test::pdfLines(pdf);
        QVERIFY2(lines.contains(U("出品汇总报表")) && lines.contains(U("出品部门：吧台")), qPrintable(lines.join('|')));
        // The cells of a printed row come back as one string without spaces. "0青岛啤酒瓶314" is number
        // 0, the name, the unit 瓶, then 3 bought, 1 gift and 4 in total. Cancellations have no
        // column and show only in the name of the total row.
        QVERIFY2(lines.contains(U("No品名单位买单赠送合计")), qPrintable(lines.join('|')));
        QVERIFY2(lines.contains(U("0青岛啤酒瓶314")), qPrintable(lines.join('|')));
        QVERIFY2(lines.contains(U("合计：取消(2)314")), qPrintable(lines.join('|')));

        TfrmCancelOrderMenuQuery cancelled(nullptr);
        // Two cancelled lines of one piece each, 25 apiece, make 50.
        QCOMPARE(cancelled.LabelTotalInfo->text(), U("记录数：2  数量：2   金额：50"));
        // Emptied so that the one file found after the click is this report.
        spool->clear();
        cancelled.BtnPrint->click();
        QCOMPARE(spool->files().size(), 1);
        const QStringList printed = test::pdfLines(spool->path(spool->files().first()));
        QVERIFY2(printed.contains(U("取消品报表")) && printed.contains(U("品名取消数房台")), qPrintable(printed.join('|')));
        // Name, cancelled count 1 and room 201 run together. The row appears twice because
        // cancelled lines are listed singly, not summed per item.
        QCOMPARE(printed.count(U("青岛啤酒1201")), 2);
        // This report is 210 mm wide, about 595.3 points, unlike the 75 mm summary.
        QVERIFY(qAbs(test::pdfPageSize(spool->path(spool->files().first())).width() - 210 / 25.4 * 72) < 1);
    }

    // The output query: the department's totals, the room tree, a room's
    // lines in detail or summed, the category tree.
    void outputQuery()
    {
        {
            // init() has emptied the lines, so the root has no rooms, and the totals show nothing
            // after the colon where the count is zero. The form is gone before the lines below are
            // placed.
            TfrmQuery empty(nullptr);
            QCOMPARE(empty.TreeView->topLevelItem(0)->childCount(), 0);
            QVERIFY(empty.LabelTotalInfo->text().startsWith(U("实际已出品：  取消数：")));
        }
        producedLines(db, U("0101"), 2, 0, true, false);
        producedLines(db, U("0101"), 1, 1, true, false);
        producedLines(db, U("0102"), 1, 2, true, false);
        producedLines(db, U("0103"), 1, 0, false, true);
        // Turns the single line of kind 2 into a return. It then counts as -1 under both 退品数 and
        // 提成品数.
        execSql(db, U("UPDATE T_消费明细库 SET 数量 = -1 WHERE 提赠方式代码 = 2"));
        TfrmQuery q(nullptr);
        // The produced total is net: 2 sold + 1 gift - 1 returned = 2. The cancelled line is
        // counted apart, and the empty 取酒数 stands for zero.
        QCOMPARE(q.LabelTotalInfo->text(), U("实际已出品：2  取消数：1  退品数：-1  赠品数：1  提成品数：-1  取酒数："));
        QTreeWidgetItem *root = q.TreeView->topLevelItem(0);
        QCOMPARE(root->text(0), U("全部房台"));
        // Four matches the confirmed lines among the five placed.
        QCOMPARE(root->child(0)->text(0), U("201(落单 4 项)"));
        // The category adds its items' quantities, 3 and -1. The cancelled item 0103 has no entry
        // below it.
        QCOMPARE(q.TreeViewMenu->topLevelItem(0)->text(0), U("01 | 啤酒(合 2件)"));
        QTreeWidgetItem *beers = q.TreeViewMenu->topLevelItem(0);
        QStringList items;
        for (int i = 0; i < beers->childCount(); ++i) items << beers->child(i)->text(0);
        // Sorted so that the comparison does not depend on the order in the tree.
        items.sort();
        QCOMPARE(items, (QStringList{U("百威啤酒(-1件)"), U("青岛啤酒(3件)")}));
        q.BtnClass->click();
        // The form is never shown, so isVisible() would be false for both grids; isVisibleTo()
        // tells which one would appear with it.
        QVERIFY(q.DBAdvStringGrid_RoomSumClass->isVisibleTo(&q) && !q.DBAdvStringGrid_RoomDetail->isVisibleTo(&q));
        // Selecting an item in code sends no click, so the handler is called directly afterwards.
        q.TreeView->setCurrentItem(root->child(0));
        q.TreeViewClick();
        QCOMPARE(dm->ADOQueryHis->recordCount(), 2);   // summed per item
        // Every line belongs to this one room, so its totals equal the department's.
        QCOMPARE(q.LabelTotalClassInfo->text(), q.LabelTotalInfo->text());
        for (int i = 0; i < beers->childCount(); ++i)
            if (beers->child(i)->text(0).startsWith(U("青岛啤酒"))) q.TreeViewMenu->setCurrentItem(beers->child(i));
        q.TreeViewMenuClick();
        // Choosing an item gives its single lines, two sales and a gift, not one summed row.
        QCOMPARE(dm->ADOQueryHis->recordCount(), 3);
        QCOMPARE(q.LabelTotalClassInfo->text(), U("实际已出品：3  取消数：  退品数：  赠品数：1  提成品数：  取酒数："));
    }

    // The administrator check: an enabled administrator with his password;
    // a disabled one is neither listed nor accepted.
    void administratorCheck_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("administrator") << U("000008 | 孙伟") << U("1234") << true << true;
        // The wrong password is the right one plus a digit, so a comparison of only its beginning
        // would fail this row.
        QTest::newRow("wrong password") << U("000008 | 孙伟") << U("12345") << true << false;
        // The password is correct here, so only the disabled state can cause the refusal.
        QTest::newRow("disabled administrator") << U("000008") << U("1234") << false << false;
    }
    void administratorCheck()
    {
        QFETCH(bool, enabled);
        execSql(db, U("UPDATE T_系统管理员 SET 启用状态 = :e WHERE 员工代码 = '000008'"), {{U("e"), enabled ? 1 : 0}});
        // A failed check returns from the test early, and the guard still restores the
        // administrator. options() logs on with the same one.
        const auto restore = qScopeGuard([&] { execSql(db, U("UPDATE T_系统管理员 SET 启用状态 = 1 WHERE 员工代码 = '000008'")); });
        const int listed = scalar(db, U("SELECT COUNT(*) FROM T_系统管理员 WHERE 启用状态 = 1")).toInt();
        QFETCH(QString, entry);
        QFETCH(QString, password);
        dlg::Script script;
        // Registered before CheckAdministrator(), which does not return until its dialog is
        // closed.
        script.onModal([&](QDialog *d) {
            auto *box = static_cast<shared::TfrmInput *>(d);
            QCOMPARE(box->windowTitle(), U("系统管理员验证"));
            QCOMPARE(box->Edit->count(), listed);
            QCOMPARE(box->Edit->findText(U("000008 | 孙伟")) >= 0, enabled);
            QCOMPARE(box->Edit2->lineEdit()->echoMode(), QLineEdit::Password);
            // The preselected entry shows the whole name; typing stops at 8 characters.
            if (listed > 0) QCOMPARE(box->Edit->currentText(), box->Edit->itemText(0));
            // Ten digits are typed into each emptied field and eight remain. The row's own entry
            // and password then replace them.
            box->Edit->lineEdit()->clear();
            QTest::keyClicks(box->Edit->lineEdit(), U("0000080000"));
            QCOMPARE(box->Edit->currentText(), U("00000800"));
            QTest::keyClicks(box->Edit2->lineEdit(), U("0000080000"));
            QCOMPARE(box->Edit2->currentText(), U("00000800"));
            box->Edit->setEditText(entry);
            box->Edit2->setEditText(password);
            box->BitBtn1->click();
        });
        QFETCH(bool, accepted);
        QCOMPARE(CheckAdministrator(nullptr, *dm), accepted);
        // A wrong password and a disabled administrator get the same message; an accepted one sees
        // none.
        QCOMPARE(script.messages(), accepted ? QStringList() : QStringList{U("用户不存在或密码不正确！请核对。")});
    }

    // The options dialog stores the whole department entry, which the next
    // start serves; the printer switch only enables its groups; the server
    // finder offers the server in use and the kept names; "No" to the
    // restart keeps the station on its old settings.
    void options()
    {
        // Both files must be written before the finder opens: Pendrow.ini holds a kept name,
        // DBConnSrv.ini the server in use.
        IniFile(inst->etc(U("Pendrow.ini"))).writeString(U("Servers"), U("Server1"), U("dbhost2"));
        IniFile(inst->etc(U("DBConnSrv.ini"))).writeString(U("SQLServerCfg"), U("SQLServerName"), U("dbhost1"));
        dlg::Script script;
        // Handlers are used up in the order the dialogs open: the administrator check first, then
        // the options. The one for the server finder is registered while the options dialog is
        // open, just before BtnConfig opens it.
        script.onModal([](QDialog *d) {   // the administrator check
            auto *box = static_cast<shared::TfrmInput *>(d);
            box->Edit->setEditText(U("000008 | 孙伟"));
            box->Edit2->setEditText(U("1234"));
            box->BitBtn1->click();
        });
        script.onModal([&](QDialog *d) {
            auto *o = static_cast<TfrmOption *>(d);
            QCOMPARE(o->CBox_OutDept->currentText(), U("000002"));
            QCOMPARE(o->CBox_OutDept->count(), 3);
            QVERIFY(!o->RadioGroup_PrintOption->isEnabled());
            o->ChBox_UesPrinter->click();
            QVERIFY(o->RadioGroup_PrintOption->isEnabled());
            // The print option is picked while its group is enabled, and the switch is then turned
            // off again. The choice must still be stored as 1, next to UesPrinter 0.
            o->RadioPrintAtOutput->setChecked(true);
            o->ChBox_UesPrinter->click();
            QVERIFY(!o->RadioGroup_PrinterPort->isEnabled());
            o->CBox_OutDept->setCurrentIndex(2);
            o->ChkBox_UseICCardDev->setChecked(true);
            QCOMPARE(o->EditHostName->text(), U("BAR-1"));
            script.onModal([](QDialog *finder) {
                auto *box = finder->findChild<QComboBox *>(U("CBoxServer"));
                QVERIFY(box);
                QCOMPARE(box->itemText(box->count() - 1), U("dbhost2"));
                // dbhost3 is in neither file, so the finder has to accept a typed name as well as
                // a listed one.
                box->setEditText(U("dbhost3"));
                finder->findChild<QPushButton *>(U("BtnOK"))->click();
            });
            o->BtnConfig->click();
            QCOMPARE(o->EditSQLSrvName->text(), U("dbhost3"));
            o->BtnOK->click();
        });
        script.answerNo();
        auto w = std::make_unique<TfrmMain>();
        w->ToolBtnOptionClick();
        QCOMPARE(script.messages(), QStringList{U("要使新的设置生效，必须重新启动本系统。\n\n是否现在就退出本系统？")});
        // After "No" the running station still serves its old department; only the file has the
        // new one.
        QCOMPARE(dm->OutMarkDept, U("000002"));
        const IniFile f(inst->etc(U("Sorvent_Local.config")));
        QCOMPARE(f.readString(U("LocalRunCfg"), U("OutMarkDept")), U("000003 | 水果房"));
        QCOMPARE(f.readString(U("LocalRunCfg"), U("PrintOption")), U("1"));
        QCOMPARE(f.readString(U("LocalRunCfg"), U("UesPrinter")), U("0"));
        QCOMPARE(f.readString(U("LocalRunCfg"), U("UseICCardDev")), U("1"));
        QCOMPARE(IniFile(TfrmOption::serverNameFile()).readString(U("NetworkCfg"), U("SQLServerHostName")), U("dbhost3"));
        // A second module stands in for the next start. From the stored "000003 | 水果房" it takes
        // just the code.
        TDMod next;
        next.LoadLocalConfig();
        QCOMPARE(next.OutMarkDept, U("000003"));
        QCOMPARE(next.PrintOption, 1);
        QVERIFY(next.UseICCardDev);
    }

    // The pause lock stops the poll until it is dismissed.
    void pauseLock()
    {
        auto w = std::make_unique<TfrmMain>();
        w->FormCreate();
        dlg::Script script;
        script.onModal([&](QDialog *d) {
            QVERIFY(!w->Timer->isActive());
            auto *lock = static_cast<TfrmStopLock *>(d);
            QCOMPARE(lock->Label1->text(), U("系统已设置为暂停出品状态！"));
            lock->BtnUnlock->click();
        });
        w->ToolBtnPauseClick();
        // Shows that the lock dialog really opened; had it not, the checks inside the handler
        // would never have run.
        QCOMPARE(script.pendingModals(), 0);
        QVERIFY(w->Timer->isActive());
    }

    // Pictures of the windows for a look by eye, when KTV_SCREENSHOT_DIR is set.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        auto save = [&](QWidget *w, const char *name) {
            w->show();
            // Lets pending layout and paint events run before the picture is taken.
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
            w->hide();
        };
        // init() leaves tickets alone, so those of earlier tests are removed here. The three
        // orders are then placed a second apart, which gives each its own order time, even the two
        // for the same room.
        execSql(db, U("DELETE FROM T_出品小票"));
        test::placeOrder(db, kRoom, {{.item = U("0101"), .count = 2, .demand = U("冰镇")}, {.item = U("0401"), .count = 3}});
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(21, 0, 1)));
        test::placeOrder(db, U("000014"), {{.item = U("0102")}, {.item = U("0404"), .kind = 1, .giver = U("黄志强")}});
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(21, 0, 2)));
        test::placeOrder(db, kRoom, {{.item = U("0103"), .count = 6}});
        auto w = test::stationWindow();
        w->RefreshNewOrders();
        w->RefreshNewOrders();
        w->ChooseAll(1);
        save(w.get(), "dispatch-main");
        TfrmInsertICWait prompt;
        // Stopped so that it cannot fire while save() processes events.
        prompt.Timer->stop();
        save(&prompt, "dispatch-runner-prompt");
        TfrmOption options(nullptr, *dm);
        save(&options, "dispatch-options");
        TfrmStopLock lock;
        save(&lock, "dispatch-lock");
        // Placed only after the picture of the main window; they are for the query window.
        producedLines(db, U("0101"), 2, 0, true, false);
        producedLines(db, U("0102"), 1, 1, true, false);
        TfrmQuery query(nullptr);
        save(&query, "dispatch-output-query");
        // Back to the time set in initTestCase().
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(21, 0, 0)));
    }
};

// The generated main is enough here, since the program under test runs as a separate executable.
QTEST_MAIN(TstDispatchReports)
#include "tst_dispatchreports.moc"
