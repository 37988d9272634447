/*
 * Turns a report's bands and rows into pages of placed items, measured in millimetres, and draws
 * those pages on any painter. A Layout run walks the rows once, breaks pages and stores each item
 * with its text already resolved in m_pages. Page texts, images, printing and PDF output read only
 * that stored result, so prepare() has to run before pageTexts(), renderPage() or pageImage()
 * shows anything. print() and exportPdf() call it themselves. Changing the page or the data source
 * clears the prepared flag but leaves the old pages in place until the next prepare().
 */
#include "platform/report/Report.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Money.h"
#include "platform/print/PrintService.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace ktv::report {

// ---- rows

QVariant TableSource::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size()) return {};
    // The first field that matches wins when names repeat. A row shorter than the field list gives
    // an invalid value for its missing cells.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0) return m_rows[row].value(i);
    return {};
}

QString Context::text(const QString &field) const
{
    // The null check comes first because a null of a numeric type could otherwise turn into "0".
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

// ---- formatting

QFont reportFont(double pointSize, bool bold)
{
    QFont f = uiFont(10, bold);
    f.setPointSizeF(pointSize);
    return f;
}

QString formatValue(const QVariant &v, Format f)
{
    if (!v.isValid() || v.isNull()) return QString();
    switch (f) {
    case Format::Money:
        return Money::fromVariant(v).toString();
    case Format::MoneyCompact:
        return Money::fromVariant(v).toDisplay();
    case Format::Whole:
        return QString::number(Money::fromVariant(v).wholeRounded());
    case Format::Auto:
        break;
    }
    // Only Auto gets here. Floating-point values go through Money for their display form, while
    // whole numbers and texts keep their own.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromVariant(v).toDisplay();
    default:
        return v.toString();
    }
}

// ---- bands

namespace {
Item makeItem(ItemKind kind, const QRectF &mm, Qt::Alignment a)
{
    Item it;
    it.kind = kind;
    it.rect = mm;
    it.alignment = a;
    return it;
}
} // namespace

// The reference points into items, so it holds only until the next item is added, which may move
// the list. Finish setting up one item before adding another. The same goes for the other add
// methods.
Item &Band::addText(const QRectF &mm, const QString &text, Qt::Alignment a)
{
    Item it = makeItem(ItemKind::Static, mm, a);
    it.text = text;
    items << it;
    return items.last();
}

Item &Band::addField(const QRectF &mm, const QString &field, Qt::Alignment a)
{
    Item it = makeItem(ItemKind::Field, mm, a);
    it.field = field;
    items << it;
    return items.last();
}

Item &Band::addComputed(const QRectF &mm, const std::function<QString(const Context &)> &fn, Qt::Alignment a)
{
    Item it = makeItem(ItemKind::Computed, mm, a);
    it.compute = fn;
    items << it;
    return items.last();
}

Item &Band::addSystem(const QRectF &mm, SystemData what, const QString &prefix, Qt::Alignment a)
{
    Item it = makeItem(ItemKind::System, mm, a);
    it.system = what;
    it.text = prefix;
    items << it;
    return items.last();
}

Item &Band::addLine(const QPointF &fromMm, const QPointF &toMm, double widthMm)
{
    // The rectangle only carries the two end points, so its width or height may be negative for a
    // line that runs left or up. The frame's width serves as the pen width, with all four sides
    // left off.
    Item it = makeItem(ItemKind::Line, QRectF(fromMm, toMm), Qt::AlignLeft);
    it.frame.widthMm = widthMm;
    items << it;
    return items.last();
}

Item &Band::addBox(const QRectF &mm, double widthMm)
{
    Item it = makeItem(ItemKind::Box, mm, Qt::AlignLeft);
    it.frame = Frame::box(widthMm);
    items << it;
    return items.last();
}

// Returns the first item with that name, or null. The pointer goes stale once items are added to
// the band.
Item *Band::item(const QString &name)
{
    for (Item &it : items)
        if (it.name == name) return &it;
    return nullptr;
}

// ---- report

Report::Report(QObject *parent, const QString &objectName) : QObject(parent)
{
    setObjectName(objectName);
    font = reportFont(9);
}

Report::~Report() = default;

void Report::setPage(const QSizeF &paperMm, QPageLayout::Orientation o, const QMarginsF &marginsMm)
{
    m_paper = paperMm;
    m_orientation = o;
    m_margins = marginsMm;
    // Only the flag is cleared; pages laid out earlier stay readable until prepare() replaces
    // them.
    m_prepared = false;
}

