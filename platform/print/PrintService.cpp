/*
 * Draws print jobs through one QPainter, either into a PDF file or into a temporary file that is
 * then handed to CUPS. PrintJob::begin() chooses the route: a configured spool folder means a PDF,
 * otherwise the default printer is used. The caller draws between begin() and end(); end()
 * completes the file and, on the printer route, submits it, while abort() or the destructor
 * discards an unfinished job. A job's state sits in one Impl that is replaced whole, so the object
 * can be used again after either. The text slip functions are built on this, with one job for each
 * page.
 */
#include "platform/print/PrintService.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cups/cups.h>
#include <cstdio>

namespace ktv::print {

namespace {
constexpr int kPdfResolution = 600;   // dots per inch of spooled jobs, as a common laser printer

// Makes a title fit for a file name: letters (Chinese ones too), digits, '-' and '_' stay, a run
// of spaces becomes one '_', and the rest is dropped, path separators included. "Bill #12 / A"
// gives "Bill_12_A". The result stops at 40 characters, and a title with nothing usable becomes
// "job".
QString safeTitle(const QString &title)
{
    QString out;
    for (const QChar c : title) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) out += c;
        else if (c.isSpace() && !out.endsWith(QLatin1Char('_'))) out += QLatin1Char('_');
        if (out.size() >= 40) break;
    }
    return out.isEmpty() ? QStringLiteral("job") : out;
}

// A page layout for a size in mm; a size wider than high is a landscape
// page of the turned size.
QPageLayout layoutFor(QSizeF sizeMm, QPageLayout::Orientation orientation)
{
    // 297 x 210 portrait becomes 210 x 297 landscape, the same sheet. Turned upright, the size can
    // be matched to a standard one such as A4, whose name submitJob passes on. A wide size already
    // marked landscape turns to portrait, since the two turns cancel out.
    if (sizeMm.width() > sizeMm.height()) {
        sizeMm.transpose();
        orientation = orientation == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
    }
    return QPageLayout(QPageSize(sizeMm, QPageSize::Millimeter), orientation, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// The print server's queue of a printer ("queue" or "queue/instance").
QByteArray queueOf(const QString &printerName)
{
    return printerName.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
}

// A paused queue keeps its jobs without printing them, so a job sent there
// would wait unseen: it is refused before anything is drawn.
void requireQueueRunning(const QString &printerName)
{
    // The destination is allocated by CUPS and freed here. The state text belongs to it, so it is
    // compared before cupsFreeDests. A queue that reports no state counts as running.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queueOf(printerName).constData(), nullptr);
    if (!dest)
        throw UserError(QStringLiteral("打印机 %1 无法打印：%2").arg(printerName, QString::fromUtf8(cupsLastErrorString())));
    const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool stopped = state && qstrcmp(state, "5") == 0;   // IPP printer-state "stopped"
    cupsFreeDests(1, dest);
    if (stopped) throw UserError(QStringLiteral("打印机 %1 已暂停，无法打印。").arg(printerName));
}

// Hands a finished job file to the print server with the options the
// printer dialog would give it; returns the server's job ("queue-number").
QString submitJob(const QString &printerName, const QString &file, const QString &title, const QPageLayout &layout)
{
    const QByteArray queue = queueOf(printerName);
    const QByteArray media = layout.pageSize().key().toUtf8();
    cups_option_t *options = nullptr;
    // cupsAddOption may move the array and returns the new count, so both are carried from call to
    // call. The options are freed before the check of the job number, so a refusal does not leak
    // them.
    int count = cupsAddOption("media", media.constData(), 0, &options);
    if (layout.orientation() == QPageLayout::Landscape) count = cupsAddOption("landscape", "", count, &options);
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(file).constData(),
                                  title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    // CUPS numbers jobs from 1 and returns 0 on failure. Job 42 on queue "bar" is returned as
    // "bar-42".
    if (id <= 0)
        throw UserError(QStringLiteral("打印机 %1 没有接受打印作业：%2").arg(printerName, QString::fromUtf8(cupsLastErrorString())));
    return QStringLiteral("%1-%2").arg(QString::fromLocal8Bit(queue)).arg(id);
}
} // namespace

// The environment variable wins over the ini file, and a value of blanks counts as not set. A
// relative folder from either source is resolved against the program's folder: "spool" under
// /opt/ktv becomes /opt/ktv/spool.
QString spoolDir()
{
    QString dir = qEnvironmentVariable("KTV_PRINT_SPOOL").trimmed();
    if (dir.isEmpty())
        dir = IniFile(etcPath(QStringLiteral("Printer.ini")))
                  .readString(QStringLiteral("Print"), QStringLiteral("SpoolDir")).trimmed();
    if (dir.isEmpty()) return QString();
    if (QDir::isRelativePath(dir)) dir = programDir() + QLatin1Char('/') + dir;
    return QDir::cleanPath(dir);
}

QString reserveSpoolFile(const QString &dir, const QString &title)
{
    if (!QDir().mkpath(dir))
        throw UserError(QStringLiteral("打印目录 %1 无法创建").arg(dir));
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)[-_.]"));
    const QString tail = safeTitle(title);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The number comes from the files present, not from a stored counter: with 000007-a.pdf
        // and 12_b.txt in the folder, the next is 000013. A keyed slip such as 2024-1.pdf counts
        // too and makes it 2025.
        qint64 next = 1;
        const QStringList names = QDir(dir).entryList(QDir::Files);
        for (const QString &n : names) {
            const auto m = numbered.match(n);
            if (m.hasMatch()) next = std::max(next, m.captured(1).toLongLong() + 1);
        }
        const QString path = QStringLiteral("%1/%2-%3.pdf").arg(dir).arg(next, 6, 10, QLatin1Char('0')).arg(tail);
        QFile f(path);
        // NewOnly fails if the path already exists, for instance when another process has just
        // taken it; the loop then lists the folder again. A folder that cannot be written to runs
        // through the attempts and ends in the error below.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;   // ours now
    }
    throw UserError(QStringLiteral("打印目录 %1 无法写入").arg(dir));
}

