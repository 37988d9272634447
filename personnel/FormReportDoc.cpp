/*
 * Lays out the current applicant or personnel record as a printed form and shows it in a modal
 * preview. Each Prepare method builds an ordered list of entries, partly from the shared lists of
 * personal, education and contact data, and layOut turns it into captions, fields and a data
 * source of one row. The Preview methods prepare first and then open the dialog, so the values are
 * those of the record the dataset stands on at that moment. After a move to another record the
 * report has to be prepared again.
 */
#include "personnel/FormReportDoc.h"
#include "personnel/DataModule.h"
#include "personnel/Rules.h"
#include "platform/report/ReportPreview.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv::personnel {

namespace {
// One printed pair or one heading. The field may also hold two field names joined by "+", which
// layOut prints as a single value with a dash between the parts.
struct Entry {
    QString field;     // empty for a heading
    QString caption;   // empty: the field followed by "："
};

// One record as label/value pairs in two columns, then the memo.
void layOut(report::Report *r, const QString &title, Dataset *ds, const QList<Entry> &entries, const QString &memoField,
            bool showPersonal)
{
    r->setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    r->font = report::reportFont(10);
    // New bands replace those of an earlier call, so preparing the same report again does not pile
    // new texts on the old ones.
    r->titleBand = report::Band(report::BandType::Title, true);
    r->titleBand.height = 14;
    r->titleBand.addText(QRectF(0, 0, r->contentWidth(), 12), title, Qt::AlignCenter).setFont(report::reportFont(16, true));
    r->detail = report::Band(report::BandType::Detail, true);
    r->detail.canGrow = true;

    QStringList fields;
    QVector<QVariant> row;
    auto value = [&](const QString &f) -> QString {
        // A withheld personal field prints blank but keeps its caption and its place. The test
        // comes first, so the yes/no rule below cannot turn it into an answer.
        if (isPersonalField(f) && !showPersonal) return QString();
        const QVariant v = ds->fieldIndex(f) >= 0 ? ds->value(f) : QVariant();
        // Flags are recognised by name, such as 应聘受理否 or 是否持IC卡, and print as 是 or 否. A null value
        // or a field absent from the dataset converts to 0 and so prints 否.
        if (f.endsWith(QLatin1String("否")) || f.startsWith(QLatin1String("是否")))
            return v.toInt() ? QStringLiteral("是") : QStringLiteral("否");
        return v.isNull() ? QString() : v.toString();
    };
    // With a content width of 190, a column is 95 wide: 32 for the caption, 61 for the value and 2
    // left as a gap.
    const double colW = r->contentWidth() / 2, lineH = 7;
    double y = 0;
    int col = 0;
    for (const Entry &e : entries) {
        if (e.field.isEmpty()) {
            // A heading takes a full line, so a half-filled row is closed first. In the personnel
            // file 4 + 11 = 15 entries precede the first heading: seven full rows end at y = 49,
            // the last entry stands alone there, and the heading goes to y = 56.
            if (col) { col = 0; y += lineH; }
            r->detail.addText(QRectF(0, y, r->contentWidth(), lineH), e.caption).setFont(report::reportFont(11, true));
            y += lineH;
            continue;
        }
        // Keys are numbered f0, f1 and so on instead of using field names, because one entry may
        // join two fields. Headings take no number, so fields and row stay aligned by index.
        const QString key = QStringLiteral("f%1").arg(fields.size());
        fields << key;
        QString text;
        // The dash goes in only when there is text before it: parts A and B give A-B, while an
        // empty first part gives plain B.
        for (const QString &part : e.field.split(QLatin1Char('+'))) {
            if (!text.isEmpty()) text += QLatin1Char('-');
            text += value(part);
        }
        if (e.field.contains(QLatin1Char('+')) && text == QLatin1String("-")) text.clear();
        row << text;
        const QString caption = e.caption.isEmpty() ? e.field + QStringLiteral("：") : e.caption;
        r->detail.addText(QRectF(col * colW, y, 32, lineH), caption);
        r->detail.addField(QRectF(col * colW + 32, y, colW - 34, lineH), key);
        if (++col == 2) { col = 0; y += lineH; }
    }
    // An odd number of entries leaves the right column open; the memo must start below that row.
    if (col) y += lineH;
    fields << QStringLiteral("memo");
    row << value(memoField);
    r->detail.addText(QRectF(0, y + 2, r->contentWidth(), lineH), memoField + QStringLiteral("：")).setFont(report::reportFont(11, true));
    r->detail.addField(QRectF(0, y + 2 + lineH, r->contentWidth(), 40), QStringLiteral("memo"), Qt::AlignLeft | Qt::AlignTop).wrap();
    // The memo's heading starts at y + 2 and its text at y + 9, ending at y + 49. The height of y
    // + 51 leaves 2 below it.
    r->detail.height = y + 4 + lineH + 40;
    // The source holds exactly one row, so the detail band is printed once. The values are copies,
    // independent of the dataset from here on.
    r->setDataSource(std::make_shared<report::TableSource>(fields, QVector<QVector<QVariant>>{row}));
    r->prepare();
}

// Shared by both reports, so a change here shows in the applicant form and in the personnel file.
// An empty caption falls back to the field name.
QList<Entry> personalEntries()
{
    return {{QStringLiteral("性别"), {}}, {QStringLiteral("出生日期"), {}}, {QStringLiteral("民族"), {}},
            {QStringLiteral("身份证号码"), QStringLiteral("身份证：")}, {QStringLiteral("户口所在地"), QStringLiteral("户口所在：")},
            {QStringLiteral("参加工作时间"), {}}, {QStringLiteral("身高"), {}}, {QStringLiteral("体重"), {}},
            {QStringLiteral("血型"), {}}, {QStringLiteral("性格特征"), QStringLiteral("性格：")}, {QStringLiteral("宗教信仰"), {}}};
}

QList<Entry> educationEntries()
{
    return {{QStringLiteral("学历"), {}}, {QStringLiteral("毕业时间"), {}}, {QStringLiteral("所学专业"), {}},
            {QStringLiteral("毕业院校"), {}}, {QStringLiteral("外语技能种类"), QStringLiteral("外语种类：")},
            {QStringLiteral("外语能力"), {}}, {QStringLiteral("计算机应用能力"), {}}};
}

QList<Entry> contactEntries()
{
    return {{QStringLiteral("联系电话"), {}}, {QStringLiteral("邮编"), {}}, {QStringLiteral("电子邮件"), {}},
            {QStringLiteral("联系地址"), {}}};
}
} // namespace