QSizeF Report::pageSizeMm() const
{
    QSizeF s = m_paper;
    const bool wide = s.width() > s.height();
    // Turns the paper only when its shape disagrees with the orientation: 210 × 297 in landscape
    // becomes 297 × 210, while paper given as 297 × 210 stays as it is.
    if ((m_orientation == QPageLayout::Landscape) != wide) s.transpose();
    return s;
}

double Report::contentWidth() const { return pageSizeMm().width() - m_margins.left() - m_margins.right(); }

// The pointers lead into the report's own members and into the groups and subDetails lists, so
// they must not be kept across changes to those lists. The order also decides which item
// findItem() returns when a name occurs in several bands.
QList<Band *> Report::bands()
{
    QList<Band *> out{&titleBand, &pageHeader, &columnHeader, &detail, &summary, &pageFooter};
    for (Group &g : groups) out << &g.header << &g.footer;
    for (SubDetail &s : subDetails) out << &s.header << &s.detail << &s.footer;
    return out;
}

Item *Report::findItem(const QString &name)
{
    for (Band *b : bands())
        if (Item *it = b->item(name)) return it;
    return nullptr;
}

void Report::setDataSource(std::shared_ptr<DataSource> data)
{
    m_data = std::move(data);
    m_prepared = false;
}

void Report::setDataset(Dataset *ds)
{
    // A null dataset removes the source altogether, and the layout then prints the detail band
    // once without a row.
    setDataSource(ds ? std::make_shared<DatasetSource>(ds) : nullptr);
}

// Null when the rows come from another kind of source, and also after the dataset itself has been
// destroyed.
Dataset *Report::dataset() const
{
    const auto *s = dynamic_cast<const DatasetSource *>(m_data.get());
    return s ? s->dataset() : nullptr;
}

// ---- layout

namespace {
// Texts are measured at a fixed fine resolution so that the layout in
// millimetres does not depend on the device that draws it.
constexpr double kMeasureDpi = 1200.0;

const QImage &measureDevice()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // Font metrics turn point sizes into dots by the device's resolution, so the image has to
        // carry it: 1200 / 0.0254 rounds to 47244 dots per metre.
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

double textHeightMm(const QFont &f, double widthMm, const QString &text)
{
    const double dpmm = kMeasureDpi / 25.4;
    const QFontMetricsF fm(f, &measureDevice());
    // The very tall rectangle leaves the height open, so that only the width decides where the
    // text wraps.
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthMm * dpmm, 1e7), Qt::TextWordWrap, text);
    return r.height() / dpmm;
}

// The air between a framed cell's border and its text.
constexpr double kCellPadMm = 0.6;
} // namespace

double textWidthMm(const QFont &f, const QString &text)
{
    const QFontMetricsF fm(f, &measureDevice());
    return fm.horizontalAdvance(text) / (kMeasureDpi / 25.4);
}

double lineHeightMm(const QFont &f)
{
    const QFontMetricsF fm(f, &measureDevice());
    return fm.height() / (kMeasureDpi / 25.4);
}

// One pass over the report, used once by prepare(). It appends to the report's pages, and y is
// where the next band goes on the last page. The page size and margins are copied at the start.
class Layout {
public:
    Layout(Report &r) : rep(r), page(r.pageSizeMm()), m(r.margins()) {}

    void run()
    {
        rep.m_pages.clear();
        // The time is taken once, so that every page shows the same date and time.
        now = Clock::now();
        openPage();
        DataSource *data = rep.m_data.get();
        // Without a source the loop runs once with row -1, so a report of fixed texts still prints
        // its detail. A source with no rows prints no detail and no group bands, but still the
        // page heads and the summary.
        const int rows = data ? data->rowCount() : 1;
        QVector<QString> keys(rep.groups.size());
        Context last = ctx(data, -1);
        for (int r = 0; r < rows; ++r) {
            const Context c = ctx(data, data ? r : -1);
            int changed = -1;
            for (int g = 0; g < rep.groups.size(); ++g) {
                const QString k = groupKey(rep.groups[g], c);
                // The search stops at the outermost group that changed, and every group inside it
                // restarts too. With keys (A, 1) followed by (B, 1), changed is 0 and both groups
                // close and reopen, although the inner key is the same.
                if (r == 0 || k != keys[g]) { changed = g; break; }
            }
            if (changed >= 0) {
                // Footers close from the innermost group outwards and get the previous row,
                // because c already belongs to the new group.
                if (r > 0)
                    for (int g = int(rep.groups.size()) - 1; g >= changed; --g) place(rep.groups[g].footer, last);
                for (int g = changed; g < rep.groups.size(); ++g) {
                    keys[g] = groupKey(rep.groups[g], c);
                    place(rep.groups[g].header, c);
                }
            }
            place(rep.detail, c);
            for (SubDetail &s : rep.subDetails) subDetail(s);
            last = c;
        }
        if (rows > 0)
            for (int g = int(rep.groups.size()) - 1; g >= 0; --g) place(rep.groups[g].footer, last);
        place(rep.summary, ctx(data, -1));
        closePages();
    }

private:
    Report &rep;
    QSizeF page;
    QMarginsF m;
    QDateTime now;
    double y = 0;
    bool bodyOnPage = false;   // a band of the report's body stands on the page

