/*
 * Edits one hiring assessment and its scored items, each through its own dataset and binder. An
 * item needs the ID of its assessment, so adding the first item to a new assessment posts the
 * assessment early and m_createdHere remembers that. A full save then marks the applicant accepted
 * and clears the flag, while discarding deletes the early row again. Item changes pass through
 * RecalcAuditTotals, which posts the item and writes count, total and average into the assessment
 * row.
 */
#include "personnel/FormEmployAuditEdit.h"
#include "personnel/DataModule.h"
#include "personnel/FormSelectEngage.h"
#include "personnel/Records.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmEmployAuditEdit::TfrmEmployAuditEdit(QWidget *owner)
    : TRecordEditor(owner, "TfrmEmployAuditEdit", QStringLiteral("录用考核编辑"), DMod->ADOQueryEmployAudit,
                    QStringLiteral("当前应聘档案内容已经发生改变，是否保存其设置？")),
      Items(DMod->ADOQueryAuditingItems)
{
    build();
}

TfrmEmployAuditEdit::TfrmEmployAuditEdit(QWidget *owner, const QString &applicantNo, const QString &name)
    : TfrmEmployAuditEdit(owner)
{
    // The delegated constructor has already run build, so the binders that NewAssessment refreshes
    // exist by now.
    NewAssessment(applicantNo, name);
}

