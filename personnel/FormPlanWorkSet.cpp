/*
 * Shows the monthly shift plans of E_月排班表 in a grid and lets the user narrow, create, edit, print
 * and batch-change them. Listing goes through one shared dataset, DMod->ADOQueryPlanWork: picking
 * a month loads that month whole, and a click in the department tree loads it again with a
 * narrower WHERE. The batch buttons work on whatever rows the dataset holds at that moment, so
 * what is listed decides what gets changed. The month choices are read through the separate
 * DMod->ADOQuery, which leaves the listed plan alone.
 */
#include "personnel/FormPlanWorkSet.h"
#include "personnel/DataModule.h"
#include "personnel/FormPersonnelLib.h"
#include "personnel/FormSelMonth.h"
#include "personnel/FormSetWorkTime.h"
#include "personnel/FormWorkPlanReport.h"
#include "personnel/Records.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmPlanWorkSet::TfrmPlanWorkSet(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("TfrmPlanWorkSet"));
    auto *layout = new QHBoxLayout(this);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setMaximumWidth(200);
    layout->addWidget(TreeView);
    auto *right = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    bar->addWidget(makeLabel(this, QStringLiteral("月份：")));
    CBMonth = new QComboBox(this);
    CBMonth->setObjectName(QStringLiteral("CBMonth"));
    bar->addWidget(CBMonth);
    BtnNew = makeButton(this, "BtnNew", QStringLiteral("新建月排班表"));
    BtnSet = makeButton(this, "BtnSet", QStringLiteral("排班设定"));
    BtnBatch = makeToolButton(this, "BtnBatch", QStringLiteral("批量排班设定"), true);
    BtnPrint = makeButton(this, "BtnPrint", QStringLiteral("打印"));
    bar->addWidget(BtnNew);
    bar->addWidget(BtnSet);
    bar->addWidget(BtnBatch);
    bar->addWidget(BtnPrint);
    bar->addStretch();
    right->addLayout(bar);

    PanelBatch = new QWidget(this);
    PanelBatch->setObjectName(QStringLiteral("PanelBatch"));
    auto *bl = new QHBoxLayout(PanelBatch);
    TimeStart = new QTimeEdit(QTime(9, 0), PanelBatch);
    TimeStart->setObjectName(QStringLiteral("TimeStart"));
    TimeEnd = new QTimeEdit(QTime(18, 0), PanelBatch);
    TimeEnd->setObjectName(QStringLiteral("TimeEnd"));
    for (QTimeEdit *t : {TimeStart, TimeEnd}) t->setDisplayFormat(QStringLiteral("HH:mm"));
    RadioEvery = new QRadioButton(QStringLiteral("每隔           天休假"), PanelBatch);
    RadioEvery->setObjectName(QStringLiteral("RadioEvery"));
    // Both radio buttons have PanelBatch as parent, so Qt keeps them exclusive. That is why
    // applyBatch reads RadioEvery alone: unchecked means the typed day list applies.
    RadioEvery->setChecked(true);
    SpinN = new QSpinBox(PanelBatch);
    SpinN->setObjectName(QStringLiteral("SpinN"));
    SpinN->setRange(0, 30);
    RadioDays = new QRadioButton(QStringLiteral("指定休假日："), PanelBatch);
    RadioDays->setObjectName(QStringLiteral("RadioDays"));
    EditDays = new QLineEdit(PanelBatch);
    EditDays->setObjectName(QStringLiteral("EditDays"));
    EditDays->setToolTip(QStringLiteral("用“,”号分隔。 例如： 6,13,19,26"));
    BtnOne = makeButton(PanelBatch, "BtnOne", QStringLiteral("更改当前选择的记录"));
    BtnAll = makeButton(PanelBatch, "BtnAll", QStringLiteral("批量更改当前所有记录"));
    bl->addWidget(makeLabel(PanelBatch, QStringLiteral("上班时间：")));
    bl->addWidget(TimeStart);
    bl->addWidget(makeLabel(PanelBatch, QStringLiteral("下班时间：")));
    bl->addWidget(TimeEnd);
    bl->addWidget(RadioEvery);
    bl->addWidget(SpinN);
    bl->addWidget(RadioDays);
    bl->addWidget(EditDays);
    bl->addWidget(BtnOne);
    bl->addWidget(BtnAll);
    PanelBatch->hide();
    right->addWidget(PanelBatch);
    QList<DatasetModel::Column> cols;
    for (const char *f : {"月份", "员工姓名", "员工代码", "部门名称", "职务"})
        cols << DatasetModel::Column{QString::fromUtf8(f), QString()};
    // The table has one column per day, S1 to S31, headed by the bare day number: d = 7 gives
    // field S7 under the heading 7. The grid keeps all 31 columns whatever the length of the
    // month.
    for (int d = 1; d <= 31; ++d) cols << DatasetModel::Column{QStringLiteral("S%1").arg(d), QString::number(d)};
    DBGrid1 = new TDBGrid(this, "DBGrid1", DMod->ADOQueryPlanWork, cols);
    right->addWidget(DBGrid1, 1);
    layout->addLayout(right, 1);

    connect(CBMonth, &QComboBox::currentTextChanged, this, &TfrmPlanWorkSet::CBMonthChange);
    connect(TreeView, &QTreeWidget::itemClicked, this, &TfrmPlanWorkSet::TreeViewClick);
    connect(BtnNew, &QPushButton::clicked, this, &TfrmPlanWorkSet::BtnNewClick);
    connect(BtnSet, &QPushButton::clicked, this, &TfrmPlanWorkSet::BtnSetClick);
    connect(DBGrid1, &TDBGrid::recordDoubleClicked, this, &TfrmPlanWorkSet::BtnSetClick);
    connect(BtnBatch, &QToolButton::toggled, PanelBatch, &QWidget::setVisible);
    connect(BtnPrint, &QPushButton::clicked, this, &TfrmPlanWorkSet::BtnPrintClick);
    connect(BtnOne, &QPushButton::clicked, this, &TfrmPlanWorkSet::BtnOneClick);
    connect(BtnAll, &QPushButton::clicked, this, &TfrmPlanWorkSet::BtnAllClick);

    fillDeptTree(TreeView);
    // FillMonths blocks the combo's signals, so opening the window fills the choices without
    // loading a plan. The first query waits until a month is picked.
    FillMonths();
}

