// The history reports of the analysis program on both engines: the date
// windows and the today/history switch, the list reports, the bill query
// with its reprint, the business and production summaries (also from two
// stations at once), and the staff, booker and commission reports.
#include "analysis/DataModule.h"
#include "analysis/FormCalletMgr.h"
#include "analysis/FormDBTools.h"
#include "analysis/FormMain.h"
#include "analysis/FormQueryAccountUnit.h"
#include "analysis/FormQueryBusinessSum.h"
#include "analysis/FormQueryCancelMenu.h"
#include "analysis/FormQueryConsume.h"
#include "analysis/FormQueryEmpOrder.h"
#include "analysis/FormQueryLargessAgio.h"
#include "analysis/FormQueryMakeMenu.h"
#include "analysis/FormQueryMemConsume.h"
#include "analysis/FormQueryPatch.h"
#include "analysis/FormQueryQD_GZ.h"
#include "analysis/FormQuerySchedRoom.h"
#include "analysis/FormQuerySendBackMenu.h"
#include "analysis/FormQueryTaking.h"
#include "analysis/FormQueryUnitMoveRoom.h"
#include "analysis/FormRoomStateNow.h"
#include "analysis/FormUpMoney.h"
#include "analysis/Queries.h"
#include "database/Schema.h"
#include "database/procs/Procs.h"
#include "platform/Clock.h"
#include "platform/report/ReportPreview.h"
#include "tests/analysis/HistoryFixture.h"
#include "tests/report/PdfTools.h"
#include "tests/support/TestVenue.h"
#include <QHeaderView>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>

using namespace ktv;
using namespace ktv::analysis;
using namespace ktv::test;

namespace {
// Sources are UTF-8 and the table, column and message names are Chinese, so literals go through
// fromUtf8. A Latin-1 conversion, as d() uses for its plain date digits, would garble them.
QString u(const char *s) { return QString::fromUtf8(s); }

// Reads a whole column by row index through valueAt(). Values are trimmed, so padding from a
// fixed-width column does not matter. A NULL becomes a null QString, which Qt compares equal to an
// empty one, so a list check cannot tell NULL from blank; tests that care ask isNull() on the
// field itself.
QStringList column(const Dataset *ds, const QString &field)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) {
        const QVariant v = ds->valueAt(r, field);
        out << (v.isNull() ? QString() : v.toString().trimmed());
    }
    return out;
}
// As column(), but through moneyText(), so that amounts compare as text with two decimals, such as
// "-50.00", however the engine returns its decimals.
QStringList moneyColumn(const Dataset *ds, const QString &field)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) out << moneyText(ds->valueAt(r, field));
    return out;
}
// Text that does not match yyyy-MM-dd gives an invalid QDate rather than an error, so a mistyped
// date shows up only as a strange window.
QDate d(const char *text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd")); }
} // namespace

// The tests share one venue database, one fixed clock and one spool directory. init() resets the
// clock and the history before each of them, so a test inserts the bills and lines it needs and
// may assume no others. A test that also fills live tables has to think of the tests after it, as
// memberCardBillsBeforeNoonReadYesterday() does with its closing DELETE.
class TstAnalysisReports : public VenueTest<TDMod> {
    Q_OBJECT
    QTemporaryDir spool;

