// Every program's top-level windows and dialogs on a 1024 × 768 screen: each
// fits the screen, and no grid header is cut short ("…") or pushed out of
// its grid. The offscreen platform is given a 1024 × 768 screen.
#include "analysis/DataModule.h"
#include "analysis/FormDBTools.h"
#include "analysis/FormMain.h"
#include "analysis/FormCalletMgr.h"
#include "analysis/FormQueryAccountUnit.h"
#include "analysis/FormQueryBusinessSum.h"
#include "analysis/FormQueryCancelMenu.h"
#include "analysis/FormQueryConsume.h"
#include "analysis/FormQueryEmpOrder.h"
#include "analysis/FormQueryLargessAgio.h"
#include "analysis/FormQueryMakeMenu.h"
#include "analysis/FormQueryMemConsume.h"
#include "analysis/FormQueryPatch.h"
#include "analysis/FormQueryQD_GZ.h"
#include "analysis/FormQuerySchedRoom.h"
#include "analysis/FormQuerySendBackMenu.h"
#include "analysis/FormQueryTaking.h"
#include "analysis/FormQueryUnitMoveRoom.h"
#include "analysis/FormRoomStateNow.h"
#include "analysis/FormUpMoney.h"
#include "cashier/DataModule.h"
#include "cashier/FormAccountMagr.h"
#include "cashier/FormChildRoomListCashier.h"
#include "cashier/FormInstantPay.h"
#include "cashier/FormInstantPayMoney.h"
#include "cashier/FormInstantSPrintPayBill.h"
#include "cashier/FormMain.h"
#include "cashier/FormMemCardInfo.h"
#include "cashier/FormMemCardMgr.h"
#include "cashier/FormMemberCardSellDetail.h"
#include "cashier/FormMemberInfo.h"
#include "cashier/FormPatchBill.h"
#include "cashier/FormPosMenuToLib.h"
#include "cashier/FormReport_DaySum.h"
#include "config/DataModule.h"
#include "config/FormAutoOrderPlanSet.h"
#include "config/FormCCHeadTop.h"
#include "config/FormConsumeLargessConditionSet.h"
#include "config/FormConsumeLargessSet.h"
#include "config/FormGroupMealPlanEdit.h"
#include "config/FormGroupMealSet.h"
#include "config/FormLargessPlanSet.h"
#include "config/FormMain.h"
#include "config/FormMakeICCard.h"
#include "config/FormMakeMenuDept.h"
#include "config/FormMenuSelect.h"
#include "config/FormMenuSet.h"
#include "config/FormMenuTypeSet.h"
#include "config/FormMenuTypeTotalClass.h"
#include "config/FormMoneySet.h"
#include "config/FormOperUserSet.h"
#include "config/FormPayType.h"
#include "config/FormRegAccountCorp.h"
#include "config/FormRoomAutoOpenCancel.h"
#include "config/FormRoomClassSet.h"
#include "config/FormRoomPlace.h"
#include "config/FormRoomSet.h"
#include "config/FormRoomStateSet.h"
#include "config/FormSelectUser.h"
#include "config/FormStartEndTimeSet.h"
#include "config/FormSysParameter.h"
#include "config/FormTimePriceSet.h"
#include "config/FormULCSet.h"
#include "config/FormUpMoneyDeptSet.h"
#include "config/FormUpMoneyManSet.h"
#include "config/FromMemberCardClass.h"
#include "database/procs/RoomProcs.h"
#include "dayinit/FormMain.h"
#include "dispatch/DataModule.h"
#include "dispatch/FormCancelOrderMenuQuery.h"
#include "dispatch/FormMain.h"
#include "dispatch/FormQuery.h"
#include "dispatch/FormStopLock.h"
#include "lobby/DataModule.h"
#include "lobby/FormLogon.h"
#include "lobby/FormMain.h"
#include "lobby/FormOrderQuery.h"
#include "lobby/FormRoomList.h"
#include "lobby/TouchSizes.h"
#include "platform/Dialogs.h"
#include <QMessageBox>
#include "personnel/DataModule.h"
#include "personnel/FormFind.h"
#include "personnel/FormMain.h"
#include "personnel/FormPersonnelLib.h"
#include "personnel/FormSelMonth.h"
#include "personnel/FormSelectEngage.h"
#include "personnel/frmOptionSet.h"
#include "reception/DataModule.h"
#include "reception/FormAccountMagr.h"
#include "reception/FormChildRoomListReception.h"
#include "reception/FormEscape.h"
#include "reception/FormEscapeEdit.h"
#include "reception/FormMain.h"
#include "reception/FormMemberInfo.h"
#include "reception/FormSchedule.h"
#include "reception/FormScheduleEdit.h"
#include "reception/FormScheduleRoomList.h"
#include "shared/FormChildRoomList.h"
#include "shared/FormInput.h"
#include "shared/FormLogon.h"
#include "shared/FormMoveRoom.h"
#include "shared/FormOrderDish.h"
#include "shared/FormProgress.h"
#include "shared/FormProperties.h"
#include "shared/FormQInputRoomID.h"
#include "shared/FormSelectMan.h"
#include "shared/FormSelectRoom.h"
#include "tests/support/TestVenue.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace ktv;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

