/*
 * Builds the member card top-up and consumption report, either for the current day or for a range
 * of query dates. BuildMemCardReportRows reads the matching view, groups the records by card class
 * and adds the total rows in memory; LoadMemCardReport hands the result to the dataset and sets
 * the headings on the page that DesignReport laid out in the constructor. Rows, grid and page are
 * tied together by field names alone, so a field renamed in one place must be renamed in all
 * three.
 */
#include "cashier/ufrmMemCardReport.h"
#include "platform/Clock.h"
#include "cashier/DataModule.h"
#include "platform/Money.h"
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace ktv::cashier {
using namespace ktv::shared;

using namespace report;

namespace {
// The fields that get totals. The position in this list is also the index into sumCols, cls and
// grand, and each name must occur in the report's fields, because indexOf would otherwise give -1
// as a column number.
const QStringList kSums = {QStringLiteral("余额"), QStringLiteral("累计消费金额"), QStringLiteral("充值金额"),
                           QStringLiteral("消费金额"), QStringLiteral("实收金额")};

// Amounts enter the rows as text. A NULL stays an empty cell, so it can be told from a zero
// amount.
QString money(const QVariant &v) { return v.isNull() ? QString() : Money::fromVariant(v).toString(); }
} // namespace

// Returns the records class by class, a 小合计 row after each class and one 总合计 row at the end.
// Without any record the result is the 总合计 row alone, with "0条".
MemCardReportRows BuildMemCardReportRows(const QSqlDatabase &db, bool history, const QString &start, const QString &end)
{
    MemCardReportRows out;
    out.fields = QStringList{QStringLiteral("分类"), QStringLiteral("会员卡编号"), QStringLiteral("余额"),
                             QStringLiteral("累计消费金额"), QStringLiteral("充值金额"), QStringLiteral("消费金额"),
                             QStringLiteral("充值时间"), QStringLiteral("姓名"), QStringLiteral("操作员姓名"),
                             QStringLiteral("房台名称")};
    // The date goes in before 实收金额, which therefore is column 11 in the history report and column
    // 10 in the day report. The rows below are filled in the same order, and the total columns are
    // looked up by name for this reason.
    if (history) out.fields << QStringLiteral("查询日期");
    out.fields << QStringLiteral("实收金额");

    const QString cols = QStringLiteral("类别名称, 会员卡编号, 余额, 累计消费金额, 充值金额, 消费金额, 充值时间, 姓名, "
                                        "操作员姓名, 房台名称, 实收金额");
    // Both ends of the range are included. A start later than the end selects nothing.
    QString sql = history ? QStringLiteral("SELECT %1, 查询日期 FROM V_历史会员卡充值消费报表 "
                                           "WHERE 查询日期 >= :s AND 查询日期 <= :e").arg(cols)
                          : QStringLiteral("SELECT %1 FROM V_当日会员卡充值消费报表").arg(cols);
    sql += QStringLiteral(" ORDER BY 会员卡编号, 充值时间");
    Dataset src(db);
    src.setSql(sql);
    // Only the history statement has the placeholders :s and :e.
    if (history) {
        src.bind(QStringLiteral("s"), start);
        src.bind(QStringLiteral("e"), end);
    }
    src.open();

    struct Source { QString cls; QVector<QVariant> row; };
    QVector<Source> records;
    records.reserve(src.recordCount());
    for (int r = 0; r < src.recordCount(); ++r) {
        // Trimmed before it is sorted and compared, so that padding blanks cannot split a class in
        // two. A NULL class becomes the empty text and forms a class of its own, sorted first.
        const QString cls = src.valueAt(r, QStringLiteral("类别名称")).toString().trimmed();
        // Cut to 19 characters below, the length of a date and time down to the second such as
        // "2024-05-01 12:30:45", which drops fractions. A missing time becomes a single blank.
        const QString when = src.valueAt(r, QStringLiteral("充值时间")).toString().trimmed();
        QVector<QVariant> row{cls,
                              src.valueAt(r, QStringLiteral("会员卡编号")).toString().trimmed(),
                              money(src.valueAt(r, QStringLiteral("余额"))),
                              money(src.valueAt(r, QStringLiteral("累计消费金额"))),
                              money(src.valueAt(r, QStringLiteral("充值金额"))),
                              money(src.valueAt(r, QStringLiteral("消费金额"))),
                              when.isEmpty() ? QStringLiteral(" ") : when.left(19),
                              src.valueAt(r, QStringLiteral("姓名")),
                              src.valueAt(r, QStringLiteral("操作员姓名")),
                              src.valueAt(r, QStringLiteral("房台名称"))};
        if (history) row << src.valueAt(r, QStringLiteral("查询日期"));
        row << money(src.valueAt(r, QStringLiteral("实收金额")));
        records.push_back({cls, row});
    }
    // Classes in name order; a class's records keep the order read.
    std::stable_sort(records.begin(), records.end(),
                     [](const Source &a, const Source &b) { return a.cls < b.cls; });

    const int n = int(out.fields.size());
    QVector<int> sumCols;
    for (const QString &f : kSums) sumCols << int(out.fields.indexOf(f));
    // Makes a row as wide as the records with empty text in the other columns. The label takes the
    // class column and the record count, such as "3条", the card number column.
    auto totalRow = [&](const QString &item, int count, const QVector<Money> &sums) {
        QVector<QVariant> row(n, QString());
        row[0] = item;
        row[1] = QStringLiteral("%1条").arg(count);
        for (int i = 0; i < sumCols.size(); ++i) row[sumCols[i]] = sums[i].toString();
        return row;
    };
    QVector<Money> grand(kSums.size()), cls(kSums.size());
    int classCount = 0;
    // Example: two records of class A with 充值金额 100 and 50 and one of class B with 30 give A, A,
    // 小合计 150 (2条), B, 小合计 30 (1条), 总合计 180 (3条). This works only because the sort has put the
    // records of a class next to each other.
    for (int i = 0; i < records.size(); ++i) {
        out.rows << records[i].row;
        for (int k = 0; k < sumCols.size(); ++k) {
            // The amount is read back from the text in the row, so the totals add up exactly what
            // the rows show.
            const Money m = Money::fromVariant(records[i].row[sumCols[k]]);
            cls[k] += m;
            grand[k] += m;
        }
        ++classCount;
        // A class ends at the last record or where the next one has another class. The size is
        // tested first, so records[i + 1] is never read past the end.
        if (i + 1 == records.size() || records[i + 1].cls != records[i].cls) {
            out.rows << totalRow(QStringLiteral("小合计"), classCount, cls);
            // Both the sums and the count start again for the next class; grand runs on.
            cls = QVector<Money>(kSums.size());
            classCount = 0;
        }
    }
    out.rows << totalRow(QStringLiteral("总合计"), int(records.size()), grand);
    return out;
}

TfrmMemCardReport::TfrmMemCardReport(QWidget *owner) : TfrmRepBase(owner)
{
    setObjectName(QStringLiteral("TfrmMemCardReport"));
    setWindowTitle(QStringLiteral("会员卡充值消费报表"));
    ADOQueryMemCardReport = new Dataset(DMod->ADOConnection, this, QStringLiteral("ADOQueryMemCardReport"));

    // Radio buttons with the same parent exclude each other, so testing RadioButton1 alone is
    // enough to choose between the two reports.
    RadioButton1 = new QRadioButton(QStringLiteral("当日充值消费报表"), pnlContainer);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("历史充值消费报表"), pnlContainer);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    SDateTimePicker = new QDateEdit(Clock::now().date(), pnlContainer);
    SDateTimePicker->setObjectName(QStringLiteral("SDateTimePicker"));
    SDateTimePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    SDateTimePicker->setCalendarPopup(true);
    Label1 = new QLabel(QStringLiteral("至"), pnlContainer);
    Label1->setObjectName(QStringLiteral("Label1"));
    EDateTimePicker = new QDateEdit(Clock::now().date(), pnlContainer);
    EDateTimePicker->setObjectName(QStringLiteral("EDateTimePicker"));
    EDateTimePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EDateTimePicker->setCalendarPopup(true);
    auto *l = new QHBoxLayout(pnlContainer);
    l->addWidget(RadioButton1);
    l->addWidget(RadioButton2);
    l->addSpacing(16);
    l->addWidget(SDateTimePicker);
    l->addWidget(Label1);
    l->addWidget(EDateTimePicker);
    l->addStretch(1);

    // Pairs of field name and heading. The names must be those of BuildMemCardReportRows; 姓名 and
    // 查询日期 are in the data but are not listed here.
    gridColumns = {{QStringLiteral("分类"), QStringLiteral("会员卡类别")},
                   {QStringLiteral("会员卡编号"), {}},
                   {QStringLiteral("余额"), {}},
                   {QStringLiteral("充值金额"), QStringLiteral("当日充值金额")},
                   {QStringLiteral("消费金额"), QStringLiteral("当日消费金额")},
                   {QStringLiteral("实收金额"), {}},
                   {QStringLiteral("房台名称"), {}},
                   {QStringLiteral("累计消费金额"), {}},
                   {QStringLiteral("充值时间"), {}},
                   {QStringLiteral("操作员姓名"), QStringLiteral("充值收银员")}};
    // Must run before any report is loaded, because LoadMemCardReport looks up the title and
    // condition items that are created here.
    DesignReport();
}

