#pragma once
// TfrmRepPreview: the preview frame of the cashier's reports: a tool bar
// (previous and next page, zoom in and out, print set-up) over the preview
// control of a prepared report.
#include "platform/report/ReportPreview.h"
#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace ktv::cashier {

class TfrmRepPreview : public QWidget {
    Q_OBJECT
public:
    TfrmRepPreview(report::Report *report, QWidget *owner = nullptr);

    QToolBar *tbTools;
    QAction *actPreviousPage, *actNextPage, *actZoomIn, *actZoomOut, *actPrintSetup;
    report::PreviewWidget *QRPreview;

public slots:
    void actPreviousPageExecute();
    void actNextPageExecute();
    void actZoomInExecute();
    void actZoomOutExecute();
    void actPrintSetupExecute();
};

} // namespace ktv::cashier
