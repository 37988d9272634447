// The configuration program: code rules, the master-data dialog pattern,
// rooms, state colours, menu items, set meals and their members, the main
// window, the operation log, and the real program's exit codes.
#include "config/DataModule.h"
#include "config/FormGroupMealPlanEdit.h"
#include "config/FormGroupMealSet.h"
#include "config/FormMain.h"
#include "config/FormMenuSelect.h"
#include "config/FormMenuSet.h"
#include "config/FormMenuTypeSet.h"
#include "config/FormRoomClassSet.h"
#include "config/FormRoomPlace.h"
#include "config/FormRoomSet.h"
#include "config/FormRoomStateSet.h"
#include "config/MasterCodes.h"
#include "config/MasterDataRules.h"
#include "shared/FormLogon.h"
#include "database/Schema.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/StatusNote.h"
#include "shared/FormInput.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/TestVenue.h"
#include <QColorDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

using namespace ktv;
using namespace ktv::config;
using ktv::test::count;
using ktv::test::money;
using ktv::test::retype;
using ktv::test::text;
using ktv::test::type;

namespace {
// Turns UTF-8 source text into a QString, so the Chinese table names, captions and messages in the
// checks compare as real characters.
QString S(const char *s) { return QString::fromUtf8(s); }

// Opens a room through the stored-procedure layer, not through a form, and returns the procedure's
// code. The caller takes 0 as success and must requery its dataset to see the room as in use.
int openRoom(const QSqlDatabase &db, const QString &room)
{
    return procs::OpenRoom{.roomId = room, .userName = S("站点"), .userId = S("000001"), .consumerCount = 2}.call(db).code;
}
} // namespace

// Works on the `db` and `dm` of the base class, which are in place once openAdminVenue() has run.
// The last two tests build a TestDatabase of their own, because they exercise the program's own
// start and logon.
class TstConfig : public test::VenueTest<TDMod> {
    Q_OBJECT

