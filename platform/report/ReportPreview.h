#pragma once
// The preview control of a prepared report: one page at a time at a zoom
// in percent, and the page set-up dialog of a report.
#include "Report.h"
#include <QPointer>
#include <QScrollArea>

class QLabel;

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

// The page set-up of a report in the standard dialog (shown through the
// dialogs seam). OK takes the paper and orientation chosen and prepares the
// report again. Returns the dialog's modal result.
int pageSetup(Report *report, QWidget *parent = nullptr);

} // namespace ktv::report
