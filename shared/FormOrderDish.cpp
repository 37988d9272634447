#include "shared/FormOrderDish.h"
#include "platform/Application.h"
#include "shared/DModCore.h"
#include "platform/Db.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/RoomProcs.h"
#include "shared/DragHandle.h"
#include "shared/FormInput.h"
#include "shared/FormModifOrderMenu.h"
#include "shared/FormSelectGroupMenu.h"
#include "shared/FormSelectMan.h"
#include "platform/DataControls.h"
#include "platform/Money.h"
#include "shared/NotYetAvailable.h"
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace ktv::shared {

std::function<bool(QWidget *, const QString &, const QString &)> TfrmOrderDish::ConfirmGiverCard;

namespace {
const QString kTitle = QStringLiteral("Travok娱乐管理");
const QString kTitleCity = QStringLiteral("Travok娱乐城管理");
const QString kTitleCitySystem = QStringLiteral("Travok娱乐城管理系统");
const QString kTitleSystem = QStringLiteral("Travok娱乐管理系统");
constexpr int kMaxPendingLines = 8;
constexpr int kMinCount = 1, kMaxCount = 100;

// The price columns the price rule may name.
bool isPriceColumn(const QString &name)
{
    static const QStringList columns = {QStringLiteral("包房单价1"), QStringLiteral("包房单价2"), QStringLiteral("包房单价3"),
                                        QStringLiteral("大厅单价1"), QStringLiteral("大厅单价2"), QStringLiteral("大厅单价3")};
    return columns.contains(name);
}

QString likePrefix(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('%'), QLatin1String("\\%"));
    s.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return s + QLatin1Char('%');
}

// A grid model that shows flags as check marks and money with two places.
DatasetModel *lineModel(Dataset *ds, const QStringList &flags, const QStringList &money, QObject *parent)
{
    auto *m = new DatasetModel(ds, parent);
    m->setFlagFields(flags);
    m->setMoneyFields(money);
    return m;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(64, 36);
    b->setFont(uiFont(11, true));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit *entryBox(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFont(uiFont(12, true));
    return e;
}

bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }
// A key that types a character (not an editing or navigation key).
bool typesCharacter(const QKeyEvent *k)
{
    return !k->text().isEmpty() && k->text().at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
} // namespace

TfrmOrderDish::TfrmOrderDish(QWidget *owner, int mode, const QString &roomName, const QString &roomCode,
                             const QString &accountNo, TDModCore *dm, bool bar)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      Mode(mode), AccountNo(accountNo), RoomCode(roomCode), RoomName(roomName), m_dm(dm ? dm : coreDMod())
{
    setObjectName(bar ? QStringLiteral("TfrmOrderDish_Bar") : QStringLiteral("TfrmOrderDish"));
    setWindowTitle(QStringLiteral("点单"));
    const QSqlDatabase db = m_dm->ADOConnection;

    ADOQueryMenu = new Dataset(db, this, QStringLiteral("ADOQueryMenu"));
    ADOQueryConsume = new Dataset(db, this, QStringLiteral("ADOQueryConsume"));
    ADOQueryConsume->setUpdateTable(QStringLiteral("T_消费明细库"), {QStringLiteral("ID")});
    ADOQueryConsume->beforePost = &TDModCore::ADOQueryConsumeBeforePost;
    ADOStoredProcRoomPrice = new StoredProc(db, QStringLiteral("harnix_000118"), this, QStringLiteral("ADOStoredProcRoomPrice"));
    ADOStoredProcOrderDish = new StoredProc(db, QStringLiteral("usp_OrderDish"), this, QStringLiteral("ADOStoredProcOrderDish"));
    ADOStoredProcCommitOrderDish =
        new StoredProc(db, QStringLiteral("usp_CommitOrderDish"), this, QStringLiteral("ADOStoredProcCommitOrderDish"));
    ADOStoredProcCancelMenu = new StoredProc(db, QStringLiteral("usp_CancelMenu"), this, QStringLiteral("ADOStoredProcCancelMenu"));

    // ---- title bar
    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("PanelTitle"));
    titleBar->setFixedHeight(40);
    titleBar->setStyleSheet(QStringLiteral("#PanelTitle { background: #1f4e8c; }"));
    auto *names = new QWidget(titleBar);
    names->setFixedSize(360, 36);
    names->setAttribute(Qt::WA_TransparentForMouseEvents);
    LabelRoomName2 = new QLabel(names);
    LabelRoomName2->setObjectName(QStringLiteral("LabelRoomName2"));
    LabelRoomName2->setStyleSheet(QStringLiteral("color: #0b2345;"));
    LabelRoomName2->setGeometry(6, 6, 350, 28);
    LabelRoomName1 = new QLabel(names);
    LabelRoomName1->setObjectName(QStringLiteral("LabelRoomName1"));
    LabelRoomName1->setStyleSheet(QStringLiteral("color: #ffe98a;"));
    LabelRoomName1->setGeometry(4, 4, 350, 28);
    for (QLabel *l : {LabelRoomName1, LabelRoomName2}) l->setFont(uiFont(16, true));
    LabelUser = new QLabel(titleBar);
    LabelUser->setObjectName(QStringLiteral("LabelUser"));
    LabelUser->setStyleSheet(QStringLiteral("color: white;"));
    LabelUser->setFont(uiFont(11, true));
    LabelUser->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(4, 2, 12, 2);
    titleRow->addWidget(names);
    titleRow->addStretch();
    titleRow->addWidget(LabelUser);
    dragBy(titleBar, this);

    // ---- toolbar
    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    BtnAdd = toolButton(this, "BtnAdd", QStringLiteral("点单"));
    ToolButton3 = toolButton(this, "ToolButton3", QStringLiteral("赠送"));
    ToolButton4 = toolButton(this, "ToolButton4", QStringLiteral("提成"));
    BtnInstantSell = toolButton(this, "BtnInstantSell", bar ? QStringLiteral("落单交款") : QStringLiteral("现卖"));
    ToolButton5 = toolButton(this, "ToolButton5", QStringLiteral("删除"));
    ToolBtnModif = toolButton(this, "ToolBtnModif", QStringLiteral("修改"));
    ToolButton2 = toolButton(this, "ToolButton2", QStringLiteral("出品要求"));
    ToolButton1 = toolButton(this, "ToolButton1", QStringLiteral(" 落单F12 "));
    ToolBtnCancel = toolButton(this, "ToolBtnCancel", QStringLiteral(" 取消 "));
    auto separator = [this] {
        auto *f = new QFrame(this);
        f->setFrameShape(QFrame::VLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    };
    for (QToolButton *b : {BtnAdd, ToolButton3, ToolButton4}) toolbar->addWidget(b);
    toolbar->addWidget(separator());
    // The bar screen places and collects in one go, just before " 落单 ".
    if (!bar) toolbar->addWidget(BtnInstantSell);
    for (QToolButton *b : {ToolButton5, ToolBtnModif, ToolButton2}) toolbar->addWidget(b);
    toolbar->addWidget(separator());
    if (bar) toolbar->addWidget(BtnInstantSell);
    toolbar->addWidget(ToolButton1);
    toolbar->addWidget(ToolBtnCancel);
    toolbar->addStretch();

    PopupMenuMarkNeed = new QMenu(this);
    PopupMenuMarkNeed->setObjectName(QStringLiteral("PopupMenuMarkNeed"));
    QAction *clear = PopupMenuMarkNeed->addAction(QStringLiteral("清除(&C)"));
    clear->setObjectName(QStringLiteral("N1"));
    connect(clear, &QAction::triggered, this, &TfrmOrderDish::N6Click);
    PopupMenuMarkNeed->addSeparator();
    const QStringList fixed = {QStringLiteral("打包"), QStringLiteral("加辣"), QStringLiteral("少盐"), QStringLiteral("加冰"),
                               QStringLiteral("打包；加冰"), QStringLiteral("打包；加辣"), QStringLiteral("打包；加辣；少盐")};
    for (int i = 0; i < fixed.size(); ++i) {
        QAction *a = PopupMenuMarkNeed->addAction(fixed[i]);
        a->setObjectName(QStringLiteral("N%1").arg(i + 3));
        connect(a, &QAction::triggered, this, &TfrmOrderDish::N6Click);
    }
    PopupMenuMarkNeed->addSeparator();
    QAction *custom = PopupMenuMarkNeed->addAction(QStringLiteral("自定义(&T)..."));
    custom->setObjectName(QStringLiteral("T2"));
    connect(custom, &QAction::triggered, this, &TfrmOrderDish::T2Click);
    ToolButton2->setMenu(PopupMenuMarkNeed);
    ToolButton2->setPopupMode(QToolButton::InstantPopup);

    // ---- menu: categories, items and the entry boxes
    TreeViewMenuType = new QTreeWidget(this);
    TreeViewMenuType->setObjectName(QStringLiteral("TreeViewMenuType"));
    TreeViewMenuType->setHeaderLabel(QStringLiteral("菜品分类"));
    TreeViewMenuType->setFixedWidth(170);

    DBGridMenu = new QTableView(this);
    DBGridMenu->setObjectName(QStringLiteral("DBGridMenu"));
    DBGridMenu->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridMenu->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridMenu->verticalHeader()->hide();
    m_menuModel = lineModel(ADOQueryMenu, {QStringLiteral("启用允许打折"), QStringLiteral("启用允许赠送")},
                                {QStringLiteral("会员单价")}, this);
    DBGridMenu->setModel(m_menuModel);
    keepColumnsInView(DBGridMenu);

    auto caption = [this](const QString &t) {
        auto *l = new QLabel(t, this);
        l->setFont(uiFont(11, true));
        return l;
    };
    EditMenuID = entryBox(this, "EditMenuID");
    EditMenuID->setMaxLength(4);
    EditMenuID->setFixedWidth(70);
    EditMenuName = entryBox(this, "EditMenuName");
    EditULType = entryBox(this, "EditULType");
    EditULType->setFixedWidth(36);
    EditULType->setText(QStringLiteral("0"));
    EditCount = entryBox(this, "EditCount");
    EditCount->setFixedWidth(56);
    EditCount->setText(QStringLiteral("1"));
    UpDownUp = new QToolButton(this);
    UpDownUp->setObjectName(QStringLiteral("UpDownUp"));
    UpDownUp->setArrowType(Qt::UpArrow);
    UpDownDown = new QToolButton(this);
    UpDownDown->setObjectName(QStringLiteral("UpDownDown"));
    UpDownDown->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {UpDownUp, UpDownDown}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 14);
    }
    auto *updown = new QVBoxLayout;
    updown->setSpacing(0);
    updown->addWidget(UpDownUp);
    updown->addWidget(UpDownDown);
    // Arrows made taller by a style (the lobby's) go side by side.
    UpDownUp->installEventFilter(this);
    auto *entries = new QHBoxLayout;
    entries->addWidget(caption(QStringLiteral("品码")));
    entries->addWidget(EditMenuID);
    entries->addWidget(caption(QStringLiteral("品名/拼音")));
    entries->addWidget(EditMenuName, 1);
    entries->addWidget(caption(QStringLiteral("赠提")));
    entries->addWidget(EditULType);
    entries->addWidget(caption(QStringLiteral("数量")));
    entries->addWidget(EditCount);
    entries->addLayout(updown);

    // ---- pending lines and totals
    DBAdvStringGrid = new QTableView(this);
    DBAdvStringGrid->setObjectName(QStringLiteral("DBAdvStringGrid"));
    DBAdvStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBAdvStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvStringGrid->verticalHeader()->hide();
    m_pendingModel = lineModel(ADOQueryConsume, {QStringLiteral("现卖否")},
                                   {QStringLiteral("单价"), QStringLiteral("金额")}, this);
    m_pendingModel->setColumns({{QStringLiteral("菜品代码"), QStringLiteral("品码")},
                                {QStringLiteral("菜品名称"), QStringLiteral("菜品名称")},
                                {QStringLiteral("单价"), QStringLiteral("单价")},
                                {QStringLiteral("数量"), QStringLiteral("数量")},
                                {QStringLiteral("单位"), QStringLiteral("单位")},
                                {QStringLiteral("金额"), QStringLiteral("金额")},
                                {QStringLiteral("出品要求"), QStringLiteral("出品要求")},
                                {QStringLiteral("提赠人姓名"), QStringLiteral("提赠人")},
                                {QStringLiteral("现卖否"), QStringLiteral("现卖")}});
    DBAdvStringGrid->setModel(m_pendingModel);
    keepColumnsInView(DBAdvStringGrid);
    DBAdvStringGrid->setFixedHeight(200);

    LabelOrderedCount = new QLabel(this);
    LabelOrderedCount->setObjectName(QStringLiteral("LabelOrderedCount"));
    LabelOrderedCount->setFont(uiFont(11, true));
    EditSumMoney = new QLineEdit(this);
    EditSumMoney->setObjectName(QStringLiteral("EditSumMoney"));
    EditSumMoney->setReadOnly(true);
    EditSumMoney->setFocusPolicy(Qt::NoFocus);
    EditSumMoney->setFixedWidth(120);
    EditSumMoney->setFont(uiFont(14, true));
    EditSumMoney->setStyleSheet(QStringLiteral("color: red;"));
    // It blinks by hiding; its place stays so the row does not move.
    {
        QSizePolicy keep = EditSumMoney->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        EditSumMoney->setSizePolicy(keep);
    }
    LabelCanOrderMoney = new QLabel(this);
    LabelCanOrderMoney->setObjectName(QStringLiteral("LabelCanOrderMoney"));
    LabelCanOrderMoney->setFont(uiFont(11, true));
    StatusBar1 = new QLabel(QStringLiteral("提赠代码： 0: 无提赠 1:赠送 2:提成"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto *totals = new QHBoxLayout;
    totals->addWidget(LabelOrderedCount);
    totals->addSpacing(16);
    totals->addWidget(caption(QStringLiteral("已点金额：")));
    totals->addWidget(EditSumMoney);
    totals->addStretch();
    totals->addWidget(LabelCanOrderMoney);

    auto *right = new QVBoxLayout;
    right->addWidget(DBGridMenu, 1);
    right->addLayout(entries);
    auto *middle = new QHBoxLayout;
    middle->addWidget(TreeViewMenuType);
    middle->addLayout(right, 1);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(6, 4, 6, 2);
    body->addLayout(toolbar);
    body->addLayout(middle, 1);
    body->addWidget(DBAdvStringGrid);
    body->addLayout(totals);
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(1, 1, 1, 1);
    all->setSpacing(0);
    all->addWidget(titleBar);
    all->addLayout(body, 1);
    all->addWidget(StatusBar1);
    setStyleSheet(QStringLiteral("TfrmOrderDish { border: 1px solid #1f4e8c; }"));

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(700);

    connect(TreeViewMenuType, &QTreeWidget::currentItemChanged, this, &TfrmOrderDish::TreeViewMenuTypeChange);
    connect(DBGridMenu, &QTableView::clicked, this, [this](const QModelIndex &i) {
        ADOQueryMenu->setRecNo(i.row() + 1);
        DBGridMenuClick();
    });
    connect(DBGridMenu, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        ADOQueryMenu->setRecNo(i.row() + 1);
        DBGridMenuDblClick();
    });
    connect(DBAdvStringGrid, &QTableView::clicked, this,
            [this](const QModelIndex &i) { ADOQueryConsume->setRecNo(i.row() + 1); });
    connect(DBAdvStringGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { DBAdvStringGridDblClickCell(i.row(), i.column()); });
    connect(BtnAdd, &QToolButton::clicked, this, &TfrmOrderDish::BtnAddClick);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmOrderDish::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TfrmOrderDish::ToolButton4Click);
    connect(BtnInstantSell, &QToolButton::clicked, this, &TfrmOrderDish::BtnInstantSellClick);
    connect(ToolButton5, &QToolButton::clicked, this, &TfrmOrderDish::ToolButton5Click);
    connect(ToolBtnModif, &QToolButton::clicked, this, &TfrmOrderDish::ToolBtnModifClick);
    connect(ToolButton1, &QToolButton::clicked, this, &TfrmOrderDish::ToolButton1Click);
    connect(ToolBtnCancel, &QToolButton::clicked, this, &TfrmOrderDish::ToolBtnCancelClick);
    connect(UpDownUp, &QToolButton::clicked, this, [this] {
        m_countPos = qMin(kMaxCount, countPosition() + 1);
        EditCount->setText(QString::number(m_countPos));
    });
    connect(UpDownDown, &QToolButton::clicked, this, [this] {
        m_countPos = qMax(kMinCount, countPosition() - 1);
        EditCount->setText(QString::number(m_countPos));
    });
    connect(Timer, &QTimer::timeout, this, &TfrmOrderDish::TimerTimer);
    for (QWidget *w : {static_cast<QWidget *>(EditMenuID), static_cast<QWidget *>(EditMenuName),
                       static_cast<QWidget *>(EditULType), static_cast<QWidget *>(EditCount),
                       static_cast<QWidget *>(DBGridMenu)})
        w->installEventFilter(this);
    // The item list follows the name box's text as it is after each key
    // (typed, deleted, pasted or composed).
    connect(EditMenuName, &QLineEdit::textEdited, this, [this] { EditMenuNameKeyDown(false); });

    // Creation steps: pending lines, captions, totals, allowance, mode.
    LoadPendingLines();
    LabelRoomName1->setText(QStringLiteral(" 当前房台：") + RoomName);
    LabelRoomName2->setText(LabelRoomName1->text());
    LabelUser->setText(QStringLiteral("点菜人：%1 (%2)").arg(m_dm->UserName, m_dm->UserID));
    UpdateOrderedTotals();

    QVariant left;
    if (Mode == odmManager) {
        left = scalar(db, QStringLiteral("SELECT 最高赠送额 - 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = :u"),
                      {{QStringLiteral("u"), m_dm->UserID}});
        LabelCanOrderMoney->setText(QStringLiteral("可赠送金额："));
    } else {
        // An order limit of 0 is no limit: nothing is left to count down.
        const QVariant cap = scalar(db, QStringLiteral("SELECT 落单金额上限 FROM T_点单员 WHERE 员工代码 = :u"),
                                    {{QStringLiteral("u"), m_dm->UserID}});
        LabelCanOrderMoney->setText(QStringLiteral("可落单金额："));
        if (cap.isValid() && Money::fromVariant(cap).cents() <= 0)
            LabelCanOrderMoney->setText(QStringLiteral("可落单金额：不限"));
        else
            left = scalar(db, QStringLiteral("SELECT 落单金额上限 - 当前落单金额 FROM T_点单员 WHERE 员工代码 = :u"),
                          {{QStringLiteral("u"), m_dm->UserID}});
    }
    if (left.isValid()) LabelCanOrderMoney->setText(LabelCanOrderMoney->text() + Money::fromVariant(left).toString());

    if (Mode == odmOrderClerk) {
        ToolButton3->setEnabled(false);
        ToolButton4->setEnabled(false);
        EditULType->setText(QStringLiteral("0"));
        EditULType->setReadOnly(true);
    } else if (Mode == odmManager) {
        BtnAdd->setEnabled(false);
        ToolButton4->setEnabled(false);
        BtnInstantSell->setEnabled(false);
        EditULType->setText(QStringLiteral("1"));
        EditULType->setReadOnly(true);
    }
    FormCreate();
}