    Context ctx(const DataSource *d, int row) const
    {
        Context c;
        c.report = &rep;
        c.data = d;
        c.row = row;
        c.pageNumber = int(rep.m_pages.size());
        return c;
    }

    static QString groupKey(const Group &g, const Context &c)
    {
        // A key function's result is compared as it is; field values are trimmed, so trailing
        // blanks do not split a group.
        if (g.key) return g.key(c);
        return c.text(g.field).trimmed();
    }

    double bottomLimit() const
    {
        // The footer's room is kept free on every page, even on a last page that leaves the footer
        // out, since the layout cannot know yet which page is last. A 297 mm page with a 10 mm
        // margin and an 8 mm footer ends at 279.
        const double foot = rep.pageFooter.enabled ? rep.pageFooter.height : 0;
        return page.height() - m.bottom() - foot;
    }

    void openPage()
    {
        // The page is added before the context is made, because the page number is the count of
        // pages so far.
        rep.m_pages.push_back(Page());
        y = m.top();
        bodyOnPage = false;
        const int n = int(rep.m_pages.size());
        const Context c = ctx(rep.m_data.get(), -1);
        // These bands go through put() and not place(), so they cannot trigger another page break,
        // their beforePrint is not called, and they do not count as body.
        if (rep.pageHeader.enabled && (n > 1 || rep.firstPageHeader)) put(rep.pageHeader, c, height(rep.pageHeader, c));
        if (n == 1 && rep.titleBand.enabled) put(rep.titleBand, c, height(rep.titleBand, c));
        if (rep.columnHeader.enabled) put(rep.columnHeader, c, height(rep.columnHeader, c));
    }

    // The page footers go on last, when the number of pages is known.
    void closePages()
    {
        if (!rep.pageFooter.enabled) return;
        const int count = int(rep.m_pages.size());
        for (int i = 0; i < count; ++i) {
            // A single page keeps its footer even when lastPageFooter is off.
            if (i == count - 1 && !rep.lastPageFooter && count > 1) continue;
            Context c = ctx(rep.m_data.get(), -1);
            c.pageNumber = i + 1;
            if (rep.pageFooter.beforePrint && !rep.pageFooter.beforePrint(c)) continue;
            placeItems(rep.pageFooter, c, page.height() - m.bottom() - rep.pageFooter.height, rep.pageFooter.height,
                       rep.m_pages[i]);
        }
    }

    void subDetail(SubDetail &s)
    {
        const int rows = s.data ? s.data->rowCount() : 0;
        if (rows == 0 && !s.printIfEmpty) return;
        // The sub-detail's bands see its own source, not the report's current row; head and foot
        // get row -1.
        const Context none = ctx(s.data.get(), -1);
        place(s.header, none);
        for (int r = 0; r < rows; ++r) place(s.detail, ctx(s.data.get(), r));
        place(s.footer, none);
    }

    double height(const Band &b, const Context &c) const
    {
        double h = b.height;
        if (!b.canGrow) return h;
        for (const Item &orig : b.items) {
            if (!orig.wordWrap || (orig.kind != ItemKind::Static && orig.kind != ItemKind::Field
                                   && orig.kind != ItemKind::Computed))
                continue;
            Item it = orig;
            if (!it.hasFont) { it.font = rep.font; it.hasFont = true; }
            // The handler runs here on a throwaway copy and again in placeItems(), so in a growing
            // band it must give the same result when called twice.
            if (it.onPrint) it.onPrint(c, it);
            if (!it.visible) continue;
            const double need = textHeightMm(it.font, it.rect.width(), resolve(it, c));
            // Keeps the space above and below the text. In an 8 mm band, an item from 1 to 7 whose
            // text needs 10 gives 1 + 10 + 1 = 12.
            h = std::max(h, it.rect.top() + need + (b.height - it.rect.bottom()));
        }
        return h;
    }

