/*
 * Drives the instant-pay debt desk around one line query held in the data module. A refresh
 * reloads the debtor list and selects its first row; that selection stores the debtor's condition
 * and bound value and runs the unpaid view, and the three view buttons run the same query with
 * another state condition. A collection starts either from the selected row or from a staff card
 * found by a half-second poll, and both ways go through the same modal window followed by a
 * refresh. The manual button is disabled while the reader is polled.
 */
#include "cashier/FormInstantPay.h"
#include "cashier/DataModule.h"
#include "cashier/FormInstantPayMoney.h"
#include "cashier/FormInstantSPrintPayBill.h"
#include "database/procs/InstantPay.h"
#include "database/procs/Payments.h"
#include "platform/Application.h"
#include "platform/DataControls.h"
#include "platform/Db.h"
#include "platform/report/GridReport.h"
#include "platform/report/ReportPreview.h"
#include "shared/DragHandle.h"
#include "shared/cards/CardRoutines.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ktv::cashier {
using namespace ktv::shared;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

const QString kTitle = S("Travok娱乐管理");
const QString kListening = S("正在监听IC卡读写设备，插卡后即可消款操作...");
// Item data role in column 0 of the debtor list that carries the debtor's code; the visible text
// there is the name, which two people may share.
constexpr int kCodeRole = Qt::UserRole + 1;

QLabel *label(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The "提赠人" column: a mark for the line kind before the name.
class KindDelegate : public QStyledItemDelegate {
public:
    KindDelegate(Dataset *ds, int column, QObject *parent) : QStyledItemDelegate(parent), m_ds(ds), m_column(column) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Stops a paint for a row beyond the dataset's records from reading a value that is not
        // there.
        if (index.column() != m_column || index.row() >= m_ds->recordCount()) return;
        const int kind = m_ds->valueAt(index.row(), S("提赠方式代码")).toInt();
        if (kind == 0) return;
        // Indexed by the kind itself, so slot 0 is a filler that is never drawn: kind 2 gives
        // green, and a kind outside 1 to 3, such as 5, gives grey.
        static const QColor colours[] = {Qt::transparent, QColor(0xd0, 0x30, 0x30), QColor(0x20, 0x80, 0x20),
                                         QColor(0x20, 0x50, 0xc0)};
        QPixmap mark(12, 12);
        mark.fill(Qt::transparent);
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(kind >= 1 && kind <= 3 ? colours[kind] : QColor(Qt::gray));
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 10, 10);
        p.end();
        option->icon = QIcon(mark);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(12, 12);
    }

private:
    Dataset *m_ds;
    int m_column;
};

// Ends in WHERE, so each user must append at least one condition. 提赠方式代码 is not a grid column;
// KindDelegate reads it to choose the mark.
const char *const kGridSelect = "SELECT 落单序号, 落单时间, 房台名称, 菜品名称, 单位, 单价, 数量, 金额, 出品状态, 付款状态, "
                                "提赠方式代码, 提赠人姓名, 出品时间, 传菜人姓名, 点菜人姓名, 收款人姓名 FROM V_即付款消费明细 WHERE ";
} // namespace

QList<InstantDebtor> loadInstantDebtors(const QSqlDatabase &db, int flowMode)
{
    const QString code = procs::debtorCodeColumn(flowMode), name = procs::debtorNameColumn(flowMode);
    // The CASE has no ELSE, so lines that do not count give NULL and SUM skips them. A debtor with
    // a sale of 50 and a kind 1 line of 20 owes 50; one with nothing but kind 1 or cancelled lines
    // gets NULL, not 0, and so an empty owed.
    QString sql = S("SELECT %1, %2, SUM(CASE WHEN 提赠方式代码 <> 1 AND 取消单否 = 0 THEN 金额 END) "
                    "FROM V_即付款消费明细 WHERE 付款状态 = '未付款' GROUP BY %1, %2")
                      .arg(name, code);
    // The produced test stands in HAVING because a WHERE would also cut the sum: a produced line
    // of 30 and an unproduced one of 20 list the runner with 50, not 30.
    if (flowMode == 1) sql += S(" HAVING SUM(CASE WHEN 出品状态 = '已出品' THEN 1 ELSE 0 END) > 0");
    // The arguments are swapped against the SELECT: here %1 is the code and %2 the name, so the
    // list runs by code.
    sql += S(" ORDER BY %1, %2").arg(code, name);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql) || !q.exec()) throwSqlError(q.lastError(), sql);
    QList<InstantDebtor> out;
    while (q.next()) {
        InstantDebtor d{.name = q.value(0).toString().trimmed(), .code = q.value(1).toString().trimmed(), .owed = {}};
        if (!q.value(2).isNull()) d.owed = Money::fromVariant(q.value(2));
        out << d;
    }
    return out;
}

