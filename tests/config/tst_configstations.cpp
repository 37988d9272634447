// The configuration program editing while other stations run, on
// PostgreSQL: a second station (a child process) holds its transaction open
// until this one waits on its lock or is done, then commits.
#include "config/DataModule.h"
#include "config/FormOperUserSet.h"
#include "config/FormRoomSet.h"
#include "config/FormULCSet.h"
#include "config/MasterDataRules.h"
#include "config/OperatorRules.h"
#include "database/Schema.h"
#include "database/procs/OrderProcs.h"
#include "database/procs/RoomProcs.h"
#include "platform/IniFile.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/TestVenue.h"
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

using namespace ktv;
using namespace ktv::config;
using ktv::test::retype;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

int openRoom(const QSqlDatabase &db, const QString &room)
{
    return procs::OpenRoom{.roomId = room, .userName = S("站点"), .userId = S("000001"), .consumerCount = 2}.call(db).code;
}

int orderItem(const QSqlDatabase &db, const QString &room, const QString &bill, const QString &item)
{
    return procs::OrderDish{.roomId = room, .accountNo = bill, .menuId = item, .ordererName = S("站点"),
                            .ordererId = S("000001")}
        .call(db)
        .code;
}

// Child station: runs its step inside a transaction, says "held", and
// commits once another session waits on a lock or the parent's go-file exists.
int station(const QString &step, const QString &arg, const QString &goFile)
{
    registerAllProcedures();
    TDMod dm;
    if (!dm.ConnectDatabase()) return 3;
    QSqlDatabase db = dm.ADOConnection;
    int rc = 0;
    runInTransaction(db, [&] {
        if (step == QLatin1String("open")) {
            rc = openRoom(db, arg);
        } else if (step == QLatin1String("delete")) {
            rc = deleteRoom(db, arg).code;
        } else if (step == QLatin1String("gift")) {
            // 黄志强 gives a beer on the room's bill: his 已赠送金额 rises.
            const QString bill = test::billOf(db, arg);
            rc = procs::OrderDish{.roomId = arg, .accountNo = bill, .menuId = S("0101"), .ulmType = 1, .ulmName = S("黄志强"),
                                  .ulmId = S("000011"), .ordererName = S("站点"), .ordererId = S("000001")}
                     .call(db)
                     .code;
            if (rc == 0)
                rc = procs::CommitOrderDish{.accountNo = bill, .roomId = arg, .ordererName = S("站点"), .ordererId = S("000001")}
                         .call(db)
                         .code;
        } else if (step == QLatin1String("admin")) {
            // Another administrator's station takes the right from administrator arg.
            dm.SetOperUserTable(AdminTable);
            Dataset *ds = dm.ADOTableOperUserSet;
            ds->open();
            ds->locate(S("员工代码"), arg);
            ds->setValue(S("启用系统设置"), 0);
            rc = saveOperatorRow(db, *ds, AdminTable, QString(), S("System")).code;
        } else if (step == QLatin1String("manager")) {
            // Another station adds person arg as a privileged person.
            Dataset *ds = dm.ADOTableULC;
            ds->open();
            ds->append();
            ds->setValue(S("员工代码"), arg);
            ds->setValue(S("员工姓名"), S("张明"));
            ds->setValue(S("启用状态"), 1);
            rc = saveOperatorRow(db, *ds, ManagerTable, QString(), S("System")).code;
        } else if (step == QLatin1String("setmeal")) {
            Dataset *plan = dm.ADOTableGroupMealPlan;
            plan->open();
            plan->locate(S("套餐方案代码"), arg);
            plan->edit();
            for (const char *p : {"包房单价1", "包房单价2", "包房单价3", "大厅单价1", "大厅单价2", "大厅单价3"})
                plan->setValue(S(p), Money::fromYuan(555).toVariant());
            saveGroupMeal(db, *plan);
        }
        printf("held %d\n", rc);
        fflush(stdout);
        QSqlQuery waiting(db);
        for (int i = 0; i < 6000 && !QFile::exists(goFile); ++i) {
            waiting.exec(S("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                           "AND wait_event_type = 'Lock'"));
            if (waiting.next() && waiting.value(0).toInt() > 0) break;
            QThread::msleep(10);
        }
    }, Isolation::ReadCommitted, 0);
    printf("done\n");
    return 0;
}
} // namespace

class TstConfigStations : public test::VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<test::Installation> inst;
    QTemporaryDir dir;

    // Starts the second station and waits until it holds its transaction.
    std::unique_ptr<QProcess> hold(const QString &step, const QString &arg, int *stepResult)
    {
        QFile::remove(goFile());
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), {S("--station"), inst->dir(), step, arg, goFile()});
        if (!p->waitForReadyRead(120000)) return nullptr;
        const QByteArray line = p->readLine().trimmed();
        if (!line.startsWith("held")) return nullptr;
        *stepResult = line.mid(5).toInt();
        return p;
    }
    QString goFile() const { return dir.filePath(S("go")); }
    static bool finish(QProcess &p)
    {
        return p.waitForFinished(600000) && p.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        if (test::engine() != Engine::PostgreSQL) QSKIP("second-station races run on PostgreSQL");
        openVenue({.userId = S("000008"), .userName = S("孙伟")});
        tdb->applyEnvironment();
        inst = std::make_unique<test::Installation>(QStringList{S("libAmbrel.so")});
        setProgramDirForTests(inst->dir());
    }

    // The room is saved while the other station opens it: the opening's
    // state and bill number stay.
    void roomSavedWhileOpened()
    {
        dlg::Script script;
        TfrmRoomSet f(nullptr);
        Dataset *ds = dm->ADOQueryRoom;
        QVERIFY(ds->locate(S("房台代码"), S("000016")));
        ds->setValue(S("房台名称"), S("204新"));
        ds->setValue(S("房台费"), Money::fromYuan(120).toVariant());
        int rc = -1;
        auto other = hold(S("open"), S("000016"), &rc);
        QVERIFY(other);
        QCOMPARE(rc, 0);
        f.BtnSave->click();   // waits for the opening's lock, then writes its two columns
        QVERIFY(finish(*other));
        QVERIFY(script.records.isEmpty());
        QCOMPARE(test::roomState(db, S("000016")), 3);
        const QString bill = test::billOf(db, S("000016"));
        QVERIFY(!bill.isEmpty());
        QCOMPARE(scalar(db, S("SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = '000016'")).toString(), S("204新"));
        // The dialog shows the room as it is now.
        QCOMPARE(ds->field(S("房台状态代码")).asInt(), 3);
        QCOMPARE(ds->field(S("帐单号")).asTrimmed(), bill);
    }

    // A manager's running gift amount, raised by a gift placed while the
    // dialog saves his name, survives the save.
    void managerSavedWhileGiving()
    {
        QCOMPARE(openRoom(db, S("000020")), 0);
        dlg::Script script;
        TfrmULCSet f(nullptr);
        Dataset *ds = dm->ADOTableULC;
        QVERIFY(ds->locate(S("员工代码"), S("000011")));
        QCOMPARE(ds->field(S("已赠送金额")).asMoney().toString(), S("0.00"));
        retype(f.EditName, S("黄志刚"));
        int rc = -1;
        auto other = hold(S("gift"), S("000020"), &rc);
        QVERIFY(other);
        QCOMPARE(rc, 0);
        f.BtnSave->click();   // waits for the gift's lock, then writes the name only
        QVERIFY(finish(*other));
        QVERIFY2(script.records.isEmpty(), qPrintable(script.lastMessage()));
        QCOMPARE(ds->state(), Dataset::Browse);
        const QString given = Money::fromVariant(scalar(db, S("SELECT 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'"))).toString();
        const QString line = Money::fromVariant(scalar(db, S("SELECT SUM(金额) FROM T_消费明细库 WHERE 帐单号 = :b AND 提赠方式代码 = 1"),
                                                       {{S("b"), test::billOf(db, S("000020"))}}))
                                 .toString();
        QVERIFY(line != S("0.00"));
        QCOMPARE(given, line);
        QCOMPARE(scalar(db, S("SELECT 员工姓名 FROM T_高级经营权限人 WHERE 员工代码 = '000011'")).toString(), S("黄志刚"));
        // The dialog shows the amount as it is now.
        QCOMPARE(ds->field(S("已赠送金额")).asMoney().toString(), given);
        f.reject();
    }

    // Two stations save at once what each alone may save, but not both:
    // the last administrator's right taken by both, or one person made an
    // order clerk here and a privileged person there. The second waits for
    // the first and is refused.
    void spanningRulesHoldAtOnce_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("the last two administrators") << "admin" << LastAdministratorText;
        QTest::newRow("clerk here, manager there") << "manager" << ClerkIsManagerText;
    }
    void spanningRulesHoldAtOnce()
    {
        QFETCH(QString, step);
        QFETCH(QString, message);
        const bool admins = step == QLatin1String("admin");
        const QString keepUser = dm->UserID;
        dm->UserID = S("System");
        dm->NewOperMode = 0;
        dlg::Script script;
        TfrmOperUserSet f(nullptr, admins ? 6 : 0);
        Dataset *ds = dm->ADOTableOperUserSet;
        if (admins) {
            QVERIFY(ds->locate(S("员工代码"), S("000008")));
            f.Rights.first()->click();
        } else {
            f.BtnAdd->click();
            retype(f.EditCode, S("000001"));
            retype(f.EditName, S("张明"));
        }
        int rc = -1;
        auto other = hold(step, admins ? S("000000") : S("000001"), &rc);
        QVERIFY(other);
        QCOMPARE(rc, 0);
        script.clear();
        f.BtnSave->click();   // waits for the other station's lock, then checks
        QFile go(goFile());
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QVERIFY(finish(*other));
        QCOMPARE(script.lastMessage(), message);
        QVERIFY(ds->isModified());
        if (admins) {
            QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_系统管理员 WHERE 启用状态 = 1 AND 启用系统设置 = 1")).toInt(), 1);
            QCOMPARE(scalar(db, S("SELECT 启用系统设置 FROM T_系统管理员 WHERE 员工代码 = '000008'")).toInt(), 1);
        } else {
            QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_点单员 WHERE 员工代码 = '000001'")).toInt(), 0);
            QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_高级经营权限人 WHERE 员工代码 = '000001'")).toInt(), 1);
        }
        f.reject();
        dm->UserID = keepUser;
    }

    // A delete racing an opening: one of them is refused, and no bill is
    // left for a room that no longer exists.
    void deleteRacingOpening_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("room");
        QTest::newRow("opening first") << "open" << "000017";
        QTest::newRow("delete first") << "delete" << "000018";
    }
    void deleteRacingOpening()
    {
        QFETCH(QString, first);
        QFETCH(QString, room);
        int rc = -1;
        auto other = hold(first, room, &rc);
        QVERIFY(other);
        QCOMPARE(rc, 0);
        bool deleted;
        if (first == QLatin1String("open")) {
            deleted = deleteRoom(db, room).done();
            QVERIFY(!deleted);
        } else {
            QVERIFY(openRoom(db, room) != 0);
            deleted = true;
        }
        QVERIFY(finish(*other));
        const int rooms = scalar(db, S("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = :r"), {{S("r"), room}}).toInt();
        const int bills = scalar(db, S("SELECT COUNT(*) FROM T_帐单库 WHERE 房台代码 = :r"), {{S("r"), room}}).toInt();
        QCOMPARE(rooms, deleted ? 0 : 1);
        QCOMPARE(bills, deleted ? 0 : 1);
    }

    // A set meal re-saved while the other station orders it: the order gets
    // the old set meal or the new one, never none.
    void setMealResavedWhileOrdered()
    {
        QCOMPARE(openRoom(db, S("000019")), 0);
        const QString bill = test::billOf(db, S("000019"));
        const QString oldPrice = Money::fromVariant(scalar(db, S("SELECT 包房单价1 FROM T_菜品库 WHERE 菜品代码 = '0701'"))).toString();
        int rc = -1;
        auto other = hold(S("setmeal"), S("01"), &rc);
        QVERIFY(other);
        QCOMPARE(orderItem(db, S("000019"), bill, S("0701")), 0);
        QFile go(goFile());
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QVERIFY(finish(*other));
        QCOMPARE(orderItem(db, S("000019"), bill, S("0701")), 0);
        Dataset lines(db);
        lines.setSql(S("SELECT 单价 FROM T_消费明细库 WHERE 帐单号 = :b AND 菜品代码 = '0701' ORDER BY ID"));
        lines.bind(S("b"), bill);
        QCOMPARE(lines.open(), 2);
        const QString first = lines.field(S("单价")).asMoney().toString();
        QVERIFY2(first == oldPrice || first == S("555.00"), qPrintable(first));
        lines.next();
        QCOMPARE(lines.field(S("单价")).asMoney().toString(), S("555.00"));
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_菜品库 WHERE 菜品代码 = '0701'")).toInt(), 1);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("--station")) {
        setProgramDirForTests(args[2]);
        return station(args[3], args[4], args[5]);
    }
    TstConfigStations t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_configstations.moc"
