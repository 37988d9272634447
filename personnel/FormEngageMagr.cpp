/*
 * Lists job applicants from one shared query, DMod->ADOQueryEngageLib, and starts the work on
 * them: create, delete, edit, print and assess. The name box, the accepted check box and the
 * custom query panel each replace that query's result, so the filters do not add up; the last one
 * used decides what the grid shows. The row buttons then act on the query's current row, which
 * links the grid, these handlers and the windows they open.
 */
#include "personnel/FormEngageMagr.h"
#include "personnel/DataModule.h"
#include "personnel/FormEmployAuditEdit.h"
#include "personnel/FormEngageEdit.h"
#include "personnel/FormReportDoc.h"
#include "personnel/Records.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmEngageMagr::TfrmEngageMagr(QWidget *owner) : TModuleForm(owner, "TfrmEngageMagr")
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    BtnNew = makeButton(this, "BtnNew", QStringLiteral("新建应聘档案"));
    BtnDelete = makeButton(this, "BtnDelete", QStringLiteral("删除档案记录"));
    BtnModify = makeButton(this, "BtnModify", QStringLiteral("修改档案记录"));
    BtnPrint = makeButton(this, "BtnPrint", QStringLiteral("打印档案记录"));
    BtnQuery = makeToolButton(this, "BtnQuery", QStringLiteral("自定义查询   "), true);
    BtnClose = makeButton(this, "BtnClose", QStringLiteral("关        闭"));
    BtnAudit = makeButton(this, "BtnAudit", QStringLiteral("进行录用考核"));
    for (QWidget *b : std::initializer_list<QWidget *>{BtnNew, BtnDelete, BtnModify, BtnPrint, BtnQuery, BtnClose, BtnAudit})
        left->addWidget(b);
    left->addStretch();
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    bar->addWidget(makeLabel(this, QStringLiteral("姓名/拼音：")));
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    bar->addWidget(EditName);
    CheckBoxAccepted = new QCheckBox(QStringLiteral("已受理的应聘"), this);
    CheckBoxAccepted->setObjectName(QStringLiteral("CheckBoxAccepted"));
    bar->addWidget(CheckBoxAccepted);
    bar->addStretch();
    right->addLayout(bar);
    PanelQuery = new TQueryPanel(this, false);
    PanelQuery->hide();
    right->addWidget(PanelQuery);
    DBGrid1 = new TDBGrid(this, "DBGrid1", DMod->ADOQueryEngageLib);
    // The lambda reads the right each time the model calls it, so a change of CanCreateApplicant
    // counts from the next call without rebuilding the grid.
    DBGrid1->gridModel()->showPersonal = [] { return DMod->CanCreateApplicant; };
    right->addWidget(DBGrid1, 1);
    layout->addLayout(right, 1);

    connect(BtnNew, &QPushButton::clicked, this, &TfrmEngageMagr::BtnNewClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmEngageMagr::BtnDeleteClick);
    connect(BtnModify, &QPushButton::clicked, this, &TfrmEngageMagr::BtnModifyClick);
    connect(DBGrid1, &TDBGrid::recordDoubleClicked, this, &TfrmEngageMagr::BtnModifyClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TfrmEngageMagr::BtnPrintClick);
    connect(BtnQuery, &QToolButton::toggled, PanelQuery, &QWidget::setVisible);
    connect(BtnClose, &QPushButton::clicked, this, &TfrmEngageMagr::closeModule);
    connect(BtnAudit, &QPushButton::clicked, this, &TfrmEngageMagr::BtnAuditClick);
    connect(EditName, &QLineEdit::textChanged, this, &TfrmEngageMagr::EditNameChange);
    connect(CheckBoxAccepted, &QCheckBox::clicked, this, &TfrmEngageMagr::CheckBoxAcceptedClick);
    connect(PanelQuery, &TQueryPanel::runQuery, this, &TfrmEngageMagr::RunCustomQuery);
    // Clearing the panel empties the name box too; if it held text, textChanged follows and
    // EditNameChange reloads the list.
    connect(PanelQuery, &TQueryPanel::cleared, EditName, &QLineEdit::clear);

    // Starts with the applicants not yet accepted, which matches the check box's unchecked state.
    DMod->RunQuery(DMod->ADOQueryEngageLib,
                   QStringLiteral("SELECT * FROM E_应聘档案 WHERE 应聘受理否 = 0 ORDER BY 应聘建档编号"), true);
}

void TfrmEngageMagr::BtnNewClick()
{
    if (!DMod->CanCreateApplicant) {
        TDMod::Refuse(this);
        return;
    }
    TfrmEngageEdit edit(this, 1);
    // An editor that got no number has started no record, so it is dropped without being shown.
    if (edit.started()) dlg::showModal(&edit);
}

