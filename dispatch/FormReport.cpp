/*
 * Lays out two printed reports in code and ties them to queries of the global data module, which
 * must exist before a TfrmReport is made. Both constructors go through FormCreate, which sets
 * pages, bands and columns; the one with a mode then has the data module rebuild the summary data
 * while a progress window is shown. Column positions come from adding up widths, so a column table
 * must fit its page's content width.
 */
#include "dispatch/FormReport.h"
#include "dispatch/DataModule.h"
#include "shared/FormProgress.h"

namespace ktv::dispatch {

using namespace report;

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

TfrmReport::TfrmReport(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(S("TfrmReport"));
    // Both reports must exist before FormCreate, which dereferences the two pointers.
    QuickRep1 = new Report(this, S("QuickRep1"));
    QuickRepCancel = new Report(this, S("QuickRepCancel"));
    FormCreate();
}

// The int only selects this overload. The layout is finished by the delegated constructor before
// the rebuild starts, and the local progress window is destroyed when the body ends.
TfrmReport::TfrmReport(QWidget *owner, int) : TfrmReport(owner)
{
    TfrmProgress wait(nullptr, S("正在生成出品汇总报表，请等待... ..."));
    wait.showNow();
    DMod->BuildOutputSummary([&](int count, int index) {
        wait.ProgressBar->setMaximum(count);
        wait.setPosition(index);
    });
}

void TfrmReport::FormCreate()
{
    DeptName = DMod->DepartmentName();

    // The daily output summary: a roll of 75 mm paper.
    Report &r = *QuickRep1;
    // The margins leave 75 - 3 - 3 = 69 mm, which the column widths below use up exactly: 7 + 26 +
    // 9 + 9 + 9 + 9. Widening one column means narrowing another.
    r.setPage(QSizeF(75, 297), QPageLayout::Portrait, QMarginsF(3, 4, 3, 4));
    r.font = reportFont(9);
    r.title = S("出品汇总报表");
    const double w = r.contentWidth();
    r.titleBand.enabled = true;
    r.titleBand.height = 19;
    r.titleBand.addText(QRectF(0, 0, w, 7), S("出品汇总报表"), Qt::AlignCenter).setName(S("QRLabelTitle")).setFont(reportFont(13, true));
    r.titleBand.addText(QRectF(0, 8, w, 5), S("出品部门：") + DeptName).setName(S("QRLabelDept"));
    r.titleBand.addSystem(QRectF(0, 13, w, 5), SystemData::DateTime, S("打印日期：")).setName(S("QRSysDataDate"));
    r.columnHeader.enabled = true;
    r.columnHeader.height = 6;
    struct Col { const char *head; const char *field; double mm; Qt::Alignment a; };
    const Col cols[] = {{"No", "ID", 7, Qt::AlignLeft},        {"品名", "菜品名称", 26, Qt::AlignLeft},
                        {"单位", "单位", 9, Qt::AlignLeft},     {"买单", "买单数", 9, Qt::AlignRight},
                        {"赠送", "赠送数", 9, Qt::AlignRight},  {"合计", "合计", 9, Qt::AlignRight}};
    double x = 0;
    r.detail.height = 5;
    r.detail.canGrow = true;
    for (const Col &c : cols) {
        r.columnHeader.addText(QRectF(x, 0, c.mm, 6), S(c.head), c.a | Qt::AlignVCenter);
        Item &f = r.detail.addField(QRectF(x, 0, c.mm, 5), S(c.field), c.a | Qt::AlignVCenter);
        // Only the item name wraps; with canGrow set on the band, a long name can take more than
        // the 5 mm row. qstrcmp compares the text, where == would compare addresses.
        if (qstrcmp(c.field, "菜品名称") == 0) f.wrap();
        x += c.mm;
    }
    r.columnHeader.addLine(QPointF(0, 6), QPointF(w, 6));
    r.setDataset(DMod->ADOQueryReport);

    // The cancelled lines: A4.
    Report &c = *QuickRepCancel;
    // Here 210 - 15 - 15 = 180 mm are left, matching 90 + 30 + 60.
    c.setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(15, 10, 15, 10));
    c.font = reportFont(10);
    c.title = S("取消品报表");
    const double cw = c.contentWidth();
    c.titleBand.enabled = true;
    c.titleBand.height = 20;
    c.titleBand.addText(QRectF(0, 0, cw, 8), S("取消品报表"), Qt::AlignCenter).setName(S("QRLabelTitle")).setFont(reportFont(13, true));
    c.titleBand.addSystem(QRectF(0, 9, cw, 5), SystemData::DateTime, S("打印日期：")).setName(S("QRSysDataDate"));
    c.titleBand.addText(QRectF(0, 14, cw, 5), S("出品部门：") + DeptName).setName(S("QRLabelDept"));
    c.columnHeader.enabled = true;
    c.columnHeader.height = 7;
    c.detail.height = 6;
    const Col cancelCols[] = {{"品名", "菜品名称", 90, Qt::AlignLeft}, {"取消数", "数量", 30, Qt::AlignRight},
                              {"房台", "房台名称", 60, Qt::AlignLeft}};
    // x still holds the right edge of the first report's columns, so it starts again from zero.
    x = 0;
    for (const Col &col : cancelCols) {
        c.columnHeader.addText(QRectF(x, 0, col.mm, 7), S(col.head), col.a | Qt::AlignVCenter).setFrame(Frame::box());
        c.detail.addField(QRectF(x, 0, col.mm, 6), S(col.field), col.a | Qt::AlignVCenter).setFrame(Frame::box());
        x += col.mm;
    }
    c.setDataset(DMod->ADOQueryCancelOrderMenu);
}

} // namespace ktv::dispatch
