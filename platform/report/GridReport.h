#pragma once
// A grid printed as the grid component prints it: its title lines centred
// at the top of the first page, the print date at the top right of every
// page, the column captions on every page, single borders round every cell,
// and each column as wide as its widest text in the print font (never wider
// than the page, where the text wraps). Nothing is shrunk to fit: columns
// that do not fit beside each other continue on further pages, all rows of
// the first columns, then all rows of the next ones.
#include "platform/report/Report.h"
#include <QStringList>

class QAbstractItemModel;

namespace ktv::report {

struct GridPrintSettings {
    QStringList titleLines;                 // an empty line keeps its height
    QFont font = reportFont(12);
    double headerHeightMm = px(20);         // the strip with the date
    QSizeF paperMm{210, 297};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
};

// Sets the report up to print the texts the model shows now (its rows are
// copied, so the model may change afterwards).
void setUpGridReport(Report &report, const QAbstractItemModel &model, const GridPrintSettings &settings);

} // namespace ktv::report
