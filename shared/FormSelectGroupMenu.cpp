/*
 * Lets the operator tick the members of a set meal, change their counts and place the order.
 * LoadGroupMembers() fills the list from the plan's rows, and the tick and the required mark then
 * live in item data, while the count lives in the cell text. Clicks, Space and the buttons change
 * only the list. On 确定 the ticked rows are gathered and checked together, and
 * procs::orderSetMealWithMembers() gets the accepted members along with the caller's
 * OrderWithMembers callback. The caller reads the answer from OrderResult after the dialog closes.
 */
#include "shared/FormSelectGroupMenu.h"
#include "platform/Application.h"
#include "shared/DModCore.h"
#include "platform/Db.h"
#include "shared/DragHandle.h"
#include "shared/FormInput.h"
#include "database/procs/SetMeals.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {
const QString kTitle = QStringLiteral("Ulvar娱乐管理");
// These roles are kept on the ColCode cell of an entry, so reading them from another column finds
// nothing.
enum { RoleTicked = Qt::UserRole, RoleRequired, RoleUnit };

QIcon tickIcon(bool ticked)
{
    // The unticked icon is an empty pixmap of the same size, so the codes stay aligned when a tick
    // comes or goes.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    if (ticked) {
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0, 128, 0), 2.5));
        g.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
    }
    return QIcon(p);
}
} // namespace

// Either `dm` or coreDMod() must give a data module, since LoadGroupMembers() uses its connection
// before the constructor ends.
TfrmSelectGroupMenu::TfrmSelectGroupMenu(QWidget *owner, const QString &accountNo, const QString &planCode,
                                         const QString &planName, int memberLimit, TDModCore *dm)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      m_dm(dm ? dm : coreDMod()), m_accountNo(accountNo), m_planCode(planCode), m_tick(tickIcon(true)), m_blank(tickIcon(false))
{
    setObjectName(QStringLiteral("TfrmSelectGroupMenu"));
    setWindowTitle(QStringLiteral("选择套餐成员"));
    setFixedSize(492, 442);

    Shape5 = new QFrame(this);
    Shape5->setObjectName(QStringLiteral("Shape5"));
    Shape5->setFixedHeight(28);
    Shape5->setStyleSheet(QStringLiteral("#Shape5 { background: #2c5aa0; }"));
    Label12 = new QLabel(QStringLiteral("选择套餐成员"), Shape5);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setStyleSheet(QStringLiteral("color: white;"));
    Label12->setFont(uiFont(11, true));
    // Lets mouse presses on the caption fall through to Shape5, the part by which this frameless
    // window is dragged.
    Label12->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *titleRow = new QHBoxLayout(Shape5);
    titleRow->setContentsMargins(8, 0, 8, 0);
    titleRow->addWidget(Label12);
    dragBy(Shape5, this);

    Label1 = new QLabel(QStringLiteral("套餐方案名称："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(planName, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("限制数量："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    // The limit is kept only as this label's text and SpeedButtonOKClick() parses it back. The
    // label must hold the bare number: with a unit added, toLongLong() would give 0.
    Label4 = new QLabel(QString::number(memberLimit), this);
    Label4->setObjectName(QStringLiteral("Label4"));

    AdvListView = new QTreeWidget(this);
    AdvListView->setObjectName(QStringLiteral("AdvListView"));
    AdvListView->setRootIsDecorated(false);
    AdvListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvListView->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvListView->setHeaderLabels({QStringLiteral("套餐成员代码"), QStringLiteral("套餐成员名称"), QStringLiteral("数量/套")});
    AdvListView->setColumnWidth(ColCode, 90);
    AdvListView->setColumnWidth(ColName, 290);
    AdvListView->setColumnWidth(ColCount, 60);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(96, 30);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("全选(&A)"));
    SpeedButton3 = button("SpeedButton3", QStringLiteral("修改数量(&M)"));
    SpeedButtonOK = button("SpeedButtonOK", QStringLiteral("确定(&O)"));
    SpeedButtonCancel = button("SpeedButtonCancel", QStringLiteral("取消(&C)"));

    auto *info = new QGridLayout;
    info->addWidget(Label1, 0, 0);
    info->addWidget(Label2, 0, 1);
    info->addWidget(Label3, 1, 0);
    info->addWidget(Label4, 1, 1);
    info->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton3);
    buttons->addStretch();
    buttons->addWidget(SpeedButtonOK);
    buttons->addWidget(SpeedButtonCancel);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 10);
    body->addLayout(info);
    body->addWidget(AdvListView, 1);
    body->addLayout(buttons);
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(1, 1, 1, 1);
    all->setSpacing(0);
    all->addWidget(Shape5);
    all->addLayout(body, 1);
    setStyleSheet(QStringLiteral("TfrmSelectGroupMenu { border: 1px solid #2c5aa0; }"));

    connect(AdvListView, &QTreeWidget::itemClicked, this, &TfrmSelectGroupMenu::AdvListViewClick);
    AdvListView->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmSelectGroupMenu::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmSelectGroupMenu::SpeedButton3Click);
    connect(SpeedButtonOK, &QToolButton::clicked, this, &TfrmSelectGroupMenu::SpeedButtonOKClick);
    connect(SpeedButtonCancel, &QToolButton::clicked, this, &TfrmSelectGroupMenu::SpeedButtonCancelClick);

    LoadGroupMembers();
}

void TfrmSelectGroupMenu::setTicked(QTreeWidgetItem *item, bool ticked)
{
    // Role and icon change together here: the order is built from the role, but the operator sees
    // the icon. Setting one without the other would order something different from what is shown.
    item->setData(ColCode, RoleTicked, ticked);
    item->setIcon(ColCode, ticked ? m_tick : m_blank);
}

