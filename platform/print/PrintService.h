#pragma once
// The one printing service of the suite. A job goes to the system's default
// printer (a queue of the CUPS print server), or, when the settings name a
// spool folder, to one PDF file in that folder (machines without a printer,
// tests). A job counts as printed only once the print server has taken it:
// a paused queue, or a server that refuses the job, is an error for the
// caller. The folder comes from
// the environment variable KTV_PRINT_SPOOL, else from etc/Printer.ini,
// section [Print], key SpoolDir (a relative path is taken from the program's
// folder). Each job's file gets the next number of the folder, so the
// names are unique and sort in the order the jobs were made.
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;
class QPagedPaintDevice;

namespace ktv::print {

// The spool folder; empty when jobs go to the printer.
QString spoolDir();
// The next file of the spool folder for a job of that title (created empty,
// so no other job takes the name).
QString reserveSpoolFile(const QString &dir, const QString &title);

class PrintJob {
public:
    PrintJob();
    ~PrintJob();                      // an unfinished job is abandoned
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    // Begins a job on the printing service. An empty page size keeps the
    // printer's own paper (A4 for PDF). With fullPage the painter's origin
    // is the paper's corner; otherwise the printable area's, as on a GDI
    // printer canvas. Throws UserError when there is no default printer or
    // its queue is paused.
    void begin(const QString &title, const QSizeF &pageSizeMm = QSizeF(),
               QPageLayout::Orientation orientation = QPageLayout::Portrait, bool fullPage = true);
    // Begins a job that writes the PDF file named, whatever the settings.
    void beginPdf(const QString &path, const QString &title, const QSizeF &pageSizeMm,
                  QPageLayout::Orientation orientation = QPageLayout::Portrait);

    bool isActive() const;
    QPainter *painter() const;
    QPagedPaintDevice *device() const;
    int resolution() const;           // device dots per inch
    double dotsPerMm() const { return resolution() / 25.4; }
    // The page size in device units.
    QSizeF pageSizeDots() const;
    void newPage();
    // Ends the job; returns the PDF file written, or the print server's job
    // ("queue-number"). Throws UserError when the server refuses the job.
    QString end();
    // Abandons the job (a PDF is removed).
    void abort();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Text slips: the lines in 宋体 10 pt (with CJK fallback), 60 lines a page,
// each page its own job; line n of a page at x = 10, y = 10 + n × the line
// height, in printer units. Nothing is printed for no lines. Returns where
// each job went.
QStringList printTextLines(const QStringList &lines, const QString &title = QStringLiteral("slip"));
// The same for one text with a line break after each line.
QStringList printTextSlip(const QString &text, const QString &title = QStringLiteral("slip"));

// A slip under a job key (letters, digits, '-' and '_'). In the spool folder
// its jobs are the files "<key>-1.pdf", "<key>-2.pdf" ...: all of them are
// written under temporary names first and then renamed, so a slip printed
// again under its key replaces its files and the folder never holds part of
// one. On a printer the key changes nothing.
QStringList printTextSlipKeyed(const QString &text, const QString &title, const QString &key);

constexpr int kSlipLinesPerPage = 60;

} // namespace ktv::print
