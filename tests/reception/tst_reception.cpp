// The reception's data module and room board on the demo venue: the guarded
// state change and the menu, one table each; opening, freeing and repair
// with another station acting meanwhile; reservation numbers (two processes
// drawing at once); moving a reservation, alone and two stations at once;
// saving and cancelling a reservation (two stations saving one room at
// once) and opening a room reserved for a later day.
//
// Run with "--child <program folder> <command> ..." the executable is a
// reception station of its own that carries out one command and prints its
// result (see childMain).
#include "database/Schema.h"
#include "database/procs/ReserveProcs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "reception/DataModule.h"
#include "reception/FormCancelSchedule.h"
#include "reception/FormSchedule.h"
#include "reception/FormScheduleEdit.h"
#include "platform/CompareAndSet.h"
#include "reception/FormChildRoomListReception.h"
#include "shared/FormInput.h"
#include "tests/support/ChildMain.h"
#include "tests/support/TestVenue.h"
#include <QMessageBox>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <memory>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::reception;
using test::roomState;
using test::setRoomState;

namespace {
// Shown when a room's state changes between the question and the write. The setRoomFree table and
// setRoomRepair both compare against it, so a changed wording has to be changed here as well.
const QString kStateChanged = QStringLiteral("房台状态已被其他站点更改，请刷新后再试。");
// The text that goes with return value -1 of MoveReservation. It is compared in this process by
// moveReservation and, after the prefix "-1|", with the output of a child station in
// twoStationsMoveOntoOneRoom.
const QString kMoveFailed = QStringLiteral("预订转移失败,原房台或目标房台状态已经改变!!!。");

// The current business date, not the calendar date: in the morning it is still the day before, as
// 11:00 on 2 March counts as 1 March. Tests that save or open against the running clock use it, so
// that they agree with the procedures at any hour.
QString today() { return Clock::businessDate(Clock::now()).toString(QStringLiteral("yyyy-MM-dd")); }

// A reservation of today; with a room, the room holds it (state 1).
void addReservation(const QSqlDatabase &db, const QString &no, const QString &room, const QString &guest,
                    int cancelled = 0, int arrived = 0, const QString &day = today())
{
    // Written straight to the table, past the save procedure, so that tests can set up
    // combinations the procedure would refuse. The hour is fixed at 20:00. With an empty room code
    // the name lookup finds no row and 排房状态 is 0. A row the database refuses throws here, before
    // the room is touched.
    execSql(db,
            QStringLiteral("INSERT INTO T_预订事务 (预订服务号, 受理日期, 预留日期, 查询日期, 客户姓名, 称谓, 人数, "
                           "预订房台代码, 预订房台名称, 排房状态, 取消预订否, 预订受理否) VALUES (:n, :t, :t, :d, :g, '先生', 4, "
                           ":r, (SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :r), :a, :c, :x)"),
            {{QStringLiteral("n"), no}, {QStringLiteral("t"), day + QStringLiteral(" 20:00:00")}, {QStringLiteral("d"), day},
             {QStringLiteral("g"), guest}, {QStringLiteral("r"), room}, {QStringLiteral("a"), room.isEmpty() ? 0 : 1},
             {QStringLiteral("c"), cancelled}, {QStringLiteral("x"), arrived}});
    // The room goes to state 1 whatever it was before, and also for a cancelled or arrived
    // reservation. A test that needs another room state must therefore call setRoomState after
    // this function, not before it.
    if (!room.isEmpty())
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 1, 预订服务号 = :n, 客户姓名 = :g WHERE 房台代码 = :r"),
                {{QStringLiteral("n"), no}, {QStringLiteral("g"), guest}, {QStringLiteral("r"), room}});
}

// Reads one column of a room's row. The column name is put into the statement text because a name
// cannot be bound as a value, so pass column literals from the test code here and nothing else.
// The value comes back untrimmed; compare it trimmed where padding may occur.
QVariant roomValue(const QSqlDatabase &db, const QString &room, const char *column)
{
    return scalar(db, QStringLiteral("SELECT %1 FROM T_房台库 WHERE 房台代码 = :c").arg(QString::fromUtf8(column)),
                  {{QStringLiteral("c"), room}});
}

// Presses the mouse on a room's cell, which selects the room the way a user does. The board must
// be shown and must have loaded the room already; after a direct change to the tables call
// RefreshRoomList first.
void pressRoom(TfrmRoomList *b, const QString &code, Qt::MouseButton button = Qt::RightButton)
{
    // A record number of 0 or less counts as not found. The check below returns from this helper
    // alone: the test is marked failed, but the calling function runs on.
    const int record = b->RoomModel->recordOfCode(code);
    QVERIFY2(record > 0, qPrintable(code));
    const QModelIndex i = b->RoomModel->indexOfRecord(record);
    // visualRect gives viewport coordinates, so the cell has to be scrolled into view first or the
    // press would land outside the visible area.
    b->DBGridRoomList->scrollTo(i);
    QTest::mousePress(b->DBGridRoomList->viewport(), button, {}, b->DBGridRoomList->visualRect(i).center());
}

// ---- the child station

// Commands: "draw N" prints N reservation numbers; "move NO FORMER TARGET"
// prints the return value and the message shown; "open CODE" opens a room.
int childMain(const QStringList &args)
{
    // args holds the program folder, then the command, then its operands; a missing one reads as
    // an empty string. Exit codes: 0 done, 2 unknown command, 3 no database connection, 4 no
    // go-ahead line, 5 room not opened.
    setProgramDirForTests(args.value(0));
    registerAllProcedures();
    TDMod dm;
    if (!dm.ConnectDatabase()) return 3;
    // The same user the parent opens the venue with. Rights are read from this user's row, because
    // the flags that allRights sets live in the parent's module and do not reach this process.
    dm.UserID = QStringLiteral("000003");
    dm.UserName = QStringLiteral("王芳");
    ReadReceptionRights(dm);
    // Records the messages shown during the command, so that "move" can print the last one for the
    // parent to compare.
    dlg::Script script;
    const QString cmd = args.value(1);
    if (cmd == QLatin1String("draw")) {
        const int n = args.value(2).toInt();
        // Both children start together: each waits for the go-ahead line.
        char go[8];
        // Connecting and reading the rights are over by now, so the two children differ little in
        // when they begin. "go", its newline and the terminator fit the buffer. If the parent
        // closes the pipe without writing, fgets gives null and the child ends with 4.
        if (!fgets(go, sizeof go, stdin)) return 4;
        // One number per line. A draw that fails gives an empty string and so an empty line, which
        // the parent skips when it splits the output; its count then falls short of 2000.
        for (int i = 0; i < n; ++i) printf("%s\n", qPrintable(dm.GetNextReserveNo()));
        return 0;
    }
    if (cmd == QLatin1String("move")) {
        char go[8];
        if (!fgets(go, sizeof go, stdin)) return 4;
        // The operand order differs from the parameter order: the command line gives number,
        // former room, target room, while MoveReservation takes number, target, former.
        const int rc = dm.MoveReservation(args.value(2), args.value(4), args.value(3));
        // The value and the message are joined by "|", so a move without a message prints "0|".
        // The parent decodes the output as UTF-8, so the local encoding used by qPrintable has to
        // be UTF-8 for the Chinese text to compare equal.
        printf("%d|%s\n", rc, qPrintable(script.lastMessage()));
        return 0;
    }
    if (cmd == QLatin1String("save")) {
        char go[8];
        if (!fgets(go, sizeof go, stdin)) return 4;
        // "save NO BOX TIME" stores a new reservation through the procedure itself, without a
        // window. The number doubles as the guest's name, and BOX is the text of the room box,
        // such as "000014 | 202". No message is shown on this path, so the result is taken from
        // the Outcome.
        const Outcome saved = procs::saveReservation(
            dm.ADOConnection, {.reserveNo = args.value(2), .isNew = true,
                               .fields = {{QStringLiteral("预留日期"), args.value(4)}, {QStringLiteral("客户姓名"), args.value(2)}},
                               .roomBox = args.value(3)});
        printf("%d|%s\n", saved.code, qPrintable(saved.reason));
        return 0;
    }
    if (cmd == QLatin1String("open")) {
        // There is no go-ahead line for this command: setRoomRepair starts it in the middle of a
        // question and simply waits for it to end. The result is the exit code, 0 for opened and 5
        // for refused, with nothing printed.
        procs::OpenRoom open{.roomId = args.value(2), .userName = dm.UserName, .userId = dm.UserID, .consumerCount = 2};
        return open.call(dm.ADOConnection).done() ? 0 : 5;
    }
    return 2;
}
} // namespace

// db, dm, tdb and the list of sent messages come from the base class. Child stations work on the
// same database, while rights and messages belong to one process. inst is the program folder
// handed to the children; it exists only once initTestCase has got past the engine check, so
// child() must not be called in a test that lacks that check.
class TstReception : public test::VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<test::Installation> inst;

    // Builds and shows a board that the caller owns. The size and the processed events give the
    // cells a geometry, which pressRoom needs. Set up rooms before calling this, or refresh
    // afterwards, since the tests rely on the board having loaded the state they wrote.
    std::unique_ptr<TfrmRoomListReception> board()
    {
        auto b = std::make_unique<TfrmRoomListReception>(nullptr, dm.get());
        b->resize(1100, 720);
        b->show();
        QCoreApplication::processEvents();
        return b;
    }

    // Sets the flags in this process's module and leaves the database alone. A test may switch off
    // one right afterwards without restoring it, because init turns them all on again.
    void allRights(bool on)
    {
        for (bool *r : {&dm->RightOpenRoom, &dm->RightMoveRoom, &dm->RightReserve, &dm->RightChangeBooker,
                        &dm->RightSetRoomFree, &dm->RightSecondOpen})
            *r = on;
    }

    // Starts this same executable as a second station and returns without waiting for it. The
    // caller owns the process and must keep the pointer until finish() has read the output, since
    // destroying a running QProcess kills it.
    std::unique_ptr<QProcess> child(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child"), inst->dir()} + args);
        return p;
    }

    // Waits for the child to end and then takes its whole standard output. A timeout is not
    // reported here; it shows up as missing output in the caller's comparison.
    static QByteArray finish(QProcess *p)
    {
        // Generous: the children queue on one row while the machine is busy.
        p->waitForFinished(600000);
        return p->readAllStandardOutput();
    }

