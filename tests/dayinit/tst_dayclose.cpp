// The day close (usp_Halvik) and the practice close (usp_Halvik_Exercise)
// on a written business day, on both engines.
#include "analysis/Queries.h"
#include "cashier/DataModule.h"
#include "cashier/FormPayType.h"
#include "database/procs/DayCloseProcs.h"
#include "database/procs/Payments.h"
#include "database/procs/Procs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "shared/DModCore.h"
#include "tests/dayinit/DayFixture.h"
#include "tests/support/TestVenue.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ktv;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Qt Test calls init and cleanup around each test function and each data row, so a test starts
// from the same written day and may change it. The codes expected from a step are 0 for done, now
// or earlier, 1 for failed or blocked, 2 for out of turn, 3 for a day not yet begun by the clock
// and -1 for no valid step.
class TstDayClose : public test::VenueTest<cashier::TDMod> {
    Q_OBJECT

    QVariant one(const QString &sql, const QVariantMap &p = {}) { return scalar(db, sql, p); }
    int count(const char *table, const QString &where = s("1 = 1"))
    {
        // Both texts go in with one arg() call, which replaces in a single pass, so a percent sign
        // in the condition, as in LIKE '260315%', is left alone.
        return one(s("SELECT COUNT(*) FROM %1 WHERE %2").arg(s(table), where)).toInt();
    }
    Money money(const QString &sql) { return Money::fromVariant(one(sql)); }

    QList<int> closeDay(int from = 0, int to = procs::kDayCloseSteps - 1)
    {
        // Both ends are included and a refused step does not stop the loop, so the list has one
        // code a step: closeDay(1) gives 13 codes, closeDay(6) gives 8.
        QList<int> codes;
        for (int step = from; step <= to; ++step)
            codes << procs::Halvik{.doAction = step, .station = s("STATION-A")}.call(db).code;
        return codes;
    }
    static QList<int> zeros(int n) { return QList<int>(n, 0); }
    // A stored production ticket of the lines of a bill (none: of no line).
    void ticket(int printed, const QString &bill = QString())
    {
        // RETURNING hands back the new ticket's ID with the insert itself, for the detail rows
        // that follow.
        const qint64 id = one(s("INSERT INTO T_出品小票 (部门代码, 小票号, 站点, 小票内容, 出票时间, 已打印否) "
                                "VALUES ('000002', '0001', 'BAR-1', 'x', '2026-03-14 21:00:00', :p) RETURNING ID"),
                              {{s("p"), printed}})
                              .toLongLong();
        // Adds one detail row for each line of the bill, so a bill of two lines gives two. Without
        // a bill the condition matches no line and the ticket stays without details. The cast
        // gives the placeholder a definite type in the select list.
        execSql(db, s("INSERT INTO T_出品小票明细 (小票ID, 明细ID) SELECT CAST(:t AS BIGINT), ID FROM T_消费明细库 WHERE 帐单号 = :b"),
                {{s("t"), id}, {s("b"), bill}});
    }

private slots:
    void initTestCase() { KTV_REQUIRE_ENGINE(); }
    void init()
    {
        openVenue();
        // Two in the morning of the 15th still counts as the business day of the 14th, which
        // changes after noon, so the written day may be closed.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(2, 0)));
        test::writeClosableDay(db);
    }
    void cleanup()
    {
        // The fixed time is shared by the whole process and would otherwise outlast the test. Qt
        // Test runs cleanup after a failed test too.
        Clock::useSystem();
        closeVenue();
    }

