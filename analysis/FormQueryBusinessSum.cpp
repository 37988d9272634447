/*
 * Loads the business summary rows of a date range into ADOQuerySum and shows them in one grid. The
 * query step hands the range from BusinessWindow to rebuildBusinessSum together with that dataset.
 * The grid and the report read the same dataset, so what is printed is what the last query left
 * there.
 */
#include "analysis/FormQueryBusinessSum.h"
#include "analysis/DataModule.h"
#include "analysis/Queries.h"

namespace ktv::analysis {

TfrmQueryBusinessSum::TfrmQueryBusinessSum(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryBusinessSum"), QStringLiteral("营业汇总"))
{
    ADOQuerySum = NewQuery(QStringLiteral("ADOQuerySum"));
    DBAdvStringGrid2 = AddGrid(this, QStringLiteral("DBAdvStringGrid2"), ADOQuerySum);
    Body->addWidget(DBAdvStringGrid2);
    QList<PrintColumn> columns;
    const struct { const char *caption, *field; double width; } cols[] = {
        {"区域", "房台区域描述", 20}, {"入客数", "消费人数", 11}, {"开台数", "开台次数", 11}, {"合计金额", "实收合计", 17},
        {"现金", "现金合计", 15}, {"信用卡", "信用卡合计", 15}, {"会员卡", "会员卡", 15}, {"签单", "签单合计", 14},
        {"记帐", "记帐合计", 14}, {"公司数", "公司数合计", 14}, {"跑单", "跑单合计", 14}, {"赠送", "赠送合计", 13},
        {"折扣", "折扣合计", 13}};
    for (const auto &c : cols) columns << PrintColumn{QString::fromUtf8(c.caption), QString::fromUtf8(c.field), c.width};
    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle"), columns);
    SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), QStringLiteral("营业汇总表"));
    QuickRep1->setDataset(ADOQuerySum);
    FormCreate();
}

void TfrmQueryBusinessSum::SpeedButtonQueryClick()
{
    // The controls are switched off while the dataset is rebuilt. Both the catch branch and the
    // normal path switch them on again, so a failed rebuild does not leave the grid cut off from
    // its data, and the error still reaches the caller.
    ADOQuerySum->disableControls();
    try {
        rebuildBusinessSum(DMod->ADOConnection, BusinessWindow(), ADOQuerySum);
    } catch (...) {
        ADOQuerySum->enableControls();
        throw;
    }
    ADOQuerySum->enableControls();
}

void TfrmQueryBusinessSum::SpeedButtonPrintClick()
{
    if (!RequireQuery(ADOQuerySum)) return;
    ShowPreview(QuickRep1, {ADOQuerySum});
}

} // namespace ktv::analysis