QString staffNameByCard(const QSqlDatabase &db, const QString &cardNo, quint32 serial)
{
    return CardHolderName(db, ickStaff, cardNo, serial);
}

// The data module's dataset gets its connection and SQL here before FormCreate, because the
// refresh in FormCreate opens it. DebtorKind is set earlier still: ListViewSelectItem does nothing
// while it is empty.
TfrmInstantPay::TfrmInstantPay(QWidget *owner) : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_dm(DMod)
{
    setObjectName(S("TfrmInstantPay"));
    setWindowTitle(S("即付款"));
    // Wide enough for the grid's columns on a 1024 × 768 screen.
    resize(1000, 600);
    setFont(uiFont(10));
    m_flowMode = m_dm->SysOpt.SysOpt_InstantPayFlowMode;
    DebtorKind = procs::debtorKind(m_flowMode);
    if (m_flowMode == 1) DetailFilter = S("出品状态 = '已出品'");
    build();
    m_dm->ADOQueryV_InstandPayConsume->close();
    m_dm->ADOQueryV_InstandPayConsume->setDatabase(m_dm->ADOConnection);
    // In flow mode 1 this reads WHERE 出品状态 = '已出品' AND 付款状态 = '未付款', else the last condition
    // alone. It is what the grid shows when there is no debtor to select.
    m_dm->ADOQueryV_InstandPayConsume->setSql(S(kGridSelect) + (DetailFilter.isEmpty() ? QString() : DetailFilter + S(" AND "))
                                              + S("付款状态 = '未付款'"));
    m_dm->ADOQueryV_InstandPayConsume->clearParams();
    FormCreate();
}

