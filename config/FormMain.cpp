/*
 * Builds the main window of the configuration tool: three tabs of icons, each icon standing for a
 * settings dialog. The entries come from lists that pair a caption with a function, and an icon's
 * row number is the index into its list, so a double click or Enter leads from the list widget
 * through the event filter to openEntry, which runs the function. The first tab also shows a help
 * text for the current row, taken by the same index from a table of its own. Order therefore
 * matters: entries, icons and help texts must stay in step.
 */
#include "config/FormMain.h"
#include "config/FormMasterData.h"
#include "config/DataModule.h"
#include "config/FormAutoOrderPlanSet.h"
#include "config/FormCCHeadTop.h"
#include "config/FormConsumeLargessSet.h"
#include "config/FormMakeICCard.h"
#include "config/FormMoneySet.h"
#include "config/FormOperUserSet.h"
#include "config/FormPayType.h"
#include "config/FormRegAccountCorp.h"
#include "config/FormSysParameter.h"
#include "config/FormULCSet.h"
#include "config/FormUpMoneyDeptSet.h"
#include "config/FormUpMoneyManSet.h"
#include "config/FromMemberCardClass.h"
#include "config/FormGroupMealSet.h"
#include "config/FormMakeMenuDept.h"
#include "config/FormMenuSet.h"
#include "config/FormMenuTypeSet.h"
#include "config/FormMenuTypeTotalClass.h"
#include "config/FormRoomAutoOpenCancel.h"
#include "config/FormRoomClassSet.h"
#include "config/FormRoomPlace.h"
#include "config/FormRoomSet.h"
#include "config/FormRoomStateSet.h"
#include "config/FormTimePriceSet.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

// Creates the dialog with the main window as owner, shows it modally and frees it.
template <class Form> std::function<void(TfrmMain *)> opens()
{
    // The form lives on the stack for the length of the call, so each opening builds a fresh
    // dialog and destroys it once the modal loop ends. A constructor that throws is caught in
    // openEntry.
    return [](TfrmMain *owner) {
        Form f(owner);
        dlg::showModal(&f);
    };
}

