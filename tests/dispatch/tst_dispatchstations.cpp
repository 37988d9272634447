// Production stations as processes: two stations of one department poll
// while another process places orders, and every placed line ends up on
// exactly one ticket; a station killed after a claim's commit, or after a
// ticket reached the spool folder but before it was marked, prints each
// ticket once when it starts again.
#include "dispatch/FormMain.h"
#include "platform/IniFile.h"
#include "tests/dispatch/DispatchFixture.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <cstdio>

using namespace ktv;
using namespace ktv::dispatch;
using test::LineSpec;
using test::U;

namespace {
// A station: the department's program with its poll every 100 ms; prints
// "ready" once its window is up.
int stationMain(const QString &programDir, const QString &name)
{
    setProgramDirForTests(programDir);
    registerAllProcedures();
    TDMod dm;
    if (!dm.ConnectDatabase()) return 3;
    dm.OutMarkDept = U("000002");
    dm.HostName = name;
    dm.UserID = U("000005");
    dm.UserName = U("陈静");
    TfrmMain w;
    w.FormCreate();
    w.Timer->setInterval(100);
    printf("ready\n");
    fflush(stdout);
    return QCoreApplication::exec();
}

// Places `orders` orders of one to three lines on random private rooms (of 24),
// each line with a requirement "L<n>" of its own; prints "placed <lines>".
int ordersMain(const QString &programDir, int orders)
{
    setProgramDirForTests(programDir);
    registerAllProcedures();
    shared::TDModCore dm;
    if (!dm.ConnectDatabase()) return 3;
    int n = 0;
    for (int o = 0; o < orders; ++o) {
        const QString room = QStringLiteral("%1").arg(13 + QRandomGenerator::global()->bounded(24), 6, 10, QLatin1Char('0'));
        QList<LineSpec> lines;
        for (int l = QRandomGenerator::global()->bounded(1, 4); l > 0; --l)
            lines << LineSpec{.item = QStringLiteral("010%1").arg(1 + QRandomGenerator::global()->bounded(6)), .demand = U("L%1").arg(++n)};
        test::placeOrder(dm.ADOConnection, room, lines);
    }
    printf("placed %d\n", n);
    fflush(stdout);
    return 0;
}
} // namespace

class TstDispatchStations : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    std::unique_ptr<test::Installation> inst;
    std::unique_ptr<test::Spool> spool;
    QSqlDatabase db;

    std::unique_ptr<QProcess> start(const QStringList &args, const QString &stopAfter = QString())
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
        if (!stopAfter.isEmpty()) env.insert(U("KTV_TEST_STOP_AFTER"), stopAfter);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), args);
        return p;
    }
    std::unique_ptr<QProcess> station(const QString &name, const QString &stopAfter = QString())
    {
        return start({U("--station"), inst->dir(), name}, stopAfter);
    }
    // Waits (within a generous limit) until the query gives 0.
    bool settles(const QString &sql)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 120000) {
            if (scalar(db, sql).toInt() == 0) return true;
            QTest::qWait(50);
        }
        return false;
    }
    static void stop(QProcess &p)
    {
        p.kill();
        p.waitForFinished(600000);
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        registerAllProcedures();
        tdb = std::make_unique<test::TestDatabase>(true);
        db = tdb->db();
        tdb->applyEnvironment();
        inst = std::make_unique<test::Installation>(QStringList{U("libAmbrel.so")});
        spool = std::make_unique<test::Spool>();
    }
    void init()
    {
        execSql(db, U("DELETE FROM T_消费明细库"));
        execSql(db, U("DELETE FROM T_出品小票"));
        spool->clear();
    }
    void cleanupTestCase()
    {
        db = QSqlDatabase();
        tdb.reset();
    }

    void everyLineOnExactlyOneTicket()
    {
        auto one = station(U("BAR-1"));
        auto two = station(U("BAR-2"));
        auto orders = start({U("--orders"), inst->dir(), U("40")});
        QVERIFY(orders->waitForFinished(180000));
        QCOMPARE(orders->exitCode(), 0);
        const int placed = QString::fromUtf8(orders->readAllStandardOutput()).section(U("placed "), 1).trimmed().toInt();
        QVERIFY(placed >= 40);
        QVERIFY(settles(U("SELECT COUNT(*) FROM T_消费明细库 WHERE 出品状态 = '刚落单'")));
        QVERIFY(settles(U("SELECT COUNT(*) FROM T_出品小票 WHERE 已打印否 = 0")));
        stop(*one);
        stop(*two);

        QMap<QString, int> seen;   // requirement tag -> tickets it is on
        Dataset t(db);
        t.setSql(U("SELECT ID, 小票内容 FROM T_出品小票 ORDER BY ID"));
        const int tickets = t.open();
        static const QRegularExpression tag(U("\\*\\*出品要求:(L\\d+)"));
        for (int r = 0; r < tickets; ++r) {
            const qint64 id = t.valueAt(r, 0).toLongLong();
            const QStringList files = spool->ticketFiles(id);
            QCOMPARE(files.size(), 1);
            const QString printed = test::pdfText(spool->path(files[0]));
            for (auto m = tag.globalMatch(t.valueAt(r, 1).toString()); m.hasNext();) {
                const QString l = m.next().captured(1);
                ++seen[l];
                QVERIFY2(printed.contains(l), qPrintable(l));
            }
        }
        QCOMPARE(spool->files().size(), tickets);
        QCOMPARE(int(seen.size()), placed);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) QVERIFY2(it.value() == 1, qPrintable(it.key()));
        qInfo("%d lines on %d tickets", placed, tickets);
    }

    // A station killed after a claim was committed, or after its ticket was
    // written but not yet marked, prints the ticket when it starts again;
    // the spool folder holds it once.
    void killedStationRestarts_data()
    {
        QTest::addColumn<QString>("stopAfter");
        QTest::addColumn<int>("filesAtCrash");
        QTest::newRow("after the claim") << U("claim") << 0;
        QTest::newRow("after the print") << U("print") << 1;
    }
    void killedStationRestarts()
    {
        QFETCH(QString, stopAfter);
        const QList<qint64> ids = test::placeOrder(db, U("000013"), {{.item = U("0101")}, {.item = U("0102")}});
        auto crashed = station(U("BAR-1"), stopAfter);
        QVERIFY(crashed->waitForFinished(600000));
        QCOMPARE(crashed->exitCode(), 9);
        QCOMPARE(test::stateOf(db, ids[0]), U("待出品"));
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_出品小票 WHERE 已打印否 = 0")).toInt(), 1);
        QTEST(int(spool->files().size()), "filesAtCrash");

        auto again = station(U("BAR-1"));
        QVERIFY(settles(U("SELECT COUNT(*) FROM T_出品小票 WHERE 已打印否 = 0")));
        stop(*again);
        const qint64 id = scalar(db, U("SELECT ID FROM T_出品小票")).toLongLong();
        QCOMPARE(spool->files(), spool->ticketFiles(id));
        QCOMPARE(spool->files().size(), 1);
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_出品小票")).toInt(), 1);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc >= 4 && QByteArray(argv[1]) == "--station")
        return stationMain(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc >= 4 && QByteArray(argv[1]) == "--orders") return ordersMain(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    TstDispatchStations tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_dispatchstations.moc"
