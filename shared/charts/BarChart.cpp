#include "shared/charts/BarChart.h"
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFontMetrics>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <cmath>

namespace ktv::shared {

QColor wholeNumberColor(qint64 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void clearChart(QChart *chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

void addWholeNumberAxis(QChart *chart, QAbstractSeries *series, double top)
{
    const double step = std::max(1.0, std::ceil(top / 10.0));
    auto *y = new QValueAxis;
    y->setRange(0, std::max(1.0, std::ceil(top * 1.1 / step) * step));
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(step);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTruncateLabels(false);   // short numbers; never "…"
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

void setBars(QChart *chart, const QList<ChartPoint> &points)
{
    clearChart(chart);
    // A stacked series of one set per bar: each set holds its value at its
    // own category only, so every bar has a colour of its own.
    auto *series = new QStackedBarSeries;
    QStringList categories;
    double top = 0;
    for (int i = 0; i < points.size(); ++i) {
        auto *set = new QBarSet(points[i].label);
        set->setColor(points[i].color);
        set->setBorderColor(points[i].color.darker(130));
        for (int k = 0; k < points.size(); ++k) *set << (k == i ? points[i].value : 0.0);
        series->append(set);
        categories << points[i].label;
        top = std::max(top, points[i].value);
    }
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    chart->addSeries(series);
    addCategoryAxis(chart, series, categories);
    addWholeNumberAxis(chart, series, top);
}

namespace {
// The label broken into lines of at most `line` pixels (a label is drawn as
// rich text, so the lines are joined with <br>).
QString brokenLabel(const QString &label, const QFontMetrics &fm, int line)
{
    if (fm.horizontalAdvance(label) <= line) return label;
    QStringList lines{QString()};
    for (const QChar c : label) {
        if (!lines.last().isEmpty() && !c.isLowSurrogate() && fm.horizontalAdvance(lines.last() + c) > line) lines << QString();
        lines.last() += c;
    }
    for (QString &l : lines) l = l.toHtmlEscaped();
    return lines.join(QStringLiteral("<br>"));
}

// Shows the names on the axis whole. An upright label gets about a bar's
// width; one stood on end gets what the chart gives its bottom axis (at
// most 40 % of its height, less ticks and padding), in a smaller type when
// that is short, and is broken into lines beyond. A label on end is as
// thick as its lines are high: it must fit its category's width, or the
// axis hides the first and the last and the others overlap.
void fitLabels(QChart *chart, QBarCategoryAxis *x, const QStringList &names)
{
    constexpr int kType = 12, kSmallestType = 9, kPadding = 8;
    const bool onEnd = x->labelsAngle() != 0;
    const QSizeF size = chart->size();
    const int line = onEnd ? qMax(60, int(size.height() * 0.4) - 16)
                           : qMax(48, int(size.width() - 120) / int(qMax<qsizetype>(1, names.size())) - 8);
    // A category's width on the plot (estimated until the chart is laid out).
    const qreal plotWidth = chart->plotArea().width() > 0 ? chart->plotArea().width() : size.width() - 120;
    const qreal category = plotWidth / qreal(qMax<qsizetype>(1, names.size()));
    QFont f = x->labelsFont();
    int type = kType;
    const auto broken = [&](const QFontMetrics &fm) {
        QStringList shown;
        for (const QString &n : names) shown << brokenLabel(n, fm, line);
        return shown;
    };
    if (onEnd) {
        f.setPixelSize(kType);
        int longest = 0;
        for (const QString &n : names) longest = qMax(longest, QFontMetrics(f).horizontalAdvance(n));
        if (longest > line) type = qMax(kSmallestType, kType * line / longest);
        for (; type > kSmallestType; --type) {
            f.setPixelSize(type);
            const QFontMetrics fm(f);
            int lines = 1;
            for (const QString &l : broken(fm)) lines = qMax(lines, int(l.count(QStringLiteral("<br>"))) + 1);
            if (lines * fm.height() + kPadding <= category) break;
        }
    }
    f.setPixelSize(type);
    if (x->labelsFont() != f) x->setLabelsFont(f);
    const QStringList shown = broken(QFontMetrics(f));
    if (shown != x->categories()) x->setCategories(shown);
}
} // namespace

void addCategoryAxis(QChart *chart, QAbstractSeries *series, const QStringList &categories)
{
    auto *x = new QBarCategoryAxis;
    x->setTruncateLabels(false);
    // Upright names need a bar's width each; many bars stand them on end.
    if (categories.size() > 4) x->setLabelsAngle(-90);
    fitLabels(chart, x, categories);
    QObject::connect(chart, &QGraphicsWidget::geometryChanged, x, [chart, x, categories] { fitLabels(chart, x, categories); });
    QObject::connect(chart, &QChart::plotAreaChanged, x, [chart, x, categories] { fitLabels(chart, x, categories); });
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
}

} // namespace ktv::shared
