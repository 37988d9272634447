/*
 * Lists the log of room moves and merges from the open day's table or the history table and prints
 * it. The query button puts the table name held in SourceTable into the statement and fills the
 * one dataset that the grid and the report share.
 */
#include "analysis/FormQueryUnitMoveRoom.h"

namespace ktv::analysis {

TfrmQueryUnitMoveRoom::TfrmQueryUnitMoveRoom(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryUnitMoveRoom"), QStringLiteral("转/并台查询"))
{
    AddTodaySwitch(QStringLiteral("查看今日营业数据"), QStringLiteral("查看历史营业数据"), QStringLiteral("T_转并台日志"),
                   QStringLiteral("T_历史转并台日志"));
    ADOQuery1 = NewQuery(QStringLiteral("ADOQuery1"));
    DBAdvStringGrid1 = AddGrid(this, QStringLiteral("DBAdvStringGrid1"), ADOQuery1,
                               {QStringLiteral("日期"), QStringLiteral("操作类型"), QStringLiteral("操作员姓名"),
                                QStringLiteral("源房台名称"), QStringLiteral("源房台类型"), QStringLiteral("源房台区域"),
                                QStringLiteral("目标房台名称"), QStringLiteral("目标房台类型"), QStringLiteral("目标房台区域")});
    Body->addWidget(DBAdvStringGrid1);
    QList<PrintColumn> columns;
    // In these columns the caption is also the field name, so one text serves for both. The date
    // gets width 34 and the other seven 18 each.
    for (const char *c : {"日期", "操作类型", "源房台名称", "源房台类型", "源房台区域", "目标房台名称", "目标房台类型", "目标房台区域"})
        columns << PrintColumn{QString::fromUtf8(c), QString::fromUtf8(c), QString::fromUtf8(c) == QStringLiteral("日期") ? 34.0 : 18.0};
    // Added apart from the loop because its caption, 操作员, differs from its field, 操作员姓名.
    columns << PrintColumn{QStringLiteral("操作员"), QStringLiteral("操作员姓名"), 16};
    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle"), columns);
    QuickRep1->setDataset(ADOQuery1);
    FormCreate();
}

void TfrmQueryUnitMoveRoom::SpeedButtonQueryClick()
{
    SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), TitleText(QStringLiteral(" 转/并台报表")));
    // Entries of the same time are ordered by the code of the source room. The table name is put
    // in as text, since a parameter can only stand for a value.
    OpenQuery(ADOQuery1,
              QStringLiteral("SELECT * FROM %1 WHERE 日期 >= :f AND 日期 <= :t ORDER BY 日期, 源房台代码").arg(SourceTable),
              NoonWindow().params());
}

void TfrmQueryUnitMoveRoom::SpeedButtonPrintClick()
{
    if (!RequireQuery(ADOQuery1)) return;
    // The heading is built again here, so it follows the form as it stands when printing.
    SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), TitleText(QStringLiteral(" 转/并台报表")));
    ShowPreview(QuickRep1, {ADOQuery1});
}

} // namespace ktv::analysis
