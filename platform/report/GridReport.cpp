#include "platform/report/GridReport.h"
#include <QAbstractItemModel>
#include <algorithm>

namespace ktv::report {

namespace {

constexpr double kPadMm = 2.0;   // the air on both sides of a cell's text, with some to spare

// The grid's rows once for every group of columns that shares a page
// width: row r of group g is row g × rows + r, and field "c<i>" is the
// i-th column of that group.
class SlicedRows : public DataSource {
public:
    SlicedRows(QVector<QStringList> cells, QList<QList<int>> slices) : m_cells(std::move(cells)), m_slices(std::move(slices)) {}
    int rows() const { return int(m_cells.size()); }
    int slice(int row) const { return rows() ? row / rows() : 0; }
    int rowCount() const override { return rows() * int(m_slices.size()); }
    QVariant value(int row, const QString &field) const override
    {
        if (row < 0 || row >= rowCount()) return {};
        const QList<int> &columns = m_slices.at(slice(row));
        const int i = field.mid(1).toInt();
        if (i < 0 || i >= columns.size()) return {};
        return m_cells.at(row % rows()).value(columns.at(i));
    }

private:
    QVector<QStringList> m_cells;
    QList<QList<int>> m_slices;
};

QString slot(int i) { return QStringLiteral("c%1").arg(i); }

} // namespace

void setUpGridReport(Report &report, const QAbstractItemModel &model, const GridPrintSettings &settings)
{
    report.setPage(settings.paperMm, settings.orientation, settings.marginsMm);
    report.font = settings.font;
    const double pageWidth = report.contentWidth();

    // The texts, and each column's width from its widest text.
    const int columnCount = model.columnCount();
    QStringList captions;
    QVector<double> widths(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        captions << model.headerData(c, Qt::Horizontal).toString();
        widths[c] = textWidthMm(settings.font, captions.last());
    }
    QVector<QStringList> cells;
    cells.reserve(model.rowCount());
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columnCount; ++c) {
            row << model.data(model.index(r, c)).toString();
            widths[c] = std::max(widths[c], textWidthMm(settings.font, row.last()));
        }
        cells << row;
    }
    for (double &w : widths) w = std::min(w + kPadMm, pageWidth);

    // Columns side by side as long as they fit the page's width.
    QList<QList<int>> slices;
    double used = pageWidth;
    for (int c = 0; c < columnCount; ++c) {
        if (slices.isEmpty() || used + widths[c] > pageWidth + 1e-6) {
            slices << QList<int>();
            used = 0;
        }
        slices.last() << c;
        used += widths[c];
    }
    if (slices.isEmpty()) slices << QList<int>();
    int slotCount = 0;
    for (const QList<int> &s : slices) slotCount = std::max(slotCount, int(s.size()));
    auto rows = std::make_shared<SlicedRows>(cells, slices);
    report.setDataSource(rows);

    const double lineMm = lineHeightMm(settings.font);
    const double rowMm = lineMm + 1.5;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

    report.pageHeader = Band(BandType::PageHeader, true);
    report.pageHeader.height = settings.headerHeightMm;
    report.pageHeader.addSystem(QRectF(0, 0, pageWidth, settings.headerHeightMm), SystemData::Date, QString(),
                                Qt::AlignRight | Qt::AlignVCenter);

    report.titleBand = Band(BandType::Title, !settings.titleLines.isEmpty());
    report.titleBand.height = lineMm * settings.titleLines.size();
    for (int i = 0; i < settings.titleLines.size(); ++i)
        report.titleBand.addText(QRectF(0, i * lineMm, pageWidth, lineMm), settings.titleLines[i], Qt::AlignCenter);

    // Which group of columns the page shows: the first page the first
    // group, later pages the group of the rows placed last.
    auto current = std::make_shared<int>(0);
    auto x = [slices, widths](int s, int i) {
        double at = 0;
        for (int k = 0; k < i; ++k) at += widths[slices[s][k]];
        return at;
    };
    report.columnHeader = Band(BandType::ColumnHeader, true);
    report.columnHeader.height = rowMm;
    report.detail = Band(BandType::Detail, true);
    report.detail.height = rowMm;
    report.detail.canGrow = true;
    for (int i = 0; i < slotCount; ++i) {
        // Each slot is placed and sized for the group shown when it is printed.
        auto place = [slices, widths, x, i](int s, Item &it) {
            if (i >= slices[s].size()) {
                it.visible = false;
                return;
            }
            it.rect = QRectF(x(s, i), it.rect.top(), widths[slices[s][i]], it.rect.height());
        };
        report.columnHeader.addText(QRectF(0, 0, 1, rowMm), QString(), Qt::AlignCenter)
            .setFrame(Frame::box())
            .onPrint = [place, current, captions, slices, i](const Context &c, Item &it) {
            if (c.pageNumber <= 1) *current = 0;
            place(*current, it);
            if (it.visible) it.text = captions.value(slices[*current][i]);
        };
        Item &cell = report.detail.addField(QRectF(0, 0, 1, rowMm), slot(i), left).setFrame(Frame::box()).wrap();
        cell.onPrint = [place, rows](const Context &c, Item &it) { place(rows->slice(c.row), it); };
    }
    // A new group of columns starts on a page of its own.
    Group group;
    group.name = QStringLiteral("columns");
    group.key = [rows](const Context &c) { return QString::number(rows->slice(c.row)); };
    group.header.height = 0;
    group.header.forceNewPage = true;
    group.header.beforePrint = [rows, current](const Context &c) {
        *current = rows->slice(c.row);
        return true;
    };
    report.groups = {group};
}

} // namespace ktv::report
