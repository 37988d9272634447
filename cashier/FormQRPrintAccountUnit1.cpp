/*
 * Reads an open bill afresh, lays it out on a narrow page and shows the preview from which it is
 * printed. The constructor does the reading and the layout through FormCreate, which fills the
 * data module's datasets and then calls design; a refused bill leaves m_ready false, and preview
 * then returns without a window. The report's sections are handed those datasets themselves, so
 * they must keep this bill's rows until the preview is over. The subtotals and totals come from
 * the bill's own columns and are not added up from the lines.
 */
#include "cashier/FormQRPrintAccountUnit1.h"
#include "cashier/DataModule.h"
#include "cashier/Screens.h"
#include "platform/Dialogs.h"
#include "platform/report/ReportPreview.h"

namespace ktv::cashier {

using namespace ktv::report;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
const QString kTitle = S("Travok娱乐管理");

// A rectangle given in 96-dpi pixels.
QRectF pxRect(double x, double y, double w, double h) { return QRectF(px(x), px(y), px(w), px(h)); }
} // namespace

TfrmQRAccountUnit::TfrmQRAccountUnit(const QString &accountNo, QWidget *owner, int, const QString &bookingPhone,
                                     const QString &venueName, const QString &paymentText)
    : m_dm(DMod), m_owner(owner), m_accountNo(accountNo), m_bookingPhone(bookingPhone), m_venueName(venueName),
      m_paymentText(paymentText)
{
    setObjectName(S("TfrmQRAccountUnit"));
    // FormCreate runs design, which dereferences this pointer, so the report has to exist first.
    QuickRep1 = new Report(this, S("QuickRep1"));
    // A constructor has no result to return, so a refusal is kept in m_ready for preview to test.
    m_ready = FormCreate();
}

// Works in a fixed order: the bill, the texts for a failed print, the room type, the three lists
// of lines, then the layout that uses them. A false result leaves before design, so the report
// stays without bands.
bool TfrmQRAccountUnit::FormCreate()
{
    // The bill as it is now: the cashier and figures just written are printed.
    if (m_dm->RunQuery(m_dm->ADOQueryAccountUnit, S("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"), {{S("b"), m_accountNo}}, true)
            == 0
        || m_dm->ADOQueryAccountUnit->field(S("帐单状态代码")).asInt() != 0) {
        // Reached for a missing bill and for a status code other than 0. The || reads the status
        // only when the query returned a row.
        dlg::showMessage(m_owner, S("帐单不存在或已经结帐，不能打印帐单！"), kTitle, MsgIcon::Warning);
        return false;
    }
    const Dataset *bill = m_dm->ADOQueryAccountUnit;
    const bool instant = bill->field(S("收入类别")).asInt() == 1;
    // The texts are composed now, while the bill's row is at hand, and wait in m_totalled until a
    // print is run. The three-argument arg fills all places in one pass, so a room name that
    // contains something like %3 is not taken for a place to fill.
    m_totalled = shared::CommittedWork{
        .done = S("帐单%1（房台%2）已汇总，应收金额%3元已记下。")
                    .arg(m_accountNo, bill->field(S("房台名称")).asTrimmed(), bill->field(S("应收金额")).asMoney().toString()),
        .reprint = instant ? S("打印机恢复后，可再点“打印帐单”重新打印；已清台的，可在“即付款”窗口点击“补打小票”补打。")
                           : S("打印机恢复后，可再点“打印帐单”重新打印。"),
        .title = kTitle,
        .printed = S("帐单")};
    // The bill's room code is looked up in the view for its type description. It has to be set
    // before design, which prints it.
    m_roomType = scalar(m_dm->ADOConnection, S("SELECT 房台类型描述 FROM V_RoomStateDisplay WHERE 房台代码 = :c"),
                        {{S("c"), m_dm->ADOQueryAccountUnit->field(S("房台代码")).asTrimmed()}})
                     .toString()
                     .trimmed();
    const QVariantMap b{{S("b"), m_accountNo}};
    // Sold lines are neither cancelled nor gifts and have a quantity above 0. The COALESCE keeps
    // lines whose 提赠方式描述 is null: a bare null <> '赠送' is not true in SQL and would drop them.
    m_dm->RunQuery(m_dm->ADOQueryPrintConsumeDetail,
                   S("SELECT * FROM V_消费明细统计 WHERE 帐单号 = :b AND 取消单否 = 0 AND 数量 > 0 "
                     "AND COALESCE(提赠方式描述, '') <> '赠送' ORDER BY ID"),
                   b, true);
    m_dm->RunQuery(m_dm->ADOQueryPrintConsume_LargessDetail,
                   S("SELECT * FROM V_消费明细统计 WHERE 帐单号 = :b AND 取消单否 = 0 AND 提赠方式描述 = '赠送' ORDER BY ID"), b,
                   true);
    // A line belongs here when it is flagged cancelled or its quantity is negative, so a return of
    // -2 without the flag is listed here and not among the sold lines. Lines with a null or empty
    // 明细号 are left out.
    m_dm->RunQuery(m_dm->ADOQueryPrintConsume_CancelDetail,
                   S("SELECT * FROM T_消费明细库 "
                     "WHERE 帐单号 = :b AND (取消单否 = 1 OR 数量 < 0) AND COALESCE(明细号, '') <> '' ORDER BY ID"),
                   b, true);
    // Must come last: the layout reads the bill and the room type, and asks the gift and cancel
    // datasets for their row counts to decide on their sections.
    design();
    return true;
}

