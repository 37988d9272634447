// The supplementary bill and the move dialog offscreen on both engines,
// through their gates as the room board and the bill window call them.
#include "cashier/DataModule.h"
#include "cashier/FormAccountMagr.h"
#include "cashier/FormChildRoomListCashier.h"
#include "cashier/FormPatchBill.h"
#include "database/procs/BillProcs.h"
#include "database/procs/MoveProcs.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "shared/FormMoveRoom.h"
#include "shared/FormSelectRoom.h"
#include "tests/support/TestVenue.h"
#include <QtTest>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::cashier;

namespace {
// Drives the supplementary bill and the move dialog as a user would and checks the questions, the
// messages, the rows written and the texts sent to other stations. A modal dialog blocks the call
// that opens it, so a test first gives a script what to do once the dialog is up and what to
// answer, then calls the gate or clicks the button. init frees the rooms and empties the list of
// sent messages before each data row. The tests go from single boxes and lists over each window by
// itself to one run that starts at the room board and the bill window.
QString S(const char *s) { return QString::fromUtf8(s); }

const QString k201 = S("000013"), k202 = S("000014"), k203 = S("000015"), k204 = S("000016"), kHall1 = S("000001");
const QString kTitle = S("Travok娱乐管理");

// Types into an edit as the user would (the whole text replaced).
void type(QLineEdit *e, const QString &text)
{
    // The selected text is deleted with a key press, so an edit that is given an empty text still
    // goes through the user's way of emptying it.
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    // Key clicks carry Latin-1 only: other text arrives as an input method's would.
    bool latin = true;
    for (QChar c : text) latin = latin && c.unicode() < 0x80;
    if (latin) {
        QTest::keyClicks(e, text);
    } else {
        // insert changes the text without the textEdited signal, which Qt keeps for edits by the
        // user. It is sent by hand, so that whatever listens for typing reacts as it does to key
        // clicks.
        e->insert(text);
        emit e->textEdited(e->text());
    }
    // Stands for leaving the box. Corrections such as an empty count becoming 1 are seen only
    // after this step.
    emit e->editingFinished();
}

// Trimmed for the same reason the expected texts carry no padding: only the stored value should
// count.
QString text(const QSqlDatabase &db, const QString &sql, const QVariantMap &p = {})
{
    return scalar(db, sql, p).toString().trimmed();
}
} // namespace

class TstMoveWindows : public test::VenueTest<TDMod> {
    Q_OBJECT

