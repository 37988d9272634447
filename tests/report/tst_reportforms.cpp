// The report framework forms and the three business reports as the cashier
// uses them: filters, grid, preview frame, printing to PDF, and the member
// card report's subtotals.
#include "tests/report/BusinessDay.h"
#include "platform/Clock.h"
#include "cashier/DataModule.h"
#include "cashier/FormAccountReport.h"
#include "cashier/FormReport_DaySum.h"
#include "tests/report/PdfTools.h"
#include "database/Schema.h"
#include "tests/support/TestVenue.h"
#include "cashier/ufrmMemCardReport.h"
#include "platform/report/ReportPreview.h"
#include <QRadioButton>
#include <QHeaderView>
#include <QtTest>
#include <memory>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::cashier;
using namespace ktv::test;

namespace {
// The source holds its Chinese text as UTF-8 bytes, so each literal is decoded here before it is
// compared with form or PDF text; a Latin-1 conversion would turn each character into several
// wrong ones.
QString u(const char *s) { return QString::fromUtf8(s); }

// Returns one entry per record in the dataset's own order, so the list's size equals
// recordCount(). An empty dataset gives an empty list.
QStringList column(const Dataset *ds, const QString &field)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->valueAt(r, field).toString();
    return out;
}

// Keeps a copy of a PDF where KTV_REPORT_OUT names a folder (to look at).
QString keep(const QString &pdf, const QString &name)
{
    // An unset variable reads as an empty string, so an ordinary run copies nothing.
    const QString dir = qEnvironmentVariable("KTV_REPORT_OUT");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        // The engine name in the file name keeps runs on different engines from replacing each
        // other's copies.
        const QString to = dir + QLatin1Char('/') + name + QLatin1Char('_') + engineName() + QStringLiteral(".pdf");
        // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(to);
        QFile::copy(pdf, to);
    }
    // The original path comes back whether or not a copy was made, so the call can be wrapped
    // around lastSpooled() inside pdfLines().
    return pdf;
}

// A row of a page's text, blanks removed, that starts with the given text.
QString lineStarting(const QStringList &lines, const QString &start)
{
    // The first match wins. Where several rows open alike, the caller must pass a longer start, as
    // memberCardReportForm does to pick one of two subtotals.
    for (const QString &l : lines)
        if (l.startsWith(start)) return l;
    // No match gives a null string, which then fails the comparison with the expected row.
    return QString();
}
} // namespace

// Qt Test runs the private slots in the order they are declared, on one venue that initTestCase
// opens and fills. The cases share that database, the data module dm and the spool folder, so a
// case that points dm at a database of its own must attach tdb again before it ends. Expected
// figures are tied to the rows of makeBusinessDay and to the fixed clock.
class TstReportForms : public VenueTest<TDMod> {
    Q_OBJECT
    QTemporaryDir spool;

    // Takes the last PDF by name, which is the latest job as long as spool names sort in print
    // order. Call it straight after the print under test, since jobs of all cases gather in the
    // same folder. With no PDF there it returns a null string.
    QString lastSpooled() const
    {
        QStringList files = QDir(spool.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        return files.isEmpty() ? QString() : spool.path() + QLatin1Char('/') + files.last();
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // The clock must stand still before a form is built: the print time 2026-03-15 01:30:00
        // and the start dates of the member card form are compared literally.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(1, 30)));
        // Sends print jobs into the temporary folder that lastSpooled() reads, so this has to come
        // before the first print.
        qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());
        openVenue({.demo = false, .userName = u("张敏")});
        makeBusinessDay(db);
    }

    void cleanupTestCase() { closeVenue(); }

