/*
 * Fills three charts about staff from the database as the window is created. The constructor adds
 * the tabs first, since FormCreate draws into the charts they return. The queries run one after
 * another on the base class's single dataset, and an error ends the filling, so later charts stay
 * empty.
 */
#include "plugins/Brondel/FormMain.h"

namespace ktv::plugins::brondel {

namespace {
// The operator tables and the colour of each one's bar.
struct OperatorKind {
    const char *label;
    const char *sql;
    QRgb color;
};
const OperatorKind kOperatorKinds[] = {
    {"收银员", "SELECT COUNT(*) FROM T_收银员", qRgb(255, 0, 0)},
    {"咨客员", "SELECT COUNT(*) FROM T_咨客员", qRgb(0, 0, 255)},
    {"出品员", "SELECT COUNT(*) FROM T_出品员", qRgb(0, 128, 0)},
    {"点单员", "SELECT COUNT(*) FROM T_点单员", qRgb(0, 128, 0)},
};
} // namespace

TfrmMain::TfrmMain(const QString &connectionName, QWidget *parent) : TfrmChartMain(connectionName, QSize(655, 492), parent)
{
    // Tabs appear in the order of these calls, so Chart3 is the second tab and Chart2 the third.
    Chart1 = addChartTab(QStringLiteral("   部门人员配额比例   "), QStringLiteral("Chart1"));
    Chart3 = addChartTab(QStringLiteral("     各类职务的人员统计     "), QStringLiteral("Chart3"));
    Chart2 = addChartTab(QStringLiteral("   系统操作人员统计    "), QStringLiteral("Chart2"));
    FormCreate();
}

void TfrmMain::FormCreate()
{
    fillCharts([this] {
        // Colours come from one running sequence, used row by row. Its first number is 346, giving
        // 3133181 + 346 = 3133527; the bars below continue where the pie stopped.
        fillPie(Chart1, QStringLiteral("SELECT 部门名称, 人数 FROM V_部门人员配额统计"), Marks::Percent, [this](const Dataset &q) {
            return ChartPoint{q.field(QStringLiteral("人数")).asDouble(), q.field(QStringLiteral("部门名称")).asTrimmed(),
                              wholeNumberColor(3133181 + m_colors.next())};
        });
        fillBars(Chart3, QStringLiteral("SELECT 职务, 人数 FROM V_职务分类人数统计"), [this](const Dataset &q) {
            return ChartPoint{q.field(QStringLiteral("人数")).asDouble(), q.field(QStringLiteral("职务")).asTrimmed(),
                              wholeNumberColor(8301364 + m_colors.next())};
        });
        // Every row counts, enabled or not.
        showPoints(
            [this](QList<ChartPoint> &operators) {
                // One count per table, read before the next query replaces it. If the third query
                // fails, the first two bars are still shown.
                for (const OperatorKind &kind : kOperatorKinds) {
                    runQuery(QString::fromUtf8(kind.sql));
                    operators << ChartPoint{ADOQuery->field(0).asDouble(), QString::fromUtf8(kind.label), QColor(kind.color)};
                }
            },
            [this](const QList<ChartPoint> &operators) { shared::setBars(Chart2, operators); });
    });
}

} // namespace ktv::plugins::brondel
