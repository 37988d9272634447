// The printing service (spool folder, job files, text slips, the default
// printer through a CUPS print server) and the banded report layer
// (pagination, bands, groups, sub-details, page options, page sizes, PDF
// text, preview).
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "tests/report/PdfTools.h"
#include "platform/print/PrintService.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include <QDir>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cups/cups.h>

using namespace ktv;
using namespace ktv::report;
using namespace ktv::test;

namespace {
// Rows count from 1, as 包房001 with 1.05. The first n / 2 rows, rounded down, belong to 一楼 and the
// rest to 二楼: 4 rows give two of each. With n = 0 the source has its columns but no rows.
std::shared_ptr<TableSource> rows(int n, const QString &prefix = QStringLiteral("包房"))
{
    auto t = std::make_shared<TableSource>(QStringList{QStringLiteral("房台名称"), QStringLiteral("现金"), QStringLiteral("区域")});
    for (int i = 1; i <= n; ++i)
        t->addRow({QStringLiteral("%1%2").arg(prefix).arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("%1.05").arg(i),
                   i <= n / 2 ? QStringLiteral("一楼") : QStringLiteral("二楼")});
    return t;
}

// A list report: title, boxed column heads, one boxed line per row, a total, page numbers.
void design(Report &r)
{
    // All measures are millimetres. The margins leave 190 × 277; less title 14, column heads 7 and
    // footer 8, the first page has 248 for rows of 6, which is 41 rows. Later pages have no title
    // and hold 43. The page counts expected in the tests rest on these heights, and tests change
    // single bands after this call.
    r.setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    r.titleBand.enabled = true;
    r.titleBand.height = 14;
    r.titleBand.addText(QRectF(0, 0, 190, 10), QStringLiteral("收银日营业报表"), Qt::AlignCenter).setFont(reportFont(16, true));
    r.columnHeader.enabled = true;
    r.columnHeader.height = 7;
    r.columnHeader.addText(QRectF(0, 0, 40, 7), QStringLiteral("房台名称"), Qt::AlignCenter).setFrame(Frame::box());
    r.columnHeader.addText(QRectF(40, 0, 30, 7), QStringLiteral("现金"), Qt::AlignCenter).setFrame(Frame::box());
    r.detail.height = 6;
    r.detail.addField(QRectF(0, 0, 40, 6), QStringLiteral("房台名称")).setFrame(Frame::box());
    r.detail.addField(QRectF(40, 0, 30, 6), QStringLiteral("现金"), Qt::AlignRight | Qt::AlignVCenter)
        .setFormat(Format::Money).setFrame(Frame::box());
    r.summary.enabled = true;
    r.summary.height = 8;
    r.summary.addText(QRectF(0, 0, 40, 8), QStringLiteral("合计："));
    r.pageFooter.enabled = true;
    r.pageFooter.height = 8;
    r.pageFooter.addSystem(QRectF(0, 2, 190, 6), SystemData::PageNumber, QStringLiteral("页码:"), Qt::AlignCenter);
}

// Counts whole strings only, so 小计 一楼 is not counted as 一楼.
int countOf(const QStringList &l, const QString &s) { return int(l.count(s)); }

QStringList slipLines(int n)
{
    QStringList text;
    for (int i = 1; i <= n; ++i) text << QStringLiteral("行%1 收款小票 ¥%2.00").arg(i, 3, 10, QLatin1Char('0')).arg(i);
    return text;
}

// The test print server (scripts/print-server): its socket, and the folder
// where its PDF queues write their files.
QString printServer() { return qEnvironmentVariable("KTV_TEST_CUPS_SERVER"); }
QString printServerOut() { return qEnvironmentVariable("KTV_TEST_PRINT_OUT"); }

// The number follows the last hyphen, because a queue name can hold hyphens itself. Text that does
// not end in a number gives 0, which AWAIT_QUEUE_PDF turns into a failure.
int jobNumber(const QString &job) { return job.section(QLatin1Char('-'), -1).toInt(); }

// The state of a job of the print server (0 when it is not known).
int jobState(int id)
{
    cups_job_t *jobs = nullptr;
    // All jobs are asked for, since a finished job is no longer among the active ones. If the
    // server cannot be asked, the count is negative, the loop does not run and the state stays 0,
    // so a waiting test simply asks again.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    int state = 0;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id == id) state = jobs[i].state;
    cupsFreeJobs(n, jobs);
    return state;
}

int jobsOnQueue(const QString &queue)
{
    cups_job_t *jobs = nullptr;
    // Finished jobs are counted too, so callers compare the count before and after. A failed
    // request counts as 0.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return std::max(n, 0);
}

// The file that the PDF queue wrote for a job: cups-pdf ends its names with "job_<number>.pdf".
QString queuePdf(int id)
{
    // The number has to follow job_ directly and end the name, so job 5 does not pick up
    // job_15.pdf.
    const QRegularExpression name(QStringLiteral("(^|[^0-9])job_%1\\.pdf$").arg(id));
    for (const QString &f : QDir(printServerOut()).entryList(QDir::Files))
        if (name.match(f).hasMatch()) return printServerOut() + QLatin1Char('/') + f;
    return QString();
}

// Gives the message of a UserError, or empty text when nothing was thrown, so a print that wrongly
// succeeds fails the comparison with the expected message. Other exceptions pass through and fail
// the test.
QString messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const UserError &e) {
        return e.message();
    }
    return QString();
}
} // namespace

