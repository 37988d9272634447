// The live boards and the history clean-up of the analysis program on both
// engines: state colours and bars, the room grid's columns, the state and
// area filters, the ranking chart, the hostess count and search, clicks that
// change no bill, and the clean-up's windows, kinds, failures and refusals.
#include "analysis/DataModule.h"
#include "analysis/FormCalletMgr.h"
#include "analysis/FormDBTools.h"
#include "analysis/FormQueryConsume.h"
#include "analysis/FormRoomStateNow.h"
#include "analysis/Queries.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tests/analysis/HistoryFixture.h"
#include "tests/support/ChartTexts.h"
#include "tests/support/TestVenue.h"
#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QtTest>

using namespace ktv;
using namespace ktv::analysis;
using namespace ktv::test;

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }
QStringList column(const Dataset *ds, const QString &field)
{
    // Values are trimmed, so padding around a stored code does not make a comparison fail.
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->valueAt(r, field).toString().trimmed();
    return out;
}
} // namespace

// The tests share one venue database and one fixed clock. Before each test, and each data row,
// init empties the live bills and the history tables and frees the rooms. Whatever else a test
// changes, such as a state's colour, tickets or the day-close record, it has to set right itself,
// or the tests after it see the change.
class TstAnalysisBoards : public VenueTest<TDMod> {
    Q_OBJECT

    int count(const QString &table, const QString &where = QString())
    {
        // Both arguments become part of the SQL text, so they must be names and conditions written
        // in the test. An empty condition counts the whole table.
        return scalar(db, u("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : u(" WHERE ") + where)).toInt();
    }
    // A stored production ticket of these lines.
    void ticket(const QString &time, const QList<qint64> &lines)
    {
        // The new ticket's ID comes back from the INSERT and links the detail rows. An empty list
        // stores a ticket without details, which the clean-up test uses for tickets that matter
        // only by their time.
        const qint64 id = scalar(db, u("INSERT INTO T_出品小票 (部门代码, 小票号, 站点, 小票内容, 出票时间) "
                                       "VALUES ('000002', '0001', 'BAR-1', 'x', :t) RETURNING ID"),
                                 {{u("t"), time}})
                              .toLongLong();
        for (const qint64 line : lines)
            execSql(db, u("INSERT INTO T_出品小票明细 (小票ID, 明细ID) VALUES (:t, :l)"), {{u("t"), id}, {u("l"), line}});
    }
    // A room with guests on an open bill.
    void occupy(const QString &room, const QString &bill, const QString &total, int state = 3)
    {
        // The bill copies name and minimum from the room's own row, so an unknown room code
        // inserts no bill and raises no error. The room is then pointed at the bill, because room
        // and bill each hold a reference to the other.
        execSql(db, u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 消费人数, 最低消费金额, 合计金额, 查询日期) "
                      "SELECT :b, 房台代码, 房台名称, 0, 4, 最低消费, :t, '2009-06-10' FROM T_房台库 WHERE 房台代码 = :r"),
                {{u("b"), bill}, {u("t"), total}, {u("r"), room}});
        execSql(db, u("UPDATE T_房台库 SET 房台状态代码 = :s, 帐单号 = :b WHERE 房台代码 = :r"),
                {{u("s"), state}, {u("b"), bill}, {u("r"), room}});
    }
    void clearLive()
    {
        // Hostess and order lines go before the bills they name. The rooms are then set to state 0
        // with no bill number, since the bills they pointed at are gone.
        for (const char *t : {"T_公关业务明细", "T_消费明细库", "T_帐单库"}) execSql(db, u("DELETE FROM %1").arg(u(t)));
        execSql(db, u("UPDATE T_房台库 SET 房台状态代码 = 0, 帐单号 = ''"));
    }
    QMap<QString, QStringList> billRows()
    {
        // Takes the column lists from the database itself, so a comparison covers each column and
        // not just those a test thought of. QMap keys are case-sensitive and a missing key yields
        // an empty list, so the table names must be spelled here just as tableColumns spells them.
        QMap<QString, QStringList> cols = tableColumns(db);
        QMap<QString, QStringList> keep;
        for (const char *t : {"t_帐单库", "t_消费明细库"}) keep.insert(u(t), cols.value(u(t)));
        return tableRows(db, keep);
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue({.userId = u("000006"), .userName = u("刘洋")});
    }
    void init()
    {
        // Two in the afternoon of 10 June 2009 lies after the noon at which the tested windows
        // begin. The dates expected in the tests below rest on this moment.
        Clock::setFixed(QDateTime(QDate(2009, 6, 10), QTime(14, 0)));
        // gridColumns needs no database and also runs when none was opened; the clearing below
        // would have nothing to work on then.
        if (!db.isValid()) return;
        clearLive();
        clearHistory(db);
    }
    void cleanupTestCase()
    {
        // The fixed time is held by Clock and not by this object, so it is given back explicitly.
        Clock::useSystem();
        closeVenue();
    }

