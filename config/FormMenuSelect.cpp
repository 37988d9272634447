/*
 * Runs a modal dialog in which a tree of classes and categories filters a grid of menu items. One
 * build() serves three modes: Members appends the double-clicked item to the member dataset, while
 * the two pick modes fill m_picked and close, leaving the result to picked(). The item grid sits
 * on the shared ADOQueryMenu of DMod, which is re-queried here with the dialog's own SQL; the
 * member rows use a dataset created by the dialog. The mode has to be known before build(), which
 * lays out widgets by it and ends with FormCreate() to load the data.
 */
#include "config/FormMenuSelect.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "shared/FormInput.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
// Decodes UTF-8 literals, so that Chinese table and column names reach the SQL text and the field
// lookups intact.
QString S(const char *s) { return QString::fromUtf8(s); }
// Stored in a node's Qt::UserRole. UserRole + 1 holds the class or category code and stays unset
// on the root node.
enum NodeKind { AllNode, ClassNode, CategoryNode };
// Active items that are not set meals.
const char *const kOffered = "SELECT * FROM T_菜品库 WHERE 启用状态 = 1 AND 菜品代码 NOT IN "
                             "(SELECT 菜品代码 FROM T_套餐方案 WHERE 菜品代码 IS NOT NULL)";
}

// m_mode keeps its default, Members. The trimmed plan code serves twice: as :p of the member query
// and as 套餐方案代码 of added rows.
TfrmMenuSelect::TfrmMenuSelect(QWidget *owner, const QString &planCode)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_dm(DMod), m_plan(planCode.trimmed())
{
    build();
}

// m_plan stays empty, since the pick modes do not open the member query that needs it.
TfrmMenuSelect::TfrmMenuSelect(QWidget *owner, Mode mode)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_dm(DMod), m_mode(mode)
{
    build();
}

