#include "ReportPreview.h"
#include "Dialogs.h"
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace ktv::report {

PreviewWidget::PreviewWidget(QWidget *parent, const QString &objectName) : QScrollArea(parent)
{
    setObjectName(objectName);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("QLabel { background: #808080; }"));
    setWidget(m_label);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
}

void PreviewWidget::setReport(Report *report)
{
    if (m_report) disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    if (m_report) connect(m_report, &Report::prepared, this, [this] { setPageNumber(m_page); refresh(); });
    m_page = 1;
    refresh();
}

int PreviewWidget::pageCount() const
{
    return m_report && m_report->isPrepared() ? m_report->pageCount() : 0;
}

void PreviewWidget::setPageNumber(int page)
{
    const int p = std::max(1, std::min(page, std::max(1, pageCount())));
    if (p == m_page) return;
    m_page = p;
    refresh();
    emit pageChanged(m_page);
}

void PreviewWidget::setZoom(int percent)
{
    const int z = std::max(10, std::min(percent, 500));
    if (z == m_zoom) return;
    m_zoom = z;
    refresh();
    emit zoomChanged(m_zoom);
}

void PreviewWidget::refresh()
{
    if (pageCount() == 0) {
        m_image = QImage();
        m_label->setPixmap(QPixmap());
        return;
    }
    const double dpi = logicalDpiX() * m_zoom / 100.0;
    m_image = m_report->pageImage(m_page - 1, dpi);
    m_label->setPixmap(QPixmap::fromImage(m_image));
}

int pageSetup(Report *report, QWidget *parent)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    QPrinter printer(QPrinter::HighResolution);
    if (info.isNull()) printer.setOutputFormat(QPrinter::PdfFormat);
    else printer.setPrinterName(info.printerName());
    printer.setPageSize(QPageSize(report->paperSize(), QPageSize::Millimeter));
    printer.setPageOrientation(report->orientation());
    QPageSetupDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("QPageSetupDialog"));
    const int rc = dlg::showModal(&dialog);
    if (rc == mrOk) {
        const QPageLayout l = printer.pageLayout();
        report->setPaperSize(l.pageSize().size(QPageSize::Millimeter));
        report->setOrientation(l.orientation());
        report->prepare();
    }
    return rc;
}

} // namespace ktv::report
