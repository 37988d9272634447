/*
 * Totals the history lines per order taker and shows the details of the one clicked.
 * SpeedButtonQueryClick fills ADOQueryUser, and a click on a person fills the two detail datasets
 * for that person's code. All three statements leave out cancelled lines, so the details cover the
 * same kind of lines as the totals. The report prints the list of persons only.
 */
#include "analysis/FormQueryEmpOrder.h"
#include <QSplitter>

namespace ktv::analysis {

TfrmQueryEmpOrder::TfrmQueryEmpOrder(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryEmpOrder"), QStringLiteral("员工业绩"))
{
    ADOQueryUser = NewQuery(QStringLiteral("ADOQueryUser"));
    ADOQueryOrderList = NewQuery(QStringLiteral("ADOQueryOrderList"));
    ADOQueryOrderGroup = NewQuery(QStringLiteral("ADOQueryOrderGroup"));
    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *persons = new QGroupBox(QStringLiteral("员工列表"), split);
    DBAdvStringGrid2 = AddGrid(persons, QStringLiteral("DBAdvStringGrid2"), ADOQueryUser);
    Panel3 = new QLabel(persons);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *pl = new QVBoxLayout(persons);
    pl->addWidget(DBAdvStringGrid2);
    pl->addWidget(Panel3);
    auto *details = new QSplitter(Qt::Vertical, split);
    auto *list = new QGroupBox(QStringLiteral("落单记录明细"), details);
    DBAdvStringGrid1 = AddGrid(list, QStringLiteral("DBAdvStringGrid1"), ADOQueryOrderList);
    (new QVBoxLayout(list))->addWidget(DBAdvStringGrid1);
    auto *group = new QGroupBox(QStringLiteral("点菜分类统计"), details);
    DBAdvStringGrid3 = AddGrid(group, QStringLiteral("DBAdvStringGrid3"), ADOQueryOrderGroup);
    (new QVBoxLayout(group))->addWidget(DBAdvStringGrid3);
    split->setStretchFactor(1, 2);
    Body->addWidget(split);
    OnClick(DBAdvStringGrid2, ADOQueryUser, [this] { DBAdvStringGrid2ClickCell(); });
    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle"),
                     {{QStringLiteral("员工代码"), QStringLiteral("点菜人代码"), 40},
                      {QStringLiteral("员工姓名"), QStringLiteral("点菜人姓名"), 50},
                      {QStringLiteral("落单金额"), QStringLiteral("合计金额"), 40}});
    QuickRep1->setDataset(ADOQueryUser);
    FormCreate();
}

void TfrmQueryEmpOrder::SpeedButtonQueryClick()
{
    // The open details belong to a person of the previous result. They are closed first so that
    // they do not stand beside a new list in which nobody has been clicked yet.
    ADOQueryOrderList->close();
    ADOQueryOrderGroup->close();
    const int n = OpenQuery(ADOQueryUser,
                            QStringLiteral("SELECT 点菜人姓名, 点菜人代码, SUM(金额) AS 合计金额 FROM T_历史消费明细库 "
                                           "WHERE 日期 >= :f AND 日期 <= :t AND 取消单否 = 0 "
                                           "GROUP BY 点菜人姓名, 点菜人代码 ORDER BY 点菜人代码"),
                            NoonWindow().params());
    // The statement yields one row per name and code pair, and the row count serves as the number
    // of order takers. A code recorded under two names counts twice.
    Panel3->setText(QStringLiteral("点菜人共：") + QString::number(n));
}

void TfrmQueryEmpOrder::DBAdvStringGrid2ClickCell()
{
    // A click can arrive before the first query or on an empty result, where there is no current
    // record to read a code from.
    if (!ADOQueryUser->isActive() || ADOQueryUser->isEmpty()) return;
    QVariantMap p = NoonWindow().params();
    p.insert(QStringLiteral("c"), ADOQueryUser->field(QStringLiteral("点菜人代码")).asString());
    // Lines equal in all grouped columns are merged: quantities 2 and 3 of one item with the same
    // date, room, price and unit become one row of 5. The gift columns are part of the grouping,
    // so given and charged lines stay apart.
    OpenQuery(ADOQueryOrderList,
              QStringLiteral("SELECT 日期, 房台名称, 菜品代码, 菜品名称, 单价, 单位, SUM(数量) AS 数量, SUM(金额) AS 金额, "
                             "提赠方式代码, 提赠人姓名 FROM T_历史消费明细库 "
                             "WHERE 点菜人代码 = :c AND 日期 >= :f AND 日期 <= :t AND 取消单否 = 0 "
                             "GROUP BY 日期, 房台名称, 菜品代码, 菜品名称, 单价, 单位, 提赠方式代码, 提赠人姓名 ORDER BY 日期"),
              p);
    // The same lines without date and room, so an item's sales in different rooms add up to one
    // row as long as price and unit agree.
    OpenQuery(ADOQueryOrderGroup,
              QStringLiteral("SELECT 菜品代码, 菜品名称, 单价, 单位, SUM(数量) AS 合计数量, SUM(金额) AS 合计金额 "
                             "FROM T_历史消费明细库 WHERE 点菜人代码 = :c AND 日期 >= :f AND 日期 <= :t AND 取消单否 = 0 "
                             "GROUP BY 菜品代码, 菜品名称, 单价, 单位 ORDER BY 菜品代码"),
              p);
}

void TfrmQueryEmpOrder::SpeedButtonPrintClick()
{
    if (!RequireQuery(ADOQueryUser)) return;
    SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), TitleText(QStringLiteral(" 员工业绩汇总")));
    ShowPreview(QuickRep1, {ADOQueryUser});
}

} // namespace ktv::analysis
