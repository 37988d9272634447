/*
 * Runs the dialog that registers, changes or shows one reservation, held as the current row of the
 * data module's ADOQuerySchedule. The bound controls write straight into that row, while the room
 * box and the automatic plan are plain controls whose contents are read only when saving. One
 * constructor takes the row the dataset stands on, the other appends a new one. BtnSaveClick
 * gathers the differences and hands them to procs::saveReservation, then reloads the stored row.
 * Each way out goes through done, which cancels an unsaved edit so that the shared dataset is not
 * left half changed.
 */
#include "reception/FormScheduleEdit.h"
#include "database/procs/ReserveProcs.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/CompareAndSet.h"
#include "reception/DataModule.h"
#include "reception/FormScheduleRoomList.h"
#include "reception/Screens.h"
#include "shared/FormSelectMan.h"
#include "shared/FormSelectRoom.h"
#include "shared/FormFindMember.h"
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::reception {
using namespace ktv::shared;

namespace {
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A 9 in the mask demands a digit and the part after the semicolon sets _ as the blank. The mask
// checks digits by position only, so 2004-13-45 fills it completely; dateTimeTextAcceptable is
// what turns such a date down.
const QString kDateTimeMask = QStringLiteral("9999-99-99 99:99:99;_");
const QString kBadDateTime =
    QStringLiteral("你输入的日期时间不完整或不符合日期时间的格式！\n\n请按照：2004-01-01 11:01:00 的格式填写完整。");

// A masked box's text: "" while no digit is typed, the blanks kept while
// it is incomplete.
QString maskedText(const QLineEdit *e)
{
    // An untouched masked box still holds the separators, so its text is never simply empty.
    // Looking for a digit is what tells an empty box from a started one.
    bool digit = false;
    for (const QChar c : e->text()) digit = digit || c.isDigit();
    if (!digit) return QString();
    // QLineEdit::text() drops the blanks of a masked box, which would hide where digits are
    // missing. With 2004-01-01 11:__:00 typed, displayText() keeps the underscores and the format
    // check then fails as it should.
    return e->hasAcceptableInput() ? e->text() : e->displayText();
}

// The member search in its returning mode: the member chosen, if any.
bool findMember(QWidget *owner, QString *name, QString *card)
{
    TfrmFindMember find(owner, DMod->ADOQueryMemberInfo, DMod->ADOQueryMemberCard, 0);
    // On anything but OK both outputs stay untouched, so a caller may read them only after a true
    // result.
    if (dlg::showModal(&find) != mrOk) return false;
    *name = find.MemberName;
    *card = find.MemberCardNo;
    return true;
}
} // namespace

// Picks the one notice that matters most: arrival outranks cancellation, and both outrank an
// overdue time. With 2004-01-01 11:01:00 reserved, the overdue notice appears from 11:01:01 on but
// not at 11:01:00 itself, as the comparison is strict. A time that does not parse counts as not
// overdue.
ScheduleNotice scheduleNotice(bool arrived, bool cancelled, const QString &cancelTime, const QString &reservedTime,
                              const QDateTime &now)
{
    if (arrived) return {QStringLiteral("当前预订客人已到位。"), QColor(255, 221, 221)};
    if (cancelled) return {QStringLiteral("当前预订事务已在：") + cancelTime + QStringLiteral("被取消。"), QColor(Qt::white)};
    const QDateTime reserved = QDateTime::fromString(reservedTime.trimmed(), kDateTimeFormat);
    if (reserved.isValid() && reserved < now)
        return {QStringLiteral("当前预订事务已经超过预留时间，请考虑是否取消预订。"), QColor(245, 244, 216)};
    // An empty text means no notice; showNotice tests for exactly that.
    return {};
}

// Empty text passes, since these times may be left out; anything else must be a real date and time
// in the full format. 2004-02-30 10:00:00 has the right shape and is still refused, because there
// is no such day.
bool dateTimeTextAcceptable(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || QDateTime::fromString(t, kDateTimeFormat).isValid();
}

// For the row the dataset already stands on. build must come first because FormCreate fills the
// room box that build creates. The room text is set only when both code and name are stored;
// otherwise the box stays empty, which stands for a reservation without a room.
TfrmScheduleEdit::TfrmScheduleEdit(QWidget *owner) : KDialog(owner), m_ds(DMod->ADOQuerySchedule)
{
    build();
    FormCreate();
    const QString code = m_ds->field(QStringLiteral("预订房台代码")).asTrimmed();
    const QString name = m_ds->field(QStringLiteral("预订房台名称")).asTrimmed();
    if (!code.isEmpty() && !name.isEmpty()) CBox_SchedRoom->setEditText(code + QStringLiteral(" | ") + name);
    showNotice();
    loadPlan();
}

// For a new reservation. The number is drawn before the dataset is touched, so when none is had
// there is no appended row to take back; m_ready then tells showScheduleEditScreen not to show the
// window.
TfrmScheduleEdit::TfrmScheduleEdit(QWidget *owner, const QString &roomCode, const QString &roomName)
    : KDialog(owner), m_ds(DMod->ADOQuerySchedule)
{
    build();
    FormCreate();
    // Drawn now: a dialog that is cancelled leaves a gap in the numbers.
    const QString no = DMod->GetNextReserveNo();
    if (no.isEmpty()) {
        m_ready = false;
        return;
    }
    if (!m_ds->isActive()) m_ds->open();
    // The append leaves the dataset in the Insert state, by which BtnSaveClick later knows that
    // the reservation is new and sends all of its fields.
    m_ds->append();
    const QDateTime now = Clock::now();
    m_ds->setValue(QStringLiteral("预订服务号"), no);
    m_ds->setValue(QStringLiteral("受理日期"), now.toString(kDateTimeFormat));
    // The reserved time starts at the current minute with the seconds cut to zero: at 11:01:37 the
    // row gets 11:01:37 as the time taken and 11:01:00 as the time reserved. Both come from a
    // single clock reading, so they cannot fall into different minutes.
    m_ds->setValue(QStringLiteral("预留日期"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(":00"));
    m_ds->setValue(QStringLiteral("预订受理否"), 0);
    m_ds->setValue(QStringLiteral("人数"), 0);
    m_ds->setValue(QStringLiteral("订金"), 0);
    m_ds->setValue(QStringLiteral("操作员姓名"), DMod->UserName);
    m_ds->setValue(QStringLiteral("操作员代码"), DMod->UserID);
    m_ds->setValue(QStringLiteral("取消预订否"), 0);
    m_ds->setValue(QStringLiteral("称谓"), QStringLiteral("先生"));
    m_ds->setValue(QStringLiteral("启用会员预订"), 0);
    if (!roomCode.isEmpty() && !roomName.isEmpty()) {
        CBox_SchedRoom->setEditText(roomCode + QStringLiteral(" | ") + roomName);
        TRoomInfo room;
        // Type and area are filled in only when the room is found; the room text itself stays as
        // the caller gave it.
        if (DMod->GetRoomInfo(roomCode, room) == 1) {
            m_ds->setValue(QStringLiteral("预订房台类型"), room.TypeDesc);
            m_ds->setValue(QStringLiteral("预订房台区域"), room.AreaDesc);
        }
    }
}

void TfrmScheduleEdit::build()
{
    setObjectName(QStringLiteral("TfrmScheduleEdit"));
    setWindowTitle(QStringLiteral("预订事务登记"));
    auto *column = new QVBoxLayout(this);

    PanelMemo = new QLabel(this);
    PanelMemo->setObjectName(QStringLiteral("PanelMemo"));
    PanelMemo->setAutoFillBackground(true);
    PanelMemo->setMargin(6);
    PanelMemo->setFont(uiFont(10, true));
    PanelMemo->hide();
    column->addWidget(PanelMemo);

    PanelMain = new QWidget(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    auto *grid = new QGridLayout(PanelMain);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0, col = 0;
    // A captioned control in the next cell pair (two pairs a row).
    auto place = [&](const char *caption, QWidget *w, int span = 1) {
        // Each row has four grid columns, and a span of 1 takes two of them, caption and control.
        // After two controls col is 4, and 4 + 2 > 4 starts the next row. A span of 2 gives the
        // control the three columns beside its caption.
        if (col + 2 * span > 4) {
            ++row;
            col = 0;
        }
        grid->addWidget(new QLabel(QString::fromUtf8(caption), PanelMain), row, col);
        grid->addWidget(w, row, col + 1, 1, 2 * span - 1);
        col += 2 * span;
    };
    auto edit = [&](const char *name, const char *field, int maxLength, DBEdit::Kind kind = DBEdit::Text) {
        auto *e = new DBEdit(m_ds, QString::fromUtf8(field), PanelMain, kind);
        e->setObjectName(QString::fromLatin1(name));
        // A length of 0 means that no limit is set here, as for the masked, numeric and read-only
        // boxes.
        if (maxLength > 0) e->setMaxLength(maxLength);
        return e;
    };
    auto combo = [&](const char *name, const char *field, const QStringList &items, bool editable, int maxLength) {
        auto *c = new DBComboBox(m_ds, QString::fromUtf8(field), items, editable, PanelMain);
        c->setObjectName(QString::fromLatin1(name));
        // A combo box that is not editable has no line edit, so lineEdit() would return null; the
        // limit may be set for editable ones only.
        if (editable) c->lineEdit()->setMaxLength(maxLength);
        return c;
    };

    DBEditScheduleNo = edit("DBEditScheduleNo", "预订服务号", 0);
    DBEditScheduleNo->setReadOnly(true);
    place("预订服务号：", DBEditScheduleNo);
    DBEditTakenTime = edit("DBEditTakenTime", "受理日期", 0);
    DBEditTakenTime->setReadOnly(true);
    place("受理日期：", DBEditTakenTime);
    // Shown only: the window opens, and Tab moves, on the fields to fill.
    for (DBEdit *e : {DBEditScheduleNo, DBEditTakenTime}) e->setFocusPolicy(Qt::ClickFocus);
    DBEditScheduleDateTime = edit("DBEditScheduleDateTime", "预留日期", 0);
    DBEditScheduleDateTime->setInputMask(kDateTimeMask);
    place("预留日期：", DBEditScheduleDateTime);
    DBEditGuest = edit("DBEditGuest", "客户姓名", 20);
    place("客户姓名：", DBEditGuest);
    DBCBoxTitle = combo("DBCBoxTitle", "称谓",
                        {QStringLiteral("先生"), QStringLiteral("女士"), QStringLiteral("小姐"), QStringLiteral("经理"),
                         QStringLiteral("警官"), QStringLiteral("处长"), QStringLiteral("主任")},
                        true, 4);
    place("称谓：", DBCBoxTitle);
    DBCBoxSource = combo("DBCBoxSource", "客源",
                         {QStringLiteral("台湾"), QStringLiteral("香港"), QStringLiteral("本地"), QStringLiteral("外地"),
                          QStringLiteral("国外")},
                         true, 8);
    place("客源：", DBCBoxSource);
    DBEditCount = edit("DBEditCount", "人数", 0, DBEdit::Integer);
    DBEditCount->setUnsigned();
    place("人数：", DBEditCount);
    DBEditDeposit = edit("DBEditDeposit", "订金", 0, DBEdit::Money);
    // The amount and its currency label share one container, so that place can treat them as a
    // single control.
    auto *deposit = new QWidget(PanelMain);
    auto *depositRow = new QHBoxLayout(deposit);
    depositRow->setContentsMargins(0, 0, 0, 0);
    DBEditDeposit->setParent(deposit);
    depositRow->addWidget(DBEditDeposit, 1);
    depositRow->addWidget(new QLabel(QStringLiteral("元人民币"), deposit));
    place("订金：", deposit);
    DBEditPhone = edit("DBEditPhone", "电话", 20);
    place("电话：", DBEditPhone);
    DBEditMobile = edit("DBEditMobile", "手机", 20);
    place("手机：", DBEditMobile);
    DBEditFax = edit("DBEditFax", "传真", 20);
    place("传真：", DBEditFax);
    DBEditCarNo = edit("DBEditCarNo", "车牌号码", 20);
    place("车牌号码：", DBEditCarNo);
    DBEditParking = edit("DBEditParking", "预留停车位", 20);
    place("预留停车位：", DBEditParking);

    // The empty first entry lets the user take back a chosen type; the area box below has one for
    // the same purpose. The lists arrive as one text with a CR LF between the names, and empty
    // pieces are skipped.
    DBCBox_RoomType = combo("DBCBox_RoomType", "预订房台类型", QStringList{QString()} + DMod->GetRoomTypeList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), false, 0);
    place("房台类型：", DBCBox_RoomType);
    DBCBox_RoomPlace = combo("DBCBox_RoomPlace", "预订房台区域", QStringList{QString()} + DMod->GetRoomAreaList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), false, 0);
    place("房台区域：", DBCBox_RoomPlace);

    auto *roomCell = new QWidget(PanelMain);
    auto *roomRow = new QHBoxLayout(roomCell);
    roomRow->setContentsMargins(0, 0, 0, 0);
    CBox_SchedRoom = new QComboBox(roomCell);
    CBox_SchedRoom->setObjectName(QStringLiteral("CBox_SchedRoom"));
    CBox_SchedRoom->setEditable(true);
    CBox_SchedRoom->setInsertPolicy(QComboBox::NoInsert);
    CBox_SchedRoom->setMinimumWidth(150);
    BtnSelectRoom = new QPushButton(QStringLiteral("…"), roomCell);
    BtnSelectRoom->setObjectName(QStringLiteral("BtnSelectRoom"));
    BtnSelectRoom->setFixedWidth(28);
    roomRow->addWidget(CBox_SchedRoom, 1);
    roomRow->addWidget(BtnSelectRoom);
    place("预订房台：", roomCell);

    auto *bookerCell = new QWidget(PanelMain);
    auto *bookerRow = new QHBoxLayout(bookerCell);
    bookerRow->setContentsMargins(0, 0, 0, 0);
    DBEditBooker = new DBEdit(m_ds, QStringLiteral("订位人姓名"), bookerCell);
    DBEditBooker->setObjectName(QStringLiteral("DBEditBooker"));
    DBEditBooker->setReadOnly(true);
    // A right click then raises customContextMenuRequested instead of the standard edit menu, and
    // the connection further down opens the booker selection on it.
    DBEditBooker->setContextMenuPolicy(Qt::CustomContextMenu);
    BtnSelectMan = new QPushButton(QStringLiteral("…"), bookerCell);
    BtnSelectMan->setObjectName(QStringLiteral("BtnSelectMan"));
    BtnSelectMan->setFixedWidth(28);
    bookerRow->addWidget(DBEditBooker, 1);
    bookerRow->addWidget(BtnSelectMan);
    place("订位人：", bookerCell);

    DBEditCardNo = edit("DBEditCardNo", "会员卡编号", 0);
    DBEditCardNo->setReadOnly(true);
    place("会员卡编号：", DBEditCardNo);
    DBChkBoxMember = new DBCheckBox(m_ds, QStringLiteral("启用会员预订"), QStringLiteral("会员预订"), PanelMain);
    DBChkBoxMember->setObjectName(QStringLiteral("DBChkBoxMember"));
    // The check box takes a row of its own outside place, so col is set to 4 by hand. The next
    // call then sees a full row and moves on, which keeps the remark from landing on the check
    // box.
    grid->addWidget(DBChkBoxMember, ++row, 1);
    col = 4;
    DBEditRemark = edit("DBEditRemark", "备注", 200);
    place("备注：", DBEditRemark, 2);

    GroupBoxAuto = new QGroupBox(QStringLiteral("自动处理设置"), PanelMain);
    GroupBoxAuto->setObjectName(QStringLiteral("GroupBoxAuto"));
    auto *autoGrid = new QGridLayout(GroupBoxAuto);
    ChkBoxAutoOpen = new QCheckBox(QStringLiteral("自动开台"), GroupBoxAuto);
    ChkBoxAutoOpen->setObjectName(QStringLiteral("ChkBoxAutoOpen"));
    ChkBoxAutoCancel = new QCheckBox(QStringLiteral("自动退订"), GroupBoxAuto);
    ChkBoxAutoCancel->setObjectName(QStringLiteral("ChkBoxAutoCancel"));
    EditAutoOpenTime = new QLineEdit(GroupBoxAuto);
    EditAutoOpenTime->setObjectName(QStringLiteral("EditAutoOpenTime"));
    EditAutoCancelTime = new QLineEdit(GroupBoxAuto);
    EditAutoCancelTime->setObjectName(QStringLiteral("EditAutoCancelTime"));
    for (QLineEdit *e : {EditAutoOpenTime, EditAutoCancelTime}) {
        e->setInputMask(kDateTimeMask);
        e->setEnabled(false);
        e->installEventFilter(this);
        // These boxes are not bound to a field, so typing in them would not put the row into edit;
        // planEdited does. textEdited is raised by the user's typing only, so the setText in
        // loadPlan does not start an edit.
        connect(e, &QLineEdit::textEdited, this, &TfrmScheduleEdit::planEdited);
    }
    autoGrid->addWidget(ChkBoxAutoOpen, 0, 0);
    autoGrid->addWidget(EditAutoOpenTime, 0, 1);
    autoGrid->addWidget(ChkBoxAutoCancel, 1, 0);
    autoGrid->addWidget(EditAutoCancelTime, 1, 1);
    grid->addWidget(GroupBoxAuto, ++row, 0, 1, 4);
    grid->setRowStretch(row + 1, 1);
    column->addWidget(PanelMain, 1);

    auto *buttons = new QHBoxLayout;
    BtnViewScheduleRoomByDate = new QPushButton(QStringLiteral("查看当日预订房台"), this);
    BtnViewScheduleRoomByDate->setObjectName(QStringLiteral("BtnViewScheduleRoomByDate"));
    buttons->addWidget(BtnViewScheduleRoomByDate);
    buttons->addStretch(1);
    BtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnAdd = new QPushButton(QStringLiteral("确定"), this);
    BtnAdd->setObjectName(QStringLiteral("BtnAdd"));
    BitBtn1 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    for (QPushButton *b : {BtnSave, BtnAdd, BitBtn1}) buttons->addWidget(b);
    // Enter in a field is "确定" with its checks; on a button, that button.
    for (QPushButton *b : {BtnViewScheduleRoomByDate, BtnSave, BtnAdd, BitBtn1, BtnSelectRoom, BtnSelectMan})
        b->setAutoDefault(true);
    BtnAdd->setDefault(true);
    column->addLayout(buttons);

    connect(BtnAdd, &QPushButton::clicked, this, &TfrmScheduleEdit::BtnAddClick);
    connect(BtnSave, &QPushButton::clicked, this, &TfrmScheduleEdit::BtnSaveClick);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BtnViewScheduleRoomByDate, &QPushButton::clicked, this, &TfrmScheduleEdit::BtnViewScheduleRoomByDateClick);
    connect(BtnSelectRoom, &QPushButton::clicked, this, &TfrmScheduleEdit::BtnSelectRoomClick);
    connect(BtnSelectMan, &QPushButton::clicked, this, &TfrmScheduleEdit::BtnSelectManClick);
    connect(DBEditBooker, &QWidget::customContextMenuRequested, this, &TfrmScheduleEdit::BtnSelectManClick);
    // After the box has stored its value.
    connect(DBChkBoxMember, &QCheckBox::clicked, this, &TfrmScheduleEdit::DBChkBoxMemberClick);
    // clicked, unlike toggled, is not raised by setChecked. Each handler can therefore untick the
    // other box, and loadPlan can set both, without setting off the handlers again.
    connect(ChkBoxAutoOpen, &QCheckBox::clicked, this, &TfrmScheduleEdit::ChkBoxAutoOpenClick);
    connect(ChkBoxAutoCancel, &QCheckBox::clicked, this, &TfrmScheduleEdit::ChkBoxAutoCancelClick);
    connect(DBCBox_RoomType, &QComboBox::activated, this, &TfrmScheduleEdit::DBCBox_RoomTypeChange);
    connect(DBCBox_RoomPlace, &QComboBox::activated, this, &TfrmScheduleEdit::DBCBox_RoomTypeChange);
    // The room box is watched together with its inner line edit, because a double click on the
    // text reaches the line edit and not the combo box.
    for (QObject *o : {static_cast<QObject *>(CBox_SchedRoom), static_cast<QObject *>(CBox_SchedRoom->lineEdit()),
                       static_cast<QObject *>(DBEditBooker), static_cast<QObject *>(DBEditScheduleDateTime)})
        o->installEventFilter(this);
}

