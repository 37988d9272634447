// The reception's views on the demo venue: the reservation summary report
// (PDF read back with pdftotext), the walk-out register and its entry
// dialog, the member view, the bill views' button matrix and tabs, and the
// booker change (two stations at once).
//
// Run with "--child <program folder> <command> ..." the executable is a
// reception station of its own that carries out one command and prints its
// result (see childMain).
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/report/ReportPreview.h"
#include "database/procs/BookerProcs.h"
#include "database/procs/RoomProcs.h"
#include "reception/DataModule.h"
#include "reception/FormAccountMagr.h"
#include "reception/FormEscape.h"
#include "reception/FormEscapeEdit.h"
#include "reception/FormInstandAccountMagr.h"
#include "reception/FormMemberInfo.h"
#include "reception/FormReport_Collect.h"
#include "shared/FormFindMember.h"
#include "shared/FormSelectMan.h"
#include "reception/Screens.h"
#include "tests/report/PdfTools.h"
#include "tests/support/ChildMain.h"
#include "tests/support/TestVenue.h"
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <tuple>
#include <cstdio>
#include <memory>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::reception;
using test::roomState;
using test::setRoomState;

namespace {
// Table names, column names and messages are written as UTF-8 literals in this source. fromUtf8
// decodes them explicitly, so the SQL and the compared texts do not depend on the machine's local
// code page.
QString u(const char *s) { return QString::fromUtf8(s); }

// Follows Clock, so a time fixed by a test moves it: with the clock at 09:00 on 2026-03-11 the
// business day is still 2026-03-10. Tests that fix the clock must do so before they call this.
QString businessDay() { return Clock::businessDate(Clock::now()).toString(u("yyyy-MM-dd")); }

// The defaults describe an arrived, uncancelled reservation for the current business day, so a
// test names just the fields that matter to it. The day is worked out anew for each object that
// does not set it, under whatever clock is in force at that moment. Designated initialisers have
// to follow the order of the fields here.
struct Reservation {
    QString no, room, guest, booker, bookerCode = {};
    int arrived = 1, cancelled = 0;
    QString day = businessDay();
};

// The one stamp, day plus 20:00:00, serves both as the time taken and as the time reserved, while
// the plain day goes into the query date. The room name is looked up from the room code and falls
// back to an empty text for an unknown room. An empty room code also stores 排房状态 0 instead of 1.
void addReservation(const QSqlDatabase &db, const Reservation &r)
{
    execSql(db,
            u("INSERT INTO T_预订事务 (预订服务号, 受理日期, 预留日期, 查询日期, 客户姓名, 称谓, 人数, 预订房台代码, 预订房台名称, "
              "排房状态, 订位人代码, 订位人姓名, 取消预订否, 预订受理否) VALUES (:n, :t, :t, :d, :g, '先生', 4, :r, "
              "COALESCE((SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :r), ''), :a, :bc, :b, :c, :x)"),
            {{u("n"), r.no}, {u("t"), r.day + u(" 20:00:00")}, {u("d"), r.day}, {u("g"), r.guest}, {u("r"), r.room},
             {u("a"), r.room.isEmpty() ? 0 : 1}, {u("bc"), r.bookerCode}, {u("b"), r.booker}, {u("c"), r.cancelled},
             {u("x"), r.arrived}});
}

// A bill of the room opened from a reservation (state 0 open, 1 settled, 2 void).
void addBill(const QSqlDatabase &db, const QString &bill, const QString &room, const QString &reserveNo, int minimum,
             int received, int state = 1)
{
    // INSERT ... SELECT copies the room's code and name from the room table. A room code that does
    // not exist there selects no row, so no bill is inserted and the statement raises no error
    // about it.
    execSql(db,
            u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 预订服务号, 最低消费金额, 实收金额, 开台时间) "
              "SELECT :b, 房台代码, 房台名称, :s, :n, :m, :r, :t FROM T_房台库 WHERE 房台代码 = :c"),
            {{u("b"), bill}, {u("s"), state}, {u("n"), reserveNo}, {u("m"), minimum}, {u("r"), received},
             {u("t"), Clock::nowStamp()}, {u("c"), room}});
}

// A placed order line of a bill.
void addLine(const QSqlDatabase &db, const QString &bill, const QString &no, const QString &item, const QString &paid)
{
    // The placing sequence is the number in the last three characters of the line number: "M001"
    // gives 1 and "M003" gives 3. An empty line number gives 0, which is how instantPayTabs makes
    // a pending line. Price 25 times quantity 1 keeps the amount at 25.
    execSql(db,
            u("INSERT INTO T_消费明细库 (帐单号, 明细号, 落单序号, 菜品代码, 菜品名称, 单价, 数量, 单位, 金额, 付款状态, 出品状态, "
              "取消单否) VALUES (:b, :n, :o, '0101', :i, 25, 1, '瓶', 25, :p, '已出品', 0)"),
            {{u("b"), bill}, {u("n"), no}, {u("o"), no.right(3).toInt()}, {u("i"), item}, {u("p"), paid}});
}

// The staff picker answered with a booker.
dlg::ModalScript pickBooker(const QString &code, const QString &name)
{
    // The code and name are captured by value because the callback runs later, when the picker
    // opens, and by then the arguments of this call are gone. The selection has to be set before
    // done(mrOk), since the caller reads it once the dialog has closed. A failed QVERIFY leaves
    // just this callback, not the test that installed it.
    return [=](QDialog *d) {
        auto *pick = qobject_cast<TfrmSelectMan *>(d);
        QVERIFY(pick);
        pick->SelectedCode = code;
        pick->SelectedName = name;
        d->done(mrOk);
    };
}

// A picture of the window when KTV_SCREENSHOT_DIR names a folder.
void shoot(QWidget *w, const QString &name, const QSize &size = {})
{
    const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    // The default QSize is invalid, which means the window keeps its own size.
    if (size.isValid()) w->resize(size);
    w->show();
    // Pending layout and paint events are handled before the grab, so that the picture shows the
    // window at its new size.
    QCoreApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name);
}

int childMain(const QStringList &args);
} // namespace