    // A fresh database (demo venue or bare schema) with the demo administrator logged on.
    void openAdminVenue(bool demo) { openVenue({.demo = demo, .userId = S("000008"), .userName = S("孙伟")}); }

private slots:
    // Qt runs this once before the first test. The procedures have to be registered by then, since
    // openRoom() calls one.
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        registerAllProcedures();
    }
    // Runs after each test and each data row, also when a check failed and returned early, so the
    // next one starts from its own database. It also follows codeRules, which opens no venue.
    void cleanup() { closeVenue(); }

    // Each row gives a rule, the code it starts from and the code it must make. An empty `next`
    // stands for a refusal, so no separate column for the outcome is needed.
    void codeRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("next");   // "" when refused at the limit
        QTest::newRow("max: empty table") << "max" << "" << "01";
        QTest::newRow("max: 98") << "max" << "98" << "99";
        QTest::newRow("max: 99 refused") << "max" << "99" << "";
        QTest::newRow("category: empty") << "category" << "" << "01";
        QTest::newRow("category: 09") << "category" << "09" << "10";
        QTest::newRow("category: 99 refused") << "category" << "99" << "";
        QTest::newRow("room: empty") << "room" << "" << "000001";
        QTest::newRow("room: 000123") << "room" << "000123" << "000124";
        QTest::newRow("room: 999999 refused") << "room" << "999999" << "";
        QTest::newRow("item: first of 05") << "item" << "" << "0501";
        QTest::newRow("item: after 0512") << "item" << "0512" << "0513";
        QTest::newRow("item: after 0599 refused") << "item" << "0599" << "";
        QTest::newRow("operator: after 000041") << "operator" << "000041" << "000042";
        // Text that is no number still yields an operator code here, while nextSixDigitCode
        // answers such input with NotANumber; the last line of codeRules checks that side.
        QTest::newRow("operator: not a number") << "operator" << "ABC" << "000002";
        QTest::newRow("operator: 999999 refused") << "operator" << "999999" << "";
        QTest::newRow("period: empty") << "period" << "" << "01";
        QTest::newRow("period: 09") << "period" << "09" << "10";
        // The period rule has no two-digit limit: 99 is followed by 100, where the max and
        // category rules refuse.
        QTest::newRow("period: 99") << "period" << "99" << "100";
    }
    // Picks the function by the rule's name; a name not tested for falls through to the operator
    // rule, so a new rule needs a branch of its own here.
    void codeRules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, from);
        QFETCH(QString, next);
        CodeOutcome c;
        if (rule == QLatin1String("max")) c = nextCodeFromMax(from);
        else if (rule == QLatin1String("category")) c = nextCategoryCode(from);
        else if (rule == QLatin1String("room")) c = nextSixDigitCode(from);
        else if (rule == QLatin1String("item")) c = nextItemCode(S("05"), from);
        else if (rule == QLatin1String("period")) c = nextPeriodCode(from.isEmpty() ? QStringList() : QStringList{S("05"), from});
        else c = nextOperatorCode(from);
        QCOMPARE(c.kind, next.isEmpty() ? CodeOutcome::AtLimit : CodeOutcome::Made);
        // On a refusal this also checks that the outcome carries no code, because `next` is then
        // empty.
        QCOMPARE(c.code, next);
        // Independent of the row's data, so it is repeated with every row.
        QCOMPARE(nextSixDigitCode(S("A01001")).kind, CodeOutcome::NotANumber);
    }

    // The pattern on the area list.
    void masterDataPattern()
    {
        KTV_REQUIRE_ENGINE();
        openAdminVenue(true);
        dlg::Script script;
        TfrmRoomPlace f(nullptr);
        f.show();
        Dataset *ds = dm->ADOQueryRoomPlace;
        QCOMPARE(ds->recordCount(), 4);

        // A close in browse asks nothing.
        f.reject();
        QCOMPARE(f.result(), int(mrCancel));
        QVERIFY(script.records.isEmpty());

        // During an insert: Cancel stays, No drops the row.
        f.show();
        f.BtnAdd->click();
        QCOMPARE(ds->state(), Dataset::Insert);
        type(f.EditCode, S("05"));
        // Cancel must leave both the window and the half-typed insert as they were, so the same
        // row can be used for the No answer below.
        script.answerCancel();
        f.BtnOK->click();
        QCOMPARE(script.messages(), QStringList{S("是否保存当前设置？")});
        QVERIFY(f.isVisible());
        QCOMPARE(ds->state(), Dataset::Insert);
        script.answerNo();
        f.BtnOK->click();
        QVERIFY(!f.isVisible());
        // Closing by BtnOK ends with mrOk even though No threw the row away; the result tells how
        // the dialog was closed, not whether something was saved.
        QCOMPARE(f.result(), int(mrOk));
        QCOMPARE(ds->state(), Dataset::Browse);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_房台区域")), 4);

        // Yes saves it.
        f.show();
        f.BtnAdd->click();
        type(f.EditCode, S("05"));
        type(f.EditName, S("露台"));
        script.answerYes();
        // Closing by reject() asks the same question as BtnOK when a row is pending, and Yes posts
        // the row before the window goes.
        f.reject();
        QCOMPARE(text(db, S("SELECT 房台区域描述 FROM T_房台区域 WHERE 房台区域代码 = '05'")), S("露台"));

        // A failed post on a row move keeps the row in its state.
        f.show();
        // Empties the record list, so the size checked after the failed move counts messages from
        // this step alone.
        script.clear();
        ds->first();
        retype(f.EditCode, S("02"));   // the code of another area
        // Moving to another row posts the edited one first. The code 02 is taken, so the post
        // fails, selectRow() reports false and the grid has to stay on record 1.
        QVERIFY(!f.Grid->selectRow(3));
        QCOMPARE(script.records.size(), 1);
        QCOMPARE(script.records.first().kind, dlg::Record::Message);
        QCOMPARE(ds->state(), Dataset::Edit);
        QCOMPARE(ds->recNo(), 1);
        // ... and a failed save in the close query keeps the dialog open.
        script.answerYes();
        f.BtnOK->click();
        QVERIFY(f.isVisible());
        QCOMPARE(ds->state(), Dataset::Edit);
        // BtnSave posts without asking, so no answer is queued; the refusal must leave the row in
        // Edit here too.
        f.BtnSave->click();
        QCOMPARE(ds->state(), Dataset::Edit);
        // The note is a child of the form, which lives until the end of the test, so the pointer
        // stays good when the dialog is closed and shown again below.
        StatusNote *note = f.findChild<StatusNote *>();
        QVERIFY(note);
        QCOMPARE(note->text(), QString());   // a refused save says nothing of saving
        // No is the way out of a row that cannot be saved: the edit is dropped, and area 01 keeps
        // its stored name.
        script.answerNo();
        f.BtnOK->click();
        QCOMPARE(text(db, S("SELECT 房台区域描述 FROM T_房台区域 WHERE 房台区域代码 = '01'")), S("一楼大厅"));

        // Delete: the current row at once, logged with its table, code and name.
        f.show();
        ds->locate(S("房台区域代码"), S("05"));
        f.BtnDelete->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_房台区域 WHERE 房台区域代码 = '05'")), 0);
        // Sorting by falling ID puts the newest delete entry first, and that is the one compared.
        QCOMPARE(text(db, S("SELECT 操作描述 FROM S_系统操作日志 WHERE 操作类型 = '删除' ORDER BY ID DESC")),
                 S("表：T_房台区域，代码：05，名称：露台"));
        // BtnAdd was clicked twice, but the first insert was dropped with No. One entry shows that
        // adding is logged when a row is stored and not when it is begun.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '添加' AND 员工代码 = '000008'")), 1);

        // A save says so in the status line for a few seconds.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(20, 0)));
        // A failed check returns from the function at once; the guard still puts the system clock
        // back, so later tests are not left with a frozen time.
        const auto systemTime = qScopeGuard([] { Clock::useSystem(); });
        ds->first();
        retype(f.EditName, S("一楼大厅东"));
        f.BtnSave->click();
        QCOMPARE(text(db, S("SELECT 房台区域描述 FROM T_房台区域 WHERE 房台区域代码 = '01'")), S("一楼大厅东"));
        QCOMPARE(note->text(), S("已保存"));
        Clock::advance(2);
        // Expiry is triggered by hand after moving the clock. The note must survive an advance of
        // 2 and be gone after 4 in all.
        note->expire();
        QCOMPARE(note->text(), S("已保存"));
        Clock::advance(2);
        note->expire();
        QCOMPARE(note->text(), QString());
        f.reject();
    }

    // Uses the bare schema, so the lists have no row. For areas both buttons must do nothing and
    // stay silent; for room types a delete ends in one error message.
    void saveAndDeleteOnAnEmptyList()
    {
        KTV_REQUIRE_ENGINE();
        openAdminVenue(false);
        dlg::Script script;
        {
            TfrmRoomPlace places(nullptr);
            places.BtnSave->click();
            places.BtnDelete->click();
            QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_房台区域")), 0);
            QVERIFY(script.records.isEmpty());
        }
        TfrmRoomTypeSet types(nullptr);   // deletes without the row-count guard
        types.BtnDelete->click();
        QCOMPARE(script.records.size(), 1);
        QCOMPARE(script.records.first().icon, MsgIcon::Error);
    }

    // The flag selects both the database and the expected values: without rooms the new one gets
    // built-in defaults, otherwise it takes over part of room 000041.
    void roomAdd_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("empty table") << false;
        QTest::newRow("after 000041") << true;
    }
    // Adds a room through the form and reads the stored row back column by column. With 000041
    // present its area, type, capacity, first department and minimum-charge settings are carried
    // over, while the room fee and the second department are not.
    void roomAdd()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, demo);
        openAdminVenue(demo);
        // Room 000041 goes in before the form is built, so the form's query already finds it. Its
        // values differ from the defaults where copying matters, such as capacity 8 against 1.
        if (demo)
            execSql(db, S("INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 房台类型代码, 容纳人数, 出品部门代码1, "
                            "出品部门代码2, 房台执行菜品单价, 房台费, 最低消费单价, 最低消费, 启用即付款结算, 启用最低消费, "
                            "启用状态) VALUES ('000041', 'B1', '02', '03', 8, '000002', '000003', 2, 150, 12.5, 500, 1, 1, 1)"));
        dlg::Script script;
        TfrmRoomSet f(nullptr);
        f.show();
        Dataset *ds = dm->ADOQueryRoom;
        f.BtnAdd->click();
        QCOMPARE(ds->state(), Dataset::Insert);
        // The code is made by the program, so the user's first input is the name. The check is
        // needed apart from the typing, because type() sends keys straight to the widget whether
        // or not it has the focus.
        QCOMPARE(f.focusWidget(), f.EditRoomName2);
        type(f.EditRoomName2, S("新房"));
        f.BtnSave->click();
        QCOMPARE(ds->state(), Dataset::Browse);
        const QString code = demo ? S("000042") : S("000001");
        // A second dataset reads the row back from the database, so the checks do not rest on what
        // the form still holds in memory.
        Dataset r(db);
        r.setSql(S("SELECT * FROM T_房台库 WHERE 房台代码 = :c"));
        r.bind(S("c"), code);
        QCOMPARE(r.open(), 1);
        const auto f_ = [&](const char *n) { return r.field(S(n)); };
        QCOMPARE(f_("房台名称").asTrimmed(), S("新房"));
        QCOMPARE(f_("房台区域代码").asTrimmed(), demo ? S("02") : S("01"));
        QCOMPARE(f_("房台类型代码").asTrimmed(), demo ? S("03") : S("01"));
        QCOMPARE(f_("出品部门代码1").asTrimmed(), demo ? S("000002") : QString());
        // 000041 has 000003 here, so an empty value proves that the second department is not
        // copied.
        QCOMPARE(f_("出品部门代码2").asTrimmed(), QString());
        QCOMPARE(f_("容纳人数").asInt(), demo ? 8 : 1);
        QCOMPARE(f_("房台执行菜品单价").asInt(), demo ? 2 : 1);
        QCOMPARE(f_("最低消费单价").asMoney().toString(), demo ? S("12.50") : S("0.00"));
        // Without a room to copy from, the minimum charge starts at 980.00, not at zero.
        QCOMPARE(f_("最低消费").asMoney().toString(), demo ? S("500.00") : S("980.00"));
        // The fee of 150 in 000041 is not taken over; a new room starts without one.
        QCOMPARE(f_("房台费").asMoney().toString(), S("0.00"));
        QCOMPARE(f_("启用即付款结算").asInt(), demo ? 1 : 0);
        QCOMPARE(f_("启用最低消费").asInt(), demo ? 1 : 0);
        QCOMPARE(f_("启用小时计费").asInt(), 0);
        QCOMPARE(f_("启用状态").asInt(), 1);
        QCOMPARE(f_("房台状态代码").asInt(), 0);
        QCOMPARE(f_("当日开台次数").asInt(), 0);
        QCOMPARE(f_("消费限制金额").asMoney().toString(), S("0.00"));
        QVERIFY(script.records.isEmpty());

        // No six-digit code after 999999.
        execSql(db, S("INSERT INTO T_房台库 (房台代码, 房台名称) VALUES ('999999', 'Z')"));
        // The insert went past the form's dataset, which has to read the table again before BtnAdd
        // can come upon 999999.
        ds->requery();
        f.BtnAdd->click();
        QCOMPARE(script.lastMessage(), S("房台代码已经达到999999，不能再增加房台"));
        // The refusal comes without a pending insert left behind, so the dialog can be closed with
        // no question.
        QCOMPARE(ds->state(), Dataset::Browse);
        f.reject();
    }

    // Covers the room search, two single-column edits and the conditions for deleting. A deletion
    // is checked in the table itself, not just in the list on screen.
    void roomEditAndDelete()
    {
        KTV_REQUIRE_ENGINE();
        openAdminVenue(true);
        dlg::Script script;
        TfrmRoomSet f(nullptr);
        f.show();
        Dataset *ds = dm->ADOQueryRoom;
        QVERIFY(f.EditRoomCode->isReadOnly());
        // The search moves to the first room, in code order, whose name begins with the text.
        f.EditRoomName->setText(S("30"));
        QCOMPARE(ds->field(S("房台代码")).asTrimmed(), S("000027"));
        // A search without a match leaves the current row where it is instead of jumping to the
        // first or last.
        f.EditRoomName->setText(S("无此房"));
        QCOMPARE(ds->field(S("房台代码")).asTrimmed(), S("000027"));
        // The cashier station list, and the plan cleared by its button.
        QCOMPARE(f.ComboCashier->entries().size(), 9);
        f.ComboCashier->choose(S("sy010"));
        f.BtnSave->click();
        QCOMPARE(text(db, S("SELECT 结算收银MacAddr FROM T_房台库 WHERE 房台代码 = '000027'")), S("sy010"));
        ds->locate(S("房台代码"), S("000037"));
        // The button clears the plan in the row being edited; BtnSave then writes the empty value
        // to the table.
        f.BtnDelPlan->click();
        f.BtnSave->click();
        QCOMPARE(text(db, S("SELECT 自动落单方案代码 FROM T_房台库 WHERE 房台代码 = '000037'")), QString());

        // A room in use is not deleted; a free one is.
        QCOMPARE(openRoom(db, S("000013")), 0);
        // The room was opened in the database behind the form, so the dataset has to be read again
        // to know of it.
        ds->requery();
        ds->locate(S("房台代码"), S("000013"));
        f.BtnDelete->click();
        QCOMPARE(script.lastMessage(), RoomInUseText);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = '000013'")), 1);
        // A reservation number alone also blocks the delete. No requery follows this update, so
        // the refusal must hold although the dataset was loaded before it.
        execSql(db, S("UPDATE T_房台库 SET 预订服务号 = 'S2603140000001' WHERE 房台代码 = '000014'"));
        ds->locate(S("房台代码"), S("000014"));
        f.BtnDelete->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = '000014'")), 1);
        ds->locate(S("房台代码"), S("000015"));
        f.BtnDelete->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = '000015'")), 0);
        // Of the three deletes tried, only that of 000015 went through, which takes the list from
        // 40 rooms to 39.
        QCOMPARE(ds->recordCount(), 39);
        f.reject();
    }

    // Two colour dialogs are prepared in the order they will open: the first picks a colour, the
    // second is cancelled. The flag of ShapeMouseDown selects the column, false for 房台状态颜色 and
    // true for 房台状态颜色1.
    void stateColourStoredAndShown()
    {
        KTV_REQUIRE_ENGINE();
        openAdminVenue(true);
        dlg::Script script;
        script.onModal([](QDialog *d) {
            auto *c = qobject_cast<QColorDialog *>(d);
            QVERIFY(c);
            c->setCurrentColor(QColor(255, 128, 0));
            c->accept();
        });
        script.modalResult(mrCancel);
        {
            TfrmRoomStateSet f(nullptr);
            f.ShapeMouseDown(3, false);
            f.ShapeMouseDown(3, true);   // cancelled: nothing changes
        }
        // The colour is stored as hexadecimal text in red, green, blue order: 255, 128, 0 becomes
        // #FF8000.
        QCOMPARE(text(db, S("SELECT 房台状态颜色 FROM T_房台状态 WHERE 房台状态代码 = 3")), S("#FF8000"));
        QVERIFY(text(db, S("SELECT 房台状态颜色1 FROM T_房台状态 WHERE 房台状态代码 = 3")) != S("#FF8000"));
        // Closing the dataset makes the next form load the colours from the table, so the stored
        // text is parsed again and not taken from memory.
        dm->ADOQueryRoomState->close();
        TfrmRoomStateSet again(nullptr);
        QCOMPARE(again.swatchColour(3, false), QColor(255, 128, 0));
        // As a number the colour has red in the lowest byte and green in the next: 255 + 128 * 256
        // = 33023, the reverse byte order of the stored text.
        QCOMPARE(dm->GetRoomStateColor(RoomState::Occupied), 255 + 128 * 256);
    }

    // A new category is numbered after the highest code and takes its department from that
    // category. Saving 09 before the second add proves that the next code follows what is stored.
    void categoryAdd()
    {
        KTV_REQUIRE_ENGINE();
        openAdminVenue(true);
        dlg::Script script;
        TfrmMenuTypeSet f(nullptr);
        f.BtnAdd->click();
        Dataset *ds = dm->ADOQueryMenuType;
        QCOMPARE(ds->value(S("菜类代码")).toString(), S("09"));
        QCOMPARE(ds->value(S("出品部门代码")).toString(), S("000002"));   // of "08"
        QCOMPARE(ds->field(S("启用允许打折")).asInt(), 0);
        type(f.EditName, S("茶水"));
        f.BtnSave->click();
        f.BtnAdd->click();
        QCOMPARE(ds->value(S("菜类代码")).toString(), S("10"));
        // Drops the pending category 10, so it is neither posted by the requery nor counted at the
        // end.
        ds->cancel();
        execSql(db, S("INSERT INTO T_菜类库 (菜类代码, 菜类名称) VALUES ('99', '末类')"));
        ds->requery();
        f.BtnAdd->click();
        QCOMPARE(script.lastMessage(), CategoryLimitText);
        QCOMPARE(ds->state(), Dataset::Browse);
        // Ten rows are the eight of the demo data, the saved 09 and the inserted 99; neither the
        // cancelled 10 nor the refused add left one.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_菜类库")), 10);
        f.reject();
    }

    // Follows a new item from its code to its six prices, then shows the cases where prices are
    // not copied and where no item can be added.
    void itemAddAndPriceCopying()
    {
        KTV_REQUIRE_ENGINE();
        openAdminVenue(true);
        dlg::Script script;
        TfrmMenuSet f(nullptr);
        f.show();
        Dataset *types = dm->ADOQueryMenuType, *ds = dm->ADOQueryMenu;
        // Rows count from zero, so 4 is the fifth category. Selecting it also narrows the item
        // dataset to that category.
        QVERIFY(f.GridMenuType->selectRow(4));   // category 05, items 0501-0509
        QCOMPARE(ds->recordCount(), 9);
        f.BtnAdd->click();
        QCOMPARE(ds->value(S("菜品代码")).toString(), S("0510"));
        QCOMPARE(ds->value(S("出品部门代码")).toString(), S("000001"));
        type(f.DBEditMenuName, S("鸡米花"));
        // The short code follows the name while it is typed, one initial per character: 鸡米花 gives
        // JMH.
        QCOMPARE(ds->value(S("拼音")).toString(), S("JMH"));
        type(f.DBEdit1, S("38"));
        retype(f.DBEdit9, S("30"));
        f.BtnSave->click();
        // Column names cannot be bound as SQL parameters, so column and code are put into the
        // statement as text; both come from literals in this test.
        const auto price = [&](const char *col, const char *code) {
            return money(db, S("SELECT %1 FROM T_菜品库 WHERE 菜品代码 = '%2'").arg(S(col), S(code)));
        };
        // Only the first room price and the first hall price were typed. For a new item each fills
        // the other two of its group: 38 for the rooms, 30 for the hall.
        for (const char *p : {"包房单价1", "包房单价2", "包房单价3"}) QCOMPARE(price(p, "0510"), S("38.00"));
        for (const char *p : {"大厅单价1", "大厅单价2", "大厅单价3"}) QCOMPARE(price(p, "0510"), S("30.00"));
        // Nobody typed the category; it comes from the row selected in the category grid.
        QCOMPARE(text(db, S("SELECT 菜类代码 FROM T_菜品库 WHERE 菜品代码 = '0510'")), S("05"));

        // Editing an existing item copies nothing.
        ds->locate(S("菜品代码"), S("0501"));
        retype(f.DBEdit1, S("99"));
        f.BtnSave->click();
        QCOMPARE(price("包房单价1", "0501"), S("99.00"));
        // The second room price keeps its stored 32.00 although the first went to 99, so prices
        // that differ on purpose survive an edit.
        QCOMPARE(price("包房单价2", "0501"), S("32.00"));
        QCOMPARE(price("大厅单价1", "0501"), S("18.00"));

        // A category whose sequence is used up refuses the item.
        execSql(db, S("INSERT INTO T_菜品库 (菜品代码, 菜类代码, 菜品名称) VALUES ('0599', '05', '末品')"));
        // The item was inserted behind the form, so the category's scroll handler is run by hand
        // before BtnAdd looks for the next code.
        dm->ADOQueryMenuTypeAfterScroll(*types);
        f.BtnAdd->click();
        QCOMPARE(script.records.last().title, ItemLimitTitle);
        QCOMPARE(script.lastMessage(), ItemLimitText);
        QCOMPARE(ds->state(), Dataset::Browse);
        f.reject();

        // No category: no item.
        execSql(db, S("DELETE FROM T_菜类库"));
        // Closes the category dataset so that the second form has to load the table, which is
        // empty by now.
        types->close();
        TfrmMenuSet none(nullptr);
        none.BtnAdd->click();
        QCOMPARE(ds->state(), Dataset::Browse);
        QCOMPARE(script.lastMessage(), S("请先选择菜类，再添加菜品。"));
    }

    // A set meal lives in two tables: T_套餐方案 holds the plan and T_菜品库 a mirror row under which it
    // is sold as an item. The test saves, edits, fills and deletes one, and checks after each step
    // that both agree.
    void setMealSaveResaveDelete()
    {
        KTV_REQUIRE_ENGINE();
        openAdminVenue(true);
        dlg::Script script;
        TfrmGroupMealSet f(nullptr);
        Dataset *plans = dm->ADOTableGroupMealPlan;
        // Add: code 03 and, from category 07, item 0703.
        script.onModal([&](QDialog *d) {
            auto *e = static_cast<TfrmGroupMealPlanEdit *>(d);
            QCOMPARE(e->EditPlanCode->text(), S("03"));
            e->BitBtn2->click();   // no category yet: nothing happens
            QVERIFY(e->isVisible());
            e->DBLookupComboBox2->selectKey(S("07"));
            // Selecting a key from code opens no drop-down list, so the close-up handler, which
            // fills in the item code, is called directly.
            e->DBLookupComboBox2CloseUp();
            QCOMPARE(e->EditItemCode->text(), S("0703"));
            type(e->DBEditMenuName, S("生日套餐"));
            type(e->DBEdit1, S("388"));
            e->BitBtn2->click();
        });
        f.BtnAdd->click();
        // Shows that the editor did open; otherwise the checks in the handler would have been
        // skipped without notice.
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_套餐方案 WHERE 套餐方案代码 = '03' AND 菜品代码 = '0703'")), 1);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_菜品库 WHERE 菜品代码 = '0703'")), 1);
        QCOMPARE(text(db, S("SELECT 菜品名称 FROM T_菜品库 WHERE 菜品代码 = '0703'")), S("生日套餐"));
        QCOMPARE(text(db, S("SELECT 拼音 FROM T_菜品库 WHERE 菜品代码 = '0703'")), S("SRTC"));
        // Only one price of 388 was typed, and for a new set meal it reaches the hall prices as
        // well.
        QCOMPARE(money(db, S("SELECT 大厅单价3 FROM T_菜品库 WHERE 菜品代码 = '0703'")), S("388.00"));

        // Re-save after a price change: still one mirror row, with the new price.
        script.onModal([&](QDialog *d) {
            auto *e = static_cast<TfrmGroupMealPlanEdit *>(d);
            // The item code 0703 was built from the category, so the category of a saved set meal
            // can no longer be changed.
            QVERIFY(!e->DBLookupComboBox2->isEnabled());
            retype(e->DBEdit9, S("299.5"));
            e->BitBtn2->click();
        });
        f.BitBtn6->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_菜品库 WHERE 菜品代码 = '0703'")), 1);
        QCOMPARE(money(db, S("SELECT 大厅单价1 FROM T_菜品库 WHERE 菜品代码 = '0703'")), S("299.50"));
        // The second hall price stays at 388.00 while the first goes to 299.50: as with plain
        // items, an edit copies nothing.
        QCOMPARE(money(db, S("SELECT 大厅单价2 FROM T_菜品库 WHERE 菜品代码 = '0703'")), S("388.00"));

        // Members: a class node offers the active items (no set meals) of its categories.
        script.onModal([&](QDialog *d) {
            auto *p = static_cast<TfrmMenuSelect *>(d);
            QTreeWidgetItem *drinks = p->TreeViewMenuType->topLevelItem(0)->child(0);   // 酒水饮料: 01-04
            QCOMPARE(drinks->text(0), S("酒水饮料"));
            p->TreeViewMenuType->setCurrentItem(drinks);
            // The sum lists the active items of categories 01 to 04, 23 in all, so each category's
            // share can be seen when the demo data changes.
            QCOMPARE(dm->ADOQueryMenu->recordCount(), 7 + 6 + 3 + 7);
            p->TreeViewMenuType->setCurrentItem(p->TreeViewMenuType->topLevelItem(0)->child(3));   // 套餐: 07
            QCOMPARE(dm->ADOQueryMenu->recordCount(), 0);
            p->TreeViewMenuType->setCurrentItem(drinks->child(0));   // (01) 啤酒
            dm->ADOQueryMenu->locate(S("菜品代码"), S("0102"));
            // The input box opens while the outer handler is still running, so it gets a script of
            // its own, which ends with this handler.
            dlg::Script inner;
            inner.onModal([](QDialog *in) {
                auto *box = static_cast<shared::TfrmInput *>(in);
                // Asks whether the box would be visible once its dialog is shown, so the answer
                // does not depend on the dialog being on screen.
                QVERIFY(box->CheckBox1->isVisibleTo(box));
                // An empty quantity is accepted and stored as 1, as the member row checked below
                // shows.
                box->Edit->setEditText(QString());
                box->CheckBox1->setChecked(true);
                box->BitBtn1->click();
            });
            p->DBGridMenuDblClick();
            p->BtnOK->click();
        });
        f.BitBtn5->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_套餐成员明细 WHERE 套餐方案代码 = '03' AND 菜品代码 = '0102' "
                               "AND 数量 = 1 AND 启用落单必点 = 1")),
                 1);
        QCOMPARE(dm->ADOTableGroupMealMenu->recordCount(), 1);

        // Delete: members, mirror and set meal go together.
        script.answerYes();
        f.BtnDelete->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_套餐方案 WHERE 套餐方案代码 = '03'")), 0);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_菜品库 WHERE 菜品代码 = '0703'")), 0);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_套餐成员明细 WHERE 套餐方案代码 = '03'")), 0);
        QCOMPARE(plans->recordCount(), 2);

        // A mirror insert that fails leaves nothing behind and the editor open.
        script.onModal([&](QDialog *d) {
            auto *e = static_cast<TfrmGroupMealPlanEdit *>(d);
            e->DBLookupComboBox2->selectKey(S("07"));
            e->DBLookupComboBox2CloseUp();
            type(e->DBEditMenuName, S("夜宵套餐"));
            // Another station takes the item code meanwhile.
            execSql(db, S("INSERT INTO T_菜品库 (菜品代码, 菜类代码, 菜品名称) VALUES ('0703', '07', '抢先')"));
            const int before = int(script.records.size());
            e->BitBtn2->click();
            QVERIFY(e->isVisible());
            QCOMPARE(int(script.records.size()), before + 1);
            // The plan must still be pending after the failed mirror insert, so that the user can
            // try again or give up with the other button.
            QCOMPARE(plans->state(), Dataset::Insert);
            e->BitBtn1->click();
        });
        f.BtnAdd->click();
        QCOMPARE(plans->state(), Dataset::Browse);
        // No third plan is left, so plan and mirror are stored together or not at all; the next
        // check shows that the other station's item was not overwritten.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_套餐方案")), 2);
        QCOMPARE(text(db, S("SELECT 菜品名称 FROM T_菜品库 WHERE 菜品代码 = '0703'")), S("抢先"));

        // A category without a free item code: 确定 says why and the editor stays open.
        execSql(db, S("INSERT INTO T_菜品库 (菜品代码, 菜类代码, 菜品名称) VALUES ('0799', '07', '满')"));
        script.clear();
        script.onModal([&](QDialog *d) {
            auto *e = static_cast<TfrmGroupMealPlanEdit *>(d);
            // The close-up handler is not called here, so it is the save button itself that has to
            // find the limit and report it.
            e->DBLookupComboBox2->selectKey(S("07"));
            type(e->DBEditMenuName, S("满类套餐"));
            e->BitBtn2->click();
            QVERIFY(e->isVisible());
            QCOMPARE(script.messages(), QStringList{S("已到最大菜品数量，不能继续添加！请将菜品再分细类，以便于查询。")});
            QCOMPARE(script.records.last().title, S("菜品数量超出限制"));
            e->BitBtn1->click();
        });
        f.BtnAdd->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_套餐方案")), 2);
    }

    // Opens entries by double click and by key, and tells from the script's records which dialog
    // came up. Results are queued beforehand because the dialogs run modally.
    void mainWindow()
    {
        KTV_REQUIRE_ENGINE();
        openAdminVenue(true);
        dlg::Script script;
        TfrmMain w;
        QCOMPARE(w.windowTitle(), S("Travok酒吧娱乐管理系统 Build 20090609"));
        QCOMPARE(w.ListView1->count(), 21);
        QCOMPARE(w.ListView2->count(), 9);
        QCOMPARE(w.ListView3->count(), 2);
        w.ListView1->setCurrentRow(10);
        QVERIFY(w.LabelDesc->text().startsWith(S("房台设置：")));
        w.ListView1->setCurrentRow(19);   // no help text: the label keeps the last one
        QVERIFY(w.LabelDesc->text().startsWith(S("房台设置：")));
        // A double click opens the selected entry's dialog, modally.
        w.ListView1->setCurrentRow(8);
        script.modalResult(mrOk);
        w.ListView1DblClick();
        QCOMPARE(script.records.last().objectName, S("TfrmRoomPlace"));
        // Enter on the selected entry opens it the same way.
        for (QListWidget *sheet : {w.ListView1, w.ListView2}) {
            sheet->setCurrentRow(sheet == w.ListView1 ? 8 : 2);
            script.modalResult(mrOk);
            // Comparing with the count before the key press catches both a dialog that fails to
            // open and one that opens twice.
            const qsizetype opened = script.records.size();
            QTest::keyClick(sheet, Qt::Key_Return);
            QCOMPARE(script.records.size(), opened + 1);
        }
        QCOMPARE(script.records.last().objectName, S("TfrmOperUserSet"));
        // Nothing selected, or the third sheet: nothing opens.
        const int n = int(script.records.size());
        // Clearing the selection leaves row 8 as the current row, so this shows that opening goes
        // by the selection and not by the current row.
        w.ListView1->clearSelection();
        w.ListView1DblClick();
        w.ListView3->setCurrentRow(0);
        w.ListView3DblClick();
        QCOMPARE(int(script.records.size()), n);
        // The operator entries close the operator table around their dialog.
        dm->ADOTableOperUserSet->open();
        w.ListView2->setCurrentRow(1);
        script.modalResult(mrCancel);
        w.ListView2DblClick();
        QCOMPARE(script.records.last().objectName, S("TfrmOperUserSet"));
        QVERIFY(!dm->ADOTableOperUserSet->isActive());
        if (!qEnvironmentVariableIsEmpty("KTV_SCREENSHOT_DIR")) screenshots(w);
    }

    // The real program: exit code 255 with nothing else to do, 1 when it
    // could not connect.
    void programExitCodes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("connection agent missing") << "agent" << 1;
        QTest::newRow("logon cancelled") << "cancel" << 255;
        QTest::newRow("right missing") << "right" << 255;
    }
    // Starts the built program as a separate process, steers its dialogs by a JSON script and
    // judges it by exit code, error output and operation log.
    void programExitCodes()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, how);
        test::TestDatabase venue(true);
        venue.applyEnvironment();
        // The right is taken away in all three rows, but it decides the outcome where the logon
        // goes through with the correct password.
        execSql(venue.db(), S("UPDATE T_系统管理员 SET 启用系统设置 = 0 WHERE 员工代码 = '000008'"));
        QStringList files{S("Corvane")};
        if (how != QLatin1String("agent")) files << S("libAmbrel.so");
        test::Installation inst(files);
        // The script holds one step: wait for the logon dialog, fill fields if `set` is given,
        // then click the named control.
        QJsonObject logon{{S("modal"), S("TfrmLogon")}};
        if (how == QLatin1String("cancel")) {
            logon.insert(S("click"), S("ImageCancel"));
        } else {
            logon.insert(S("set"), QJsonObject{{S("CBoxUserName"), S("000008 | 孙伟")}, {S("EditPassword"), S("1234")}});
            logon.insert(S("click"), S("ImageOK"));
        }
        QTemporaryDir dir;
        QFile script(dir.filePath(S("script.json")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QJsonDocument(QJsonArray{logon}).toJson());
        // Closing writes the buffered text to disk before the program is started and reads it.
        script.close();
        QProcess p;
        // Taken after applyEnvironment(), so variables set there are passed on to the child
        // process.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("KTV_DIALOG_SCRIPT"), script.fileName());
        env.insert(S("QT_QPA_PLATFORM"), S("offscreen"));
        p.setProcessEnvironment(env);
        p.start(inst.path(S("Corvane")), {});
        // Waits up to ten minutes, since the limit is in milliseconds.
        QVERIFY(p.waitForFinished(600000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QTEST(p.exitCode(), "exitCode");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The missing agent must be reported once, not again by every step that depends on it.
        if (how == QLatin1String("agent")) QCOMPARE(err.count(S("Corvane: ")), 1);
        if (how == QLatin1String("right")) QVERIFY2(err.contains(S("系统设置")), qPrintable(err));
        // Only an administrator who got in is logged.
        QCOMPARE(count(venue.db(), S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '系统设置登陆'")), 0);
    }

    // The counterpart of the exit-code test: here the logon succeeds inside the test process, so
    // the data module can be examined and exactly one log entry is expected.
    void logonIsLogged()
    {
        KTV_REQUIRE_ENGINE();
        test::TestDatabase venue(true);
        venue.applyEnvironment();
        test::Installation inst({S("libAmbrel.so")});
        setProgramDirForTests(inst.dir());
        dlg::Script script;
        script.onModal([](QDialog *d) {
            auto *l = static_cast<shared::TfrmLogon *>(d);
            l->CBoxUserName->setEditText(S("000008 | 孙伟"));
            l->EditPassword->setText(S("1234"));
            l->ImageOK->click();
        });
        // This local module hides the base class's `dm`. It is built after the handler is queued,
        // because DataModuleCreate() shows the logon dialog, and an empty result means that the
        // start may go on.
        TDMod dm;
        QVERIFY(!dm.DataModuleCreate().has_value());
        QCOMPARE(dm.UserName, S("孙伟"));
        QCOMPARE(dm.ICDrvBaud, 9600);
        QCOMPARE(dm.NewOperMode, 0);
        QCOMPARE(count(venue.db(), S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '系统设置登陆' AND 员工代码 = '000008'")), 1);
        // The temporary IniFile is gone at the end of this statement, before ReadSettings() reads
        // the file again. The change of NewOperMode from 0 to 1 shows that the settings are not
        // kept from the first read.
        IniFile(inst.dir() + S("/etc/SysConfig_Local.config")).writeInteger(S("LocalRunCfg"), S("NewOperMode"), 1);
        dm.ReadSettings();
        QCOMPARE(dm.NewOperMode, 1);
    }

private:
    // Pictures of the main window and two dialogs, for a look by eye.
    void screenshots(TfrmMain &w)
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        w.show();
        w.ListView1->setCurrentRow(10);
        // Runs the event loop for a moment, so that the window is laid out and painted before it
        // is grabbed.
        QTest::qWait(200);
        w.grab().save(dir + S("/TfrmMain.png"));
        TfrmRoomSet rooms(&w);
        rooms.show();
        QTest::qWait(200);
        rooms.grab().save(dir + S("/TfrmRoomSet.png"));
        rooms.reject();
        TfrmMenuSet menu(&w);
        // Clears a maximised state first, as the size set next is meant for a normal window.
        menu.setWindowState(Qt::WindowNoState);
        menu.resize(1100, 700);
        menu.show();
        menu.GridMenuType->selectRow(1);
        QTest::qWait(200);
        menu.grab().save(dir + S("/TfrmMenuSet.png"));
        menu.reject();
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstConfig)
#include "tst_config.moc"