// Lists the rooms whose state the rules accept for a reservation. The condition text and its bound
// values come from the same rule object, so the list follows the room rules and no states are
// written out here.
void TfrmScheduleEdit::FormCreate()
{
    QVariantMap params;
    const QString states =
        DMod->roomRules().rule(RoomOp::Reserve).accepts.sqlCondition(QStringLiteral("房台状态代码"), QStringLiteral("s"), &params);
    DMod->RunQuery(DMod->ADOQuery, QStringLiteral("SELECT 房台名称, 房台代码 FROM T_房台库 WHERE 1 = 1") + states
                                      + QStringLiteral(" ORDER BY 房台代码"),
                   params, true);
    // The entries are copied out at once, because ADOQuery is the data module's common query and
    // other methods here run their own statements on it.
    QStringList entries;
    for (DMod->ADOQuery->first(); !DMod->ADOQuery->eof(); DMod->ADOQuery->next())
        entries << DMod->ADOQuery->field(QStringLiteral("房台代码")).asTrimmed() + QStringLiteral(" | ")
                       + DMod->ADOQuery->field(QStringLiteral("房台名称")).asTrimmed();
    fillRoomBox(entries);
    // BtnSaveClick tests the same right again, so a save does not depend on the state of the
    // buttons alone.
    BtnAdd->setEnabled(DMod->RightReserve);
    BtnSave->setEnabled(DMod->RightReserve);
}

