/*
 * Builds the attendance screen as a stack of two pages, daily records and monthly sheets, with the
 * shift plan window taking the stack's place on request. Both grids show query datasets owned by
 * the data module, so filtering means rerunning a query there and not touching the grid. The day
 * filters replace one another: the result is either one date or a name combined with a month,
 * whichever was used last. Opening either page first removes the plan window. Special approvals
 * are written to the current row of the daily dataset.
 */
#include "personnel/FormCheckWork.h"
#include "personnel/DataModule.h"
#include "personnel/FormPlanWorkSet.h"
#include "personnel/FormSetWorkState.h"
#include "personnel/Rules.h"
#include "platform/Clock.h"
#include "platform/DataControls.h"
#include "shared/FormInput.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

// The day page goes into Notebook first and the month page second; BtnDayClick and BtnMonthClick
// rely on these positions being 0 and 1. The date picker gets its starting date before its slot is
// connected, so building the form does not trigger a day query.
TfrmCheckWork::TfrmCheckWork(QWidget *owner) : TModuleForm(owner, "TfrmCheckWork")
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    BtnDay = makeButton(this, "BtnDay", QStringLiteral("日考勤明细"));
    BtnMonth = makeButton(this, "BtnMonth", QStringLiteral("月考勤统计"));
    BtnPlan = makeButton(this, "BtnPlan", QStringLiteral("月工作排班"));
    for (QPushButton *b : {BtnDay, BtnMonth, BtnPlan}) top->addWidget(b);
    top->addStretch();
    layout->addLayout(top);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook1"));

    auto *day = new QWidget(Notebook);
    auto *dl = new QHBoxLayout(day);
    auto *dleft = new QVBoxLayout;
    BtnPrintDay = makeButton(day, "BtnPrintDay", QStringLiteral("打印考勤明细"));
    BtnApprove = makeButton(day, "BtnApprove", QStringLiteral("特 例  审 核"));
    dleft->addWidget(BtnPrintDay);
    dleft->addWidget(BtnApprove);
    dleft->addStretch();
    dl->addLayout(dleft);
    auto *dright = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    bar->addWidget(makeLabel(day, QStringLiteral("姓名/拼音：")));
    EditName = new QLineEdit(day);
    EditName->setObjectName(QStringLiteral("EditName"));
    bar->addWidget(EditName);
    for (int m = 1; m <= 12; ++m) {
        QToolButton *b = makeToolButton(day, "", QStringLiteral("%1月").arg(m), true);
        b->setObjectName(QStringLiteral("DayMonth%1").arg(m));
        DayMonthButtons << b;
        bar->addWidget(b);
        // The month is captured by value, so each button keeps its own number: the third one still
        // calls DayMonthClick(3) after the loop has ended.
        connect(b, &QToolButton::clicked, this, [this, m] { DayMonthClick(m); });
    }
    DatePicker = new QDateEdit(Clock::now().date(), day);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DatePicker->setCalendarPopup(true);
    bar->addWidget(DatePicker);
    dright->addLayout(bar);
    QList<DatasetModel::Column> dcols;
    for (const char *f : {"日期", "员工姓名", "员工代码", "上班打卡时间", "下班打卡时间", "迟退旷状态", "迟退差时", "特例核准否",
                          "特例核准人姓名"})
        dcols << DatasetModel::Column{QString::fromUtf8(f), QString()};
    GridDay = new TDBGrid(day, "GridDay", DMod->ADOQueryCheckWork_Day, dcols);
    dright->addWidget(GridDay, 1);
    dl->addLayout(dright, 1);
    Notebook->addWidget(day);

    auto *month = new QWidget(Notebook);
    auto *ml = new QHBoxLayout(month);
    auto *mleft = new QVBoxLayout;
    BtnPrintMonth = makeButton(month, "BtnPrintMonth", QStringLiteral("打印考勤明细"));
    BtnCustom = makeButton(month, "BtnCustom", QStringLiteral("自定义查询   "));
    BtnModify = makeButton(month, "BtnModify", QStringLiteral("修改考勤记录"));
    for (QPushButton *b : {BtnPrintMonth, BtnCustom, BtnModify}) mleft->addWidget(b);
    mleft->addStretch();
    ml->addLayout(mleft);
    auto *mright = new QVBoxLayout;
    auto *mbar = new QHBoxLayout;
    for (int m = 1; m <= 12; ++m) {
        QPushButton *b = makeButton(month, "", QStringLiteral("%1月").arg(m));
        b->setObjectName(QStringLiteral("Month%1").arg(m));
        MonthButtons << b;
        mbar->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, m] { MonthClick(m); });
    }
    mbar->addStretch();
    mright->addLayout(mbar);
    QList<DatasetModel::Column> mcols;
    for (const char *f : {"月份", "员工姓名", "出勤次数", "迟到次数", "早退次数", "旷工次数", "请假次数"})
        mcols << DatasetModel::Column{QString::fromUtf8(f), QString()};
    // The sheet has one field per day, D1 to D31, headed with the bare number: d = 5 shows field
    // D5 under "5". The count is fixed at 31 whatever the length of the month.
    for (int d = 1; d <= 31; ++d) mcols << DatasetModel::Column{QStringLiteral("D%1").arg(d), QString::number(d)};
    GridMonth = new TDBGrid(month, "GridMonth", DMod->ADOQueryCheckWork_Month, mcols);
    mright->addWidget(GridMonth, 1);
    ml->addLayout(mright, 1);
    Notebook->addWidget(month);
    layout->addWidget(Notebook, 1);

    connect(BtnDay, &QPushButton::clicked, this, &TfrmCheckWork::BtnDayClick);
    connect(BtnMonth, &QPushButton::clicked, this, &TfrmCheckWork::BtnMonthClick);
    connect(BtnPlan, &QPushButton::clicked, this, &TfrmCheckWork::BtnPlanClick);
    connect(DatePicker, &QDateEdit::dateChanged, this, &TfrmCheckWork::DatePickerChange);
    connect(EditName, &QLineEdit::textChanged, this, &TfrmCheckWork::NameFilter);
    connect(BtnApprove, &QPushButton::clicked, this, &TfrmCheckWork::BtnApproveClick);
    connect(BtnModify, &QPushButton::clicked, this, &TfrmCheckWork::BtnModifyClick);
    connect(GridMonth, &TDBGrid::recordDoubleClicked, this, &TfrmCheckWork::BtnModifyClick);
}

