// Room states and room operations, readers, lists and slips on both engines.
#include "cashier/DataModule.h"
#include "shared/FormInput.h"
#include "platform/IniFile.h"
#include "database/Schema.h"
#include "database/procs/Procs.h"
#include "database/procs/RoomProcs.h"
#include "database/procs/Payments.h"
#include "shared/RoomRules.h"
#include "tests/support/TestVenue.h"
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <memory>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::cashier;
using test::roomState;
using test::setRoomState;

namespace {
const QString kRoom = QStringLiteral("000013");   // private room "201": fee 98, minimum 380
const QString kTitle = QStringLiteral("Travok娱乐管理");
// The states a room may be in for each new state of SetRoomState; empty = any.
// A room a move or merge left requesting a change (5) may be set free.
const QList<QList<int>> kGuardMatrix = {{2, 5, 8, 9}, {2}, {0, 1}, {5, 6, 7}, {5, 6, 7}, {}, {}, {}, {}, {}};

// The count is captured by value, so the returned handler can run long after this call has ended.
// The cast is unchecked: queue the handler just for a call whose next modal dialog is a TfrmInput.
dlg::ModalScript guests(int n)
{
    return [n](QDialog *d) {
        auto *box = static_cast<TfrmInput *>(d);
        box->Edit->setEditText(QString::number(n));
        box->BitBtn1->click();
    };
}
} // namespace

// The tests share one venue database and one data module: dm, db, tdb and sent are not declared
// here but come with the base class. Slots run in the order they are declared, so what one leaves
// in a table init() does not reset is still there for the next.
class TstRooms : public test::VenueTest<TDMod> {
    Q_OBJECT

    void allRights(bool on)
    {
        // A single value goes to all five flags, which lets gatesCheckRights() deny every gate at
        // once and init() give the rights back before the next test.
        dm->RightOpenRoom = dm->RightSecondOpen = dm->RightMoveRoom = dm->RightOrder = dm->RightPatchBill = on;
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
    }

    // Runs before each test and each data row. It frees all rooms and empties the bills and their
    // payment lines, which is why tests can insert fixed bill numbers such as 0000000000098. Order
    // lines, state colours, the operation log and the parameters other than second opening are not
    // reset, so a test that changes those must clean up or set what it reads.
    void init()
    {
        // Without a data module there is nothing to reset, and allRights() below would go through
        // a null pointer.
        if (!dm) return;
        sent.clear();
        allRights(true);
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 0, 帐单号 = ''"));
        execSql(db, QStringLiteral("DELETE FROM T_帐单库"));
        execSql(db, QStringLiteral("DELETE FROM T_帐单付款方式明细"));
        // The row "second open not allowed" of openRefusals() turns this option off. Tests that
        // open a room a second time need it on.
        execSql(db, QStringLiteral("UPDATE T_经营参数 SET 启用二次开台 = 1"));
    }

    // Tries all 100 pairs of old and new state. A permitted change returns 1 and is stored, a
    // refused one returns 0 and leaves the old state. Setting the state a room already has gets no
    // special treatment: 0 to 0 is refused because row 0 does not list 0, while 9 to 9 passes
    // because row 9 is empty.
    void guardMatrix()
    {
        KTV_REQUIRE_ENGINE();
        for (int from = 0; from <= 9; ++from) {
            for (int to = 0; to <= 9; ++to) {
                setRoomState(db, kRoom, from);
                // Rows are indexed by the new state. From 8 to 0 is listed in row 0, so 1 and
                // state 0 are expected; from 3 to 0 is not, so 0 and state 3.
                const bool ok = kGuardMatrix[to].isEmpty() || kGuardMatrix[to].contains(from);
                QCOMPARE(dm->SetRoomState(kRoom, RoomState(to)), ok ? 1 : 0);
                QCOMPARE(roomState(db, kRoom), ok ? to : from);
            }
        }
        // The new state here accepts any old state, so the 0 can come just from the room code
        // matching no room, not from the guard.
        QCOMPARE(dm->SetRoomState(QStringLiteral("999999"), RoomState::BillRequested), 0);
    }

    // The cashier's table holds the guard matrix, and its operations stay
    // within what the set-state guard and the procedures let through.
    void tableMatchesGuardMatrix()
    {
        // Compares rule tables in memory and touches no room, so unlike its neighbours this test
        // does not ask for a database engine.
        const RoomRules &rules = cashierRoomRules();
        for (int to = 0; to <= 9; ++to) {
            const RoomStates guard = rules.setStateGuard(RoomState(to));
            // An unrestricted guard is turned into the empty list, the matrix's sign for any
            // state. QList comparison depends on order, so the matrix rows must list their states
            // in the order codes() returns them.
            QCOMPARE(guard.isAll() ? QList<int>() : guard.codes(), kGuardMatrix[to]);
        }
        // Freeing goes through the guard: the operation accepts what it lets through.
        const RoomRule &free = rules.rule(RoomOp::Free);
        QCOMPARE(free.accepts, rules.setStateGuard(free.result()));
        // Each operation is offered only where it is accepted.
        for (const RoomRule &r : rules.rows())
            for (RoomState s : r.offered.states()) QVERIFY(r.accepts.contains(s));
        // The board never opens a room the procedure would refuse.
        for (RoomOp op : {RoomOp::Open, RoomOp::SecondOpen})
            for (RoomState s : rules.rule(op).accepts.states()) QVERIFY(procs::procedureRoomRules().accepts(op, s));
    }

