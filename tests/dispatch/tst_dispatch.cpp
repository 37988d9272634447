// The production station's poll, tickets and confirmations on both engines:
// groups claimed one per poll with a stored, numbered ticket, print option
// 1, the confirmation's columns, output tickets and reprints, the ticket
// layout as printed, and the ticket numbers per department and day.
#include "dispatch/FormMain.h"
#include "dispatch/FormStopLock.h"
#include "database/procs/ProductionProcs.h"
#include "platform/Dialogs.h"
#include "tests/dispatch/DispatchFixture.h"
#include <QPainter>
#include <QPushButton>
#include <QtTest>

using namespace ktv;
using namespace ktv::dispatch;
using test::LineSpec;
using test::U;

namespace {
const QString kA = QStringLiteral("000013");   // private room "201"
const QString kB = QStringLiteral("000014");   // private room "202"
const QString kDept = QStringLiteral("000002");
const QString kStation = QStringLiteral("BAR-1");

QStringList ticketLines(const QString &text) { return text.split(QStringLiteral("\r\n")); }

QString noBlanks(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}
} // namespace

class TstDispatch : public test::VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<test::Spool> spool;

    QList<QPair<QString, QString>> tickets() const { return test::ticketsOf(db); }
    QStringList topNodes(const TfrmMain &w) const
    {
        QStringList out;
        for (int i = 0; i < w.TreeView->topLevelItemCount(); ++i) out << w.TreeView->topLevelItem(i)->text(0);
        return out;
    }
    void at(const char *time) { Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime::fromString(U(time), U("HH:mm:ss")))); }
    // Points the printing service at a path that is a file, not a folder:
    // every print fails until the spool is given back.
    struct BrokenSpool {
        QTemporaryDir dir;
        explicit BrokenSpool()
        {
            QFile f(dir.filePath(U("file")));
            f.open(QIODevice::WriteOnly);
            qputenv("KTV_PRINT_SPOOL", f.fileName().toUtf8());
        }
    };
    void mendSpool() const { qputenv("KTV_PRINT_SPOOL", spool->dir().toUtf8()); }
    // With KTV_SCREENSHOT_DIR set, the station with `over` drawn centred on it.
    static void snap(QWidget *w, QWidget *over, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QPixmap pm = w->grab();
        if (over) {
            const QPixmap top = over->grab();
            QPainter p(&pm);
            p.drawPixmap((pm.width() - top.width()) / 2, (pm.height() - top.height()) / 2, top);
        }
        pm.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        dm->OutMarkDept = kDept;
        dm->HostName = kStation;
        dm->UserID = U("000005");
        dm->UserName = U("陈静");
        spool = std::make_unique<test::Spool>();
    }
    void init()
    {
        at("21:00:00");
        execSql(db, U("DELETE FROM T_消费明细库"));
        execSql(db, U("DELETE FROM T_出品小票"));
        execSql(db, U("DELETE FROM T_最大出品单号"));
        dm->PrintOption = 0;
        spool->clear();
    }
    void cleanupTestCase()
    {
        spool.reset();
        Clock::useSystem();
        closeVenue();
    }

    // Three groups print at three polls, oldest first; the tree lists what
    // is new at each poll and keeps showing the last group afterwards.
    void threeGroupsAtThreePolls()
    {
        auto w = test::stationWindow();
        const QList<qint64> first = test::placeOrder(db, kA, {{.item = U("0101"), .count = 2}});
        at("21:00:01");
        const QList<qint64> second = test::placeOrder(db, kB, {{.item = U("0102")}, {.item = U("0401"), .count = 3}});
        at("21:00:02");
        test::placeOrder(db, kA, {{.item = U("0404")}});
        QCOMPARE(test::stateOf(db, first[0]), U("刚落单"));

        w->RefreshNewOrders();
        QCOMPARE(topNodes(*w), (QStringList{U("201(共 1 项)"), U("202(共 2 项)"), U("201(共 1 项)")}));
        QCOMPARE(w->TreeView->topLevelItem(1)->child(1)->text(0), U("可口可乐 (3罐)"));
        QCOMPARE(tickets().size(), 1);
        QCOMPARE(test::stateOf(db, first[0]), U("待出品"));
        QCOMPARE(test::stateOf(db, second[0]), U("刚落单"));
        QCOMPARE(w->entryCount(), 1);
        QCOMPARE(w->ListViewMenuGroup->topLevelItem(0)->text(0), U("青岛啤酒"));

        w->RefreshNewOrders();
        QCOMPARE(topNodes(*w).size(), 2);
        w->RefreshNewOrders();
        QCOMPARE(topNodes(*w), QStringList{U("201(共 1 项)")});
        w->RefreshNewOrders();   // nothing new: the tree stays
        QCOMPARE(topNodes(*w), QStringList{U("201(共 1 项)")});

        const auto t = tickets();
        QCOMPARE(t.size(), 3);
        QCOMPARE(t[0].first, U("0001"));
        QCOMPARE(t[2].first, U("0003"));
        QVERIFY(ticketLines(t[0].second)[1].startsWith(U("房台:201  点菜人:吴强")));
        QVERIFY(ticketLines(t[1].second)[1].startsWith(U("房台:202")));
        QVERIFY(ticketLines(t[2].second)[3].startsWith(U("矿泉水")));
        QCOMPARE(w->entryCount(), 4);
        QCOMPARE(spool->files().size(), 3);
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_出品小票 WHERE 已打印否 = 1 AND 站点 = :s"), {{U("s"), kStation}}).toInt(), 3);
    }

    // Two rooms of one name with lines placed in the same second are two
    // groups: each gets its own ticket.
    void sameNamedRoomsGetATicketEach()
    {
        execSql(db, U("UPDATE T_房台库 SET 房台名称 = '201' WHERE 房台代码 = :c"), {{U("c"), kB}});
        const auto restore = qScopeGuard([&] { execSql(db, U("UPDATE T_房台库 SET 房台名称 = '202' WHERE 房台代码 = :c"), {{U("c"), kB}}); });
        auto w = test::stationWindow();
        const QList<qint64> a = test::placeOrder(db, kA, {{.item = U("0101")}});
        const QList<qint64> b = test::placeOrder(db, kB, {{.item = U("0102")}});
        w->RefreshNewOrders();
        QCOMPARE(test::stateOf(db, a[0]), U("待出品"));
        QCOMPARE(test::stateOf(db, b[0]), U("刚落单"));
        w->RefreshNewOrders();
        QCOMPARE(test::stateOf(db, b[0]), U("待出品"));
        const auto t = tickets();
        QCOMPARE(t.size(), 2);
        QVERIFY(t[0].second.startsWith(U("帐单号:") + test::billOf(db, kA)));
        QVERIFY(t[1].second.startsWith(U("帐单号:") + test::billOf(db, kB)));
    }

    // A group another station of the department claimed first is neither
    // changed nor printed by this one.
    void groupClaimedByAnotherStation()
    {
        test::placeOrder(db, kA, {{.item = U("0101")}, {.item = U("0102")}});
        auto other = test::stationOn(*tdb, kDept, U("BAR-2"));
        const QList<NewGroup> mine = dm->ReadNewGroups();
        const QList<NewGroup> theirs = other->ReadNewGroups();
        QCOMPARE(mine.size(), 1);
        QVERIFY(other->ClaimNewOrderGroup(theirs.first()).has_value());
        QVERIFY(!dm->ClaimNewOrderGroup(mine.first()).has_value());
        QCOMPARE(tickets().size(), 1);
        QCOMPARE(test::ticketsOf(db, U("BAR-2")).size(), 1);
        QCOMPARE(scalar(db, U("SELECT 当前单号 FROM T_最大出品单号 WHERE 部门代码 = :d"), {{U("d"), kDept}}).toInt(), 1);
    }

    // Print option 1: the new lines go straight to the pending list, no ticket.
    void printOptionOneMovesWithoutTickets()
    {
        dm->PrintOption = 1;
        auto w = test::stationWindow();
        const QList<qint64> ids = test::placeOrder(db, kA, {{.item = U("0101")}, {.item = U("0102")}});
        at("21:00:05");
        test::placeOrder(db, kB, {{.item = U("0103")}});
        test::placeOrder(db, U("000020"), {{.item = U("0501")}});   // the kitchen's line stays
        w->RefreshNewOrders();
        QCOMPARE(test::stateOf(db, ids[1]), U("待出品"));
        QCOMPARE(w->entryCount(), 3);
        QCOMPARE(w->TreeView->topLevelItemCount(), 0);
        QVERIFY(tickets().isEmpty());
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_消费明细库 WHERE 出品状态 = '刚落单'")).toInt(), 1);
        w->RefreshNewOrders();   // listed once
        QCOMPARE(w->entryCount(), 3);

        // Lines another station of the department made pending come with the
        // ones this poll moves, each once, in order.
        at("21:00:10");
        const QList<qint64> theirs = test::placeOrder(db, kA, {{.item = U("0101")}});
        auto other = test::stationOn(*tdb, kDept, U("BAR-2"), 1);
        QCOMPARE(other->MoveNewLinesToPending(), 1);
        at("21:00:20");
        const QList<qint64> mine = test::placeOrder(db, kB, {{.item = U("0102")}});
        w->RefreshNewOrders();
        QCOMPARE(w->entryCount(), 5);
        QCOMPARE((QList<qint64>{w->idAt(3), w->idAt(4)}), (QList<qint64>{theirs[0], mine[0]}));
        w->RefreshNewOrders();
        QCOMPARE(w->entryCount(), 5);
    }

    // The confirmation's columns; a line cancelled while it was listed is
    // confirmed like the others; with print option 1 an output ticket.
    void confirmation()
    {
        dm->PrintOption = 1;
        auto w = test::stationWindow();
        const QList<qint64> ids = test::placeOrder(db, kA, {{.item = U("0101")}, {.item = U("0102")}});
        w->RefreshNewOrders();
        execSql(db, U("UPDATE T_消费明细库 SET 取消单否 = 1 WHERE ID = :id"), {{U("id"), ids[1]}});
        dlg::Script script;
        w->SpeedButton1Click();
        QCOMPARE(script.messages(), QStringList{U("请选择需要确认出品的菜品！")});
        w->ChooseAll(1);
        w->RunnerCode = U("000010");
        w->RunnerName = U("郑敏");
        at("21:30:15");
        w->SpeedButton1Click();
        QCOMPARE(w->entryCount(), 0);
        for (const qint64 id : ids) {
            Dataset q(db);
            q.setSql(U("SELECT 出品状态, 确认出品否, 出品时间, 出品人姓名, 出品人代码, 传菜人代码, 传菜人姓名 FROM T_消费明细库 WHERE ID = :id"));
            q.bind(U("id"), id);
            q.open();
            QCOMPARE(q.field(U("出品状态")).asString(), U("已出品"));
            QCOMPARE(q.field(U("确认出品否")).asInt(), 1);
            QCOMPARE(q.field(U("出品时间")).asString(), U("21:30:15"));
            QCOMPARE(q.field(U("出品人姓名")).asString(), U("陈静"));
            QCOMPARE(q.field(U("出品人代码")).asString(), U("000005"));
            QCOMPARE(q.field(U("传菜人代码")).asString(), U("000010"));
            QCOMPARE(q.field(U("传菜人姓名")).asString(), U("郑敏"));
        }
        const auto t = tickets();
        QCOMPARE(t.size(), 1);
        QVERIFY(ticketLines(t[0].second).contains(U("合计：55   传菜人:郑敏")));
        script.clear();
        w->SpeedButton1Click();   // an empty list: nothing at all
        QVERIFY(script.records.isEmpty());
    }

    // Print option 0: the confirmation prints nothing (the ticket came with
    // the order); a line another station confirmed meanwhile stays its own.
    void confirmationWithoutTicket()
    {
        auto w = test::stationWindow();
        const QList<qint64> ids = test::placeOrder(db, kA, {{.item = U("0101")}, {.item = U("0102")}});
        w->RefreshNewOrders();
        QCOMPARE(tickets().size(), 1);
        auto other = test::stationOn(*tdb, kDept, U("BAR-2"));
        other->UserName = U("赵刚");
        QVERIFY(other->ConfirmOutput({ids[0]}, {}).outcome.done());
        w->ChooseAll(1);
        w->SpeedButton1Click();
        QCOMPARE(tickets().size(), 1);
        QCOMPARE(w->entryCount(), 0);
        QCOMPARE(scalar(db, U("SELECT 出品人姓名 FROM T_消费明细库 WHERE ID = :id"), {{U("id"), ids[0]}}).toString(), U("赵刚"));
        QCOMPARE(scalar(db, U("SELECT 出品人姓名 FROM T_消费明细库 WHERE ID = :id"), {{U("id"), ids[1]}}).toString(), U("陈静"));
    }

    // The layout of a ticket's item lines and totals, as stored and as
    // printed: the new-order ticket counts gifts, the output ticket (here a
    // reprint) leaves them out.
    void ticketLayout_data()
    {
        QTest::addColumn<QList<LineSpec>>("lines");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("newTotal");
        QTest::addColumn<QString>("outputTotal");
        QTest::newRow("eight-character name") << QList<LineSpec>{{.name = U("青岛纯生啤酒大瓶")}}
                                              << QStringList{U("青岛纯生啤酒大1   瓶  25   ")} << U("25") << U("25");
        QTest::newRow("two-character name") << QList<LineSpec>{{.name = U("啤酒")}}
                                            << QStringList{U("啤酒          1   瓶  25   ")} << U("25") << U("25");
        QTest::newRow("quantity 12, long price") << QList<LineSpec>{{.count = 12, .price = U("12345.5")}}
                                                 << QStringList{U("青岛啤酒      12  瓶  12345")} << U("148146") << U("148146");
        QTest::newRow("gift mark and requirement")
            << QList<LineSpec>{{.item = U("0102"), .demand = U(" 加冰 "), .kind = 1, .giver = U("王五")}, {.count = 2}}
            << QStringList{U("百威啤酒      1   瓶  30   王五  赠"), U(" **出品要求: 加冰 "), U("青岛啤酒      2   瓶  25   ")}
            << U("80") << U("50");
        QTest::newRow("commission and stored liquor")
            << QList<LineSpec>{{.kind = 2, .giver = U("黄志强")}, {.kind = 3, .giver = U("林小燕")}, {.kind = 0, .giver = U("李")}}
            << QStringList{U("青岛啤酒      1   瓶  25   黄志强提"), U("青岛啤酒      1   瓶  25   林小燕取"),
                           U("青岛啤酒      1   瓶  25   李      ")}
            << U("75") << U("75");
    }
    void ticketLayout()
    {
        QFETCH(QList<LineSpec>, lines);
        QFETCH(QStringList, items);
        auto w = test::stationWindow();
        test::placeOrder(db, kA, lines);
        w->RefreshNewOrders();
        const auto t = tickets();
        QCOMPARE(t.size(), 1);
        const QStringList text = ticketLines(t[0].second);
        const QString bill = test::billOf(db, kA);
        QCOMPARE(text[0], U("帐单号:") + bill + U("   No:0001"));
        QCOMPARE(text[1], U("房台:201  点菜人:吴强"));
        QCOMPARE(text[2], QString(40, QLatin1Char('-')));
        QCOMPARE(text.mid(3, items.size()), items);
        QCOMPARE(text[3 + items.size()], QString(40, QLatin1Char('-')));
        QFETCH(QString, newTotal);
        QCOMPARE(text[4 + items.size()], U("合计：") + newTotal + U("    传菜人:"));
        QCOMPARE(text.last(), U("26-03-10 21:00"));
        // What the printer got: the same lines.
        const QStringList files = spool->files();
        QCOMPARE(files.size(), 1);
        QStringList expected;
        for (const QString &l : text)
            if (!noBlanks(l).isEmpty()) expected << noBlanks(l);
        QCOMPARE(test::pdfLines(spool->path(files[0])), expected);

        w->ChooseAll(1);
        w->RunnerName = U("郑敏");
        w->ToolBtnReprintClick();
        const QStringList reprint = ticketLines(tickets().last().second);
        QCOMPARE(reprint[0], U("帐单号:") + bill + U("   No:0002"));
        QCOMPARE(reprint[1], U("[补] 房台:201  点菜人:吴强"));
        QCOMPARE(reprint.mid(3, items.size()), QStringList(items).replaceInStrings(U(" **出品要求:"), U(" **要求:")));
        QFETCH(QString, outputTotal);
        QCOMPARE(reprint[4 + items.size()], U("合计：") + outputTotal + U("   传菜人:郑敏"));
    }

    // Output tickets: one per run of chosen entries of one room; chosen
    // entries of A, B, A give three; unchosen ones between do not split.
    void outputTicketsByRun()
    {
        dm->PrintOption = 1;
        auto w = test::stationWindow();
        test::placeOrder(db, kA, {{.item = U("0101")}});
        at("21:00:01");
        test::placeOrder(db, kB, {{.item = U("0102")}});
        at("21:00:02");
        test::placeOrder(db, kA, {{.item = U("0103")}});
        w->RefreshNewOrders();
        QCOMPARE(w->entryCount(), 3);
        w->setChosen(0, true);
        w->setChosen(2, true);
        w->ToolBtnReprintClick();
        QCOMPARE(tickets().size(), 1);
        QCOMPARE(w->chosenCount(), 2);   // a reprint keeps the marks and the lines
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_消费明细库 WHERE 出品状态 = '待出品'")).toInt(), 3);
        w->setChosen(1, true);
        w->SpeedButton1Click();
        const auto t = tickets();
        QCOMPARE(t.size(), 4);
        QCOMPARE(t[1].first, U("0002"));
        QCOMPARE(t[3].first, U("0004"));
        QVERIFY(ticketLines(t[1].second)[1].startsWith(U("房台:201")));
        QVERIFY(ticketLines(t[2].second)[1].startsWith(U("房台:202")));
        QVERIFY(ticketLines(t[3].second)[3].startsWith(U("喜力啤酒")));
        QCOMPARE(spool->files().size(), 4);
    }

    // A ticket of 61 lines is two print jobs of 60 lines and 1.
    void sixtyOneLines()
    {
        QList<LineSpec> lines;
        for (int i = 0; i < 55; ++i) lines << LineSpec{.item = U("0401")};
        auto w = test::stationWindow();
        test::placeOrder(db, kA, lines);
        w->RefreshNewOrders();
        const auto t = tickets();
        QCOMPARE(t.size(), 1);
        QCOMPARE(ticketLines(t[0].second).size(), 61);
        const QStringList files = spool->files();
        QCOMPARE(files.size(), 2);
        QVERIFY(files[0].endsWith(U("-1.pdf")) && files[1].endsWith(U("-2.pdf")));
        QCOMPARE(test::pdfLines(spool->path(files[1])), QStringList{U("26-03-1021:00")});
        QCOMPARE(test::pdfLines(spool->path(files[0])).size(), 60);
    }

    // A ticket whose print failed stays stored and unprinted; the next
    // poll prints it before anything else.
    void failedPrintIsPrintedAtTheNextPoll()
    {
        auto w = test::stationWindow();
        const QList<qint64> ids = test::placeOrder(db, kA, {{.item = U("0101")}});
        {
            BrokenSpool broken;
            w->RefreshNewOrders();
        }
        mendSpool();
        QCOMPARE(test::stateOf(db, ids[0]), U("待出品"));
        QCOMPARE(scalar(db, U("SELECT 已打印否 FROM T_出品小票")).toInt(), 0);
        QVERIFY(dm->HasUnprintedTickets());
        w->RefreshNewOrders();
        QCOMPARE(scalar(db, U("SELECT 已打印否 FROM T_出品小票")).toInt(), 1);
        QCOMPARE(spool->files().size(), 1);
        // A station that starts finds its unprinted tickets.
        execSql(db, U("UPDATE T_出品小票 SET 已打印否 = 0"));
        auto again = test::stationWindow();
        QVERIFY(dm->HasUnprintedTickets());
        again->RefreshNewOrders();
        QCOMPARE(spool->files().size(), 1);   // printed again under its key: one ticket
        QCOMPARE(scalar(db, U("SELECT 已打印否 FROM T_出品小票")).toInt(), 1);
    }

    // The pause lock holds the poll whatever activates the main window
    // meanwhile (the click on "暂停出品" itself, a runner's confirmation);
    // lines placed under the lock wait for it to be lifted. The runner-card
    // timer goes on.
    void pauseHoldsThePoll()
    {
        auto w = test::stationWindow();
        w->show();
        w->Timer->start();
        w->Timer1->start();
        const QList<qint64> before = test::placeOrder(db, kA, {{.item = U("0101")}});
        w->RefreshNewOrders();
        QCOMPARE(tickets().size(), 1);
        QList<qint64> during;
        dlg::Script script;
        script.onModal([&](QDialog *d) {
            QCOMPARE(d->objectName(), U("TfrmStopLock"));
            QVERIFY(w->isPaused());
            QVERIFY(!w->Timer->isActive());
            // The press that raised the lock also activates the main window.
            QApplication::setActiveWindow(w.get());
            QVERIFY(w->isActiveWindow());
            QVERIFY(!w->Timer->isActive());
            // A runner's card confirms output meanwhile.
            w->ChooseAll(1);
            w->ConfirmChosenLines();
            QCOMPARE(test::stateOf(db, before[0]), U("已出品"));
            QVERIFY(!w->Timer->isActive());
            QVERIFY(w->Timer1->isActive());
            at("21:00:03");
            during = test::placeOrder(db, kB, {{.item = U("0102")}, {.item = U("0401")}});
            w->TimerTimer();   // a tick already on its way
            QCOMPARE(test::stateOf(db, during[0]), U("刚落单"));
            QVERIFY(!w->Timer->isActive());
            snap(w.get(), d, U("dispatch-paused"));
            static_cast<TfrmStopLock *>(d)->BtnUnlock->click();
        });
        w->ToolBtnPauseClick();
        QCOMPARE(script.pendingModals(), 0);
        QVERIFY(!w->isPaused());
        QVERIFY(w->Timer->isActive());
        QCOMPARE(tickets().size(), 1);
        w->TimerTimer();
        QCOMPARE(test::stateOf(db, during[0]), U("待出品"));
        QCOMPARE(tickets().size(), 2);
    }

    void failingPrinterListsNewLines_data()
    {
        QTest::addColumn<int>("printOption");
        QTest::newRow("ticket on arrival") << 0;
        QTest::newRow("ticket at output") << 1;
    }
    // A failing printer never holds up the poll: new lines are listed at
    // every tick, no message box comes up, the unprinted tickets are shown
    // with the reason beside the list and print once the printer is back.
    void failingPrinterListsNewLines()
    {
        QFETCH(int, printOption);
        dm->PrintOption = printOption;
        auto w = test::stationWindow();
        dlg::Script script;
        {
            BrokenSpool broken;
            test::placeOrder(db, kA, {{.item = U("0101")}});
            w->RefreshNewOrders();
            QCOMPARE(w->entryCount(), 1);
            if (printOption == 1) {
                w->ChooseAll(1);
                w->SpeedButton1Click();   // confirmed; its ticket does not print
                QCOMPARE(w->entryCount(), 0);
            }
            QVERIFY(!w->LabelPrintFault->isHidden());
            QVERIFY(w->LabelPrintFault->text().contains(U("出品小票未打印：1 张")));
            for (const char *time : {"21:00:05", "21:00:10"}) {
                at(time);
                test::placeOrder(db, kB, {{.item = U("0102")}});
                const int listed = w->entryCount();
                w->RefreshNewOrders();
                QCOMPARE(w->entryCount(), listed + 1);
                QVERIFY(!w->LabelPrintFault->isHidden());
            }
            QVERIFY2(script.records.isEmpty(), qPrintable(script.messages().join(U("; "))));
            QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_出品小票 WHERE 已打印否 = 0")).toInt(), printOption == 0 ? 3 : 1);
        }
        mendSpool();
        w->RefreshNewOrders();
        QVERIFY(w->LabelPrintFault->isHidden());
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_出品小票 WHERE 已打印否 = 0")).toInt(), 0);
        QCOMPARE(spool->files().size(), printOption == 0 ? 3 : 1);
        QVERIFY(script.records.isEmpty());
    }

    // A listed line that a day close moved to history meanwhile: confirming
    // it says so, changes nothing of it, takes it off the list and reloads
    // the list; the other chosen line is confirmed.
    void confirmingALineMovedToHistory()
    {
        dm->PrintOption = 1;
        auto w = test::stationWindow();
        const QList<qint64> ids = test::placeOrder(db, kA, {{.item = U("0101")}, {.item = U("0102")}});
        w->RefreshNewOrders();
        QCOMPARE(w->entryCount(), 2);
        execSql(db, U("DELETE FROM T_消费明细库 WHERE ID = :id"), {{U("id"), ids[0]}});
        at("21:00:05");
        const QList<qint64> later = test::placeOrder(db, kB, {{.item = U("0103")}});
        auto other = test::stationOn(*tdb, kDept, U("BAR-2"), 1);
        QCOMPARE(other->MoveNewLinesToPending(), 1);
        w->ChooseAll(1);
        dlg::Script script;
        w->SpeedButton1Click();
        QCOMPARE(script.messages().size(), 1);
        QVERIFY(script.lastMessage().contains(U("1 项已不在当日营业数据中")));
        QCOMPARE(test::stateOf(db, ids[1]), U("已出品"));
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_消费明细库 WHERE ID = :id"), {{U("id"), ids[0]}}).toInt(), 0);
        QCOMPARE(w->entryCount(), 1);
        QCOMPARE(w->idAt(0), later[0]);
        const auto t = tickets();
        QCOMPARE(t.size(), 1);
        QVERIFY(!t[0].second.contains(U("青岛啤酒")));
        // Nothing of the chosen lines left: nothing confirmed, the message again.
        execSql(db, U("DELETE FROM T_消费明细库 WHERE ID = :id"), {{U("id"), later[0]}});
        w->ChooseAll(1);
        script.clear();
        w->SpeedButton1Click();
        QCOMPARE(script.messages().size(), 1);
        QCOMPARE(w->entryCount(), 0);
        QCOMPARE(tickets().size(), 1);
    }

    // Ticket numbers: per department and business day, four digits, and
    // "0001" again after "9999".
    void ticketNumbers()
    {
        auto next = [&](const QString &dept) {
            procs::CreateMaxOutMakeMenuNo n{.deptNo = dept};
            const Outcome o = n.call(db);
            return o.done() ? n.menuNo : U("refused: ") + o.reason;
        };
        QCOMPARE(next(U("000002")), U("0001"));
        QCOMPARE(next(U("000002")), U("0002"));
        QCOMPARE(next(U("000001")), U("0001"));
        execSql(db, U("UPDATE T_最大出品单号 SET 当前单号 = 9998 WHERE 部门代码 = '000002'"));
        QCOMPARE(next(U("000002")), U("9999"));
        QCOMPARE(next(U("000002")), U("0001"));
        Clock::setFixed(QDateTime(QDate(2026, 3, 11), QTime(13, 0)));   // the next business day
        const QString open = scalar(db, U("SELECT 当前营业日期 FROM T_经营参数")).toString();
        if (!open.trimmed().isEmpty())
            execSql(db, U("UPDATE T_经营参数 SET 当前营业日期 = '2026-03-11'"));
        QCOMPARE(next(U("000002")), U("0001"));
        QCOMPARE(next(U("000001")), U("0001"));
        execSql(db, U("UPDATE T_经营参数 SET 当前营业日期 = :d"), {{U("d"), open}});
    }
};

QTEST_MAIN(TstDispatch)
#include "tst_dispatch.moc"
