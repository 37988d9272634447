#pragma once
// Bar charts whose every bar has a colour of its own, and colours given as
// one whole number.
#include <QAbstractSeries>
#include <QChart>
#include <QColor>
#include <QList>
#include <QString>

namespace ktv::shared {

// A colour given as one whole number: blue × 65536 + green × 256 + red.
QColor wholeNumberColor(qint64 value);

// One slice or bar: its value, its label and its colour.
struct ChartPoint {
    double value = 0;
    QString label;
    QColor color;
};

// Takes every series and axis off the chart.
void clearChart(QChart *chart);

// Adds a value axis from 0 past `top` on whole-number steps (at most about
// ten) on the chart's left and attaches the series to it.
void addWholeNumberAxis(QChart *chart, QAbstractSeries *series, double top);

// Adds a category axis under the chart and attaches the series to it. Its
// labels are laid out whole, never cut to "…": upright, or on end when there
// are many, long ones broken into lines.
void addCategoryAxis(QChart *chart, QAbstractSeries *series, const QStringList &categories);

// Replaces the chart's series by one bar per point, each in its own colour,
// its mark the value, on whole-number steps.
void setBars(QChart *chart, const QList<ChartPoint> &points);

} // namespace ktv::shared
