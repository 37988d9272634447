/*
 * Lays out the reservation summary as a printable report and shows it in a preview. The
 * constructor builds the bands and columns, binds them to the data module's dataset and then runs
 * the query for the current business day. showReportCollect keeps the form only as the owner of
 * the report and displays the preview in its place.
 */
#include "reception/FormReport_Collect.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/report/ReportPreview.h"
#include "reception/DataModule.h"
#include "reception/Screens.h"

namespace ktv::reception {

using namespace report;

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

TfrmReport_Collect::TfrmReport_Collect(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(S("TfrmReport_Collect"));
    QuickRep_Collect = new Report(this, S("QuickRep_Collect"));

    Report &r = *QuickRep_Collect;
    r.setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    r.font = reportFont(10);
    r.title = S("咨客营业汇总");
    const double w = r.contentWidth();
    r.titleBand.enabled = true;
    r.titleBand.height = 22;
    r.titleBand.addText(QRectF(0, 0, w, 11), S("咨客营业汇总"), Qt::AlignCenter)
        .setName(S("QRLabelTitle"))
        .setFont(reportFont(20, true));
    r.titleBand.addSystem(QRectF(0, 13, 45, 6), SystemData::Date, S("打印日期：")).setName(S("QRSysData1"));
    r.titleBand.addSystem(QRectF(47, 13, 45, 6), SystemData::Time, S("打印时间：")).setName(S("QRSysData2"));

    // One row describes both the heading and the detail field of a column, so the two stay
    // aligned. The widths are in millimetres and add up to 31 + 37 + 21 + 27 + 24 + 25 + 25 = 190,
    // the 210 of the page less two margins of 10. Widening one column means narrowing another.
    struct Col { const char *head, *field; double mm; Qt::Alignment a; Format f; };
    const Col cols[] = {{"预订服务号", "预订服务号", 31, Qt::AlignLeft, Format::Auto},
                        {"受理时间", "受理日期", 37, Qt::AlignLeft, Format::Auto},
                        {"订位人", "订位人姓名", 21, Qt::AlignLeft, Format::Auto},
                        {"客户姓名", "客户姓名", 27, Qt::AlignLeft, Format::Auto},
                        {"预订房台", "预订房台名称", 24, Qt::AlignLeft, Format::Auto},
                        {"最低消费", "最低消费金额", 25, Qt::AlignRight, Format::Money},
                        {"实销金额", "实收金额", 25, Qt::AlignRight, Format::Money}};
    r.columnHeader.enabled = true;
    r.columnHeader.height = 8;
    r.detail.height = 7;
    double x = 0;
    for (const Col &c : cols) {
        r.columnHeader.addText(QRectF(x, 0, c.mm, 7.5), S(c.head), c.a | Qt::AlignVCenter).setFont(reportFont(10, true));
        r.detail.addField(QRectF(x, 0, c.mm, 6.5), S(c.field), c.a | Qt::AlignVCenter).setFormat(c.f).setName(S(c.field));
        // x is the running left edge: the third column starts at 31 + 37 = 68.
        x += c.mm;
    }
    r.columnHeader.addLine(QPointF(0, 7.8), QPointF(w, 7.8), 0.3);
    r.detail.addLine(QPointF(0, 6.8), QPointF(w, 6.8), 0.1);
    r.setDataset(DMod->ADOQueryReportCollect);
    FormCreate();
}

// The day is the business date for the present time, passed as yyyy-MM-dd text to match 查询日期.
void TfrmReport_Collect::FormCreate()
{
    DMod->RunQuery(DMod->ADOQueryReportCollect,
                   S("SELECT * FROM V_咨客订房汇总 WHERE 查询日期 = :d AND 预订受理否 = 1 AND 取消预订否 = 0 "
                     "ORDER BY 订位人姓名 DESC, 预订服务号"),
                   {{S("d"), DMod->GetBusinessDate(Clock::now()).toString(S("yyyy-MM-dd"))}}, true);
}

void showReportCollect(QWidget *owner)
{
    // The form must outlive the preview, which uses its report. Locals are destroyed in reverse
    // order, so declaring the form first ensures that.
    TfrmReport_Collect form(owner);
    form.setWindowState(Qt::WindowMaximized);
    PreviewDialog preview(form.QuickRep_Collect, S("咨客营业汇总"), owner);
    preview.setWindowFlag(Qt::WindowStaysOnTopHint);
    dlg::showModal(&preview);
}

} // namespace ktv::reception