// Called when a save ends with code 5: fetches the row again and brings the unbound controls in
// line with it. If the reading fails, the error is shown and the controls stay as they are.
void TfrmScheduleEdit::showStoredRow()
{
    const auto roomEntry = [this](const QVariant &code, const QVariant &name) {
        return code.toString().trimmed() + QStringLiteral(" | ") + name.toString().trimmed();
    };
    // recNo counts from 1 and valueAt from 0. The room as first read has to be noted before
    // readRowAgain replaces it, as it is the only way to tell an untouched room box from one the
    // user has changed.
    const int row = m_ds->recNo() - 1;
    const QString readRoom = roomEntry(m_ds->valueAt(row, QStringLiteral("预订房台代码")),
                                       m_ds->valueAt(row, QStringLiteral("预订房台名称")));
    try {
        m_ds->readRowAgain();
    } catch (...) {
        showCaughtException();
        return;
    }
    if (m_ds->isEmpty()) return;
    // The room box follows the stored room unless the user chose another.
    if (CBox_SchedRoom->currentText().trimmed() == readRoom)
        CBox_SchedRoom->setEditText(roomEntry(m_ds->value(QStringLiteral("预订房台代码")), m_ds->value(QStringLiteral("预订房台名称"))));
    loadPlan();
    showNotice();
}

