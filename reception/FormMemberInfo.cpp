/*
 * Shows a member, the card, its top-ups and its bills on four pages, picked from a list whose rows
 * stand in the same order as the stacked pages. The first two pages are bound to the data module's
 * member datasets, while the two history pages are filled by a query when their row is chosen.
 * CardNo is the key of those queries. It follows the member dataset's signals, so a search that
 * reopens the dataset moves the whole window to the member found.
 */
#include "reception/FormMemberInfo.h"
#include "platform/Application.h"
#include "reception/DataModule.h"
#include "shared/FormFindMember.h"
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv::reception {
using namespace ktv::shared;

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
// The order is shared by three places: these captions, the addWidget calls on PageControl, and the
// tests for index 2 and 3 in ListViewSelectItem. A page that is moved or inserted must change in
// all of them.
const char *const kPages[] = {"会员资料", "会员卡信息", "充值记录", "消费记录"};
} // namespace

TfrmMemberInfo::TfrmMemberInfo(QWidget *owner, const QString &cardNo) : KDialog(owner), CardNo(cardNo)
{
    setObjectName(S("TfrmMemberInfo"));
    setWindowTitle(S("会员及会员卡信息"));
    setFont(uiFont(10));
    resize(760, 520);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(S("ToolBar1"));
    ToolButton5 = ToolBar1->addAction(S("查找"));
    ToolButton5->setObjectName(S("ToolButton5"));
    ToolButton2 = ToolBar1->addAction(S(" 打印 "));
    ToolButton2->setObjectName(S("ToolButton2"));
    ToolButton3 = ToolBar1->addAction(S("关闭"));
    ToolButton3->setObjectName(S("ToolButton3"));
    connect(ToolButton5, &QAction::triggered, this, &TfrmMemberInfo::ToolButton5Click);
    connect(ToolButton3, &QAction::triggered, this, [this] { done(mrCancel); });

    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(S("会员卡编号："), this));
    LabelCardNo = new QLabel(this);
    LabelCardNo->setObjectName(S("LabelCardNo"));
    LabelCardNo->setFont(uiFont(12, true));
    header->addWidget(LabelCardNo);
    header->addStretch(1);
    LabelCaption = new QLabel(this);
    LabelCaption->setObjectName(S("LabelCaption"));
    LabelCaption->setFont(uiFont(12, true));
    header->addWidget(LabelCaption);

    ListView = new QListWidget(this);
    ListView->setObjectName(S("ListView"));
    ListView->setFixedWidth(130);
    for (const char *p : kPages) ListView->addItem(S(p));
    auto *options = new QVBoxLayout;
    options->addWidget(new QLabel(S("操作选项"), this));
    options->addWidget(ListView, 1);

    // Each column gives the field, its caption and its width. The grid is only bound here; its
    // rows come when ListViewSelectItem runs the query for page 2.
    DBGridPlusMoney = new DBGrid(DMod->ADOQueryMC_PlusMoneyHIS,
                                 {{S("日期"), S("日期"), 150}, {S("存前金额"), S("存前金额"), 90}, {S("存后金额"), S("存后金额"), 90},
                                  {S("增值金额"), S("增值金额"), 90}, {S("实收金额"), S("实收金额"), 90},
                                  {S("操作员姓名"), S("操作员姓名"), 90}},
                                 this);
    DBGridPlusMoney->setObjectName(S("DBGridPlusMoney"));
    DBGridPlusMoney->gridModel()->setMoneyFields({S("存前金额"), S("存后金额"), S("增值金额"), S("实收金额")});
    // Captions may differ from the field names: 房台名称 is headed 房台. The money fields set below must
    // use the field names, not the captions.
    DBGridConsume = new DBGrid(DMod->ADOQueryMC_ConsumeHIS,
                               {{S("结算时间"), S("结算时间"), 150}, {S("帐单号"), S("帐单号"), 120}, {S("房台名称"), S("房台"), 70},
                                {S("菜类消费金额"), S("菜类消费金额"), 90}, {S("币种"), S("币种"), 60},
                                {S("合计金额"), S("合计金额"), 90}, {S("实收金额"), S("实收金额"), 90},
                                {S("收银员姓名"), S("收银员"), 80}},
                               this);
    DBGridConsume->setObjectName(S("DBGridConsume"));
    DBGridConsume->gridModel()->setMoneyFields({S("菜类消费金额"), S("合计金额"), S("实收金额")});

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(S("PageControl"));
    PageControl->addWidget(memberPage());
    PageControl->addWidget(cardPage());
    // Both grids were created with the window as parent; historyPage puts each into its page's
    // layout, which makes the page the parent.
    PageControl->addWidget(historyPage(DBGridPlusMoney));
    PageControl->addWidget(historyPage(DBGridConsume));

    auto *body = new QHBoxLayout;
    body->addLayout(options);
    body->addWidget(PageControl, 1);
    auto *column = new QVBoxLayout(this);
    column->addWidget(ToolBar1);
    column->addLayout(header);
    column->addLayout(body, 1);

    // The shown card number follows the member row.
    auto follow = [this] {
        Dataset *m = DMod->ADOQueryMemberInfo;
        const QString shown = m->isActive() && !m->isEmpty() ? m->field(S("会员卡编号")).asTrimmed() : QString();
        // A closed or empty dataset gives an empty text, which clears the label and CardNo
        // together. When the text is unchanged CardNo is left alone, which lets the constructor's
        // number survive a start without a member row.
        if (LabelCardNo->text() != shown) {
            LabelCardNo->setText(shown);
            CardNo = shown;
        }
    };
    // The three signals cover a new result, a move to another row and the loss of the data. The
    // datasets belong to the data module, so passing this as the context matters: it ends the
    // connections when the window is destroyed.
    for (auto signal : {&Dataset::opened, &Dataset::scrolled, &Dataset::closed})
        connect(DMod->ADOQueryMemberInfo, signal, this, follow);
    // The dataset may be open already, in which case no signal would come, so the first update is
    // made by hand.
    follow();
    // Without a member row the label stays blank, but the number passed in remains the key for the
    // history queries.
    if (LabelCardNo->text().isEmpty()) CardNo = cardNo;

    // The connection must come before setCurrentRow: selecting row 0 then runs the slot, which
    // shows the first page and sets its caption. In the other order LabelCaption would start out
    // blank.
    connect(ListView, &QListWidget::currentRowChanged, this, &TfrmMemberInfo::ListViewSelectItem);
    ListView->setCurrentRow(0);
}