private slots:
    // The order matters: openVenue provides dm and tdb, which the following lines dereference.
    // Without a database engine tdb stays null, which init tests for.
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue({.userId = QStringLiteral("000003"), .userName = QStringLiteral("王芳")});
        ReadReceptionRights(*dm);
        tdb->applyEnvironment();
        inst = std::make_unique<test::Installation>(QStringList{QStringLiteral("libAmbrel.so")});
    }

    // Qt Test runs this before each test function and again before each data row, so every row
    // starts from free, enabled rooms, no reservations, full rights and an empty message list.
    void init()
    {
        // Without an engine there is nothing to reset. scheduleFilter and reservationDay need no
        // database and still run in that case.
        if (!tdb) return;
        // Other columns of the room, 帐单号 among them, keep their values, so a test that depends on
        // them has to clear them itself.
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 0, 预订服务号 = '', 客户姓名 = '', 启用状态 = 1"));
        execSql(db, QStringLiteral("DELETE FROM T_预订事务"));
        // secondOpen turns this option off in one of its rows; the tests after it expect it on.
        execSql(db, QStringLiteral("UPDATE T_经营参数 SET 启用二次开台 = 1"));
        allRights(true);
        sent.clear();
        setCoreDMod(dm.get());
    }

    void cleanupTestCase() { closeVenue(); }

    void rightsFromTheHostsRow()
    {
        KTV_REQUIRE_ENGINE();
        QVERIFY(dm->RightOpenRoom && dm->RightMoveRoom && dm->RightReserve && dm->RightChangeBooker
                && dm->RightSetRoomFree && dm->RightSecondOpen);
        // A second module on the same connection reads another user's row, so dm keeps its own
        // rights. This host may open and reserve but has none of the other four rights.
        TDMod few;
        few.attachConnection(tdb->connectionName());
        few.UserID = QStringLiteral("000018");     // the demo host with few rights
        ReadReceptionRights(few);
        QVERIFY(few.RightOpenRoom && !few.RightMoveRoom && few.RightReserve && !few.RightChangeBooker
                && !few.RightSetRoomFree && !few.RightSecondOpen);
    }

    // The guarded state change: every old state against every new one.
    void guardMatrix_data()
    {
        // One row for each pair of old and new state, including pairs of equal states.
        // RoomStateCount drives both loops, so a state added to the enumeration is tested without
        // a change here, as an unguarded target unless a rule below names it.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("changes");
        for (int from = 0; from < RoomStateCount; ++from)
            for (int to = 0; to < RoomStateCount; ++to) {
                // The default is true and the three rules below replace it for targets 2, 1 and 0.
                // So 1 to 2 changes and 9 to 2 does not; 8 to 0 changes and 3 to 0 does not. 5 to
                // 5 keeps the default and counts as a change, while 0 to 0 is refused.
                bool changes = true;                                     // any other: unguarded
                if (to == 2) changes = from == 0 || from == 1;           // guided in from free or reserved
                if (to == 1) changes = from == 2;                        // guiding cancelled, reservation kept
                if (to == 0) changes = from == 2 || from == 5 || from == 8 || from == 9;
                QTest::addRow("%d to %d", from, to) << from << to << changes;
            }
    }
    void guardMatrix()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, changes);
        const QString room = QStringLiteral("000020");
        setRoomState(db, room, from);
        // The return value is the number that tells success from refusal. For a pair such as 0 to
        // 0 the state comparison below would pass either way, and only the 0 returned here shows
        // that the guard refused.
        QCOMPARE(dm->SetRoomState(room, RoomState(to)), changes ? 1 : 0);
        QCOMPARE(roomState(db, room), changes ? to : from);
    }

    // The board's menu: every state, with every right and with none.
    void menuMatrix_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("s1");
        QTest::addColumn<QString>("n1");
        const QString reserve = QStringLiteral("预订登记(&D)"), cancel = QStringLiteral("取消预订(&D)");
        const QString guide = QStringLiteral("带位(&R)"), unguide = QStringLiteral("取消带位(&R)");
        // Each string lists the enabled entries by object name, in the order in which menuMatrix
        // collects them; another order would fail the comparison. The second string is what stays
        // usable without any right: N1 in states 0 to 2, M1 in states 0 and 8, S2 in state 1.
        const struct { int state; const char *all, *none; } rows[] = {
            {0, "S1 N1 O1 M1", "N1 M1"}, {1, "S1 N7 N1 O1 S2", "N1 S2"}, {2, "N1 O1", "N1"}, {3, "N3", ""},
            {4, "N3", ""}, {5, "N4", ""}, {6, "N4", ""}, {7, "", ""}, {8, "S1 N10 N4 M1", "M1"}, {9, "S1 N4", ""}};
        for (const auto &r : rows) {
            // Two captions depend on the state and not on the rights: S1 offers to cancel when the
            // room is reserved (1), and N1 offers to undo the guiding when guests are being led in
            // (2). Both rows of a state therefore expect the same captions.
            const QString s1 = r.state == 1 ? cancel : reserve, n1 = r.state == 2 ? unguide : guide;
            QTest::addRow("state %d, every right", r.state) << r.state << true << QString::fromLatin1(r.all) << s1 << n1;
            QTest::addRow("state %d, no right", r.state) << r.state << false << QString::fromLatin1(r.none) << s1 << n1;
        }
    }
    void menuMatrix()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, state);
        QFETCH(bool, rights);
        // State and rights are in place before the board is built and the menu prepared, so the
        // entries are worked out from the values of this row.
        setRoomState(db, QStringLiteral("000013"), state);
        allRights(rights);
        auto b = board();
        pressRoom(b.get(), QStringLiteral("000013"));
        QCOMPARE(b->DBGridRoomList->attachedMenu, b->PopupMenu);
        // The entries' enabled flags and captions are read after this call, which works them out
        // for the room just pressed.
        b->PopupMenuPopup();
        QStringList enabled;
        // The order of this list fixes the order of names in the expected strings of
        // menuMatrix_data. Change both together.
        for (QAction *a : {b->S1, b->N7, b->N1, b->O1, b->N3, b->N10, b->N4, b->M1, b->S2})
            if (a->isEnabled()) enabled << a->objectName();
        QTEST(enabled.join(QLatin1Char(' ')), "enabled");
        QTEST(b->S1->text(), "s1");
        QTEST(b->N1->text(), "n1");
    }

    // An entry must act on the room the menu was opened on, not on the current selection. If M1
    // went by CurRoomCode at the moment of the click, 000018 would be put under repair instead of
    // 000017.
    void menuActsOnTheRoomItWasOpenedOn()
    {
        KTV_REQUIRE_ENGINE();
        auto b = board();
        pressRoom(b.get(), QStringLiteral("000017"));     // 205, free
        b->PopupMenuPopup();
        // While the menu is open another station takes the room off the
        // board; the reload puts the selection on the room now in its cell.
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 启用状态 = 0 WHERE 房台代码 = '000017'"));
        b->RefreshRoomList();
        // Makes sure the selection really has moved to the neighbouring room; without that the
        // rest of the test would prove nothing.
        QCOMPARE(dm->CurRoomCode, QStringLiteral("000018"));
        dlg::Script s;
        s.answerYes();
        b->M1->trigger();
        QCOMPARE(roomState(db, QStringLiteral("000017")), 9);
        QCOMPARE(roomState(db, QStringLiteral("000018")), 0);
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
    }

    void openRoom_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("count");        // the guest-count box: 1 OK, 2 cancel, 0 never shown
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("message");
        // Reading the rows: state, right, count box answer, result, state afterwards, message. A
        // paid room (8) may be opened like a free one. When the count box is cancelled OpenRoom
        // still returns 1 although the room stays at 0, so a result of 1 does not mean that the
        // room was opened.
        QTest::newRow("free") << 0 << true << 1 << 1 << 3 << QString();
        QTest::newRow("paid, not left") << 8 << true << 1 << 1 << 3 << QString();
        QTest::newRow("count cancelled") << 0 << true << 2 << 1 << 0 << QString();
        // Both refusals come before the count box, so the count is 0, no dialog is scripted and no
        // message goes out to the other stations.
        QTest::newRow("occupied") << 3 << true << 0 << 0 << 3 << QStringLiteral("此房台并非【空闲】或【结帐未走房】状态，不能开台。");
        QTest::newRow("no right") << 0 << false << 0 << 0 << 0 << QStringLiteral("对不起，您没有开台的操作权限");
    }
    void openRoom()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, state);
        QFETCH(bool, right);
        QFETCH(int, count);
        QFETCH(QString, message);
        const QString room = QStringLiteral("000021");
        setRoomState(db, room, state);
        dm->RightOpenRoom = right;
        dlg::Script s;
        QString caption;
        // Answers are scripted only for the rows that reach the dialogs: yes to the question, then
        // the count box ends with the row's value. The caption is noted from inside the handler
        // because the dialog exists only during the call.
        if (count) {
            s.answerYes();
            s.onModal([&](QDialog *d) {
                caption = d->windowTitle();
                d->done(count);
            });
        }
        QTEST(dm->OpenRoom(room), "result");
        QTEST(roomState(db, room), "after");
        if (count) {
            QCOMPARE(caption, QStringLiteral("输入筐"));
            QCOMPARE(sent, QStringList{MsgRoomStateChanged});   // also when the count was not given
        } else {
            QCOMPARE(s.lastMessage(), message);
            QCOMPARE(sent, QStringList());
        }
    }

    void secondOpen_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("option");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // Only state 8 with the option on succeeds. The option is checked apart from the state:
        // the last row has the right state and is refused for the option alone.
        QTest::newRow("paid, not left") << 8 << true << 1 << QString();
        QTest::newRow("occupied") << 3 << true << 0 << QStringLiteral("此房台并非【结帐未走房】状态，不能开台。");
        QTest::newRow("option off") << 8 << false << 0 << QStringLiteral("对不起，系统不允许二次开房");
    }
    void secondOpen()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, state);
        QFETCH(bool, option);
        QFETCH(int, result);
        QFETCH(QString, message);
        const QString room = QStringLiteral("000022");
        setRoomState(db, room, state);
        // Written after init has set the option to 1, so the row's value is the one in force
        // during the call.
        execSql(db, QStringLiteral("UPDATE T_经营参数 SET 启用二次开台 = :o"), {{QStringLiteral("o"), option ? 1 : 0}});
        dlg::Script s;
        s.answerYes();
        s.onModal([](QDialog *d) { d->done(mrOk); });
        QCOMPARE(dm->SecondOpenRoom(room), result);
        // On success the room goes back to occupied (3); a refusal must leave the state of the row
        // untouched.
        QCOMPARE(roomState(db, room), result ? 3 : state);
        if (!result) QCOMPARE(s.lastMessage(), message);
        QCOMPARE(sent, QStringList());       // its callers announce it
    }

    void setRoomFree_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("answer");       // mrYes, mrNo, mrCancel; 0 no question
        QTest::addColumn<int>("elsewhere");    // a state another station sets meanwhile, -1 none
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("message");
        // The first four rows cover the states from which a room may be freed: 9, 8, 2 and 5.
        // These are the same ones that guardMatrix lists for target 0.
        QTest::newRow("repair") << 9 << true << int(mrYes) << -1 << 1 << 0 << QString();
        QTest::newRow("paid, not left") << 8 << true << int(mrYes) << -1 << 1 << 0 << QString();
        QTest::newRow("led in") << 2 << true << int(mrYes) << -1 << 1 << 0 << QString();
        QTest::newRow("left in 5 by a move") << 5 << true << int(mrYes) << -1 << 1 << 0 << QString();
        QTest::newRow("declined") << 9 << true << int(mrCancel) << -1 << 0 << 9 << QString();
        // The room is at 8 when it is checked, so the question appears. While it is open another
        // connection writes 3, and the write after the answer finds a state it may not change:
        // result 0, the room stays at 3, and the message says that another station was first.
        QTest::newRow("opened elsewhere first") << 8 << true << int(mrYes) << 3 << 0 << 3 << kStateChanged;
        QTest::newRow("occupied") << 3 << true << 0 << -1 << 0 << 3
                                  << QStringLiteral("无法设置【空房】状态！\n\n要设置空房的房台，其状态必须是【带位】 或【结帐未走房】或【维修房】");
        QTest::newRow("no right") << 9 << false << 0 << -1 << 0 << 9 << QStringLiteral("对不起，您没有置空台的操作权限");
    }
    void setRoomFree()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, state);
        QFETCH(bool, right);
        QFETCH(int, answer);
        QFETCH(int, elsewhere);
        QFETCH(int, result);
        QFETCH(QString, message);
        const QString room = QStringLiteral("000023");
        setRoomState(db, room, state);
        dm->RightSetRoomFree = right;
        dlg::Script s;
        // With answer 0 nothing is scripted, since those rows are refused before any question is
        // asked.
        if (answer == mrCancel) s.answerCancel();
        else if (answer)
            s.answerWith([&] {
                // This runs while the question is being asked, between the first check and the
                // write. It uses a connection of its own, as another station would. Returning true
                // then answers yes.
                if (elsewhere >= 0) setRoomState(tdb->openAnother(QStringLiteral("elsewhere")), room, elsewhere);
                return true;
            });
        QCOMPARE(dm->SetRoomFree(room), result);
        QTEST(roomState(db, room), "after");
        if (!message.isEmpty()) QCOMPARE(s.lastMessage(), message);
        // The other stations are told only when the room was really freed. A declined question and
        // a refused write send nothing.
        QCOMPARE(sent, result ? QStringList{MsgRoomStateChanged} : QStringList());
    }

    // Repair is guarded by its own states: a room another process opens
    // while the question is shown stays occupied.
    void setRoomRepair()
    {
        // Three calls on one room: 8 to 9 succeeds, then a free room is opened by another process
        // during the question, then the occupied room is refused at once. guardMatrix shows that
        // SetRoomState accepts 9 from any state, so the refusal has to come from SetRoomRepair.
        KTV_REQUIRE_ENGINE();
        const QString room = QStringLiteral("000024");
        setRoomState(db, room, 8);
        dlg::Script s;
        s.answerYes();
        QCOMPARE(dm->SetRoomRepair(room), 1);
        QCOMPARE(roomState(db, room), 9);
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
        sent.clear();

        setRoomState(db, room, 0);
        s.answerWith([&] {
            // A real second process opens the room through the procedure and not by a plain state
            // update, and it must have finished before the question is answered. If it could not
            // open the room the answer is no, and the checks below fail.
            QProcess opener;
            opener.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--child"), inst->dir(), QStringLiteral("open"), room});
            opener.waitForFinished(600000);
            return opener.exitCode() == 0;
        });
        QCOMPARE(dm->SetRoomRepair(room), 0);
        QCOMPARE(roomState(db, room), 3);
        QCOMPARE(s.lastMessage(), kStateChanged);
        QCOMPARE(sent, QStringList());

        // Earlier messages are dropped so that the count below is meaningful. The room is still at
        // 3 from the step before.
        s.clear();
        QCOMPARE(dm->SetRoomRepair(room), 0);
        QCOMPARE(s.lastMessage(), QStringLiteral("无法设置维修状态！\n\n要设置维修状态的房台，其状态必须是【空房】 或者【结帐未走房】。"));
        // One record means that the refusal was the only thing shown: no question was asked first.
        QCOMPARE(s.records.size(), 1);
    }

    // The same room goes through three cases: not opened (refused, nothing sent), opened in state
    // 4 (the dialog appears), and the right withdrawn (refused with its own message). MoveRoom
    // returns 0 in each of them, so the message and the sent list tell them apart.
    void checkRoomCanOperateAndMove()
    {
        KTV_REQUIRE_ENGINE();
        const QString room = QStringLiteral("000025");
        dlg::Script s;
        QVERIFY(!dm->CheckRoomCanOperate(room));
        QCOMPARE(s.lastMessage(), QStringLiteral("此房台没有开台，不能进行操作！"));
        QCOMPARE(dm->MoveRoom(QStringLiteral("213"), room), 0);
        QCOMPARE(sent, QStringList());
        setRoomState(db, room, 4);
        QVERIFY(dm->CheckRoomCanOperate(room));
        // The shared move dialog opens; closed without a move it gives 0
        // and the boards are told all the same.
        QString shown;
        s.onModal([&](QDialog *d) { shown = d->objectName() + QLatin1Char(' ') + d->windowTitle(); });
        QCOMPARE(dm->MoveRoom(QStringLiteral("213"), room), 0);
        QCOMPARE(shown, QStringLiteral("TfrmMoveRoom 转台/并台"));
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
        dm->RightMoveRoom = false;
        QCOMPARE(dm->MoveRoom(QStringLiteral("213"), room), 0);
        QCOMPARE(s.lastMessage(), QStringLiteral("对不起，您没有转/并台的操作权限。"));
    }

    void reservationNumbers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("next");
        // A number is "S", the date as yyMMdd and a counter of seven digits, 14 characters in all.
        // The counter does not restart with the date: 0000009 stored on 31 December is followed by
        // 0000010 on 1 January, and only the date part changes.
        QTest::newRow("runs on across days") << "S0912310000009" << QDate(2010, 1, 1) << "S1001010000010";
        QTest::newRow("new installation") << "S0000000000000" << QDate(2026, 3, 14) << "S2603140000001";
        QTest::newRow("last number") << "S2603149999998" << QDate(2026, 3, 15) << "S2603159999999";
        // The counter cannot go past 9999999. The result is an empty number, so callers must check
        // for that; the stored number stays as it was and one message is shown.
        QTest::newRow("used up") << "S2603149999999" << QDate(2026, 3, 15) << "";
    }
    void reservationNumbers()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, stored);
        QFETCH(QDate, day);
        QFETCH(QString, next);
        execSql(db, QStringLiteral("UPDATE T_最大预订服务号 SET 预订服务号 = :n"), {{QStringLiteral("n"), stored}});
        // One o'clock in the afternoon lies after the change of the business date at noon, so the
        // number carries the same date as the row.
        Clock::setFixed(QDateTime(day, QTime(13, 0)));
        dlg::Script s;
        QCOMPARE(dm->GetNextReserveNo(), next);
        // The fixed time applies to the whole process. It is released here because other tests
        // take today() from the running clock.
        Clock::useSystem();
        // The drawn number is also the one stored. When the numbers are used up the stored value
        // must not move.
        QCOMPARE(scalar(db, QStringLiteral("SELECT 预订服务号 FROM T_最大预订服务号")).toString(), next.isEmpty() ? stored : next);
        QCOMPARE(s.records.size(), next.isEmpty() ? 1 : 0);
    }

    void twoProcessesDrawDistinctNumbers()
    {
        KTV_REQUIRE_ENGINE();
        // Starting the counter at 0 makes the final value predictable: two times 1000 draws must
        // end at exactly 0002000.
        execSql(db, QStringLiteral("UPDATE T_最大预订服务号 SET 预订服务号 = 'S2603140000000'"));
        auto a = child({QStringLiteral("draw"), QStringLiteral("1000")});
        auto b = child({QStringLiteral("draw"), QStringLiteral("1000")});
        // Both children run before either gets its line, so that the draws overlap and do not
        // follow one another.
        QVERIFY(a->waitForStarted(300000) && b->waitForStarted(300000));
        a->write("go\n");
        b->write("go\n");
        QStringList all = QString::fromLatin1(finish(a.get()) + finish(b.get())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(all.size(), 2000);
        QSet<QString> counters;
        // mid(7) drops "S" and the six date digits and keeps the counter. Comparing the counters
        // alone finds a number given twice even if the business date changes during the run, when
        // the full numbers would differ.
        for (const QString &no : all) {
            QCOMPARE(no.size(), 14);
            counters.insert(no.mid(7));
        }
        QCOMPARE(counters.size(), 2000);
        // 2000 distinct counters and a last value of 2000 together show that none was skipped
        // either.
        QCOMPARE(scalar(db, QStringLiteral("SELECT 预订服务号 FROM T_最大预订服务号")).toString().mid(7), QStringLiteral("0002000"));
    }

    void bookersAndPlans()
    {
        KTV_REQUIRE_ENGINE();
        // This table is outside the reset in init, so the test sets the plan code here and empties
        // it again at its end.
        execSql(db, QStringLiteral("UPDATE T_高级经营权限人 SET 自动落单方案代码 = '01' WHERE 员工代码 = '000012'"));
        QCOMPARE(dm->GetAutoOrderPlanID(QStringLiteral("000012")), QStringLiteral("01"));
        QCOMPARE(dm->GetAutoOrderPlanID(QStringLiteral("999999")), QString());
        QStringList expected;
        Dataset q(db);
        // The expected list holds the employees who are enabled and allowed to book, one "code |
        // name" per line. With true, GetBookingManList must give exactly this text; with false its
        // lines carry the name alone.
        q.setSql(QStringLiteral("SELECT 员工代码, 员工姓名 FROM T_高级经营权限人 WHERE 启用允许订位 = 1 AND 启用状态 = 1"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            expected << q.field(QStringLiteral("员工代码")).asTrimmed() + QStringLiteral(" | ") + q.field(QStringLiteral("员工姓名")).asTrimmed();
        // Guards against a comparison of two empty lists, which would pass without showing
        // anything.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(dm->GetBookingManList(true), expected.join(QLatin1Char('\n')));
        QVERIFY(dm->GetBookingManList(false).split(QLatin1Char('\n')).contains(QStringLiteral("林小燕")));
        execSql(db, QStringLiteral("UPDATE T_高级经营权限人 SET 自动落单方案代码 = '' WHERE 员工代码 = '000012'"));
    }

    void moveReservation_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // Results: 0 moved, -1 a room is no longer in a fitting state, -2 the reservation is not
        // open any more, -3 the target has another reservation that day, 1 the right is missing.
        // The setup text is read by moveReservation, which takes a digit at its end as the
        // target's state.
        QTest::newRow("to a free room") << "" << 0 << QString();
        QTest::newRow("to a room paid, not left") << "target 8" << 0 << QString();
        QTest::newRow("former released meanwhile") << "former 0" << -1 << kMoveFailed;
        QTest::newRow("target opened meanwhile") << "target 3" << -1 << kMoveFailed;
        QTest::newRow("target under repair") << "target 9" << -1 << kMoveFailed;
        QTest::newRow("target disabled") << "target disabled" << -1 << kMoveFailed;
        QTest::newRow("reservation cancelled") << "cancelled" << -2 << QStringLiteral("预订转移失败：预订不存在、已取消或已到店");
        QTest::newRow("guests arrived") << "arrived" << -2 << QStringLiteral("预订转移失败：预订不存在、已取消或已到店");
        QTest::newRow("target booked that day") << "target booked" << -3 << QStringLiteral("预订转移失败：目标房台当日已有其他预订");
        QTest::newRow("no reservation right") << "no right" << 1 << QStringLiteral("对不起，您没有添加预订事务登记或取消预订的操作权限");
    }
    void moveReservation()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, setup);
        QFETCH(QString, message);
        const QString no = QStringLiteral("S2603140000101"), former = QStringLiteral("000013"), target = QStringLiteral("000027");
        // The common start of every row: an open reservation that holds room 000013. The setup
        // then changes one thing, as another station could have done before the move.
        addReservation(db, no, former, QStringLiteral("陈先生"));
        if (setup == QLatin1String("former 0")) setRoomState(db, former, 0);
        // "target 8" ends in a digit and sets that state. "target disabled" and "target booked"
        // end in a letter, fall through here and are handled below.
        if (setup.startsWith(QLatin1String("target ")) && setup.back().isDigit())
            setRoomState(db, target, setup.back().digitValue());
        if (setup == QLatin1String("target disabled"))
            execSql(db, QStringLiteral("UPDATE T_房台库 SET 启用状态 = 0 WHERE 房台代码 = :c"), {{QStringLiteral("c"), target}});
        // No WHERE is needed, since the reservation added above is the only one in the table at
        // this point.
        if (setup == QLatin1String("cancelled") || setup == QLatin1String("arrived"))
            execSql(db, QStringLiteral("UPDATE T_预订事务 SET %1 = 1").arg(setup == QLatin1String("cancelled") ? QStringLiteral("取消预订否") : QStringLiteral("预订受理否")));
        // The second reservation is added without a room and gets the room code by the statement
        // that follows. Given the room at once, addReservation would put the target in state 1,
        // and the refusal could then come from the room's state and not from the booking.
        if (setup == QLatin1String("target booked"))
            addReservation(db, QStringLiteral("S2603140000102"), QString(), QStringLiteral("李女士"));
        if (setup == QLatin1String("target booked"))
            execSql(db, QStringLiteral("UPDATE T_预订事务 SET 预订房台代码 = :c WHERE 预订服务号 = 'S2603140000102'"), {{QStringLiteral("c"), target}});
        if (setup == QLatin1String("no right")) dm->RightReserve = false;
        // Taken after the setup and before the call, so that a refused move can be shown to have
        // left both rooms exactly as they were.
        const int formerBefore = roomState(db, former), targetBefore = roomState(db, target);
        // The log keeps entries from earlier rows, because init does not empty it. The test
        // therefore compares the growth and not the total.
        const int logs = scalar(db, QStringLiteral("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '预订转移'")).toInt();
        dlg::Script s;
        QTEST(dm->MoveReservation(no, target, former), "result");
        QCOMPARE(s.lastMessage(), message);
        // A row with a message is a refusal: both rooms must be unchanged, and the checks of a
        // completed move do not apply.
        if (!message.isEmpty()) {
            QCOMPARE(roomState(db, former), formerBefore);
            QCOMPARE(roomState(db, target), targetBefore);
            return;
        }
        // A completed move touches three places that have to agree: the target holds the number
        // and the guest, the former room is free with both fields emptied, and the reservation
        // names the new room.
        QCOMPARE(roomState(db, target), 1);
        QCOMPARE(roomValue(db, target, "预订服务号").toString(), no);
        QCOMPARE(roomValue(db, target, "客户姓名").toString(), QStringLiteral("陈先生"));
        QCOMPARE(roomState(db, former), 0);
        QCOMPARE(roomValue(db, former, "预订服务号").toString(), QString());
        QCOMPARE(roomValue(db, former, "客户姓名").toString(), QString());
        Dataset r(db);
        // Name, type and area are stored in the reservation beside the code, so a move has to
        // rewrite all four from the target room.
        r.setSql(QStringLiteral("SELECT 预订房台代码, 预订房台名称, 预订房台类型, 预订房台区域 FROM T_预订事务 WHERE 预订服务号 = :n"));
        r.bind(QStringLiteral("n"), no);
        r.open();
        QCOMPARE(r.field(QStringLiteral("预订房台代码")).asTrimmed(), target);
        QCOMPARE(r.field(QStringLiteral("预订房台名称")).asTrimmed(), QStringLiteral("301"));
        QCOMPARE(r.field(QStringLiteral("预订房台类型")).asTrimmed(), QStringLiteral("中包"));
        QCOMPARE(r.field(QStringLiteral("预订房台区域")).asTrimmed(), QStringLiteral("三楼包房"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '预订转移'")).toInt(), logs + 1);
    }

    // Two stations move two reservations onto one free room at once.
    void twoStationsMoveOntoOneRoom()
    {
        KTV_REQUIRE_ENGINE();
        addReservation(db, QStringLiteral("S2603140000201"), QStringLiteral("000013"), QStringLiteral("甲"));
        addReservation(db, QStringLiteral("S2603140000202"), QStringLiteral("000014"), QStringLiteral("乙"));
        auto a = child({QStringLiteral("move"), QStringLiteral("S2603140000201"), QStringLiteral("000013"), QStringLiteral("000030")});
        auto b = child({QStringLiteral("move"), QStringLiteral("S2603140000202"), QStringLiteral("000014"), QStringLiteral("000030")});
        QVERIFY(a->waitForStarted(300000) && b->waitForStarted(300000));
        a->write("go\n");
        b->write("go\n");
        // Either station may win, so the results are sorted. "-" sorts before "0", which puts the
        // refused move first whichever child it came from.
        QStringList results{QString::fromUtf8(finish(a.get())).trimmed(), QString::fromUtf8(finish(b.get())).trimmed()};
        results.sort();
        QCOMPARE(results, (QStringList{QStringLiteral("-1|") + kMoveFailed, QStringLiteral("0|")}));
        QCOMPARE(roomState(db, QStringLiteral("000030")), 1);
        const QString moved = roomValue(db, QStringLiteral("000030"), "预订服务号").toString();
        // The room of the station that lost must still hold its reservation: a refused move may
        // not free the former room. Which room that is follows from the number found in the
        // target.
        const QString stayed = moved == QLatin1String("S2603140000201") ? QStringLiteral("000014") : QStringLiteral("000013");
        QCOMPARE(roomState(db, stayed), 1);
        // Counted in the reservation table as well, so that a loser whose room was refused but
        // whose reservation was rewritten would be noticed.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_预订事务 WHERE 预订房台代码 = '000030'")).toInt(), 1);
    }

    // The editor was opened on a reservation that another station then
    // moved to another room: its save writes nothing and says so, the move
    // stays, and the reservation can still be cancelled.
    void editorAfterAnotherStationMovedIt()
    {
        KTV_REQUIRE_ENGINE();
        const QString no = QStringLiteral("S2603140000401");
        const QString r207 = QStringLiteral("000019"), r208 = QStringLiteral("000020");
        addReservation(db, no, r207, QStringLiteral("周先生"));
        // The editor works on the record that ADOQuerySchedule holds, so the query has to be
        // opened on this reservation before the window is created.
        dm->RunQuery(dm->ADOQuerySchedule, QStringLiteral("SELECT * FROM T_预订事务 WHERE 预订服务号 = :n"),
                     {{QStringLiteral("n"), no}}, true);
        TfrmScheduleEdit w(nullptr);
        w.setRoomFixed();
        QCOMPARE(w.CBox_SchedRoom->currentText(), QStringLiteral("000019 | 207"));
        // Something is typed before the other station acts, so that there is an unsaved entry to
        // follow through the refused save.
        QTest::keyClicks(w.DBEditPhone, QStringLiteral("0379-1234567"));
        // The move is done by a real second process and has ended before the save is pressed. From
        // here on the editor's copy names room 207 while the table already names 208.
        auto mover = child({QStringLiteral("move"), no, r207, r208});
        QVERIFY(mover->waitForStarted(300000));
        mover->write("go\n");
        QCOMPARE(QString::fromUtf8(finish(mover.get())).trimmed(), QStringLiteral("0|"));
        dlg::Script s;
        // Stays -1 until the dialog reports that it has finished. No result code of a closed
        // dialog used here has that value, so it shows that the window was never closed.
        int closed = -1;
        connect(&w, &QDialog::finished, this, [&](int r) { closed = r; });
        w.BtnAdd->click();
        QCOMPARE(s.lastMessage(), staleRecordText());
        // The text is compared literally too; comparing it with staleRecordText() alone would
        // accept any change of the wording.
        QCOMPARE(s.lastMessage(), QStringLiteral("此记录已被其他站点修改，请关闭后重新打开。"));
        QCOMPARE(closed, -1);                       // the editor stays open
        QCOMPARE(s.records.last().icon, MsgIcon::Warning);
        // An optional picture of the warning, made only when the variable names a folder. Nothing
        // is compared with it, and a normal run skips it.
        if (qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR")) {
            auto box = dlg::makeMessageBox(&w, s.lastMessage(), s.records.last().title, MsgIcon::Warning, false);
            box->setAttribute(Qt::WA_DontShowOnScreen);
            box->show();
            box->grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + QStringLiteral("/reception-stale-editor.png"));
        }
        QCOMPARE(scalar(db, QStringLiteral("SELECT 预订房台代码 FROM T_预订事务 WHERE 预订服务号 = :n"), {{QStringLiteral("n"), no}})
                     .toString()
                     .trimmed(),
                 r208);
        // The telephone typed in the editor must not have reached the table: the refused save
        // writes none of its fields, not just leaves out the room.
        QVERIFY(scalar(db, QStringLiteral("SELECT 电话 FROM T_预订事务 WHERE 预订服务号 = :n"), {{QStringLiteral("n"), no}})
                    .toString()
                    .isEmpty());
        QCOMPARE(roomState(db, r207), 0);
        QCOMPARE(roomState(db, r208), 1);
        QCOMPARE(roomValue(db, r208, "预订服务号").toString().trimmed(), no);
        // The editor shows the reservation as stored, the typed telephone
        // kept: saved again, it is accepted and the move stays.
        QCOMPARE(w.CBox_SchedRoom->currentText(), QStringLiteral("000020 | 208"));
        QCOMPARE(w.DBEditPhone->text(), QStringLiteral("0379-1234567"));
        // The second save must not add a message, so the number of records is noted first and
        // compared after the click.
        const int shown = int(s.records.size());
        w.BtnSave->click();
        QCOMPARE(int(s.records.size()), shown);
        QCOMPARE(scalar(db, QStringLiteral("SELECT 电话 FROM T_预订事务 WHERE 预订服务号 = :n"), {{QStringLiteral("n"), no}})
                     .toString()
                     .trimmed(),
                 QStringLiteral("0379-1234567"));
        QCOMPARE(roomState(db, r208), 1);
        QCOMPARE(roomState(db, r207), 0);
        w.BitBtn1->click();
        // Called directly and not through a window. It succeeds only if reservation and room still
        // agree after the move and the two saves, and it must free 208, the room moved to.
        QVERIFY(procs::cancelReservation(db, no, QStringLiteral("客人未赴约。"), QStringLiteral("2026-03-14 21:00:00"),
                                         dm->UserName, dm->UserID)
                    .done());
        QCOMPARE(roomState(db, r208), 0);
    }

    // The board's reservation transfer: the free rooms to choose from, or
    // none; the message goes out also after a cancel.
    void transferFromTheBoard()
    {
        KTV_REQUIRE_ENGINE();
        const QString no = QStringLiteral("S2603140000301");
        // This puts 000013 in state 1, the state in which the transfer entry N7 is enabled.
        addReservation(db, no, QStringLiteral("000013"), QStringLiteral("周先生"));
        auto b = board();
        pressRoom(b.get(), QStringLiteral("000013"));
        b->PopupMenuPopup();
        QStringList offered;
        dlg::Script s;
        // The handler is registered before the entry is triggered, because the trigger does not
        // return until the dialog is closed. It checks the window, notes what it offers, picks a
        // target and confirms.
        s.onModal([&](QDialog *d) {
            auto *box = static_cast<TfrmInput *>(d);
            QCOMPARE(box->windowTitle(), QStringLiteral("预订转移"));
            QCOMPARE(box->Label->text(), QStringLiteral("请选择原房台【201】预订转移的目标房台:"));
            QVERIFY(!box->Edit->isEditable());
            QVERIFY(!box->BtnClear->isEnabled() && !box->PanelNum->isVisibleTo(box) && !box->UpDown->isVisibleTo(box));
            for (int i = 0; i < box->Edit->count(); ++i) offered << box->Edit->itemText(i);
            // An entry is the room's code and name joined by " | ", and the text must match one of
            // the offered entries for the choice to count.
            box->Edit->setCurrentText(QStringLiteral("000036 | 310"));
            box->BitBtn1->click();
        });
        b->N7->trigger();
        QCOMPARE(offered.size(), 39);            // every enabled room free or paid, by code
        QCOMPARE(offered.first(), QStringLiteral("000001 | 大厅01"));
        QVERIFY(!offered.contains(QStringLiteral("000013 | 201")));
        QCOMPARE(roomState(db, QStringLiteral("000036")), 1);
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});

        // No room left to move to: told, nothing sent.
        sent.clear();
        // The transfer above left 000036 reserved; with every other room occupied, no room is free
        // or paid and the list of targets would be empty.
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 3 WHERE 房台代码 <> '000036'"));
        b->RefreshRoomList();
        pressRoom(b.get(), QStringLiteral("000036"));
        b->PopupMenuPopup();
        b->N7->trigger();
        QCOMPARE(s.lastMessage(), QStringLiteral("没有空房台供预订转移,不能执行【预订转移】操作。"));
        QCOMPARE(sent, QStringList());
    }

    // ---- the reservation manager

    static QStringList treeOf(const TfrmSchedule &w)
    {
        // Flattens the tree into one line per node: a leading space for each level and a "+" after
        // a node that is expanded and has children. A month shown open thus reads " 2026-03+" and
        // a day below it "  2026-03-01".
        QStringList out;
        // A std::function and not auto, because the lambda has to call itself by name.
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *i, int depth) {
            out << QString(depth, QLatin1Char(' ')) + i->text(0) + (i->isExpanded() && i->childCount() ? QStringLiteral("+") : QString());
            for (int c = 0; c < i->childCount(); ++c) walk(i->child(c), depth + 1);
        };
        for (int t = 0; t < w.TreeView->topLevelItemCount(); ++t) walk(w.TreeView->topLevelItem(t), 0);
        return out;
    }

    // Lists the guests of the reservations the manager currently shows. It reads them through the
    // shared query and so runs its cursor to the end; the tests that go on to act on the current
    // record do so with a single record in the list.
    static QStringList guests()
    {
        QStringList out;
        Dataset *q = DMod->ADOQuerySchedule;
        for (q->first(); !q->eof(); q->next()) out << q->field(QStringLiteral("客户姓名")).asTrimmed();
        return out;
    }

    void scheduleManager()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script s;
        {
            // With no reservations the tree is just its root, and the actions have no record to
            // work on: they must answer with a message and not fail.
            TfrmSchedule empty(nullptr);
            QCOMPARE(treeOf(empty), QStringList{QStringLiteral("所有预订事务")});
            QCOMPARE(empty.LabelRecordCount->text(), QStringLiteral("当前记录数：0"));
            empty.TreeViewDblClick(empty.TreeView->topLevelItem(0));   // the root does nothing
            empty.Action_ModifieExecute();
            QCOMPARE(s.lastMessage(), QStringLiteral("操作无效！无数据记录可操作。"));
        }
        // 11:00 on 2 March belongs to 1 March.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(11, 0)));
        // One reservation for each case: an earlier month, today assigned to a room, today
        // arrived, today cancelled, and the next day. "Today" is 1 March by the business date
        // fixed above.
        addReservation(db, QStringLiteral("S2602100000001"), QString(), QStringLiteral("二月"), 0, 0, QStringLiteral("2026-02-10"));
        addReservation(db, QStringLiteral("S2603010000002"), QStringLiteral("000014"), QStringLiteral("今日甲"), 0, 0,
                       QStringLiteral("2026-03-01"));
        addReservation(db, QStringLiteral("S2603010000003"), QString(), QStringLiteral("今日乙"), 0, 1, QStringLiteral("2026-03-01"));
        addReservation(db, QStringLiteral("S2603010000004"), QString(), QStringLiteral("今日丙"), 1, 0, QStringLiteral("2026-03-01"));
        addReservation(db, QStringLiteral("S2603020000005"), QString(), QStringLiteral("明日"), 0, 0, QStringLiteral("2026-03-02"));
        // The window is created after the clock is fixed and the rows are added, since it chooses
        // the day and builds the tree from both.
        TfrmSchedule w(nullptr);
        // Only the month of the current business date is opened; February stays closed although it
        // has a day below it.
        QCOMPARE(treeOf(w), (QStringList{QStringLiteral("所有预订事务+"), QStringLiteral(" 2026-02"), QStringLiteral("  2026-02-10"),
                                         QStringLiteral(" 2026-03+"), QStringLiteral("  2026-03-01"), QStringLiteral("  2026-03-02")}));
        QCOMPARE(w.CurrentFilter, QStringLiteral("2026-03-01"));
        // The list starts with the current day and leaves out the cancelled reservation, while the
        // label below still counts it.
        QCOMPARE(guests(), (QStringList{QStringLiteral("今日甲"), QStringLiteral("今日乙")}));
        QCOMPARE(w.LabelNotArrived->text() + w.LabelArrived->text() + w.LabelCancelled->text(),
                 QStringLiteral("预订未到位：1已到位：1取消预订：1"));
        // A month, then its arrived ones.
        w.TreeViewDblClick(w.TreeView->topLevelItem(0)->child(1));
        // Four reservations lie in March; without the cancelled one three are listed, among them
        // the one of the next day.
        QCOMPARE(guests().size(), 3);
        w.BtnArrived->click();
        // The button narrows the chosen month and does not replace it.
        QCOMPARE(guests(), QStringList{QStringLiteral("今日乙")});
        QVERIFY(w.Marker[3]->isVisibleTo(&w) && !w.Marker[0]->isVisibleTo(&w));
        QCOMPARE(w.LabelRecordCount->text(), QStringLiteral("当前记录数：1"));
        w.BtnCancelled->click();
        QCOMPARE(guests(), QStringList{QStringLiteral("今日丙")});
        // Changing and cancelling are refused by the state of the current record, each with its
        // own text: a cancelled reservation can be neither changed nor cancelled again, and an
        // arrived one cannot be cancelled.
        w.Action_ModifieExecute();
        QCOMPARE(s.lastMessage(), QStringLiteral("预订已经取消,不能修改!!!。"));
        w.Action_CancelScheduleExecute();
        QCOMPARE(s.lastMessage(), QStringLiteral("预订已经取消!!!。"));
        w.BtnArrived->click();
        w.Action_CancelScheduleExecute();
        QCOMPARE(s.lastMessage(), QStringLiteral("预订已经到位，不能取消!!!。"));

        // Cancelling an assigned reservation frees its room; the refresh
        // and the message follow.
        w.BtnAssigned->click();
        QCOMPARE(guests(), QStringList{QStringLiteral("今日甲")});
        // The right is withdrawn for one attempt and then given back, so the same record first
        // shows the refusal and afterwards the real cancel.
        dm->RightReserve = false;
        s.clear();
        w.Action_CancelScheduleExecute();
        QCOMPARE(s.lastMessage(), QStringLiteral("对不起，您没有添加预订事务登记或取消预订的操作权限"));
        dm->RightReserve = true;
        // Registered after the refused attempt, because a refusal opens no dialog and would leave
        // the handler waiting.
        s.onModal([](QDialog *d) { static_cast<TfrmCancelSchedule *>(d)->BitBtn1->click(); });
        w.Action_CancelScheduleExecute();
        QCOMPARE(roomState(db, QStringLiteral("000014")), 0);
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
        // The list still shows the assigned reservations, so after the refresh the cancelled one
        // has gone from it, and the label counts it with the earlier one, two in all.
        QVERIFY(guests().isEmpty());
        QCOMPARE(w.LabelCancelled->text(), QStringLiteral("取消预订：2"));

        // Another day's reservation is opened without saving.
        w.TreeViewDblClick(w.TreeView->topLevelItem(0)->child(0)->child(0));
        QCOMPARE(guests(), QStringList{QStringLiteral("二月")});
        // Starts as true so that the check below fails if the handler never ran.
        bool saves = true;
        s.onModal([&](QDialog *d) { saves = !d->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->isHidden(); });
        w.Action_ModifieExecute();
        QCOMPARE(s.records.last().objectName, QStringLiteral("TfrmScheduleEdit"));
        QVERIFY(!saves);
        // Back to the running clock for the tests that follow.
        Clock::useSystem();
    }

    // A month is the range of its days.
    void scheduleFilter()
    {
        // A month becomes a half-open range from its first day up to, but not including, the first
        // day of the next. December shows that the upper bound passes into the next year: 2026-12
        // gives 2026-12-01 and 2027-01-01.
        QVariantMap p;
        QCOMPARE(scheduleFilterCondition(QStringLiteral("2026-12"), p), QStringLiteral("查询日期 >= :lo AND 查询日期 < :hi"));
        QCOMPARE(p, (QVariantMap{{QStringLiteral("lo"), QStringLiteral("2026-12-01")}, {QStringLiteral("hi"), QStringLiteral("2027-01-01")}}));
        // The function adds its values to the map it is given, so the bounds of the month are
        // removed before the next call.
        p.clear();
        QCOMPARE(scheduleFilterCondition(QStringLiteral("2026-12-31"), p), QStringLiteral("查询日期 = :day"));
    }

    // ---- saving and cancelling reservations

    void reservationDay_data()
    {
        QTest::addColumn<QString>("reserved");
        QTest::addColumn<QString>("day");
        // The limit is noon inclusive: 12:00:00 still belongs to the day before and 12:00:01 to
        // the day itself. A text that is not a valid time, such as a half-filled input mask, gives
        // an empty day and not an error.
        QTest::newRow("11:00 is the day before") << QStringLiteral("2010-01-02 11:00:00") << QStringLiteral("2010-01-01");
        QTest::newRow("noon is the day before") << QStringLiteral("2010-01-02 12:00:00") << QStringLiteral("2010-01-01");
        QTest::newRow("after noon") << QStringLiteral("2010-01-02 12:00:01") << QStringLiteral("2010-01-02");
        QTest::newRow("not a time") << QStringLiteral("2010-01-02 1_:__:__") << QString();
    }

    void reservationDay()
    {
        QFETCH(QString, reserved);
        QTEST(procs::reservationDay(reserved), "day");
    }

    void saveReservation_data()
    {
        QTest::addColumn<QString>("other");      // another reservation of room 202 that day: "", open, cancelled, arrived
        QTest::addColumn<int>("roomBefore");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("roomAfter");
        QTest::addColumn<QString>("message");
        const QString k202 = QStringLiteral("000014 | 202");
        const QString taken = QStringLiteral("房台：(000014 | 202) 在 %1 已经被预订。请选择其他房台。").arg(today());
        // Codes: 0 saved, 1 the room is taken that day, 2 code and name of the box do not belong
        // to one room, 3 the room's state does not allow it. An empty box is valid and saves the
        // reservation without a room.
        QTest::newRow("no room") << QString() << 0 << QString() << 0 << 0 << QString();
        QTest::newRow("free room") << QString() << 0 << k202 << 0 << 1 << QString();
        // A room under repair (9) may be reserved and then changes to state 1, unlike the target
        // of a move, where 9 is refused.
        QTest::newRow("under repair") << QString() << 9 << k202 << 0 << 1 << QString();
        QTest::newRow("reserved that day, other hour") << QStringLiteral("open") << 1 << k202 << 1 << 1 << taken;
        QTest::newRow("cancelled does not block") << QStringLiteral("cancelled") << 0 << k202 << 0 << 1 << QString();
        QTest::newRow("arrived does not block") << QStringLiteral("arrived") << 8 << k202 << 0 << 1 << QString();
        QTest::newRow("unknown name") << QString() << 0 << QStringLiteral("000014 | 999") << 2 << 0
                                      << QStringLiteral("预订房台名称和代码有误，请核对。");
        QTest::newRow("unknown code") << QString() << 0 << QStringLiteral("999999 | 202") << 2 << 0
                                      << QStringLiteral("预订房台名称和代码有误，请核对。");
        // No other reservation is in the way here; the occupied state alone causes the refusal,
        // and the room stays at 3.
        QTest::newRow("opened meanwhile") << QString() << 3 << k202 << 3 << 3 << QStringLiteral("房台名称已经发生改变，请核对!!!。");
    }

    void saveReservation()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, other);
        QFETCH(int, roomBefore);
        QFETCH(QString, box);
        QFETCH(int, code);
        const QString room = QStringLiteral("000014");
        if (!other.isEmpty()) {
            addReservation(db, QStringLiteral("S0000000000001"), room, QStringLiteral("甲"), other == QLatin1String("cancelled"),
                           other == QLatin1String("arrived"));
            // A cancelled or arrived reservation no longer holds the room, but addReservation has
            // written it there, so number and guest are taken out again. For "open" they stay, as
            // the room is then rightly held.
            if (other != QLatin1String("open")) execSql(db, QStringLiteral("UPDATE T_房台库 SET 预订服务号 = '', 客户姓名 = ''"));
        }
        // Comes after addReservation, which would otherwise overwrite the row's state with 1.
        setRoomState(db, room, roomBefore);
        const QString no = QStringLiteral("S0000000000002");
        // Another hour of the same business date.
        const QString at = today() + QStringLiteral(" 23:30:00");
        const Outcome saved = procs::saveReservation(
            db, {.reserveNo = no, .isNew = true,
                 .fields = {{QStringLiteral("预留日期"), at}, {QStringLiteral("客户姓名"), QStringLiteral("乙")},
                            {QStringLiteral("订位人代码"), QStringLiteral("000012")}},
                 .roomBox = box});
        // The procedure reports a refusal through code and reason; it shows no window, so no
        // dialog script is needed here.
        QCOMPARE(saved.code, code);
        QTEST(saved.reason, "message");
        QTEST(roomState(db, room), "roomAfter");
        // Without a row for this number the value is invalid, which is how a refused save is told
        // from one stored unassigned with 0.
        const QVariant assigned = scalar(db, QStringLiteral("SELECT 排房状态 FROM T_预订事务 WHERE 预订服务号 = :n"),
                                         {{QStringLiteral("n"), no}});
        if (code != 0) {
            QVERIFY(!assigned.isValid());
            // In the row that starts at state 1 the room properly keeps the other reservation's
            // number. Everywhere else a refused save must leave the field empty.
            if (roomBefore != 1) QCOMPARE(roomValue(db, room, "预订服务号").toString(), QString());
            return;
        }
        QCOMPARE(assigned.toInt(), box.isEmpty() ? 0 : 1);
        // 查询日期 was not among the fields passed in: it is derived from 预留日期. 23:30 lies after noon,
        // so it is the same business day.
        QCOMPARE(scalar(db, QStringLiteral("SELECT 查询日期 FROM T_预订事务 WHERE 预订服务号 = :n"), {{QStringLiteral("n"), no}})
                     .toString(),
                 today());
        if (!box.isEmpty()) {
            QCOMPARE(roomValue(db, room, "预订服务号").toString(), no);
            QCOMPARE(roomValue(db, room, "客户姓名").toString(), QStringLiteral("乙"));
        }
    }

    // A change renames the room's guest only while the room holds this
    // reservation, and the bills opened from it follow its booker.
    void modifyReservation()
    {
        KTV_REQUIRE_ENGINE();
        const QString room = QStringLiteral("000014"), no = QStringLiteral("S0000000000001");
        addReservation(db, no, room, QStringLiteral("甲"));
        // isNew is left out, so this changes the stored reservation. The room box is the same each
        // time. Without a booker both booker fields are written empty; with one, the code is the
        // fixed 000012.
        auto change = [&](const QString &guest, const QString &booker = QString()) {
            return procs::saveReservation(db, {.reserveNo = no,
                                               .fields = {{QStringLiteral("客户姓名"), guest},
                                                          {QStringLiteral("订位人代码"), booker.isEmpty() ? QString() : QStringLiteral("000012")},
                                                          {QStringLiteral("订位人姓名"), booker}},
                                               .roomBox = QStringLiteral("000014 | 202")});
        };
        QVERIFY(change(QStringLiteral("丙")).done());
        QCOMPARE(roomState(db, room), 1);
        QCOMPARE(roomValue(db, room, "客户姓名").toString(), QStringLiteral("丙"));
        // The guests arrive; the bill opened from the reservation follows
        // a change of its booker.
        procs::OpenRoom open{.roomId = room, .userName = dm->UserName, .userId = dm->UserID, .consumerCount = 2};
        QVERIFY(open.call(db).done());
        QVERIFY(change(QStringLiteral("丙"), QStringLiteral("林小燕")).done());
        QCOMPARE(scalar(db, QStringLiteral("SELECT 订位人姓名 FROM T_帐单库 WHERE 预订服务号 = :n"), {{QStringLiteral("n"), no}})
                     .toString(),
                 QStringLiteral("林小燕"));
        // The room went to other guests meanwhile: their name stays.
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 预订服务号 = '', 客户姓名 = '丁' WHERE 房台代码 = :c"),
                {{QStringLiteral("c"), room}});
        // The reservation itself is still changed and takes the new name, but the room no longer
        // carries its number, so the room's guest and state must stay as they are.
        QVERIFY(change(QStringLiteral("戊")).done());
        QCOMPARE(roomValue(db, room, "客户姓名").toString(), QStringLiteral("丁"));
        QCOMPARE(roomState(db, room), 3);
        QCOMPARE(scalar(db, QStringLiteral("SELECT 客户姓名 FROM T_预订事务 WHERE 预订服务号 = :n"), {{QStringLiteral("n"), no}})
                     .toString(),
                 QStringLiteral("戊"));
        // Columns outside the editor's are refused.
        QCOMPARE(procs::saveReservation(db, {.reserveNo = no, .fields = {{QStringLiteral("预订服务号 = ''; --"), 1}}}).code, 1);
    }

    // The database holds the rule whatever the timing.
    void oneOpenReservationPerRoomAndDay()
    {
        KTV_REQUIRE_ENGINE();
        addReservation(db, QStringLiteral("S0000000000001"), QStringLiteral("000014"), QStringLiteral("甲"));
        // addReservation inserts directly, so no check in the save procedure can step in: the
        // error comes from the database, on the second open reservation for the same room and day.
        QVERIFY_THROWS_EXCEPTION(DbError, addReservation(db, QStringLiteral("S0000000000002"), QStringLiteral("000014"),
                                                         QStringLiteral("乙")));
        // The rows that must be accepted: a cancelled one, an arrived one, and an open one for the
        // next day. There is no comparison, since a refused insert would throw and so fail the
        // test.
        addReservation(db, QStringLiteral("S0000000000003"), QStringLiteral("000014"), QStringLiteral("丙"), 1);
        addReservation(db, QStringLiteral("S0000000000004"), QStringLiteral("000014"), QStringLiteral("丁"), 0, 1);
        addReservation(db, QStringLiteral("S0000000000005"), QStringLiteral("000014"), QStringLiteral("戊"), 0, 0,
                       QDate::fromString(today(), Qt::ISODate).addDays(1).toString(Qt::ISODate));
    }

    void twoStationsSaveOneRoom()
    {
        KTV_REQUIRE_ENGINE();
        const QString at = today() + QStringLiteral(" 21:00:00");
        auto a = child({QStringLiteral("save"), QStringLiteral("S0000000000001"), QStringLiteral("000014 | 202"), at});
        auto b = child({QStringLiteral("save"), QStringLiteral("S0000000000002"), QStringLiteral("000014 | 202"), at});
        QVERIFY(a->waitForStarted(300000) && b->waitForStarted(300000));
        a->write("go\n");
        b->write("go\n");
        QStringList results{QString::fromUtf8(finish(a.get())).trimmed(), QString::fromUtf8(finish(b.get())).trimmed()};
        // Either child may win; after sorting, "0|" comes first and the refusal with code 1
        // second.
        results.sort();
        QCOMPARE(results, (QStringList{QStringLiteral("0|"),
                                       QStringLiteral("1|房台：(000014 | 202) 在 %1 已经被预订。请选择其他房台。").arg(today())}));
        // The loser must leave no reservation behind, not even one without a room, and the room
        // must name the one that was stored.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_预订事务")).toInt(), 1);
        QCOMPARE(roomValue(db, QStringLiteral("000014"), "预订服务号").toString(),
                 scalar(db, QStringLiteral("SELECT 预订服务号 FROM T_预订事务")).toString());
    }

    void cancelReservation_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("cancelled");
        QTest::addColumn<int>("arrived");
        QTest::addColumn<int>("roomBefore");   // the room's state when "确定" is pressed
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("roomAfter");
        // Codes: 0 cancelled, 1 the reservation is not open any more, 2 the room has changed its
        // state meanwhile. The unassigned row watches room 000014 too, which must simply stay
        // free.
        QTest::newRow("unassigned") << QString() << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("assigned") << QStringLiteral("000014") << 0 << 0 << 1 << 0 << 0;
        // The reservation is still open, but guests are already in the room: the cancel is refused
        // as a whole, so neither the room nor the reservation changes.
        QTest::newRow("room opened meanwhile") << QStringLiteral("000014") << 0 << 0 << 3 << 2 << 3;
        QTest::newRow("already cancelled") << QString() << 1 << 0 << 0 << 1 << 0;
        QTest::newRow("arrived") << QStringLiteral("000014") << 0 << 1 << 3 << 1 << 3;
    }

    void cancelReservation()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, room);
        QFETCH(int, cancelled);
        QFETCH(int, arrived);
        QFETCH(int, roomBefore);
        QFETCH(int, code);
        const QString no = QStringLiteral("S0000000000001");
        addReservation(db, no, room, QStringLiteral("甲"), cancelled, arrived);
        const QString k202 = QStringLiteral("000014");
        // Applied after addReservation, which has just put the room in state 1; this is the state
        // the procedure meets.
        if (!room.isEmpty()) setRoomState(db, k202, roomBefore);
        // Each row uses the same reservation number, so an entry left by an earlier row would have
        // the same description and spoil the count of exactly one below.
        execSql(db, QStringLiteral("DELETE FROM S_系统操作日志 WHERE 操作类型 = '取消预订'"));
        const int logs = scalar(db, QStringLiteral("SELECT COUNT(*) FROM S_系统操作日志")).toInt();
        const Outcome done = procs::cancelReservation(db, no, QStringLiteral("客户电话取消。"),
                                                      QStringLiteral("2010-01-01 20:00:00"), dm->UserName, dm->UserID);
        QCOMPARE(done.code, code);
        QTEST(roomState(db, k202), "roomAfter");
        // A refused cancel must leave the flag as the row set it, which is 1 for the reservation
        // that was cancelled before.
        QCOMPARE(scalar(db, QStringLiteral("SELECT 取消预订否 FROM T_预订事务")).toInt(), code == 0 ? 1 : cancelled);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM S_系统操作日志")).toInt(), logs + (code == 0 ? 1 : 0));
        if (code == 0) {
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '取消预订' AND 操作描述 = :d"),
                            {{QStringLiteral("d"), QStringLiteral("预订服务号：") + no}})
                         .toInt(),
                     1);
            QCOMPARE(roomValue(db, k202, "预订服务号").toString(), QString());
        }
    }

    // Walk-in guests in a room reserved for a later day: the reservation
    // stays open and assigned and its booker stays off their bill; today's
    // reservation arrives.
    void openingArrivesOnlyTodaysReservation()
    {
        KTV_REQUIRE_ENGINE();
        const QString room = QStringLiteral("000014"), no = QStringLiteral("S0000000000001");
        // init does not run between the two passes, so the loop removes the reservation and frees
        // the room itself.
        for (const bool later : {true, false}) {
            execSql(db, QStringLiteral("DELETE FROM T_预订事务"));
            setRoomState(db, room, 0);
            addReservation(db, no, room, QStringLiteral("甲"), 0, 0,
                           QDate::fromString(today(), Qt::ISODate).addDays(later ? 1 : 0).toString(Qt::ISODate));
            execSql(db, QStringLiteral("UPDATE T_预订事务 SET 订位人代码 = '000012', 订位人姓名 = '林小燕'"));
            procs::OpenRoom open{.roomId = room, .userName = dm->UserName, .userId = dm->UserID, .consumerCount = 2};
            QVERIFY(open.call(db).done());
            // Only the reservation of the current business date is marked as arrived by the
            // opening. 排房状态 stays 1 in both passes, so the later one keeps its room assignment.
            QCOMPARE(scalar(db, QStringLiteral("SELECT 预订受理否 FROM T_预订事务")).toInt(), later ? 0 : 1);
            QCOMPARE(scalar(db, QStringLiteral("SELECT 排房状态 FROM T_预订事务")).toInt(), 1);
            const QString bill = roomValue(db, room, "帐单号").toString();
            QCOMPARE(scalar(db, QStringLiteral("SELECT 订位人代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}})
                         .toString()
                         .trimmed(),
                     later ? QString() : QStringLiteral("000012"));
            // init does not reset the bill number, so it is cleared here for the second pass and
            // for the tests that follow.
            execSql(db, QStringLiteral("UPDATE T_房台库 SET 帐单号 = '' WHERE 房台代码 = :c"), {{QStringLiteral("c"), room}});
        }
    }

    void boardActions()
    {
        KTV_REQUIRE_ENGINE();
        auto b = board();
        dlg::Script s;
        // Reserving a room that another station opened after the menu came
        // up: told, and announced all the same.
        pressRoom(b.get(), QStringLiteral("000013"));
        // The menu is prepared while the room is free, so S1 is enabled. The state then changes
        // behind it, and the action has to look at the room again when it is triggered.
        b->PopupMenuPopup();
        setRoomState(db, QStringLiteral("000013"), 3);
        b->S1->trigger();
        QCOMPARE(s.lastMessage(), QStringLiteral("当前房台所处状态，无法进行预订操作。"));
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
        // The reservation windows.
        QStringList windows;
        auto record = [&](QDialog *d) { windows << d->windowTitle(); };
        // Each window shown takes one of the queued handlers. There are more of them than windows
        // expected, and the list of titles below shows how many were really opened.
        for (int i = 0; i < 6; ++i) s.onModal(record);
        pressRoom(b.get(), QStringLiteral("000014"));
        b->PopupMenuPopup();
        b->S1->trigger();                                          // a free room: a new reservation
        addReservation(db, QStringLiteral("S2603140000401"), QStringLiteral("000015"), QStringLiteral("吴女士"));
        // The reservation was written directly to the tables, so the board has to load it before
        // the menu can offer to cancel it.
        b->RefreshRoomList();
        pressRoom(b.get(), QStringLiteral("000015"));
        b->PopupMenuPopup();
        b->S1->trigger();                                          // reserved: cancel it
        b->S2->trigger();                                          // view it
        // Viewing has loaded the shared query with the reservation of the pressed room, which can
        // still be read after the window has closed.
        QCOMPARE(dm->ADOQuerySchedule->field(QStringLiteral("客户姓名")).asTrimmed(), QStringLiteral("吴女士"));
        b->DBGridRoomListDblClickCell(0, 0);                       // 201: a private room
        // The cell is looked up by room code, so the test does not depend on where the board
        // places the hall tables.
        const QModelIndex hall = b->RoomModel->indexOfRecord(b->RoomModel->recordOfCode(QStringLiteral("000001")));
        b->DBGridRoomListDblClickCell(hall.row(), hall.column());  // 大厅01: an instant-pay table
        QCOMPARE(windows, (QStringList{QStringLiteral("预订事务登记"), QStringLiteral("取消预订登记"), QStringLiteral("预订事务登记"),
                                       QStringLiteral("帐单管理"), QStringLiteral("帐单管理")}));
        // Viewing a room that holds no reservation.
        pressRoom(b.get(), QStringLiteral("000014"));
        b->PopupMenuPopup();
        // Called directly, because S2 is enabled in state 1 alone and triggering a disabled action
        // does nothing. The check inside the method is what is tested.
        b->S2Click();
        QCOMPARE(s.lastMessage(), QStringLiteral("当前房台不在预订状态，不能查看预订信息!!!。"));
    }

    // The board's cancel: the dialog shows the reservation and "确定"
    // frees the room; a refused reason keeps the dialog; a reservation no
    // longer open shows no dialog.
    void cancelFromTheBoard()
    {
        KTV_REQUIRE_ENGINE();
        const QString room = QStringLiteral("000015"), no = QStringLiteral("S2603140000401");
        addReservation(db, no, room, QStringLiteral("吴"));
        auto b = board();
        dlg::Script s;
        QString summary;
        // The handler works on the open dialog: it reads the summary, tries a refused reason, and
        // confirms with a valid one. The control character in the first reason is what gets it
        // refused.
        s.onModal([&](QDialog *d) {
            auto *w = static_cast<TfrmCancelSchedule *>(d);
            summary = w->LabelReserveNo->text() + QLatin1Char(' ') + w->LabelGuest->text();
            QVERIFY(w->EditCancelTime->isReadOnly() && !w->EditCancelTime->text().isEmpty());
            // A reason the input rules refuse is said, and the dialog stays.
            w->CBoxReason->setEditText(QStringLiteral("客人") + QChar(0x1B));
            w->BitBtn1->click();
            QVERIFY2(s.lastMessage().contains(QStringLiteral("【取消原因】")), qPrintable(s.lastMessage()));
            // A result of 0 means that the dialog has not been accepted or rejected, and the room
            // is still reserved: the refused attempt wrote nothing.
            QCOMPARE(w->result(), 0);
            QCOMPARE(roomState(db, room), 1);
            // The second entry of the list is the reason found in the table below.
            w->CBoxReason->setCurrentIndex(1);
            w->BitBtn1->click();
        });
        pressRoom(b.get(), room);
        b->PopupMenuPopup();
        b->S1->trigger();
        QCOMPARE(summary, no + QStringLiteral(" 吴先生"));
        QCOMPARE(roomState(db, room), 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT 取消预订原因 FROM T_预订事务")).toString(), QStringLiteral("客户电话取消。"));
        QVERIFY(QDateTime::fromString(scalar(db, QStringLiteral("SELECT 取消预订日期 FROM T_预订事务")).toString(),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});

        // The room still names a reservation that arrived meanwhile: no
        // dialog, nothing changes.
        sent.clear();
        // The cancelled reservation is turned into an arrived one, and the room is made to point
        // to it again, as a board with old data would see it.
        execSql(db, QStringLiteral("UPDATE T_预订事务 SET 取消预订否 = 0, 预订受理否 = 1"));
        setRoomState(db, room, 1);
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 预订服务号 = :n WHERE 房台代码 = :c"),
                {{QStringLiteral("n"), no}, {QStringLiteral("c"), room}});
        s.clear();
        // This handler would confirm the cancel if a dialog appeared. That it is still waiting
        // afterwards proves that none was shown.
        s.onModal([](QDialog *d) { static_cast<TfrmCancelSchedule *>(d)->BitBtn1->click(); });
        b->RefreshRoomList();
        pressRoom(b.get(), room);
        b->PopupMenuPopup();
        b->S1->trigger();
        QCOMPARE(s.pendingModals(), 1);
        QCOMPARE(roomState(db, room), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT 取消预订否 FROM T_预订事务")).toInt(), 0);
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
    }

    // An instant-pay table with a minimum is opened at the cashier; one
    // without it opens here; a room in another state is refused.
    void openFromTheBoard_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("after");
        // Columns: room, state, expected message, state afterwards. The first two rows are both
        // instant-pay tables in state 0, so the minimum is what makes the difference. The last row
        // shows that the board refuses a paid room, although OpenRoom of the data module accepts
        // state 8.
        QTest::newRow("instant table with a minimum") << "000009" << 0
                                                      << QStringLiteral("该房台是即付款低消房台，不能在咨客台开台，请联系收银开台。") << 0;
        QTest::newRow("instant table without") << "000001" << 0 << QString() << 3;
        QTest::newRow("paid, not left") << "000016" << 8 << QStringLiteral("该房台不是空台、预订、带位状态，不能开台。") << 8;
    }
    void openFromTheBoard()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, room);
        QFETCH(int, state);
        QFETCH(QString, message);
        // Set before the board is built, so that the board loads this state.
        setRoomState(db, room, state);
        auto b = board();
        pressRoom(b.get(), room);
        b->PopupMenuPopup();
        dlg::Script s;
        // A row without a message goes through the question and the count box; the refused rows
        // must not reach either, so nothing is scripted for them.
        if (message.isEmpty()) {
            s.answerYes();
            s.onModal([](QDialog *d) { d->done(mrOk); });
        }
        // Called directly and not through the menu, as the entry is disabled in state 8 and a
        // trigger would have no effect.
        b->O1Click();
        if (!message.isEmpty()) QCOMPARE(s.lastMessage(), message);
        QTEST(roomState(db, room), "after");
    }
};

KTV_TEST_MAIN_WITH_CHILD(TstReception, childMain)

#include "tst_reception.moc"
