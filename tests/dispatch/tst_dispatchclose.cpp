// A production station across a day close, on both engines: the tickets of
// the closed day's lines never print, and a station still showing the
// closed day's lines drops them when a confirmation or a reprint meets one.
#include "database/procs/DayCloseProcs.h"
#include "dispatch/FormMain.h"
#include "platform/Dialogs.h"
#include "tests/dispatch/DispatchFixture.h"
#include <QtTest>

using namespace ktv;
using namespace ktv::dispatch;
using test::U;

namespace {
const QString kA = QStringLiteral("000013");   // private room "201"
const QString kB = QStringLiteral("000014");   // private room "202"
const QString kDept = QStringLiteral("000002");
const QString kDay = QStringLiteral("2026-03-14");
} // namespace

class TstDispatchClose : public test::VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<test::Spool> spool;

    void at(int day, const char *time)
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, day), QTime::fromString(U(time), U("HH:mm:ss"))));
    }
    // With KTV_SCREENSHOT_DIR set, the station as shown.
    static void snap(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (!dir.isEmpty()) w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    int count(const char *table) { return scalar(db, U("SELECT COUNT(*) FROM ") + U(table)).toInt(); }
    // The rooms' bills settled and the day closed at 02:00 the next morning.
    void closeTheDay()
    {
        for (const QString &room : {kA, kB})
            execSql(db, U("UPDATE T_帐单库 SET 帐单状态代码 = 1 WHERE 帐单号 = :b"), {{U("b"), test::billOf(db, room)}});
        at(15, "02:00:00");
        for (int step = 0; step < procs::kDayCloseSteps; ++step)
            QCOMPARE(procs::Halvik{.doAction = step}.call(db).code, 0);
    }

private slots:
    void initTestCase() { KTV_REQUIRE_ENGINE(); }
    void init()
    {
        openVenue();
        dm->OutMarkDept = kDept;
        dm->HostName = U("BAR-1");
        dm->UserID = U("000005");
        dm->UserName = U("陈静");
        at(14, "21:00:00");
        execSql(db, U("UPDATE T_经营参数 SET 当前营业日期 = :d"), {{U("d"), kDay}});
        spool = std::make_unique<test::Spool>();
    }
    void cleanup()
    {
        spool.reset();
        Clock::useSystem();
        closeVenue();
    }

    void unprintedTicketOfAGoneLine_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("day closed") << true;
        QTest::newRow("lines deleted") << false;
    }
    // A ticket the failing printer left unprinted: the close removes it with
    // its lines, and a ticket whose lines went otherwise is not printed by
    // the station started the next evening, which says so.
    void unprintedTicketOfAGoneLine()
    {
        QFETCH(bool, closed);
        const QList<qint64> ids = test::placeOrder(db, kA, {{.item = U("0101")}, {.item = U("0102")}});
        {
            auto w = test::stationWindow();
            qputenv("KTV_PRINT_SPOOL", "/dev/null/none");
            w->RefreshNewOrders();
            qputenv("KTV_PRINT_SPOOL", spool->dir().toUtf8());
            QCOMPARE(test::stateOf(db, ids[0]), U("待出品"));
            QCOMPARE(scalar(db, U("SELECT 已打印否 FROM T_出品小票")).toInt(), 0);
        }
        if (closed) {
            closeTheDay();
            QCOMPARE(count("T_出品小票"), 0);
        } else {
            execSql(db, U("DELETE FROM T_消费明细库"));
        }
        at(15, "19:00:00");
        dlg::Script script;
        auto w = test::stationWindow();
        w->RefreshNewOrders();
        QCOMPARE(spool->files(), QStringList());
        QCOMPARE(count("T_出品小票") + count("T_出品小票明细"), 0);
        if (closed) {
            QVERIFY(script.records.isEmpty());
        } else {
            QCOMPARE(script.messages().size(), 1);
            QVERIFY(script.lastMessage().startsWith(U("以下出品小票的出品项已不在当日营业数据中")));
            QVERIFY(script.lastMessage().contains(U("0001 (2026-03-14 21:00:00)")));
        }
        // The next evening's order prints as usual.
        test::placeOrder(db, kA, {{.item = U("0404")}});
        w->RefreshNewOrders();
        QCOMPARE(spool->files().size(), 1);
    }

    void staleListAfterAClose_data()
    {
        QTest::addColumn<bool>("reprint");
        QTest::newRow("confirmation") << false;
        QTest::newRow("reprint") << true;
    }
    // The station shows three lines of the closed day and one of the new
    // day; the chosen stale line and the new one go to a confirmation or a
    // reprint: the whole list is reloaded without the closed day's lines,
    // the message names them, and the new line is confirmed or reprinted.
    void staleListAfterAClose()
    {
        QFETCH(bool, reprint);
        dm->PrintOption = 1;
        auto w = test::stationWindow();
        test::placeOrder(db, kA, {{.item = U("0101")}, {.item = U("0102")}});
        test::placeOrder(db, kB, {{.item = U("0401")}});
        w->RefreshNewOrders();
        QCOMPARE(w->entryCount(), 3);
        closeTheDay();
        at(15, "20:00:00");
        const QList<qint64> fresh = test::placeOrder(db, kA, {{.item = U("0404")}});
        w->RefreshNewOrders();
        QCOMPARE(w->entryCount(), 4);
        w->setChosen(0, true);
        w->setChosen(3, true);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        w->resize(1024, 768);
        w->show();
        snap(w.get(), U("dispatch-close-before-") + tag);
        dlg::Script script;
        if (reprint) w->ToolBtnReprintClick();
        else w->SpeedButton1Click();

        QCOMPARE(script.messages().size(), 1);
        const QString said = script.lastMessage();
        QVERIFY2(said.contains(U("1 项已不在当日营业数据中")), qPrintable(said));
        for (const char *item : {"青岛啤酒", "百威啤酒", "可口可乐"}) QVERIFY2(said.contains(U(item)), item);
        QVERIFY(!said.contains(U("矿泉水")));
        snap(w.get(), U("dispatch-close-after-") + tag);
        QCOMPARE(w->entryCount(), reprint ? 1 : 0);
        if (reprint) QCOMPARE(w->chosenIds(), QList<qint64>{fresh[0]});
        QCOMPARE(test::stateOf(db, fresh[0]), reprint ? U("待出品") : U("已出品"));
        const auto t = test::ticketsOf(db);
        QCOMPARE(t.size(), 1);
        QVERIFY(t[0].second.contains(U("矿泉水")));
        QVERIFY(!t[0].second.contains(U("青岛啤酒")));
        QCOMPARE(t[0].second.contains(U("[补] ")), reprint);
        QCOMPARE(spool->files().size(), 1);
    }
};

QTEST_MAIN(TstDispatchClose)
#include "tst_dispatchclose.moc"
