// The configuration program's editors save only what their checks allow,
// whoever triggers the save (保存, a click on another row), and never write
// over another station's change: a row change with an invalid pending edit
// keeps the row and the edits, and an editor whose row another station
// changed meanwhile writes nothing and says so.
#include "config/DataModule.h"
#include "config/FormAutoOrderPlanSet.h"
#include "config/FormConsumeLargessSet.h"
#include "config/FormMenuTypeSet.h"
#include "config/FormPayType.h"
#include "config/FormRoomAutoOpenCancel.h"
#include "config/FormRoomClassSet.h"
#include "config/FormRoomPlace.h"
#include "config/FormRoomSet.h"
#include "config/FormRoomStateSet.h"
#include "config/FormSysParameter.h"
#include "config/FormTimePriceSet.h"
#include "config/FromMemberCardClass.h"
#include "config/FormMoneySet.h"
#include "config/FormOperUserSet.h"
#include "config/FormSelectUser.h"
#include "config/FormULCSet.h"
#include "config/OperatorRules.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Application.h"
#include "platform/IniFile.h"
#include "shared/Operators.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/TestVenue.h"
#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QtTest>

using namespace ktv;
using namespace ktv::config;
using ktv::test::count;
using ktv::test::retype;
using ktv::test::S;
using ktv::test::screenshot;
using ktv::test::text;
using ktv::test::type;

