/*
 * Turns personnel rows into the points of three pies. The first two arrive already counted from
 * views, with a colour in each row; the third is counted here, from raw birth dates through
 * countAgeBands and ageBand. The index into kBands links a count to its label and colour, and the
 * constructor must add the tabs before FormCreate draws on them.
 */
#include "plugins/Tessaly/FormMain.h"
#include "platform/Clock.h"
#include <QDate>

namespace ktv::plugins::tessaly {

namespace {
struct Band {
    // Inclusive upper limit; the band starts one above the limit before it.
    int upTo;
    const char *label;
    QRgb color;
};
// Limits must ascend, and the closing INT_MAX is what ends the loop in ageBand.
const Band kBands[] = {
    {22, "18-22岁", qRgb(0xE6, 0xFE, 0x85)},  {28, "23-28岁", qRgb(0x86, 0xF1, 0x58)},
    {35, "29-35岁", qRgb(0x2D, 0x70, 0xEC)},  {41, "36-41岁", qRgb(0xFF, 0x80, 0x40)},
    {48, "42-48岁", qRgb(0xA9, 0x63, 0xFE)},  {INT_MAX, "49岁以上", qRgb(0x00, 0x40, 0x80)},
};
} // namespace

// Age 30 passes 22 and 28 but not 35, giving band 2. Anything up to 22, even below 18, gives band
// 0.
int ageBand(int age)
{
    int band = 0;
    while (age > kBands[band].upTo) ++band;
    return band;
}

QList<int> countAgeBands(const QStringList &birthDates, int currentYear)
{
    QList<int> counts(int(std::size(kBands)), 0);
    for (const QString &text : birthDates) {
        // Ten characters keep the date and drop a time: "1990-05-01 00:00:00" becomes 1990-05-01.
        const QDate born = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
        if (born.isValid()) ++counts[ageBand(currentYear - born.year())];
    }
    return counts;
}

TfrmMain::TfrmMain(const QString &connectionName, QWidget *parent) : TfrmChartMain(connectionName, QSize(688, 506), parent)
{
    Chart1 = addChartTab(QStringLiteral("   人事状态统计    "), QStringLiteral("Chart1"));
    Chart2 = addChartTab(QStringLiteral("   学历统计    "), QStringLiteral("Chart2"));
    Chart3 = addChartTab(QStringLiteral("    年龄段统计    "), QStringLiteral("Chart3"));
    FormCreate();
}

void TfrmMain::FormCreate()
{
    fillCharts([this] {
        fillPie(Chart1, QStringLiteral("SELECT 人事状态描述, 人事状态颜色, 人数 FROM V_人事状态统计"), Marks::LabelAndPercent,
                [](const Dataset &q) {
                    return ChartPoint{q.field(QStringLiteral("人数")).asDouble(), q.field(QStringLiteral("人事状态描述")).asTrimmed(),
                                      wholeNumberColor(wholeNumber(q.field(QStringLiteral("人事状态颜色")).asString()))};
                });
        fillPie(Chart2, QStringLiteral("SELECT 学历, 学历颜色, 人数 FROM V_人事学历统计"), Marks::LabelAndPercent,
                [](const Dataset &q) {
                    return ChartPoint{q.field(QStringLiteral("人数")).asDouble(), q.field(QStringLiteral("学历")).asTrimmed(),
                                      wholeNumberColor(wholeNumber(q.field(QStringLiteral("学历颜色")).asString()))};
                });
        runQuery(QStringLiteral("SELECT 出生日期 FROM E_人事档案"));
        QStringList births;
        for (ADOQuery->first(); !ADOQuery->eof(); ADOQuery->next()) births << ADOQuery->field(QStringLiteral("出生日期")).asString();
        const QList<int> counts = countAgeBands(births, Clock::now().date().year());
        QList<ChartPoint> points;
        // Empty bands are added too, as points of value zero.
        for (int i = 0; i < int(std::size(kBands)); ++i)
            points << ChartPoint{double(counts[i]), QString::fromUtf8(kBands[i].label), QColor(kBands[i].color)};
        setPie(Chart3, points, Marks::LabelAndPercent);
    });
}

} // namespace ktv::plugins::tessaly