void TfrmEmployAuditEdit::build()
{
    ItemBinder = new FieldBinder(Items, this);
    // The names arrive as one text with CRLF between them. Skipping empty parts keeps a trailing
    // break from adding a blank choice: "A\r\nB\r\n" gives two entries.
    const QStringList admins = DMod->GetAdminNameList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    auto *layout = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    EditFileNo = addEdit(g, 0, 0, QStringLiteral("应聘建档编号"), QStringLiteral("应聘建档编号："), true);
    EditName = addEdit(g, 0, 1, QStringLiteral("姓名"), QStringLiteral("姓名："), true);
    addDate(g, 0, 2, QStringLiteral("考核日期"), QStringLiteral("考核日期："));
    CBApprover = addCombo(g, 1, 0, QStringLiteral("审核人姓名"), QStringLiteral("审核人："), admins);
    addEdit(g, 1, 1, QStringLiteral("备注"), QStringLiteral("备注："));
    CheckPassed = addCheck(g, 1, 2, QStringLiteral("考核通过否"), QStringLiteral("通过考核"));
    // Count, total and average are read-only because RecalcAuditTotals derives them from the
    // items.
    EditCount = addEdit(g, 2, 0, QStringLiteral("考核项目数"), QStringLiteral("项目数："), true);
    EditTotal = addEdit(g, 2, 1, QStringLiteral("考核项目总分"), QStringLiteral("总分："), true);
    EditAverage = addEdit(g, 2, 2, QStringLiteral("考核项目平均分"), QStringLiteral("平均分："), true);
    layout->addLayout(g);

    GridItems = new TDBGrid(this, "GridItems", Items,
                            {{QStringLiteral("考核项目"), QString()}, {QStringLiteral("考核分数"), QString()},
                             {QStringLiteral("考核人姓名"), QString()}, {QStringLiteral("备注"), QString()}});
    layout->addWidget(GridItems, 1);
    auto *items = new QHBoxLayout;
    CBItem = new QComboBox(this);
    CBItem->setObjectName(QStringLiteral("CBItem"));
    CBItem->setEditable(true);
    CBItem->addItems({QStringLiteral("行业基本知识"), QStringLiteral("服务意识"), QStringLiteral("综合素质"),
                      QStringLiteral("笔试答卷"), QStringLiteral("形象")});
    EditScore = new QLineEdit(this);
    EditScore->setObjectName(QStringLiteral("EditScore"));
    EditScore->setValidator(new QIntValidator(0, 100000, EditScore));
    CBExaminer = new QComboBox(this);
    CBExaminer->setObjectName(QStringLiteral("CBExaminer"));
    CBExaminer->setEditable(true);
    CBExaminer->addItems(admins);
    CBRemark = new QComboBox(this);
    CBRemark->setObjectName(QStringLiteral("CBRemark"));
    CBRemark->setEditable(true);
    CBRemark->addItems({QStringLiteral("很差"), QStringLiteral("较差"), QStringLiteral("一般"), QStringLiteral("良好"),
                        QStringLiteral("优秀"), QStringLiteral("出众")});
    // These four go to ItemBinder and not to Binder, so they edit the current item row while the
    // fields above edit the assessment.
    ItemBinder->bind(CBItem, QStringLiteral("考核项目"));
    ItemBinder->bind(EditScore, QStringLiteral("考核分数"));
    ItemBinder->bind(CBExaminer, QStringLiteral("考核人姓名"));
    ItemBinder->bind(CBRemark, QStringLiteral("备注"));
    for (QWidget *w : std::initializer_list<QWidget *>{CBItem, EditScore, CBExaminer, CBRemark}) items->addWidget(w);
    layout->addLayout(items);

    auto *buttons = new QHBoxLayout;
    BtnAddItem = makeButton(this, "BtnAddItem", QStringLiteral("添加项目"));
    BtnDelItem = makeButton(this, "BtnDelItem", QStringLiteral("删除项目"));
    BtnAdd = makeButton(this, "BtnAdd", QStringLiteral("添加(&A)"));
    BtnSave = makeButton(this, "BtnSave", QStringLiteral("保存(&S)"));
    BtnOK = makeButton(this, "BtnOK", QStringLiteral("确定"));
    BtnCancel = makeButton(this, "BtnCancel", QStringLiteral("取消"));
    for (QPushButton *b : {BtnAddItem, BtnDelItem}) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {BtnAdd, BtnSave, BtnOK, BtnCancel}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // The item fields stay locked until BtnAddItemClick provides a row to type into.
    setItemEditors(false);

    connect(BtnAddItem, &QPushButton::clicked, this, &TfrmEmployAuditEdit::BtnAddItemClick);
    connect(BtnDelItem, &QPushButton::clicked, this, &TfrmEmployAuditEdit::BtnDelItemClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TfrmEmployAuditEdit::BtnAddClick);
    connect(BtnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(BtnOK, &QPushButton::clicked, this, &TfrmEmployAuditEdit::OkClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Runs the data module's scroll handler by hand for a row that was current before the editor
    // opened. It is skipped for a row with unsaved changes.
    if (m_ds->recordCount() > 0 && !m_ds->isModified()) DMod->ADOQueryEmployAuditAfterScroll();
    Binder->refresh();
    ItemBinder->refresh();
}

void TfrmEmployAuditEdit::setItemEditors(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{CBItem, EditScore, CBExaminer, CBRemark}) w->setEnabled(on);
}

// Gives -1 when the ID is still null, so callers get a number in either case.
qint64 TfrmEmployAuditEdit::assessmentId() const
{
    const QVariant id = m_ds->value(QStringLiteral("ID"));
    return id.isNull() ? -1 : id.toLongLong();
}

void TfrmEmployAuditEdit::NewAssessment(const QString &applicantNo, const QString &name)
{
    // A row can be appended only to an open dataset. The condition on -1, the value assessmentId
    // uses for "no ID", opens it without loading the list.
    if (!m_ds->isActive())
        DMod->RunQuery(m_ds, QStringLiteral("SELECT * FROM E_录用考核 WHERE ID = -1"), true);
    m_ds->append();
    m_ds->setValue(QStringLiteral("应聘建档编号"), applicantNo);
    m_ds->setValue(QStringLiteral("姓名"), name);
    m_ds->setValue(QStringLiteral("姓名拼音"), TDModCore::GetPinyinInitials(name));
    m_ds->setValue(QStringLiteral("考核日期"), Clock::today());
    for (const char *f : {"考核项目数", "考核项目总分", "考核项目平均分", "考核通过否", "人事建档否"})
        m_ds->setValue(QString::fromUtf8(f), 0);
    // The flag belongs to the previous assessment; kept, it would make Discard delete by the wrong
    // reason. The new row is not posted yet.
    m_createdHere = false;
    DMod->ADOQueryEmployAuditAfterScroll();
    Binder->refresh();
    // Taken after the prefilled values are in place, so they do not count as changes made by the
    // user.
    markUnchanged();
}

// m_createdHere is needed here because the early post leaves the row itself unmodified, yet the
// assessment has not been confirmed.
bool TfrmEmployAuditEdit::isDirty() const { return recordChanged() || Items->isModified() || m_createdHere; }

// Posts the current item first, because the totals are read from the database and would otherwise
// miss it. Items of 80 and 90 give count 2, total 170 and average 85. The results are only set on
// the assessment row; saveAssessment posts them.
void TfrmEmployAuditEdit::RecalcAuditTotals(bool force)
{
    if (!Items->isModified() && !force) return;
    Items->post();
    const AuditTotals t = auditTotals(DMod->ADOConnection, assessmentId());
    m_ds->setValue(QStringLiteral("考核项目数"), Items->recordCount());
    m_ds->setValue(QStringLiteral("考核项目总分"), t.total);
    m_ds->setValue(QStringLiteral("考核项目平均分"), t.average);
}

void TfrmEmployAuditEdit::BtnAddItemClick()
{
    // Items carry the assessment's ID: a new assessment is saved first.
    // The applicant is accepted only when the assessment itself is saved.
    if (m_ds->state() == Dataset::Insert) {
        if (!saveAssessment(false)) return;
        m_createdHere = true;
    }
    setItemEditors(true);
    // Finishes the item typed before, if there is one, so that append starts from a posted row.
    RecalcAuditTotals();
    Items->append();
    // The link to the assessment is filled in here, which works only because a new assessment was
    // posted above and has its ID.
    Items->setValue(QStringLiteral("考核ID"), assessmentId());
    Items->setValue(QStringLiteral("应聘建档编号"), m_ds->value(QStringLiteral("应聘建档编号")));
    Items->setValue(QStringLiteral("考核分数"), 0);
    ItemBinder->refresh();
}

void TfrmEmployAuditEdit::BtnDelItemClick()
{
    // An item just appended may not be counted yet, so a modified dataset is enough to go on.
    if (Items->recordCount() == 0 && !Items->isModified()) return;
    if (!ask(this, QStringLiteral("是否删除当前选择的考核项目？"))) return;
    Items->deleteRecord();
    if (Items->recordCount() > 0) Items->edit();
    // Forced because a deletion need not leave Items modified, and the totals must still drop:
    // removing 90 from 80 and 90 leaves count 1 and total 80. With no items left there is no row
    // to put into edit.
    RecalcAuditTotals(true);
}

bool TfrmEmployAuditEdit::Save() { return saveAssessment(true); }

bool TfrmEmployAuditEdit::saveAssessment(bool accept)
{
    // Comes before the check for a modified assessment, since new totals change that row and must
    // be posted with it.
    RecalcAuditTotals();
    const QString applicant = m_ds->field(QStringLiteral("应聘建档编号")).asTrimmed();
    QSqlDatabase db = DMod->ADOConnection;
    // The applicant is accepted and the assessment saved together.
    runInTransaction(db, [&] {
        if (accept) markApplicantAccepted(db, applicant);
        if (m_ds->isModified()) m_ds->post();
    }, Isolation::ReadCommitted, 0);
    // The early save for items stops here: the item fields stay as they are and BtnAddItemClick
    // sets m_createdHere itself.
    if (!accept) return true;
    setItemEditors(false);
    m_createdHere = false;
    return true;
}

void TfrmEmployAuditEdit::Discard()
{
    // Pending edits are dropped first, which returns the assessment row to its posted state with
    // the ID needed for the deletion below.
    Items->cancel();
    m_ds->cancel();
    if (m_createdHere) {
        // Saved only to carry its items: discarding removes it with them.
        deleteAssessment(DMod->ADOConnection, assessmentId());
        // The row was deleted through the connection, so the dataset still holds it until it is
        // queried again.
        m_ds->requery();
        m_createdHere = false;
    }
}

void TfrmEmployAuditEdit::BtnAddClick()
{
    // The current assessment is saved before the applicant is chosen, so leaving the selection
    // dialog keeps it saved and on screen.
    if (!Save()) return;
    TfrmSelectEngage pick(this);
    if (dlg::showModal(&pick) == mrOk && !pick.SelectedFileNo.isEmpty() && !pick.SelectedName.isEmpty()) {
        NewAssessment(pick.SelectedFileNo, pick.SelectedName);
        EditFileNo->setFocus();
    }
}

} // namespace ktv::personnel
