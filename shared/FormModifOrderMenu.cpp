/*
 * Shows one order line with its present values beside editable new ones, and sends the new ones to
 * the ModificationMenu procedure. The constructor copies the values from the dataset's current
 * row, and the change signals are connected only after that, so OK stays disabled until something
 * is edited. BtnOKClick reads the widgets and goes back to the same row for the order number, so
 * the dataset must outlive the dialog and stay on that row. The giver is kept as code, " | ",
 * name, a form that the constructor, the picker and BtnOKClick have to share.
 */
#include "shared/FormModifOrderMenu.h"
#include "database/procs/BillProcs.h"
#include "platform/Application.h"
#include "shared/DModCore.h"
#include "shared/FormSelectMan.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {
const QString kTitle = QStringLiteral("Travok娱乐管理");
// The position is the code stored with the line: 0, 1 or 2. It is also the index in CBox_NowULType
// that is sent back as ulType, so the order must not change.
const QStringList kKinds{QStringLiteral("无赠提"), QStringLiteral("赠送"), QStringLiteral("提成")};

// Makes a field for an original value. Without focus it is skipped by Tab, which then moves only
// among the fields for the new values.
QLineEdit *shown(QWidget *parent, const char *name, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
} // namespace

TfrmModifOrderMenu::TfrmModifOrderMenu(QWidget *owner, const QString &accountNo, Dataset *line, TDModCore *dm)
    : KDialog(owner), AccountNo(accountNo), m_line(line), m_dm(dm ? dm : coreDMod())
{
    setObjectName(QStringLiteral("TfrmModifOrderMenu"));
    setWindowTitle(QStringLiteral("修改明细"));
    setFont(uiFont(10));
    // Reads from whichever row the dataset is on now; the names go through UTF-8 because they are
    // Chinese.
    const auto field = [line](const char *f) { return line->field(QString::fromUtf8(f)); };

    LabelAccountNo = new QLabel(accountNo, this);
    LabelAccountNo->setObjectName(QStringLiteral("LabelAccountNo"));
    LabelMenuName = new QLabel(field("菜品名称").asTrimmed(), this);
    LabelMenuName->setObjectName(QStringLiteral("LabelMenuName"));
    for (QLabel *l : {LabelAccountNo, LabelMenuName}) l->setFont(uiFont(11, true));

    const int kind = field("提赠方式代码").asInt();
    DBEdit1 = shown(this, "DBEdit1", QString::number(field("数量").asInt64()));
    DBEdit4 = shown(this, "DBEdit4", field("单价").asMoney().toString());
    DBEdit2 = shown(this, "DBEdit2", field("出品要求").asTrimmed());
    // A code outside 0..2 shows as blank here and as no selection in CBox_NowULType below, instead
    // of indexing past the list.
    EditSourceULType = shown(this, "EditSourceULType", kind >= 0 && kind <= 2 ? kKinds[kind] : QString());
    DBEdit3 = shown(this, "DBEdit3", field("提赠人姓名").asTrimmed());

    Edit_NowCount = new QLineEdit(QString::number(field("数量").asInt64()), this);
    Edit_NowCount->setObjectName(QStringLiteral("Edit_NowCount"));
    Edit_NowCount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), Edit_NowCount));
    UpDown = new QSpinBox(this);
    UpDown->setObjectName(QStringLiteral("UpDown"));
    UpDown->setRange(1, 3256);
    // Clamped as a 64-bit number before the cast, so a large quantity cannot wrap in int: 2 stays
    // 2 and 0 becomes 1. BtnOKClick sends this control's value, not the text of Edit_NowCount.
    UpDown->setValue(int(std::clamp<qint64>(field("数量").asInt64(), 1, 3256)));
    Edit_NowPrice = new QLineEdit(field("单价").asMoney().toString(), this);
    Edit_NowPrice->setObjectName(QStringLiteral("Edit_NowPrice"));
    // The pattern limits the characters, not the form: "1.2.3" passes it too. That is why
    // BtnOKClick checks the result of the conversion.
    Edit_NowPrice->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\d.]*")), Edit_NowPrice));
    // Count and price are disabled, so the operator cannot edit them here and they keep the values
    // read from the line.
    for (QWidget *w : {static_cast<QWidget *>(Edit_NowCount), static_cast<QWidget *>(UpDown), static_cast<QWidget *>(Edit_NowPrice)})
        w->setEnabled(false);
    CBox_Request = new QComboBox(this);
    CBox_Request->setObjectName(QStringLiteral("CBox_Request"));
    CBox_Request->setEditable(true);
    CBox_Request->addItems({QStringLiteral("打包"), QStringLiteral("加辣"), QStringLiteral("少盐"), QStringLiteral("加冰"),
                            QStringLiteral("打包；加冰"), QStringLiteral("打包；加辣"), QStringLiteral("打包；加辣；少盐")});
    // Must follow addItems: filling an empty combo box selects its first item, which would leave
    // "打包" in the edit instead of the line's own request.
    CBox_Request->setEditText(field("出品要求").asTrimmed());
    // A QLineEdit cuts text that is already longer, so a request of 60 characters would be shown,
    // and later sent, as its first 50.
    CBox_Request->lineEdit()->setMaxLength(50);
    CBox_NowULType = new QComboBox(this);
    CBox_NowULType->setObjectName(QStringLiteral("CBox_NowULType"));
    CBox_NowULType->addItems(kKinds);
    CBox_NowULType->setCurrentIndex(kind >= 0 && kind <= 2 ? kind : -1);
    QString man = field("提赠人代码").asTrimmed() + QStringLiteral(" | ") + field("提赠人姓名").asTrimmed();
    // A line without a giver yields just the separator, which trims to "|"; the field is then left
    // empty so that BtnOKClick sees no giver.
    if (man.trimmed() == QLatin1String("|")) man.clear();
    Edit_NowULMan = new QLineEdit(man, this);
    Edit_NowULMan->setObjectName(QStringLiteral("Edit_NowULMan"));
    // Filled only from the line or the picker, because BtnOKClick cuts the text at fixed positions
    // and free typing could break them.
    Edit_NowULMan->setReadOnly(true);
    BtnSelectMan = new QPushButton(QStringLiteral("..."), this);
    BtnSelectMan->setObjectName(QStringLiteral("BtnSelectMan"));
    BtnOK = new QPushButton(QStringLiteral("确认修改"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("帐单号："), this));
    head->addWidget(LabelAccountNo);
    head->addSpacing(24);
    head->addWidget(new QLabel(QStringLiteral("菜品名称："), this));
    head->addWidget(LabelMenuName);
    head->addStretch();
    auto *grid = new QGridLayout;
    // The list position is the grid row. UpDown and BtnSelectMan are placed by number in rows 0
    // and 4 below, so moving the count or giver row means changing those numbers as well.
    const QList<std::tuple<QString, QWidget *, QString, QWidget *>> rows{
        {QStringLiteral("原数量："), DBEdit1, QStringLiteral("修改数量："), Edit_NowCount},
        {QStringLiteral("原单价："), DBEdit4, QStringLiteral("修改单价："), Edit_NowPrice},
        {QStringLiteral("原出品要求："), DBEdit2, QStringLiteral("修改出品要求："), CBox_Request},
        {QStringLiteral("原题赠方式："), EditSourceULType, QStringLiteral("修改题赠方式："), CBox_NowULType},
        {QStringLiteral("原提赠人："), DBEdit3, QStringLiteral("修改提赠人："), Edit_NowULMan}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(new QLabel(std::get<0>(rows[r]), this), r, 0);
        grid->addWidget(std::get<1>(rows[r]), r, 1);
        grid->addWidget(new QLabel(std::get<2>(rows[r]), this), r, 2);
        grid->addWidget(std::get<3>(rows[r]), r, 3);
    }
    grid->addWidget(UpDown, 0, 4);
    grid->addWidget(BtnSelectMan, 4, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TfrmModifOrderMenu::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BtnSelectMan, &QPushButton::clicked, this, &TfrmModifOrderMenu::BtnSelectManClick);
    // These connections share one slot, since it does not matter which value changed.
    connect(Edit_NowCount, &QLineEdit::textChanged, this, &TfrmModifOrderMenu::Edit_NowCountChange);
    connect(Edit_NowPrice, &QLineEdit::textChanged, this, &TfrmModifOrderMenu::Edit_NowCountChange);
    connect(CBox_Request, &QComboBox::editTextChanged, this, &TfrmModifOrderMenu::Edit_NowCountChange);
    connect(CBox_NowULType, &QComboBox::currentIndexChanged, this, &TfrmModifOrderMenu::Edit_NowCountChange);
    connect(Edit_NowULMan, &QLineEdit::textChanged, this, &TfrmModifOrderMenu::Edit_NowCountChange);
    FormActivate();
}