    // Looks at the form straight after construction, with no click or choice made. RoomClass,
    // BillKind and Code already hold usable values while both type boxes still show only their
    // placeholder, so a report can be created without touching them.
    void revenueReportCreation()
    {
        KTV_REQUIRE_ENGINE();
        TfrmAccountReport f;
        QCOMPARE(f.DBAdvGrid->model()->rowCount(), 0);          // kind 0 at creation: no rows
        QCOMPARE(f.RoomClass, 2);
        QCOMPARE(f.BillKind, 1);
        QCOMPARE(f.ReportKind, 0);
        QCOMPARE(f.Code, u("0"));
        QCOMPARE(f.cbbReportType->currentIndex(), -1);
        QCOMPARE(f.cbbAccountType->currentIndex(), -1);
        QCOMPARE(f.cbbReportType->placeholderText(), u("请选择房台类型"));
        QCOMPARE(f.cbbAccountType->placeholderText(), u("请选择帐单类型"));
        QCOMPARE(f.cbbBalance->count(), 3);
        QCOMPARE(f.cbbBalance->currentText(), u("000001 张敏"));
        QCOMPARE(f.cbbRoomRect->currentText(), u("01 一楼包房"));
        // The report's labels are filled by the constructor too;
        // revenueReportEmptyPrintsHeaderPage depends on that when it prints without creating a
        // report first.
        QCOMPARE(f.qrReport->findItem(u("QRLabelQueryDay"))->text, day::kWorkDay);
        QCOMPARE(f.qrReport->findItem(u("QRLabel37"))->text, day::kVenue + u("日营业报表"));
        QCOMPARE(f.DBAdvGrid->model()->headerData(2, Qt::Horizontal).toString(), u("订位人"));
    }

    // Shown through the dialogs seam: the filters, "生成报表", the
    // preview frame and its actions, printing, closing.
    void revenueReportFiltersPreviewAndPrint()
    {
        KTV_REQUIRE_ENGINE();
        TfrmAccountReport f;
        dlg::Script script;
        int previewPages = 0;
        QString printed;
        // The callback runs while showModal() below holds the dialog open. A failed check inside
        // it leaves only the lambda, so page count and PDF path are carried out through captured
        // variables and checked once the dialog has closed.
        script.onModal([&](QDialog *d) {
            auto *r = static_cast<TfrmAccountReport *>(d);
            QVERIFY(!r->cbbBalance->isVisible());                   // kind 0 hides the cashier box
            r->cbbAccountReportType->setCurrentIndex(1);            // 按收银员: the entry selected at start
            QVERIFY(r->cbbBalance->isVisible());
            // Switching the report type has to replace the starting Code "0" with the code in
            // front of the selected cashier's entry, here "000001".
            QCOMPARE(r->Code, u("000001"));
            r->sbCreateReport->click();
            QCOMPARE(column(r->ADOQueryReport, u("帐单号")).size(), 6);   // 5 private rooms + 1 hall table
            // The first entry narrows the report to private rooms: of the 6 bills counted above,
            // the one hall table drops out and 5 remain.
            r->cbbReportType->setCurrentIndex(0);
            r->sbCreateReport->click();
            QCOMPARE(column(r->ADOQueryReport, u("帐单号")).size(), 5);
            QCOMPARE(r->DBAdvGrid->model()->rowCount(), 5);

            r->sbPrintPreview->click();                            // down: the page
            QCOMPARE(r->pcControl->currentIndex(), 1);
            // While the page is shown the grid has no model at all; going back must attach the
            // same dsData object again, not a new one.
            QVERIFY(r->DBAdvGrid->model() == nullptr);
            QVERIFY(r->previewFrame());
            // Read while the page is up, because the next click returns to the grid.
            previewPages = r->previewFrame()->QRPreview->pageCount();
            r->sbPrintPreview->click();                            // up: the grid again
            QCOMPARE(r->pcControl->currentIndex(), 0);
            QVERIFY(r->DBAdvGrid->model() == r->dsData);
            r->sbPrint->click();
            printed = QFile::exists(lastSpooled()) ? lastSpooled() : QString();
            // Closes the dialog; the mrCancel expected below comes from this button.
            r->SpeedButton1->click();
        });
        QCOMPARE(dlg::showModal(&f), int(mrCancel));
        QCOMPARE(previewPages, 1);
        QVERIFY(!printed.isEmpty());
        keep(printed, QStringLiteral("revenue"));
        const QStringList lines = pdfLines(printed);
        QCOMPARE(lines.first(), day::kVenue + u("日营业报表"));
        QVERIFY(lines.join(QString()).contains(u("付款方式")));
        QVERIFY(lines.join(QString()).contains(u("合计金额")));
        // With blanks removed the cells run together. The first part ends in the discount rate
        // 100, and the second starts with the next cell's 0.00, so the split keeps the pair from
        // reading as 1000.00. The second part is three times 0.00, then 350.35 in cash, two more
        // 0.00, and 350.35 twice for the received and due amounts.
        QCOMPARE(lineStarting(lines, u("V11")), u("V11张敏0.000.000.00100") + u("0.000.000.00350.350.000.00350.35350.35"));
        QCOMPARE(lines.last(), u("页码:1"));
    }

