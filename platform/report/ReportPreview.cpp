/*
 * Shows a prepared report page by page, prints it and changes its page set-up. The dialog prepares
 * the report when needed and hands it to the preview widget; its buttons then move the widget's
 * page, and the widget's pageChanged signal comes back to update the label and the buttons. An
 * accepted page set-up changes the report and prepares it again. When the report signals that it
 * is prepared, the widget brings its page number back into range and redraws.
 */
#include "platform/report/ReportPreview.h"
#include "platform/print/PrintService.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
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
    // Without this, a report that is no longer shown would still redraw the widget when it is
    // prepared again.
    if (m_report) disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    // A new preparation can leave fewer pages, so the page number is clamped first: on page 5 with
    // 3 pages left it becomes 3. The extra refresh is needed because setPageNumber returns without
    // drawing when the number stays the same.
    if (m_report) connect(m_report, &Report::prepared, this, [this] { setPageNumber(m_page); refresh(); });
    // Set directly, so pageChanged is not emitted here; PreviewDialog calls showPage itself after
    // handing over the report.
    m_page = 1;
    refresh();
}

int PreviewWidget::pageCount() const
{
    // m_report is a QPointer and turns null when the report is deleted, so the count then falls to
    // 0.
    return m_report && m_report->isPrepared() ? m_report->pageCount() : 0;
}

void PreviewWidget::setPageNumber(int page)
{
    // The upper limit is at least 1, so the number stays valid with no pages: a request for page 4
    // of 0 gives min(4, 1) = 1.
    const int p = std::max(1, std::min(page, std::max(1, pageCount())));
    if (p == m_page) return;
    m_page = p;
    // The image is redrawn before the signal goes out, so a slot that reads pageImage() gets the
    // new page.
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
    // Covers no report, a deleted one, one not yet prepared and one without pages. The old picture
    // is cleared so that it does not stay on screen.
    if (pageCount() == 0) {
        m_image = QImage();
        m_label->setPixmap(QPixmap());
        return;
    }
    // Zoom works by drawing the page at another resolution, not by stretching a finished picture:
    // a 96 dpi screen at 150 percent asks for 144 dpi.
    const double dpi = logicalDpiX() * m_zoom / 100.0;
    // The report counts its pages from 0, the widget from 1.
    m_image = m_report->pageImage(m_page - 1, dpi);
    m_label->setPixmap(QPixmap::fromImage(m_image));
}

PreviewDialog::PreviewDialog(Report *report, const QString &caption, QWidget *parent) : KDialog(parent)
{
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(caption);
    resize(800, 600);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so Enter could otherwise turn a page or
        // start a print.
        b->setAutoDefault(false);
        return b;
    };
    BtnPrior = button("BtnPrior", QStringLiteral("上一页"));
    BtnNext = button("BtnNext", QStringLiteral("下一页"));
    BtnSetup = button("BtnSetup", QStringLiteral("打印设置"));
    BtnPrint = button("BtnPrint", QStringLiteral("开始打印"));
    BtnClose = button("BtnClose", QStringLiteral("关闭"));
    LabelPage = new QLabel(this);
    LabelPage->setObjectName(QStringLiteral("LabelPage"));
    Preview = new PreviewWidget(this, QStringLiteral("Preview"));
    // The report must not be null. It is prepared before the widget connects to it, so the first
    // drawing comes from setReport.
    if (!report->isPrepared()) report->prepare();
    Preview->setReport(report);

    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {BtnPrior, BtnNext}) bar->addWidget(b);
    bar->addWidget(LabelPage);
    bar->addStretch(1);
    for (QPushButton *b : {BtnSetup, BtnPrint, BtnClose}) bar->addWidget(b);
    auto *l = new QVBoxLayout(this);
    l->addLayout(bar);
    l->addWidget(Preview, 1);

    // No range check is needed here or for the next button, since setPageNumber clamps the number.
    connect(BtnPrior, &QPushButton::clicked, this, [this] { Preview->setPageNumber(Preview->pageNumber() - 1); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { Preview->setPageNumber(Preview->pageNumber() + 1); });
    connect(BtnSetup, &QPushButton::clicked, this, [this] {
        if (Preview->report()) pageSetup(Preview->report(), this);
        // A new set-up can change the page count while the current page stays the same. No
        // pageChanged comes then, so the label and buttons are updated here.
        showPage();
    });
    connect(BtnPrint, &QPushButton::clicked, this, &PreviewDialog::printReport);
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Preview, &PreviewWidget::pageChanged, this, [this] { showPage(); });
    showPage();
}

void PreviewDialog::printReport()
{
    if (!Preview->report()) return;
    const auto print = [this] { Preview->report()->print(); };
    if (m_runner) {
        done(m_runner(print) ? mrOk : mrCancel);
        return;
    }
    // Qt does not support exceptions leaving a slot, so a failed print is caught and shown here,
    // and the early return keeps the window open for another try.
    try {
        print();
    } catch (...) {
        Application::showException(std::current_exception());
        return;
    }
    done(mrOk);
}

void PreviewDialog::showPage()
{
    // With no pages the number is 1 and the count 0, so both page buttons are disabled.
    LabelPage->setText(QStringLiteral("第 %1 页，共 %2 页").arg(Preview->pageNumber()).arg(Preview->pageCount()));
    BtnPrior->setEnabled(Preview->pageNumber() > 1);
    BtnNext->setEnabled(Preview->pageNumber() < Preview->pageCount());
}