void FillMenuTypeTree(QTreeWidget *tree, TDModCore *dm)
{
    Dataset classes(dm->ADOConnection), types(dm->ADOConnection);
    dm->RunQuery(&classes, QStringLiteral("SELECT 统计代码, 统计名称 FROM T_菜类统计分类"), true);
    dm->RunQuery(&types, QStringLiteral("SELECT 菜类代码, 菜类名称, 菜类统计代码 FROM T_菜类库 ORDER BY 菜类代码"), true);
    const QSignalBlocker quiet(tree);
    tree->clear();
    for (classes.first(); !classes.eof(); classes.next()) {
        auto *top = new QTreeWidgetItem(tree, {classes.field(QStringLiteral("统计名称")).asTrimmed()});
        top->setData(0, Qt::UserRole, 0);
        const QString code = classes.field(QStringLiteral("统计代码")).asTrimmed();
        for (types.first(); !types.eof(); types.next()) {
            if (types.field(QStringLiteral("菜类统计代码")).asTrimmed() != code) continue;
            auto *child = new QTreeWidgetItem(top, {types.field(QStringLiteral("菜类代码")).asTrimmed() + QStringLiteral(" | ")
                                                    + types.field(QStringLiteral("菜类名称")).asTrimmed()});
            child->setData(0, Qt::UserRole, 1);
        }
    }
}

