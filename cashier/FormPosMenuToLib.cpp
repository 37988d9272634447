/*
 * Shows the items held in store for one member card and lets the operator add to that stock or
 * write it down. The constructor builds all widgets and then loads the data; the stored-items grid
 * and the add panel take turns in the same space. Both changes go through calls that return an
 * outcome, each with a key that stays unsettled if the call throws, and the stock list is queried
 * again after a completed deposit or any returned write-off. A flag shared by the handlers decides
 * whether done() may end the dialog.
 */
#include "cashier/FormPosMenuToLib.h"
#include "cashier/DataModule.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "shared/FormInput.h"
#include "shared/FormOrderDish.h"
#include "shared/MemberCards.h"
#include "shared/cards/FormInsertICCardWait.h"
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QVBoxLayout>

namespace ktv::cashier {
using namespace ktv::shared;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
const QString kTitle = S("Travok娱乐管理");
} // namespace

// The card number is trimmed once here because the stock query, both stock calls and both keys use
// it as it stands.
TfrmPosMenuToLib::TfrmPosMenuToLib(QWidget *owner, const QString &cardNo)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), MemberCardNo(cardNo.trimmed()), m_dm(DMod)
{
    setObjectName(S("TfrmPosMenuToLib"));
    setFont(uiFont(10));
    setFixedSize(486, 491);
    if (const QScreen *s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());

    const QSqlDatabase db = m_dm->ADOConnection;
    // The datasets come first because the grids below are bound to them when constructed.
    ADOQueryMC_MenuLib = new Dataset(db, this, S("ADOQueryMC_MenuLib"));
    ADOQueryMenu = new Dataset(db, this, S("ADOQueryMenu"));

    auto *title = new QLabel(S("会员卡存酒"), this);
    title->setFont(uiFont(14, true));
    LabelInfo = new QLabel(this);
    LabelInfo->setObjectName(S("LabelInfo"));
    LabelUser = new QLabel(this);
    LabelUser->setObjectName(S("LabelUser"));

    auto button = [this](const char *name, const QString &text, bool checkable = false) {
        return textToolButton(this, name, text, checkable);
    };
    BtnAdd = button("BtnAdd", S(" 添加存酒 "), true);
    ToolBtnDelete = button("ToolBtnDelete", S("冲减存酒"));
    ToolButton3 = button("ToolButton3", S("关闭"));

    DBAdvStringGrid = new DBGrid(ADOQueryMC_MenuLib,
                                 {{S("菜品代码"), S("菜品代码"), 80}, {S("菜品名称"), S("菜品名称"), 180},
                                  {S("数量"), S("数量"), 70}, {S("单位"), S("单位"), 60}},
                                 this);
    DBAdvStringGrid->setObjectName(S("DBAdvStringGrid"));
    DBAdvStringGrid->horizontalHeader()->setStretchLastSection(true);

    PanelAdd = new QWidget(this);
    PanelAdd->setObjectName(S("PanelAdd"));
    TreeViewMenuType = new QTreeWidget(PanelAdd);
    TreeViewMenuType->setObjectName(S("TreeViewMenuType"));
    TreeViewMenuType->setHeaderHidden(true);
    TreeViewMenuType->setFixedWidth(120);
    // Built without columns: which price column to show depends on a database setting that
    // FormCreate reads later.
    DBGridMenu = new DBGrid(ADOQueryMenu, {}, PanelAdd);
    DBGridMenu->setObjectName(S("DBGridMenu"));
    DBGridMenu->horizontalHeader()->setStretchLastSection(true);
    auto edit = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(PanelAdd);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    DBEditMenuID = edit("DBEditMenuID", true);
    DBEditMenuName = edit("DBEditMenuName", true);
    DBEditUnit = edit("DBEditUnit", true);
    DBEditPosCount = edit("DBEditPosCount", false);
    BtnSaveAdd = new QPushButton(S("确定"), PanelAdd);
    BtnSaveAdd->setObjectName(S("BtnSaveAdd"));
    BtnCancelAdd = new QPushButton(S("取消"), PanelAdd);
    BtnCancelAdd->setObjectName(S("BtnCancelAdd"));
    auto *hint = new QLabel(S("请在菜品列表中选择要存入的菜品，填写“存入数量”后，按“确定”保存。"), PanelAdd);
    hint->setWordWrap(true);

    auto *fields = new QGridLayout;
    int row = 0;
    for (const auto &[label, e] : QList<std::pair<const char *, QLineEdit *>>{
             {"菜品代码：", DBEditMenuID}, {"菜品名称：", DBEditMenuName}, {"单位：", DBEditUnit}, {"存入数量：", DBEditPosCount}}) {
        fields->addWidget(new QLabel(S(label), PanelAdd), row, 0);
        // The increment belongs to the second call, so a label and its edit share a row: 菜品代码 is
        // on row 0, 存入数量 on row 3.
        fields->addWidget(e, row++, 1);
    }
    auto *addButtons = new QHBoxLayout;
    addButtons->addStretch();
    addButtons->addWidget(BtnSaveAdd);
    addButtons->addWidget(BtnCancelAdd);
    auto *right = new QVBoxLayout;
    right->addWidget(DBGridMenu, 1);
    right->addLayout(fields);
    right->addWidget(hint);
    right->addLayout(addButtons);
    auto *panel = new QHBoxLayout(PanelAdd);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(TreeViewMenuType);
    panel->addLayout(right, 1);
    // Hidden at the start, so the stored-items grid has the space. Both sit in the main layout
    // with stretch 1, and the handlers keep just one of them shown.
    PanelAdd->hide();

    auto *bar = new QHBoxLayout;
    for (QToolButton *b : {BtnAdd, ToolBtnDelete, ToolButton3}) bar->addWidget(b);
    bar->addStretch();
    auto *status = new QHBoxLayout;
    status->addWidget(LabelInfo);
    status->addStretch();
    status->addWidget(LabelUser);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(bar);
    layout->addWidget(DBAdvStringGrid, 1);
    layout->addWidget(PanelAdd, 1);
    layout->addLayout(status);

    connect(BtnAdd, &QToolButton::clicked, this, &TfrmPosMenuToLib::BtnAddClick);
    connect(ToolBtnDelete, &QToolButton::clicked, this, &TfrmPosMenuToLib::ToolBtnDeleteClick);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmPosMenuToLib::ToolButton3Click);
    connect(BtnSaveAdd, &QPushButton::clicked, this, &TfrmPosMenuToLib::BtnSaveAddClick);
    connect(BtnCancelAdd, &QPushButton::clicked, this, &TfrmPosMenuToLib::BtnCancelAddClick);
    // The tree also emits this with a null item when it loses its current node, which the handler
    // has to tolerate.
    connect(TreeViewMenuType, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { TreeViewMenuTypeChange(node); });
    connect(DBGridMenu, &DBGrid::rowClicked, this, &TfrmPosMenuToLib::DBGridMenuClick);

    LabelInfo->setText(S("会员卡编号：") + MemberCardNo);
    LabelUser->setText(S("操作员：") + m_dm->UserName + S(" (") + m_dm->UserID + S(")"));
    // A failed query is reported here and does not leave the constructor, so the caller still gets
    // a built dialog.
    try {
        FormCreate();
    } catch (...) {
        showCaughtException();
    }
}

