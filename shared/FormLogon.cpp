/*
 * Builds the logon dialog, fills it with the enabled operators of the role's table, and turns a
 * chosen entry and password into an operator in the data module. The constructor creates and
 * connects the widgets first and runs FormCreate last, which picks the avatar and caption and
 * loads the list. Entries have the form code, " | ", name, and the handlers cut them by position,
 * so loading and parsing must keep the same layout. Keypad digits go to the input that has, or
 * last had, the focus. TfrmConfirmLogon reuses the dialog with role -1 for a single fixed person
 * and changes only where table and code come from and what OK does.
 */
#include "shared/FormLogon.h"
#include "platform/Application.h"
#include "shared/DModCore.h"
#include "shared/FormInput.h"
#include "shared/Operators.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {
const QString kTitle = QStringLiteral("Travok娱乐管理");
const QString kWrong = QStringLiteral("用户不存在或密码不正确！请核对。");

// Both strings are object names that showLook compares with the labels the constructor made. The
// row number in kRoles is the Role value: Role 4 shows Image22 and highlights Label25, "会员卡管理". A
// new role needs a row here and a wider range check in FormCreate.
struct RoleLook { const char *avatar; const char *caption; };
// Avatar shown and module caption highlighted for each role.
const RoleLook kRoles[] = {
    {"ImageUser", "Label21"}, {"Image18", "Label22"}, {"Image19", "Label23"}, {"Image20", "Label24"},
    {"Image22", "Label25"},   {"Image23", "Label26"}, {"Image21", "Label27"}, {"Image24", "Label29"},
};
} // namespace

void ClickLabel::mousePressEvent(QMouseEvent *e)
{
    // The slot is called directly, so Image19Click, with its boxes, finishes before QLabel gets to
    // see the press.
    if (e->button() == Qt::LeftButton) emit clicked();
    QLabel::mousePressEvent(e);
}