// ---- PrintJob

struct PrintJob::Impl {
    // At most one of pdf and printer is set. Members are destroyed in reverse order, so the
    // painter must stay declared after the devices it draws on.
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QTemporaryFile> printerFile;   // the printer's job until it is handed over
    std::unique_ptr<QPainter> painter;
    QString output;
    QString title;
    QPagedPaintDevice *device() const
    {
        return pdf ? static_cast<QPagedPaintDevice *>(pdf.get()) : static_cast<QPagedPaintDevice *>(printer.get());
    }
};

// d is never null: end() and abort() put an empty Impl in its place, so the other methods use it
// without a check.
PrintJob::PrintJob() : d(std::make_unique<Impl>()) {}

PrintJob::~PrintJob()
{
    // This also runs when drawing throws, so a half-written PDF does not remain.
    if (isActive()) abort();
}

bool PrintJob::isActive() const { return d->painter && d->painter->isActive(); }
QPainter *PrintJob::painter() const { return d->painter.get(); }
QPagedPaintDevice *PrintJob::device() const { return d->device(); }

int PrintJob::resolution() const
{
    if (d->pdf) return d->pdf->resolution();
    if (d->printer) return d->printer->resolution();
    // Without a job a screen-like value stands in, so dotsPerMm() is about 3.78 and not zero.
    return 96;
}

// Takes the whole sheet, margins included: 210 mm at 600 dots per inch is about 4960 dots. Without
// a job the size is invalid.
QSizeF PrintJob::pageSizeDots() const
{
    const QPagedPaintDevice *dev = d->device();
    if (!dev) return {};
    return dev->pageLayout().fullRectPixels(resolution()).size();
}