void TfrmScheduleEdit::fillRoomBox(const QStringList &entries)
{
    // Clearing the box empties its text too, and filling an empty combo box selects its first
    // entry. Without putting the text back, each refill would quietly replace the user's room by
    // the first one listed.
    const QString typed = CBox_SchedRoom->currentText();
    CBox_SchedRoom->clear();
    CBox_SchedRoom->addItems(entries);
    CBox_SchedRoom->setEditText(typed);
}

// The disabled state is also a signal: roomBoxNamesRoom passes a disabled box without checking it,
// and BtnSelectRoomClick does nothing.
void TfrmScheduleEdit::setRoomFixed()
{
    CBox_SchedRoom->setEnabled(false);
    BtnSelectRoom->setEnabled(false);
}

// BitBtn1 lies outside PanelMain and stays usable, so the window can still be closed.
// BtnSelectManClick looks at the panel's state as well.
void TfrmScheduleEdit::setViewOnly()
{
    PanelMain->setEnabled(false);
    BtnAdd->hide();
    BtnSave->hide();
    BtnViewScheduleRoomByDate->hide();
}

void TfrmScheduleEdit::showNotice()
{
    const ScheduleNotice n = scheduleNotice(m_ds->field(QStringLiteral("预订受理否")).asBool(),
                                            m_ds->field(QStringLiteral("取消预订否")).asBool(),
                                            m_ds->field(QStringLiteral("取消预订日期")).asTrimmed(),
                                            m_ds->field(QStringLiteral("预留日期")).asTrimmed(), Clock::now());
    if (n.text.isEmpty()) return;
    // The colour goes into the Window role, which the label paints because build turned on
    // autoFillBackground.
    QPalette p = PanelMemo->palette();
    p.setColor(QPalette::Window, n.colour);
    PanelMemo->setPalette(p);
    PanelMemo->setText(n.text);
    PanelMemo->show();
}