// Tests that print through the test print server skip without one, unless
// the run requires it (CI).
#define REQUIRE_PRINT_SERVER()                                                                                      \
    do {                                                                                                           \
        if (printServer().isEmpty()) {                                                                             \
            const char *why = "no test print server: scripts/test starts one when run as root (cups-pdf needs root)"; \
            if (qEnvironmentVariableIntValue("KTV_REQUIRE_PRINTER")) QFAIL(why);                                   \
            QSKIP(why);                                                                                            \
        }                                                                                                          \
    } while (false)

// Waits for a print server job to finish (a generous bound: the queue runs
// filters and Ghostscript) and gives the PDF it wrote.
#define AWAIT_QUEUE_PDF(job, pdf)                                                                                  \
    do {                                                                                                           \
        const int id_ = jobNumber(job);                                                                            \
        QVERIFY2(id_ > 0, qPrintable(job));                                                                        \
        QTRY_VERIFY2_WITH_TIMEOUT(jobState(id_) >= IPP_JSTATE_CANCELED, qPrintable(job), 240000);                  \
        QVERIFY2(jobState(id_) == IPP_JSTATE_COMPLETED,                                                            \
                 qPrintable(QStringLiteral("%1 did not complete; see the print server's log").arg(job)));          \
        pdf = queuePdf(id_);                                                                                       \
        QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("no PDF for %1 in %2").arg(job, printServerOut())));    \
    } while (false)

// The spool setting decides where output goes: with a folder set, each job becomes a numbered PDF
// there and its path is returned; without one, it goes to the default printer and a job name comes
// back. Most printer tests use this by printing to a spool folder first and comparing the
// printer's PDF with that copy. init() clears the settings before each test, and files made along
// the way live in tmp.
class TstPrinting : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // Where the print server's client goes: the test server, or, without
    // one, a socket that is not there (no test reaches a real printer).
    void useServer(const QString &socket)
    {
        // Both are needed: cupsSetServer changes the server for the calling thread only, while the
        // variable serves code that looks the server up later.
        qputenv("CUPS_SERVER", QFile::encodeName(socket));
        cupsSetServer(QFile::encodeName(socket).constData());
    }
    QString serverOrNone() const
    {
        // Nothing creates this socket, so a connection to it fails at once.
        return printServer().isEmpty() ? tmp.path() + QStringLiteral("/no-print-server.sock") : printServer();
    }