// Rebuilds the month choices from the plan table and puts the former choice back if it still
// exists. The grid is not reloaded here.
void TfrmPlanWorkSet::FillMonths()
{
    const QString keep = CBMonth->currentText();
    // clear() and the first addItem() can change the current text. Unblocked, such a change would
    // run CBMonthChange, which resets the tree and queries a month nobody chose.
    const QSignalBlocker block(CBMonth);
    CBMonth->clear();
    DMod->RunQuery(DMod->ADOQuery, QStringLiteral("SELECT DISTINCT 月份 FROM E_月排班表 ORDER BY 月份"), true);
    for (DMod->ADOQuery->first(); !DMod->ADOQuery->eof(); DMod->ADOQuery->next())
        CBMonth->addItem(DMod->ADOQuery->field(QStringLiteral("月份")).asTrimmed());
    // findText gives -1 for a month that is no longer in the table, which leaves the combo without
    // a selection. TreeViewClick then asks for a month first.
    CBMonth->setCurrentIndex(CBMonth->findText(keep));
}

void TfrmPlanWorkSet::CBMonthChange()
{
    // Back to the root, so that the tree agrees with the unfiltered month. setCurrentItem does not
    // emit itemClicked, so TreeViewClick stays out of it and the plan is queried just once.
    if (QTreeWidgetItem *root = TreeView->topLevelItem(0)) TreeView->setCurrentItem(root);
    DMod->RunQuery(DMod->ADOQueryPlanWork, QStringLiteral("SELECT * FROM E_月排班表 WHERE 月份 = :m ORDER BY 员工代码"),
                   {{QStringLiteral("m"), CBMonth->currentText()}}, true);
}

