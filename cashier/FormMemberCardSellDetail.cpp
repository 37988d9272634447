/*
 * Lists member card sales in a grid, with a count and a sum of the money received. The rows live
 * in ADOQueryMC_SellDetail, a dataset of the data module, and two paths refill it: the query
 * button, by period and seller, and a click in the class tree, by card class. Each run replaces
 * the rows of the one before. The detail window takes its card from that dataset's current row,
 * and closing the window closes the dataset.
 */
#include "cashier/FormMemberCardSellDetail.h"
#include "cashier/DataModule.h"
#include "cashier/FormMemberInfo.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "shared/MemberCards.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace ktv::cashier {
using namespace ktv::shared;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
const QString kTitle = S("Travok娱乐管理");
} // namespace

// The class list is the only query run here; the sales wait for a button press or a tree click.
// DMod has to exist already, because its connection and dataset are used during construction.
TfrmMemeberCardSellDetail::TfrmMemeberCardSellDetail(QWidget *owner) : KDialog(owner), m_dm(DMod)
{
    setObjectName(S("TfrmMemeberCardSellDetail"));
    setWindowTitle(S("会员卡销售明细"));
    setFont(uiFont(10));
    resize(1000, 560);
    // Both pickers start on the Clock's current date, so the first period offered is a single day.
    auto picker = [this](const char *name) {
        auto *d = new QDateEdit(Clock::now().date(), this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(S("yyyy-MM-dd"));
        return d;
    };
    StartDatePicker = picker("StartDatePicker");
    EndDatePicker = picker("EndDatePicker");
    CBox_SellMan = new QComboBox(this);
    CBox_SellMan->setObjectName(S("CBox_SellMan"));
    CBox_SellMan->setEditable(true);
    // Without NoInsert, pressing Enter on a typed name would add it to the drop-down list.
    CBox_SellMan->setInsertPolicy(QComboBox::NoInsert);
    BitBtn3 = new QPushButton(S("开始查询"), this);
    BitBtn3->setObjectName(S("BitBtn3"));
    auto *query = new QHBoxLayout;
    query->addWidget(new QLabel(S("起始日期："), this));
    query->addWidget(StartDatePicker);
    query->addWidget(new QLabel(S("截至日期："), this));
    query->addWidget(EndDatePicker);
    query->addWidget(new QLabel(S("销售人："), this));
    query->addWidget(CBox_SellMan);
    query->addWidget(BitBtn3);
    query->addStretch();

    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(S("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setFixedWidth(170);
    // This root is the one node without a parent, which is how TreeViewClick tells "all classes"
    // from a single class.
    auto *root = new QTreeWidgetItem(TreeView, {S("全部卡类")});
    // A failed class query is reported but does not stop the window from opening; the tree then
    // keeps the root and whatever classes were added.
    try {
        Dataset q(m_dm->ADOConnection);
        q.setSql(S("SELECT 类别名称 FROM T_会员卡分类"));
        q.open();
        for (q.first(); !q.eof(); q.next()) new QTreeWidgetItem(root, {q.field(S("类别名称")).asTrimmed()});
    } catch (...) {
        showCaughtException();
    }
    root->setExpanded(true);

    // Each column gives the field name, then the heading, then the width. The two texts can differ
    // (会员卡编号 is headed 会员卡号), and code reading the dataset must use the field name.
    DBGrid1 = new DBGrid(m_dm->ADOQueryMC_SellDetail,
                         {{S("销售日期"), S("销售日期"), 150},
                          {S("会员卡编号"), S("会员卡号"), 80},
                          {S("会员卡类别名称"), S("卡类别"), 70},
                          {S("姓名"), S("持卡人"), 80},
                          {S("面值金额"), S("卡面值"), 80},
                          {S("余额"), S("现余额"), 80},
                          {S("累计消费金额"), S("累计消费"), 80},
                          {S("实收金额"), S("实收金额"), 80},
                          {S("销售人姓名"), S("销售人"), 70}},
                         this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->gridModel()->setMoneyFields({S("面值金额"), S("余额"), S("累计消费金额"), S("实收金额")});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    LabelTotal = new QLabel(S("请先选择时间段，并查询。"), this);
    LabelTotal->setObjectName(S("LabelTotal"));
    BtnDetail = new QPushButton(S("详细资料(&D)..."), this);
    BtnDetail->setObjectName(S("BtnDetail"));
    // Stays disabled until BitBtn3Click succeeds. A double click in the grid reaches the same slot
    // without the button, so BtnDetailClick checks the dataset itself.
    BtnDetail->setEnabled(false);
    // Printing the list has no action.
    BtnPrint = new QPushButton(S("打印(&P)"), this);
    BtnPrint->setObjectName(S("BtnPrint"));
    BtnPrint->hide();
    BitBtn1 = new QPushButton(S("关闭"), this);
    BitBtn1->setObjectName(S("BitBtn1"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LabelTotal, 1);
    bottom->addWidget(BtnDetail);
    bottom->addWidget(BtnPrint);
    bottom->addWidget(BitBtn1);

    auto *body = new QHBoxLayout;
    body->addWidget(TreeView);
    body->addWidget(DBGrid1, 1);
    auto *all = new QVBoxLayout(this);
    all->addLayout(query);
    all->addLayout(body, 1);
    all->addLayout(bottom);

    connect(BitBtn3, &QPushButton::clicked, this, &TfrmMemeberCardSellDetail::BitBtn3Click);
    connect(TreeView, &QTreeWidget::itemClicked, this, &TfrmMemeberCardSellDetail::TreeViewClick);
    connect(BtnDetail, &QPushButton::clicked, this, &TfrmMemeberCardSellDetail::BtnDetailClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TfrmMemeberCardSellDetail::BtnDetailClick);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmMemeberCardSellDetail::BitBtn3Click()
{
    Dataset *q = m_dm->ADOQueryMC_SellDetail;
    try {
        // The SQL text and its parameters must come from the same filter, or the placeholders and
        // values would not match.
        const CardFilter f = cardSalesFilter(StartDatePicker->date(), EndDatePicker->date(), CBox_SellMan->currentText());
        m_dm->RunQuery(q, cardSalesSql(f), f.params, true);
    } catch (...) {
        showCaughtException();
        // Leaving here keeps the previous total text and button state after a failed query.
        return;
    }
    // The money received of the rows listed, summed exactly; no rows, no sum.
    QString sum;
    if (!q->isEmpty()) {
        Money total;
        for (int r = 0; r < q->recordCount(); ++r) total += Money::fromVariant(q->valueAt(r, S("实收金额")));
        sum = total.toString();
    }
    // With no rows the sum is an empty string, so the label shows a count of 0 and a blank before
    // 元, not a zero amount.
    LabelTotal->setText(S("销售会员卡：%1   实收合计：%2 元").arg(q->recordCount()).arg(sum));
    BtnDetail->setEnabled(true);
}

// Ignores the dates and the seller: the root loads the whole view, a child only its class. The
// class name is bound as :n, so a quote in it cannot break the SQL.
void TfrmMemeberCardSellDetail::TreeViewClick()
{
    QTreeWidgetItem *node = TreeView->currentItem();
    if (!node) return;
    try {
        if (!node->parent())
            m_dm->RunQuery(m_dm->ADOQueryMC_SellDetail, S("SELECT * FROM V_会员卡销售明细"), true);
        else
            m_dm->RunQuery(m_dm->ADOQueryMC_SellDetail, S("SELECT * FROM V_会员卡销售明细 WHERE 会员卡类别名称 = :n"),
                           {{S("n"), node->text(0)}}, true);
    } catch (...) {
        showCaughtException();
    }
}

void TfrmMemeberCardSellDetail::BtnDetailClick()
{
    Dataset *q = m_dm->ADOQueryMC_SellDetail;
    // The active test comes first, since no query may have run yet.
    if (!q->isActive() || q->isEmpty()) {
        dlg::showMessage(this, S("请选择一条有效的会员卡销售记录。"), kTitle, MsgIcon::Information);
        return;
    }
    showMemberInfoForCard(this, q->field(S("会员卡编号")).asTrimmed());
}

// Qt routes accept, reject and the window's close box through done, so the dataset is closed
// whichever way the dialog ends.
void TfrmMemeberCardSellDetail::done(int r)
{
    m_dm->ADOQueryMC_SellDetail->close();
    KDialog::done(r);
}

} // namespace ktv::cashier