void TfrmMenuSelect::build()
{
    setObjectName(S("TfrmMenuSelect"));
    setWindowTitle(S("套餐成员选择"));
    setFont(uiFont(10));
    setStyleSheet(S("#TfrmMenuSelect { border: 2px solid #1f3a68; }"));
    // Created in every mode because DBGridMember is bound to it, but FormCreate() opens it only
    // for Members.
    ADOQueryMember = new Dataset(m_dm->ADOConnection, this, S("ADOQueryMember"));
    ADOQueryMember->setSql(S("SELECT * FROM T_套餐成员明细 WHERE 套餐方案代码 = :p ORDER BY ID"));
    ADOQueryMember->bind(S("p"), m_plan);
    ADOQueryMember->setUpdateTable(S("T_套餐成员明细"), {S("ID")});
    m_dm->LogPosts(ADOQueryMember, S("菜品名称"));

    auto *root = new QVBoxLayout(this);
    auto *header = new QLabel(S("菜品选择"), this);
    header->setObjectName(S("LabelTitle"));
    header->setFont(uiFont(14, true));
    header->setStyleSheet(S("background: white; color: #1f3a68; padding: 6px;"));
    root->addWidget(header);
    auto *split = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(S("菜类列表"), this));
    TreeViewMenuType = new QTreeWidget(this);
    TreeViewMenuType->setObjectName(S("TreeViewMenuType"));
    TreeViewMenuType->setHeaderHidden(true);
    TreeViewMenuType->setFixedWidth(200);
    left->addWidget(TreeViewMenuType, 1);
    split->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(S("可选套餐成员"), this));
    DBGridMenu = new DBGrid(m_dm->ADOQueryMenu,
                            {{S("菜品代码"), S("菜品代码"), 70}, {S("菜品名称"), S("菜品名称"), 160}, {S("单位"), S("单位"), 50}},
                            this);
    DBGridMenu->setObjectName(S("DBGridMenu"));
    right->addWidget(DBGridMenu, 2);
    auto *memberLabel = new QLabel(S("已选套餐成员"), this);
    right->addWidget(memberLabel);
    DBGridMember = new DBGrid(ADOQueryMember,
                              {{S("菜品代码"), S("菜品代码"), 70}, {S("菜品名称"), S("菜品名称"), 160}, {S("数量"), S("数量"), 50},
                               {S("单位"), S("单位"), 50}, {S("启用落单必点"), S("必点"), 50}},
                              this);
    DBGridMember->setObjectName(S("DBGridMember"));
    right->addWidget(DBGridMember, 1);
    split->addLayout(right, 1);
    root->addLayout(split, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    SpeedButton2 = new QPushButton(S("修改成员"), this);
    SpeedButton2->setObjectName(S("SpeedButton2"));
    SpeedButton1 = new QPushButton(S("删除已选成员"), this);
    SpeedButton1->setObjectName(S("SpeedButton1"));
    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(S("BtnOK"));
    for (QPushButton *b : {SpeedButton2, SpeedButton1, BtnOK}) {
        // Buttons in a QDialog are auto-default, so Enter pressed in the tree or a grid could
        // trigger one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    // The pick modes reuse the layout and hide its member half. The cancel button exists only
    // here, because done() passes mrCancel on in these modes but turns it into mrOk for Members.
    if (m_mode != Members) {
        setWindowTitle(m_mode == PickItem ? S("菜品选择") : S("菜类选择"));
        for (QWidget *w : std::initializer_list<QWidget *>{memberLabel, DBGridMember, SpeedButton2, SpeedButton1}) w->hide();
        auto *cancel = new QPushButton(S("取消"), this);
        cancel->setObjectName(S("BtnCancel"));
        cancel->setAutoDefault(false);
        buttons->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    }
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmMenuSelect::SpeedButton2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmMenuSelect::SpeedButton1Click);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmMenuSelect::BtnOKClick);
    // The slots take no arguments, so the index and items sent by the signals are dropped; the
    // handlers read the dataset's current row and the tree's current item instead.
    connect(DBGridMenu, &QTableView::doubleClicked, this, &TfrmMenuSelect::DBGridMenuDblClick);
    connect(TreeViewMenuType, &QTreeWidget::currentItemChanged, this, &TfrmMenuSelect::TreeViewMenuTypeChange);
    resize(760, 560);
    FormCreate();
}

// Fills the tree with one query for the classes and one category query per class, re-binding :c on
// the same dataset inside the loop. An exception is shown and ends the loading, but the dialog
// still opens with whatever nodes were added before it.
void TfrmMenuSelect::FormCreate()
{
    try {
        auto *all = new QTreeWidgetItem(TreeViewMenuType, {S("所有菜类")});
        all->setData(0, Qt::UserRole, AllNode);
        Dataset classes(m_dm->ADOConnection), cats(m_dm->ADOConnection);
        classes.setSql(S("Select * from T_菜类统计分类 ORDER BY 统计代码"));
        classes.open();
        cats.setSql(S("SELECT 菜类代码, 菜类名称 FROM T_菜类库 WHERE 菜类统计代码 = :c ORDER BY 菜类代码"));
        for (classes.first(); !classes.eof(); classes.next()) {
            const QString code = classes.field(S("统计代码")).asTrimmed();
            auto *c = new QTreeWidgetItem(all, {classes.field(S("统计名称")).asTrimmed()});
            c->setData(0, Qt::UserRole, ClassNode);
            c->setData(0, Qt::UserRole + 1, code);
            cats.bind(S("c"), code);
            cats.open();
            for (cats.first(); !cats.eof(); cats.next()) {
                const QString cat = cats.field(S("菜类代码")).asTrimmed();
                // BtnOKClick() cuts the name out of this text by position, so the "(code) name"
                // format and the offset there must change together.
                auto *n = new QTreeWidgetItem(c, {QStringLiteral("(%1) %2").arg(cat, cats.field(S("菜类名称")).asTrimmed())});
                n->setData(0, Qt::UserRole, CategoryNode);
                n->setData(0, Qt::UserRole + 1, cat);
            }
        }
        TreeViewMenuType->expandAll();
        // Until a node is chosen: every active item.
        m_dm->RunQuery(m_dm->ADOQueryMenu, S("Select * from T_菜品库 WHERE 启用状态=1 ORDER BY 菜品代码"), true);
        if (m_mode == Members) ADOQueryMember->open();
    } catch (...) {
        showCaughtException();
    }
}

