// The reception's main window and its station messages over real UDP on
// loopback: creation, the datagrams it acts on, the room-change alarm,
// guiding guests in with the messages counted as another station receives
// them, the screen lock, a reception and a cashier process on one database,
// and the real program's exit codes.
//
// Run with "--station <program folder>" the executable is a reception
// station of its own: it prints "ready", one line per board reload with the
// rooms not free, and guides the guests into the room of each "guide CODE"
// line it reads.
#include "cashier/DataModule.h"
#include "cashier/FormChildRoomListCashier.h"
#include "cashier/FormMain.h"
#include "database/Schema.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "reception/DataModule.h"
#include "reception/FormApplyCheckOutAlarm.h"
#include "reception/FormChildRoomListReception.h"
#include "reception/FormMain.h"
#include "shared/FormInput.h"
#include "shared/StationMessages.h"
#include "tests/support/TestVenue.h"
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QUdpSocket>
#include <QtTest>
#include <cstdio>
#include <memory>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::reception;
using test::roomState;
using test::setRoomState;

namespace {
// Station names of the two rows in the station table. The window under test runs as the first; the
// counter's port and the child reception process belong to the second.
const QString kStationA = QStringLiteral("receptiona");
const QString kStationB = QStringLiteral("stationb");

// Draws ports from 20000 to 59999 until a bind succeeds. The probe socket closes on return, which
// releases the port so that a listener can bind it later.
quint16 freePort()
{
    for (;;) {
        const quint16 p = quint16(QRandomGenerator::global()->bounded(20000, 60000));
        QUdpSocket probe;
        if (probe.bind(QHostAddress::AnyIPv4, p)) return p;
    }
}

// Binds the socket to `from` before writing, because the listener judges a datagram by its
// sender's address. Port 0 lets the system choose the source port. A failed check here ends only
// this helper; the calling test goes on.
void sendFrom(const QString &from, quint16 port, const QByteArray &datagram)
{
    QUdpSocket s;
    QVERIFY(s.bind(QHostAddress(from), 0));
    QCOMPARE(s.writeDatagram(datagram, QHostAddress(QStringLiteral("127.0.0.1")), port), qint64(datagram.size()));
}

// Joins the rooms that are not free as "code=state" in board order, for example "000020=3
// 000021=2". Rooms are counted from 1, and a board of free rooms gives an empty string. The parent
// process and the cashier check both compare this text.
QString boardLine(TfrmRoomList *board)
{
    QStringList busy;
    for (int r = 1; r <= board->RoomModel->roomCount(); ++r) {
        const TRoomTile &t = board->RoomModel->tile(r);
        if (t.state != RoomState::Free) busy << t.code + QLatin1Char('=') + QString::number(code(t.state));
    }
    return busy.join(QLatin1Char(' '));
}

// The child reception station.
int stationMain(const QString &programDir)
{
    setProgramDirForTests(programDir);
    registerAllProcedures();
    TDMod dm;
    // Each stage that can fail before "ready" has its own exit code: 3 for the database, 4 for the
    // window, 5 for the station messages.
    if (!dm.ConnectDatabase()) return 3;
    dm.UserID = QStringLiteral("000003");
    dm.UserName = QStringLiteral("王芳");
    TfrmMain w;
    // FormCreate returns true when the window could not be created, so the test reads the reverse
    // of what one might expect.
    if (w.FormCreate()) return 4;
    if (!w.NMUDPDDE->isListening() || !w.stationMessagesLoaded()) return 5;
    // Standard output is a pipe when the test starts this process, and a pipe is buffered in
    // blocks. Without the flush the parent would not see the line until much later.
    QObject::connect(w.RoomList, &TfrmRoomList::reloaded, [&w] {
        printf("reloaded %s\n", qPrintable(boardLine(w.RoomList)));
        fflush(stdout);
    });
    dlg::Script answers;
    // Watches standard input from the event loop, so that datagrams are still handled while the
    // station waits for a command. A blocking read in place of exec() would stop the board from
    // reloading.
    QSocketNotifier commands(0, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char line[64];
        // A null result means the parent has closed its end of the pipe. That is the normal way to
        // end this process.
        if (!fgets(line, sizeof line, stdin)) {
            QCoreApplication::quit();
            return;
        }
        const QString cmd = QString::fromLatin1(line).trimmed();
        if (cmd.startsWith(QLatin1String("guide "))) {
            // The answer is queued before the call, because SetRoomLedIn asks its question and
            // waits for the reply before it returns. mid(6) drops "guide ", so "guide 000021"
            // passes "000021".
            answers.answerYes();
            dm.SetRoomLedIn(cmd.mid(6));
        }
    });
    // Printed only after the listener is open and the command reader is connected, so a parent
    // that waits for it can send a command or change a room at once.
    printf("ready\n");
    fflush(stdout);
    return QCoreApplication::exec();
}