void TfrmEngageMagr::BtnDeleteClick()
{
    Dataset *ds = DMod->ADOQueryEngageLib;
    if (ds->isEmpty()) {
        error(this, QStringLiteral("无效操作！无记录可删除。"));
        return;
    }
    if (ask(this, QStringLiteral("是否确认删除当前所选择的应聘档案？\n\n注意：此操作不能撤销。"), MsgIcon::Warning))
        ds->deleteRecord();
}

// Also runs on a double click in the grid. Mode 0 opens the editor on the query's current row, so
// an empty list must be turned away first.
void TfrmEngageMagr::BtnModifyClick()
{
    if (DMod->ADOQueryEngageLib->isEmpty()) {
        info(this, QStringLiteral("请选择一条应聘档案记录！"));
        return;
    }
    TfrmEngageEdit edit(this, 0);
    dlg::showModal(&edit);
}

void TfrmEngageMagr::BtnPrintClick()
{
    if (DMod->ADOQueryEngageLib->isEmpty()) {
        info(this, QStringLiteral("请选择一条应聘档案记录！"));
        return;
    }
    TfrmReportDoc doc(this);
    doc.PreviewEngage();
}

// Runs on every change of the text and searches accepted and open applicants alike, whatever the
// check box says. ESCAPE makes the backslash the escape character of the pattern, so a wildcard
// escaped with it counts as plain text.
void TfrmEngageMagr::EditNameChange()
{
    const QString p = likePrefix(EditName->text());
    DMod->RunQuery(DMod->ADOQueryEngageLib,
                   QStringLiteral("SELECT * FROM E_应聘档案 WHERE 姓名 LIKE :n ESCAPE '\\' OR 姓名拼音 LIKE :p ESCAPE '\\' "
                                  "ORDER BY 应聘日期, 姓名"),
                   {{QStringLiteral("n"), p}, {QStringLiteral("p"), p}}, true);
}

void TfrmEngageMagr::CheckBoxAcceptedClick()
{
    DMod->RunQuery(DMod->ADOQueryEngageLib,
                   QStringLiteral("SELECT * FROM E_应聘档案 WHERE 应聘受理否 = :a ORDER BY 应聘日期, 姓名"),
                   {{QStringLiteral("a"), CheckBoxAccepted->isChecked() ? 1 : 0}}, true);
}

void TfrmEngageMagr::RunCustomQuery()
{
    // Only a count of exactly 0 brings the message; any other result passes without one.
    if (openCustomQuery(DMod->ADOQueryEngageLib, PanelQuery->values(), false) == 0)
        info(this, QStringLiteral("没有找到符合条件的档案记录。"));
}

void TfrmEngageMagr::BtnAuditClick()
{
    if (!DMod->CanAssess) {
        TDMod::Refuse(this);
        return;
    }
    Dataset *ds = DMod->ADOQueryEngageLib;
    if (ds->isEmpty()) return;
    const QString no = ds->field(QStringLiteral("应聘建档编号")).asTrimmed();
    const QString name = ds->field(QStringLiteral("姓名")).asString();
    const bool accepted = ds->field(QStringLiteral("应聘受理否")).asBool();
    const int n = DMod->RunQuery(DMod->ADOQueryEmployAudit,
                                 QStringLiteral("SELECT * FROM E_录用考核 WHERE 应聘建档编号 = :a AND 姓名 = :n ORDER BY ID"),
                                 {{QStringLiteral("a"), no}, {QStringLiteral("n"), name}}, true);
    // Decides between a new assessment and the saved ones. With n = 0 or accepted = false the test
    // ends early and a new one starts without a question. With n = 2 and accepted = true the
    // operator is asked, and only Yes starts another.
    const bool fresh = n == 0 || !accepted
                       || dlg::askYesNoCancel(this, QStringLiteral("此应聘人经历考核，是否再次为他进行考核？"),
                                              TDMod::Title(), MsgIcon::Warning)
                              == mrYes;
    if (fresh) {
        TfrmEmployAuditEdit edit(this, no, name);
        dlg::showModal(&edit);
        // Reloads the applicants so that a change the assessment made to them shows in the grid.
        ds->requery();
    } else {
        // Puts the saved assessments, sorted by ID, on their first row before the editor opens,
        // since this constructor is given no applicant.
        DMod->ADOQueryEmployAudit->first();
        TfrmEmployAuditEdit edit(this);
        dlg::showModal(&edit);
    }
}

} // namespace ktv::personnel