bool TfrmSelectGroupMenu::isTicked(int row) const
{
    const QTreeWidgetItem *i = AdvListView->topLevelItem(row);
    // A row outside the list has no item and counts as not ticked.
    return i && i->data(ColCode, RoleTicked).toBool();
}

bool TfrmSelectGroupMenu::isRequired(int row) const
{
    const QTreeWidgetItem *i = AdvListView->topLevelItem(row);
    return i && i->data(ColCode, RoleRequired).toString() == QLatin1String("1");
}

QString TfrmSelectGroupMenu::countText(int row) const
{
    const QTreeWidgetItem *i = AdvListView->topLevelItem(row);
    return i ? i->text(ColCount) : QString();
}

void TfrmSelectGroupMenu::LoadGroupMembers()
{
    // Loading again throws away the ticks and changed counts, because the list is rebuilt from the
    // plan.
    AdvListView->clear();
    Dataset q(m_dm->ADOConnection);
    m_dm->RunQuery(&q,
                   QStringLiteral("SELECT 菜品代码, 菜品名称, 数量, 启用落单必点, 单位 FROM T_套餐成员明细 "
                                  "WHERE 套餐方案代码 = :p ORDER BY ID"),
                   {{QStringLiteral("p"), m_planCode}}, true);
    for (q.first(); !q.eof(); q.next()) {
        auto *item = new QTreeWidgetItem(AdvListView);
        item->setText(ColCode, q.field(QStringLiteral("菜品代码")).asTrimmed());
        item->setText(ColName, q.field(QStringLiteral("菜品名称")).asTrimmed());
        item->setText(ColCount, QString::number(q.field(QStringLiteral("数量")).asInt()));
        const bool required = q.field(QStringLiteral("启用落单必点")).asBool();
        item->setData(ColCode, RoleRequired, required ? QStringLiteral("1") : QStringLiteral("0"));
        item->setData(ColCode, RoleUnit, q.field(QStringLiteral("单位")).asTrimmed());
        // Required members start ticked, the others blank. The role set above must hold exactly
        // "1" for a required member, as isRequired() and AdvListViewClick() compare with that
        // text.
        setTicked(item, required);
    }
}

void TfrmSelectGroupMenu::AdvListViewClick()
{
    QTreeWidgetItem *item = AdvListView->currentItem();
    // An entry can be current without being selected; such an entry is left alone.
    if (!item || !item->isSelected()) return;
    // A required member keeps the tick it got on loading, so neither a click nor Space can take it
    // out of the order.
    if (item->data(ColCode, RoleRequired).toString() == QLatin1String("1")) return;
    setTicked(item, !item->data(ColCode, RoleTicked).toBool());
}

bool TfrmSelectGroupMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Space ticks or unticks the selected member, as a click does.
    if (watched == AdvListView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        AdvListViewClick();
        // The key stops here, so the tree does not also apply its own handling of Space to the
        // selection.
        return true;
    }
    return KDialog::eventFilter(watched, event);
}

void TfrmSelectGroupMenu::SpeedButton1Click()
{
    // This only sets ticks and does not look at the limit: with a limit of 3 and 5 members, all 5
    // are ticked, and the limit comes into play on 确定.
    for (int i = 0; i < AdvListView->topLevelItemCount(); ++i) setTicked(AdvListView->topLevelItem(i), true);
}

void TfrmSelectGroupMenu::SpeedButton3Click()
{
    QTreeWidgetItem *item = AdvListView->currentItem();
    if (!item || !item->isSelected()) return;
    TfrmInput box(this);
    box.Label->setText(QStringLiteral("请输入菜品数量："));
    box.Edit->setEditText(item->text(ColCount));
    // The typed text goes into the list with its outer spaces removed and is otherwise unchecked
    // until 确定. Required members can be changed as well, and a new count does not tick its member.
    if (dlg::showModal(&box) == mrOk) item->setText(ColCount, box.text().trimmed());
}

void TfrmSelectGroupMenu::SpeedButtonOKClick()
{
    QList<procs::SetMealChoice> ticked;
    for (int i = 0; i < AdvListView->topLevelItemCount(); ++i) {
        // An unticked member is left out even if its count was changed; the others keep the order
        // of the list.
        if (!isTicked(i)) continue;
        const QTreeWidgetItem *item = AdvListView->topLevelItem(i);
        ticked << procs::SetMealChoice{item->text(ColCode), item->text(ColName), item->text(ColCount)};
    }
    const procs::SetMealMembers chosen = procs::checkSetMealChoice(ticked, Label4->text().trimmed().toLongLong());
    // A refused choice leaves the dialog open with its ticks and counts, so the operator can
    // correct it and press 确定 again.
    if (!chosen.outcome.done()) {
        dlg::showMessage(this, chosen.outcome.reason, kTitle, MsgIcon::Error);
        return;
    }
    // The members and the order that uses them are one transaction: a refused
    // or failed order leaves no members behind for another order to take.
    OrderResult = 0;
    const Outcome placed = procs::orderSetMealWithMembers(m_dm->ADOConnection, m_accountNo, m_planCode, chosen.members,
                                                          OrderWithMembers);
    OrderResult = placed.code;
    // mrOk means that the order was tried, not that it went through: the caller has to look at
    // OrderResult, where a non-zero value is a refusal.
    done(mrOk);
}

// Ticks and counts exist only in the list until 确定, so there is nothing to undo here.
void TfrmSelectGroupMenu::SpeedButtonCancelClick() { done(mrCancel); }

} // namespace ktv::shared
