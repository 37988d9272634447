// Runner cards at a production station, on the simulated contactless reader:
// the take-out at each tick of the card timer (the top group when nothing is
// chosen), the runner-card prompt, cards that are refused, the runner's
// debt in instant-pay flow mode 1 as a table of cases, and two stations
// taking out for one runner at once.
#include "dispatch/FormInsertICWait.h"
#include "dispatch/FormMain.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "tests/cards/CardFixture.h"
#include "tests/dispatch/DispatchFixture.h"
#include <QProcess>
#include <QtTest>
#include <cstdio>

using namespace ktv;
using namespace ktv::dispatch;
using test::LineSpec;
using test::U;

namespace {
const QString kHall = QStringLiteral("000001");   // instant-pay table "大厅01"
const QString kHall2 = QStringLiteral("000002");  // "大厅02"
const QString kRoom = QStringLiteral("000013");   // private room "201"
const QString kRunner = QStringLiteral("000009"); // 吴强, may run
constexpr quint32 kSerial = 4321;

void setFlowMode(const QSqlDatabase &db, int mode)
{
    execSql(db, U("UPDATE T_经营参数 SET 即付款流程模式 = :m"), {{U("m"), mode}});
}

void setRunner(const QSqlDatabase &db, const QString &limit, const QString &current)
{
    execSql(db, U("UPDATE T_点单员 SET 落单金额上限 = :l, 当前落单金额 = :c, cardserial = :s WHERE 员工代码 = :r"),
            {{U("l"), Money::fromString(limit).toVariant()}, {U("c"), Money::fromString(current).toVariant()},
             {U("s"), QString::number(kSerial)}, {U("r"), kRunner}});
}

QString current(const QSqlDatabase &db)
{
    return Money::fromVariant(scalar(db, U("SELECT 当前落单金额 FROM T_点单员 WHERE 员工代码 = :r"), {{U("r"), kRunner}})).toString();
}

// The child of the concurrent take-out: confirms each line given, one at a
// time, for the runner; prints one line "taken ID" per confirmation done.
int takeOutMain(const QStringList &args)
{
    setProgramDirForTests(args.value(0));
    registerAllProcedures();
    TDMod dm;
    if (!dm.ConnectDatabase()) return 3;
    dm.OutMarkDept = U("000002");
    dm.HostName = args.value(1);
    dm.UserID = U("000005");
    dm.UserName = U("陈静");
    for (const QString &id : args.mid(2)) {
        TakeOut t;
        t.runnerCode = kRunner;
        t.runnerName = U("吴强");
        t.raiseDebt = true;
        const Confirmation c = dm.ConfirmOutput({id.toLongLong()}, t);
        if (c.outcome.done() && !c.confirmed.isEmpty()) printf("taken %s\n", qPrintable(id));
    }
    fflush(stdout);
    return 0;
}
} // namespace

