/*
 * Edits one row of the shared ADOQueryPersonnalAdjust_ChangeWork dataset and, on save, carries its
 * after-change department, post, salary and state into the personnel file within the same
 * transaction. A new row is filled by startRegisterRow from the file itself; an existing one is
 * the dataset's current row. keepFileAsRead remembers what the file should hold at that moment,
 * and Save hands this to applyChangeToFile so that a file altered meanwhile is reported as stale.
 * The snapshot must therefore be taken once the row is in place and before the user edits it, and
 * again after a save has posted.
 */
#include "personnel/FormPersonnalAdjust_ChangeWorkEdit.h"
#include "personnel/DataModule.h"
#include "personnel/Records.h"
#include "platform/Clock.h"
#include "platform/CompareAndSet.h"
#include "platform/Db.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

// The file is looked up before append(), so an unknown number leaves ds without a half-started
// row. Nothing is posted here: the row stays in Insert state until its editor saves or drops it.
// ds must already be open.
bool startRegisterRow(Dataset *ds, const QString &fileNo, const QString &secondDate, bool pinyin, const QStringList &copy)
{
    Dataset file(DMod->ADOConnection);
    file.setSql(QStringLiteral("SELECT * FROM E_人事档案 WHERE 人事档案编号 = :f"));
    file.bind(QStringLiteral("f"), fileNo);
    if (file.open() == 0) return false;
    ds->append();
    ds->setValue(QStringLiteral("人事档案编号"), fileNo);
    ds->setValue(QStringLiteral("登记日期"), Clock::today());
    ds->setValue(secondDate, Clock::today());
    // Entries read target=source, the source being a column of E_人事档案: 变动前部门=部门名称 puts the file's
    // 部门名称 into 变动前部门. An entry without '=' yields the same name twice, so that column would be
    // copied under its own name.
    for (const QString &pair : copy) {
        const QString to = pair.section(QLatin1Char('='), 0, 0), from = pair.section(QLatin1Char('='), -1);
        ds->setValue(to, file.value(from));
    }
    ds->setValue(QStringLiteral("员工姓名"), file.value(QStringLiteral("员工姓名")));
    ds->setValue(QStringLiteral("员工代码"), file.value(QStringLiteral("员工代码")));
    // The initials are worked out from the file's name, not copied from its 姓名拼音, and only for a
    // caller that asks for them.
    if (pinyin)
        ds->setValue(QStringLiteral("姓名拼音"), TDModCore::GetPinyinInitials(file.field(QStringLiteral("员工姓名")).asString()));
    ds->setValue(QStringLiteral("操作员姓名"), DMod->UserName);
    ds->setValue(QStringLiteral("操作员代码"), DMod->UserID);
    return true;
}

TfrmPersonnalAdjust_ChangeWorkEdit::TfrmPersonnalAdjust_ChangeWorkEdit(QWidget *owner)
    : TRecordEditor(owner, "TfrmPersonnalAdjust_ChangeWorkEdit", QStringLiteral("岗位职位调动编辑"),
                    DMod->ADOQueryPersonnalAdjust_ChangeWork, QStringLiteral("当前登记内容已经发生改变，是否保存其设置？"))
{
    build();
    keepFileAsRead();
}

// Picks the side of the change that the file should match now. A new change has not reached the
// file yet, so the before columns count; a recorded one has, so the after columns do. For a raise
// from 3000 to 3500 the expected 基本工资 is 3000 while the row is new and 3500 once it is posted.
// With no row at hand the map stays empty.
void TfrmPersonnalAdjust_ChangeWorkEdit::keepFileAsRead()
{
    m_fileRead.clear();
    if (!m_ds->isActive() || (m_ds->isEmpty() && !m_ds->isModified())) return;
    const bool isNew = m_ds->state() == Dataset::Insert;
    const char *side = isNew ? "变动前" : "变动后";
    // The two lists are read in step by index: 部门名称 in the file pairs with 部门 in the register,
    // which becomes 变动前部门 or 变动后部门. A column added to one list needs its partner at the same place
    // in the other.
    const QStringList file{QStringLiteral("部门名称"), QStringLiteral("职务"), QStringLiteral("基本工资"), QStringLiteral("人事状态代码")};
    const QStringList change{QStringLiteral("部门"), QStringLiteral("职务"), QStringLiteral("基本工资"), QStringLiteral("人事状态")};
    for (int i = 0; i < file.size(); ++i) {
        const QString column = QString::fromUtf8(side) + change.at(i);
        m_fileRead.insert(file.at(i), m_ds->state() == Dataset::Edit ? m_ds->valueAt(m_ds->recNo() - 1, column)
                                                                     : m_ds->value(column));
    }
}