void TfrmScheduleEdit::loadPlan()
{
    // An appended row that is not yet stored may leave the dataset counting as empty, so emptiness
    // alone does not mean that there is no row. Only empty and unmodified together do; the same
    // test guards the other methods that write to the row.
    if (!m_ds->isActive() || (m_ds->isEmpty() && !m_ds->isModified())) return;
    const int type = m_ds->field(QStringLiteral("自动开退台类型")).asInt();
    const QString at = m_ds->field(QStringLiteral("自动开退台时间")).asTrimmed();
    // Type 1 opens the room automatically and type 2 cancels the reservation. With another value,
    // such as the 0 of a row without a plan, the controls keep their present state.
    if (type != 1 && type != 2) return;
    QCheckBox *on = type == 1 ? ChkBoxAutoOpen : ChkBoxAutoCancel, *off = type == 1 ? ChkBoxAutoCancel : ChkBoxAutoOpen;
    QLineEdit *onTime = type == 1 ? EditAutoOpenTime : EditAutoCancelTime,
              *offTime = type == 1 ? EditAutoCancelTime : EditAutoOpenTime;
    onTime->setText(at);
    offTime->clear();
    on->setChecked(true);
    off->setChecked(false);
    onTime->setEnabled(true);
    offTime->setEnabled(false);
}

void TfrmScheduleEdit::planEdited()
{
    // Only a row at rest needs this; in the Insert or Edit state it is already open for changes.
    if (m_ds->state() == Dataset::Browse && !m_ds->isEmpty()) m_ds->edit();
}

// The two plans exclude each other, since the row holds one type and one time. Ticking this one
// clears the other's time; unticking it only disables its own box and leaves the text, which does
// no harm because the save reads a time only when its box is ticked.
void TfrmScheduleEdit::ChkBoxAutoOpenClick()
{
    if (ChkBoxAutoOpen->isChecked()) {
        ChkBoxAutoCancel->setChecked(false);
        EditAutoCancelTime->clear();
        EditAutoCancelTime->setEnabled(false);
        EditAutoOpenTime->setEnabled(true);
    } else {
        EditAutoOpenTime->setEnabled(false);
    }
    planEdited();
}

void TfrmScheduleEdit::ChkBoxAutoCancelClick()
{
    if (ChkBoxAutoCancel->isChecked()) {
        ChkBoxAutoOpen->setChecked(false);
        EditAutoOpenTime->clear();
        EditAutoOpenTime->setEnabled(false);
        EditAutoCancelTime->setEnabled(true);
    } else {
        EditAutoCancelTime->setEnabled(false);
    }
    planEdited();
}

bool TfrmScheduleEdit::DBEditScheduleDateTimeExit() { return EditAutoOpenTimeExit(DBEditScheduleDateTime); }

