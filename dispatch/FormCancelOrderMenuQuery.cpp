/*
 * Lists the station department's cancelled lines in a grid with a totals label, and prints them on
 * request. The constructor does all the loading: it runs the list query into the data module's
 * ADOQueryCancelOrderMenu, which the grid's model then reads, and takes the sums through ADOQuery.
 * Both datasets are shared through DMod, so DMod must exist before the dialog is built, and
 * whatever those datasets held before is replaced.
 */
#include "dispatch/FormCancelOrderMenuQuery.h"
#include "dispatch/DataModule.h"
#include "dispatch/FormReport.h"
#include "platform/DataControls.h"
#include "platform/DatasetModel.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ktv::dispatch {

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

TfrmCancelOrderMenuQuery::TfrmCancelOrderMenuQuery(QWidget *owner) : KDialog(owner)
{
    setObjectName(S("TfrmCancelOrderMenuQuery"));
    setWindowTitle(S("取消单明细查询"));
    resize(1000, 520);
    auto *layout = new QVBoxLayout(this);
    DBGridOrderedMenu = new QTableView(this);
    DBGridOrderedMenu->setObjectName(S("DBGridOrderedMenu"));
    DBGridOrderedMenu->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridOrderedMenu->verticalHeader()->hide();
    layout->addWidget(DBGridOrderedMenu, 1);
    auto *bottom = new QHBoxLayout;
    LabelTotalInfo = new QLabel(this);
    LabelTotalInfo->setObjectName(S("LabelTotalInfo"));
    bottom->addWidget(LabelTotalInfo, 1);
    BtnPrint = new QPushButton(S("打印"), this);
    BtnPrint->setObjectName(S("BtnPrint"));
    BtnClose = new QPushButton(S("关闭"), this);
    BtnClose->setObjectName(S("BtnClose"));
    bottom->addWidget(BtnPrint);
    bottom->addWidget(BtnClose);
    layout->addLayout(bottom);

    TDMod &dm = *DMod;
    const QVariantMap dept{{S("d"), dm.OutMarkDept}};
    // The returned row count becomes the record count in the label. Lines sharing a 落单序号 are
    // ordered by ID, so their order stays fixed.
    const int rows = dm.RunQuery(dm.ADOQueryCancelOrderMenu,
                                 S("SELECT * FROM T_消费明细库 WHERE 取消单否 = 1 AND 出品部门代码 = :d ORDER BY 落单序号, ID"),
                                 dept, true);
    // The sums go through ADOQuery so that the grid's dataset stays open on its rows. The WHERE
    // clause repeats the list's filter; change both together, or the totals stop matching the
    // grid.
    dm.RunQuery(dm.ADOQuery, S("SELECT SUM(数量) AS Count, SUM(金额) AS Money FROM T_消费明细库 WHERE 取消单否 = 1 AND 出品部门代码 = :d"),
                dept, true);
    // SUM over no rows gives NULL, so a department without cancelled lines shows 0 records and a
    // blank amount.
    const Field money = dm.ADOQuery->field(S("Money"));
    LabelTotalInfo->setText(S("记录数：%1  数量：%2   金额：%3")
                                .arg(rows)
                                .arg(dm.ADOQuery->field(S("Count")).asString(), money.isNull() ? QString() : money.asMoney().toDisplay()));

    m_model = new DatasetModel(dm.ADOQueryCancelOrderMenu, this);
    QList<DatasetModel::Column> columns;
    // These must be column names of T_消费明细库, because the list query selects * and renames nothing.
    for (const char *f : {"落单序号", "房台名称", "菜品名称", "单价", "数量", "单位", "金额", "出品状态", "提赠人姓名", "落单时间",
                          "点菜人姓名", "出品时间", "传菜人姓名", "取消单否", "取消人姓名", "取消原因"})
        columns << DatasetModel::Column{S(f), S(f), 0};
    m_model->setColumns(columns);
    DBGridOrderedMenu->setModel(m_model);
    keepColumnsInView(DBGridOrderedMenu);

    connect(BtnPrint, &QPushButton::clicked, this, &TfrmCancelOrderMenuQuery::BtnPrintClick);
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmCancelOrderMenuQuery::BtnPrintClick()
{
    // The report form is built anew for each click and destroyed when the handler returns.
    TfrmReport report(this);
    report.QuickRepCancel->print();
}

void TfrmCancelOrderMenuQuery::mousePressEvent(QMouseEvent *e)
{
    // A click on the window's own background empties the grid.
    DMod->ADOQueryCancelOrderMenu->close();
    KDialog::mousePressEvent(e);
}

} // namespace ktv::dispatch