Dataset *TfrmMemCardReport::GetReportDataSet() { return LoadMemCardReport(!RadioButton1->isChecked()); }

// The dates are read in both cases but affect only the history report. The dataset returned is the
// form's own ADOQueryMemCardReport, filled anew on each call, so a later call replaces the rows an
// earlier caller was given.
Dataset *TfrmMemCardReport::LoadMemCardReport(bool history)
{
    const QString start = SDateTimePicker->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString end = EDateTimePicker->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString venue = freshSysOptions(DMod->ADOConnection).SysOpt_VenueName;
    const MemCardReportRows rows = BuildMemCardReportRows(DMod->ADOConnection, history, start, end);
    ADOQueryMemCardReport->setData(rows.fields, rows.rows);
    // The result of findItem is used without a test, so the names here must stay the same as those
    // set in DesignReport.
    qrReport->findItem(QStringLiteral("QRLabelTitle"))->text =
        venue + (history ? QStringLiteral("历史会员卡充值消费报表") : QStringLiteral("当日会员卡充值消费报表"));
    // Set to empty text for the day report, so that the range of an earlier history report does
    // not stay on the page.
    qrReport->findItem(QStringLiteral("QRLabelCondition"))->text =
        history ? QStringLiteral("查询日期:") + start + QStringLiteral("到") + end : QString();
    qrReport->title = qrReport->findItem(QStringLiteral("QRLabelTitle"))->text;
    return ADOQueryMemCardReport;
}