    QVariant one(const QString &sql) { return scalar(db, sql); }
    // The condition is pasted into the statement as it stands, so it must be complete SQL with its
    // own quotes. Without one the whole table is counted.
    int count(const QString &table, const QString &where = QString())
    {
        return one(u("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : u(" WHERE ") + where)).toInt();
    }
    // Takes the last PDF by file name, not by file time, so it finds the latest print only as long
    // as spool names sort in the order of printing. Returns an empty string when nothing was
    // printed, which callers check before they open the file.
    QString lastSpooled() const
    {
        const QStringList files = QDir(spool.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        return files.isEmpty() ? QString() : spool.path() + QLatin1Char('/') + files.last();
    }
    // Sets the pickers and runs no query, so a test can move the dates after a query and see which
    // of the two a print uses. Call it after SetSwitchItem(), because going to today mode
    // overwrites both pickers.
    void setWindow(TfrmQueryBase &w, const char *from, const char *to)
    {
        w.DatePick1->setDate(d(from));
        w.DatePick2->setDate(d(to));
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // Set before the venue opens, so that printing code finds the directory whenever it first
        // asks for it. lastSpooled() reads the same path.
        qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());
        openVenue({.userId = u("000006"), .userName = u("刘洋")});
    }
    // Qt Test calls this before every test function and again before every data row, so the rows
    // of noonBounds() do not see each other's lines.
    void init()
    {
        // Two in the afternoon is past the noon change of day, so the business day is 10 June
        // itself. The sample data of early June is then history for every report.
        Clock::setFixed(QDateTime(QDate(2009, 6, 10), QTime(14, 0)));
        clearHistory(db);
    }
    void cleanupTestCase()
    {
        // The clock is global to the process; it goes back to the system time before the venue is
        // closed.
        Clock::useSystem();
        closeVenue();
    }

    // ---- the date windows

    void windows()
    {
        // The noon window turns dates into timestamps and ends at noon of the day after the last
        // date, so one date covers 24 hours: 1 June runs from 1 June 12:00 to 2 June 12:00. The
        // business window passes both dates through unchanged, for columns that already hold a
        // business date.
        QCOMPARE(noonWindow(d("2009-06-01"), d("2009-06-01")).from, u("2009-06-01 12:00:00"));
        QCOMPARE(noonWindow(d("2009-06-01"), d("2009-06-01")).to, u("2009-06-02 12:00:00"));
        QCOMPARE(businessWindow(d("2009-06-01"), d("2009-06-03")).from, u("2009-06-01"));
        QCOMPARE(businessWindow(d("2009-06-01"), d("2009-06-03")).to, u("2009-06-03"));
    }

    // Both ends of the window are inclusive. A line at exactly 2009-06-02 12:00:00 is listed for 1
    // June, and by the rule of the first row it is listed for 2 June too.
    void noonBounds_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("listed");
        QTest::newRow("noon of the first day") << "2009-06-01 12:00:00" << true;
        QTest::newRow("just before it") << "2009-06-01 11:59:59" << false;
        QTest::newRow("midnight") << "2009-06-02 00:30:00" << true;
        QTest::newRow("noon of the day after") << "2009-06-02 12:00:00" << true;
        QTest::newRow("just after it") << "2009-06-02 12:00:01" << false;
    }
    void noonBounds()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, time);
        // The report lists only lines with a negative quantity, so the quantity of -1 is what
        // makes the time the only thing that decides whether the line appears.
        insertHistoryLine(db, {.bill = u("B1"), .time = time, .quantity = -1});
        TfrmQuerySendBackMenu w;
        w.SetSwitchItem(1);
        setWindow(w, "2009-06-01", "2009-06-01");
        w.SpeedButtonQueryClick();
        // QTEST compares with the value of the named data column, so the same check expects one
        // row for times inside the window and none for times outside.
        QTEST(w.ADOQuery1->recordCount() == 1, "listed");
    }

    // The change of day is strict at noon: 12:00:00 still gives 9 to 10 June, and 14:00 gives 10
    // to 11 June. The last second of the day, 23:59:59, gives the day before again, while 23:59:58
    // does not. The rows hold these edges in place, so a tidier comparison in the window code
    // would fail here.
    void todayPickers_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("businessDay");
        QTest::newRow("11:00") << QTime(11, 0) << d("2009-06-09") << d("2009-06-10") << d("2009-06-09");
        QTest::newRow("noon") << QTime(12, 0) << d("2009-06-09") << d("2009-06-10") << d("2009-06-09");
        QTest::newRow("14:00") << QTime(14, 0) << d("2009-06-10") << d("2009-06-11") << d("2009-06-10");
        QTest::newRow("23:59:58") << QTime(23, 59, 58) << d("2009-06-10") << d("2009-06-11") << d("2009-06-10");
        QTest::newRow("23:59:59") << QTime(23, 59, 59) << d("2009-06-09") << d("2009-06-10") << d("2009-06-09");
    }
    void todayPickers()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QTime, now);
        // Replaces the time set by init() and must come before the windows are created, since they
        // read the clock in their constructors.
        Clock::setFixed(QDateTime(QDate(2009, 6, 10), now));
        // Opened in today mode with yesterday and today, whatever the time.
        TfrmQueryUnitMoveRoom moves;
        // In today mode the pickers are locked and the live table is the source. History mode
        // frees them and reads the table with 历史 in its name.
        QVERIFY(!moves.DatePick1->isEnabled());
        QCOMPARE(moves.DatePick1->date(), d("2009-06-09"));
        QCOMPARE(moves.DatePick2->date(), d("2009-06-10"));
        QCOMPARE(moves.SourceTable, u("T_转并台日志"));
        moves.SetSwitchItem(1);
        QVERIFY(moves.DatePick1->isEnabled());
        QCOMPARE(moves.SourceTable, u("T_历史转并台日志"));
        // Only this switch back to today mode works out the dates from the time of day. At 14:00
        // the window opens with 9 to 10 June, and after the switch it shows 10 to 11 June.
        moves.SetSwitchItem(0);
        QTEST(moves.DatePick1->date(), "from");
        QTEST(moves.DatePick2->date(), "to");
        // The member-card window works on business dates, also at creation.
        TfrmQueryMemConsume cards;
        // Bills carry a business date instead of a timestamp, so one day is enough and both
        // pickers hold the same date: at 11:00 on 10 June that is 9 June.
        QTEST(cards.DatePick1->date(), "businessDay");
        QTEST(cards.DatePick2->date(), "businessDay");
        QCOMPARE(cards.SourceTable, u("T_帐单库"));
    }

    void memberCardBillsBeforeNoonReadYesterday()
    {
        KTV_REQUIRE_ENGINE();
        // At 01:30 the business day is still 9 June. The bill dated 2009-06-09 is therefore
        // today's and must be found, and the one dated 2009-06-08 must not, though the calendar
        // already says 10 June.
        Clock::setFixed(QDateTime(QDate(2009, 6, 10), QTime(1, 30)));
        execSql(db, u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 查询日期, 会员卡编号, 实收金额) VALUES "
                      "('0906090000001', '000013', '201', 1, '2009-06-09', '100001', 300), "
                      "('0906080000001', '000014', '202', 1, '2009-06-08', '100002', 200)"));
        TfrmQueryMemConsume w;
        w.SpeedButtonQueryClick();
        QCOMPARE(column(w.ADOQueryCard, u("会员卡编号")), QStringList{u("100001")});
        // The click loads the bills of the card on the current row of the card list, so it has to
        // follow the query. With a single card listed, that row is the first.
        w.DBAdvStringGrid1ClickCell();
        QCOMPARE(column(w.ADOQueryAccount, u("帐单号")), QStringList{u("0906090000001")});
        // These are live bills and not history, so the test removes them itself.
        execSql(db, u("DELETE FROM T_帐单库"));
    }

    // ---- the list reports

    void returnsGroupedAndSwitched()
    {
        KTV_REQUIRE_ENGINE();
        // Two equal returns must come out as one row with -2 and -50.00. The sale of 2 added next
        // would bring the sum for 0101 to zero if the report did not leave positive lines out
        // before grouping.
        for (int i = 0; i < 2; ++i)
            insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:00:00"), .quantity = -1});
        insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:00:00"), .quantity = 2});
        insertHistoryLine(db, {.bill = u("B2"), .time = u("2009-06-01 22:00:00"), .dish = u("0102"), .name = u("百威啤酒"),
                               .price = u("30"), .quantity = -1});
        TfrmQuerySendBackMenu w;
        w.SpeedButtonQueryClick();           // today mode: the live lines, none
        QCOMPARE(w.ADOQuery1->recordCount(), 0);
        w.SetSwitchItem(1);
        setWindow(w, "2009-06-01", "2009-06-01");
        w.SpeedButtonQueryClick();
        QCOMPARE(column(w.ADOQuery1, u("菜品代码")), (QStringList{u("0101"), u("0102")}));
        QCOMPARE(column(w.ADOQuery1, u("数量")), (QStringList{u("-2"), u("-1")}));
        QCOMPARE(moneyColumn(w.ADOQuery1, u("金额")), (QStringList{u("-50.00"), u("-30.00")}));
    }

    // Enter in either date box runs the query; the grid's row numbers show
    // whole past 9.
    void enterInADateBoxQueries_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("from") << u("DatePick1");
        QTest::newRow("to") << u("DatePick2");
    }
    // The query runs only through the key press; SpeedButtonQueryClick() is not called here.
    // Without the Enter handling the record count would not reach 12.
    void enterInADateBoxQueries()
    {
        QFETCH(QString, box);
        // Codes 0201 to 0212 are all different, because the report groups by dish and equal codes
        // would collapse into one row. Twelve rows are needed to get row numbers of two digits.
        for (int i = 1; i <= 12; ++i)
            insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:00:00"), .dish = QStringLiteral("%1").arg(200 + i, 4, 10, QLatin1Char('0')),
                                   .quantity = -1});
        TfrmQuerySendBackMenu w;
        w.SetSwitchItem(1);
        setWindow(w, "2009-06-01", "2009-06-01");
        w.show();
        // findChild looks up by object name, so the pickers have to carry the object names
        // DatePick1 and DatePick2 and not just be members called so.
        auto *date = w.findChild<QDateEdit *>(box);
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(w.ADOQuery1->recordCount(), 12);
        // Lets the pending layout and resize events run first, otherwise the header would be
        // measured at a width from before the rows arrived.
        QCoreApplication::processEvents();
        QHeaderView *rows = w.DBAdvStringGrid1->verticalHeader();
        const int margin = rows->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, rows);
        // The header has to fit the text "12" in its own font with the style's margin on both
        // sides. A fixed pixel width would depend on the font and style of the machine.
        QVERIFY2(rows->width() >= rows->fontMetrics().horizontalAdvance(u("12")) + 2 * margin, qPrintable(QString::number(rows->width())));
    }

    void printNeedsAQueryAndTakesTheDatesOfNow()
    {
        KTV_REQUIRE_ENGINE();
        insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:00:00"), .quantity = -1});
        TfrmQuerySendBackMenu w;
        {
            // The script collects the dialogs opened while it lives. The inner block ends it
            // before the second script takes over, so the message of the refused print is not
            // counted with the preview.
            dlg::Script script;
            w.SpeedButtonPrintClick();
            QCOMPARE(script.messages(), QStringList{u("请执行查询操作！")});
            QCOMPARE(script.records.first().title, u("Travok娱乐管理"));
        }
        w.SetSwitchItem(1);
        setWindow(w, "2009-06-01", "2009-06-01");
        w.SpeedButtonQueryClick();
        // The pickers move to May without a new query. The printed heading must then say May while
        // the line printed is still the June return of -25.00: this report reads the dates at the
        // moment of printing.
        setWindow(w, "2009-05-01", "2009-05-31");
        dlg::Script script;
        QStringList page;
        // The preview is modal, so its page can be read only from inside this callback while the
        // dialog exists. The text is kept in page and checked after the print call returns.
        script.onModal([&](QDialog *dialog) {
            auto *preview = qobject_cast<report::PreviewDialog *>(dialog);
            QVERIFY(preview);
            page = preview->Preview->report()->pageTexts(0);
        });
        w.SpeedButtonPrintClick();
        QVERIFY(page.contains(u("2009-05-01至2009-05-31 退品报表")));
        QVERIFY(page.contains(u("-25.00")));
    }

    void supplementaryCodesEndIn99()
    {
        KTV_REQUIRE_ENGINE();
        // 0399 and 0391 share the first digits, so only the ending 99 can separate them. The
        // cancelled 0399 line has a time of its own, 21:05, and would show as a second date if
        // cancelled lines were not left out.
        insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:00:00"), .dish = u("0399"), .name = u("补单")});
        insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:00:00"), .dish = u("0391"), .name = u("红酒")});
        insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:05:00"), .dish = u("0399"), .name = u("补单"),
                               .cancelled = true});
        TfrmQueryPatch w;
        setWindow(w, "2009-06-01", "2009-06-01");
        w.SpeedButtonQueryClick();
        QCOMPARE(column(w.ADOQuery1, u("菜品代码")), QStringList{u("0399")});
        QCOMPARE(column(w.ADOQuery1, u("日期")), QStringList{u("2009-06-01 21:00:00")});
    }

    void cancelledLinesSetTheirTitleWhenQueried()
    {
        KTV_REQUIRE_ENGINE();
        insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:05:00"), .cancelled = true});
        insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:05:00")});
        TfrmQueryCancelMenu w;
        setWindow(w, "2009-06-01", "2009-06-01");
        w.SpeedButtonQueryClick();
        QCOMPARE(w.ADOQuery1->recordCount(), 1);
        // Moved after the query, as in the returns test, but with the opposite result: this report
        // fixes its title when it is queried, so the print must still say 1 June.
        setWindow(w, "2009-05-01", "2009-05-02");
        dlg::Script script;
        QStringList page;
        script.onModal([&](QDialog *dialog) { page = qobject_cast<report::PreviewDialog *>(dialog)->Preview->report()->pageTexts(0); });
        w.SpeedButtonPrintClick();
        QVERIFY(page.contains(u("2009-06-01至2009-06-01 取消单报表")));
    }

    void signedBillsCountNonVoidAndListAll()
    {
        KTV_REQUIRE_ENGINE();
        // The group counts and sums the bills that are not void: B1 and B2 give 2 bills and 300 +
        // 200.50 = 500.50. The bill list below shows all of the signer's bills, void B3 included.
        // B4 has a guarantor and no signer, so it belongs to the other kind only.
        insertHistoryBill(db, {.no = u("B1"), .received = u("300"), .signer = u("赵总"), .signerCode = u("000101")});
        insertHistoryBill(db, {.no = u("B2"), .received = u("200.50"), .signer = u("赵总"), .signerCode = u("000101")});
        insertHistoryBill(db, {.no = u("B3"), .state = 2, .received = u("0"), .signer = u("赵总"), .signerCode = u("000101")});
        insertHistoryBill(db, {.no = u("B4"), .received = u("90"), .guarantor = u("孙经理"), .guarantorCode = u("000102")});
        TfrmQueryQD_GZ w;
        setWindow(w, "2009-06-01", "2009-06-01");
        w.SpeedButtonQueryClick();
        QCOMPARE(w.ADOQueryGroup->recordCount(), 1);
        QCOMPARE(w.ADOQueryGroup->value(u("签单人代码")).toString(), u("000101"));
        QCOMPARE(w.ADOQueryGroup->value(u("帐单数")).toInt(), 2);
        QCOMPARE(moneyText(w.ADOQueryGroup->value(u("累计金额"))), u("500.50"));
        QCOMPARE(column(w.ADOQueryAccount, u("帐单号")), (QStringList{u("B1"), u("B2"), u("B3")}));
        w.KindItems->button(1)->click();     // 记帐: only the next query changes
        // The rows of the former kind stay until the next query; the click must neither clear nor
        // reload them.
        QCOMPARE(w.ADOQueryGroup->recordCount(), 1);
        w.SpeedButtonQueryClick();
        QCOMPARE(w.ADOQueryGroup->value(u("记帐保证人")).toString(), u("孙经理"));
        QCOMPARE(column(w.ADOQueryAccount, u("帐单号")), QStringList{u("B4")});
    }

    void billListTotalsLeaveVoidBillsOut()
    {
        KTV_REQUIRE_ENGINE();
        insertHistoryBill(db, {.no = u("B1"), .received = u("880.50"), .gift = u("38"), .discount = u("0.40")});
        insertHistoryBill(db, {.no = u("B2"), .day = u("2009-06-02"), .received = u("120"), .gift = u("10")});
        insertHistoryBill(db, {.no = u("B3"), .state = 2, .received = u("999"), .gift = u("99"), .discount = u("9")});
        insertHistoryBill(db, {.no = u("B4"), .day = u("2009-06-03"), .received = u("77")});
        TfrmQueryTaking w;
        setWindow(w, "2009-06-01", "2009-06-02");
        w.SpeedButtonQueryClick();
        QCOMPARE(column(w.ADOQuery1, u("帐单号")).size(), 3);
        // The void bill B3 counts among the opened rooms but adds no money: 880.50 + 120 = 1000.50
        // received, 38 + 10 = 48.00 in gifts and 0.40 in discounts. B4 lies a day past the window
        // and is in none of the figures.
        QCOMPARE(w.Label6->text(), u("开台总数：3   "));
        QCOMPARE(w.Label3->text(), u("营业总额：1000.50   "));
        QCOMPARE(w.Label4->text(), u("赠送总额：48.00   "));
        QCOMPARE(w.Label5->text(), u("折扣总额：0.40"));
        dlg::Script script;
        QStringList page;
        script.onModal([&](QDialog *dialog) { page = qobject_cast<report::PreviewDialog *>(dialog)->Preview->report()->pageTexts(0); });
        w.SpeedButtonPrintClick();
        // The footer is the four label texts joined as they are, so the three trailing spaces in
        // the labels are what separates the figures on paper.
        QVERIFY(page.contains(u("开台总数：3   营业总额：1000.50   赠送总额：48.00   折扣总额：0.40")));
        QVERIFY(page.contains(u("2009-06-01至2009-06-02 营业明细报表")));
    }

    // ---- the bill query and the reprint

    void billKindsKeepTheQuery()
    {
        KTV_REQUIRE_ENGINE();
        // One bill for each kind button: a plain one, a void one, one marked as income and one
        // paid as 跑单. Their room names are chosen so that the room text alone gives a different
        // selection than the kind.
        insertHistoryBill(db, {.no = u("0906010000001"), .roomName = u("201"), .received = u("100")});
        insertHistoryBill(db, {.no = u("0906010000002"), .roomName = u("202"), .state = 2});
        insertHistoryBill(db, {.no = u("0906010000003"), .room = u("000001"), .roomName = u("大厅01"), .income = 1});
        insertHistoryBill(db, {.no = u("0906010000004"), .roomName = u("2_1"), .pay = u("跑单")});
        TfrmQueryAccountUnit w;
        w.SpeedButton4->click();                  // before any query: nothing
        QVERIFY(!w.ADOQueryAccountUnit->isActive());
        setWindow(w, "2009-06-01", "2009-06-01");
        w.CBox_Room->setCurrentText(u("20"));
        w.SpeedButtonQueryClick();
        QCOMPARE(column(w.ADOQueryAccountUnit, u("房台名称")), (QStringList{u("201"), u("202")}));
        // The kinds keep the dates and texts of that query.
        setWindow(w, "2009-07-01", "2009-07-01");
        w.CBox_Room->setCurrentText(QString());
        w.SpeedButton4->click();
        QCOMPARE(column(w.ADOQueryAccountUnit, u("帐单号")), QStringList{u("0906010000002")});
        // SpeedButton1 drops the kind again but keeps the room text "20", so it lists the same two
        // bills as the query did and not all four.
        w.SpeedButton1->click();
        QCOMPARE(column(w.ADOQueryAccountUnit, u("帐单号")), (QStringList{u("0906010000001"), u("0906010000002")}));
        // A typed underscore is a wildcard of the pattern.
        setWindow(w, "2009-06-01", "2009-06-01");
        w.CBox_Room->setCurrentText(u("2_"));
        w.SpeedButtonQueryClick();
        // With "_" standing for any one character, "2_" fits 201, 202 and 2_1. Taken literally it
        // would fit only the last of them.
        QCOMPARE(w.ADOQueryAccountUnit->recordCount(), 3);
        w.SpeedButton3->click();
        QCOMPARE(column(w.ADOQueryAccountUnit, u("帐单号")), QStringList{u("0906010000004")});
        // Clearing the box is not enough, since the kind buttons use the text of the last query.
        // Without the new query "2_" would stay in force and hide the bill of 大厅01.
        w.CBox_Room->setCurrentText(QString());
        w.SpeedButtonQueryClick();
        w.SpeedButton2->click();
        QCOMPARE(column(w.ADOQueryAccountUnit, u("帐单号")), QStringList{u("0906010000003")});
    }

    void reprintOfAPlainBill()
    {
        KTV_REQUIRE_ENGINE();
        // The venue name is part of the title and of the closing line of the bill, so the test
        // sets a known one to look for.
        execSql(db, u("UPDATE T_经营参数 SET 场收名称 = '金麦克'"));
        insertHistoryBill(db, {.no = u("0906010000001"), .items = u("75"), .minimum = u("380"), .card = u("100001"),
                               .printCount = 2});
        insertHistoryLine(db, {.bill = u("0906010000001"), .time = u("2009-06-01 21:00:00"), .quantity = 3});
        TfrmQueryAccountUnit w;
        {
            dlg::Script script;
            w.SpeedButtonPrintClick();
            QCOMPARE(script.messages(), QStringList{u("请执行查询操作！")});
        }
        setWindow(w, "2009-06-01", "2009-06-01");
        w.SpeedButtonQueryClick();
        // The click loads the consumption lines of the current bill for the screen.
        // reprintSections() prints without it, so the print does not depend on it.
        w.DBAdvStringGrid2ClickCell();
        QCOMPARE(w.ADOQueryConsume->recordCount(), 1);
        dlg::Script script;
        w.SpeedButtonPrintClick();
        // A finished reprint shows exactly one message, with the text 1; any further dialog would
        // fail this comparison.
        QCOMPARE(script.messages(), QStringList{u("1")});
        const QString pdf = lastSpooled();
        QVERIFY(!pdf.isEmpty());
        const QSizeF size = pdfPageSize(pdf);
        // The paper is 114.6 x 215.4 mm. PDF sizes are in points, 72 to the inch of 25.4 mm, which
        // makes about 324.9 x 610.6; less than one point of rounding is allowed.
        QVERIFY2(qAbs(size.width() - 114.6 / 25.4 * 72) < 1 && qAbs(size.height() - 215.4 / 25.4 * 72) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        const QStringList lines = pdfLines(pdf);
        const QString text = lines.join(QLatin1Char('\n'));
        QVERIFY(text.contains(u("金麦克结帐单")));
        QVERIFY(text.contains(u("消费项明细")));
        QVERIFY(text.contains(u("谢谢光临金麦克")));
        // A section without lines must leave out its heading as well. This bill has a normal line
        // only, so neither the gift nor the returns heading may appear.
        QVERIFY(!text.contains(u("赠送品明细")));
        QVERIFY(!text.contains(u("取消/退品明细")));
        // A card number that names no member prints without its label.
        QVERIFY(text.contains(u("100001")));
        QVERIFY(!text.contains(u("会员卡号")));
        // The bill was stored with a print count of 2, and a reprint from history must not raise
        // it.
        QCOMPARE(one(u("SELECT 帐单打印次数 FROM T_历史帐单库")).toInt(), 2);
    }

    void reprintSections()
    {
        KTV_REQUIRE_ENGINE();
        insertHistoryBill(db, {.no = u("0906010000001"), .gift = u("58"), .card = u("会员0001")});
        insertHistoryLine(db, {.bill = u("0906010000001"), .time = u("2009-06-01 21:00:00"), .quantity = 3});
        insertHistoryLine(db, {.bill = u("0906010000001"), .time = u("2009-06-01 21:10:00"), .dish = u("0603"),
                               .name = u("小果盘"), .unit = u("盘"), .category = u("06"), .price = u("58"), .kind = 1,
                               .giverName = u("黄志强"), .giverCode = u("000011")});
        insertHistoryLine(db, {.bill = u("0906010000001"), .time = u("2009-06-01 21:20:00"), .dish = u("0404"),
                               .name = u("矿泉水"), .category = u("04"), .price = u("10"), .quantity = -1});
        TfrmQueryAccountUnit w;
        setWindow(w, "2009-06-01", "2009-06-01");
        w.SpeedButtonQueryClick();
        dlg::Script script;
        w.SpeedButtonPrintClick();
        const QStringList lines = pdfLines(lastSpooled());
        // Searching a string list with a regular expression needs the whole string to match, so
        // the trailing .* lets a heading share its line with other text.
        const int head = int(lines.indexOf(QRegularExpression(u("^消费项明细.*"))));
        const int gifts = int(lines.indexOf(QRegularExpression(u("^赠送品明细.*"))));
        const int cancelled = int(lines.indexOf(QRegularExpression(u("^取消/退品明细.*"))));
        // indexOf gives -1 for a missing heading. Testing head first and then the rising order
        // proves that all three exist, which the ranges below rely on.
        QVERIFY(head >= 0 && gifts > head && cancelled > gifts);
        // Searches from the first index up to but not including the second, so a section ends just
        // before the heading of the next one.
        auto between = [&](int from, int to, const QString &what) {
            for (int i = from; i < to; ++i)
                if (lines[i].contains(what)) return true;
            return false;
        };
        QVERIFY(between(head, gifts, u("青岛啤酒")));
        QVERIFY(between(gifts, cancelled, u("小果盘")));
        // The returned line prints among the cancelled only.
        QVERIFY(!between(head, cancelled, u("矿泉水")));
        QVERIFY(between(cancelled, int(lines.size()), u("矿泉水")));
        // Joined without a separator, so the label and the number are found together even when the
        // PDF text splits them into two lines.
        QVERIFY(lines.join(QString()).contains(u("会员卡号：会员0001")));
    }

    // ---- the business summary

    void businessSummaryTotalRow()
    {
        KTV_REQUIRE_ENGINE();
        // The total row is stored in the same table under the date 统计. One is planted here with 99
        // in every figure, so a total left over from an earlier run would be noticed.
        execSql(db, u("INSERT INTO T_历史日营业汇总统计表 (查询日期, 房台区域描述, 开台次数, 消费人数, 会员卡, 实收合计, 现金合计) VALUES "
                      "('2009-06-01', '二楼包房', 3, 11, 100.10, 2000.20, 1900.10), "
                      "('2009-06-02', '二楼包房', 2, 7, 0, 1000.35, 1000.35), "
                      "('2009-06-03', '二楼包房', 9, 9, 0, 9, 9), "
                      "('统计', '统计合计', 99, 99, 99, 99, 99)"));
        TfrmQueryBusinessSum w;
        setWindow(w, "2009-06-01", "2009-06-02");
        w.SpeedButtonQueryClick();
        // The second run must replace the total row and not add to it, nor sum the old total in:
        // the figures below stay at 3 + 2 = 5 rooms and 2000.20 + 1000.35 = 3000.55.
        w.SpeedButtonQueryClick();
        QCOMPARE(count(u("T_历史日营业汇总统计表"), u("查询日期 = '统计'")), 1);
        QCOMPARE(column(w.ADOQuerySum, u("查询日期")), (QStringList{u("2009-06-01"), u("2009-06-02"), u("统计")}));
        QCOMPARE(w.ADOQuerySum->valueAt(2, u("房台区域描述")).toString(), u("统计合计"));
        QCOMPARE(w.ADOQuerySum->valueAt(2, u("开台次数")).toInt(), 5);
        QCOMPARE(moneyText(w.ADOQuerySum->valueAt(2, u("实收合计"))), u("3000.55"));
        QCOMPARE(moneyText(w.ADOQuerySum->valueAt(2, u("会员卡"))), u("100.10"));
        dlg::Script script;
        QStringList page;
        script.onModal([&](QDialog *dialog) { page = qobject_cast<report::PreviewDialog *>(dialog)->Preview->report()->pageTexts(0); });
        w.SpeedButtonPrintClick();
        QVERIFY(page.contains(u("营业汇总表")));
        QVERIFY(page.contains(u("100.10")));     // "会员卡" prints the column 会员卡

        // An empty window: the total row of NULL sums alone.
        setWindow(w, "2008-01-01", "2008-01-02");
        w.SpeedButtonQueryClick();
        QCOMPARE(w.ADOQuerySum->recordCount(), 1);
        // SUM over no rows is NULL in SQL, and the total row keeps it so instead of turning it
        // into zero.
        QVERIFY(w.ADOQuerySum->field(u("实收合计")).isNull());
        QVERIFY(w.ADOQuerySum->field(u("开台次数")).isNull());
    }

    // ---- the production summary

    void productionSummaryRows()
    {
        KTV_REQUIRE_ENGINE();
        // A cost that is not whole shows how the cost column rounds, and a NULL cost shows that
        // the column stays empty instead of showing zero.
        execSql(db, u("UPDATE T_菜品库 SET 成本 = 2.5 WHERE 菜品代码 = '0101'"));
        execSql(db, u("UPDATE T_菜品库 SET 成本 = NULL WHERE 菜品代码 = '0103'"));
        const QString t = u("2009-06-01 21:00:00");
        insertHistoryLine(db, {.bill = u("B1"), .time = t, .quantity = 2});
        insertHistoryLine(db, {.bill = u("B1"), .time = t, .quantity = 1, .kind = 1, .giverName = u("黄志强"),
                               .giverCode = u("000011")});
        insertHistoryLine(db, {.bill = u("B1"), .time = t, .quantity = 5, .cancelled = true});
        // 0102 under two names; 0103 without a cost; 0199 not on the menu.
        insertHistoryLine(db, {.bill = u("B2"), .time = t, .dish = u("0102"), .name = u("百威啤酒"), .price = u("30.50")});
        insertHistoryLine(db, {.bill = u("B2"), .time = t, .dish = u("0102"), .name = u("百威"), .price = u("30.50")});
        insertHistoryLine(db, {.bill = u("B2"), .time = t, .dish = u("0103"), .name = u("喜力啤酒"), .price = u("30")});
        insertHistoryLine(db, {.bill = u("B2"), .time = t, .dish = u("0199"), .name = u("补单啤酒"), .price = u("9.40")});
        insertHistoryLine(db, {.bill = u("B3"), .time = t, .dish = u("0601"), .name = u("大果盘"), .unit = u("盘"),
                               .category = u("06"), .price = u("128"), .quantity = 1, .cancelled = true});
        insertHistoryLine(db, {.bill = u("B3"), .time = u("2009-06-05 21:00:00"), .dish = u("0501"), .name = u("爆米花"),
                               .category = u("05"), .price = u("28")});
        TfrmQueryMakeMenu w;
        setWindow(w, "2009-06-01", "2009-06-01");
        dlg::Script script;
        w.SpeedButtonQueryClick();
        const Dataset *s = w.ADOQueryMakeMenuSum;
        // The nine rows are five items, the subtotal of 啤酒 and a blank row, then the subtotal of
        // 果盘 and a blank row. The only 果盘 line is cancelled, so that category has no item row. The
        // 爆米花 line of 5 June is outside the window and brings no category.
        QCOMPARE(column(s, u("菜类名称")),
                 (QStringList{u("啤酒"), u("啤酒"), u("啤酒"), u("啤酒"), u("啤酒"), u("-------啤酒合计："), QString(),
                              u("-------果盘合计："), QString()}));
        QCOMPARE(column(s, u("菜品名称")),
                 (QStringList{u("青岛啤酒"), u("百威"), u("百威啤酒"), u("喜力啤酒"), u("补单啤酒"), QString(), QString(), QString(), QString()}));
        // Items are listed by code and name, but counted by code: one line of 百威 and one of 百威啤酒
        // give 2 in both rows. The subtotal adds the rows as shown, 2 + 2 + 2 + 1 + 1 = 8.
        QCOMPARE(column(s, u("买单数")).mid(0, 6), (QStringList{u("2"), u("2"), u("2"), u("1"), u("1"), u("8")}));
        QCOMPARE(column(s, u("赠送数")).mid(0, 6), (QStringList{u("1"), QString(), QString(), QString(), QString(), u("1")}));
        QCOMPARE(column(s, u("合计数")).mid(0, 6), (QStringList{u("3"), u("2"), u("2"), u("1"), u("1"), u("9")}));
        // 3 x 2.5 is 7; no cost for an item without one or off the menu; the
        // subtotal adds each row, the rows of one code under two names both.
        QCOMPARE(column(s, u("成本")).mid(0, 6), (QStringList{u("7"), u("16"), u("16"), QString(), QString(), u("39")}));
        // Gifts count in the amount, so 0101 gives 3 x 25 = 75.00, and 0102 gives 2 x 30.50 =
        // 61.00 in each of its rows. The rows add up to 236.40 and the subtotal is expected
        // without its fraction, as 236.00.
        QCOMPARE(moneyColumn(s, u("出品金额")).mid(0, 6),
                 (QStringList{u("75.00"), u("61.00"), u("61.00"), u("30.00"), u("9.40"), u("236.00")}));
        // The cancelled-only category keeps a zero subtotal.
        QCOMPARE(column(s, u("合计数")).value(7), u("0"));
        QCOMPARE(column(w.ADOQueryTotal, u("消费类")), QStringList{u("酒水饮料")});
        // This total takes each line once, unlike the subtotal above: 3 + 2 + 1 + 1 = 7 pieces and
        // 75 + 61 + 30 + 9.40 = 175.40, gifts included and cancelled lines left out.
        QCOMPARE(column(w.ADOQueryTotal, u("数量")), QStringList{u("7")});
        QCOMPARE(moneyColumn(w.ADOQueryTotal, u("金额")), QStringList{u("175.40")});
        // Read back in order, this station's rows only; a second run replaces them.
        w.SpeedButtonQueryClick();
        // The report is built in a work table. The second run must first remove the station's
        // former rows, or the count would be 18.
        QCOMPARE(count(u("T_出品汇总查询")), 9);
    }

    // ---- the staff, gift, booker and commission reports

    void orderTakersAndGifts()
    {
        KTV_REQUIRE_ENGINE();
        const QString t = u("2009-06-01 21:00:00");
        insertHistoryLine(db, {.bill = u("B1"), .time = t, .quantity = 2});
        // Two equal lines, so that the lists have something to group: both must show one row of 4,
        // and the order taker's amount is 4 x 25 = 100.00.
        insertHistoryLine(db, {.bill = u("B1"), .time = t, .quantity = 2});
        insertHistoryLine(db, {.bill = u("B1"), .time = t, .dish = u("0602"), .name = u("中果盘"), .price = u("88"), .kind = 1,
                               .giverName = u("黄志强"), .giverCode = u("000011"), .ordererName = u("郑敏"),
                               .ordererCode = u("000010")});
        // The cancelled line carries the large quantity 9, so it would stand out in the amount of
        // 000009 if it were counted.
        insertHistoryLine(db, {.bill = u("B1"), .time = t, .quantity = 9, .cancelled = true});
        TfrmQueryEmpOrder e;
        setWindow(e, "2009-06-01", "2009-06-01");
        e.SpeedButtonQueryClick();
        // The gift line has another order taker, 000010. It counts here like a sale, which makes
        // two people and an amount of 88.00.
        QCOMPARE(e.Panel3->text(), u("点菜人共：2"));
        QCOMPARE(column(e.ADOQueryUser, u("点菜人代码")), (QStringList{u("000009"), u("000010")}));
        QCOMPARE(moneyColumn(e.ADOQueryUser, u("合计金额")), (QStringList{u("100.00"), u("88.00")}));
        // The click handler reads the person on the current row, so the test goes to the first
        // one, 000009, before it calls the handler.
        e.ADOQueryUser->first();
        e.DBAdvStringGrid2ClickCell();
        QCOMPARE(column(e.ADOQueryOrderList, u("数量")), QStringList{u("4")});
        QCOMPARE(column(e.ADOQueryOrderGroup, u("合计数量")), QStringList{u("4")});

        TfrmQueryLargess g;
        g.SetSwitchItem(1);
        setWindow(g, "2009-06-01", "2009-06-01");
        g.SpeedButtonQueryClick();
        QCOMPARE(column(g.ADOQueryUser, u("提赠人代码")), QStringList{u("000011")});
        QCOMPARE(column(g.ADOQueryUser, u("赠送次数")), QStringList{u("1")});
        g.DBAdvStringGrid2ClickCell();
        QCOMPARE(column(g.ADOQuerySum, u("菜品名称")), QStringList{u("中果盘")});
        dlg::Script script;
        QStringList page;
        script.onModal([&](QDialog *dialog) { page = qobject_cast<report::PreviewDialog *>(dialog)->Preview->report()->pageTexts(0); });
        g.BtnPrintDetail->click();
        QVERIFY(page.contains(u("2009-06-01至2009-06-01 营业赠送明细")));
        QVERIFY(page.contains(u("黄志强")));
    }

    void bookersLeaveEmptyCodesOut()
    {
        KTV_REQUIRE_ENGINE();
        insertHistoryBill(db, {.no = u("B1"), .bookerName = u("林小燕"), .bookerCode = u("000012"), .received = u("300")});
        // A void bill of the same booker: 订位次数 must stay at 1.
        insertHistoryBill(db, {.no = u("B2"), .state = 2, .bookerName = u("林小燕"), .bookerCode = u("000012")});
        insertHistoryBill(db, {.no = u("B3"), .bookerName = u("散客"), .bookerCode = QStringLiteral(""), .received = u("80")});
        // Two bookings differ only in customer and in 预订受理否. Only the accepted one may appear in
        // the booker's list.
        execSql(db, u("INSERT INTO T_预订事务 (预订服务号, 查询日期, 客户姓名, 订位人代码, 订位人姓名, 预订受理否) VALUES "
                      "('S0906010000001', '2009-06-01', '陈先生', '000012', '林小燕', 1), "
                      "('S0906010000002', '2009-06-01', '刘先生', '000012', '林小燕', 0)"));
        TfrmQuerySchedRoom w;
        setWindow(w, "2009-06-01", "2009-06-01");
        w.SpeedButtonQueryClick();
        QCOMPARE(column(w.ADOQueryUser, u("订位人代码")), QStringList{u("000012")});
        QCOMPARE(column(w.ADOQueryUser, u("订位次数")), QStringList{u("1")});
        w.DBAdvStringGrid2ClickCell();
        QCOMPARE(column(w.ADOQuerySchedule, u("客户姓名")), QStringList{u("陈先生")});
    }

    void commissionByRoom()
    {
        KTV_REQUIRE_ENGINE();
        // The first bill's 300 outside the minimum is three lines.
        insertHistoryBill(db, {.no = u("B1"), .bookerName = u("林小燕"), .bookerCode = u("000012"), .received = u("1000")});
        // Three lines on one bill, because a plain join of bills and lines would then count the
        // received 1000 three times. The sums below show that it is counted once.
        for (int i = 0; i < 3; ++i)
            insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:00:00"), .dish = u("0801"), .name = u("中华香烟"),
                                   .category = u("08"), .price = u("100"), .countsToMinimum = false});
        insertHistoryLine(db, {.bill = u("B1"), .time = u("2009-06-01 21:00:00"), .price = u("700")});
        insertHistoryBill(db, {.no = u("B2"), .day = u("2009-06-02"), .bookerName = u("林小燕"), .bookerCode = u("000012"),
                               .received = u("500")});
        insertHistoryLine(db, {.bill = u("B2"), .time = u("2009-06-02 21:00:00"), .price = u("500")});
        insertHistoryBill(db, {.no = u("B3"), .received = u("200")});                    // no booker
        insertHistoryBill(db, {.no = u("B4"), .state = 2, .bookerName = u("林小燕"), .bookerCode = u("000012"), .received = u("999")});
        TfrmQueryUpMoney w;
        setWindow(w, "2009-06-01", "2009-06-02");
        w.SpeedButtonQueryClick();
        QCOMPARE(w.ADOQueryGroup->recordCount(), 1);
        QCOMPARE(w.ADOQueryGroup->value(u("订位次数")).toInt(), 2);
        // The group shows the received total 1000 + 500 = 1500.00 and pays on what is left after
        // the lines outside the minimum: (1500 - 300) x 20% = 240.00. Void B4 is in none of it.
        QCOMPARE(moneyText(w.ADOQueryGroup->value(u("非低消金额"))), u("300.00"));
        QCOMPARE(moneyText(w.ADOQueryGroup->value(u("实消总额"))), u("1500.00"));
        QCOMPARE(moneyText(w.ADOQueryGroup->value(u("提成金额"))), u("240.00"));
        // The column has the same name as in the group but another meaning here: the amount after
        // the deduction, 1000 - 300 = 700.00 for B1. At 20% that makes 140.00 and 100.00, together
        // the 240.00 of the group.
        QCOMPARE(moneyColumn(w.ADOQueryDetail, u("实消总额")), (QStringList{u("700.00"), u("500.00")}));
        QCOMPARE(moneyColumn(w.ADOQueryDetail, u("提成金额")), (QStringList{u("140.00"), u("100.00")}));
        QCOMPARE(column(w.ADOQueryDetail, u("日期")), (QStringList{u("2009-06-01"), u("2009-06-02")}));
        // The bottom bar counts the bill without a booker too.
        QCOMPARE(w.Panel->text(), u("订位总数：3       实收合计：1700.00       提成合计：340.00"));
        // The summary print; the item mode prints nothing.
        dlg::Script script;
        QStringList page;
        script.onModal([&](QDialog *dialog) { page = qobject_cast<report::PreviewDialog *>(dialog)->Preview->report()->pageTexts(0); });
        w.BtnPrintSum->click();
        QVERIFY(page.contains(u("2009-06-01至2009-06-02 提成汇总报表")));
        QVERIFY(page.contains(u("20%")));
        QVERIFY(page.contains(u("240.00")));
        // Changing the mode empties both lists.
        w.ModeItems->button(1)->click();
        QVERIFY(!w.ADOQueryGroup->isActive() && !w.ADOQueryDetail->isActive());
        // Forgets the preview recorded by the first print, so that the empty list after the next
        // click proves that no dialog opened.
        script.clear();
        w.BtnPrintSum->click();
        QVERIFY(script.records.isEmpty());
        // A rate that is no whole number stops the query.
        w.ModeItems->button(0)->click();
        w.EditAgio->setText(u("2.5"));
        QVERIFY_THROWS_EXCEPTION(UserError, w.SpeedButtonQueryClick());
    }

    void commissionByItem()
    {
        KTV_REQUIRE_ENGINE();
        // Bill, dish and person are the same for all four lines, so only the time, the kind and
        // the price decide where a line is counted.
        auto line = [this](const char *time, int kind, const char *price) {
            insertHistoryLine(db, {.bill = u("B1"), .time = u(time), .dish = u("0202"), .name = u("轩尼诗"), .category = u("02"),
                                   .price = u(price), .kind = kind, .giverName = u("马丽娜"), .giverCode = u("000013")});
        };
        line("2009-06-01 20:00:00", 2, "980");
        line("2009-06-01 10:00:00", 2, "1080");    // the business day before, the same calendar day
        line("2009-06-01 21:00:00", 1, "58");      // a gift of the same person
        line("2009-06-02 13:00:00", 2, "100");     // outside the noon window, a calendar day of the pickers
        TfrmQueryUpMoney w;
        // The mode is chosen before the query, because changing it closes both result lists.
        w.ModeItems->button(1)->click();
        setWindow(w, "2009-06-01", "2009-06-01");
        w.SpeedButtonQueryClick();
        QCOMPARE(column(w.ADOQueryGroup, u("提成人代码")), QStringList{u("000013")});
        QCOMPARE(column(w.ADOQueryGroup, u("提成品数")), QStringList{u("1")});
        // Of the four lines only the one of kind 2 inside the noon window earns commission: 980 x
        // 20% = 196.00. The line at 10:00 is before noon and the gift is of kind 1.
        QCOMPARE(moneyColumn(w.ADOQueryGroup, u("提成金额")), QStringList{u("196.00")});
        QCOMPARE(w.Panel->text(), u("提成品总数：1       提成总金额：196.00"));
        // The detail: calendar days, lines of any kind.
        QCOMPARE(column(w.ADOQueryDetail, u("日期")),
                 (QStringList{u("2009-06-01 10:00:00"), u("2009-06-01 20:00:00"), u("2009-06-01 21:00:00")}));
    }

    // ---- two stations at once

    void twoStationsEachReadTheirOwnFigures_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::newRow("business summary") << "business";
        QTest::newRow("production summary") << "production";
    }
    void twoStationsEachReadTheirOwnFigures()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, summary);
        // The reports write their rows to shared tables, so two runs at the same moment could mix;
        // that is what this test provokes with real processes.
        if (engine() != Engine::PostgreSQL) QSKIP("two stations at once are a PostgreSQL case");
        for (int day = 1; day <= 4; ++day) {
            // The day is padded to two digits, giving 2009-06-01 and so on, because the dates are
            // stored and compared as text of that form.
            const QString dd = QStringLiteral("2009-06-%1").arg(day, 2, 10, QLatin1Char('0'));
            execSql(db, u("INSERT INTO T_历史日营业汇总统计表 (查询日期, 房台区域描述, 开台次数, 实收合计) VALUES (:d, '二楼包房', :n, :a)"),
                    {{u("d"), dd}, {u("n"), day}, {u("a"), QString::number(day * 100)}});
            insertHistoryLine(db, {.bill = u("B1"), .time = dd + u(" 21:00:00"), .quantity = day});
        }
        // The workers get no database in their arguments. A child process inherits the environment
        // as it is at its start, so this has to come before the loop that starts them.
        tdb->applyEnvironment();
        // Station A reads days 1 and 2, station B days 3 and 4, 40 times each.
        const QList<QStringList> runs = {{summary, u("STATION-A"), u("2009-06-01"), u("2009-06-02"), u("40")},
                                         {summary, u("STATION-B"), u("2009-06-03"), u("2009-06-04"), u("40")}};
        QList<QProcess *> procs;
        // Both workers are started before either is waited for. Waiting inside this loop would run
        // them one after the other and test nothing about overlap.
        for (const QStringList &args : runs) {
            auto *p = new QProcess(this);
            p->start(binDir() + u("/tests/analysis_summary_worker"), args);
            procs << p;
        }
        // Count and amount per station, in the order of runs. Business: days 1 and 2 give 1 + 2 =
        // 3 and 100 + 200 = 300.00, days 3 and 4 give 7 and 700.00. Production: 3 and 7 pieces at
        // 25 make 75.00 and 175.00.
        const QStringList expected = summary == u("business") ? QStringList{u("3 300.00"), u("7 700.00")}
                                                              : QStringList{u("3 75.00"), u("7 175.00")};
        for (int i = 0; i < procs.size(); ++i) {
            QVERIFY(procs[i]->waitForFinished(600000));
            QCOMPARE(procs[i]->exitCode(), 0);
            const QStringList lines = QString::fromUtf8(procs[i]->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // One line of output for each of the 40 runs, and every one must be right; a single
            // run that read the other station's rows fails the test.
            QCOMPARE(lines.size(), 40);
            for (const QString &l : lines) QCOMPARE(l, expected[i]);
            delete procs[i];
        }
    }

    // Pictures of the windows on the demo history for a look by eye, when
    // KTV_SCREENSHOT_DIR is set.
    void screenshots()
    {
        KTV_REQUIRE_ENGINE();
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        // Resizes, shows and lets the events run so that the layout is done before the grab. A
        // QVERIFY inside a lambda leaves only the lambda: the failure is recorded, but the windows
        // that follow are still tried.
        auto save = [&](QWidget *w, const QString &name) {
            w->resize(1280, 800);
            w->show();
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(dir + QLatin1Char('/') + name + u(".png")));
            w->hide();
        };
        schema::loadDemoHistory(db);
        const QDate open = QDate::fromString(procs::businessDay(db), u("yyyy-MM-dd"));
        // The three closed days before the open business day, since the day still open has its
        // data in the live tables filled below.
        const QDate first = open.addDays(-3), last = open.addDays(-1);
        // Five rooms with guests on open bills, two hostesses at one of them.
        const char *rooms[] = {"000013", "000014", "000015", "000020", "000023"};
        for (int i = 0; i < 5; ++i) {
            const QString bill = QStringLiteral("L%1").arg(i + 1);
            // Name and minimum come from the room table through the SELECT, so a room code that is
            // not there would insert no bill and raise no error.
            execSql(db, u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 消费人数, 客户姓名, 最低消费金额, 合计金额, "
                          "查询日期) SELECT :b, 房台代码, 房台名称, 0, 4, '王先生', 最低消费, :t, :d FROM T_房台库 WHERE 房台代码 = :r"),
                    {{u("b"), bill}, {u("t"), 180 * (i + 1)}, {u("d"), open.toString(u("yyyy-MM-dd"))}, {u("r"), u(rooms[i])}});
            // The room row points back to its bill, which ties guests and amounts to the room. The
            // second and the fifth room get states of their own so that the board shows more than
            // one.
            execSql(db, u("UPDATE T_房台库 SET 房台状态代码 = :s, 帐单号 = :b, 客户姓名 = '王先生' WHERE 房台代码 = :r"),
                    {{u("s"), i == 1 ? 4 : i == 4 ? 6 : 3}, {u("b"), bill}, {u("r"), u(rooms[i])}});
            execSql(db, u("INSERT INTO T_消费明细库 (帐单号, 菜品代码, 菜品名称, 单价, 单位, 数量, 金额, 点菜人姓名) "
                          "VALUES (:b, '0101', '青岛啤酒', 25, '瓶', :n, :a, '吴强')"),
                    {{u("b"), bill}, {u("n"), 2 * (i + 1)}, {u("a"), 50 * (i + 1)}});
        }
        // Both rows name room 201 and bill L1, the first room of the list above.
        execSql(db, u("INSERT INTO T_公关业务明细 (日期, 房台名称, 公关员姓名, 公关员代码, 帐单号, 业务描述) VALUES "
                      "(:t, '201', '小雪', '200001', 'L1', '入台'), (:t, '201', '小敏', '200002', 'L1', '入台')"),
                {{u("t"), open.toString(u("yyyy-MM-dd")) + u(" 20:00:00")}});
        {
            TfrmMain w;
            w.resize(1280, 800);
            w.show();
            w.FormActivate();
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(dir + u("/main-window.png")));
        }
        {
            TfrmQueryTaking w;
            w.DatePick1->setDate(first);
            w.DatePick2->setDate(last);
            w.SpeedButtonQueryClick();
            save(&w, u("report-taking"));
            dlg::Script script;
            // The preview blocks until it is closed, so its picture has to be taken from this
            // callback.
            script.onModal([&](QDialog *dialog) { save(dialog, u("report-taking-preview")); });
            w.SpeedButtonPrintClick();
        }
        {
            TfrmQueryAccountUnit w;
            w.DatePick1->setDate(first);
            w.DatePick2->setDate(last);
            w.SpeedButtonQueryClick();
            w.DBAdvStringGrid2ClickCell();
            save(&w, u("bill-query"));
            dlg::Script script;
            // No callback is needed here: the script only takes the message box that the reprint
            // shows, which would otherwise wait for someone to close it.
            w.SpeedButtonPrintClick();
            const QString pdf = lastSpooled();
            QVERIFY(!pdf.isEmpty());
            // Turns the spooled PDF into reprint.png at 110 dpi; -singlefile keeps a page number
            // out of the name. The tool comes from Poppler, and the check also fails when it is
            // not installed.
            QVERIFY(QProcess::execute(u("pdftoppm"), {u("-png"), u("-r"), u("110"), u("-singlefile"), pdf,
                                                       dir + u("/reprint")}) == 0);
        }
        {
            TfrmRoomStateNow w;
            w.RoomClick(1);
            save(&w, u("board-room-state"));
        }
        {
            TfrmQueryConsume w;
            // No query is started by the test: the room list is already filled when the window has
            // been created, and the click then loads the consumption of its first room.
            w.ADOQueryRoomList->first();
            w.DBAdvStringGrid2ClickCell();
            save(&w, u("board-consumption"));
        }
        {
            TfrmCalletMgr w;
            w.BtnRefreshClick();
            save(&w, u("board-hostess"));
        }
        {
            TfrmDBTools w;
            // Grabbed directly and not through save(), which would stretch the window to 1280 x
            // 800.
            w.show();
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(dir + u("/cleanup.png")));
        }
    }
};

// Makes a main() with a full QApplication, which the windows need. The .moc include below has to
// stay after the class, because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TstAnalysisReports)
#include "tst_analysis_reports.moc"