    void revenueReportEmptyPrintsHeaderPage()
    {
        KTV_REQUIRE_ENGINE();
        TfrmAccountReport f;                                       // the rows of creation: none
        f.sbPrint->click();
        const QStringList lines = pdfLines(keep(lastSpooled(), QStringLiteral("revenue_empty")));
        // The exact count comes first because a failed comparison ends the test, which protects
        // the fixed indexes used below.
        QCOMPARE(lines.size(), 6);                                 // title, time, three lines of heads, page number
        QCOMPARE(lines[0], day::kVenue + u("日营业报表"));
        QVERIFY(lines[1].startsWith(u("打印时间:2026-03-1501:30:00")));
        QVERIFY(lines[1].endsWith(day::kWorkDay));
        QCOMPARE(lines[3], u("房台名称订位人收银员最低消费配送金额赠送额折扣率"));
        QCOMPARE(lines[4], u("签单记账公司数现金信用卡会员卡实收应收"));
        QCOMPARE(lines.last(), u("页码:1"));
    }

    void previewFramework()
    {
        KTV_REQUIRE_ENGINE();
        // Without rows: the empty page and no preview.
        TfrmRepBase base;
        base.sbPrintPreview->click();
        QCOMPARE(base.pcControl->currentIndex(), 1);
        QVERIFY(!base.previewFrame());

        TfrmAccountReport f;
        // Calls the change handler directly, without making a choice in the box.
        f.cbbAccountTypeChange();
        f.sbCreateReport->click();
        f.sbPrintPreview->click();
        // A QPointer turns null when its object is destroyed, so the later check proves that the
        // old frame was deleted and not just hidden. The child count of 1 confirms that nothing
        // piled up.
        QPointer<TfrmRepPreview> first = f.previewFrame();
        QVERIFY(first);
        f.sbPrintPreview->click();
        f.sbPrintPreview->click();                                 // a second preview replaces the first
        QVERIFY(!first);
        QCOMPARE(f.findChildren<TfrmRepPreview *>().size(), 1);
        TfrmRepPreview *p = f.previewFrame();
        QCOMPARE(p->QRPreview->pageNumber(), 1);
        QCOMPARE(p->QRPreview->zoom(), 100);
        // Each step is 10 points: 100 to 110, then two steps down through 100 to 90.
        p->actZoomIn->trigger();
        QCOMPARE(p->QRPreview->zoom(), 110);
        p->actZoomOut->trigger();
        p->actZoomOut->trigger();
        QCOMPARE(p->QRPreview->zoom(), 90);
        // On page 1 there is nothing before it, so the action must leave the page number alone.
        p->actPreviousPage->trigger();
        QCOMPARE(p->QRPreview->pageNumber(), 1);
        QCOMPARE(p->tbTools->actions().size(), 7);                 // five actions, two separators
        QVERIFY(p->tbTools->actions()[2]->isSeparator());
        QVERIFY(p->tbTools->actions()[5]->isSeparator());

        // Print set-up through the dialogs seam (no printer here: the page
        // set-up of the spooled jobs): landscape, then the page is laid out again.
        dlg::Script script;
        // Scripted answers are used up in order: this callback serves the first print set-up, and
        // the mrCancel queued after it serves the second. pendingModals() at 0 shows that both
        // dialogs really opened.
        script.onModal([](QDialog *d) {
            auto *ps = qobject_cast<report::PageSetupDialog *>(d);
            QVERIFY(ps);
            // Millimetres: A4 with 5 on every side. Orientation is kept apart from the paper size
            // and is chosen by the radio button.
            QCOMPARE(ps->paperSize(), QSizeF(210, 297));
            QCOMPARE(ps->margins(), QMarginsF(5, 5, 5, 5));
            ps->rbLandscape->click();
            ps->btnOK->click();
        });
        script.modalResult(mrCancel);
        p->actPrintSetup->trigger();
        QCOMPARE(f.qrReport->orientation(), QPageLayout::Landscape);
        QVERIFY(f.qrReport->isPrepared());
        // The orientation value alone would not show that the preview was redrawn; a page image
        // wider than it is high does.
        QCOMPARE(p->QRPreview->pageImage().width() > p->QRPreview->pageImage().height(), true);
        p->actPrintSetup->trigger();                               // cancelled: nothing changes
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(f.qrReport->orientation(), QPageLayout::Landscape);
    }

