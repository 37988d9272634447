/*
 * Edits the menu categories on the shared ADOQueryMenuType, using the base class's field, lookup
 * and grid helpers. The constructor lays out the form and then opens the data itself. newRecord()
 * seeds a new row from the last one and leaves it unposted for the user to name.
 */
#include "config/FormMenuTypeSet.h"

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
// Read by index together with flags[3] in newRecord(), whose loops are fixed at 3.
const char *const kFlags[] = {"启用允许打折", "启用收取服务费", "启用计入最低消费"};
}

TfrmMenuTypeSet::TfrmMenuTypeSet(QWidget *owner)
    : TfrmMasterData(owner, QStringLiteral("TfrmMenuTypeSet"), S("菜类设置"), DMod->ADOQueryMenuType)
{
    EditCode = edit(S("菜类代码"), DBEdit::Text, 2);
    addRow(S("菜类代码："), EditCode, 0, S("2位"));
    EditName = edit(S("菜类名称"), DBEdit::Text, 20);
    addRow(S("菜类名称："), EditName);
    LookupClass = lookup(S("菜类统计代码"), m_dm->ADOTableMenuTypeTotalClass, S("统计代码"), S("统计名称"));
    addRow(S("统计分类："), LookupClass);
    LookupDept = lookup(S("出品部门代码"), m_dm->ADOQueryMakeMenuDept, S("部门代码"), S("部门名称"));
    addRow(S("出品部门："), LookupDept);
    addRow(QString(), check(S("启用允许打折"), S("允许此类菜品【打折】")), 1);
    addRow(QString(), check(S("启用收取服务费"), S("收取此类菜品的【服务费】")), 1);
    addRow(QString(), check(S("启用计入最低消费"), S("计入【最低消费】")), 1);
    placeGrid(grid({{S("菜类代码"), S("菜类代码"), 70}, {S("菜类名称"), S("菜类名称"), 120},
                    {S("出品部门代码"), S("出品部门代码"), 90}, {S("启用计入最低消费"), S("计入最低消费"), 90},
                    {S("启用收取服务费"), S("收取服务费"), 80}, {S("启用允许打折"), S("允许打折"), 70}}));
    resize(620, 480);
    // The categories open on their first row, then the lists of the lookups.
    lookups.clear();
    guarded([&] {
        ensureOpen(m_ds);
        m_ds->first();
        ensureOpen(m_dm->ADOQueryMakeMenuDept);
        ensureOpen(m_dm->ADOTableMenuTypeTotalClass);
    });
}

// An empty table starts at 01 with the flags off and no department. Otherwise the last row's
// values go into locals first, since append() makes the new row current.
void TfrmMenuTypeSet::newRecord()
{
    QString code = S("01"), dept;
    bool flags[3] = {false, false, false};
    if (!m_ds->isEmpty()) {
        m_ds->last();
        const std::optional<QString> next = takeCode(nextCategoryCode(m_ds->field(S("菜类代码")).asTrimmed()),
                                                     CategoryLimitText, MasterTitle, MsgIcon::Warning);
        // Leaving before append() keeps a blank row out of the dataset when no code is given.
        if (!next) return;
        code = *next;
        dept = m_ds->field(S("出品部门代码")).asTrimmed();
        for (int i = 0; i < 3; ++i) flags[i] = m_ds->field(S(kFlags[i])).asBool();
    }
    m_ds->append();
    m_ds->setValue(S("菜类代码"), code);
    for (int i = 0; i < 3; ++i) m_ds->setValue(S(kFlags[i]), flags[i] ? 1 : 0);
    m_ds->setValue(S("出品部门代码"), dept);
    focusLater(EditName);
}

} // namespace ktv::config