    void wholeClose()
    {
        // The totals are taken first because the close empties the live tables. Paid and due both
        // come to 2030.50: the open bill 6 has 100 paid and nothing due, the void bill 4 has 100
        // due and nothing paid.
        const int liveLines = count("T_消费明细库");
        const Money livePaid = money(s("SELECT SUM(付款金额) FROM T_帐单付款方式明细"));
        const Money liveDue = money(s("SELECT SUM(应收金额) FROM T_帐单库"));
        QCOMPARE(closeDay(), zeros(14));

        // The summary: one row per area, pay types in their columns.
        QCOMPARE(count("T_历史日营业汇总统计表", s("查询日期 = '2026-03-14'")), 4);
        // A column name cannot be bound, so it is spliced into the text, while the area is a
        // parameter. Money prints two decimals, hence "70.00".
        const auto sum = [&](const char *area, const char *col) {
            return Money::fromVariant(one(s("SELECT %1 FROM T_历史日营业汇总统计表 WHERE 房台区域描述 = :a").arg(s(col)),
                                          {{s("a"), s(area)}}))
                .toString();
        };
        QCOMPARE(one(s("SELECT 开台次数 FROM T_历史日营业汇总统计表 WHERE 房台区域描述 = '一楼大厅'")).toInt(), 2);
        // Guests are 1 + 3 + 1 over the three hall bills, so the bill without lines adds its guest
        // although the openings come to 2.
        QCOMPARE(one(s("SELECT 消费人数 FROM T_历史日营业汇总统计表 WHERE 房台区域描述 = '一楼大厅'")).toInt(), 5);
        QCOMPARE(sum("一楼大厅", "现金合计"), s("70.00"));
        QCOMPARE(sum("一楼大厅", "公司数合计"), s("30.00"));
        QCOMPARE(sum("一楼大厅", "跑单合计"), s("50.00"));
        // An amount booked as 跑单 counts as received here: 70 + 30 + 50.
        QCOMPARE(sum("一楼大厅", "实收合计"), s("150.00"));
        QCOMPARE(one(s("SELECT 开台次数 FROM T_历史日营业汇总统计表 WHERE 房台区域描述 = '二楼包房'")).toInt(), 2);
        QCOMPARE(sum("二楼包房", "现金合计"), s("300.00"));
        QCOMPARE(sum("二楼包房", "信用卡合计"), s("200.00"));
        QCOMPARE(sum("二楼包房", "会员卡"), s("380.00"));
        QCOMPARE(sum("二楼包房", "赠送合计"), s("20.00"));
        QCOMPARE(sum("二楼包房", "折扣合计"), s("10.00"));
        // Items are 402 + 282 and room fees 98 + 98, together the 880 due below. The void bill of
        // 100 in the same area is left out.
        QCOMPARE(sum("二楼包房", "菜类消费金额"), s("684.00"));
        QCOMPARE(sum("二楼包房", "房台费合计"), s("196.00"));
        QCOMPARE(sum("二楼包房", "应收合计"), s("880.00"));
        QCOMPARE(sum("VIP贵宾区", "签单合计"), s("600.50"));
        // 记帐 300 and 挂账 100 share this one column.
        QCOMPARE(sum("VIP贵宾区", "记帐合计"), s("400.00"));
        QCOMPARE(sum("VIP贵宾区", "实收合计"), s("1000.50"));
        // An area without bills still gets its row, with zero amounts.
        QCOMPARE(sum("三楼包房", "实收合计"), s("0.00"));

        // History holds the day; the live tables only the new instant-pay bills.
        QCOMPARE(count("T_历史帐单库", s("查询日期 = '2026-03-14'")), 7);
        // The cancelled line of the void bill moves to history as well, so the count equals that
        // of the live table.
        QCOMPARE(count("T_历史消费明细库", s("查询日期 = '2026-03-14'")), liveLines);
        QCOMPARE(money(s("SELECT SUM(付款金额) FROM T_历史帐单付款方式明细 WHERE 查询日期 = '2026-03-14'")), livePaid);
        QCOMPARE(money(s("SELECT SUM(应收金额) FROM T_历史帐单库")), liveDue);
        QCOMPARE(one(s("SELECT 付款方式 FROM T_历史帐单库 WHERE 帐单号 = '2603140000006'")).toString(), s("现金+公司数"));
        // The fixture stored 0 received on this open bill; the close settles it at what was paid,
        // 70 + 30.
        QCOMPARE(money(s("SELECT 实收金额 FROM T_历史帐单库 WHERE 帐单号 = '2603140000006'")).toString(), s("100.00"));
        QCOMPARE(count("T_历史帐单库", s("帐单状态代码 = 0")), 0);
        QCOMPARE(count("T_消费明细库"), 0);
        QCOMPARE(count("T_帐单付款方式明细"), 0);
        QCOMPARE(count("T_帐单库"), 12);
        // The fresh bills carry the new day in both the number and 查询日期, though the clock still
        // stands before noon of that day.
        QCOMPARE(count("T_帐单库", s("帐单状态代码 = 0 AND 收入类别 = 1 AND 查询日期 = '2026-03-15' AND 帐单号 LIKE '260315%'")), 12);
        QCOMPARE(count("T_房台库", s("启用即付款结算 = 1 AND 帐单号 IN (SELECT 帐单号 FROM T_帐单库)")), 12);

        // Rooms: free, except the one held for tomorrow and the one under repair.
        QCOMPARE(test::roomState(db, s("000001")), 0);
        QCOMPARE(test::roomState(db, s("000013")), 0);
        QCOMPARE(test::billOf(db, s("000013")), QString());
        QCOMPARE(test::roomState(db, s("000014")), 0);
        QCOMPARE(test::roomState(db, s("000016")), 1);
        QCOMPARE(one(s("SELECT 预订服务号 FROM T_房台库 WHERE 房台代码 = '000016'")).toString().trimmed(), s("S2603140000001"));
        // The reservation was for the closed day, so the room is freed and the guest's name goes
        // with it.
        QCOMPARE(test::roomState(db, s("000017")), 0);
        QCOMPARE(one(s("SELECT 客户姓名 FROM T_房台库 WHERE 房台代码 = '000017'")).toString().trimmed(), QString());
        QCOMPARE(test::roomState(db, s("000018")), 9);
        QCOMPARE(count("T_房台库", s("当日开台次数 <> 0 OR 已收取最低消费 <> 0")), 0);

        // Allowances, scratch tables, the open day, logs.
        QCOMPARE(money(s("SELECT 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'")).cents(), 0);
        QCOMPARE(money(s("SELECT 已打折金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'")).cents(), 0);
        QCOMPARE(one(s("SELECT 可赠数量 FROM T_赠送人可赠菜品库 WHERE 赠送人代码 = '000011'")).toInt(), 10);
        QCOMPARE(count("T_包房营业日报表"), 0);
        QCOMPARE(one(s("SELECT 当前营业日期 FROM T_经营参数")).toString(), s("2026-03-15"));
        QCOMPARE(count("S_历史系统操作日志", s("操作类型 = '开台' AND 查询日期 = '2026-03-14'")), 1);
        QCOMPARE(count("S_系统操作日志", s("操作类型 <> '营业初始化'")), 0);
        QCOMPARE(count("T_历史转并台日志", s("查询日期 = '2026-03-14'")), 1);
        QCOMPARE(count("T_历史公关业务明细", s("查询日期 = '2026-03-14'")), 1);
        QCOMPARE(count("T_转并台日志") + count("T_公关业务明细"), 0);
        // The close moves the log to history while it writes to it, so its own entries may lie on
        // either side. Only the sum of both tables gives one entry a step.
        QCOMPARE(count("S_系统操作日志", s("操作描述 LIKE '%站点：STATION-A'")) +
                     count("S_历史系统操作日志", s("操作描述 LIKE '%站点：STATION-A'")),
                 14);
        // Steps count from 0, so 13 is the last of the 14.
        QCOMPARE(one(s("SELECT 已完成步骤 FROM S_日结状态 WHERE 营业日期 = '2026-03-14'")).toInt(), 13);
        QVERIFY(!one(s("SELECT 结束时间 FROM S_日结状态")).toString().isEmpty());

        // A station that checked the same day and comes late repeats nothing.
        QCOMPARE((procs::Halvik{.doAction = 5, .workDay = s("2026-03-14")}.call(db).code), 0);
        QCOMPARE(count("T_帐单库"), 12);
    }

