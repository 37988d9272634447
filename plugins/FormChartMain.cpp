/*
 * Builds a window with one chart per tab and turns query rows into pies and bars. fillPie and
 * fillBars go through showPoints, which has readRows run the statement and collect points, then
 * passes them to setPie or to the shared bar drawing. One dataset serves all of these queries, so
 * they must run in turn. A reading error first lets the points so far be drawn, then travels up to
 * fillCharts, which shows it and ends the filling. Tabs must be added before their charts are
 * filled.
 */
#include "plugins/FormChartMain.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include <QBarCategoryAxis>
#include <QChartView>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QScreen>
#include <QStackedBarSeries>
#include <QBarSet>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace ktv::plugins {

// The whole trimmed text must be a number within 64 bits: " 12 " gives 12, while "12.5", an empty
// text or a number too large throws. The message quotes the text untrimmed.
qint64 wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) throw UserError(QStringLiteral("'%1' 不是有效的整数值").arg(text));
    return n;
}

namespace {

// The header's pictures: a small pie and a small bar chart.
QPixmap headerPicture(bool pie)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor colors[] = {QColor(0x2d, 0x70, 0xec), QColor(0xff, 0x80, 0x40), QColor(0x86, 0xf1, 0x58)};
    if (pie) {
        // drawPie counts in sixteenths of a degree, anticlockwise from three o'clock, so this
        // starts at the top. The spans 150 + 120 + 90 make a full circle.
        int start = 90 * 16;
        const int spans[] = {150 * 16, 120 * 16, 90 * 16};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colors[i]);
            p.drawPie(QRect(4, 4, 40, 40), start, spans[i]);
            start += spans[i];
        }
    } else {
        const int heights[] = {20, 34, 26};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colors[i]);
            // The y axis points down, so subtracting the height stands the bars on a common base
            // at 44: a height of 20 starts at 24.
            p.drawRect(QRect(6 + i * 13, 44 - heights[i], 10, heights[i]));
        }
    }
    return pm;
}

// Rounds to two decimals, and the 'g' format drops trailing zeros: 1 of 3 gives 33.33%, 1 of 4
// gives 25%. A total of 0 gives 0% instead of a division by zero.
QString shareText(double value, double total)
{
    const double pct = total > 0 ? value * 100.0 / total : 0.0;
    return QString::number(std::round(pct * 100.0) / 100.0, 'g', 6) + QLatin1Char('%');
}

} // namespace