    void listsWithFewerThanTwoEntries()
    {
        KTV_REQUIRE_ENGINE();
        // A separate database, so that emptying the cashier and area tables leaves the shared
        // business day untouched for the later cases.
        TestDatabase empty;
        makeVenue(empty.db());
        execSql(empty.db(), u("DELETE FROM T_收银员"));
        execSql(empty.db(), u("DELETE FROM T_房台区域"));
        // Forms read through the shared dm, so the switch must come before they are constructed.
        dm->attachConnection(empty.connectionName());
        {
            TfrmAccountReport f;
            QCOMPARE(f.cbbBalance->count(), 0);
            QCOMPARE(f.cbbRoomRect->count(), 0);
            f.cbbAccountReportType->setCurrentIndex(1);
            // With no cashier to select, Code becomes empty instead of keeping its starting "0",
            // and creating the report must still work and give zero rows.
            QCOMPARE(f.Code, QString());
            f.sbCreateReport->click();
            QCOMPARE(f.ADOQueryReport->recordCount(), 0);
        }
        execSql(empty.db(), u("INSERT INTO T_收银员 (员工代码, 员工姓名, 启用状态) VALUES ('000009', '钱多', 1)"));
        {
            // A new form is needed to see the inserted cashier. With a single entry, that entry
            // must be the selected one.
            TfrmAccountReport f;
            QCOMPARE(f.cbbBalance->currentText(), u("000009 钱多"));
        }
        // Later cases expect dm on the shared database. Both forms have left their scopes by now,
        // so none is alive across the switch.
        dm->attachConnection(tdb->connectionName());
    }

