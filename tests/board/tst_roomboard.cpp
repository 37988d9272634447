// The cashier's room board on the demo venue: filters and counts, the
// selection across reloads, the context menu's rules and its room, double
// click and Enter, and the minimum-charge pre-collection (with a station
// process killed while its collection window is open).
#include "cashier/DataModule.h"
#include "cashier/FormChildRoomListCashier.h"
#include "shared/FormInput.h"
#include "cashier/FormMain.h"
#include "shared/FormQInputRoomID.h"
#include "database/Schema.h"
#include "database/procs/Payments.h"
#include "database/procs/Procs.h"
#include "database/procs/RoomProcs.h"
#include "platform/ConnectionSettings.h"
#include "tests/support/TestVenue.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <memory>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::cashier;
using procs::PaymentLine;
using procs::savePreCollection;
using test::billOf;
using test::roomState;
using test::setRoomState;

namespace {
// Sends a press without a release, which is enough for the board to select the room. A failed
// check in here returns from this helper alone: the test is marked failed, but its caller still
// runs on.
void pressRoom(TfrmRoomList *b, const QString &code, Qt::MouseButton button = Qt::LeftButton)
{
    // Records count from 1, and 0 means the room is not on the board, for instance because a
    // filter hides it.
    const int record = b->RoomModel->recordOfCode(code);
    QVERIFY2(record > 0, qPrintable(code));
    const QModelIndex i = b->RoomModel->indexOfRecord(record);
    // visualRect is in viewport coordinates and depends on the scroll position, so the scrolling
    // has to come before the rectangle is read.
    b->DBGridRoomList->scrollTo(i);
    QTest::mousePress(b->DBGridRoomList->viewport(), button, {}, b->DBGridRoomList->visualRect(i).center());
}

// Reads the flag from the table itself, not from what a board shows. The tests use 0 for not
// collected, 1 for collected and 2 for a further amount due; a NULL would read as 0.
int collectedFlag(const QSqlDatabase &db, const QString &code)
{
    return scalar(db, QStringLiteral("SELECT 已收取最低消费 FROM T_房台库 WHERE 房台代码 = :c"), {{QStringLiteral("c"), code}}).toInt();
}

// Counts the payment windows a script has seen, telling them by their title. Other modal boxes,
// such as the guest count, are in the same records and must not be counted.
int payDialogs(const dlg::Script &s)
{
    int n = 0;
    for (const dlg::Record &r : s.records)
        if (r.kind == dlg::Record::Modal && r.text == QStringLiteral("付款方式明细")) ++n;
    return n;
}
} // namespace

// The tests share one database and one data module, opened once. init() puts back room states,
// collection flags and the message list, so a test that changes names, bills, payments or state
// rows has to undo that itself where a later one depends on it.
class TstRoomBoard : public test::VenueTest<TDMod> {
    Q_OBJECT

    std::unique_ptr<TfrmRoomListCashier> board(TDMod *d = nullptr)
    {
        // Without an argument the board works on the fixture's data module; a test that plays a
        // second station passes its own. Showing the board and running the event loop once gives
        // the grid a layout, which pressRoom needs for its coordinates.
        auto b = std::make_unique<TfrmRoomListCashier>(nullptr, d ? d : dm.get());
        b->resize(1100, 720);
        b->show();
        QCoreApplication::processEvents();
        return b;
    }

    // Opens an instant-pay table through the data module (question and guest count answered).
    QString openRoom(TDMod *d, const QString &code)
    {
        // The answers have to be queued before OpenRoom is called, since the question and the
        // guest count box come up while that call is still running.
        dlg::Script s;
        s.answerYes();
        s.onModal([](QDialog *box) { box->done(mrOk); });
        d->OpenRoom(code);
        // The bill number is read back from the database, so callers can tell by an empty result
        // that no bill was made.
        return billOf(tdb->db(), code);
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        ReadCashierRights(*dm);
        dm->LoadSysOptions(dm->SysOpt);
    }

    // Qt Test calls this before each test function and also before each data row, so a row starts
    // with free rooms even when the row before it changed some.
    void init()
    {
        // Without an open venue there is no database to reset.
        if (!tdb) return;
        // Two columns are reset and nothing more: a bill number left in a room by an earlier test
        // stays there.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 0, 已收取最低消费 = 0"));
        sent.clear();
        // A test may have built a second data module and worked with that, so the shared pointer
        // is set to the fixture's own again.
        setCoreDMod(dm.get());
    }

    void cleanupTestCase() { closeVenue(); }