constexpr QSize kScreen(1024, 768);

enum class Program { Cashier, Reception, Config, Dispatch, Lobby, Analysis, Personnel, DayClose };

struct Case {
    Program program;
    std::function<QWidget *()> make;
};
QHash<QString, Case> &cases()
{
    static QHash<QString, Case> c;
    return c;
}

// The room the bill windows are opened on, and its bill.
QString g_room, g_roomName, g_bill;

// Why a window does not fit 1024 × 768, or its headers are cut ("" when all is well).
QStringList faultsOf(QWidget *w)
{
    QStringList faults;
    const QSize size = w->frameGeometry().size().expandedTo(w->size());
    if (size.width() > kScreen.width() || size.height() > kScreen.height())
        faults << QStringLiteral("window %1 × %2").arg(size.width()).arg(size.height());
    const QSize least = w->minimumSize();
    if (least.width() > kScreen.width() || least.height() > kScreen.height())
        faults << QStringLiteral("minimum size %1 × %2").arg(least.width()).arg(least.height());

    for (QHeaderView *h : w->findChildren<QHeaderView *>()) {
        if (h->orientation() != Qt::Horizontal || !h->isVisibleTo(w) || !h->model()) continue;
        auto *view = qobject_cast<QAbstractItemView *>(h->parentWidget());
        if (!view || !view->isVisibleTo(w)) continue;
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QFontMetrics fm(h->font());
        // Columns past the grid's right edge are a fault when the screen
        // had room to show them: the window should have opened wider.
        const int room = view->viewport()->width();
        const int overflow = h->length() - room;
        const bool couldShow = overflow > 0 && w->width() < kScreen.width() - 32;
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionSize(i) == 0) continue;
            const QString text = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.trimmed().isEmpty()) continue;
            const QString where = view->objectName() + QLatin1Char('.') + text;
            if (h->sectionSize(i) < fm.horizontalAdvance(text) + 2 * margin)
                faults << QStringLiteral("%1 cut (%2 px for %3)").arg(where).arg(h->sectionSize(i)).arg(fm.horizontalAdvance(text));
            if (couldShow && h->sectionPosition(i) + h->sectionSize(i) > room + 1)
                faults << QStringLiteral("%1 outside its grid (ends at %2 of %3)").arg(where).arg(h->sectionPosition(i) + h->sectionSize(i)).arg(room);
        }
    }
    // What the first rows of a grid show is not cut short either.
    for (QTableView *view : w->findChildren<QTableView *>()) {
        if (!view->isVisibleTo(w) || !view->model()) continue;
        QAbstractItemModel *m = view->model();
        const QFontMetrics fm(view->font());
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        for (int r = 0; r < qMin(m->rowCount(), 5); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                if (view->isColumnHidden(c) || view->columnWidth(c) == 0) continue;
                const QString text = m->index(r, c).data().toString();
                if (text.isEmpty() || m->index(r, c).data(Qt::DecorationRole).isValid()) continue;
                const QString head = m->headerData(c, Qt::Horizontal).toString();
                if (view->columnWidth(c) < fm.horizontalAdvance(text) + 2 * margin)
                    faults << QStringLiteral("%1.%2 row %3 \"%4\" cut (%5 px for %6)")
                                  .arg(view->objectName(), head).arg(r).arg(text).arg(view->columnWidth(c))
                                  .arg(fm.horizontalAdvance(text) + 2 * margin);
            }
    }
    // A password box shows as many characters as it takes.
    for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(w) || e->echoMode() != QLineEdit::Password || e->maxLength() > 32) continue;
        const QChar mask(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e));
        const int need = e->fontMetrics().horizontalAdvance(QString(e->maxLength(), mask)) + 8;
        if (e->width() < need)
            faults << QStringLiteral("password box %1 %2 px for %3 characters (%4 px)").arg(e->objectName()).arg(e->width()).arg(e->maxLength()).arg(need);
    }
    for (QLabel *l : w->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(w) || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
        if (!l->pixmap().isNull()) continue;
        const int need = l->fontMetrics().horizontalAdvance(l->text().remove(QLatin1Char('&')));
        if (l->contentsRect().width() + 1 < need && l->text().indexOf(QLatin1Char('\n')) < 0)
            faults << QStringLiteral("label %1 \"%2\" cut (%3 px for %4)").arg(l->objectName(), l->text()).arg(l->contentsRect().width()).arg(need);
    }
    return faults;
}

