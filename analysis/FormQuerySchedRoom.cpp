/*
 * Counts the history bills of a date range per booker, with the sum paid, and lists the accepted
 * reservations of the booker clicked. The query button refills the booker list and empties the
 * reservations, which stay empty until a booker is clicked. The report is bound to the booker
 * list, so printing gives the summary and not the reservations.
 */
#include "analysis/FormQuerySchedRoom.h"
#include <QSplitter>

namespace ktv::analysis {

TfrmQuerySchedRoom::TfrmQuerySchedRoom(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQuerySchedRoom"), QStringLiteral("订位查询"))
{
    ADOQueryUser = NewQuery(QStringLiteral("ADOQueryUser"));
    ADOQuerySchedule = NewQuery(QStringLiteral("ADOQuerySchedule"));
    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *persons = new QGroupBox(QStringLiteral("订位人列表"), split);
    // The grid numbers run against the screen order: grid 2 is the booker list on the left, grid 1
    // the reservations on the right.
    DBAdvStringGrid2 = AddGrid(persons, QStringLiteral("DBAdvStringGrid2"), ADOQueryUser);
    (new QVBoxLayout(persons))->addWidget(DBAdvStringGrid2);
    auto *list = new QGroupBox(QStringLiteral("预订资料明细"), split);
    DBAdvStringGrid1 = AddGrid(list, QStringLiteral("DBAdvStringGrid1"), ADOQuerySchedule,
                               {QStringLiteral("查询日期"), QStringLiteral("客户姓名"), QStringLiteral("预订房台名称"),
                                QStringLiteral("预订房台类型"), QStringLiteral("预订房台区域"), QStringLiteral("电话"),
                                QStringLiteral("客源"), QStringLiteral("受理日期")});
    (new QVBoxLayout(list))->addWidget(DBAdvStringGrid1);
    split->setStretchFactor(1, 2);
    Body->addWidget(split);
    OnClick(DBAdvStringGrid2, ADOQueryUser, [this] { DBAdvStringGrid2ClickCell(); });
    // Each entry is a caption, a field and a width. 订位次数 and 消费合计 are aliases made by the query of
    // SpeedButtonQueryClick, so renaming one there means renaming it here.
    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle"),
                     {{QStringLiteral("订位人代码"), QStringLiteral("订位人代码"), 36},
                      {QStringLiteral("订位人姓名"), QStringLiteral("订位人姓名"), 40},
                      {QStringLiteral("订位次数"), QStringLiteral("订位次数"), 30},
                      {QStringLiteral("消费额合计"), QStringLiteral("消费合计"), 40}});
    QuickRep1->setDataset(ADOQueryUser);
    FormCreate();
}

void TfrmQuerySchedRoom::SpeedButtonQueryClick()
{
    // The reservations shown belong to a booker of the old list, so they go before that list is
    // replaced.
    ADOQuerySchedule->close();
    // An empty booker code is no booker.
    OpenQuery(ADOQueryUser,
              QStringLiteral("SELECT 订位人姓名, 订位人代码, COUNT(*) AS 订位次数, SUM(实收金额) AS 消费合计 FROM T_历史帐单库 "
                             "WHERE 查询日期 >= :f AND 查询日期 <= :t AND COALESCE(订位人代码, '') <> '' AND 帐单状态代码 <> 2 "
                             "GROUP BY 订位人姓名, 订位人代码 ORDER BY 订位人代码"),
              BusinessWindow().params());
}

void TfrmQuerySchedRoom::DBAdvStringGrid2ClickCell()
{
    // Without a booker row there is no code to look up, and the reservation list is left as it is.
    if (!ADOQueryUser->isActive() || ADOQueryUser->isEmpty()) return;
    QVariantMap p = BusinessWindow().params();
    p.insert(QStringLiteral("c"), ADOQueryUser->field(QStringLiteral("订位人代码")).asString());
    // These rows come from T_预订事务, while 订位次数 counts bills of T_历史帐单库, so the two numbers need not
    // agree. Only rows with 预订受理否 = 1 are taken, by date and then by service number.
    OpenQuery(ADOQuerySchedule,
              QStringLiteral("SELECT * FROM T_预订事务 WHERE 订位人代码 = :c AND 查询日期 >= :f AND 查询日期 <= :t "
                             "AND 预订受理否 = 1 ORDER BY 查询日期, 预订服务号"),
              p);
}

void TfrmQuerySchedRoom::SpeedButtonPrintClick()
{
    if (!RequireQuery(ADOQueryUser)) return;
    SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), TitleText(QStringLiteral(" 订位人业绩汇总")));
    ShowPreview(QuickRep1, {ADOQueryUser});
}

} // namespace ktv::analysis