// Help texts for the first tab, found by row number alone, so their order must follow sheet1().
// There are 19 texts for 21 entries: rows 0 to 18 have one, while 菜品时段单价设置 (19) and 公关参数设置 (20)
// have none. A new entry placed before those two needs its text inserted at the same position.
const char *const kHelp[] = {
    "经营参数设置：\n\n    系统运行的核心参数！其设置决定了企业经营运作的流程或模式。\n\n    设定后，请仔细检查核对！确保其设置与本企业运作流程方案吻合。\n\n    注意：在当日经营活动结束前，且勿轻易改动任何参数，否则，会产生难以预料的后果！！",
    "出品部门设置： \n\n    定义实际用户制作、出品的酒吧或厨房。\n\n    不同的菜类或菜品，若需要出品，则必须指定相应的出品部门。",
    "菜类统计分类设置：\n\n    定义用于菜品分类在统计汇总时的归类设置。通常可按照菜类物品的统称定义。\n例如：啤酒、白酒、红酒可划分为水酒类。\n\n    注意：在定义菜类时，必须为菜类选择一个已定义的类菜统计分类。",
    "菜类设置：\n\n    为各种销售的菜品划分类别。并定义此类菜品的出品和销售参数。\n\n    例如：百威、青岛啤酒可划分为啤酒类。并可以设置啤酒类在何处出品、是否允许打折，是否允许赠送等参数。\n\n    菜类划分的越细致，在点菜或销售汇总操作中就越快捷。",
    "菜品设置：\n\n    增加、删除、定义用于销售的菜品及其价格、销售参数等。\n\n    每种菜品均由3套包房价格、3套大厅散台价格和1个会员价格价格 三种价格元素组成，系统将根据不同的房台类型或房台客源情况自动适用相应的价格。请按照实际需要准确定义。\n\n    每种菜品的销售参数和出品位置可继承所属菜类的定义，也可以单独定义。",
    "套餐设置：\n\n    定义若干菜品组成的套餐。\n\n    若使用此功能，建议先在菜类库(菜类设置)中，增添一个“套餐类”，然后通过此设置添加套餐方案并为其配备成员菜品。\n\n    注意：成员菜品必须存在于菜品库中，当前台系统点选套餐后，其成员菜品的销售参数（如：是否允许打折、赠送、计入低消等选项）将按照其套餐方案的设置。",
    "自动落单方案设置：\n\n    设置开台后自动为房台点选消费项的方案。\n\n    每种方案可有多种需要自动点选的消费品组成，其消费品必须存在于菜品库（菜品设置）中存在。方案发生在房台开台后。可为方案成员品选择提成或赠送人。",
    "房台状态设置：\n\n    设置各种房台在运营中的状态描述和标示颜色。 \n\n    设置的描述和颜色，将在收银、咨客、大堂点单等子系统的房台列表中体现。\n\n    注意：请尽量使用对比较为鲜明的颜色区分各中状态。",
    "房台区域设置：\n\n    设置经营场地的地理区域，以便体现房台所处位置。\n\n    房台区域没有数量限制，可以根据地理方位或逻辑标示来设置。划分的越细，在系统中，房台的查找或定位就越便捷。",
    "房台类型设置：\n\n    根据经营所使用的房台，按其类型进行定义。通常可按房台的大小或格局进行定义。",
    "房台设置：\n\n    添加或删除用于运营的包房或散台。\n\n    在此选项中，可为房台设置为不同的经营方案（如：KTV包房或即付款房台等），并定制房台费、小时费、最低消费、节目费等价格。 \n\n    注意，设置此选项前，请先定义 房台所区设置域 和 房台类型设置选项。",
    "消费赠送设置：\n\n    定义买X(菜品)自动赠送Y(菜品)的条件。\n\n    此选项是基于时间段的。在时间段条件满足后，当点选条件设定的X菜品后，系统会自动追加赠送的n个Y菜品。\n\n    其中，赠送的菜品可与消费条件设定的菜品相同，即可实现买几赠几功能。",
    "提成部门设置：\n\n     设置经营运作中的提成部门。\n\n提成部门的设置，可按照提成人员的参与提成种类划分(实际的或逻辑的)，例如：公关部、销售部等。",
    "提成人设置：\n\n    设置隶属如某提成部门的提成人员。\n\n    设置提成人时，必须为提成人员选择相应的提成部门。",
    "记帐公司设置：\n\n    定义与本公司常有记帐事务发生的企事业单位。\n\n    在此定义的记帐公司将会用于结帐时的选择。并用于营业汇总和账目统计。",
    "会员卡分类设置：\n\n    设置对外销售或发行的会员卡类别，并定义其会员卡相应的权限。\n\n    本系统的会员卡机制可集储值卡、权限卡、存酒卡为一体，用途可分可合。因此，请务必明确其卡分类、填写完整的会员卡描述并慎重钩选其权限选项。",
    "付款方式设置：\n\n    设置经营过程中需用到的各种结帐付款方式。\n\n    对于记帐、签单、公司数都可作为付款方式的一种来做定义。每种付款方式必须归类到某个“统计分类代码”。统计分类代码(4位)用于标示统一分类的付款方式，以便于结算、统计和汇总等计算操作。\n\n    注意：此设置保存后，请勿在今后的经营过程中频繁更改，否则，对于较长时间段的账目统计数据，其结果会有偏差或不完整！",
    "自动开退台设置：\n\n    由系统根据设定的时间，针对预定房台来自动完成开台或退订的处理。\n\n    当定义了自动开台或退订方案后，订位人(在高级经营权限人中定义)可在开退台方案中选择。当咨客子系统预定并选择订位人后，系统会根据指定的订位人所设定的方案，准时开/退台。",
    "汇率设置：\n\n    定义可在本场流通的货币的汇率。  \n\n    注意：系统默认的本位币为人民币。",
};
} // namespace

// Called once to fill the list and again each time an entry is opened. The rows stay valid as
// indexes because the same fixed order is returned every time.
QList<TfrmMain::Entry> TfrmMain::sheet1()
{
    return {
        {S("(1)经营参数设置"), opens<TfrmSysParameter>()},
        {S("(2)出品部门设置"), opens<TfrmMakeMenuDept>()},
        {S("(3)菜类统计分类设置"), opens<TfrmMenuTypeTotalClass>()},
        {S("(4)菜类设置"), opens<TfrmMenuTypeSet>()},
        {S("(5)菜品设置"), opens<TfrmMenuSet>()},
        {S("(6)套餐设置"), opens<TfrmGroupMealSet>()},
        {S("(7)自动落单方案设置"), opens<TfrmAutoOrderPlanSet>()},
        {S("(8)房台状态设置"), opens<TfrmRoomStateSet>()},
        {S("(9)房台区域设置"), opens<TfrmRoomPlace>()},
        {S("(10)房台类型设置"), opens<TfrmRoomTypeSet>()},
        {S("(11)房台设置"), opens<TfrmRoomSet>()},
        {S("分时段买几赠几设置"), opens<TfrmConsumeLargessSet>()},
        {S("提成部门设置"), opens<TfrmUpMoneyDeptSet>()},
        {S("提成人设置"), opens<TfrmUpMoneyManSet>()},
        {S("记帐公司设置"), opens<TfrmRegAccountCorp>()},
        {S("会员卡分类设置"), opens<TfrmMemberCardClass>()},
        {S("付款方式设置"), opens<TfrmPayType>()},
        {S("自动开/退台方案定义"), opens<TfrmRoomAutoOpenCancel>()},
        {S("汇率设置"), opens<TfrmMoneySet>()},
        {S("菜品时段单价设置"), opens<TfrmTimePriceSet>()},
        {S("公关参数设置"), opens<TfrmCCHeadTop>()},
    };
}

