/*
 * Lists the history lines marked as cancelled and prints them as a line report. The query sets the
 * report title and fills ADOQuery1, which both the grid and the report read.
 */
#include "analysis/FormQueryCancelMenu.h"
#include "analysis/FormQuerySendBackMenu.h"

namespace ktv::analysis {

TfrmQueryCancelMenu::TfrmQueryCancelMenu(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryCancelMenu"), QStringLiteral("取消单查询"))
{
    ADOQuery1 = NewQuery(QStringLiteral("ADOQuery1"));
    DBAdvStringGrid1 = AddGrid(this, QStringLiteral("DBAdvStringGrid1"), ADOQuery1,
                               {QStringLiteral("帐单号"), QStringLiteral("日期"), QStringLiteral("房台名称"),
                                QStringLiteral("菜品代码"), QStringLiteral("菜品名称"), QStringLiteral("单价"),
                                QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("金额"),
                                QStringLiteral("点菜人姓名"), QStringLiteral("传菜人姓名"), QStringLiteral("落单时间"),
                                QStringLiteral("取消人姓名"), QStringLiteral("取消人代码"), QStringLiteral("备注")});
    Body->addWidget(DBAdvStringGrid1);
    QList<PrintColumn> columns = lineReportColumns();
    // The shared columns are narrowed by the same factor to make room for the extra column of 14
    // added below; a width of 20 becomes about 18.4.
    for (PrintColumn &c : columns) c.width = c.width * 190 / 206;
    columns << PrintColumn{QStringLiteral("取消人"), QStringLiteral("取消人姓名"), 14};
    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle"), columns);
    QuickRep1->setDataset(ADOQuery1);
    FormCreate();
}

void TfrmQueryCancelMenu::SpeedButtonQueryClick()
{
    // The title follows the pickers as they stand when the query runs.
    SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), TitleText(QStringLiteral(" 取消单报表")));
    // Both ends of the window are inclusive, and the rows come in item code order, not by date.
    OpenQuery(ADOQuery1,
              QStringLiteral("SELECT * FROM T_历史消费明细库 WHERE 取消单否 = 1 AND 日期 >= :f AND 日期 <= :t ORDER BY 菜品代码"),
              NoonWindow().params());
}

void TfrmQueryCancelMenu::SpeedButtonPrintClick()
{
    // The title is not rebuilt here, so the printout keeps the one set with the query that loaded
    // its rows.
    if (!RequireQuery(ADOQuery1)) return;
    ShowPreview(QuickRep1, {ADOQuery1});
}

} // namespace ktv::analysis