    void place(const Band &b, const Context &base)
    {
        if (!b.enabled) return;
        Context c = base;
        c.pageNumber = int(rep.m_pages.size());
        // Runs before any page break, so it still sees the old page number. Returning false leaves
        // y and the page untouched.
        if (b.beforePrint && !b.beforePrint(c)) return;
        const double h = height(b, c);
        // A band that does not fit moves to the next page; one taller than a
        // whole page stands alone on its page.
        if ((b.forceNewPage || y + h > bottomLimit() + 1e-6) && bodyOnPage) {
            // Opening the page prints the column header, whose handlers can therefore use what
            // beforePrint has just stored; the grid report picks its group of columns this way.
            // The page number is then refreshed for the band's own items.
            openPage();
            c.pageNumber = int(rep.m_pages.size());
        }
        put(b, c, h);
        // A band of zero height counts as body too.
        bodyOnPage = true;
    }

    void put(const Band &b, const Context &c, double h)
    {
        placeItems(b, c, y, h, rep.m_pages.last());
        y += h;
    }

    QString resolve(const Item &it, const Context &c) const
    {
        switch (it.kind) {
        case ItemKind::Static: return it.text;
        case ItemKind::Field: return formatValue(c.value(it.field), it.format);
        case ItemKind::Computed: return it.compute ? it.compute(c) : QString();
        case ItemKind::System:
            switch (it.system) {
            case SystemData::PageNumber: return it.text + QString::number(c.pageNumber);
            case SystemData::Date: return it.text + now.toString(QStringLiteral("yyyy-MM-dd"));
            case SystemData::Time: return it.text + now.toString(QStringLiteral("HH:mm:ss"));
            case SystemData::DateTime: return it.text + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            case SystemData::PageCount:
            case SystemData::PageOfPages: return it.text;   // completed when drawn
            }
            return it.text;
        default: return QString();
        }
    }

    void placeItems(const Band &b, const Context &c, double top, double h, Page &pg) const
    {
        const double left = m.left();
        const double grow = h - b.height;
        for (const Item &orig : b.items) {
            // Handlers change this copy only, so nothing they set carries over to the next row.
            Item it = orig;
            if (!it.hasFont) { it.font = rep.font; it.hasFont = true; }
            if (it.onPrint) it.onPrint(c, it);
            if (!it.visible) continue;
            PlacedItem p;
            QRectF r = it.rect;
            if (it.kind == ItemKind::Line) {
                p.rect = QRectF(QPointF(r.left() + left, r.top() + top), QPointF(r.right() + left, r.bottom() + top));
            } else {
                // Items that reach the band's foot grow with it.
                if (grow > 0 && (it.wordWrap || std::abs(r.bottom() - b.height) < 0.01 || it.kind == ItemKind::Box))
                    r.setHeight(r.height() + grow);
                p.rect = r.translated(left, top);
                if (it.kind != ItemKind::Box) it.text = resolve(it, c);
                if (it.shrinkToFit && !it.wordWrap && !it.text.isEmpty()) {
                    const double room = r.width() - (it.frame.any() ? 2 * kCellPadMm : 0);
                    const double need = textWidthMm(it.font, it.text);
                    // Scales the font by the room available, a little below the exact ratio, but
                    // never under half its size. A 12 pt text needing 36 mm in 28.8 mm of room is
                    // set at about 9.3 pt.
                    if (need > room && room > 0)
                        it.font.setPointSizeF(std::max(it.font.pointSizeF() * 0.5, it.font.pointSizeF() * room / need * 0.97));
                }
            }
            // The text is settled now; dropping the functions also releases whatever they
            // captured.
            it.onPrint = nullptr;
            it.compute = nullptr;
            p.item = it;
            pg.items << p;
        }
        // Added after the items, so the frame is drawn over them, at the band's grown height.
        if (b.frame.any()) {
            PlacedItem p;
            p.item.kind = ItemKind::Box;
            p.item.frame = b.frame;
            p.rect = QRectF(left, top, rep.contentWidth(), h);
            pg.items << p;
        }
    }
};

void Report::prepare()
{
    Layout(*this).run();
    // Set before the signal, so that listeners find the report prepared and its pages complete.
    m_prepared = true;
    emit prepared();
}

