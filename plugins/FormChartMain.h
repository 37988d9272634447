#pragma once
// The window of the personnel chart libraries: a white header strip with
// two pictures, one chart per tab, "保存统计图(&S)" (the chart shown as a PNG
// file) and "关闭" (Esc, result 2). Each library fills its charts once, on
// its own connection, when its window is created.
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include "shared/charts/BarChart.h"
#include <QChart>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

namespace ktv::plugins {

using shared::ChartPoint;
using shared::wholeNumberColor;
// The whole number a text holds; a text that holds none is a conversion error (UserError).
qint64 wholeNumber(const QString &text);

class TfrmChartMain : public KDialog {
    Q_OBJECT
public:
    TfrmChartMain(const QString &connectionName, const QSize &clientSize, QWidget *parent = nullptr);

    QWidget *PanelHeader;
    QLabel *Image1, *Image2;
    QTabWidget *PageControl1;
    QPushButton *BtnSave, *BtnClose;
    Dataset *ADOQuery;   // reused for every chart

    void BtnSaveClick();
    void BtnCloseClick();

    enum class Marks { Percent, LabelAndPercent };

protected:
    // A new tab holding an empty chart; the chart view is named chartName.
    QChart *addChartTab(const QString &caption, const QString &chartName);
    // Runs fill; an error stops the filling, is shown, and the window keeps
    // what was filled before it.
    void fillCharts(const std::function<void()> &fill);
    // Opens ADOQuery on the statement.
    void runQuery(const QString &sql);
    // Reads points and shows them; when reading fails, the points read
    // before the failure are shown and the error goes on.
    void showPoints(const std::function<void(QList<ChartPoint> &)> &read,
                    const std::function<void(const QList<ChartPoint> &)> &show);
    // Puts one point per row of the statement on a pie or a bar chart, in
    // the order of the rows; a row that fails leaves the points before it.
    void fillPie(QChart *chart, const QString &sql, Marks marks, const std::function<ChartPoint(const Dataset &)> &point);
    void fillBars(QChart *chart, const QString &sql, const std::function<ChartPoint(const Dataset &)> &point);
    void readRows(const QString &sql, const std::function<ChartPoint(const Dataset &)> &point, QList<ChartPoint> &points);
    // A pie of the points, each slice's mark its label and share, or its share only.
    static void setPie(QChart *chart, const QList<ChartPoint> &points, Marks marks);
};

} // namespace ktv::plugins
