// The analysis program's shell on both engines: the querier's right of
// each menu item read afresh, a missing or disabled querier, every item
// opening its window or outside library, the open day's figures with their
// refresh on activation and every sixth tick, and the real program's exit
// codes.
#include "analysis/DataModule.h"
#include "analysis/FormMain.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "tests/support/TestVenue.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace ktv;
using namespace ktv::analysis;
using namespace ktv::test;

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }
// A column name as SQL writes it: quoted when it holds a slash.
QString sqlName(const QString &column) { return column.contains(QLatin1Char('/')) ? u("\"") + column + u("\"") : column; }
} // namespace

// The tests share one querier, row 000099 of T_后台查询员, and change its rights directly in SQL.
// TfrmMain's handlers are called directly or through key events, and a dlg::Script records each
// window or message that results.
class TstAnalysisShell : public VenueTest<TDMod> {
    Q_OBJECT

    void setRights(int value)
    {
        // Sets the right column of every menu caption in one UPDATE and switches the row back to
        // enabled. It matches nothing if row 000099 is gone, so a test that deletes the row has to
        // put it back.
        QStringList sets;
        for (const QString &c : menuCaptions()) sets << sqlName(rightColumn(c)) + u(" = ") + QString::number(value);
        execSql(db, u("UPDATE T_后台查询员 SET 启用状态 = 1, ") + sets.join(u(", ")) + u(" WHERE 员工代码 = '000099'"));
    }
    void select(TfrmMain &w, int index)
    {
        // Clearing first leaves the chosen item as the only selected one, whatever the previous
        // step selected.
        w.ListView->clearSelection();
        w.ListView->item(index)->setSelected(true);
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue({.userId = u("000099"), .userName = u("测试员")});
        execSql(db, u("INSERT INTO T_后台查询员 (员工代码, 员工姓名, 启用状态) VALUES ('000099', '测试员', 1)"));
    }
    void init()
    {
        // Some tests point the program directory at an Installation that lives only as long as the
        // test function, so the override is dropped before the next one.
        setProgramDirForTests(QString());
        if (db.isValid()) setRights(0);
    }
    void cleanupTestCase() { closeVenue(); }