void TfrmOrderDish::FormCreate()
{
    if (const QScreen *s = QGuiApplication::primaryScreen(); !s || s->geometry().width() >= 800) setFixedSize(800, 600);

    FillMenuTypeTree(TreeViewMenuType, m_dm);
    if (QTreeWidgetItem *first = TreeViewMenuType->topLevelItem(0)) TreeViewMenuType->expandRecursively(TreeViewMenuType->indexFromItem(first));

    // The price column of this room.
    procs::RoomPriceField price{.roomId = RoomCode};
    price.call(m_dm->ADOConnection);
    PriceField = price.execPriceField;
    if (!isPriceColumn(PriceField)) PriceField = QStringLiteral("包房单价1");
    m_menuModel->setMoneyFields(m_menuModel->moneyFields() << PriceField);
    m_menuModel->setColumns({{QStringLiteral("菜品代码"), QStringLiteral("品码")},
                             {QStringLiteral("菜品名称"), QStringLiteral("菜品名称")},
                             {QStringLiteral("单位"), QStringLiteral("单位")},
                             {QStringLiteral("会员单价"), QStringLiteral("会员单价")},
                             {PriceField, QStringLiteral("单价")},
                             {QStringLiteral("启用允许打折"), QStringLiteral("打折")},
                             {QStringLiteral("启用允许赠送"), QStringLiteral("赠送")}});
    showItems(QString(), {});
    Timer->start();
}