    void memberCardRowsToday()
    {
        KTV_REQUIRE_ENGINE();
        const MemCardReportRows r = BuildMemCardReportRows(tdb->db(), false, QString(), QString());
        QStringList kinds, counts;
        // The first two cells are class and card number; total rows put their label and a count
        // such as "2条" in the same places.
        for (const auto &row : r.rows) {
            kinds << row[0].toString();
            counts << row[1].toString();
        }
        // Cards are grouped by class with a subtotal closing each group: gold in rows 0 and 1 with
        // its subtotal in 2, silver in 3 and 4 with its subtotal in 5, the grand total in 6. The
        // fixed row numbers below rest on this order.
        QCOMPARE(kinds, (QStringList{u("金卡"), u("金卡"), u("小合计"), u("银卡"), u("银卡"), u("小合计"), u("总合计")}));
        QCOMPARE(counts[2], u("2条"));
        QCOMPARE(counts[5], u("2条"));
        QCOMPARE(counts[6], u("4条"));
        // Finds the column by field name, so the checks survive a change of column order. The name
        // must exist, because indexOf() returns -1 otherwise and the row would be read out of
        // range.
        auto cell = [&](int row, const char *f) { return r.rows[row][r.fields.indexOf(u(f))].toString(); };
        QCOMPARE(cell(2, "充值金额"), u("500.00"));
        QCOMPARE(cell(2, "消费金额"), u("800.00"));
        QCOMPARE(cell(2, "余额"), u("3400.00"));
        QCOMPARE(cell(5, "充值金额"), u("300.00"));
        QCOMPARE(cell(5, "消费金额"), u("680.00"));
        // The grand total adds the two subtotals, not the subtotals and the card rows: 500.00 +
        // 300.00 = 800.00 topped up, and 800.00 + 680.00 = 1480.00 spent.
        QCOMPARE(cell(6, "充值金额"), u("800.00"));
        QCOMPARE(cell(6, "消费金额"), u("1480.00"));
        QCOMPARE(cell(6, "实收金额"), u("750.00"));
        QCOMPARE(cell(6, "累计消费金额"), u("9360.00"));
        // Top-up time as 19 characters; a blank on a payment row.
        QStringList times;
        // The order of the two gold rows is left open, so their times are gathered and searched.
        // One has a time and the other a single blank, while the grand total's cell is truly
        // empty.
        for (int i : {0, 1}) times << cell(i, "充值时间");
        QVERIFY(times.contains(u("2026-03-14 21:15:00")));
        QVERIFY(times.contains(u(" ")));
        QCOMPARE(cell(6, "充值时间"), QString());
    }

    void memberCardHistoryOneDay()
    {
        KTV_REQUIRE_ENGINE();
        // The same date at both ends must still return that day's rows, so the range includes its
        // limits.
        const MemCardReportRows r = BuildMemCardReportRows(tdb->db(), true, u("2026-03-13"), u("2026-03-13"));
        QCOMPARE(r.fields.at(r.fields.size() - 2), u("查询日期"));
        const int viewRows = scalar(tdb->db(), u("SELECT COUNT(*) FROM V_历史会员卡充值消费报表 WHERE 查询日期 = '2026-03-13'")).toInt();
        QCOMPARE(viewRows, 2);
        // With 2 cards in 2 classes that makes 5 rows: gold, subtotal, silver, subtotal, grand
        // total. Hence gold is read at row 0 and silver at row 2 below.
        QCOMPARE(int(r.rows.size()), viewRows + 2 + 1);             // one subtotal per class, one grand total
        QCOMPARE(r.rows.last()[0].toString(), u("总合计"));
        QCOMPARE(r.rows.last()[1].toString(), u("2条"));
        QCOMPARE(r.rows[0][0].toString(), u("金卡"));
        QCOMPARE(r.rows[0][r.fields.indexOf(u("消费金额"))].toString(), u("560.00"));
        QCOMPARE(r.rows[2][0].toString(), u("银卡"));
        QCOMPARE(r.rows[2][r.fields.indexOf(u("充值金额"))].toString(), u("200.00"));
        // An empty range: the grand total alone.
        const MemCardReportRows none = BuildMemCardReportRows(tdb->db(), true, u("2026-01-01"), u("2026-01-02"));
        // No card means no class and so no subtotal, but the grand total is still added, with a
        // count of 0.
        QCOMPARE(none.rows.size(), 1);
        QCOMPARE(none.rows[0][1].toString(), u("0条"));
    }

