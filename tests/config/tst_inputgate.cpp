// Odd values written past the data-aware controls: a plan grid edited in
// place, the input boxes of the gift plans and of the attendance approval,
// the dataset itself and the reservation cancel entry. Each is refused
// naming the field, on both engines, and nothing is stored.
#include "config/DataModule.h"
#include "config/FormAutoOrderPlanSet.h"
#include "config/FormLargessPlanSet.h"
#include "database/procs/ReserveProcs.h"
#include "personnel/DataModule.h"
#include "personnel/FormCheckWork.h"
#include "platform/DataControls.h"
#include "shared/FormInput.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/TestVenue.h"
#include <QtTest>

using namespace ktv;
using namespace ktv::config;
using ktv::test::S;
using ktv::test::count;

namespace {
// One value per entry that write() can push a text through. The test table carries it as an int
// and oddValuesRefused() casts it back, so a new value needs its own case in write() and rows in
// oddValuesRefused_data().
enum Path { PlanCodeCell, PlanNameCell, GiftPlanBox, ApproverBox, ItemCount, CancelReason, CancelTime };

// init() inserts a reservation under this number and write() cancels it, so a refusal is about the
// odd field and not about an unknown reservation.
const QString kReserveNo = QStringLiteral("S2603140000001");
} // namespace

class TstInputGate : public test::VenueTest<TDMod> {
    Q_OBJECT

    // The rows of the tables a path may write.
    QMap<QString, QStringList> columns;

    // The order path, value, field must match the columns declared in oddValuesRefused_data(); the
    // path goes in as int because that column is declared int.
    void addRow(const char *name, Path path, const QString &value, const char *field)
    {
        QTest::newRow(name) << int(path) << value << S(field);
    }

    // Writes `value` through `path`; returns the refusal shown or returned.
    QString write(Path path, const QString &value)
    {
        // Set up before any form exists, so that the message a refused write raises is recorded
        // here and can be read back with lastMessage().
        dlg::Script script;
        switch (path) {
        case PlanCodeCell: case PlanNameCell: {
            TfrmAutoOrderPlanSet f(nullptr);
            f.show();
            f.BitBtn1->click();   // 新建方案
            DatasetModel *model = f.DBAdvStringGrid1->gridModel();
            // The click appended the new plan as the last row; column 0 holds its code and column
            // 1 its name.
            const QModelIndex cell = model->index(model->rowCount() - 1, path == PlanCodeCell ? 0 : 1);
            // An empty result means the value was accepted. oddValuesRefused() then fails, since
            // an empty text cannot contain the field name.
            if (model->setData(cell, value, Qt::EditRole)) return QString();
            const QString refusal = script.lastMessage();
            // last() needs a non-empty list, so a refusal that showed no message takes no
            // screenshot and fails later on its empty text.
            if (!script.records.isEmpty())
                test::screenshot(&f, script.records.last(), path == PlanCodeCell ? S("refused-plan-code.png") : S("refused-plan-name.png"));
            // Drops the pending new row once the refusal has been read, so that it cannot be
            // posted afterwards.
            dm->ADOTableAutoOrderPlan->cancel();
            return refusal;
        }
        case GiftPlanBox: {
            TfrmLargessPlanSet f(nullptr);
            // The handler is registered before the click at the end of this case, because the
            // click opens the modal box and the box has to be filled in while it is open.
            script.onModal([&](QDialog *d) {
                auto *box = static_cast<shared::TfrmInput *>(d);
                // The code is a plausible one, so that the name put into Edit2 is the one odd
                // value in the box.
                box->Edit->setEditText(S("09"));
                box->Edit2->setEditText(value);
                box->BitBtn1->click();
            });
            f.BtnAddPlan->click();
            return script.lastMessage();
        }
        case ApproverBox: {
            // The attendance form works on the personnel data module, not on dm. It is set on this
            // venue's own database, so the caller's row comparison covers what this path writes.
            auto pm = test::dataModuleOn<personnel::TDMod>(*tdb);
            personnel::TfrmCheckWork f(nullptr);
            // Loads the attendance rows first so that the approval has a row to act on; init()
            // inserted one that is not yet approved.
            pm->RunQuery(pm->ADOQueryCheckWork_Day, S("SELECT * FROM E_日考勤表 ORDER BY 日期"), {}, true);
            script.onModal([&](QDialog *d) {
                auto *box = static_cast<shared::TfrmInput *>(d);
                box->Edit->setEditText(value);
                box->BitBtn1->click();
            });
            f.BtnApproveClick();
            const QString refusal = script.lastMessage();
            // A refusal must also leave the dataset out of edit. The text returned here holds no
            // field name, so a pending edit fails the caller's check even if the right message was
            // shown.
            if (pm->ADOQueryCheckWork_Day->state() != Dataset::Browse) return S("left pending");
            return refusal;
        }
        case ItemCount: {
            Dataset *items = dm->ADOTableAutoOrderDetail;
            items->append();
            // A sound item code, so that the count is the one value that can be refused.
            items->setValue(S("菜品代码"), S("0101"));
            try {
                // The dataset reports a refusal by throwing and not by a message box, so the text
                // comes from the exception. The new row is cancelled on both ways out.
                items->setValue(S("数量"), value);
            } catch (const InputRefused &refused) {
                items->cancel();
                return refused.message();
            }
            // An accepted count is cancelled too: this path tries the assignment and never posts,
            // so a caller that wants a stored row must append its own.
            items->cancel();
            return QString();
        }
        case CancelReason: case CancelTime: {
            // One argument carries the odd value and the other a sound one. With CancelReason the
            // time stays 2026-03-14 20:00:00; with CancelTime the reason stays the fixed sentence.
            const Outcome o = procs::cancelReservation(db, kReserveNo, path == CancelReason ? value : S("客户电话取消。"),
                                                       path == CancelTime ? value : S("2026-03-14 20:00:00"), S("王芳"),
                                                       S("000003"));
            return o.done() ? QString() : o.reason;
        }
        }
        return QString();
    }

private slots:
    void initTestCase() { KTV_REQUIRE_ENGINE(); }

