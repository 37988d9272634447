/*
 * Shows the list of hiring assessments with the items and totals of the current one, and turns a
 * passed applicant into a personnel file. The list lives in a data module dataset shared with the
 * assessment editor, so the current row is what deleting, editing and filing act on. The name box
 * and the pass, filed and score controls each run a complete query of their own, so the last one
 * used decides what is listed. Totals follow the dataset's scroll and row change signals.
 */
#include "personnel/FormEmployAudit.h"
#include "personnel/DataModule.h"
#include "personnel/FormEmployAuditEdit.h"
#include "personnel/FormPersonnelEdit.h"
#include "personnel/FormSelectEngage.h"
#include "personnel/Records.h"
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmEmployAudit::TfrmEmployAudit(QWidget *owner) : TModuleForm(owner, "TfrmEmployAudit")
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    BtnAdd = makeButton(this, "BtnAdd", QStringLiteral("添加新考核人"));
    BtnDelete = makeButton(this, "BtnDelete", QStringLiteral("删除考核记录"));
    BtnModify = makeButton(this, "BtnModify", QStringLiteral("修改考核记录"));
    BtnPrint = makeButton(this, "BtnPrint", QStringLiteral("打印考核记录"));
    BtnClose = makeButton(this, "BtnClose", QStringLiteral("关        闭"));
    BtnMakeFile = makeButton(this, "BtnMakeFile", QStringLiteral("通过考核 生成档案"));
    for (QPushButton *b : {BtnAdd, BtnDelete, BtnModify, BtnPrint, BtnClose, BtnMakeFile}) left->addWidget(b);
    left->addStretch();
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    bar->addWidget(makeLabel(this, QStringLiteral("姓名/拼音：")));
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    bar->addWidget(EditName);
    bar->addWidget(makeLabel(this, QStringLiteral("考核总分大于：")));
    EditScore = new QLineEdit(QStringLiteral("0"), this);
    EditScore->setObjectName(QStringLiteral("EditScore"));
    // Lets through digits and dots only, which still admits text that is no number, such as
    // "1.2.3" or an empty box; PassFilterChange deals with those.
    EditScore->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), EditScore));
    bar->addWidget(EditScore);
    CheckPassed = new QCheckBox(QStringLiteral("审核通过否"), this);
    CheckPassed->setObjectName(QStringLiteral("CheckPassed"));
    CheckFiled = new QCheckBox(QStringLiteral("人事建档否"), this);
    CheckFiled->setObjectName(QStringLiteral("CheckFiled"));
    // Starts disabled because the filed filter is offered only together with the passed one;
    // PassFilterChange enables it.
    CheckFiled->setEnabled(false);
    bar->addWidget(CheckPassed);
    bar->addWidget(CheckFiled);
    bar->addStretch();
    right->addLayout(bar);
    auto *grids = new QHBoxLayout;
    GridAudit = new TDBGrid(this, "GridAudit", DMod->ADOQueryEmployAudit,
                            {{QStringLiteral("应聘建档编号"), QString()}, {QStringLiteral("姓名"), QString()},
                             {QStringLiteral("考核日期"), QString()}, {QStringLiteral("审核人姓名"), QString()},
                             {QStringLiteral("考核项目总分"), QString()}, {QStringLiteral("考核通过否"), QString()},
                             {QStringLiteral("人事建档否"), QString()}, {QStringLiteral("备注"), QString()}});
    grids->addWidget(GridAudit, 3);
    auto *itemsBox = new QVBoxLayout;
    GridItems = new TDBGrid(this, "GridItems", DMod->ADOQueryAuditingItems,
                            {{QStringLiteral("考核项目"), QString()}, {QStringLiteral("考核分数"), QString()},
                             {QStringLiteral("考核人姓名"), QString()}, {QStringLiteral("备注"), QString()}});
    itemsBox->addWidget(GridItems, 1);
    LabelCount = new QLabel(this);
    LabelCount->setObjectName(QStringLiteral("LabelCount"));
    LabelAverage = new QLabel(this);
    LabelAverage->setObjectName(QStringLiteral("LabelAverage"));
    LabelTotal = new QLabel(this);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    for (QLabel *l : {LabelCount, LabelAverage, LabelTotal}) itemsBox->addWidget(l);
    grids->addLayout(itemsBox, 2);
    right->addLayout(grids, 1);
    layout->addLayout(right, 1);

    connect(BtnAdd, &QPushButton::clicked, this, &TfrmEmployAudit::BtnAddClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmEmployAudit::BtnDeleteClick);
    connect(BtnModify, &QPushButton::clicked, this, &TfrmEmployAudit::BtnModifyClick);
    connect(GridAudit, &TDBGrid::recordDoubleClicked, this, &TfrmEmployAudit::BtnModifyClick);
    // The dataset belongs to the data module and outlives this form, so it is closed explicitly
    // before the module goes.
    connect(BtnClose, &QPushButton::clicked, this, [this] {
        DMod->ADOQueryEmployAudit->close();
        closeModule();
    });
    connect(BtnMakeFile, &QPushButton::clicked, this, &TfrmEmployAudit::BtnMakeFileClick);
    connect(EditName, &QLineEdit::textChanged, this, &TfrmEmployAudit::EditNameChange);
    // The check boxes use clicked, which Qt emits for user action but not for setChecked.
    // PassFilterChange can therefore clear CheckFiled without calling itself again.
    connect(CheckPassed, &QCheckBox::clicked, this, &TfrmEmployAudit::PassFilterChange);
    connect(CheckFiled, &QCheckBox::clicked, this, &TfrmEmployAudit::PassFilterChange);
    connect(EditScore, &QLineEdit::textChanged, this, &TfrmEmployAudit::PassFilterChange);
    connect(DMod->ADOQueryEmployAudit, &Dataset::scrolled, this, &TfrmEmployAudit::ShowTotals);
    connect(DMod->ADOQueryEmployAudit, &Dataset::rowChanged, this, &TfrmEmployAudit::ShowTotals);

    // Comes after the connections so that signals raised by loading reach ShowTotals. The first
    // list holds assessments not yet filed, passed or not.
    DMod->RunQuery(DMod->ADOQueryEmployAudit, QStringLiteral("SELECT * FROM E_录用考核 WHERE 人事建档否 = 0 ORDER BY ID"), true);
}