// When this body runs, the delegated constructor has already built the controls and taken a
// snapshot of whatever row was current; NewChangeRecord then starts the new row and takes the
// snapshot again.
TfrmPersonnalAdjust_ChangeWorkEdit::TfrmPersonnalAdjust_ChangeWorkEdit(QWidget *owner, const QString &fileNo)
    : TfrmPersonnalAdjust_ChangeWorkEdit(owner)
{
    NewChangeRecord(fileNo);
}

void TfrmPersonnalAdjust_ChangeWorkEdit::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    addEdit(g, 0, 0, QStringLiteral("人事档案编号"), QStringLiteral("档案编号："), true);
    addEdit(g, 0, 1, QStringLiteral("员工姓名"), QStringLiteral("姓名："), true);
    addEdit(g, 0, 2, QStringLiteral("员工代码"), QStringLiteral("员工代码："), true);
    addDate(g, 1, 0, QStringLiteral("登记日期"), QStringLiteral("登记日期："));
    addDate(g, 1, 1, QStringLiteral("执行日期"), QStringLiteral("执行日期："));
    DMod->ADOTableChangWorkType->open();
    QStringList kinds;
    for (Dataset *t = DMod->ADOTableChangWorkType; !t->eof(); t->next())
        kinds << t->field(QStringLiteral("岗位职务变动类型描述")).asString();
    CBType = addCombo(g, 1, 2, QStringLiteral("变动类型"), QStringLiteral("变动类型："), kinds, false);
    addEdit(g, 2, 0, QStringLiteral("变动前部门"), QStringLiteral("变动前部门："), true);
    addEdit(g, 2, 1, QStringLiteral("变动前职务"), QStringLiteral("变动前职务："), true);
    EditSalaryBefore = addEdit(g, 2, 2, QStringLiteral("变动前基本工资"), QStringLiteral("变动前基本工资："));
    addEdit(g, 3, 0, QStringLiteral("变动前人事状态"), QStringLiteral("变动前人事状态："), true);
    CBDeptAfter = addCombo(g, 4, 0, QStringLiteral("变动后部门"), QStringLiteral("变动后部门："),
                           DMod->GetDeptList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), false);
    CBPostAfter = addCombo(g, 4, 1, QStringLiteral("变动后职务"), QStringLiteral("变动后职务："),
                           DMod->GetPostList(QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), false);
    EditSalaryAfter = addEdit(g, 4, 2, QStringLiteral("变动后基本工资"), QStringLiteral("变动后基本工资："));
    // The states by name; the code is what the record keeps.
    DMod->ADOTableWorkState->open();
    CBStateAfter = addCombo(g, 5, 0, QStringLiteral("变动后人事状态"), QStringLiteral("变动后人事状态："), {}, false);
    {
        // Adding the first item to an empty combo selects it and emits a change. With signals
        // blocked, filling the list cannot pass for a choice made by the user.
        const QSignalBlocker quiet(CBStateAfter);
        for (Dataset *t = DMod->ADOTableWorkState; !t->eof(); t->next())
            CBStateAfter->addItem(t->field(QStringLiteral("人事状态描述")).asTrimmed(),
                                  t->field(QStringLiteral("人事状态代码")).asInt());
    }
    addEdit(g, 5, 1, QStringLiteral("变动原因"), QStringLiteral("变动原因："));
    CBApprover = addCombo(g, 5, 2, QStringLiteral("审核人姓名"), QStringLiteral("审核人："),
                          DMod->GetAdminNameList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    layout->addLayout(g);
    auto *buttons = new QHBoxLayout;
    BtnOK = makeButton(this, "BtnOK", QStringLiteral("确定"));
    BtnCancel = makeButton(this, "BtnCancel", QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmPersonnalAdjust_ChangeWorkEdit::OkClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        Discard();
        done(mrCancel);
    });
    // Connected only now because the handler uses CBPostAfter, which is created after CBDeptAfter.
    connect(CBDeptAfter, &QComboBox::currentTextChanged, this, &TfrmPersonnalAdjust_ChangeWorkEdit::CBDeptAfterChange);
    Binder->refresh();
}