namespace {
const QString IncompleteItemText = S("请填写完整 菜品代码、菜品名称和数量。");
const QString GiverMissingText = S("选择提赠方式后，必须填写提赠人。");

// Answers the person picker with the person of that code.
void pickPerson(dlg::Script &script, TDMod *dm, const QString &code)
{
    script.onModal([dm, code](QDialog *d) {
        auto *picker = qobject_cast<TfrmSelectUser *>(d);
        QVERIFY(picker);
        QVERIFY(dm->ADOQueryPersonnelLib->locate(S("员工代码"), code));
        picker->BtnOK->click();
    });
}

// Clicks a row of a grid as the user would.
void clickRow(DBGrid *grid, int row)
{
    const QRect r = grid->visualRect(grid->model()->index(row, 0));
    QVERIFY(r.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

int openRoom(const QSqlDatabase &db, const QString &room)
{
    return procs::OpenRoom{.roomId = room, .userName = S("站点"), .userId = S("000001"), .consumerCount = 2}.call(db).code;
}

// The other station: gives a beer on the room's bill in the name of 黄志强
// (his 已赠送金额 rises) and, for "gift+limit", another configuration
// station sets his 最高赠送额 to 500. Returns the process exit code.
int station(const QString &step, const QString &room)
{
    registerAllProcedures();
    TDMod dm;
    if (!dm.ConnectDatabase()) return 3;
    QSqlDatabase db = dm.ADOConnection;
    const QString bill = test::billOf(db, room);
    int rc = 0;
    runInTransaction(db, [&] {
        rc = procs::OrderDish{.roomId = room, .accountNo = bill, .menuId = S("0101"), .ulmType = 1, .ulmName = S("黄志强"),
                              .ulmId = S("000011"), .ordererName = S("站点"), .ordererId = S("000001")}
                 .call(db)
                 .code;
        if (rc == 0)
            rc = procs::CommitOrderDish{.accountNo = bill, .roomId = room, .ordererName = S("站点"), .ordererId = S("000001")}
                     .call(db)
                     .code;
    });
    if (rc != 0) return 10 + rc;
    if (step == QLatin1String("gift+limit")) {
        Dataset *ulc = dm.ADOTableULC;
        ulc->open();
        if (!ulc->locate(S("员工代码"), S("000011"))) return 4;
        ulc->setValue(S("最高赠送额"), Money::fromYuan(500).toVariant());
        ulc->post();
    }
    return 0;
}
// Another configuration station: sets a column of the row of the data
// module's dataset whose key is `key`, through that dataset. Returns the
// process exit code.
int setColumn(const QString &dataset, const QString &key, const QString &column, const QString &value)
{
    registerAllProcedures();
    TDMod dm;
    if (!dm.ConnectDatabase()) return 3;
    Dataset *ds = dm.findChild<Dataset *>(dataset);
    if (!ds) return 4;
    ds->open();
    // A detail shows the rows of its master's current row.
    if (ds == dm.ADOTableConsumeLargessCondition) dm.ADOTableConsumeLargessTime->open();
    if (!ds->locate(ds->keyFields().first(), key)) return 5;
    ds->setValue(column, value);
    ds->post();
    return 0;
}

// The configuration dialog of that name, as the main window makes it.
std::unique_ptr<QDialog> configDialog(const QString &name)
{
    if (name == QLatin1String("rooms")) return std::make_unique<TfrmRoomSet>(nullptr);
    if (name == QLatin1String("areas")) return std::make_unique<TfrmRoomPlace>(nullptr);
    if (name == QLatin1String("types")) return std::make_unique<TfrmRoomTypeSet>(nullptr);
    if (name == QLatin1String("categories")) return std::make_unique<TfrmMenuTypeSet>(nullptr);
    if (name == QLatin1String("time prices")) return std::make_unique<TfrmTimePriceSet>(nullptr);
    if (name == QLatin1String("pay types")) return std::make_unique<TfrmPayType>(nullptr);
    if (name == QLatin1String("rates")) return std::make_unique<TfrmMoneySet>(nullptr);
    if (name == QLatin1String("card classes")) return std::make_unique<TfrmMemberCardClass>(nullptr);
    if (name == QLatin1String("plans")) return std::make_unique<TfrmRoomAutoOpenCancel>(nullptr);
    if (name == QLatin1String("promotions")) return std::make_unique<TfrmConsumeLargessSet>(nullptr);
    if (name == QLatin1String("business parameters")) return std::make_unique<TfrmSysParameter>(nullptr);
    return nullptr;
}
} // namespace

class TstConfigEditors : public test::VenueTest<TDMod> {
    Q_OBJECT

    void openAdminVenue() { openVenue({.userId = S("000008"), .userName = S("孙伟")}); }

private slots:
    void initTestCase() { KTV_REQUIRE_ENGINE(); }
    void cleanup() { closeVenue(); }

    // A click on another row with a pending edit that the dialog's 保存
    // would refuse: the refusal is shown, nothing is written, and the
    // dialog stays on the row with the edits.
    void rowChangeRunsTheSaveChecks_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("probe");   // what must not change
        QTest::addColumn<QString>("field");   // an edit that stays
        QTest::addColumn<QString>("kept");
        QTest::newRow("系统管理员: the last right unticked")
            << "admins" << LastAdministratorText << "SELECT SUM(启用状态 * 10 + 启用系统设置) FROM T_系统管理员"
            << "启用系统设置" << "0";
        QTest::newRow("打折、赠送、签单人: an order clerk's code")
            << "ulc:000009" << ManagerIsClerkText << "SELECT COUNT(*) FROM T_高级经营权限人" << "员工代码" << "000009";
        QTest::newRow("打折、赠送、签单人: a code of two digits")
            << "ulc:12" << OperatorCodeText << "SELECT COUNT(*) FROM T_高级经营权限人" << "员工代码" << "12";
        QTest::newRow("自动落单方案: an empty item")
            << "plan:empty" << IncompleteItemText << "SELECT COUNT(*) FROM T_自动落单项明细" << "数量" << "1";
        QTest::newRow("自动落单方案: a gift without its giver")
            << "plan:gift" << GiverMissingText << "SELECT COUNT(*) FROM T_自动落单项明细" << "菜品代码" << "0101";
        QTest::newRow("汇率: a rate of 0")
            << "rates" << RateText << "SELECT COUNT(*) FROM T_汇率 WHERE 汇率 > 0" << "汇率" << "0";
    }
    void rowChangeRunsTheSaveChecks()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, message);
        QFETCH(QString, probe);
        QFETCH(QString, field);
        QFETCH(QString, kept);
        openAdminVenue();
        dlg::Script script;
        std::unique_ptr<TfrmMasterData> f;
        DBGrid *grid = nullptr;     // the list clicked
        Dataset *edited = nullptr;  // the dataset with the pending edit
        int other = 0;              // the row clicked
        if (dialog == QLatin1String("admins")) {
            // Logged on without a row of his own: only the last right is guarded.
            dm->UserID = S("System");
            auto *d = new TfrmOperUserSet(nullptr, 6);
            f.reset(d);
            d->show();
            grid = d->DBAdvStringGrid1;
            edited = dm->ADOTableOperUserSet;
            QVERIFY(edited->locate(S("员工代码"), S("000000")));
            d->Rights.first()->click();
            clickRow(grid, 1);   // the first one unticked is saved: 000008 still has it
            QCOMPARE(edited->state(), Dataset::Browse);
            QCOMPARE(edited->field(S("员工代码")).asTrimmed(), S("000008"));
            QCOMPARE(count(db, S("SELECT 启用系统设置 FROM T_系统管理员 WHERE 员工代码 = '000000'")), 0);
            d->Rights.first()->click();
            other = 0;
        } else if (dialog.startsWith(QLatin1String("ulc:"))) {
            auto *d = new TfrmULCSet(nullptr);
            f.reset(d);
            d->show();
            grid = d->DBAdvStringGrid1;
            edited = dm->ADOTableULC;
            pickPerson(script, dm.get(), S("000001"));
            d->BtnAdd->click();
            QCOMPARE(edited->state(), Dataset::Insert);
            retype(d->EditCode, dialog.mid(4));
            other = 0;
        } else if (dialog.startsWith(QLatin1String("plan:"))) {
            execSql(db, S("INSERT INTO T_自动落单方案 (自动落单方案代码, 自动落单方案名称) VALUES ('02', '生日果盘')"));
            auto *d = new TfrmAutoOrderPlanSet(nullptr);
            f.reset(d);
            d->show();
            grid = d->DBAdvStringGrid1;
            edited = dm->ADOTableAutoOrderDetail;
            d->BtnAdd->click();   // 添加菜品
            QCOMPARE(edited->state(), Dataset::Insert);
            if (dialog == QLatin1String("plan:gift")) {
                retype(d->DBEdit1, S("0101"));
                d->DBEdit1Exit();
                d->DBLookupComboBox1->selectKey(S("1"));
                QCOMPARE(d->DBLookupComboBox1->currentText(), S("赠送"));
            }
            other = 1;
        } else {
            auto *d = new TfrmMoneySet(nullptr);
            f.reset(d);
            d->show();
            grid = d->Grid;
            edited = dm->ADOTableMoneySet;
            retype(d->EditRate, S("0"));
            other = 1;
        }
        QApplication::processEvents();
        const QString before = text(db, probe);
        const int row = grid->currentIndex().row();
        const Dataset::State state = edited->state();
        QVERIFY(state == Dataset::Edit || state == Dataset::Insert);
        script.clear();