void TfrmInstantPay::build()
{
    LabelVersion = label(this, "LabelVersion");
    QWidget *titleBar = titleStrip(this, S("即 付 款"), LabelVersion);

    ToolBtnRefresh = textToolButton(this, "ToolBtnRefresh", S("  刷新  "));
    ToolButton4 = textToolButton(this, "ToolButton4", S("消款"));
    ToolBtn_DaiWei = textToolButton(this, "ToolBtn_DaiWei", S("补打小票"));
    ToolButton2 = textToolButton(this, "ToolButton2", S("打印"));
    BtnListenICDrv = textToolButton(this, "BtnListenICDrv", S("IC卡监听"), true);
    ToolButton3 = textToolButton(this, "ToolButton3", S("关闭"));
    auto *toolBar = new QHBoxLayout;
    toolBar->setContentsMargins(6, 4, 6, 4);
    for (QToolButton *b : {ToolBtnRefresh, ToolButton4, ToolBtn_DaiWei, ToolButton2, BtnListenICDrv}) toolBar->addWidget(b);
    toolBar->addStretch();
    LabelMsgInfo = label(this, "LabelMsgInfo", S("已暂停监听IC卡读写设备.点击IC卡监听按钮启用."));
    Label2 = label(this, "Label2", S("000000"));
    toolBar->addWidget(LabelMsgInfo);
    toolBar->addSpacing(12);
    toolBar->addWidget(Label2);
    toolBar->addSpacing(12);
    toolBar->addWidget(ToolButton3);

    // ---- left: the debtors
    ListView = new QTreeWidget(this);
    ListView->setObjectName(S("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setHeaderLabels({S("姓名"), S("欠款")});
    ListView->setFixedWidth(220);
    LabelManTotal = label(this, "LabelManTotal", S("未付款人数："));
    auto *left = new QVBoxLayout;
    left->addWidget(ListView, 1);
    left->addWidget(LabelManTotal);

    // ---- right: the three views and the grid
    BtnUnPayQuery = textToolButton(this, "BtnUnPayQuery", S("未付款"));
    SpeedButton5 = textToolButton(this, "SpeedButton5", S("已付款"));
    SpeedButton1 = textToolButton(this, "SpeedButton1", S("已取消"));
    auto tab = [this](QToolButton *button, const char *shapeName) {
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(button);
        auto *shape = new QFrame(this);
        shape->setObjectName(QString::fromLatin1(shapeName));
        shape->setFixedHeight(3);
        shape->setStyleSheet(S("background: #1f4e8c;"));
        box->addWidget(shape);
        return std::pair{box, shape};
    };
    auto [t1, s1] = tab(BtnUnPayQuery, "Shape1");
    auto [t2, s2] = tab(SpeedButton5, "Shape2");
    auto [t3, s3] = tab(SpeedButton1, "Shape3");
    Shape1 = s1;
    Shape2 = s2;
    Shape3 = s3;
    auto *tabs = new QHBoxLayout;
    tabs->addLayout(t1);
    tabs->addLayout(t2);
    tabs->addLayout(t3);
    tabs->addStretch();

    Dataset *lines = m_dm->ADOQueryV_InstandPayConsume;
    DBAdvStringGrid = new DBGrid(lines,
                                 {{S("落单序号"), S("单号"), 60},
                                  {S("落单时间"), S("落单时间"), 80},
                                  {S("房台名称"), S("房台"), 70},
                                  {S("菜品名称"), S("菜品"), 140},
                                  {S("单位"), S("单位"), 40},
                                  {S("单价"), S("单价"), 60},
                                  {S("数量"), S("数量"), 40},
                                  {S("金额"), S("金额"), 70},
                                  {S("出品状态"), S("出品状态"), 70},
                                  {S("付款状态"), S("付款状态"), 70},
                                  {S("提赠人姓名"), S("提赠人"), 80},
                                  {S("出品时间"), S("出品时间"), 80},
                                  {S("传菜人姓名"), S("传菜人"), 70},
                                  {S("点菜人姓名"), S("点菜人"), 70},
                                  {S("收款人姓名"), S("收款人"), 70}},
                                 this);
    DBAdvStringGrid->setObjectName(S("DBAdvStringGrid"));
    DBAdvStringGrid->gridModel()->setMoneyFields({S("单价"), S("金额")});
    // Column 10 counts from 0 in the column list above and is 提赠人姓名. Inserting or moving a column
    // before it means changing this number, or the marks land in another column.
    DBAdvStringGrid->setItemDelegate(new KindDelegate(lines, 10, DBAdvStringGrid));
    DBAdvStringGrid->horizontalHeader()->setStretchLastSection(true);

    LabelTotal = label(this, "LabelTotal", S("当前记录数："));
    LabelSumUnPay = label(this, "LabelSumUnPay", S("未付款合计："));
    LabelSumPayed = label(this, "LabelSumPayed", S("已收款合计："));
    auto *status = new QHBoxLayout;
    status->addWidget(LabelTotal);
    status->addSpacing(24);
    status->addWidget(LabelSumUnPay);
    status->addSpacing(24);
    status->addWidget(LabelSumPayed);
    status->addStretch();
    auto *right = new QVBoxLayout;
    right->addLayout(tabs);
    right->addWidget(DBAdvStringGrid, 1);
    right->addLayout(status);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(4, 0, 4, 4);
    body->addLayout(left);
    body->addLayout(right, 1);
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(titleBar);
    all->addLayout(toolBar);
    all->addLayout(body, 1);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(S("tmr1"));
    tmr1->setInterval(500);

    connect(ToolBtnRefresh, &QToolButton::clicked, this, &TfrmInstantPay::ToolBtnRefreshClick);
    connect(ToolButton4, &QToolButton::clicked, this, &TfrmInstantPay::ToolButton4Click);
    connect(ToolBtn_DaiWei, &QToolButton::clicked, this, &TfrmInstantPay::ToolBtn_DaiWeiClick);
    connect(ToolButton2, &QToolButton::clicked, this, &TfrmInstantPay::ToolButton2Click);
    connect(BtnListenICDrv, &QToolButton::clicked, this, &TfrmInstantPay::BtnListenICDrvClick);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmInstantPay::ToolButton3Click);
    connect(BtnUnPayQuery, &QToolButton::clicked, this, &TfrmInstantPay::BtnUnPayQueryClick);
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmInstantPay::SpeedButton5Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmInstantPay::SpeedButton1Click);
    connect(ListView, &QTreeWidget::currentItemChanged, this, &TfrmInstantPay::ListViewSelectItem);
    connect(tmr1, &QTimer::timeout, this, &TfrmInstantPay::tmr1Timer);
}