private slots:
    // Has to come before the first test asks for a printer.
    void initTestCase() { useServer(serverOrNone()); }

    void init()
    {
        // Runs before each test and each data row. A folder left set by the last one would catch
        // jobs meant for the printer.
        qunsetenv("KTV_PRINT_SPOOL");
        qunsetenv("LPDEST");                       // the default is the server's
        qunsetenv("PRINTER");
        // The program folder moves into tmp before etcPath is used, so the Printer.ini removed
        // below is the test's own and not one of an installation.
        setProgramDirForTests(tmp.path() + QStringLiteral("/prog"));
        QDir().mkpath(tmp.path() + QStringLiteral("/prog/etc"));
        QFile::remove(etcPath(QStringLiteral("Printer.ini")));
    }

    void spoolFolderFromSettings()
    {
        // An empty folder name means that no spooling is set and jobs go to the printer.
        QCOMPARE(print::spoolDir(), QString());
        IniFile ini(etcPath(QStringLiteral("Printer.ini")));
        // A relative folder is taken from the program folder, not from the current directory.
        ini.writeString(QStringLiteral("Print"), QStringLiteral("SpoolDir"), QStringLiteral("spool"));
        QCOMPARE(print::spoolDir(), QDir::cleanPath(programDir() + QStringLiteral("/spool")));
        ini.writeString(QStringLiteral("Print"), QStringLiteral("SpoolDir"), tmp.path() + QStringLiteral("/abs"));
        QCOMPARE(print::spoolDir(), tmp.path() + QStringLiteral("/abs"));
        // The absolute folder is still in Printer.ini here, so this shows that the environment
        // comes before the file.
        qputenv("KTV_PRINT_SPOOL", (tmp.path() + QStringLiteral("/env")).toUtf8());
        QCOMPARE(print::spoolDir(), tmp.path() + QStringLiteral("/env"));
    }

    void spoolFilesUniqueAndOrdered()
    {
        const QString dir = tmp.path() + QStringLiteral("/order");
        QDir().mkpath(dir);
        // Numbering goes on from the number already in the folder: after 000007 the three slips
        // become 000008 to 000010.
        QFile f(dir + QStringLiteral("/000007-old.pdf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        qputenv("KTV_PRINT_SPOOL", dir.toUtf8());
        QStringList made;
        for (int i = 0; i < 3; ++i) made << print::printTextLines({QStringLiteral("第%1张").arg(i)}, QStringLiteral("小票 a/b"));
        QCOMPARE(made.size(), 3);
        // In the file name the blank of the title turns into an underscore and the slash is
        // dropped, as it would otherwise name a folder.
        QCOMPARE(QFileInfo(made[0]).fileName(), QStringLiteral("000008-小票_ab.pdf"));
        QCOMPARE(QFileInfo(made[2]).fileName(), QStringLiteral("000010-小票_ab.pdf"));
        QStringList sorted = made;
        // Leading zeros make the order by name the order of printing, also from 000009 to 000010.
        sorted.sort();
        QCOMPARE(sorted, made);
        for (int i = 0; i < 3; ++i) QVERIFY(pdfText(made[i]).contains(QStringLiteral("第%1张").arg(i)));
    }

    void abandonedJobLeavesNoFile()
    {
        const QString dir = tmp.path() + QStringLiteral("/abandon");
        qputenv("KTV_PRINT_SPOOL", dir.toUtf8());
        {
            // The job is begun and drawn on but leaves the block unfinished. The folder is looked
            // at after the closing brace, because the job's destructor is what must leave no file
            // behind.
            print::PrintJob job;
            job.begin(QStringLiteral("x"), QSizeF(210, 297));
            job.painter()->drawText(10, 10, QStringLiteral("x"));
        }
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 0);
    }

    void textSlipJobs_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("trailingBreak");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("lastJobLines");
        // A job takes 60 lines, so 125 lines make 60 + 60 + 5. A line break at the end adds no
        // line: the 60 lines with one still fit a single job. Empty text makes no job at all.
        QTest::newRow("empty") << 0 << false << 0 << 0;
        QTest::newRow("60 lines") << 60 << true << 1 << 60;
        QTest::newRow("61 lines") << 61 << false << 2 << 1;
        QTest::newRow("125 lines") << 125 << true << 3 << 5;
    }

    void textSlipJobs()
    {
        QFETCH(int, lines);
        QFETCH(bool, trailingBreak);
        QFETCH(int, jobs);
        QFETCH(int, lastJobLines);
        // Each data row gets a folder of its own, named after it with the blanks replaced.
        const QString dir = tmp.path() + QStringLiteral("/slip_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        qputenv("KTV_PRINT_SPOOL", dir.toUtf8());
        QStringList text;
        for (int i = 1; i <= lines; ++i) text << QStringLiteral("行%1 收款小票 ¥%2.00").arg(i, 3, 10, QLatin1Char('0')).arg(i);
        const QStringList out = print::printTextSlip(text.join(QLatin1Char('\n')) + (trailingBreak ? QStringLiteral("\n") : QString()));
        QCOMPARE(out.size(), jobs);
        // No job means no last slip to look at; out.last() needs a list that is not empty.
        if (!jobs) return;
        for (const QString &pdf : out) QCOMPARE(pdfPages(pdf), 1);
        const QStringList last = pdfLines(out.last());
        QCOMPARE(last.size(), lastJobLines);
        // Numbering runs on across jobs: with three jobs the last one starts at 2 × 60 + 1 = 121.
        // pdfLines takes the blanks out, so the expected text has none.
        QCOMPARE(last.first(), QStringLiteral("行%1收款小票¥%2.00").arg((jobs - 1) * 60 + 1, 3, 10, QLatin1Char('0')).arg((jobs - 1) * 60 + 1));

        // Line n at y = 10 + n × line height printer units (600 per inch).
        const QList<PdfWord> words = pdfWords(out.first());
        QList<double> tops;
        // Each line of the slip is split into words at its blanks, and only the first begins with
        // 行, which leaves one height per line.
        for (const PdfWord &w : words)
            if (w.text.startsWith(QStringLiteral("行"))) tops << w.yMin;
        QVERIFY(tops.size() >= 1);
        QVERIFY2(tops.first() < 4.0, qPrintable(QString::number(tops.first())));   // 10 units = 1.2 pt from the top
        if (tops.size() > 2) {
            const double h = tops[1] - tops[0];
            QVERIFY(h > 10 && h < 20);                                           // 10-point text
            // The last line must lie where the first line height, taken times the number of steps,
            // puts it. For 60 lines that is 59 steps within one point, so rounding may not build
            // up from line to line.
            QVERIFY(qAbs((tops.last() - tops.first()) - h * (tops.size() - 1)) < 1.0);
        }
    }

    void emptyReportPrintsHeaderOnlyPage()
    {
        Report r;
        design(r);
        r.setDataSource(rows(0));
        const QString pdf = r.exportPdf(tmp.path() + QStringLiteral("/empty.pdf"));
        // exportPdf lays out the report itself, so the page count is there without a call to
        // prepare.
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(pdfPages(pdf), 1);
        const QStringList lines = pdfLines(pdf);
        // The whole list is compared, so an empty data source may not leave a blank row. The two
        // column heads stand on one line and run together once the blanks are gone.
        QCOMPARE(lines, (QStringList{QStringLiteral("收银日营业报表"), QStringLiteral("房台名称现金"), QStringLiteral("合计："),
                                     QStringLiteral("页码:1")}));
    }

    void rowsPaginateWithPageNumbers()
    {
        Report r;
        design(r);
        r.setDataSource(rows(100));
        const QString pdf = r.exportPdf(tmp.path() + QStringLiteral("/many.pdf"));
        const int pages = r.pageCount();
        // 41 rows on the first page and 43 on the second leave 16 for the third, together with the
        // total.
        QVERIFY(pages >= 3);
        QCOMPARE(pdfPages(pdf), pages);
        QStringList all;
        for (int p = 1; p <= pages; ++p) {
            const QStringList lines = pdfLines(pdf, p);
            QCOMPARE(lines.last(), QStringLiteral("页码:%1").arg(p));
            QCOMPARE(countOf(lines, QStringLiteral("房台名称现金")), 1);        // column heads on every page
            QCOMPARE(countOf(lines, QStringLiteral("收银日营业报表")), p == 1 ? 1 : 0);
            for (const QString &l : lines)
                if (l.startsWith(QStringLiteral("包房"))) all << l;
        }
        QCOMPARE(all.size(), 100);
        // Name and amount run together without blanks: 包房001 and 1.05. The count, the first and
        // the last row together show that no row is lost at a page break.
        QCOMPARE(all.first(), QStringLiteral("包房0011.05"));
        QCOMPARE(all.last(), QStringLiteral("包房100100.05"));
        QVERIFY(pdfLines(pdf, pages).contains(QStringLiteral("合计：")));
        // No band reaches into the page footer or past the bottom margin.
        const double limit = 297 - 10 - 8;
        // Pages count from 0 in the report but from 1 in pdfLines. The rectangles are measured
        // from the top of the sheet, so the limit is 279, with a little room for sums of
        // fractions.
        for (int p = 0; p < pages; ++p)
            for (const PlacedItem &it : r.page(p).items)
                if (!it.item.text.startsWith(QStringLiteral("页码"))) QVERIFY(it.rect.bottom() <= limit + 1e-6);
    }

    void summaryThatDoesNotFitMovesToNextPage()
    {
        Report r;
        design(r);
        // After title, heads and 38 × 6 of rows, 20 mm are left above the footer. The usual
        // summary of 8 would fit; one of 60 has to move as a whole.
        r.summary.height = 60;
        r.setDataSource(rows(38));
        r.prepare();
        // 38 rows fill the first page nearly to its foot; the summary goes on.
        QCOMPARE(r.pageCount(), 2);
        QVERIFY(r.pageTexts(1).contains(QStringLiteral("合计：")));
        QVERIFY(!r.pageTexts(0).contains(QStringLiteral("合计：")));
    }

    void firstPageHeaderAndLastPageFooter_data()
    {
        QTest::addColumn<bool>("firstHeader");
        QTest::addColumn<bool>("lastFooter");
        QTest::newRow("both") << true << true;
        QTest::newRow("neither") << false << false;
    }

    void firstPageHeaderAndLastPageFooter()
    {
        QFETCH(bool, firstHeader);
        QFETCH(bool, lastFooter);
        Report r;
        design(r);
        // The page header takes 6 mm from the rows, but 90 rows still need three pages, so page
        // index 1 is neither the first nor the last.
        r.pageHeader.enabled = true;
        r.pageHeader.height = 6;
        r.pageHeader.addText(QRectF(0, 0, 190, 6), QStringLiteral("页眉"));
        r.firstPageHeader = firstHeader;
        r.lastPageFooter = lastFooter;
        r.setDataSource(rows(90));
        r.prepare();
        const int n = r.pageCount();
        QVERIFY(n >= 3);
        QCOMPARE(r.pageTexts(0).contains(QStringLiteral("页眉")), firstHeader);
        // The two options touch only the first and the last page: the second page keeps its header
        // and the first its footer in both data rows.
        QVERIFY(r.pageTexts(1).contains(QStringLiteral("页眉")));
        QVERIFY(r.pageTexts(0).contains(QStringLiteral("页码:1")));
        QCOMPARE(r.pageTexts(n - 1).contains(QStringLiteral("页码:%1").arg(n)), lastFooter);
    }

    void groupsAndSubDetails()
    {
        Report r;
        design(r);
        Group g;
        g.field = QStringLiteral("区域");
        g.header.height = 6;
        g.header.addField(QRectF(0, 0, 40, 6), QStringLiteral("区域"));
        g.footer.enabled = true;
        g.footer.height = 6;
        // The footer is printed when the next group's row has been reached, yet the text must
        // still name the group that ends, as the 小计 一楼 below shows.
        g.footer.addComputed(QRectF(0, 0, 60, 6), [](const Context &c) { return QStringLiteral("小计 %1").arg(c.text(QStringLiteral("区域"))); });
        r.groups << g;
        SubDetail s;
        // The same two rows are printed under each row of the report, so the source has to start
        // again from its first row each time.
        s.data = std::make_shared<TableSource>(QStringList{QStringLiteral("名称")},
                                               QVector<QVector<QVariant>>{{QStringLiteral("甲")}, {QStringLiteral("乙")}});
        s.header.enabled = true;
        s.header.height = 6;
        s.header.addText(QRectF(0, 0, 40, 6), QStringLiteral("明细"));
        s.detail.height = 6;
        s.detail.addField(QRectF(10, 0, 40, 6), QStringLiteral("名称"));
        // The list holds a copy of s, so the later changes go through r.subDetails[0].
        r.subDetails << s;
        r.setDataSource(rows(4));
        r.prepare();
        QStringList body = r.pageTexts(0);
        // Title and column heads come first among the texts; the body begins after the last head,
        // 现金.
        body = body.mid(body.indexOf(QStringLiteral("现金")) + 1);
        body.removeAll(QString());
        // The order is group header, row, then its sub-detail with header and lines, then the next
        // row. With four rows the first two belong to 一楼.
        QCOMPARE(body.mid(0, 8), (QStringList{QStringLiteral("一楼"), QStringLiteral("包房001"), QStringLiteral("1.05"),
                                               QStringLiteral("明细"), QStringLiteral("甲"), QStringLiteral("乙"),
                                               QStringLiteral("包房002"), QStringLiteral("2.05")}));
        QCOMPARE(countOf(body, QStringLiteral("小计 一楼")), 1);
        QCOMPARE(countOf(body, QStringLiteral("小计 二楼")), 1);
        // The first group's footer must come before the second group's header.
        QVERIFY(body.indexOf(QStringLiteral("小计 一楼")) < body.indexOf(QStringLiteral("二楼")));
        QCOMPARE(countOf(body, QStringLiteral("明细")), 4);

        // A sub-detail without rows prints nothing unless asked to.
        r.subDetails[0].data = std::make_shared<TableSource>(QStringList{QStringLiteral("名称")});
        // A changed report has to be prepared again; this also shows that the pages are built anew
        // and not added to the old ones.
        r.prepare();
        QCOMPARE(countOf(r.pageTexts(0), QStringLiteral("明细")), 0);
        r.subDetails[0].printIfEmpty = true;
        r.prepare();
        QCOMPARE(countOf(r.pageTexts(0), QStringLiteral("明细")), 4);
    }

    void wordWrapGrowsBandAndClipKeepsIt()
    {
        Report r;
        r.setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
        const QString longText = QStringLiteral("这是一段很长的备注文字，需要在一个较窄的格子里折行显示，不能被截掉。").repeated(2);
        r.detail.height = 6;
        r.detail.canGrow = true;
        r.detail.addText(QRectF(0, 0, 30, 6), longText).wrap().setFrame(Frame::box());
        r.detail.addText(QRectF(40, 0, 30, 5), longText);                           // clipped
        r.detail.addText(QRectF(80, 0, 30, 6), QStringLiteral("格")).setFrame(Frame::box());   // a cell of the row
        // No data source is set, so the detail band is printed once.
        r.prepare();
        const auto &items = r.page(0).items;
        // More than three times the 6 mm of the design.
        QVERIFY(items[0].rect.height() > 18);       // grew to several lines
        QCOMPARE(items[1].rect.height(), 5.0);      // kept to its rectangle
        // The clipped text is only 5 high in a band of 6 and so does not reach the foot, while
        // this cell does. That difference decides which items are stretched, and keeps the boxes
        // of one row the same height.
        QCOMPARE(items[2].rect.height(), items[0].rect.height());   // cells reaching the foot grow with the row
        const QString pdf = r.exportPdf(tmp.path() + QStringLiteral("/wrap.pdf"));
        // The lines are joined first, because wrapping can break the phrase in two.
        QVERIFY(pdfLines(pdf).join(QString()).contains(QStringLiteral("不能被截掉")));
    }

    void wideAmountShrinksToItsCell()
    {
        Report r;
        r.detail.height = 6;
        r.detail.addText(QRectF(0, 0, 12, 6), QStringLiteral("123456.78"), Qt::AlignRight | Qt::AlignVCenter)
            .setFrame(Frame::box()).shrink();
        r.detail.addText(QRectF(20, 0, 12, 6), QStringLiteral("12.50"), Qt::AlignRight | Qt::AlignVCenter)
            .setFrame(Frame::box()).shrink();
        r.prepare();
        const auto &items = r.page(0).items;
        // The smaller size is set on the placed item, not on the report's own font, so the 12.50
        // beside it keeps its full size.
        QVERIFY(items[0].item.font.pointSizeF() < r.font.pointSizeF());
        QCOMPARE(items[1].item.font.pointSizeF(), r.font.pointSizeF());
        const QString pdf = r.exportPdf(tmp.path() + QStringLiteral("/shrink.pdf"));
        const QList<PdfWord> words = pdfWords(pdf);
        // Two words mean that the long amount is printed whole, neither cut nor split.
        QCOMPARE(words.size(), 2);
        QCOMPARE(words[0].text, QStringLiteral("123456.78"));
        const double cellLeftPt = 10 * 72 / 25.4;               // the left margin
        // The amount is right-aligned, so if it were too wide it would run out of its cell on the
        // left. 10 mm are 28.3 points.
        QVERIFY(words[0].xMin > cellLeftPt);
    }

    void pageSizesInMillimetres_data()
    {
        QTest::addColumn<QSizeF>("mm");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("A4 portrait") << QSizeF(210, 297) << int(QPageLayout::Portrait) << QSizeF(595.28, 841.89);
        // The size is given upright and the orientation turns it, so the expected points are those
        // of the first row swapped. 210 mm × 72 / 25.4 = 595.28 points.
        QTest::newRow("A4 landscape") << QSizeF(210, 297) << int(QPageLayout::Landscape) << QSizeF(841.89, 595.28);
        QTest::newRow("bill 116.4 x 211.9") << QSizeF(116.4, 211.9) << int(QPageLayout::Portrait) << QSizeF(329.95, 600.66);
    }

    void pageSizesInMillimetres()
    {
        QFETCH(QSizeF, mm);
        QFETCH(int, orientation);
        QFETCH(QSizeF, points);
        Report r;
        r.setPage(mm, QPageLayout::Orientation(orientation), QMarginsF(4.8, 2.9, 2.9, 5.0));
        r.detail.addText(QRectF(0, 0, 60, 6), QStringLiteral("谢谢光临"));
        const QString pdf = r.exportPdf(tmp.path() + QStringLiteral("/size.pdf"));
        const QSizeF s = pdfPageSize(pdf);
        // One point of tolerance, since page sizes in a PDF may be rounded.
        QVERIFY2(qAbs(s.width() - points.width()) < 1 && qAbs(s.height() - points.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(s.width()).arg(s.height())));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("谢谢光临")));
    }

    void printGoesToSpool()
    {
        const QString dir = tmp.path() + QStringLiteral("/reports");
        qputenv("KTV_PRINT_SPOOL", dir.toUtf8());
        Report r;
        design(r);
        r.title = QStringLiteral("日报");
        r.setDataSource(rows(3));
        const QString out = r.print();
        // The folder is new, so numbering starts at 1, and the report's title becomes part of the
        // name.
        QVERIFY(out.startsWith(dir + QStringLiteral("/000001-日报")));
        QVERIFY(pdfLines(out).contains(QStringLiteral("包房0033.05")));
    }

    // A 61-line slip on the default printer: two jobs of one page each, the
    // same lines and text as the spooled slip.
    void slipOnDefaultPrinter()
    {
        REQUIRE_PRINT_SERVER();
        const QString text = slipLines(61).join(QLatin1Char('\n'));
        // The slip is spooled first as the pattern for the printed one. The variable must be
        // cleared again before the second call, or that would go to the folder too.
        qputenv("KTV_PRINT_SPOOL", (tmp.path() + QStringLiteral("/slip_spool")).toUtf8());
        const QStringList spooled = print::printTextSlip(text);
        qunsetenv("KTV_PRINT_SPOOL");
        QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QStringLiteral("ktvpdf"));

        const QStringList jobs = print::printTextSlip(text);
        QCOMPARE(jobs.size(), 2);
        // The job numbers have to rise, so the printer gets the slip's pages in reading order.
        QVERIFY2(jobs[0].startsWith(QStringLiteral("ktvpdf-")) && jobNumber(jobs[1]) > jobNumber(jobs[0]),
                 qPrintable(jobs.join(QLatin1Char(' '))));
        QStringList pdfs;
        for (int i = 0; i < jobs.size(); ++i) {
            QString pdf;
            // The macro holds checks that return on failure, so it stands in the test itself and
            // not in a helper function.
            AWAIT_QUEUE_PDF(jobs[i], pdf);
            QCOMPARE(pdfPages(pdf), 1);
            QCOMPARE(pdfLines(pdf), pdfLines(spooled[i]));
            pdfs << pdf;
        }
        QCOMPARE(pdfLines(pdfs[1]), QStringList{QStringLiteral("行061收款小票¥61.00")});
        const QStringList lines = pdfLines(pdfs[0]);
        QCOMPARE(lines.size(), 60);
        QCOMPARE(lines.first(), QStringLiteral("行001收款小票¥1.00"));
        QCOMPARE(lines.last(), QStringLiteral("行060收款小票¥60.00"));
    }

    // A banded report of three pages: one job, the same pages, page breaks
    // and paper as the spooled report.
    void reportOnDefaultPrinter()
    {
        REQUIRE_PRINT_SERVER();
        Report r;
        design(r);
        r.title = QStringLiteral("日报");
        r.setDataSource(rows(100));
        qputenv("KTV_PRINT_SPOOL", (tmp.path() + QStringLiteral("/report_spool")).toUtf8());
        // The same report is printed twice, first to the folder and then to the printer, so both
        // PDFs come from one design and one set of rows.
        const QString spooled = r.print();
        qunsetenv("KTV_PRINT_SPOOL");
        QCOMPARE(r.pageCount(), 3);

        const QString job = r.print();
        QString pdf;
        AWAIT_QUEUE_PDF(job, pdf);
        QCOMPARE(pdfPages(pdf), 3);
        // Compared page by page, so a row that moved over a page break would show even if the
        // whole text were the same.
        for (int p = 1; p <= 3; ++p) QCOMPARE(pdfLines(pdf, p), pdfLines(spooled, p));
        QCOMPARE(pdfLines(pdf, 1).first(), QStringLiteral("收银日营业报表"));
        QCOMPARE(pdfLines(pdf, 3).last(), QStringLiteral("页码:3"));
        const QSizeF paper = pdfPageSize(pdf), spooledPaper = pdfPageSize(spooled);
        QVERIFY2(qAbs(paper.width() - spooledPaper.width()) < 1 && qAbs(paper.height() - spooledPaper.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(paper.width()).arg(paper.height())));
    }

    // The paper reaches the printer; a landscape page is printed turned on
    // the sheet, as a printer feeds it.
    void paperOnDefaultPrinter_data() { pageSizesInMillimetres_data(); }

    void paperOnDefaultPrinter()
    {
        QFETCH(QSizeF, mm);
        QFETCH(int, orientation);
        QFETCH(QSizeF, points);
        REQUIRE_PRINT_SERVER();
        Report r;
        r.setPage(mm, QPageLayout::Orientation(orientation), QMarginsF(4.8, 2.9, 2.9, 5.0));
        r.detail.addText(QRectF(0, 0, 60, 6), QStringLiteral("谢谢光临"));
        const QString job = r.print();
        QString pdf;
        AWAIT_QUEUE_PDF(job, pdf);
        const QSizeF sheet = pdfPageSize(pdf);
        // The sheet is expected upright in all cases: the landscape row's 841.89 × 595.28 becomes
        // 595.28 × 841.89.
        const QSizeF portrait(std::min(points.width(), points.height()), std::max(points.width(), points.height()));
        QVERIFY2(qAbs(sheet.width() - portrait.width()) < 1 && qAbs(sheet.height() - portrait.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(sheet.width()).arg(sheet.height())));
        const QList<PdfWord> words = pdfWords(pdf);
        QCOMPARE(words.size(), 1);
        QCOMPARE(words[0].text, QStringLiteral("谢谢光临"));
        // Four characters in a line are wider than high; if the box is higher than wide, the text
        // was turned on the sheet. This must be so for landscape and only for landscape.
        const bool turned = words[0].yMax - words[0].yMin > words[0].xMax - words[0].xMin;
        QCOMPARE(turned, orientation == int(QPageLayout::Landscape));
    }

    // Without a default printer nothing is printed and the caller gets the
    // message to install one.
    void noDefaultPrinter()
    {
        // The list of output files is taken before the attempts and compared at the end, where
        // there is such a folder.
        const QString before = printServerOut().isEmpty() ? QString() : QDir(printServerOut()).entryList(QDir::Files).join(QLatin1Char('|'));
        useServer(tmp.path() + QStringLiteral("/no-print-server.sock"));
        // A failed check returns early; the guard still puts the server back, which the tests
        // after this one depend on.
        auto restore = qScopeGuard([this] { useServer(serverOrNone()); });
        QVERIFY(QPrinterInfo::defaultPrinter().isNull());
        const QString message = QStringLiteral("没有找到默认打印机，请先安装打印机。");
        // Slip and report must give the same message, although they reach the printer by different
        // calls.
        QCOMPARE(messageOf([] { print::printTextSlip(QStringLiteral("谢谢光临")); }), message);
        Report r;
        design(r);
        r.setDataSource(rows(3));
        QCOMPARE(messageOf([&r] { r.print(); }), message);
        if (!printServerOut().isEmpty()) QCOMPARE(QDir(printServerOut()).entryList(QDir::Files).join(QLatin1Char('|')), before);
    }

    // A paused queue, or one that refuses jobs, fails the print: the caller
    // gets an error and the queue holds no job.
    void queueThatCannotPrint_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("why");
        QTest::newRow("paused") << QStringLiteral("ktvpdf-stopped") << QStringLiteral("已暂停");
        QTest::newRow("refusing jobs") << QStringLiteral("ktvpdf-rejecting") << QStringLiteral("没有接受打印作业");
    }

    void queueThatCannotPrint()
    {
        QFETCH(QString, queue);
        QFETCH(QString, why);
        REQUIRE_PRINT_SERVER();
        // LPDEST makes this queue the default one for the test; init() clears it before the next
        // data row.
        qputenv("LPDEST", queue.toUtf8());
        QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), queue);
        // The queue may hold old jobs, so the test asks for an unchanged count and not for zero.
        const int held = jobsOnQueue(queue);
        const QString slip = messageOf([] { print::printTextSlip(slipLines(3).join(QLatin1Char('\n'))); });
        // The message has to name both the queue and the reason, so the user knows which printer
        // to look at and why.
        QVERIFY2(slip.contains(queue) && slip.contains(why), qPrintable(slip));
        Report r;
        design(r);
        r.setDataSource(rows(3));
        const QString report = messageOf([&r] { r.print(); });
        QVERIFY2(report.contains(queue) && report.contains(why), qPrintable(report));
        QCOMPARE(jobsOnQueue(queue), held);
    }

    void previewNavigationAndZoom()
    {
        Report r;
        design(r);
        r.setDataSource(rows(100));
        report::PreviewWidget w(nullptr, QStringLiteral("QRPreview"));
        w.setReport(&r);
        QCOMPARE(w.pageCount(), 0);                 // not prepared yet
        r.prepare();
        // The widget was given the report before it had pages, and setReport is not called again:
        // the count follows the report. The report is declared first and so outlives the widget
        // that points to it.
        QCOMPARE(w.pageCount(), r.pageCount());
        QCOMPARE(w.pageNumber(), 1);
        QCOMPARE(w.zoom(), 100);
        const QSize full = w.pageImage().size();
        w.setZoom(w.zoom() + 10);
        // 110 per cent of the width at 100, with a few pixels for rounding.
        QVERIFY(qAbs(w.pageImage().width() - full.width() * 1.1) < 3);
        // Going back from page 1 stays on page 1, and page 99 below ends on the last page, so
        // callers can step without checking the range.
        w.setPageNumber(w.pageNumber() - 1);
        QCOMPARE(w.pageNumber(), 1);
        w.setPageNumber(99);
        QCOMPARE(w.pageNumber(), r.pageCount());
        // Thirty steps down from 110 would end far below zero; the zoom stops at 10.
        for (int i = 0; i < 30; ++i) w.setZoom(w.zoom() - 10);
        QCOMPARE(w.zoom(), 10);
    }
};

QTEST_MAIN(TstPrinting)
#include "tst_printing.moc"