TfrmEmployAudit::~TfrmEmployAudit() = default;

// Reads the totals stored in the assessment row and does not add up the items. With no open
// dataset or no rows all three labels show 0, so no figures of an earlier row stay behind.
void TfrmEmployAudit::ShowTotals()
{
    Dataset *ds = DMod->ADOQueryEmployAudit;
    const bool has = ds->isActive() && ds->recordCount() > 0;
    LabelCount->setText(QStringLiteral("项目数：%1").arg(has ? ds->field(QStringLiteral("考核项目数")).asInt() : 0));
    LabelAverage->setText(QStringLiteral("平均分：%1").arg(has ? ds->field(QStringLiteral("考核项目平均分")).asInt() : 0));
    LabelTotal->setText(QStringLiteral("总分：%1").arg(has ? ds->field(QStringLiteral("考核项目总分")).asInt() : 0));
}

void TfrmEmployAudit::BtnAddClick()
{
    TfrmSelectEngage pick(this);
    // Leaves unless the dialog was confirmed with both a file number and a name, since the new
    // assessment is filled from the two.
    if (dlg::showModal(&pick) != mrOk || pick.SelectedFileNo.isEmpty() || pick.SelectedName.isEmpty()) return;
    // This constructor appends the new row to the shared dataset itself, so nothing has to be
    // prepared here.
    TfrmEmployAuditEdit edit(this, pick.SelectedFileNo, pick.SelectedName);
    dlg::showModal(&edit);
}

void TfrmEmployAudit::BtnDeleteClick()
{
    Dataset *ds = DMod->ADOQueryEmployAudit;
    if (!ds->isActive() || ds->isEmpty()) {
        error(this, QStringLiteral("无效操作！无记录可删除。"));
        return;
    }
    if (!ask(this, QStringLiteral("是否确认删除当前所选择的考核记录？\n\n注意：此操作不能撤销。"), MsgIcon::Warning,
             QStringLiteral("Travok娱乐管理")))
        return;
    // The deletion goes through the connection by ID and not through the dataset, so the list has
    // to be queried again to drop the row.
    deleteAssessment(DMod->ADOConnection, ds->value(QStringLiteral("ID")).toLongLong());
    ds->requery();
}

void TfrmEmployAudit::BtnModifyClick()
{
    Dataset *ds = DMod->ADOQueryEmployAudit;
    if (!ds->isActive() || ds->isEmpty()) return;
    // No ID is passed: the editor works on the current row of the same dataset, which is why an
    // empty list must be turned away first.
    TfrmEmployAuditEdit edit(this);
    dlg::showModal(&edit);
}

void TfrmEmployAudit::EditNameChange()
{
    const QString p = likePrefix(EditName->text());
    // Searches all assessments by name or pinyin, filed ones included, and leaves the check boxes
    // and the score out of the condition.
    DMod->RunQuery(DMod->ADOQueryEmployAudit,
                   QStringLiteral("SELECT * FROM E_录用考核 WHERE 姓名 LIKE :n ESCAPE '\\' OR 姓名拼音 LIKE :p ESCAPE '\\' "
                                  "ORDER BY 姓名"),
                   {{QStringLiteral("n"), p}, {QStringLiteral("p"), p}}, true);
}

