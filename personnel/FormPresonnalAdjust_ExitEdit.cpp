/*
 * Registers an employee's departure in a form over the shared dataset
 * DMod->ADOQueryPersonnalAdjust_Exit, using the bound editors of TRecordEditor. One constructor
 * works on the dataset's current record, the other starts a new row for a given personnel file
 * through NewExitRecord. Save posts that row together with the change to the personnel file, while
 * the cancel button discards the edits before it closes the form.
 */
#include "personnel/FormPresonnalAdjust_ExitEdit.h"
#include "personnel/DataModule.h"
#include "personnel/FormPersonnalAdjust_ChangeWorkEdit.h"
#include "personnel/Records.h"
#include "platform/Db.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmPresonnalAdjust_ExitEdit::TfrmPresonnalAdjust_ExitEdit(QWidget *owner)
    : TRecordEditor(owner, "TfrmPresonnalAdjust_ExitEdit", QStringLiteral("离职人员登记"), DMod->ADOQueryPersonnalAdjust_Exit,
                    QStringLiteral("当前登记内容已经发生改变，是否保存其设置？"))
{
    build();
}

TfrmPresonnalAdjust_ExitEdit::TfrmPresonnalAdjust_ExitEdit(QWidget *owner, const QString &fileNo)
    : TfrmPresonnalAdjust_ExitEdit(owner)
{
    // Has to follow the delegated constructor, which builds the editors that NewExitRecord
    // refreshes.
    NewExitRecord(fileNo);
}

void TfrmPresonnalAdjust_ExitEdit::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    addEdit(g, 0, 0, QStringLiteral("人事档案编号"), QStringLiteral("档案编号："), true);
    addEdit(g, 0, 1, QStringLiteral("员工姓名"), QStringLiteral("姓名："), true);
    addEdit(g, 0, 2, QStringLiteral("员工代码"), QStringLiteral("员工代码："), true);
    addEdit(g, 1, 0, QStringLiteral("部门名称"), QStringLiteral("部门："), true);
    addEdit(g, 1, 1, QStringLiteral("职务"), QStringLiteral("职务："), true);
    addDate(g, 2, 0, QStringLiteral("登记日期"), QStringLiteral("登记日期："));
    addDate(g, 2, 1, QStringLiteral("离职日期"), QStringLiteral("离职日期："));
    // The names arrive as one string with CRLF between them. Empty parts are dropped, so a
    // trailing line break adds no blank choice.
    addCombo(g, 2, 2, QStringLiteral("审核人姓名"), QStringLiteral("审核人："),
             DMod->GetAdminNameList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    layout->addLayout(g);
    layout->addWidget(makeLabel(this, QStringLiteral("离职原因：")));
    layout->addWidget(addMemo(this, QStringLiteral("离职原因")));
    auto *buttons = new QHBoxLayout;
    BtnOK = makeButton(this, "BtnOK", QStringLiteral("确定"));
    BtnCancel = makeButton(this, "BtnCancel", QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmPresonnalAdjust_ExitEdit::OkClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        Discard();
        done(mrCancel);
    });
    // Comes last, when the editors exist, so that they show the row the dataset stands on.
    Binder->refresh();
}

bool TfrmPresonnalAdjust_ExitEdit::NewExitRecord(const QString &fileNo)
{
    const bool ok = startRegisterRow(m_ds, fileNo, QStringLiteral("离职日期"), true,
                                     {QStringLiteral("部门名称=部门名称"), QStringLiteral("职务=职务")});
    // Runs whether or not a row was started, so the editors match the dataset in both cases.
    Binder->refresh();
    return ok;
}

bool TfrmPresonnalAdjust_ExitEdit::Save()
{
    // An untouched record counts as saved: the caller gets true, and the file's state is left
    // alone.
    if (!m_ds->isModified()) return true;
    QSqlDatabase db = DMod->ADOConnection;
    const QString fileNo = m_ds->field(QStringLiteral("人事档案编号")).asTrimmed();
    // The departure and the file's state 5 together.
    runInTransaction(db, [&] {
        setFileState(db, fileNo, 5);
        m_ds->post();
    }, Isolation::ReadCommitted, 0);
    return true;
}

} // namespace ktv::personnel