// Test fixture that drives the real windows against one venue database, opened once and reset
// before each test. Tests call the click handlers directly, and a modal dialog runs inside such a
// call, so its answer has to be queued in a dlg::Script before the click. Checks on an open dialog
// therefore sit in the onModal callback, and checks on what was stored follow the click. Windows
// read their data when constructed, so rows, room states and rights are prepared first.
class TstReceptionViews : public test::VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<test::Installation> inst;

    // Starts this same executable as a second station. The installation folder goes in front of
    // the command, so childMain finds the folder at index 0 and the command at index 1. start()
    // returns at once, and the caller has to keep the pointer: destroying a QProcess kills a
    // process that is still running.
    std::unique_ptr<QProcess> child(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), QStringList{u("--child"), inst->dir()} + args);
        return p;
    }

    // The result of the wait is ignored on purpose to the comparison that follows: waitForFinished
    // also returns false for a process that has already ended, as the second child may have while
    // the first was waited for. A child that failed or ran out of time shows up as output other
    // than the expected code.
    static QByteArray finish(QProcess *p)
    {
        // Generous: the children queue on one row while the machine is busy.
        p->waitForFinished(600000);
        return p->readAllStandardOutput();
    }

    // The loop writes through pointers to the flags in the data module, so one call switches all
    // six rights together. changeBookerRefused relies on a flag taking effect in a window that is
    // already open.
    void allRights(bool on)
    {
        for (bool *r : {&dm->RightOpenRoom, &dm->RightMoveRoom, &dm->RightReserve, &dm->RightChangeBooker,
                        &dm->RightSetRoomFree, &dm->RightSecondOpen})
            *r = on;
    }

    // The name is the file name inside the shared temporary folder, so two reports with the same
    // name would overwrite one another. The folder and its files go when the fixture is destroyed.
    QString pdfOf(report::Report *r, const QString &name)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name + u(".pdf");
        r->exportPdf(path);
        return path;
    }
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue({.userId = u("000003"), .userName = u("王芳")});
        ReadReceptionRights(*dm);
        tdb->applyEnvironment();
        inst = std::make_unique<test::Installation>(QStringList{u("libAmbrel.so")});
    }

    void init()
    {
        // Without an opened venue there is no database and no data module to reset, so the rest
        // must not run.
        if (!tdb) return;
        Clock::useSystem();
        // Rooms go back to state 0, enabled and without guest, reservation or bill, and the tables
        // listed below are emptied. Other tables are not restored: the plan code set in
        // changeBooker and the top-up records replaced in memberView stay for the tests that run
        // afterwards.
        execSql(db, u("UPDATE T_房台库 SET 房台状态代码 = 0, 预订服务号 = '', 客户姓名 = '', 帐单号 = '', 启用状态 = 1"));
        for (const char *t : {"T_预订事务", "T_帐单付款方式明细", "T_消费明细库", "T_帐单库", "T_走客登记明细", "S_系统操作日志"})
            execSql(db, u("DELETE FROM ") + u(t));
        allRights(true);
        sent.clear();
        setCoreDMod(dm.get());
    }

    // QtTest runs this after a failed test too, so a clock fixed by a test that stopped halfway
    // does not leak into the next one.
    void cleanup() { Clock::useSystem(); }
    void cleanupTestCase() { closeVenue(); }

    // ---- the reservation summary

    // Three pages: the title once, the column headers on every page, only
    // arrived reservations that were not cancelled, by booker descending,
    // and a reservation whose room was opened twice once, with both bills.
    void summaryReport()
    {
        KTV_REQUIRE_ENGINE();
        // Before noon the report is of the business day that began yesterday.
        Clock::setFixed(QDateTime(QDate(2026, 3, 11), QTime(2, 30)));
        const QString day = u("2026-03-10");
        // The running number is padded to seven digits, so i = 0 gives S2603100000001 and i = 99
        // gives S2603100000100. The booker number is padded to two digits, 00 to 99, which makes
        // the descending order of the texts the same as the descending order of the numbers
        // checked below.
        for (int i = 0; i < 100; ++i)
            addReservation(db, {.no = u("S260310%1").arg(i + 1, 7, 10, QLatin1Char('0')), .room = u("000013"),
                                .guest = u("客%1").arg(i), .booker = u("订位人%1").arg(i, 2, 10, QLatin1Char('0')),
                                .day = day});
        // Three reservations that must stay out, each for one reason: cancelled, not arrived, or
        // of another day. Their numbers lie outside the hundred above, and their bookers end in X
        // and a digit so that the pattern for two digits does not pick them up.
        addReservation(db, {.no = u("S2603109000001"), .room = u("000014"), .guest = u("取消客"), .booker = u("订位人X1"),
                            .cancelled = 1, .day = day});
        addReservation(db, {.no = u("S2603109000002"), .room = u("000015"), .guest = u("未到客"), .booker = u("订位人X2"),
                            .arrived = 0, .day = day});
        addReservation(db, {.no = u("S2603099000003"), .room = u("000015"), .guest = u("昨日客"), .booker = u("订位人X3"),
                            .day = u("2026-03-09")});
        // The first reservation's room opened twice: one line, both bills summed.
        addBill(db, u("B1"), u("000013"), u("S2603100000001"), 300, 450);
        addBill(db, u("B2"), u("000013"), u("S2603100000001"), 0, 120);
        addBill(db, u("B3"), u("000013"), u("S2603100000001"), 999, 999, 2);   // void: left out

        // The form runs its query while it is constructed, so every row has to be in place before
        // this line. 103 reservations were added and three are excluded, which leaves 100.
        TfrmReport_Collect form(nullptr);
        QCOMPARE(dm->ADOQueryReportCollect->recordCount(), 100);
        const QString pdf = pdfOf(form.QuickRep_Collect, u("summary"));
        QCOMPARE(test::pdfPages(pdf), 3);
        // The expected texts have the columns run together, without a blank even between date and
        // time. That is the form in which pdfLines delivers a printed row, so new expectations
        // have to be written the same way.
        const QString headers = u("预订服务号受理时间订位人客户姓名预订房台最低消费实销金额");
        QStringList all;
        for (int page = 1; page <= 3; ++page) {
            const QStringList lines = test::pdfLines(pdf, page);
            QVERIFY2(lines.contains(headers), qPrintable(lines.join(u("\n"))));
            // QStringList::count counts whole lines equal to the title, so this catches both a
            // repeat on a later page and a second copy on the first.
            QCOMPARE(lines.count(u("咨客营业汇总")), page == 1 ? 1 : 0);
            all += lines;
        }
        const QString text = all.join(QLatin1Char('\n'));
        QVERIFY(!text.contains(u("取消客")) && !text.contains(u("未到客")) && !text.contains(u("昨日客")));
        QCOMPARE(text.count(u("S2603100000001")), 1);
        // The minimum is 300 + 0 = 300.00 and the takings are 450 + 120 = 570.00. Had the void
        // bill been counted, the row would read 1299.00 and 1569.00. Customer 客0 under booker 00
        // is the reservation made with i = 0.
        QVERIFY2(text.contains(u("S2603100000001") + u("2026-03-1020:00:00订位人00客0") + u("201") + u("300.00570.00")),
                 qPrintable(text));
        // A reservation without any bill still gets a row, with zero amounts instead of blanks.
        QVERIFY(text.contains(u("订位人01客1") + u("201") + u("0.000.00")));
        // Collects the booker numbers in the order in which they were printed across the three
        // pages. Exactly 100 matches that run 99, 98, down to 0 prove the sorting and also that no
        // row is lost or doubled at a page break.
        QList<int> order;
        for (auto it = QRegularExpression(u("订位人(\\d\\d)")).globalMatch(text); it.hasNext();) order << it.next().captured(1).toInt();
        QCOMPARE(order.size(), 100);
        for (int i = 0; i < 100; ++i) QCOMPARE(order[i], 99 - i);
    }

    void summaryOfAnEmptyDay()
    {
        KTV_REQUIRE_ENGINE();
        // The reservation takes today's business day by default, so it is left out for not having
        // arrived and not for its date.
        addReservation(db, {.no = u("S0000000000001"), .room = u("000013"), .guest = u("未到客"), .booker = u("林小燕"),
                            .arrived = 0});
        TfrmReport_Collect form(nullptr);
        const QString pdf = pdfOf(form.QuickRep_Collect, u("empty"));
        QCOMPARE(test::pdfPages(pdf), 1);
        const QStringList lines = test::pdfLines(pdf);
        // value() returns an empty text for an index past the end, so a report that printed too
        // little fails the comparison instead of stopping the program.
        QCOMPARE(lines.value(0), u("咨客营业汇总"));
        QVERIFY(lines.value(1).startsWith(u("打印日期：")));
        QCOMPARE(lines.value(2), u("预订服务号受理时间订位人客户姓名预订房台最低消费实销金额"));
        // Title, print date and column headers are all there is: no empty row and no line below
        // them.
        QCOMPARE(lines.size(), 3);
    }

    // ---- walk-outs

    // Before noon the register lists the business day that began yesterday;
    // the tree has its months and days under a closed root.
    void escapeRegister()
    {
        KTV_REQUIRE_ENGINE();
        Clock::setFixed(QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
        // Two walk-outs in March and one in February give the tree two months, the later with two
        // days. At 09:00 on 11 March the business day is the 10th, so the window opens with 昨晚客
        // alone.
        for (const auto &[day, guest] : {std::pair{"2026-03-10", "昨晚客"}, std::pair{"2026-03-11", "今晚客"},
                                         std::pair{"2026-02-20", "二月客"}})
            execSql(db, u("INSERT INTO T_走客登记明细 (登记日期, 走客时间, 查询日期, 客户名称, 走客人数) VALUES (:t, :t, :d, :g, 2)"),
                    {{u("t"), u(day) + u(" 22:00:00")}, {u("d"), u(day)}, {u("g"), u(guest)}});
        TfrmEscape w(nullptr);
        Dataset *q = dm->ADOQueryEscape;
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->field(u("客户名称")).asTrimmed(), u("昨晚客"));
        QTreeWidgetItem *root = w.TreeView->topLevelItem(0);
        QCOMPARE(root->text(0), u("所有走客事务"));
        QVERIFY(!root->isExpanded());
        // Months run upwards: child 0 is February and child 1 is March. The double-clicks below
        // depend on this order.
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(1)->text(0), u("2026-03"));
        QCOMPARE(root->child(1)->childCount(), 2);
        w.TreeViewDblClick(root->child(1));                       // a month
        QCOMPARE(q->recordCount(), 2);
        shoot(&w, u("reception-escape.png"), QSize(1000, 600));
        w.TreeViewDblClick(root->child(0)->child(0));             // a day
        QCOMPARE(q->field(u("客户名称")).asTrimmed(), u("二月客"));
        // "删除" asks first.
        dlg::Script s;
        // The answer is queued first because the question is asked and answered inside the click
        // handler. After No the record has to survive, which the second round confirms by still
        // finding one to delete.
        s.answerNo();
        w.ToolButton11Click();
        QCOMPARE(s.lastMessage(), u("是否删除当前纪录？"));
        s.answerYes();
        w.ToolButton11Click();
        QCOMPARE(q->recordCount(), 0);
        // Of the three walk-outs just the one shown under the chosen day is gone. The empty list
        // above is the day's filter, not an empty table.
        QCOMPARE(scalar(db, u("SELECT COUNT(*) FROM T_走客登记明细")).toInt(), 2);
    }

    // A new walk-out at 09:00 belongs to the day before; an empty room box
    // stores no room.
    void escapeNewWithoutRoom()
    {
        KTV_REQUIRE_ENGINE();
        Clock::setFixed(QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
        TfrmEscape w(nullptr);
        dlg::Script s;
        // Everything in this callback runs while ToolButton1Click is still on the stack, so
        // capturing the script and other locals by reference is sound.
        s.onModal([&](QDialog *d) {
            auto *e = static_cast<TfrmEscapeEdit *>(d);
            QCOMPARE(e->CBox_Room->currentText(), QString());
            QCOMPARE(e->DBEditEscapeDateTime->text(), u("2026-03-11 09:00:00"));
            QTest::keyClicks(e->DBEditCustomer, u("Mr Zhang"));
            shoot(e, u("reception-escape-edit.png"));
            e->BtnOKClick();
        });
        w.ToolButton1Click();
        // Proves that the dialog really opened, since otherwise none of the checks in the callback
        // would have run. It also shows that no message followed it.
        QCOMPARE(s.records.last().kind, dlg::Record::Modal);
        Dataset q(db);
        // Reads the table through a dataset of its own, so the checks see what was stored and not
        // what the window's dataset holds in memory.
        q.setSql(u("SELECT * FROM T_走客登记明细"));
        QCOMPARE(q.open(), 1);
        QCOMPARE(q.field(u("查询日期")).asTrimmed(), u("2026-03-10"));
        QCOMPARE(q.field(u("走客时间")).asTrimmed(), u("2026-03-11 09:00:00"));
        QCOMPARE(q.field(u("房台代码")).asTrimmed(), QString());
        QCOMPARE(q.field(u("房台名称")).asTrimmed(), QString());
        QCOMPARE(q.field(u("客户名称")).asTrimmed(), u("Mr Zhang"));
        // Nobody typed a head count, so 1 is the value a new entry starts with. The operator comes
        // from the user signed in by initTestCase.
        QCOMPARE(q.field(u("走客人数")).asInt(), 1);
        QCOMPARE(q.field(u("操作员代码")).asTrimmed(), u("000003"));
        QCOMPARE(dm->ADOQueryEscape->recordCount(), 1);      // the list shows it
    }

    // The room box: part of a name takes the first room whose entry holds
    // it; an empty box or one naming no room is refused on leaving; "确定"
    // with a wrong room keeps the dialog open, also when the close question
    // is answered Yes.
    void escapeRoomBox()
    {
        KTV_REQUIRE_ENGINE();
        execSql(db, u("INSERT INTO T_走客登记明细 (登记日期, 走客时间, 查询日期, 客户名称, 走客人数, 房台代码, 房台名称) "
                      "VALUES (:t, :t, :d, '李女士', 3, '', '')"),
                {{u("t"), businessDay() + u(" 22:00:00")}, {u("d"), businessDay()}});
        TfrmEscape w(nullptr);
        QCOMPARE(dm->ADOQueryEscape->recordCount(), 1);
        dlg::Script s;
        // Starts at a value that differs from the expected mrOk, so a callback that stops at a
        // failed check or never runs cannot pass as a saved dialog.
        int result = -1;
        s.onModal([&](QDialog *d) {
            auto *e = static_cast<TfrmEscapeEdit *>(d);
            QCOMPARE(e->CBox_Room->currentText(), QString());     // a walk-out without a room
            // Calling the exit handler stands in for the focus leaving the box;
            // escapeRoomBoxByFocus goes through the real focus change. "30" fits both 301 and 302,
            // and the entry listed first wins.
            e->CBox_Room->setEditText(u("30"));
            e->CBox_RoomExit();
            QCOMPARE(e->CBox_Room->currentText(), u("000027 | 301"));
            for (const QString &typed : {QString(), u("999")}) {
                e->CBox_Room->setEditText(typed);
                e->CBox_RoomExit();
                QCOMPARE(s.lastMessage(), u("您输入的房台不存在，请核对。"));
            }
            // Both halves exist, but not together: 000027 is room 301, and 302 has the code
            // 000028. The pair has to match one room, so "确定" refuses it.
            e->CBox_Room->setEditText(u("000027 | 302"));
            e->BtnOKClick();
            QCOMPARE(s.lastMessage(), u("房台名称或房台代码有误，请核对。"));
            s.answerYes();                                        // save on closing: refused, stays open
            e->done(mrCancel);
            // mrNone shows that done() did not finish the dialog. The save chosen with Yes failed
            // on the room, and closing anyway would have lost the input.
            QCOMPARE(e->result(), int(mrNone));
            // With a matching pair the same Yes saves, and the dialog then ends with mrOk although
            // mrCancel was passed in. The caller is thus told that there is a stored change.
            e->CBox_Room->setEditText(u("000028 | 302"));
            s.answerYes();
            e->done(mrCancel);
            result = e->result();
        });
        w.ToolBtnModifiedClick();
        QCOMPARE(result, int(mrOk));
        QCOMPARE(scalar(db, u("SELECT 房台名称 FROM T_走客登记明细")).toString().trimmed(), u("302"));
        QCOMPARE(scalar(db, u("SELECT 房台代码 FROM T_走客登记明细")).toString().trimmed(), u("000028"));
    }

    // Typing into the room box and moving the focus on takes the room that
    // contains the text; a room retyped in an unchanged walk-out asks
    // before "取消" drops it.
    void escapeRoomBoxByFocus()
    {
        KTV_REQUIRE_ENGINE();
        execSql(db, u("INSERT INTO T_走客登记明细 (登记日期, 走客时间, 查询日期, 客户名称, 走客人数, 房台代码, 房台名称) "
                      "VALUES (:t, :t, :d, '王先生', 2, '', '')"),
                {{u("t"), businessDay() + u(" 22:00:00")}, {u("d"), businessDay()}});
        TfrmEscape w(nullptr);
        dlg::Script s;
        s.onModal([&](QDialog *d) {
            auto *e = static_cast<TfrmEscapeEdit *>(d);
            // Focus events go to the active window, so the dialog is made active before the focus
            // is moved. The keys are sent to whichever widget then holds the focus, without
            // assuming whether that is the box or its inner line edit.
            QApplication::setActiveWindow(e);
            e->CBox_Room->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(QApplication::focusWidget(), u("305"));
            // Moving the focus away is what turns the typed "305" into the full entry "000031 |
            // 305". No message may appear on the way.
            e->DBEditCustomer->setFocus(Qt::TabFocusReason);
            QCOMPARE(e->CBox_Room->currentText(), u("000031 | 305"));
            QCOMPARE(s.messages(), QStringList());
            e->BtnOKClick();
        });
        w.ToolBtnModifiedClick();
        QCOMPARE(scalar(db, u("SELECT 房台代码 FROM T_走客登记明细")).toString().trimmed(), u("000031"));
        QCOMPARE(scalar(db, u("SELECT 房台名称 FROM T_走客登记明细")).toString().trimmed(), u("305"));

        // Forgets the records of the first dialog, so that the list compared below holds just the
        // messages of the second.
        s.clear();
        s.onModal([&](QDialog *d) {
            auto *e = static_cast<TfrmEscapeEdit *>(d);
            // The dataset is not in edit mode: a walk-out opened for change is untouched until a
            // value is written. The question on cancelling therefore has to come from the text in
            // the room box, as no other field was changed.
            QCOMPARE(dm->ADOQueryEscape->state(), Dataset::Browse);
            QApplication::setActiveWindow(e);
            e->CBox_Room->setFocus(Qt::MouseFocusReason);
            // With the old entry selected, the typed number replaces it instead of being added to
            // it.
            e->CBox_Room->lineEdit()->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), u("306"));
            s.answerNo();
            // click() does not move the focus, so "306" is still bare text in the box when the
            // cancelling is handled.
            e->BtnCancel->click();
        });
        w.ToolBtnModifiedClick();
        QCOMPARE(s.messages(), QStringList{u("是否保存当前走客登记信息的修改？")});
        QCOMPARE(scalar(db, u("SELECT 房台名称 FROM T_走客登记明细")).toString().trimmed(), u("305"));
    }

    // Another station changed the walk-out shown in the editor: the save of
    // the same column is refused and names it, the editor shows the stored
    // value with the edit of a column that station left alone, and the next
    // save is accepted.
    void escapeStaleShowsTheStoredValues()
    {
        KTV_REQUIRE_ENGINE();
        execSql(db, u("INSERT INTO T_走客登记明细 (登记日期, 走客时间, 查询日期, 客户名称, 走客人数, 房台代码, 房台名称) "
                      "VALUES (:t, :t, :d, '王先生', 2, '', '')"),
                {{u("t"), businessDay() + u(" 22:00:00")}, {u("d"), businessDay()}});
        // A second connection to the same database, so that its update goes past the dataset the
        // editor is working on.
        QSqlDatabase other = tdb->openAnother(u("walk-out station"));
        TfrmEscape w(nullptr);
        dlg::Script s;
        QString refusal;
        s.onModal([&](QDialog *d) {
            auto *e = static_cast<TfrmEscapeEdit *>(d);
            Dataset *ds = dm->ADOQueryEscape;
            // Two edits are pending, and the other station then writes just the customer name. One
            // column is in conflict and the other is not. The UPDATE needs no WHERE because this
            // test's row is the only one in the table.
            ds->setValue(u("客户名称"), u("李先生"));
            ds->setValue(u("走客人数"), 3);
            execSql(other, u("UPDATE T_走客登记明细 SET 客户名称 = '赵先生'"));
            // The refusal is caught inside the callback so that the dialog stays open for the
            // second save. If nothing were thrown, refusal would stay empty and the comparison
            // after the click would fail.
            try {
                e->BtnOKClick();
            } catch (const StaleRecord &x) {
                refusal = x.message();
            }
            // The user's own 李先生 gives way to the stored 赵先生, while the head count of 3 survives.
            // The second save then has nothing left in conflict and writes the count.
            QCOMPARE(e->DBEditCustomer->text(), u("赵先生"));
            QCOMPARE(ds->field(u("走客人数")).asInt(), 3);
            e->BtnOKClick();
        });
        w.ToolBtnModifiedClick();
        QCOMPARE(refusal, StaleRecordText + u("\n其他站点修改了：客户名称。"));
        QCOMPARE(scalar(db, u("SELECT 客户名称 FROM T_走客登记明细")).toString().trimmed(), u("赵先生"));
        QCOMPARE(scalar(db, u("SELECT 走客人数 FROM T_走客登记明细")).toInt(), 3);
    }

    // Closing the entry dialog with changes: Cancel stays, No drops them.
    void escapeCloseQuestion()
    {
        KTV_REQUIRE_ENGINE();
        TfrmEscape w(nullptr);
        dlg::Script s;
        s.onModal([&](QDialog *d) {
            auto *e = static_cast<TfrmEscapeEdit *>(d);
            // Nothing was typed, yet the question comes: a freshly begun entry already counts as a
            // change. After Cancel the dataset has to be still inserting, or the entry would be
            // lost although the user chose to stay.
            s.answerCancel();
            e->done(mrCancel);
            QCOMPARE(s.lastMessage(), u("是否保存当前走客登记信息的修改？"));
            QCOMPARE(dm->ADOQueryEscape->state(), Dataset::Insert);
            s.answerNo();
            e->done(mrCancel);
        });
        w.ToolButton1Click();
        QCOMPARE(scalar(db, u("SELECT COUNT(*) FROM T_走客登记明细")).toInt(), 0);
        // Dropping the entry has to clear the shared dataset as well, since it lives in the data
        // module and outlasts this window.
        QVERIFY(!dm->ADOQueryEscape->isModified());
    }

    // ---- member view

    void memberView()
    {
        KTV_REQUIRE_ENGINE();
        // The call fills in accountNo, the number of the bill it opened, which the statements
        // below use. The new bill has no member card yet, hence the message on the first click.
        procs::OpenRoom open{.roomId = u("000013"), .userName = dm->UserName, .userId = dm->UserID, .consumerCount = 2};
        QVERIFY(open.call(db).done());
        TfrmAccountMagr w(nullptr, QString(), u("000013"), u("201"));
        dlg::Script s;
        w.SpeedButton2Click();
        QCOMPARE(s.lastMessage(), u("没有找到符合条件的会员！"));

        execSql(db, u("UPDATE T_帐单库 SET 会员卡编号 = '100001' WHERE 帐单号 = :b"), {{u("b"), open.accountNo}});
        // Removes the card's existing top-ups, so that the count of 2 checked below comes from the
        // two rows inserted here.
        execSql(db, u("DELETE FROM T_会员卡充值记录明细 WHERE 会员卡编号 = '100001'"));
        for (const char *day : {"2025-01-05 20:00:00", "2026-02-01 21:00:00"})
            execSql(db, u("INSERT INTO T_会员卡充值记录明细 (会员卡编号, 日期, 存前金额, 存后金额, 增值金额, 实收金额, 操作员姓名) "
                          "VALUES ('100001', :d, 0, 500, 0, 500, '张明')"),
                    {{u("d"), u(day)}});
        // The card was written to the bill behind the open window, so the window has to read the
        // bill again before it can find the member.
        w.BtnRefreshClick();
        s.onModal([&](QDialog *d) {
            auto *v = qobject_cast<TfrmMemberInfo *>(d);
            QVERIFY(v);
            QCOMPARE(v->LabelCardNo->text(), u("100001"));
            QVERIFY(v->dataControls().size() >= 30);
            // The view is for reading. Each data control is disabled, and the key sent to the name
            // below must change neither the text nor the dataset.
            for (QWidget *c : v->dataControls()) QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
            auto *name = v->findChild<DBEdit *>(u("DBEdit_姓名"));
            QVERIFY(name);
            QCOMPARE(name->text(), u("陈建国"));
            QTest::keyClicks(name, u("X"));
            QCOMPARE(name->text(), u("陈建国"));
            QVERIFY(!dm->ADOQueryMemberInfo->isModified());
            v->ListView->setCurrentRow(2);
            QCOMPARE(v->LabelCaption->text(), u("充值记录"));
            QCOMPARE(dm->ADOQueryMC_PlusMoneyHIS->recordCount(), 2);
            // "查找": the view and its card number follow the member chosen.
            dlg::Script find;
            // A second script, declared inside the running callback, answers the search dialog
            // that ToolButton5Click opens on top of the member view.
            find.onModal([](QDialog *f) {
                auto *search = qobject_cast<TfrmFindMember *>(f);
                QVERIFY(search);
                QCOMPARE(search->Mode, 0);
                search->EditMemberCardNo->setText(u("100002"));
                search->BtnFindClick();
                search->BtnOKClick();
            });
            v->ToolButton5Click();
            QCOMPARE(v->LabelCardNo->text(), u("100002"));
            QCOMPARE(v->CardNo, u("100002"));
            QCOMPARE(name->text(), u("林美玲"));
            // The list is already on row 2, and selecting the current row again signals no change.
            // Going to row 3 and back makes the view load the top-ups of the new card.
            v->ListView->setCurrentRow(3);
            v->ListView->setCurrentRow(2);
            // The expected count is read from the table because this card's top-ups are the
            // venue's own and were not set up here.
            QCOMPARE(dm->ADOQueryMC_PlusMoneyHIS->recordCount(),
                     scalar(db, u("SELECT COUNT(*) FROM T_会员卡充值记录明细 WHERE 会员卡编号 = '100002'")).toInt());
            if (qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR")) {
                v->ListView->setCurrentRow(1);
                shoot(v, u("reception-member.png"));
            }
            d->done(mrCancel);
        });
        w.SpeedButton2Click();
        QCOMPARE(s.records.last().objectName, u("TfrmMemberInfo"));
    }

    // ---- bill views

    // The buttons each state offers, with every right and with none, in
    // both windows.
    void buttonMatrix_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("instant");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<QString>("enabled");
        // The letters stand for the buttons listed in buttonMatrix and have to be in that array's
        // order, because the test joins them and compares the text. With every right both windows
        // offer the same. Without rights they differ in state 8 alone, where the instant-pay
        // window keeps "S". Ten states, two windows and two sets of rights make 40 rows.
        const struct { int state; const char *all, *none, *instantNone; } rows[] = {
            {0, "G O W", "G W", "G W"}, {1, "G O", "G", "G"}, {2, "O", "", ""},   {3, "M B", "", ""},
            {4, "M B", "", ""},         {5, "M B", "", ""},   {6, "", "", ""},    {7, "", "", ""},
            {8, "S C", "", "S"},        {9, "C", "", ""}};
        for (const auto &r : rows)
            for (bool instant : {false, true}) {
                const char *window = instant ? "instant-pay" : "private";
                QTest::addRow("%d, %s, every right", r.state, window) << r.state << instant << true << u(r.all);
                QTest::addRow("%d, %s, no right", r.state, window)
                    << r.state << instant << false << u(instant ? r.instantNone : r.none);
            }
    }
    void buttonMatrix()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, state);
        QFETCH(bool, instant);
        QFETCH(bool, rights);
        const QString room = instant ? u("000002") : u("000013");
        // State and rights are set before the window is created, because the buttons are read
        // straight after construction without a refresh.
        setRoomState(db, room, state);
        allRights(rights);
        // The instant-pay window is held through the private one's type, so one set of checks
        // reads the buttons of both.
        std::unique_ptr<TfrmAccountMagr> w;
        if (instant) w = std::make_unique<TfrmInstandAccountMagr>(nullptr, QString(), room, u("x"));
        else w = std::make_unique<TfrmAccountMagr>(nullptr, QString(), room, u("x"));
        QStringList on;
        const std::pair<const char *, bool> buttons[] = {
            {"G", w->ToolBtnGuideRoom->isEnabled()}, {"O", w->ToolButton5->isEnabled()}, {"S", w->ToolButton8->isEnabled()},
            {"M", w->ToolButton1->isEnabled()},      {"C", w->C1->isEnabled()},          {"W", w->W1->isEnabled()},
            {"B", w->SpeedButton1->isEnabled()}};
        for (const auto &[name, enabled] : buttons)
            if (enabled) on << u(name);
        // No enabled button gives an empty text, which matches the empty entries of the table.
        QTEST(on.join(QLatin1Char(' ')), "enabled");
        QCOMPARE(w->EditRoomState->text(), dm->GetRoomStateDesc(RoomState(state)));
        // A led-in room shows its guide button pressed.
        QCOMPARE(w->ToolBtnGuideRoom->isChecked(), state == 2);
    }

    // The first booker brings his plan and an arrived reservation of today
    // for a room that was never reserved; a second change runs nothing and
    // makes nothing new; the log names both bookers.
    void changeBooker()
    {
        KTV_REQUIRE_ENGINE();
        execSql(db, u("UPDATE T_高级经营权限人 SET 自动落单方案代码 = '01'"));
        procs::OpenRoom open{.roomId = u("000013"), .userName = dm->UserName, .userId = dm->UserID, .consumerCount = 2};
        QVERIFY(open.call(db).done());
        const QString bill = open.accountNo;
        TfrmAccountMagr w(nullptr, QString(), u("000013"), u("201"));
        QCOMPARE(w.AccountNo, bill);
        QVERIFY(w.SpeedButton1->isEnabled());
        // Counts the bill's lines of item 0601, the mark that the booker's plan has run. It is 1
        // after the first change and has to stay 1 after the second; a plan run again would make
        // it 2.
        auto fruit = [&] {
            return scalar(db, u("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 菜品代码 = '0601'"), {{u("b"), bill}}).toInt();
        };
        // The newest entry comes first, so this returns the text of the change just made.
        auto log = [&] {
            return scalar(db, u("SELECT 操作描述 FROM S_系统操作日志 WHERE 操作类型 = '更改订位人' ORDER BY ID DESC")).toString();
        };
        dlg::Script s;
        // Answers are queued in the order in which the handler asks: first the confirmation, then
        // the staff picker.
        s.answerYes();
        s.onModal(pickBooker(u("000012"), u("林小燕")));
        w.SpeedButton1Click();
        QCOMPARE(fruit(), 1);
        // The empty brackets are the former booker of a bill that had none, with neither name nor
        // code. changeBookerTwoStations looks for this same text to tell a first change from a
        // later one.
        QCOMPARE(log(), u("帐单号：%1；原订位人：() 改为：林小燕(000012)").arg(bill));
        Dataset r(db);
        r.setSql(u("SELECT * FROM T_预订事务"));
        QCOMPARE(r.open(), 1);
        const QString no = r.field(u("预订服务号")).asTrimmed();
        QCOMPARE(no.size(), 14);
        QCOMPARE(r.field(u("客户姓名")).asTrimmed(), u("林小燕"));
        QCOMPARE(r.field(u("订位人代码")).asTrimmed(), u("000012"));
        QCOMPARE(r.field(u("预订受理否")).asInt(), 1);
        QCOMPARE(r.field(u("排房状态")).asInt(), 1);
        QCOMPARE(r.field(u("查询日期")).asTrimmed(), businessDay());
        QCOMPARE(r.field(u("预订房台代码")).asTrimmed(), u("000013"));
        QCOMPARE(r.field(u("预留日期")).asTrimmed().right(3), u(":00"));
        // The new reservation number has to reach the room and the bill as well, or the three
        // records would no longer lead to one another.
        QCOMPARE(scalar(db, u("SELECT 预订服务号 FROM T_房台库 WHERE 房台代码 = '000013'")).toString().trimmed(), no);
        QCOMPARE(scalar(db, u("SELECT 预订服务号 FROM T_帐单库 WHERE 帐单号 = :b"), {{u("b"), bill}}).toString().trimmed(), no);
        QCOMPARE(roomState(db, u("000013")), 3);
        QCOMPARE(dm->ADOQueryAccountUnit->field(u("订位人姓名")).asTrimmed(), u("林小燕"));   // refreshed
        shoot(&w, u("reception-bill.png"), QSize(1000, 700));

        s.answerYes();
        s.onModal(pickBooker(u("000011"), u("黄志强")));
        w.SpeedButton1Click();
        QCOMPARE(fruit(), 1);
        QCOMPARE(log(), u("帐单号：%1；原订位人：林小燕(000012) 改为：黄志强(000011)").arg(bill));
        // The second change rewrites the booker in the reservation that the first one made.
        QCOMPARE(scalar(db, u("SELECT COUNT(*) FROM T_预订事务")).toInt(), 1);
        QCOMPARE(scalar(db, u("SELECT 订位人姓名 FROM T_预订事务")).toString().trimmed(), u("黄志强"));

        // Answered No, or the picker cancelled: nothing.
        s.answerNo();
        w.SpeedButton1Click();
        s.answerYes();
        s.modalResult(mrCancel);
        w.SpeedButton1Click();
        // Two entries for the two changes that went through; the two abandoned attempts have added
        // none.
        QCOMPARE(scalar(db, u("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '更改订位人'")).toInt(), 2);
    }

    // Refusals write nothing and log nothing.
    void changeBookerRefused()
    {
        KTV_REQUIRE_ENGINE();
        procs::OpenRoom open{.roomId = u("000013"), .userName = dm->UserName, .userId = dm->UserID, .consumerCount = 2};
        QVERIFY(open.call(db).done());
        // Used after a refusal. A missing booker code and a blank one both count as no booker. The
        // queries name no bill because init leaves the table empty and this test opens a single
        // one.
        auto nothing = [&] {
            QCOMPARE(scalar(db, u("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '更改订位人'")).toInt(), 0);
            QCOMPARE(scalar(db, u("SELECT COUNT(*) FROM T_预订事务")).toInt(), 0);
            QCOMPARE(scalar(db, u("SELECT COALESCE(订位人代码, '') FROM T_帐单库")).toString().trimmed(), QString());
        };
        dlg::Script s;
        // State 5 offers the button but refuses the change.
        setRoomState(db, u("000013"), 5);
        TfrmAccountMagr w(nullptr, QString(), u("000013"), u("201"));
        QVERIFY(w.SpeedButton1->isEnabled());
        w.SpeedButton1Click();
        QCOMPARE(s.lastMessage(), u("该房台不在入客状态，不能修改预订人。"));
        // The refusal is the sole dialog: neither the confirmation nor the picker was shown first.
        QCOMPARE(s.records.size(), 1);
        nothing();
        // Without the right.
        setRoomState(db, u("000013"), 3);
        // The right is withdrawn while the window is open, so a button enabled earlier is no
        // protection. The click handler has to check the right itself.
        dm->RightChangeBooker = false;
        w.SpeedButton1Click();
        QCOMPARE(s.lastMessage(), u("对不起，您没有修改定位人的的操作权限。"));
        dm->RightChangeBooker = true;
        // The bill settled at another station while the picker was open.
        s.answerYes();
        // Settles the bill after the picker has opened and before it is answered, then hands the
        // same dialog to the usual picker callback. The earlier checks have passed by then, so the
        // refusal has to come from a check made when the change is carried out.
        s.onModal([&](QDialog *d) {
            execSql(db, u("UPDATE T_帐单库 SET 帐单状态代码 = 1"));
            pickBooker(u("000012"), u("林小燕"))(d);
        });
        w.SpeedButton1Click();
        QCOMPARE(s.lastMessage(), u("此房台的【房台状态】可能已经发生改变。"));
        nothing();
    }

    // Two stations changing one room's booker at once make one reservation.
    void changeBookerTwoStations()
    {
        KTV_REQUIRE_ENGINE();
        procs::OpenRoom open{.roomId = u("000013"), .userName = dm->UserName, .userId = dm->UserID, .consumerCount = 2};
        QVERIFY(open.call(db).done());
        auto a = child({u("booker"), u("000013"), open.accountNo, u("000012"), u("林小燕")});
        auto b = child({u("booker"), u("000013"), open.accountNo, u("000011"), u("黄志强")});
        // Five minutes each for starting. Both processes have to be running before either is given
        // the line it waits for.
        for (auto *p : {a.get(), b.get()}) QVERIFY(p->waitForStarted(300000));
        for (auto *p : {a.get(), b.get()}) p->write("go\n");
        // The output is the outcome's code, and both stations have to report 0: the later change
        // is accepted on top of the earlier one.
        QCOMPARE(finish(a.get()).trimmed(), QByteArray("0"));
        QCOMPARE(finish(b.get()).trimmed(), QByteArray("0"));
        QCOMPARE(scalar(db, u("SELECT COUNT(*) FROM T_预订事务")).toInt(), 1);
        const QString no = scalar(db, u("SELECT 预订服务号 FROM T_预订事务")).toString().trimmed();
        QCOMPARE(scalar(db, u("SELECT 预订服务号 FROM T_房台库 WHERE 房台代码 = '000013'")).toString().trimmed(), no);
        QCOMPARE(scalar(db, u("SELECT 预订服务号 FROM T_帐单库")).toString().trimmed(), no);
        // The later change names the earlier one's booker.
        QCOMPARE(scalar(db, u("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '更改订位人' AND 操作描述 LIKE '%原订位人：()%'"))
                     .toInt(),
                 1);
        // Which station comes last is not fixed, so the bill is compared with the reservation and
        // not with a particular booker. They would differ if the two changes had mixed.
        QCOMPARE(scalar(db, u("SELECT 订位人代码 FROM T_帐单库")).toString().trimmed(),
                 scalar(db, u("SELECT 订位人代码 FROM T_预订事务")).toString().trimmed());
    }

    // The instant-pay window's tabs: every line, the paid ones, the unpaid
    // ones, and the payments with their total.
    void instantPayTabs()
    {
        KTV_REQUIRE_ENGINE();
        procs::OpenRoom open{.roomId = u("000002"), .userName = dm->UserName, .userId = dm->UserID, .consumerCount = 2};
        QVERIFY(open.call(db).done());
        const QString bill = open.accountNo;
        addLine(db, bill, u("M001"), u("已付一"), u("已付款"));
        addLine(db, bill, u("M002"), u("未付一"), u("未付款"));
        addLine(db, bill, u("M003"), u("已付二"), u("已付款"));
        addLine(db, bill, QString(), u("待落单"), u("未付款"));   // pending: not on the bill yet
        // The total is 25 + 12.5 + 10 × 7.1 = 108.5. Added without the rate it would be 47.5.
        for (const auto &[amount, currency, rate] : {std::tuple{"25", "人民币", "1"}, std::tuple{"12.5", "人民币", "1"},
                                                     std::tuple{"10", "美元", "7.1"}})
            execSql(db, u("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员姓名, 付款金额, 应收金额) "
                          "VALUES (:b, '现金', :c, :r, '张明', :a, :a)"),
                    {{u("b"), bill}, {u("a"), u(amount)}, {u("c"), u(currency)}, {u("r"), u(rate)}});
        TfrmInstandAccountMagr w(nullptr, QString(), u("000002"), u("大厅02"));
        // Reads the names from the dataset behind the grid in row order, so the comparisons cover
        // the sequence of the lines as well as the filter.
        auto items = [&] {
            QStringList out;
            for (int r = 0; r < dm->ADOQueryConsume->recordCount(); ++r)
                out << dm->ADOQueryConsume->valueAt(r, u("菜品名称")).toString().trimmed();
            return out.join(QLatin1Char(' '));
        };
        QCOMPARE(items(), u("已付一 未付一 已付二"));
        QCOMPARE(w.LabelPaidSum->text(), u("108.5"));   // the dollars at their rate
        shoot(&w, u("reception-instant-bill.png"), QSize(1000, 700));
        w.Label35Click(1);
        QCOMPARE(items(), u("已付一 已付二"));
        w.Label35Click(2);
        QCOMPARE(items(), u("未付一"));
        // isHidden() tells whether the grid itself was hidden. isVisible() would be false for both
        // grids here, because the window is normally never shown in this test.
        QVERIFY(!w.DBGridOrderedMenu->isHidden());
        w.Label35Click(3);
        QVERIFY(w.DBGridOrderedMenu->isHidden() && !w.DBGridPayment->isHidden());
        QCOMPARE(w.ADOQueryPayment->recordCount(), 3);
        // The chosen tab is marked by its style sheet alone, and the tab left behind has to be
        // cleared again.
        QCOMPARE(w.Tab[3]->styleSheet(), u("background: rgb(140, 190, 240);"));
        QCOMPARE(w.Tab[0]->styleSheet(), QString());
        // "刷新" reads every line again and leaves the tab as it is.
        w.Label35Click(1);
        w.BtnRefreshClick();
        QCOMPARE(items(), u("已付一 未付一 已付二"));
        QCOMPARE(w.currentTab(), 1);
    }

    // "汇总报表" previews the report in a window that stays on top.
    void summaryPreviewStaysOnTop()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        // Filled in by the callback and checked after the call, which returns once the preview is
        // closed. The starting values fail both checks if no preview opens.
        bool onTop = false;
        int pages = 0;
        script.onModal([&](QDialog *d) {
            auto *preview = qobject_cast<report::PreviewDialog *>(d);
            QVERIFY(preview);
            onTop = preview->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            pages = preview->Preview->pageCount();
            shoot(preview, u("reception-summary-preview.png"), QSize(1000, 760));
            d->done(mrCancel);
        });
        showReportCollect(nullptr);
        QVERIFY(onTop);
        // No reservations exist at this point, and a report without rows still has one page.
        QCOMPARE(pages, 1);
    }
};

