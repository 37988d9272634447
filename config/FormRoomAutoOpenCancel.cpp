/*
 * Edits the automatic open and cancel plans on a shared dataset. Adding one first settles the row
 * being edited, then takes a code, and only then appends. Kind and time pass from the controls
 * into the new row, so similar plans can be entered in turn.
 */
#include "config/FormRoomAutoOpenCancel.h"
#include <QLabel>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmRoomAutoOpenCancel::TfrmRoomAutoOpenCancel(QWidget *owner)
    : TfrmMasterData(owner, QStringLiteral("TfrmRoomAutoOpenCancel"), S("自动开/退台方案定义"),
                     DMod->ADOTableAutoOpenCloseRoom, Buttons{"BtnAdd", "BtnSave", "BitBtn2", "BtnOK"})
{
    EditCode = edit(S("方案代码"), DBEdit::Text, 2);
    EditCode->setReadOnly(true);
    addRow(S("方案代码："), EditCode, 0, S("2位"));
    EditName = edit(S("方案名称"), DBEdit::Text, 20);
    addRow(S("方案名称："), EditName);
    // Captions and values pair by position: index 0 stores 1, index 1 stores 2.
    RadioKind = new DBRadioGroup(m_ds, S("自动开退台类型"), QString(), {S("自动开台"), S("自动退订")}, {1, 2}, this);
    addRow(S("开退台类型："), RadioKind);
    TimePicker = new DBTimePicker(m_ds, S("自动开退台时间"), this);
    TimePicker->setDisplayFormat(S("HH:mm"));
    addRow(S("开台或退订时间："), TimePicker);
    placeGrid(grid({{S("方案代码"), S("方案代码"), 70}, {S("方案名称"), S("方案名称"), 140},
                    {S("自动开退台类型"), S("开退台类型"), 80}, {S("自动开退台时间"), S("开退台时间"), 90}}));
    auto *note = new QLabel(S("注： 开退台类型=1(自动开) 2(自动退)"), this);
    body()->addWidget(note);
    resize(520, 460);
    FormCreate();
}

void TfrmRoomAutoOpenCancel::newRecord()
{
    if (m_ds->isModified()) SaveClick();
    if (m_ds->isModified()) return;   // the save failed: the row stays as it is
    const std::optional<QString> code =
        takeCode(nextCodeFromMax(tableMax(S("T_自动开退台方案"), S("方案代码"))),
                 S("方案代码已经达到99，不能再增加方案"));
    if (!code) return;
    // A new plan starts from what the controls show.
    const int kind = RadioKind->itemIndex() == 1 ? 2 : 1;
    // Kind and time are read before append(), because the controls are bound to m_ds and append()
    // moves it to the new row. With no kind selected, the new plan gets kind 1.
    const QString time = TimePicker->time().toString(S("HH:mm:ss"));
    m_ds->append();
    m_ds->setValue(S("方案代码"), *code);
    m_ds->setValue(S("自动开退台类型"), kind);
    m_ds->setValue(S("自动开退台时间"), time);
    focusLater(EditName);
}

} // namespace ktv::config