// The page: A4 portrait, 10 mm margins.
void TfrmMemCardReport::DesignReport()
{
    Report &r = *qrReport;
    r.setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    r.font = reportFont(8.5);
    // The margins leave 190 mm of the 210 mm page. The two 90 mm texts in the title band, one at
    // the left edge and one at w - 90, thus keep 10 mm between them.
    const double w = r.contentWidth();

    r.titleBand.enabled = true;
    r.titleBand.height = 21;
    r.titleBand.addText(QRectF(0, 1, w, 10), QString(), Qt::AlignCenter).setName(QStringLiteral("QRLabelTitle")).setFont(reportFont(16, true));
    r.titleBand.addSystem(QRectF(0, 14, 90, 6), SystemData::DateTime, QStringLiteral("打印时间:"));
    r.titleBand.addText(QRectF(w - 90, 14, 90, 6), QString(), Qt::AlignRight | Qt::AlignVCenter)
        .setName(QStringLiteral("QRLabelCondition"));

    // The widths add up to 190 mm (22+18+19+19+19+20+22+33+18), the full content width, so a
    // column can grow only if another shrinks.
    struct Col { const char *head; const char *field; double width; bool number; };
    const Col cols[] = {{"卡类别", "分类", 22, false},       {"卡号", "会员卡编号", 18, false},
                        {"余额", "余额", 19, true},          {"当日充值", "充值金额", 19, true},
                        {"当日消费", "消费金额", 19, true},  {"累计消费", "累计消费金额", 20, true},
                        {"消费房台", "房台名称", 22, false}, {"充值时间", "充值时间", 33, false},
                        {"收银员", "操作员姓名", 18, false}};
    r.columnHeader.enabled = true;
    r.columnHeader.height = 7;
    r.detail.height = 6;
    // Heading and field of a column share the same x and width, which keeps their frames in line.
    double x = 0;
    for (const Col &c : cols) {
        r.columnHeader.addText(QRectF(x, 0, c.width, 7), QString::fromUtf8(c.head), Qt::AlignCenter).setFrame(Frame::box());
        Item &it = r.detail.addField(QRectF(x, 0, c.width, 6), QString::fromUtf8(c.field),
                                     (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        it.setFrame(Frame::box()).shrink();
        if (c.number) it.setFormat(Format::Money);
        x += c.width;
    }
    // The class prints in blue on the subtotal and grand total rows.
    Item *kind = &r.detail.items.first();
    // The first detail item is the class field only because 分类 comes first in cols; with another
    // order the colour would go to a different column.
    kind->setName(QStringLiteral("QRDBTextKindPrint"));
    kind->onPrint = [](const Context &c, Item &it) {
        const QString v = c.text(QStringLiteral("分类")).trimmed();
        // Black is set explicitly because the same item serves row after row and would otherwise
        // stay blue after the first subtotal.
        it.color = v == QStringLiteral("小合计") || v == QStringLiteral("总合计") ? QColor(Qt::blue) : QColor(Qt::black);
    };

    r.pageFooter.enabled = true;
    r.pageFooter.height = 8;
    r.pageFooter.addSystem(QRectF(0, 2, w, 6), SystemData::PageNumber, QStringLiteral("页码:"), Qt::AlignCenter);
}

} // namespace ktv::cashier
