/*
 * Sums the history bills per person for one of three kinds of person and shows the bills of the
 * person on the current row beside them. A query takes the kind from the radio buttons, keeps its
 * date window in m_window and fills the person list; ReadBills then fills the bill list, and does
 * so again on each row change. Because the detail uses the kept window, moving the date pickers
 * after a query does not mix two periods.
 */
#include "analysis/FormQueryQD_GZ.h"
#include <QRadioButton>
#include <QSplitter>

namespace ktv::analysis {

namespace {
// The order must follow the radio buttons, whose ids 0 to 2 index this list. The queries also
// append 代码 to a name to reach its code column, so a new entry needs both columns in T_历史帐单库.
const QStringList kPersonColumns = {QStringLiteral("签单人"), QStringLiteral("记帐保证人"), QStringLiteral("公司数接待人")};
}

TfrmQueryQD_GZ::TfrmQueryQD_GZ(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryQD_GZ"), QStringLiteral("签单/记帐/公司数/查询"))
{
    SpeedButtonPrint->setEnabled(false);
    RadioGroupKind = new QGroupBox(QStringLiteral("查询类型"), Panel8);
    RadioGroupKind->setObjectName(QStringLiteral("RadioGroup1"));
    KindItems = new QButtonGroup(RadioGroupKind);
    auto *kl = new QHBoxLayout(RadioGroupKind);
    kl->setContentsMargins(6, 0, 6, 0);
    int i = 0;
    for (const char *text : {"签单", "记帐", "公司数"}) {
        auto *b = new QRadioButton(QString::fromUtf8(text), RadioGroupKind);
        KindItems->addButton(b, i++);
        kl->addWidget(b);
    }
    KindItems->button(0)->setChecked(true);
    // Goes two places past the second date picker, so the item right after the picker keeps its
    // place.
    TopBar->insertWidget(TopBar->indexOf(DatePick2) + 2, RadioGroupKind);

    ADOQueryGroup = NewQuery(QStringLiteral("ADOQueryGroup"));
    ADOQueryAccount = NewQuery(QStringLiteral("ADOQueryAccount"));
    auto *split = new QSplitter(Qt::Horizontal, this);
    DBAdvStringGrid1 = AddGrid(split, QStringLiteral("DBAdvStringGrid1"), ADOQueryGroup);
    DBAdvStringGrid2 = AddGrid(split, QStringLiteral("DBAdvStringGrid2"), ADOQueryAccount,
                               {QStringLiteral("帐单号"), QStringLiteral("房台名称"), QStringLiteral("订位人姓名"),
                                QStringLiteral("房台费"), QStringLiteral("最低消费金额"), QStringLiteral("节目费金额"),
                                QStringLiteral("服务费金额"), QStringLiteral("小时费金额"), QStringLiteral("折扣率"),
                                QStringLiteral("折扣金额"), QStringLiteral("打折人姓名"), QStringLiteral("菜类消费金额"),
                                QStringLiteral("应收金额"), QStringLiteral("实收金额")});
    split->setStretchFactor(1, 3);
    Body->addWidget(split);
    OnRowChange(DBAdvStringGrid1, ADOQueryGroup, [this] { ReadBills(); });
    FormCreate();
}

// With no button checked the id is -1, and value() then gives the default, the first column.
QString TfrmQueryQD_GZ::PersonColumn() const { return kPersonColumns.value(KindItems->checkedId(), kPersonColumns[0]); }

void TfrmQueryQD_GZ::SpeedButtonQueryClick()
{
    const QString person = PersonColumn();
    ADOQueryAccount->close();
    m_window = BusinessWindow();
    // A column name cannot be a bound parameter, so it is put into the text, from the fixed list
    // only; arg() replaces every %1. Grouping is by name and code: a code used with two names
    // gives two rows.
    OpenQuery(ADOQueryGroup,
              QStringLiteral("SELECT %1, %1代码, COUNT(*) AS 帐单数, SUM(实收金额) AS 累计金额 FROM T_历史帐单库 "
                             "WHERE 帐单状态代码 <> 2 AND 查询日期 >= :f AND 查询日期 <= :t AND COALESCE(%1, '') <> '' "
                             "GROUP BY %1, %1代码 ORDER BY %1代码")
                  .arg(person),
              m_window.params());
    ReadBills();
}

void TfrmQueryQD_GZ::ReadBills()
{
    if (!ADOQueryGroup->isActive() || ADOQueryGroup->isEmpty()) {
        ADOQueryAccount->close();
        return;
    }
    // The person's bills of the same window, void ones included.
    const QString code = ADOQueryGroup->fieldNames().value(1);
    QVariantMap p = m_window.params();
    p.insert(QStringLiteral("c"), ADOQueryGroup->field(code).asString());
    // The code column is the second field of the open result, not the radio button's, so a kind
    // clicked without a new query does not disturb the detail. Dropping the two characters 代码
    // turns 记帐保证人代码 into 记帐保证人, which the list knows; an unknown name falls back to 签单人代码.
    OpenQuery(ADOQueryAccount,
              QStringLiteral("SELECT * FROM T_历史帐单库 WHERE 查询日期 >= :f AND 查询日期 <= :t AND %1 = :c ORDER BY 帐单号")
                  .arg(kPersonColumns.contains(code.chopped(2)) ? code : kPersonColumns[0] + QStringLiteral("代码")),
              p);
}

} // namespace ktv::analysis