    void filtersAndCounts_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("rooms");
        // An empty state list means no filter by state, not an empty board; the demo venue has 40
        // rooms.
        QTest::newRow("nothing ticked: every room") << "全部区域" << "全部类型" << QList<int>{} << 40;
        QTest::newRow("area") << "二楼包房" << "全部类型" << QList<int>{} << 14;
        QTest::newRow("type") << "全部区域" << "中包" << QList<int>{} << 10;
        QTest::newRow("area and type") << "二楼包房" << "中包" << QList<int>{} << 6;
        QTest::newRow("one state") << "全部区域" << "全部类型" << QList<int>{3} << 2;
        // The test puts two rooms in state 3 and one in state 9, which makes 3 here. Of these, 301
        // and 305 are on the third floor, giving 2 in the next row, and 201 alone is a 小包, giving
        // 1 in the row after.
        QTest::newRow("two states") << "全部区域" << "全部类型" << QList<int>{3, 9} << 3;
        QTest::newRow("states and area") << "三楼包房" << "全部类型" << QList<int>{3, 9} << 2;
        QTest::newRow("states and type") << "全部区域" << "小包" << QList<int>{3, 9} << 1;
        QTest::newRow("a state nobody is in") << "全部区域" << "全部类型" << QList<int>{5} << 0;
    }
    // Filters narrow the list while the captions of the state boxes go on counting the whole
    // venue, so the captions are compared before the filters, under them and after a reload.
    void filtersAndCounts()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, area);
        QFETCH(QString, type);
        QFETCH(QList<int>, states);
        // The states are written before the board is built, so that its first load already finds
        // them.
        setRoomState(tdb->db(), QStringLiteral("000013"), 3);   // 201, 二楼 小包
        setRoomState(tdb->db(), QStringLiteral("000027"), 3);   // 301, 三楼 中包
        setRoomState(tdb->db(), QStringLiteral("000031"), 9);   // 305, 三楼 大包
        auto b = board();
        QCOMPARE(b->StateBoxes[3]->text(), QStringLiteral("已入客(2)"));
        QCOMPARE(b->StateBoxes[9]->text(), QStringLiteral("维修房(1)"));
        QCOMPARE(b->StateBoxes[5]->text(), QStringLiteral("申请装房(0)"));
        // 40 rooms less the two occupied and the one under repair.
        QCOMPARE(b->StateBoxes[0]->text(), QStringLiteral("空房(37)"));
        QCOMPARE(b->StateSwatches.size(), 10);
        b->CBox_RoomPlace->setCurrentText(area);
        b->CBox_RoomType->setCurrentText(type);
        // A click toggles a box, so the same loop further down unticks what this one ticked.
        for (int s : states) b->StateBoxes[s]->click();
        QTEST(b->RoomModel->roomCount(), "rooms");
        // The query behind the grid and the model must hold the same number of rooms, as the board
        // moves between the two by record number.
        QCOMPARE(b->ADOQueryRoomList->recordCount(), b->RoomModel->roomCount());
        for (int r = 1; r <= b->RoomModel->roomCount(); ++r)
            if (!states.isEmpty()) QVERIFY(states.contains(code(b->RoomModel->tile(r).state)));
        // The counts do not follow the filters, also when reloaded under them.
        QCOMPARE(b->StateBoxes[3]->text(), QStringLiteral("已入客(2)"));
        // Room 000014 goes from free to repair: repair rises from 1 to 2, free falls from 37 to
        // 36, and occupied keeps its 2.
        setRoomState(tdb->db(), QStringLiteral("000014"), 9);
        b->RefreshRoomList();
        QCOMPARE(b->StateBoxes[9]->text(), QStringLiteral("维修房(2)"));
        QCOMPARE(b->StateBoxes[3]->text(), QStringLiteral("已入客(2)"));
        QCOMPARE(b->StateBoxes[0]->text(), QStringLiteral("空房(36)"));
        // Untick again: every state.
        for (int s : states) b->StateBoxes[s]->click();
        // Unticking lifts the state filter alone; in rows with an area or type chosen that filter
        // still holds, so 40 rooms cannot be expected there.
        if (area == QStringLiteral("全部区域") && type == QStringLiteral("全部类型")) QCOMPARE(b->RoomModel->roomCount(), 40);
    }

    // A state box takes its number by way of the state table. With the row for state 5 deleted the
    // box must read 0, even though a room is in that state, and must not keep an old number or
    // fail.
    void countOfStateWithoutRowReadsZero()
    {
        KTV_REQUIRE_ENGINE();
        setRoomState(tdb->db(), QStringLiteral("000013"), 5);
        execSql(tdb->db(), QStringLiteral("DELETE FROM T_房台状态 WHERE 房台状态代码 = 5"));
        auto b = board();
        QCOMPARE(b->StateBoxes[5]->text(), QStringLiteral("申请装房(0)"));
        // State 4 still has its row but no room in it, the plain case of a zero.
        QCOMPARE(b->StateBoxes[4]->text(), QStringLiteral("会员入客(0)"));
        // Putting the row back serves the second half of the check, where the room in state 5 is
        // counted again, and leaves the table whole for the tests that follow.
        execSql(tdb->db(), QStringLiteral("INSERT INTO T_房台状态 (房台状态代码, 房台状态描述, 房台状态颜色, 房台状态颜色1) "
                                          "VALUES (5, '申请装房', '#FF8000', '#FF8000')"));
        b->RefreshRoomList();
        QCOMPARE(b->StateBoxes[5]->text(), QStringLiteral("申请装房(1)"));
    }

    void openCountAndDetails()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openRoom(dm.get(), QStringLiteral("000014"));
        QVERIFY(!bill.isEmpty());
        auto b = board();
        QVERIFY(b->LabelOpenRoomCount->text().startsWith(QStringLiteral("今日累计开台：")));
        // The expected number is counted from the table because earlier tests leave bills behind,
        // so a fixed number would depend on the order of the tests. Bills in state 2 are left out.
        const int opened = scalar(tdb->db(), QStringLiteral("SELECT COUNT(*) FROM T_帐单库 WHERE 帐单状态代码 <> 2")).toInt();
        QCOMPARE(b->LabelOpenRoomCount->text(), QStringLiteral("今日累计开台：%1").arg(opened));
        QCOMPARE(b->Label15->text(), QString());     // nothing shown before a click
        pressRoom(b.get(), QStringLiteral("000014"));
        QCOMPARE(b->Label15->text(), QStringLiteral("202"));
        QCOMPARE(b->Label16->text(), QStringLiteral("000014"));
        QCOMPARE(b->Label17->text(), QStringLiteral("已入客"));
        QCOMPARE(b->Label18->text(), QStringLiteral("包房"));
        QCOMPARE(b->Label20->text(), bill);
        // A press also moves the data module's current room, bill and state, which the board's
        // actions work from, so these must agree with the labels.
        QCOMPARE(dm->CurRoomCode, QStringLiteral("000014"));
        QCOMPARE(dm->CurAccountNo, bill);
        QCOMPARE(dm->CurRoomState, RoomState::Occupied);
        // The hint takes a row and column counted from 0. With nine cells to a row, row 0 and
        // column 1 is cell 2, room 202; row 4 and column 4 below is 4 x 9 + 4 + 1 = 41, one past
        // the 40 rooms.
        const QStringList hint = b->DBGridRoomListGridHint(0, 1).split(QLatin1Char('\n'));
        QCOMPARE(hint.size(), 12);
        QCOMPARE(hint[0], QStringLiteral("房台名称：202"));
        QCOMPARE(hint[4], QStringLiteral("帐 单 号：") + bill);
        QCOMPARE(hint[6], QString(37, QLatin1Char('-')));
        QCOMPARE(b->DBGridRoomListGridHint(4, 4), QString());     // cell 41: no room
        // A press beside the rooms detaches the menu and keeps the details.
        QTest::mousePress(b->DBGridRoomList->viewport(), Qt::RightButton, {},
                          b->DBGridRoomList->visualRect(b->RoomModel->index(4, 8)).center());
        // Row 4, column 8 is cell 45, which holds no room. With no menu attached, a right click
        // there cannot act on the room chosen before.
        QCOMPARE(b->DBGridRoomList->attachedMenu, nullptr);
        QCOMPARE(b->Label15->text(), QStringLiteral("202"));
        // After a reload the details show the room as it is now.
        pressRoom(b.get(), QStringLiteral("000014"));
        // Both changes go straight to the tables, so the board can learn of them only through the
        // reload; the labels must then be filled again for the selected room without another
        // press.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 6 WHERE 房台代码 = '000014'"));
        execSql(tdb->db(), QStringLiteral("UPDATE T_帐单库 SET 应收金额 = 123.40 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}});
        b->RefreshRoomList();
        QCOMPARE(b->Label17->text(), QStringLiteral("申请买单"));
        QCOMPARE(b->Label26->text(), QStringLiteral("123.40"));
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 3 WHERE 房台代码 = '000014'"));
    }

    void selectionStaysOnTheRoomAcrossReloads()
    {
        KTV_REQUIRE_ENGINE();
        auto b = board();
        // Names order the board: 201 202 203 204 205 ...
        pressRoom(b.get(), QStringLiteral("000017"));     // 205, cell 5
        // Cells count from 1, in the order of the names, so 205 is the fifth.
        QCOMPARE(b->selectedCell(), 5);
        // Another station renames 201, which moves 205 one cell back.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 房台名称 = 'ZZ201' WHERE 房台代码 = '000013'"));
        // 'ZZ201' sorts behind the names that start with a digit, so the renamed room leaves the
        // first cell and 205 moves from cell 5 to cell 4. A selection kept by position would now
        // be on 206.
        b->RefreshRoomList();
        QCOMPARE(b->selectedRoomCode(), QStringLiteral("000017"));
        QCOMPARE(b->selectedCell(), 4);
        QCOMPARE(dm->CurRoomCode, QStringLiteral("000017"));
        // The query's current record has to follow the selection too, since code that reads fields
        // from it would otherwise get another room's row.
        QCOMPARE(b->ADOQueryRoomList->field(QStringLiteral("房台代码")).asString(), QStringLiteral("000017"));
        // Cell 4 is row 0, column 3 in the model, which counts from 0.
        QCOMPARE(b->DBGridRoomList->currentIndex(), b->RoomModel->index(0, 3));
        // The room leaves the board: the cell position holds (ten rooms, cell 4).
        b->CBox_RoomPlace->setCurrentText(QStringLiteral("三楼包房"));
        QCOMPARE(b->selectedCell(), 4);
        // The third floor starts with 000027 as 301, so its fourth cell is 000030.
        QCOMPARE(b->selectedRoomCode(), QStringLiteral("000030"));   // 304
        // Fewer rooms than the remembered cell: the first room.
        pressRoom(b.get(), QStringLiteral("000036"));    // 310, cell 10
        b->CBox_RoomPlace->setCurrentText(QStringLiteral("VIP贵宾区"));
        // Cell 10 does not exist in this smaller area, so the selection falls back to cell 1 and
        // the data module's current room goes with it.
        QCOMPARE(b->selectedCell(), 1);
        QCOMPARE(b->selectedRoomCode(), QStringLiteral("000037"));
        QCOMPARE(dm->CurRoomCode, QStringLiteral("000037"));
        // init() does not touch names, so the old one is put back here for the tests that rely on
        // the order of the board.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 房台名称 = '201' WHERE 房台代码 = '000013'"));
    }

    // Changes that come without a station message (a settlement, the
    // lobby, the day close) reach the board by its minute timer; not while
    // a dialog is open over it, since a reload moves the current room.
    void refreshTimer()
    {
        KTV_REQUIRE_ENGINE();
        auto b = board();
        // The board must start the timer itself; the interval is in milliseconds, one minute.
        QVERIFY(b->TimerRefreshState->isActive());
        QCOMPARE(b->TimerRefreshState->interval(), 60000);
        const QString room = QStringLiteral("000013");
        // The record number can be kept through this test, because no filter is set and a change
        // of state does not move a room in an order made by name.
        const int record = b->RoomModel->recordOfCode(room);
        QCOMPARE(b->RoomModel->tile(record).state, RoomState::Free);
        setRoomState(tdb->db(), room, 3);
        dlg::Script script;
        script.onModal([&](QDialog *d) {
            // The timer's handler is called directly, which spares the test a wait of a minute.
            b->TimerRefreshStateTimer();
            // The table already holds state 3 at this point, so a tile that still shows the room
            // as free proves that the tick was skipped.
            QCOMPARE(b->RoomModel->tile(record).state, RoomState::Free);
            // A skipped tick must leave the timer running, or the board would stay stale after the
            // dialog closes.
            QVERIFY(b->TimerRefreshState->isActive());
            d->done(mrCancel);
        });
        KDialog over(b.get());
        QCOMPARE(dlg::showModal(&over), int(mrCancel));
        // Shows that the handler above was really run; otherwise its checks would be missing
        // without notice.
        QCOMPARE(script.pendingModals(), 0);
        // With the dialog gone, the same call now reloads and the tile catches up.
        b->TimerRefreshStateTimer();
        QCOMPARE(b->RoomModel->tile(record).state, RoomState::Occupied);
        QVERIFY(b->TimerRefreshState->isActive());
        setRoomState(tdb->db(), room, 0);
    }

    // A reload repaints the tiles of the rooms that changed, each showing
    // what it now holds; a different set of rooms lays the board out anew.
    void reloadRepaintsTheChangedTiles()
    {
        KTV_REQUIRE_ENGINE();
        auto b = board();
        const QString room = QStringLiteral("000017");
        // The index is looked up anew at each use, because a model reset makes an index taken
        // earlier invalid.
        auto index = [&] { return b->RoomModel->indexOfRecord(b->RoomModel->recordOfCode(room)); };
        // A pixel of the tile's background, below its first line.
        auto tileColour = [&] {
            const QRect r = b->DBGridRoomList->visualRect(index());
            // Grabbing the viewport renders it afresh, so the pixel shows what the view paints
            // from the model at this moment. The point lies near the right edge to keep clear of
            // the text.
            return b->DBGridRoomList->viewport()->grab().toImage().pixelColor(r.right() - 4, r.top() + 20);
        };
        auto stateColour = [&](int state) {
            // The expected colour comes from the state table, so the test holds for whatever
            // colours the venue has. Padding is trimmed off because QColor does not accept it in a
            // colour name.
            return QColor(scalar(tdb->db(), QStringLiteral("SELECT 房台状态颜色 FROM T_房台状态 WHERE 房台状态代码 = :s"),
                                 {{QStringLiteral("s"), state}}).toString().trimmed());
        };
        QCOMPARE(tileColour(), stateColour(0));
        // The spies are created after the board's first load, so the signals of that load are not
        // counted.
        QSignalSpy resets(b->RoomModel, &QAbstractItemModel::modelReset);
        QSignalSpy changes(b->RoomModel, &QAbstractItemModel::dataChanged);
        b->RefreshRoomList();
        // A reload that finds nothing new must emit neither signal, so an idle board does not
        // repaint.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 0);

        setRoomState(tdb->db(), room, 9);
        b->RefreshRoomList();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        // The signal carries the top left and bottom right index of the changed range. The range
        // may be wider than the one tile, so the test asks only that the room's row lies within
        // it.
        const QModelIndex from = changes[0][0].toModelIndex(), to = changes[0][1].toModelIndex();
        QVERIFY(from.row() <= index().row() && index().row() <= to.row());
        QCOMPARE(b->RoomModel->tile(b->RoomModel->recordOfCode(room)).state, RoomState::Repair);
        QCOMPARE(tileColour(), stateColour(9));
        setRoomState(tdb->db(), room, 0);
        b->RefreshRoomList();
        QCOMPARE(tileColour(), stateColour(0));

        setRoomState(tdb->db(), room, 9);
        b->StateBoxes[0]->click();      // the free rooms only: one room fewer
        // Ticking the free state drops the room under repair from the list. That changes the set
        // of rooms, so the model is reset, the first time since the spies were set.
        QCOMPARE(resets.size(), 1);
        // A record of 0 says that the room is no longer on the board.
        QCOMPARE(b->RoomModel->recordOfCode(room), 0);
        QCOMPARE(b->RoomModel->roomCount(), b->ADOQueryRoomList->recordCount());
    }

    void menuActionActsOnTheRoomItWasOpenedOn()
    {
        KTV_REQUIRE_ENGINE();
        auto b = board();
        pressRoom(b.get(), QStringLiteral("000017"), Qt::RightButton);     // 205, free
        QCOMPARE(b->DBGridRoomList->attachedMenu, b->PopupMenu);
        // Called directly because the test does not open the menu on screen; this is the step that
        // decides which entries are enabled for the room.
        b->PopupMenuPopup();
        QVERIFY(b->M1->isEnabled());
        // While the menu is open another station takes the room off the
        // board; the reload puts the selection on the room now in that cell.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 启用状态 = 0 WHERE 房台代码 = '000017'"));
        b->RefreshRoomList();
        // Room 000017 was in cell 5; the next one, 000018, has moved into that cell and become the
        // current room. An action that read the current room now would hit the wrong one.
        QCOMPARE(dm->CurRoomCode, QStringLiteral("000018"));
        dlg::Script s;
        s.answerYes();
        b->M1->trigger();
        // The room is enabled again before the comparisons, because a failed comparison leaves the
        // test at once and the room would stay off the board for the tests after it.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 启用状态 = 1 WHERE 房台代码 = '000017'"));
        // The room the menu was opened on goes to repair and its neighbour stays free.
        QCOMPARE(roomState(tdb->db(), QStringLiteral("000017")), 9);
        QCOMPARE(roomState(tdb->db(), QStringLiteral("000018")), 0);
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
    }

    void popupRules_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("moveRight");
        // The names of the enabled entries, in the order in which the test goes through the
        // actions and not in menu order, joined by single blanks.
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("n10Caption");
        QTest::newRow("free room") << "000013" << 0 << 0 << true << "O1 M1" << "预收最低消费";
        QTest::newRow("led in") << "000013" << 2 << 0 << true << "O1" << "预收最低消费";
        QTest::newRow("occupied room") << "000013" << 3 << 0 << true << "N3 O2 P1" << "预收最低消费";
        // Same state as the row before, but the instant-pay table with nothing collected yet also
        // offers N10. A flag of 2 keeps it on offer under another caption, and a flag of 1 takes
        // it away.
        QTest::newRow("instant table, minimum due") << "000009" << 3 << 0 << true << "N3 N10 O2 P1" << "预收最低消费";
        QTest::newRow("instant table, more due") << "000009" << 4 << 2 << true << "N3 N10 O2 P1" << "[补]收最低消费";
        QTest::newRow("instant table, collected") << "000009" << 3 << 1 << true << "N3 O2 P1" << "预收最低消费";
        // Without the right to move rooms, N10 goes along with N3, although the minimum is still
        // due.
        QTest::newRow("instant table, no move right") << "000009" << 3 << 0 << false << "O2 P1" << "预收最低消费";
        QTest::newRow("bill printing") << "000013" << 7 << 0 << true << "N12" << "预收最低消费";
        QTest::newRow("change requested") << "000013" << 5 << 0 << true << "N4" << "预收最低消费";
        QTest::newRow("paid, not left") << "000013" << 8 << 0 << true << "N8 N4 M1" << "预收最低消费";
        QTest::newRow("repair") << "000013" << 9 << 0 << true << "N4" << "预收最低消费";
        // A bill requested of a room with no open bill: nothing to pay, so it may be set free.
        QTest::newRow("bill requested, no bill") << "000013" << 6 << 0 << true << "N12 N4" << "预收最低消费";
    }
    void popupRules()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, room);
        QFETCH(int, state);
        QFETCH(int, flag);
        QFETCH(bool, moveRight);
        setRoomState(tdb->db(), room, state);
        // State and flag are written before the board loads, since the menu is judged by what the
        // board has read.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 已收取最低消费 = :f WHERE 房台代码 = :c"),
                {{QStringLiteral("f"), flag}, {QStringLiteral("c"), room}});
        // The option is forced on for the test, so the expected lists do not depend on the venue's
        // own setting. It belongs to the shared data module, so the old value is kept to be put
        // back.
        const bool keepSecond = dm->SysOpt.SysOpt_CanSecondOpenRoom;
        dm->SysOpt.SysOpt_CanSecondOpenRoom = true;
        dm->RightMoveRoom = moveRight;
        auto b = board();
        pressRoom(b.get(), room, Qt::RightButton);
        // Starting from the ordinary caption shows that the other wording in the "more due" row is
        // put there by PopupMenuPopup.
        b->N10->setText(QStringLiteral("预收最低消费"));
        b->PopupMenuPopup();
        QStringList enabled;
        // This order fixes the order of the names in the expected lists, so an entry added here
        // has to be added at the same place there.
        for (QAction *a : {b->O1, b->N3, b->N12, b->N8, b->N10, b->O2, b->P1, b->N4, b->M1})
            if (a->isEnabled()) enabled << a->objectName();
        QTEST(enabled.join(QLatin1Char(' ')), "enabled");
        QTEST(b->N10->text(), "n10Caption");
        dm->RightMoveRoom = true;
        dm->SysOpt.SysOpt_CanSecondOpenRoom = keepSecond;
    }

    void doubleClickAndEnter()
    {
        KTV_REQUIRE_ENGINE();
        // 000030 is room 304, under repair, and 000031 is room 305, paid but not yet left; both
        // can be set free.
        setRoomState(tdb->db(), QStringLiteral("000030"), 9);
        setRoomState(tdb->db(), QStringLiteral("000031"), 8);
        auto b = board();
        dlg::Script s;
        // A double click on a room under repair offers to set it free.
        s.answerYes();
        const QModelIndex repair = b->RoomModel->indexOfRecord(b->RoomModel->recordOfCode(QStringLiteral("000030")));
        b->DBGridRoomList->scrollTo(repair);
        // Unlike a press through the helper, this one needs the double click event itself, so the
        // tile's position is worked out here.
        QTest::mouseDClick(b->DBGridRoomList->viewport(), Qt::LeftButton, {}, b->DBGridRoomList->visualRect(repair).center());
        QCOMPARE(s.messages().value(0), QStringLiteral("是否确认将房台 【304】设置为空台？"));
        QCOMPARE(roomState(tdb->db(), QStringLiteral("000030")), 0);
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
        // Enter asks for the room first; declining the question changes nothing.
        s.onModal([](QDialog *d) {
            // The cast relies on the quick input being the next modal box after Enter.
            auto *q = static_cast<TfrmQInputRoomID *>(d);
            q->EditRoomID->setText(QStringLiteral("305"));
            q->BtnOK->click();
        });
        // The question comes after the quick input has closed. Refusing it must leave 305 in state
        // 8.
        s.answerNo();
        QTest::keyClick(b->DBGridRoomList, Qt::Key_Return);
        QCOMPARE(s.lastMessage(), QStringLiteral("是否确认将房台 【305】设置为空台？"));
        QCOMPARE(roomState(tdb->db(), QStringLiteral("000031")), 8);
        // A cancelled quick input does nothing.
        const int before = int(s.records.size());
        s.modalResult(mrCancel);
        QTest::keyClick(b->DBGridRoomList, Qt::Key_Return);
        // One record more is the cancelled box itself; a question after it would make it two.
        QCOMPARE(int(s.records.size()), before + 1);
        // The one message is from setting 304 free; neither the refused question nor the cancelled
        // input sent another.
        QCOMPARE(sent.size(), 1);
    }

    void minimumToCollect_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QStringList>("payments");     // "amount@rate"
        QTest::addColumn<QStringList>("paidLines");    // amounts of paid lines outside the minimum
        QTest::addColumn<bool>("covered");
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("valued");
        QTest::newRow("nothing paid: the whole minimum") << 0 << QStringList{} << QStringList{} << false << 0 << 300 << true;
        // 120.00 paid less 20.50 for lines outside the minimum leaves 99.50, cut to 99 whole yuan;
        // 300 - 99 = 201 are still to collect.
        QTest::newRow("paid lines outside the minimum") << 0 << QStringList{"120.00@1"} << QStringList{"20.50"} << false << 99 << 201 << true;
        // 10.00 at 6.8312 is 68.31 in cents, with 0.01 added 68.32, so 68 yuan are paid and 300 -
        // 68 = 232 remain.
        QTest::newRow("foreign currency at its rate, exact cents") << 0 << QStringList{"10.00@6.8312", "0.01@1"} << QStringList{} << false << 68 << 232 << true;
        // The four payments come to exactly 100.00. A sum that fell a fraction short would be cut
        // to 99 and ask for 201.
        QTest::newRow("three times 0.10 is exact") << 0 << QStringList{"0.10@1", "0.10@1", "0.10@1", "99.70@1"} << QStringList{} << false << 100 << 200 << true;
        // 350 exceeds the minimum of 300, so the step is reported as covered; the amount then
        // names the full minimum and not a rest.
        QTest::newRow("covered already") << 0 << QStringList{"350.00@1"} << QStringList{} << true << 350 << 300 << true;
        QTest::newRow("more due: the rest") << 2 << QStringList{"180.00@1"} << QStringList{} << false << 180 << 120 << true;
        // 299.50 is cut to 299, which leaves 1 yuan, so a rest below one yuan still counts as due.
        // In the next row 300.40 is cut to 300 and covers the minimum.
        QTest::newRow("more due, a yuan left") << 2 << QStringList{"299.50@1"} << QStringList{} << false << 299 << 1 << true;
        QTest::newRow("more due, nothing left") << 2 << QStringList{"300.40@1"} << QStringList{} << true << 300 << 300 << true;
        // With a rate of 0 the payment has no value that could be counted, so the outcome is not
        // done and both amounts stay 0.
        QTest::newRow("a payment without a usable rate: nothing on a guess") << 0 << QStringList{"120.00@0"} << QStringList{} << false << 0 << 0 << false;
        // 10 less 30 would be -20; the paid part stops at 0, so no more than the full 300 is
        // asked.
        QTest::newRow("lines worth more than the payments") << 0 << QStringList{"10.00@1"} << QStringList{"30.00"} << false << 0 << 300 << true;
    }
    void minimumToCollect()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, flag);
        QFETCH(QStringList, payments);
        QFETCH(QStringList, paidLines);
        // The table is free again for each row through init(), so each row opens it anew.
        const QString bill = openRoom(dm.get(), QStringLiteral("000009"));
        QVERIFY(!bill.isEmpty());
        // Each entry is split at the @ into amount and rate, and becomes one payment line on the
        // bill.
        for (const QString &p : payments)
            execSql(tdb->db(), QStringLiteral("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 付款金额) VALUES (:b, '现金', 'X', :r, :a)"),
                    {{QStringLiteral("b"), bill}, {QStringLiteral("r"), p.section(QLatin1Char('@'), 1)},
                     {QStringLiteral("a"), p.section(QLatin1Char('@'), 0, 0)}});
        // These lines are paid and flagged as not counting towards the minimum, so the money for
        // them is taken off what was paid.
        for (const QString &l : paidLines)
            execSql(tdb->db(), QStringLiteral("INSERT INTO T_消费明细库 (帐单号, 明细号, 房台代码, 金额, 付款状态, 启用计入最低消费) "
                                              "VALUES (:b, '1', '000009', :a, '已付款', 0)"),
                    {{QStringLiteral("b"), bill}, {QStringLiteral("a"), l}});
        // Lines that count towards the minimum, given away or cancelled do not count.
        execSql(tdb->db(), QStringLiteral("INSERT INTO T_消费明细库 (帐单号, 明细号, 房台代码, 金额, 付款状态, 启用计入最低消费, 提赠方式代码, 取消单否) "
                                          "VALUES (:b, '2', '000009', 50, '已付款', 1, 0, 0), (:b2, '3', '000009', 50, '已付款', 0, 1, 0), "
                                          "(:b3, '4', '000009', 50, '已付款', 0, 0, 1)"),
                {{QStringLiteral("b"), bill}, {QStringLiteral("b2"), bill}, {QStringLiteral("b3"), bill}});
        TRoomInfo info;
        QCOMPARE(dm->GetRoomInfo(QStringLiteral("000009"), info), 1);
        // The flag is set in the structure and not in the table, so the row's case reaches the
        // calculation through the info passed to it.
        info.MinConsumeCollected = flag;
        const MinimumCollection c = ktv::cashier::minimumToCollect(tdb->db(), info);
        QTEST(c.outcome.done(), "valued");
        QTEST(c.step == MinimumCollection::AlreadyCovered, "covered");
        // If one of the three extra lines of 50 were deducted too, this would show: the second row
        // would give 49 instead of 99.
        QTEST(c.paid, "paid");
        QTEST(c.amount, "amount");
        // Payments and lines are cleared for the whole venue, so the next row adds up nothing but
        // its own.
        execSql(tdb->db(), QStringLiteral("DELETE FROM T_帐单付款方式明细"));
        execSql(tdb->db(), QStringLiteral("DELETE FROM T_消费明细库"));
    }

    // Two stations open the collection of one room: nothing is marked while
    // their windows are open, and a window's OK alone (no payment written)
    // marks nothing either.
    void preCollectionWindowsMarkNothing()
    {
        KTV_REQUIRE_ENGINE();
        openRoom(dm.get(), QStringLiteral("000010"));
        // This test and the next share the connection by name; whichever runs first opens it.
        if (!QSqlDatabase::contains(QStringLiteral("station2"))) tdb->openAnother(QStringLiteral("station2"));
        TDMod second;
        second.attachConnection(QStringLiteral("station2"));
        second.UserID = QStringLiteral("000001");
        ReadCashierRights(second);
        // Building the second station must not leave the shared pointer on its data module.
        setCoreDMod(dm.get());
        auto one = board();
        auto two = board(&second);
        // Both menus are prepared before either is used, so both stations see the minimum as due
        // and offer to collect it.
        for (TfrmRoomListCashier *b : {one.get(), two.get()}) {
            pressRoom(b, QStringLiteral("000010"), Qt::RightButton);
            b->PopupMenuPopup();
            QVERIFY(b->N10->isEnabled());
        }
        dlg::Script s;
        QList<int> flagDuring;
        // The second station's entry is triggered from inside the first one's window. Its own
        // window is then handled by the next entry in the script, so for a time both are open at
        // once.
        s.onModal([&](QDialog *pay) {
            flagDuring << collectedFlag(tdb->db(), QStringLiteral("000010"));
            two->N10->trigger();
            pay->done(mrOk);
        });
        s.onModal([&](QDialog *pay) {
            flagDuring << collectedFlag(tdb->db(), QStringLiteral("000010"));
            pay->done(mrOk);
        });
        one->N10->trigger();
        QCOMPARE(payDialogs(s), 2);
        // The flag is read once in each window, and both times it is still 0.
        QCOMPARE(flagDuring, (QList<int>{0, 0}));
        QCOMPARE(s.messages(), QStringList());
        QCOMPARE(collectedFlag(tdb->db(), QStringLiteral("000010")), 0);
        // The second board is destroyed while the data module it works on still exists.
        two.reset();
        setCoreDMod(dm.get());
    }

    // The confirmation writes the payment lines and marks the minimum in one
    // transaction: of two stations confirming the same collection the second
    // is refused and writes nothing.
    void confirmingACollection()
    {
        KTV_REQUIRE_ENGINE();
        const QString room = QStringLiteral("000010");
        const QString bill = openRoom(dm.get(), room);
        if (!QSqlDatabase::contains(QStringLiteral("station2"))) tdb->openAnother(QStringLiteral("station2"));
        const QSqlDatabase station2 = QSqlDatabase::database(QStringLiteral("station2"));
        // Builds the marking step for a collection that expects the given flag. It works on the
        // connection savePreCollection hands it, so the mark falls into the same transaction as
        // the payment lines.
        auto from = [room](int flag) {
            return [room, flag](QSqlDatabase &db, QString *reason) { return markMinimumCollected(db, room, flag, reason); };
        };
        PaymentLine cash;
        cash.amount = Money::fromYuan(300);
        auto lines = [&] {
            return scalar(tdb->db(), QStringLiteral("SELECT COUNT(*) FROM T_帐单付款方式明细 WHERE 帐单号 = :b"),
                          {{QStringLiteral("b"), bill}}).toInt();
        };
        QString reason;
        QVERIFY2(savePreCollection(tdb->db(), bill, {cash}, cash.amount, QStringLiteral("张明"), QStringLiteral("000001"), from(0),
                                   &reason),
                 qPrintable(reason));
        // The second station also expects 0, but the flag has been 1 since the first confirmation,
        // so marking fails and its payment line must not remain.
        QVERIFY(!savePreCollection(station2, bill, {cash}, cash.amount, QStringLiteral("李红"), QStringLiteral("000002"), from(0),
                                   &reason));
        QCOMPARE(reason, QStringLiteral("当前房台的最低消费已由其他收银站收取，无需重复收取。"));
        QCOMPARE(lines(), 1);
        QCOMPARE(collectedFlag(tdb->db(), room), 1);
        // The refused attempt came from cashier 000002; the bill must still name 000001.
        QCOMPARE(scalar(tdb->db(), QStringLiteral("SELECT 收银员代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}})
                     .toString(),
                 QStringLiteral("000001"));
        // A further amount due is taken from 2 only.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 已收取最低消费 = 2 WHERE 房台代码 = :c"), {{QStringLiteral("c"), room}});
        // A station that still believes nothing was collected is refused at flag 2; the one that
        // expects 2 goes through next and adds the second line.
        QVERIFY(!savePreCollection(tdb->db(), bill, {cash}, cash.amount, QStringLiteral("张明"), QStringLiteral("000001"), from(0),
                                   &reason));
        QVERIFY(savePreCollection(tdb->db(), bill, {cash}, cash.amount, QStringLiteral("张明"), QStringLiteral("000001"), from(2),
                                  &reason));
        QCOMPARE(lines(), 2);
        // A bill that is no longer open takes no money.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 已收取最低消费 = 0 WHERE 房台代码 = :c"), {{QStringLiteral("c"), room}});
        execSql(tdb->db(), QStringLiteral("UPDATE T_帐单库 SET 帐单状态代码 = 1 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}});
        // The flag is back at 0, so marking alone would succeed; it is the closed bill that stops
        // this attempt, and the flag must stay as it is.
        QVERIFY(!savePreCollection(tdb->db(), bill, {cash}, cash.amount, QStringLiteral("张明"), QStringLiteral("000001"), from(0),
                                   &reason));
        QCOMPARE(reason, QStringLiteral("帐单不存在或已经结帐。"));
        QCOMPARE(lines(), 2);
        QCOMPARE(collectedFlag(tdb->db(), room), 0);
        // A line without a usable rate is refused where it is entered.
        execSql(tdb->db(), QStringLiteral("UPDATE T_帐单库 SET 帐单状态代码 = 0 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}});
        // The line without a rate is sent together with a good cash line, to show that one bad
        // line refuses both: the count stays at 2.
        PaymentLine foreign = cash;
        foreign.currency = QStringLiteral("港币");
        foreign.rate = Rate();
        QVERIFY(!savePreCollection(tdb->db(), bill, {cash, foreign}, cash.amount, QStringLiteral("张明"), QStringLiteral("000001"),
                                   from(0), &reason));
        QCOMPARE(reason, QStringLiteral("币种【港币】没有有效的汇率，请先设置汇率。"));
        QCOMPARE(lines(), 2);
        QCOMPARE(collectedFlag(tdb->db(), room), 0);
        execSql(tdb->db(), QStringLiteral("DELETE FROM T_帐单付款方式明细"));
    }

    // A station killed with its collection window open leaves the minimum
    // as it was: still offered, and collected by the next confirmation.
    void killedStationLeavesTheMinimumCollectable()
    {
        KTV_REQUIRE_ENGINE();
        const QString room = QStringLiteral("000012");
        const QString bill = openRoom(dm.get(), room);
        // The child process inherits this environment and finds the test database through it, so
        // it has to be set before the start.
        tdb->applyEnvironment();
        QProcess station;
        // The test program starts itself again; main() sees the switch and runs the station
        // instead of the tests.
        station.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--collecting-station"), room});
        QByteArray out;
        QElapsedTimer started;
        started.start();
        // Output may arrive in pieces, so it is gathered until the word is complete. The loop also
        // ends when the child stops early or a minute has passed, so a station that never gets
        // there cannot hang the test.
        while (!out.contains("open\n") && station.state() != QProcess::NotRunning && started.elapsed() < 60000) {
            station.waitForReadyRead(100);
            out += station.readAllStandardOutput();
        }
        // On failure the message shows what the child printed, errors included.
        QVERIFY2(out.contains("open\n"), (out + station.readAllStandardError()).constData());
        QCOMPARE(collectedFlag(tdb->db(), room), 0);
        // A kill gives the station no chance to tidy up or to undo anything, so whatever it had
        // marked in the database would remain.
        station.kill();
        QVERIFY(station.waitForFinished(600000));
        // Confirms that the kill ended the station, and that it had not already returned by
        // itself.
        QCOMPARE(station.exitStatus(), QProcess::CrashExit);
        QCOMPARE(collectedFlag(tdb->db(), room), 0);
        // A fresh board reads the room from the database, as another cashier would after the loss
        // of the station.
        auto b = board();
        pressRoom(b.get(), room, Qt::RightButton);
        b->PopupMenuPopup();
        QVERIFY(b->N10->isEnabled());
        PaymentLine cash;
        cash.amount = Money::fromYuan(300);
        QString reason;
        // Expecting 0 also proves that the dead station holds no lock or mark that would refuse
        // this confirmation.
        QVERIFY2(savePreCollection(tdb->db(), bill, {cash}, cash.amount, QStringLiteral("张明"), QStringLiteral("000001"),
                                   [room](QSqlDatabase &db, QString *r) { return markMinimumCollected(db, room, 0, r); }, &reason),
                 qPrintable(reason));
        QCOMPARE(collectedFlag(tdb->db(), room), 1);
        execSql(tdb->db(), QStringLiteral("DELETE FROM T_帐单付款方式明细"));
    }

    void openingAnInstantTableOffersTheMinimum()
    {
        KTV_REQUIRE_ENGINE();
        auto b = board();
        pressRoom(b.get(), QStringLiteral("000011"), Qt::RightButton);
        b->PopupMenuPopup();
        QVERIFY(b->O1->isEnabled());
        // The script must be complete before the trigger, because opening, message and payment all
        // run inside that one call: first the question, then the guest count, then the payment
        // window.
        dlg::Script s;
        s.answerYes();
        s.onModal([](QDialog *count) { count->done(mrOk); });
        QString payTitle;
        s.onModal([&](QDialog *pay) {
            payTitle = pay->windowTitle();
            pay->done(mrOk);
        });
        b->O1->trigger();
        // The table stays open even though no payment was entered.
        QCOMPARE(roomState(tdb->db(), QStringLiteral("000011")), 3);
        QVERIFY(s.messages().contains(QStringLiteral("当前房台是即付款低消房台，按【确定】进行预收低消操作!!!")));
        QCOMPARE(payTitle, QStringLiteral("付款方式明细"));
        // Only a confirmed payment marks the minimum collected.
        QCOMPARE(collectedFlag(tdb->db(), QStringLiteral("000011")), 0);
    }

    // A room requesting its bill goes back to occupied from the menu; one
    // with nothing due (a hall table whose bill holds nothing) is set free.
    void billRequestedLeavesByTheMenu()
    {
        KTV_REQUIRE_ENGINE();
        QSqlDatabase db = tdb->db();
        const QString room = QStringLiteral("000013"), table = QStringLiteral("000009");
        // The room is opened through the procedure, which shows no dialogs, so no script is needed
        // at this point.
        QVERIFY((procs::OpenRoom{.roomId = room, .userName = QStringLiteral("张明"), .userId = QStringLiteral("000001"),
                                 .consumerCount = 2}
                     .call(db)
                     .done()));
        QVERIFY(!procs::createInstantPayBill(db, table, procs::businessDay(db)).isEmpty());
        // With its lines removed the table keeps an open bill that has nothing on it, the case in
        // which it may be set free.
        execSql(db, QStringLiteral("DELETE FROM T_消费明细库 WHERE 帐单号 = (SELECT 帐单号 FROM T_房台库 WHERE 房台代码 = :c)"),
                {{QStringLiteral("c"), table}});
        setRoomState(db, room, 6);
        setRoomState(db, table, 6);
        auto b = board();
        pressRoom(b.get(), room, Qt::RightButton);
        b->PopupMenuPopup();
        QVERIFY(b->N12->isEnabled());
        // N4 would set the room free, which must not be offered while its bill still has something
        // due.
        QVERIFY(!b->N4->isEnabled());
        b->N12->trigger();
        QCOMPARE(roomState(db, room), 3);

        // The first action changed a state, so the board is reloaded before the second room is
        // pressed.
        b->RefreshRoomList();
        pressRoom(b.get(), table, Qt::RightButton);
        b->PopupMenuPopup();
        QVERIFY(b->N12->isEnabled());
        QVERIFY(b->N4->isEnabled());
        dlg::Script s;
        s.answerYes();
        b->N4->trigger();
        QCOMPARE(roomState(db, table), 0);
        // init() resets the state but not the bill number, so without this step the room would
        // look free to later tests and still point to an open bill.
        execSql(db, QStringLiteral("UPDATE T_帐单库 SET 帐单状态代码 = 2 WHERE 帐单号 = (SELECT 帐单号 FROM T_房台库 WHERE 房台代码 = :c)"),
                {{QStringLiteral("c"), room}});
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 帐单号 = '' WHERE 房台代码 = :c"), {{QStringLiteral("c"), room}});
    }

    // An opening declined, or refused because another station opened the
    // table first, leads to no collection.
    void unopenedTableOffersNoMinimum_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("declined") << false;
        QTest::newRow("opened by another station") << true;
    }
    void unopenedTableOffersNoMinimum()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, elsewhere);
        const QString room = QStringLiteral("000011");
        auto b = board();
        pressRoom(b.get(), room, Qt::RightButton);
        b->PopupMenuPopup();
        QVERIFY(b->O1->isEnabled());
        // The other station opens the room after the menu was prepared. O1 therefore stays enabled
        // here, and the refusal has to come from the opening itself.
        if (elsewhere)
            QCOMPARE((procs::OpenRoom{.roomId = room, .userName = QStringLiteral("李红"), .userId = QStringLiteral("000002"),
                                      .consumerCount = 2}
                          .call(tdb->db())
                          .code),
                     0);
        dlg::Script s;
        // When the room was opened elsewhere no question is reached, so no answer is queued for
        // it.
        if (!elsewhere) s.answerNo();
        // Stands ready in case a payment window does appear: it would be closed and recorded, and
        // the count below would then fail instead of the test hanging.
        s.modalResult(mrOk);
        b->O1->trigger();
        QCOMPARE(payDialogs(s), 0);
        QVERIFY(!s.messages().contains(QStringLiteral("当前房台是即付款低消房台，按【确定】进行预收低消操作!!!")));
        if (elsewhere) QCOMPARE(s.messages(), QStringList{QStringLiteral("此房台并非【空闲】状态，不能开台。")});
        // State 3 in the second case is the work of the other station, which the refused opening
        // must leave alone.
        QCOMPARE(roomState(tdb->db(), room), elsewhere ? 3 : 0);
        QCOMPARE(collectedFlag(tdb->db(), room), 0);
    }
};

// A cashier station of its own on the test database (named by the
// environment): it opens the minimum-charge collection of a room, says
// "open" once the payment window is up and stays there.
int collectingStationMain(const QString &room)
{
    // Exit codes tell how far the station got: 3 when the database does not open, 4 when the
    // collection is not offered, and 5 when the call that opens the window returns.
    registerAllProcedures();
    QSqlDatabase db = ConnectionSettings::read().addConnection(QStringLiteral("station"));
    if (!db.open()) return 3;
    prepareConnection(db);
    TDMod dm;
    dm.attachConnection(QStringLiteral("station"));
    dm.UserID = QStringLiteral("000001");
    dm.UserName = QStringLiteral("张明");
    ReadCashierRights(dm);
    dm.LoadSysOptions(dm.SysOpt);
    setCoreDMod(&dm);
    TfrmRoomListCashier board(nullptr, &dm);
    board.resize(1100, 720);
    board.show();
    pressRoom(&board, room, Qt::RightButton);
    board.PopupMenuPopup();
    if (!board.N10->isEnabled()) return 4;
    // The trigger below does not return while the window is open, so the word has to come from a
    // timer that fires in the window's own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        // Until a modal window is active the timer just tries again, every 10 milliseconds.
        if (!QApplication::activeModalWidget()) return;
        poll.stop();
        printf("open\n");
        // Output to a pipe is buffered; without the flush the parent would wait in vain, as this
        // process is killed and never gets to write its buffer out.
        fflush(stdout);
    });
    poll.start(10);
    board.N10->trigger();
    // Reached only once the window has closed, or if none came up; in the test the station is
    // killed before that.
    return 5;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Both roles need the application object, so it is created first. The switch is handled before
    // Qt Test sees the arguments, because it would not know this one.
    if (argc >= 3 && QByteArray(argv[1]) == "--collecting-station") return collectingStationMain(QString::fromLocal8Bit(argv[2]));
    TstRoomBoard tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_roomboard.moc"