// A main window's room area (the whole screen but the main window's bars)
// holding the board, with the open room clicked.
QWidget *boardHost(shared::TfrmRoomList *board)
{
    auto *host = new QWidget(nullptr, Qt::FramelessWindowHint);   // as the main windows are
    auto *l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    board->TitleStrip->hide();
    l->addWidget(board);
    host->resize(kScreen.width(), kScreen.height() - 160);
    host->show();
    QCoreApplication::processEvents();
    const QModelIndex i = board->RoomModel->indexOfRecord(board->RoomModel->recordOfCode(g_room));
    QTest::mousePress(board->DBGridRoomList->viewport(), Qt::LeftButton, {}, board->DBGridRoomList->visualRect(i).center());
    return host;
}

// The buttons of a window that a finger cannot hit well: under the touch
// size either way, or partly outside the window.
QStringList smallButtons(QWidget *top)
{
    QStringList found;
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(top) || qobject_cast<QAbstractItemView *>(b->parentWidget())) continue;   // a grid's corner button
        if (b->window() != top) continue;   // a window opened over it is looked at by itself
        const QRect r(b->mapTo(top, QPoint(0, 0)), b->size());
        // Another control laid over it hides a part of it.
        bool covered = false;
        for (QWidget *o : top->findChildren<QWidget *>())
            if (o != b && o->isVisibleTo(top) && o->window() == top && !o->isAncestorOf(b) && !b->isAncestorOf(o)
                && QRect(o->mapTo(top, QPoint(0, 0)), o->size()).intersects(r))
                covered = true;
        if (b->height() < lobby::TouchHeight || b->width() < lobby::TouchHeight || !top->rect().contains(r) || covered)
            found << QStringLiteral("%1 \"%2\" %3 × %4 at %5,%6")
                         .arg(b->objectName(), b->text())
                         .arg(b->width())
                         .arg(b->height())
                         .arg(r.x())
                         .arg(r.y());
    }
    return found;
}

void grabTo(QWidget *w, const QString &name)
{
    if (!qEnvironmentVariableIsEmpty("KTV_GRAB_DIR"))
        w->grab().save(QDir(qEnvironmentVariable("KTV_GRAB_DIR")).filePath(name + QStringLiteral(".png")));
}

void add(const char *name, Program p, std::function<QWidget *()> make) { cases().insert(S(name), {p, std::move(make)}); }