// Without a data module from the caller the dialog uses the common one from coreDMod(). The
// handlers still test m_dm for null before they use it.
TfrmLogon::TfrmLogon(QWidget *owner, int role, TDModCore *dm)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), Role(role), m_dm(dm ? dm : coreDMod())
{
    setObjectName(QStringLiteral("TfrmLogon"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setFixedSize(790, 600);
    setStyleSheet(QStringLiteral(
        "#TfrmLogon { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #1d3557, stop:1 #457b9d); }"
        "#TfrmLogon QLabel { color: white; }"
        // Boxes opened over the logon (password change, messages) keep their own colours.
        "#TfrmLogon QDialog QLabel { color: palette(window-text); }"
        "QLabel#Label3 { font-size: 22pt; font-weight: bold; }"
        "QFrame#PanelModules { background: rgba(255,255,255,30); border-radius: 6px; }"
        "QFrame#PanelKey QToolButton { min-width: 52px; min-height: 40px; font-size: 14pt; }"
        "#TfrmLogon QLabel[avatar=\"true\"] { background: #f1faee; color: #1d3557; border-radius: 8px; font-size: 16pt; }"));

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);

    auto *modules = new QFrame(this);
    modules->setObjectName(QStringLiteral("PanelModules"));
    auto *ml = new QVBoxLayout(modules);
    // Names and texts are paired by position, and the loop below counts to 9, so both arrays must
    // grow together with that number. The names must stay those used in kRoles, or the caption of
    // a role is no longer highlighted.
    const char *captionNames[] = {"Label21", "Label22", "Label23", "Label24", "Label2", "Label25", "Label26", "Label27", "Label29"};
    const char *captionTexts[] = {"收银结算管理", "咨客迎宾管理", "出品传菜管理", "人事考勤管理", "大堂落单",
                                  "会员卡管理", "后台营业查询分析", "仓库管理", "系统配置工具"};
    for (int i = 0; i < 9; ++i) {
        auto *l = new QLabel(QString::fromUtf8(captionTexts[i]), modules);
        l->setObjectName(QString::fromLatin1(captionNames[i]));
        l->setFont(uiFont(12));
        ml->addWidget(l);
        moduleCaptions << l;
    }
    ml->addStretch();

    const char *avatarNames[] = {"ImageUser", "Image17", "Image18", "Image19", "Image20", "Image21", "Image22", "Image23", "Image24"};
    for (const char *n : avatarNames) {
        auto *a = new ClickLabel(QStringLiteral("操作员"), this);
        a->setProperty("avatar", true);
        a->setObjectName(QString::fromLatin1(n));
        a->setFixedSize(81, 81);
        a->setAlignment(Qt::AlignCenter);
        a->setToolTip(QStringLiteral("单击此处修改密码"));
        a->setCursor(Qt::PointingHandCursor);
        // Each avatar starts hidden and showLook reveals the one that matches. As the avatar is
        // also the way into the password change, a dialog that shows no avatar offers no such
        // change by mouse.
        a->hide();
        connect(a, &ClickLabel::clicked, this, &TfrmLogon::Image19Click);
        avatars << a;
    }

    auto *label6 = new QLabel(QStringLiteral("操作员姓名："), this);
    label6->setObjectName(QStringLiteral("Label6"));
    CBoxUserName = new QComboBox(this);
    CBoxUserName->setObjectName(QStringLiteral("CBoxUserName"));
    CBoxUserName->setEditable(true);
    CBoxUserName->setInsertPolicy(QComboBox::NoInsert);
    CBoxUserName->setMaxVisibleItems(10);
    CBoxUserName->setMinimumWidth(260);
    auto *label5 = new QLabel(QStringLiteral("请输入密码："), this);
    label5->setObjectName(QStringLiteral("Label5"));
    auto *label1 = new QLabel(QStringLiteral("请输入登录密码："), this);
    label1->setObjectName(QStringLiteral("Label1"));
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setMinimumWidth(260);

    PanelKey = new QFrame(this);
    PanelKey->setObjectName(QStringLiteral("PanelKey"));
    auto *kg = new QGridLayout(PanelKey);
    kg->setSpacing(6);
    PanelKey->setFixedWidth(200);
    // SpeedButton2..4 are 1..3, SpeedButton5..11 are 4..9 and 0.
    for (int i = 0; i < 10; ++i) {
        // The first nine keys carry 1 to 9 and the tenth carries 0: i = 4 gives digit 5 in row 1,
        // column 1, and i = 9 gives digit 0 in row 3, column 0. SpeedButton2Click reads the digit
        // back from the "tag" property, not from the caption.
        const int tag = i < 9 ? i + 1 : 0;
        auto *b = new QToolButton(PanelKey);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 2));
        b->setText(QString::number(tag));
        b->setProperty("tag", tag);
        // A key that took the focus would draw it away from the input being filled, and
        // keypadTarget looks at the focus first.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, &TfrmLogon::SpeedButton2Click);
        kg->addWidget(b, i / 3, i % 3);
        digitKeys << b;
    }
    SpeedButton12 = new QToolButton(PanelKey);
    SpeedButton12->setObjectName(QStringLiteral("SpeedButton12"));
    SpeedButton12->setText(QStringLiteral("清除"));
    SpeedButton12->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton12, &QToolButton::clicked, this, &TfrmLogon::SpeedButton12Click);
    // Spans the two columns that the 0 key leaves free in the last row.
    kg->addWidget(SpeedButton12, 3, 1, 1, 2);

    ImageOK = new QPushButton(QStringLiteral("登 录"), this);
    ImageOK->setObjectName(QStringLiteral("ImageOK"));
    ImageCancel = new QPushButton(QStringLiteral("取 消"), this);
    ImageCancel->setObjectName(QStringLiteral("ImageCancel"));
    for (QPushButton *b : {ImageOK, ImageCancel}) {
        b->setMinimumSize(110, 40);
        b->setFont(uiFont(12, true));
        // In a QDialog an auto-default button becomes the default as soon as it has the focus.
        // Turning this off for both keeps Enter tied to ImageOK.
        b->setAutoDefault(false);
    }
    ImageOK->setDefault(true);
    // ImageOKClick is virtual, so this connection also reaches the override in TfrmConfirmLogon,
    // although it is made while only the base part exists.
    connect(ImageOK, &QPushButton::clicked, this, &TfrmLogon::ImageOKClick);
    connect(ImageCancel, &QPushButton::clicked, this, &TfrmLogon::ImageCancelClick);
    // Connected before FormCreate fills the box, so choosing the first operator there already
    // moves the focus to the password.
    connect(CBoxUserName, &QComboBox::currentIndexChanged, this, &TfrmLogon::CBoxUserNameChange);
    // The filters let eventFilter note which of the two inputs had the focus last.
    CBoxUserName->installEventFilter(this);
    EditPassword->installEventFilter(this);

    // Layout: title on top, module column left, logon panel right.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 20);
    root->addWidget(Label3);
    auto *body = new QHBoxLayout;
    body->addWidget(modules, 0);
    auto *panel = new QGridLayout;
    auto *avatarRow = new QHBoxLayout;
    avatarRow->addStretch();
    for (ClickLabel *a : avatars) avatarRow->addWidget(a);
    avatarRow->addStretch();
    panel->addLayout(avatarRow, 0, 0, 1, 2);
    panel->addWidget(label6, 1, 0);
    panel->addWidget(CBoxUserName, 1, 1);
    panel->addWidget(label5, 2, 0);
    panel->addWidget(EditPassword, 2, 1);
    panel->addWidget(label1, 3, 1);
    panel->addWidget(PanelKey, 4, 1, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ImageOK);
    buttons->addWidget(ImageCancel);
    panel->addLayout(buttons, 5, 0, 1, 2);
    body->addLayout(panel, 1);
    root->addLayout(body, 1);

    // Must stay last: it writes to the labels, the avatars and the user box created above.
    FormCreate();
}