namespace {
// Commands: "booker ROOM BILL CODE NAME" changes the room's booker when
// told to go and prints the outcome's code.
int childMain(const QStringList &args)
{
    // The folder is the parent's installation, and it is set before the data module connects. A
    // missing argument gives an empty text here, as value() does not fail.
    setProgramDirForTests(args.value(0));
    registerAllProcedures();
    TDMod dm;
    // The exit codes are 3 for no connection, 4 for no line on the input, 2 for an unknown command
    // and 0 once the command has run. The parent compares the printed output, so the first three
    // reach it as a missing result.
    if (!dm.ConnectDatabase()) return 3;
    dm.UserID = u("000003");
    dm.UserName = u("王芳");
    ReadReceptionRights(dm);
    dlg::Script script;
    if (args.value(1) == QLatin1String("booker")) {
        char go[8];
        // Waits for the parent's line. By then the connection is made and the rights are read, so
        // what follows is the change alone. "go", the line break and the closing zero take four of
        // the eight bytes.
        if (!fgets(go, sizeof go, stdin)) return 4;
        // The command line gives the code before the name, at 4 and 5, while the initialiser has
        // to follow the order of the structure's fields, name first. The two indexes are therefore
        // swapped here and must stay so.
        const Outcome changed = procs::changeBooker(dm.ADOConnection, {.roomCode = args.value(2), .accountNo = args.value(3),
                                                                      .bookerName = args.value(5), .bookerCode = args.value(4),
                                                                      .userName = dm.UserName, .userId = dm.UserID});
        // A refused change is printed as its code too, and the process still ends with 0.
        printf("%d\n", changed.code);
        return 0;
    }
    return 2;
}
} // namespace

KTV_TEST_MAIN_WITH_CHILD(TstReceptionViews, childMain)

#include "tst_receptionviews.moc"