void TfrmPosMenuToLib::FormCreate()
{
    // The price column of the venue's price set; another value shows none.
    const int set = scalar(m_dm->ADOConnection, S("SELECT 包房菜品执行单价 FROM T_经营参数")).toInt();
    QList<DatasetModel::Column> columns{{S("菜品代码"), S("菜品代码"), 64}, {S("菜品名称"), S("菜品名称"), 110}, {S("单位"), S("单位"), 40}};
    // With a setting of 2 the grid gains a column on 包房单价2, shown as money. A null or non-numeric
    // setting reads as 0 and leaves the three basic columns.
    if (set >= 1 && set <= 3) {
        m_priceField = S("包房单价%1").arg(set);
        columns << DatasetModel::Column{m_priceField, S("单价"), 70};
        DBGridMenu->gridModel()->setMoneyFields({m_priceField});
    }
    DBGridMenu->gridModel()->setColumns(columns);
    // Widths can be applied only once the model has its columns, hence after setColumns.
    for (int c = 0; c < columns.size(); ++c) DBGridMenu->setColumnWidth(c, columns[c].width);
    FillMenuTypeTree(TreeViewMenuType, m_dm);
    m_dm->RunQuery(ADOQueryMenu, S("SELECT * FROM T_菜品库 WHERE 启用状态 = 1 ORDER BY 菜品代码"), true);
    loadStored();
    // From here a close request is ignored until the close button is pressed or an add is saved or
    // cancelled.
    m_mayClose = false;
}