QWidget *TfrmMemberInfo::memberPage()
{
    auto *page = new QWidget(this);
    // Every data control sits on a disabled panel: none takes input.
    auto *panel = new QWidget(page);
    panel->setObjectName(S("PanelMember"));
    panel->setEnabled(false);
    auto *grid = new QGridLayout(panel);
    Dataset *m = DMod->ADOQueryMemberInfo;
    const char *const fields[] = {"姓名", "称谓", "性别", "出生日期", "证件号码", "城市", "家庭电话", "家庭传真",
                                  "手机", "家庭地址", "工作单位", "职务", "单位电话", "单位传真", "单位地址", "备注"};
    int i = 0;
    for (const char *f : fields) {
        auto *e = new DBEdit(m, S(f), panel);
        e->setReadOnly(true);
        m_controls << e;
        // Fields 0 to 13 go two to a line on rows 0 to 6, with label and edit in columns 0 and 1
        // or 2 and 3. 城市 is number 5, so it gets row 5 / 2 = 2 and label column 2. Numbers 14 and
        // 15 get rows 7 and 8, their edits spanning the three columns after the label. A field
        // added before 单位地址 shifts this, so the 14 and the 7 must be adjusted with it.
        const bool wide = i >= 14;     // the address and the remark take a whole line
        const int row = wide ? 7 + (i - 14) : i / 2, col = wide ? 0 : (i % 2) * 2;
        grid->addWidget(new QLabel(S(f) + S("："), panel), row, col);
        grid->addWidget(e, row, col + 1, 1, wide ? 3 : 1);
        ++i;
    }
    auto *l = new QVBoxLayout(page);
    l->addWidget(panel);
    l->addStretch(1);
    return page;
}