void PrintJob::beginPdf(const QString &path, const QString &title, const QSizeF &pageSizeMm,
                        QPageLayout::Orientation orientation)
{
    // Replacing the Impl of a running job would drop that job without ending it, so a second start
    // is refused.
    if (isActive()) throw UserError(QStringLiteral("打印作业已开始"));
    d = std::make_unique<Impl>();
    const QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    d->pdf = std::make_unique<QPdfWriter>(path);
    // Resolution and layout are set before the painter begins, since the first page takes them
    // from there. A folder that could not be created shows up as a failed begin() of the painter.
    d->pdf->setResolution(kPdfResolution);
    d->pdf->setTitle(title);
    d->pdf->setCreator(QStringLiteral("KTV"));
    d->pdf->setPageLayout(layoutFor(pageSizeMm.isValid() && !pageSizeMm.isEmpty() ? pageSizeMm : QSizeF(210, 297),
                                    orientation));
    d->painter = std::make_unique<QPainter>();
    if (!d->painter->begin(d->pdf.get())) {
        d = std::make_unique<Impl>();
        throw UserError(QStringLiteral("无法写入打印文件 %1").arg(path));
    }
    d->output = path;
}

void PrintJob::begin(const QString &title, const QSizeF &pageSizeMm, QPageLayout::Orientation orientation,
                     bool fullPage)
{
    const QString spool = spoolDir();
    if (!spool.isEmpty()) {
        // The name is reserved as an empty file, which is removed again if the PDF cannot be
        // started. fullPage is not passed on: the PDF page has no margins, so its origin is the
        // paper's corner either way.
        const QString path = reserveSpoolFile(spool, title);
        try {
            beginPdf(path, title, pageSizeMm, orientation);
        } catch (...) {
            QFile::remove(path);
            throw;
        }
        return;
    }
    if (isActive()) throw UserError(QStringLiteral("打印作业已开始"));
    d = std::make_unique<Impl>();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw UserError(QStringLiteral("没有找到默认打印机，请先安装打印机。"));
    requireQueueRunning(info.printerName());
    // The printer writes the job into a file (a name without ".pdf" keeps
    // the printer's own settings) and end() hands it to the print server,
    // so that a job the server refuses is known.
    d->printerFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/ktv-print-XXXXXX"));
    if (!d->printerFile->open()) {
        d = std::make_unique<Impl>();
        throw UserError(QStringLiteral("打印机 %1 无法打印：临时文件无法创建").arg(info.printerName()));
    }
    d->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    d->printer->setOutputFileName(d->printerFile->fileName());
    d->printer->setDocName(title);
    d->printer->setFullPage(fullPage);
    if (pageSizeMm.isValid() && !pageSizeMm.isEmpty()) {
        const QPageLayout l = layoutFor(pageSizeMm, orientation);
        d->printer->setPageSize(l.pageSize());
        d->printer->setPageOrientation(l.orientation());
    } else {
        d->printer->setPageOrientation(orientation);
    }
    d->painter = std::make_unique<QPainter>();
    if (!d->painter->begin(d->printer.get())) {
        d = std::make_unique<Impl>();
        throw UserError(QStringLiteral("打印机 %1 无法打印").arg(info.printerName()));
    }
    // On this route output holds the printer's name, not a path; end() uses it to submit the job.
    d->output = info.printerName();
    d->title = title;
}

void PrintJob::newPage()
{
    if (!isActive()) return;
    d->device()->newPage();
}

// The order matters: the painter ends first, and the state moves out of the object before anything
// can throw, so a refused job leaves the object inactive and ready for another. Destroying the
// moved state also deletes the temporary file, which therefore has to outlive submitJob.
QString PrintJob::end()
{
    if (!isActive()) return QString();
    const bool ok = d->painter->end();
    std::unique_ptr<Impl> done = std::exchange(d, std::make_unique<Impl>());
    QString out = done->output;
    if (ok && done->printer) {
        // The layout is read now because the printer is destroyed before the job is submitted.
        const QPageLayout layout = done->printer->pageLayout();
        done->printer.reset();                                   // the job file is complete now
        out = submitJob(out, done->printerFile->fileName(), done->title, layout);
    }
    done.reset();                                                // the writer closes its file here
    if (!ok) throw UserError(QStringLiteral("打印失败：%1").arg(out));
    return out;
}

void PrintJob::abort()
{
    // Route and path are copied first, because the Impl that holds them must be gone, and the file
    // closed, before the PDF is removed. After end() the Impl is empty, so a late abort() does not
    // delete a finished file.
    const bool wasPdf = bool(d->pdf);
    const QString out = d->output;
    if (d->printer) d->printer->abort();
    if (d->painter && d->painter->isActive()) d->painter->end();
    d = std::make_unique<Impl>();
    if (wasPdf && !out.isEmpty()) QFile::remove(out);
}