QStringList Report::pageTexts(int index) const
{
    QStringList out;
    if (index < 0 || index >= m_pages.size()) return out;
    for (const PlacedItem &p : m_pages[index].items) {
        const Item &it = p.item;
        // renderPage() counts through this list while skipping the same two kinds; both must skip
        // alike or texts would land in the wrong items.
        if (it.kind == ItemKind::Line || it.kind == ItemKind::Box) continue;
        if (it.kind == ItemKind::System && it.system == SystemData::PageCount)
            out << it.text + QString::number(pageCount());
        else if (it.kind == ItemKind::System && it.system == SystemData::PageOfPages)
            out << it.text + QStringLiteral("%1/%2").arg(index + 1).arg(pageCount());
        else
            out << it.text;
    }
    return out;
}

namespace {
void drawFrame(QPainter *p, const QRectF &r, const Frame &f, double k)
{
    QPen pen(Qt::black);
    // Keeps thin lines visible at low resolution: 0.2 mm at 96 dpi is about 0.76 dots and is drawn
    // as 1.
    pen.setWidthF(std::max(1.0, f.widthMm * k));
    // Square caps fill the corners where separately drawn sides meet.
    pen.setCapStyle(Qt::SquareCap);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    if (f.left && f.top && f.right && f.bottom) { p->drawRect(r); return; }
    if (f.left) p->drawLine(r.topLeft(), r.bottomLeft());
    if (f.top) p->drawLine(r.topLeft(), r.topRight());
    if (f.right) p->drawLine(r.topRight(), r.bottomRight());
    if (f.bottom) p->drawLine(r.bottomLeft(), r.bottomRight());
}
} // namespace

void Report::renderPage(QPainter *p, int index, double k) const
{
    if (index < 0 || index >= m_pages.size()) return;
    p->save();
    const QStringList texts = pageTexts(index);
    int t = 0;
    for (const PlacedItem &pi : m_pages[index].items) {
        const Item &it = pi.item;
        const QRectF r(pi.rect.left() * k, pi.rect.top() * k, pi.rect.width() * k, pi.rect.height() * k);
        if (it.kind == ItemKind::Line) {
            QPen pen(it.color);
            pen.setWidthF(std::max(1.0, it.frame.widthMm * k));
            p->setPen(pen);
            p->drawLine(QPointF(pi.rect.left() * k, pi.rect.top() * k), QPointF(pi.rect.right() * k, pi.rect.bottom() * k));
            continue;
        }
        if (it.kind == ItemKind::Box) {
            drawFrame(p, r, it.frame, k);
            continue;
        }
        // The counter advances for empty texts too, to stay in step with the list.
        const QString text = texts.value(t++);
        if (!text.isEmpty()) {
            p->setFont(it.font);
            p->setPen(it.color);
            int flags = int(it.alignment);
            if (it.wordWrap) flags |= Qt::TextWordWrap;
            // A little air between a cell's frame and its text.
            const double pad = it.frame.any() ? kCellPadMm * k : 0;
            p->drawText(r.adjusted(pad, 0, -pad, 0), flags, text);
        }
        if (it.frame.any()) drawFrame(p, r, it.frame, k);
    }
    p->restore();
}

QImage Report::pageImage(int index, double dpi) const
{
    const QSizeF mm = pageSizeMm();
    const double k = dpi / 25.4;
    // Rounded up so that the page's edge is not cut off: 210 × 297 mm at 96 dpi gives 794 × 1123
    // pixels.
    QImage img(QSize(int(std::ceil(mm.width() * k)), int(std::ceil(mm.height() * k))), QImage::Format_RGB32);
    // The image must carry the same resolution as k, or fonts sized in points would not match
    // rectangles sized in millimetres.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    renderPage(&p, index, k);
    return img;
}

void Report::writeJob(print::PrintJob &job)
{
    QPainter *p = job.painter();
    for (int i = 0; i < pageCount(); ++i) {
        // A new page is asked for only between pages, so three pages make two calls.
        if (i > 0) job.newPage();
        renderPage(p, i, job.dotsPerMm());
    }
}

QString Report::print()
{
    // Lays out afresh even when already prepared, so the print shows the current rows and time.
    prepare();
    print::PrintJob job;
    job.begin(title.isEmpty() ? objectName() : title, m_paper, m_orientation, true);
    writeJob(job);
    return job.end();
}

QString Report::exportPdf(const QString &path)
{
    prepare();
    print::PrintJob job;
    // The paper goes in as given, together with the orientation, not already turned as
    // pageSizeMm() would return it.
    job.beginPdf(path, title.isEmpty() ? objectName() : title, m_paper, m_orientation);
    writeJob(job);
    return job.end();
}

} // namespace ktv::report
