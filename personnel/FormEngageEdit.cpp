/*
 * Edits applicant records, either the current one or, with mode 1, a new one that gets its file
 * number at once. Binder links the widgets to the data module's applicant dataset, and changes
 * stay pending there until Save posts them or Discard cancels them. m_newRow marks a row whose
 * number was drawn here but not yet posted, so that Discard can report the number as unused.
 */
#include "personnel/FormEngageEdit.h"
#include "personnel/DataModule.h"
#include "platform/Clock.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmEngageEdit::TfrmEngageEdit(QWidget *owner, int mode)
    : TRecordEditor(owner, "TfrmEngageEdit", QStringLiteral("应聘档案编辑"), DMod->ADOQueryEngageLib,
                    QStringLiteral("当前应聘档案内容已经发生改变，是否保存其设置？"))
{
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *basic = new QWidget(PageControl1);
    auto *g = new QGridLayout(basic);
    EditFileNo = addEdit(g, 0, 0, QStringLiteral("应聘建档编号"), QStringLiteral("应聘建档编号："), true);
    addDate(g, 0, 1, QStringLiteral("应聘日期"), QStringLiteral("应聘日期："));
    EditName = addEdit(g, 0, 2, QStringLiteral("姓名"), QStringLiteral("姓名："));
    CBDept = addCombo(g, 1, 0, QStringLiteral("应聘部门"), QStringLiteral("应聘部门："),
                      DMod->GetDeptList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), false);
    CBPost = addCombo(g, 1, 1, QStringLiteral("应聘职务"), QStringLiteral("应聘职务："),
                      DMod->GetPostList(QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), false);
    addEdit(g, 1, 2, QStringLiteral("期望工资"), QStringLiteral("期望工资："));
    addPersonalFields(g, 2);
    PageControl1->addTab(basic, QStringLiteral("   基本信息   "));
    PageControl1->addTab(addMemo(PageControl1, QStringLiteral("个人简历")), QStringLiteral("   个人简历   "));
    layout->addWidget(PageControl1);

    auto *buttons = new QHBoxLayout;
    BtnAdd = makeButton(this, "BtnAdd", QStringLiteral("添加(&A)"));
    BtnSave = makeButton(this, "BtnSave", QStringLiteral("保存(&S)"));
    BtnOK = makeButton(this, "BtnOK", QStringLiteral("确定"));
    BtnCancel = makeButton(this, "BtnCancel", QStringLiteral("取消"));
    buttons->addStretch();
    for (QPushButton *b : {BtnAdd, BtnSave, BtnOK, BtnCancel}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // Without the right to create applicants the editor still opens, but adding is disabled and
    // the binder is told to hide personal data. This precedes the refresh that fills the widgets.
    BtnAdd->setEnabled(DMod->CanCreateApplicant);
    Binder->setHidePersonal(!DMod->CanCreateApplicant);

    connect(BtnAdd, &QPushButton::clicked, this, &TfrmEngageEdit::BtnAddClick);
    connect(BtnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(BtnOK, &QPushButton::clicked, this, &TfrmEngageEdit::OkClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(CBDept, &QComboBox::currentTextChanged, this, &TfrmEngageEdit::CBDeptChange);
    // The pinyin initials follow the name while the row is edited.
    connect(EditName, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_ds->isModified()) m_ds->setValue(QStringLiteral("姓名拼音"), TDModCore::GetPinyinInitials(t));
    });

    // Done last, because NewApplicant refreshes widgets that must already be bound. A false result
    // means no row was appended.
    if (mode == 1) m_started = NewApplicant();
    Binder->refresh();
}

bool TfrmEngageEdit::NewApplicant()
{
    // Pending changes of the current row are saved first, since append moves on to another row.
    if (m_ds->isModified() && !Save()) return false;
    if (!m_ds->isActive())
        DMod->RunQuery(m_ds, QStringLiteral("SELECT * FROM E_应聘档案 WHERE 应聘建档编号 = ''"), true);
    const QString no = DMod->GetNextApplicantFileNo(1);
    // Checked before append, so running out of a number leaves no half-made row behind.
    if (no.isEmpty()) return false;
    m_ds->append();
    m_newRow = true;
    m_ds->setValue(QStringLiteral("应聘建档编号"), no);
    m_ds->setValue(QStringLiteral("应聘日期"), Clock::today());
    m_ds->setValue(QStringLiteral("入团否"), 0);
    m_ds->setValue(QStringLiteral("入党否"), 0);
    m_ds->setValue(QStringLiteral("应聘受理否"), 0);
    Binder->refresh();
    // Marks the number, date and zero flags as the starting state, so an untouched new record does
    // not count as changed.
    markUnchanged();
    return true;
}

void TfrmEngageEdit::BtnAddClick()
{
    if (NewApplicant()) EditFileNo->setFocus();
}

// Refills the posts for the chosen department and keeps the selected post if the new list has it.
// Otherwise findText gives -1 and the box shows no selection. Signals are blocked so that clearing
// and refilling are not reported as choices by the user.
void TfrmEngageEdit::CBDeptChange()
{
    const QString keep = CBPost->currentText();
    const QSignalBlocker block(CBPost);
    CBPost->clear();
    CBPost->addItems(DMod->GetPostList(CBDept->currentText()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    CBPost->setCurrentIndex(CBPost->findText(keep));
}

bool TfrmEngageEdit::Save()
{
    if (!m_ds->isModified()) return true;
    m_ds->post();
    // Cleared only after post, so if posting throws, the row still counts as new and Discard can
    // handle its number.
    m_newRow = false;
    return true;
}

void TfrmEngageEdit::Discard()
{
    // Must be read before cancel, which ends the insert state. Both conditions are needed: a row
    // that was already posted keeps its number.
    const bool wasNew = m_ds->state() == Dataset::Insert && m_newRow;
    m_ds->cancel();
    if (wasNew) DMod->GetNextApplicantFileNo(0);
    m_newRow = false;
}

} // namespace ktv::personnel