QList<TfrmMain::Entry> TfrmMain::sheet2()
{
    QList<Entry> e;
    // The position in this array is the kind passed to OpenOperUserDialog: 点单员设置 is 0 and 系统管理员 is
    // 6. Reordering the captions would open the wrong group, and an added one needs the loop bound
    // raised too.
    const char *const operators[] = {"点单员设置", "收银员设置", "咨客员设置", "出品员设置", "后台查询员设置", "人事管理员", "系统管理员"};
    for (int kind = 0; kind < 7; ++kind)
        e << Entry{S(operators[kind]), [kind](TfrmMain *w) { w->OpenOperUserDialog(kind); }};
    e << Entry{S("打折、赠送、签单人设置"), opens<TfrmULCSet>()};
    e << Entry{S("员工IC卡设置"), opens<TfrmMakeICCard>()};
    return e;
}

QString TfrmMain::helpText(int index)
{
    // The range test also covers -1, which currentRow() gives when there is no current row. The
    // result is then empty, as it is for rows beyond the last text.
    return index >= 0 && index < int(std::size(kHelp)) ? S(kHelp[index]) : QString();
}

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent), m_dm(DMod)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setFont(uiFont(10));
    auto *central = new QWidget(this);
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    setCentralWidget(central);

    // Header strip with its two pictures.
    auto *header = headerStrip(central, S("Travok 系统配置工具"), QStyle::SP_ComputerIcon, QColor(0x1F, 0x3A, 0x68),
                               Qt::white, 20);
    auto *image2 = new QLabel(header);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(48, 48));
    header->layout()->addWidget(image2);
    root->addWidget(header);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(PageControl1, 1);

    // Sheet 1: the entries with the help panel on their left.
    auto *tab1 = new QWidget(PageControl1);
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    auto *t1 = new QHBoxLayout(tab1);
    auto *panel = new QWidget(tab1);
    panel->setObjectName(QStringLiteral("PanelDesc"));
    // A plain QWidget does not paint its palette's window colour unless this is on, so without it
    // the panel would not turn white.
    panel->setAutoFillBackground(true);
    QPalette pp = panel->palette();
    pp.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pp);
    panel->setFixedWidth(260);
    auto *pl = new QVBoxLayout(panel);
    LabelDesc = new QLabel(panel);
    LabelDesc->setObjectName(QStringLiteral("LabelDesc"));
    LabelDesc->setWordWrap(true);
    LabelDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pl->addWidget(LabelDesc, 1);
    t1->addWidget(panel);
    ListView1 = sheet(S(" 营业初始化设置 "), "ListView1", sheet1(), 0);
    t1->addWidget(ListView1, 1);
    PageControl1->addTab(tab1, S(" 营业初始化设置 "));

    auto *tab2 = new QWidget(PageControl1);
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    auto *t2 = new QHBoxLayout(tab2);
    ListView2 = sheet(S(" 员工及操作员设置 "), "ListView2", sheet2(), 1);
    t2->addWidget(ListView2);
    PageControl1->addTab(tab2, S(" 员工及操作员设置 "));

    auto *tab3 = new QWidget(PageControl1);
    tab3->setObjectName(QStringLiteral("TabSheet3"));
    auto *t3 = new QHBoxLayout(tab3);
    // These entries carry no function; openEntry would skip them, and the tab's double-click
    // handler does nothing anyway.
    ListView3 = sheet(S(" 网络参数设定 "), "ListView3",
                      {{S("网络计算机设置"), nullptr}, {S("服务器设置"), nullptr}}, 2);
    t3->addWidget(ListView3);
    PageControl1->addTab(tab3, S(" 网络参数设定 "));

    for (int i = 0; i < 3; ++i) {
        auto *p = new QLabel(statusBar());
        p->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        p->setMinimumWidth(160);
        statusBar()->addWidget(p);
    }

    // Connected after the list is filled and LabelDesc exists, so the handler has both to work
    // with as soon as it can be called.
    connect(ListView1, &QListWidget::currentRowChanged, this, &TfrmMain::ListView1Change);
    resize(980, 680);
    FormCreate();
}

