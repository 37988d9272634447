/*
 * Lays out the reprint of one bill in the constructor, leaving the caller only to print QuickRep1.
 * Head and totals come from a copy of the bill window's current row, while the three line sections
 * read that window's print queries through data sources. Those queries and VenueName must
 * therefore be ready before the object is built, and the queries must stay open until printing is
 * done. Labels whose text is not in the bill row are first placed empty under a name, then found
 * by that name and filled at the end.
 */
#include "analysis/FormQRPrintAccountUnit1.h"
#include "analysis/DataModule.h"
#include "analysis/FormQueryAccountUnit.h"

namespace ktv::analysis {

using namespace report;

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }

// The seven columns of a line section: name, price, count, unit, amount,
// the giver and the kind.
void lineColumns(Band &detail)
{
    // Measures are in millimetres. The last column ends at 97.5 + 9.4 = 106.9, which is the page
    // width of 114.6 less the side margins of 4.8 and 2.9, so widening one column means narrowing
    // another.
    detail.height = 4.6;
    detail.addField(QRectF(0, 0, 35, 4.6), u("菜品名称")).shrink();
    detail.addField(QRectF(35, 0, 15, 4.6), u("单价"), Qt::AlignRight | Qt::AlignVCenter).setFormat(Format::Money).shrink();
    detail.addField(QRectF(50, 0, 9, 4.6), u("数量"), Qt::AlignRight | Qt::AlignVCenter);
    detail.addField(QRectF(60, 0, 9, 4.6), u("单位")).shrink();
    detail.addField(QRectF(69, 0, 16, 4.6), u("金额"), Qt::AlignRight | Qt::AlignVCenter).setFormat(Format::Money).shrink();
    detail.addField(QRectF(85, 0, 12, 4.6), u("提赠人姓名"), Qt::AlignRight | Qt::AlignVCenter).shrink();
    detail.addField(QRectF(97.5, 0, 9.4, 4.6), u("提赠方式描述")).shrink();
}

void captions(Band &b, double top)
{
    // Positions and widths repeat those of the first five columns in lineColumns and must be
    // changed together with them. The giver and the kind print without a caption.
    const struct { const char *text; double x, w; Qt::Alignment a; } cs[] = {
        {"菜品名称", 0, 35, Qt::AlignLeft}, {"单价", 35, 15, Qt::AlignRight}, {"数量", 50, 9, Qt::AlignRight},
        {"单位", 60, 9, Qt::AlignLeft}, {"金额", 69, 16, Qt::AlignRight}};
    for (const auto &c : cs) b.addText(QRectF(c.x, top, c.w, 4.6), u(c.text), c.a | Qt::AlignVCenter).setFont(pixelFont(12, true));
}
} // namespace

// The bill window is the parent and the report is given this object as its own, so neither needs
// deleting by hand.
TfrmQRAccountUnit::TfrmQRAccountUnit(TfrmQueryAccountUnit *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("TfrmQRAccountUnit"));
    QuickRep1 = new Report(this, QStringLiteral("QuickRep1"));
    FormCreate(owner);
}

// Returns a pointer into the report's own list, or null for an unknown name. Adding a section
// afterwards may move the list, so the pointer should be used at once and not kept.
SubDetail *TfrmQRAccountUnit::section(const QString &name)
{
    for (SubDetail &s : QuickRep1->subDetails)
        if (s.name == name) return &s;
    return nullptr;
}

