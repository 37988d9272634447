/*
 * Lists item lines of negative quantity, added up per group, and prints them. The switch set up in
 * the constructor offers the open day's table and the history table, and the query puts the name
 * held in SourceTable into its statement. The column layout of the printed report is a free
 * function, because the supplementary-charge form uses it too.
 */
#include "analysis/FormQuerySendBackMenu.h"

namespace ktv::analysis {

// Each entry is a caption, a field and a width. Both reports built on this list need every field
// named here: the supplementary-charge query selects all columns, but the returns query names its
// own, so a field added here must be added there.
QList<PrintColumn> lineReportColumns()
{
    return {{QStringLiteral("帐单号"), QStringLiteral("帐单号"), 26}, {QStringLiteral("日期"), QStringLiteral("日期"), 34},
            {QStringLiteral("房台"), QStringLiteral("房台名称"), 16},  {QStringLiteral("菜品名称"), QStringLiteral("菜品名称"), 28},
            {QStringLiteral("单价"), QStringLiteral("单价"), 15},      {QStringLiteral("单位"), QStringLiteral("单位"), 10},
            {QStringLiteral("数量"), QStringLiteral("数量"), 10},      {QStringLiteral("金额"), QStringLiteral("金额"), 17},
            {QStringLiteral("点菜人"), QStringLiteral("点菜人姓名"), 16}, {QStringLiteral("传菜人"), QStringLiteral("传菜人姓名"), 16}};
}

TfrmQuerySendBackMenu::TfrmQuerySendBackMenu(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQuerySendBackMenu"), QStringLiteral("退品查询"))
{
    // The query below runs on either table unchanged, so both need the columns it names.
    AddTodaySwitch(QStringLiteral("查看今日营业数据"), QStringLiteral("查看历史营业数据"), QStringLiteral("T_消费明细库"),
                   QStringLiteral("T_历史消费明细库"));
    ADOQuery1 = NewQuery(QStringLiteral("ADOQuery1"));
    DBAdvStringGrid1 = AddGrid(this, QStringLiteral("DBAdvStringGrid1"), ADOQuery1,
                               {QStringLiteral("帐单号"), QStringLiteral("日期"), QStringLiteral("房台名称"),
                                QStringLiteral("菜品代码"), QStringLiteral("菜品名称"), QStringLiteral("单价"),
                                QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("金额"),
                                QStringLiteral("点菜人姓名"), QStringLiteral("传菜人姓名")});
    Body->addWidget(DBAdvStringGrid1);
    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle"), lineReportColumns());
    QuickRep1->setDataset(ADOQuery1);
    FormCreate();
}

void TfrmQuerySendBackMenu::SpeedButtonQueryClick()
{
    // The sign is tested on the single lines before grouping, so sales never offset returns: lines
    // of -1 and -2 that agree in all nine grouped columns become one row of -3, whatever was sold.
    // A further plain column must go into both the SELECT and the GROUP BY.
    OpenQuery(ADOQuery1,
              QStringLiteral("SELECT 帐单号, 日期, 房台名称, 菜品代码, 菜品名称, 单价, 单位, 点菜人姓名, 传菜人姓名, "
                             "SUM(数量) AS 数量, SUM(金额) AS 金额 FROM %1 WHERE 数量 < 0 AND 日期 >= :f AND 日期 <= :t "
                             "GROUP BY 帐单号, 日期, 房台名称, 菜品代码, 菜品名称, 单价, 单位, 点菜人姓名, 传菜人姓名 "
                             "ORDER BY 菜品代码")
                  .arg(SourceTable),
              NoonWindow().params());
}

void TfrmQuerySendBackMenu::SpeedButtonPrintClick()
{
    // Prints the grouped rows of the last query, so the paper matches the grid.
    if (!RequireQuery(ADOQuery1)) return;
    SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), TitleText(QStringLiteral(" 退品报表")));
    ShowPreview(QuickRep1, {ADOQuery1});
}

} // namespace ktv::analysis
