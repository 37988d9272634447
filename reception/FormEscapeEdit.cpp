/*
 * Edits one walk-out in the dataset it shares with the register. The field boxes are bound to the
 * current row, while the room box is plain text that BtnOKClick splits and checks before it
 * reaches the row. Leaving the room or time box runs an early check through eventFilter, and the
 * save checks both again by stricter rules. Closing without a save passes through done() and
 * FormCloseQuery, which asks about unsaved changes.
 */
#include "reception/FormEscapeEdit.h"
#include "platform/Clock.h"
#include "platform/Application.h"
#include "reception/DataModule.h"
#include "shared/FormSelectRoom.h"
#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ktv::reception {
using namespace ktv::shared;

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kTimeMessage =
    QStringLiteral("你输入的日期时间不完整或不符合日期时间的格式！请按照：2004-01-01 11:01:00 的格式填写完整。");
} // namespace

// The input mask leaves its separators in the text, so a box without a digit counts as blank.
// "2024-02-30 10:00:00" has digits but no such day: blank is false and the result invalid. A blank
// text gives an invalid time as well, so a caller that lets blank pass has to ask for the flag.
QDateTime escapeTime(const QString &text, bool *blank)
{
    bool digits = false;
    for (const QChar c : text) digits = digits || c.isDigit();
    if (blank) *blank = !digits;
    return QDateTime::fromString(text.trimmed(), kTimeFormat);
}

TfrmEscapeEdit::TfrmEscapeEdit(QWidget *owner) : KDialog(owner), m_ds(DMod->ADOQueryEscape)
{
    build();
    const QString code = m_ds->field(S("房台代码")).asTrimmed();
    const QString name = m_ds->field(S("房台名称")).asTrimmed();
    // A walk-out without a room shows an empty box.
    CBox_Room->setEditText(code.isEmpty() && name.isEmpty() ? QString() : code + S(" | ") + name);
}

TfrmEscapeEdit::TfrmEscapeEdit(QWidget *owner, NewRow) : KDialog(owner), m_ds(DMod->ADOQueryEscape)
{
    build();
    const QDateTime now = Clock::now();
    // append() comes before the values, which would otherwise overwrite the row selected in the
    // register.
    m_ds->append();
    m_ds->setValue(S("登记日期"), TDModCore::DateTimeText(now));
    m_ds->setValue(S("走客时间"), now.toString(kTimeFormat));
    m_ds->setValue(S("操作员姓名"), DMod->UserName);
    m_ds->setValue(S("操作员代码"), DMod->UserID);
    m_ds->setValue(S("走客人数"), 1);
    // A combo box selects and shows the first item added to it. Without this line the new walk-out
    // would start with a room nobody chose, and could be saved with it.
    CBox_Room->setEditText(QString());
}