    void rightPerItem_data()
    {
        QTest::addColumn<int>("index");
        const QStringList &captions = menuCaptions();
        // The count is pinned because the wrap-around in rightPerItem and the loop over the
        // expected windows both use a literal 20.
        QCOMPARE(captions.size(), 20);
        for (int i = 0; i < captions.size(); ++i) QTest::newRow(qPrintable(captions[i])) << i;
    }
    void rightPerItem()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, index);
        // The neighbouring item shows that one column grants one item only. The last index wraps:
        // for 19, (19 + 1) % 20 gives item 0.
        const QString caption = menuCaptions()[index], other = menuCaptions()[(index + 1) % 20];
        QVERIFY(!dm->HasRight(caption));
        // The column is changed behind the data module, with no reload in between, so HasRight has
        // to read the row again to pass.
        execSql(db, u("UPDATE T_后台查询员 SET %1 = 1 WHERE 员工代码 = '000099'").arg(sqlName(rightColumn(caption))));
        QVERIFY(dm->HasRight(caption));
        QVERIFY(!dm->HasRight(other));
        // Revoked in the configuration tool: refused at the next click.
        execSql(db, u("UPDATE T_后台查询员 SET %1 = 0 WHERE 员工代码 = '000099'").arg(sqlName(rightColumn(caption))));
        QVERIFY(!dm->HasRight(caption));
    }

    void refusedQuerier_data()
    {
        QTest::addColumn<QString>("change");
        // Only this one column is cleared. The others keep the 1 from setRights(1), so item 5 must
        // be refused on its own column alone.
        QTest::newRow("all rights off") << "UPDATE T_后台查询员 SET 启用营业明细 = 0 WHERE 员工代码 = '000099'";
        QTest::newRow("row disabled") << "UPDATE T_后台查询员 SET 启用状态 = 0 WHERE 员工代码 = '000099'";
        QTest::newRow("row missing") << "DELETE FROM T_后台查询员 WHERE 员工代码 = '000099'";
    }
    void refusedQuerier()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, change);
        setRights(1);
        TfrmMain w;
        dlg::Script script;
        w.ListViewClick();                      // nothing chosen: nothing happens
        QVERIFY(script.records.isEmpty());
        // Item 5 first opens with the right in place, which ties the later refusal to the change
        // and not to the setup.
        select(w, 5);
        w.ListViewClick();
        QCOMPARE(script.records.size(), 1);
        QCOMPARE(script.records[0].objectName, u("TfrmQueryTaking"));
        script.clear();
        // The same window stays open with item 5 still selected, so the second click differs from
        // the first only by the changed row.
        execSql(db, change);
        w.ListViewClick();
        QCOMPARE(script.messages(), QStringList{u("对不起，您没有操作此功能的权限。")});
        QCOMPARE(script.records[0].title, u("Travok娱乐管理"));
        QCOMPARE(script.records[0].icon, MsgIcon::Error);
        // The row may be disabled, missing or merely short of a right by now. Deleting before
        // inserting leaves exactly one enabled row in each case, and the next init() sets its
        // rights to 0.
        execSql(db, u("DELETE FROM T_后台查询员 WHERE 员工代码 = '000099'"));
        execSql(db, u("INSERT INTO T_后台查询员 (员工代码, 员工姓名, 启用状态) VALUES ('000099', '测试员', 1)"));
    }

    void everyItemOpensItsWindow()
    {
        KTV_REQUIRE_ENGINE();
        setRights(1);
        // An installation without any files, so the two items served by outside libraries have
        // nothing to load.
        Installation bare({});
        setProgramDirForTests(bare.dir());
        // The order must follow menuCaptions(): entry i is what item i opens. A name ending in
        // .dll marks an item expected to give a message instead of a window.
        const QStringList windows = {u("TfrmRoomStateNow"), u("TfrmQueryConsume"), u("Dornick.dll"), u("TfrmQueryAccountUnit"),
                                     u("TfrmQueryBusinessSum"), u("TfrmQueryTaking"), u("Marvest.dll"), u("TfrmQueryUpMoney"),
                                     u("TfrmQueryEmpOrder"), u("TfrmQueryMakeMenu"), u("TfrmQueryLargess"),
                                     u("TfrmQuerySchedRoom"), u("TfrmQueryPatch"), u("TfrmQueryCancelMenu"),
                                     u("TfrmQuerySendBackMenu"), u("TfrmQueryUnitMoveRoom"), u("TfrmQueryMemConsume"),
                                     u("TfrmQueryQD_GZ"), u("TfrmCalletMgr"), u("TfrmDBTools")};
        TfrmMain w;
        for (int i = 0; i < 20; ++i) {
            // A new script for each item keeps the count of one record from including the items
            // before it.
            dlg::Script script;
            select(w, i);
            w.ListViewClick();
            QCOMPARE(script.records.size(), 1);
            if (windows[i].endsWith(u(".dll"))) {
                // A missing library is named; nothing was called.
                QCOMPARE(script.records[0].kind, dlg::Record::Message);
                QVERIFY2(script.records[0].text.contains(windows[i]), qPrintable(script.records[0].text));
            } else {
                QCOMPARE(script.records[0].objectName, windows[i]);
            }
        }
    }

    void enterOpensTheChosenIcon()
    {
        KTV_REQUIRE_ENGINE();
        setRights(1);
        TfrmMain w;
        dlg::Script script;
        w.ListView->clearSelection();
        QTest::keyClick(w.ListView, Qt::Key_Return);   // nothing chosen: nothing happens
        QVERIFY(script.records.isEmpty());
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // tried.
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            script.clear();
            select(w, 5);
            QTest::keyClick(w.ListView, key);
            QCOMPARE(script.records.size(), 1);
            QCOMPARE(script.records[0].objectName, u("TfrmQueryTaking"));
        }
        // The icon the keyboard moved to is the one Enter opens.
        script.clear();
        // Unlike select(), this moves the current item, as the arrow keys would. Row 13 replaces
        // the earlier choice of row 5.
        w.ListView->setCurrentRow(13);
        QTest::keyClick(w.ListView, Qt::Key_Return);
        QCOMPARE(script.records.size(), 1);
        QCOMPARE(script.records[0].objectName, u("TfrmQueryCancelMenu"));
    }

    void outsideLibrariesAreCalled()
    {
        KTV_REQUIRE_ENGINE();
        setRights(1);
        Installation inst({u("libAmbrel.so"), u("libDornick.so"), u("libMarvest.so")});
        setProgramDirForTests(inst.dir());
        tdb->applyEnvironment();
        TfrmMain w;
        // Items 2 and 6 are the ones that only give a message when the libraries are absent. Here
        // each must open a window.
        for (const auto &[index, window] : {std::pair{2, u("TfrmRoomStateTotal")}, std::pair{6, u("TfrmMainQuery")}}) {
            dlg::Script script;
            select(w, index);
            w.ListViewClick();
            QCOMPARE(script.records.size(), 1);
            QCOMPARE(script.records[0].objectName, window);
        }
    }

    void dayFigures()
    {
        KTV_REQUIRE_ENGINE();
        TfrmMain w;
        w.FormActivate();
        // With no bills the count reads 0, while the sums stay blank instead of showing 0.00.
        QCOMPARE(w.LabelOpenRoomCount->text(), u("今日累计开台次数：0"));
        QCOMPARE(w.Label2->text(), u("全场已消费：\n\n已收入金额："));
        QCOMPARE(w.Label3->text(), u("全场已赠: \n\n全场已折扣: "));
        // B1 and B2 make the count of 2; B3 drops out with status 2 and B4 with 收入类别 1. B4 still
        // counts as income: 880.50 + 45 = 925.50. B3's 99 and its discount of 9 appear nowhere,
        // leaving a discount of 0.40.
        execSql(db, u("INSERT INTO T_帐单库 (帐单号, 房台代码, 帐单状态代码, 收入类别, 实收金额, 折扣金额) VALUES "
                      "('B1', '000013', 1, 0, 880.5, 0.4), ('B2', '000014', 0, 0, 0, 0), ('B3', '000015', 2, 0, 99, 9), "
                      "('B4', '000001', 1, 1, 45, 0)"));
        // Consumption is 100.25 + 30 = 130.25, since kind 2 counts as sold. The gift figure is the
        // 128 of kind 1. The cancelled lines of 25 and 88 enter neither.
        execSql(db, u("INSERT INTO T_消费明细库 (帐单号, 菜品代码, 金额, 提赠方式代码, 取消单否) VALUES "
                      "('B1', '0101', 100.25, 0, 0), ('B1', '0102', 30, 2, 0), ('B1', '0601', 128, 1, 0), "
                      "('B1', '0101', 25, 0, 1), ('B2', '0602', 88, 1, 1)"));
        // The figures wait for the sixth tick.
        for (int i = 0; i < 5; ++i) w.Timer1Timer();
        QCOMPARE(w.LabelOpenRoomCount->text(), u("今日累计开台次数：0"));
        // Ticks are called by hand to avoid the wait: at the 10000 ms interval checked below, six
        // of them take a minute.
        w.Timer1Timer();
        QCOMPARE(w.LabelOpenRoomCount->text(), u("今日累计开台次数：2"));
        QCOMPARE(w.Label2->text(), u("全场已消费：130.25\n\n已收入金额：925.50"));
        QCOMPARE(w.Label3->text(), u("全场已赠: 128.00\n\n全场已折扣: 0.40"));
        // A closed child window reactivates the main window: at once again.
        execSql(db, u("UPDATE T_帐单库 SET 收入类别 = 0 WHERE 帐单号 = 'B4'"));
        w.FormDeactivate();
        QVERIFY(!w.Timer1->isActive());
        w.FormActivate();
        QVERIFY(w.Timer1->isActive());
        QCOMPARE(w.Timer1->interval(), 10000);
        // B4 now has 收入类别 0 and joins the count, without a single tick having passed.
        QCOMPARE(w.LabelOpenRoomCount->text(), u("今日累计开台次数：3"));
        // Activation restarts the count of ticks, so the next timed refresh is again six ticks
        // away.
        QCOMPARE(w.RefreshCounter, 0);
        execSql(db, u("DELETE FROM T_消费明细库"));
        execSql(db, u("DELETE FROM T_帐单库"));
    }

    void programExitCodes_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("logon cancelled") << true << 255;
        QTest::newRow("connection failed") << false << 1;
    }
    void programExitCodes()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, reachable);
        Installation inst({u("Quarnet"), u("libAmbrel.so")});
        QTemporaryDir dir;
        const QString scriptFile = dir.filePath(u("script.json"));
        QFile f(scriptFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Tells the child process to click ImageCancel when the TfrmLogon dialog comes up, as
        // nobody is there to answer it. The file is closed before the start so that its content is
        // on disk.
        f.write(QJsonDocument(QJsonArray{QJsonObject{{u("modal"), u("TfrmLogon")}, {u("click"), u("ImageCancel")}}}).toJson());
        f.close();
        tdb->applyEnvironment();
        // Copied after applyEnvironment(), so variables set by that call reach the child. The
        // inserts below change the copy only, not this process.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u("KTV_DIALOG_SCRIPT"), scriptFile);
        env.insert(u("QT_QPA_PLATFORM"), u("offscreen"));
        if (!reachable) {
            // Overrides the engine under test. SQLite creates a missing file but not a missing
            // directory, so opening this path fails on either engine's run.
            env.insert(u("KTV_DB_ENGINE"), u("sqlite"));
            env.insert(u("KTV_DB_FILE"), u("/nonexistent/venue.db"));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(inst.path(u("Quarnet")), {});
        QVERIFY(p.waitForFinished(600000));
        // Checked before the code, because an exit code means nothing after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QTEST(p.exitCode(), "exitCode");
        // The child's message box text is expected on standard error, which shows that exit code 1
        // came from the failed connection.
        if (!reachable) QVERIFY(p.readAllStandardError().contains("[message] 数据库连接失败"));
    }
};

QTEST_MAIN(TstAnalysisShell)
#include "tst_analysis_shell.moc"
