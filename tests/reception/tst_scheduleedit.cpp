// The reservation editor and its day list on the demo venue: saving from
// the window (a table of outcomes), the noon rule, the booker's automatic
// plans and a change of the plan alone, the exclusive plan boxes, the
// member box, the room box with its type, area and picker filters, the
// notice strip, the day list, and the editor as the manager and the board
// open it.
#include "database/procs/ReserveProcs.h"
#include "platform/Clock.h"
#include "reception/DataModule.h"
#include "reception/FormChildRoomListReception.h"
#include "reception/FormSchedule.h"
#include "reception/FormScheduleEdit.h"
#include "reception/FormScheduleRoomList.h"
#include "reception/Screens.h"
#include "shared/FormFindMember.h"
#include "shared/FormSelectMan.h"
#include "shared/FormSelectRoom.h"
#include "tests/support/TestVenue.h"
#include <QInputMethodEvent>
#include <QRegularExpression>
#include <QtTest>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::reception;
using test::roomState;
using test::setRoomState;

namespace {
// Code of the room named 202. The room box shows a room as code and name, so this one reads
// "000014 | 202", and the stored reservation keeps just the code.
const QString k202 = QStringLiteral("000014");
const QDate kDay(2026, 3, 14);   // the business date of the tests' clock
const QString kDayText = QStringLiteral("2026-03-14");

// The column names, messages and guest names are Chinese literals in UTF-8, so they have to be
// decoded as such before they reach SQL or a comparison.
QString text(const char *s) { return QString::fromUtf8(s); }

// A reservation row as another station left it; with a room, the room
// holds it while it is open.
void reservation(const QSqlDatabase &db, const QString &no, const QString &room, const QString &guest,
                 const QString &reserved, int arrived = 0, int cancelled = 0)
{
    // The one time given goes into both 受理日期 and 预留日期, while 查询日期 is worked out from it by
    // procs::reservationDay. That is how a row for 02:00 on 15 March lands on the business day of
    // 14 March. With no room the COALESCE stores an empty name and 排房状态 becomes 0.
    execSql(db,
            text("INSERT INTO T_预订事务 (预订服务号, 受理日期, 预留日期, 查询日期, 客户姓名, 称谓, 预订房台代码, 预订房台名称, "
                 "排房状态, 预订受理否, 取消预订否, 订位人姓名, 手机) VALUES (:n, :r, :r, :d, :g, '先生', :c, "
                 "COALESCE((SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :c), ''), :a, :x, :k, '林小燕', '13900000000')"),
            {{text("n"), no}, {text("r"), reserved}, {text("d"), procs::reservationDay(reserved)}, {text("g"), guest},
             {text("c"), room}, {text("a"), room.isEmpty() ? 0 : 1}, {text("x"), arrived}, {text("k"), cancelled}});
    // An arrived or cancelled reservation leaves the room alone, so such a row can be added
    // without making the room look taken. State 1 is the reserved state the tests look for
    // afterwards.
    if (!room.isEmpty() && !arrived && !cancelled)
        execSql(db, text("UPDATE T_房台库 SET 房台状态代码 = 1, 预订服务号 = :n, 客户姓名 = :g WHERE 房台代码 = :c"),
                {{text("n"), no}, {text("g"), guest}, {text("c"), room}});
}

// Loads one reservation into ADOQuerySchedule as the manager's grid does.
void loadReservation(const QString &no)
{
    // An editor built with just a parent opens on the current row of this shared dataset, so this
    // call has to come before it. The constructor with two empty strings starts a new reservation
    // instead.
    DMod->RunQuery(DMod->ADOQuerySchedule, text("SELECT * FROM T_预订事务 WHERE 预订服务号 = :n"), {{text("n"), no}}, true);
}

QVariant stored(const QSqlDatabase &db, const QString &no, const char *column)
{
    // A column name cannot be bound as a parameter, so it is put into the SQL text, while the
    // number is bound. The result stays a QVariant so that callers can tell NULL from an empty
    // text.
    return scalar(db, text("SELECT %1 FROM T_预订事务 WHERE 预订服务号 = :n").arg(text(column)), {{text("n"), no}});
}

// Chooses a booker in the staff picker the editor opens.
dlg::ModalScript chooseBooker(const QString &code)
{
    // The script is handed the dialog as a plain QDialog and casts it unchecked, so it may be
    // queued only for a click that opens the staff picker. The list entries begin with the staff
    // code. If no entry matches, the picker's own current row is what gets accepted.
    return [code](QDialog *d) {
        auto *picker = static_cast<TfrmSelectMan *>(d);
        for (int i = 0; i < picker->ListBox->count(); ++i)
            if (picker->ListBox->item(i)->text().startsWith(code)) picker->ListBox->setCurrentRow(i);
        picker->BtnOKClick();
    };
}

// Types text as an input method commits it (keyClicks takes ASCII only).
void typeInto(QWidget *w, const QString &t)
{
    // The commit string goes in at the cursor and does not replace what is already there, so a
    // test that wants a new name in a filled field clears the field first. sendEvent delivers at
    // once, and the text is in the widget when this returns.
    QInputMethodEvent e;
    e.setCommitString(t);
    QCoreApplication::sendEvent(w, &e);
}

void shoot(QWidget *w, const char *name)
{
    // Without the variable nothing is grabbed or written, so an ordinary run leaves no picture
    // files behind.
    if (!qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR")) return;
    w->grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + QLatin1Char('/') + QString::fromLatin1(name));
}
} // namespace

// One venue database serves the whole class. init puts rooms, reservations, plan codes, the right
// and the clock back before each test. What it does not reset, such as the last reservation number
// and the room areas, carries over, so a test either reads the number afresh or restores what it
// changed.
class TstScheduleEdit : public test::VenueTest<TDMod> {
    Q_OBJECT

