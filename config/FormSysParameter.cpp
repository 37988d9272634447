/*
 * Builds the eight parameter pages and binds their input controls to columns of the current row of
 * ADOTableSysPare. Choosing a tree item shows the page at the same position and copies its caption
 * to the title. The local helpers radio, number and checkbox create the bound controls, and
 * group(), field() and checkBox() find controls again by object name. Both buttons close through
 * done(): mrOk posts the row, other results pass FormCloseQuery first, and either path can keep
 * the dialog open. Pending changes live in the shared dataset, not in the dialog.
 */
#include "config/FormSysParameter.h"
#include "config/FormMasterData.h"
#include "platform/Application.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
// The position in this array is the page number: the tree items are made from it in order, and
// TreeView1Change uses an item's position as the index into Notebook. A new caption therefore
// needs its page() call at the same place in the constructor.
const char *const kPages[] = {"营业基本参数", "即付款流程模式", "其它选项", "最低消费选项",
                              "房台费选项", "服务费选项", "节目费选项", "小时计费选项"};
} // namespace

TfrmSysParameter::TfrmSysParameter(QWidget *owner) : KDialog(owner), m_dm(DMod), m_ds(DMod->ADOTableSysPare)
{
    setObjectName(S("TfrmSysParameter"));
    setWindowTitle(S("经营参数设置"));
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->addWidget(headerStrip(this, S("经营参数设置"), QStyle::SP_FileDialogDetailedView, Qt::white,
                                QColor(0x1F, 0x3A, 0x68), 16));
    auto *split = new QHBoxLayout;
    split->setContentsMargins(8, 4, 8, 0);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(S("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setFixedWidth(170);
    for (const char *p : kPages) new QTreeWidgetItem(TreeView1, {S(p)});
    split->addWidget(TreeView1);
    auto *right = new QVBoxLayout;
    // Preset to the caption of the first page, because TreeView1Change sets the title only after a
    // tree item becomes current.
    PanelTitle = new QLabel(S("  营业基本参数"), this);
    PanelTitle->setObjectName(S("PanelTitle"));
    PanelTitle->setFont(uiFont(12, true));
    PanelTitle->setStyleSheet(S("background: #1f3a68; color: white; padding: 4px;"));
    right->addWidget(PanelTitle);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(S("Notebook"));
    // The tallest pages scroll, so 确定/取消 stay on a 768-line screen.
    auto *pages = new QScrollArea(this);
    pages->setObjectName(S("NotebookScroll"));
    pages->setFrameShape(QFrame::NoFrame);
    // Lets Notebook follow the width of the scroll area. With the horizontal bar switched off,
    // content wider than the view could not be reached.
    pages->setWidgetResizable(true);
    pages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pages->setWidget(Notebook);
    right->addWidget(pages, 1);
    split->addLayout(right, 1);
    root->addLayout(split, 1);

    const auto radio = [&](QWidget *parent, const char *name, const char *column, const char *caption,
                           const QStringList &items, int columns, bool priceSet = false) {
        QVariantList values;
        // The stored value is the item's position from 0, or from 1 for a price set: three hall
        // prices are stored as 1, 2, 3, while the two gift periods are stored as 0 and 1. The
        // order of the captions is thus part of the data format, and moving one changes what saved
        // rows mean.
        for (int i = 0; i < items.size(); ++i) values << (priceSet ? i + 1 : i);
        auto *g = new DBRadioGroup(m_ds, S(column), S(caption), items, values, parent);
        g->setObjectName(S(name));
        g->setColumns(columns);
        // Gathered in page order here; the list is rebuilt in another order once all the pages
        // exist.
        RadioGroups << g;
        return g;
    };
    const auto number = [&](QWidget *parent, const char *column, DBEdit::Kind kind, bool percent) {
        auto *e = new DBEdit(m_ds, S(column), parent, kind);
        // The percent rule wins over the kind: 最低折扣限制 is an Integer edit but gets setPercent(),
        // while 退台限时, Integer without percent, gets setUnsigned(). A Money edit without percent
        // would get neither.
        if (percent) e->setPercent();
        else if (kind == DBEdit::Integer) e->setUnsigned();
        e->setMaximumWidth(120);
        return e;
    };
    const auto checkbox = [&](QWidget *parent, const char *column, const char *caption) {
        return new DBCheckBox(m_ds, S(column), S(caption), parent);
    };
    const QString range = S("值域范围：0~100");

    // Page 1: 营业基本参数
    QWidget *p1 = page(S(kPages[0]));
    auto *g1 = new QGridLayout(p1);
    auto *venue = new DBEdit(m_ds, S("场收名称"), p1);
    venue->setMaxLength(40);
    placeField(p1, g1, 0, 0, S("本场收名称（用于收银帐单)："), venue);
    auto *phone = new DBEdit(m_ds, S("场收订座电话"), p1);
    phone->setMaxLength(20);
    placeField(p1, g1, 1, 0, S("本场收订座电话（用于收银帐单）："), phone);
    placeField(p1, g1, 2, 0, S("本公司内部人员消费最低折扣限制："), number(p1, "本公司消费折扣限制", DBEdit::Money, true),
               S("% ") + range);
    placeField(p1, g1, 3, 0, S("允许折扣人员的最低折扣限制："), number(p1, "最低折扣限制", DBEdit::Integer, true), S("% ") + range);
    g1->addWidget(radio(p1, "RadioGroup_AccountUnitPrintPlan", "打印结帐方式", "结帐帐单打印方式 (应用于收银子系统)",
                        {S("打印消费项归类统计 (适用帐单打印机)"), S("打印消费项归类统计 (适用小票打印机)")}, 1),
                  4, 0, 1, 3);
    g1->addWidget(radio(p1, "RadioGroupPriceExecMod", "菜品单价执行模式", "菜品单价执行模式",
                        {S("按统一单价执行"), S("按房台设置执行"), S("按时段菜价执行")}, 3),
                  5, 0, 1, 3);
    // This group and the next pass priceSet, so the stored number equals the one in the caption:
    // 大厅单价 ２ is stored as 2, not 1.
    g1->addWidget(radio(p1, "RadioGroup_InstantPayExecPrice", "大厅菜品执行单价", "大厅散台菜品单价执行方案",
                        {S("大厅单价 １"), S("大厅单价 ２"), S("大厅单价 ３")}, 3, true),
                  6, 0, 1, 3);
    g1->addWidget(radio(p1, "RadioGroup_RoomExecPrice", "包房菜品执行单价", "VIP包房菜品单价执行方案",
                        {S("包房单价 １"), S("包房单价 ２"), S("包房单价 ３")}, 3, true),
                  7, 0, 1, 3);
    g1->addWidget(radio(p1, "RadioGroup_LargessMoneyPeriod", "赠送额有效期限", "赠送额有效期限", {S("一个月"), S("一营业日")}, 2),
                  8, 0, 1, 3);
    g1->addWidget(radio(p1, "RadioGroup_UpMoneySumType", "提成额计算方式", "提成计算方式",
                        {S("按具体金额计算"), S("按比率计算")}, 2),
                  9, 0, 1, 3);
    auto *tax = new QGroupBox(S("税率设置"), p1);
    auto *tl = new QGridLayout(tax);
    placeField(tax, tl, 0, 0, S("税率："), number(tax, "税率", DBEdit::Money, true), S("%  若不启用税费，请勿填写"));
    g1->addWidget(tax, 10, 0, 1, 3);
    // The empty row below the last control takes the spare height, which keeps the rows above
    // together at the top. The other grid pages do the same.
    g1->setRowStretch(11, 1);

    // Page 2: 即付款流程模式
    QWidget *p2 = page(S(kPages[1]));
    auto *l2 = new QVBoxLayout(p2);
    // The captions count from 1 but the stored values from 0, so flow ３, where the cashier
    // confirms before serving, is stored as 2.
    l2->addWidget(radio(p2, "RadioGroup_InstantPayPlan", "即付款流程模式", "即付款流程模式 ",
                        {S("１点菜人接款并交款"), S("２传菜人接款并交款"), S("３点菜人接款, 由收银确认后出品")}, 1));
    l2->addWidget(new QLabel(S("流程说明：\n１、客人付款 -> 服务员点菜 -> 出品 -> 服务员交款\n"
                               "２、服务员点菜 -> 出品 -> 传菜员传菜 -> 客人付款给传菜员 -> 传菜员交款\n"
                               "３、客人付款 -> 服务员接款 -> 服务员点菜 -> 到收银交款 -> 收银确认 -> 出品"),
                            p2));
    l2->addStretch();

    // Page 3: 其它选项
    QWidget *p3 = page(S(kPages[2]));
    auto *g3 = new QGridLayout(p3);
    // The row keeps the 房台状态代码 of the chosen state, while the list shows its 房台状态描述, both taken
    // from ADOQueryRoomState1.
    LookupRoomState = new DBLookupComboBox(m_ds, S("结帐后房台状态"), m_dm->ADOQueryRoomState1, S("房台状态代码"),
                                           S("房台状态描述"), p3);
    LookupRoomState->setObjectName(S("DBLookupComboBox1"));
    placeField(p3, g3, 0, 0, S("结帐或转台后房台状态："), LookupRoomState);
    // Row 0 holds the lookup above. Each later control takes row++, so one can be inserted without
    // renumbering the rest.
    int row = 1;
    g3->addWidget(checkbox(p3, "启用开台后自动落单", "启用开台后自动落单"), row++, 0, 1, 3);
    g3->addWidget(checkbox(p3, "启用二次开台", "启用房台在结帐未走房状态下允许二次开台（不计房台费和最低消费）"), row++, 0, 1, 3);
    g3->addWidget(radio(p3, "RadioGroup_ConsumeLargessType", "消费赠送执行方式", "消费赠送执行方式",
                        {S("一次性够购数量达到赠送条件时执行赠送"), S("累计消费达到赠送条件时执行赠送")}, 1),
                  row++, 0, 1, 3);
    g3->addWidget(radio(p3, "RadioGroup_LargessLevelType", "赠送限额方式", "消费赠送限额方式",
                        {S("按赠送人[最高赠送金额限制]"), S("按房台消费总额的百分比限制")}, 2),
                  row++, 0, 1, 3);
    g3->addWidget(radio(p3, "RadioGroup_RoomCustemPlan", "房台封顶消费限制方案", "房台封顶消费限制方案",
                        {S("按应付款金额限制"), S("按菜品消费金额限制")}, 2),
                  row++, 0, 1, 3);
    g3->addWidget(checkbox(p3, "启用应收与实收差额限制", "启用应收与实收差额限制"), row++, 0, 1, 3);
    placeField(p3, g3, row++, 0, S("限制金额："), number(p3, "实收与应收差额限制金额", DBEdit::Integer, false), S("元"));
    g3->addWidget(checkbox(p3, "启用修改明细", "启用修改明细( 即：可对已落单项进行修改)"), row++, 0, 1, 3);
    g3->addWidget(checkbox(p3, "启用取消明细", "启用取消明细( 即：可对已落单项进行取消操作)"), row++, 0, 1, 3);
    g3->addWidget(checkbox(p3, "启用收银打印即付款收款小票", "启用即付款打印收款小票"), row++, 0, 1, 3);
    g3->addWidget(checkbox(p3, "启用即付款清台必打帐单", "启用即付款清台必打帐单"), row++, 0, 1, 3);
    placeField(p3, g3, row++, 0, S("公关人员退台限时:"), number(p3, "退台限时", DBEdit::Integer, false));
    g3->addWidget(checkbox(p3, "启用短信平台", "启用短信平台"), row++, 0, 1, 3);
    // After thirteen controls row stands at 14, the first unused row, which takes the spare
    // height.
    g3->setRowStretch(row, 1);

    // Page 4: 最低消费选项
    QWidget *p4 = page(S(kPages[3]));
    auto *l4 = new QVBoxLayout(p4);
    l4->addWidget(radio(p4, "RadioGroup_LowMoneySumType", "最低消费计算方式", "最低消费计算取方式",
                        {S("按固定金额收取 (描述：在帐单核算时,以固定的低消金额计算)"),
                         S("按人数收取 (描述：低消金额标准 ＝人数 Ｘ房台最低消费单价)")},
                        1));
    // Compare the next group before reusing a value: discounting all items except the excluded
    // ones is 0 here but 1 there, because that group starts with 不允许打折. Discounting the whole bill
    // is 2 in both. The formulas in the captions are only text; the dialog stores the choice and
    // computes nothing.
    l4->addWidget(radio(p4, "RadioGroup_FullLowAgioType", "满最低消费打折方案", "满最低消费打折方案",
                        {S("所有消费品均打折 (不包括设置为不允许打折的菜品)"),
                         S("满最低消费的超支部分整体打折 [公式: (总消费额 - 低消额)Ｘ折扣率 ]"),
                         S("全单打折 (描述：即对总消费金额打折 )")},
                        1));
    l4->addWidget(radio(p4, "RadioGroup_UnFullLowAgioType", "不满最低消费打折方案", "不满最低消费打折方案",
                        {S("不允许打折"), S("所有消费品均打折 (不包括设置为不允许打折的菜品)"),
                         S("全单打折 (描述：即对总消费金额打折 )")},
                        1));
    l4->addWidget(checkbox(p4, "最低消费_启用收取服务费", "最低消费收取服务费"));
    l4->addStretch();

    // Page 5: 房台费选项
    QWidget *p5 = page(S(kPages[4]));
    auto *l5 = new QVBoxLayout(p5);
    l5->addWidget(checkbox(p5, "房台费_启用允许打折", "房台费允许打折"));
    l5->addWidget(checkbox(p5, "房台费_启用收取服务费", "房台费收取服务费"));
    l5->addWidget(checkbox(p5, "房台费_启用入最低消费", "房台费计入最低消费"));
    l5->addWidget(checkbox(p5, "启用开台后收取台房费", "开台后立即收取房台费"));
    l5->addStretch();

    // Page 6: 服务费选项
    QWidget *p6 = page(S(kPages[5]));
    auto *g6 = new QGridLayout(p6);
    placeField(p6, g6, 0, 0, S("服务费比率："), number(p6, "服务费率", DBEdit::Money, true), S("% ") + range);
    g6->addWidget(checkbox(p6, "服务费_启用允许打折", "服务费允许打折"), 1, 0, 1, 3);
    g6->addWidget(checkbox(p6, "服务费_启用入最低消费", "服务费计入最低消费"), 2, 0, 1, 3);
    g6->setRowStretch(3, 1);

    // Page 7: 节目费选项
    QWidget *p7 = page(S(kPages[6]));
    auto *l7 = new QVBoxLayout(p7);
    l7->addWidget(radio(p7, "RadioGroup_ActMoneySumTtype", "节目费计算方式", "节目计算方式",
                        {S("按固定金额收取 (描述：在帐单核算时,按固定的节目费金额计算)"),
                         S("按人数收取 (描述：节目费金额 ＝人数 Ｘ房台节目费单价)")},
                        1));
    l7->addWidget(checkbox(p7, "节目费_启用允许打折", "节目费允许打折"));
    l7->addWidget(checkbox(p7, "节目费_启用收取服务费", "节目费收取服务费"));
    l7->addWidget(checkbox(p7, "节目费_启用入最低消费", "节目费入最低消费"));
    l7->addStretch();

    // Page 8: 小时计费选项
    QWidget *p8 = page(S(kPages[7]));
    auto *g8 = new QGridLayout(p8);
    g8->addWidget(checkbox(p8, "小时费_启用允许打折", "小时费允许打折"), 0, 0, 1, 3);
    g8->addWidget(checkbox(p8, "小时费_启用收取服务费", "小时费收取服务费"), 1, 0, 1, 3);
    g8->addWidget(checkbox(p8, "小时费_启用入最低消费", "小时费计入最低消费"), 2, 0, 1, 3);
    g8->addWidget(new QLabel(S("优惠设置 (") + range + S(")"), p8), 3, 0, 1, 3);
    placeField(p8, g8, 4, 0, S("第一个钟折扣率："), number(p8, "小时费_第一个钟折扣率", DBEdit::Money, true), S("%"));
    placeField(p8, g8, 5, 0, S("第二个钟折扣率："), number(p8, "小时费_第二个钟折扣率", DBEdit::Money, true), S("%"));
    // The label covers the third hour and those after it, although the column name mentions only
    // the third.
    placeField(p8, g8, 6, 0, S("三个钟以上 折扣率："), number(p8, "小时费_第三个钟折扣率", DBEdit::Money, true), S("%"));
    g8->addWidget(new QLabel(S("注：如果折扣率为100，则视为无优惠"), p8), 7, 0, 1, 3);
    g8->setRowStretch(8, 1);

    // The groups in the order the row lists them.
    const char *const order[] = {"RadioGroup_AccountUnitPrintPlan", "RadioGroup_InstantPayExecPrice", "RadioGroup_RoomExecPrice",
                                 "RadioGroup_LargessMoneyPeriod", "RadioGroup_UpMoneySumType", "RadioGroup_LowMoneySumType",
                                 "RadioGroup_FullLowAgioType", "RadioGroup_UnFullLowAgioType", "RadioGroup_ActMoneySumTtype",
                                 "RadioGroup_InstantPayPlan", "RadioGroup_ConsumeLargessType", "RadioGroup_LargessLevelType",
                                 "RadioGroup_RoomCustemPlan", "RadioGroupPriceExecMod"};
    QList<DBRadioGroup *> ordered;
    // group() finds a control by the object name the radio helper gave it, so this must run after
    // the last page is built. A misspelt or unmade name would put a null pointer in the list.
    for (const char *n : order) ordered << group(n);
    RadioGroups = ordered;

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch();
    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(S("BtnOK"));
    // Enter presses 确定 by default; 取消 gives up auto-default so that it does not take over that
    // role when it has the focus.
    BtnOK->setDefault(true);
    BitBtn2 = new QPushButton(S("取消"), this);
    BitBtn2->setObjectName(S("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BitBtn2);
    root->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmSysParameter::BtnOKClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmSysParameter::BitBtn2Click);
    // Connected only after the tree is filled, so adding the items above cannot call
    // TreeView1Change.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TfrmSysParameter::TreeView1Change);
    resize(860, 640);
    // Loads the data last, when all the bound controls exist to show it.
    FormCreate();
}

// Makes an empty page, named by its caption, and appends it to Notebook. The caller gives it a
// layout and its controls.
QWidget *TfrmSysParameter::page(const QString &caption)
{
    auto *p = new QWidget(Notebook);
    p->setObjectName(caption);
    Notebook->addWidget(p);
    return p;
}

// Searches all descendants of the dialog, since the groups sit several levels down inside the
// pages. Returns null when no group has that name.
DBRadioGroup *TfrmSysParameter::group(const char *objectName) const
{
    return findChild<DBRadioGroup *>(S(objectName));
}

// The name searched for is DBEdit_ followed by the column, for example DBEdit_税率. The result is
// null if no such edit exists, so callers must pass the exact column name.
DBEdit *TfrmSysParameter::field(const QString &column) const { return findChild<DBEdit *>(S("DBEdit_") + column); }

DBCheckBox *TfrmSysParameter::checkBox(const QString &column) const
{
    return findChild<DBCheckBox *>(S("DBCheckBox_") + column);
}

void TfrmSysParameter::FormCreate()
{
    try {
        // The room states are refreshed before the parameter row, whose 结帐后房台状态 is shown through
        // them. An exception in any step skips the later ones and is shown here, so it does not
        // escape the constructor.
        m_dm->ADOQueryRoomState1->refresh();
        m_ds->refresh();
        m_ds->first();
    } catch (...) {
        showCaughtException();
    }
}

void TfrmSysParameter::TreeView1Change()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    // The tree has no current item when its selection is cleared; the page and title then stay as
    // they are.
    if (!node) return;
    Notebook->setCurrentIndex(TreeView1->indexOfTopLevelItem(node));
    PanelTitle->setText(S("  ") + node->text(0));
}

void TfrmSysParameter::BtnOKClick() { done(mrOk); }

void TfrmSysParameter::BitBtn2Click()
{
    // Cancelled before done(), which would otherwise find a changed row and ask whether to save
    // it.
    m_ds->cancel();
    done(mrCancel);
}

// Returns true when the dialog may close. An unchanged row closes without a question; 是 posts, 否
// drops the changes, and the third answer keeps the dialog open with the changes still pending.
bool TfrmSysParameter::FormCloseQuery()
{
    if (!m_ds->isModified()) return true;
    switch (dlg::askYesNoCancel(this, S("是否保存当前设置？"), MasterTitle, MsgIcon::Question)) {
    case mrYes:
        try {
            m_ds->post();
            return true;
        } catch (...) {
            showCaughtException();
            // A failed save counts as a refusal to close, so the user can correct the value
            // instead of losing the changes.
            return false;
        }
    case mrNo:
        m_ds->cancel();
        return true;
    default:
        return false;
    }
}

// Every result other than mrOk must pass FormCloseQuery, so leaving by another way than the two
// buttons cannot silently lose changes.
void TfrmSysParameter::done(int r)
{
    if (r == mrOk) {
        // 确定 posts the row: only the columns changed are written.
        try {
            // With the table closed or without a row there is nothing to post, and the dialog
            // still closes with mrOk.
            if (m_ds->isActive() && !m_ds->isEmpty()) {
                m_ds->edit();
                m_ds->post();
            }
        } catch (...) {
            showCaughtException();
            // Returning without calling KDialog::done keeps the dialog open after a failed post.
            return;
        }
    } else if (!FormCloseQuery()) {
        return;
    }
    KDialog::done(r);
}

} // namespace ktv::config
