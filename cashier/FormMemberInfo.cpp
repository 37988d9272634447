/*
 * Shows one member's file and card state from two datasets of the data module, and lets the
 * operator change the state, find another member or have the card written. The datasets are loaded
 * before the window shows them, the edits are bound to their columns, and ShowCardState derives
 * the buttons and the status text from the current card row. Changing the state and finding a
 * member therefore both end in ShowCardState. Closing the window closes the datasets, so the next
 * opening has to load them again.
 */
#include "cashier/FormMemberInfo.h"
#include "cashier/DataModule.h"
#include "cashier/FormMemCardInfo.h"
#include "platform/Application.h"
#include "shared/DragHandle.h"
#include "shared/FormFindMember.h"
#include "shared/MemberCards.h"
#include "shared/cards/FormInsertICCardWait.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::cashier {
using namespace ktv::shared;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
const QString kTitle = S("Travok娱乐管理");

// Both datasets with the rows of one card number.
void loadMemberDatasets(TDMod *dm, const QString &cardNo)
{
    // The number travels as parameter :c and needs no quoting. If the member query throws, the
    // card query is not run and the exception goes to the caller.
    dm->RunQuery(dm->ADOQueryMemberInfo, S("SELECT * FROM T_会员档案 WHERE 会员卡编号 = :c"), {{S("c"), cardNo}}, true);
    dm->RunQuery(dm->ADOQueryMemberCard, S("SELECT * FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), cardNo}}, true);
}
} // namespace

TfrmMemberInfo::TfrmMemberInfo(QWidget *owner) : TfrmMemberInfo(owner, QString())
{
    try {
        // A key that matches no card: both datasets open and empty.
        loadMemberDatasets(m_dm, S("ADSEFE"));
    } catch (...) {
        showCaughtException();
    }
    // CardNo follows the text of DBEditMemberID, so it is cleared after the load and not before
    // it.
    CardNo.clear();
    ShowCardState();
}

// Expects both datasets to be loaded already: it runs no query of its own. build has to come
// before ShowCardState, which works on the widgets created there.
TfrmMemberInfo::TfrmMemberInfo(QWidget *owner, const QString &cardNo)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), CardNo(cardNo.trimmed()), m_dm(DMod)
{
    setObjectName(S("TfrmMemberInfo"));
    setWindowTitle(S("会员资料"));
    setFont(uiFont(10));
    build();
    ToolBtnSave->setChecked(false);
    ToolBtnSave->setText(S("修改"));
    ShowCardState();
}