// Builds one icon list from its entries. iconBase picks the row of the icon table and must be 0, 1
// or 2.
QListWidget *TfrmMain::sheet(const QString &caption, const char *name, const QList<Entry> &entries, int iconBase)
{
    auto *v = new QListWidget(this);
    v->setObjectName(QString::fromLatin1(name));
    v->setAccessibleName(caption);
    v->setViewMode(QListView::IconMode);
    v->setIconSize(QSize(48, 48));
    v->setGridSize(QSize(150, 96));
    v->setResizeMode(QListView::Adjust);
    v->setMovement(QListView::Static);
    v->setWordWrap(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    static const QStyle::StandardPixmap icons[3][4] = {
        {QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogListView, QStyle::SP_DirIcon, QStyle::SP_FileIcon},
        {QStyle::SP_DirHomeIcon, QStyle::SP_FileDialogInfoView, QStyle::SP_DialogApplyButton, QStyle::SP_DriveHDIcon},
        {QStyle::SP_DriveNetIcon, QStyle::SP_ComputerIcon, QStyle::SP_DriveNetIcon, QStyle::SP_ComputerIcon}};
    for (int i = 0; i < entries.size(); ++i)
        new QListWidgetItem(style()->standardIcon(icons[iconBase][i % 4]), entries[i].caption, v);
    // Two filters are needed because mouse and resize events arrive at the viewport, while key
    // presses go to the list widget itself.
    v->viewport()->installEventFilter(this);
    v->installEventFilter(this);
    return v;
}

void TfrmMain::FormCreate()
{
    setWindowTitle(S("Travok酒吧娱乐管理系统") + QLatin1Char(' ') + S("Build 20090609"));
}

// Turns double clicks and Enter on the lists into calls of their handlers. It tells the tabs apart
// by comparing the watched object with the viewports for mouse events and with the lists for keys.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ListView1->viewport()) ListView1DblClick();
        else if (watched == ListView2->viewport()) ListView2DblClick();
        else if (watched == ListView3->viewport()) ListView3DblClick();
        // Swallowing the double click keeps the list widget from acting on it as well.
        return true;
    }
    // Enter on the selected entry opens it, as a double click does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ListView1) ListView1DblClick();
            else if (watched == ListView2) ListView2DblClick();
            else if (watched == ListView3) ListView3DblClick();
            else return QMainWindow::eventFilter(watched, event);
            return true;
        }
    }
    // The resize is not consumed: the icons are laid out again and the event then continues to the
    // list as usual.
    if (event->type() == QEvent::Resize && watched == ListView1->viewport()) ListView1Resize();
    return QMainWindow::eventFilter(watched, event);
}

namespace {
// The selected entry's index, or -1 when none is selected.
int selectedIndex(const QListWidget *v)
{
    const QList<QListWidgetItem *> s = v->selectedItems();
    return s.isEmpty() ? -1 : v->row(s.first());
}

// Runs the function of one entry. No selection (-1), an index past the end and an entry without a
// function are all ignored.
void openEntry(TfrmMain *w, const QList<TfrmMain::Entry> &entries, int index)
{
    if (index < 0 || index >= entries.size() || !entries[index].open) return;
    // The call comes from inside an event filter, and Qt does not support exceptions passing
    // through its event handling, so they are caught and shown here.
    try {
        entries[index].open(w);
    } catch (...) {
        Application::showException(std::current_exception());
    }
}
} // namespace

void TfrmMain::ListView1DblClick() { openEntry(this, sheet1(), selectedIndex(ListView1)); }

void TfrmMain::ListView1Change()
{
    const QString text = helpText(ListView1->currentRow());
    // A row without a help text leaves the previous one standing: moving from 汇率设置 (18) to
    // 菜品时段单价设置 (19) still shows the text on exchange rates.
    if (!text.isEmpty()) LabelDesc->setText(text);
}

void TfrmMain::ListView1Resize() { ListView1->doItemsLayout(); }

void TfrmMain::ListView2DblClick() { openEntry(this, sheet2(), selectedIndex(ListView2)); }

void TfrmMain::ListView3DblClick() {}

// Opens the operator dialog for one kind, 0 to 6 from sheet2(). All kinds share one table, so it
// is closed beforehand to let the form start from a closed dataset, whatever an earlier use left
// behind.
void TfrmMain::OpenOperUserDialog(int kind)
{
    m_dm->ADOTableOperUserSet->close();
    {
        TfrmOperUserSet f(nullptr, kind);
        dlg::showModal(&f);
    }
    m_dm->ADOTableOperUserSet->close();
}

} // namespace ktv::config