// Runs while Notebook is still alive, since Qt deletes child widgets only later, in the base class
// destructor; closePlan needs that because it shows Notebook again.
TfrmCheckWork::~TfrmCheckWork() { closePlan(); }

void TfrmCheckWork::closePlan()
{
    // PlanWindow is a QPointer, so it becomes null by itself once the window is deleted. That lets
    // BtnPlanClick open a new one and makes a second closePlan harmless.
    if (PlanWindow) delete PlanWindow.data();
    Notebook->show();
}

void TfrmCheckWork::BtnDayClick()
{
    closePlan();
    Notebook->setCurrentIndex(0);
    // Loads the rows of the current day, whatever date the picker shows; the picker's own value is
    // applied only by DatePickerChange.
    DMod->RunQuery(DMod->ADOQueryCheckWork_Day, QStringLiteral("SELECT * FROM E_日考勤表 WHERE 日期 = :d ORDER BY 员工代码, ID"),
                   {{QStringLiteral("d"), Clock::today()}}, true);
}

void TfrmCheckWork::BtnMonthClick()
{
    closePlan();
    Notebook->setCurrentIndex(1);
}

void TfrmCheckWork::BtnPlanClick()
{
    // A second click while the plan is open must not stack another window into the layout.
    if (PlanWindow) return;
    Notebook->hide();
    PlanWindow = new TfrmPlanWorkSet(this);
    // The plan window is put in the form's outer layout beside the hidden Notebook, not in it as a
    // page, so closePlan has to both delete it and show Notebook.
    layout()->addWidget(PlanWindow);
    PlanWindow->show();
}