QWidget *TfrmMemberInfo::cardPage()
{
    auto *page = new QWidget(this);
    auto *panel = new QWidget(page);
    panel->setObjectName(S("PanelCard"));
    // Widgets created under a disabled parent are disabled too, so this one call covers everything
    // added to the panel below, the check boxes included.
    panel->setEnabled(false);
    Dataset *c = DMod->ADOQueryMemberCard;
    // Makes one read-only edit on the card dataset and records it in m_controls, so that
    // dataControls() lists it; text is the default kind.
    auto edit = [&](const char *field, DBEdit::Kind kind = DBEdit::Text) {
        auto *e = new DBEdit(c, S(field), panel, kind);
        e->setReadOnly(true);
        m_controls << e;
        return e;
    };
    auto *form = new QFormLayout;
    form->addRow(S("会员卡类别："), edit("类别名称"));
    form->addRow(S("发开日期："), edit("发卡日期"));
    form->addRow(S("截止日期："), edit("截止日期"));
    form->addRow(S("面值金额："), edit("面值金额", DBEdit::Money));
    form->addRow(S("累计消费金额："), edit("累计消费金额", DBEdit::Money));
    form->addRow(S("余额："), edit("余额", DBEdit::Money));
    form->addRow(S("实收金额："), edit("实收金额", DBEdit::Money));
    auto *rights = new QGroupBox(S("会员卡权限定义"), panel);
    auto *rl = new QFormLayout(rights);
    for (const char *f : {"启用免房台费", "启用免节目费", "启用免服务费", "启用免最低消费", "启用允许打折"}) {
        // The caption is the field name without its first two characters: 启用免房台费 is shown as 免房台费,
        // while the binding keeps the full name.
        auto *box = new DBCheckBox(c, S(f), S(f).mid(2), rights);
        m_controls << box;
        rl->addRow(box);
    }
    rl->addRow(S("折扣率："), edit("折扣率", DBEdit::Money));
    rl->addRow(S("最大透支金额："), edit("最大透支金额", DBEdit::Money));
    auto *state = new QGroupBox(S("会员卡状态描述"), panel);
    auto *sl = new QVBoxLayout(state);
    sl->addWidget(edit("状态描述"));
    auto *row = new QHBoxLayout(panel);
    row->addLayout(form);
    auto *right = new QVBoxLayout;
    right->addWidget(rights);
    right->addWidget(state);
    row->addLayout(right);
    auto *l = new QVBoxLayout(page);
    l->addWidget(panel);
    l->addStretch(1);
    return page;
}

// Frames either history grid in the same way. The dates play no part in what is shown:
// ListViewSelectItem asks for all rows of the card.
QWidget *TfrmMemberInfo::historyPage(DBGrid *grid)
{
    auto *page = new QWidget(this);
    // The date boxes and their button do nothing; the dates are disabled.
    auto *bar = new QHBoxLayout;
    for (const char *caption : {"起始日期：", "截止日期："}) {
        bar->addWidget(new QLabel(S(caption), page));
        auto *date = new QDateEdit(QDate::currentDate(), page);
        date->setEnabled(false);
        m_controls << date;
        bar->addWidget(date);
    }
    bar->addWidget(new QPushButton(S("查询(&S)"), page));
    bar->addStretch(1);
    auto *l = new QVBoxLayout(page);
    l->addLayout(bar);
    l->addWidget(grid, 1);
    return page;
}

void TfrmMemberInfo::ListViewSelectItem(int index)
{
    // The list reports -1 when it has no current row, and item() would then return null below.
    if (index < 0 || index >= PageControl->count()) return;
    PageControl->setCurrentIndex(index);
    LabelCaption->setText(ListView->item(index)->text());
    // The history is read afresh each time its row becomes current, with the CardNo of that
    // moment; pages 0 and 1 need no query. ID and 帐单号 settle the order of rows with equal times.
    if (index == 2)
        DMod->RunQuery(DMod->ADOQueryMC_PlusMoneyHIS,
                       S("SELECT * FROM T_会员卡充值记录明细 WHERE 会员卡编号 = :c ORDER BY 日期, ID"), {{S("c"), CardNo}}, true);
    else if (index == 3)
        DMod->RunQuery(DMod->ADOQueryMC_ConsumeHIS, S("SELECT * FROM T_帐单库 WHERE 会员卡编号 = :c ORDER BY 结算时间, 帐单号"),
                       {{S("c"), CardNo}}, true);
}

void TfrmMemberInfo::ToolButton5Click()
{
    // The search reopens the member datasets: the view and its card number
    // follow the member chosen there.
    TfrmFindMember find(this, DMod->ADOQueryMemberInfo, DMod->ADOQueryMemberCard, 0);
    // The dialog's result is not needed: a new choice arrives through the dataset signals that the
    // constructor connected.
    dlg::showModal(&find);
}

} // namespace ktv::reception