    // Qt Test runs this before each data row, so a row starts from a newly opened venue and cannot
    // see what an earlier one left behind.
    void init()
    {
        openVenue({.demo = true, .userId = S("000008"), .userName = S("孙伟")});
        ensureOpen();
        execSql(db, S("INSERT INTO E_日考勤表 (日期, 员工代码, 员工姓名, 上班打卡时间, 下班打卡时间, 迟退旷状态, 特例核准否) "
                      "VALUES ('2026-03-02', '000001', '张明', '09:10:00', '18:00:00', 2, 0)"));
        execSql(db, S("INSERT INTO T_预订事务 (预订服务号, 客户姓名, 预订受理否, 取消预订否, 排房状态, 预订房台代码) "
                      "VALUES (:n, '甲', 0, 0, 0, '')"),
                {{S("n"), kReserveNo}});
        // The map is looked up by lower-case table names. A name missing from it would give an
        // empty column list, so a table added to write() must be added below with the same
        // spelling.
        const QMap<QString, QStringList> all = test::tableColumns(db);
        // The test object lives through all rows, so the list from the previous run is emptied
        // first.
        columns.clear();
        for (const char *t : {"t_自动落单方案", "t_自动落单项明细", "t_赠送方案", "e_日考勤表", "t_预订事务"})
            columns.insert(S(t), all.value(S(t)));
    }
    void cleanup() { closeVenue(); }

