#pragma once
// The banded report layer: a page in millimetres with margins, bands
// (title, page header, column header, group header and footer, detail,
// sub-details with their own rows, summary, page footer) holding items
// placed in millimetres (static, field, computed and system-data texts,
// lines and boxes). prepare() lays the rows out on pages, moving a band
// that does not fit to the next page; the pages are then drawn with
// QPainter on a preview, the printing service or a PDF file.
#include "platform/Dataset.h"
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QPainter;

namespace ktv::print { class PrintJob; }

namespace ktv::report {

// ---- rows

// Rows a report walks through by index; reading never moves a dataset's
// current record, so a grid over the same rows stays where it is.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, const QString &field) const = 0;
};

class DatasetSource : public DataSource {
public:
    explicit DatasetSource(Dataset *ds) : m_ds(ds) {}
    Dataset *dataset() const { return m_ds; }
    int rowCount() const override { return m_ds ? m_ds->recordCount() : 0; }
    QVariant value(int row, const QString &field) const override { return m_ds ? m_ds->valueAt(row, field) : QVariant(); }
private:
    QPointer<Dataset> m_ds;
};

// Rows held in memory. Field names are found without regard to ASCII case.
class TableSource : public DataSource {
public:
    TableSource() = default;
    TableSource(const QStringList &fields, const QVector<QVector<QVariant>> &rows = {}) : m_fields(fields), m_rows(rows) {}
    void addRow(const QVector<QVariant> &row) { m_rows.push_back(row); }
    QStringList fields() const { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const override;
private:
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
};

class Report;

// What an item sees when it is printed.
struct Context {
    const Report *report = nullptr;
    const DataSource *data = nullptr;   // rows of the band being printed
    int row = -1;                       // current row of data, -1 outside rows
    int pageNumber = 1;
    QVariant value(const QString &field) const { return data && row >= 0 ? data->value(row, field) : QVariant(); }
    QString text(const QString &field) const;
};

// ---- items and bands

enum class ItemKind { Static, Field, Computed, System, Line, Box };
enum class SystemData { PageNumber, PageCount, PageOfPages, Date, Time, DateTime };
// How a field value becomes text: Auto keeps texts and whole numbers and
// gives other numbers at most two decimals; Money two decimals, exact;
// MoneyCompact without trailing zeros; Whole rounded half up to a whole number.
enum class Format { Auto, Money, MoneyCompact, Whole };

struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double widthMm = 0.2;
    static Frame box(double w = 0.2) { return {true, true, true, true, w}; }
    bool any() const { return left || top || right || bottom; }
};

struct Item {
    QString name;
    ItemKind kind = ItemKind::Static;
    QRectF rect;                       // mm from the band's top left (a line runs from topLeft to bottomRight)
    QString text;                      // static text; the prefix of system data
    QString field;
    std::function<QString(const Context &)> compute;
    SystemData system = SystemData::PageNumber;
    Format format = Format::Auto;
    QFont font;
    bool hasFont = false;              // else the report's font
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;             // else the text is clipped to its rectangle
    bool shrinkToFit = false;          // a text too wide for its rectangle is set smaller
    Frame frame;
    bool visible = true;
    // Runs before each print of the item, on a copy it may change (text,
    // colour, visibility), as a component's print event.
    std::function<void(const Context &, Item &)> onPrint;

    Item &setFont(const QFont &f) { font = f; hasFont = true; return *this; }
    Item &align(Qt::Alignment a) { alignment = a; return *this; }
    Item &setFormat(Format f) { format = f; return *this; }
    Item &setFrame(const Frame &f) { frame = f; return *this; }
    Item &setName(const QString &n) { name = n; return *this; }
    Item &setColor(const QColor &c) { color = c; return *this; }
    Item &wrap(bool w = true) { wordWrap = w; return *this; }
    Item &shrink(bool s = true) { shrinkToFit = s; return *this; }
};

enum class BandType { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, SubDetailHeader,
                      SubDetail, SubDetailFooter, Summary, PageFooter };

class Band {
public:
    explicit Band(BandType type = BandType::Detail, bool enabled = false) : type(type), enabled(enabled) {}
    BandType type;
    QString name;
    bool enabled;
    double height = 8;                 // mm
    bool canGrow = false;              // grows to hold its word-wrapped texts
    bool forceNewPage = false;         // starts a new page unless the page holds no band of the body yet
    Frame frame;                       // lines around the band
    // Runs before each print; false leaves this print out.
    std::function<bool(const Context &)> beforePrint;
    QList<Item> items;