// Re-queries the item grid for the selected node. Choosing the root is not a return to the opening
// list: kOffered leaves out set meals, which the query in FormCreate() includes. The subquery of
// kOffered skips NULL codes because a single NULL in a NOT IN list would leave the grid without
// rows.
void TfrmMenuSelect::TreeViewMenuTypeChange()
{
    const QTreeWidgetItem *node = TreeViewMenuType->currentItem();
    // currentItemChanged also reports the loss of a current item, and then there is no node to
    // read.
    if (!node) return;
    const int kind = node->data(0, Qt::UserRole).toInt();
    const QString code = node->data(0, Qt::UserRole + 1).toString();
    try {
        // kOffered ends inside its WHERE clause, so the branches append AND or ORDER BY directly.
        // A class reaches its items through the categories in T_菜类库; a category compares 菜类代码
        // itself.
        if (kind == AllNode)
            m_dm->RunQuery(m_dm->ADOQueryMenu, S(kOffered) + S(" ORDER BY 菜品代码"), true);
        else if (kind == ClassNode)
            m_dm->RunQuery(m_dm->ADOQueryMenu,
                           S(kOffered) + S(" AND 菜类代码 IN (SELECT 菜类代码 FROM T_菜类库 WHERE 菜类统计代码 = :c) ORDER BY 菜品代码"),
                           {{S("c"), code}}, true);
        else
            m_dm->RunQuery(m_dm->ADOQueryMenu, S(kOffered) + S(" AND 菜类代码 = :c ORDER BY 菜品代码"), {{S("c"), code}}, true);
    } catch (...) {
        showCaughtException();
    }
}

// Cancelling returns before either output is written, so the caller's variables keep their values.
// On acceptance "12" gives 12 and a blank box gives 1, whatever quantity was offered, while "abc"
// or "1.5" throws a UserError that both callers catch and display.
bool TfrmMenuSelect::askMember(const QString &name, int quantity, bool mustOrder, int &outQuantity, bool &outMust)
{
    shared::TfrmInput box(this);
    box.setWindowTitle(S("输入筐"));
    box.Label->setText(S("请输入套餐成员【") + name + S("】数量："));
    box.UpDown->Min = 0;
    box.UpDown->Max = 9999;
    box.UpDown->setPosition(quantity);
    box.showMustOrder(mustOrder);
    if (dlg::showModal(&box) != mrOk) return false;
    const QString typed = box.text().trimmed();
    bool ok = true;
    // A blank entry bypasses toInt(), which would report it as invalid; ok then keeps its initial
    // true.
    outQuantity = typed.isEmpty() ? 1 : typed.toInt(&ok);
    if (!ok) throw UserError(QStringLiteral("'%1' 不是有效的整数值").arg(typed));
    outMust = box.CheckBox1->isChecked();
    return true;
}