class TstDispatchRunner : public test::VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<test::Installation> inst;
    std::unique_ptr<test::CardReaders> readers;
    std::unique_ptr<test::Spool> spool;

    // Lines placed and listed as pending (print option 1 moves them).
    QList<qint64> listed(TfrmMain &w, const QString &room, const QList<LineSpec> &lines)
    {
        const QList<qint64> ids = test::placeOrder(db, room, lines);
        w.RefreshNewOrders();
        return ids;
    }
    void cardOn(quint32 serial = kSerial, const QByteArray &number = "000009")
    {
        readers->put("rf", readers->newRfCard(U("card%1").arg(serial), serial, number));
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        inst = std::make_unique<test::Installation>(QStringList{U("libmwrf32.so"), U("libAmbrel.so")});
        setProgramDirForTests(inst->dir());
        readers = std::make_unique<test::CardReaders>();
        spool = std::make_unique<test::Spool>();
        dm->OutMarkDept = U("000002");
        dm->HostName = U("BAR-1");
        dm->UserID = U("000005");
        dm->UserName = U("陈静");
        dm->PrintOption = 1;
        dm->UseICCardDev = true;
        dm->CardType = 0;
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(21, 0, 0)));
    }
    void init()
    {
        execSql(db, U("DELETE FROM T_消费明细库"));
        execSql(db, U("DELETE FROM T_出品小票"));
        setFlowMode(db, 0);
        setRunner(db, U("0"), U("0"));
        dm->SysOpt.SysOpt_InstantPayFlowMode = 0;
        dm->SysOpt.SysOpt_InstantPayedMoneyLimit = false;
        readers->take("rf");
        readers->takeTrace("rf");
        spool->clear();
    }
    void cleanupTestCase()
    {
        readers.reset();
        spool.reset();
        setProgramDirForTests(QString());
        Clock::useSystem();
        closeVenue();
    }

    // The card timer: an empty list does not touch the reader; with nothing
    // chosen the group at the top is taken out with an output ticket, the
    // confirm button is off for good, and a card left on the reader takes
    // the next group at the next tick.
    void cardTakesTheTopGroup()
    {
        auto w = test::stationWindow();
        cardOn();
        w->Timer1Timer();
        QVERIFY(!w->SpeedButton1->isEnabled());
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(readers->takeCalls("rf"), QStringList());

        const QList<qint64> a = listed(*w, kRoom, {{.item = U("0101")}, {.item = U("0102")}});
        Clock::advance(1);
        const QList<qint64> b = listed(*w, kRoom, {{.item = U("0103")}});
        QCOMPARE(w->entryCount(), 3);
        w->Timer1Timer();
        QCOMPARE(w->entryCount(), 1);
        QCOMPARE(test::stateOf(db, a[1]), U("已出品"));
        QCOMPARE(test::stateOf(db, b[0]), U("待出品"));
        QCOMPARE(scalar(db, U("SELECT 传菜人姓名 FROM T_消费明细库 WHERE ID = :id"), {{U("id"), a[0]}}).toString(), U("吴强"));
        QCOMPARE(w->RunnerCode, kRunner);
        const auto t = test::ticketsOf(db);
        QCOMPARE(t.size(), 1);
        QVERIFY(t[0].second.contains(U("合计：55   传菜人:吴强")));
        w->Timer1Timer();
        QCOMPARE(w->entryCount(), 0);
        QCOMPARE(test::ticketsOf(db).size(), 2);
        QVERIFY(w->Timer1->isActive());
    }

    // Cards that take nothing out: not a runner, a disabled runner, a
    // number copied onto another card than the runner's stored one, or a
    // runner for whom no card was made.
    void refusedCards_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("update");
        QTest::newRow("manager, not a runner") << QByteArray("000011") << QString();
        QTest::newRow("clerk who may not run") << QByteArray("000009") << U("UPDATE T_点单员 SET 启用传菜 = 0 WHERE 员工代码 = '000009'");
        QTest::newRow("disabled runner") << QByteArray("000009") << U("UPDATE T_点单员 SET 启用状态 = 0 WHERE 员工代码 = '000009'");
        QTest::newRow("another card's serial") << QByteArray("000009") << U("UPDATE T_点单员 SET cardserial = '99' WHERE 员工代码 = '000009'");
        QTest::newRow("no serial stored") << QByteArray("000009") << U("UPDATE T_点单员 SET cardserial = NULL WHERE 员工代码 = '000009'");
    }
    void refusedCards()
    {
        QFETCH(QByteArray, number);
        QFETCH(QString, update);
        if (!update.isEmpty()) execSql(db, update);
        const auto restore = qScopeGuard([&] {
            execSql(db, U("UPDATE T_点单员 SET 启用传菜 = 1, 启用状态 = 1, cardserial = :s WHERE 员工代码 = '000009'"),
                    {{U("s"), QString::number(kSerial)}});
        });
        auto w = test::stationWindow();
        const QList<qint64> ids = listed(*w, kRoom, {{.item = U("0101")}});
        cardOn(kSerial, number);
        dlg::Script script;
        w->Timer1Timer();
        QCOMPARE(script.messages(), QStringList{U("当前卡无效，操作不能继续！")});
        QCOMPARE(script.records.first().title, U("Ulvar出品管理"));
        QCOMPARE(test::stateOf(db, ids[0]), U("待出品"));
        QVERIFY(w->Timer1->isActive());
        // The stored serial of this very card is accepted.
        execSql(db, U("UPDATE T_点单员 SET cardserial = :s WHERE 员工代码 = '000009'"), {{U("s"), QString::number(kSerial)}});
        QCOMPARE(dm->RunnerOfCard(U("000009"), kSerial).isEmpty(), !update.isEmpty() && !update.contains(U("cardserial")));
    }

    // The runner's debt in flow mode 1: an open debt blocks when the
    // venue says so; the debt may reach the limit but not pass it; a limit
    // of 0 is none; gifts and private-room lines add nothing; flow modes 0
    // and 2 neither check nor book. A refusal changes nothing.
    void debt_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("blockOpen");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QList<LineSpec>>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        const QString noDebt = U("您有欠款[1]未结算,请到收银消款后再传菜.");
        const QString over = U("您有欠款[300]未结算,已超出最高传菜金额限制.\n\n请到收银消款后再传菜.");
        const LineSpec sale200{.price = U("200")}, sale201{.price = U("201")};
        QTest::newRow("open debt blocked") << 1 << true << "0" << "1" << kHall << QList<LineSpec>{sale200} << noDebt << "1.00";
        QTest::newRow("open debt allowed") << 1 << false << "0" << "1" << kHall << QList<LineSpec>{sale200} << QString() << "201.00";
        QTest::newRow("up to the limit") << 1 << false << "500" << "300" << kHall << QList<LineSpec>{sale200} << QString() << "500.00";
        QTest::newRow("one over the limit") << 1 << false << "500" << "300" << kHall << QList<LineSpec>{sale201} << over << "300.00";
        QTest::newRow("limit 0 is none") << 1 << false << "0" << "300" << kHall << QList<LineSpec>{sale201} << QString() << "501.00";
        QTest::newRow("a gift adds nothing")
            << 1 << false << "500" << "300" << kHall << QList<LineSpec>{sale200, {.price = U("99"), .kind = 1, .giver = U("黄志强")}}
            << QString() << "500.00";
        QTest::newRow("cents count") << 1 << false << "500" << "300" << kHall << QList<LineSpec>{{.price = U("199.99")}}
                                     << QString() << "499.99";
        QTest::newRow("private room") << 1 << false << "500" << "500" << kRoom << QList<LineSpec>{sale201} << QString() << "500.00";
        QTest::newRow("flow mode 0") << 0 << true << "500" << "300" << kHall << QList<LineSpec>{sale201} << QString() << "300.00";
        QTest::newRow("flow mode 2") << 2 << true << "500" << "300" << kHall << QList<LineSpec>{sale201} << QString() << "300.00";
    }
    void debt()
    {
        QFETCH(int, mode);
        QFETCH(QString, room);
        QFETCH(QList<LineSpec>, lines);
        QFETCH(QString, message);
        // Lines of an instant-pay table reach production unpaid in modes 0 and 1.
        setFlowMode(db, mode == 2 ? 0 : mode);
        auto w = test::stationWindow();
        const QList<qint64> ids = listed(*w, room, lines);
        QFETCH(QString, limit);
        QFETCH(QString, before);
        setRunner(db, limit, before);
        dm->SysOpt.SysOpt_InstantPayFlowMode = mode;
        QFETCH(bool, blockOpen);
        dm->SysOpt.SysOpt_InstantPayedMoneyLimit = blockOpen;
        cardOn();
        dlg::Script script;
        w->Timer1Timer();
        QCOMPARE(script.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) QCOMPARE(script.records.first().title, U("Ulvar娱乐管理"));
        QTEST(current(db), "after");
        QCOMPARE(test::stateOf(db, ids[0]), message.isEmpty() ? U("已出品") : U("待出品"));
        QCOMPARE(test::ticketsOf(db).size(), message.isEmpty() ? 1 : 0);
        QCOMPARE(w->chosenCount(), message.isEmpty() ? 0 : int(ids.size()));   // a refusal keeps the marks
    }

    // The confirm button at a card station with print option 1 asks for the
    // runner's card; Esc stops the confirmation, a runner's card carries it.
    void runnerPrompt()
    {
        auto w = test::stationWindow();
        const QList<qint64> ids = listed(*w, kRoom, {{.item = U("0101")}});
        w->ChooseAll(1);
        dlg::Script script;
        script.onModal([](QDialog *d) { static_cast<TfrmInsertICWait *>(d)->ActionCancel->trigger(); });
        w->SpeedButton1Click();
        QCOMPARE(test::stateOf(db, ids[0]), U("待出品"));
        script.onModal([&](QDialog *d) {
            auto *p = static_cast<TfrmInsertICWait *>(d);
            QCOMPARE(p->Label1->text(), U("请插入您的传菜员识别卡..."));
            p->TimerTimer();   // no card yet
            cardOn(1000000010, "000010");   // 郑敏's demo card
            p->TimerTimer();
        });
        w->SpeedButton1Click();
        QCOMPARE(script.messages(), QStringList{U("此卡无效！请核对。")});
        QCOMPARE(test::stateOf(db, ids[0]), U("已出品"));
        QCOMPARE(w->RunnerName, U("郑敏"));
        QCOMPARE(w->LabelICUser->text(), U("最后插卡人操作人：郑敏( 000010 )"));
        QVERIFY(test::ticketsOf(db).first().second.contains(U("传菜人:郑敏")));
    }

    // A print that fails in the card timer is shown beside the list, with
    // no message box, and the timer reads cards again.
    void cardTimerGoesOnAfterAnError()
    {
        auto w = test::stationWindow();
        const QList<qint64> ids = listed(*w, kRoom, {{.item = U("0101")}});
        cardOn();
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(U("file"));
        QFile(notAFolder).open(QIODevice::WriteOnly);
        qputenv("KTV_PRINT_SPOOL", notAFolder.toUtf8());
        dlg::Script script;
        w->Timer1Timer();
        qputenv("KTV_PRINT_SPOOL", spool->dir().toUtf8());
        QCOMPARE(script.records.size(), 0);
        QVERIFY(!w->LabelPrintFault->isHidden());
        QVERIFY(w->Timer1->isActive());
        // The lines were taken out; their ticket waits for the next poll.
        QCOMPARE(test::stateOf(db, ids[0]), U("已出品"));
        w->RefreshNewOrders();
        QCOMPARE(spool->files().size(), 1);
        QVERIFY(w->LabelPrintFault->isHidden());
    }

    // Two stations take out lines of instant-pay tables for one runner at
    // once: his debt never passes his limit and is what the lines taken
    // booked.
    void twoStationsOneRunner()
    {
        setFlowMode(db, 1);
        QList<LineSpec> lines;
        for (int i = 0; i < 8; ++i) lines << LineSpec{.price = U("30")};
        QList<qint64> ids;
        for (int i = 0; i < 3; ++i) {
            ids << test::placeOrder(db, kHall, lines);
            ids << test::placeOrder(db, kHall2, lines);
        }
        execSql(db, U("UPDATE T_消费明细库 SET 出品状态 = '待出品'"));
        setRunner(db, U("500"), U("0"));
        tdb->applyEnvironment();
        QStringList one{inst->dir(), U("BAR-1")}, two{inst->dir(), U("BAR-2")};
        for (int i = 0; i < ids.size(); ++i) (i % 2 ? two : one) << QString::number(ids[i]);
        QProcess a, b;
        a.start(QCoreApplication::applicationFilePath(), QStringList{U("--takeout")} + one);
        b.start(QCoreApplication::applicationFilePath(), QStringList{U("--takeout")} + two);
        QVERIFY(a.waitForFinished(600000) && b.waitForFinished(600000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        const int taken = int(QString::fromUtf8(a.readAllStandardOutput() + b.readAllStandardOutput()).count(U("taken")));
        QCOMPARE(taken, 16);   // 16 x 30 = 480; a 17th would pass 500
        QCOMPARE(current(db), U("480.00"));
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_消费明细库 WHERE 传菜人代码 = :r AND 确认出品否 = 1"), {{U("r"), kRunner}}).toInt(), 16);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc >= 2 && QByteArray(argv[1]) == "--takeout") return takeOutMain(app.arguments().mid(2));
    TstDispatchRunner tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_dispatchrunner.moc"
