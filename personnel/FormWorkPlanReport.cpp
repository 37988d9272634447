/*
 * Lays out a landscape report over DMod->ADOQueryPlanWork, with one detail block per row: a
 * heading line and a grid of 31 day cells. The constructor only describes the layout; computed
 * texts are lambdas that read the row from the context they are given. Each cell shows the day
 * number, the caption from dayCodeCaption and the time span.
 */
#include "personnel/FormWorkPlanReport.h"
#include "personnel/DataModule.h"

namespace ktv::personnel {

QString dayCodeCaption(const QVariant &code)
{
    if (code.isNull() || !code.isValid()) return QString();
    switch (code.toInt()) {
    case 1: return QStringLiteral("上班");
    case 10: return QStringLiteral("工休");
    case 11: return QStringLiteral("公差");
    case 12: return QStringLiteral("事假");
    case 13: return QStringLiteral("病假");
    case 14: return QStringLiteral("婚假");
    case 15: return QStringLiteral("孕假");
    case 16: return QStringLiteral("丧假");
    // An unlisted code is printed as it is, so 20 gives "20" and not a blank.
    default: return code.toString();
    }
}

TfrmWorkPlanReport::TfrmWorkPlanReport(QWidget *owner)
    : KDialog(owner), QuickRepWorkPlan(new report::Report(this, QStringLiteral("QuickRepWorkPlan")))
{
    setObjectName(QStringLiteral("TfrmWorkPlanReport"));
    report::Report *r = QuickRepWorkPlan;
    r->title = QStringLiteral("工作排班表");
    r->setPage(QSizeF(210, 297), QPageLayout::Landscape, QMarginsF(10, 8, 10, 8));
    QFont f = report::reportFont(8);
    f.setFamilies(QStringList{QStringLiteral("宋体")} + f.families());
    r->font = f;
    const double w = r->contentWidth();
    r->titleBand = report::Band(report::BandType::Title, true);
    r->titleBand.height = 12;
    r->titleBand.addText(QRectF(0, 0, w, 10), QStringLiteral("工作排班表"), Qt::AlignCenter).setFont(report::reportFont(16, true));
    r->detail = report::Band(report::BandType::Detail, true);
    auto &d = r->detail;
    const double head = 6, cellH = 12, cellW = w / 8;
    d.addComputed(QRectF(0, 0, w, head), [](const report::Context &c) {
        // The five-argument arg() replaces all markers in one pass, so a "%2" inside a name is not
        // substituted again.
        return QStringLiteral("姓名：%1    员工代码：%2    部门：%3    职务：%4    月份：%5")
            .arg(c.text(QStringLiteral("员工姓名")), c.text(QStringLiteral("员工代码")), c.text(QStringLiteral("部门名称")),
                 c.text(QStringLiteral("职务")), c.text(QStringLiteral("月份")));
    });
    for (int day = 1; day <= 31; ++day) {
        const int i = day - 1;
        // Eight cells to a row: day 20 has i = 19, so column 3 and row 2, with its top at 6 + 2 *
        // 12 = 30.
        const QRectF cell((i % 8) * cellW, head + (i / 8) * cellH, cellW, cellH);
        d.addBox(cell);
        d.addText(QRectF(cell.x(), cell.y(), cellW, 4), QStringLiteral("%1日").arg(day), Qt::AlignCenter);
        // Captures day by value, as the lambda outlives the loop.
        d.addComputed(QRectF(cell.x(), cell.y() + 4, cellW, 4), [day](const report::Context &c) {
            return dayCodeCaption(c.value(QStringLiteral("S%1").arg(day)));
        }, Qt::AlignCenter);
        d.addComputed(QRectF(cell.x(), cell.y() + 8, cellW, 4), [day](const report::Context &c) {
            const QString a = c.text(QStringLiteral("A%1").arg(day)), b = c.text(QStringLiteral("B%1").arg(day));
            // Blank only when both times are missing; a start alone prints as "08:30:00-".
            return a.isEmpty() && b.isEmpty() ? QString() : a + QLatin1Char('-') + b;
        }, Qt::AlignCenter);
    }
    // 31 days fill four rows of eight, so the height is 6 + 48 + 4 = 58, the last 4 being space
    // below the grid.
    d.height = head + 4 * cellH + 4;
    r->setDataset(DMod->ADOQueryPlanWork);
}

} // namespace ktv::personnel