// Another program of this computer: what it receives.
struct Counter {
    // Listens on `port` and keeps what arrives in order. The caller must check `ok` before relying
    // on an empty list, since a listener that failed to open also receives nothing.
    Counter(const QSqlDatabase &db, quint16 port) : l(db)
    {
        // Puts each message back together as "code payload", or the bare code when there is no
        // payload. receivedOf depends on this form to find its mark by plain comparison.
        QObject::connect(&l, &TStationListener::messagesReceived, [this](const QList<StationMessage> &ms) {
            for (const StationMessage &m : ms) got << (m.payload.isEmpty() ? m.code : m.code + QLatin1Char(' ') + m.payload);
        });
        ok = l.listen(port);
    }
    TStationListener l;
    QStringList got;
    bool ok = false;
};
} // namespace

class TstReceptionMain : public test::VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<test::Installation> inst;
    // Ports in the station rows of kStationA and kStationB. They are chosen once in initTestCase
    // and stay the same for the whole run.
    quint16 portA = 0, portB = 0;

    // Creates and shows the window, or returns null when FormCreate reports failure. The caller
    // owns it, so the window and the alarms parented to it go when the test function ends.
    std::unique_ptr<TfrmMain> mainWindow()
    {
        auto w = std::make_unique<TfrmMain>();
        if (w->FormCreate()) return nullptr;
        w->resize(1024, 768);
        w->show();
        return w;
    }

    // What another station receives of `act`: the messages up to a mark
    // sent through the same library afterwards, so "nothing" needs no wait.
    QStringList receivedOf(TfrmMain *w, Counter &c, const std::function<void()> &act)
    {
        // Drops what arrived before `act`, so that only its own messages are counted.
        c.got.clear();
        act();
        // The random number keeps a late mark of an earlier call from being taken for this one.
        const QString mark = QStringLiteral("0x012 mark%1").arg(QRandomGenerator::global()->generate());
        w->SendSysDDEMsg(mark);
        // The QTRY macro contains a bare return, which would not compile in a function that
        // returns a list, so it sits in a lambda of its own. On a timeout the failure is recorded
        // and the code goes on: indexOf gives -1, and mid(0, -1) returns the whole list.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(c.got.contains(mark), 60000); }();
        QStringList before = c.got.mid(0, c.got.indexOf(mark));
        return before;
    }

    void registerStations()
    {
        execSql(db, QStringLiteral("DELETE FROM S_系统客户端"));
        const QString insert = QStringLiteral("INSERT INTO S_系统客户端 (主机名, 系统交互端口号, IP地址) VALUES (:n, :p, '127.0.0.1')");
        execSql(db, insert, {{QStringLiteral("n"), kStationA}, {QStringLiteral("p"), portA}});
        execSql(db, insert, {{QStringLiteral("n"), kStationB}, {QStringLiteral("p"), portB}});
        // Comes after both inserts, so that stations read from here on include the two rows.
        TStationListener::stationsChanged();
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue({.userId = QStringLiteral("000003"), .userName = QStringLiteral("王芳")});
        tdb->applyEnvironment();
        inst = std::make_unique<test::Installation>(QStringList{QStringLiteral("Ostrel"), QStringLiteral("libSilvaro.so"),
                                                                QStringLiteral("libAmbrel.so"), QStringLiteral("libDornick.so")});
        setProgramDirForTests(inst->dir());
        portA = freePort();
        // freePort has already released the first port and could draw it again, so the draw is
        // repeated until the two differ.
        do portB = freePort(); while (portB == portA);
        registerStations();
    }

    // Runs before each test function and each data row, and undoes what an earlier one left in the
    // rooms, the reservations and the host's row, even when that one stopped at a failed check.
    void init()
    {
        if (!tdb) return;
        qputenv("KTV_STATION_NAME", kStationA.toUtf8());
        setProgramDirForTests(inst->dir());
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 0, 预订服务号 = '', 客户姓名 = ''"));
        execSql(db, QStringLiteral("DELETE FROM T_预订事务"));
        // lockScreen disables the host for a moment; a failure in between would otherwise leave
        // the logon of later tests refused.
        execSql(db, QStringLiteral("UPDATE T_咨客员 SET 启用状态 = 1"));
        // The two-process test puts the cashier's data module in this place. Setting it again here
        // covers the case where that test ends before its own last line.
        setCoreDMod(dm.get());
    }

    void cleanupTestCase() { closeVenue(); }

    void creationFillsTheWindow()
    {
        KTV_REQUIRE_ENGINE();
        // The window is created under this fixed time, which gives the texts checked below: build
        // "20090609", logon time and clock "21:05:07". The clock is set back only after those
        // checks.
        Clock::setFixed(QDateTime(QDate(2009, 6, 9), QTime(21, 5, 7)));
        dlg::Script s;
        auto w = mainWindow();
        QVERIFY(w);
        QCOMPARE(s.messages(), QStringList());
        QVERIFY(w->stationMessagesLoaded());
        QVERIFY(w->NMUDPDDE->isListening());
        // The port is not passed to the window: it follows from the station name set in init() and
        // that station's row in the table.
        QCOMPARE(w->NMUDPDDE->port(), portA);
        QVERIFY(dm->RightOpenRoom && dm->RightReserve && dm->RightSecondOpen);
        QVERIFY(w->RoomList && w->RoomList->parentWidget() == w->PanelFormMain);
        QCOMPARE(w->RoomList->Panel->text(), QStringLiteral("所有房台"));
        QCOMPARE(w->RoomList->RoomModel->roomCount(), 40);
        QCOMPARE(w->Label6->text(), QStringLiteral("Travok咨客"));
        // The four-part version number may have any digits, so a new version does not break the
        // test, while the product name and the build date are fixed.
        QVERIFY(QRegularExpression(QStringLiteral("^Travok酒吧娱乐管理系统 Build 20090609  \\( 版本号：\\d+\\.\\d+\\.\\d+\\.\\d+\\)$"))
                    .match(w->LabelVersion->text())
                    .hasMatch());
        // The date part is formatted with the current locale's short format, so the comparison
        // holds on machines with different regional settings.
        QCOMPARE(w->LabelLogonInfo->text(), QStringLiteral("操作员：王芳( 000003 )      登陆系统时间：")
                                               + QLocale().toString(QDate(2009, 6, 9), QLocale::ShortFormat)
                                               + QStringLiteral(" 21:05:07"));
        QCOMPARE(w->LabelClock->text(), QStringLiteral("21:05:07"));
        Clock::useSystem();
        QCOMPARE(w->ToolButton2->menu(), w->PopupMenu1);
        QCOMPARE(w->MenuItem1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
        // Ctrl+F1 and Ctrl+F7 without the toolbar: the reservation manager
        // and the room-state summary.
        QStringList shown;
        // Handlers are used up in the order they are queued: this one meets the dialog of Ctrl+F1,
        // the next one that of Ctrl+F7. `shown` records the order, so swapped shortcuts would
        // fail.
        s.onModal([&](QDialog *d) {
            shown << d->objectName() + QLatin1Char(' ') + d->windowTitle();
            if (qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR")) {
                d->resize(1024, 600);
                d->grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + QStringLiteral("/reception-schedule.png"));
            }
        });
        s.onModal([&](QDialog *d) {
            shown << d->objectName();
            d->done(mrCancel);
        });
        // Shortcuts reach a window only while it is active, so the test waits for that before it
        // sends the keys.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_F1, Qt::ControlModifier);
        QTest::keyClick(w.get(), Qt::Key_F7, Qt::ControlModifier);
        QCOMPARE(shown, (QStringList{QStringLiteral("TfrmSchedule 预订管理"), QStringLiteral("TfrmRoomStateTotal")}));
        // Pictures are made only when the variable names a folder; an ordinary run skips this
        // block and leaves room 000013 free.
        if (qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR")) {
            const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
            w->grab().save(dir + QStringLiteral("/reception-main.png"));
            // Written straight to the database, with no station message, so the board shows the
            // new state only after the refresh button is clicked.
            setRoomState(db, QStringLiteral("000013"), 1);
            w->BtnRefresh->click();
            const QModelIndex i = w->RoomList->RoomModel->indexOfRecord(w->RoomList->RoomModel->recordOfCode(QStringLiteral("000013")));
            QTest::mousePress(w->RoomList->DBGridRoomList->viewport(), Qt::RightButton, {},
                              w->RoomList->DBGridRoomList->visualRect(i).center());
            w->RoomList->PopupMenuPopup();
            // popup() returns at once, unlike exec(), so the open menu can be painted by
            // processEvents and then grabbed.
            w->RoomList->PopupMenu->popup(w->RoomList->DBGridRoomList->viewport()->mapToGlobal(
                w->RoomList->DBGridRoomList->visualRect(i).center()));
            QCoreApplication::processEvents();
            w->RoomList->PopupMenu->grab().save(dir + QStringLiteral("/reception-menu.png"));
            w->RoomList->PopupMenu->close();
        }
    }

    void datagrams()
    {
        KTV_REQUIRE_ENGINE();
        auto w = mainWindow();
        // Attached after the window has been created, so loading the board at creation is not in
        // the count checked at the end.
        QSignalSpy reloads(w->RoomList, &TfrmRoomList::reloaded);
        // Finds the alarms as children of the main window, so the count follows each opening and
        // freeing without a list of its own.
        auto alarms = [&] { return w->findChildren<TfrmApplyCheckOutAlarm *>(); };
        // Not registered: ignored.
        sendFrom(QStringLiteral("127.0.0.3"), portA, "0x011");
        sendFrom(QStringLiteral("127.0.0.3"), portA, "0x014 000001");
        // "0x011" with a payload, with any separator, and bare: one reload each.
        for (const QByteArray &d : {QByteArray("0x011 000013"), QByteArray("0x011|x"), QByteArray("0x011")}) {
            // The wait for exactly one more reload before the next datagram shows that each form
            // works by itself; sent together, a missing reload could be hidden by another.
            const int before = reloads.count();
            sendFrom(QStringLiteral("127.0.0.1"), portA, d);
            QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), before + 1, 60000);
        }
        // What the cashier acts on changes nothing here.
        sendFrom(QStringLiteral("127.0.0.1"), portA, "0x013 000013");
        // Requests of two rooms, one of them repeated: one window per room,
        // naming it. A "0x011" after them tells when all have been handled.
        auto handled = [&](const QList<QByteArray> &datagrams) {
            const int before = reloads.count();
            for (const QByteArray &d : datagrams) sendFrom(QStringLiteral("127.0.0.1"), portA, d);
            sendFrom(QStringLiteral("127.0.0.1"), portA, "0x011");
            QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), before + 1, 60000);
        };
        auto alarmOf = [&](const QString &room) -> TfrmApplyCheckOutAlarm * {
            for (TfrmApplyCheckOutAlarm *a : alarms())
                if (a->roomCode() == room) return a;
            return nullptr;
        };
        const QString name2 = scalar(db, QStringLiteral("SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = '000002'")).toString().trimmed();
        Clock::setFixed(QDateTime(QDate(2009, 6, 9), QTime(21, 5, 7)));
        // 33 datagrams for two rooms must leave two windows: the 30 requests of room 000001 share
        // one, and so do the 3 of room 000002.
        handled(QList<QByteArray>(30, "0x014 000001") + QList<QByteArray>(3, "0x014 000002"));
        QCOMPARE(alarms().size(), 2);
        // A QPointer turns null when its object is deleted, which is how the test later sees that
        // a closed alarm has been freed and not merely hidden.
        QPointer<TfrmApplyCheckOutAlarm> room1 = alarmOf(QStringLiteral("000001")), room2 = alarmOf(QStringLiteral("000002"));
        QVERIFY(room1 && room2);
        QCOMPARE(room1->LabelRoomName->text(), QStringLiteral("大厅01"));
        QCOMPARE(room2->LabelRoomName->text(), name2);
        // Room 000002 asked last, so its window is the active one. Activation arrives through the
        // event loop, hence the retry.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), room2.data(), 60000);
        for (TfrmApplyCheckOutAlarm *a : alarms()) {
            QCOMPARE(a->LabelTime->text(), QStringLiteral("21:05:07"));
            QVERIFY(a->isVisible() && !a->isModal());
            QVERIFY(a->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(a->windowTitle(), QStringLiteral("申请转房提示"));
        }
        // Room 1 asks again later: its window comes to the front with the new time.
        Clock::setFixed(QDateTime(QDate(2009, 6, 9), QTime(21, 9, 30)));
        // The same pointer afterwards proves that the window was reused. Only room 1 shows
        // 21:09:30; room 2 keeps the time of its own request.
        handled({"0x014 000001"});
        QCOMPARE(alarms().size(), 2);
        QCOMPARE(alarmOf(QStringLiteral("000001")), room1.data());
        QCOMPARE(room1->LabelTime->text(), QStringLiteral("21:09:30"));
        QCOMPARE(room2->LabelTime->text(), QStringLiteral("21:05:07"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), room1.data(), 60000);
        // Closed, then asked again: a window of its own again.
        room2->BtnClose->click();
        handled({"0x014 000002"});
        // The old window may be deleted only after control returns to the event loop, so this is
        // retried. The window now found for room 2 must be a new one, and with room 1's it makes
        // two.
        QTRY_VERIFY(room2.isNull());
        QVERIFY(alarmOf(QStringLiteral("000002")) && alarmOf(QStringLiteral("000002"))->isVisible());
        QCOMPARE(alarms().size(), 2);
        Clock::useSystem();
        // Room 000013 was named in a "0x011" and a "0x013" message, and both leave its state in
        // the database as it was.
        QCOMPARE(roomState(db, QStringLiteral("000013")), 0);
        // No room of the venue: nothing opens. A datagram of 5,000 bytes is
        // cut to 2,048: the payload is no room.
        handled({"0x014 999999", "0x014 000001" + QByteArray(4988, 'x')});
        QCOMPARE(alarms().size(), 2);
        if (qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR"))
            alarms()[0]->grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + QStringLiteral("/reception-alarm.png"));
        // "关闭" closes and frees the window.
        QPointer<TfrmApplyCheckOutAlarm> first = alarms()[0];
        first->BtnClose->click();
        QTRY_VERIFY(first.isNull());
        // Three reloads come from the loop of "0x011" forms and four from the calls of `handled`.
        // The datagrams of the unregistered sender and the "0x013" add none.
        QCOMPARE(reloads.count(), 7);
    }

    // Requests naming no room open nothing, however many: the log has one
    // entry per sender and minute, and the rooms are read again only after
    // "0x011" or, for an unknown code, once a minute.
    void requestsNamingNoRoom()
    {
        KTV_REQUIRE_ENGINE();
        auto w = mainWindow();
        QSignalSpy reloads(w->RoomList, &TfrmRoomList::reloaded);
        auto alarms = [&] { return w->findChildren<TfrmApplyCheckOutAlarm *>().size(); };
        // Sends the requests and then a "0x011", and waits for the reload it causes. Datagrams are
        // handled in the order of arrival, so by then the requests before it are done.
        auto handled = [&](const QList<QByteArray> &datagrams) {
            const int before = reloads.count();
            for (const QByteArray &d : datagrams) sendFrom(QStringLiteral("127.0.0.1"), portA, d);
            sendFrom(QStringLiteral("127.0.0.1"), portA, "0x011");
            QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), before + 1, 60000);
        };
        const QString log = inst->path(QStringLiteral("tst_receptionmain.log"));
        auto logged = [&] {
            // A log file that does not exist yet counts as zero entries.
            QFile f(log);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).count(QStringLiteral("names no room")) : 0;
        };
        QFile::remove(log);
        // With the clock standing still, all 200 requests of the four rounds fall into one minute,
        // so a single log entry is expected for them.
        Clock::setFixed(QDateTime(QDate(2009, 6, 9), QTime(21, 5, 7)));
        for (int round = 0; round < 4; ++round) {   // each round fits the socket's buffer
            QList<QByteArray> requests;
            for (int i = 0; i < 50; ++i)
                requests << "0x014 " + QByteArray::number(QRandomGenerator::global()->bounded(100000, 1000000)).right(6) + "x";
            handled(requests);
        }
        QCOMPARE(alarms(), 0);
        QCOMPARE(logged(), 1);

        // Each step ends with a request of room 1 at a new time: when its
        // window shows that time, what was sent before it was handled.
        auto marked = [&](const QList<QByteArray> &datagrams, const QTime &at) {
            // Callers must pass a time that room 1's window does not show yet. With a repeated
            // time the wait could end before the new datagrams were handled.
            Clock::setFixed(QDateTime(QDate(2009, 6, 9), at));
            for (const QByteArray &d : datagrams) sendFrom(QStringLiteral("127.0.0.1"), portA, d);
            sendFrom(QStringLiteral("127.0.0.1"), portA, "0x014 000001");
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (TfrmApplyCheckOutAlarm *a : w->findChildren<TfrmApplyCheckOutAlarm *>())
                        if (a->roomCode() == QLatin1String("000001"))
                            return a->LabelTime->text() == at.toString(QStringLiteral("HH:mm:ss"));
                    return false;
                }(),
                60000);
        };
        // The room goes from 000040 to 000099 and then to 000098. The guard looks for both codes,
        // so the name is restored wherever a failed check ends the test, and later tests find the
        // venue complete.
        auto restore = qScopeGuard([&] {
            execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台代码 = '000040' WHERE 房台代码 IN ('000098', '000099')"));
            Clock::useSystem();
        });
        // Rooms read at 21:05:10; one renamed after, with no "0x011", is
        // unknown within the minute and known once the minute has passed.
        marked({}, QTime(21, 5, 10));
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台代码 = '000099' WHERE 房台代码 = '000040'"));
        // Ten seconds after the rooms were read, the new code is still unknown and opens nothing.
        // No log entry is added either, since the first one, of 21:05:07, is only 13 seconds old.
        marked({"0x014 000099"}, QTime(21, 5, 20));
        QCOMPARE(alarms(), 1);
        QCOMPARE(logged(), 1);
        // Now 60 seconds have passed since the read at 21:05:10, so the rooms are read again and
        // 000099 gets its window. 999999 stays unknown and is logged, 63 seconds after the first
        // entry.
        marked({"0x014 000099", "0x014 999999"}, QTime(21, 6, 10));
        QCOMPARE(alarms(), 2);
        QCOMPARE(logged(), 2);   // a new minute
        // After "0x011" a renamed room is known at once.
        execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台代码 = '000098' WHERE 房台代码 = '000099'"));
        // An empty list sends the "0x011" alone. The next request comes only 10 seconds after the
        // last read, so without this message 000098 would still be unknown.
        handled({});
        marked({"0x014 000098"}, QTime(21, 6, 20));
        QCOMPARE(alarms(), 3);
    }

    // Guiding guests in and cancelling it, with the room-state message
    // counted as another station of this computer receives it.
    void guideIn_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("reservation");   // "" (no number), "open", "cancelled", "arrived"
        QTest::addColumn<bool>("yes");
        // Set while the question is on the screen, so it falls between the moment the room was
        // looked at and the moment the answer is acted on.
        QTest::addColumn<int>("elsewhere");         // a state another station sets meanwhile, -1 none
        // The state expected in the database at the end. In these rows 0 is a free room, 1 a
        // reserved one, 2 one that guests are being guided into, and 3 an occupied one.
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("warning");
        const QString changed = QStringLiteral("无法设置带位状态！\n\n房台状态已经改变！！！。");
        QTest::newRow("free, yes") << 0 << "" << true << -1 << 2 << 1 << QString();
        QTest::newRow("reserved, yes") << 1 << "open" << true << -1 << 2 << 1 << QString();
        QTest::newRow("free, no: still announced") << 0 << "" << false << -1 << 0 << 1 << QString();
        QTest::newRow("opened elsewhere meanwhile") << 0 << "" << true << 3 << 3 << 0 << changed;
        QTest::newRow("occupied") << 3 << "" << true << -1 << 3 << 0
                                  << QStringLiteral("无法设置带位状态！\n\n要设置带位的房台，其状态必须是【空房】或【今日预定房】。");
        // Cancelling returns the room to 1 only when its reservation is still open. With no
        // number, or with a cancelled or arrived reservation, the next three rows expect 0.
        QTest::newRow("cancel, open reservation") << 2 << "open" << true << -1 << 1 << 1 << QString();
        QTest::newRow("cancel, empty number") << 2 << "" << true << -1 << 0 << 1 << QString();
        QTest::newRow("cancel, cancelled reservation") << 2 << "cancelled" << true << -1 << 0 << 1 << QString();
        QTest::newRow("cancel, arrived reservation") << 2 << "arrived" << true << -1 << 0 << 1 << QString();
        QTest::newRow("cancel, no: nothing sent") << 2 << "open" << false << -1 << 2 << 0 << QString();
        QTest::newRow("cancel, changed meanwhile") << 2 << "open" << true << 3 << 3 << 0
                                                   << QStringLiteral("无法取消带位状态！\n\n房台状态已经改变！！！。");
    }
    void guideIn()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, state);
        QFETCH(QString, reservation);
        QFETCH(bool, yes);
        QFETCH(int, elsewhere);
        QFETCH(QString, warning);
        const QString room = QStringLiteral("000026");
        const QString no = QStringLiteral("S2603140000501");
        // The reservation and the room must name each other for the cancelling to find it. "open"
        // leaves both flags at 0, while "cancelled" and "arrived" set one each.
        if (!reservation.isEmpty()) {
            execSql(db, QStringLiteral("INSERT INTO T_预订事务 (预订服务号, 查询日期, 客户姓名, 预订房台代码, 排房状态, 取消预订否, 预订受理否) "
                                       "VALUES (:n, '2026-03-14', '郑先生', :r, 1, :c, :a)"),
                    {{QStringLiteral("n"), no}, {QStringLiteral("r"), room},
                     {QStringLiteral("c"), reservation == QLatin1String("cancelled") ? 1 : 0},
                     {QStringLiteral("a"), reservation == QLatin1String("arrived") ? 1 : 0}});
            execSql(db, QStringLiteral("UPDATE T_房台库 SET 预订服务号 = :n WHERE 房台代码 = :r"),
                    {{QStringLiteral("n"), no}, {QStringLiteral("r"), room}});
        }
        // Written after the reservation and before the window is created, so the board starts out
        // with the state under test.
        setRoomState(db, room, state);
        // The data tag makes the connection name different in each row; the connection for the
        // change made elsewhere is named in the same way.
        Counter c(tdb->openAnother(QStringLiteral("counter ") + QLatin1String(QTest::currentDataTag())), portB);
        QVERIFY(c.ok);
        auto w = mainWindow();
        dlg::Script s;
        // The callback runs while SetRoomLedIn waits for the answer. It first writes the other
        // station's state, if the row has one, and then gives the row's answer.
        s.answerWith([&] {
            if (elsewhere >= 0) setRoomState(tdb->openAnother(QStringLiteral("elsewhere ") + QLatin1String(QTest::currentDataTag())), room, elsewhere);
            return yes;
        });
        RoomState returned = RoomState::Free;
        const QStringList got = receivedOf(w.get(), c, [&] { returned = dm->SetRoomLedIn(room); });
        QTEST(int(got.count(MsgRoomStateChanged)), "messages");
        QTEST(roomState(db, room), "after");
        // Both counts are equal only when nothing but room-state messages went out, so a stray
        // message of another kind fails here.
        QCOMPARE(got.size(), got.count(MsgRoomStateChanged));
        if (!warning.isEmpty()) QCOMPARE(s.lastMessage(), warning);
        // The state as the host left it (cancelling the guiding leaves 2).
        QCOMPARE(returned, RoomState((state == 0 || state == 1) && yes && elsewhere < 0 ? 2 : state));
    }

    // Esc and closing the box keep the screen locked; only the host's
    // password, while the host's row is enabled, unlocks it.
    void lockScreen()
    {
        KTV_REQUIRE_ENGINE();
        auto w = mainWindow();
        dlg::Script s;
        // Builds a handler that types `text` into the password box and confirms it. The cast
        // relies on the lock dialog being a TfrmInput.
        auto type = [](const QString &text) {
            return [text](QDialog *d) {
                auto *box = static_cast<TfrmInput *>(d);
                box->Edit->setEditText(text);
                box->BitBtn1->click();
            };
        };
        // The checks inside the dialog are collected in a flag and verified after the lock has
        // ended. A failed macro in the handler would leave the box open, and the flag stays false
        // if the handler never runs.
        bool looked = false;
        s.onModal([&](QDialog *d) {
            auto *box = static_cast<TfrmInput *>(d);
            looked = box->windowTitle() == QStringLiteral("密码锁定，")
                && box->Label->text() == QStringLiteral("请输入【王芳】的登录密码：") && !box->BitBtn2->isVisibleTo(box)
                && box->Edit->lineEdit()->echoMode() == QLineEdit::Password;
            if (qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR"))
                box->grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + QStringLiteral("/reception-lock.png"));
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // The handlers are used one per box, in this order: Esc, closing, a wrong password, the
        // right one while disabled, the right one while enabled. Only the last may end the lock.
        s.onModal([](QDialog *d) { d->close(); });
        s.onModal(type(QStringLiteral("9999")));
        // The host was disabled meanwhile: the right password no longer unlocks.
        s.onModal([&](QDialog *d) {
            execSql(db, QStringLiteral("UPDATE T_咨客员 SET 启用状态 = 0 WHERE 员工代码 = '000003'"));
            type(QStringLiteral(" 1234 "))(d);
        });
        s.onModal([&](QDialog *d) {
            execSql(db, QStringLiteral("UPDATE T_咨客员 SET 启用状态 = 1 WHERE 员工代码 = '000003'"));
            // The spaces around the password are part of the test: this entry must unlock the
            // screen all the same.
            type(QStringLiteral(" 1234 "))(d);
        });
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The call returns only when the lock is lifted, because the boxes are modal. The handlers
        // above must be queued before it.
        QTest::keyClick(w.get(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(looked);
        QCOMPARE(s.pendingModals(), 0);
        // Counts the boxes that were shown, apart from any messages recorded beside them. Five
        // means that each refused attempt brought up a new box and the fifth ended the lock.
        int shown = 0;
        for (const dlg::Record &r : s.records) shown += r.kind == dlg::Record::Modal;
        QCOMPARE(shown, 5);
    }

    // A reception process and a cashier on one database see each other's
    // room changes.
    void receptionAndCashierProcesses()
    {
        KTV_REQUIRE_ENGINE();
        cashier::TDMod cdm;
        // The cashier's data module uses the connection already open in this process, while the
        // child process opens one of its own.
        cdm.attachConnection(tdb->connectionName());
        cdm.UserID = QStringLiteral("000001");
        cdm.UserName = QStringLiteral("张明");
        // The cashier's window and OpenRoom must work with this module and not with the
        // reception's, so it is set before the window is created.
        setCoreDMod(&cdm);
        cashier::TfrmMain cashierWindow;
        QVERIFY(!cashierWindow.FormCreate());
        QVERIFY(cashierWindow.NMUDPDDE->isListening());
        QProcess b;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The cashier here keeps the name receptiona from init(). The child gets the other name
        // and so the other port, and the two can listen side by side on one computer.
        env.insert(QStringLiteral("KTV_STATION_NAME"), kStationB);
        b.setProcessEnvironment(env);
        b.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--station"), inst->dir()});
        QByteArray out;
        // Collects the child's output in `out` until `what` appears, the child ends or 60 seconds
        // pass. It returns the time in all three cases, so each caller checks `out` itself.
        auto waitFor = [&](const QByteArray &what) {
            QElapsedTimer t;
            t.start();
            while (!out.contains(what) && b.state() != QProcess::NotRunning && t.elapsed() < 60000) {
                b.waitForReadyRead(20);
                out += b.readAllStandardOutput();
            }
            return t.elapsed();
        };
        waitFor("ready\n");
        QVERIFY2(out.contains("ready\n"), b.readAllStandardError().constData());
        // The cashier opens a room: the reception's board shows it.
        {
            // The block ends the script as soon as the room is open, so its answers cannot serve a
            // later dialog.
            dlg::Script s;
            s.answerYes();
            s.onModal([](QDialog *d) { d->done(mrOk); });
            cdm.OpenRoom(QStringLiteral("000020"));
        }
        QCOMPARE(roomState(db, QStringLiteral("000020")), 3);
        const qint64 seen = waitFor("000020=3");
        QVERIFY2(out.contains("000020=3"), out.constData());
        // The reception guides guests into another: the cashier's board shows it.
        QElapsedTimer t;
        t.start();
        b.write("guide 000021\n");
        // The retry runs this process's event loop, which the cashier's listener needs to receive
        // the message. The text must hold both rooms: the one opened here and the one guided into
        // there.
        QTRY_COMPARE_WITH_TIMEOUT(boardLine(cashierWindow.RoomList), QStringLiteral("000020=3 000021=2"), 60000);
        qInfo("the reception showed the room after %lld ms, the cashier after %lld ms", seen, t.elapsed());
        // The child reads the end of its input and quits by itself; it is killed only if that does
        // not happen in time.
        b.closeWriteChannel();
        if (!b.waitForFinished(600000)) b.kill();
        setCoreDMod(dm.get());
    }

    // The real program: a failed connection asks for the server and ends
    // with 0, a cancelled logon with 255, and a computer without a row runs
    // without station messages and names the command that registers it.
    void programExitCodes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("server prompt") << "unreachable" << 1;
        QTest::newRow("logon cancelled") << "cancel" << 255;
        // A negative code means that the program is not expected to end: the test waits for its
        // line on standard error instead.
        QTest::newRow("no row for this computer") << "unregistered" << -1;
    }
    void programExitCodes()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, how);
        QFETCH(int, exitCode);
        // A step names the dialog it waits for, the fields to fill in and the button to click.
        // Each row puts exactly one such step in its script.
        const QJsonObject cancel{{QStringLiteral("modal"), QStringLiteral("TfrmLogon")}, {QStringLiteral("click"), QStringLiteral("ImageCancel")}};
        const QJsonObject logon{{QStringLiteral("modal"), QStringLiteral("TfrmLogon")},
                                {QStringLiteral("set"), QJsonObject{{QStringLiteral("CBoxUserName"), QStringLiteral("000003 | 王芳")},
                                                                    {QStringLiteral("EditPassword"), QStringLiteral("1234")}}},
                                {QStringLiteral("click"), QStringLiteral("ImageOK")}};
        const QJsonObject server{{QStringLiteral("modal"), QStringLiteral("TfrmInput")},
                                 {QStringLiteral("set"), QJsonObject{{QStringLiteral("Edit"), QStringLiteral("dbserver")}}},
                                 {QStringLiteral("click"), QStringLiteral("BitBtn1")}};
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("script.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonArray{how == QLatin1String("unreachable") ? server : how == QLatin1String("cancel") ? cancel : logon})
                    .toJson());
        f.close();
        // Removed beforehand, so the server name read at the end can only have been written by
        // this run.
        QFile::remove(inst->etc(QStringLiteral("DBConnSrv.ini")));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KTV_DIALOG_SCRIPT"), f.fileName());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No station row has this name, so the hint to register the computer can appear. The other
        // two rows end before it matters.
        env.insert(QStringLiteral("KTV_STATION_NAME"), QStringLiteral("unregistered-host"));
        // A database file in a folder that does not exist makes the connection fail without any
        // network or time limit.
        if (how == QLatin1String("unreachable")) {
            env.insert(QStringLiteral("KTV_DB_ENGINE"), QStringLiteral("sqlite"));
            env.insert(QStringLiteral("KTV_DB_FILE"), QStringLiteral("/nonexistent/venue.db"));
        }
        p.setProcessEnvironment(env);
        p.start(inst->path(QStringLiteral("Ostrel")), {});
        if (exitCode < 0) {
            // It runs on: its line on standard error, then it is ended here.
            QByteArray err;
            QElapsedTimer t;
            t.start();
            // Reads in short steps and stops early when the program ends, so a crash is reported
            // with its own output and not after a full minute.
            while (!err.contains("ktvdb station add unregistered-host") && p.state() != QProcess::NotRunning
                   && t.elapsed() < 60000) {
                p.waitForReadyRead(50);
                err += p.readAllStandardError();
            }
            QVERIFY2(err.contains("ktvdb station add unregistered-host PORT"), err.constData());
            QCOMPARE(p.state(), QProcess::Running);
            // An entry in the operation log shows that the logon was completed and not merely that
            // the process is alive.
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '咨客系统登陆'")).toInt() > 0, true);
            p.kill();
            p.waitForFinished(600000);
            // A killed process has no normal exit status, so the checks below do not apply to this
            // row.
            return;
        }
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        if (how == QLatin1String("unreachable")) {
            QCOMPARE(IniFile(inst->etc(QStringLiteral("DBConnSrv.ini"))).readString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName")),
                     QStringLiteral("dbserver"));
            QVERIFY(p.readAllStandardError().contains("[message] 数据库连接失败"));
        }
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The child station is chosen before the test object exists, so it runs no tests. It needs the
    // folder as second argument; otherwise the arguments go to the test library. The application
    // object above serves both.
    if (argc >= 3 && QByteArray(argv[1]) == "--station") return stationMain(QString::fromLocal8Bit(argv[2]));
    TstReceptionMain t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_receptionmain.moc"