// Called at the end of the constructor, so OK starts disabled whatever the setup did.
void TfrmModifOrderMenu::FormActivate() { BtnOK->setEnabled(false); }

// OK is only switched on here: typing a value and then restoring the old one leaves it enabled.
void TfrmModifOrderMenu::Edit_NowCountChange() { BtnOK->setEnabled(true); }

// Offers the list that fits the chosen kind: 2 picks from the commission list under its own title,
// 1 from the privileged one. With 0 or no selection there is no giver to choose and the click does
// nothing. Setting the text fires textChanged, which enables OK.
void TfrmModifOrderMenu::BtnSelectManClick()
{
    const int kind = CBox_NowULType->currentIndex();
    if (kind != 1 && kind != 2) return;
    TfrmSelectMan pick(this, kind == 2 ? m_dm->GetCommissionManList(true) : m_dm->GetPrivilegedManList(1, true));
    if (kind == 2) pick.setWindowTitle(CommissionPickerTitle);
    if (dlg::showModal(&pick) == mrOk) Edit_NowULMan->setText(pick.SelectedCode + QStringLiteral(" | ") + pick.SelectedName);
}

// Asks first, then checks the giver, and closes with mrOk only when the procedure reports success.
// After a refusal the dialog stays open with the entries as they were.
void TfrmModifOrderMenu::BtnOKClick()
{
    if (!dlg::askYesNo(this, QStringLiteral("是否【确认】您所做的修改？"), kTitle, MsgIcon::Warning)) return;
    const int kind = CBox_NowULType->currentIndex();
    QString code, name;
    // The giver is read only for kinds 1 and 2. For other kinds code and name stay empty, so a
    // name still shown in the field is not sent.
    if (kind == 1 || kind == 2) {
        const QString man = Edit_NowULMan->text();
        // The code takes six characters and the separator three: "000123 | 李四" gives "000123" and
        // "李四". An empty field gives two empty strings and is refused below.
        code = man.left(6).trimmed();
        name = man.mid(9).trimmed();
        if (code.isEmpty() || name.isEmpty()) {
            dlg::showMessage(this, QStringLiteral("操作无法继续。\n\n当提赠方式为【赠送】或【提成】时，必选选择相应的【提赠人】。"), kTitle,
                             MsgIcon::Error);
            return;
        }
    }
    bool ok = false;
    Money price = Money::fromString(Edit_NowPrice->text().trimmed(), &ok);
    // A price text that is not an amount falls back to the price the line has now, so it neither
    // stops the change nor becomes zero.
    if (!ok) price = m_line->field(QStringLiteral("单价")).asMoney();
    // The line is identified by account number and 落单序号 together. max(kind, 0) turns "no
    // selection", -1, into 0, 无赠提. The logged-on operator's name and code go along with the
    // change.
    const Outcome changed = procs::ModificationMenu{.accountNo = AccountNo,
                                                    .orderNo = m_line->field(QStringLiteral("落单序号")).asInt64(),
                                                    .count = UpDown->value(), .price = price, .ulType = std::max(kind, 0),
                                                    .ulManName = name, .ulManId = code,
                                                    .markRequest = CBox_Request->currentText(),
                                                    .userName = m_dm->UserName, .userId = m_dm->UserID}
                                .call(m_dm->ADOConnection);
    if (changed.done()) {
        done(mrOk);
        return;
    }
    // The giver's limits, as the operator knows them; anything else (the
    // line changed or cancelled at another station) with its own reason.
    const bool giverLimit = changed.code == 3 || changed.code == 4;
    dlg::showMessage(this,
                     giverLimit ? QStringLiteral("修改明细失败，原因可能包含以下情况：\n\n1、修改后的赠送人可用赠送金额不足；\n2、修改后的赠送人可赠送的次数已达到限制。")
                                : QStringLiteral("修改明细失败：") + changed.reason,
                     kTitle, MsgIcon::Error);
}

} // namespace ktv::shared