    // ---- the room-state board

    void stateColours()
    {
        KTV_REQUIRE_ENGINE();
        // Red is the lowest part of the number and blue the highest, the reverse of the order in
        // the text form. #FF0000 is therefore 255, and #0000FF is 255 × 65536 = 16711680.
        QCOMPARE(shared::colourValue(u("#FF0000")), 255);
        QCOMPARE(shared::colourValue(u("#0000FF")), 16711680);
        QCOMPARE(shared::wholeNumberColor(255), QColor(255, 0, 0));
        execSql(db, u("UPDATE T_房台状态 SET 房台状态颜色 = '#0000FF' WHERE 房台状态代码 = 6"));
        occupy(u("000013"), u("L1"), u("100"));
        const QList<shared::ChartPoint> bars = roomStateBars(db);
        // There is one bar for each of the ten states, also for those no room is in, and the
        // position in the list is the state code. The single occupied room has state 3, so bar 3
        // has the value 1.
        QCOMPARE(bars.size(), 10);
        QCOMPARE(bars[3].label, u("已入客"));
        QCOMPARE(bars[3].value, 1.0);
        QCOMPARE(bars[3].color, QColor(255, 0, 0));
        QCOMPARE(bars[6].color, QColor(0, 0, 255));
        TfrmRoomStateNow w;
        const auto series = w.Chart0->chart()->series();
        QCOMPARE(series.size(), 1);
        const auto sets = qobject_cast<QAbstractBarSeries *>(series[0])->barSets();
        // A Qt bar set has one colour for all its bars, so ten bars of different colours need ten
        // sets within the one series.
        QCOMPARE(sets.size(), 10);
        QCOMPARE(sets[6]->color(), QColor(0, 0, 255));
        // init does not touch T_房台状态, so without this the blue would stay for the tests that
        // follow.
        execSql(db, u("UPDATE T_房台状态 SET 房台状态颜色 = '#0080FF' WHERE 房台状态代码 = 6"));
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("columnWidth");
        // The scroll bar's 16 pixels come off first. 830 leaves 814, which holds nine columns of
        // 90 (810 in all); 99 leaves 83 and 50 leaves 34, each for one column. At width 0 the
        // difference would be negative, yet the result must be one column of width 0, so that the
        // grid never gets zero columns.
        QTest::newRow("830 with a 16-pixel bar") << 830 << 9 << 90;
        QTest::newRow("one cell wide") << 99 << 1 << 83;
        QTest::newRow("narrower than a cell") << 50 << 1 << 34;
        QTest::newRow("no width") << 0 << 1 << 0;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        const RoomGridFit fit = fitRoomColumns(width, 16);
        QTEST(fit.columns, "columns");
        QTEST(fit.columnWidth, "columnWidth");
    }

    void stateAndAreaFilters()
    {
        KTV_REQUIRE_ENGINE();
        // The rooms are occupied in the order 14, 13, 15, but the list is expected as 13, 14, so
        // it must be sorted by room code. Room 15 is in state 6, whose box is not ticked, and has
        // to be missing.
        occupy(u("000014"), u("L2"), u("100"), 4);
        occupy(u("000013"), u("L1"), u("100"), 3);
        occupy(u("000015"), u("L3"), u("100"), 6);
        TfrmRoomStateNow w;
        w.StateBoxes[3]->click();            // 已入客
        w.StateBoxes[4]->click();            // 会员入客
        QCOMPARE(column(w.ADOQueryRoomList, u("房台代码")), (QStringList{u("000013"), u("000014")}));
        // The timed refresh keeps the states; an area change lists all states again.
        w.SpeedButton1Click();
        QCOMPARE(w.ADOQueryRoomList->recordCount(), 2);
        w.CBox_RoomPlace->setCurrentText(u("二楼包房"));
        QCOMPARE(w.ADOQueryRoomList->recordCount(), 14);
        // The box stays ticked although the list now shows all states of the area, so the ticks
        // alone do not tell which filter is in force.
        QVERIFY(w.StateBoxes[3]->isChecked());
        // A click on a room reads its bill and lines; a free room shows none and changes no bill.
        execSql(db, u("INSERT INTO T_消费明细库 (帐单号, 菜品代码, 菜品名称, 数量, 金额) VALUES ('L1', '0101', '青岛啤酒', 2, 50)"));
        // Record numbers start at 1 and list positions at 0, hence the added 1. A room that is not
        // listed would give 0, which is no record.
        const int occupied = 1 + int(column(w.ADOQueryRoomList, u("房台代码")).indexOf(u("000013")));
        w.RoomClick(occupied);
        QCOMPARE(w.ADOQueryConsume->recordCount(), 1);
        QCOMPARE(w.ADOQueryAccount->recordCount(), 1);
        // Taken after the order line was added and before the click, so that a difference can only
        // come from the click on the free room.
        const auto before = billRows();
        const int free = 1 + int(column(w.ADOQueryRoomList, u("房台代码")).indexOf(u("000020")));
        w.RoomClick(free);
        QCOMPARE(w.ADOQueryConsume->recordCount(), 0);
        QCOMPARE(w.ADOQueryAccount->recordCount(), 0);
        QCOMPARE(rowsDiffer(before, billRows()), QString());
    }