// ---- item list

void TfrmOrderDish::showItems(const QString &where, const QVariantMap &params)
{
    m_dm->RunQuery(ADOQueryMenu,
                   QStringLiteral("SELECT * FROM T_菜品库 WHERE 启用状态 = 1%1 ORDER BY 菜品代码")
                       .arg(where.isEmpty() ? QString() : QStringLiteral(" AND ") + where),
                   params, true);
    syncMenuGrid();
}

void TfrmOrderDish::syncMenuGrid()
{
    if (ADOQueryMenu->isEmpty()) return;
    const QSignalBlocker quiet(DBGridMenu);
    DBGridMenu->setCurrentIndex(m_menuModel->index(ADOQueryMenu->recNo() - 1, 0));
}

QString TfrmOrderDish::CurrentMenuID() const
{
    if (!ADOQueryMenu->isActive() || ADOQueryMenu->isEmpty()) return QString();
    return ADOQueryMenu->field(QStringLiteral("菜品代码")).asTrimmed();
}

void TfrmOrderDish::TreeViewMenuTypeChange()
{
    QTreeWidgetItem *node = TreeViewMenuType->currentItem();
    if (!node) return;
    const QString text = node->text(0);
    if (text == QLatin1String("所有菜类")) showItems(QString(), {});
    else showItems(QStringLiteral("菜类代码 = :c"), {{QStringLiteral("c"), text.left(2)}});
    EditMenuID->clear();
    EditMenuName->clear();
}