TfrmReportDoc::TfrmReportDoc(QWidget *owner)
    : KDialog(owner), QuickRepEngage(new report::Report(this, QStringLiteral("QuickRepEngage"))),
      QuickRepPersonnel(new report::Report(this, QStringLiteral("QuickRepPersonnel")))
{
    setObjectName(QStringLiteral("TfrmReportDoc"));
    setWindowTitle(QStringLiteral("人事报表"));
}

void TfrmReportDoc::PrepareEngage()
{
    QList<Entry> e{{QStringLiteral("应聘建档编号"), {}}, {QStringLiteral("姓名"), {}}};
    e += personalEntries();
    e += educationEntries();
    e += QList<Entry>{{QStringLiteral("应聘部门"), {}}, {QStringLiteral("应聘职务"), {}}, {QStringLiteral("期望工资"), {}}};
    e += contactEntries();
    e += QList<Entry>{{QStringLiteral("应聘日期"), {}}, {QStringLiteral("应聘受理否"), QStringLiteral("应聘是否受理：")}};
    // The right to create applicants decides whether personal values are shown; PreparePersonnel
    // uses the right to create files instead.
    layOut(QuickRepEngage, QStringLiteral("应聘人员资料"), DMod->ADOQueryEngageLib, e, QStringLiteral("个人简历"),
           DMod->CanCreateApplicant);
}

void TfrmReportDoc::PreparePersonnel()
{
    QList<Entry> e{{QStringLiteral("人事档案编号"), QStringLiteral("档案编号：")}, {QStringLiteral("应聘建档编号"), {}},
                   {QStringLiteral("员工代码"), QStringLiteral("工号：")}, {QStringLiteral("员工姓名"), QStringLiteral("姓名：")}};
    e += personalEntries();
    e << Entry{QString(), QStringLiteral("学历")};
    e += educationEntries();
    e << Entry{QString(), QStringLiteral("部分本配")};
    e += QList<Entry>{{QStringLiteral("部门名称"), QStringLiteral("所属部门：")}, {QStringLiteral("职务"), {}},
                      {QStringLiteral("基本工资"), QStringLiteral("基本工资：")}, {QStringLiteral("录用日期"), {}}};
    e << Entry{QString(), QStringLiteral("联系方式")};
    e += contactEntries();
    e << Entry{QString(), QStringLiteral("其它信息")};
    e += QList<Entry>{{QStringLiteral("担保人姓名"), QStringLiteral("保人姓名：")},
                      {QStringLiteral("担保人关系"), QStringLiteral("与保人关系：")},
                      {QStringLiteral("担保人电话"), QStringLiteral("保人电话：")},
                      {QStringLiteral("投保日期+退保日期"), QStringLiteral("投保期限：")},
                      {QStringLiteral("保险类型"), {}}, {QStringLiteral("保险编号"), {}},
                      {QStringLiteral("合同编号"), {}},
                      {QStringLiteral("合同生效日期+合同终止日期"), QStringLiteral("合同期限：")},
                      {QStringLiteral("是否持IC卡"), QStringLiteral("是否持IC卡：")}};
    layOut(QuickRepPersonnel, QStringLiteral("员工档案资料"), DMod->ADOQueryPersonnelLib, e, QStringLiteral("备注"),
           DMod->CanCreateFile);
}

int TfrmReportDoc::PreviewEngage()
{
    PrepareEngage();
    return showReportPreview(QuickRepEngage, this, windowTitle());
}

int TfrmReportDoc::PreviewPersonnel()
{
    PreparePersonnel();
    return showReportPreview(QuickRepPersonnel, this, windowTitle());
}

// The dialog lives on the stack, and its widgets go with it when the modal loop ends. The report
// is only pointed to and must outlive the call.
int showReportPreview(report::Report *report, QWidget *owner, const QString &caption)
{
    KDialog d(owner);
    d.setObjectName(QStringLiteral("TfrmPreview"));
    d.setWindowTitle(caption);
    d.resize(900, 700);
    auto *l = new QVBoxLayout(&d);
    auto *bar = new QHBoxLayout;
    auto *print = new QPushButton(QStringLiteral("打印"), &d);
    print->setObjectName(QStringLiteral("BtnPrint"));
    auto *close = new QPushButton(QStringLiteral("关闭"), &d);
    close->setObjectName(QStringLiteral("BtnClose"));
    bar->addWidget(print);
    bar->addStretch();
    bar->addWidget(close);
    l->addLayout(bar);
    auto *preview = new report::PreviewWidget(&d, QStringLiteral("QRPreview"));
    preview->setReport(report);
    l->addWidget(preview, 1);
    // Printing leaves the preview open, so the user can print again or close it.
    QObject::connect(print, &QPushButton::clicked, &d, [report] { report->print(); });
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.done(mrCancel); });
    return dlg::showModal(&d);
}

} // namespace ktv::personnel