TfrmChartMain::TfrmChartMain(const QString &connectionName, const QSize &clientSize, QWidget *parent) : KDialog(parent)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("frmMain"));

    PanelHeader = new QWidget(this);
    PanelHeader->setObjectName(QStringLiteral("PanelHeader"));
    PanelHeader->setAutoFillBackground(true);
    QPalette pal = PanelHeader->palette();
    pal.setColor(QPalette::Window, Qt::white);
    PanelHeader->setPalette(pal);
    Image1 = new QLabel(PanelHeader);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(headerPicture(true));
    Image2 = new QLabel(PanelHeader);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(headerPicture(false));
    auto *header = new QHBoxLayout(PanelHeader);
    header->setContentsMargins(8, 4, 8, 4);
    header->addWidget(Image1);
    header->addStretch(1);
    header->addWidget(Image2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    BtnSave = new QPushButton(QStringLiteral("保存统计图(&S)"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setAutoDefault(false);
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(PanelHeader);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(PageControl1, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    // The false argument fetches the named connection without opening it, so this call alone does
    // not connect to the database.
    ADOQuery = new Dataset(QSqlDatabase::database(connectionName, false), this, QStringLiteral("ADOQuery"));
    connect(BtnSave, &QPushButton::clicked, this, &TfrmChartMain::BtnSaveClick);
    connect(BtnClose, &QPushButton::clicked, this, &TfrmChartMain::BtnCloseClick);

    resize(clientSize);
    // Done after resize, because centring uses the window's final width and height.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

QChart *TfrmChartMain::addChartTab(const QString &caption, const QString &chartName)
{
    auto *chart = new QChart;
    chart->setTitle(QString());
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);
    // The view takes ownership of the chart and the tab widget of the view, so callers must not
    // delete the returned chart.
    auto *view = new QChartView(chart, PageControl1);
    view->setObjectName(chartName);
    view->setRenderHint(QPainter::Antialiasing);
    PageControl1->addTab(view, caption);
    return chart;
}

void TfrmChartMain::fillCharts(const std::function<void()> &fill)
{
    // Catches everything because a derived constructor can call this, as Brondel's does through
    // FormCreate; an exception leaving it would stop the window from being created.
    try {
        fill();
    } catch (...) {
        Application::showException(std::current_exception());
    }
}

void TfrmChartMain::runQuery(const QString &sql)
{
    // The previous chart's result is closed before the statement changes, so its rows must have
    // been copied into points by then.
    ADOQuery->close();
    ADOQuery->setSql(sql);
    ADOQuery->open();
}

void TfrmChartMain::showPoints(const std::function<void(QList<ChartPoint> &)> &read,
                               const std::function<void(const QList<ChartPoint> &)> &show)
{
    // Declared outside the try block so that points read before a failure survive: if the fourth
    // row throws, three are shown. The bare throw then passes on the same error.
    QList<ChartPoint> points;
    try {
        read(points);
    } catch (...) {
        show(points);
        throw;
    }
    show(points);
}

void TfrmChartMain::readRows(const QString &sql, const std::function<ChartPoint(const Dataset &)> &point,
                             QList<ChartPoint> &points)
{
    runQuery(sql);
    // Points are added one by one, which is what lets showPoints keep the earlier rows. No rows
    // leave the list empty.
    for (ADOQuery->first(); !ADOQuery->eof(); ADOQuery->next()) points << point(*ADOQuery);
}

void TfrmChartMain::fillPie(QChart *chart, const QString &sql, Marks marks,
                            const std::function<ChartPoint(const Dataset &)> &point)
{
    // Capturing by reference is fine here because showPoints runs both functions before it
    // returns.
    showPoints([&](QList<ChartPoint> &points) { readRows(sql, point, points); },
               [&](const QList<ChartPoint> &points) { setPie(chart, points, marks); });
}

void TfrmChartMain::fillBars(QChart *chart, const QString &sql, const std::function<ChartPoint(const Dataset &)> &point)
{
    showPoints([&](QList<ChartPoint> &points) { readRows(sql, point, points); },
               [&](const QList<ChartPoint> &points) { shared::setBars(chart, points); });
}

void TfrmChartMain::setPie(QChart *chart, const QList<ChartPoint> &points, Marks marks)
{
    // Deletes the old series too, so a chart can be filled again without piling up.
    chart->removeAllSeries();
    auto *series = new QPieSeries;
    double total = 0;
    // The total must be complete before the first share is worked out: values 2, 1 and 1 give 50%,
    // 25% and 25%.
    for (const ChartPoint &p : points) total += p.value;
    for (const ChartPoint &p : points) {
        const QString share = shareText(p.value, total);
        auto *slice = series->append(marks == Marks::LabelAndPercent ? p.label + QLatin1Char(' ') + share : share, p.value);
        slice->setColor(p.color);
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(p.value != 0);   // the marks of empty slices would pile up
    }
    // Legend markers exist only once the series is on the chart, so they are renamed after this.
    // Slices were appended in the order of the points, so the same index pairs a marker with its
    // point.
    chart->addSeries(series);
    // The legend names each slice whatever its mark shows.
    const QList<QLegendMarker *> markers = chart->legend()->markers(series);
    for (int i = 0; i < markers.size() && i < points.size(); ++i) markers[i]->setLabel(points[i].label);
}

void TfrmChartMain::BtnSaveClick()
{
    auto *view = qobject_cast<QChartView *>(PageControl1->currentWidget());
    // Null when there are no tabs.
    if (!view) return;
    QFileDialog dialog(this, QStringLiteral("保存统计图"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PNG 图片 (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // Tab captions are padded with spaces, which are trimmed off for the suggested file name.
    dialog.selectFile(PageControl1->tabText(PageControl1->currentIndex()).trimmed() + QStringLiteral(".png"));
    if (dlg::showModal(&dialog) != mrOk) return;
    // value(0) gives an empty string for an empty list, where indexing would be invalid.
    const QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty()) return;
    // grab renders the view as it is laid out now, so the picture's size follows the window's.
    if (!view->grab().save(path, "PNG"))
        dlg::showMessage(this, QStringLiteral("统计图保存失败：%1").arg(path), QCoreApplication::applicationName(), MsgIcon::Error);
}

void TfrmChartMain::BtnCloseClick()
{
    ADOQuery->close();
    done(mrCancel);
}

} // namespace ktv::plugins