void TfrmOrderDish::EditMenuIDKeyUp()
{
    const QString t = EditMenuID->text().trimmed();
    if (t.isEmpty() || EditMenuID->text().size() != 2) return;
    showItems(QStringLiteral("菜类代码 = :c"), {{QStringLiteral("c"), t}});
    // Each node of the category becomes the selected one in turn; a change
    // of the selection shows the category through the tree's handler.
    for (QTreeWidgetItemIterator it(TreeViewMenuType); *it; ++it)
        if ((*it)->text(0).startsWith(t)) TreeViewMenuType->setCurrentItem(*it);
}

void TfrmOrderDish::EditMenuIDKeyDown()
{
    if (ADOQueryMenu->isActive()
        && ADOQueryMenu->locate(QStringLiteral("菜品代码"), EditMenuID->text().trimmed(), true)) {
        syncMenuGrid();
        EditMenuName->setText(ADOQueryMenu->field(QStringLiteral("菜品名称")).asTrimmed());
        LastEntryBox = EditMenuID;
        EditULType->setFocus();
        EditULType->selectAll();
        return;
    }
    dlg::showMessage(this, QStringLiteral("没有此【代码】的菜品。"), kTitle, MsgIcon::Error);
    EditMenuID->clear();
    EditMenuID->setFocus();
    EditMenuID->selectAll();
}

void TfrmOrderDish::EditMenuNameKeyDown(bool enter)
{
    const QString typed = EditMenuName->text();
    showItems(QStringLiteral("(UPPER(拼音) LIKE :p ESCAPE '\\' OR 菜品名称 LIKE :n ESCAPE '\\')"),
              {{QStringLiteral("p"), likePrefix(typed.toUpper())}, {QStringLiteral("n"), likePrefix(typed)}});
    LastEntryBox = EditMenuName;
    // The code box names the item the buttons would act on.
    EditMenuID->setText(CurrentMenuID());
    if (!enter) return;
    if (ADOQueryMenu->isEmpty())
        dlg::showMessage(this, QStringLiteral("无效的【菜品名称】或【拼音码】。请核对。"), kTitle, MsgIcon::Error);
    ADOQueryMenu->first();
    EditMenuName->setText(ADOQueryMenu->isEmpty() ? QString() : ADOQueryMenu->field(QStringLiteral("菜品名称")).asTrimmed());
    EditMenuID->setText(CurrentMenuID());
    if (Mode == odmCashier) {
        EditULType->setFocus();
        EditULType->selectAll();
    } else {
        EditCount->setFocus();
    }
}

void TfrmOrderDish::DBGridMenuClick()
{
    if (ADOQueryMenu->isEmpty()) return;
    EditMenuID->setText(CurrentMenuID());
    EditMenuName->setText(ADOQueryMenu->field(QStringLiteral("菜品名称")).asTrimmed());
}

void TfrmOrderDish::DBGridMenuDblClick()
{
    if (Mode == odmManager) ToolButton3Click();
    else BtnAddClick();
}

// ---- kind and giver

void TfrmOrderDish::EditULTypeKeyDown()
{
    const QString t = EditULType->text().trimmed();
    if (t == QLatin1String("1") || t == QLatin1String("2")) {
        if (!SelectGiveMan(t.toInt())) {
            EditULType->setText(QStringLiteral("0"));
            GiveManID.clear();
            GiveManName.clear();
        }
    }
    CurULType = EditULType->text().trimmed().toInt();
    EditCount->setFocus();
    EditCount->selectAll();
}

bool TfrmOrderDish::giftNeedsCard()
{
    return freshSysOptions(m_dm->ADOConnection).SysOpt_BalanceLargessExecIC;
}

bool TfrmOrderDish::SelectGiveMan(int kind)
{
    CurULType = kind;
    // Whatever goes wrong, the following adds are ordinary orders, never
    // gifts or commissions without a person.
    auto no = [this] {
        GiveManID.clear();
        GiveManName.clear();
        CurULType = ultNone;
        return false;
    };
    if (kind == ultGift && ADOQueryMenu->isActive() && !ADOQueryMenu->isEmpty()
        && !ADOQueryMenu->field(QStringLiteral("启用允许赠送")).asBool()) {
        dlg::showMessage(this, QStringLiteral("此菜品不允许赠送。"), kTitle, MsgIcon::Error);
        if (ADOQueryConsume->isModified()) ADOQueryConsume->cancel();
        return no();
    }
    const QString list = kind == ultCommission ? m_dm->GetCommissionManList(true) : m_dm->GetPrivilegedManList(1, true);
    TfrmSelectMan picker(this, list);
    if (kind == ultCommission) picker.setWindowTitle(CommissionPickerTitle);
    picker.Edit->setText(GiveManID + QStringLiteral(" | ") + GiveManName);
    picker.Edit->selectAll();
    if (dlg::showModal(&picker) != mrOk || picker.SelectedCode.trimmed().isEmpty()) return no();
    GiveManID = picker.SelectedCode.trimmed();
    GiveManName = picker.SelectedName.trimmed();
    if (kind == ultGift && Mode == odmCashier && giftNeedsCard()) {
        const bool confirmed = ConfirmGiverCard && ConfirmGiverCard(this, GiveManID, GiveManName);
        if (!confirmed) {
            dlg::showMessage(this, QStringLiteral("赠送须由赠送人【%1】刷经理权限卡确认。").arg(GiveManName), kTitle,
                             MsgIcon::Error);
            return no();
        }
    }
    CurULType = kind;
    return true;
}