void TfrmInstantPay::FormCreate()
{
    LabelVersion->setText(S("Travok酒吧娱乐管理系统"));
    ToolBtnRefreshClick();
    // setChecked does not emit clicked, so BtnListenICDrvClick is not run by it and setListening
    // has to be called as well.
    BtnListenICDrv->setChecked(m_dm->UseICCardDrv);
    setListening(m_dm->UseICCardDrv);
    if (!m_dm->UseICCardDrv) LabelMsgInfo->setText(S("已暂停监听IC卡读写设备.点击IC卡监听按钮启用."));
}

void TfrmInstantPay::ToolBtnRefreshClick()
{
    const QSqlDatabase &db = m_dm->ADOConnection;
    const QList<InstantDebtor> debtors = loadInstantDebtors(db, m_flowMode);
    {
        // Keeps ListViewSelectItem quiet while the rows are replaced; the block ends with this
        // scope, so the selection after it does get through.
        const QSignalBlocker block(ListView);
        ListView->clear();
        for (const InstantDebtor &d : debtors) {
            auto *row = new QTreeWidgetItem(ListView, {d.name, d.owed ? d.owed->toString() : QString()});
            row->setData(0, kCodeRole, d.code);
        }
    }
    // Selecting the first row runs ListViewSelectItem, so a refresh goes back to the first debtor
    // and the unpaid view whatever was shown before. With no debtors the current filter and view
    // stay.
    if (ListView->topLevelItemCount() > 0) ListView->setCurrentItem(ListView->topLevelItem(0));
    LabelManTotal->setText(S("未付款人数：") + QString::number(debtors.size()));
    const Money unpaid = Money::fromVariant(scalar(
        db, S("SELECT SUM(金额) FROM V_即付款消费明细 WHERE 付款状态 = '未付款' AND 提赠方式代码 <> 1 AND 取消单否 = 0")));
    LabelSumUnPay->setText(S("未付款合计：") + unpaid.toString());
    const procs::PaidAtRates taken = procs::paidAtRates(
        db, S("SELECT 付款金额, 汇率, 付款方式名称, 币种, 帐单号 FROM T_帐单付款方式明细 WHERE 收银员代码 = :c"),
        {{S("c"), m_dm->UserID}});
    LabelSumPayed->setText(S("已收款合计：") + taken.total.toString());
    Dataset *lines = m_dm->ADOQueryV_InstandPayConsume;
    // Runs the line query again in its present form. This is the load when the debtor list is
    // empty and nothing was selected above.
    lines->close();
    lines->open();
}

// Rebuilds the whole statement from the fixed SELECT, DetailFilter and the state of the chosen
// view. For debtor 1001 in the paid view it ends in the debtor's code column = :debtor AND 付款状态 =
// '已付款' AND 取消单否 = 0, with 1001 bound to :debtor.
void TfrmInstantPay::showView(View view)
{
    m_view = view;
    Shape1->setVisible(view == UnPaid);
    Shape2->setVisible(view == Paid);
    Shape3->setVisible(view == Cancelled);
    const QString condition = view == UnPaid ? S("付款状态 = '未付款' AND 取消单否 = 0")
        : view == Paid                       ? S("付款状态 = '已付款' AND 取消单否 = 0")
                                             : S("取消单否 = 1");
    Dataset *lines = m_dm->ADOQueryV_InstandPayConsume;
    lines->close();
    lines->setSql(S(kGridSelect) + (DetailFilter.isEmpty() ? QString() : DetailFilter + S(" AND ")) + condition);
    lines->clearParams();
    // DetailParams must match the placeholders in DetailFilter; the two are set together, and
    // clearing the parameters above drops the values of the former statement.
    for (auto it = DetailParams.cbegin(); it != DetailParams.cend(); ++it) lines->bind(it.key(), it.value());
    lines->open();
    LabelTotal->setText(S("当前记录数：") + QString::number(lines->recordCount()));
}