    void memberCardReportForm()
    {
        KTV_REQUIRE_ENGINE();
        TfrmMemCardReport f;
        QVERIFY(f.RadioButton1->isChecked());
        QCOMPARE(f.SDateTimePicker->date(), QDate(2026, 3, 15));
        QCOMPARE(f.EDateTimePicker->date(), QDate(2026, 3, 15));
        f.sbCreateReport->click();
        // 4 card rows, 2 subtotals and the grand total.
        QCOMPARE(f.DBAdvGrid->model()->rowCount(), 7);
        QCOMPARE(f.DBAdvGrid->model()->headerData(0, Qt::Horizontal).toString(), u("会员卡类别"));
        QCOMPARE(f.qrReport->findItem(u("QRLabelTitle"))->text, day::kVenue + u("当日会员卡充值消费报表"));
        QCOMPARE(f.qrReport->findItem(u("QRLabelCondition"))->text, QString());
        // Lays the pages out without printing, so that the placed items and their colours can be
        // read from page 0.
        f.qrReport->prepare();
        // The class prints in blue on the total rows.
        QMap<QString, QColor> colour;
        // Keyed by the printed text, so equal texts share an entry and the last one placed counts.
        // A text that was never printed gives an invalid colour, which equals neither blue nor
        // black.
        for (const report::PlacedItem &p : f.qrReport->page(0).items)
            if (p.item.name == u("QRDBTextKindPrint")) colour[p.item.text] = p.item.color;
        QCOMPARE(colour.value(u("小合计")), QColor(Qt::blue));
        QCOMPARE(colour.value(u("总合计")), QColor(Qt::blue));
        QCOMPARE(colour.value(u("金卡")), QColor(Qt::black));
        f.sbPrint->click();
        const QStringList today = pdfLines(keep(lastSpooled(), QStringLiteral("memcard_today")));
        QCOMPARE(today.first(), day::kVenue + u("当日会员卡充值消费报表"));
        QCOMPARE(today[2], u("卡类别卡号余额当日充值当日消费累计消费消费房台充值时间收银员"));
        // Reads as 4 cards, balance 4640.00, topped up 800.00, spent 1480.00, total spending
        // 9360.00.
        QCOMPARE(lineStarting(today, u("总合计")), u("总合计4条4640.00800.001480.009360.00"));
        // Both subtotals begin with "小合计2条", so the start of the balance is needed to reach the
        // gold one.
        QCOMPARE(lineStarting(today, u("小合计2条3400")), u("小合计2条3400.00500.00800.006600.00"));

        f.RadioButton2->setChecked(true);
        f.SDateTimePicker->setDate(QDate(2026, 3, 12));
        f.EDateTimePicker->setDate(QDate(2026, 3, 13));
        f.sbCreateReport->click();
        // The condition stays empty for today's report and carries both dates for the history
        // report.
        QCOMPARE(f.qrReport->findItem(u("QRLabelCondition"))->text, u("查询日期:2026-03-12到2026-03-13"));
        f.sbPrint->click();
        const QStringList hist = pdfLines(keep(lastSpooled(), QStringLiteral("memcard_history")));
        QCOMPARE(hist.first(), day::kVenue + u("历史会员卡充值消费报表"));
        QVERIFY(hist[1].endsWith(u("查询日期:2026-03-12到2026-03-13")));
        // Three rows over the two days. The 13th alone has two, as memberCardHistoryOneDay shows,
        // so both days of the range are included.
        QCOMPARE(lineStarting(hist, u("总合计")), u("总合计3条") + u("4320.001200.00560.004680.00"));
    }