QString TfrmLogon::table() const { return logonRoleTable(Role); }
QString TfrmLogon::entryTable(const QString &) const { return table(); }
QString TfrmLogon::entryCode(const QString &entry) const { return entry.left(6); }

// Matching is by object name, and a name that fits no label does nothing. Nothing is reset, so a
// second call with other names adds to the first look. The label's own style sheet takes
// precedence over the white text set for the whole dialog.
void TfrmLogon::showLook(const QString &avatar, const QString &caption)
{
    for (ClickLabel *a : avatars)
        if (a->objectName() == avatar) a->show();
    for (QLabel *l : moduleCaptions)
        if (l->objectName() == caption)
            l->setStyleSheet(QStringLiteral("color: red; font-weight: bold; background: white; border-radius: 3px;"));
}

void TfrmLogon::FormCreate()
{
    Label3->setText(QStringLiteral("Travok酒吧娱乐管理系统") + QLatin1Char(' ') + QStringLiteral("V6.1"));
    // The title is set in any case, but a role outside 0..7 ends here, before kRoles is indexed
    // and before any query. TfrmConfirmLogon relies on this: it passes -1 and fills the user box
    // itself.
    if (Role < 0 || Role > 7 || !m_dm) return;
    showLook(QString::fromLatin1(kRoles[Role].avatar), QString::fromLatin1(kRoles[Role].caption));
    // The table name is put into the text because SQL takes no parameter for an identifier. It
    // comes from logonRoleTable, not from input.
    m_dm->RunQuery(m_dm->ADOQuery,
                   QStringLiteral("SELECT 员工姓名, 员工代码 FROM %1 WHERE 启用状态 = 1 ORDER BY 员工代码").arg(table()),
                   true);
    QStringList entries;
    for (m_dm->ADOQuery->first(); !m_dm->ADOQuery->eof(); m_dm->ADOQuery->next())
        entries << m_dm->ADOQuery->field(QStringLiteral("员工代码")).asTrimmed() + QStringLiteral(" | ")
                       + m_dm->ADOQuery->field(QStringLiteral("员工姓名")).asTrimmed();
    // Sorts by the whole text with Qt's comparison, which replaces the order of the query. The
    // code leads each entry and so still decides the order.
    entries.sort();
    CBoxUserName->addItems(entries);
    if (!entries.isEmpty()) CBoxUserName->setCurrentIndex(0);
}

void TfrmLogon::CBoxUserNameChange() { EditPassword->setFocus(); }

bool TfrmLogon::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) m_lastInput = qobject_cast<QWidget *>(o);
    return KDialog::eventFilter(o, e);
}

// Returns one of the two inputs, or null while neither has had the focus. An editable combo box
// may report its inner line edit as the focus widget, so that counts as the box itself. With the
// focus elsewhere, on a button for instance, the input noted by eventFilter is used.
QWidget *TfrmLogon::keypadTarget() const
{
    QWidget *f = focusWidget();
    if (f == EditPassword || f == CBoxUserName || (CBoxUserName->lineEdit() && f == CBoxUserName->lineEdit()))
        return f == EditPassword ? static_cast<QWidget *>(EditPassword) : CBoxUserName;
    return m_lastInput;
}

void TfrmLogon::SpeedButton2Click()
{
    // sender() is set only while a signal is being handled, so a direct call of this slot does
    // nothing.
    auto *b = qobject_cast<QToolButton *>(sender());
    if (!b) return;
    const QString digit = QString::number(b->property("tag").toInt());
    QWidget *t = keypadTarget();
    // The digit goes to the end of the text, wherever the cursor stands.
    if (t == EditPassword) EditPassword->setText(EditPassword->text() + digit);
    else if (t == CBoxUserName) CBoxUserName->setEditText(CBoxUserName->currentText() + digit);
}