// ---- adding lines

int TfrmOrderDish::countPosition()
{
    bool ok = false;
    const int v = EditCount->text().trimmed().toInt(&ok);
    if (ok && v >= kMinCount && v <= kMaxCount) m_countPos = v;
    return m_countPos;
}

void TfrmOrderDish::EditCountKeyDown()
{
    if (EditMenuID->text().trimmed() == QLatin1String("0") || EditMenuName->text().trimmed().isEmpty()) {
        dlg::showMessage(this, QStringLiteral("【菜品代码】或者【菜品名称】无效。请核对。"), kTitleCity, MsgIcon::Error);
        EditMenuID->setFocus();
        return;
    }
    const QString t = EditCount->text().trimmed();
    bool number = false;
    const qint64 n = t.toLongLong(&number);
    if (t.isEmpty() || (number && n == 0)) {
        dlg::showMessage(this, QStringLiteral("请输入点菜的【数量】，并且保证其数量值不为【0】。）"), kTitleCitySystem,
                         MsgIcon::Error);
        EditCount->setFocus();
        return;
    }
    if (!number) {
        dlg::showMessage(this, QStringLiteral("【%1】不是一个有效的数量值。请重新输入。").arg(t), kTitle, MsgIcon::Error);
        EditCount->setFocus();
        return;
    }
    if (Mode == odmOrderClerk) {
        CurULType = ultNone;
        GiveManID.clear();
        GiveManName.clear();
    } else if (Mode == odmManager) {
        CurULType = ultGift;
        GiveManID = m_dm->UserID;
        GiveManName = m_dm->UserName;
    }
    AddOrderItem(CurrentMenuID(), countPosition());
    UpdateOrderedTotals();
    ADOQueryConsume->last();
    syncPendingGrid();
    (LastEntryBox ? LastEntryBox : EditMenuID)->setFocus();
    EditMenuID->clear();
    EditMenuName->clear();
    // Each item starts again from one.
    m_countPos = kMinCount;
    EditCount->setText(QString::number(kMinCount));
}

namespace {
// The count asked in the input box; 0 when the operator cancelled.
int askCount(QWidget *owner)
{
    TfrmInput box(owner);
    box.UpDown->Min = 1;
    box.Label->setText(QStringLiteral("请输入菜品数量："));
    box.PanelNum->show();
    box.Edit->setEditText(QString());
    if (dlg::showModal(&box) != mrOk) return 0;
    return box.UpDown->position();
}
} // namespace

int TfrmOrderDish::startLine(int kind)
{
    if (!ADOQueryMenu->isActive() || ADOQueryMenu->isEmpty()) return 0;
    const int count = askCount(this);
    if (count <= 0) return 0;
    CurULType = kind;
    GiveManID.clear();
    GiveManName.clear();
    return count;
}

void TfrmOrderDish::BtnAddClick()
{
    const int count = startLine(ultNone);
    if (count <= 0) return;
    if (m_dm->CheckConsumeLimit(AccountNo, CurrentMenuID(), count)) return;
    AddOrderItem(CurrentMenuID(), count);
    UpdateOrderedTotals();
}

void TfrmOrderDish::ToolButton3Click()
{
    const int count = startLine(ultGift);
    if (count <= 0) return;
    if (Mode == odmCashier) {
        if (!SelectGiveMan(ultGift)) return;
    } else {
        GiveManID = m_dm->UserID;
        GiveManName = m_dm->UserName;
    }
    AddOrderItem(CurrentMenuID(), count);
    UpdateOrderedTotals();
}

void TfrmOrderDish::ToolButton4Click()
{
    const int count = startLine(ultCommission);
    if (count <= 0) return;
    if (!SelectGiveMan(ultCommission)) return;
    if (m_dm->CheckConsumeLimit(AccountNo, CurrentMenuID(), count)) return;
    AddOrderItem(CurrentMenuID(), count);
    UpdateOrderedTotals();
}

int TfrmOrderDish::runOrderDish(const QString &menuId, int count)
{
    const Outcome o = procs::OrderDish{.roomName = RoomName,
                                       .roomId = RoomCode,
                                       .accountNo = AccountNo,
                                       .menuId = menuId,
                                       .orderCount = count,
                                       .ulmType = CurULType,
                                       .ulmName = CurULType == ultNone ? QString() : GiveManName,
                                       .ulmId = CurULType == ultNone ? QString() : GiveManID,
                                       .ordererName = m_dm->UserName,
                                       .ordererId = m_dm->UserID}
                          .call(m_dm->ADOConnection);
    m_orderReason = o.reason;
    return o.code;
}

bool TfrmOrderDish::AddOrderItem(const QString &menuId, int count)
{
    LoadPendingLines();
    if (ADOQueryConsume->recordCount() >= kMaxPendingLines) {
        dlg::showMessage(this, QStringLiteral("一次性落单数已超出限制（每次最大落单数为8项），请分多次落单。"), kTitle,
                         MsgIcon::Warning);
        return false;
    }
    Dataset plan(m_dm->ADOConnection);
    m_dm->RunQuery(&plan,
                   QStringLiteral("SELECT 套餐方案代码, 菜品名称, 套餐成员限制数量 FROM T_套餐方案 WHERE 菜品代码 = :d"),
                   {{QStringLiteral("d"), menuId}}, true);
    int rc = 0;
    if (!plan.isEmpty()) {
        TfrmSelectGroupMenu members(this, AccountNo, plan.field(QStringLiteral("套餐方案代码")).asTrimmed(),
                                    plan.field(QStringLiteral("菜品名称")).asTrimmed(),
                                    plan.field(QStringLiteral("套餐成员限制数量")).asInt(), m_dm);
        members.OrderWithMembers = [this, menuId, count] { return runOrderDish(menuId, count); };
        if (dlg::showModal(&members) != mrOk) return false;
        rc = members.OrderResult;
    } else {
        rc = runOrderDish(menuId, count);
    }
    if (rc != 0) {
        dlg::showMessage(this, QStringLiteral("点单失败！") + m_orderReason, kTitle, MsgIcon::Error);
        return false;
    }
    return true;
}

