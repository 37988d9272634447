// The cashier's main window and station messages over real UDP on
// loopback: the registered-sender rule, the codes, the network-message
// library reaching every program of a computer, two station processes on
// one database, the rights, the lock screen and the room-state summary.
//
// Run with "--station <program folder>" the executable is a cashier
// station of its own that prints its board after every reload.
#include "platform/Clock.h"
#include "cashier/DataModule.h"
#include "cashier/FormChildRoomListCashier.h"
#include "shared/FormInput.h"
#include "cashier/FormMain.h"
#include "platform/IniFile.h"
#include "database/Schema.h"
#include "shared/StationMessages.h"
#include "tests/support/TestVenue.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QUdpSocket>
#include "database/procs/RoomProcs.h"
#include "database/procs/Procs.h"
#include <QtTest>
#include <cstdio>
#include <memory>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::cashier;
using test::roomState;

namespace {
const QString kStationA = QStringLiteral("stationa");
const QString kStationB = QStringLiteral("stationb");

quint16 freePort()
{
    for (;;) {
        const quint16 p = quint16(QRandomGenerator::global()->bounded(20000, 60000));
        QUdpSocket probe;
        if (probe.bind(QHostAddress::AnyIPv4, p)) return p;
    }
}

void sendFrom(const QString &from, quint16 port, const QByteArray &datagram, const QString &to = QStringLiteral("127.0.0.1"))
{
    QUdpSocket s;
    QVERIFY(s.bind(QHostAddress(from), 0));
    QCOMPARE(s.writeDatagram(datagram, QHostAddress(to), port), qint64(datagram.size()));
}

// A second program of one computer: records what its listener accepts.
struct Listener {
    explicit Listener(const QSqlDatabase &db, quint16 port) : l(db)
    {
        QObject::connect(&l, &TStationListener::messagesReceived, [this](const QList<StationMessage> &ms) {
            for (const StationMessage &m : ms) got << (m.payload.isEmpty() ? m.code : m.code + QLatin1Char(' ') + m.payload);
        });
        ok = l.listen(port);
    }
    TStationListener l;
    QStringList got;
    bool ok = false;
};

// The child station: connects through the agent, builds its main window
// and prints "ready", then one line per board reload with the rooms not free.
int stationMain(const QString &programDir)
{
    setProgramDirForTests(programDir);
    registerAllProcedures();
    TDMod dm;
    if (!dm.ConnectDatabase()) return 3;
    dm.UserID = QStringLiteral("000001");
    dm.UserName = QStringLiteral("张明");
    TfrmMain w;
    if (w.FormCreate()) return 4;
    if (!w.NMUDPDDE->isListening() || !w.stationMessagesLoaded()) return 5;
    QObject::connect(w.RoomList, &TfrmRoomList::reloaded, [&w] {
        QStringList busy;
        for (int r = 1; r <= w.RoomList->RoomModel->roomCount(); ++r) {
            const TRoomTile &t = w.RoomList->RoomModel->tile(r);
            if (t.state != RoomState::Free) busy << t.code + QLatin1Char('=') + QString::number(code(t.state));
        }
        printf("reloaded %s\n", qPrintable(busy.join(QLatin1Char(' '))));
        fflush(stdout);
    });
    printf("ready\n");
    fflush(stdout);
    return QCoreApplication::exec();
}
} // namespace