    QString lastNumber() { return scalar(db, text("SELECT 预订服务号 FROM T_最大预订服务号")).toString(); }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // The user name given here is the one saveFromTheWindow later expects in 操作员姓名 of the
        // saved row, so the two have to change together.
        openVenue({.userId = QStringLiteral("000003"), .userName = QStringLiteral("王芳")});
        ReadReceptionRights(*dm);
        setCoreDMod(dm.get());
    }

    // QtTest calls this before each test function and again before each row of its data table, so
    // the rows of a table do not see each other's reservations.
    void init()
    {
        // When no test database was set up there is nothing to reset, and the statements below
        // would have no connection to run on.
        if (!tdb) return;
        // Room states used in these tests are 0 for free, 1 for reserved and 3 for opened. Number
        // and guest are emptied together with the state, because a reserved room carries all
        // three.
        execSql(db, text("UPDATE T_房台库 SET 房台状态代码 = 0, 预订服务号 = '', 客户姓名 = ''"));
        execSql(db, text("DELETE FROM T_预订事务"));
        execSql(db, text("UPDATE T_高级经营权限人 SET 自动开退台方案代码 = ''"));
        // The data module lives as long as the class, and withoutTheRight switches this off, so it
        // is switched on again here for whichever test comes next.
        dm->RightReserve = true;
        DMod->ADOQuerySchedule->close();
        // The dataset is shared by the editors, the manager and the tests. Closing it and querying
        // the table just emptied leaves it open with no rows, so an unfinished insert or edit from
        // the previous test cannot leak into the next.
        DMod->RunQuery(DMod->ADOQuerySchedule, text("SELECT * FROM T_预订事务 WHERE 查询日期 = ''"), true);
        sent.clear();
        // At 19:30 the business date equals the calendar date, 14 March. A new editor proposes
        // this moment as the reserved time, which is why the tests expect 2026-03-14 19:30:00.
        Clock::setFixed(QDateTime(kDay, QTime(19, 30)));
    }

    // QtTest runs this after a failed test too, so a fixed clock, including the one noonRule
    // moves, does not outlive its test.
    void cleanup() { Clock::useSystem(); }

    void cleanupTestCase() { closeVenue(); }

    // ---- the save from the window

    void saveFromTheWindow_data()
    {
        // The columns rows and roomAfter are read from the database after the click, so a row of
        // the table states both what the user sees and what was really stored.
        QTest::addColumn<QString>("setup");     // what another station did first
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("result");        // -1: the dialog stays open
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("roomAfter");
        QTest::newRow("no room") << "" << "" << "" << 0 << 1 << 1 << 0;
        QTest::newRow("free room") << "" << "000014 | 202" << "" << 0 << 1 << 1 << 1;
        // The other station holds 202 at 23:00 and the new reservation is for 19:30, yet it is
        // refused, because the check goes by day and not by hour. The one row and the room state 1
        // expected here belong to the other reservation.
        QTest::newRow("reserved that day at another hour")
            << "reserved" << "000014 | 202" << text("房台：(000014 | 202) 在 2026-03-14 已经被预订。请选择其他房台。")
            << int(MsgIcon::Warning) << -1 << 1 << 1;
        // The code exists but the name beside it does not belong to it. Both halves have to agree,
        // so nothing is stored and the room stays free.
        QTest::newRow("unknown name") << "" << "000014 | 999" << text("预订房台名称和代码有误，请核对。") << int(MsgIcon::Error)
                                      << -1 << 0 << 0;
        // Here the window closes with result 2 after the message, without a row. The room keeps
        // state 3, so the refused save must not turn an opened room into a reserved one.
        QTest::newRow("opened meanwhile") << "opened" << "000014 | 202" << text("房台名称已经发生改变，请核对!!!。")
                                          << int(MsgIcon::Error) << 2 << 0 << 3;
        QTest::newRow("time not complete") << "bad time" << "" << text("你输入的日期时间不完整或不符合日期时间的格式！\n\n请按照：2004-01-01 11:01:00 的格式填写完整。")
                                           << int(MsgIcon::Error) << -1 << 0 << 0;
    }
    void saveFromTheWindow()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, setup);
        QFETCH(QString, box);
        QFETCH(QString, message);
        QFETCH(int, result);
        // This reservation has to exist before the window opens, while the "opened" case changes
        // the room after its text is in the box. The two setups thus cover a room already taken
        // and one lost while the user was filling in the form.
        if (setup == QLatin1String("reserved")) reservation(db, QStringLiteral("S0000000000009"), k202, text("甲"), kDayText + text(" 23:00:00"));
        TfrmScheduleEdit w(nullptr, QString(), QString());
        QVERIFY(w.ready());
        // The number is drawn when the window opens, not at the save, so it already equals the
        // last number handed out.
        const QString no = DMod->ADOQuerySchedule->field(text("预订服务号")).asTrimmed();
        QCOMPARE(no, lastNumber());
        QCOMPARE(w.DBCBoxTitle->currentText(), text("先生"));
        QCOMPARE(w.DBEditScheduleDateTime->text(), text("2026-03-14 19:30:00"));
        typeInto(w.DBEditGuest, text("乙"));
        if (setup == QLatin1String("bad time")) {
            // In "2026-03-14 19:30:00" the date takes positions 0 to 9 and the blank position 10,
            // so 11 is the first digit of the hour. Deleting there leaves a time that is no longer
            // complete.
            w.DBEditScheduleDateTime->setCursorPosition(11);
            QTest::keyClick(w.DBEditScheduleDateTime, Qt::Key_Delete);
            QTest::keyClick(w.DBEditScheduleDateTime, Qt::Key_Delete);
        }
        w.CBox_SchedRoom->setEditText(box);
        // Done after the room text is in the box and before the click, so the editor meets a room
        // that was free when it was chosen.
        if (setup == QLatin1String("opened")) setRoomState(db, k202, 3);
        dlg::Script s;
        // The value -1 stands for "finished was not emitted". QDialog::result() could not show
        // this, since it is 0 both for a dialog that is still open and for one that was rejected.
        int closed = -1;
        connect(&w, &QDialog::finished, this, [&](int r) { closed = r; });
        w.BtnAdd->click();
        QCOMPARE(s.lastMessage(), message);
        // The icon is compared only when a message is expected, because without one the record
        // list may be empty and last() needs an element.
        if (!message.isEmpty()) QTEST(int(s.records.last().icon), "icon");
        QCOMPARE(closed, result);
        QTEST(scalar(db, text("SELECT COUNT(*) FROM T_预订事务")).toInt(), "rows");
        QTEST(roomState(db, k202), "roomAfter");
        Dataset *q = DMod->ADOQuerySchedule;
        if (result == 1) {
            // The caller sees the saved row.
            QCOMPARE(q->state(), Dataset::Browse);
            QCOMPARE(q->field(text("预订服务号")).asTrimmed(), no);
            QCOMPARE(q->field(text("排房状态")).asInt(), box.isEmpty() ? 0 : 1);
            QCOMPARE(q->field(text("查询日期")).asTrimmed(), kDayText);
            QCOMPARE(stored(db, no, "客户姓名").toString(), text("乙"));
            QCOMPARE(stored(db, no, "操作员姓名").toString(), text("王芳"));
            // The room row carries the guest's name as well as the state, so the save has to write
            // both tables.
            if (!box.isEmpty()) QCOMPARE(scalar(db, text("SELECT 客户姓名 FROM T_房台库 WHERE 房台代码 = :c"), {{text("c"), k202}}).toString(), text("乙"));
        } else if (result == -1) {
            QCOMPARE(q->state(), Dataset::Insert);   // still being edited
        } else {
            // The window is closed but the dataset lives on. A change left pending in it would
            // reach the next editor or the manager's grid.
            QVERIFY(!q->isModified());
        }
    }

    // Enter in a field takes "确定" with its checks: the save happens, or
    // its refusal is shown; on a button Enter is that button's.
    void enterTakesTheDefault_data()
    {
        // The field is given by object name and looked up with findChild, so renaming a widget in
        // the editor breaks its row here rather than the build.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");   // -1: the dialog stays open
        QTest::addColumn<int>("rows");
        QTest::newRow("guest name") << "DBEditGuest" << "" << "" << 1 << 1;
        QTest::newRow("form of address") << "DBCBoxTitle" << "" << "" << 1 << 1;
        QTest::newRow("deposit") << "DBEditDeposit" << "" << "" << 1 << 1;
        QTest::newRow("reserved time") << "DBEditScheduleDateTime" << "" << "" << 1 << 1;
        QTest::newRow("remarks") << "DBEditRemark" << "" << "" << 1 << 1;
        QTest::newRow("room box") << "CBox_SchedRoom" << "000014 | 202" << "" << 1 << 1;
        QTest::newRow("room box, refused") << "CBox_SchedRoom" << "000014 | 999" << text("预订房台名称和代码有误，请核对。") << -1 << 0;
        // Enter on the tick box saves and does not toggle it. A toggle would open the member
        // search and leave no row.
        QTest::newRow("member box") << "DBChkBoxMember" << "" << "" << 1 << 1;
        QTest::newRow("on 取消") << "BitBtn1" << "" << "" << int(mrCancel) << 0;
    }
    void enterTakesTheDefault()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, field);
        QFETCH(QString, box);
        QFETCH(QString, message);
        TfrmScheduleEdit w(nullptr, QString(), QString());
        // The window is shown here, unlike in the save table, because QDialog's own handling of
        // Enter clicks a default button only while that button is visible.
        w.show();
        QCoreApplication::processEvents();
        typeInto(w.DBEditGuest, text("乙"));
        w.CBox_SchedRoom->setEditText(box);
        auto *target = w.findChild<QWidget *>(field);
        QVERIFY(target);
        // An editable combo box takes its keys through its inner line edit, so the key is sent
        // there, as it would arrive from a real keyboard. A combo box without one gets the key
        // itself.
        if (auto *combo = qobject_cast<QComboBox *>(target); combo && combo->lineEdit()) target = combo->lineEdit();
        dlg::Script s;
        int closed = -1;
        connect(&w, &QDialog::finished, this, [&](int r) { closed = r; });
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(s.lastMessage(), message);
        QTEST(closed, "result");
        QTEST(scalar(db, text("SELECT COUNT(*) FROM T_预订事务")).toInt(), "rows");
    }

    // The editor opens on the first field to fill, not on the read-only
    // reservation number.
    void opensOnTheFirstFieldToFill()
    {
        KTV_REQUIRE_ENGINE();
        TfrmScheduleEdit w(nullptr, QString(), QString());
        w.show();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // window is activated and the pending events are handled before the focus is read.
        QApplication::setActiveWindow(&w);
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus == w.DBEditScheduleDateTime, qPrintable(focus ? focus->objectName() : QStringLiteral("none")));
    }

    // The room box is checked again at "确定", wherever the focus is: a
    // second click after the refusal saves nothing; a part of a room's
    // text takes that room.
    void roomCheckedAgainAtSave()
    {
        KTV_REQUIRE_ENGINE();
        TfrmScheduleEdit w(nullptr, QString(), QString());
        typeInto(w.DBEditGuest, text("乙"));
        w.CBox_SchedRoom->setEditText(QStringLiteral("xyz"));
        dlg::Script s;
        int closed = -1;
        connect(&w, &QDialog::finished, this, [&](int r) { closed = r; });
        // Each click must add exactly one message, so after click 2 there are two records. If the
        // first refusal had marked the box as checked, the second click would save and the count
        // of rows would give it away.
        for (int click = 1; click <= 2; ++click) {
            w.BtnAdd->click();
            QCOMPARE(s.records.size(), click);
            QVERIFY(s.lastMessage().startsWith(text("您输入的房台不存在，请核对。")));
            QCOMPARE(closed, -1);
            QCOMPARE(scalar(db, text("SELECT COUNT(*) FROM T_预订事务")).toInt(), 0);
        }
        // "202" is found inside the entry "000014 | 202", and it is that entry's code that is
        // stored, not the typed part.
        w.CBox_SchedRoom->setEditText(QStringLiteral("202"));
        w.BtnAdd->click();
        QCOMPARE(closed, int(mrOk));
        const QString no = DMod->ADOQuerySchedule->field(text("预订服务号")).asTrimmed();
        QCOMPARE(stored(db, no, "预订房台代码").toString().trimmed(), k202);
        QCOMPARE(roomState(db, k202), 1);
    }

    // A stored reservation naming a room that does not exist is cancelled
    // all the same; no room changes.
    void reservationNamingNoRoomCanBeCancelled()
    {
        KTV_REQUIRE_ENGINE();
        const QString no = QStringLiteral("S0000000000501");
        // Created without a room and given the unknown code afterwards, so 排房状态 stays 0 and no
        // room row is touched by the setup.
        reservation(db, no, QString(), text("甲"), kDayText + text(" 21:00:00"));
        execSql(db, text("UPDATE T_预订事务 SET 预订房台代码 = 'xyz' WHERE 预订服务号 = :n"), {{text("n"), no}});
        // Counts the rooms that are not free before the cancellation. The same count afterwards
        // shows that releasing an unknown room changed none of them into or out of the free state.
        const QString rooms = scalar(db, text("SELECT COUNT(*) FROM T_房台库 WHERE 房台状态代码 <> 0")).toString();
        QVERIFY(procs::cancelReservation(db, no, text("客户电话取消。"), kDayText + text(" 20:00:00"), text("王芳"),
                                         QStringLiteral("000003"))
                    .done());
        QCOMPARE(stored(db, no, "取消预订否").toInt(), 1);
        QCOMPARE(scalar(db, text("SELECT COUNT(*) FROM T_房台库 WHERE 房台状态代码 <> 0")).toString(), rooms);
    }

    // Opening and cancelling a new reservation uses up its number.
    void cancelledNewReservationLeavesAGap()
    {
        KTV_REQUIRE_ENGINE();
        const QString before = lastNumber();
        {
            // The inner block destroys the editor before the checks, so they see what remains in
            // the database and the shared dataset once the window is gone.
            TfrmScheduleEdit w(nullptr, QString(), QString());
            w.BitBtn1->click();
            QCOMPARE(w.result(), int(mrCancel));
        }
        // The numbers are compared as texts, which gives the right order as long as they keep a
        // fixed width with leading zeros.
        QVERIFY(lastNumber() > before);
        QCOMPARE(scalar(db, text("SELECT COUNT(*) FROM T_预订事务")).toInt(), 0);
        QVERIFY(!DMod->ADOQuerySchedule->isModified());
    }

    // ---- the noon rule: the reserved time's business date and the
    // manager's "查看今日预订"

    void noonRule_data()
    {
        QTest::addColumn<QTime>("at");
        QTest::addColumn<QString>("day");
        QTest::newRow("11:00") << QTime(11, 0) << QStringLiteral("2026-03-13");
        // Noon itself still counts as the day before, and one second later the new business day
        // starts. This pair of rows pins down which side of the limit is included.
        QTest::newRow("12:00:00") << QTime(12, 0) << QStringLiteral("2026-03-13");
        QTest::newRow("12:00:01") << QTime(12, 0, 1) << QStringLiteral("2026-03-14");
    }
    void noonRule()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QTime, at);
        QFETCH(QString, day);
        const QString reserved = QDateTime(kDay, at).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        {
            TfrmScheduleEdit w(nullptr, QString(), QString());
            w.DBEditScheduleDateTime->setText(reserved);
            // The time is put into the edit and also straight into the dataset field, so the save
            // does not depend on the edit passing on a text that nobody typed.
            DMod->ADOQuerySchedule->setValue(text("预留日期"), reserved);
            w.BtnAdd->click();
            QCOMPARE(w.result(), int(mrOk));
            QCOMPARE(DMod->ADOQuerySchedule->field(text("查询日期")).asTrimmed(), day);
        }
        // The manager at that moment lists the reservations of that day.
        reservation(db, QStringLiteral("S0000000000101"), QString(), text("前一日"), text("2026-03-13 20:00:00"));
        // Both listed reservations are for 20:00, well after noon, so each belongs to its own
        // calendar day. With the clock at 12:00:00 on 14 March the manager must list the one of
        // the 13th, and at 12:00:01 the one of the 14th.
        reservation(db, QStringLiteral("S0000000000102"), QString(), text("当日"), text("2026-03-14 20:00:00"));
        Clock::setFixed(QDateTime(kDay, at));
        // Opening the manager fills the shared dataset with its list, so it has to exist before
        // the rows are read from that dataset below.
        TfrmSchedule manager(nullptr);
        QStringList guests;
        Dataset *q = DMod->ADOQuerySchedule;
        for (q->first(); !q->eof(); q->next()) guests << q->field(text("客户姓名")).asTrimmed();
        QVERIFY(guests.contains(day == kDayText ? text("当日") : text("前一日")));
        QVERIFY(!guests.contains(day == kDayText ? text("前一日") : text("当日")));
        QCOMPARE(manager.CurrentFilter, day);
    }

    // ---- the booker and his plan

    void bookerPlans()
    {
        KTV_REQUIRE_ENGINE();
        // 黄志强 cancels at 21:30 (type 2), 林小燕 opens at 20:00 (type 1).
        execSql(db, text("UPDATE T_高级经营权限人 SET 自动开退台方案代码 = '01' WHERE 员工代码 = '000011'"));
        execSql(db, text("UPDATE T_高级经营权限人 SET 自动开退台方案代码 = '02' WHERE 员工代码 = '000012'"));
        // The reservation is for 15 March while the clock stands at 14 March. The automatic times
        // must therefore take the reservation's day: a plan hour of 21:30 becomes 2026-03-15
        // 21:30:00.
        reservation(db, QStringLiteral("S0000000000201"), QString(), text("甲"), text("2026-03-15 19:00:00"));
        loadReservation(QStringLiteral("S0000000000201"));
        TfrmScheduleEdit w(nullptr);
        QVERIFY(!w.ChkBoxAutoOpen->isChecked() && !w.ChkBoxAutoCancel->isChecked());
        dlg::Script s;
        // The script is queued before the click, because the click opens the picker as a modal
        // dialog and does not return until that dialog is closed.
        s.onModal(chooseBooker(QStringLiteral("000011")));
        w.BtnSelectMan->click();
        QCOMPARE(w.DBEditBooker->text(), text("黄志强"));
        QVERIFY(w.ChkBoxAutoCancel->isChecked() && !w.ChkBoxAutoOpen->isChecked());
        QCOMPARE(w.EditAutoCancelTime->text(), text("2026-03-15 21:30:00"));
        QVERIFY(w.EditAutoCancelTime->isEnabled() && !w.EditAutoOpenTime->isEnabled());
        // Type 1 after type 2: only "自动开台", the cancel time cleared.
        s.onModal(chooseBooker(QStringLiteral("000012")));
        w.BtnSelectMan->click();
        QVERIFY(w.ChkBoxAutoOpen->isChecked() && !w.ChkBoxAutoCancel->isChecked());
        QCOMPARE(w.EditAutoOpenTime->text(), text("2026-03-15 20:00:00"));
        // This is how an empty masked time reads: the blanks are dropped and the separators of the
        // mask remain. A comparison with an empty string would fail.
        QCOMPARE(w.EditAutoCancelTime->text(), text("-- ::"));
        // A booker without a plan keeps the plan as it is.
        execSql(db, text("UPDATE T_高级经营权限人 SET 自动开退台方案代码 = '' WHERE 员工代码 = '000011'"));
        s.onModal(chooseBooker(QStringLiteral("000011")));
        w.BtnSelectMan->click();
        QVERIFY(w.ChkBoxAutoOpen->isChecked());
        QCOMPARE(w.EditAutoOpenTime->text(), text("2026-03-15 20:00:00"));
        w.BtnAdd->click();
        QCOMPARE(w.result(), int(mrOk));
        // The booker saved is the last one chosen, 000011, while the plan saved is still the
        // opening plan of 000012. Booker and plan are stored separately, and choosing a booker
        // without a plan does not reset the latter.
        QCOMPARE(stored(db, QStringLiteral("S0000000000201"), "订位人代码").toString(), QStringLiteral("000011"));
        QCOMPARE(stored(db, QStringLiteral("S0000000000201"), "自动开退台类型").toInt(), 1);
        QCOMPARE(stored(db, QStringLiteral("S0000000000201"), "自动开退台时间").toString(), text("2026-03-15 20:00:00"));
    }

    // Ticking a plan box on a reservation that is otherwise unchanged
    // saves it; the boxes exclude each other.
    void planAloneIsAChange()
    {
        KTV_REQUIRE_ENGINE();
        reservation(db, QStringLiteral("S0000000000301"), k202, text("甲"), text("2026-03-14 21:00:00"));
        // There is no WHERE because the reservation above is the only row after init.
        execSql(db, text("UPDATE T_预订事务 SET 自动开退台类型 = 2, 自动开退台时间 = '2026-03-14 22:00:00'"));
        loadReservation(QStringLiteral("S0000000000301"));
        TfrmScheduleEdit w(nullptr);
        QVERIFY(w.ChkBoxAutoCancel->isChecked());
        QCOMPARE(w.EditAutoCancelTime->text(), text("2026-03-14 22:00:00"));
        // Reading the stored plan into the boxes must not count as a change, so the dataset stays
        // in Browse until the user's click below puts it into Edit. Otherwise just opening a
        // reservation would leave something to save.
        QCOMPARE(DMod->ADOQuerySchedule->state(), Dataset::Browse);
        w.ChkBoxAutoOpen->click();
        QVERIFY(w.ChkBoxAutoOpen->isChecked() && !w.ChkBoxAutoCancel->isChecked());
        QVERIFY(!w.EditAutoCancelTime->isEnabled() && w.EditAutoOpenTime->isEnabled());
        QCOMPARE(w.EditAutoCancelTime->text(), text("-- ::"));
        QCOMPARE(DMod->ADOQuerySchedule->state(), Dataset::Edit);
        w.EditAutoOpenTime->setText(text("2026-03-14 20:30:00"));
        // Unticking keeps the text and disables the box; ticking again enables it.
        w.ChkBoxAutoOpen->click();
        QVERIFY(!w.EditAutoOpenTime->isEnabled());
        QCOMPARE(w.EditAutoOpenTime->text(), text("2026-03-14 20:30:00"));
        w.ChkBoxAutoOpen->click();
        w.CBox_SchedRoom->setEditText(QStringLiteral("000014 | 202"));
        w.BtnAdd->click();
        QCOMPARE(w.result(), int(mrOk));
        QCOMPARE(stored(db, QStringLiteral("S0000000000301"), "自动开退台类型").toInt(), 1);
        QCOMPARE(stored(db, QStringLiteral("S0000000000301"), "自动开退台时间").toString(), text("2026-03-14 20:30:00"));
        QCOMPARE(roomState(db, k202), 1);
        // Unticking both stores no plan.
        loadReservation(QStringLiteral("S0000000000301"));
        TfrmScheduleEdit again(nullptr);
        // The box is ticked when the window opens, as type 1 was saved above, so this single click
        // unticks it and leaves neither plan.
        again.ChkBoxAutoOpen->click();
        again.CBox_SchedRoom->setEditText(QStringLiteral("000014 | 202"));
        again.BtnAdd->click();
        QCOMPARE(stored(db, QStringLiteral("S0000000000301"), "自动开退台类型").toInt(), 0);
        // The time is expected to be NULL together with type 0, so no old time stays behind in a
        // row without a plan.
        QVERIFY(stored(db, QStringLiteral("S0000000000301"), "自动开退台时间").isNull());
    }

    // Unticking the member box clears the guest and the card; ticking it
    // takes the member chosen in the member search, and a search closed
    // without a choice leaves the box unticked.
    void memberBox()
    {
        KTV_REQUIRE_ENGINE();
        reservation(db, QStringLiteral("S0000000000401"), QString(), text("会员甲"), text("2026-03-14 21:00:00"));
        execSql(db, text("UPDATE T_预订事务 SET 启用会员预订 = 1, 会员卡编号 = '100001'"));
        loadReservation(QStringLiteral("S0000000000401"));
        TfrmScheduleEdit w(nullptr);
        QVERIFY(w.DBChkBoxMember->isChecked());
        QCOMPARE(w.DBEditCardNo->text(), QStringLiteral("100001"));
        // The box is ticked on opening, so this click unticks it. It needs no dialog script, since
        // the member search opens only on ticking.
        w.DBChkBoxMember->click();
        QCOMPARE(w.DBEditGuest->text(), QString());
        QCOMPARE(w.DBEditCardNo->text(), QString());
        dlg::Script s;
        s.modalResult(mrCancel);
        w.DBChkBoxMember->click();
        QCOMPARE(s.records.size(), 1);
        QCOMPARE(s.records.first().objectName, QStringLiteral("TfrmFindMember"));
        QVERIFY(!w.DBChkBoxMember->isChecked());
        w.BtnAdd->click();
        QCOMPARE(stored(db, QStringLiteral("S0000000000401"), "启用会员预订").toInt(), 0);
        QVERIFY(stored(db, QStringLiteral("S0000000000401"), "会员卡编号").isNull());
        QCOMPARE(stored(db, QStringLiteral("S0000000000401"), "客户姓名").toString(), QString());

        // Opens on the same reservation without loading it again, because the save above leaves
        // the shared dataset on that row.
        TfrmScheduleEdit again(nullptr);
        s.onModal([](QDialog *d) {
            auto *find = static_cast<TfrmFindMember *>(d);
            // The search is driven through its own handlers: the card number is entered, the
            // search run and the result accepted. Guest name and card in the editor then come from
            // the member found, not from anything typed there.
            find->EditMemberCardNo->setText(QStringLiteral("100002"));
            find->BtnFindClick();
            find->BtnOKClick();
        });
        again.DBChkBoxMember->click();
        QVERIFY(again.DBChkBoxMember->isChecked());
        QCOMPARE(again.DBEditGuest->text(), text("林美玲"));
        QCOMPARE(again.DBEditCardNo->text(), QStringLiteral("100002"));
        again.BtnAdd->click();
        QCOMPARE(stored(db, QStringLiteral("S0000000000401"), "启用会员预订").toInt(), 1);
        QCOMPARE(stored(db, QStringLiteral("S0000000000401"), "会员卡编号").toString().trimmed(), QStringLiteral("100002"));
        QCOMPARE(stored(db, QStringLiteral("S0000000000401"), "客户姓名").toString().trimmed(), text("林美玲"));
    }

    // ---- the room box

    void roomBox()
    {
        KTV_REQUIRE_ENGINE();
        // The room is occupied before the editor is built, because the full room list is filled on
        // opening and leaves out rooms that are not free.
        setRoomState(db, QStringLiteral("000013"), 3);
        TfrmScheduleEdit w(nullptr, QString(), QString());
        QStringList items;
        for (int i = 0; i < w.CBox_SchedRoom->count(); ++i) items << w.CBox_SchedRoom->itemText(i);
        QVERIFY(items.contains(QStringLiteral("000014 | 202")));
        QVERIFY(!items.contains(QStringLiteral("000013 | 201")));   // occupied
        // The area box narrows the list to its rooms, whatever their state.
        dlg::Script s;
        // Typed before the area is chosen, to show that refilling the list does not wipe the text.
        // The text is not checked at this point either, though no such room exists.
        w.CBox_SchedRoom->setEditText(QStringLiteral("999"));
        w.DBCBox_RoomPlace->choose(text("三楼包房"));
        w.DBCBox_RoomTypeChange();
        items.clear();
        for (int i = 0; i < w.CBox_SchedRoom->count(); ++i) items << w.CBox_SchedRoom->itemText(i);
        QCOMPARE(items.size(), 10);
        QCOMPARE(items.first(), QStringLiteral("000027 | 301"));
        QCOMPARE(w.CBox_SchedRoom->currentText(), QStringLiteral("999"));   // the typed text stays
        // The picker offers the rooms of that area that may be reserved.
        setRoomState(db, QStringLiteral("000027"), 3);
        // Room 000027 has just become occupied, so of the area's ten rooms the picker offers nine.
        // The list now starts after 000027, and its second record is 000029, which is the one
        // accepted here.
        int offered = -1;
        s.onModal([&](QDialog *d) {
            auto *picker = static_cast<TfrmSelectRoom *>(d);
            offered = picker->ADOQueryRoomList->recordCount();
            picker->ADOQueryRoomList->setRecNo(2);
            picker->BtnOKClick();
        });
        w.BtnSelectRoomClick();
        QCOMPARE(offered, 9);
        QCOMPARE(w.CBox_SchedRoom->currentText(), QStringLiteral("000029 | 303"));
        // A part of an entry takes the first entry that contains it, with
        // its type and area.
        w.CBox_SchedRoom->setEditText(QStringLiteral("304"));
        w.CBox_SchedRoomExit();
        QCOMPARE(w.CBox_SchedRoom->currentText(), QStringLiteral("000030 | 304"));
        QCOMPARE(w.DBCBox_RoomType->currentText(), text("中包"));
        QCOMPARE(w.DBCBox_RoomPlace->currentText(), text("三楼包房"));
        w.CBox_SchedRoom->setEditText(QStringLiteral("999"));
        // The same "999" that survived the change of area is refused on leaving the box, so the
        // check belongs to the exit and the save, not to the refill.
        w.CBox_SchedRoomExit();
        QVERIFY(s.lastMessage().startsWith(text("您输入的房台不存在，请核对。")));
    }

    // Area and type prefixes are texts, not patterns.
    void areaPrefixIsEscaped()
    {
        KTV_REQUIRE_ENGINE();
        // In a LIKE pattern "_" stands for one character and "%" for any run of them. Unescaped,
        // both "A_" and "A%" would match A_B, AxB and A%, giving three rooms each. Escaped, each
        // finds just the area that really starts with it.
        execSql(db, text("INSERT INTO T_房台区域 (房台区域代码, 房台区域描述) VALUES ('05', 'A_B'), ('06', 'AxB'), ('07', 'A%')"));
        execSql(db, text("UPDATE T_房台库 SET 房台区域代码 = '05' WHERE 房台代码 = '000037'"));
        execSql(db, text("UPDATE T_房台库 SET 房台区域代码 = '06' WHERE 房台代码 = '000038'"));
        execSql(db, text("UPDATE T_房台库 SET 房台区域代码 = '07' WHERE 房台代码 = '000039'"));
        auto rooms = [&](const QString &area) {
            TRoomFilter f;
            f.areaPrefix = area;
            TfrmSelectRoom picker(nullptr, f, dm.get());
            QStringList out;
            Dataset *q = picker.ADOQueryRoomList;
            for (q->first(); !q->eof(); q->next()) out << q->field(text("房台名称")).asTrimmed();
            return out;
        };
        QCOMPARE(rooms(QStringLiteral("A_")), QStringList{QStringLiteral("VIP1")});
        QCOMPARE(rooms(QStringLiteral("A%")), QStringList{QStringLiteral("VIP3")});
        // The plain prefix "A" finds the three rooms, which shows that the single results above
        // come from escaping and not from rooms missing in the setup.
        QCOMPARE(rooms(QStringLiteral("A")).size(), 3);
        {
            // The editor builds its own room list apart from the picker, so the same area is tried
            // there too.
            TfrmScheduleEdit w(nullptr, QString(), QString());
            w.DBCBox_RoomPlace->choose(QStringLiteral("A_B"));
            w.DBCBox_RoomTypeChange();
            QCOMPARE(w.CBox_SchedRoom->count(), 1);
            QCOMPARE(w.CBox_SchedRoom->itemText(0), QStringLiteral("000037 | VIP1"));
        }
        // init does not reset areas, so the three rooms go back to area 04 and the added areas are
        // removed here. Otherwise later tests would see them.
        execSql(db, text("UPDATE T_房台库 SET 房台区域代码 = '04' WHERE 房台代码 IN ('000037', '000038', '000039')"));
        execSql(db, text("DELETE FROM T_房台区域 WHERE 房台区域代码 IN ('05', '06', '07')"));
    }

    // ---- the notice strip

    void notice_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("reserved");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        const QString past = QStringLiteral("2026-03-14 19:00:00"), later = QStringLiteral("2026-03-14 21:00:00");
        // Both flags are set, so this row fixes the order of the checks: arrived is asked before
        // cancelled. Its time has passed too, and that is asked last.
        QTest::newRow("arrived first") << true << true << past << text("当前预订客人已到位。") << QColor(255, 221, 221);
        QTest::newRow("cancelled") << false << true << past << text("当前预订事务已在：2026-03-14 18:00:00被取消。")
                                   << QColor(Qt::white);
        QTest::newRow("past its time") << false << false << past
                                       << text("当前预订事务已经超过预留时间，请考虑是否取消预订。") << QColor(245, 244, 216);
        // With the clock at 19:30 and the guest due at 21:00 there is nothing to report: the text
        // is empty and the colour is an invalid QColor, not white.
        QTest::newRow("still to come") << false << false << later << QString() << QColor();
    }
    void notice()
    {
        QFETCH(bool, arrived);
        QFETCH(bool, cancelled);
        QFETCH(QString, reserved);
        // The notice depends on nothing but its arguments, the present moment included, so neither
        // a window nor the database is needed here.
        const ScheduleNotice n = scheduleNotice(arrived, cancelled, QStringLiteral("2026-03-14 18:00:00"), reserved,
                                                QDateTime(kDay, QTime(19, 30)));
        QTEST(n.text, "text");
        QTEST(n.colour, "colour");
    }

    void dateTimeChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        // An empty time passes, since leaving the box without filling it in must not trap the
        // user. The check starts once something has been typed.
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("complete") << QStringLiteral("2026-03-14 21:00:00") << true;
        // All digits are there, so the mask is satisfied. What fails is the calendar, as February
        // has no 30th day.
        QTest::newRow("no such day") << QStringLiteral("2026-02-30 21:00:00") << false;
        QTest::newRow("part") << QStringLiteral("2026-03-14 21") << false;
    }
    void dateTimeChecks()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        TfrmScheduleEdit w(nullptr, QString(), QString());
        // The time box is enabled only while its tick box is on, so it is ticked first. The
        // clear() after it makes the typing start from an empty mask.
        w.ChkBoxAutoOpen->click();
        w.EditAutoOpenTime->clear();
        // The mask supplies the separators, so just the digits are typed: "2026-03-14 21:00:00"
        // becomes 20260314210000. The row "part" types 2026031421 and leaves minutes and seconds
        // blank.
        QTest::keyClicks(w.EditAutoOpenTime, QString(typed).remove(QLatin1Char('-')).remove(QLatin1Char(':')).remove(QLatin1Char(' ')));
        dlg::Script s;
        QCOMPARE(w.EditAutoOpenTimeExit(w.EditAutoOpenTime), ok);
        QCOMPARE(s.records.size(), ok ? 0 : 1);
    }

    // ---- the day list

    void dayList()
    {
        KTV_REQUIRE_ENGINE();
        // Of the six reservations three belong on the list: 20:00, 22:00 and 02:00 the next
        // morning, which is before noon and so still the business day of 14 March. The arrived,
        // the cancelled and the next day's one drop out. They are added out of time order to test
        // the sorting.
        reservation(db, QStringLiteral("S0000000000501"), QStringLiteral("000015"), text("晚到"), text("2026-03-14 22:00:00"));
        reservation(db, QStringLiteral("S0000000000502"), QString(), text("早到"), text("2026-03-14 20:00:00"));
        reservation(db, QStringLiteral("S0000000000503"), QString(), text("已到"), text("2026-03-14 20:30:00"), 1);
        reservation(db, QStringLiteral("S0000000000504"), QString(), text("已取消"), text("2026-03-14 20:40:00"), 0, 1);
        reservation(db, QStringLiteral("S0000000000505"), QString(), text("明日"), text("2026-03-15 20:00:00"));
        reservation(db, QStringLiteral("S0000000000506"), QString(), text("凌晨"), text("2026-03-15 02:00:00"));
        // Shown from an editor of another day's reservation: today's list.
        loadReservation(QStringLiteral("S0000000000505"));
        TfrmScheduleEdit w(nullptr);
        dlg::Script s;
        QStringList cards;
        s.onModal([&](QDialog *d) {
            auto *list = static_cast<TfrmScheduleRoomList *>(d);
            // A failed check inside the script leaves the script, not the test function. The cards
            // are therefore collected in an outer variable and compared after the dialog has
            // closed.
            QCOMPARE(list->windowTitle(), text("预定事务明细"));
            QCOMPARE(list->LabelCount->text(), text("预订事务共：3笔"));
            QVERIFY(!list->BtnDetail->isEnabled());
            // QLabel is itself a QFrame, so a search by type alone would return the labels inside
            // the cards as well. The name pattern keeps the search to the card frames.
            for (QFrame *card : list->Cards->findChildren<QFrame *>(QRegularExpression(QStringLiteral("^Card")))) {
                QStringList lines;
                for (QLabel *l : card->findChildren<QLabel *>()) lines << l->text();
                cards << lines.join(QLatin1Char('/'));
            }
            shoot(list, "reception-schedule-daylist.png");
            list->BtnClose->click();
        });
        w.BtnViewScheduleRoomByDate->click();
        QCOMPARE(cards.size(), 3);
        // The first label of a card is the room name. This reservation has no room, so the joined
        // text starts with the slash, whereas the next card starts with 203.
        QCOMPARE(cards.first(), text("/日期：2026-03-14 20:00:00/订位人：林小燕/客户姓名：早到/手机：13900000000/电话："));
        QVERIFY(cards[1].startsWith(text("203/日期：2026-03-14 22:00:00")));
        QVERIFY(cards[2].contains(text("凌晨")));
    }

    // ---- as the manager and the board open it

    void fromTheManager()
    {
        KTV_REQUIRE_ENGINE();
        reservation(db, QStringLiteral("S0000000000601"), k202, text("今日"), text("2026-03-14 21:00:00"));
        // Yesterday's row gives the tree a day before today under the same month. It becomes the
        // first day there, and the double click further down picks it.
        reservation(db, QStringLiteral("S0000000000602"), QString(), text("昨日"), text("2026-03-13 21:00:00"));
        TfrmSchedule manager(nullptr);
        manager.resize(1100, 600);
        shoot(&manager, "reception-schedule-manager.png");
        dlg::Script s;
        // Today's assigned reservation: the room stays, "确定" saves.
        bool roomFixed = false, canSave = false;
        s.onModal([&](QDialog *d) {
            auto *w = static_cast<TfrmScheduleEdit *>(d);
            roomFixed = !w->CBox_SchedRoom->isEnabled() && !w->BtnSelectRoom->isEnabled();
            canSave = !w->BtnAdd->isHidden() && w->BtnAdd->isEnabled();
            QCOMPARE(w->CBox_SchedRoom->currentText(), QStringLiteral("000014 | 202"));
            // The field already holds the stored name, and committed text is inserted at the
            // cursor, so without this the old and new names would run together.
            w->DBEditGuest->clear();
            typeInto(w->DBEditGuest, text("今日乙"));
            w->BtnAdd->click();
        });
        manager.Action_ModifieExecute();
        QVERIFY(roomFixed && canSave);
        // The guest was renamed in the reservation, and the room's copy of the name has to follow
        // even though the room itself was not changed.
        QCOMPARE(scalar(db, text("SELECT 客户姓名 FROM T_房台库 WHERE 房台代码 = :c"), {{text("c"), k202}}).toString(), text("今日乙"));
        QCOMPARE(roomState(db, k202), 1);
        // Another day's reservation is only viewed.
        manager.TreeViewDblClick(manager.TreeView->topLevelItem(0)->child(0)->child(0));
        s.onModal([&](QDialog *d) {
            auto *w = static_cast<TfrmScheduleEdit *>(d);
            // The flag is still true from the first dialog, so finding it false afterwards proves
            // both that the save buttons were hidden and that this script really ran.
            canSave = !w->BtnAdd->isHidden() || !w->BtnSave->isHidden();
            QCOMPARE(w->DBEditGuest->text(), text("昨日"));
            QVERIFY(w->PanelMemo->isVisibleTo(w));   // past its time
            w->resize(760, 520);
            shoot(w, "reception-schedule-edit.png");
        });
        manager.Action_ModifieExecute();
        QVERIFY(!canSave);
        // A new reservation from the manager: its room may be chosen; the
        // tree and the other stations follow.
        sent.clear();
        s.onModal([&](QDialog *d) {
            auto *w = static_cast<TfrmScheduleEdit *>(d);
            QVERIFY(w->CBox_SchedRoom->isEnabled());
            typeInto(w->DBEditGuest, text("新客"));
            w->DBEditScheduleDateTime->setText(QStringLiteral("2026-04-02 20:00:00"));
            DMod->ADOQuerySchedule->setValue(text("预留日期"), QStringLiteral("2026-04-02 20:00:00"));
            w->BtnAdd->click();
        });
        manager.Action_AddScheduleExecute();
        // Other stations are told once, even though this reservation has no room, because their
        // lists of reservations change as well.
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
        QCOMPARE(manager.TreeView->topLevelItem(0)->childCount(), 2);   // 2026-03 and 2026-04
        QCOMPARE(scalar(db, text("SELECT COUNT(*) FROM T_预订事务 WHERE 查询日期 = '2026-04-02'")).toInt(), 1);
    }

    // Without the reservation right nothing is saved.
    void withoutTheRight()
    {
        KTV_REQUIRE_ENGINE();
        dm->RightReserve = false;
        TfrmScheduleEdit w(nullptr, QString(), QString());
        QVERIFY(!w.BtnAdd->isEnabled() && !w.BtnSave->isEnabled());
        // The handler is called directly, past the disabled button, so this checks that the right
        // is tested in the save itself and not just shown in the button state.
        w.BtnSaveClick();
        QCOMPARE(scalar(db, text("SELECT COUNT(*) FROM T_预订事务")).toInt(), 0);
    }

    void fromTheBoard()
    {
        KTV_REQUIRE_ENGINE();
        TfrmRoomListReception board(nullptr, dm.get());
        board.resize(1100, 720);
        // The board has to be on screen and laid out, because the press below needs the real
        // position of a row in the grid.
        board.show();
        QCoreApplication::processEvents();
        auto press = [&](const QString &code) {
            const QModelIndex i = board.RoomModel->indexOfRecord(board.RoomModel->recordOfCode(code));
            // Scrolling comes first, as visualRect gives a point inside the viewport only for a
            // row that is visible. The right press then lands on that room, and PopupMenuPopup
            // prepares the menu entries for it.
            board.DBGridRoomList->scrollTo(i);
            QTest::mousePress(board.DBGridRoomList->viewport(), Qt::RightButton, {}, board.DBGridRoomList->visualRect(i).center());
            board.PopupMenuPopup();
        };
        dlg::Script s;
        // A free room: a new reservation on it, the room fixed.
        s.onModal([&](QDialog *d) {
            auto *w = static_cast<TfrmScheduleEdit *>(d);
            QCOMPARE(w->CBox_SchedRoom->currentText(), QStringLiteral("000014 | 202"));
            QVERIFY(!w->CBox_SchedRoom->isEnabled() && !w->BtnSelectRoom->isEnabled());
            QCOMPARE(w->DBCBox_RoomType->currentText(), text("小包"));
            QCOMPARE(w->DBCBox_RoomPlace->currentText(), text("二楼包房"));
            typeInto(w->DBEditGuest, text("周"));
            w->BtnAdd->click();
        });
        press(k202);
        board.S1->trigger();
        QCOMPARE(roomState(db, k202), 1);
        QCOMPARE(sent, QStringList{MsgRoomStateChanged});
        // The reserved room's reservation, read only.
        board.RefreshRoomList();
        // The board was refreshed after the save, so the second press meets the room as reserved.
        // The same editor now opens with its main panel disabled and its buttons hidden.
        s.onModal([&](QDialog *d) {
            auto *w = static_cast<TfrmScheduleEdit *>(d);
            QVERIFY(!w->PanelMain->isEnabled());
            QVERIFY(w->BtnAdd->isHidden() && w->BtnSave->isHidden() && w->BtnViewScheduleRoomByDate->isHidden());
            QCOMPARE(w->DBEditGuest->text(), text("周"));
            QVERIFY(w->PanelMemo->isHidden());
        });
        press(k202);
        board.S2->trigger();
        // The checks inside the scripts count only if the dialogs really opened. No script left
        // over means that both menu entries led to a dialog.
        QCOMPARE(s.pendingModals(), 0);
    }
};

// Provides main with an application object, which the widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstScheduleEdit)
#include "tst_scheduleedit.moc"