void TfrmInstantPay::BtnUnPayQueryClick() { showView(UnPaid); }
void TfrmInstantPay::SpeedButton5Click() { showView(Paid); }
void TfrmInstantPay::SpeedButton1Click() { showView(Cancelled); }

void TfrmInstantPay::ListViewSelectItem()
{
    const QTreeWidgetItem *row = ListView->currentItem();
    if (!row || DebtorKind.isEmpty()) return;
    // Replaces the filter instead of adding to it, so in flow mode 1 the produced-only condition
    // goes away and the debtor's unproduced lines show too, in step with his owed amount. The code
    // is bound, not pasted into the SQL.
    DetailFilter = procs::debtorCodeColumn(m_flowMode) + S(" = :debtor");
    DetailParams = {{S("debtor"), row->data(0, kCodeRole).toString()}};
    BtnUnPayQueryClick();
}

// The refresh follows even a cancelled collection, so list, totals and grid reflect the database
// in either case.
void TfrmInstantPay::collectFrom(const QString &code, const QString &name)
{
    TfrmInstantPayMoney collection(this, code, name);
    dlg::showModal(&collection);
    ToolBtnRefreshClick();
}

void TfrmInstantPay::ToolButton4Click()
{
    const QTreeWidgetItem *row = ListView->currentItem();
    const QString code = row ? row->data(0, kCodeRole).toString() : QString();
    if (code.isEmpty()) {
        dlg::showMessage(this, S("请在欠款人列表中，选择要消款的欠款人。"), kTitle, MsgIcon::Error);
        return;
    }
    collectFrom(code, row->text(0));
}

void TfrmInstantPay::setListening(bool on)
{
    if (on) {
        LabelMsgInfo->setText(kListening);
        tmr1->start();
    } else {
        LabelMsgInfo->setText(S("已暂停监听IC卡读写设备"));
        tmr1->stop();
    }
    // While the reader is polled a collection starts from a card alone; the manual button comes
    // back when listening stops.
    ToolButton4->setEnabled(!on);
}

void TfrmInstantPay::BtnListenICDrvClick() { setListening(BtnListenICDrv->isChecked()); }

void TfrmInstantPay::tmr1Timer()
{
    // Stopped before anything else because the collection window runs its own event loop: a
    // running timer would keep ticking behind it, and a card still on the reader could open a
    // second window.
    tmr1->stop();
    // Listening goes on after every tick, whatever ended it, as long as the
    // button is down.
    const auto goOn = qScopeGuard([this] {
        if (BtnListenICDrv->isChecked()) tmr1->start();
    });
    QString cardNo;
    quint32 serial = 0;
    // A result other than 0 ends the tick without a message, as the poll repeats twice a second
    // and would otherwise keep raising windows.
    if (ReadCardNoByType(m_dm->CardType, quint16(m_dm->ICDrvPort), quint32(m_dm->ICDrvBaud), true, cardNo, serial) != 0)
        return;
    Label2->setText(cardNo);
    try {
        const QString name = staffNameByCard(m_dm->ADOConnection, cardNo, serial);
        if (name.isEmpty()) return;
        // The card number is passed as the debtor code, which fits because a staff card carries
        // the staff code as its number.
        collectFrom(cardNo, name);
    } catch (const DbError &e) {
        dlg::showMessage(this, e.message(), kTitle, MsgIcon::Error);
    }
}

void TfrmInstantPay::ToolButton2Click()
{
    // Declared before the preview, which is given a pointer to it, so it is destroyed after it.
    report::Report rep(nullptr, S("即付款明细"));
    rep.title = S("即付款明细");
    report::GridPrintSettings settings;
    settings.titleLines = {S("即付款明细"), QString()};
    report::setUpGridReport(rep, *DBAdvStringGrid->gridModel(), settings);
    report::PreviewDialog preview(&rep, S("即付款消费——未服务明细 预览"), this);
    dlg::showModal(&preview);
}

void TfrmInstantPay::ToolBtn_DaiWeiClick()
{
    TfrmInstantSPrintPayBill reprint(this);
    dlg::showModal(&reprint);
}

void TfrmInstantPay::ToolButton3Click()
{
    tmr1->stop();
    done(mrCancel);
}

} // namespace ktv::cashier