    QString open(const QString &room)
    {
        // The opened room has no lines, so a line found on its bill later was placed by the test
        // itself.
        procs::OpenRoom{.roomId = room, .userName = S("张明"), .userId = S("000001"), .consumerCount = 2}.call(db);
        return test::billOf(db, room);
    }
    // Counts the whole table and not one bill, so a line written to the wrong bill is noticed too.
    int lines() { return scalar(db, S("SELECT COUNT(*) FROM T_消费明细库")).toInt(); }
    // The supplementary line just placed, as "column=value" texts.
    QString lastLine(const QStringList &columns)
    {
        QStringList out;
        // One query for each column, as a column name cannot be bound as a value. The highest ID
        // is the line placed last.
        for (const QString &c : columns)
            out << c + S("=") + text(db, S("SELECT %1 FROM T_消费明细库 ORDER BY ID DESC LIMIT 1").arg(c));
        return out.join(QLatin1Char(' '));
    }
    void fill(TfrmPatchBill &w, const QString &name, const QString &price, const QString &count, const QString &category = {})
    {
        // The entry is found by how it starts, so "03" is enough without the rest of its text.
        // With no category given the box is left as the window set it.
        if (!category.isEmpty()) w.CBox_MenuType->setCurrentIndex(w.CBox_MenuType->findText(category, Qt::MatchStartsWith));
        type(w.DBEditName, name);
        type(w.DBEditPrice, price);
        w.DBCBox_Unite->choose(S("份"));
        type(w.DBEditCount, count);
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(21, 0)));
        openVenue();
        // Loaded once for all the tests. A result other than 1 ends the preparation here, before
        // any window is built on missing options.
        QCOMPARE(dm->LoadSysOptions(dm->SysOpt), 1);
        // The data module is given the rights for both windows, so that the tests reach the
        // dialogs through its gates.
        dm->RightPatchBill = dm->RightMoveRoom = true;
        // Two rooms for moveTyped(). Code 000108 and code 000801 both contain "08", so a typed
        // "08" has two candidates and the order of the rules decides between them.
        execSql(db, S("INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 房台类型代码, 启用状态, 房台状态代码, 启用即付款结算) "
                      "VALUES ('000108', '108', '02', '03', 1, 0, 0), ('000801', '801', '02', '03', 1, 0, 0)"));
    }
    void init()
    {
        execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 2 WHERE 帐单状态代码 = 0"));
        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = 0, 帐单号 = '', 预订服务号 = '', 客户姓名 = '', 启用状态 = 1"));
        // patchPlaced() sets this mode to 1 in one of its rows; the others expect 0.
        execSql(db, S("UPDATE T_经营参数 SET 即付款流程模式 = 0"));
        // The messages gathered by an earlier row must not count, as several tests compare the
        // whole list.
        sent.clear();
    }

    // ---- the supplementary bill

    // Leaving an emptied count or price box gives 1 and 0; the amount follows.
    void patchBoxes()
    {
        const QString bill = open(k201);
        TfrmPatchBill w(dm.get(), bill, k201, S("201"), dm.get());
        // 12.5 times 2 makes 25. The box shows no decimals that are not needed, and the
        // comparisons below rely on that form.
        type(w.DBEditPrice, S("12.5"));
        type(w.DBEditCount, S("2"));
        QCOMPARE(w.DBEditMoney->text(), S("25"));
        // Emptying the count brings back 1, and the amount falls to 12.5, one piece at the price
        // still standing. Emptying the price then gives 0, and the amount becomes 0 with it.
        type(w.DBEditCount, QString());
        QCOMPARE(w.DBEditCount->text(), S("1"));
        QCOMPARE(w.DBEditMoney->text(), S("12.5"));
        type(w.DBEditPrice, QString());
        QCOMPARE(w.DBEditPrice->text(), S("0"));
        QCOMPARE(w.DBEditMoney->text(), S("0"));
        QCOMPARE(w.DBCBox_Unite->entries(), (QStringList{S("个"), S("份"), S("只"), S("支"), S("瓶"), S("盘"), S("笔")}));
        // Enter moves on to the next box.
        w.show();
        // Qt reports a focus widget only for the active window, so the dialog is shown and
        // activated before the focus is looked at.
        QApplication::setActiveWindow(&w);
        w.DBEditName->setFocus();
        QCOMPARE(QApplication::focusWidget(), w.DBEditName);
        QTest::keyClick(w.DBEditName, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.DBEditPrice);
        // Closed as cancelled: this test is about the boxes and places no line.
        w.done(mrCancel);
    }

    // A line placed: its stored forms, its category and code, and whether
    // production must confirm it.
    void patchPlaced_data()
    {
        QTest::addColumn<bool>("instant");
        QTest::addColumn<int>("flowMode");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");
        // The item code is the category code followed by 99, so no category gives "99" and
        // category 03 gives "0399". At an ordinary room the line is stored as confirmed and not to
        // be produced.
        QTest::newRow("12.5 x 2, no category") << false << 0 << QString()
                                               << S("菜类代码= 菜品代码=99 单价=12.5 数量=2 金额=25 确认出品否=1 出品状态=不出品");
        QTest::newRow("category 03") << false << 0 << S("03") << S("菜类代码=03 菜品代码=0399 单价=12.5 数量=2 金额=25 "
                                                                  "确认出品否=1 出品状态=不出品");
        // The one row that production must confirm: an instant-pay table with mode 1. The same
        // table with mode 0 is stored like a private room, so neither the table nor the mode is
        // enough by itself.
        QTest::newRow("instant-pay table, flow mode 1")
            << true << 1 << QString() << S("菜类代码= 菜品代码=99 单价=12.5 数量=2 金额=25 确认出品否=0 出品状态=刚落单");
        QTest::newRow("instant-pay table, flow mode 0")
            << true << 0 << QString() << S("菜类代码= 菜品代码=99 单价=12.5 数量=2 金额=25 确认出品否=1 出品状态=不出品");
    }
    void patchPlaced()
    {
        QFETCH(bool, instant);
        QFETCH(int, flowMode);
        QFETCH(QString, category);
        QFETCH(QString, expected);
        // Written before the room is opened and the dialog built, so the row's mode holds for the
        // whole course.
        execSql(db, S("UPDATE T_经营参数 SET 即付款流程模式 = :m"), {{S("m"), flowMode}});
        const QString room = instant ? kHall1 : k201;
        const QString bill = open(room);
        dlg::Script script;
        // Handed over before PatchBill is called, because that call does not return until the
        // dialog is closed.
        script.onModal([&](QDialog *d) {
            auto &w = *static_cast<TfrmPatchBill *>(d);
            fill(w, S("开瓶费"), S("12.5"), S("2"), category);
            QCOMPARE(w.DBEditMoney->text(), S("25"));
            // The answer is given before the click, as the question comes up inside the click and
            // waits there.
            script.answerYes();
            w.BtnOK->click();
        });
        QCOMPARE(dm->PatchBill(bill, instant ? S("大厅01") : S("201"), room), 1);
        // A dialog still waited for would mean that PatchBill returned 1 without opening its
        // window.
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(script.messages(), QStringList{S("是否【确认】落单？")});
        // Stored amounts may come back with more decimals than the expected text has, so a 12.50
        // is cut to 12.5 and a 25.00 to 25 before comparing.
        QCOMPARE(lastLine({S("菜类代码"), S("菜品代码"), S("单价"), S("数量"), S("金额"), S("确认出品否"), S("出品状态")})
                     .replace(S("12.50"), S("12.5")).replace(S("25.00"), S("25")).replace(S("=12.5000"), S("=12.5")),
                 expected);
        // Date and time are those of the pinned clock. The line starts as unpaid and carries the
        // code of the user who placed it as its orderer.
        QCOMPARE(lastLine({S("帐单号"), S("房台代码"), S("菜品名称"), S("单位"), S("付款状态"), S("点菜人代码"), S("日期"),
                           S("落单时间")}),
                 S("帐单号=%1 房台代码=%2 菜品名称=开瓶费 单位=份 付款状态=未付款 点菜人代码=000001 日期=2026-03-14 21:00:00 "
                   "落单时间=21:00:00").arg(bill, room));
        QVERIFY(!text(db, S("SELECT 明细号 FROM T_消费明细库 ORDER BY ID DESC LIMIT 1")).isEmpty());
        QCOMPARE(text(db, S("SELECT 操作类型 FROM S_系统操作日志 ORDER BY ID DESC LIMIT 1")), S("补单"));
        QVERIFY(text(db, S("SELECT 操作描述 FROM S_系统操作日志 ORDER BY ID DESC LIMIT 1")).contains(S("开瓶费")));
        // A supplementary line concerns no other station, so nothing is sent.
        QVERIFY(sent.isEmpty());
    }

    // Refusals: an incomplete line, a negative price, a room whose bill
    // changed, a bill settled behind the room's back; and the cancel. None
    // writes a line; each leaves the dialog open for a correction.
    void patchRefused_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("no description") << S("10") << QString() << QString()
                                        << S("必须填写完整的【明细说明】、【单价】、【单位】和【数量】。");
        QTest::newRow("negative price") << S("-5") << S("开瓶费") << QString()
                                        << S("【单价】不能小于0，【数量】必须是1到9999之间的整数。");
        // The two rows that follow pass the checks on the boxes. What makes them fail happens
        // between filling in the line and writing it.
        QTest::newRow("the room's bill changed") << S("10") << S("开瓶费") << S("reopen") << S("房台状态已经发生改变，不能补单。");
        QTest::newRow("the bill settled") << S("10") << S("开瓶费") << S("settle")
                                          << S("落单失败！此房台的【房台状态】可能已经发生改变。");
    }
    void patchRefused()
    {
        QFETCH(QString, price);
        QFETCH(QString, name);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        const QString bill = open(k201);
        const int before = lines();
        TfrmPatchBill w(dm.get(), bill, k201, S("201"), dm.get());
        fill(w, name, price, S("1"));
        if (price.startsWith(QLatin1Char('-'))) {
            // The money input takes no minus sign: a negative price cannot be typed.
            QCOMPARE(w.DBEditPrice->text(), price.mid(1));
            return;
        }
        dlg::Script script;
        // The function runs at the moment the question is asked and then answers yes. That puts
        // the change after the dialog has read its bill and before the line is written, as another
        // station could do it.
        script.answerWith([&] {
            if (meanwhile == S("reopen")) {
                // The bill is closed and the room opened again, so the room is occupied as before
                // but on a new bill. Looking at the room's state alone would not notice the
                // difference.
                procs::CommitAccountUnit{.accountNo = bill, .commitType = 2, .desc = S("t")}.call(db);
                open(k201);
            } else if (meanwhile == S("settle")) {
                // Only the bill is changed: the room still names it and still looks occupied, so
                // the refusal must come from the bill's own state.
                execSql(db, S("UPDATE T_帐单库 SET 帐单状态代码 = 1 WHERE 帐单号 = :b"), {{S("b"), bill}});
            }
            return true;
        });
        w.BtnOKClick();
        QCOMPARE(script.lastMessage(), message);
        // The result stays 0 because the dialog was neither accepted nor cancelled, which is how
        // it remains open.
        QCOMPARE(w.result(), 0);
        QCOMPARE(lines(), before);
        // The typed row is still pending in the data set, so the user can correct it and need not
        // start again.
        QVERIFY(dm->ADOQueryConsume->isModified());
        // Closing with 取消 after typing writes nothing and drops the row.
        w.BtnCancel->click();
        QCOMPARE(w.result(), int(mrCancel));
        QVERIFY(!dm->ADOQueryConsume->isModified());
        // Cancelling must take the pending row out of the shared data set, or the next window to
        // use it would find a line nobody placed.
        QCOMPARE(dm->ADOQueryConsume->recordCount(), 0);
        QCOMPARE(lines(), before);
    }

    // ---- the move dialog

    // The destination list by way: free rooms of the source's kind in
    // green, occupied ones in red; a change of way empties the box.
    void moveLists()
    {
        open(k201);
        open(k202);
        open(kHall1);
        TfrmMoveRoom w(nullptr, S("201"), k201, dm.get());
        // The source is filled in as "code | name", the form the destination entries have too. It
        // cannot be changed, since the dialog is opened for one particular room.
        QCOMPARE(w.CBoxSource->currentText(), S("%1 | 201").arg(k201));
        QVERIFY(!w.CBoxSource->isEnabled() && !w.BtnSelectRoom->isEnabled());
        // The positions in this box are the values of MoveWay: 0 moves, 1 merges, 2 swaps.
        QCOMPARE(w.CBoxType->currentIndex(), 0);
        const QStringList free = w.CBoxDest->items();
        QVERIFY(free.contains(S("%1 | 203").arg(k203)));
        // Neither the source itself nor the occupied 202 may be offered for a move.
        QVERIFY(!free.contains(S("%1 | 201").arg(k201)) && !free.contains(S("%1 | 202").arg(k202)));
        QVERIFY(!free.join(QString()).contains(S("大厅")) && !free.join(QString()).contains(S("卡座")));
        QCOMPARE(w.CBoxDest->List->palette().color(QPalette::Text), QColor(23, 133, 12));
        QVERIFY(w.LabelTransferDesp->text().startsWith(S("更换房台：")));
        // Something is put into the box on purpose, so that the change of way below has a text to
        // clear. A destination picked under one rule must not stay when another rule applies.
        w.CBoxDest->setText(k203);
        w.CBoxType->setCurrentIndex(1);
        QCOMPARE(w.CBoxDest->text(), QString());
        // Three rooms are occupied, but 201 is the source and the hall table is of the other kind,
        // which leaves 202 alone.
        QCOMPARE(w.CBoxDest->items(), QStringList{S("%1 | 202").arg(k202)});
        QCOMPARE(w.CBoxDest->List->palette().color(QPalette::Text), QColor(223, 5, 0));
        QVERIFY(w.LabelTransferDesp->text().startsWith(S("并帐转台：")));
        w.CBoxType->setCurrentIndex(2);
        QVERIFY(w.LabelTransferDesp->text().startsWith(S("互换房台：")));
        // An instant-pay table is offered only other instant-pay tables.
        TfrmMoveRoom hall(nullptr, S("大厅01"), kHall1, dm.get());
        // Checked first, because the loop below would pass on an empty list without looking at
        // anything.
        QVERIFY(!hall.CBoxDest->items().isEmpty());
        for (const QString &e : hall.CBoxDest->items()) QVERIFY2(e.contains(S("大厅")) || e.contains(S("卡座")), qPrintable(e));
        // The picker gets the way's rule as its filter.
        dlg::Script script;
        script.onModal([&](QDialog *d) {
            auto *p = static_cast<TfrmSelectRoom *>(d);
            // A merge takes a room that is occupied or held by a member, pays in the same way as
            // the source and is not the source. The single record found below is 202, as in the
            // dialog's own list.
            QCOMPARE(p->filter().states, (RoomStates{RoomState::Occupied, RoomState::Member}));
            QCOMPARE(p->filter().instantPay, std::optional<bool>(false));
            QCOMPARE(p->filter().excludeRoomCode, k201);
            QCOMPARE(p->ADOQueryRoomList->recordCount(), 1);
            p->BtnOKClick();
        });
        // The way stood at swap after the checks above, so it is set back to merge before the
        // picker is opened.
        w.CBoxType->setCurrentIndex(1);
        w.SpeedButton1->click();
        QCOMPARE(w.CBoxDest->text(), S("%1 | 202").arg(k202));
    }

    // A typed destination: an exact code, then an exact name, then the
    // first entry that holds the text.
    void moveTyped_data()
    {
        QTest::addColumn<QString>("name801");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Both added rooms hold "08", and 000108 comes first in the list. In the next row room
        // 000801 is itself named "08", and the exact name wins over the earlier entry that merely
        // contains the text.
        QTest::newRow("08: the first entry holding it") << S("801") << S("08") << S("000108 | 108");
        QTest::newRow("08: a room named 08") << S("08") << S("08") << S("000801 | 08");
        QTest::newRow("an exact code") << S("801") << S("000801") << S("000801 | 801");
        // Text that fits nothing stays as typed; it is refused only when the move is confirmed.
        QTest::newRow("nothing holds it") << S("801") << S("xyz") << S("xyz");
    }
    void moveTyped()
    {
        QFETCH(QString, name801);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // init does not reset room names, so each row writes the name it needs. This must come
        // before the window is built, because the window fills its list when it is made.
        execSql(db, S("UPDATE T_房台库 SET 房台名称 = :n WHERE 房台代码 = '000801'"), {{S("n"), name801}});
        // The demo's 208 and 308 hold "08" too: out of the list.
        execSql(db, S("UPDATE T_房台库 SET 启用状态 = 0 WHERE 房台名称 IN ('208', '308')"));
        open(k201);
        TfrmMoveRoom w(nullptr, S("201"), k201, dm.get());
        w.CBoxDest->setText(typed);
        // The signal for leaving the box is what starts the search. Until then the text stands as
        // it was set.
        emit w.CBoxDest->exited();
        QCOMPARE(w.CBoxDest->text(), expected);
    }

    // The confirmation of each way, and the move carried out through the gate.
    void moveConfirmed_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("question");
        // The question of a move has two line breaks before its warning and those of merge and
        // swap have none, so the whole text is compared for each way.
        QTest::newRow("move") << 0 << k203
                              << S("是否执行由房台【000013 | 201】转台到【000015 | 203】的操作？\n\n 注意：此操作不能撤销！");
        QTest::newRow("merge") << 1 << k202 << S("是否执行由房台【000013 | 201】转台到【000014 | 202】的操作？ 注意：此操作不能撤销！");
        QTest::newRow("swap") << 2 << k202 << S("是否执行由房台【000013 | 201】转台到【000014 | 202】的操作？ 注意：此操作不能撤销！");
    }
    void moveConfirmed()
    {
        QFETCH(int, way);
        QFETCH(QString, dest);
        QFETCH(QString, question);
        const QString bill = open(k201);
        open(k202);
        dlg::Script script;
        QString destCode;
        script.onModal([&](QDialog *d) {
            auto &w = *static_cast<TfrmMoveRoom *>(d);
            // The way comes before the destination, as changing it empties the destination box.
            w.CBoxType->setCurrentIndex(way);
            w.CBoxDest->setText(dest);
            emit w.CBoxDest->exited();
            // Answering No must leave the dialog open with its entries, since the second click
            // below uses them without filling in anything.
            script.answerNo();
            w.BtnOK->click();          // No: nothing happens
            script.answerYes();
            w.BtnOK->click();
            // Read while the dialog still exists; after MoveRoom returns there may be no window
            // left to ask.
            destCode = w.DestCode;
        });
        QCOMPARE(dm->MoveRoom(S("201"), k201), 1);
        // The question came twice, once for No and once for Yes. The single message to the
        // stations belongs to the second, so the No sent nothing.
        QCOMPARE(script.messages(), (QStringList{question, question}));
        QCOMPARE(destCode, dest);
        QCOMPARE(sent, QStringList{S("0x011")});
        // After a swap 201 holds the other party and stays occupied. After a move or a merge
        // nobody is left there, and it waits to be set free.
        QCOMPARE(test::roomState(db, k201), way == 2 ? code(RoomState::Occupied) : code(RoomState::ChangeRequested));
        if (way == 1)
            QCOMPARE(text(db, S("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}), S("2"));
        else
            QCOMPARE(text(db, S("SELECT 房台代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}}), dest);
    }

    // Destinations outside the way's rule, typed; a destination taken and a
    // source changed since the dialog opened. The dialog stays open, nothing
    // is written and no station message goes out.
    void moveRefused_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        // One text for a destination that must be free and one for a destination that must be in
        // use. A disabled, missing or wrong kind of room gets the same text as one in the wrong
        // state.
        const QString free = S("目标房台已经处于非【空闲】状态，或者此房台不存在。请核对。");
        const QString used = S("目标房台已经处于非【使用】状态，或者此房台不存在。请核对。");
        QTest::newRow("merge with itself") << 1 << k201 << QString() << used;
        QTest::newRow("swap with itself") << 2 << k201 << QString() << used;
        QTest::newRow("move to a disabled room") << 0 << k204 << S("disable") << free;
        QTest::newRow("move to an instant-pay table") << 0 << kHall1 << QString() << free;
        QTest::newRow("merge into a free room") << 1 << k203 << QString() << used;
        QTest::newRow("no such room") << 0 << S("999999") << QString() << free;
        // A blank is as good as nothing: this row is refused without the question, while 999999 is
        // asked about first and refused afterwards.
        QTest::newRow("nothing typed: refused before the question") << 0 << S(" ") << QString() << free;
        QTest::newRow("destination taken meanwhile") << 0 << k203 << S("take") << free;
        QTest::newRow("source changed meanwhile") << 0 << k203 << S("source") << S("房台状态已被其他站点更改，请刷新后再试。");
    }
    void moveRefused()
    {
        QFETCH(int, way);
        QFETCH(QString, dest);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        open(k201);
        open(k202);
        // Done before the dialog opens, unlike the two changes below that happen while the
        // question is up.
        if (meanwhile == S("disable")) execSql(db, S("UPDATE T_房台库 SET 启用状态 = 0 WHERE 房台代码 = :c"), {{S("c"), dest}});
        const int logs = scalar(db, S("SELECT COUNT(*) FROM T_转并台日志")).toInt();
        bool asked = false;
        dlg::Script script;
        script.onModal([&](QDialog *d) {
            auto &w = *static_cast<TfrmMoveRoom *>(d);
            // The typing starts in the destination box.
            QCOMPARE(w.focusWidget(), w.CBoxDest->Edit);
            w.CBoxType->setCurrentIndex(way);
            w.CBoxDest->setText(dest);
            script.answerWith([&] {
                asked = true;
                // Another station takes the destination, or the source is paid, after the list was
                // loaded and the room chosen. The dialog's own data is out of date by then, so
                // only a check at the time of writing can refuse.
                if (meanwhile == S("take")) test::setRoomState(db, dest, code(RoomState::Occupied));
                if (meanwhile == S("source")) test::setRoomState(db, k201, code(RoomState::PaidNotLeft));
                return true;
            });
            w.BtnOK->click();
            QCOMPARE(w.result(), 0);   // still open
        });
        // The gate returns 0 when no move was made, against 1 in moveConfirmed().
        QCOMPARE(dm->MoveRoom(S("201"), k201), 0);
        QCOMPARE(script.lastMessage(), message);
        // The question must come for every row with a destination in it and must not come for the
        // blank one.
        QCOMPARE(asked, !dest.trimmed().isEmpty());
        QVERIFY(sent.isEmpty());
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_转并台日志")).toInt(), logs);
        QVERIFY(!test::billOf(db, k201).isEmpty());
    }

    // A room left requesting a change: the board's menu offers to set it free.
    void setFreeOffered()
    {
        open(k201);
        // The procedure is called directly, since here only the state it leaves behind matters and
        // not the dialog.
        QVERIFY(procs::runMoveWay(db, procs::MoveWay::Move, k201, k203, S("张明"), S("000001")).done());
        QVERIFY(dm->roomRules().offers(RoomOp::Free, RoomState::ChangeRequested));
        dlg::Script script;
        // Setting a room free asks first, so the answer has to be ready before the call.
        script.answerYes();
        QCOMPARE(dm->SetRoomFree(k201), 1);
        QCOMPARE(test::roomState(db, k201), code(RoomState::Free));
    }

    // As a new user would: the board's menu moves a room and frees the room
    // it left; the bill window places a supplementary line and merges.
    void fromTheBoardAndTheBillWindow()
    {
        open(k201);
        open(k202);
        TfrmRoomListCashier board(nullptr, dm.get());
        board.resize(1100, 720);
        board.show();
        QCoreApplication::processEvents();
        // Selects a room as a right click on the board does and then calls the handler that
        // prepares the menu. The menu itself is not shown, so nothing waits for a choice.
        auto menuOn = [&](const QString &room) {
            const QModelIndex i = board.RoomModel->indexOfRecord(board.RoomModel->recordOfCode(room));
            // A row outside the visible part has no place in the view to click on, so it is
            // scrolled into view before its rectangle is taken.
            board.DBGridRoomList->scrollTo(i);
            QTest::mousePress(board.DBGridRoomList->viewport(), Qt::RightButton, {}, board.DBGridRoomList->visualRect(i).center());
            board.PopupMenuPopup();
        };
        menuOn(k201);
        // An occupied room can be moved but not set free. After the move the same two entries must
        // have changed places.
        QVERIFY(board.N3->isEnabled() && !board.N4->isEnabled());
        dlg::Script script;
        script.onModal([&](QDialog *d) {
            auto &w = *static_cast<TfrmMoveRoom *>(d);
            w.CBoxDest->List->setCurrentRow(w.CBoxDest->items().indexOf(S("%1 | 203").arg(k203)));
            // Choosing the row in code does not count as a click, so the signal that takes an
            // entry over into the box is sent by hand.
            emit w.CBoxDest->List->itemClicked(w.CBoxDest->List->currentItem());
            script.answerYes();
            w.BtnOK->click();
        });
        board.N3->trigger();
        QCOMPARE(sent, QStringList{S("0x011")});
        QCOMPARE(test::roomState(db, k201), code(RoomState::ChangeRequested));
        // The menu goes by the list the board has loaded, so without the refresh it would still
        // treat 201 as occupied.
        board.RefreshRoomList();
        menuOn(k201);
        QVERIFY(board.N4->isEnabled() && !board.N3->isEnabled());
        script.answerYes();
        board.N4->trigger();
        QCOMPARE(test::roomState(db, k201), code(RoomState::Free));

        // The party is at 203 now, so its bill is looked up there for the bill window.
        const QString bill = test::billOf(db, k203);
        TfrmAccountMagr w(nullptr, bill, k203, S("203"));
        script.onModal([&](QDialog *d) {
            auto &p = *static_cast<TfrmPatchBill *>(d);
            fill(p, S("开瓶费"), S("20"), S("2"));
            script.answerYes();
            p.BtnOK->click();
        });
        w.ToolButton6->click();
        bool shown = false;
        Dataset *lines = dm->ADOQueryConsume;
        // The records are counted from 1 but read by an index from 0, hence the r - 1. The line
        // must be in the data the window shows, not only in the table.
        for (int r = 1; r <= lines->recordCount(); ++r)
            shown = shown || lines->valueAt(r - 1, S("菜品名称")).toString().trimmed() == S("开瓶费");
        QVERIFY(shown);
        // 20 times 2 makes 40. The room was opened without lines, so the supplementary line is the
        // whole amount.
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 菜类消费金额 FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), bill}})).toString(),
                 S("40.00"));
        script.onModal([&](QDialog *d) {
            auto &m = *static_cast<TfrmMoveRoom *>(d);
            m.CBoxType->setCurrentIndex(1);
            m.CBoxDest->setText(k202);
            emit m.CBoxDest->exited();
            script.answerYes();
            m.BtnOK->click();
        });
        w.ToolButton1->click();
        QCOMPARE(test::roomState(db, k203), code(RoomState::ChangeRequested));
        // The line went with the merge and is on 202's bill exactly once, neither lost nor
        // doubled.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 菜品名称 = '开瓶费'"),
                        {{S("b"), test::billOf(db, k202)}}).toInt(), 1);
    }

    // Pictures of both dialogs in each way, when KTV_SCREENSHOT_DIR is set.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        // The events are processed before the picture is taken, so that the window has been laid
        // out and painted. A QVERIFY in here leaves only this function, and the remaining pictures
        // are still made.
        auto save = [&](QWidget *w, const QString &name) {
            w->show();
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
            w->hide();
        };
        const QString bill = open(k201);
        open(k202);
        open(S("000021"));
        TfrmMoveRoom move(nullptr, S("201"), k201, dm.get());
        for (int way : {0, 1, 2}) {
            move.CBoxType->setCurrentIndex(way);
            // The destination is shown filled in where the way has any to offer; with an empty
            // list the box stays empty.
            if (!move.CBoxDest->items().isEmpty()) move.CBoxDest->setText(move.CBoxDest->items().first());
            save(&move, S("move-room-way-%1").arg(way));
        }
        open(kHall1);
        TfrmMoveRoom hall(nullptr, S("大厅01"), kHall1, dm.get());
        save(&hall, S("move-room-instant-pay"));
        TfrmPatchBill patch(dm.get(), bill, k201, S("201"), dm.get());
        fill(patch, S("开瓶费"), S("12.5"), S("2"), S("03"));
        save(&patch, S("patch-bill"));
        // The filled-in line is dropped by cancelling, as the dialog was only shown for its
        // picture.
        patch.done(mrCancel);
    }

    void cleanupTestCase() { Clock::useSystem(); }
};

// Supplies main together with the application object the windows need.
QTEST_MAIN(TstMoveWindows)
#include "tst_movewindows.moc"
