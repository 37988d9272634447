/*
 * Extends the bill view with four tabs: the bill's lines in full, paid or unpaid, and its
 * payments. lineArea puts the line grid and the payment page in one column, and Label35Click shows
 * one of them. The three line tabs share the module's ADOQueryConsume, reopened with a different
 * condition; the payment page has its own dataset, filled by refreshPayments.
 */
#include "reception/FormInstandAccountMagr.h"
#include "platform/Application.h"
#include "reception/DataModule.h"
#include "reception/Screens.h"
#include "shared/BillView.h"
#include "database/procs/Payments.h"
#include "platform/Money.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::reception {

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
// Indexed by tag, the number Label35Click branches on, so the order here must match its branches.
const char *const kTabs[4] = {"全部消费明细", "已付款明细", "未付款明细", "付款方式明细"};
const QString kTabOn = QStringLiteral("background: rgb(140, 190, 240);");
} // namespace

TfrmInstandAccountMagr::TfrmInstandAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode,
                                               const QString &roomName)
    : TfrmAccountMagr(owner, accountNo, roomCode, roomName, true)
{
    setObjectName(S("TfrmInstandAccountMagr"));
    // The order matters: lineArea binds the payment grid to this dataset, so it must exist first,
    // and Label35Click needs the widgets lineArea makes. An override in this class is out of reach
    // while the base constructor runs, so build() is called here.
    ADOQueryPayment = new Dataset(m_dm->ADOConnection, this, S("ADOQueryPayment"));
    build();
    Label35Click(0);
}

QWidget *TfrmInstandAccountMagr::lineArea()
{
    auto *area = new QWidget(this);
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(2);
    // Pointers to the members let the loop fill Label35 to Label38; 35 + tag gives the same number
    // in the object name, so tag 3 is Label38.
    QLabel **labels[4] = {&Label35, &Label36, &Label37, &Label38};
    for (int tag = 0; tag < 4; ++tag) {
        Tab[tag] = new QFrame(area);
        Tab[tag]->setObjectName(S("PanelTab%1").arg(tag));
        Tab[tag]->setFrameShape(QFrame::Panel);
        Tab[tag]->setAutoFillBackground(true);
        auto *label = new QLabel(S(kTabs[tag]), Tab[tag]);
        label->setObjectName(S("Label%1").arg(35 + tag));
        // eventFilter recognises a tab label by this property and passes its value to
        // Label35Click.
        label->setProperty("tag", tag);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        auto *l = new QHBoxLayout(Tab[tag]);
        l->setContentsMargins(10, 3, 10, 3);
        l->addWidget(label);
        *labels[tag] = label;
        tabs->addWidget(Tab[tag]);
    }
    tabs->addStretch(1);

    DBGridPayment = new DBGrid(ADOQueryPayment,
                               {{S("付款方式名称"), S("付款方式名称"), 110}, {S("汇率"), S("汇率"), 60}, {S("币种"), S("币种"), 60},
                                {S("应收金额"), S("应收金额"), 80}, {S("付款金额"), S("付款金额"), 80},
                                {S("收银员姓名"), S("收银员姓名"), 80}, {S("备注"), S("备注/凭证"), 160}},
                               area);
    DBGridPayment->setObjectName(S("DBGridPayment"));
    DBGridPayment->gridModel()->setMoneyFields({S("应收金额"), S("付款金额")});
    LabelPaidSum = new QLabel(area);
    LabelPaidSum->setObjectName(S("LabelPaidSum"));
    LabelPaidSum->setFont(uiFont(11, true));
    m_paymentPage = new QWidget(area);
    auto *paid = new QHBoxLayout;
    paid->addStretch(1);
    paid->addWidget(new QLabel(S("已付款总额："), m_paymentPage));
    paid->addWidget(LabelPaidSum);
    auto *pay = new QVBoxLayout(m_paymentPage);
    pay->setContentsMargins(0, 0, 0, 0);
    pay->addWidget(DBGridPayment, 1);
    pay->addLayout(paid);

    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(tabs);
    // Both pages stretch alike in one column; with one hidden, the other takes the height below
    // the tabs.
    column->addWidget(DBGridOrderedMenu, 1);
    column->addWidget(m_paymentPage, 1);
    return area;
}

bool TfrmInstandAccountMagr::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->property("tag").isValid()) {
        Label35Click(watched->property("tag").toInt());
        return true;
    }
    return TfrmAccountMagr::eventFilter(watched, event);
}

void TfrmInstandAccountMagr::refreshPayments()
{
    m_dm->RunQuery(ADOQueryPayment, S("SELECT * FROM T_帐单付款方式明细 WHERE 帐单号 = :b ORDER BY ID"), {{S("b"), AccountNo}},
                   true);
    // Rows are read by number, without stepping the dataset under the grid. A payment for which
    // paidAtRate gives no value adds zero instead of stopping the sum.
    Money paid;
    for (int row = 0; row < ADOQueryPayment->recordCount(); ++row)
        paid += procs::paidAtRate(ADOQueryPayment->valueAt(row, S("付款金额")), ADOQueryPayment->valueAt(row, S("汇率")))
                    .value_or(Money());
    LabelPaidSum->setText(paid.toDisplay());
}

void TfrmInstandAccountMagr::Label35Click(int tag)
{
    if (tag < 0 || tag > 3) return;
    m_tab = tag;
    // The four tab styles are cleared and both pages hidden before one is shown, so the earlier
    // tab need not be known.
    for (QFrame *f : Tab) f->setStyleSheet(QString());
    DBGridOrderedMenu->hide();
    m_paymentPage->hide();
    Tab[tag]->setStyleSheet(kTabOn);
    // The payment page appears as refreshPayments last filled it; no query runs here.
    if (tag == 3) {
        m_paymentPage->show();
        return;
    }
    // Tag 0 reads the bill without a condition; tag 1 binds 已付款 and tag 2 binds 未付款 to :paid.
    if (tag == 0) openBillLines(*m_dm, m_dm->ADOQueryConsume, AccountNo);
    else openBillLines(*m_dm, m_dm->ADOQueryConsume, AccountNo, S("付款状态 = :paid"),
                       {{S("paid"), tag == 1 ? S("已付款") : S("未付款")}});
    DBGridOrderedMenu->show();
}

void TfrmInstandAccountMagr::ToolButton5Click()
{
    TRoomInfo room;
    if (m_dm->GetRoomInfo(RoomCode, room) != 1) return;
    if (m_dm->OpenRoomAtDesk(room) == 1) BtnRefreshClick();
}

void TfrmInstandAccountMagr::ToolButton8Click()
{
    // The refresh depends on a result of 1, the broadcast does not: it goes out after other
    // results too.
    if (m_dm->SecondOpenRoom(RoomCode) == 1) BtnRefreshClick();
    m_dm->SendSysDDEMsg(MsgRoomStateChanged);
}

int showInstandAccountMagrScreen(QWidget *owner, const QString &accountNo, const QString &roomCode,
                                 const QString &roomName)
{
    TfrmInstandAccountMagr window(owner, accountNo, roomCode, roomName);
    return dlg::showModal(&window);
}

} // namespace ktv::reception
