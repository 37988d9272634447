/*
 * Drives a five-page wizard in one fixed window. buildPages stacks the pages in a fixed order, and
 * BtnNextClick moves one page on and does that page's work: the data check on page 1, the password
 * state on page 2, the steps on page 3, the result on page 4. CheckBusinessData leaves
 * m_checkFound and m_workDay behind; the first decides whether Next works, the second is handed to
 * the steps of the Halvik edition. m_passwordOk gates the way into page 3, and m_failed, set by a
 * failed step, picks the last page's text and the exit code.
 */
#include "dayinit/FormMain.h"
#include "database/procs/DayCloseProcs.h"
#include "database/procs/Procs.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/Password.h"
#include "shared/StationMessages.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ktv::dayinit {

namespace {
QString S(const char *t) { return QString::fromUtf8(t); }
const QString kTildes(56, QLatin1Char('~'));
const char kCannotGoOn[] = "初始化向导不能继续。请先完结下述事物后重新运行本向导。";

QLabel *text(QWidget *parent, const QString &t, bool red = false)
{
    auto *l = new QLabel(t, parent);
    l->setWordWrap(true);
    if (red) l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}
} // namespace

TfrmMain::TfrmMain(Edition edition, QWidget *parent) : QWidget(parent), m_edition(edition)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(edition == Edition::Halvik ? S("营业初始化向导") : S("开业初始化向导"));
    setFixedSize(528, 386);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    Notebook->setGeometry(0, 0, 528, 336);
    buildPages();

    const auto button = [&](const char *name, const char *caption, int x) {
        auto *b = new QPushButton(S(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 348, 80, 26);
        return b;
    };
    BtnBack = button("BtnBack", "<上一步", 236);
    BtnNext = button("BtnNext", "下一步>", 320);
    BtnCancel = button("BtnCancel", "取消", 430);
    // Shares its place with BtnNext (both at x 320), so it stays hidden until the last page shows
    // and raises it over BtnNext.
    BtnOK = button("BtnOK", "完成", 320);
    BtnBack->setEnabled(false);
    BtnOK->hide();
    // Enter goes on (keyPressEvent): 下一步, then 完成.
    BtnNext->setDefault(true);
    BtnOK->setDefault(true);
    connect(BtnNext, &QPushButton::clicked, this, &TfrmMain::BtnNextClick);
    connect(BtnBack, &QPushButton::clicked, this, &TfrmMain::BtnBackClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmMain::BtnCancelClick);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmMain::BtnOKClick);
    // Held in a member so that it can be replaced; the settings name is worked out at each call,
    // from the edition.
    CheckPassword = [this](const QString &typed) { return checkOperationPassword(settingsName(), typed); };
    // Centred in the area the desktop leaves free. Without a primary screen the window keeps its
    // default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

QString TfrmMain::settingsName() const
{
    return m_edition == Edition::Halvik ? QStringLiteral("Halvik") : QStringLiteral("Demo_Halvik");
}

// Appends the page to Notebook, so the order of the calls is the page index that BtnNextClick
// switches on. The layout is a QVBoxLayout with the headline as its first item; buildPages relies
// on both when it casts the layout and picks up LabelDoneHead.
QWidget *TfrmMain::page(const QString &headline, bool red)
{
    auto *w = new QWidget(Notebook);
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(24, 16, 24, 8);
    auto *head = new QLabel(headline, w);
    QFont f = uiFont(14, true);
    head->setFont(f);
    if (red) head->setStyleSheet(QStringLiteral("color: red;"));
    lay->addWidget(head);
    Notebook->addWidget(w);
    return w;
}

