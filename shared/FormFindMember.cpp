/*
 * Searches for a member and hands the chosen one back, working on two datasets that belong to the
 * caller. A search fills both datasets, reveals the grid and enables OK. Confirming a row loads
 * both again for that one card number, then either keeps the name and number as results or passes
 * the number to OpenMember. Nothing here restores the datasets on cancel, so they keep the rows of
 * the last search.
 */
#include "shared/FormFindMember.h"
#include "platform/Application.h"
#include "shared/MemberCards.h"
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
const QString kTitle = S("Travok娱乐管理");
constexpr int kShortHeight = 190;   // the boxes alone
constexpr int kTallHeight = 420;    // with the result grid
} // namespace

TfrmFindMember::TfrmFindMember(QWidget *owner, Dataset *memberInfo, Dataset *memberCard, int mode)
    : KDialog(owner), Mode(mode), m_info(memberInfo), m_card(memberCard)
{
    setObjectName(S("TfrmFindMember"));
    setWindowTitle(S("查找会员"));
    setFont(uiFont(10));
    auto *boxes = new QGridLayout;
    auto box = [&](const char *name, const char *caption, int row) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // Lets eventFilter see the focus entering this box, which is what empties the other
        // criteria.
        e->installEventFilter(this);
        boxes->addWidget(new QLabel(S(caption), this), row, 0);
        boxes->addWidget(e, row, 1);
        return e;
    };
    EditMemberCardNo = box("EditMemberCardNo", "会员卡号：", 0);
    EditMemberName = box("EditMemberName", "会员姓名：", 1);
    EditMemberCertfID = box("EditMemberCertfID", "证件号码：", 2);
    CheckBox1 = new QCheckBox(S("使用模糊查找(&T)"), this);
    CheckBox1->setObjectName(S("CheckBox1"));
    CheckBox1->setChecked(true);
    boxes->addWidget(CheckBox1, 3, 1);
    BtnFind = new QPushButton(S("查找(&F)"), this);
    BtnFind->setObjectName(S("BtnFind"));
    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(S("BtnOK"));
    // Stays disabled until a search succeeds. The double click on the grid leads to the same slot,
    // but the grid is hidden until then too.
    BtnOK->setEnabled(false);
    BtnCancel = new QPushButton(S("取消(&C)"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BtnFind, BtnOK, BtnCancel}) buttons->addWidget(b);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(boxes, 1);
    top->addLayout(buttons);

    DBGrid1 = new DBGrid(m_info,
                         {{S("会员卡编号"), S("会员卡号"), 80},
                          {S("姓名"), S("姓名"), 80},
                          {S("性别"), S("性别"), 40},
                          {S("证件号码"), S("证件号码"), 150},
                          {S("手机"), S("手机"), 100}},
                         this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(DBGrid1, 1);
    DBGrid1->hide();
    setFixedSize(460, kShortHeight);

    connect(BtnFind, &QPushButton::clicked, this, &TfrmFindMember::BtnFindClick);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmFindMember::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(DBGrid1, &QTableView::doubleClicked, this, &TfrmFindMember::BtnOKClick);
}

bool TfrmFindMember::eventFilter(QObject *watched, QEvent *event)
{
    // One criterion at a time: entering a box empties all three.
    if (event->type() == QEvent::FocusIn
        && (watched == EditMemberCardNo || watched == EditMemberName || watched == EditMemberCertfID))
        for (QLineEdit *e : {EditMemberCardNo, EditMemberName, EditMemberCertfID}) e->clear();
    // The event is passed on even after the boxes were emptied, so the box still takes the focus
    // in the usual way.
    return KDialog::eventFilter(watched, event);
}

// Replaces the rows of both datasets, so values needed from the old rows must be read before the
// call. Errors go up to the caller.
void TfrmFindMember::loadMember(const QString &cardNo)
{
    m_info->setSql(S("SELECT * FROM T_会员档案 WHERE 会员卡编号 = :c"));
    m_info->bind(S("c"), cardNo);
    m_info->open();
    m_card->setSql(S("SELECT * FROM T_会员卡信息 WHERE 会员卡编号 = :c"));
    m_card->bind(S("c"), cardNo);
    m_card->open();
}

void TfrmFindMember::BtnFindClick()
{
    bool found = false;
    try {
        // The query text and the parameters bound below come from the same filter; change them
        // together, or names and placeholders no longer match.
        const CardFilter f = memberSearchFilter(CheckBox1->isChecked(), EditMemberCardNo->text(), EditMemberName->text(),
                                                EditMemberCertfID->text());
        m_info->setSql(memberSearchSql(f));
        for (auto it = f.params.cbegin(); it != f.params.cend(); ++it) m_info->bind(it.key(), it.value());
        m_info->open();
        m_card->setSql(S("SELECT * FROM T_会员卡信息 WHERE 会员卡编号 = :c"));
        // Uses the first member found. Without one the card query still runs, with an empty
        // number, so the card rows of an earlier search do not stay behind.
        m_card->bind(S("c"), m_info->isEmpty() ? QString() : m_info->field(S("会员卡编号")).asTrimmed());
        m_card->open();
        // A member whose card has no row in the card table counts as not found.
        found = !m_info->isEmpty() && !m_card->isEmpty();
    } catch (...) {
        showCaughtException();
        return;
    }
    if (!found) {
        dlg::showMessage(this, S("没有找到符合条件的会员！"), kTitle, MsgIcon::Information);
        return;
    }
    DBGrid1->show();
    setFixedSize(width(), kTallHeight);
    BtnOK->setEnabled(true);
}

void TfrmFindMember::BtnOKClick()
{
    // Needed although the button starts disabled: after one successful search a later one may find
    // nothing, and the button and grid stay available.
    if (!m_info->isActive() || m_info->isEmpty()) {
        dlg::showMessage(this, S("没有【会员记录】，操作不能继续。"), kTitle, MsgIcon::Information);
        return;
    }
    // Both values are copied out here because loadMember replaces the rows they come from.
    const QString cardNo = m_info->field(S("会员卡编号")).asTrimmed();
    const QString name = m_info->field(S("姓名")).asTrimmed();
    try {
        loadMember(cardNo);
    } catch (...) {
        showCaughtException();
        return;
    }
    if (Mode == 1) {
        // The search disappears before the member view opens, and the dialog ends with mrOk once
        // OpenMember returns. MemberName and MemberCardNo are not filled in this mode.
        hide();
        if (OpenMember) OpenMember(cardNo);
        done(mrOk);
        return;
    }
    MemberName = name;
    MemberCardNo = cardNo;
    done(mrOk);
}

} // namespace ktv::shared