    // ---- the consumption board

    void rankingAndBills()
    {
        KTV_REQUIRE_ENGINE();
        const char *rooms[] = {"000013", "000014", "000015", "000016", "000017"};
        // The open bills come to 100.50, 200.50 and so on up to 500.50, all different, so their
        // ranking has no ties.
        for (int i = 0; i < 5; ++i) occupy(u(rooms[i]), QStringLiteral("L%1").arg(i + 1), QString::number(100 * (i + 1)) + u(".50"));
        execSql(db, u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 合计金额) VALUES ('S1', '000018', '206', 1, 66), "
                      "('V1', '000019', '207', 2, 999)"));
        const QList<RankBar> top = rankBars(db, true);
        // Five open bills and the settled S1 make six. V1, with state 2, is left out: its 999
        // would otherwise be at the top.
        QCOMPARE(top.size(), 6);
        // The expected 501 fixes the rounding as well: a half goes up here, where rounding to the
        // even number would give 500.
        QCOMPARE(top[0].total, 501);                 // 500.50 as a whole number
        // With false the smallest total comes first, which is the 66 of S1 in room 206.
        QCOMPARE(rankBars(db, false)[0].room, u("206"));
        // With S1 gone, the five open bills are all that the chart can rank, so the counts below
        // are five.
        execSql(db, u("DELETE FROM T_帐单库 WHERE 帐单号 = 'S1'"));
        TfrmQueryConsume w;
        const auto sets = qobject_cast<QAbstractBarSeries *>(w.Chart3->chart()->series().value(0))->barSets();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0]->count(), 5);               // five ranked rooms, five bars each
        QCOMPARE(sets[0]->color(), QColor(255, 0, 0));
        QCOMPARE(sets[1]->color(), QColor(199, 183, 230));
        QCOMPARE(w.ADOQueryRoomList->recordCount(), 5);
        // A settled bill: its click reads the bill and changes nothing.
        execSql(db, u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 合计金额, 应收金额) VALUES "
                      "('S2', '000020', '208', 1, 300, 288)"));
        // The second button switches the list to settled bills. S2 alone has state 1 now; the open
        // bills and V1 must not appear.
        w.RadioItems->button(1)->click();
        QCOMPARE(column(w.ADOQueryRoomList, u("帐单号")), QStringList{u("S2")});
        const auto before = billRows();
        w.ADOQueryRoomList->first();
        w.DBAdvStringGrid2ClickCell();
        // The amount was stored as 288 and is shown with two decimals.
        QCOMPARE(w.AccountFields.value(u("应收金额"))->text(), u("288.00"));
        QCOMPARE(rowsDiffer(before, billRows()), QString());
    }

    // At 1024 x 768 every bar of the ten ranked rooms has its room's name
    // drawn under it, the first and the last included.
    void rankingLabelsDrawn()
    {
        KTV_REQUIRE_ENGINE();
        Dataset rooms(db);
        rooms.setSql(u("SELECT 房台代码 FROM T_房台库 ORDER BY 房台代码"));
        rooms.open();
        QVERIFY(rooms.recordCount() >= 10);
        const char *names[] = {"大厅01", "VIP888", "201", "二楼中包", "卡座03", "大厅02", "三楼大包", "202", "VIP贵宾房", "卡座04"};
        for (int i = 0; i < 10; ++i) {
            rooms.setRecNo(i + 1);
            const QString bill = QStringLiteral("R%1").arg(i);
            // Totals fall from 1000 to 550 in steps of 50, so all ten bills are ranked without
            // ties. The names vary in length and script and are written on the bills only; the
            // room rows keep theirs, because init would not restore them.
            occupy(rooms.field(u("房台代码")).asTrimmed(), bill, QString::number(1000 - 50 * i));
            execSql(db, u("UPDATE T_帐单库 SET 房台名称 = :n WHERE 帐单号 = :b"), {{u("n"), u(names[i])}, {u("b"), bill}});
        }
        TfrmQueryConsume w;
        w.resize(1024, 768);
        w.show();
        // The chart lays out its labels when the window is shown at its size, so the events have
        // to run before the drawn texts are examined.
        QCoreApplication::processEvents();
        auto *x = qobject_cast<QBarCategoryAxis *>(w.Chart3->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(x);
        QCOMPARE(x->categories().size(), 10);
        // Pictures are saved only when the variable names a folder. The result of the save is not
        // checked, so it cannot fail the test.
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (!dir.isEmpty()) w.grab().save(dir + u("/board-consume-ten.png"));
        const QStringList cut = cutTexts(w.Chart3);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u("; "))));
    }

    // ---- the order-line part of both room boards

    void orderLineGrids_data()
    {
        QTest::addColumn<bool>("roomBoard");
        // Both boards have to show the order lines alike, so one test body runs for each of them.
        // The row names are the boards' titles.
        QTest::newRow("营业房态查询") << true;
        QTest::newRow("营业消费状况查询") << false;
    }
    // The bill's lines with their detail number, giver (after the picture of
    // the kind, never a bare code) and production state, and the strip of
    // the bill's item count, item amount and gift amount; at 1024 x 768
    // the chart's labels are whole.
    void orderLineGrids()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, roomBoard);
        const char *rooms[] = {"000013", "000014", "000015", "000016", "000017", "000018", "000019", "000020"};
        for (int i = 0; i < 8; ++i) occupy(u(rooms[i]), QStringLiteral("L%1").arg(i + 1), QString::number(100 * (i + 1)));
        // A room of the longest name; renamed on its bill only, the room keeps its name for the other tests.
        execSql(db, u("UPDATE T_帐单库 SET 房台名称 = '豪华至尊总统套房贵宾厅二号包间A' WHERE 帐单号 = 'L8'"));
        // The first line has kind 0 and no giver, the second kind 1 and a giver. Only the second
        // may therefore show a picture in the giver column.
        execSql(db, u("INSERT INTO T_消费明细库 (帐单号, 明细号, 菜品代码, 菜品名称, 单价, 数量, 单位, 金额, 出品状态, "
                      "提赠方式代码, 提赠人姓名, 点菜人姓名) VALUES "
                      "('L1', 'M0001', '0101', '青岛啤酒', 25, 2, '瓶', 50, '已出品', 0, '', '吴强'), "
                      "('L1', 'M0002', '0102', '百威啤酒', 30, 1, '瓶', 30, '待出品', 1, '王经理', '吴强')"));
        // The forms are owned outside the branches so that they live until the end of the test.
        // The part, widget and chart pointers below only borrow from whichever form was made.
        std::unique_ptr<TfrmRoomStateNow> roomW;
        std::unique_ptr<TfrmQueryConsume> consumeW;
        TOrderLinePart *part = nullptr;
        QWidget *w = nullptr;
        QChart *chart = nullptr;
        if (roomBoard) {
            roomW = std::make_unique<TfrmRoomStateNow>();
            roomW->RoomClick(1 + int(column(roomW->ADOQueryRoomList, u("房台代码")).indexOf(u("000013"))));
            part = roomW->OrderLines;
            w = roomW.get();
            chart = roomW->Chart0->chart();
        } else {
            consumeW = std::make_unique<TfrmQueryConsume>();
            // This board's click handler takes no row and works on the current record, so the list
            // is first moved to bill L1. The room board is given the record number instead.
            consumeW->ADOQueryRoomList->setRecNo(1 + int(column(consumeW->ADOQueryRoomList, u("帐单号")).indexOf(u("L1"))));
            consumeW->DBAdvStringGrid2ClickCell();
            part = consumeW->OrderLines;
            w = consumeW.get();
            chart = consumeW->Chart3->chart();
        }
        QAbstractItemModel *m = part->DBGridOrderedMenu->model();
        QStringList captions;
        for (int c = 0; c < m->columnCount(); ++c) captions << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{u("明细号"), u("菜品名称"), u("单价"), u("数量"), u("单位"), u("金额"), u("出品状态"),
                                        u("提赠人姓名"), u("点菜人姓名")}));
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->index(0, 0).data().toString(), u("M0001"));
        QCOMPARE(m->index(1, 6).data().toString(), u("待出品"));
        // Column 6 is the production state, which is centred; column 7 is the giver, whose picture
        // comes as the decoration of the cell and not as part of its text.
        QCOMPARE(m->index(1, 6).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(m->index(1, 7).data().toString(), u("王经理"));
        QVERIFY(!m->index(1, 7).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(m->index(0, 7).data(Qt::DecorationRole).value<QIcon>().isNull());
        // The expected figures are read back from the bill's own row, so the strip is held to what
        // the bill stores and not to a sum made in this test.
        const auto bill = [&](const char *field) { return scalar(db, u("SELECT %1 FROM T_帐单库 WHERE 帐单号 = 'L1'").arg(u(field))); };
        QCOMPARE(part->LabelCount->text(), bill("菜类消费数量").toString());
        QCOMPARE(part->LabelAmount->text(), moneyText(bill("菜类消费金额")));
        QCOMPARE(part->LabelGift->text(), moneyText(bill("赠送金额")));
        QVERIFY(part->LabelGift->styleSheet().contains(u("red")));

        // The chart's room or state names are laid out whole.
        auto *x = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY(x);
        QVERIFY(!x->truncateLabels());
        // The room board's chart has one category for each of the ten states, the consumption
        // board's one for each of the eight occupied rooms.
        QCOMPARE(x->categories().size(), roomBoard ? 10 : 8);
        QVERIFY(x->categories().contains(roomBoard ? u("结帐未走房") : u("201")));
        w->resize(1024, 768);
        w->show();
        QCoreApplication::processEvents();
        // Only the chart pointer is common to both branches, so the view is found through the
        // chart's scene. With no view the result is null, and the next check stops the test.
        auto *view = qobject_cast<QChartView *>(chart->scene()->views().value(0));
        QVERIFY(view);
        const QStringList cut = cutTexts(view);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u("; "))));
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (!dir.isEmpty()) w->grab().save(dir + (roomBoard ? u("/board-roomstate.png") : u("/board-consume.png")));
    }

    // ---- the hostess board

    void hostesses()
    {
        KTV_REQUIRE_ENGINE();
        occupy(u("000013"), u("L1"), u("100"));
        occupy(u("000014"), u("L2"), u("100"));
        // Two hostesses are on the live bill L1. The third row belongs to the day before and to a
        // bill that is not live, so it must not count on the board but must show up in the
        // unfiltered log.
        execSql(db, u("INSERT INTO T_公关业务明细 (日期, 房台名称, 公关员姓名, 公关员代码, 帐单号, 业务描述) VALUES "
                      "('2009-06-10 20:00:00', '201', '小雪', '200001', 'L1', '入台'), "
                      "('2009-06-10 20:05:00', '201', '小敏', '200002', 'L1', '入台'), "
                      "('2009-06-09 20:05:00', '201', '旧人', '200003', 'X9', '入台')"));
        TfrmCalletMgr w;
        // On opening, the caption has no figure yet; the count of two appears only after the
        // refresh below.
        QCOMPARE(w.LabelTotalInfo->text(), u("已入台人数："));
        QCOMPARE(w.ADOQueryRoomList->recordCount(), 2);
        const QStringList names = column(w.ADOQueryRoomList, u("公关员姓名"));
        // Each name is followed by a semicolon, so two names of two characters give 2 × (2 + 1) =
        // 6. The next line accepts them in either order.
        QCOMPARE(names[0].size(), 6);
        QVERIFY(names[0].contains(u("小敏;")) && names[0].contains(u("小雪;")));
        QCOMPARE(names[1], QString());
        QCOMPARE(hostessCount(*w.ADOQueryRoomList), 2);
        w.BtnRefreshClick();
        QCOMPARE(w.LabelTotalInfo->text(), u("已入台人数：2人"));
        // The interval is in milliseconds, so the board refreshes itself once a minute.
        QCOMPARE(w.TimerRef->interval(), 60000);
        // The search: a name that is nowhere, then one at room 201.
        dlg::Script script;
        // An underscore stands for any one character in SQL LIKE and would match 小雪. The message
        // proves that the search takes it as a plain character.
        w.EditName->setText(u("小_"));
        w.BitBtn2Click();
        QCOMPARE(script.messages(), QStringList{u("此公关员没有出台。")});
        // Part of a name is enough, and the list moves to the room where it is found, with no
        // further message.
        w.EditName->setText(u("雪"));
        w.BitBtn2Click();
        QCOMPARE(w.ADOQueryRoomList->field(u("房台代码")).asString(), u("000013"));
        // The log: today's live rows, then the history.
        w.SpeedButton8->click();
        QVERIFY(w.PanelCalletLog->isVisibleTo(&w) && !w.PanelRoomList->isVisibleTo(&w));
        // Opening the log lists all three live rows, the one of 9 June too. The query button then
        // narrows them to the chosen day, 10 June, in order of time.
        QCOMPARE(w.ADOQueryCalletLogDetail->recordCount(), 3);
        QVERIFY(!w.DatePick1->isEnabled());
        QCOMPARE(w.DatePick1->date(), QDate(2009, 6, 10));
        w.BitBtn1Click();
        QCOMPARE(column(w.ADOQueryCalletLogDetail, u("公关员姓名")), (QStringList{u("小雪"), u("小敏")}));
        // The second button turns the log to the history table, which init emptied, so the query
        // finds nothing.
        w.RadioItems->button(1)->click();
        QCOMPARE(w.LogSource, u("T_历史公关业务明细"));
        w.BitBtn1Click();
        QCOMPARE(w.ADOQueryCalletLogDetail->recordCount(), 0);
        // The same button closes the log again: its query is shut and the room list comes back.
        w.SpeedButton8->click();
        QVERIFY(!w.ADOQueryCalletLogDetail->isActive() && w.PanelRoomList->isVisibleTo(&w));
    }

    // ---- the clean-up

    void cleanupWindows()
    {
        KTV_REQUIRE_ENGINE();
        execSql(db, u("UPDATE T_经营参数 SET 当前营业日期 = '2009-06-10'"));
        // One day before the window, one in it and one after it. The kinds stored by 查询日期 must
        // lose just the middle one.
        for (const char *day : {"2009-05-31", "2009-06-01", "2009-06-02"}) {
            const QString no = u("B") + u(day);
            insertHistoryBill(db, {.no = no, .day = u(day)});
            insertHistoryPay(db, no, u("现金"), u("10"), u(day));
            execSql(db, u("INSERT INTO T_预订事务 (预订服务号, 查询日期) VALUES (:n, :d)"), {{u("n"), u("S") + u(day)}, {u("d"), u(day)}});
            execSql(db, u("INSERT INTO T_历史日营业汇总统计表 (查询日期, 房台区域描述) VALUES (:d, '二楼包房')"), {{u("d"), u(day)}});
            // The Julian day number serves as an ID that differs for each of the three dates.
            execSql(db, u("INSERT INTO S_历史系统操作日志 (ID, 员工代码, 查询日期) VALUES (:id, '000001', :d)"),
                    {{u("id"), qint64(QDate::fromString(u(day), u("yyyy-MM-dd")).toJulianDay())}, {u("d"), u(day)}});
        }
        // init leaves the tickets alone, and the counts below rely on the six made here: four by
        // time and two with a line.
        execSql(db, u("DELETE FROM T_出品小票"));
        int id = 0;
        // The kinds stored by time run from noon of the from-date to noon of the day after the
        // to-date. The first and last times miss that window by one second, while the two exact
        // noons must both be deleted, so both ends belong to it.
        for (const char *time : {"2009-06-01 11:59:59", "2009-06-01 12:00:00", "2009-06-02 12:00:00", "2009-06-02 12:00:01"}) {
            insertHistoryLine(db, {.bill = u("L"), .time = u(time)});
            execSql(db, u("INSERT INTO T_历史转并台日志 (ID, 日期) VALUES (:id, :t)"), {{u("id"), ++id}, {u("t"), u(time)}});
            execSql(db, u("INSERT INTO T_历史公关业务明细 (ID, 日期) VALUES (:id, :t)"), {{u("id"), id}, {u("t"), u(time)}});
            ticket(u(time), {});
        }
        // Tickets of the window: of a line gone to history, and of a line still live.
        const qint64 live = scalar(db, u("INSERT INTO T_消费明细库 (帐单号, 日期) VALUES ('L', '2009-06-01 21:00:00') RETURNING ID"))
                                .toLongLong();
        // The number live + 1000 matches no live line, so this ticket counts as one whose line has
        // left the live table.
        ticket(u("2009-06-01 21:00:00"), {live + 1000});
        ticket(u("2009-06-01 21:00:00"), {live});
        TfrmDBTools w;
        QCOMPARE(w.DatePick1->date(), QDate(2009, 6, 9));
        QCOMPARE(w.DatePick2->date(), QDate(2009, 6, 10));
        w.DatePick1->setDate(QDate(2009, 6, 1));
        w.DatePick2->setDate(QDate(2009, 6, 1));
        for (QCheckBox *cb : w.CheckBoxes) cb->setChecked(true);
        {
            // No: nothing deleted, the status as it was.
            dlg::Script script;
            script.answerNo();
            w.BitBtn1Click();
            // The only message is the question itself: after a No, neither success nor failure is
            // reported.
            QCOMPARE(script.records.size(), 1);
            QCOMPARE(script.records[0].title, u("安全警告"));
            QCOMPARE(script.records[0].icon, MsgIcon::Warning);
            QCOMPARE(count(u("T_历史消费明细库")), 4);
            QCOMPARE(w.LabelState->text(), QString());
        }
        dlg::Script script;
        script.answerYes();
        w.BitBtn1Click();
        QCOMPARE(script.messages().last(), u("操作成功！"));
        QCOMPARE(w.LabelState->text(), u("操作成功"));
        for (const char *t : {"T_历史帐单库", "T_历史帐单付款方式明细", "T_预订事务", "T_历史日营业汇总统计表", "S_历史系统操作日志"})
            QCOMPARE(count(u(t), u("查询日期 = '2009-06-01'")), 0);
        for (const char *t : {"T_历史帐单库", "T_历史帐单付款方式明细", "T_预订事务", "T_历史日营业汇总统计表", "S_历史系统操作日志"})
            QCOMPARE(count(u(t)), 2);
        for (const char *t : {"T_历史消费明细库", "T_历史转并台日志", "T_历史公关业务明细"}) {
            QCOMPARE(count(u(t)), 2);
            QCOMPARE(count(u(t), u("日期 IN ('2009-06-01 11:59:59', '2009-06-02 12:00:01')")), 2);
        }
        // The window's production tickets went with its lines, but for the live line's.
        QCOMPARE(count(u("T_出品小票")), 3);
        QCOMPARE(count(u("T_出品小票"), u("出票时间 IN ('2009-06-01 11:59:59', '2009-06-02 12:00:01')")), 2);
        QCOMPARE(count(u("T_出品小票明细")), 1);
        QCOMPARE(count(u("T_出品小票明细"), u("明细ID = %1").arg(live)), 1);
        // A to-date before the from-date deletes nothing and reports success.
        w.DatePick1->setDate(QDate(2009, 6, 2));
        w.DatePick2->setDate(QDate(2009, 5, 31));
        script.answerYes();
        w.BitBtn1Click();
        QCOMPARE(count(u("T_历史帐单库")), 2);
        QCOMPARE(script.messages().last(), u("操作成功！"));
    }

    void cleanupKindFailsAlone()
    {
        KTV_REQUIRE_ENGINE();
        const bool pg = engine() == Engine::PostgreSQL;
        // Makes the database refuse deletes on one table, so that a clean-up step fails for real.
        // PostgreSQL needs a function behind the trigger, while the other engine takes the RAISE
        // in the trigger itself. The trigger fires for each row, so the table must hold a row in
        // the window for the delete to fail.
        auto refuse = [&](const char *table) {
            if (pg) {
                execSql(db, u("CREATE OR REPLACE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$ BEGIN RAISE EXCEPTION 'refused by the test'; END $$"));
                execSql(db, u("CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_delete()")
                                .arg(u(table)));
            } else {
                execSql(db, u("CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                                .arg(u(table)));
            }
        };
        auto allow = [&](const char *table) {
            // PostgreSQL names a trigger together with its table, the other engine by its name
            // alone. As refuse uses one fixed name, allow has to come before the next refuse.
            execSql(db, pg ? u("DROP TRIGGER refuse_delete ON %1").arg(u(table)) : u("DROP TRIGGER refuse_delete"));
        };
        insertHistoryBill(db, {.no = u("B1")});
        insertHistoryPay(db, u("B1"), u("现金"), u("10"));
        insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:00:00")});
        execSql(db, u("INSERT INTO T_历史公关业务明细 (ID, 日期) VALUES (1, '2009-06-01 21:00:00')"));
        execSql(db, u("INSERT INTO S_历史系统操作日志 (ID, 员工代码, 查询日期) VALUES (1, '000001', '2009-06-01')"));
        TfrmDBTools w;
        w.DatePick1->setDate(QDate(2009, 6, 1));
        w.DatePick2->setDate(QDate(2009, 6, 1));
        // The bills fail after their payment lines went: both stay.
        refuse("T_历史帐单库");
        w.CheckBoxes[0]->setChecked(true);        // 帐单库
        w.CheckBoxes[3]->setChecked(true);        // 消费明细
        {
            dlg::Script script;
            script.answerYes();
            w.BitBtn1Click();
            QVERIFY2(script.lastMessage().contains(u("refused by the test")), qPrintable(script.lastMessage()));
        }
        allow("T_历史帐单库");
        // The status keeps the step that failed. The payment lines are back because they are
        // deleted in one unit with the bills, and the order lines remain because no later kind was
        // started.
        QCOMPARE(w.LabelState->text(), u("正在删除帐单库以及相关库..."));
        QCOMPARE(count(u("T_历史帐单付款方式明细")), 1);
        QCOMPARE(count(u("T_历史帐单库")), 1);
        QCOMPARE(count(u("T_历史消费明细库")), 1);
        // The hostess kind fails: the kinds before it stay deleted, the ones after are not run.
        refuse("T_历史公关业务明细");
        // Boxes 0 and 3 are still ticked from the first run, so this run does the bills, the order
        // lines, the hostess log and the operation log, in that order.
        w.CheckBoxes[5]->setChecked(true);        // 公关业务明细
        w.CheckBoxes[6]->setChecked(true);        // 系统操作日志
        {
            dlg::Script script;
            script.answerYes();
            w.BitBtn1Click();
        }
        // The trigger goes before the checks: a failed QCOMPARE leaves the function at once, and
        // init could then not empty this table for the next test.
        allow("T_历史公关业务明细");
        QCOMPARE(w.LabelState->text(), u("正在删除公关业务明细..."));
        QCOMPARE(count(u("T_历史帐单库")), 0);
        QCOMPARE(count(u("T_历史帐单付款方式明细")), 0);
        QCOMPARE(count(u("T_历史消费明细库")), 0);
        QCOMPARE(count(u("T_历史公关业务明细")), 1);
        QCOMPARE(count(u("S_历史系统操作日志")), 1);
    }

    void cleanupRefusals()
    {
        KTV_REQUIRE_ENGINE();
        execSql(db, u("UPDATE T_经营参数 SET 当前营业日期 = '2009-06-10'"));
        insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:00:00")});
        // One reservation lies on the last closed day and one on the open business day, so the
        // last run can show that only the first is deleted.
        execSql(db, u("INSERT INTO T_预订事务 (预订服务号, 查询日期) VALUES ('S1', '2009-06-09'), ('S2', '2009-06-10')"));
        TfrmDBTools w;
        w.DatePick1->setDate(QDate(2009, 6, 1));
        w.DatePick2->setDate(QDate(2009, 6, 10));
        w.CheckBoxes[1]->setChecked(true);        // 预订信息
        w.CheckBoxes[3]->setChecked(true);        // 消费明细
        {
            // The window reaches the open business day: reservations would be live ones.
            dlg::Script script;
            script.answerYes();
            w.BitBtn1Click();
            // The message names the open day. The refusal covers the whole run: the order lines,
            // which have nothing to do with reservations, stay as well.
            QVERIFY(script.lastMessage().contains(u("2009-06-10")));
            QCOMPARE(count(u("T_预订事务")), 2);
            QCOMPARE(count(u("T_历史消费明细库")), 1);
        }
        // A day close that has not finished.
        execSql(db, u("INSERT INTO S_日结状态 (营业日期, 已完成步骤, 站点, 开始时间, 结束时间) VALUES "
                      "('2009-06-10', 3, 'STATION-A', '2009-06-11 09:00:00', '')"));
        // Ending on 9 June keeps the window clear of the open day, so that the unfinished day
        // close is the only reason left to refuse. Its empty 结束时间 is what marks it as unfinished.
        w.DatePick2->setDate(QDate(2009, 6, 9));
        {
            dlg::Script script;
            script.answerYes();
            w.BitBtn1Click();
            QVERIFY(script.lastMessage().contains(u("日结尚未完成")));
            QCOMPARE(count(u("T_历史消费明细库")), 1);
        }
        // Once the end time is filled in, the same dates and boxes go through. The reservation of
        // 10 June remains because it lies after the window.
        execSql(db, u("UPDATE S_日结状态 SET 结束时间 = '2009-06-11 09:05:00'"));
        dlg::Script script;
        script.answerYes();
        w.BitBtn1Click();
        QCOMPARE(script.lastMessage(), u("操作成功！"));
        QCOMPARE(count(u("T_预订事务")), 1);
        QCOMPARE(count(u("T_历史消费明细库")), 0);
        // init does not clear this table, so the row would otherwise be there for later tests.
        execSql(db, u("DELETE FROM S_日结状态"));
    }
};

// Supplies main with the application object that the forms need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstAnalysisBoards)
#include "tst_analysis_boards.moc"