// Run at start and after stock changes. A new query does not keep the selected row, so callers
// that care locate the item again afterwards.
void TfrmPosMenuToLib::loadStored()
{
    m_dm->RunQuery(ADOQueryMC_MenuLib, S("SELECT 菜品代码, 菜品名称, 数量, 单位 FROM T_会员卡存酒库 WHERE 会员卡编号 = :c ORDER BY 菜品代码"),
                   {{S("c"), MemberCardNo}}, true);
}

void TfrmPosMenuToLib::TreeViewMenuTypeChange(QTreeWidgetItem *node)
{
    if (!node) return;
    try {
        if (node->text(0) == S("所有菜类"))
            m_dm->RunQuery(ADOQueryMenu, S("SELECT * FROM T_菜品库 WHERE 启用状态 = 1 ORDER BY 菜品代码"), true);
        else
            m_dm->RunQuery(ADOQueryMenu, S("SELECT * FROM T_菜品库 WHERE 菜类代码 = :k ORDER BY 菜品代码"),
                           {{S("k"), node->text(0).left(2)}}, true);
    } catch (...) {
        showCaughtException();
    }
}

void TfrmPosMenuToLib::DBGridMenuClick()
{
    // The edits are filled only while an add is in progress and the list has a current row to
    // read.
    if (PanelAdd->isHidden() || ADOQueryMenu->isEmpty()) return;
    DBEditMenuID->setText(ADOQueryMenu->field(S("菜品代码")).asTrimmed());
    DBEditMenuName->setText(ADOQueryMenu->field(S("菜品名称")).asTrimmed());
    DBEditUnit->setText(ADOQueryMenu->field(S("单位")).asTrimmed());
}

void TfrmPosMenuToLib::BtnAddClick()
{
    BtnAdd->setChecked(true);
    DBAdvStringGrid->hide();
    PanelAdd->show();
    // The toolbar is locked while the panel is open, so neither a write-off nor the close button
    // can interrupt an add; saving or cancelling unlocks it.
    for (QToolButton *b : {BtnAdd, ToolBtnDelete, ToolButton3}) b->setEnabled(false);
    // Clearing the item fields makes the operator choose an item afresh for each add; the count
    // starts at 1.
    for (QLineEdit *e : {DBEditMenuID, DBEditMenuName, DBEditUnit}) e->clear();
    DBEditPosCount->setText(S("1"));
    m_mayClose = false;
}

// Undoes the display changes of BtnAddClick for both save and cancel. It leaves m_mayClose to the
// caller.
void TfrmPosMenuToLib::closeAddPanel()
{
    PanelAdd->hide();
    DBAdvStringGrid->show();
    for (QToolButton *b : {BtnAdd, ToolBtnDelete, ToolButton3}) b->setEnabled(true);
    BtnAdd->setChecked(false);
}