        clickRow(grid, other);

        // (Leaving the item code edit may have said first that no item has the empty code.)
        QCOMPARE(script.lastMessage(), message);
        QCOMPARE(int(script.messages().count(message)), 1);
        QCOMPARE(text(db, probe), before);
        QCOMPARE(grid->currentIndex().row(), row);
        QCOMPARE(edited->state(), state);
        // The rate is kept as the typed number, not its text.
        if (field == S("汇率")) QCOMPARE(edited->value(field).toDouble(), kept.toDouble());
        else QCOMPARE(edited->value(field).toString().trimmed(), kept);
        if (dialog == QLatin1String("admins")) {
            QCOMPARE(edited->field(S("员工代码")).asTrimmed(), S("000008"));
            QVERIFY(!static_cast<TfrmOperUserSet *>(f.get())->Rights.first()->isChecked());
        }
        if (dialog.startsWith(QLatin1String("ulc:")))
            QCOMPARE(static_cast<TfrmULCSet *>(f.get())->EditCode->text(), kept);
        if (dialog == QLatin1String("admins")) screenshot(f.get(), script.records.last(), S("refused-row-change.png"));
        f->reject();   // the close query is answered No: the edits go
        QCOMPARE(text(db, probe), before);
    }

    // A password typed before clicking another row is saved with the row.
    void passwordKeptOnRowChange()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmOperUserSet f(nullptr, 1);
        f.show();
        Dataset *ds = dm->ADOTableOperUserSet;
        QVERIFY(ds->locate(S("员工代码"), S("000001")));
        const int row = f.DBAdvStringGrid1->currentIndex().row();
        type(f.Password->Edit, S("2468"));
        QCOMPARE(ds->state(), Dataset::Edit);
        clickRow(f.DBAdvStringGrid1, row == 0 ? 1 : 0);
        QVERIFY2(script.records.isEmpty(), qPrintable(script.lastMessage()));
        QCOMPARE(ds->state(), Dataset::Browse);
        QVERIFY(shared::checkOperatorPassword(db, S("T_收银员"), S("000001"), S("2468")));
        f.reject();
    }

    // 添加 of the privileged persons always picks the person from the
    // personnel files, whatever NewOperMode says; an order clerk is refused.
    void addPicksFromPersonnelFiles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("mode 0") << 0 << "000001" << QString();
        QTest::newRow("mode 1") << 1 << "000001" << QString();
        QTest::newRow("mode 0, an order clerk") << 0 << "000009" << ManagerIsClerkText;
        QTest::newRow("mode 0, picker cancelled") << 0 << QString() << QString();
    }
    void addPicksFromPersonnelFiles()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        openAdminVenue();
        dm->NewOperMode = mode;
        dlg::Script script;
        TfrmULCSet f(nullptr);
        Dataset *ds = dm->ADOTableULC;
        const int before = count(db, S("SELECT COUNT(*) FROM T_高级经营权限人"));
        if (code.isEmpty()) script.modalResult(mrCancel);
        else pickPerson(script, dm.get(), code);
        f.BtnAdd->click();
        QCOMPARE(script.records.first().objectName, S("TfrmSelectUser"));
        if (code.isEmpty() || !refusal.isEmpty()) {
            if (!refusal.isEmpty()) QCOMPARE(script.lastMessage(), refusal);
            QCOMPARE(ds->state(), Dataset::Browse);
            QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_高级经营权限人")), before);
            f.reject();
            return;
        }
        QCOMPARE(ds->state(), Dataset::Insert);
        QCOMPARE(f.EditCode->text(), code);
        QCOMPARE(f.EditName->text(), text(db, S("SELECT 员工姓名 FROM E_人事档案 WHERE 员工代码 = :c"), {{S("c"), code}}));
        f.BtnSave->click();
        QCOMPARE(ds->state(), Dataset::Browse);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_高级经营权限人 WHERE 员工代码 = :c"), {{S("c"), code}}), 1);
        f.reject();
    }

    // The manager's dialog is open while another station (another process)
    // gives in his name, raising his running amount 已赠送金额: a save of
    // other columns leaves the amount as that station left it; a save of a
    // column that station changed too writes nothing and says so.
    void staleEditor_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("stale");
        QTest::newRow("running amount raised") << "gift" << false;
        QTest::newRow("limit changed there too") << "gift+limit" << true;
    }
    void staleEditor()
    {
        QFETCH(QString, step);
        QFETCH(bool, stale);
        openAdminVenue();
        tdb->applyEnvironment();
        test::Installation inst({S("libAmbrel.so")});
        setProgramDirForTests(inst.dir());
        QCOMPARE(openRoom(db, S("000020")), 0);
        dlg::Script script;
        TfrmULCSet f(nullptr);
        f.show();
        Dataset *ds = dm->ADOTableULC;
        QVERIFY(ds->locate(S("员工代码"), S("000011")));
        const QString name = ds->field(S("员工姓名")).asTrimmed();
        retype(f.EditName, S("黄志刚"));
        if (stale) retype(f.EditLargessMoney, S("300"));

        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {S("--station"), inst.dir(), step, S("000020")});
        QVERIFY(other.waitForFinished(120000));
        QCOMPARE(other.exitCode(), 0);

        const auto given = [&] {
            return Money::fromVariant(scalar(db, S("SELECT 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'")));
        };
        const Money gift = given();
        QVERIFY(gift.cents() > 0);
        f.BtnSave->click();
        QCOMPARE(given(), gift);
        const QString limit = test::money(db, S("SELECT 最高赠送额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'"));
        const QString stored = text(db, S("SELECT 员工姓名 FROM T_高级经营权限人 WHERE 员工代码 = '000011'"));
        if (stale) {
            QCOMPARE(script.lastMessage(), StaleRecordText);
            QCOMPARE(limit, S("500.00"));
            QCOMPARE(stored, name);
            QCOMPARE(ds->state(), Dataset::Edit);
            screenshot(&f, script.records.last(), S("stale-editor.png"));
        } else {
            QVERIFY2(script.records.isEmpty(), qPrintable(script.lastMessage()));
            QCOMPARE(stored, S("黄志刚"));
            QCOMPARE(ds->field(S("已赠送金额")).asMoney(), gift);
        }
        f.reject();
        setProgramDirForTests(QString());
    }

    // Another station (another process) changes a row the dialog showed:
    // opening the dialog again shows its value; a save of the same column in
    // the open dialog is refused, names the column and shows the current
    // value, and the next save is accepted.
    void dialogsShowWhatTheDatabaseHolds_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("button");      // the save
        QTest::addColumn<QStringList>("values");  // there, there again, typed here
        const QStringList names{S("甲"), S("乙"), S("丙")};
        QTest::newRow("rooms") << "ADOQueryRoom" << S("房台名称") << "BtnSave" << names;
        QTest::newRow("areas") << "ADOQueryRoomPlace" << S("房台区域描述") << "BtnSave" << names;
        QTest::newRow("types") << "ADOTableRoomType" << S("房台类型描述") << "BtnSave" << names;
        QTest::newRow("categories") << "ADOQueryMenuType" << S("菜类名称") << "BtnSave" << names;
        QTest::newRow("time prices") << "ADOQueryTimePrice" << S("星期几列表") << "BtnSave" << QStringList{"1", "12", "123"};
        QTest::newRow("pay types") << "ADOTablePayType" << S("付款方式名称") << "BtnSave" << names;
        QTest::newRow("rates") << "ADOTableMoneySet" << S("汇率") << "BtnSave" << QStringList{"1.5", "2.5", "3.5"};
        QTest::newRow("card classes") << "ADOTableMemberCardClass" << S("类别名称") << "BtnSave" << names;
        QTest::newRow("plans") << "ADOTableAutoOpenCloseRoom" << S("方案名称") << "BtnSave" << names;
        QTest::newRow("promotions") << "ADOTableConsumeLargessCondition" << S("消费数量") << "BtnSave"
                                    << QStringList{"2", "3", "4"};
        QTest::newRow("business parameters") << "ADOTableSysPare" << S("场收名称") << "BtnOK" << names;
    }
    void dialogsShowWhatTheDatabaseHolds()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, column);
        QFETCH(QString, button);
        QFETCH(QStringList, values);
        openAdminVenue();
        tdb->applyEnvironment();
        test::Installation inst({S("libAmbrel.so")});
        setProgramDirForTests(inst.dir());
        const auto restore = qScopeGuard([] { setProgramDirForTests(QString()); });
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        Dataset *ds = dm->findChild<Dataset *>(dataset);
        QVERIFY(ds);
        const auto shown = [&] {
            const QString v = ds->field(column).asTrimmed();
            bool number = false;
            const double d = v.toDouble(&number);
            return number && v.contains(QLatin1Char('.')) ? QString::number(d) : v;
        };
        const auto other = [&](const QString &key, const QString &value) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {S("--set"), inst.dir(), dataset, key, column, value});
            p.waitForFinished(120000);
            return p.exitCode() == 0 ? QString() : QString::number(p.exitCode()) + QLatin1Char(' ') + QString::fromLocal8Bit(p.readAllStandardError());
        };
        dlg::Script script;
        QString key;
        {
            std::unique_ptr<QDialog> f = configDialog(tag);
            f->show();
            QVERIFY2(!ds->isEmpty(), "the demo table has a row");
            key = ds->field(ds->keyFields().first()).asString();
            f->reject();
        }
        QCOMPARE(other(key, values[0]), QString());
        std::unique_ptr<QDialog> f = configDialog(tag);
        f->show();
        QCOMPARE(ds->field(ds->keyFields().first()).asString(), key);
        QCOMPARE(shown(), values[0]);

        QCOMPARE(other(key, values[1]), QString());
        auto *save = f->findChild<QPushButton *>(button);
        QVERIFY(save);
        ds->setValue(column, values[2]);
        save->click();
        QVERIFY2(script.lastMessage().startsWith(StaleRecordText), qPrintable(script.lastMessage()));
        QVERIFY2(script.lastMessage().contains(column), qPrintable(script.lastMessage()));
        QCOMPARE(shown(), values[1]);
        if (tag == QLatin1String("rooms")) screenshot(f.get(), script.records.last(), S("stale-dialog.png"));

        ds->setValue(column, values[2]);
        const int messages = int(script.records.size());
        save->click();
        QCOMPARE(int(script.records.size()), messages);
        QCOMPARE(ds->state(), Dataset::Browse);
        QCOMPARE(shown(), values[2]);
        f->reject();
    }

    // The state colours, the same way: reopened, the dialog shows the colour
    // another station stored; a colour picked over that station's newer one
    // is refused, the swatch shows the stored colour, and picking again stores it.
    void stateColoursShowWhatTheDatabaseHolds()
    {
        openAdminVenue();
        tdb->applyEnvironment();
        test::Installation inst({S("libAmbrel.so")});
        setProgramDirForTests(inst.dir());
        const auto restore = qScopeGuard([] { setProgramDirForTests(QString()); });
        const auto other = [&](const QString &colour) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(),
                    {S("--set"), inst.dir(), S("ADOQueryRoomState"), S("3"), S("房台状态颜色"), colour});
            p.waitForFinished(120000);
            return p.exitCode();
        };
        { TfrmRoomStateSet first(nullptr); }
        QCOMPARE(other(S("#112233")), 0);
        TfrmRoomStateSet f(nullptr);
        QCOMPARE(f.swatchColour(3, false), QColor(0x11, 0x22, 0x33));
        QCOMPARE(other(S("#445566")), 0);
        dlg::Script script;
        const auto pick = [&](const QColor &c) {
            script.onModal([c](QDialog *d) {
                auto *box = qobject_cast<QColorDialog *>(d);
                box->setCurrentColor(c);
                box->accept();
            });
            f.ShapeMouseDown(3, false);
        };
        pick(QColor(255, 128, 0));
        QVERIFY2(script.lastMessage().startsWith(StaleRecordText), qPrintable(script.lastMessage()));
        QCOMPARE(f.swatchColour(3, false), QColor(0x44, 0x55, 0x66));
        const QStringList messages = script.messages();
        pick(QColor(255, 128, 0));
        QCOMPARE(script.messages(), messages);
        QCOMPARE(text(db, S("SELECT 房台状态颜色 FROM T_房台状态 WHERE 房台状态代码 = 3")), S("#FF8000"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--station")) {
        setProgramDirForTests(args[2]);
        return station(args[3], args[4]);
    }
    if (args.size() == 7 && args[1] == QLatin1String("--set")) {
        setProgramDirForTests(args[2]);
        return setColumn(args[3], args[4], args[5], args[6]);
    }
    TstConfigEditors t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_configeditors.moc"
