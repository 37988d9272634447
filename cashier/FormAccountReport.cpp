/*
 * Sets up the filter combos, grid columns and printed page of a revenue report, and fetches its
 * rows on request. Changing a filter runs no query: the handlers only store the choice in
 * ReportKind, RoomClass, BillKind and Code, which GetReportDataSet reads when rows are wanted.
 * Code is shared by the cashier and area filters and holds whichever was written last. The
 * constructor depends on its order: the page is designed before its text items are looked up by
 * name, and the handlers are connected after the combos are filled.
 */
#include "cashier/FormAccountReport.h"
#include "cashier/DataModule.h"
#include "database/procs/ReportProcs.h"
#include <QGridLayout>
#include <QSignalBlocker>

namespace ktv::cashier {
using namespace ktv::shared;

using namespace report;

// Empty entries are kept, apart from one trailing break. "@A@B" becomes three items: an empty one,
// "A" and "B"; "A@" becomes just "A".
QStringList listEntries(const QString &atList)
{
    // Splitting an empty string would give one empty item instead of none.
    if (atList.isEmpty()) return {};
    QString text = atList;
    text.replace(QLatin1Char('@'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

TfrmAccountReport::TfrmAccountReport(QWidget *owner) : TfrmRepBase(owner)
{
    setObjectName(QStringLiteral("TfrmAccountReport"));
    setWindowTitle(QStringLiteral("营业汇总报表"));
    ADOQueryReport = new Dataset(DMod->ADOConnection, this, QStringLiteral("ADOQueryReport"));

    auto label = [this](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, pnlContainer);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto combo = [this](const char *name, const QStringList &items) {
        auto *c = new QComboBox(pnlContainer);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        c->setMinimumWidth(130);
        return c;
    };
    lblAccountReportType = label("lblAccountReportType", QStringLiteral("报表类型："));
    // The position of an item is its ReportKind, so the order 0 all, 1 cashier, 2 area must match
    // the tests in cbbAccountReportTypeChange and GetReportDataSet.
    cbbAccountReportType = combo("cbbAccountReportType",
                                 {QStringLiteral("所有"), QStringLiteral("按收银员"), QStringLiteral("按房台区域")});
    lblReportType = label("lblReportType", QStringLiteral("房台类型："));
    cbbReportType = combo("cbbReportType", {QStringLiteral("包房"), QStringLiteral("即付款"), QStringLiteral("全部房台")});
    lblAccountType = label("lblAccountType", QStringLiteral("帐单类型："));
    cbbAccountType = combo("cbbAccountType", {QStringLiteral("正常收入"), QStringLiteral("废单(作废帐单)")});
    // Both start with no selection: say what to choose.
    cbbReportType->setPlaceholderText(QStringLiteral("请选择房台类型"));
    cbbAccountType->setPlaceholderText(QStringLiteral("请选择帐单类型"));
    lblBalance = label("lblBalance", QStringLiteral("收 银 员："));
    cbbBalance = combo("cbbBalance", {});
    lblRoomRect = label("lblRoomRect", QStringLiteral("房台区域："));
    cbbRoomRect = combo("cbbRoomRect", {});
    auto *g = new QGridLayout(pnlContainer);
    g->setContentsMargins(4, 2, 4, 2);
    g->addWidget(lblAccountReportType, 0, 0);
    g->addWidget(cbbAccountReportType, 0, 1);
    g->addWidget(lblReportType, 0, 2);
    g->addWidget(cbbReportType, 0, 3);
    g->addWidget(lblAccountType, 0, 4);
    g->addWidget(cbbAccountType, 0, 5);
    g->addWidget(lblBalance, 1, 0);
    g->addWidget(cbbBalance, 1, 1);
    g->addWidget(lblRoomRect, 1, 2);
    g->addWidget(cbbRoomRect, 1, 3);
    // Column 6 holds no widget and takes the spare width, which keeps the filters together at the
    // left.
    g->setColumnStretch(6, 1);

    gridColumns = {{QStringLiteral("帐单号"), {}},
                   {QStringLiteral("房台名称"), {}},
                   {QStringLiteral("订位人姓名"), QStringLiteral("订位人")},
                   {QStringLiteral("最低消费"), {}},
                   {QStringLiteral("菜类消费金额"), QStringLiteral("消费额")},
                   {QStringLiteral("折扣率"), {}},
                   {QStringLiteral("折扣金额"), QStringLiteral("折扣额")},
                   {QStringLiteral("赠送金额"), QStringLiteral("赠送额")},
                   {QStringLiteral("现金"), {}},
                   {QStringLiteral("信用卡"), {}},
                   {QStringLiteral("会员卡"), {}},
                   {QStringLiteral("支票"), {}},
                   {QStringLiteral("签单"), {}},
                   {QStringLiteral("记帐"), {}},
                   {QStringLiteral("公司数"), {}},
                   {QStringLiteral("实收金额"), {}},
                   {QStringLiteral("应收金额"), {}},
                   {QStringLiteral("凭证号"), {}},
                   {QStringLiteral("收银员姓名"), QStringLiteral("收银员")}};
    // Must come before the findItem calls further down: they dereference the result, and the items
    // QRLabel37 and QRLabelQueryDay exist only once the page is designed.
    DesignReport();

    // The first result is that of the state as it stands (nothing yet).
    BindReportData();
    // From here the state describes a real report: all rooms, normal income, all bills. The room
    // and bill combos are left without a selection below, so these values stay in force behind the
    // empty boxes until the user picks something.
    RoomClass = 2;
    BillKind = 1;
    ReportKind = 0;
    Code = QStringLiteral("0");

    {
        // Adding items to an empty combo makes Qt select the first one and emit a change.
        // Silencing that, and connecting the handlers only at the end, keeps the filling from
        // touching the filter state set above.
        const QSignalBlocker b1(cbbAccountReportType), b2(cbbReportType), b3(cbbAccountType), b4(cbbBalance),
            b5(cbbRoomRect);
        cbbAccountReportType->setCurrentIndex(0);
        cbbReportType->setCurrentIndex(-1);
        cbbAccountType->setCurrentIndex(-1);
        // The lists start with an empty line; their first entry is item 1.
        procs::BalanceList cashiers;
        cashiers.call(DMod->ADOConnection);
        cbbBalance->addItems(listEntries(cashiers.balanceListList));
        // Selects item 1, the first real entry, if there is one. With only the empty line the
        // result is 0, and with no items at all it is -1, which means no selection.
        cbbBalance->setCurrentIndex(std::min(1, int(cbbBalance->count()) - 1));
        procs::RoomPlaceList areas;
        areas.call(DMod->ADOConnection);
        cbbRoomRect->addItems(listEntries(areas.roomPlaceDescList));
        cbbRoomRect->setCurrentIndex(std::min(1, int(cbbRoomRect->count()) - 1));
    }

    procs::WorkDay workDay;
    workDay.call(DMod->ADOConnection);
    qrReport->findItem(QStringLiteral("QRLabelQueryDay"))->text = workDay.workDay;
    const QString venue = freshSysOptions(DMod->ADOConnection).SysOpt_VenueName;
    qrReport->findItem(QStringLiteral("QRLabel37"))->text = venue + QStringLiteral("日营业报表");
    // The document title is copied from the heading, so the two cannot differ.
    qrReport->title = qrReport->findItem(QStringLiteral("QRLabel37"))->text;

    connect(cbbAccountReportType, &QComboBox::currentIndexChanged, this, &TfrmAccountReport::cbbAccountReportTypeChange);
    connect(cbbReportType, &QComboBox::currentIndexChanged, this, &TfrmAccountReport::cbbReportTypeChange);
    connect(cbbAccountType, &QComboBox::currentIndexChanged, this, &TfrmAccountReport::cbbAccountTypeChange);
    connect(cbbBalance, &QComboBox::currentIndexChanged, this, &TfrmAccountReport::cbbBalanceChange);
    connect(cbbRoomRect, &QComboBox::currentIndexChanged, this, &TfrmAccountReport::cbbRoomRectChange);
}

// Each showing applies the report type again. On the first one this hides the cashier and area
// filters, which the constructor leaves visible although type 0 needs neither.
void TfrmAccountReport::showEvent(QShowEvent *e)
{
    TfrmRepBase::showEvent(e);
    cbbAccountReportTypeChange();
}

// Turns the filter state into one procedure call; a ReportKind other than 1 or 2 counts as all
// bills. The same ADOQueryReport object is refilled and returned each time, so a pointer kept from
// an earlier call shows the new rows, and the form keeps hold of the object.
Dataset *TfrmAccountReport::GetReportDataSet()
{
    using Scope = procs::RevenueReport::Scope;
    procs::RevenueReport report{.scope = ReportKind == 1 ? Scope::Cashier : ReportKind == 2 ? Scope::Area : Scope::All,
                                .code = Code,
                                .roomClass = RoomClass,
                                .billKind = BillKind};
    report.call(DMod->ADOConnection);
    ADOQueryReport->setData(report.fields, report.rows);
    return ADOQueryReport;
}

// Shows the one filter that fits the report type and reads Code from it again. The second part is
// needed because Code may still hold the other filter's value: after a switch from cashier to area
// it would otherwise be a cashier code. Type 0 leaves Code as it was.
void TfrmAccountReport::cbbAccountReportTypeChange()
{
    const int kind = cbbAccountReportType->currentIndex();
    lblBalance->setVisible(kind == 1);
    cbbBalance->setVisible(kind == 1);
    lblRoomRect->setVisible(kind == 2);
    cbbRoomRect->setVisible(kind == 2);
    // A list entry starts with its code: six characters for a cashier, two for an area. The empty
    // first line gives an empty Code.
    if (kind == 1) Code = cbbBalance->currentText().left(6);
    else if (kind == 2) Code = cbbRoomRect->currentText().left(2);
    ReportKind = kind;
}

// The index is stored as it is, so the order of the items in the combo is part of the query's
// meaning.
void TfrmAccountReport::cbbReportTypeChange() { RoomClass = cbbReportType->currentIndex(); }
// Bill kinds count from 1 and combo items from 0: the first item gives 1, normal income, and the
// second gives 2, void bills.
void TfrmAccountReport::cbbAccountTypeChange() { BillKind = cbbAccountType->currentIndex() + 1; }
void TfrmAccountReport::cbbBalanceChange() { Code = cbbBalance->currentText().left(6); }
void TfrmAccountReport::cbbRoomRectChange() { Code = cbbRoomRect->currentText().left(2); }

// The page: A4 portrait, 5 mm margins, 200 mm of columns.
void TfrmAccountReport::DesignReport()
{
    Report &r = *qrReport;
    r.setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5));
    r.font = reportFont(8);
    const double w = r.contentWidth();

    r.titleBand.enabled = true;
    r.titleBand.height = 22;
    // Left empty here; the constructor finds the item by this name and fills in the venue's
    // heading. QRLabelQueryDay below is treated the same way.
    r.titleBand.addText(QRectF(0, 1, w, 10), QString(), Qt::AlignCenter).setName(QStringLiteral("QRLabel37")).setFont(reportFont(16, true));
    r.titleBand.addSystem(QRectF(0, 14, 90, 6), SystemData::DateTime, QStringLiteral("打印时间: "));
    r.titleBand.addText(QRectF(w - 60, 14, 22, 6), QStringLiteral("营业日期:"), Qt::AlignRight | Qt::AlignVCenter);
    r.titleBand.addText(QRectF(w - 38, 14, 38, 6), QString()).setName(QStringLiteral("QRLabelQueryDay"));

    struct Col { const char *head; const char *field; double width; Format format; int group; };
    // group: 0 none, 1 under "付款方式", 2 under "合 计 金 额"
    const Col cols[] = {
        {"房台名称", "房台名称", 19, Format::Auto, 0},   {"订位人", "订位人姓名", 14, Format::Auto, 0},
        {"收银员", "收银员姓名", 14, Format::Auto, 0},   {"最低消费", "最低消费", 13, Format::Money, 0},
        {"配送金额", "配送金额", 13, Format::Money, 0},  {"赠送额", "赠送金额", 13, Format::Money, 0},
        {"折扣率", "折扣率", 10, Format::Auto, 0},       {"签单", "签单", 13, Format::Money, 1},
        {"记账", "记帐", 13, Format::Money, 1},          {"公司数", "公司数", 13, Format::Money, 1},
        {"现金", "现金", 13, Format::Money, 1},          {"信用卡", "信用卡", 13, Format::Money, 1},
        {"会员卡", "会员卡", 13, Format::Money, 1},      {"实收", "实收金额", 13, Format::Money, 2},
        {"应收", "应收金额", 13, Format::Money, 2}};

    r.columnHeader.enabled = true;
    r.columnHeader.height = 12;
    r.detail.height = 6;
    double x = 0;
    // Left and right edges of each group's shared heading, indexed by group number. A start of -1
    // means that no column of the group has been placed yet; 0 cannot serve, being a valid
    // position. Entry 0 stays unused.
    double groupStart[3] = {-1, -1, -1}, groupEnd[3] = {0, 0, 0};
    for (const Col &c : cols) {
        const QString head = QString::fromUtf8(c.head);
        // An ungrouped heading takes the full 12 mm of the band. A grouped one takes the lower 6
        // mm and leaves the upper half to the shared heading.
        if (c.group == 0) {
            r.columnHeader.addText(QRectF(x, 0, c.width, 12), head, Qt::AlignCenter).setFrame(Frame::box());
        } else {
            r.columnHeader.addText(QRectF(x, 6, c.width, 6), head, Qt::AlignCenter).setFrame(Frame::box());
            // The first column of a group fixes the left edge and each later one moves the right
            // edge. Columns of one group must therefore stand next to each other in the table, or
            // the heading would also cover the strangers between them.
            if (groupStart[c.group] < 0) groupStart[c.group] = x;
            groupEnd[c.group] = x + c.width;
        }
        // The discount rate has no money format but is still a number, so it is named here to be
        // aligned right like the amounts.
        const bool number = c.format != Format::Auto || QString::fromUtf8(c.field) == QStringLiteral("折扣率");
        r.detail.addField(QRectF(x, 0, c.width, 6), QString::fromUtf8(c.field),
                          (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)
            .setFormat(c.format)
            .setFrame(Frame::box())
            .shrink();
        x += c.width;
    }
    // The shared headings can be drawn only now that the loop has found their edges: this one runs
    // from 96 to 174 mm, the next from 174 to 200.
    r.columnHeader.addText(QRectF(groupStart[1], 0, groupEnd[1] - groupStart[1], 6), QStringLiteral("付款方式"), Qt::AlignCenter)
        .setFrame(Frame::box());
    r.columnHeader.addText(QRectF(groupStart[2], 0, groupEnd[2] - groupStart[2], 6), QStringLiteral("合 计 金 额"), Qt::AlignCenter)
        .setFrame(Frame::box());

    r.pageFooter.enabled = true;
    r.pageFooter.height = 8;
    r.pageFooter.addSystem(QRectF(0, 2, w, 6), SystemData::PageNumber, QStringLiteral("页码:"), Qt::AlignCenter);
}

} // namespace ktv::cashier