void registerCases()
{
    using P = Program;
    // Cashier
    add("cashier main", P::Cashier, [] { return new cashier::TfrmMain; });
    // The room board as the main window holds it, standing on the open room.
    add("cashier room board", P::Cashier, [] { return boardHost(new cashier::TfrmRoomListCashier(nullptr, cashier::DMod)); });
    add("cashier bill", P::Cashier, [] { return new cashier::TfrmAccountMagr(nullptr, g_bill, g_room, g_roomName); });
    add("cashier instant-pay desk", P::Cashier, [] { return new cashier::TfrmInstantPay(nullptr); });
    add("cashier instant-pay money", P::Cashier, [] { return new cashier::TfrmInstantPayMoney(nullptr, QString(), QString()); });
    add("cashier instant reprint", P::Cashier, [] { return new cashier::TfrmInstantSPrintPayBill(nullptr); });
    add("cashier card manager", P::Cashier, [] { return new cashier::TfrmMemCardMgr(nullptr); });
    add("cashier card info", P::Cashier, [] { return new cashier::TfrmMemCardInfo(nullptr); });
    add("cashier card sales", P::Cashier, [] { return new cashier::TfrmMemeberCardSellDetail(nullptr); });
    add("cashier member info", P::Cashier, [] { return new cashier::TfrmMemberInfo(nullptr); });
    add("cashier patch bill", P::Cashier, [] { return new cashier::TfrmPatchBill(nullptr, g_bill, g_room, g_roomName); });
    add("cashier stored items", P::Cashier, [] { return new cashier::TfrmPosMenuToLib(nullptr, QString()); });
    add("cashier day sum", P::Cashier, [] { return new cashier::TfrmReport_DaySum(nullptr, 1); });
    add("cashier move room", P::Cashier, [] { return new shared::TfrmMoveRoom(nullptr, g_roomName, g_room); });
    add("cashier room properties", P::Cashier, [] { return new shared::TfrmProperties(nullptr, g_room, cashier::DMod); });
    add("cashier select room", P::Cashier, [] { return new shared::TfrmSelectRoom(nullptr); });
    add("cashier input", P::Cashier, [] { return new shared::TfrmInput(nullptr); });
    add("cashier room code", P::Cashier, [] { return new shared::TfrmQInputRoomID(nullptr); });
    add("cashier staff picker", P::Cashier, [] { return new shared::TfrmSelectMan(nullptr, QString()); });
    add("cashier logon", P::Cashier, [] { return new shared::TfrmLogon(nullptr); });
    add("cashier progress", P::Cashier, [] { return new shared::TfrmProgress(nullptr); });
    // Reception
    add("reception main", P::Reception, [] { return new reception::TfrmMain; });
    add("reception room board", P::Reception, [] { return boardHost(new reception::TfrmRoomListReception(nullptr, reception::DMod)); });
    add("reception reservations", P::Reception, [] { return new reception::TfrmSchedule(nullptr); });
    add("reception reservation editor", P::Reception, [] { return new reception::TfrmScheduleEdit(nullptr, QString(), QString()); });
    add("reception reservation rooms", P::Reception, [] { return new reception::TfrmScheduleRoomList(nullptr); });
    add("reception walk-outs", P::Reception, [] { return new reception::TfrmEscape(nullptr); });
    add("reception walk-out editor", P::Reception, [] {
        // The editor works on its register's rows.
        auto *owner = new reception::TfrmEscape(nullptr);
        auto *e = new reception::TfrmEscapeEdit(owner, reception::TfrmEscapeEdit::New);
        QObject::connect(e, &QObject::destroyed, owner, &QObject::deleteLater);
        return e;
    });
    add("reception member info", P::Reception, [] { return new reception::TfrmMemberInfo(nullptr, QString()); });
    add("reception bill", P::Reception, [] { return new reception::TfrmAccountMagr(nullptr, g_bill, g_room, g_roomName); });
    // Configuration
    add("config main", P::Config, [] { return new config::TfrmMain; });
    add("config business parameters", P::Config, [] { return new config::TfrmSysParameter(nullptr); });
    add("config privileged persons", P::Config, [] { return new config::TfrmSelectUser(nullptr); });
    add("config auto order plans", P::Config, [] { return new config::TfrmAutoOrderPlanSet(nullptr); });
    add("config bill heads", P::Config, [] { return new config::TfrmCCHeadTop(nullptr); });
    add("config consume gift conditions", P::Config, [] { return new config::TfrmConsumeLargessConditionSet(nullptr); });
    add("config consume gifts", P::Config, [] { return new config::TfrmConsumeLargessSet(nullptr); });
    add("config set-meal editor", P::Config, [] { return new config::TfrmGroupMealPlanEdit(nullptr); });
    add("config set meals", P::Config, [] { return new config::TfrmGroupMealSet(nullptr); });
    add("config gift plans", P::Config, [] { return new config::TfrmLargessPlanSet(nullptr); });
    add("config make card", P::Config, [] { return new config::TfrmMakeICCard(nullptr); });
    add("config kitchens", P::Config, [] { return new config::TfrmMakeMenuDept(nullptr); });
    add("config item picker", P::Config, [] { return new config::TfrmMenuSelect(nullptr, QString()); });
    add("config items", P::Config, [] { return new config::TfrmMenuSet(nullptr); });
    add("config categories", P::Config, [] { return new config::TfrmMenuTypeSet(nullptr); });
    add("config category totals", P::Config, [] { return new config::TfrmMenuTypeTotalClass(nullptr); });
    add("config money", P::Config, [] { return new config::TfrmMoneySet(nullptr); });
    add("config operators", P::Config, [] { return new config::TfrmOperUserSet(nullptr, 0); });
    add("config operator rights", P::Config, [] { return new config::TfrmOperUserSet(nullptr, 4); });
    add("config pay types", P::Config, [] { return new config::TfrmPayType(nullptr); });
    add("config account firms", P::Config, [] { return new config::TfrmRegAccountCorp(nullptr); });
    add("config auto open", P::Config, [] { return new config::TfrmRoomAutoOpenCancel(nullptr); });
    add("config room types", P::Config, [] { return new config::TfrmRoomTypeSet(nullptr); });
    add("config room places", P::Config, [] { return new config::TfrmRoomPlace(nullptr); });
    add("config rooms", P::Config, [] { return new config::TfrmRoomSet(nullptr); });
    add("config room state colours", P::Config, [] { return new config::TfrmRoomStateSet(nullptr); });
    add("config time span", P::Config, [] { return new config::TfrmStartEndTimeSet(nullptr); });
    add("config time prices", P::Config, [] { return new config::TfrmTimePriceSet(nullptr); });
    add("config unit prices", P::Config, [] { return new config::TfrmULCSet(nullptr); });
    add("config commission depts", P::Config, [] { return new config::TfrmUpMoneyDeptSet(nullptr); });
    add("config commission persons", P::Config, [] { return new config::TfrmUpMoneyManSet(nullptr); });
    add("config card classes", P::Config, [] { return new config::TfrmMemberCardClass(nullptr); });
    // Dispatch
    add("dispatch main", P::Dispatch, [] {
        // The program sizes its window to the screen as it starts.
        auto *w = new dispatch::TfrmMain;
        w->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        return w;
    });
    add("dispatch query", P::Dispatch, [] { return new dispatch::TfrmQuery(nullptr); });
    add("dispatch cancelled", P::Dispatch, [] { return new dispatch::TfrmCancelOrderMenuQuery(nullptr); });
    add("dispatch stop lock", P::Dispatch, [] { return new dispatch::TfrmStopLock(nullptr); });
    // Lobby
    add("lobby main", P::Lobby, [] { return new lobby::TfrmMain; });
    add("lobby logon", P::Lobby, [] { return new lobby::TfrmLogon(nullptr); });
    add("lobby rooms", P::Lobby, [] { return new lobby::TfrmRoomList(nullptr); });
    add("lobby orders", P::Lobby, [] { return new lobby::TfrmOrderQuery(g_bill, nullptr); });
    // Analysis
    add("analysis main", P::Analysis, [] { return new analysis::TfrmMain; });
    add("analysis db tools", P::Analysis, [] { return new analysis::TfrmDBTools; });
    add("analysis callers", P::Analysis, [] { return new analysis::TfrmCalletMgr; });
    add("analysis room states", P::Analysis, [] { return new analysis::TfrmRoomStateNow; });
    add("analysis consume", P::Analysis, [] { return new analysis::TfrmQueryConsume; });
    add("analysis bills", P::Analysis, [] { return new analysis::TfrmQueryAccountUnit; });
    add("analysis business sum", P::Analysis, [] { return new analysis::TfrmQueryBusinessSum; });
    add("analysis cancelled", P::Analysis, [] { return new analysis::TfrmQueryCancelMenu; });
    add("analysis staff orders", P::Analysis, [] { return new analysis::TfrmQueryEmpOrder; });
    add("analysis gifts", P::Analysis, [] { return new analysis::TfrmQueryLargess; });
    add("analysis production", P::Analysis, [] { return new analysis::TfrmQueryMakeMenu; });
    add("analysis member consume", P::Analysis, [] { return new analysis::TfrmQueryMemConsume; });
    add("analysis patches", P::Analysis, [] { return new analysis::TfrmQueryPatch; });
    add("analysis credit", P::Analysis, [] { return new analysis::TfrmQueryQD_GZ; });
    add("analysis reservations", P::Analysis, [] { return new analysis::TfrmQuerySchedRoom; });
    add("analysis send-backs", P::Analysis, [] { return new analysis::TfrmQuerySendBackMenu; });
    add("analysis takings", P::Analysis, [] { return new analysis::TfrmQueryTaking; });
    add("analysis moves", P::Analysis, [] { return new analysis::TfrmQueryUnitMoveRoom; });
    add("analysis commissions", P::Analysis, [] { return new analysis::TfrmQueryUpMoney; });
    // Personnel
    add("personnel main", P::Personnel, [] { return new personnel::TfrmMain; });
    add("personnel files", P::Personnel, [] {
        // The program's window takes the whole screen.
        auto *w = new personnel::TfrmMain;
        w->setGeometry(QRect(QPoint(0, 0), kScreen));
        w->ToolButton1->click();
        return w;
    });
    add("personnel find", P::Personnel, [] { return new personnel::TfrmFind(nullptr); });
    add("personnel month", P::Personnel, [] { return new personnel::TfrmSelMonth(nullptr); });
    add("personnel engage picker", P::Personnel, [] { return new personnel::TfrmSelectEngage(nullptr); });
    add("personnel options", P::Personnel, [] { return new personnel::TfrmSysOption(nullptr); });
    // Day close
    add("day close main", P::DayClose, [] { return new dayinit::TfrmMain(dayinit::Edition::Halvik); });
}
} // namespace