// Inserting or moving a page here shifts the indexes tested in BtnNextClick, BtnBackClick and
// EditPasswordChange, which must then change too.
void TfrmMain::buildPages()
{
    const bool live = m_edition == Edition::Halvik;
    // 0 welcome
    QWidget *p = page(live ? S("欢迎使用 营业初始化向导") : S("欢迎使用系统开业初始化向导"), !live);
    auto *lay = static_cast<QVBoxLayout *>(p->layout());
    lay->addWidget(text(p, S("此向导程序将完成以下工作：")));
    const QStringList items = live ? QStringList{S("检测当日营业数据的完整性；"), S("检测数据库是否还有用户连接或进行访问；"),
                                                 S("提交营业数据到营业历史信息所数据库；"), S("初始化系统及其相关数据。")}
                                   : QStringList{S("删除所有当日营业数据；"), S("删除所有历史营业数据；"),
                                                 S("删除所有预订数据和走客登记数据；"),
                                                 S("初始化高级权限人已赠送金额和点单员当前落单金额。")};
    for (const QString &i : items) lay->addWidget(text(p, S("    ") + i));
    lay->addWidget(text(p,
                        live ? S("注意：此向导必须在当日营业完全结束后才能运行。进行下一步操作前，请先确认是否数据库不再被任何用户访问或操作。否则，将导致系统初始化失败！")
                             : S("注意：此向导只在酒吧开业前或系统正式上线运行前，运行一次（就一次）。进行下一步操作前，请先确认是否数据库不再被任何用户访问或操作。否则，将导致系统初始化失败！"),
                        !live));
    lay->addWidget(text(p, S("请单击下一步进行第一步操作。单击取消，退出向导。")));
    lay->addStretch();

    // 1 check
    p = page(S("检测营业数据的完整性"));
    lay = static_cast<QVBoxLayout *>(p->layout());
    lay->addWidget(text(p, S("系统初始化前，需要确认营业活动是否完全结束。此步骤将检查是否有未结算的帐单，为提交的款项等。")));
    lay->addWidget(text(p, S("营业数据完整性报告：")));
    MemoChkDataReport = new QPlainTextEdit(p);
    MemoChkDataReport->setObjectName(QStringLiteral("MemoChkDataReport"));
    MemoChkDataReport->setReadOnly(true);
    MemoChkDataReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoChkDataReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lay->addWidget(MemoChkDataReport, 1);

    // 2 password
    p = page(S("初始化确认操作"));
    lay = static_cast<QVBoxLayout *>(p->layout());
    lay->addWidget(text(p, live ? S("初始化将清除当日所有营业数据。请输入安全操作密码后，单击下一步，系统将自动进行初始化工作！")
                                : S("初始化将删除所有当日营业数据和历史营业数据。请输入安全操作密码后，单击下一步，系统将自动进行初始化工作！")));
    lay->addWidget(text(p, S("请在再次确认是否继续进行系统初始化！")));
    lay->addWidget(text(p, live ? S("    注意：请确认是否打印汇总明细。当日所有营业数据写入历史库后，将被清空！！且无法恢复！")
                                : S("    注意：当日营业数据和历史营业数据将被删除，不写入历史库！！且无法恢复！"),
                        !live));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(S("请输入操作安全密码："), p));
    EditPassword = new QLineEdit(p);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));   // '#'
    row->addWidget(EditPassword);
    row->addStretch();
    lay->addLayout(row);
    // This label and Label23 both start hidden; entering the page shows one of them, depending on
    // whether an operation password is set.
    LabelNoPassword = text(p, S("未设置操作密码，请与系统管理员联系。"), true);
    LabelNoPassword->setObjectName(QStringLiteral("LabelNoPassword"));
    LabelNoPassword->hide();
    lay->addWidget(LabelNoPassword);
    Label23 = text(p, S("单击\"下一步\"按钮后，系统将开始初始化工作。"));
    Label23->setObjectName(QStringLiteral("Label23"));
    Label23->hide();
    lay->addWidget(Label23);
    lay->addStretch();

    // 3 run
    p = page(S("执行初始化"));
    lay = static_cast<QVBoxLayout *>(p->layout());
    lay->addWidget(text(p, S("正在执行初始化过程。此过程不能中断。请等待...")));
    lay->addWidget(text(p, S("执行步骤：")));
    ListBoxInitProc = new QListWidget(p);
    ListBoxInitProc->setObjectName(QStringLiteral("ListBoxInitProc"));
    ListBoxInitProc->setStyleSheet(live ? QStringLiteral("QListWidget { color: red; background: black; }")
                                        : QStringLiteral("QListWidget { color: lime; background: black; }"));
    lay->addWidget(ListBoxInitProc, 1);
    lay->addWidget(text(p, S("完成进度：")));
    ProgressBar = new QProgressBar(p);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // One unit per step: RunInitSteps sets i + 1 after step i, so the bar is full only when the
    // last step has been run.
    ProgressBar->setRange(0, procs::kDayCloseSteps);
    ProgressBar->setValue(0);
    lay->addWidget(ProgressBar);

    // 4 done
    p = page(live ? S("营业初始化成功") : S("系统初始化成功"));
    lay = static_cast<QVBoxLayout *>(p->layout());
    // Item 0 is the headline that page() added. It is kept because a failed run replaces its text.
    LabelDoneHead = static_cast<QLabel *>(lay->itemAt(0)->widget());
    LabelDoneHead->setObjectName(QStringLiteral("LabelDoneHead"));
    LabelDoneText = text(p, S("初始化操作成功！ 感谢您的使用。"));
    LabelDoneText->setObjectName(QStringLiteral("LabelDoneText"));
    lay->addWidget(LabelDoneText);
    lay->addWidget(text(p, S("单击完成按钮，结束初始化程序。")));
    lay->addStretch();
}

