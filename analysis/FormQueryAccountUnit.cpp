/*
 * Finds history bills in two stages: the query button fixes a base condition of dates, bill number
 * and room, and the kind buttons then run that same condition again with one more restriction.
 * Both go through readBills, which fills the upper grid; a click on a bill there reads its lines
 * into the lower grid. Printing opens three further queries that divide the bill's lines into
 * ordinary, gift and cancelled, then builds the report layout from them and from the current bill
 * row.
 */
#include "analysis/FormQueryAccountUnit.h"
#include "analysis/DataModule.h"
#include "analysis/FormQRPrintAccountUnit1.h"
#include <QSplitter>

namespace ktv::analysis {

TfrmQueryAccountUnit::TfrmQueryAccountUnit(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryAccountUnit"), QStringLiteral("帐单查询"))
{
    // The base window's buttons take the numbers 8, 7 and 6, which leaves SpeedButton1 to
    // SpeedButton5 free for the kind buttons made below.
    SpeedButtonQuery->setObjectName(QStringLiteral("SpeedButton8"));
    SpeedButtonPrint->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButtonClose->setObjectName(QStringLiteral("SpeedButton6"));
    CBox_Room = new QComboBox(Panel8);
    CBox_Room->setObjectName(QStringLiteral("CBox_Room"));
    CBox_Room->setEditable(true);
    CBox_Room->setMinimumWidth(100);
    EditAccountNo = new QLineEdit(Panel8);
    EditAccountNo->setObjectName(QStringLiteral("EditAccountNo"));
    EditAccountNo->setMaxLength(15);
    // The new fields go directly after the end date. Each insertion moves the index on by one:
    // with the date at 4, the first gap goes in at 5, the label at 6 and the room box at 7.
    int at = TopBar->indexOf(DatePick2) + 1;
    TopBar->insertSpacing(at++, 8);
    TopBar->insertWidget(at++, new QLabel(QStringLiteral("房台名称："), Panel8));
    TopBar->insertWidget(at++, CBox_Room);
    TopBar->insertSpacing(at++, 8);
    TopBar->insertWidget(at++, new QLabel(QStringLiteral("帐单号："), Panel8));
    TopBar->insertWidget(at++, EditAccountNo);

    GroupBoxKinds = new QGroupBox(QStringLiteral("操作项"), this);
    GroupBoxKinds->setObjectName(QStringLiteral("GroupBoxKinds"));
    GroupBoxKinds->setFixedWidth(120);
    auto *kl = new QVBoxLayout(GroupBoxKinds);
    // A button group is exclusive by default, so checking one kind releases the one before.
    auto *kinds = new QButtonGroup(GroupBoxKinds);
    // Pointers to the members let the loop set all five; their order must match the captions and
    // the case numbers in KindClick.
    QToolButton **buttons[] = {&SpeedButton1, &SpeedButton2, &SpeedButton3, &SpeedButton4, &SpeedButton5};
    const char *captions[] = {"包房类帐单", "即付款类帐单", "跑单类帐单", "废单类帐单", "所有帐单"};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton(GroupBoxKinds);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setText(QString::fromUtf8(captions[i]));
        b->setCheckable(true);
        b->setMinimumSize(100, 36);
        kinds->addButton(b, i);
        kl->addWidget(b);
        *buttons[i] = b;
        // The index is captured by value, since the loop variable is gone when a click arrives.
        // The clicked signal is not sent by setChecked, so checking a button in code runs no
        // query.
        connect(b, &QToolButton::clicked, this, [this, i] { KindClick(i); });
    }
    kl->addStretch(1);
    SpeedButton5->setChecked(true);

    ADOQueryAccountUnit = NewQuery(QStringLiteral("ADOQueryAccountUnit"));
    ADOQueryConsume = NewQuery(QStringLiteral("ADOQueryConsume"));
    ADOQueryPrintConsumeDetail = NewQuery(QStringLiteral("ADOQueryPrintConsumeDetail"));
    ADOQueryPrintConsume_LargessDetail = NewQuery(QStringLiteral("ADOQueryPrintConsume_LargessDetail"));
    ADOQueryPrintConsume_CancelDetail = NewQuery(QStringLiteral("ADOQueryPrintConsume_CancelDetail"));
    auto *lists = new QSplitter(Qt::Vertical, this);
    auto *bills = new QGroupBox(QStringLiteral("帐单列表"), lists);
    DBAdvStringGrid2 = AddGrid(bills, QStringLiteral("DBAdvStringGrid2"), ADOQueryAccountUnit,
                               {QStringLiteral("帐单号"), QStringLiteral("房台名称"), QStringLiteral("订位人姓名"),
                                QStringLiteral("房台费"), QStringLiteral("最低消费金额"), QStringLiteral("节目费金额"),
                                QStringLiteral("服务费金额"), QStringLiteral("小时费金额"), QStringLiteral("折扣率"),
                                QStringLiteral("折扣金额"), QStringLiteral("打折人姓名"), QStringLiteral("菜类消费金额"),
                                QStringLiteral("应收金额"), QStringLiteral("实收金额"), QStringLiteral("帐单打印次数")});
    (new QVBoxLayout(bills))->addWidget(DBAdvStringGrid2);
    auto *lines = new QGroupBox(QStringLiteral("消费明细列表"), lists);
    DBAdvStringGrid1 = AddGrid(lines, QStringLiteral("DBAdvStringGrid1"), ADOQueryConsume,
                               {QStringLiteral("菜品代码"), QStringLiteral("菜品名称"), QStringLiteral("单价"),
                                QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("金额"),
                                QStringLiteral("点菜人姓名"), QStringLiteral("传菜人姓名"), QStringLiteral("取消单否"),
                                QStringLiteral("取消人姓名"), QStringLiteral("提赠方式代码"), QStringLiteral("备注")});
    (new QVBoxLayout(lines))->addWidget(DBAdvStringGrid1);
    auto *row = new QHBoxLayout;
    row->addWidget(GroupBoxKinds);
    row->addWidget(lists, 1);
    Body->addLayout(row);
    // The lines are read only on a click, so opening a list of bills costs one query and not one
    // for each bill.
    OnClick(DBAdvStringGrid2, ADOQueryAccountUnit, [this] { DBAdvStringGrid2ClickCell(); });
    FormCreate();
}

// Takes a snapshot of the dates and texts. Editing them afterwards has no effect on the kind
// buttons until this is pressed again.
void TfrmQueryAccountUnit::SpeedButtonQueryClick()
{
    // The texts are prefix patterns; a typed % or _ is a wildcard of the pattern.
    m_base = {true, BusinessWindow(), EditAccountNo->text(), CBox_Room->currentText()};
    // A new search starts with all kinds, so the button is set to match the unrestricted query
    // that follows.
    SpeedButton5->setChecked(true);
    readBills(QString(), {});
}

void TfrmQueryAccountUnit::KindClick(int kind)
{
    // Before the first search there is no condition to narrow, so the click only changes which
    // button is down.
    if (!m_base.set) return;
    switch (kind) {
    case 0: readBills(QStringLiteral(" AND 收入类别 = 0"), {}); break;
    case 1: readBills(QStringLiteral(" AND 收入类别 = 1"), {}); break;
    // The text value travels as a parameter, while the fixed numbers of the other kinds stand in
    // the condition itself.
    case 2: readBills(QStringLiteral(" AND 付款方式 = :pay"), {{QStringLiteral("pay"), QStringLiteral("跑单")}}); break;
    case 3: readBills(QStringLiteral(" AND 帐单状态代码 = 2"), {}); break;
    default: readBills(QString(), {}); break;
    }
}

void TfrmQueryAccountUnit::readBills(const QString &kindCondition, const QVariantMap &kindParams)
{
    // Lines of a bill from the earlier list must not stay beside the new one; they return when a
    // bill is clicked.
    ADOQueryConsume->close();
    QVariantMap p = m_base.window.params();
    // The percent sign makes the text a prefix: 2024 finds each number beginning with 2024, and an
    // empty box gives a lone % that matches every text.
    p.insert(QStringLiteral("a"), m_base.accountNo + QLatin1Char('%'));
    p.insert(QStringLiteral("r"), m_base.room + QLatin1Char('%'));
    // Inserting a map replaces values under equal names, so a kind's parameters must not be called
    // a or r or reuse a name from the date window.
    p.insert(kindParams);
    OpenQuery(ADOQueryAccountUnit,
              QStringLiteral("SELECT * FROM T_历史帐单库 WHERE 查询日期 >= :f AND 查询日期 <= :t "
                             "AND COALESCE(帐单号, '') LIKE :a AND COALESCE(房台名称, '') LIKE :r%1 ORDER BY 房台名称")
                  .arg(kindCondition),
              p);
}

void TfrmQueryAccountUnit::DBAdvStringGrid2ClickCell()
{
    // The grid can be clicked before a search or when nothing was found, and there is no current
    // bill to read then.
    if (!ADOQueryAccountUnit->isActive() || ADOQueryAccountUnit->isEmpty()) return;
    OpenQuery(ADOQueryConsume,
              QStringLiteral("SELECT * FROM T_历史消费明细库 WHERE 帐单号 = :b AND 取消单否 = 0 ORDER BY 菜品代码"),
              {{QStringLiteral("b"), ADOQueryAccountUnit->field(QStringLiteral("帐单号")).asString()}});
}

void TfrmQueryAccountUnit::SpeedButtonPrintClick()
{
    if (!RequireQuery(ADOQueryAccountUnit)) return;
    const QString bill = ADOQueryAccountUnit->isEmpty() ? QString()
                                                        : ADOQueryAccountUnit->field(QStringLiteral("帐单号")).asString();
    DMod->RunQuery(DMod->ADOQueryTemp, QStringLiteral("SELECT 场收名称 FROM T_经营参数 ORDER BY ID"), true);
    // Set before the layout is built, because the layout copies the name into its heading and its
    // closing line.
    VenueName = DMod->ADOQueryTemp->isEmpty() ? QString() : DMod->ADOQueryTemp->field(QStringLiteral("场收名称")).asTrimmed();
    const QVariantMap p{{QStringLiteral("b"), bill}, {QStringLiteral("gift"), QStringLiteral("赠送")}};
    // Ordinary lines are those neither cancelled nor given, with a positive count. COALESCE keeps
    // lines with no gift description, since NULL <> :gift would not be true and would lose them.
    // An uncancelled line of 3 prints here, and a separate return of -1 prints in the cancelled
    // section.
    const int lines = OpenQuery(ADOQueryPrintConsumeDetail,
                                QStringLiteral("SELECT * FROM V_历史消费明细统计 WHERE 帐单号 = :b AND 取消单否 = 0 AND 数量 > 0 "
                                               "AND COALESCE(提赠方式描述, '') <> :gift ORDER BY ID"),
                                p);
    OpenQuery(ADOQueryPrintConsume_LargessDetail,
              QStringLiteral("SELECT * FROM V_历史消费明细统计 WHERE 帐单号 = :b AND 取消单否 = 0 AND 提赠方式描述 = :gift "
                             "ORDER BY ID"),
              p);
    OpenQuery(ADOQueryPrintConsume_CancelDetail,
              QStringLiteral("SELECT * FROM T_历史消费明细库 WHERE 帐单号 = :b AND (取消单否 = 1 OR 数量 < 0) ORDER BY ID"),
              {{QStringLiteral("b"), bill}});
    dlg::showMessage(this, QString::number(lines), TDMod::Title(), MsgIcon::None);
    // Built only now, as its constructor checks the gift and cancelled queries for rows to decide
    // which heads to print. It is a local object and goes once printing returns.
    TfrmQRAccountUnit layout(this);
    layout.QuickRep1->print();
}

} // namespace ktv::analysis