void TfrmQRAccountUnit::FormCreate(TfrmQueryAccountUnit *owner)
{
    Dataset *bills = owner->ADOQueryAccountUnit;
    // Without a current bill the map stays empty, and the text fields then print blank.
    if (bills->isActive() && !bills->isEmpty())
        for (const QString &f : bills->fieldNames()) m_bill.insert(f, bills->value(f));
    // The functions below each capture this map by value, so they do not depend on where the bill
    // query stands when the report is printed. Qt shares the data between the copies, which keeps
    // this cheap.
    const QVariantMap bill = m_bill;
    // Each call binds one field name and returns a function the report evaluates while printing;
    // money does the same but formats the value as an amount.
    auto text = [bill](const char *field) { return [bill, f = u(field)](const Context &) { return bill.value(f).toString(); }; };
    auto money = [bill](const char *field) {
        return [bill, f = u(field)](const Context &) { return formatValue(bill.value(f), Format::Money); };
    };

    Report &r = *QuickRep1;
    r.setPage(QSizeF(114.6, 215.4), QPageLayout::Portrait, QMarginsF(4.8, 2.9, 2.9, 5.0));
    r.font = pixelFont(12);
    r.title = u("结帐单");
    // Items that reach the right edge are sized from this width, as in w - 68, so they follow a
    // change of the margins.
    const double w = r.contentWidth();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    // Title: venue, room, bill, type, times, booker.
    Band &t = r.titleBand;
    t.enabled = true;
    t.height = 33;
    // Placed empty and filled through its name once the venue name is joined to the title.
    t.addText(QRectF(0, 0, w, 8), QString(), Qt::AlignCenter).setName(u("QRLabel14")).setFont(pixelFont(21, true));
    t.addText(QRectF(0, 9, 16, 5), u("房台号：")).setFont(pixelFont(15, true));
    t.addComputed(QRectF(16, 9, 36, 5), text("房台名称")).setFont(pixelFont(15, true)).shrink();
    t.addText(QRectF(54, 9, 14, 5), u("帐单号："));
    t.addComputed(QRectF(68, 9, w - 68, 5), text("帐单号")).shrink();
    t.addText(QRectF(0, 14.5, 18, 4.6), u("房台类型："));
    t.addText(QRectF(18, 14.5, 34, 4.6), QString()).setName(u("QRLabelRoomType")).shrink();
    t.addText(QRectF(54, 14.5, 14, 4.6), u("订位人："));
    t.addComputed(QRectF(68, 14.5, w - 68, 4.6), text("订位人姓名")).shrink();
    t.addText(QRectF(0, 19.5, 18, 4.6), u("开台时间："));
    t.addComputed(QRectF(18, 19.5, 60, 4.6), text("开台时间"));
    t.addText(QRectF(0, 24.5, 18, 4.6), u("结帐时间："));
    t.addComputed(QRectF(18, 24.5, 60, 4.6), text("结算时间"));
    t.addLine(QPointF(0, 31), QPointF(w, 31), 0.3);

    // The ordinary lines: the section's head prints even without lines.
    SubDetail lines;
    lines.name = u("Lines");
    // The source refers to the window's query and does not run one, so the section prints the rows
    // that query holds.
    lines.data = std::make_shared<DatasetSource>(owner->ADOQueryPrintConsumeDetail);
    lines.printIfEmpty = true;
    lines.header.enabled = true;
    lines.header.height = 11;
    lines.header.addText(QRectF(0, 0, 40, 5.5), u("消费项明细")).setFont(pixelFont(13, true));
    lines.header.addText(QRectF(50, 0, 22, 5.5), u("消费品小计："), right);
    // The subtotal is the amount stored in the bill, not a sum over the lines printed below it.
    lines.header.addComputed(QRectF(72, 0, 20, 5.5), money("菜类消费金额"), right);
    captions(lines.header, 6);
    lineColumns(lines.detail);
    // The list takes a copy, so later changes to the local variable would not reach the report;
    // they have to go through section().
    r.subDetails << lines;

    SubDetail largess;
    largess.name = u("Largess");
    largess.data = std::make_shared<DatasetSource>(owner->ADOQueryPrintConsume_LargessDetail);
    largess.header.enabled = true;
    largess.header.height = 13;
    // The rule above the heading takes 1.5 mm, which is why everything in this head, the captions
    // at 7.5 included, sits that much lower than in the ordinary section.
    largess.header.addLine(QPointF(0, 0.5), QPointF(w, 0.5));
    largess.header.addText(QRectF(0, 1.5, 40, 5.5), u("赠送品明细")).setFont(pixelFont(13, true));
    largess.header.addText(QRectF(50, 1.5, 22, 5.5), u("赠送品小计："), right);
    largess.header.addComputed(QRectF(72, 1.5, 20, 5.5), money("赠送金额"), right);
    captions(largess.header, 7.5);
    largess.header.addLine(QPointF(0, 12.5), QPointF(w, 12.5));
    lineColumns(largess.detail);
    r.subDetails << largess;

    // This head has no subtotal, unlike the other two.
    SubDetail cancelled;
    cancelled.name = u("Cancel");
    cancelled.data = std::make_shared<DatasetSource>(owner->ADOQueryPrintConsume_CancelDetail);
    cancelled.header.enabled = true;
    cancelled.header.height = 13;
    cancelled.header.addLine(QPointF(0, 0.5), QPointF(w, 0.5));
    cancelled.header.addText(QRectF(0, 1.5, 40, 5.5), u("取消/退品明细")).setFont(pixelFont(13, true));
    captions(cancelled.header, 7.5);
    cancelled.header.addLine(QPointF(0, 12.5), QPointF(w, 12.5));
    lineColumns(cancelled.detail);
    r.subDetails << cancelled;

    // Summary: minimum, discount, total, payment, card, cashier, thanks, remark.
    Band &s = r.summary;
    // Positions in this band are fixed, so a new row has to fit within the height of 52; the
    // remark at the foot already reaches 51.
    s.enabled = true;
    s.height = 52;
    s.addLine(QPointF(0, 0.5), QPointF(w, 0.5));
    s.addText(QRectF(0, 1.5, 20, 5), u("最低消费："));
    s.addComputed(QRectF(20, 1.5, 25, 5), money("最低消费金额"), right);
    s.addLine(QPointF(0, 7), QPointF(w, 7));
    s.addText(QRectF(0, 8, 12, 5), u("折扣率"));
    s.addComputed(QRectF(12, 8, 8, 5), text("折扣率"), right);
    s.addText(QRectF(20, 8, 6, 5), u("%："));
    s.addComputed(QRectF(26, 8, 20, 5), money("折扣金额"), right);
    s.addText(QRectF(52, 8, 14, 5), u("折扣人："));
    s.addComputed(QRectF(66, 8, w - 66, 5), text("打折人姓名")).shrink();
    s.addText(QRectF(0, 14, 30, 7), u("合计金额：")).setFont(pixelFont(16, true));
    // The total is read from the bill as stored, and none of the amounts here is recalculated.
    s.addComputed(QRectF(30, 14, 40, 7), money("实收金额"), right).setFont(pixelFont(16, true));
    s.addText(QRectF(0, 22, 18, 5), u("付款方式："));
    s.addComputed(QRectF(18, 22, w - 18, 5), text("付款方式")).shrink();
    s.addText(QRectF(0, 27.5, 18, 5), u("会员卡号：")).setName(u("QRLabelMemCardID"));
    s.addComputed(QRectF(18, 27.5, 30, 5), text("会员卡编号"));
    s.addText(QRectF(52, 27.5, 14, 5), u("收银员："));
    s.addComputed(QRectF(66, 27.5, w - 66, 5), text("收银员姓名")).shrink();
    s.addText(QRectF(0, 34, w, 6), QString(), Qt::AlignCenter).setName(u("QRLabel17")).setFont(pixelFont(14, true));
    s.addComputed(QRectF(0, 41, w, 10), text("备注")).setFont(pixelFont(10)).wrap();

    // A section without lines is left out, head and all.
    if (owner->ADOQueryPrintConsume_LargessDetail->recordCount() == 0) section(u("Largess"))->header.enabled = false;
    if (owner->ADOQueryPrintConsume_CancelDetail->recordCount() == 0) section(u("Cancel"))->header.enabled = false;
    // The card label only for a card text that names a member.
    r.findItem(u("QRLabelMemCardID"))->visible = bill.value(u("会员卡编号")).toString().contains(u("会员"));

    // The bill row supplies only the room code, so the description of the room type is looked up
    // here. A code the view does not know leaves the label blank.
    DMod->RunQuery(DMod->ADOQuery, u("SELECT 房台类型描述 FROM V_RoomStateDisplay WHERE 房台代码 = :r"),
                   {{u("r"), bill.value(u("房台代码")).toString()}}, true);
    r.findItem(u("QRLabelRoomType"))->text =
        DMod->ADOQuery->isEmpty() ? QString() : DMod->ADOQuery->field(u("房台类型描述")).asTrimmed();
    // VenueName is read now and not at printing time, so the window has to set it before it builds
    // this object.
    r.findItem(u("QRLabel14"))->text = owner->VenueName + u("结帐单");
    r.findItem(u("QRLabel17"))->text = u("谢谢光临") + owner->VenueName;
}

} // namespace ktv::analysis