// Returns nothing when connected and 1 otherwise. The general failure message is shown only when
// the core has not already told the user why, so that one failure does not bring up two messages.
std::optional<int> TfrmMain::FormCreate()
{
    if (m_core.ConnectDatabase()) return std::nullopt;
    // Refused settings or a refused schema version: said why already.
    if (!m_core.ConnectionRefusalShown()) shared::TDModCore::ShowConnectionFailed();
    return 1;
}

void TfrmMain::attachConnection(const QString &connectionName) { m_core.attachConnection(connectionName); }

int TfrmMain::RunQuery(Dataset *query, const QString &sql, bool open) { return m_core.RunQuery(query, sql, open); }

// The page is switched first and its work done after, so pageNo is the page being entered, not the
// one being left.
void TfrmMain::BtnNextClick()
{
    if (!BtnNext->isEnabled()) return;
    // Leaving the password page tries the typed password first; a wrong one keeps the wizard here.
    // Once accepted it is not asked for again, even after going back.
    if (Notebook->currentIndex() == 2 && !m_passwordOk) {
        EditPasswordChange();
        if (!m_passwordOk) return;
    }
    const int pageNo = Notebook->currentIndex() + 1;
    // On the last page, index 4, the next would be 5, equal to the count, and nothing happens.
    if (pageNo >= Notebook->count()) return;
    Notebook->setCurrentIndex(pageNo);
    // Paints the new page at once, before the check or the steps below keep the event loop from
    // doing it.
    repaint();
    switch (pageNo) {
    case 1: CheckBusinessData(); break;
    case 2:
        LabelNoPassword->setVisible(!hasOperationPassword(settingsName()));
        // isHidden reads the label's own flag, set on the line before; isVisible would also be
        // false while the window itself is not shown, and would enable the field wrongly.
        EditPassword->setEnabled(LabelNoPassword->isHidden());
        // With no operation password set, the field is disabled and Next with it, so the steps
        // cannot be reached.
        BtnNext->setEnabled(m_passwordOk || EditPassword->isEnabled());
        Label23->setVisible(EditPassword->isEnabled());
        EditPassword->setFocus();
        break;
    case 3:
        // Returns after the last step or the first failed one, with Next enabled again. Back and
        // Cancel stay disabled, which leaves the last page as the only way on.
        RunInitSteps();
        BtnNext->setFocus();
        BtnBack->setEnabled(false);
        BtnCancel->setEnabled(false);
        break;
    case 4:
        // The page was built with the success texts; only a failed run replaces them.
        if (m_failed) {
            LabelDoneHead->setText(S("营业初始化未完成"));
            LabelDoneText->setText(S("初始化未完成，当日营业数据未清空。请排除故障后重新运行本向导。"));
        }
        BtnOK->show();
        BtnOK->raise();
        BtnOK->setFocus();
        break;
    }
    // Runs after each case and so has the last word on Back: enabled on pages 1 and 2, disabled
    // from the run onwards.
    BtnBack->setEnabled(pageNo < 3);
}

void TfrmMain::BtnBackClick()
{
    const int pageNo = Notebook->currentIndex();
    // There is nothing before the welcome page, and from page 3 on the steps have been run and
    // cannot be stepped back over.
    if (pageNo == 0 || pageNo >= 3) return;
    Notebook->setCurrentIndex(pageNo - 1);
    BtnOK->hide();
    // Back from the password page: Next as the check left it. On the
    // welcome page Next runs the check again.
    if (pageNo == 2) BtnNext->setEnabled(!m_checkFound);
    if (pageNo == 1) {
        BtnNext->setEnabled(true);
        BtnNext->setFocus();
    }
}