void TfrmEmployAudit::PassFilterChange()
{
    // CheckFiled is cleared before it is disabled, so unticking "passed" cannot leave a hidden
    // "filed" condition in the query.
    if (!CheckPassed->isChecked()) CheckFiled->setChecked(false);
    CheckFiled->setEnabled(CheckPassed->isChecked());
    bool ok = false;
    const double score = EditScore->text().toDouble(&ok);
    // When the score does not parse, the grid keeps its present rows, though the check boxes above
    // have already been brought into line.
    if (!ok) return;
    // With "passed" ticked, "filed" clear and a score of 60, this binds p = 1, f = 0 and s = 60
    // and lists passed, unfiled assessments; a total of exactly 60 is included.
    DMod->RunQuery(DMod->ADOQueryEmployAudit,
                   QStringLiteral("SELECT * FROM E_录用考核 WHERE 考核通过否 = :p AND 人事建档否 = :f "
                                  "AND 考核项目总分 >= :s ORDER BY ID"),
                   {{QStringLiteral("p"), CheckPassed->isChecked() ? 1 : 0},
                    {QStringLiteral("f"), CheckFiled->isChecked() ? 1 : 0}, {QStringLiteral("s"), score}},
                   true);
}

// Checks the right to create files, then the row, then the two confirmations, and only after that
// changes data. The new personnel row is filled here but saved or dropped by the editor.
void TfrmEmployAudit::BtnMakeFileClick()
{
    if (!DMod->CanCreateFile) {
        TDMod::Refuse(this);
        return;
    }
    Dataset *audit = DMod->ADOQueryEmployAudit;
    if (!audit->isActive() || audit->isEmpty()) return;
    // An assessment already marked as filed may go on after an extra question, because the file
    // made from it may have been deleted since.
    if (audit->field(QStringLiteral("人事建档否")).asBool()
        && !ask(this,
                QStringLiteral("当前人员已经建立了人事档案。但不排除人事档案被删除的可能。建议您核对后再操作。\n\n"
                               "是否继续创建人事档案？"),
                MsgIcon::Question, QString()))
        return;
    if (!ask(this, QStringLiteral("是否确认为当前选择的应聘人生成正式人事档案？"))) return;
    Dataset *engage = DMod->ADOQueryEngageLib;
    const QString applicantNo = audit->field(QStringLiteral("应聘建档编号")).asTrimmed();
    // Any result but 1 ends the operation, so the fields copied below come from one applicant
    // record. This stands before the pass mark is posted, so a missing applicant leaves the
    // assessment unchanged.
    if (DMod->RunQuery(engage, QStringLiteral("SELECT * FROM E_应聘档案 WHERE 应聘建档编号 = :a"),
                       {{QStringLiteral("a"), applicantNo}}, true)
        != 1) {
        warning(this, QStringLiteral("没有找到当前应聘人员的原始应聘建档，请手动入档。"));
        return;
    }
    // Creating a file counts as passing, so the mark is set and posted here if it is not there
    // yet, before the file editor opens.
    if (!audit->field(QStringLiteral("考核通过否")).asBool()) {
        audit->setValue(QStringLiteral("考核通过否"), 1);
        audit->post();
    }
    Dataset *files = DMod->ADOQueryPersonnelLib;
    // A dataset that is already open is left alone, so the rows loaded in it stay.
    if (!files->isActive())
        DMod->RunQuery(files, QStringLiteral("SELECT * FROM E_人事档案 WHERE 人事档案编号 = ''"), true);
    TfrmPersonnelEdit edit(this, 1);
    // The values below go into the row the editor has started; without one they would land on
    // whatever row is current.
    if (!edit.started()) return;
    // These fields are set by hand because their names differ between the tables, such as 应聘部门 and
    // 部门名称, or because the value is computed.
    files->setValue(QStringLiteral("员工姓名"), audit->value(QStringLiteral("姓名")));
    files->setValue(QStringLiteral("姓名拼音"), TDModCore::GetPinyinInitials(audit->field(QStringLiteral("姓名")).asString()));
    files->setValue(QStringLiteral("部门名称"), engage->value(QStringLiteral("应聘部门")));
    files->setValue(QStringLiteral("职务"), engage->value(QStringLiteral("应聘职务")));
    // Copies each applicant field that the personnel table has under the same name. It runs after
    // the assignments above, so for a shared name the applicant's value wins.
    for (const QString &f : engage->fieldNames())
        if (files->fieldIndex(f) >= 0) files->setValue(f, engage->value(f));
    // The values were written to the dataset behind the widgets, so the editor has to reload them
    // before it is shown.
    edit.Binder->refresh();
    dlg::showModal(&edit);
    // Brings in changes made to the assessment while the file was created.
    audit->requery();
}

} // namespace ktv::personnel