// ---- pending lines and totals

void TfrmOrderDish::LoadPendingLines()
{
    const int keep = ADOQueryConsume->isActive() ? ADOQueryConsume->recNo() : 0;
    m_dm->RunQuery(ADOQueryConsume,
                   QStringLiteral("SELECT * FROM T_消费明细库 WHERE COALESCE(出品状态, '') = '' AND COALESCE(明细号, '') = '' "
                                  "AND 取消单否 = 0 AND 帐单号 = :b AND 点菜人代码 = :u AND 房台代码 = :r ORDER BY 落单序号, ID"),
                   {{QStringLiteral("b"), AccountNo}, {QStringLiteral("u"), m_dm->UserID}, {QStringLiteral("r"), RoomCode}},
                   true);
    if (keep >= 1 && keep <= ADOQueryConsume->recordCount()) ADOQueryConsume->setRecNo(keep);
    syncPendingGrid();
}

void TfrmOrderDish::syncPendingGrid()
{
    if (ADOQueryConsume->isEmpty()) return;
    const QSignalBlocker quiet(DBAdvStringGrid);
    DBAdvStringGrid->setCurrentIndex(m_pendingModel->index(ADOQueryConsume->recNo() - 1, 0));
}

void TfrmOrderDish::UpdateOrderedTotals()
{
    Dataset q(m_dm->ADOConnection);
    m_dm->RunQuery(&q,
                   QStringLiteral("SELECT SUM(金额) AS 金额, SUM(数量) AS 数量 FROM T_消费明细库 "
                                  "WHERE COALESCE(出品状态, '') = '' AND COALESCE(明细号, '') = '' AND 取消单否 = 0 "
                                  "AND 帐单号 = :b AND 点菜人代码 = :u AND %1")
                       .arg(Mode == odmManager ? QStringLiteral("提赠方式代码 = 1") : QStringLiteral("提赠方式代码 <> 1")),
                   {{QStringLiteral("b"), AccountNo}, {QStringLiteral("u"), m_dm->UserID}}, true);
    const bool none = q.isEmpty() || q.field(QStringLiteral("数量")).isNull();
    LabelOrderedCount->setText(QStringLiteral("已点数量：") + (none ? QString() : QString::number(q.field(QStringLiteral("数量")).asInt64())));
    EditSumMoney->setText(none ? QString() : q.field(QStringLiteral("金额")).asMoney().toString());
    LoadPendingLines();
    DBAdvStringGrid->viewport()->update();
}

// ---- actions on the current pending line

void TfrmOrderDish::setProductionRequest(const QString &text)
{
    if (!ADOQueryConsume->isActive() || ADOQueryConsume->isEmpty()) return;
    ADOQueryConsume->edit();
    ADOQueryConsume->setValue(QStringLiteral("出品要求"), text);
    ADOQueryConsume->post();
}

void TfrmOrderDish::N6Click()
{
    auto *a = qobject_cast<QAction *>(sender());
    if (!a) return;
    setProductionRequest(a->objectName() == QLatin1String("N1") ? QString() : a->text());
}

void TfrmOrderDish::T2Click()
{
    if (!ADOQueryConsume->isActive() || ADOQueryConsume->isEmpty()) return;
    TfrmInput box(this);
    box.Label->setText(QStringLiteral("请输入出品条件："));
    box.setTextMode();
    box.Edit->setEditText(QString());
    box.setMaxLength(50);   // the width of 出品要求
    if (dlg::showModal(&box) == mrOk) setProductionRequest(box.text().left(50));
}

void TfrmOrderDish::BtnInstantSellClick()
{
    if (!ADOQueryConsume->isActive() || ADOQueryConsume->isEmpty()) return;
    if (!dlg::askYesNo(this, QStringLiteral("是否设置或取消当前菜品为【现卖】？"), kTitle)) return;
    ADOQueryConsume->edit();
    ADOQueryConsume->setValue(QStringLiteral("现卖否"), ADOQueryConsume->field(QStringLiteral("现卖否")).asInt() == 0 ? 1 : 0);
    ADOQueryConsume->setValue(QStringLiteral("确认出品否"),
                              ADOQueryConsume->field(QStringLiteral("确认出品否")).asInt() == 0 ? 1 : 0);
    ADOQueryConsume->post();
}

void TfrmOrderDish::ToolBtnModifClick()
{
    if (!ADOQueryConsume->isActive() || ADOQueryConsume->isEmpty()) return;
    const qint64 orderNo = ADOQueryConsume->field(QStringLiteral("落单序号")).asInt64();
    if (scalar(m_dm->ADOConnection, QStringLiteral("SELECT COUNT(*) FROM T_消费明细库 WHERE 落单序号 = :o"),
               {{QStringLiteral("o"), orderNo}}).toInt() >= 2) {
        dlg::showMessage(this, QStringLiteral("此菜品为【消费例送项】或【套餐成员】，不能修改此菜品及其成员！"), kTitle,
                         MsgIcon::Error);
        return;
    }
    TfrmModifOrderMenu change(this, AccountNo, ADOQueryConsume, m_dm);
    if (Mode != odmCashier) {
        // Clerks and managers change the request only.
        for (QWidget *w : {static_cast<QWidget *>(change.CBox_NowULType), static_cast<QWidget *>(change.Edit_NowULMan),
                           static_cast<QWidget *>(change.BtnSelectMan)})
            w->setEnabled(false);
    }
    if (dlg::showModal(&change) == mrOk) UpdateOrderedTotals();
}