// ---- text slips

namespace {
// One job of a slip: its lines from `first` to before `last`.
void drawSlipPage(PrintJob &job, const QStringList &lines, int first, int last)
{
    QPainter *p = job.painter();
    p->setFont(uiFont(10));
    // Metrics are taken for the job's device, not the screen, so the line height matches the
    // printed font.
    const QFontMetrics fm(p->font(), job.device());   // whole printer units
    for (int i = first; i < last; ++i) {
        const int top = 10 + (i - first) * fm.height();
        // drawText places the baseline, so the ascent is added to the line's top. With a line
        // height of 40, the third line of a page has its top at 10 + 2 x 40 = 90.
        p->drawText(QPoint(10, top + fm.ascent()), lines.at(i));
    }
}

// Rounds up: 0 lines need no page, 60 need one and 61 need two.
int slipPages(const QStringList &lines) { return int((lines.size() + kSlipLinesPerPage - 1) / kSlipLinesPerPage); }

// One final line break ends the last line and does not start another: "a\r\nb\n" gives two lines,
// while "a\n\n" gives "a" and a blank one. Empty text returns early, because splitting it would
// give one blank line and so print a page.
QStringList slipLines(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (t.isEmpty()) return {};
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t.split(QLatin1Char('\n'));
}
} // namespace

QStringList printTextLines(const QStringList &lines, const QString &title)
{
    QStringList outputs;
    for (int page = 0; page < slipPages(lines); ++page) {
        PrintJob job;
        job.begin(title, QSizeF(), QPageLayout::Portrait, false);
        const int first = page * kSlipLinesPerPage;
        drawSlipPage(job, lines, first, std::min<int>(int(lines.size()), first + kSlipLinesPerPage));
        outputs << job.end();
    }
    return outputs;
}

QStringList printTextSlip(const QString &text, const QString &title)
{
    return printTextLines(slipLines(text), title);
}

QStringList printTextSlipKeyed(const QString &text, const QString &title, const QString &key)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,100}$"));
    // The key becomes part of a file name, so one like "bill/7" is refused before any output, on
    // the printer route as well.
    if (!valid.match(key).hasMatch()) throw UserError(QStringLiteral("打印作业标识无效：%1").arg(key));
    const QString dir = spoolDir();
    const QStringList lines = slipLines(text);
    if (dir.isEmpty()) return printTextLines(lines, title);
    if (!QDir().mkpath(dir)) throw UserError(QStringLiteral("打印目录 %1 无法创建").arg(dir));

    QStringList temporary, finals;
    auto removeTemporary = [&] {
        for (const QString &t : temporary) QFile::remove(t);
    };
    try {
        for (int page = 0; page < slipPages(lines); ++page) {
            const QString name = QStringLiteral("%1/%2-%3.pdf").arg(dir, key).arg(page + 1);
            // Listed before the job begins, so the clean-up also covers a page that fails halfway.
            // The temporary file lies in the same folder because rename cannot cross file systems.
            temporary << QStringLiteral("%1/.%2-%3.pdf.tmp").arg(dir, key).arg(page + 1);
            finals << name;
            PrintJob job;
            job.beginPdf(temporary.last(), title, QSizeF(210, 297));
            const int first = page * kSlipLinesPerPage;
            drawSlipPage(job, lines, first, std::min<int>(int(lines.size()), first + kSlipLinesPerPage));
            // Closes the page's file, so each file is complete before the renaming starts.
            job.end();
        }
    } catch (...) {
        removeTemporary();
        throw;
    }
    // rename(2) replaces a file of the same name in one step.
    for (int i = 0; i < temporary.size(); ++i) {
        if (::rename(QFile::encodeName(temporary[i]).constData(), QFile::encodeName(finals[i]).constData()) != 0) {
            removeTemporary();
            throw UserError(QStringLiteral("无法写入打印文件 %1").arg(finals[i]));
        }
    }
    return finals;
}

} // namespace ktv::print
