#include "shared/charts/BarChart.h"
#include <QBarCategoryAxis>
#include <QBarSet>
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

void addCategoryAxis(QChart *chart, QAbstractSeries *series, const QStringList &categories)
{
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setTruncateLabels(false);
    QFont f = x->labelsFont();
    f.setPixelSize(12);
    x->setLabelsFont(f);
    // Upright names need a bar's width each; many bars stand them on end.
    if (categories.size() > 4) x->setLabelsAngle(-90);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
}

} // namespace ktv::shared
