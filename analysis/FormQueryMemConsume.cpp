/*
 * Lists the member cards used in a range of business dates and, for the card clicked, its bills.
 * Both statements filter the bill table chosen by the today switch on the query date, so a listed
 * card has at least one bill to show. ADOQueryCard must be filled first, because the click handler
 * takes the card number from its current record.
 */
#include "analysis/FormQueryMemConsume.h"
#include "platform/Clock.h"
#include <QSplitter>

namespace ktv::analysis {

TfrmQueryMemConsume::TfrmQueryMemConsume(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryMemConsume"), QStringLiteral("会员卡消费查询"))
{
    AddTodaySwitch(QStringLiteral("查看今日营业数据"), QStringLiteral("查看历史营业数据"), QStringLiteral("T_帐单库"),
                   QStringLiteral("T_历史帐单库"), TodayDates::BusinessDate);
    // No report is set up in this window, so its print button is disabled.
    SpeedButtonPrint->setEnabled(false);
    ADOQueryCard = NewQuery(QStringLiteral("ADOQueryCard"));
    ADOQueryAccount = NewQuery(QStringLiteral("ADOQueryAccount"));
    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *left = new QGroupBox(QStringLiteral("会员卡列表"), split);
    DBAdvStringGrid1 = AddGrid(left, QStringLiteral("DBAdvStringGrid1"), ADOQueryCard,
                               {QStringLiteral("会员卡编号"), QStringLiteral("类别名称"), QStringLiteral("面值金额"),
                                QStringLiteral("累计消费金额"), QStringLiteral("余额")});
    (new QVBoxLayout(left))->addWidget(DBAdvStringGrid1);
    auto *right = new QGroupBox(QStringLiteral("消费记录明细"), split);
    DBAdvStringGrid2 = AddGrid(right, QStringLiteral("DBAdvStringGrid2"), ADOQueryAccount,
                               {QStringLiteral("结算时间"), QStringLiteral("帐单号"), QStringLiteral("房台名称"),
                                QStringLiteral("菜类消费金额"), QStringLiteral("币种"), QStringLiteral("合计金额"),
                                QStringLiteral("实收金额"), QStringLiteral("收银员姓名")});
    (new QVBoxLayout(right))->addWidget(DBAdvStringGrid2);
    split->setStretchFactor(1, 2);
    Body->addWidget(split);
    OnClick(DBAdvStringGrid1, ADOQueryCard, [this] { DBAdvStringGrid1ClickCell(); });
    FormCreate();
}

void TfrmQueryMemConsume::FormCreate()
{
    // This window works on business dates: both pickers on today's.
    const QDateTime now = Clock::now();
    // The business day changes at noon, so the hours before it still belong to the day before: at
    // 03:00 on the 5th both pickers show the 4th, at 15:00 they show the 5th.
    const QDate day = afterNoon(now) ? now.date() : now.date().addDays(-1);
    DatePick1->setDate(day);
    DatePick2->setDate(day);
}

void TfrmQueryMemConsume::SpeedButtonQueryClick()
{
    // The bills shown belong to a card of the earlier list, so they are closed before the list
    // changes.
    ADOQueryAccount->close();
    // The bills are only looked up in a subquery, not joined, so a card with three bills in the
    // range still gives a single row.
    OpenQuery(ADOQueryCard,
              QStringLiteral("SELECT * FROM T_会员卡信息 WHERE 会员卡编号 IN (SELECT 会员卡编号 FROM %1 "
                             "WHERE 查询日期 >= :f AND 查询日期 <= :t) ORDER BY 会员卡编号")
                  .arg(SourceTable),
              BusinessWindow().params());
}

void TfrmQueryMemConsume::DBAdvStringGrid1ClickCell()
{
    // Without an open, filled card list there is no card number to bind, so the bills are left as
    // they are.
    if (!ADOQueryCard->isActive() || ADOQueryCard->isEmpty()) return;
    QVariantMap p = BusinessWindow().params();
    p.insert(QStringLiteral("c"), ADOQueryCard->field(QStringLiteral("会员卡编号")).asString());
    OpenQuery(ADOQueryAccount,
              QStringLiteral("SELECT * FROM %1 WHERE 查询日期 >= :f AND 查询日期 <= :t AND 会员卡编号 = :c ORDER BY 结算时间")
                  .arg(SourceTable),
              p);
}

} // namespace ktv::analysis