namespace {
// Sizes are upright, in millimetres. An entry's position is also its index in cbPaper, and the
// index after the last entry means a custom size.
struct Paper { const char *name; double w, h; };
constexpr Paper kPapers[] = {{"A4 (210 × 297 mm)", 210, 297}, {"A5 (148 × 210 mm)", 148, 210},
                             {"B5 (176 × 250 mm)", 176, 250}, {"Letter (216 × 279 mm)", 215.9, 279.4}};

// Decimals and range must be set before the value, because setValue rounds and clamps to them:
// under Qt's default maximum of 99.99 a width of 210 would be cut.
QDoubleSpinBox *mmBox(QWidget *parent, const char *name, double value, double max)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setDecimals(1);
    b->setRange(0, max);
    b->setSuffix(QStringLiteral(" mm"));
    b->setValue(value);
    return b;
}
} // namespace

PageSetupDialog::PageSetupDialog(const QSizeF &paperMm, QPageLayout::Orientation o, const QMarginsF &m, QWidget *parent)
    : KDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("打印设置"));
    cbPaper = new QComboBox(this);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    for (const Paper &p : kPapers) cbPaper->addItem(QString::fromUtf8(p.name));
    cbPaper->addItem(QStringLiteral("自定义"));
    edWidth = mmBox(this, "edWidth", paperMm.width(), 2000);
    edHeight = mmBox(this, "edHeight", paperMm.height(), 5000);
    rbPortrait = new QRadioButton(QStringLiteral("纵向"), this);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(QStringLiteral("横向"), this);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    (o == QPageLayout::Landscape ? rbLandscape : rbPortrait)->setChecked(true);
    edTop = mmBox(this, "edTop", m.top(), 100);
    edBottom = mmBox(this, "edBottom", m.bottom(), 100);
    edLeft = mmBox(this, "edLeft", m.left(), 100);
    edRight = mmBox(this, "edRight", m.right(), 100);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // Starts at the custom index, 4, and moves to a listed paper only when both sides are within
    // 0.5 mm. A size of 216 × 279 matches Letter (215.9 × 279.4), while 297 × 210 matches nothing,
    // since the sides are not swapped.
    int paper = int(std::size(kPapers));
    for (int i = 0; i < int(std::size(kPapers)); ++i)
        if (qAbs(kPapers[i].w - paperMm.width()) < 0.5 && qAbs(kPapers[i].h - paperMm.height()) < 0.5) paper = i;
    cbPaper->setCurrentIndex(paper);
    // A listed paper writes its exact size into the boxes and locks them. Choosing the custom
    // entry unlocks them and keeps the last values as a starting point.
    auto paperChanged = [this](int i) {
        const bool custom = i >= int(std::size(kPapers));
        edWidth->setEnabled(custom);
        edHeight->setEnabled(custom);
        if (!custom) {
            edWidth->setValue(kPapers[i].w);
            edHeight->setValue(kPapers[i].h);
        }
    };
    // Called by hand because the index was set before the signal is connected.
    paperChanged(paper);
    connect(cbPaper, &QComboBox::currentIndexChanged, this, paperChanged);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("纸张："), cbPaper);
    auto *size = new QHBoxLayout;
    size->addWidget(edWidth);
    size->addWidget(new QLabel(QStringLiteral("×"), this));
    size->addWidget(edHeight);
    form->addRow(QStringLiteral("宽 × 高："), size);
    auto *orient = new QHBoxLayout;
    orient->addWidget(rbPortrait);
    orient->addWidget(rbLandscape);
    form->addRow(QStringLiteral("方向："), orient);
    form->addRow(QStringLiteral("上边距："), edTop);
    form->addRow(QStringLiteral("下边距："), edBottom);
    form->addRow(QStringLiteral("左边距："), edLeft);
    form->addRow(QStringLiteral("右边距："), edRight);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

QSizeF PageSetupDialog::paperSize() const { return QSizeF(edWidth->value(), edHeight->value()); }
QPageLayout::Orientation PageSetupDialog::orientation() const
{
    return rbLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
}
QMarginsF PageSetupDialog::margins() const
{
    // QMarginsF takes left, top, right, bottom, which is not the order of the boxes on the form.
    return QMarginsF(edLeft->value(), edTop->value(), edRight->value(), edBottom->value());
}

int pageSetup(Report *report, QWidget *parent)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // A spool directory selects the built-in dialog even when the system has a default printer.
    if (info.isNull() || !print::spoolDir().isEmpty()) {
        PageSetupDialog dialog(report->paperSize(), report->orientation(), report->margins(), parent);
        const int rc = dlg::showModal(&dialog);
        if (rc == mrOk) {
            report->setPage(dialog.paperSize(), dialog.orientation(), dialog.margins());
            report->prepare();
        }
        return rc;
    }
    // This printer only carries the report's paper and orientation into the system dialog and the
    // choice back out; nothing is printed on it.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageSize(QPageSize(report->paperSize(), QPageSize::Millimeter));
    printer.setPageOrientation(report->orientation());
    QPageSetupDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("QPageSetupDialog"));
    const int rc = dlg::showModal(&dialog);
    if (rc == mrOk) {
        const QPageLayout l = printer.pageLayout();
        // The page size does not have its sides swapped for landscape, so the orientation is taken
        // over separately.
        report->setPaperSize(l.pageSize().size(QPageSize::Millimeter));
        report->setOrientation(l.orientation());
        report->prepare();
    }
    return rc;
}

} // namespace ktv::report