// Serves the reserved time and both plan times. It reports a bad value and returns false but does
// not pull the focus back, and eventFilter makes no use of the result.
bool TfrmScheduleEdit::EditAutoOpenTimeExit(QLineEdit *edit)
{
    if (dateTimeTextAcceptable(maskedText(edit))) return true;
    dlg::showMessage(this, kBadDateTime, DMod->MessageTitle, MsgIcon::Error);
    return false;
}

// Decides whether a save may go on with the text in the room box. Empty text passes as a
// reservation without a room. A partial text is completed by CBox_SchedRoomExit, which may show a
// message, and the result must then equal an entry exactly.
bool TfrmScheduleEdit::roomBoxNamesRoom()
{
    const QString typed = CBox_SchedRoom->currentText().trimmed();
    if (typed.isEmpty() || !CBox_SchedRoom->isEnabled()) return true;
    // The room the reservation holds is not among the free rooms listed.
    if (m_ds->state() != Dataset::Insert && m_ds->recNo() >= 1) {
        // valueAt gives the values as read, so the comparison is with the stored room even after
        // the row has been edited.
        const QString code = m_ds->valueAt(m_ds->recNo() - 1, QStringLiteral("预订房台代码")).toString().trimmed();
        const QString name = m_ds->valueAt(m_ds->recNo() - 1, QStringLiteral("预订房台名称")).toString().trimmed();
        if (!code.isEmpty() && typed == code + QStringLiteral(" | ") + name) return true;
    }
    // A "code | name" text that no free room's entry holds goes to the
    // save's own checks (reserved that day, code and name not matching).
    if (typed.contains(QStringLiteral(" | ")) && CBox_SchedRoom->findText(typed, Qt::MatchContains) < 0) return true;
    CBox_SchedRoomExit();
    return CBox_SchedRoom->findText(CBox_SchedRoom->currentText(), Qt::MatchExactly) >= 0;
}

void TfrmScheduleEdit::CBox_SchedRoomExit()
{
    const QString typed = CBox_SchedRoom->currentText().trimmed();
    if (typed.isEmpty()) return;
    QString entry;
    // The first entry that contains the typed text anywhere, in code or name, wins. With 000112 |
    // A and 000120 | B listed, typing 12 gives 000112 | A, so a short text may match more rooms
    // than the user has in mind.
    for (int i = 0; i < CBox_SchedRoom->count() && entry.isEmpty(); ++i)
        if (CBox_SchedRoom->itemText(i).contains(typed)) entry = CBox_SchedRoom->itemText(i);
    if (entry.isEmpty()) {
        dlg::showMessage(this,
                         QStringLiteral("您输入的房台不存在，请核对。\n\n提示：当不填写预订房台时，系统将按[未排房]预订事务处理。"
                                        "否则，输入的预定房台必须存在。"),
                         DMod->MessageTitle, MsgIcon::Error);
        CBox_SchedRoom->setFocus();
        return;
    }
    CBox_SchedRoom->setEditText(entry);
    if (!m_ds->isActive() || (m_ds->isEmpty() && !m_ds->isModified())) return;
    TRoomInfo room;
    // The room box is not bound to a field, so the row has to be put into edit here; this also
    // happens when the room's details are not found afterwards.
    m_ds->edit();
    // The code is taken as the first six characters of the entry, ahead of the separator. Type and
    // area then follow the room, replacing what was chosen in their boxes.
    if (DMod->GetRoomInfo(entry.left(6), room) != 1) return;
    m_ds->setValue(QStringLiteral("预订房台类型"), room.TypeDesc);
    m_ds->setValue(QStringLiteral("预订房台区域"), room.AreaDesc);
}

// Refills the room list for the chosen type and area. No states are set in this filter, unlike in
// BtnSelectRoomClick, so the list goes by area, type and the enabled flag. A room already typed
// survives, as fillRoomBox keeps the text.
void TfrmScheduleEdit::DBCBox_RoomTypeChange()
{
    TRoomFilter filter;
    filter.areaPrefix = DBCBox_RoomPlace->currentText();
    filter.typePrefix = DBCBox_RoomType->currentText();
    QVariantMap params;
    const QString conditions = roomFilterConditions(filter, &params);
    DMod->RunQuery(DMod->ADOQuery,
                   QStringLiteral("SELECT 房台代码, 房台名称 FROM V_RoomStateDisplay WHERE 启用状态 = 1") + conditions
                       + QStringLiteral(" ORDER BY 房台代码"),
                   params, true);
    QStringList entries;
    for (DMod->ADOQuery->first(); !DMod->ADOQuery->eof(); DMod->ADOQuery->next())
        entries << DMod->ADOQuery->field(QStringLiteral("房台代码")).asTrimmed() + QStringLiteral(" | ")
                       + DMod->ADOQuery->field(QStringLiteral("房台名称")).asTrimmed();
    fillRoomBox(entries);
}

void TfrmScheduleEdit::BtnSelectRoomClick()
{
    if (!CBox_SchedRoom->isEnabled()) return;
    // With the focus in the room box, leaving it later runs CBox_SchedRoomExit, which puts the row
    // into edit and takes over the picked room's type and area. The picker opening does not
    // trigger this, as eventFilter ignores a change of the active window.
    CBox_SchedRoom->setFocus();
    TRoomFilter filter;
    filter.states = DMod->roomRules().rule(RoomOp::Reserve).accepts;
    filter.areaPrefix = DBCBox_RoomPlace->currentText();
    filter.typePrefix = DBCBox_RoomType->currentText();
    TfrmSelectRoom picker(this, filter, DMod);
    if (dlg::showModal(&picker) != mrOk || picker.RoomCode.isEmpty()) return;
    CBox_SchedRoom->setEditText(picker.RoomCode + QStringLiteral(" | ") + picker.RoomName);
}