class TstStations : public test::VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<test::Installation> inst;
    quint16 portA = 0, portB = 0;

    std::unique_ptr<TfrmMain> mainWindow()
    {
        auto w = std::make_unique<TfrmMain>();
        if (w->FormCreate()) return nullptr;
        w->resize(1280, 800);
        w->show();
        return w;
    }

    void openRoom(const QString &code)
    {
        dlg::Script s;
        s.answerYes();
        s.onModal([](QDialog *count) { count->done(mrOk); });
        dm->OpenRoom(code);
    }

    // A room opened on a bill without announcing it to the stations.
    void openQuietly(const QString &code)
    {
        QVERIFY((procs::OpenRoom{.roomId = code, .userName = QStringLiteral("张明"), .userId = QStringLiteral("000001"),
                                 .consumerCount = 2}
                     .call(tdb->db())
                     .done()));
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        tdb->applyEnvironment();
        inst = std::make_unique<test::Installation>(
            QStringList{QStringLiteral("libSilvaro.so"), QStringLiteral("libAmbrel.so"), QStringLiteral("libDornick.so")});
        setProgramDirForTests(inst->dir());
        portA = freePort();
        do portB = freePort(); while (portB == portA);
        execSql(db, QStringLiteral("DELETE FROM S_系统客户端"));
        const QString insert = QStringLiteral("INSERT INTO S_系统客户端 (主机名, 系统交互端口号, IP地址) VALUES (:n, :p, :ip)");
        execSql(db, insert, {{QStringLiteral("n"), QStringLiteral("StationA")}, {QStringLiteral("p"), portA}, {QStringLiteral("ip"), QStringLiteral("127.0.0.1")}});
        execSql(db, insert, {{QStringLiteral("n"), kStationB}, {QStringLiteral("p"), portB}, {QStringLiteral("ip"), QStringLiteral("127.0.0.1")}});
        // A workstation of another computer, as seen from this one.
        execSql(db, insert, {{QStringLiteral("n"), QStringLiteral("remote")}, {QStringLiteral("p"), 0}, {QStringLiteral("ip"), QStringLiteral("127.0.0.2")}});
        dm->LoadSysOptions(dm->SysOpt);
    }

    void init()
    {
        if (!tdb) return;
        qputenv("KTV_STATION_NAME", kStationA.toUtf8());
        setProgramDirForTests(inst->dir());
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 0"));
        dm->UserID = QStringLiteral("000001");
    }

    void cleanupTestCase() { closeVenue(); }

    void creationFillsTheWindow()
    {
        KTV_REQUIRE_ENGINE();
        Clock::setFixed(QDateTime(QDate(2009, 6, 9), QTime(21, 5, 7)));
        dlg::Script s;
        auto w = mainWindow();
        QVERIFY(w);
        QCOMPARE(s.messages(), QStringList());
        QVERIFY(w->stationMessagesLoaded());
        QVERIFY(w->NMUDPDDE->isListening());          // the row's name matched without regard to case
        QCOMPARE(w->NMUDPDDE->port(), portA);
        QVERIFY(w->RoomList && w->RoomList->parentWidget() == w->PanelFormMain);
        QCOMPARE(w->RoomList->Panel->text(), QStringLiteral("所有房台"));
        QCOMPARE(w->RoomList->RoomModel->roomCount(), 40);
        QVERIFY(QRegularExpression(QStringLiteral("^Travok酒吧娱乐管理系统 Build 20090609  \\( 版本号：\\d+\\.\\d+\\.\\d+\\.\\d+\\)$"))
                    .match(w->LabelVersion->text())
                    .hasMatch());
        QVERIFY(w->LabelLogonInfo->text().startsWith(QStringLiteral("操作员：张明( 000001 )      登陆系统时间：")));
        QCOMPARE(w->LabelClock->text(), QStringLiteral("21:05:07"));
        QCOMPARE(w->LabelDate->text(), QLocale().toString(QDate(2009, 6, 9), QLocale::ShortFormat) + QLatin1Char(' ')
                                           + QLocale().dayName(2));
        Clock::useSystem();
        // Every menu has a place: the arrows of the toolbar buttons.
        QCOMPARE(w->ToolBtn_DaiWei->menu(), w->PopupMenu_Member);
        QCOMPARE(w->ToolButton10->menu(), w->PopupMenu_OtherOperate);
        QCOMPARE(w->ToolButton11->menu(), w->PopupMenu_Report);
        QCOMPARE(w->MenuItem1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
    }

    void onlyRegisteredStationsAreHeard()
    {
        KTV_REQUIRE_ENGINE();
        auto w = mainWindow();
        QSignalSpy reloads(w->RoomList, &TfrmRoomList::reloaded);
        for (const char *room : {"000013", "000014", "000015"}) openQuietly(QString::fromLatin1(room));
        // Not registered: ignored, whatever it asks.
        sendFrom(QStringLiteral("127.0.0.3"), portA, "0x013 000013");
        sendFrom(QStringLiteral("127.0.0.3"), portA, "0x011");
        sendFrom(QStringLiteral("127.0.0.1"), portA, "0x013 000015");
        QTRY_COMPARE(roomState(tdb->db(), QStringLiteral("000015")), 6);
        QCOMPARE(roomState(tdb->db(), QStringLiteral("000013")), 3);
        QCOMPARE(reloads.count(), 0);
        // A registered station: an occupied room is set to "bill requested";
        // a free room stays free.
        sendFrom(QStringLiteral("127.0.0.1"), portA, "0x013 000016");
        sendFrom(QStringLiteral("127.0.0.1"), portA, "0x013 000013");
        QTRY_COMPARE(roomState(tdb->db(), QStringLiteral("000013")), 6);
        QCOMPARE(roomState(tdb->db(), QStringLiteral("000016")), 0);
        // From another registered computer (handed on through the loopback broadcast).
        sendFrom(QStringLiteral("127.0.0.2"), portA, "0x013 000014");
        QTRY_COMPARE(roomState(tdb->db(), QStringLiteral("000014")), 6);
    }

    // A bill is asked for only by guests in the room: a free hall table,
    // which carries its open instant-pay bill, and a room under repair stay
    // as they are; occupied rooms, a member's too, request the bill.
    void billRequestTakesOccupiedRoomsOnly()
    {
        KTV_REQUIRE_ENGINE();
        QSqlDatabase db = tdb->db();
        auto w = mainWindow();
        QVERIFY(w);
        const QString table = QStringLiteral("000005"), repair = QStringLiteral("000023"),
                      occupied = QStringLiteral("000024"), member = QStringLiteral("000025");
        QVERIFY(!procs::createInstantPayBill(db, table, procs::businessDay(db)).isEmpty());
        test::setRoomState(db, repair, 9);
        openQuietly(occupied);
        openQuietly(member);
        test::setRoomState(db, member, 4);
        for (const QString &room : {table, repair, occupied, member})
            sendFrom(QStringLiteral("127.0.0.1"), portA, "0x013 " + room.toLatin1());
        QTRY_COMPARE(roomState(db, member), 6);
        QCOMPARE(roomState(db, occupied), 6);
        QCOMPARE(roomState(db, table), 0);
        QCOMPARE(roomState(db, repair), 9);
        // An occupied hall table requests its bill like a room.
        test::setRoomState(db, table, 3);
        sendFrom(QStringLiteral("127.0.0.1"), portA, "0x013 " + table.toLatin1());
        QTRY_COMPARE(roomState(db, table), 6);
    }

    // A flood from an unregistered address is dropped without touching the
    // database (the listener's own connection is closed once it has read
    // the registered stations) and costs none of the real messages. Each
    // round fits the socket's buffer, so only the listener could lose one.
    void floodFromAnUnregisteredAddress()
    {
        KTV_REQUIRE_ENGINE();
        QSqlDatabase own = tdb->openAnother(QStringLiteral("flooded"));
        Listener l(own, portB);
        QVERIFY(l.ok);
        own.close();
        QUdpSocket flood, real;
        QVERIFY(flood.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
        QVERIFY(real.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const QHostAddress to(QStringLiteral("127.0.0.1"));
        QStringList sentReal;
        for (int i = 0; i < 200; ++i) {
            for (int k = 0; k < 100; ++k) flood.writeDatagram("0x013 000013", to, portB);
            sentReal << QStringLiteral("0x012 %1").arg(i);
            real.writeDatagram(sentReal.last().toLatin1(), to, portB);
            QTRY_COMPARE_WITH_TIMEOUT(l.got.size(), i + 1, 60000);
        }
        QCOMPARE(l.got, sentReal);
    }

    // A station registered after the listener started is heard once the
    // table is read again, and one removed is no longer heard.
    void registeredStationsAreReadAgain()
    {
        KTV_REQUIRE_ENGINE();
        Listener l(tdb->db(), portB);
        QVERIFY(l.ok);
        const QString insert = QStringLiteral("INSERT INTO S_系统客户端 (主机名, 系统交互端口号, IP地址) VALUES ('late', 0, '127.0.0.4')");
        execSql(tdb->db(), insert);
        sendFrom(QStringLiteral("127.0.0.4"), portB, "0x012 early");
        sendFrom(QStringLiteral("127.0.0.1"), portB, "0x012 mark1");
        QTRY_COMPARE(l.got.size(), 1);
        TStationListener::stationsChanged();
        // Heard now: handed on through the loopback broadcast like any
        // datagram from another computer.
        sendFrom(QStringLiteral("127.0.0.4"), portB, "0x012 late");
        QTRY_COMPARE(l.got.size(), 2);
        execSql(tdb->db(), QStringLiteral("DELETE FROM S_系统客户端 WHERE 主机名 = 'late'"));
        TStationListener::stationsChanged();
        sendFrom(QStringLiteral("127.0.0.4"), portB, "0x012 gone");
        sendFrom(QStringLiteral("127.0.0.1"), portB, "0x012 mark2");
        QTRY_COMPARE(l.got.size(), 3);
        QCOMPARE(l.got, (QStringList{QStringLiteral("0x012 mark1"), QStringLiteral("0x012 late"), QStringLiteral("0x012 mark2")}));
    }

    void codesAndReloads()
    {
        KTV_REQUIRE_ENGINE();
        auto w = mainWindow();
        QSignalSpy reloads(w->RoomList, &TfrmRoomList::reloaded);
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 3 WHERE 房台代码 = '000021'"));
        openQuietly(QStringLiteral("000017"));
        sendFrom(QStringLiteral("127.0.0.1"), portA, "0x011");
        QTRY_COMPARE(reloads.count(), 1);
        QCOMPARE(w->RoomList->RoomModel->tile(w->RoomList->RoomModel->recordOfCode(QStringLiteral("000021"))).state, RoomState::Occupied);
        // Short, unknown and ignored codes change nothing; the last one shows they were read.
        for (const QByteArray &d : {QByteArray("0x01"), QByteArray(""), QByteArray("0x012 000016"), QByteArray("0x099 000016"),
                                    QByteArray("0x013"), QByteArray("0x014 000016"), QByteArray("0x013 000017")})
            sendFrom(QStringLiteral("127.0.0.1"), portA, d);
        QTRY_COMPARE(roomState(tdb->db(), QStringLiteral("000017")), 6);
        QCOMPARE(roomState(tdb->db(), QStringLiteral("000016")), 0);
        QCOMPARE(reloads.count(), 1);
    }

    void messagesReachEveryProgramOfTheComputer()
    {
        KTV_REQUIRE_ENGINE();
        auto w = mainWindow();
        QSignalSpy reloads(w->RoomList, &TfrmRoomList::reloaded);
        // A reception program beside this cashier shares the computer's row,
        // and station B listens on its own port.
        Listener reception(tdb->db(), portA);
        Listener other(tdb->db(), portB);
        QVERIFY(reception.ok && other.ok);
        w->SendSysDDEMsg(MsgRoomStateChanged);
        QTRY_COMPARE(reloads.count(), 1);        // the sender included
        QTRY_COMPARE(reception.got, QStringList{QStringLiteral("0x011")});
        QTRY_COMPARE(other.got, QStringList{QStringLiteral("0x011")});
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("Silvaro")));
        // From another computer a datagram reaches one program here, which
        // hands it to all of them once.
        sendFrom(QStringLiteral("127.0.0.2"), portA, "0x012 1");
        QTRY_COMPARE(reception.got.size(), 2);
        sendFrom(QStringLiteral("127.0.0.1"), portA, "0x012 end", QStringLiteral("127.255.255.255"));
        QTRY_COMPARE(reception.got.size(), 3);
        QCOMPARE(reception.got, (QStringList{QStringLiteral("0x011"), QStringLiteral("0x012 1"), QStringLiteral("0x012 end")}));
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(other.got, QStringList{QStringLiteral("0x011")});
    }

    void twoStationProcesses()
    {
        KTV_REQUIRE_ENGINE();
        auto w = mainWindow();
        QProcess b;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KTV_STATION_NAME"), kStationB);
        b.setProcessEnvironment(env);
        b.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--station"), inst->dir()});
        QByteArray out;
        QElapsedTimer started;
        started.start();
        while (!out.contains("ready\n") && b.state() != QProcess::NotRunning && started.elapsed() < 30000) {
            b.waitForReadyRead(100);
            out += b.readAllStandardOutput();
        }
        QVERIFY2(out.contains("ready\n"), b.readAllStandardError().constData());
        openRoom(QStringLiteral("000020"));
        QElapsedTimer t;
        t.start();
        QCOMPARE(roomState(tdb->db(), QStringLiteral("000020")), 3);
        // Well within a second on an idle machine; the limit here holds on a busy one.
        while (!out.contains("000020=3") && t.elapsed() < 60000) {
            b.waitForReadyRead(20);
            out += b.readAllStandardOutput();
        }
        const qint64 ms = t.elapsed();
        b.kill();
        b.waitForFinished(600000);
        QVERIFY2(out.contains("000020=3"), out.constData());
        qInfo("the other station showed the room after %lld ms", ms);
    }

    void withoutTheNetworkMessageLibrary()
    {
        KTV_REQUIRE_ENGINE();
        test::Installation bare({QStringLiteral("libAmbrel.so")});
        setProgramDirForTests(bare.dir());
        dlg::Script s;
        auto w = mainWindow();
        QVERIFY(w);
        QCOMPARE(s.records.size(), 1);
        QCOMPARE(s.records[0].title, QStringLiteral("Travok娱乐管理"));
        QCOMPARE(s.records[0].icon, MsgIcon::Error);
        QVERIFY(s.records[0].text.startsWith(QStringLiteral("加载动态链接库 Silvaro.dll 发生错误。")));
        QVERIFY(!w->stationMessagesLoaded());
        QVERIFY(w->NMUDPDDE->isListening());
        QSignalSpy reloads(w->RoomList, &TfrmRoomList::reloaded);
        openRoom(QStringLiteral("000022"));
        QCOMPARE(roomState(tdb->db(), QStringLiteral("000022")), 3);
        sendFrom(QStringLiteral("127.0.0.1"), portA, "0x013 000022");
        QTRY_COMPARE(roomState(tdb->db(), QStringLiteral("000022")), 6);
        QCOMPARE(reloads.count(), 0);     // nothing went out
    }

    void workstationWithoutRow()
    {
        KTV_REQUIRE_ENGINE();
        qputenv("KTV_STATION_NAME", "nowhere");
        dlg::Script s;
        auto w = mainWindow();
        QVERIFY(w);
        QCOMPARE(s.messages(), QStringList());
        QVERIFY(!w->NMUDPDDE->isListening());
        QCOMPARE(w->NMUDPDDE->port(), quint16(0));
        QCOMPARE(w->RoomList->RoomModel->roomCount(), 40);
    }

    void rights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("member");
        QTest::newRow("System has every right, whatever its row says") << "System" << 10 << true;
        QTest::newRow("cashier without member business") << "000002" << 2 << false;
        QTest::newRow("no row: no right") << "999999" << 0 << false;
    }
    void rights()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, user);
        execSql(tdb->db(), QStringLiteral("DELETE FROM T_收银员 WHERE 员工代码 = 'System'"));
        execSql(tdb->db(), QStringLiteral("INSERT INTO T_收银员 (员工代码, 员工姓名, 启用状态) VALUES ('System', '系统', 1)"));
        execSql(tdb->db(), QStringLiteral("UPDATE T_收银员 SET 启用允许会员业务 = 0 WHERE 员工代码 = '000002'"));
        dm->UserID = user;
        TfrmMain w;
        const bool all[] = {dm->RightOpenRoom, dm->RightSecondOpen, dm->RightMoveRoom, dm->RightModifyItem, dm->RightModifyBill,
                            dm->RightVoidBill, dm->RightPatchBill, dm->RightOrder, dm->RightMember, dm->RightCardTopUp};
        QTEST(int(std::count(std::begin(all), std::end(all), true)), "count");
        QTEST(dm->RightMember, "member");
        QTEST(w.ToolBtn_DaiWei->isEnabled(), "member");
        execSql(tdb->db(), QStringLiteral("UPDATE T_收银员 SET 启用允许会员业务 = 1 WHERE 员工代码 = '000002'"));
        dm->UserID = QStringLiteral("000001");
        ReadCashierRights(*dm);
    }

    // The main window fits a 1024 x 768 screen.
    void mainWindowFitsSmallScreen()
    {
        KTV_REQUIRE_ENGINE();
        auto w = mainWindow();
        QVERIFY(w);
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        QVERIFY2(least.width() <= 1024 && least.height() <= 768,
                 qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
        w->resize(1024, 768);
        QCoreApplication::processEvents();
        QCOMPARE(w->size(), QSize(1024, 768));
        if (qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR"))
            w->grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + QStringLiteral("/main-1024x768.png"));
    }

    void lockScreen()
    {
        KTV_REQUIRE_ENGINE();
        dm->UserID = QStringLiteral("000002");
        dm->UserName = QStringLiteral("李红");
        auto w = mainWindow();
        dlg::Script s;
        auto typeAndOk = [](const QString &text) {
            return [text](QDialog *d) {
                auto *box = static_cast<TfrmInput *>(d);
                box->Edit->setEditText(text);
                box->BitBtn1->click();
            };
        };
        bool lookOk = false;
        s.onModal([&](QDialog *d) {
            auto *box = static_cast<TfrmInput *>(d);
            lookOk = box->windowTitle() == QStringLiteral("密码锁定，")
                && box->Label->text() == QStringLiteral("请输入【李红】的登录密码：")
                && !box->UpDown->isVisibleTo(box) && !box->BitBtn2->isVisibleTo(box) && box->PanelNum->isVisibleTo(box)
                && box->Edit->lineEdit()->echoMode() == QLineEdit::Password && box->Edit->currentText().isEmpty();
            box->done(mrCancel);          // closing the box does not unlock
        });
        s.onModal(typeAndOk(QStringLiteral("")));
        s.onModal(typeAndOk(QStringLiteral("12345")));
        s.onModal(typeAndOk(QStringLiteral(" 1234 ")));    // blanks around it are not part of it
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(lookOk);
        QCOMPARE(s.pendingModals(), 0);
        QCOMPARE(s.messages(), QStringList());
        dm->UserID = QStringLiteral("000001");
        dm->UserName = QStringLiteral("张明");
    }

    void roomStateSummary()
    {
        KTV_REQUIRE_ENGINE();
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 3 WHERE 房台代码 IN ('000013', '000027')"));
        auto w = mainWindow();
        QStringList connections = QSqlDatabase::connectionNames();
        connections.sort();
        QString total, occupied, header;
        QStringList areas, clipped;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->objectName() != QStringLiteral("TfrmRoomStateTotal") || !top->isVisible()) continue;
                seen = true;
                auto *grid = top->findChild<QTableWidget *>(QStringLiteral("GridRoomStateTotal"));
                const int last = grid->rowCount() - 1;
                total = grid->item(last, grid->columnCount() - 1)->text();
                occupied = grid->item(last, 3)->text();
                header = grid->horizontalHeaderItem(3)->text();
                for (int r = 0; r < grid->rowCount(); ++r) areas << grid->verticalHeaderItem(r)->text();
                const QFontMetrics fm(grid->horizontalHeader()->font());
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (grid->horizontalHeader()->sectionSize(c) < fm.horizontalAdvance(grid->horizontalHeaderItem(c)->text()))
                        clipped << grid->horizontalHeaderItem(c)->text();
                top->findChild<QPushButton *>(QStringLiteral("BtnClose"))->click();
            }
        });
        w->ToolButton10Click();
        QVERIFY(seen);
        QCOMPARE(total, QStringLiteral("40"));
        QCOMPARE(header, QStringLiteral("已入客"));
        QCOMPARE(occupied, QStringLiteral("2"));
        // Areas by their codes, not their names; no column header cut short.
        QCOMPARE(areas, (QStringList{QStringLiteral("一楼大厅"), QStringLiteral("二楼包房"), QStringLiteral("三楼包房"),
                                     QStringLiteral("VIP贵宾区"), QStringLiteral("合计")}));
        QCOMPARE(clipped, QStringList());
        for (QWidget *top : QApplication::topLevelWidgets()) QVERIFY(top->objectName() != QStringLiteral("TfrmRoomStateTotal"));
        QStringList after = QSqlDatabase::connectionNames();
        after.sort();
        QCOMPARE(after, connections);
        // Without the library the window says so and calls nothing.
        test::Installation bare({QStringLiteral("libAmbrel.so"), QStringLiteral("libSilvaro.so")});
        setProgramDirForTests(bare.dir());
        dlg::Script s;
        w->ToolButton10Click();
        QCOMPARE(s.records.size(), 1);
        QVERIFY(s.lastMessage().contains(QStringLiteral("Dornick")));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--station") return stationMain(QString::fromLocal8Bit(argv[2]));
    TstStations tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_stations.moc"