    void stepsInTurn()
    {
        // Nothing is done yet, so step 1 is out of turn. Step 14 and a null step are not valid
        // steps at all and give -1 instead.
        QCOMPARE(procs::Halvik{.doAction = 1}.call(db).code, 2);
        QCOMPARE(procs::Halvik{.doAction = 14}.call(db).code, -1);
        QCOMPARE(callProc(db, s("usp_Halvik"), {{s("@DoAction"), QVariant()}}), -1);
        QCOMPARE(closeDay(0, 0), zeros(1));
        // The snapshot is taken after step 0, so it already holds that step's own records. Both
        // the repeat and the refusal below must leave it as it is.
        const QMap<QString, QStringList> cols = test::tableColumns(db);
        const auto before = test::tableRows(db, cols);
        QCOMPARE(closeDay(0, 0), zeros(1));                       // done: nothing changes
        QCOMPARE(procs::Halvik{.doAction = 2}.call(db).code, 2);  // 1 is not done
        QCOMPARE(test::rowsDiffer(before, test::tableRows(db, cols)), QString());
    }

    // A copy step that fails stops the run with nothing of the day deleted;
    // the next run continues and copies nothing twice.
    void failedStepStopsTheRun()
    {
        const int bills = count("T_帐单库"), lines = count("T_消费明细库");
        // Renaming the target table makes the copy of the order lines, step 3, fail on its insert,
        // while steps 0 to 2 do not need that table.
        execSql(db, s("ALTER TABLE T_历史消费明细库 RENAME TO T_历史消费明细库X"));
        const QList<int> codes = closeDay(0, 3);
        QCOMPARE(codes.mid(0, 3), zeros(3));
        QCOMPARE(codes[3], 1);
        // Step 3 is not recorded as done, so the step after it is refused. This is what keeps the
        // live rows from being deleted before they are copied.
        QCOMPARE(procs::Halvik{.doAction = 4}.call(db).code, 2);
        QCOMPARE(count("T_帐单库"), bills);
        QCOMPARE(count("T_消费明细库"), lines);
        QCOMPARE(one(s("SELECT 已完成步骤 FROM S_日结状态")).toInt(), 2);
        execSql(db, s("ALTER TABLE T_历史消费明细库X RENAME TO T_历史消费明细库"));

        // The run starts at 0 again: steps 0 to 2 answer 0 as already done, and the work resumes
        // at step 3. The counts below would be doubled if a copy ran twice.
        QCOMPARE(closeDay(), zeros(14));
        QCOMPARE(count("T_历史帐单库"), 7);
        QCOMPARE(count("T_历史消费明细库"), lines);
        QCOMPARE(count("T_历史日营业汇总统计表"), 4);
        QCOMPARE(count("T_帐单库"), 12);
        QCOMPARE(one(s("SELECT 当前营业日期 FROM T_经营参数")).toString(), s("2026-03-15"));
    }