void TfrmScheduleEdit::BtnSelectManClick()
{
    // The booker box calls this on a double click or right click as well as the button, so the
    // method checks for itself that the panel is enabled and a row is there.
    if (!PanelMain->isEnabled() || !m_ds->isActive() || (m_ds->isEmpty() && !m_ds->isModified())) return;
    TfrmSelectMan picker(this, DMod->GetBookingManList(true));
    if (dlg::showModal(&picker) != mrOk) return;
    m_ds->edit();
    m_ds->setValue(QStringLiteral("订位人姓名"), picker.SelectedName);
    m_ds->setValue(QStringLiteral("订位人代码"), picker.SelectedCode);
    // His automatic plan, on the reserved day; a booker without one leaves
    // the reservation's plan as it was.
    Dataset plan(DMod->ADOConnection);
    plan.setSql(QStringLiteral("SELECT p.自动开退台类型, p.自动开退台时间 FROM T_高级经营权限人 m "
                               "JOIN T_自动开退台方案 p ON p.方案代码 = m.自动开退台方案代码 "
                               "WHERE m.员工代码 = :c AND m.自动开退台方案代码 <> ''"));
    plan.bind(QStringLiteral("c"), picker.SelectedCode);
    if (plan.open() == 0) return;
    // The plan supplies only a time of day and the day comes from the first ten characters of the
    // reserved time. A reservation for 2004-01-01 11:01:00 and a plan time of 18:30:00 give
    // 2004-01-01 18:30:00.
    m_ds->setValue(QStringLiteral("自动开退台时间"), m_ds->field(QStringLiteral("预留日期")).asString().left(10) + QLatin1Char(' ')
                                                  + plan.field(QStringLiteral("自动开退台时间")).asTrimmed());
    m_ds->setValue(QStringLiteral("自动开退台类型"), plan.field(QStringLiteral("自动开退台类型")).asInt());
    // Needed for saving as well as for display: BtnSaveClick takes the plan's type and time from
    // these controls.
    loadPlan();
}

void TfrmScheduleEdit::DBChkBoxMemberClick()
{
    if (!m_ds->isModified()) return;   // the box had no row to write to
    if (DBChkBoxMember->isChecked()) {
        QString name, card;
        if (findMember(this, &name, &card)) {
            m_ds->setValue(QStringLiteral("客户姓名"), name);
            m_ds->setValue(QStringLiteral("会员卡编号"), card);
        } else {
            // Without a chosen member the flag goes back to 0, so the row does not claim a member
            // reservation that has no card.
            m_ds->setValue(QStringLiteral("启用会员预订"), 0);
        }
        return;
    }
    // Unticking removes the guest's name along with the card number, as both came from the member.
    // The name becomes empty text and the card number null.
    m_ds->setValue(QStringLiteral("客户姓名"), QString());
    m_ds->setValue(QStringLiteral("会员卡编号"), QVariant());
    m_ds->setValue(QStringLiteral("启用会员预订"), 0);
}

// Sends the changes to procs::saveReservation and acts on its result code. On success the dataset
// takes over the stored row; on most failures the window stays open with the user's entries for
// another try.
void TfrmScheduleEdit::BtnSaveClick()
{
    // m_saving blocks a second save while one is running, for instance while a message is open. It
    // also silences the focus checks in eventFilter, which could otherwise add messages of their
    // own; Reset lowers it on every way out.
    if (m_saving || !DMod->RightReserve || !m_ds->isActive() || (m_ds->isEmpty() && !m_ds->isModified())) return;
    m_saving = true;
    struct Reset {
        bool &b;
        ~Reset() { b = false; }
    } reset{m_saving};

    // The room is checked here again, wherever the focus was.
    if (!roomBoxNamesRoom()) return;

    procs::ReservationSave r;
    r.reserveNo = m_ds->field(QStringLiteral("预订服务号")).asTrimmed();
    r.isNew = m_ds->state() == Dataset::Insert;
    // A new row writes every field; a changed one those that differ, each
    // with the value read, as the room, date and plan that are always written.
    for (const QString &column : procs::reservationColumns()) {
        // A column that the dataset's query does not deliver is passed over, since it has neither
        // a present nor an earlier value to send.
        if (m_ds->fieldIndex(column) < 0) continue;
        const QVariant now = m_ds->value(column);
        // Only a row in the Edit state has an earlier value to compare with. If the guest's name
        // goes from A to B, fields gets B and read gets A; an unchanged column enters neither
        // here.
        const QVariant was = m_ds->state() == Dataset::Edit ? m_ds->valueAt(m_ds->recNo() - 1, column) : QVariant();
        if (r.isNew || (m_ds->state() == Dataset::Edit && !sameStoredValue(now, was))) {
            r.fields.insert(column, now);
            if (!r.isNew) r.read.insert(column, was);
        }
    }
    if (!r.isNew)
        for (const char *column : {"预订房台代码", "预订房台名称", "查询日期", "排房状态", "自动开退台类型", "自动开退台时间"})
            if (m_ds->fieldIndex(QString::fromUtf8(column)) >= 0)
                r.read.insert(QString::fromUtf8(column), m_ds->valueAt(m_ds->recNo() - 1, QString::fromUtf8(column)));
    r.roomBox = CBox_SchedRoom->currentText();
    // An unticked plan leaves planType and planTime at their initial values. A time is passed on
    // as typed, blanks included, so an incomplete one reaches the save in that form.
    if (ChkBoxAutoOpen->isChecked()) {
        r.planType = 1;
        r.planTime = maskedText(EditAutoOpenTime);
    } else if (ChkBoxAutoCancel->isChecked()) {
        r.planType = 2;
        r.planTime = maskedText(EditAutoCancelTime);
    }

    Outcome saved;
    try {
        // An exception is shown and leaves the row uncancelled, so the entries are not lost.
        saved = procs::saveReservation(DMod->ADOConnection, r);
    } catch (...) {
        showCaughtException();
        return;
    }
    // Success counts as 0 whatever code it carries. Code 2 concerns the room and returns the focus
    // to its box, code 5 shows the stored row before the message, and code 3 ends the dialog; the
    // others only report.
    switch (saved.done() ? 0 : saved.code) {
    case 0:
        break;
    case 1:
        dlg::showMessage(this, saved.reason, DMod->MessageTitle, MsgIcon::Warning);
        return;
    case 2:
        m_ds->edit();
        dlg::showMessage(this, saved.reason, DMod->MessageTitle, MsgIcon::Error);
        CBox_SchedRoom->setFocus();
        return;
    case 5:
        showStoredRow();
        dlg::showMessage(this, saved.reason, DMod->MessageTitle, MsgIcon::Warning);
        return;
    case 3:
        // The edit is cancelled before the message, and done sets m_closed. That flag keeps
        // BtnAddClick, if it started this save, from closing the window a second time with mrOk.
        m_ds->cancel();
        dlg::showMessage(this, saved.reason, DMod->MessageTitle, MsgIcon::Error);
        done(mrCancel);
        return;
    default:
        dlg::showMessage(this, saved.reason, DMod->MessageTitle, MsgIcon::Error);
        return;
    }
    // The row as it is stored now.
    if (m_ds->state() == Dataset::Browse) m_ds->edit();
    Dataset stored(DMod->ADOConnection);
    stored.setSql(QStringLiteral("SELECT * FROM T_预订事务 WHERE 预订服务号 = :n"));
    stored.bind(QStringLiteral("n"), r.reserveNo);
    if (stored.open() == 0) {
        m_ds->cancel();
        return;
    }
    // The values are lined up by name in the dataset's own field order, because the table's
    // columns may differ in order or number. A field the table lacks stays null.
    QVector<QVariant> row(m_ds->fieldCount());
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (stored.fieldIndex(m_ds->fieldNames().at(i)) >= 0) row[i] = stored.value(m_ds->fieldNames().at(i));
    m_ds->acceptWritten(row);
    // The next Enter then confirms and closes. The tests leave the focus alone where the button is
    // hidden or the user lacks the right.
    if (BtnAdd->isEnabled() && BtnAdd->isVisible()) BtnAdd->setFocus();
}