    void dayReportWindow_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rows");
        // The + binds tighter than <<, so one total row is added to the settled bills before the
        // value is streamed. Rows 4 and 5 state their counts outright.
        QTest::newRow("1 cashier") << 1 << u("日营业汇总") << day::kCashier1Settled + 1;
        QTest::newRow("2 all") << 2 << u("日营业汇总") << day::kPrivateSettled + 1;
        QTest::newRow("3 hall") << 3 << u("日营业汇总") << day::kHallSettled + 1;
        QTest::newRow("4 moves") << 4 << u("转并台日至查询") << 2;
        QTest::newRow("5 void") << 5 << u("作废帐单查询") << 1;
    }

    void dayReportWindow()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, number);
        QFETCH(QString, caption);
        QFETCH(int, rows);
        // The number alone selects the report, and the constructor already loads it: the row count
        // is checked below without any click.
        TfrmReport_DaySum f(nullptr, number);
        QCOMPARE(f.windowTitle(), caption);
        // Every column header shows whole.
        {
            const QHeaderView *head = f.DBGridOrderedMenu->horizontalHeader();
            const QFontMetrics fm(head->font());
            for (int c = 0; c < head->count(); ++c) {
                const QString text = head->model()->headerData(c, Qt::Horizontal).toString();
                // Asks for the text width plus 8 pixels of room; on failure the message names the
                // header that is cut off.
                QVERIFY2(head->sectionSize(c) >= fm.horizontalAdvance(text) + 8, qPrintable(text));
            }
        }
        if (qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR")) {
            f.show();
            f.grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + QStringLiteral("/day-report-%1.png").arg(number));
        }
        QCOMPARE(f.DBGridOrderedMenu->model()->rowCount(), rows);
        if (number <= 3) {       // amounts to the right, bill numbers to the left
            QAbstractItemModel *m = f.DBGridOrderedMenu->model();
            // The dataset's field index serves as the model column, so grid and dataset must keep
            // the same column order. The mask drops the vertical part of the alignment, which
            // would otherwise spoil the comparison.
            auto align = [&](int row, const QString &field) {
                return Qt::Alignment(m->data(m->index(row, f.DataSourceRoomDayReport->dataset()->fieldIndex(field)),
                                             Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
            };
            QCOMPARE(align(0, u("帐单号")), Qt::AlignLeft);
            // Row rows - 1 is the total row, so the total has to be aligned like an amount too.
            QCOMPARE(align(rows - 1, u("现金")), Qt::AlignRight);
        }
        for (QWidget *w : QApplication::topLevelWidgets())               // the please-wait window is gone
            QVERIFY(w->objectName() != QStringLiteral("TfrmProgress"));
        dlg::Script script;
        script.onModal([](QDialog *d) {
            auto *w = static_cast<TfrmReport_DaySum *>(d);
            // Prints first and then closes with mrOk; the PDF is read after the dialog has
            // returned.
            w->BitBtn5->click();
            w->BitBtn4->click();
        });
        QCOMPARE(dlg::showModal(&f), int(mrOk));
        const QString pdf = keep(lastSpooled(), QStringLiteral("day%1").arg(number));
        const QStringList lines = pdfLines(pdf);
        QCOMPARE(lines.last(), u("页码:1"));
        if (number == 4) {
            QCOMPARE(lines.first(), u("转并台日至查询"));
            QVERIFY(lineStarting(lines, u("转台")).startsWith(u("转台2026-03-1420:40:00V01一楼包房小包V02")));
        } else if (number == 5) {
            QCOMPARE(lines.first(), u("作废帐单查询"));
            QVERIFY(lineStarting(lines, u("2603140000010")).endsWith(u("120.00张敏点错房台")));
        } else {
            QCOMPARE(lines.first(), number == 3 ? u("Dellmere大厅散台日营业报表") : u("Dellmere包房日营业报表"));
            // This report writes a full-width colon after the print time label, unlike the account
            // report with its plain one.
            QVERIFY(lines[1].startsWith(u("打印时间：2026-03-15")));
            const QString all = lines.join(QString());
            QVERIFY(all.contains(u("付款方式合计金额")));
            QVERIFY(all.contains(u("房台号订位人收银员折扣率折扣额赠送额跑单")));
            QVERIFY(all.contains(u("签单公司数记帐会员卡现金信用卡其他实收合计")));
            const QString total = lineStarting(lines, u("合计："));
            // The discount rate has no total, so the figures start at the discount amount, 0.80.
            // From 300.00 on, the parts add up to the last two figures: 300.00 + 600.00 + 420.00 +
            // 900.00 + 1480.00 + 1930.35 + 1288.50 + 0.00 = 6918.85.
            if (number == 2)
                QCOMPARE(total, u("合计：0.8038.00300.00600.00420.00900.001480.001930.351288.500.006918.856918.85"));
            // The same twelve cells for one cashier: 900.00 + 680.00 + 1230.35 + 1288.50 =
            // 4098.85.
            if (number == 1)
                QCOMPARE(total, u("合计：0.000.000.000.000.00900.00680.001230.351288.500.004098.854098.85"));
            if (number == 3) QCOMPARE(total, u("合计：0.000.000.000.000.000.000.00131.500.000.00131.50131.50"));
        }
    }

    // A long day paginates with page numbers; the total row comes last.
    void dayReportPaginates()
    {
        KTV_REQUIRE_ENGINE();
        // A database of its own makes these 120 bills the whole day, so the total and the first
        // and last rooms are known exactly.
        TestDatabase big;
        makeVenue(big.db());
        QSqlDatabase bdb = big.db();
        runInTransaction(bdb, [&] {
            for (int i = 1; i <= 120; ++i) {
                BillSpec b;
                // Padding to five digits gives numbers of equal length, 2603143000001 to
                // 2603143000120, so they sort as text in the order they were made. The room names
                // V001 to V120 are padded for the same reason.
                b.no = QStringLiteral("26031430%1").arg(i, 5, 10, QLatin1Char('0'));
                b.roomCode = u("A01001");
                b.roomName = QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0'));
                // The odd cent makes a rounding error visible in the sum: 120 times 100.01 must
                // print as exactly 12001.20.
                b.due = b.received = u("100.01");
                insertBill(big.db(), b);
                insertPay(big.db(), b.no, u("现金"), u("100.01"));
            }
        });
        dm->attachConnection(big.connectionName());
        TfrmReport_DaySum f(nullptr, 2);
        f.BitBtn5Click();
        // The form has loaded and printed by now, so the shared database can come back before the
        // PDF is checked.
        dm->attachConnection(tdb->connectionName());
        const QString pdf = keep(lastSpooled(), QStringLiteral("day_long"));
        const int pages = pdfPages(pdf);
        // Only a lower bound, so the exact page count stays free while the loop still meets a
        // first, a middle and a last page.
        QVERIFY(pages >= 3);
        QStringList rooms;
        for (int p = 1; p <= pages; ++p) {
            const QStringList lines = pdfLines(pdf, p);
            QCOMPARE(lines.last(), QStringLiteral("页码:%1").arg(p));
            // The column heads must be repeated on each page, not printed on the first alone.
            QVERIFY(lines.contains(u("签单公司数记帐会员卡现金信用卡其他实收合计")));
            // Bill rows are told from heads and totals by their leading V, and the four characters
            // kept are the room name. Collected over all pages, 120 names from V001 to V120 show
            // that page breaks neither drop nor repeat rows.
            for (const QString &l : lines)
                if (l.startsWith(u("V")) && l.size() > 4) rooms << l.left(4);
        }
        QCOMPARE(rooms.size(), 120);
        QCOMPARE(rooms.first(), u("V001"));
        QCOMPARE(rooms.last(), u("V120"));
        // Searches the last page only, so a total printed on an earlier page would fail here.
        QCOMPARE(lineStarting(pdfLines(pdf, pages), u("合计：")), u("合计：0.000.000.000.000.000.000.0012001.200.000.0012001.2012001.20"));
    }
};

// Supplies main() with an application object for the widgets. The .moc include below is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstReportForms)
#include "tst_reportforms.moc"