    void billOpenedAfterTheCheck()
    {
        QCOMPARE((procs::OpenRoom{.roomId = s("000020"), .userName = s("张明"), .userId = s("000001")}.call(db).code), 0);
        const procs::Halvik step0{.doAction = 0};
        // An open bill that is not instant pay blocks step 0. The open instant-pay bills of the
        // fixture do not, or the other tests could not close the day. A blocked check leaves no
        // state row, so a later run starts afresh.
        QCOMPARE(step0.call(db).code, 1);
        QCOMPARE(count("S_日结状态"), 0);
        QCOMPARE(count("T_历史日营业汇总统计表"), 0);
    }

    void billOpenedAfterStepZeroStaysLive()
    {
        QCOMPARE(closeDay(0, 0), zeros(1));
        // Not const, because the call fills in accountNo, which the checks below read.
        procs::OpenRoom open{.roomId = s("000020"), .userName = s("张明"), .userId = s("000001"), .consumerCount = 3};
        QCOMPARE(open.call(db).code, 0);
        QCOMPARE(closeDay(1), zeros(13));
        QCOMPARE(one(s("SELECT 帐单状态代码 FROM T_帐单库 WHERE 帐单号 = :b"), {{s("b"), open.accountNo}}).toInt(), 0);
        QCOMPARE(count("T_历史帐单库", s("房台代码 = '000020'")), 0);
        QCOMPARE(test::roomState(db, s("000020")), 3);
        QCOMPARE(test::billOf(db, s("000020")), open.accountNo);
        // The 12 fresh instant-pay bills and the one opened between steps 0 and 1.
        QCOMPARE(count("T_帐单库"), 13);
    }

