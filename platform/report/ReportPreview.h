#pragma once
// The preview control of a prepared report: one page at a time at a zoom
// in percent, and the page set-up dialog of a report.
#include "platform/Dialogs.h"
#include "platform/report/Report.h"
#include <QPointer>
#include <QScrollArea>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ktv::report {

class PreviewWidget : public QScrollArea {
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget *parent = nullptr, const QString &objectName = QString());
    // Shows the report's prepared pages (none when it has not been prepared).
    void setReport(Report *report);
    Report *report() const { return m_report; }
    int pageCount() const;
    int pageNumber() const { return m_page; }          // 1-based
    void setPageNumber(int page);                       // kept within the pages
    int zoom() const { return m_zoom; }                 // percent
    void setZoom(int percent);                          // 10 to 500
    QImage pageImage() const { return m_image; }        // the page as shown

signals:
    void pageChanged(int page);
    void zoomChanged(int zoom);

private:
    void refresh();
    QPointer<Report> m_report;
    QLabel *m_label;
    QImage m_image;
    int m_page = 1;
    int m_zoom = 100;
};

// The print preview window of a report: the pages one at a time, "上一页"
// and "下一页", "打印设置" (pageSetup below), "开始打印", which prints
// through the printing service and closes the window with result 1 (a
// failed print is reported and the window stays), and "关闭" (result 2).
class PreviewDialog : public KDialog {
    Q_OBJECT
public:
    PreviewDialog(Report *report, const QString &caption, QWidget *parent = nullptr);
    // Runs the print of "开始打印" in place of the default: it calls `print`,
    // tells the operator of a failure itself and returns whether it printed.
    // The window then closes, with result 1 when it printed and 2 when not.
    using PrintRunner = std::function<bool(const std::function<void()> &print)>;
    void setPrintRunner(PrintRunner runner) { m_runner = std::move(runner); }
    PreviewWidget *Preview;
    QLabel *LabelPage;
    QPushButton *BtnPrior, *BtnNext, *BtnSetup, *BtnPrint, *BtnClose;
private:
    void showPage();
    void printReport();
    PrintRunner m_runner;
};

// The page set-up of a report, shown through the dialogs seam: the
// system's dialog for the default printer, or, where there is no printer
// (jobs spooled to PDF), PageSetupDialog. OK takes the paper and
// orientation chosen (and the margins in PageSetupDialog) and prepares the
// report again. Returns the dialog's modal result.
int pageSetup(Report *report, QWidget *parent = nullptr);

// Paper, orientation and margins in millimetres.
class PageSetupDialog : public KDialog {
    Q_OBJECT
public:
    PageSetupDialog(const QSizeF &paperMm, QPageLayout::Orientation o, const QMarginsF &marginsMm,
                    QWidget *parent = nullptr);
    QSizeF paperSize() const;
    QPageLayout::Orientation orientation() const;
    QMarginsF margins() const;

    QComboBox *cbPaper;
    QDoubleSpinBox *edWidth, *edHeight, *edTop, *edBottom, *edLeft, *edRight;
    QRadioButton *rbPortrait, *rbLandscape;
    QPushButton *btnOK, *btnCancel;
};

} // namespace ktv::report