// Takes off one character per click, not the whole text: "1234" becomes "123".
void TfrmLogon::SpeedButton12Click()
{
    QWidget *t = keypadTarget();
    // chopped() must not be given more than the length, so for an empty text the amount drops from
    // 1 to 0.
    if (t == EditPassword) EditPassword->setText(EditPassword->text().chopped(qMin<qsizetype>(1, EditPassword->text().size())));
    else if (t == CBoxUserName) {
        const QString s = CBoxUserName->currentText();
        CBoxUserName->setEditText(s.left(qMax<qsizetype>(0, s.size() - 1)));
    }
}

void TfrmLogon::ImageOKClick()
{
    const QString entry = CBoxUserName->currentText();
    if (entry.isEmpty() || !m_dm) return;
    // The code is the first six characters and the name starts at the tenth, after " | ": "000123
    // | 张三" gives "000123" and "张三". A code typed alone is enough, since mid(9) is then empty and
    // the name comes from the password check.
    m_dm->UserID = entry.left(6);
    m_dm->UserName = entry.mid(9);
    QString name;
    if (checkOperatorPassword(m_dm->ADOConnection, table(), m_dm->UserID, EditPassword->text(), &name)) {
        m_dm->UserName = name;   // the name as the table has it
        done(mrOk);
        return;
    }
    dlg::showMessage(this, kWrong, kTitle, MsgIcon::Error);
    EditPassword->clear();
}

void TfrmLogon::ImageCancelClick() { done(mrCancel); }

// The base constructor runs FormCreate with role -1, so no operators are loaded and the box can be
// filled here with the one person. Code and name are trimmed before they are shown.
TfrmConfirmLogon::TfrmConfirmLogon(QWidget *owner, const QString &table, const QString &code, const QString &name,
                                   TDModCore *dm)
    : TfrmLogon(owner, -1, dm), m_table(table), m_code(code.trimmed())
{
    CBoxUserName->clear();
    // This text is for display; entryCode returns m_code instead of cutting it. With code "12" the
    // entry is "12 | 张三", and its first six characters would be "12 | 张".
    CBoxUserName->addItem(m_code + QStringLiteral(" | ") + name.trimmed());
    CBoxUserName->setCurrentIndex(0);
    CBoxUserName->setEnabled(false);
    EditPassword->setFocus();
}

// UserID and UserName in the data module stay those of the operator at work; the caller learns the
// outcome from mrOk alone.
void TfrmConfirmLogon::ImageOKClick()
{
    if (!m_dm || m_code.isEmpty()) return;
    if (checkOperatorPassword(m_dm->ADOConnection, m_table, m_code, EditPassword->text())) {
        done(mrOk);
        return;
    }
    dlg::showMessage(this, kWrong, kTitle, MsgIcon::Error);
    EditPassword->clear();
}

// Collects the new password first and checks the current one afterwards. Leaving the box by
// cancel, a mismatch or an empty password returns early and keeps what was typed in EditPassword,
// so the operator can click again.
void TfrmLogon::Image19Click()
{
    const QString entry = CBoxUserName->currentText();
    if (entry.isEmpty() || !m_dm) return;
    QString first, second;
    {
        TfrmInput box(this);
        box.setWindowTitle(QStringLiteral("当前用户：") + entry);
        box.Label->setText(QStringLiteral("修改密码:"));
        box.UpDown->hide();
        box.setMasked(true);
        box.Edit->setEditText(QString());
        box.Edit2->setEditText(QString());
        box.setMaxLength(8);
        box.showSecond(QStringLiteral("确认新密码:"));
        const int r = dlg::showModal(&box);
        first = box.text();
        second = box.text2();
        if (r != mrOk) return;
    }
    // Compared before the test for empty: "abc" and nothing is reported as a mismatch, and only
    // two empty texts reach the second message.
    if (first != second) {
        dlg::showMessage(this, QStringLiteral("两次新密码不一致！！！"), QStringLiteral("错误信息:"), MsgIcon::None);
        return;
    }
    if (first.isEmpty()) {
        dlg::showMessage(this, QStringLiteral("新密码不能为空！"), kTitle, MsgIcon::Error);
        return;
    }
    // The operator is only named here: nobody is logged on by a change.
    const QString table = entryTable(entry), code = entryCode(entry);
    // The && order matters: the new password is written only after the current one has been
    // accepted, and the change counts as done only when setOperatorPassword returns 1.
    if (checkOperatorPassword(m_dm->ADOConnection, table, code, EditPassword->text())
        && setOperatorPassword(m_dm->ADOConnection, table, code, first) == 1) {
        dlg::showMessage(this, QStringLiteral("密码修改成功！！！"), kTitle, MsgIcon::Error);
    } else {
        dlg::showMessage(this, kWrong, kTitle, MsgIcon::Error);
    }
    EditPassword->clear();
}

} // namespace ktv::shared