    void allowancePeriod_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("reset");
        // Period 1 gives the allowances back at each close, period 0 only when the closed day is
        // the last of its month.
        QTest::newRow("one day") << 1 << s("2026-03-14") << true;
        QTest::newRow("month, mid-month") << 0 << s("2026-03-14") << false;
        QTest::newRow("month, last day") << 0 << s("2026-03-31") << true;
    }
    void allowancePeriod()
    {
        QFETCH(int, period);
        QFETCH(QString, day);
        QFETCH(bool, reset);
        execSql(db, s("UPDATE T_经营参数 SET 赠送额有效期限 = :p, 当前营业日期 = :d"), {{s("p"), period}, {s("d"), day}});
        // The clock must follow the open day to the night after it. Left in the middle of the
        // month, it would make the 31st a day that has not begun, and step 0 would refuse it.
        Clock::setFixed(QDateTime(QDate::fromString(day, s("yyyy-MM-dd")).addDays(1), QTime(2, 0)));
        QCOMPARE(closeDay(), zeros(14));
        // Without a reset the 200 used and the 3 left of the fixture must still be there.
        QCOMPARE(money(s("SELECT 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'")).cents() == 0, reset);
        QCOMPARE(one(s("SELECT 可赠数量 FROM T_赠送人可赠菜品库")).toInt(), reset ? 10 : 3);
    }

    // Two stations closing the same day at once: each step is done once.
    void twoStationsCloseOnce()
    {
        // The workers read their connection from the environment they inherit, so it has to be set
        // before they start.
        tdb->applyEnvironment();
        QTemporaryDir dir;
        const QString go = dir.filePath(s("go"));
        QList<QProcess *> workers;
        for (const char *station : {"STATION-A", "STATION-B"}) {
            // Owned by the test object, so a process is still freed when a failed check leaves the
            // function before the delete below.
            auto *p = new QProcess(this);
            p->start(test::binDir() + s("/tests/dayclose_worker"), {s("2026-03-14"), s(station), go});
            QVERIFY(p->waitForStarted(300000));
            workers << p;
        }
        // Both workers poll for this file, so creating it releases them together. Its mere
        // existence counts; it stays empty.
        QFile(go).open(QIODevice::WriteOnly);
        for (QProcess *p : workers) {
            QVERIFY(p->waitForFinished(600000));
            QCOMPARE(p->exitCode(), 0);
            const QStringList codes = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The station that finds a step already done gets 0 as well, so both print 14 zeros
            // whichever of them did the work.
            QCOMPARE(codes, QStringList(14, s("0")));
            delete p;
        }
        QCOMPARE(count("T_历史帐单库"), 7);
        QCOMPARE(count("T_历史日营业汇总统计表"), 4);
        QCOMPARE(count("T_帐单库"), 12);
        // Bill numbers have to be distinct: two rooms sharing one would show that the stations
        // drew the same number.
        QCOMPARE(one(s("SELECT COUNT(DISTINCT 帐单号) FROM T_房台库 WHERE 启用即付款结算 = 1")).toInt(), 12);
        // One entry a step over both log tables, not 28, shows that no step was carried out twice.
        QCOMPARE(count("S_系统操作日志", s("操作类型 = '营业初始化'")) +
                     count("S_历史系统操作日志", s("操作类型 = '营业初始化'")),
                 14);
        QCOMPARE(one(s("SELECT 当前营业日期 FROM T_经营参数")).toString(), s("2026-03-15"));
    }

    // The day's production tickets go with its lines (step 6, in that
    // step's transaction), printed or not; the unprinted ticket of a bill
    // opened after the close began stays for its station.
    void ticketsClearedWithTheLines()
    {
        ticket(1, s("2603140000001"));
        ticket(0, s("2603140000001"));
        ticket(0, s("2603140000002"));
        QCOMPARE(closeDay(0, 0), zeros(1));
        procs::OpenRoom open{.roomId = s("000020"), .userName = s("张明"), .userId = s("000001")};
        QCOMPARE(open.call(db).code, 0);
        // The line must exist before its ticket, since ticket() picks up the lines found in the
        // table at that moment.
        test::DayWriter(db, s("2026-03-14")).line(open.accountNo, s("000020"), s("30"));
        ticket(0, open.accountNo);
        // The tickets of the day are untouched up to step 5, so all four are still there just
        // before the step that deletes the lines.
        QCOMPARE(closeDay(1, 5), zeros(5));
        QCOMPARE(count("T_出品小票"), 4);
        QCOMPARE(closeDay(6), zeros(8));
        QCOMPARE(count("T_出品小票"), 1);
        QCOMPARE(one(s("SELECT COUNT(*) FROM T_出品小票明细 l JOIN T_消费明细库 d ON d.ID = l.明细ID "
                       "WHERE d.帐单号 = :b"), {{s("b"), open.accountNo}}).toInt(), 1);
        // Six detail rows were written, 2 + 2 + 1 for the day's tickets and 1 for the new bill.
        // One left means none of the deleted tickets leaves details behind.
        QCOMPARE(count("T_出品小票明细"), 1);
    }

    void secondClose_data()
    {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("again");
        QTest::addColumn<bool>("closes");
        const QDateTime night(QDate(2026, 3, 15), QTime(2, 0));
        QTest::newRow("morning") << night << QDateTime(QDate(2026, 3, 15), QTime(10, 18)) << false;
        QTest::newRow("evening") << QDateTime(QDate(2026, 3, 14), QTime(23, 50))
                                 << QDateTime(QDate(2026, 3, 14), QTime(23, 51)) << false;
        // Noon itself still belongs to the day before, so 12:00 is refused and 12:01 closes.
        QTest::newRow("noon") << night << QDateTime(QDate(2026, 3, 15), QTime(12, 0)) << false;
        QTest::newRow("the next day begun") << night << QDateTime(QDate(2026, 3, 15), QTime(12, 1)) << true;
    }
    // The close run again after it completed: while the open day has not
    // begun by the clock it is refused and nothing changes, whichever day
    // the caller checked; once the day has begun it closes.
    void secondClose()
    {
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, again);
        QFETCH(bool, closes);
        Clock::setFixed(first);
        QCOMPARE(closeDay(), zeros(14));
        Clock::setFixed(again);
        if (closes) {
            // This closes the 15th, which holds only the fresh bills of the first close, and opens
            // the 16th.
            QCOMPARE(closeDay(), zeros(14));
            QCOMPARE(one(s("SELECT 当前营业日期 FROM T_经营参数")).toString(), s("2026-03-16"));
            QCOMPARE(one(s("SELECT 已完成步骤 FROM S_日结状态 WHERE 营业日期 = '2026-03-15'")).toInt(), 13);
            return;
        }
        const QMap<QString, QStringList> cols = test::tableColumns(db);
        const auto before = test::tableRows(db, cols);
        const Outcome refused = procs::Halvik{.doAction = 0}.call(db);
        QCOMPARE(refused.code, 3);
        QCOMPARE(refused.reason, s("营业日期 2026-03-15 尚未开始（按当前时间仍是 2026-03-14 的营业日），不能进行营业初始化。"
                                   "请在 2026-03-15 12:00 以后再运行本向导。"));
        // Naming the open day outright does not get round the clock.
        QCOMPARE((procs::Halvik{.doAction = 0, .workDay = s("2026-03-15")}.call(db).code), 3);
        // Step 0 of the 15th was refused and so is not done, which puts steps 1 to 13 out of turn:
        // thirteen times 2.
        QCOMPARE(closeDay(1), QList<int>(13, 2));
        QCOMPARE(test::rowsDiffer(before, test::tableRows(db, cols)), QString());
        // A room opened now is on the open day.
        procs::OpenRoom open{.roomId = s("000020"), .userName = s("张明"), .userId = s("000001")};
        QCOMPARE(open.call(db).code, 0);
        // The number follows the open day, not the clock, which in these rows is still on the
        // business day of the 14th.
        QVERIFY(open.accountNo.startsWith(s("260315")));
        QCOMPARE(one(s("SELECT 查询日期 FROM T_帐单库 WHERE 帐单号 = :b"), {{s("b"), open.accountNo}}).toString(), s("2026-03-15"));
    }

    // The practice close waits for a day made open ahead of the clock too.
    void practiceCloseAheadOfTheClock()
    {
        execSql(db, s("UPDATE T_经营参数 SET 当前营业日期 = '2026-03-15'"));
        const QMap<QString, QStringList> cols = test::tableColumns(db);
        const auto before = test::tableRows(db, cols);
        QCOMPARE(procs::HalvikExercise{.doAction = 0}.call(db).code, 3);
        // A later step is refused for the clock too, with 3, where the real close answers 2 for a
        // step out of turn.
        QCOMPARE(procs::HalvikExercise{.doAction = 6}.call(db).code, 3);
        QCOMPARE(test::rowsDiffer(before, test::tableRows(db, cols)), QString());
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 1)));
        QCOMPARE(procs::HalvikExercise{.doAction = 0}.call(db).code, 0);
    }

    void practiceClose()
    {
        // Master data that a practice close must not touch; their row counts are compared before
        // and after.
        const QStringList kept = {s("T_房台库"), s("T_菜品库"), s("T_会员卡信息"), s("T_收银员"), s("T_点单员")};
        QMap<QString, int> before;
        for (const QString &t : kept) before[t] = count(t.toUtf8().constData());
        const qint64 billCounter = one(s("SELECT 帐单序号 FROM T_最大帐单号")).toLongLong();
        const qint64 orderCounter = procs::lastOrderNo(db);
        execSql(db, s("UPDATE T_点单员 SET 当前落单金额 = -5"));
        // A bill of an earlier month shows that the whole history is cleared, not just the open
        // day.
        execSql(db, s("INSERT INTO T_历史帐单库 (帐单号, 查询日期) VALUES ('2603010000001', '2026-03-01')"));
        execSql(db, s("INSERT INTO T_走客登记明细 (查询日期) VALUES ('2026-03-14')"));
        ticket(0);
        ticket(1);
        for (int step = 0; step < procs::kDayCloseSteps; ++step)
            QCOMPARE((procs::HalvikExercise{.doAction = step, .station = s("STATION-A")}.call(db).code), 0);

        for (const char *t : {"T_历史帐单库", "T_历史消费明细库", "T_历史帐单付款方式明细", "T_历史日营业汇总统计表", "T_消费明细库",
                              "T_帐单付款方式明细", "T_预订事务", "T_走客登记明细", "S_历史系统操作日志", "T_转并台日志",
                              "T_历史转并台日志", "T_公关业务明细", "T_包房营业日报表", "T_出品小票"})
            QVERIFY2(count(t) == 0, t);
        QCOMPARE(count("T_帐单库"), 12);
        QCOMPARE(count("T_帐单库", s("帐单状态代码 = 0 AND 收入类别 = 1")), 12);
        QCOMPARE(count("S_系统操作日志", s("操作类型 <> '开业初始化'")), 0);
        // Unlike the real close, this one drops the reservation for the next day as well; only a
        // room under repair keeps its state.
        QCOMPARE(count("T_房台库", s("房台状态代码 NOT IN (0, 9) OR 预订服务号 <> ''")), 0);
        QCOMPARE(test::roomState(db, s("000018")), 9);
        QCOMPARE(count("T_点单员", s("当前落单金额 <> 0")), 0);
        QCOMPARE(money(s("SELECT 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'")).cents(), 0);
        for (const QString &t : kept) QCOMPARE(count(t.toUtf8().constData()), before[t]);
        // The bill counter is not set back: it goes on by one for each of the 12 fresh bills,
        // while the order counter stays where it was.
        QCOMPARE(one(s("SELECT 帐单序号 FROM T_最大帐单号")).toLongLong(), billCounter + 12);
        QCOMPARE(procs::lastOrderNo(db), orderCounter);
        // The open day does not move on, so the venue opens on the same date it practised on.
        QCOMPARE(one(s("SELECT 当前营业日期 FROM T_经营参数")).toString(), s("2026-03-14"));
    }

    // A day paid partly in other currencies and with change given, through
    // the payment dialog: the business summary, the bill list, the bills'
    // 实收金额 and the cash in the drawer agree to the cent, and count only
    // what was kept.
    void foreignCurrencyAndChangeThroughTheClose()
    {
        const QString day = s("2026-03-14");
        dm->UserName = s("张明");
        dm->UserID = s("000001");
        test::DayWriter w(db, day);
        // Writes an open bill whose 866 is all room fee, marks it printed once and has it
        // totalled. The returned reason is empty when that succeeded.
        const auto privateBill = [&](const char *no) {
            test::DayBill b{s(no), s("000015"), s("203"), 0, 0, 2, s("866")};
            b.roomFee = s("866");
            w.bill(b);
            execSql(db, s("UPDATE T_帐单库 SET 帐单打印次数 = 1 WHERE 帐单号 = :b"), {{s("b"), s(no)}});
            return procs::totalBillForPrint(db, s(no)).reason;
        };
        // Calls the grid's handlers directly in the order of a cashier's choice: select the cell,
        // change its text, report the change.
        const auto toCurrency = [](cashier::TfrmPayType &f, int row, const char *currency) {
            f.DBAdvGridClickCell(row, cashier::TfrmPayType::ColCurrency);
            f.setCell(row, cashier::TfrmPayType::ColCurrency, s(currency));
            f.DBAdvGridComboChange(s(currency), cashier::TfrmPayType::ColCurrency);
        };
        // Has to exist before the first dialog opens, as its list of messages is checked once all
        // three are done.
        dlg::Script script;
        // 100 dollars and 200 yuan for 866, the limit on: 44 back from the cash.
        execSql(db, s("UPDATE T_经营参数 SET 启用应收与实收差额限制 = 1, 实收与应收差额限制金额 = 10"));
        QCOMPARE(privateBill("2603140000021"), QString());
        {
            cashier::TfrmPayType f(nullptr, s("2603140000021"), s("866.00"), s("000015"));
            toCurrency(f, 1, "美元");
            f.setCell(1, cashier::TfrmPayType::ColAmount, s("100.00"));
            f.BtnAddPayTypeClick();
            // 100 dollars are worth 710 yuan, so 710 + 200 - 866 leaves 44 in change.
            f.setCell(2, cashier::TfrmPayType::ColAmount, s("200.00"));
            QCOMPARE(f.LabelChange->text(), s("44.00"));
            f.BtnComfmGetMoneyClick();
            QCOMPARE(f.result(), int(mrOk));
        }
        // The whole bill in dollars as the dialog proposes them, the limit off.
        execSql(db, s("UPDATE T_经营参数 SET 启用应收与实收差额限制 = 0, 实收与应收差额限制金额 = 0"));
        QCOMPARE(privateBill("2603140000022"), QString());
        {
            cashier::TfrmPayType f(nullptr, s("2603140000022"), s("866.00"), s("000015"));
            toCurrency(f, 1, "美元");
            // 866 / 7.10 is 121.971..., rounded up to the cent so that the bill is covered: 121.98
            // dollars make 866.06 yuan, 0.06 over.
            QCOMPARE(f.cell(1, cashier::TfrmPayType::ColAmount), s("121.98"));
            f.BtnComfmGetMoneyClick();
            QCOMPARE(f.result(), int(mrOk));
        }
        // 45 collected on an open instant-pay bill with 50 Hong Kong dollars,
        // the limit on; the close settles the bill.
        execSql(db, s("UPDATE T_经营参数 SET 启用应收与实收差额限制 = 1"));
        w.bill({s("2603140000023"), s("000004"), s("大厅04"), 0, 1, 2, s("45")});
        w.line(s("2603140000023"), s("000004"), s("45"), s("1"), s("已付款"));
        {
            cashier::TfrmPayType f(nullptr, s("2603140000023"), Money::fromYuan(45));
            toCurrency(f, 1, "港币");
            f.setCell(1, cashier::TfrmPayType::ColAmount, s("50.00"));
            // 50 Hong Kong dollars are worth 46 yuan, 1 more than the 45 due.
            QCOMPARE(f.LabelChange->text(), s("1.00"));
            f.BtnComfmGetMoneyClick();
            QCOMPARE(f.result(), int(mrOk));
        }
        QCOMPARE(script.messages(), QStringList());
        // Received is what was kept after change, not what was handed over. The instant-pay bill
        // is checked after the close, which settles it.
        for (const char *no : {"2603140000021", "2603140000022"})
            QCOMPARE(money(s("SELECT 实收金额 FROM T_帐单库 WHERE 帐单号 = '%1'").arg(s(no))).toString(), s("866.00"));
        QCOMPARE(closeDay(), zeros(14));

        // 营业汇总: the summary's total row.
        Dataset summary(db);
        analysis::rebuildBusinessSum(db, analysis::businessWindow(QDate(2026, 3, 14), QDate(2026, 3, 14)), &summary);
        QString summed;
        // The total row is told by the text 统计 in its date column. If it were absent, summed would
        // stay empty and the comparison below would fail.
        for (summary.first(); !summary.eof(); summary.next())
            if (summary.field(s("查询日期")).asTrimmed() == s("统计")) summed = summary.field(s("实收合计")).asMoney().toString();
        // 营业明细: the bill list's 营业总额.
        Dataset taking(db);
        taking.setSql(analysis::takingSql());
        taking.bind(s("f"), day);
        taking.bind(s("t"), day);
        taking.open();
        // The bills themselves.
        Dataset bills(db);
        // Void bills lie in history too, so they are left out of the sum by their state.
        bills.setSql(s("SELECT 实收金额 FROM T_历史帐单库 WHERE 查询日期 = :d AND 帐单状态代码 <> 2"));
        bills.bind(s("d"), day);
        bills.open();
        Money received;
        for (bills.first(); !bills.eof(); bills.next()) received += bills.field(s("实收金额")).asMoney();

        // The fixture's day took 2030.50; then 866 + 866 + 45 in yuan.
        QCOMPARE(received.toString(), s("3807.50"));
        QCOMPARE(analysis::takingTotals(taking).received.toString(), received.toString());
        QCOMPARE(summed, received.toString());
        QCOMPARE(money(s("SELECT 实收金额 FROM T_历史帐单库 WHERE 帐单号 = '2603140000023'")).toString(), s("45.00"));
        // The drawer: the fixture's 300 in cash, then 710 + 200 - 44 and 866.06 - 0.06.
        QCOMPARE(money(s("SELECT 现金合计 FROM T_历史日营业汇总统计表 WHERE 查询日期 = '2026-03-14' AND 房台区域描述 = '二楼包房'"))
                     .toString(),
                 s("2032.00"));
        // The change comes out of the yuan payment, 200 - 44, and leaves the dollar payment whole.
        QCOMPARE(money(s("SELECT SUM(付款金额) FROM T_历史帐单付款方式明细 WHERE 帐单号 = '2603140000021' AND 币种 = '人民币'"))
                     .toString(),
                 s("156.00"));
    }
};

// The generated include has to follow the class, because a Q_OBJECT class defined in a source file
// gets its meta-object code from there.
QTEST_MAIN(TstDayClose)
#include "tst_dayclose.moc"