void TfrmMemberInfo::build()
{
    resize(640, 460);
    QWidget *titleBar = titleStrip(this, windowTitle(), nullptr);

    ToolButton5 = textToolButton(this, "ToolButton5", S("查找"));
    ToolBtnMarkCard = textToolButton(this, "ToolBtnMarkCard", S("制卡"));
    ToolBtn_CardStateSet_Losted = textToolButton(this, "ToolBtn_CardStateSet_Losted", S("挂失"), true);
    ToolBtn_CardStateSet_Fize = textToolButton(this, "ToolBtn_CardStateSet_Fize", S("冻结"), true);
    ToolBtn_CardStateSet_Logoff = textToolButton(this, "ToolBtn_CardStateSet_Logoff", S("注销"), true);
    int tag = 1;
    // The tags 1, 2 and 3 are the values of 状态代码 the buttons stand for, so the order of
    // stateButtons() carries meaning: the click handler sends the tag as the new state, and
    // ShowCardState picks the button at state - 1.
    for (QToolButton *b : stateButtons()) b->setProperty("tag", tag++);
    // Saving belongs to the card editor: the window shows the member only.
    ToolBtnSave = textToolButton(this, "ToolBtnSave", S("保存"), true);
    ToolBtnSave->hide();
    BtnClose = textToolButton(this, "BtnClose", S("关闭"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(ToolButton5);
    bar->addWidget(ToolBtnMarkCard);
    bar->addSpacing(12);
    for (QToolButton *b : stateButtons()) bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(BtnClose);

    PanelTitleState = new QLabel(S("会员卡状态："), this);
    PanelTitleState->setObjectName(S("PanelTitleState"));
    PanelStateDesc = new QLabel(this);
    PanelStateDesc->setObjectName(S("PanelStateDesc"));
    PanelStateDesc->setAutoFillBackground(true);
    PanelStateDesc->setMinimumHeight(28);
    PanelStateDesc->setFont(uiFont(11, true));
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(PanelTitleState);
    stateRow->addWidget(PanelStateDesc, 1);

    auto *grid = new QGridLayout;
    int i = 0;
    // Places label and edit pairs two to a row: i = 0 goes to row 0, columns 0 and 1; i = 1 to row
    // 0, columns 2 and 3; i = 2 starts row 1. The eighteen fields below fill nine rows in the
    // order of the calls.
    auto field = [&](Dataset *ds, const char *column, const char *caption, DBEdit::Kind kind = DBEdit::Text) {
        auto *e = new DBEdit(ds, S(column), this, kind);
        e->setReadOnly(true);
        grid->addWidget(new QLabel(S(caption), this), i / 2, (i % 2) * 2);
        grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
        ++i;
        return e;
    };
    DBEditMemberID = field(m_dm->ADOQueryMemberInfo, "会员卡编号", "会员卡编号：");
    DBEditMemberID->setObjectName(S("DBEditMemberID"));
    for (const auto &[column, caption] : {std::pair{"姓名", "姓名："}, std::pair{"性别", "性别："}, std::pair{"称谓", "称谓："},
                                          std::pair{"出生日期", "出生日期："}, std::pair{"证件号码", "证件号码："},
                                          std::pair{"城市", "所在地区："}, std::pair{"手机", "移动电话："},
                                          std::pair{"工作单位", "工作单位："}, std::pair{"职务", "职务："},
                                          std::pair{"单位地址", "地址1："}, std::pair{"备注", "备注信息："}})
        field(m_dm->ADOQueryMemberInfo, column, caption);
    for (const auto &[column, caption] : {std::pair{"类别名称", "会员卡类别："}, std::pair{"发卡日期", "发卡日期："},
                                          std::pair{"截止日期", "截止日期："}, std::pair{"积分", "积分："}})
        field(m_dm->ADOQueryMemberCard, column, caption);
    for (const auto &[column, caption] : {std::pair{"余额", "余额："}, std::pair{"累计消费金额", "累计消费："}})
        field(m_dm->ADOQueryMemberCard, column, caption, DBEdit::Money);

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 8);
    all->addWidget(titleBar);
    all->addLayout(bar);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(10, 4, 10, 0);
    inner->addLayout(stateRow);
    inner->addLayout(grid);
    inner->addStretch();
    all->addLayout(inner, 1);

    // clicked is sent for the operator's clicks but not for setChecked, so ShowCardState and the
    // undo steps of the handler can move the buttons without calling the handler again.
    for (QToolButton *b : stateButtons())
        connect(b, &QToolButton::clicked, this, [this, b] { ToolBtn_CardStateSet_LostedClick(b); });
    connect(ToolButton5, &QToolButton::clicked, this, &TfrmMemberInfo::ToolButton5Click);
    connect(ToolBtnMarkCard, &QToolButton::clicked, this, &TfrmMemberInfo::ToolBtnMarkCardClick);
    connect(BtnClose, &QToolButton::clicked, this, [this] { done(mrCancel); });
    // Keeps CardNo on the member shown when the datasets move to another one, so that writing a
    // card uses the number on the screen.
    connect(DBEditMemberID, &QLineEdit::textChanged, this, [this](const QString &t) { CardNo = t.trimmed(); });
}

void TfrmMemberInfo::enableCardActions()
{
    // Without a card there is nothing to set or write.
    const bool card = m_dm->ADOQueryMemberCard->isActive() && !m_dm->ADOQueryMemberCard->isEmpty();
    for (QToolButton *b : stateButtons()) b->setEnabled(card);
    ToolBtnMarkCard->setEnabled(card);
}

void TfrmMemberInfo::ShowCardState()
{
    PanelTitleState->show();
    const QStringList captions{S("挂失"), S("冻结"), S("注销")};
    // All three buttons are reset first, since the former state may have left one pressed with its
    // release caption.
    for (int i = 0; i < 3; ++i) {
        stateButtons()[i]->setChecked(false);
        stateButtons()[i]->setText(captions[i]);
    }
    enableCardActions();
    Dataset *card = m_dm->ADOQueryMemberCard;
    if (!card->isActive() || card->isEmpty()) return;
    struct Look {
        const char *release, *text, *colour;
    };
    static const Look looks[] = {{nullptr, "此会员卡可正常使用。", "#E6FBE1"},
                                 {"解除挂失", "此会员卡已经申请挂失，不能使用。", "#FFC1C1"},
                                 {"解除冻结", "此会员卡已经被冻结，不能使用。", "#D3DFFA"},
                                 {"恢复使用", "此会员卡已经被注销，不能使用。", "#F5F7F8"}};
    // looks is indexed by this code, so it is checked against 0 to 3 before use. For state 2 the
    // second button is shown pressed as 解除冻结 and the panel gets the frozen text and colour; state
    // 0 presses none.
    const int state = card->field(S("状态代码")).asInt();
    if (state < 0 || state > 3) return;
    if (state > 0) {
        stateButtons()[state - 1]->setChecked(true);
        stateButtons()[state - 1]->setText(S(looks[state].release));
    }
    PanelStateDesc->setText(S(looks[state].text));
    PanelStateDesc->setStyleSheet(S("background: %1;").arg(S(looks[state].colour)));
}

bool TfrmMemberInfo::CheckMemberRight()
{
    if (m_dm->RightMember) return true;
    dlg::showMessage(this, S("对不起，您没有针对【会员卡业务】的操作权限。"), kTitle, MsgIcon::Error);
    return false;
}

// Asks nothing and returns true in either case; edits are discarded so that a find or a card write
// does not start from a half-edited row.
bool TfrmMemberInfo::ConfirmUnsavedChanges()
{
    Dataset *card = m_dm->ADOQueryMemberCard, *info = m_dm->ADOQueryMemberInfo;
    if (!card->isModified() && !info->isModified()) return true;
    // The window edits nothing; a dataset an opener left in editing is dropped.
    card->cancel();
    info->cancel();
    return true;
}

// A checkable button has toggled by the time clicked arrives, so isChecked() is already the wanted
// position and each early exit has to flip it back. Pressed asks for the button's own state,
// released asks for 0: with a card in state 1, clicking the first button releases it and asks for
// 0, while clicking the second asks for 2.
void TfrmMemberInfo::ToolBtn_CardStateSet_LostedClick(QToolButton *button)
{
    const bool pressed = button->isChecked();
    if (!CheckMemberRight()) {
        button->setChecked(!pressed);
        return;
    }
    Dataset *card = m_dm->ADOQueryMemberCard;
    if (!card->isActive() || card->isEmpty()) {
        button->setChecked(!pressed);
        return;
    }
    const int newState = pressed ? button->property("tag").toInt() : 0;
    const int shownState = card->field(S("状态代码")).asInt();
    const QString caption = button->text();
    if (!dlg::askYesNo(this, S("是否设置此会员卡为【") + caption + S("】状态？"), kTitle)) {
        button->setChecked(!pressed);
        return;
    }
    const QString cardNo = card->field(S("会员卡编号")).asTrimmed();
    try {
        const Outcome o = setCardState(m_dm->ADOConnection, cardNo, shownState, newState, caption, m_dm->UserName,
                                       m_dm->UserID);
        if (o.done()) dlg::showMessage(this, S("操作成功！"), S("Yestra"), MsgIcon::Information);
        else dlg::showMessage(this, o.reason, kTitle, MsgIcon::Warning);
        // Requeried after a refusal too, so the buttons return to the stored state and not to the
        // position clicked.
        card->requery();
    } catch (...) {
        showCaughtException();
    }
    ShowCardState();
}

void TfrmMemberInfo::ToolButton5Click()
{
    ConfirmUnsavedChanges();
    TfrmFindMember find(nullptr, m_dm->ADOQueryMemberInfo, m_dm->ADOQueryMemberCard, 0);
    dlg::showModal(&find);
    ShowCardState();
}

void TfrmMemberInfo::ToolBtnMarkCardClick()
{
    if (!CheckMemberRight()) return;
    ConfirmUnsavedChanges();
    if (CardNo.isEmpty()) return;
    // A copy, because CardNo follows the edit while the callback below refers to the number during
    // further dialogs. The callback gives 0 with the serial filled in, or 1 to give up.
    const QString cardNo = CardNo;
    makeContactlessMemberCard(this, m_dm, cardNo, [this, &cardNo](quint32 &serial) {
        TfrmInsertICWait prompt(this, cardNo);
        if (dlg::showModal(&prompt) != mrOk) return 1;   // left with Esc
        serial = prompt.CardSerial;
        return 0;
    });
}

void TfrmMemberInfo::done(int r)
{
    for (Dataset *d : {m_dm->ADOQueryMC_ConsumeHIS, m_dm->ADOQueryMC_PlusMoneyHIS, m_dm->ADOQueryMemberCard,
                       m_dm->ADOQueryMemberInfo})
        d->close();
    KDialog::done(r);
}

int showMemberInfoForCard(QWidget *owner, const QString &cardNo)
{
    try {
        loadMemberDatasets(DMod, cardNo.trimmed());
    } catch (...) {
        showCaughtException();
        return 0;
    }
    // Both rows are needed: a card without a member file is refused like an unknown number. The
    // test comes before the window is built because its constructor takes loaded data for granted.
    if (DMod->ADOQueryMemberCard->isEmpty() || DMod->ADOQueryMemberInfo->isEmpty()) {
        dlg::showMessage(owner, S("没有找到符合条件的会员！"), kTitle, MsgIcon::Information);
        return 0;
    }
    TfrmMemberInfo w(owner, cardNo.trimmed());
    return dlg::showModal(&w);
}

} // namespace ktv::cashier
