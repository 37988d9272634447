/*
 * Totals gift lines per giver, shows the gifts of the giver clicked, and prints either the totals
 * or the details. The today switch decides which table the statements read through SourceTable.
 * ADOQueryUser holds the givers, and its current record also supplies the name, code and totals on
 * the detail report. That report takes its rows from ADOQueryLargess, so the two datasets must
 * stand on the same giver, which the click handler brings about.
 */
#include "analysis/FormQueryLargessAgio.h"
#include <QSplitter>

namespace ktv::analysis {

using namespace report;

TfrmQueryLargess::TfrmQueryLargess(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryLargess"), QStringLiteral("赠送打折查询"))
{
    // The two table names are the choices for SourceTable, which the statements below put in place
    // of %1.
    AddTodaySwitch(QStringLiteral("查看今日营业数据"), QStringLiteral("查看历史营业数据"), QStringLiteral("T_消费明细库"),
                   QStringLiteral("T_历史消费明细库"));
    // Both print buttons share one handler and are told apart by the tag it receives.
    AddSumDetailPrint(BtnPrintSum, BtnPrintDetail, [this](int tag) { PrintClick(tag); });
    ADOQueryUser = NewQuery(QStringLiteral("ADOQueryUser"));
    ADOQueryLargess = NewQuery(QStringLiteral("ADOQueryLargess"));
    ADOQuerySum = NewQuery(QStringLiteral("ADOQuerySum"));
    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *persons = new QGroupBox(QStringLiteral("赠送列表"), split);
    DBAdvStringGrid2 = AddGrid(persons, QStringLiteral("DBAdvStringGrid2"), ADOQueryUser,
                               {QStringLiteral("提赠人代码"), QStringLiteral("提赠人姓名"), QStringLiteral("赠送次数"),
                                QStringLiteral("合计金额")});
    (new QVBoxLayout(persons))->addWidget(DBAdvStringGrid2);
    auto *details = new QSplitter(Qt::Vertical, split);
    auto *list = new QGroupBox(QStringLiteral("赠送明细列表"), details);
    DBAdvStringGrid1 = AddGrid(list, QStringLiteral("DBAdvStringGrid1"), ADOQueryLargess);
    (new QVBoxLayout(list))->addWidget(DBAdvStringGrid1);
    auto *sum = new QGroupBox(QStringLiteral("赠送菜品统计"), details);
    DBAdvStringGrid3 = AddGrid(sum, QStringLiteral("DBAdvStringGrid3"), ADOQuerySum);
    (new QVBoxLayout(sum))->addWidget(DBAdvStringGrid3);
    split->setStretchFactor(1, 2);
    Body->addWidget(split);
    OnClick(DBAdvStringGrid2, ADOQueryUser, [this] { DBAdvStringGrid2ClickCell(); });

    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle"),
                     {{QStringLiteral("赠送人代码"), QStringLiteral("提赠人代码"), 36},
                      {QStringLiteral("赠送人姓名"), QStringLiteral("提赠人姓名"), 40},
                      {QStringLiteral("赠送次数"), QStringLiteral("赠送次数"), 30},
                      {QStringLiteral("合计金额"), QStringLiteral("合计金额"), 36}});
    QuickRep1->setDataset(ADOQueryUser);

    // The detail of the current giver: the giver under the title, the gifts, the giver's totals.
    QuickRep2 = new Report(this, QStringLiteral("QuickRep2"));
    // QuickRep2 has a title label name of its own, and PrintClick must use that same name when it
    // sets the title.
    designListReport(*QuickRep2, QStringLiteral("QRLabelTitle2"),
                     {{QStringLiteral("日期"), QStringLiteral("日期"), 36}, {QStringLiteral("房台名称"), QStringLiteral("房台名称"), 24},
                      {QStringLiteral("菜品名称"), QStringLiteral("菜品名称"), 40}, {QStringLiteral("单价"), QStringLiteral("单价"), 20},
                      {QStringLiteral("单位"), QStringLiteral("单位"), 14}, {QStringLiteral("数量"), QStringLiteral("数量"), 16},
                      {QStringLiteral("金额"), QStringLiteral("金额"), 24}});
    Report &r = *QuickRep2;
    const double w = r.contentWidth();
    // The band has to hold the giver's line, which starts at 17 and is 6 high, so it ends at 23
    // within the 24.
    r.titleBand.height = 24;
    // Builds a function that reads one field of the current giver when the report asks for it, not
    // now, while the dataset is still closed. The field name is kept as a copy inside it, and a
    // closed or empty dataset gives an empty text.
    auto giver = [this](const char *field) {
        return [this, f = QString::fromUtf8(field)](const Context &) {
            return ADOQueryUser->isActive() && !ADOQueryUser->isEmpty() ? ADOQueryUser->field(f).asString() : QString();
        };
    };
    r.titleBand.addText(QRectF(0, 17, 24, 6), QStringLiteral("赠送人姓名：")).setFont(pixelFont(13, true));
    r.titleBand.addComputed(QRectF(24, 17, 40, 6), giver("提赠人姓名")).setFont(pixelFont(13, true));
    r.titleBand.addText(QRectF(70, 17, 24, 6), QStringLiteral("赠送人代码：")).setFont(pixelFont(13, true));
    r.titleBand.addComputed(QRectF(94, 17, 40, 6), giver("提赠人代码")).setFont(pixelFont(13, true));
    r.summary.enabled = true;
    r.summary.height = 10;
    r.summary.addText(QRectF(0, 2, 30, 7), QStringLiteral("合计金额：")).setFont(pixelFont(16, true));
    // Wraps the same reader to format the amount as money. giver is captured by value because it
    // is a local of this constructor and the report calls the function after the constructor has
    // ended.
    r.summary.addComputed(QRectF(30, 2, 40, 7), [giver](const Context &c) {
        return formatValue(giver("合计金额")(c), Format::Money);
    }).setFont(pixelFont(16, true));
    // The second pair starts at half the content width, so the two totals share one line.
    r.summary.addText(QRectF(w / 2, 2, 30, 7), QStringLiteral("赠送次数：")).setFont(pixelFont(16, true));
    r.summary.addComputed(QRectF(w / 2 + 30, 2, 30, 7), giver("赠送次数")).setFont(pixelFont(16, true));
    QuickRep2->setDataset(ADOQueryLargess);
    FormCreate();
}

void TfrmQueryLargess::SpeedButtonQueryClick()
{
    // Both detail datasets are closed first, since they show a giver from the earlier result and
    // perhaps from the other table.
    ADOQueryLargess->close();
    ADOQuerySum->close();
    // COUNT(*) counts lines, not pieces: a single gift line with quantity 6 raises the count by 1.
    // A table name cannot be bound as a parameter, so it goes in through arg, while the dates are
    // bound.
    OpenQuery(ADOQueryUser,
              QStringLiteral("SELECT 提赠人姓名, 提赠人代码, SUM(金额) AS 合计金额, COUNT(*) AS 赠送次数 FROM %1 "
                             "WHERE 日期 >= :f AND 日期 <= :t AND 取消单否 = 0 AND 提赠方式代码 = 1 "
                             "GROUP BY 提赠人姓名, 提赠人代码 ORDER BY 提赠人代码")
                  .arg(SourceTable),
              NoonWindow().params());
}

// Loads both details with the filter of the giver list plus the giver's code, so their amounts can
// be compared with the totals in that list.
void TfrmQueryLargess::DBAdvStringGrid2ClickCell()
{
    if (!ADOQueryUser->isActive() || ADOQueryUser->isEmpty()) return;
    QVariantMap p = NoonWindow().params();
    p.insert(QStringLiteral("c"), ADOQueryUser->field(QStringLiteral("提赠人代码")).asString());
    OpenQuery(ADOQueryLargess,
              QStringLiteral("SELECT 日期, 房台名称, 菜品代码, 菜品名称, 单价, 单位, SUM(数量) AS 数量, SUM(金额) AS 金额 "
                             "FROM %1 WHERE 提赠人代码 = :c AND 提赠方式代码 = 1 AND 取消单否 = 0 AND 日期 >= :f AND 日期 <= :t "
                             "GROUP BY 日期, 房台名称, 菜品代码, 菜品名称, 单价, 单位 ORDER BY 日期")
                  .arg(SourceTable),
              p);
    // Leaves out date and room, so 2 pieces on one day and 3 on another, at the same price and
    // unit, appear as one row of 5.
    OpenQuery(ADOQuerySum,
              QStringLiteral("SELECT 菜品代码, 菜品名称, 单价, 单位, SUM(数量) AS 合计数量, SUM(金额) AS 合计金额 FROM %1 "
                             "WHERE 提赠人代码 = :c AND 提赠方式代码 = 1 AND 取消单否 = 0 AND 日期 >= :f AND 日期 <= :t "
                             "GROUP BY 菜品代码, 菜品名称, 单价, 单位 ORDER BY 菜品代码")
                  .arg(SourceTable),
              p);
}

void TfrmQueryLargess::PrintClick(int tag)
{
    if (!RequireQuery(ADOQueryUser)) return;
    // Tag 0 prints the list of givers and any other tag the details. Each branch sets the title of
    // its own report just before the preview.
    if (tag == 0) {
        SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), TitleText(QStringLiteral(" 营业赠送汇总")));
        ShowPreview(QuickRep1, {ADOQueryUser, ADOQueryLargess});
    } else {
        SetTitle(QuickRep2, QStringLiteral("QRLabelTitle2"), TitleText(QStringLiteral(" 营业赠送明细")));
        ShowPreview(QuickRep2, {ADOQueryUser, ADOQueryLargess});
    }
}

} // namespace ktv::analysis