void TfrmMain::BtnCancelClick()
{
    if (dlg::askYesNoCancel(this, S("是否确定退出营业初始化向导？"), S("Travok娱乐管理"), MsgIcon::Information) != mrYes)
        return;
    // Must be set before close(), since closeEvent ignores the request while the flag is false.
    m_closeFlag = true;
    close();
}

void TfrmMain::BtnOKClick()
{
    m_closeFlag = true;
    close();
}

void TfrmMain::keyPressEvent(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Enter presses the button that has the focus, else the default one (the
    // password field passes it on).
    auto *b = qobject_cast<QPushButton *>(focusWidget());
    // On the password page the focus is in the text field, so b is null and Next is pressed, which
    // checks the password. A focused button that is hidden is passed over in the same way.
    if (!b || !b->isVisible()) b = BtnOK->isVisible() ? BtnOK : BtnNext;
    if (b->isEnabled()) b->click();
}

// Closing from the title bar is ignored; the window goes only after a confirmed Cancel or the
// finish button has set m_closeFlag. This also keeps it open while the steps run.
void TfrmMain::closeEvent(QCloseEvent *e)
{
    if (m_closeFlag) e->accept();
    else e->ignore();
}

// Despite its name it is not connected to the field's edits: BtnNextClick calls it, once per
// attempt, and reads m_passwordOk afterwards. It does nothing off the password page, with the
// field disabled, or once a password was accepted.
void TfrmMain::EditPasswordChange()
{
    if (m_passwordOk || Notebook->currentIndex() != 2 || !EditPassword->isEnabled()) return;
    if (!CheckPassword(EditPassword->text())) {
        dlg::showMessage(this, S("操作安全密码不正确，请重新输入。"), S("Travok娱乐管理"), MsgIcon::Error);
        // Selects the wrong text so that the next typing replaces it.
        EditPassword->selectAll();
        EditPassword->setFocus();
        return;
    }
    m_passwordOk = true;
    BtnNext->setEnabled(true);
    Label23->show();
    BtnNext->setFocus();
}

// Steps count from 0, as in RunInitSteps. The practice list must keep the order of the practice
// steps, because a label is matched to its step by index alone; an index outside the list gives an
// empty text.
QString TfrmMain::stepLabel(int step) const
{
    if (m_edition == Edition::Halvik) return procs::dayCloseStepLabel(step);
    static const char *const practice[procs::kDayCloseSteps] = {
        "删除历史日营业汇总信息.........",
        "删除当日帐单付款方式明细.........",
        "删除历史帐单库.........",
        "删除历史帐单明细库.........",
        "删除历史帐单付款方式明细库.........",
        "清空日营业帐单库.........",
        "清空日营业消费明细库和出品小票.........",
        "清空日营业帐单付款方式明细库.........",
        "为即付款做营业初始化, 并创建帐单.........",
        "初始化所有房台.........",
        "删除预订和走客登记数据，并初始化系统临时参数表.........",
        "初始化赠送额和点单员当前落单金额.........",
        "删除系统操作日志及其历史，并初始化.........",
        "删除转并台日志及其历史，并初始化.........",
    };
    return step >= 0 && step < procs::kDayCloseSteps ? S(practice[step]) : QString();
}

// The index picks both the query and the layout of its report, so the cases must stay in the order
// of dayCloseCheckSql. RunQuery's result serves as the number of rows found, and zero or less
// counts as nothing found.
bool TfrmMain::runCheck(int which, QStringList &lines)
{
    Dataset *q = m_core.ADOQuery;
    const int n = RunQuery(q, procs::dayCloseCheckSql().at(which), true);
    // Goes back to the first row and adds one line for each; the callback reads its fields from
    // the current row of q.
    const auto rows = [&](const std::function<QString()> &line) {
        for (q->first(); !q->eof(); q->next()) lines << line();
    };
    const auto f = [&](const char *name) { return q->field(S(name)).asString(); };
    switch (which) {
    case 0:
        if (n > 0) {
            lines << kTildes << S("检查到有未结帐单或房台：     共") + QString::number(n) + S("笔") << QString();
            rows([&] {
                return S("    房台：") + f("房台名称") + S("   帐单号：") + f("帐单号") + S("    开台时间:") + f("开台时间");
            });
        } else {
            lines << kTildes << S("检查未结帐房台和帐单 ..........................    OK") << QString();
        }
        break;
    case 1:
        if (n > 0) {
            lines << kTildes << S("检查到有未付款的即付款落单项：     共") + QString::number(n) + S("笔") << QString();
            rows([&] {
                return S("    房台：") + f("房台名称") + S("    品名:") + f("菜品名称") + S("   点菜人:") + f("点菜人姓名") +
                       S("   传菜人:") + f("传菜人姓名");
            });
        } else {
            lines << QString() << QString() << kTildes << S("检查即付款落单项付款状态 ......................    OK");
        }
        break;
    case 2:
        // Unlike the other two checks, this one adds no OK line when it finds nothing.
        if (n > 0) {
            lines << QString() << QString() << S("    欠款人列表：") << QString();
            rows([&] {
                return S("      欠款人：") + f("员工姓名") + S("(") + f("员工代码") + S(")   欠款额:") + f("当前落单金额");
            });
        }
        break;
    }
    return n > 0;
}

// Entering page 1 runs this again each time, so going back to the welcome page and on again gives
// a fresh report after the open business has been settled.
void TfrmMain::CheckBusinessData()
{
    QStringList lines{QString()};
    bool found = false, early = false;
    try {
        // runCheck stands left of || so that it runs even when an earlier check has found
        // something. The other way round, the report would stop at the first finding.
        for (int i = 0; i < 3; ++i) found = runCheck(i, lines) || found;
        const QSqlDatabase &db = m_core.ADOConnection;
        // Kept for RunInitSteps, so the day that is closed is the one examined here.
        m_workDay = procs::dayToClose(db);
        // Both builds: a day that has not begun by the clock is not closed.
        const QString notBegun = procs::dayNotBegun(m_edition == Edition::Halvik ? m_workDay : procs::businessDay(db));
        if (!notBegun.isEmpty()) {
            lines << QString() << kTildes << notBegun;
            early = true;
        }
    } catch (const DbError &e) {
        // The checks that did not run cannot vouch for the day.
        lines << kTildes << S("检查营业数据时数据库出错：") + e.message();
        // An exception skips the remaining checks and the day test, and is treated as a finding.
        found = true;
    }
    // Findings stop only the Halvik edition; a day that has not begun stops both. With one
    // unsettled bill, Halvik disables Next while the practice edition lists the bill and goes on.
    m_checkFound = (m_edition == Edition::Halvik && found) || early;
    if (m_checkFound) {
        BtnNext->setEnabled(false);
        // The blank line is prepended first, so the message put in after it ends up on top with
        // the blank line below.
        lines.prepend(QString());
        lines.prepend(S(kCannotGoOn));
    } else {
        BtnNext->setEnabled(true);
    }
    MemoChkDataReport->setPlainText(lines.join(QLatin1Char('\n')));
}

// Needs CheckBusinessData to have set m_workDay, which the page order ensures. Each step is a
// separate call, so those completed before a failure are not undone here.
void TfrmMain::RunInitSteps()
{
    // Disabled before the first step, so that no click during the run can leave the page or start
    // the steps a second time.
    BtnCancel->setEnabled(false);
    BtnBack->setEnabled(false);
    BtnNext->setEnabled(false);
    const QString station = shared::stationComputerName();
    for (int i = 0; i < procs::kDayCloseSteps; ++i) {
        Clock::wait(600);
        // Only the Halvik call takes the day to close; the practice call gets just the step and
        // the station.
        const Outcome o = m_edition == Edition::Halvik
                              ? procs::Halvik{.doAction = i, .workDay = m_workDay, .station = station}.call(m_core.ADOConnection)
                              : procs::HalvikExercise{.doAction = i, .station = station}.call(m_core.ADOConnection);
        // Shown counting from 1: i = 0 is listed as step 1. A failed step adds its reason, if it
        // has one.
        QString line = S("步骤") + QString::number(i + 1) + S(":  ") + stepLabel(i);
        line += o.done() ? S("[完成]") : S("<失败>") + (o.reason.isEmpty() ? QString() : S(" ") + o.reason);
        ListBoxInitProc->addItem(line);
        ProgressBar->setValue(i + 1);
        repaint();
        if (!o.done()) {
            // A failed step stops the run: what it did was rolled back, and
            // the steps after it would work on an unfinished day.
            m_failed = true;
            break;
        }
    }
    // Also after a failure, so that the operator can reach the last page, which then says the run
    // was not completed.
    BtnNext->setEnabled(true);
}

} // namespace ktv::dayinit