// The page: 116.4 × 211.9 mm, margins top 2.9, bottom 5.0, left 4.8, right
// 2.9 mm, 宋体 9 pt; positions in pixels at 96 dpi.
void TfrmQRAccountUnit::design()
{
    Report &r = *QuickRep1;
    // QMarginsF takes left, top, right, bottom, which is not the order of the comment above.
    r.setPage(QSizeF(116.4, 211.9), QPageLayout::Portrait, QMarginsF(4.8, 2.9, 2.9, 5.0));
    r.font = reportFont(9);
    r.title = m_venueName + S("结帐单");
    // The lines print through the sub-details added below, each with its own dataset, so the
    // report's single detail band stays off.
    r.detail.enabled = false;
    const Dataset *bill = m_dm->ADOQueryAccountUnit;
    auto billText = [bill](const char *f) { return bill->field(S(f)).asTrimmed(); };
    auto billMoney = [bill](const char *f) { return bill->field(S(f)).asMoney().toString(); };
    const QFont bold = reportFont(9, true);

    Band &title = r.titleBand;
    title.enabled = true;
    title.height = px(116);
    title.addText(pxRect(0, 24, 418, 26), r.title, Qt::AlignCenter).setName(S("QRLabel14")).setFont(pixelFont(21, true));
    title.addText(pxRect(0, 63, 60, 17), S("房台号："));
    title.addText(pxRect(58, 61, 150, 19), billText("房台名称")).setFont(pixelFont(15, true));
    title.addText(pxRect(210, 63, 60, 17), S("帐单号："));
    title.addText(pxRect(262, 63, 156, 17), billText("帐单号"));
    title.addText(pxRect(0, 80, 70, 17), S("房台类型："));
    title.addText(pxRect(68, 80, 140, 17), m_roomType).setName(S("QRLabelRoomType"));
    title.addText(pxRect(210, 80, 70, 17), S("开台时间："));
    title.addText(pxRect(278, 80, 140, 17), billText("开台时间"));
    title.addText(pxRect(0, 97, 60, 17), S("订位人："));
    title.addText(pxRect(58, 97, 150, 17), billText("订位人姓名"));
    title.addText(pxRect(210, 97, 70, 17), S("结帐时间："));
    title.addText(pxRect(278, 97, 140, 17), billText("结算时间"));
    title.addLine(QPointF(0, px(114)), QPointF(px(418), px(114)));

    // The column heads and the line of every section.
    auto heads = [](Band &band, double top) {
        // These offsets repeat those of the fields in lineBand, and the two must move together. 数量
        // differs: its field starts at 190, is 40 wide and right-aligned, so its figures end at
        // 230 under a heading that starts at 206.
        const QList<QPair<double, const char *>> cols{{32, "菜品名称"}, {167, "单价"}, {206, "数量"}, {236, "单位"}, {268, "金额"}};
        for (const auto &c : cols) band.addText(pxRect(c.first, top, 60, 16), S(c.second));
    };
    auto lineBand = [](Band &band) {
        band.height = px(16);
        band.addField(pxRect(32, 0, 153, 16), S("菜品名称"));
        band.addField(pxRect(167, 0, 38, 16), S("单价")).setFormat(Format::Money);
        band.addField(pxRect(190, 0, 40, 16), S("数量"), Qt::AlignRight | Qt::AlignVCenter).setFormat(Format::Whole);
        band.addField(pxRect(236, 0, 30, 16), S("单位"));
        band.addField(pxRect(268, 0, 50, 16), S("金额")).setFormat(Format::Money);
        band.addField(pxRect(300, 0, 74, 16), S("提赠人姓名"), Qt::AlignRight | Qt::AlignVCenter);
        band.addField(pxRect(376, 0, 42, 16), S("提赠方式描述"));
    };
    // Appends a sub-detail and returns a reference to the stored copy, for head to fill. A further
    // append may move the list's elements, so the reference has to be used up before section is
    // called again.
    auto section = [&](const char *name, Dataset *rows, bool ifEmpty) -> SubDetail & {
        SubDetail s;
        s.name = S(name);
        s.data = std::make_shared<DatasetSource>(rows);
        s.printIfEmpty = ifEmpty;
        s.header.enabled = true;
        lineBand(s.detail);
        r.subDetails << s;
        return r.subDetails.last();
    };

    // A section's head: a rule above (but over the sold lines), its title
    // with its subtotal, the column heads and a rule.
    auto head = [&](SubDetail &sec, const char *name, const char *caption, const QString &subtotal, double height,
                    bool ruleAbove) {
        Band &h = sec.header;
        h.name = S(name);
        h.height = px(height);
        // With a rule at 1 px the title starts at 4 to clear it; without one it starts at 2.
        const double top = ruleAbove ? 4 : 2;
        if (ruleAbove) h.addLine(QPointF(0, px(1)), QPointF(px(418), px(1)));
        h.addText(pxRect(0, top, 160, 18), S(caption)).setFont(bold);
        if (!subtotal.isEmpty()) h.addText(pxRect(200, top, 218, 18), subtotal).setFont(bold);
        // The column heads are placed from the bottom up: 16 px high from height - 19, they end 1
        // px above the rule at height - 2. For a height of 40 they take 21 to 37 and the rule is
        // at 38.
        heads(h, height - 19);
        h.addLine(QPointF(0, px(height - 2)), QPointF(px(418), px(height - 2)));
    };
    // Sold lines are the one section added without a row count test, and with printIfEmpty set, so
    // a bill that holds only gifts still gets this head and its subtotal.
    head(section("QRSubDetailConsume", m_dm->ADOQueryPrintConsumeDetail, true), "QRGroupConsume", "消费项明细",
         S("消费品小计：") + billMoney("菜类消费金额"), 40, false);
    // A section without rows leaves its head out too.
    if (m_dm->ADOQueryPrintConsume_LargessDetail->recordCount() > 0)
        head(section("QRSubDetailLargess", m_dm->ADOQueryPrintConsume_LargessDetail, false), "QRBandLargessTitle", "赠送品明细",
             S("赠送品小计：") + billMoney("赠送金额"), 43, true);
    // The empty subtotal makes head leave that text out; cancelled lines show no sum.
    if (m_dm->ADOQueryPrintConsume_CancelDetail->recordCount() > 0)
        head(section("QRSubDetailCancel", m_dm->ADOQueryPrintConsume_CancelDetail, false), "QRBandCancelTitle", "取消/退品明细",
             QString(), 40, true);

    // The totals, the payment memo (as many lines as the payment text has)
    // and the closing lines under it.
    Band &sum = r.summary;
    sum.enabled = true;
    // An empty text needs its own case, since split would return one empty line for it. Blank
    // lines inside the text are kept and take their space.
    const QStringList memo = m_paymentText.isEmpty() ? QStringList() : m_paymentText.split(QLatin1Char('\n'));
    const double lineH = 14;
    // The memo area is at least 121 px, enough for 8 lines of 14 (112). Nine lines need 126, so
    // extra is 5: the band grows from 240 to 245 and the closing lines move down by the same 5,
    // from 209 to 214, just where the memo that starts at 88 ends.
    const double memoH = qMax(121.0, memo.size() * lineH);
    const double extra = memoH - 121.0;
    sum.height = px(240 + extra);
    sum.addLine(QPointF(0, px(1)), QPointF(px(418), px(1)));
    sum.addText(pxRect(0, 4, 80, 17), S("最低消费："));
    sum.addText(pxRect(80, 4, 120, 17), billMoney("最低消费金额"));
    sum.addLine(QPointF(0, px(22)), QPointF(px(418), px(22)));
    sum.addText(pxRect(0, 26, 44, 17), S("折扣率"));
    sum.addText(pxRect(42, 26, 30, 17), billText("折扣率"));
    sum.addText(pxRect(72, 26, 20, 17), S("%："));
    sum.addText(pxRect(96, 26, 56, 17), S("折扣额："));
    sum.addText(pxRect(150, 26, 70, 17), billMoney("折扣金额"));
    sum.addText(pxRect(226, 26, 56, 17), S("折扣人："));
    sum.addText(pxRect(280, 26, 138, 17), billText("打折人姓名"));
    sum.addText(pxRect(0, 48, 100, 22), S("应收金额：")).setFont(pixelFont(16, true));
    sum.addText(pxRect(96, 48, 120, 22), billMoney("应收金额")).setFont(pixelFont(16, true)).setName(S("QRDBText应收金额"));
    sum.addText(pxRect(226, 52, 56, 17), S("收银员："));
    sum.addText(pxRect(280, 52, 138, 17), billText("收银员姓名")).setName(S("QRDBText收银员姓名"));
    for (int i = 0; i < memo.size(); ++i)
        sum.addText(pxRect(0, 88 + i * lineH, 418, lineH), memo[i]).setName(S("QRMemo1_%1").arg(i));
    sum.addText(pxRect(0, 209 + extra, 418, 16), S("谢谢光临") + m_venueName + S("  订座电话:") + m_bookingPhone)
        .setName(S("QRLabel7"));
    sum.addText(pxRect(0, 225 + extra, 418, 14), S("技术支持：Travok科技"));
    r.pageFooter.enabled = true;
    r.pageFooter.height = px(30);
}

int TfrmQRAccountUnit::preview()
{
    if (!m_ready) return mrCancel;
    QuickRep1->prepare();
    PreviewDialog window(QuickRep1, S("帐单打印"), m_owner);
    // The runner keeps references to window and this object. Both outlive it, because the runner
    // is held for a window that is local to this call and shown modally.
    window.setPrintRunner([&](const std::function<void()> &print) { return shared::printAfterCommit(&window, m_totalled, print); });
    return dlg::showModal(&window);
}

int showBillPrintScreen(const QString &accountNo, int layout, const QString &bookingPhone, const QString &venueName,
                        const QString &paymentText)
{
    // The form owns what the preview shows and has to live until preview returns, which a local
    // object does here because the window is modal.
    TfrmQRAccountUnit form(accountNo, nullptr, layout, bookingPhone, venueName, paymentText);
    return form.preview();
}

} // namespace ktv::cashier
