// Stored liquor through its windows on both engines: deposits merged per
// item and their refusals, a deposit whose COMMIT answer was lost and its
// repeat, write-offs by a manager's card, and withdrawals onto a bill placed
// only when the chosen witness shows his own card (or, on a station without
// a reader, types his own password); pending lines shown to any operator.
#include "cashier/DataModule.h"
#include "cashier/FormAccountMagr.h"
#include "cashier/FormPosMenuToLib.h"
#include "database/procs/MemberProcs.h"
#include "database/procs/Procs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "shared/FormGetMenuFromLib.h"
#include "shared/FormLogon.h"
#include "shared/Operators.h"
#include "shared/cards/OrderDishCards.h"
#include "tests/cards/CardFixture.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/TestVenue.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::cashier;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

// Demo: card 100001 keeps one bottle of 芝华士 (0201); 黄志强 (000011) is an
// enabled manager whose card serial is 1000000011; room 201 is free.
const QString kCard = S("100001");
const QString k201 = S("000013");

// The card prompt answered with a card number, as if read.
dlg::ModalScript cardOf(const QString &number)
{
    return [number](QDialog *d) {
        auto *w = static_cast<TfrmInsertICWait *>(d);
        w->CardNo = number;
        w->done(mrOk);
    };
}
// The card prompt reading the card on the (simulated) reader once.
dlg::ModalScript readerCard()
{
    return [](QDialog *d) { static_cast<TfrmInsertICWait *>(d)->TimerTimer(); };
}
} // namespace

class TstLiquorWindows : public test::VenueTest<TDMod> {
    Q_OBJECT

