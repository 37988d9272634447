/*
 * Wraps a report that the caller supplies in a preview control with a tool bar above it.
 * Triggering an action runs the matching slot, which reads the control's current page or zoom and
 * writes back a changed value. This class keeps no page or zoom of its own, so the control holds
 * that state. Print set-up works on the report the control holds.
 */
#include "cashier/ufrmRepPreview.h"
#include <QVBoxLayout>

namespace ktv::cashier {

TfrmRepPreview::TfrmRepPreview(report::Report *report, QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("TfrmRepPreview"));
    tbTools = new QToolBar(this);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    tbTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Making the action a child of this form ties its lifetime to the form. The buttons appear on
    // the bar in the order of the calls.
    auto action = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        tbTools->addAction(a);
        return a;
    };
    actPreviousPage = action("actPreviousPage", QStringLiteral("上一页"));
    actNextPage = action("actNextPage", QStringLiteral("下一页"));
    tbTools->addSeparator();
    actZoomIn = action("actZoomIn", QStringLiteral("放大"));
    actZoomOut = action("actZoomOut", QStringLiteral("缩小"));
    tbTools->addSeparator();
    actPrintSetup = action("actPrintSetup", QStringLiteral("打印设置"));

    QRPreview = new report::PreviewWidget(this, QStringLiteral("QRPreview"));
    QRPreview->setReport(report);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(tbTools);
    l->addWidget(QRPreview, 1);

    connect(actPreviousPage, &QAction::triggered, this, &TfrmRepPreview::actPreviousPageExecute);
    connect(actNextPage, &QAction::triggered, this, &TfrmRepPreview::actNextPageExecute);
    connect(actZoomIn, &QAction::triggered, this, &TfrmRepPreview::actZoomInExecute);
    connect(actZoomOut, &QAction::triggered, this, &TfrmRepPreview::actZoomOutExecute);
    connect(actPrintSetup, &QAction::triggered, this, &TfrmRepPreview::actPrintSetupExecute);
}

void TfrmRepPreview::actPreviousPageExecute() { QRPreview->setPageNumber(QRPreview->pageNumber() - 1); }
void TfrmRepPreview::actNextPageExecute() { QRPreview->setPageNumber(QRPreview->pageNumber() + 1); }
// Zoom moves in fixed steps of 10, so a zoom of 100 becomes 110 here and goes back to 100 with
// actZoomOutExecute.
void TfrmRepPreview::actZoomInExecute() { QRPreview->setZoom(QRPreview->zoom() + 10); }
void TfrmRepPreview::actZoomOutExecute() { QRPreview->setZoom(QRPreview->zoom() - 10); }

void TfrmRepPreview::actPrintSetupExecute()
{
    // The constructor accepts a null report, so set-up opens only when there is one.
    if (QRPreview->report()) report::pageSetup(QRPreview->report(), this);
}

} // namespace ktv::cashier
