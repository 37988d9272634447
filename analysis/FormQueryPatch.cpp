/*
 * Lists the history lines whose item code ends in 99 and that are not cancelled, and prints the
 * same rows. One dataset feeds both the grid and the report: the query button fills it, and the
 * print button works on what the last query left there.
 */
#include "analysis/FormQueryPatch.h"
#include "analysis/FormQuerySendBackMenu.h"

namespace ktv::analysis {

TfrmQueryPatch::TfrmQueryPatch(QWidget *owner) : TfrmQueryBase(owner, QStringLiteral("TfrmQueryPatch"), QStringLiteral("补单查询"))
{
    ADOQuery1 = NewQuery(QStringLiteral("ADOQuery1"));
    DBAdvStringGrid1 = AddGrid(this, QStringLiteral("DBAdvStringGrid1"), ADOQuery1,
                               {QStringLiteral("帐单号"), QStringLiteral("日期"), QStringLiteral("房台名称"),
                                QStringLiteral("菜品代码"), QStringLiteral("菜品名称"), QStringLiteral("单价"),
                                QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("金额"),
                                QStringLiteral("点菜人姓名"), QStringLiteral("传菜人姓名"), QStringLiteral("备注")});
    Body->addWidget(DBAdvStringGrid1);
    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle"), lineReportColumns());
    QuickRep1->setDataset(ADOQuery1);
    FormCreate();
}

void TfrmQueryPatch::SpeedButtonQueryClick()
{
    QVariantMap p = NoonWindow().params();
    // The leading % stands for any beginning, so 1099 matches and 9910 does not. The pattern is
    // bound as :code beside the :f and :t of the window.
    p.insert(QStringLiteral("code"), QStringLiteral("%99"));
    OpenQuery(ADOQuery1,
              QStringLiteral("SELECT * FROM T_历史消费明细库 WHERE 菜品代码 LIKE :code AND 日期 >= :f AND 日期 <= :t "
                             "AND 取消单否 = 0"),
              p);
}

void TfrmQueryPatch::SpeedButtonPrintClick()
{
    // When this check fails, neither the title nor the preview is touched.
    if (!RequireQuery(ADOQuery1)) return;
    SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), TitleText(QStringLiteral(" 补单项报表")));
    ShowPreview(QuickRep1, {ADOQuery1});
}

} // namespace ktv::analysis