// Serves the double click and, in PickItem mode, the OK button. PickItem copies the row into
// m_picked before closing, PickCategory ignores the call, and Members asks for quantity and flag
// and then posts a new member row.
void TfrmMenuSelect::DBGridMenuDblClick()
{
    Dataset *menu = m_dm->ADOQueryMenu;
    if (!menu->isActive() || menu->isEmpty()) return;
    if (m_mode == PickItem) {
        m_picked = {menu->field(S("菜品代码")).asTrimmed(), menu->field(S("菜品名称")).asTrimmed(),
                    menu->field(S("单位")).asTrimmed()};
        done(mrOk);
        return;
    }
    if (m_mode != Members) return;
    try {
        const QString name = menu->field(S("菜品名称")).asTrimmed();
        int quantity = 1;
        bool must = false;
        // Asked before append(), so a cancelled box leaves no half-filled row in the member
        // dataset.
        if (!askMember(name, 1, false, quantity, must)) return;
        ADOQueryMember->append();
        ADOQueryMember->setValue(S("套餐方案代码"), m_plan);
        ADOQueryMember->setValue(S("菜品名称"), name);
        ADOQueryMember->setValue(S("菜品代码"), menu->field(S("菜品代码")).asTrimmed());
        ADOQueryMember->setValue(S("单位"), menu->field(S("单位")).asTrimmed());
        ADOQueryMember->setValue(S("数量"), quantity);
        ADOQueryMember->setValue(S("启用落单必点"), must ? 1 : 0);
        ADOQueryMember->post();
    } catch (...) {
        // Drops a row whose append or post failed; left pending, it would be posted again by
        // done().
        ADOQueryMember->cancel();
        showCaughtException();
    }
}

// Changes quantity and flag of the current member. The accepted values stay pending in the row:
// nothing is posted here, and done() posts a row that is still modified when the dialog closes.
void TfrmMenuSelect::SpeedButton2Click()
{
    if (ADOQueryMember->isEmpty()) return;
    try {
        const QString name = ADOQueryMember->field(S("菜品名称")).asTrimmed();
        const int quantity = ADOQueryMember->field(S("数量")).asInt();
        const bool must = ADOQueryMember->field(S("启用落单必点")).asBool();
        ADOQueryMember->edit();
        int q = quantity;
        bool m = must;
        if (!askMember(name, quantity, must, q, m)) return;
        ADOQueryMember->setValue(S("数量"), q);
        ADOQueryMember->setValue(S("启用落单必点"), m ? 1 : 0);
    } catch (...) {
        showCaughtException();
    }
}

void TfrmMenuSelect::SpeedButton1Click()
{
    if (ADOQueryMember->isEmpty()) return;
    try {
        // Logged first, while the row to be described is still the current one.
        m_dm->LogRecord(ADOQueryMember, S("删除"));
        ADOQueryMember->deleteRecord();
    } catch (...) {
        showCaughtException();
    }
}

// PickItem takes the double-click path, so without an item row the dialog stays open. PickCategory
// accepts only a category node; the root and the classes bring up the message.
void TfrmMenuSelect::BtnOKClick()
{
    if (m_mode == PickItem) {
        DBGridMenuDblClick();
        return;
    }
    if (m_mode == PickCategory) {
        const QTreeWidgetItem *node = TreeViewMenuType->currentItem();
        if (!node || node->data(0, Qt::UserRole).toInt() != CategoryNode) {
            dlg::showMessage(this, S("请在左边的菜类列表中选择一个菜类。"), QStringLiteral("Ulvar娱乐管理"), MsgIcon::Information);
            return;
        }
        const QString code = node->data(0, Qt::UserRole + 1).toString();
        // Skips the code plus "(", ")" and the blank. For "(05) 啤酒" the code has 2 characters, so
        // mid(5) leaves "啤酒". The unit stays empty for a category.
        m_picked = {code, node->text(0).mid(code.size() + 3), QString()};
        done(mrOk);
        return;
    }
    done(mrOk);
}

// QDialog's accept() and reject(), and so the Escape key, also end up here. In Members mode r is
// ignored and the dialog closes with mrOk; the pick modes pass r through unchanged.
void TfrmMenuSelect::done(int r)
{
    if (m_mode != Members) {
        KDialog::done(r);
        return;
    }
    // No cancel here: a pending member change is saved on the way out.
    try {
        if (ADOQueryMember->isModified()) ADOQueryMember->post();
    } catch (...) {
        showCaughtException();
        // Returning without KDialog::done() keeps the dialog open when the pending row could not
        // be posted.
        return;
    }
    KDialog::done(mrOk);
}

} // namespace ktv::config