    // Five text paths times five texts give 25 rows, named like "plan code cell: tab"; the 11 rows
    // after them hold values that are odd for a code, a count or a time alone.
    void oddValuesRefused_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        const QString longText(300, QLatin1Char('x'));
        const struct {
            const char *name;
            QString value;
        } texts[] = {{"300 characters", longText},
                     {"tab", S("王\t芳")},
                     {"newline", S("王\n芳")},
                     {"ESC", S("王") + QChar(0x1B)},
                     {"NUL", S("x") + QChar(0) + S("y")}};
        const struct {
            const char *prefix;
            Path path;
            const char *field;
        } textPaths[] = {{"plan code cell", PlanCodeCell, "方案代码"},
                         {"plan name cell", PlanNameCell, "方案名称"},
                         {"gift plan box", GiftPlanBox, "赠送方案名称"},
                         {"approver box", ApproverBox, "特例核准人姓名"},
                         {"cancel reason", CancelReason, "取消原因"}};
        for (const auto &p : textPaths)
            for (const auto &t : texts)
                addRow(qPrintable(S("%1: %2").arg(S(p.prefix), S(t.name))), p.path, t.value, p.field);
        // QChar::isDigit() accepts full-width digits, so a check built on it would let this code
        // through.
        addRow("plan code cell: full-width digits", PlanCodeCell, S("１２３４"), "方案代码");
        addRow("plan code cell: decimal", PlanCodeCell, S("1.5"), "方案代码");
        // The last value has 20 digits and exceeds the 64-bit maximum of 9223372036854775807, so
        // it cannot be held as an integer at all.
        for (const char *v : {"abc", "1.5", "１２", "-1", "99999999999999999999"})
            addRow(qPrintable(S("item count: %1").arg(S(v))), ItemCount, S(v), "数量");
        addRow("item count: NUL", ItemCount, S("1") + QChar(0), "数量");
        // The second value has the right shape but names a day that does not exist, so checking
        // the pattern alone would not refuse it.
        for (const char *v : {"not a time", "2026-02-30 20:00:00", ""})
            addRow(qPrintable(S("cancel time: '%1'").arg(S(v))), CancelTime, S(v), "取消时间");
    }
    void oddValuesRefused()
    {
        QFETCH(int, path);
        QFETCH(QString, value);
        QFETCH(QString, field);
        // Taken before the write and compared after it, so that a value refused on screen but
        // stored all the same is still caught.
        const QMap<QString, QStringList> before = test::tableRows(db, columns);
        const QString refusal = write(Path(path), value);
        // The brackets are part of the match, so a message that merely mentions the word, as in 数量
        // without 【】, does not count as naming the field.
        QVERIFY2(refusal.contains(S("【%1】").arg(field)), qPrintable(refusal));
        QCOMPARE(test::rowsDiffer(before, test::tableRows(db, columns)), QString());
    }

    // What passes is stored as the typed value: a number as a number.
    void soundValuesStored()
    {
        // Shows that the assignment is accepted; write() cancels its row, so the item is appended
        // again below and posted.
        QCOMPARE(write(ItemCount, S("3")), QString());
        Dataset *items = dm->ADOTableAutoOrderDetail;
        items->append();
        items->setValue(S("菜品代码"), S("0101"));
        // The padded text must come out as the number 3, not as the three characters typed.
        items->setValue(S("数量"), S(" 3 "));
        items->post();
        // SQLite can keep a text in a number column, and typeof() shows which was stored.
        // PostgreSQL has no typeof() and its column type settles the matter.
        if (test::engine() == Engine::SQLite)
            QCOMPARE(test::text(db, S("SELECT typeof(数量) FROM T_自动落单项明细 WHERE 菜品代码 = '0101'")), S("integer"));
        QCOMPARE(count(db, S("SELECT 数量 FROM T_自动落单项明细 WHERE 菜品代码 = '0101'")), 3);
        QCOMPARE(write(CancelReason, S("客人未赴约。")), QString());
        // This is the fixed time that write() passes along with a reason.
        QCOMPARE(test::text(db, S("SELECT 取消预订日期 FROM T_预订事务")), S("2026-03-14 20:00:00"));
    }

    // A new plan left without its code or name is kept pending, never stored
    // half (a NULL key on SQLite, the raw not-null error on PostgreSQL);
    // completed, it is stored as the grid leaves it.
    void unfinishedPlanKept_data()
    {
        // A null code or name means the cell is not touched, while the blank code of the last row
        // is typed. With both missing, the code is the one reported.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("missing");
        QTest::newRow("nothing typed") << QString() << QString() << S("方案代码");
        QTest::newRow("no name") << S("07") << QString() << S("方案名称");
        QTest::newRow("blank code") << S("  ") << S("周末套餐") << S("方案代码");
    }
    void unfinishedPlanKept()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, missing);
        const QMap<QString, QStringList> before = test::tableRows(db, columns);
        dlg::Script script;
        TfrmAutoOrderPlanSet f(nullptr);
        f.show();
        f.BitBtn1->click();
        DBGrid *grid = f.DBAdvStringGrid1;
        // Read after the click, when the new plan is the last row.
        const int row = grid->model()->rowCount() - 1;
        // (A blank code is refused as it is typed.)
        if (!code.isNull()) grid->model()->setData(grid->model()->index(row, 0), code, Qt::EditRole);
        // The name is still typed after a blank code was refused, which leaves the code as the one
        // thing missing in that row.
        if (!name.isNull()) grid->model()->setData(grid->model()->index(row, 1), name, Qt::EditRole);
        // Clicking the first row leaves the new one, and leaving it is what tries to store the
        // plan.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QCOMPARE(script.lastMessage(), S("请输入【%1】。").arg(missing));
        // Still in Insert: the refused plan has been neither posted nor thrown away, so the user
        // can go on typing.
        QCOMPARE(dm->ADOTableAutoOrderPlan->state(), Dataset::Insert);
        QCOMPARE(test::rowsDiffer(before, test::tableRows(db, columns)), QString());
        test::screenshot(&f, script.records.last(), S("unfinished-plan.png"));
        // 添加菜品 saves the plan first: refused the same way, no item added.
        script.clear();
        // The script was cleared just before, so the message checked next comes from this click
        // and not from the one in the grid.
        f.BtnAdd->click();
        QCOMPARE(script.lastMessage(), S("请输入【%1】。").arg(missing));
        QCOMPARE(dm->ADOTableAutoOrderDetail->state(), Dataset::Browse);
        // Completed, it is stored as the grid leaves it.
        QVERIFY(grid->model()->setData(grid->model()->index(row, 0), S("07"), Qt::EditRole));
        QVERIFY(grid->model()->setData(grid->model()->index(row, 1), S("周末套餐"), Qt::EditRole));
        // The same move as before now stores the plan, because both cells are filled.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QCOMPARE(test::text(db, S("SELECT 自动落单方案名称 FROM T_自动落单方案 WHERE 自动落单方案代码 = '07'")), S("周末套餐"));
    }

private:
    void ensureOpen()
    {
        dm->ADOTableAutoOrderPlan->open();
        dm->ADOTableAutoOrderDetail->open();
    }
};

// Starts a widget application, which the forms, clicks and screenshots need.
QTEST_MAIN(TstInputGate)
#include "tst_inputgate.moc"