    QString rows(const QString &sql, const QVariantMap &p = {})
    {
        QStringList out;
        QSqlQuery q(db);
        q.prepare(sql);
        for (auto it = p.begin(); it != p.end(); ++it) q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec()) throwSqlError(q.lastError(), sql);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString().trimmed();
            out << row.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    }
    int stock(const char *item)
    {
        return scalar(db, S("SELECT 数量 FROM T_会员卡存酒库 WHERE 会员卡编号 = :c AND 菜品代码 = :i"),
                      {{S("c"), kCard}, {S("i"), S(item)}})
            .toInt();
    }
    void setStock(const char *item, int count)
    {
        execSql(db, S("DELETE FROM T_会员卡存酒库 WHERE 会员卡编号 = :c AND 菜品代码 = :i"), {{S("c"), kCard}, {S("i"), S(item)}});
        execSql(db,
                S("INSERT INTO T_会员卡存酒库 (会员卡编号, 菜品代码, 菜品名称, 单位, 数量, 存酒日期) "
                  "SELECT :c, 菜品代码, 菜品名称, 单位, :n, '2026-03-01' FROM T_菜品库 WHERE 菜品代码 = :i"),
                {{S("c"), kCard}, {S("i"), S(item)}, {S("n"), count}});
    }
    int history() { return scalar(db, S("SELECT COUNT(*) FROM T_会员卡存取酒记录明细")).toInt(); }
    int liquorLines(const QString &where)
    {
        return scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 提赠方式代码 = 3 AND ") + where,
                      {{S("b"), bill}})
            .toInt();
    }
    // Chooses an item of the deposit window's list as a click would.
    void chooseItem(TfrmPosMenuToLib &w, const QString &code)
    {
        QVERIFY(w.ADOQueryMenu->locate(S("菜品代码"), code));
        w.DBGridMenuClick();
    }
    void selectRow(DBGrid *grid, const char *field, const QString &value)
    {
        Dataset *ds = grid->dataset();
        for (int r = 0; r < ds->recordCount(); ++r)
            if (ds->valueAt(r, S(field)).toString().trimmed() == value) {
                QVERIFY(grid->selectRow(r));
                return;
            }
        QFAIL(qPrintable(S("no row ") + value));
    }
    void take(TfrmGetMenuFromLib &w, const char *item, const char *count, dlg::Script &script)
    {
        selectRow(w.DBAdvStringGrid4, "菜品代码", S(item));
        script.onModal(test::inputCount(S(count)));
        w.BtnAdd->click();
    }

    QString bill;
    std::unique_ptr<test::Installation> inst;

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(21, 0)));
        procs::OpenRoom{.roomId = k201, .userName = S("张明"), .userId = S("000001"), .consumerCount = 2}.call(db);
        bill = test::billOf(db, k201);
        QVERIFY(!bill.isEmpty());
        TfrmGetMenuFromLib::ConfirmWitnessCard = confirmWitness;
        // A contactless reader attached (simulated).
        inst = std::make_unique<test::Installation>(QStringList{S("libmwrf32.so")});
        setProgramDirForTests(inst->dir());
        IniFile(inst->etc(S("Device.config"))).writeBool(S("LocalRunCfg"), S("UseICCardDrv"), true);
    }
    void cleanupTestCase()
    {
        setProgramDirForTests(QString());
        Clock::useSystem();
    }
    void init() { setStock("0201", 1); }

    // A deposit of an item the card holds raises its row; a new item gets
    // its own row; each writes its history row. The window closes only
    // through 关闭 or once an addition was saved or dropped.
    void deposit()
    {
        execSql(db, S("DELETE FROM T_会员卡存酒库 WHERE 会员卡编号 = :c AND 菜品代码 = '0202'"), {{S("c"), kCard}});
        dlg::Script script;
        TfrmPosMenuToLib w(nullptr, kCard);
        QCOMPARE(w.LabelInfo->text(), S("会员卡编号：100001"));
        QCOMPARE(w.LabelUser->text(), S("操作员：张明 (000001)"));
        QCOMPARE(w.ADOQueryMC_MenuLib->recordCount(), 1);
        w.reject();
        QCOMPARE(w.result(), 0);   // refused: nothing saved or dropped yet

        const int before = history();
        w.BtnAdd->click();
        QVERIFY(w.PanelAdd->isVisibleTo(&w) && !w.DBAdvStringGrid->isVisibleTo(&w));
        QVERIFY(!w.ToolBtnDelete->isEnabled() && !w.ToolButton3->isEnabled());
        QCOMPARE(w.DBEditPosCount->text(), S("1"));
        chooseItem(w, S("0201"));
        QCOMPARE(w.DBEditMenuName->text(), S("芝华士"));
        w.DBEditPosCount->setText(S("2"));
        w.BtnSaveAdd->click();
        QCOMPARE(script.messages(), QStringList());
        QVERIFY(!w.PanelAdd->isVisibleTo(&w) && w.ToolButton3->isEnabled() && !w.BtnAdd->isChecked());
        QCOMPARE(stock("0201"), 3);
        QCOMPARE(w.ADOQueryMC_MenuLib->field(S("数量")).asInt(), 3);
        QCOMPARE(rows(S("SELECT 操作时间, 帐单号, 操作来源, 房台名称, 菜品名称, 菜品代码, 取出数量, 存入数量, 单位, 操作员姓名, "
                        "操作员代码, 证明人 FROM T_会员卡存取酒记录明细 WHERE ID = (SELECT MAX(ID) FROM T_会员卡存取酒记录明细)")),
                 S("2026-03-14 21:00:00||收银||芝华士|0201|0|2|瓶|张明|000001|"));

        w.BtnAdd->click();
        chooseItem(w, S("0202"));
        w.BtnSaveAdd->click();
        QCOMPARE(rows(S("SELECT 菜品代码, 菜品名称, 单位, 数量 FROM T_会员卡存酒库 WHERE 会员卡编号 = :c ORDER BY 菜品代码"),
                      {{S("c"), kCard}}),
                 S("0201|芝华士|瓶|3\n0202|轩尼诗|瓶|1"));
        QCOMPARE(history(), before + 2);
        w.reject();
        QCOMPARE(w.result(), int(mrCancel));
    }

    // The answer of a deposit's COMMIT lost: the operator reads that the
    // outcome is unknown; the deposit was applied, and saving it again is
    // recognised as done and adds nothing.
    void depositLostCommit()
    {
        const int before = history();
        dlg::Script script;
        TfrmPosMenuToLib w(nullptr, kCard);
        w.BtnAdd->click();
        chooseItem(w, S("0201"));
        w.DBEditPosCount->setText(S("2"));
        bool lost = false;
        setCommitAnswerLostForTests([&] { return !std::exchange(lost, true); });
        w.BtnSaveAdd->click();
        setCommitAnswerLostForTests({});
        QCOMPARE(script.messages(), QStringList{outcomeUnknownMessage()});
        QVERIFY(w.PanelAdd->isVisibleTo(&w));
        QCOMPARE(stock("0201"), 3);
        QCOMPARE(history(), before + 1);
        script.clear();
        w.BtnSaveAdd->click();
        QCOMPARE(script.messages(), QStringList{procs::operationDoneText()});
        QVERIFY(!w.PanelAdd->isVisibleTo(&w));
        QCOMPARE(stock("0201"), 3);
        QCOMPARE(history(), before + 1);
        // The next deposit of the same is a new one.
        w.BtnAdd->click();
        chooseItem(w, S("0201"));
        w.DBEditPosCount->setText(S("2"));
        w.BtnSaveAdd->click();
        QCOMPARE(stock("0201"), 5);
        QCOMPARE(history(), before + 2);
        w.ToolButton3->click();
    }

    // Refused deposits write nothing and keep the panel open.
    void depositRefused_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("count 0") << "0201" << "0" << "存入数量须为1至9999的整数。";
        QTest::newRow("count -1") << "0201" << "-1" << "存入数量须为1至9999的整数。";
        QTest::newRow("count 1.5") << "0201" << "1.5" << "存入数量须为1至9999的整数。";
        QTest::newRow("count text") << "0201" << "两" << "存入数量须为1至9999的整数。";
        QTest::newRow("no item") << "" << "1" << "请在菜品列表中选择要存入的菜品。";
    }
    void depositRefused()
    {
        QFETCH(QString, item);
        QFETCH(QString, count);
        const int before = history();
        dlg::Script script;
        TfrmPosMenuToLib w(nullptr, kCard);
        w.BtnAdd->click();
        if (!item.isEmpty()) chooseItem(w, item);
        w.DBEditPosCount->setText(count);
        w.BtnSaveAdd->click();
        QTEST(script.lastMessage(), "message");
        QVERIFY(w.PanelAdd->isVisibleTo(&w));
        QCOMPARE(stock("0201"), 1);
        QCOMPARE(history(), before);
        w.BtnCancelAdd->click();
        QVERIFY(!w.PanelAdd->isVisibleTo(&w));
        QCOMPARE(w.ADOQueryMC_MenuLib->recordCount(), scalar(db, S("SELECT COUNT(*) FROM T_会员卡存酒库 WHERE 会员卡编号 = :c"), {{S("c"), kCard}}).toInt());
    }

    // The item list follows the category tree; a class node lists the items
    // whose category is the first two characters of its name (none here).
    void depositItemTree()
    {
        TfrmPosMenuToLib w(nullptr, kCard);
        QCOMPARE(w.DBGridMenu->gridModel()->headerData(3, Qt::Horizontal).toString(), S("单价"));
        QTreeWidgetItem *top = w.TreeViewMenuType->topLevelItem(0);
        QVERIFY(top && top->childCount() > 0);
        QTreeWidgetItem *spirits = nullptr;
        for (int i = 0; i < top->childCount(); ++i)
            if (top->child(i)->text(0).startsWith(S("02 | "))) spirits = top->child(i);
        QVERIFY(spirits);
        w.TreeViewMenuType->setCurrentItem(spirits);
        QCOMPARE(w.ADOQueryMenu->recordCount(), 6);
        w.TreeViewMenuType->setCurrentItem(top);
        QCOMPARE(w.ADOQueryMenu->recordCount(), 0);
    }

    // A write-off needs a manager's card; it lowers the stock by the count
    // and writes the history row naming the manager, and the log.
    void writeOff()
    {
        setStock("0201", 3);
        const int before = history();
        const int logs = scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '存酒冲减'")).toInt();
        dlg::Script script;
        TfrmPosMenuToLib w(nullptr, kCard);
        // The prompt left with Esc: nothing asked, nothing written.
        script.modalResult(mrCancel);
        w.ToolBtnDelete->click();
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(stock("0201"), 3);
        // A card that is no manager's.
        script.onModal(cardOf(S("000001")));
        script.onModal(test::inputCount(S("1")));
        w.ToolBtnDelete->click();
        QCOMPARE(script.lastMessage(), S("此卡无效！请核对。"));
        QCOMPARE(stock("0201"), 3);
        script.clear();
        QString caption;
        script.onModal(cardOf(S("000011")));
        script.onModal([&](QDialog *d) {
            auto *box = static_cast<TfrmInput *>(d);
            caption = box->windowTitle() + S("/") + box->Label->text() + S("/") + QString::number(box->UpDown->Max);
            box->Edit->setEditText(S("2"));
            box->BitBtn1->click();
        });
        w.ToolBtnDelete->click();
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(caption, S("存酒冲减/芝华士 冲减数量：/3"));
        QCOMPARE(stock("0201"), 1);
        QCOMPARE(w.ADOQueryMC_MenuLib->field(S("数量")).asInt(), 1);
        QCOMPARE(history(), before + 1);
        QCOMPARE(rows(S("SELECT 菜品代码, 取出数量, 存入数量, 操作员代码, 证明人 FROM T_会员卡存取酒记录明细 "
                        "WHERE ID = (SELECT MAX(ID) FROM T_会员卡存取酒记录明细)")),
                 S("0201|2|0|000001|000011"));
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '存酒冲减'")).toInt(), logs + 1);
        // Nothing left: the stock never goes below 0.
        setStock("0201", 0);
        w.ToolButton3->click();
        TfrmPosMenuToLib again(nullptr, kCard);
        script.onModal(cardOf(S("000011")));
        script.onModal(test::inputCount(S("1")));
        again.ToolBtnDelete->click();
        QCOMPARE(script.lastMessage(), S("冲减数量不能大于存酒数量。"));
        QCOMPARE(stock("0201"), 0);
    }

    // Withdrawals: a used-up item is refused; three lines taken, one given
    // back, and the rest placed with one witness who showed his own card.
    void withdraw()
    {
        setStock("0201", 3);
        setStock("0202", 1);
        setStock("0203", 0);
        dlg::Script script;
        TfrmGetMenuFromLib w(nullptr, k201, kCard, dm.get());
        QCOMPARE(w.CurRoomName, S("201"));
        QCOMPARE(w.CurAccountNo, bill);
        QCOMPARE(w.LabelUser->text(), S("点菜人：张明 (000001)"));

        selectRow(w.DBAdvStringGrid4, "菜品代码", S("0203"));
        w.BtnAdd->click();
        QCOMPARE(script.lastMessage(), S("此菜品已经取空，不能再取！"));
        QCOMPARE(script.pendingModals(), 0);

        // Nothing pending: nothing to place.
        script.clear();
        w.ToolButton1->click();
        QCOMPARE(script.messages(), QStringList{S("不能落单。没有取酒项可供落单。")});

        take(w, "0201", "1", script);
        take(w, "0201", "2", script);
        take(w, "0202", "1", script);
        QCOMPARE(w.ADOQueryConsume->recordCount(), 3);
        QCOMPARE(stock("0201"), 0);
        QCOMPARE(stock("0202"), 0);
        w.DBAdvStringGrid->selectRow(1);
        w.ToolBtnDelete->click();
        QCOMPARE(w.ADOQueryConsume->recordCount(), 2);
        QCOMPARE(stock("0201"), 2);
        take(w, "0201", "1", script);
        QCOMPARE(w.ADOQueryConsume->recordCount(), 3);
        QCOMPARE(liquorLines(S("COALESCE(明细号, '') = ''")), 3);

        // No witness chosen.
        script.clear();
        script.answerYes();
        script.modalResult(mrCancel);
        w.ToolButton1->click();
        QVERIFY(script.lastMessage().startsWith(S("操作不能继续，必须选择一个证明人！")));
        // Chosen, without his card, with another manager's card, with his
        // number copied onto another card: nothing is placed.
        test::CardReaders readers;
        const QString refused = S("取酒须由证明人【黄志强】本人刷经理权限卡确认（无读卡器时输入本人密码）。");
        script.clear();
        script.answerYes();
        script.onModal(test::pickMan(S("000011")));
        script.modalResult(mrCancel);
        w.ToolButton1->click();
        QCOMPARE(script.lastMessage(), refused);
        readers.put("rf", readers.newRfCard(S("lin"), 777, "000012"));
        script.clear();
        script.answerYes();
        script.onModal(test::pickMan(S("000011")));
        script.onModal(readerCard());
        w.ToolButton1->click();
        QCOMPARE(script.lastMessage(), refused);
        readers.put("rf", readers.newRfCard(S("copy"), 4242, "000011"));
        script.clear();
        script.answerYes();
        script.onModal(test::pickMan(S("000011")));
        script.onModal(readerCard());
        w.ToolButton1->click();
        QCOMPARE(script.messages(), QStringList({S("是否确认落单？\n\n注意：点击“确认后必须选择保证人才能提交。”"),
                                                 S("此卡无效！请核对。"), refused}));
        QCOMPARE(liquorLines(S("COALESCE(明细号, '') = ''")), 3);
        QCOMPARE(w.result(), 0);

        // His own card: every line placed with him as witness.
        const int before = history();
        readers.put("rf", readers.newRfCard(S("huang"), 1000000011u, "000011"));
        script.clear();
        script.answerYes();
        script.onModal(test::pickMan(S("000011")));
        script.onModal(readerCard());
        w.ToolButton1->click();
        QCOMPARE(script.messages(), QStringList{S("是否确认落单？\n\n注意：点击“确认后必须选择保证人才能提交。”")});
        QCOMPARE(w.result(), int(mrOk));
        QCOMPARE(liquorLines(S("COALESCE(明细号, '') <> '' AND 提赠人姓名 = '黄志强' AND 提赠人代码 = '000011' AND 单价 = 0")), 3);
        QCOMPARE(history(), before + 3);
        QCOMPARE(rows(S("SELECT 菜品代码, 取出数量, 证明人 FROM T_会员卡存取酒记录明细 WHERE 帐单号 = :b ORDER BY ID"), {{S("b"), bill}}),
                 S("0201|1|黄志强\n0202|1|黄志强\n0201|1|黄志强"));
        QCOMPARE(stock("0201"), 1);
    }

    // On a station without a card reader the witness confirms with his own
    // password in the logon dialog limited to him; a wrong one, or none,
    // places nothing.
    void withdrawWitnessWithoutReader()
    {
        IniFile(inst->etc(S("Device.config"))).writeBool(S("LocalRunCfg"), S("UseICCardDrv"), false);
        const auto reader = qScopeGuard(
            [this] { IniFile(inst->etc(S("Device.config"))).writeBool(S("LocalRunCfg"), S("UseICCardDrv"), true); });
        QCOMPARE(setOperatorPassword(db, S("T_高级经营权限人"), S("000011"), S("2468")), 1);
        setStock("0201", 2);
        dlg::Script script;
        TfrmGetMenuFromLib w(nullptr, k201, kCard, dm.get());
        take(w, "0201", "1", script);
        auto logon = [](const QString &password, QString *entry = nullptr) {
            return [password, entry](QDialog *d) {
                auto *l = dynamic_cast<TfrmConfirmLogon *>(d);
                QVERIFY(l);
                if (entry) *entry = l->CBoxUserName->currentText() + (l->CBoxUserName->isEnabled() ? S("/open") : S("/locked"));
                l->EditPassword->setText(password);
                l->ImageOK->click();
                if (l->result() != mrOk) l->ImageCancel->click();
            };
        };
        const QString refused = S("取酒须由证明人【黄志强】本人刷经理权限卡确认（无读卡器时输入本人密码）。");
        QString entry;
        script.clear();
        script.answerYes();
        script.onModal(test::pickMan(S("000011")));
        script.onModal(logon(S("1357"), &entry));
        w.ToolButton1->click();
        QCOMPARE(entry, S("000011 | 黄志强/locked"));
        QCOMPARE(script.messages(), QStringList({S("是否确认落单？\n\n注意：点击“确认后必须选择保证人才能提交。”"),
                                                 S("用户不存在或密码不正确！请核对。"), refused}));
        QCOMPARE(liquorLines(S("COALESCE(明细号, '') = ''")), 1);
        QCOMPARE(w.result(), 0);

        script.clear();
        script.answerYes();
        script.onModal(test::pickMan(S("000011")));
        script.onModal(logon(S("2468")));
        w.ToolButton1->click();
        QCOMPARE(w.result(), int(mrOk));
        QCOMPARE(liquorLines(S("COALESCE(明细号, '') = ''")), 0);
        QCOMPARE(rows(S("SELECT 取出数量, 证明人 FROM T_会员卡存取酒记录明细 WHERE ID = (SELECT MAX(ID) FROM T_会员卡存取酒记录明细)")),
                 S("1|黄志强"));
        QCOMPARE(stock("0201"), 1);
    }

    // Pending lines left by one operator are shown to another on the same
    // bill, who can give them back.
    void withdrawPendingOfAnotherOperator()
    {
        setStock("0201", 2);
        QVERIFY((procs::GetMenuFromLib{.roomId = k201, .accountNo = bill, .cardNo = kCard, .menuId = S("0201"),
                                       .getCount = 1, .ordererName = S("李娜"), .ordererId = S("000002")}
                     .call(db)
                     .done()));
        QCOMPARE(stock("0201"), 1);
        TfrmGetMenuFromLib w(nullptr, k201, kCard, dm.get());
        QCOMPARE(w.ADOQueryConsume->recordCount(), 1);
        w.ToolBtnCancel->click();
        QCOMPARE(w.result(), int(mrCancel));
        QCOMPARE(stock("0201"), 2);
        QCOMPARE(liquorLines(S("COALESCE(明细号, '') = ''")), 0);
    }

    // 取消 gives every pending line back; lines left by closing the window
    // otherwise show again next time.
    void withdrawCancelled()
    {
        setStock("0201", 2);
        dlg::Script script;
        {
            TfrmGetMenuFromLib w(nullptr, k201, kCard, dm.get());
            take(w, "0201", "1", script);
            w.reject();
        }
        QCOMPARE(stock("0201"), 1);
        TfrmGetMenuFromLib w(nullptr, k201, kCard, dm.get());
        QCOMPARE(w.ADOQueryConsume->recordCount(), 1);
        take(w, "0201", "1", script);
        w.ToolBtnCancel->click();
        QCOMPARE(w.result(), int(mrCancel));
        QCOMPARE(stock("0201"), 2);
        QCOMPARE(liquorLines(S("COALESCE(明细号, '') = ''")), 0);
    }

    // A card that is not in use: the procedure's refusal is shown, on taking
    // and on placing.
    void withdrawFrozenCard()
    {
        setStock("0201", 2);
        dlg::Script script;
        TfrmGetMenuFromLib w(nullptr, k201, kCard, dm.get());
        take(w, "0201", "1", script);
        QCOMPARE(w.ADOQueryConsume->recordCount(), 1);
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 1 WHERE 会员卡编号 = :c"), {{S("c"), kCard}});
        const QString frozen = S("会员卡【100001】不存在或状态非正常，不能取酒。");
        script.clear();
        take(w, "0201", "1", script);
        QCOMPARE(script.lastMessage(), frozen);
        QCOMPARE(w.ADOQueryConsume->recordCount(), 1);
        QCOMPARE(stock("0201"), 1);
        script.clear();
        script.answerYes();
        script.onModal(test::pickMan(S("000011")));
        script.onModal(cardOf(S("000011")));
        w.ToolButton1->click();
        QCOMPARE(script.lastMessage(), frozen);
        QCOMPARE(w.result(), 0);
        QCOMPARE(liquorLines(S("COALESCE(明细号, '') = ''")), 1);
        execSql(db, S("UPDATE T_会员卡信息 SET 状态代码 = 0 WHERE 会员卡编号 = :c"), {{S("c"), kCard}});
        w.ToolBtnCancel->click();
        QCOMPARE(stock("0201"), 2);
    }

    // The bill window's 取酒 asks for the card number and opens the
    // withdrawal only for a card with stored liquor.
    void billWindowPickUp()
    {
        TfrmAccountMagr w(nullptr, bill, k201, S("201"));
        dlg::Script script;
        script.onModal(test::inputCount(S("999999")));
        w.ToolButton13->click();
        QCOMPARE(script.messages(), QStringList({S("注意：收银端的取酒操作，只针对特例处理。落单前系统会提示选择保证人(必须)。"),
                                                 S("您输入的会员卡编号不存在，请核对！")}));
        script.clear();
        QString opened;
        script.onModal(test::inputCount(S("100001")));
        script.onModal([&](QDialog *d) {
            auto *g = static_cast<TfrmGetMenuFromLib *>(d);
            opened = g->objectName() + S("|") + g->CurAccountNo + S("|") + g->MemberCardNo;
            d->done(mrCancel);
        });
        w.ToolButton13->click();
        QCOMPARE(opened, S("TfrmGetMenuFromLib|") + bill + S("|100001"));
        QCOMPARE(script.pendingModals(), 0);
    }

    // Pictures of the windows for a look by eye, when KTV_SCREENSHOT_DIR is set.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        auto save = [&](QWidget *w, const char *name) {
            w->show();
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
        };
        setStock("0201", 3);
        setStock("0202", 2);
        dlg::Script script;
        TfrmPosMenuToLib deposit(nullptr, kCard);
        save(&deposit, "liquor-deposit");
        deposit.BtnAdd->click();
        chooseItem(deposit, S("0203"));
        save(&deposit, "liquor-deposit-add");
        deposit.BtnCancelAdd->click();
        deposit.hide();
        TfrmGetMenuFromLib take(nullptr, k201, kCard, dm.get());
        this->take(take, "0201", "1", script);
        this->take(take, "0202", "2", script);
        save(&take, "liquor-withdrawal");
        take.ToolBtnCancel->click();
    }
};

QTEST_MAIN(TstLiquorWindows)
#include "tst_liquorwindows.moc"