void TfrmCheckWork::DatePickerChange()
{
    // The date is bound as text in yyyy-MM-dd form, and this query replaces any name and month
    // filter.
    DMod->RunQuery(DMod->ADOQueryCheckWork_Day, QStringLiteral("SELECT * FROM E_日考勤表 WHERE 日期 = :d ORDER BY 员工代码, ID"),
                   {{QStringLiteral("d"), DatePicker->date().toString(QStringLiteral("yyyy-MM-dd"))}}, true);
}

void TfrmCheckWork::DayMonthClick(int month)
{
    // Keeps the checkable month buttons exclusive by hand. Button i stands for month i + 1, so for
    // month 3 every button but index 2 is unchecked.
    for (int i = 0; i < DayMonthButtons.size(); ++i)
        if (i + 1 != month) DayMonthButtons[i]->setChecked(false);
    SelectedMonth = month;
    NameFilter();
}

void TfrmCheckWork::NameFilter()
{
    const QString p = likePrefix(EditName->text());
    // The parentheses around the OR matter: AND binds tighter, so without them a match on 员工姓名
    // would ignore the month. The name pattern is bound twice, once for the name and once for its
    // pinyin, and the doubled backslash in the literal reaches SQL as a single one.
    DMod->RunQuery(DMod->ADOQueryCheckWork_Day,
                   QStringLiteral("SELECT * FROM E_日考勤表 WHERE (员工姓名 LIKE :n ESCAPE '\\' OR 姓名拼音 LIKE :p ESCAPE '\\') "
                                  "AND 日期 LIKE :m ESCAPE '\\' ORDER BY 日期, ID"),
                   {{QStringLiteral("n"), p}, {QStringLiteral("p"), p},
                    {QStringLiteral("m"), likePrefix(monthText(Clock::now().date().year(), SelectedMonth))}},
                   true);
}

void TfrmCheckWork::BtnApproveClick()
{
    Dataset *ds = DMod->ADOQueryCheckWork_Day;
    // An inactive dataset has no current row to approve, so the click is ignored; an active but
    // empty one gets a message.
    if (!ds->isActive()) return;
    if (ds->isEmpty()) {
        info(this, QStringLiteral("请选择一个要特例核准的员工。"));
        return;
    }
    shared::TfrmInput box(this);
    box.setTextMode();
    box.Label->clear();
    box.Edit->setEditText(QString());
    if (dlg::showModal(&box) != mrOk) return;
    // Approver and flag are set on the same row and posted together, so a failure in any of the
    // three steps is undone by one cancel.
    try {
        ds->setValue(QStringLiteral("特例核准人姓名"), box.text());
        ds->setValue(QStringLiteral("特例核准否"), 1);
        ds->post();
    } catch (...) {
        // A refused name leaves the record as it was.
        ds->cancel();
        showCaughtException();
    }
}

void TfrmCheckWork::MonthClick(int month)
{
    const QString m = monthText(Clock::now().date().year(), month);
    // Recalculation discards earlier manual changes, so it runs only after consent. Declining does
    // not stop the method: the query below then shows the stored sheet.
    if (ask(this, QStringLiteral("是否有系统重新核算指定月份的考勤信息？\n\n注意：如果选择“是”，则您之前所做的修改将会丢失！"),
            MsgIcon::Warning, QString()))
        recalcMonthAttendance(DMod->ADOConnection, m);
    // Has to follow the recalculation, or the grid would show the figures from before it.
    DMod->RunQuery(DMod->ADOQueryCheckWork_Month, QStringLiteral("SELECT * FROM E_月考勤明细 WHERE 月份 = :m ORDER BY 员工代码"),
                   {{QStringLiteral("m"), m}}, true);
}

// Serves both the modify button and a double click on a month row.
void TfrmCheckWork::BtnModifyClick()
{
    TfrmSetWorkState edit(this);
    dlg::showModal(&edit);
}

} // namespace ktv::personnel