void TfrmOrderDish::DBAdvStringGridDblClickCell(int row, int)
{
    if (row < 0 || row >= ADOQueryConsume->recordCount()) return;
    ADOQueryConsume->setRecNo(row + 1);
    ToolBtnModifClick();
}

void TfrmOrderDish::ToolButton5Click()
{
    if (!ADOQueryConsume->isActive() || ADOQueryConsume->isEmpty()) {
        dlg::showMessage(this, QStringLiteral("落单记录为【空】，不能删除。"), kTitleSystem, MsgIcon::Error);
        return;
    }
    dropOrder(ADOQueryConsume->field(QStringLiteral("落单序号")).asInt64());
    UpdateOrderedTotals();
}

// ---- placing and leaving

void TfrmOrderDish::ToolButton1Click()
{
    LoadPendingLines();
    if (ADOQueryConsume->isEmpty()) {
        dlg::showMessage(this, QStringLiteral("无菜品项可供落单！"), kTitle, MsgIcon::Information);
        return;
    }
    if (!dlg::askYesNo(this, QStringLiteral("是否【确认】落单？"), kTitle)) return;
    const Outcome placed = procs::CommitOrderDish{.accountNo = AccountNo, .roomId = RoomCode,
                                                  .ordererName = m_dm->UserName, .ordererId = m_dm->UserID}
                               .call(m_dm->ADOConnection);
    if (!placed.done()) {
        // The lines stay pending; the reason tells the operator what to change.
        const QString reason = placed.reason.isEmpty() ? QStringLiteral("此房台的【房台状态】可能已经发生改变。") : placed.reason;
        dlg::showMessage(this, QStringLiteral("落单失败！") + reason, kTitle, MsgIcon::Error);
    }
    done(mrOk);
}

void TfrmOrderDish::dropPendingLines()
{
    m_dropped = true;
    LoadPendingLines();
    QList<qint64> orderNos;
    for (ADOQueryConsume->first(); !ADOQueryConsume->eof(); ADOQueryConsume->next()) {
        const qint64 n = ADOQueryConsume->field(QStringLiteral("落单序号")).asInt64();
        if (!orderNos.contains(n)) orderNos << n;
    }
    for (qint64 n : orderNos) dropOrder(n);
}

void TfrmOrderDish::dropOrder(qint64 orderNo)
{
    procs::CancelMenu{.accountNo = AccountNo, .orderNo = orderNo, .userName = m_dm->UserName, .userId = m_dm->UserID}
        .call(m_dm->ADOConnection);
}

void TfrmOrderDish::ToolBtnCancelClick()
{
    dropPendingLines();
    done(mrCancel);
}

void TfrmOrderDish::done(int r)
{
    Timer->stop();
    if (r != mrOk && !m_dropped) {
        // Any other way of closing drops the operator's pending lines too.
        try {
            dropPendingLines();
        } catch (const DbError &e) {
            dlg::showMessage(this, e.message(), kTitle, MsgIcon::Error);
        }
    }
    ADOQueryMenu->close();
    KDialog::done(r);
}

void TfrmOrderDish::reject()
{
    bool pending = true;   // when they cannot be read, ask all the same
    try {
        LoadPendingLines();
        pending = !ADOQueryConsume->isEmpty();
    } catch (const DbError &) {
    }
    if (pending && !dlg::askYesNo(this, QStringLiteral("有未落单的菜品，确定放弃吗？"), kTitle)) return;
    done(mrCancel);
}

void TfrmOrderDish::TimerTimer() { EditSumMoney->setVisible(!EditSumMoney->isVisible()); }

// ---- keys

void TfrmOrderDish::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F12 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        ToolButton1Click();
        return;
    }
    KDialog::keyPressEvent(e);
}

void TfrmOrderDish::showEvent(QShowEvent *e)
{
    KDialog::showEvent(e);
    EditMenuID->setFocus();
}

bool TfrmOrderDish::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == EditULType) {
        EditULType->selectAll();
        return false;
    }
    if (event->type() == QEvent::Show && watched == UpDownUp) {
        for (QBoxLayout *arrows : findChildren<QBoxLayout *>())
            if (arrows->indexOf(UpDownUp) >= 0) arrangeArrows(arrows);
        return false;
    }
    if (event->type() == QEvent::KeyRelease && watched == EditMenuID) {
        EditMenuIDKeyUp();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return KDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    if (watched == EditMenuID) {
        if (isEnter(k)) { EditMenuIDKeyDown(); return true; }
        if (typesCharacter(k) && !k->text().at(0).isDigit()) return true;
    } else if (watched == EditMenuName) {
        if (isEnter(k)) { EditMenuNameKeyDown(true); return true; }
    } else if (watched == EditULType) {
        if (isEnter(k)) { EditULTypeKeyDown(); return true; }
        if (typesCharacter(k)) {
            const QChar c = k->text().at(0);
            if (!EditULType->isReadOnly() && (c == QLatin1Char('0') || c == QLatin1Char('1') || c == QLatin1Char('2')))
                EditULType->setText(QString(c));
            EditULType->selectAll();
            return true;
        }
    } else if (watched == EditCount) {
        if (isEnter(k)) { EditCountKeyDown(); return true; }
        if (k->key() == Qt::Key_Up) { UpDownUp->click(); return true; }
        if (k->key() == Qt::Key_Down) { UpDownDown->click(); return true; }
        if (typesCharacter(k) && !k->text().at(0).isDigit()) return true;
    } else if (watched == DBGridMenu) {
        const bool handled = KDialog::eventFilter(watched, event);
        QMetaObject::invokeMethod(this, [this] {
            const QModelIndex i = DBGridMenu->currentIndex();
            if (i.isValid()) ADOQueryMenu->setRecNo(i.row() + 1);
            DBGridMenuClick();
        }, Qt::QueuedConnection);
        if (isEnter(k)) return true;
        return handled;
    }
    return KDialog::eventFilter(watched, event);
}

} // namespace ktv::shared