    void checkRoomCanOperate_data()
    {
        // state is the room's state before the check and after the one it leaves behind; items is
        // the check's first argument, and haveLines says whether the order query holds a row. An
        // empty message means that no dialog may appear.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("items");
        QTest::addColumn<bool>("haveLines");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("message");
        QTest::newRow("occupied") << 3 << false << false << 1 << 3 << "";
        QTest::newRow("bill requested back to occupied") << 6 << false << false << 1 << 3 << "";
        QTest::newRow("printing back to occupied") << 7 << false << false << 1 << 3 << "";
        QTest::newRow("printing, items asked, lines there") << 7 << true << true << 1 << 3 << "";
        // The refusal comes after the state change: the result is 0, yet the room has already gone
        // from 7 back to 3.
        QTest::newRow("printing, items asked, no lines") << 7 << true << false << 0 << 3 << "操作无效！\n\n没有落单记录可供修改。";
        QTest::newRow("bill requested, no lines") << 6 << true << false << 0 << 3 << "操作无效！\n\n没有落单记录可供修改。";
        QTest::newRow("free") << 0 << false << false << 0 << 0 << "此房台没有【开台】或已经【申请转台】，不能进行操作！";
        // The guard matrix would let a room go from 5 to 3, but this check refuses earlier and
        // leaves the 5 in place.
        QTest::newRow("change requested") << 5 << false << false << 0 << 5 << "此房台没有【开台】或已经【申请转台】，不能进行操作！";
    }
    void checkRoomCanOperate()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, state);
        QFETCH(bool, items);
        QFETCH(bool, haveLines);
        setRoomState(db, kRoom, state);
        // The check needs to see a row or no row, whatever its columns. The room's own record
        // therefore stands in for an order line, and the condition 1 = 0 gives an open but empty
        // result.
        dm->ADOQueryConsume->setSql(haveLines ? QStringLiteral("SELECT * FROM T_房台库 WHERE 房台代码 = '000013'")
                                              : QStringLiteral("SELECT * FROM T_消费明细库 WHERE 1 = 0"));
        dm->ADOQueryConsume->open();
        dlg::Script script;
        QTEST(dm->CheckRoomCanOperate(items, kRoom), "result");
        QTEST(roomState(db, kRoom), "after");
        QFETCH(QString, message);
        QCOMPARE(script.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Follows an opening from the confirmation through the guest count to the stored bill, then
    // settles that bill and opens the room again by way of state 8.
    void openRoomCreatesBill()
    {
        KTV_REQUIRE_ENGINE();
        setRoomState(db, kRoom, 1);   // a reserved room opens too
        dlg::Script script;
        // The answers are prepared before the call, because OpenRoom() runs its dialogs before it
        // returns: first the question, then the guest count.
        script.answerYes();
        script.onModal(guests(5));
        QCOMPARE(dm->OpenRoom(kRoom), 1);
        QCOMPARE(script.records.first().text, QStringLiteral("是否确认将房台 【201】设置为开台？"));
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
        // GetRoomState() also loads the room's current bill number into CurAccountNo, so it has to
        // run before the next line reads it.
        QCOMPARE(dm->GetRoomState(kRoom), RoomState::Occupied);
        const QString bill = dm->CurAccountNo;
        QCOMPARE(bill.size(), 13);
        Dataset b(db);
        b.setSql(QStringLiteral("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"));
        b.bind(QStringLiteral("b"), bill);
        QCOMPARE(b.open(), 1);
        // State 0 is an open bill, and 1 marks a settled one in the updates of this file. The fee
        // of 98 and the minimum of 380 checked below are the room's own figures, carried over to
        // the bill.
        QCOMPARE(b.field(QStringLiteral("帐单状态代码")).asInt(), 0);
        QCOMPARE(b.field(QStringLiteral("消费人数")).asInt(), 5);
        QCOMPARE(b.field(QStringLiteral("房台费")).asMoney().toString(), QStringLiteral("98.00"));
        QCOMPARE(b.field(QStringLiteral("最低消费金额")).asMoney().toString(), QStringLiteral("380.00"));
        QCOMPARE(b.field(QStringLiteral("收入类别")).asInt(), 0);
        QCOMPARE(b.field(QStringLiteral("房台名称")).asTrimmed(), QStringLiteral("201"));
        // init() does not empty this log. An opening logged by a test declared further up would
        // raise the count above 1, so mind the position of this slot when adding others.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '开台'")).toInt(), 1);

        // Settled and reopened a second time: no room fee and no minimum.
        execSql(db, QStringLiteral("UPDATE T_帐单库 SET 帐单状态代码 = 1 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}});
        // Second opening accepts a room in state 8; from state 0 it is refused, as openRefusals()
        // shows.
        setRoomState(db, kRoom, 8);
        script.answerYes();
        script.onModal(guests(2));
        QCOMPARE(dm->SecondOpenRoom(kRoom), 1);
        // Called for its side effect: CurAccountNo must move on to the new bill before it is
        // compared with the first one.
        dm->GetRoomState(kRoom);
        QVERIFY(dm->CurAccountNo != bill);
        // Fee and minimum are added up so that one query covers both. The first bill would give 98
        // + 380 = 478.00, or 47800 cents; the second must give 0.
        QCOMPARE(Money::fromVariant(scalar(db, QStringLiteral("SELECT 房台费 + 最低消费金额 FROM T_帐单库 WHERE 帐单号 = :b"),
                                           {{QStringLiteral("b"), dm->CurAccountNo}})).cents(), 0);
    }

    // A bill counter that fell behind the bills never reuses a settled bill's number.
    void openRoomSkipsBillNumbersTaken()
    {
        KTV_REQUIRE_ENGINE();
        // call() writes the new bill number back into accountNo, so the object is kept in a
        // variable instead of being called as a temporary.
        procs::OpenRoom first{.roomId = kRoom, .userName = QStringLiteral("李红"), .userId = QStringLiteral("000002"),
                              .consumerCount = 3};
        QCOMPARE(first.call(db).code, 0);
        const QVariantMap b{{QStringLiteral("b"), first.accountNo}};
        execSql(db, QStringLiteral("UPDATE T_帐单库 SET 帐单状态代码 = 1 WHERE 帐单号 = :b"), b);
        setRoomState(db, kRoom, 0);
        // Stepping the counter back by one makes the number of the bill just settled the next one
        // due, which is the collision the second opening has to get past.
        execSql(db, QStringLiteral("UPDATE T_最大帐单号 SET 帐单序号 = 帐单序号 - 1"));
        procs::OpenRoom again{.roomId = kRoom, .userName = QStringLiteral("李红"), .userId = QStringLiteral("000002"),
                              .consumerCount = 7};
        QCOMPARE(again.call(db).code, 0);
        QVERIFY(again.accountNo != first.accountNo);
        // Packs two columns into one number: state 1 * 100 + 3 guests = 103. Had the second
        // opening written over the settled bill, its open state and 7 guests would give 7.
        QCOMPARE(scalar(db, QStringLiteral("SELECT 帐单状态代码 * 100 + 消费人数 FROM T_帐单库 WHERE 帐单号 = :b"), b).toInt(), 103);
        QCOMPARE(scalar(db, QStringLiteral("SELECT 消费人数 FROM T_帐单库 WHERE 帐单号 = :b"),
                        {{QStringLiteral("b"), again.accountNo}}).toInt(), 7);
    }

    // Cancelling the guest count is not reported as a failure: the call returns 1 and the state
    // message is still sent. That nothing was opened shows in the tables alone, where the room
    // stays at 0 and has no bill.
    void openRoomGuestCountCancelled()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        script.answerYes();
        script.modalResult(mrCancel);
        QCOMPARE(dm->OpenRoom(kRoom), 1);
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
        QCOMPARE(roomState(db, kRoom), 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_帐单库 WHERE 房台代码 = :c"), {{QStringLiteral("c"), kRoom}}).toInt(), 0);
    }

    void openRoomTakenMeanwhileIsRefused()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        script.answerYes();
        // Another station opens the room while this one asks for the guest count.
        script.onModal([&](QDialog *d) {
            // Runs inside the guest count dialog, after this station has found the room free and
            // before it calls the procedure. The separate connection makes it a second station for
            // the database.
            procs::OpenRoom other{.roomId = kRoom, .userName = QStringLiteral("李红"), .userId = QStringLiteral("000002"),
                                  .consumerCount = 3};
            QCOMPARE(other.call(tdb->openAnother(QStringLiteral("station2"))).code, 0);
            // The dialog still has to be completed with this station's own count. The differing
            // numbers, 3 there and 4 here, tell below whose bill was kept.
            guests(4)(d);
        });
        QCOMPARE(dm->OpenRoom(kRoom), 0);
        QVERIFY(script.lastMessage().contains(QStringLiteral("开台失败")));
        // One bill with 3 guests means that the late opening neither added a bill nor changed the
        // winner's.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_帐单库 WHERE 房台代码 = :c"), {{QStringLiteral("c"), kRoom}}).toInt(), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT 消费人数 FROM T_帐单库 WHERE 房台代码 = :c"), {{QStringLiteral("c"), kRoom}}).toInt(), 3);
    }

    void openRefusals_data()
    {
        // second chooses between SecondOpenRoom() and OpenRoom(), option is the venue's switch for
        // second opening, and right is given to both opening rights, of which a row uses the one
        // its call checks.
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::newRow("open without right") << false << true << false << 0 << "对不起，您没有【开台】的操作权限" << int(MsgIcon::Error);
        QTest::newRow("open paid room") << false << true << true << 8 << "此房台并非【空闲】状态，不能开台。" << int(MsgIcon::Warning);
        QTest::newRow("open occupied room") << false << true << true << 3 << "此房台并非【空闲】状态，不能开台。" << int(MsgIcon::Warning);
        // This row and the next fix the order of the checks. Here the option, the right and the
        // state are all wrong and the option is reported; in the next the right and the state are
        // wrong and the right is reported. The state comes last.
        QTest::newRow("second open not allowed") << true << false << false << 3 << "对不起，系统不允许二次开房" << int(MsgIcon::Error);
        QTest::newRow("second open without right") << true << true << false << 3 << "对不起，您没有【二次开台】的操作权限" << int(MsgIcon::Error);
        QTest::newRow("second open of a free room") << true << true << true << 0 << "此房台并非【结帐未走房】状态，不能开台。" << int(MsgIcon::Warning);
    }
    void openRefusals()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, second);
        QFETCH(bool, option);
        QFETCH(bool, right);
        QFETCH(int, state);
        execSql(db, QStringLiteral("UPDATE T_经营参数 SET 启用二次开台 = :o"), {{QStringLiteral("o"), option ? 1 : 0}});
        dm->RightOpenRoom = dm->RightSecondOpen = right;
        setRoomState(db, kRoom, state);
        dlg::Script script;
        QCOMPARE(second ? dm->SecondOpenRoom(kRoom) : dm->OpenRoom(kRoom), 0);
        // Exactly one record: the refusal itself, with no confirmation question asked before or
        // after it.
        QCOMPARE(script.records.size(), 1);
        QTEST(script.records.first().text, "message");
        QTEST(int(script.records.first().icon), "icon");
        QCOMPARE(script.records.first().title, kTitle);
        QCOMPARE(roomState(db, kRoom), state);
        QVERIFY(sent.isEmpty());
    }

    // Walks one room through the ways freeing can end: refused by its state, declined by the user,
    // carried out from 9, and overtaken by another station.
    void freeAndRepair()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        setRoomState(db, kRoom, 3);
        QCOMPARE(dm->SetRoomFree(kRoom), 0);
        QVERIFY(script.lastMessage().startsWith(QStringLiteral("无法设置【空房台】状态！")));
        setRoomState(db, kRoom, 8);
        // Declining returns 0 just as a refusal does, and the room keeps its 8.
        script.answerNo();
        QCOMPARE(dm->SetRoomFree(kRoom), 0);
        QCOMPARE(roomState(db, kRoom), 8);
        script.answerYes();
        // State 9 may be entered from any state, and 9 is among the states a room can be freed
        // from, so the next step can bring it back to 0.
        QCOMPARE(dm->SetRoomRepair(kRoom), 1);
        QCOMPARE(roomState(db, kRoom), 9);
        script.answerYes();
        QCOMPARE(dm->SetRoomFree(kRoom), 1);
        QCOMPARE(roomState(db, kRoom), 0);
        // Another station opened the room while the question was up.
        setRoomState(db, kRoom, 8);
        // The callback runs while the question is open, after the first look at the state found 8.
        // It stores 3 over another connection and then answers yes, so the write meets a state
        // from which freeing is not allowed.
        script.answerWith([&] {
            execSql(tdb->openAnother(QStringLiteral("station3")),
                    QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 3 WHERE 房台代码 = :c"), {{QStringLiteral("c"), kRoom}});
            return true;
        });
        QCOMPARE(dm->SetRoomFree(kRoom), 0);
        QCOMPARE(roomState(db, kRoom), 3);
        QCOMPARE(script.lastMessage(), QStringLiteral("房台状态已被其他站点更改，请刷新后再试。"));
        QVERIFY(sent.isEmpty());   // freeing leaves the message to the caller
    }

    // A room left in 申请买单 with nothing due can be set free: without an
    // open bill, or a hall table whose open bill holds nothing yet.
    void billRequestedWithoutBill()
    {
        KTV_REQUIRE_ENGINE();
        // State 6 is not in the matrix row for 0, so SetRoomState() alone would refuse this
        // change. SetRoomFree() gets there because nothing is due on the room.
        setRoomState(db, kRoom, 6);               // as a request used to leave a free room
        dlg::Script script;
        script.answerYes();
        QCOMPARE(dm->SetRoomFree(kRoom), 1);
        QCOMPARE(roomState(db, kRoom), 0);
        // With an open bill the room is not freed.
        QVERIFY((procs::OpenRoom{.roomId = kRoom, .userName = QStringLiteral("李红"), .userId = QStringLiteral("000002"),
                                 .consumerCount = 2}
                     .call(db)
                     .done()));
        setRoomState(db, kRoom, 6);
        // Checks the decision by itself first, then through SetRoomFree(), which has to come to
        // the same result and show the refusal.
        QVERIFY(!dm->MaySetRoomFree(kRoom, RoomState::BillRequested, true));
        // Drops the earlier records so that lastMessage() below can only come from the following
        // call.
        script.clear();
        QCOMPARE(dm->SetRoomFree(kRoom), 0);
        QVERIFY(script.lastMessage().startsWith(QStringLiteral("无法设置【空房台】状态！")));
        QCOMPARE(roomState(db, kRoom), 6);
        // The bill is settled elsewhere meanwhile: nothing is left to pay.
        execSql(db, QStringLiteral("UPDATE T_帐单库 SET 帐单状态代码 = 1"));
        // The room's state has not changed since the refusal above; the settled bill alone turns
        // the answer round.
        QVERIFY(dm->MaySetRoomFree(kRoom, RoomState::BillRequested, true));
        script.answerYes();
        QCOMPARE(dm->SetRoomFree(kRoom), 1);
        QCOMPARE(roomState(db, kRoom), 0);

        // A hall table carries its open instant-pay bill while free: left in
        // 申请买单 with nothing on that bill, it is set free and keeps the bill.
        const QString table = QStringLiteral("000005");
        // An empty return value would mean that no bill was made, so it is checked before the
        // number is used in the statements below.
        const QString bill = procs::createInstantPayBill(db, table, procs::businessDay(db));
        QVERIFY(!bill.isEmpty());
        setRoomState(db, table, 6);
        QVERIFY(dm->MaySetRoomFree(table, RoomState::BillRequested, true));
        script.answerYes();
        QCOMPARE(dm->SetRoomFree(table), 1);
        QCOMPARE(roomState(db, table), 0);
        // Freeing must not blank the bill number on the table's record. The stored value is
        // trimmed before it is compared with the number returned above.
        QCOMPARE(scalar(db, QStringLiteral("SELECT 帐单号 FROM T_房台库 WHERE 房台代码 = :c"), {{QStringLiteral("c"), table}})
                     .toString().trimmed(),
                 bill);
        // A line, or a payment, on it: something is due, the table stays.
        for (const QString &due : {QStringLiteral("INSERT INTO T_消费明细库 (帐单号) VALUES (:b)"),
                                   QStringLiteral("INSERT INTO T_帐单付款方式明细 (帐单号) VALUES (:b)")}) {
            // Both kinds of entry are cleared on each pass so that one insert is tested at a time.
            // Without this the order line of the first pass would still block freeing in the
            // second, and the payment would prove nothing.
            execSql(db, QStringLiteral("DELETE FROM T_消费明细库 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}});
            execSql(db, QStringLiteral("DELETE FROM T_帐单付款方式明细 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}});
            execSql(db, due, {{QStringLiteral("b"), bill}});
            setRoomState(db, table, 6);
            // The insert statement serves as failure text, showing which of the two entries was
            // overlooked.
            QVERIFY2(!dm->MaySetRoomFree(table, RoomState::BillRequested, true), qPrintable(due));
            script.clear();
            QCOMPARE(dm->SetRoomFree(table), 0);
            QCOMPARE(roomState(db, table), 6);
        }
        // init() does not empty the order lines, so none may outlast this test, whichever order
        // the two inserts above run in.
        execSql(db, QStringLiteral("DELETE FROM T_消费明细库 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}});
    }

    void consumeCeiling_data()
    {
        // due is what the bill already comes to, count the number of dishes to be added, refused
        // the expected return value of CheckConsumeLimit(), and shown the remaining amount in the
        // message, empty when no message is expected.
        QTest::addColumn<QString>("due");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        // Ceiling 1000; 青岛啤酒 costs 25 in this room.
        QTest::newRow("within") << "600.00" << 10 << false << "";
        // 650 + 20 * 25 = 1150 is over 1000, and the message names what was left before this
        // order: 1000 - 650 = 350. The row before stays within at 600 + 10 * 25 = 850.
        QTest::newRow("350 left") << "650.00" << 20 << true << "350";
        QTest::newRow("0.40 left rounds to 0, still refused") << "999.60" << 1 << true << "0";
        // 975 + 25 = 1000 is let through: an order is refused when it goes above the ceiling, not
        // when it reaches it.
        QTest::newRow("exactly at the ceiling") << "975.00" << 1 << false << "";
    }
    void consumeCeiling()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, due);
        QFETCH(int, count);
        const QString bill = QStringLiteral("0000000000099");
        execSql(db, QStringLiteral("DELETE FROM T_帐单库 WHERE 帐单号 = :b"), {{QStringLiteral("b"), bill}});
        // The ceiling is set on the bill itself, by its switch and its amount of 1000, so the test
        // does not depend on the venue's settings.
        execSql(db, QStringLiteral("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 启用消费限制, 消费限制金额, 应收金额) "
                                   "VALUES (:b, :r, '201', 1, 1000, :d)"),
                {{QStringLiteral("b"), bill}, {QStringLiteral("r"), kRoom}, {QStringLiteral("d"), due}});
        dlg::Script script;
        QTEST(dm->CheckConsumeLimit(bill, QStringLiteral("0101"), count), "refused");
        QFETCH(QString, shown);
        if (shown.isEmpty()) {
            QVERIFY(script.records.isEmpty());
        } else {
            // The line break in this text is \n\r, in that order. The comparison is exact, so
            // changing it to \r\n on one side makes the test fail.
            QCOMPARE(script.lastMessage(), QStringLiteral("你点的菜已经超出房台的峰顶消费限制\n\r您还能继续点菜的金额为: ") + shown);
            QCOMPARE(script.records.first().title, QStringLiteral("点菜失败"));
        }
    }

    void coloursAndDescriptions()
    {
        KTV_REQUIRE_ENGINE();
        execSql(db, QStringLiteral("UPDATE T_房台状态 SET 房台状态颜色 = '#FF0000' WHERE 房台状态代码 = 0"));
        execSql(db, QStringLiteral("UPDATE T_房台状态 SET 房台状态颜色 = '#0000FF' WHERE 房台状态代码 = 1"));
        // The number keeps red in its lowest byte and blue in its third, the reverse of the text:
        // #FF0000 gives 255, and #0000FF gives 255 * 65536 = 16711680.
        QCOMPARE(dm->GetRoomStateColor(RoomState::Free), 255);
        QCOMPARE(dm->GetRoomStateColor(RoomState::Reserved), 16711680);
        QCOMPARE(dm->GetRoomStateDesc(RoomState::PaidNotLeft), QStringLiteral("结帐未走房"));
        // GG is not hexadecimal, and such a colour has to raise an error instead of turning into
        // some default. init() leaves this table alone, so a later test that reads the colour must
        // set it first.
        execSql(db, QStringLiteral("UPDATE T_房台状态 SET 房台状态颜色 = '#GG0000' WHERE 房台状态代码 = 1"));
        QVERIFY_THROWS_EXCEPTION(DbError, dm->GetRoomStateColor(RoomState::Reserved));
    }

    void roomInfo()
    {
        KTV_REQUIRE_ENGINE();
        TRoomInfo info;
        // A marker value: an unknown room must return 0 and leave the caller's structure as it
        // was, not blank it.
        info.RoomName = QStringLiteral("untouched");
        QCOMPARE(dm->GetRoomInfo(QStringLiteral("999999"), info), 0);
        QCOMPARE(info.RoomName, QStringLiteral("untouched"));
        QCOMPARE(dm->GetRoomInfo(kRoom, info), 1);
        QCOMPARE(info.RoomName, QStringLiteral("201"));
        QCOMPARE(info.RoomFee, 98);
        QCOMPARE(info.MinConsume, 380);
        QCOMPARE(info.UseMinConsume, true);
        QCOMPARE(info.StateDesc, QStringLiteral("空房"));
        QCOMPARE(info.AccountNo, QString());
        // An unknown room also reads as Free, so that state does not prove the room exists. The
        // empty CurRoomName is what tells the two apart.
        QCOMPARE(dm->GetRoomState(QStringLiteral("999999")), RoomState::Free);
        QCOMPARE(dm->CurRoomName, QString());
    }

    void listsAndOptions()
    {
        KTV_REQUIRE_ENGINE();
        const QStringList payTypes = dm->GetPayTypeList(QStringLiteral("ALL"), true).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(payTypes.contains(QStringLiteral("00 | 现金")));
        // The list shows what may still be given away: 500 - 120 = 380, the figure in angle
        // brackets below.
        execSql(db, QStringLiteral("UPDATE T_高级经营权限人 SET 最高赠送额 = 500, 已赠送金额 = 120 WHERE 员工代码 = '000011'"));
        QVERIFY(dm->GetPrivilegedManList(1, true).contains(QStringLiteral("000011 | 黄志强 <380>\r\n")));
        // With 0 as first argument the brackets hold the lowest discount rate, 70, instead of the
        // remaining amount, and false as second argument leaves out the code.
        QVERIFY(dm->GetPrivilegedManList(0, false).contains(QStringLiteral("黄志强 <70>\r\n")));
        // Two people of one name: the code decides.
        execSql(db, QStringLiteral("INSERT INTO T_高级经营权限人 (员工代码, 员工姓名, 最低打折率, 启用状态) VALUES ('000099', '黄志强', 50, 1)"));
        QCOMPARE(dm->GetLowestAgioRate(QStringLiteral("黄志强"), QStringLiteral("000099")), 50);
        QCOMPARE(dm->GetLowestAgioRate(QStringLiteral("黄志强"), QStringLiteral("000011")), 70);
        // A name that is not found gives 0, so a caller cannot tell it from a stored rate of 0.
        QCOMPARE(dm->GetLowestAgioRate(QStringLiteral("无此人")), 0);
        execSql(db, QStringLiteral("DELETE FROM T_高级经营权限人 WHERE 员工代码 = '000099'"));
        execSql(db, QStringLiteral("UPDATE T_经营参数 SET 即付款流程模式 = 2, 启用修改明细 = 1"));
        TSysOptInfo opt;
        QCOMPARE(dm->LoadSysOptions(opt), 1);
        QCOMPARE(opt.SysOpt_InstantPayFlowMode, 2);
        QCOMPARE(opt.SysOpt_CanModfOrderList, true);
    }

    // The parameters come typed; a procedure reads them as they are now,
    // the data module from the copy it loaded.
    void optionsAreTyped()
    {
        KTV_REQUIRE_ENGINE();
        // This copy has to be loaded before the update. It serves as the outdated copy compared
        // below and as the source of the values written back at the end.
        QCOMPARE(dm->LoadSysOptions(dm->SysOpt), 1);
        const QString set = QStringLiteral(
            "UPDATE T_经营参数 SET 场收名称 = :v, 税率 = :tax, 服务费率 = :svc, 结帐后房台状态 = :st, 菜品单价执行模式 = :pm, "
            "大厅菜品执行单价 = :hall, 包房菜品执行单价 = :room, 小时费_第三个钟折扣率 = :h3, 房台费_启用入最低消费 = :fee, "
            "实收与应收差额限制金额 = :lim, 当前营业日期 = :day");
        execSql(db, set,
                {{QStringLiteral("v"), QStringLiteral("Ulvar")}, {QStringLiteral("tax"), QVariant()},
                 {QStringLiteral("svc"), QStringLiteral("12.5")}, {QStringLiteral("st"), 8}, {QStringLiteral("pm"), 2},
                 {QStringLiteral("hall"), 3}, {QStringLiteral("room"), 2}, {QStringLiteral("h3"), QStringLiteral("87.5")},
                 {QStringLiteral("fee"), 1}, {QStringLiteral("lim"), 50}, {QStringLiteral("day"), QStringLiteral("2026-03-01")}});
        const TSysOptInfo o = freshSysOptions(db);
        QCOMPARE(o.SysOpt_VenueName, QStringLiteral("Ulvar"));
        // The tax rate was stored as NULL, which reads as a default Rate and not as an error.
        QCOMPARE(o.SysOpt_TaxRate, Rate());
        // Rates are held with four decimals as whole numbers: 12.5 * 10000 = 125000, and likewise
        // 87.5 becomes 875000 below.
        QCOMPARE(o.SysOpt_ServiceRate, Rate::fromScaled(125000));
        QCOMPARE(o.SysOpt_RoomStateAfterPay, RoomState::PaidNotLeft);
        QCOMPARE(o.SysOpt_PriceMode, 2);
        QCOMPARE(o.SysOpt_InstantPayConsumeExecPr, 3);
        QCOMPARE(o.SysOpt_RoomConsumeExecPriceID, 2);
        QCOMPARE(o.SysOpt_LaterHoursAgio, Rate::fromScaled(875000));
        QCOMPARE(o.SysOpt_RoomFeeInMinConsume, true);
        QCOMPARE(o.SysOpt_CatheringLimitMoney, 50);
        QCOMPARE(o.SysOpt_CanSecondOpenRoom, true);
        // The update reached the database but not dm->SysOpt, which keeps the old name until
        // LoadSysOptions() is called again.
        QVERIFY(dm->SysOpt.SysOpt_VenueName != o.SysOpt_VenueName);
        QVariantMap outs;
        QCOMPARE(callProc(db, QStringLiteral("usp_GetWorkDay"), {}, &outs), 0);
        QCOMPARE(outs.value(QStringLiteral("@WorkDay")).toString(), QStringLiteral("2026-03-01"));
        // A reference, not a copy: reloading dm->SysOpt anywhere before this point would make the
        // statement below write the test values back instead of the former ones.
        const TSysOptInfo &was = dm->SysOpt;
        execSql(db, set,
                {{QStringLiteral("v"), was.SysOpt_VenueName}, {QStringLiteral("tax"), was.SysOpt_TaxRate.toVariant()},
                 {QStringLiteral("svc"), was.SysOpt_ServiceRate.toVariant()}, {QStringLiteral("st"), code(was.SysOpt_RoomStateAfterPay)},
                 {QStringLiteral("pm"), was.SysOpt_PriceMode}, {QStringLiteral("hall"), was.SysOpt_InstantPayConsumeExecPr},
                 {QStringLiteral("room"), was.SysOpt_RoomConsumeExecPriceID}, {QStringLiteral("h3"), was.SysOpt_LaterHoursAgio.toVariant()},
                 {QStringLiteral("fee"), int(was.SysOpt_RoomFeeInMinConsume)}, {QStringLiteral("lim"), was.SysOpt_CatheringLimitMoney},
                 {QStringLiteral("day"), was.SysOpt_BusinessDay}});
    }

    void currencyChange()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = QStringLiteral("0000000000098");
        execSql(db, QStringLiteral("DELETE FROM T_汇率 WHERE 币种 = '港币'"));
        execSql(db, QStringLiteral("INSERT INTO T_汇率 (币种, 汇率) VALUES ('港币', 8)"));
        // The bill comes to 1000, and the payment below covers 200 at rate 1, so 800 in home
        // currency stays open for the lines that follow.
        execSql(db, QStringLiteral("INSERT INTO T_帐单库 (帐单号, 房台代码, 应收金额) VALUES (:b, '000013', 1000)"), {{QStringLiteral("b"), bill}});
        execSql(db, QStringLiteral("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 付款金额) VALUES (:b, '现金', '人民币', 1, 200)"),
                {{QStringLiteral("b"), bill}});
        dm->ADOQueryAccountUnit->setSql(QStringLiteral("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"));
        dm->ADOQueryAccountUnit->bind(QStringLiteral("b"), bill);
        dm->ADOQueryAccountUnit->open();
        Dataset *pay = dm->ADOQueryPayType;
        pay->setSql(QStringLiteral("SELECT * FROM T_帐单付款方式明细 WHERE 帐单号 = :b"));
        pay->bind(QStringLiteral("b"), bill);
        pay->open();
        pay->append();
        pay->setValue(QStringLiteral("帐单号"), bill);
        // Choosing the currency fills in rate and amount at once, before the line is posted: (1000
        // - 200) / 8 = 100.00.
        pay->setValue(QStringLiteral("币种"), QStringLiteral("港币"));
        QCOMPARE(pay->field(QStringLiteral("付款金额")).asMoney().toString(), QStringLiteral("100.00"));
        QCOMPARE(Rate::parse(pay->field(QStringLiteral("汇率")).value()), Rate::fromWhole(8));
        pay->post();
        // Editing that line again: it does not count as already paid.
        pay->edit();
        // The posted line is worth 100 * 8 = 800. Left out of the sum it gives (1000 - 200) / 1 =
        // 800.00; counted as paid, nothing would remain.
        pay->setValue(QStringLiteral("币种"), QStringLiteral("人民币"));
        QCOMPARE(pay->field(QStringLiteral("付款金额")).asMoney().toString(), QStringLiteral("800.00"));
        // Puts the line back to 100.00 at rate 8, the values the failed currency change below must
        // leave standing.
        pay->cancel();
        // A currency without a rate changes nothing and says why; a rate
        // not above 0 never gets into the currency table.
        dlg::Script script;
        pay->edit();
        pay->setValue(QStringLiteral("币种"), QStringLiteral("无此币"));
        QCOMPARE(pay->field(QStringLiteral("付款金额")).asMoney().toString(), QStringLiteral("100.00"));
        QCOMPARE(Rate::parse(pay->field(QStringLiteral("汇率")).value()), Rate::fromWhole(8));
        QCOMPARE(script.lastMessage(), QStringLiteral("币种【无此币】没有有效的汇率，请先设置汇率。"));
        QCOMPARE(script.records.size(), 1);
        pay->cancel();
        for (const char *rate : {"0", "-1"}) {
            // The database itself rejects the rate, on insert here and on update below, so the
            // rule also holds for writes that bypass the data module.
            QVERIFY_THROWS_EXCEPTION(DbError, execSql(db, QStringLiteral("INSERT INTO T_汇率 (币种, 汇率) VALUES ('零汇率', :r)"),
                                                      {{QStringLiteral("r"), QString::fromLatin1(rate)}}));
            QVERIFY_THROWS_EXCEPTION(DbError, execSql(db, QStringLiteral("UPDATE T_汇率 SET 汇率 = :r WHERE 币种 = '港币'"),
                                                      {{QStringLiteral("r"), QString::fromLatin1(rate)}}));
        }
        // The rejected inserts left no record behind, and a currency without one gives no value,
        // not a rate of 0. The rejected updates left the other currency at 8.
        QVERIFY(procs::currencyRate(db, QStringLiteral("零汇率")) == std::nullopt);
        QCOMPARE(procs::currencyRate(db, QStringLiteral("港币")), Rate::fromWhole(8));
        // A stored line without a usable rate is reported; the amount is left as it is.
        execSql(db, QStringLiteral("UPDATE T_帐单付款方式明细 SET 汇率 = 0 WHERE 帐单号 = :b AND 币种 = '人民币'"),
                {{QStringLiteral("b"), bill}});
        pay->append();
        pay->setValue(QStringLiteral("帐单号"), bill);
        pay->setValue(QStringLiteral("币种"), QStringLiteral("港币"));
        // Accepts either NULL or zero, since both mean that no amount was worked out for the new
        // line.
        QVERIFY(pay->field(QStringLiteral("付款金额")).isNull() || pay->field(QStringLiteral("付款金额")).asMoney().isZero());
        QCOMPARE(script.lastMessage(), QStringLiteral("帐单【0000000000098】的付款记录【现金 人民币】没有有效的汇率，不能计算已付金额。"));
        pay->cancel();
    }

    void paidAtRates_data()
    {
        QTest::addColumn<QStringList>("lines");     // "amount@rate"; no rate: NULL
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("valued");
        QTest::newRow("no lines") << QStringList{} << "0.00" << true;
        QTest::newRow("home currency") << QStringList{"200.00@1"} << "200.00" << true;
        // 10.00 * 6.8312 = 68.312, plus 0.01 makes 68.322, shown as 68.32.
        QTest::newRow("foreign at its rate, exact cents") << QStringList{"10.00@6.8312", "0.01@1"} << "68.32" << true;
        QTest::newRow("rate 0: reported, not counted") << QStringList{"200.00@1", "50.00@0"} << "200.00" << false;
        QTest::newRow("no rate: reported, not counted at 1") << QStringList{"200.00@1", "50.00@"} << "200.00" << false;
        QTest::newRow("negative rate") << QStringList{"50.00@-1"} << "0.00" << false;
    }
    void paidAtRates()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QStringList, lines);
        const QString bill = QStringLiteral("0000000000097");
        // Ends up as the ID of the last line inserted. In the data rows that fail, the line
        // without a usable rate stands last, and leaving it out must make the rest countable; keep
        // that order when adding rows.
        qint64 lastId = 0;
        for (const QString &l : lines) {
            // Takes what follows the @. For "50.00@" that is empty and is stored as NULL, while
            // "50.00@0" stores a real 0; both must be reported.
            const QString rate = l.section(QLatin1Char('@'), 1);
            execSql(db, QStringLiteral("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 付款金额) VALUES (:b, '现金', 'X', :r, :a)"),
                    {{QStringLiteral("b"), bill}, {QStringLiteral("r"), rate.isEmpty() ? QVariant() : QVariant(rate)},
                     {QStringLiteral("a"), l.section(QLatin1Char('@'), 0, 0)}});
            lastId = scalar(db, QStringLiteral("SELECT MAX(ID) FROM T_帐单付款方式明细")).toLongLong();
        }
        const procs::PaidAtRates paid = procs::paidAtRates(db, bill);
        QTEST(paid.total.toString(), "total");
        // Total and outcome are separate: 200.00 plus a line at rate 0 still yields the total
        // 200.00, but the outcome says that it is incomplete.
        QTEST(paid.outcome.done(), "valued");
        if (!paid.outcome.done()) {
            QCOMPARE(paid.outcome.reason, QStringLiteral("帐单【0000000000097】的付款记录【现金 X】没有有效的汇率，不能计算已付金额。"));
            // The line being edited is left out, and so is its rate.
            QVERIFY(procs::paidAtRates(db, bill, lastId).outcome.done());
        }
    }

    void orderLineAmountBeforePost()
    {
        KTV_REQUIRE_ENGINE();
        Dataset *c = dm->ADOQueryConsume;
        // Selects no records on purpose: the open dataset supplies the columns, and the line is
        // then appended to it.
        c->setSql(QStringLiteral("SELECT * FROM T_消费明细库 WHERE 1 = 0"));
        c->open();
        c->append();
        c->setValue(QStringLiteral("帐单号"), QStringLiteral("0000000000098"));
        c->setValue(QStringLiteral("单价"), QStringLiteral("12.35"));
        c->setValue(QStringLiteral("数量"), 3);
        c->post();
        // The amount is not set by the test but worked out while posting: 12.35 * 3 = 37.05.
        QCOMPARE(c->field(QStringLiteral("金额")).asMoney().toString(), QStringLiteral("37.05"));
    }

    void gatesCheckRights()
    {
        KTV_REQUIRE_ENGINE();
        allRights(false);
        dlg::Script script;
        // The bill numbers passed in the next two calls are empty, yet the missing right is what
        // gets reported: the gate comes before any look at the bill.
        QCOMPARE(dm->MoveRoom(QStringLiteral("201"), kRoom), 0);
        QCOMPARE(dm->OrderDish(QString(), kRoom, false, QStringLiteral("201")), 0);
        QCOMPARE(dm->PatchBill(QString(), QStringLiteral("201"), kRoom), 0);
        QCOMPARE(script.messages(), (QStringList{QStringLiteral("对不起，您没有【转/并台】的操作权限。"),
                                                 QStringLiteral("对不起，您没有【点单】的操作权限。"),
                                                 QStringLiteral("对不起，您没有【补单】的操作权限。")}));
        allRights(true);
        setRoomState(db, kRoom, 6);
        script.modalResult(mrCancel);
        // The order dialog is cancelled, but the call still returns 1 and sends its message, and
        // passing the gate has already taken the room from 6 back to 3.
        QCOMPARE(dm->OrderDish(QString(), kRoom, false, QStringLiteral("201")), 1);
        QCOMPARE(sent, QStringList{MsgOrderPlaced});
        QCOMPARE(roomState(db, kRoom), 3);
    }

    void printSlipJobs_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("jobs");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one page") << 60 << 1;
        QTest::newRow("two pages") << 61 << 2;
    }
    void printSlipJobs()
    {
        QFETCH(int, lines);
        // A fresh directory for each data row, so the PDF count below belongs to this slip alone.
        QTemporaryDir spool;
        qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());
        QStringList text;
        for (int i = 1; i <= lines; ++i) text << QStringLiteral("第%1行 青岛啤酒").arg(i);
        dm->PrintSlip(text.join(QLatin1Char('\n')));
        qunsetenv("KTV_PRINT_SPOOL");
        // Sorted by name, because first() and last() below stand for the first and second job.
        // File names in the spool must therefore sort in printing order.
        QStringList pdfs = QDir(spool.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        QTEST(int(pdfs.size()), "jobs");
        if (lines == 61) {
            // The second job holds line 61 alone, at the top of its page.
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), spool.filePath(pdfs.last()), QStringLiteral("-")});
            QVERIFY(p.waitForFinished(600000));
            const QString html = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY(html.contains(QStringLiteral("第61行")));
            QVERIFY(!html.contains(QStringLiteral("第60行")));
            QProcess first;
            first.start(QStringLiteral("pdftotext"), {spool.filePath(pdfs.first()), QStringLiteral("-")});
            QVERIFY(first.waitForFinished(600000));
            const QString page1 = QString::fromUtf8(first.readAllStandardOutput());
            QVERIFY(page1.contains(QStringLiteral("第1行")) && page1.contains(QStringLiteral("第60行")));
        }
    }

    // Two processes open the same free rooms at the same moment: one bill each, one refusal.
    void concurrentOpening()
    {
        KTV_REQUIRE_ENGINE();
        // The child processes inherit this environment when they start, so it has to be in place
        // before the loop below.
        tdb->applyEnvironment();
        test::Installation inst({QStringLiteral("libAmbrel.so")});
        QList<QProcess *> procs;
        // Both processes are started before either is waited for; waiting inside this loop would
        // run them one after the other.
        for (int i = 0; i < 2; ++i) {
            auto *p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), inst.dir()});
            procs << p;
        }
        int opened = 0, refused = 0;
        for (QProcess *p : procs) {
            QVERIFY(p->waitForFinished(600000));
            // A child that cannot connect exits with 3, which would otherwise just look like too
            // few results.
            QCOMPARE(p->exitCode(), 0);
            for (const QByteArray &l : p->readAllStandardOutput().split('\n')) {
                // Each child prints one code per room. Any code other than 0 or 2 is counted in
                // neither sum, so an unexpected error makes the totals below fall short.
                if (l == "0") ++opened;
                else if (l == "2") ++refused;
            }
        }
        // Two children times ten rooms give 20 attempts: one success and one refusal for each
        // room.
        QCOMPARE(opened, 10);
        QCOMPARE(refused, 10);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_帐单库 WHERE 房台代码 BETWEEN '000013' AND '000022'")).toInt(), 10);
    }
};

// The same program plays two parts: started with --open and a directory it is a child station for
// concurrentOpening(), otherwise it runs the tests.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--open")) {
        // Child station: tries to open rooms 000013-000022.
        setProgramDirForTests(args[2]);
        // A child is a separate process and shares nothing with the test object, so it sets the
        // program directory and registers the procedures itself before connecting.
        registerAllProcedures();
        TDModCore dm;
        if (!dm.ConnectDatabase()) return 3;
        for (int r = 13; r <= 22; ++r) {
            // The number is padded with zeros to the six digits of a room code: 13 becomes 000013.
            const int rc = procs::OpenRoom{.roomId = QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')),
                                           .userName = QStringLiteral("站点"),
                                           .userId = QStringLiteral("000001"),
                                           .consumerCount = 2}
                               .call(dm.ADOConnection)
                               .code;
            // One bare number per line, the form the parent splits and compares; any other output
            // on a line would not be counted.
            printf("%d\n", rc);
        }
        return 0;
    }
    TstRooms t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_rooms.moc"
