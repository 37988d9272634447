// Data-aware controls over a dataset: typing edits the record, a masked box
// keeps its blanks until complete, numbers stay numbers, lookups store keys,
// a drop-down keeps a value it does not list, and a grid whose row move
// fails stays on the row.
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QtTest>

using namespace ktv;

namespace {
// Decodes the literals as UTF-8, since the Chinese table and column names would be garbled if read
// as Latin-1.
QString S(const char *s) { return QString::fromUtf8(s); }
}

// One database serves the whole run while the datasets are rebuilt before each test, so whatever a
// test posts is still there for the tests after it. Edits that should leave no trace end in
// cancel().
class TstDataControls : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    QSqlDatabase db;
    // Declared after tdb, so they are destroyed before the database they read.
    std::unique_ptr<Dataset> rooms, areas;

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        tdb = std::make_unique<test::TestDatabase>(true);
        db = tdb->db();
    }

    void init()
    {
        // Runs before each data row too; tdb is still null when initTestCase stopped early.
        if (!tdb) return;
        rooms = std::make_unique<Dataset>(db, nullptr, S("rooms"));
        // The order matters: the tests count on record 1 being room 000001 and record 2 being
        // 000002.
        rooms->setSql(S("SELECT * FROM T_房台库 ORDER BY 房台代码"));
        rooms->setUpdateTable(S("T_房台库"), {S("房台代码")});
        rooms->open();
        areas = std::make_unique<Dataset>(db, nullptr, S("areas"));
        areas->setSql(S("SELECT * FROM T_房台区域 ORDER BY 房台区域代码"));
        areas->open();
    }

    void typingEditsTheRecord()
    {
        KTV_REQUIRE_ENGINE();
        DBEdit name(rooms.get(), S("房台名称"));
        QCOMPARE(name.text(), S("大厅01"));
        // No edit() comes first: the keystroke itself must take the dataset from Browse to Edit.
        QTest::keyClicks(&name, S("X"));
        QCOMPARE(rooms->state(), Dataset::Edit);
        QCOMPARE(rooms->value(S("房台名称")).toString(), S("大厅01X"));
        rooms->cancel();
        QCOMPARE(name.text(), S("大厅01"));
        rooms->next();
        QCOMPARE(name.text(), S("大厅02"));
    }

    // A masked box stores its blanks until it is complete, so a time typed
    // in part never reads as another time.
    void maskedTextKeepsItsBlanks()
    {
        KTV_REQUIRE_ENGINE();
        DBEdit at(rooms.get(), S("房台名称"));
        // Each 9 takes an optional digit and _ marks a blank, so typing 2 gives 2_:__ and adding
        // 130 gives 21:30.
        at.setInputMask(S("99:99;_"));
        at.clear();
        QTest::keyClicks(&at, S("2"));
        QCOMPARE(rooms->value(S("房台名称")).toString(), S("2_:__"));
        QTest::keyClicks(&at, S("130"));
        QCOMPARE(rooms->value(S("房台名称")).toString(), S("21:30"));
        rooms->cancel();
    }

    void numbersStayNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("cents") << "12.34" << "12.34";
        QTest::newRow("letters refused") << "1a2" << "12.00";
        // The 5 is dropped as it is typed, not rounded: rounding half up would give 0.13.
        QTest::newRow("third decimal refused") << "0.125" << "0.12";
        QTest::newRow("emptied is null") << "" << "";
    }
    void numbersStayNumbers()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, typed);
        DBEdit fee(rooms.get(), S("房台费"), nullptr, DBEdit::Money);
        fee.selectAll();
        // In the empty row nothing is typed afterwards, so this key press is the only edit that
        // can store null.
        QTest::keyClick(&fee, Qt::Key_Backspace);
        QTest::keyClicks(&fee, typed);
        rooms->post();
        const QVariant v = scalar(db, S("SELECT 房台费 FROM T_房台库 WHERE 房台代码 = '000001'"));
        // Null is mapped to an empty string by hand, which keeps it apart from a stored 0.00.
        QTEST(v.isNull() ? QString() : Money::fromVariant(v).toString(), "stored");
        // SQLite would keep text in the number column as it came.
        if (!isPostgres(db))
            QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_房台库 WHERE typeof(房台费) = 'text'")).toInt(), 0);
    }

    void lookupStoresTheKey()
    {
        KTV_REQUIRE_ENGINE();
        DBLookupComboBox area(rooms.get(), S("房台区域代码"), areas.get(), S("房台区域代码"), S("房台区域描述"));
        QCOMPARE(area.currentText(), S("一楼大厅"));
        area.selectKey(S("04"));
        QCOMPARE(rooms->state(), Dataset::Edit);
        rooms->post();
        QCOMPARE(scalar(db, S("SELECT 房台区域代码 FROM T_房台库 WHERE 房台代码 = '000001'")).toString(), S("04"));
        // Leaves the room in area 01 for later tests, as the post above went to the shared
        // database.
        area.selectKey(S("01"));
        rooms->post();
    }

    void dropDownKeepsAnUnlistedValue()
    {
        KTV_REQUIRE_ENGINE();
        execSql(db, S("UPDATE T_房台库 SET 结算收银MacAddr = 'bar-east' WHERE 房台代码 = '000002'"));
        // The UPDATE bypassed the dataset, so its rows must be read again to show bar-east.
        rooms->requery();
        DBComboBox station(rooms.get(), S("结算收银MacAddr"), {S("sy001"), S("sy002")}, false);
        rooms->setRecNo(2);
        QCOMPARE(station.currentText(), S("bar-east"));
        // Showing an unlisted value must not count as an edit, or merely visiting the record would
        // write to it.
        QCOMPARE(rooms->state(), Dataset::Browse);
        rooms->setRecNo(1);
        // Back on record 1, bar-east must not linger as a third choice.
        QCOMPARE(station.count(), 2);
        station.choose(S("sy002"));
        rooms->post();
        QCOMPARE(scalar(db, S("SELECT 结算收银MacAddr FROM T_房台库 WHERE 房台代码 = '000001'")).toString(), S("sy002"));
        QCOMPARE(scalar(db, S("SELECT 结算收银MacAddr FROM T_房台库 WHERE 房台代码 = '000002'")).toString(), S("bar-east"));
    }

    void gridStaysWhenThePostFails()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        DBGrid grid(rooms.get(), {{S("房台代码"), S("房台代码"), 80}});
        rooms->edit();
        rooms->setValue(S("房台代码"), S("000002"));   // another room's code
        // Leaving the row posts it first, and the duplicate key makes that post fail. Rows count
        // from 0 and recNo from 1, so row 4 is record 5.
        QVERIFY(!grid.selectRow(4));
        QCOMPARE(script.messages().size(), 1);
        QCOMPARE(rooms->state(), Dataset::Edit);
        QCOMPARE(rooms->recNo(), 1);
        QCOMPARE(grid.currentIndex().row(), 0);
        // Drops the duplicate code, so the same move now has nothing to post and succeeds.
        rooms->cancel();
        QVERIFY(grid.selectRow(4));
        QCOMPARE(rooms->recNo(), 5);
    }

    void disabledWithoutARecord()
    {
        KTV_REQUIRE_ENGINE();
        Dataset none(db);
        // The condition matches no row but still yields the columns the check box binds to.
        none.setSql(S("SELECT * FROM T_房台库 WHERE 1 = 0"));
        none.setUpdateTable(S("T_房台库"), {S("房台代码")});
        none.open();
        DBCheckBox on(&none, S("启用状态"), S("启用"));
        QVERIFY(!on.isEnabled());
        none.append();
        QVERIFY(on.isEnabled());
        on.click();
        QCOMPARE(none.value(S("启用状态")).toInt(), 1);
        // Cancelling the append removes the only record, so the box is disabled again.
        none.cancel();
        QVERIFY(!on.isEnabled());
    }
};

QTEST_MAIN(TstDataControls)
#include "tst_datacontrols.moc"