    Item &addText(const QRectF &mm, const QString &text, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);
    Item &addField(const QRectF &mm, const QString &field, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);
    Item &addComputed(const QRectF &mm, const std::function<QString(const Context &)> &fn,
                      Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);
    Item &addSystem(const QRectF &mm, SystemData what, const QString &prefix = QString(),
                    Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);
    Item &addLine(const QPointF &fromMm, const QPointF &toMm, double widthMm = 0.2);
    Item &addBox(const QRectF &mm, double widthMm = 0.2);
    Item *item(const QString &name);
};

struct Group {
    QString name;
    QString field;                                   // rows with equal values form a group
    std::function<QString(const Context &)> key;     // or a key of its own
    Band header{BandType::GroupHeader, true};
    Band footer{BandType::GroupFooter, false};
};

// Rows of another source printed after each record of the report's rows
// (once when the report has no rows of its own), with a head and a foot.
struct SubDetail {
    QString name;
    std::shared_ptr<DataSource> data;
    Band header{BandType::SubDetailHeader, false};
    Band detail{BandType::SubDetail, true};
    Band footer{BandType::SubDetailFooter, false};
    bool printIfEmpty = false;                       // head and foot even without rows
};

// A laid-out item: where it goes on its page and what it shows.
struct PlacedItem {
    Item item;              // the item as printed (text resolved but page count)
    QRectF rect;            // mm from the paper's top left
};

struct Page {
    QVector<PlacedItem> items;
};

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr, const QString &objectName = QString());
    ~Report() override;

    // ---- page
    void setPage(const QSizeF &paperMm, QPageLayout::Orientation o, const QMarginsF &marginsMm);
    void setPaperSize(const QSizeF &mm) { m_paper = mm; m_prepared = false; }
    void setOrientation(QPageLayout::Orientation o) { m_orientation = o; m_prepared = false; }
    void setMargins(const QMarginsF &mm) { m_margins = mm; m_prepared = false; }
    QSizeF paperSize() const { return m_paper; }      // as given (portrait)
    QPageLayout::Orientation orientation() const { return m_orientation; }
    QMarginsF margins() const { return m_margins; }
    QSizeF pageSizeMm() const;                        // as printed, turned for landscape
    double contentWidth() const;                      // between the side margins

    QString title;
    QFont font;
    bool firstPageHeader = true;                      // page header on the first page too
    bool lastPageFooter = true;                       // page footer on the last page too

    // ---- bands
    Band titleBand{BandType::Title};
    Band pageHeader{BandType::PageHeader};
    Band columnHeader{BandType::ColumnHeader};
    Band detail{BandType::Detail, true};
    Band summary{BandType::Summary};
    Band pageFooter{BandType::PageFooter};
    QList<Group> groups;
    QList<SubDetail> subDetails;
    QList<Band *> bands();
    Item *findItem(const QString &name);

    // ---- rows
    void setDataSource(std::shared_ptr<DataSource> data);
    void setDataset(Dataset *ds);
    DataSource *dataSource() const { return m_data.get(); }
    Dataset *dataset() const;
    bool hasData() const { return bool(m_data); }

    // ---- pages
    void prepare();
    bool isPrepared() const { return m_prepared; }
    int pageCount() const { return int(m_pages.size()); }
    const Page &page(int index) const { return m_pages.at(index); }
    // All texts of the prepared pages, page by page (tests, look-ups).
    QStringList pageTexts(int index) const;
    // Draws a prepared page with the painter's origin at the paper's corner.
    void renderPage(QPainter *p, int index, double dotsPerMm) const;
    QImage pageImage(int index, double dpi) const;
    // Prepares and prints through the printing service; returns where it went.
    QString print();
    // Prepares and writes a PDF file; returns the path.
    QString exportPdf(const QString &path);

signals:
    void prepared();

private:
    friend class Layout;
    QSizeF m_paper{210, 297};
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    std::shared_ptr<DataSource> m_data;
    QVector<Page> m_pages;
    bool m_prepared = false;
    void writeJob(print::PrintJob &job);
};

// Helpers for layouts given in 96-dpi screen pixels.
inline double px(double pixels) { return pixels * 25.4 / 96.0; }
// The report font: the CJK family list at a point size.
QFont reportFont(double pointSize, bool bold = false);
// A font given in pixels at 96 dpi.
inline QFont pixelFont(double pixels, bool bold = false) { return reportFont(pixels * 72.0 / 96.0, bold); }
// Text of a value in a format.
QString formatValue(const QVariant &v, Format f);
// The width of a text in a font, in mm, as the layout measures it.
double textWidthMm(const QFont &f, const QString &text);
// The height of a line of text in a font, in mm.
double lineHeightMm(const QFont &f);

} // namespace ktv::report