class TstScreenSize : public test::VenueTest<cashier::TDMod> {
    Q_OBJECT

    std::unique_ptr<shared::TDModCore> programDm;

    template <class DM> void useProgram()
    {
        auto m = test::dataModuleOn<DM>(*tdb);
        m->UserID = S("000008");
        m->UserName = S("孙伟");
        programDm = std::move(m);
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), kScreen);
        openVenue({.userId = S("000008"), .userName = S("孙伟")});
        g_room = scalar(db, S("SELECT MIN(房台代码) FROM T_房台库")).toString().trimmed();
        g_roomName = scalar(db, S("SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :r"), {{S("r"), g_room}}).toString().trimmed();
        QCOMPARE((procs::OpenRoom{.roomId = g_room, .userName = S("孙伟"), .userId = S("000008"), .consumerCount = 2}.call(db).code), 0);
        g_bill = test::billOf(db, g_room);
        registerCases();
    }
    void cleanup() { programDm.reset(); }

    void fitsTheScreen_data()
    {
        QTest::addColumn<QString>("window");
        QStringList names = cases().keys();
        names.sort();
        for (const QString &n : names) QTest::newRow(qPrintable(n)) << n;
    }
    void fitsTheScreen()
    {
        QFETCH(QString, window);
        const Case &c = cases()[window];
        switch (c.program) {
        case Program::Cashier: useProgram<cashier::TDMod>(); break;
        case Program::Reception: useProgram<reception::TDMod>(); break;
        case Program::Config: useProgram<config::TDMod>(); break;
        case Program::Dispatch: useProgram<dispatch::TDMod>(); break;
        case Program::Lobby: useProgram<lobby::TDMod>(); break;
        case Program::Analysis: useProgram<analysis::TDMod>(); break;
        case Program::Personnel: useProgram<personnel::TDMod>(); break;
        case Program::DayClose: break;
        }
        std::unique_ptr<QWidget> w(c.make());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QCoreApplication::processEvents();
        grabTo(w.get(), window);
        const QStringList faults = faultsOf(w.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The bill window opens at its size whatever its state, and opening the
    // line panel leaves it as it is.
    void billWindowKeepsItsSize()
    {
        useProgram<cashier::TDMod>();
        dlg::Script script;
        cashier::TfrmAccountMagr w(nullptr, g_bill, g_room, g_roomName);
        cashier::DMod->RightModifyItem = true;
        w.show();
        QCoreApplication::processEvents();
        const QSize opened = w.size();
        QVERIFY(opened.width() <= kScreen.width() && opened.height() <= kScreen.height());
        w.BtnModifOrderMenuClick();
        QVERIFY2(w.PanelModifOrderMenu->isVisible(), qPrintable(script.lastMessage()));
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), opened);
        QVERIFY(faultsOf(&w).isEmpty());
    }

    // The production station's pending list shows every column of a line,
    // caption whole, on the screen-sized window, a full list's scroll bar
    // included.
    void dispatchPendingListFits()
    {
        useProgram<dispatch::TDMod>();
        dispatch::TfrmMain w;
        w.FormCreate();
        QTreeWidget *list = w.ListView;
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);   // a list longer than its pane
        w.show();
        QCoreApplication::processEvents();
        grabTo(&w, QStringLiteral("dispatch main started"));
        QHeaderView *h = list->header();
        const int room = list->viewport()->width();
        QVERIFY2(h->length() <= room, qPrintable(QStringLiteral("columns %1 px in %2 px").arg(h->length()).arg(room)));
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i)) continue;
            const QString caption = list->headerItem()->text(i);
            QVERIFY2(h->sectionSize(i) >= h->fontMetrics().horizontalAdvance(caption) + 2 * margin, qPrintable(caption));
        }
    }

    // The lobby terminal's windows, and the message boxes opened over them,
    // have touch-sized buttons.
    void lobbyTouchTargets_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *n : {"lobby main", "lobby logon", "lobby rooms", "lobby orders"}) QTest::newRow(n) << S(n);
    }
    void lobbyTouchTargets()
    {
        QFETCH(QString, window);
        useProgram<lobby::TDMod>();
        std::unique_ptr<QWidget> w(cases()[window].make());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QCoreApplication::processEvents();
        const auto small = smallButtons;
        QVERIFY2(small(w.get()).isEmpty(), qPrintable(small(w.get()).join(QStringLiteral("; "))));
        auto box = dlg::makeMessageBox(w.get(), S("是否确认？"), S("提示"), MsgIcon::Question, true);
        box->show();
        QCoreApplication::processEvents();
        grabTo(box.get(), window + QStringLiteral(" message"));
        QVERIFY2(small(box.get()).isEmpty(), qPrintable(small(box.get()).join(QStringLiteral("; "))));
    }

    // The windows the lobby's room grid opens: the ordering screen with its
    // count box and keypad (for a manager), and the guest count of a table
    // a clerk opens; each fits the screen.
    void lobbyOrderingTouchTargets()
    {
        useProgram<lobby::TDMod>();
        auto *dm = static_cast<lobby::TDMod *>(programDm.get());
        QStringList found, shown;
        const auto look = [&](QDialog *d, const QString &name) {
            shown << name;
            QCoreApplication::processEvents();
            grabTo(d, name);
            found << smallButtons(d);
            const QSize size = d->frameGeometry().size().expandedTo(d->size());
            if (size.width() > kScreen.width() || size.height() > kScreen.height())
                found << QStringLiteral("%1 is %2 × %3").arg(name).arg(size.width()).arg(size.height());
        };
        {
            dm->OperatorKind = lobby::okManager;
            lobby::TfrmRoomList rooms(nullptr, dm);
            dlg::Script script;
            script.onModal([&](QDialog *d) {
                auto *screen = static_cast<shared::TfrmOrderDish *>(d);
                look(screen, S("lobby ordering"));
                // One item ordered; the line's change and a commission's count and person.
                script.onModal([&](QDialog *box) {
                    look(box, S("lobby ordering count"));
                    box->done(mrOk);
                });
                screen->BtnAddClick();
                script.onModal([&](QDialog *change) { look(change, S("lobby ordering change")); });
                screen->ToolBtnModifClick();
                script.modalResult(mrOk);
                script.onModal([&](QDialog *picker) { look(picker, S("lobby ordering person")); });
                screen->ToolButton4Click();
            });
            rooms.ToolBtnOrderDishClick();
        }
        {
            dm->OperatorKind = lobby::okOrderClerk;
            dm->CanOpenRoom = true;
            lobby::TfrmRoomList rooms(nullptr, dm);
            rooms.selectRecord(rooms.RoomModel->recordOfCode(S("000002")));   // a free hall table
            dlg::Script script;
            script.answerYes();
            script.onModal([&](QDialog *box) { look(box, S("lobby guest count")); });
            rooms.ToolButton3Click();
        }
        QCOMPARE(shown, (QStringList{S("lobby ordering"), S("lobby ordering count"), S("lobby ordering change"),
                                     S("lobby ordering person"), S("lobby guest count")}));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
    }
};

// The offscreen platform's screen is 800 × 600 unless configured.
int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return 2;
        f.write(R"({"screens": [{"name": "S1", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    TstScreenSize t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_screensize.moc"
