#include "shared/FormCancelOrderMenuQuery.h"
#include "platform/Application.h"
#include "platform/DataControls.h"
#include "shared/DModCore.h"
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {
QTableView *grid(QWidget *parent, const char *name, DatasetModel *model)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->setModel(model);
    keepColumnsInView(g);
    return g;
}
} // namespace

TfrmCancelOrderMenuQuery::TfrmCancelOrderMenuQuery(QWidget *owner, const QString &accountNo, TDModCore *dm)
    : KDialog(owner), AccountNo(accountNo), m_dm(dm ? dm : coreDMod())
{
    setObjectName(QStringLiteral("TfrmCancelOrderMenuQuery"));
    setWindowTitle(QStringLiteral("取消单明细查询"));
    setFont(uiFont(10));
    resize(780, 460);
    const QSqlDatabase db = m_dm->ADOConnection;
    ADOQueryCancelOrderMenu = new Dataset(db, this, QStringLiteral("ADOQueryCancelOrderMenu"));
    ADOQueryTotalConsume = new Dataset(db, this, QStringLiteral("ADOQueryTotalConsume"));
    ADOQuery = new Dataset(db, this, QStringLiteral("ADOQuery"));

    const QStringList money{QStringLiteral("单价"), QStringLiteral("金额")};
    m_cancelModel = new DatasetModel(ADOQueryCancelOrderMenu, this);
    m_cancelModel->setMoneyFields(money);
    m_cancelModel->setFlagFields({QStringLiteral("取消单否")});
    QList<DatasetModel::Column> cols;
    for (const auto &[f, c] : QList<std::pair<const char *, const char *>>{
             {"明细号", "单号"}, {"菜品名称", "菜品名称"}, {"单价", "单价"}, {"数量", "数量"}, {"单位", "单位"}, {"金额", "金额"},
             {"出品状态", "出品状态"}, {"提赠人姓名", "提赠人"}, {"落单时间", "落单时间"}, {"点菜人姓名", "点菜人"},
             {"出品时间", "出品时间"}, {"传菜人姓名", "传菜人"}, {"取消单否", "取消否"}, {"取消人姓名", "取消人"},
             {"取消原因", "取消原因"}})
        cols << DatasetModel::Column{QString::fromUtf8(f), QString::fromUtf8(c)};
    m_cancelModel->setColumns(cols);
    m_totalModel = new DatasetModel(ADOQueryTotalConsume, this);
    m_totalModel->setMoneyFields(money);
    cols.clear();
    for (const char *f : {"菜品名称", "单价", "数量", "单位", "金额", "提赠方式描述", "提赠人姓名"})
        cols << DatasetModel::Column{QString::fromUtf8(f), QString::fromUtf8(f)};
    m_totalModel->setColumns(cols);
    DBGridOrderedMenu = grid(this, "DBGridOrderedMenu", m_cancelModel);
    DBAdvStringGrid1 = grid(this, "DBAdvStringGrid1", m_totalModel);

    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("查看取消品"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("统计落单项"));
    for (QToolButton *b : {SpeedButton1, SpeedButton2}) b->setCheckable(true);
    SpeedButton2->setChecked(true);
    BitBtn1 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    LabelTotalInfo = new QLabel(this);
    LabelTotalInfo->setObjectName(QStringLiteral("LabelTotalInfo"));
    LabelTotalInfo->setFont(uiFont(11, true));

    auto *bar = new QHBoxLayout;
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton1);
    bar->addStretch();
    bar->addWidget(BitBtn1);
    m_grids = new QStackedLayout;
    m_grids->addWidget(DBGridOrderedMenu);
    m_grids->addWidget(DBAdvStringGrid1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(m_grids);
    layout->addWidget(LabelTotalInfo);

    // One group, both may be up: pressing one lets the other up.
    connect(SpeedButton1, &QToolButton::clicked, this, [this](bool down) {
        if (down) SpeedButton2->setChecked(false);
        SpeedButton1Click();
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this](bool down) {
        if (down) SpeedButton1->setChecked(false);
        SpeedButton1Click();
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SpeedButton1Click();
}

void TfrmCancelOrderMenuQuery::SpeedButton1Click()
{
    const bool statistics = SpeedButton1->isChecked();
    m_grids->setCurrentWidget(statistics ? DBAdvStringGrid1 : DBGridOrderedMenu);
    DBAdvStringGrid1->setVisible(statistics);
    const QVariantMap bill{{QStringLiteral("b"), AccountNo}};
    int records = 0;
    if (statistics) {
        records = m_dm->RunQuery(ADOQueryTotalConsume,
                                 QStringLiteral("SELECT * FROM V_消费明细统计 WHERE 取消单否 = 0 AND 帐单号 = :b"), bill, true);
        m_dm->RunQuery(ADOQuery,
                       QStringLiteral("SELECT SUM(数量) AS cnt, SUM(金额) AS amount FROM T_消费明细库 WHERE 帐单号 = :b "
                                      "AND 取消单否 = 0 AND COALESCE(明细号, '') <> ''"),
                       bill, true);
    } else {
        records = m_dm->RunQuery(ADOQueryCancelOrderMenu,
                                 QStringLiteral("SELECT * FROM T_消费明细库 WHERE 取消单否 = 1 AND 帐单号 = :b ORDER BY ID"), bill,
                                 true);
        m_dm->RunQuery(ADOQuery,
                       QStringLiteral("SELECT SUM(数量) AS cnt, SUM(金额) AS amount FROM T_消费明细库 WHERE 帐单号 = :b "
                                      "AND 取消单否 = 1"),
                       bill, true);
    }
    // The cancelled lines with their sums; the statistics rows with the
    // sums of the lines that stand.
    LabelTotalInfo->setText(QStringLiteral("%1%2  数量：%3   金额：%4")
                                .arg(statistics ? QStringLiteral("记录数：") : QStringLiteral("取消单共："))
                                .arg(records)
                                .arg(ADOQuery->field(QStringLiteral("cnt")).asInt64())
                                .arg(ADOQuery->field(QStringLiteral("amount")).asMoney().toString()));
}

void TfrmCancelOrderMenuQuery::FormClick() { ADOQueryCancelOrderMenu->close(); }

void TfrmCancelOrderMenuQuery::mousePressEvent(QMouseEvent *e)
{
    FormClick();
    KDialog::mousePressEvent(e);
}

} // namespace ktv::shared
