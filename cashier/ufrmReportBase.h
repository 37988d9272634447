#pragma once
// TfrmRepBase: the base form of the cashier's summary reports. A report
// shows its rows in a grid, previews them as a printed page inside the form
// and prints them. A derived report puts its filters on pnlContainer,
// designs its page on qrReport and supplies its rows by overriding
// GetReportDataSet.
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include "platform/report/Report.h"
#include "cashier/ufrmRepPreview.h"
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

namespace ktv::cashier {

// The grid model of a report: numbers right-aligned.
class TReportGridModel : public DatasetModel {
    Q_OBJECT
public:
    using DatasetModel::DatasetModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class TfrmRepBase : public KDialog {
    Q_OBJECT
public:
    explicit TfrmRepBase(QWidget *owner = nullptr);
    ~TfrmRepBase() override;

    // The dataset of the report's rows; the base has none.
    virtual Dataset *GetReportDataSet();
    // Binds the rows to the grid and to the report's page.
    void BindReportData();
    // The current preview frame (none before the first preview).
    TfrmRepPreview *previewFrame() const { return m_preview; }

    QWidget *PanelTopBar;
    QLabel *Image1;
    QWidget *pnlContainer;
    QToolButton *sbCreateReport, *sbPrintPreview, *sbPrint, *SpeedButton1;
    QStackedWidget *pcControl;
    QWidget *tsGrid, *tsReports;
    QTableView *DBAdvGrid;
    QWidget *pnlReport;
    report::Report *qrReport;
    // The data source of the rows (the grid's model); none before binding.
    QPointer<TReportGridModel> dsData;
    // Grid columns of the derived report (all fields when empty).
    QList<DatasetModel::Column> gridColumns;

public slots:
    void sbCreateReportClick();
    void sbPrintPreviewClick();
    void sbPrintClick();
    void SpeedButton1Click();
    void qrReportPreview();

private:
    QPointer<TfrmRepPreview> m_preview;
};

} // namespace ktv::cashier
