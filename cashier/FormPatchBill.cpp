/*
 * Adds one hand-written charge to a room's bill. The constructor loads the pending lines into the
 * data module's dataset and appends a row that the controls write into directly, so the dialog
 * keeps no copy of the input. Leaving price or count recomputes the amount; confirming checks the
 * input, asks, looks at the room again, fills in the remaining columns and hands the row to
 * placeSupplementaryLine. Any end other than mrOk cancels a row still being edited.
 */
#include "cashier/FormPatchBill.h"
#include "cashier/Screens.h"
#include "database/SysOptions.h"
#include "database/procs/OrderProcs.h"
#include "platform/Clock.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ktv::cashier {

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

// The sort goes by character code and not by stroke or sound, so 个 (U+4E2A) comes first and 笔
// (U+7B14) last, whatever the order written here.
QStringList TfrmPatchBill::units()
{
    QStringList u{S("笔"), S("份"), S("个"), S("盘"), S("瓶"), S("支"), S("只")};
    u.sort();
    return u;
}

TfrmPatchBill::TfrmPatchBill(QObject *, const QString &accountNo, const QString &roomCode, const QString &roomName,
                             TDMod *dm)
    : KDialog(nullptr), AccountNo(accountNo), RoomCode(roomCode), RoomName(roomName), m_dm(dm ? dm : DMod),
      m_lines(m_dm->ADOQueryConsume)
{
    setObjectName(QStringLiteral("TfrmPatchBill"));
    setWindowTitle(S("补单"));
    setFixedSize(400, 270);

    // The room's pending lines of the bill, and one new row in edit.
    m_dm->RunQuery(m_lines,
                   S("SELECT * FROM T_消费明细库 WHERE 取消单否 = 0 AND 帐单号 = :b AND 房台代码 = :r "
                     "AND COALESCE(明细号, '') = '' ORDER BY 落单序号"),
                   {{S("b"), accountNo}, {S("r"), roomCode}}, true);
    // The new row is the current one from here on, so the defaults and the bound controls below
    // act on it and not on the loaded lines. The flags start at 0, the count at 1, price and
    // amount at zero.
    m_lines->append();
    m_lines->setValue(S("启用计入最低消费"), 0);
    m_lines->setValue(S("启用允许打折"), 0);
    m_lines->setValue(S("启用收取服务费"), 0);
    m_lines->setValue(S("单价"), Money().toVariant());
    m_lines->setValue(S("数量"), 1);
    m_lines->setValue(S("金额"), Money().toVariant());

    CBox_MenuType = new QComboBox(this);
    CBox_MenuType->setObjectName(QStringLiteral("CBox_MenuType"));
    CBox_MenuType->setEditable(true);
    // The category may be picked or typed, and typed text does not join the list. It starts empty;
    // BtnOKClick uses only its first two characters.
    CBox_MenuType->setInsertPolicy(QComboBox::NoInsert);
    CBox_MenuType->addItems(m_dm->GetMenuTypeList(true).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    CBox_MenuType->setCurrentIndex(-1);
    CBox_MenuType->setEditText(QString());
    DBEditName = new DBEdit(m_lines, S("菜品名称"), this);
    DBEditName->setObjectName(QStringLiteral("DBEditName"));
    DBEditName->setMaxLength(40);
    DBEditPrice = new DBEdit(m_lines, S("单价"), this, DBEdit::Money);
    DBEditPrice->setObjectName(QStringLiteral("DBEditPrice"));
    DBCBox_Unite = new DBComboBox(m_lines, S("单位"), units(), true, this);
    DBCBox_Unite->setObjectName(QStringLiteral("DBCBox_Unite"));
    DBCBox_Unite->lineEdit()->setMaxLength(8);
    DBEditCount = new DBEdit(m_lines, S("数量"), this, DBEdit::Integer);
    DBEditCount->setObjectName(QStringLiteral("DBEditCount"));
    DBEditMoney = new DBEdit(m_lines, S("金额"), this, DBEdit::Money);
    DBEditMoney->setObjectName(QStringLiteral("DBEditMoney"));
    DBEditMoney->setReadOnly(true);
    DBCheckBox1 = new DBCheckBox(m_lines, S("启用计入最低消费"), S("计入最低消费"), this);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox2 = new DBCheckBox(m_lines, S("启用收取服务费"), S("收取服务费"), this);
    DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
    DBCheckBox3 = new DBCheckBox(m_lines, S("启用允许打折"), S("允许打折"), this);
    DBCheckBox3->setObjectName(QStringLiteral("DBCheckBox3"));
    BtnOK = new QPushButton(S("确认落单"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(S("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) b->setAutoDefault(false);

    auto *grid = new QGridLayout;
    const QList<QPair<const char *, QWidget *>> rows{{"分类：", CBox_MenuType}, {"明细说明：", DBEditName},
                                                     {"单价：", DBEditPrice},   {"单位：", DBCBox_Unite},
                                                     {"数量：", DBEditCount},   {"金额：", DBEditMoney}};
    for (int i = 0; i < rows.size(); ++i) {
        auto *label = new QLabel(S(rows[i].first), this);
        label->setBuddy(rows[i].second);
        grid->addWidget(label, i, 0, Qt::AlignRight);
        grid->addWidget(rows[i].second, i, 1);
    }
    auto *flags = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(DBCheckBox1), static_cast<QWidget *>(DBCheckBox2),
                       static_cast<QWidget *>(DBCheckBox3)})
        flags->addWidget(w);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *l = new QVBoxLayout(this);
    l->addLayout(grid);
    l->addLayout(flags);
    l->addStretch(1);
    l->addLayout(buttons);

    // editingFinished comes when an edit loses the focus, which the Enter handling in eventFilter
    // also causes, so the amount follows either way of leaving price or count.
    connect(DBEditPrice, &QLineEdit::editingFinished, this, &TfrmPatchBill::DBEditCountExit);
    connect(DBEditCount, &QLineEdit::editingFinished, this, &TfrmPatchBill::DBEditCountExit);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmPatchBill::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The form sees every key first: Enter moves to the next control.
    for (QWidget *w : findChildren<QWidget *>()) w->installEventFilter(this);
}

// The boxes lose the focus while the dialog is destroyed: they no longer
// reach the dialog then.
TfrmPatchBill::~TfrmPatchBill()
{
    // Qt deletes the child widgets in the base class destructor, after the members of this class
    // are gone. An editingFinished sent at that moment would otherwise run DBEditCountExit on a
    // half-destroyed dialog.
    for (QWidget *w : findChildren<QWidget *>()) {
        w->removeEventFilter(this);
        w->disconnect(this);
    }
}

bool TfrmPatchBill::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Both Enter keys are swallowed here, so Enter on 确认落单 moves the focus on as well and does
        // not place the line.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return KDialog::eventFilter(watched, e);
}

// An emptied count becomes 1 and an emptied price zero before multiplying: 12.50 times 3 gives
// 37.50, and with the count erased 12.50. When the product overflows Money, the amount is set to
// null so that no old product stays beside the new factors.
void TfrmPatchBill::DBEditCountExit()
{
    if (!m_lines->isModified()) return;
    if (DBEditCount->text().trimmed().isEmpty()) m_lines->setValue(S("数量"), 1);
    if (DBEditPrice->text().trimmed().isEmpty()) m_lines->setValue(S("单价"), Money().toVariant());
    try {
        m_lines->setValue(S("金额"),
                          m_lines->field(S("单价")).asMoney().times(m_lines->field(S("数量")).asInt64()).toVariant());
    } catch (const MoneyOverflow &) {
        m_lines->setValue(S("金额"), QVariant());
    }
}

void TfrmPatchBill::BtnOKClick()
{
    const QString title = m_dm->MessageTitle;
    if (DBEditName->text().trimmed().isEmpty() || DBEditPrice->text().trimmed().isEmpty()
        || DBCBox_Unite->currentText().trimmed().isEmpty() || DBEditCount->text().trimmed().isEmpty()) {
        dlg::showMessage(this, S("必须填写完整的【明细说明】、【单价】、【单位】和【数量】。"), title, MsgIcon::Error);
        return;
    }
    if (const Outcome checked = procs::checkSupplementaryLine(*m_lines); !checked.done()) {
        dlg::showMessage(this, checked.reason, title, MsgIcon::Error);
        return;
    }
    if (!dlg::askYesNo(this, S("是否【确认】落单？"), title, MsgIcon::Question)) return;
    TRoomInfo info;
    // The room is read after the question, since it may have changed while the dialog was open.
    // Exactly one room must be found, its state must allow work, and it must still carry this
    // bill.
    if (m_dm->GetRoomInfo(RoomCode, info) != 1 || !m_dm->roomRules().offers(RoomOp::Work, info.RoomState)
        || info.AccountNo != AccountNo) {
        dlg::showMessage(this, S("房台状态已经发生改变，不能补单。"), title, MsgIcon::Error);
        return;
    }
    if (!m_lines->isModified() && m_lines->recordCount() == 0) {
        dlg::showMessage(this, S("操作无效！\n\n当前没有【补单项】可以提交。"), title, MsgIcon::Error);
        return;
    }
    // One clock reading serves both the date and the time, so the two cannot fall on different
    // sides of midnight.
    const QDateTime now = Clock::now();
    // With the entry "05 Snacks" the category code is 05 and the dish code 0599; without a
    // category the dish code is just 99.
    const QString category = CBox_MenuType->currentText().trimmed().left(2);
    // The system options are read only for an instant-pay room. There, flow mode 1 stores 确认出品否 as
    // 0; in every other case it is stored as 1.
    const bool unpaidAtRunner = info.IsInstantPay && freshSysOptions(m_dm->ADOConnection).SysOpt_InstantPayFlowMode == 1;
    const QVariantMap values{{S("帐单号"), AccountNo},
                             {S("日期"), Clock::stamp(now)},
                             {S("落单序号"), m_dm->GetNextOrderNo()},
                             {S("房台代码"), RoomCode},
                             {S("房台名称"), RoomName},
                             {S("菜类代码"), category},
                             {S("菜品代码"), category + S("99")},
                             {S("点菜人姓名"), m_dm->UserName},
                             {S("点菜人代码"), m_dm->UserID},
                             {S("落单时间"), now.time().toString(S("HH:mm:ss"))},
                             {S("提赠方式代码"), 0},
                             {S("现卖否"), 0},
                             {S("取消单否"), 0},
                             {S("确认出品否"), unpaidAtRunner ? 0 : 1},
                             {S("出品状态"), QString()},
                             {S("明细号"), QString()},
                             {S("付款状态"), S("未付款")}};
    // A QVariantMap runs in key order, not in the order written above, so no column may depend on
    // another being set before it.
    for (auto it = values.cbegin(); it != values.cend(); ++it) m_lines->setValue(it.key(), it.value());
    const Outcome placed = procs::placeSupplementaryLine(m_dm->ADOConnection, *m_lines, AccountNo, RoomCode,
                                                         m_dm->UserName, m_dm->UserID);
    // On failure the dialog stays open with the row filled in; another confirm repeats the checks
    // and takes a new order number.
    if (!placed.done()) {
        dlg::showMessage(this,
                         placed.code == 1 || placed.code == 2 ? S("落单失败！此房台的【房台状态】可能已经发生改变。")
                                                              : S("落单失败！") + placed.reason,
                         title, MsgIcon::Error);
        return;
    }
    done(mrOk);
}

void TfrmPatchBill::done(int r)
{
    // Anything but a placed line leaves nothing behind.
    if (r != mrOk && m_lines->isModified()) m_lines->cancel();
    KDialog::done(r);
}

int showPatchBillScreen(QObject *owner, const QString &accountNo, const QString &roomCode, const QString &roomName)
{
    TfrmPatchBill dialog(owner, accountNo, roomCode, roomName);
    return dlg::showModal(&dialog);
}

} // namespace ktv::cashier