void TfrmPosMenuToLib::BtnSaveAddClick()
{
    // An item chosen from the list and a whole count from 1 up: text that is
    // no whole number reads as 0, which the deposit refuses.
    const qint64 count = DBEditPosCount->text().trimmed().toLongLong();
    try {
        // The key stays while the same deposit is tried again after an unknown outcome.
        const QString key = m_depositKey.forInput(MemberCardNo + S("|") + DBEditMenuID->text().trimmed() + S("|")
                                                  + QString::number(count));
        const Outcome o = depositLiquor(m_dm->ADOConnection, MemberCardNo, DBEditMenuID->text(), count,
                                        m_dm->UserName, m_dm->UserID, key);
        // Reached whenever the call returns, refused or done, since the outcome is then known. An
        // exception jumps past it, which is what keeps the key for a retry.
        m_depositKey.settle();
        // A refusal leaves the panel open with its entries, so the operator can correct them and
        // save again; the dialog still cannot close.
        if (!o.done()) {
            dlg::showMessage(this, o.reason, kTitle, MsgIcon::Warning);
            return;
        }
        // A completed deposit may carry a message too; it is shown as information and the flow
        // goes on.
        if (!o.reason.isEmpty()) dlg::showMessage(this, o.reason, kTitle, MsgIcon::Information);
        closeAddPanel();
        loadStored();
        ADOQueryMC_MenuLib->locate(S("菜品代码"), DBEditMenuID->text().trimmed());
    } catch (...) {
        showCaughtException();
        return;
    }
    m_mayClose = true;
}

void TfrmPosMenuToLib::BtnCancelAddClick()
{
    closeAddPanel();
    m_mayClose = true;
}

void TfrmPosMenuToLib::ToolBtnDeleteClick()
{
    if (ADOQueryMC_MenuLib->isEmpty()) return;
    // Item, name and stock are copied before the dialogs open, so the later steps work on the row
    // chosen at the click, whatever the dataset's cursor does.
    const QString item = ADOQueryMC_MenuLib->field(S("菜品代码")).asTrimmed();
    const QString name = ADOQueryMC_MenuLib->field(S("菜品名称")).asTrimmed();
    const qint64 stock = ADOQueryMC_MenuLib->field(S("数量")).asInt64();
    TfrmInsertICWait card(this, ickManager);
    // The card comes before the quantity, and cancelling either dialog ends the handler before
    // anything is written.
    if (dlg::showModal(&card) != mrOk) return;
    TfrmInput box(this);
    box.setWindowTitle(S("存酒冲减"));
    box.Label->setText(name + S(" 冲减数量："));
    box.UpDown->Min = 1;
    // Keeps the upper limit between 1 and what an int holds: a stock of 12 allows 1 to 12, while a
    // stock of 0 gives 1, so Max never falls below Min. The limit comes from the list as last
    // loaded.
    box.UpDown->Max = int(std::clamp<qint64>(stock, 1, INT_MAX));
    box.UpDown->setPosition(1);
    if (dlg::showModal(&box) != mrOk) return;
    try {
        // The card read in the dialog is part of the input, so the same quantity with another card
        // counts as a different write-off.
        const QString key = m_writeOffKey.forInput(MemberCardNo + S("|") + item + S("|")
                                                   + QString::number(box.UpDown->position()) + S("|") + card.CardNo);
        const Outcome o = writeOffLiquor(m_dm->ADOConnection, MemberCardNo, item, box.UpDown->position(), card.CardNo,
                                         m_dm->UserName, m_dm->UserID, key);
        m_writeOffKey.settle();
        if (!o.reason.isEmpty())
            dlg::showMessage(this, o.reason, kTitle, o.done() ? MsgIcon::Information : MsgIcon::Warning);
        // Reloaded even after a refusal, so the grid shows the stock as it now stands in the
        // database.
        loadStored();
        ADOQueryMC_MenuLib->locate(S("菜品代码"), item);
    } catch (...) {
        showCaughtException();
    }
}

void TfrmPosMenuToLib::ToolButton3Click()
{
    // Must be set before done(), which otherwise returns without closing.
    m_mayClose = true;
    done(mrCancel);
}

// The single gate for closing: while m_mayClose is false the request is dropped and the dialog
// stays open, whatever result was asked for.
void TfrmPosMenuToLib::done(int r)
{
    if (!m_mayClose) return;
    KDialog::done(r);
}

} // namespace ktv::cashier