// Closes only when nothing is left unsaved. A refused save leaves the row modified, so the window
// stays open; an unchanged row closes at once without a save.
void TfrmScheduleEdit::BtnAddClick()
{
    if (m_ds->isModified()) BtnSaveClick();
    if (!m_closed && !m_ds->isModified()) done(mrOk);
}

void TfrmScheduleEdit::BtnViewScheduleRoomByDateClick()
{
    openTodaysScheduleList();
    TfrmScheduleRoomList list(this);
    dlg::showModal(&list);
}

// Cancelling comes before closing, so the caller gets the dataset back without a pending edit, and
// a new row that was never saved is gone from it. After a successful save there is nothing left to
// cancel.
void TfrmScheduleEdit::done(int r)
{
    // Unsaved edits are dropped without a question.
    if (m_ds && m_ds->isModified()) m_ds->cancel();
    m_closed = true;
    KDialog::done(r);
}

bool TfrmScheduleEdit::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonDblClick) {
        if (watched == CBox_SchedRoom->lineEdit() || watched == CBox_SchedRoom) {
            BtnSelectRoomClick();
            // Returning true swallows the double click, so the text box does not also select a
            // word.
            return true;
        }
        if (watched == DBEditBooker) {
            BtnSelectManClick();
            return true;
        }
    }
    if (t == QEvent::FocusOut && !m_saving) {
        // Not when a drop-down or a message takes the focus for a moment.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
        if (watched == CBox_SchedRoom) CBox_SchedRoomExit();
        else if (watched == DBEditScheduleDateTime) DBEditScheduleDateTimeExit();
        else if (watched == EditAutoOpenTime || watched == EditAutoCancelTime)
            EditAutoOpenTimeExit(static_cast<QLineEdit *>(watched));
    }
    // The checks only look on: the focus event still goes on to the control, which handles the
    // loss of focus as usual.
    return KDialog::eventFilter(watched, event);
}

int showScheduleEditScreen(const QString &roomCode, const QString &roomName)
{
    TfrmScheduleEdit editor(nullptr, roomCode, roomName);
    // Without a reservation number the editor has no row, so it is never shown and the caller sees
    // an ordinary cancel.
    if (!editor.ready()) return mrCancel;
    if (!roomCode.isEmpty()) editor.setRoomFixed();
    return dlg::showModal(&editor);
}

int showScheduleViewScreen()
{
    TfrmScheduleEdit editor(nullptr);
    editor.setViewOnly();
    return dlg::showModal(&editor);
}

// Works on the dataset's current row, so the caller must have placed it on the reservation to be
// changed before calling.
int showScheduleModifyScreen(QWidget *owner, bool roomFixed, bool canSave)
{
    TfrmScheduleEdit editor(owner);
    if (roomFixed) editor.setRoomFixed();
    // Another business day's reservation is only viewed.
    if (!canSave) {
        // The fields stay enabled here, unlike with setViewOnly, but with both buttons hidden
        // anything typed is dropped by done on closing.
        editor.BtnAdd->hide();
        editor.BtnSave->hide();
    }
    return dlg::showModal(&editor);
}

} // namespace ktv::reception
