/*
 * Works out item quantities, amounts and costs in memory, stores them, and shows them beside
 * totals per class. makeMenuRows computes the rows, storeMakeMenuRows writes them and receives the
 * dataset behind the main grid and the report, and a separate statement fills the totals grid. The
 * three steps must run in this order within one query click.
 */
#include "analysis/FormQueryMakeMenu.h"
#include "analysis/DataModule.h"
#include "analysis/Queries.h"
#include "shared/FormProgress.h"
#include "shared/StationMessages.h"
#include <QSplitter>

namespace ktv::analysis {

TfrmQueryMakeMenu::TfrmQueryMakeMenu(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryMakeMenu"), QStringLiteral("出品查询"))
{
    ADOQueryMakeMenuSum = NewQuery(QStringLiteral("ADOQueryMakeMenuSum"));
    ADOQueryTotal = NewQuery(QStringLiteral("ADOQueryTotal"));
    auto *split = new QSplitter(Qt::Horizontal, this);
    DBAdvStringGrid1 = AddGrid(split, QStringLiteral("DBAdvStringGrid1"), ADOQueryMakeMenuSum,
                               {QStringLiteral("菜类名称"), QStringLiteral("菜品名称"), QStringLiteral("单位"),
                                QStringLiteral("买单数"), QStringLiteral("赠送数"), QStringLiteral("合计数"),
                                QStringLiteral("成本"), QStringLiteral("出品金额")});
    DBAdvStringGrid2 = AddGrid(split, QStringLiteral("DBAdvStringGrid2"), ADOQueryTotal);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    Body->addWidget(split);
    QList<PrintColumn> columns;
    const struct { const char *caption, *field; double width; } cols[] = {
        {"菜类名称", "菜类名称", 38}, {"菜品名称", "菜品名称", 38}, {"单位", "单位", 14}, {"买单数", "买单数", 18},
        {"赠送数", "赠送数", 18}, {"合计数", "合计数", 18}, {"成本合计", "成本", 20}, {"出品金额", "出品金额", 24}};
    for (const auto &c : cols) columns << PrintColumn{QString::fromUtf8(c.caption), QString::fromUtf8(c.field), c.width};
    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle"), columns);
    QuickRep1->setDataset(ADOQueryMakeMenuSum);
    FormCreate();
}

void TfrmQueryMakeMenu::SpeedButtonQueryClick()
{
    // The window is taken once and used for both the rows and the class totals, so the two grids
    // cover the same range.
    const DateWindow window = NoonWindow();
    ADOQueryMakeMenuSum->disableControls();
    QVector<MakeMenuRow> rows;
    {
        // The inner block ends the life of the progress window as soon as the rows are computed,
        // before they are stored. showNow comes before the long call, which would otherwise start
        // with no window on screen.
        shared::TfrmProgress progress(this, QStringLiteral("正在统计出品汇总，请等待... ..."));
        progress.showNow();
        // The callback may capture progress by reference because it is used within this call. The
        // maximum is set before the position so that the position is measured against the current
        // range.
        rows = makeMenuRows(DMod->ADOConnection, window, [&progress](int position, int maximum) {
            progress.ProgressBar->setMaximum(maximum);
            progress.setPosition(position);
        });
    }
    try {
        // The station's computer name goes along with the rows, which keeps the work rows of
        // different stations apart.
        storeMakeMenuRows(DMod->ADOConnection, shared::stationComputerName(), rows, ADOQueryMakeMenuSum);
    } catch (...) {
        ADOQueryMakeMenuSum->enableControls();
        throw;
    }
    ADOQueryMakeMenuSum->enableControls();
    OpenQuery(ADOQueryTotal, makeMenuClassTotalsSql(), window.params());
}

void TfrmQueryMakeMenu::SpeedButtonPrintClick()
{
    if (!RequireQuery(ADOQueryMakeMenuSum)) return;
    SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), TitleText(QStringLiteral(" 出品汇总")));
    ShowPreview(QuickRep1, {ADOQueryMakeMenuSum});
}

} // namespace ktv::analysis