void TfrmEscapeEdit::build()
{
    setObjectName(S("TfrmEscapeEdit"));
    setWindowTitle(S("走客登记"));
    setFont(uiFont(10));
    m_ds->setUpdateTable(S("T_走客登记明细"), {S("ID")});

    DBEditRegDate = new DBEdit(m_ds, S("登记日期"), this);
    DBEditRegDate->setReadOnly(true);
    DBEditEscapeDateTime = new DBEdit(m_ds, S("走客时间"), this);
    DBEditEscapeDateTime->setObjectName(S("DBEditEscapeDateTime"));
    DBEditEscapeDateTime->setInputMask(S("9999-99-99 99:99:99;_"));
    DBEditCustomer = new DBEdit(m_ds, S("客户名称"), this);
    DBEditCustomer->setMaxLength(20);
    DBEditCount = new DBEdit(m_ds, S("走客人数"), this, DBEdit::Integer);
    DBEditReason = new DBEdit(m_ds, S("走客原因"), this);
    DBEditReason->setMaxLength(200);
    DBEditNeed = new DBEdit(m_ds, S("客户需求"), this);
    DBEditNeed->setMaxLength(200);

    CBox_Room = new QComboBox(this);
    CBox_Room->setObjectName(S("CBox_Room"));
    CBox_Room->setEditable(true);
    // By default Enter would add the typed text to the list, and CBox_RoomExit would then find a
    // mistyped room among the items.
    CBox_Room->setInsertPolicy(QComboBox::NoInsert);
    CBox_Room->setMinimumWidth(200);
    DMod->RunQuery(DMod->ADOQuery, S("SELECT 房台名称, 房台代码 FROM T_房台库 ORDER BY 房台代码"), true);
    for (Dataset *q = DMod->ADOQuery; !q->eof(); q->next())
        CBox_Room->addItem(q->field(S("房台代码")).asTrimmed() + S(" | ") + q->field(S("房台名称")).asTrimmed());
    CBox_Room->installEventFilter(this);
    CBox_Room->lineEdit()->installEventFilter(this);
    // A room typed is a change of the walk-out, whether or not the box was left.
    connect(CBox_Room->lineEdit(), &QLineEdit::textEdited, this, [this] {
        // textEdited reports typing, not setEditText, so filling the box in the constructors does
        // not put the row in edit.
        if (!m_ds->isModified()) m_ds->edit();
    });
    DBEditEscapeDateTime->installEventFilter(this);
    BtnSelectRoom = new QPushButton(S("..."), this);
    BtnSelectRoom->setObjectName(S("BtnSelectRoom"));
    BtnSelectRoom->setFixedWidth(32);
    // As the button takes no focus, clicking it does not count as leaving the room box.
    BtnSelectRoom->setFocusPolicy(Qt::NoFocus);

    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(S("BtnOK"));
    BtnCancel = new QPushButton(S("取消"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) b->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(S("登记时间："), DBEditRegDate);
    form->addRow(S("走客时间："), DBEditEscapeDateTime);
    form->addRow(S("客户名称："), DBEditCustomer);
    form->addRow(S("走客人数："), DBEditCount);
    auto *room = new QHBoxLayout;
    room->addWidget(CBox_Room, 1);
    room->addWidget(BtnSelectRoom);
    form->addRow(S("房    台："), room);
    form->addRow(S("走客原因："), DBEditReason);
    form->addRow(S("客户需求："), DBEditNeed);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);
    resize(420, 300);

    connect(BtnSelectRoom, &QPushButton::clicked, this, &TfrmEscapeEdit::BtnSelectRoomClick);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmEscapeEdit::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// setEditText does not raise textEdited. The focus is put in the box first, so that leaving it
// later runs CBox_RoomExit, which takes the picked room as an edit.
void TfrmEscapeEdit::BtnSelectRoomClick()
{
    CBox_Room->setFocus();
    TfrmSelectRoom pick(this, TRoomFilter(), DMod);
    if (dlg::showModal(&pick) == mrOk) CBox_Room->setEditText(pick.RoomCode + S(" | ") + pick.RoomName);
}

void TfrmEscapeEdit::CBox_RoomExit()
{
    // The message box and setFocus below can bring further focus events; the flag keeps them from
    // starting this check again.
    if (m_leaving) return;
    m_leaving = true;
    const QString typed = CBox_Room->currentText();
    // An empty box matches no room.
    int found = -1;
    // Takes the first item that contains the text, in code or name: with "0101 | A" and "0102 |
    // B", typing 01 gives 0101 and typing 02 gives 0102.
    for (int i = 0; !typed.isEmpty() && i < CBox_Room->count() && found < 0; ++i)
        if (CBox_Room->itemText(i).contains(typed)) found = i;
    if (found >= 0) {
        CBox_Room->setEditText(CBox_Room->itemText(found));
        m_ds->edit();
    } else {
        dlg::showMessage(this, S("您输入的房台不存在，请核对。"), DMod->MessageTitle, MsgIcon::Error);
        CBox_Room->setFocus();
    }
    m_leaving = false;
}

bool TfrmEscapeEdit::DBEditEscapeDateTimeExit()
{
    bool blank = false;
    // Blank passes here but not in BtnOKClick. The focus filter ignores the result, so leaving the
    // box shows the message without holding the user there.
    if (escapeTime(DBEditEscapeDateTime->text(), &blank).isValid() || blank) return true;
    dlg::showMessage(this, kTimeMessage, DMod->MessageTitle, MsgIcon::Error);
    return false;
}

void TfrmEscapeEdit::BtnOKClick()
{
    const QString box = CBox_Room->currentText().trimmed();
    QString code, name;
    if (!box.isEmpty()) {
        // "0101 | A" splits at the first bar into 0101 and A. Text without a bar leaves the name
        // empty and is refused, even if it is a correct code.
        const int bar = box.indexOf(QLatin1Char('|'));
        code = (bar < 0 ? box : box.left(bar)).trimmed();
        name = bar < 0 ? QString() : box.mid(bar + 1).trimmed();
        // A box that names no room is refused, whatever part is missing.
        if (code.isEmpty() || name.isEmpty()
            || scalar(DMod->ADOConnection, S("SELECT COUNT(*) FROM T_房台库 WHERE 房台名称 = :n AND 房台代码 = :c"),
                      {{S("n"), name}, {S("c"), code}})
                       .toInt()
                   == 0) {
            dlg::showMessage(this, S("房台名称或房台代码有误，请核对。"), DMod->MessageTitle, MsgIcon::Error);
            CBox_Room->setFocus();
            return;
        }
    }
    // The time must be a date and time: the business date is taken from it.
    const QDateTime at = escapeTime(DBEditEscapeDateTime->text());
    if (!at.isValid()) {
        dlg::showMessage(this, kTimeMessage, DMod->MessageTitle, MsgIcon::Error);
        DBEditEscapeDateTime->setFocus();
        return;
    }
    // Reached after both checks, so a refusal has written nothing. The business date comes from
    // the same checked time, which keeps 查询日期 and 走客时间 in step.
    m_ds->edit();
    m_ds->setValue(S("走客时间"), at.toString(kTimeFormat));
    m_ds->setValue(S("查询日期"), TDModCore::GetBusinessDate(at).toString(S("yyyy-MM-dd")));
    m_ds->setValue(S("房台名称"), name);
    m_ds->setValue(S("房台代码"), code);
    m_ds->post();
    done(mrOk);
}

bool TfrmEscapeEdit::FormCloseQuery()
{
    if (!m_ds->isModified()) return true;
    switch (dlg::askYesNoCancel(this, S("是否保存当前走客登记信息的修改？"), DMod->MessageTitle)) {
    case mrYes:
        BtnOKClick();
        return false;          // closed by the save, or kept open by its refusal
    case mrNo:
        m_ds->cancel();
        return true;
    default:
        return false;
    }
}

void TfrmEscapeEdit::done(int r)
{
    // Escape, the close box and 取消 arrive with a result other than mrOk, so the question comes
    // first. Answering Yes with a good save calls done(mrOk) from within; the outer call then
    // returns without closing a second time.
    if (r != mrOk && !FormCloseQuery()) return;
    KDialog::done(r);
}

bool TfrmEscapeEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving the box for another control of this window (not a message
        // box or the room picker taking the focus). The editable box keeps
        // the focus itself and hands the event on to its line edit: either
        // may report it, once the focus is outside both.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // Qt has moved the focus before it delivers FocusOut, so this is already the new
            // holder.
            QWidget *to = QApplication::focusWidget();
            if ((watched == CBox_Room || watched == CBox_Room->lineEdit()) && to != CBox_Room && to != CBox_Room->lineEdit())
                CBox_RoomExit();
            else if (watched == DBEditEscapeDateTime) DBEditEscapeDateTimeExit();
        }
    }
    return KDialog::eventFilter(watched, event);
}

} // namespace ktv::reception