void TfrmPlanWorkSet::TreeViewClick()
{
    if (CBMonth->currentText().isEmpty()) {
        info(this, QStringLiteral("请先选择要查询的月份！"));
        CBMonth->setFocus();
        return;
    }
    QTreeWidgetItem *node = TreeView->currentItem();
    if (!node) return;
    // The doubled backslash reaches the SQL as a single one. In the pattern it marks a following %
    // or _ as plain text.
    QString where = QStringLiteral("月份 LIKE :m ESCAPE '\\'");
    QVariantMap p{{QStringLiteral("m"), likePrefix(CBMonth->currentText())}};
    // The node carries its level in UserRole: 1 filters by department, 2 by department and post,
    // and another value leaves the month as the sole condition.
    const int level = node->data(0, Qt::UserRole).toInt();
    if (level == 1) {
        where += QStringLiteral(" AND 部门名称 = :d");
        p.insert(QStringLiteral("d"), node->text(0));
    } else if (level == 2) {
        where += QStringLiteral(" AND 部门名称 = :d AND 职务 = :p");
        // The same post name may occur in several departments, so the parent's name goes into the
        // filter too. A level 2 node must therefore sit below a department node.
        p.insert(QStringLiteral("d"), node->parent()->text(0));
        p.insert(QStringLiteral("p"), node->text(0));
    }
    DMod->RunQuery(DMod->ADOQueryPlanWork, QStringLiteral("SELECT * FROM E_月排班表 WHERE %1 ORDER BY 员工代码").arg(where), p, true);
}

void TfrmPlanWorkSet::BtnNewClick()
{
    TfrmSelMonth pick(this);
    if (dlg::showModal(&pick) != mrOk) return;
    // The dialog yields only the month; the year comes from the clock, so a plan is made for the
    // current year.
    const QString m = monthText(Clock::now().date().year(), pick.SelectedMonth);
    // No and Cancel are treated alike: only mrYes goes on, and no plan row has been created up to
    // this point.
    if (dlg::askYesNoCancel(this, QStringLiteral("是在档人员创建 ") + m + QStringLiteral(" 的考勤排班表？"), TDMod::Title(),
                            MsgIcon::Question)
        != mrYes)
        return;
    const int added = createMonthPlan(DMod->ADOConnection, m);
    info(this, QStringLiteral("已为 %1 名在档人员创建 %2 的考勤排班表。").arg(added).arg(m));
    // Brings the new month into the combo. The user's current choice and the listed rows stay as
    // they were.
    FillMonths();
}

void TfrmPlanWorkSet::BtnSetClick()
{
    TfrmSetWorkTime edit(this);
    dlg::showModal(&edit);
}

void TfrmPlanWorkSet::BtnPrintClick()
{
    TfrmWorkPlanReport report(this);
    report.QuickRepWorkPlan->print();
}

// Applies the hours and rest days of the panel to the selected row or, with all set, to each row
// in the dataset. After a click on a department, that means the department's rows for the month
// and not the whole month.
void TfrmPlanWorkSet::applyBatch(bool all)
{
    Dataset *ds = DMod->ADOQueryPlanWork;
    if (!ds->isActive() || ds->isEmpty()) return;
    // The day list is worked out once and shared by the rows. The edits display HH:mm, but the
    // times are passed with seconds, so 09:00 goes in as 09:00:00.
    const QVector<PlanDay> days =
        planDays(TimeStart->time().toString(QStringLiteral("HH:mm:ss")), TimeEnd->time().toString(QStringLiteral("HH:mm:ss")),
                 RadioEvery->isChecked(), SpinN->value(), EditDays->text(), all);
    // Employee code and month identify a plan row. They are copied out before the first write, so
    // the write loop depends neither on the dataset's cursor nor on its contents.
    QList<QPair<QString, QString>> rows;
    if (all) {
        for (int r = 0; r < ds->recordCount(); ++r)
            rows << qMakePair(ds->valueAt(r, QStringLiteral("员工代码")).toString().trimmed(),
                              ds->valueAt(r, QStringLiteral("月份")).toString().trimmed());
    } else {
        rows << qMakePair(ds->field(QStringLiteral("员工代码")).asTrimmed(), ds->field(QStringLiteral("月份")).asTrimmed());
    }
    QSqlDatabase db = DMod->ADOConnection;
    // One transaction spans the whole batch, so that the rows belong together instead of being
    // written one by one.
    runInTransaction(db, [&] {
        for (const auto &row : rows) writePlanRow(db, row.first, row.second, days);
    });
    // writePlanRow is given the connection and not the dataset, so the grid needs this requery to
    // show the new values.
    ds->requery();
}

void TfrmPlanWorkSet::BtnOneClick() { applyBatch(false); }
void TfrmPlanWorkSet::BtnAllClick() { applyBatch(true); }

} // namespace ktv::personnel