// Before and after columns both start with the file's present values, so a new change alters
// nothing until the user picks something else.
bool TfrmPersonnalAdjust_ChangeWorkEdit::NewChangeRecord(const QString &fileNo)
{
    const bool ok = startRegisterRow(m_ds, fileNo, QStringLiteral("执行日期"), true,
                                     {QStringLiteral("变动前部门=部门名称"), QStringLiteral("变动后部门=部门名称"),
                                      QStringLiteral("变动前职务=职务"), QStringLiteral("变动后职务=职务"),
                                      QStringLiteral("变动前基本工资=基本工资"), QStringLiteral("变动后基本工资=基本工资"),
                                      QStringLiteral("变动前人事状态=人事状态代码"), QStringLiteral("变动后人事状态=人事状态代码")});
    Binder->refresh();
    // Taken while the row is in Insert state, hence from the before columns. 变动前基本工资 can be
    // edited, but what is typed there later does not reach m_fileRead.
    keepFileAsRead();
    markUnchanged();
    return ok;
}

// Offers only the posts of the chosen department. The selected post survives if the new list has
// it; otherwise findText gives -1 and the combo shows no selection.
void TfrmPersonnalAdjust_ChangeWorkEdit::CBDeptAfterChange()
{
    const QString keep = CBPostAfter->currentText();
    const QSignalBlocker block(CBPostAfter);
    CBPostAfter->clear();
    CBPostAfter->addItems(DMod->GetPostList(CBDeptAfter->currentText()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    CBPostAfter->setCurrentIndex(CBPostAfter->findText(keep));
}

// False keeps the edits in the row so the user can correct them. That happens when the change type
// is blank or when the file no longer matches m_fileRead.
bool TfrmPersonnalAdjust_ChangeWorkEdit::Save()
{
    if (!m_ds->isModified()) return true;
    if (m_ds->field(QStringLiteral("变动类型")).asTrimmed().isEmpty()) {
        error(this, QStringLiteral("必须选择人事变动类型，以便查询统计。"));
        CBType->setFocus();
        return false;
    }
    // Must come before the transaction, since 变动后基本工资 is also what applyChangeToFile receives.
    for (const char *f : {"变动后基本工资", "变动前基本工资"})
        if (m_ds->field(QString::fromUtf8(f)).asTrimmed().isEmpty()) m_ds->setValue(QString::fromUtf8(f), 0);
    QSqlDatabase db = DMod->ADOConnection;
    // Read before post(), which ends the Insert state.
    const bool isNew = m_ds->state() == Dataset::Insert;
    const QString fileNo = m_ds->field(QStringLiteral("人事档案编号")).asTrimmed();
    // The change and the file's update together; an older change edited
    // leaves the file as the later changes made it.
    bool stale = false;
    runInTransaction(db, [&] {
        // The order of the tests matters. A new row skips isLatestChange, so its ID is not needed;
        // an older change skips applyChangeToFile, stale stays false and just the register row is
        // posted.
        stale = (isNew || isLatestChange(db, fileNo, m_ds->value(QStringLiteral("ID")).toLongLong()))
                && !applyChangeToFile(db, fileNo, m_ds->value(QStringLiteral("变动后部门")),
                                      m_ds->value(QStringLiteral("变动后职务")), m_ds->value(QStringLiteral("变动后基本工资")),
                                      m_ds->value(QStringLiteral("变动后人事状态")), m_fileRead);
        if (!stale) m_ds->post();
    }, Isolation::ReadCommitted, 0);
    if (stale) {
        error(this, staleRecordText());
        return false;
    }
    // The row now counts as recorded, so the snapshot moves to the after columns. A second save
    // from the same dialog then compares the file with what the first one wrote.
    keepFileAsRead();
    return true;
}

} // namespace ktv::personnel
