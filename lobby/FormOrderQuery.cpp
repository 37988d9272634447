/*
 * Shows a bill's lines and their totals from two queries built on the same FROM and WHERE text, so
 * that both cover the same rows. The constructor builds the widgets and then calls FormCreate,
 * which runs the queries, hands the rows to an OrderLineModel and writes the summary label. The
 * data is read once; a new dialog is needed to see later orders.
 */
#include "lobby/FormOrderQuery.h"
#include "lobby/TouchSizes.h"
#include "database/procs/OrderProcs.h"
#include "lobby/DataModule.h"
#include "platform/Application.h"
#include "platform/DatasetModel.h"
#include "platform/Money.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace ktv::lobby {

namespace {
// Money with two places and the cancelled flag as a check mark.
class OrderLineModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Changes only the displayed text of three columns and leaves other roles and columns to the
    // base model. A null price or amount shows as blank, not as zero; any non-zero cancel flag
    // shows the mark.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid() && dataset()) {
            const QString f = fieldAt(index.column());
            const QVariant v = dataset()->valueAt(index.row(), f);
            if (f == QStringLiteral("取消单否")) return v.toInt() != 0 ? QStringLiteral("√") : QString();
            if (f == QStringLiteral("单价") || f == QStringLiteral("金额"))
                return v.isNull() ? QString() : Money::fromVariant(v).toString();
        }
        return DatasetModel::data(index, role);
    }
};

// The bill's lines the query lists: every line but those still pending.
QString listedLines()
{
    // The brackets keep the whole pending condition under the NOT, even if it joins several tests.
    // In SQL a row whose condition comes out NULL is left out too. Whoever uses this text must
    // bind :b to the account number.
    return QStringLiteral("FROM T_消费明细库 WHERE 帐单号 = :b AND NOT (%1)").arg(QString::fromUtf8(procs::PendingLine));
}
} // namespace

TfrmOrderQuery::TfrmOrderQuery(const QString &accountNo, QWidget *owner, TDMod *dm)
    : KDialog(owner), m_accountNo(accountNo), m_dm(dm ? dm : DMod)
{
    setObjectName(QStringLiteral("TfrmOrderQuery"));
    setWindowTitle(QStringLiteral("落单查询"));
    resize(900, 520);

    DBAdvStringGrid1 = new QTableView(this);
    DBAdvStringGrid1->setObjectName(QStringLiteral("DBAdvStringGrid1"));
    DBAdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBAdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvStringGrid1->setAlternatingRowColors(true);
    DBAdvStringGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBAdvStringGrid1->verticalHeader()->setMinimumWidth(14);   // narrow, and wide enough for the row numbers
    DBAdvStringGrid1->setFont(uiFont(10));

    LabelTotalInfo = new QLabel(this);
    LabelTotalInfo->setObjectName(QStringLiteral("LabelTotalInfo"));
    LabelTotalInfo->setFont(uiFont(11, true));
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setMinimumSize(90, 32);
    useTouchSizes(this);
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LabelTotalInfo, 1);
    bottom->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBAdvStringGrid1, 1);
    layout->addLayout(bottom);

    if (const QWidget *p = parentWidget()) move(p->geometry().center() - rect().center());
    FormCreate();
}

void TfrmOrderQuery::FormCreate()
{
    // The rows live in the data module's ADOQueryConsume and the model reads them from there, so
    // nothing else may rerun that dataset while the dialog is open.
    Dataset *lines = m_dm->ADOQueryConsume;
    const QVariantMap bill{{QStringLiteral("b"), m_accountNo}};
    m_dm->RunQuery(lines, QStringLiteral("SELECT * ") + listedLines() + QStringLiteral(" ORDER BY 落单时间, 取消单否, 确认出品否"),
                   bill, true);
    auto *model = new OrderLineModel(lines, this);
    QList<DatasetModel::Column> columns;
    for (const char *f : {"房台名称", "菜品名称", "落单时间", "单价", "数量", "单位", "金额", "提赠人姓名", "出品状态",
                          "出品时间", "取消单否", "传菜人姓名", "点菜人姓名", "付款状态"})
        columns << DatasetModel::Column{QString::fromUtf8(f), QString::fromUtf8(f)};
    model->setColumns(columns);
    DBAdvStringGrid1->setModel(model);
    DBAdvStringGrid1->resizeColumnsToContents();

    // Quantity and amount of the lines that stand; a sum over none is empty.
    Dataset totals(m_dm->ADOConnection);
    // Runs in a dataset of its own, so the listed rows stay loaded. A cancelled line gives NULL in
    // the CASE, which SUM skips; without GROUP BY one row comes back even for a bill with no
    // lines.
    m_dm->RunQuery(&totals,
                   QStringLiteral("SELECT SUM(CASE WHEN 取消单否 = 0 THEN 数量 END) AS 数量合计, "
                                  "SUM(CASE WHEN 取消单否 = 0 THEN 金额 END) AS 金额合计 ") + listedLines(),
                   bill, true);
    const QVariant quantity = totals.field(QStringLiteral("数量合计")).value();
    const QVariant amount = totals.field(QStringLiteral("金额合计")).value();
    // The first number counts the rows listed, cancelled ones included, while the sums leave those
    // out: lines of 30.00 and 20.00 plus a cancelled 15.00 show 3 rows and 50.00.
    LabelTotalInfo->setText(QStringLiteral("落单数：%1  消费数量：%2  金额：%3")
                                .arg(lines->recordCount())
                                .arg(quantity.isNull() ? QString() : QString::number(quantity.toLongLong()),
                                     amount.isNull() ? QString() : Money::fromVariant(amount).toString()));
}

} // namespace ktv::lobby
