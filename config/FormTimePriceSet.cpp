/*
 * Edits the rows of ADOQueryTimePrice through bound controls and a grid, on the frame that
 * TfrmMasterData provides. The constructor builds the controls and then calls FormCreate();
 * newRecord() supplies the defaults of an added rule.
 */
#include "config/FormTimePriceSet.h"

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmTimePriceSet::TfrmTimePriceSet(QWidget *owner)
    : TfrmMasterData(owner, QStringLiteral("TfrmTimePriceSet"), S("时段单价设置"), DMod->ADOQueryTimePrice)
{
    PickerStart = new DBTimePicker(m_ds, S("开始时间"), this);
    addRow(S("开始时间："), PickerStart);
    PickerEnd = new DBTimePicker(m_ds, S("截止时间"), this);
    addRow(S("截止时间："), PickerEnd);
    // The limit of 14 exactly fits all seven days, each a digit with a semicolon after it, as in
    // the default set by newRecord().
    EditWeekdays = edit(S("星期几列表"), DBEdit::Text, 14);
    addRow(S("星期列表："), EditWeekdays);
    ComboPrice = new DBComboBox(m_ds, S("执行单价"), {S("单价1"), S("单价2"), S("单价3")}, false, this);
    addRow(S("执行单价："), ComboPrice, 1);
    RadioRoomMode = new DBRadioGroup(m_ds, S("房台模式"), S("房台模式"), {S("即付款房台"), S("后付款房台")}, {0, 1}, this);
    addRow(QString(), RadioRoomMode, 1);
    addRow(QString(), check(S("启用状态"), S("启用状态")), 1);
    placeGrid(grid({{S("ID"), S("ID"), 40}, {S("开始时间"), S("开始时间"), 80}, {S("截止时间"), S("截止时间"), 80},
                    {S("执行单价"), S("执行单价"), 70}, {S("房台模式"), S("房台模式"), 70},
                    {S("星期几列表"), S("星期几列表"), 130}}));
    resize(620, 460);
    FormCreate();
}

void TfrmTimePriceSet::newRecord()
{
    // The period starts from the times the pickers show.
    const QString start = PickerStart->time().toString(S("HH:mm:ss"));
    const QString end = PickerEnd->time().toString(S("HH:mm:ss"));
    // Both times must be read before this call: the pickers are bound to the dataset and follow
    // the new row once it is current.
    m_ds->append();
    m_ds->setValue(S("开始时间"), start);
    m_ds->setValue(S("截止时间"), end);
    m_ds->setValue(S("星期几列表"), S("1;2;3;4;5;6;7;"));
    // A new rule starts enabled, for 即付款房台, on all seven days and at 单价1, so choices left
    // untouched still hold a value.
    m_ds->setValue(S("房台模式"), 0);
    m_ds->setValue(S("启用状态"), 1);
    m_ds->setValue(S("执行单价"), S("单价1"));
}

} // namespace ktv::config
