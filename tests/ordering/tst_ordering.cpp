// The ordering screen, set-meal members and the ordering procedures on both
// engines, with two stations placing on one bill at once.
#include "platform/Clock.h"
#include "cashier/DataModule.h"
#include "shared/FormInput.h"
#include "shared/FormOrderDish.h"
#include "shared/FormSelectGroupMenu.h"
#include "shared/FormSelectMan.h"
#include "platform/IniFile.h"
#include "shared/cards/OrderDishCards.h"
#include "database/Schema.h"
#include "database/procs/OrderProcs.h"
#include <QLayout>
#include "database/procs/RoomProcs.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/TestVenue.h"
#include <QProcess>
#include <QtTest>
#include <QLayout>
#include <cstdio>
#include <iostream>
#include <memory>

using namespace ktv;
using test::inputCount;
using test::pickMan;
using namespace ktv::shared;
using namespace ktv::cashier;
using test::billOf;

namespace {
const QString kRoom = QStringLiteral("000013");   // private room "201", prices of column 包房单价1
const QString kHall = QStringLiteral("000001");   // instant-pay table "大厅01"
const QString kTitle = QStringLiteral("Travok娱乐管理");
// Refusal at placing. A refusal while a line is still being added comes with 点单失败 in front
// instead, as setMealMembersBelongToTheirOrder() expects.
const QString kStateChanged = QStringLiteral("落单失败！此房台的【房台状态】可能已经发生改变。");
const QString kLimitMessage = QStringLiteral("一次性落单数已超出限制（每次最大落单数为8项），请分多次落单。");
// Only the beginning of the message, so the tests compare with startsWith(). When placing fails
// for the same reason, 落单失败！ stands in front of it.
const QString kCeilingMessage = QStringLiteral("你点的菜已经超出房台的峰顶消费限制");

QString S(const char *s) { return QString::fromUtf8(s); }



// Returns the code of the procedure, where 0 means the room is open. The number of the new bill is
// not part of the result; callers read it afterwards with billOf().
int openRoom(const QSqlDatabase &db, const QString &room)
{
    return procs::OpenRoom{.roomId = room, .userName = S("张明"), .userId = S("000001"), .consumerCount = 4}.call(db).code;
}

// One order line as the procedure takes it; the defaults make an ordinary sale of one piece in
// kRoom. Several tests and station() fill it by position, for example {item, count, kind,
// giverName, giverId}, and most fields are strings, so swapping two of them would compile and pass
// the wrong values.
struct Order {
    QString item = {};
    int count = 1;
    // 0 is an ordinary order, 1 a gift and 2 a commission. With 1 and 2 the giver fields name the
    // person who gives or earns; giftChecks() shows that leaving them empty is refused.
    int kind = 0;
    QString giverName = {}, giverId = {};
    QString ordererName = QStringLiteral("张明"), ordererId = QStringLiteral("000001");
    QString room = kRoom;
};

// Adds one line to the bill by calling the procedure directly, past the checks of the screen. The
// line stays pending under its orderer until commitOrder() places it.
int orderDish(const QSqlDatabase &db, const QString &bill, const Order &o, QString *reason = nullptr)
{
    const Outcome r = procs::OrderDish{.roomId = o.room, .accountNo = bill, .menuId = o.item, .orderCount = o.count,
                                       .ulmType = o.kind, .ulmName = o.giverName, .ulmId = o.giverId,
                                       .ordererName = o.ordererName, .ordererId = o.ordererId}
                          .call(db);
    // Written after a success as well, so a caller's string does not keep an older reason.
    if (reason) *reason = r.reason;
    return r.code;
}

// Places the pending lines that this orderer has on the bill, as one order; lines of other
// operators stay pending. With nothing pending it returns 3, which placedLinesReachProduction()
// relies on.
int commitOrder(const QSqlDatabase &db, const QString &bill, const QString &room, const QString &name, const QString &id,
                QString *reason = nullptr)
{
    const Outcome r = procs::CommitOrderDish{.accountNo = bill, .roomId = room, .ordererName = name, .ordererId = id}.call(db);
    if (reason) *reason = r.reason;
    return r.code;
}
} // namespace

// The tests share one venue database, opened in initTestCase(). Before each test init() empties
// the order and bill tables, resets a fixed set of columns and opens kRoom again, so a test that
// changes anything else that later tests read, such as the price mode, the clock or an item's sale
// flag, has to put it back itself.
class TstOrdering : public test::VenueTest<TDMod> {
    Q_OBJECT
    QString bill;
    // Numbers the names given to openAnother(), so that two tests do not ask for the same one: the
    // first gets station1, the next station2.
    int m_stations = 0;

    // The room must be open already, because the bill is looked up here, and setManager() has to
    // come before, because the new form shows the current user. Mode 0 is the cashier, 1 the order
    // clerk and 2 the manager. The form is not shown; tests that send keys call show() themselves.
    std::unique_ptr<TfrmOrderDish> screen(int mode = 0, const QString &room = kRoom, const QString &name = S("201"))
    {
        return std::make_unique<TfrmOrderDish>(nullptr, mode, name, room, billOf(db, room), dm.get());
    }
    // The pending lines of an operator on the bill.
    int pending(const QString &op = S("000001"), const QString &b = QString())
    {
        // A line counts as pending while it has neither an order number in 明细号 nor a production
        // state in 出品状态; placing fills both. COALESCE makes NULL count as empty. Without arguments
        // the helper looks at operator 000001 on the current test's bill.
        return scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 点菜人代码 = :u "
                            "AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = ''"),
                      {{S("b"), b.isEmpty() ? bill : b}, {S("u"), op}}).toInt();
    }
    int lines(const QString &where = S("1 = 1"))
    {
        // The condition is pasted into the statement as it stands, so it has to be complete SQL
        // with its values quoted. It counts across all bills, which gives exact numbers because
        // init() has emptied the table.
        return scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE ") + where).toInt();
    }
    // Calls the key handler directly, so this also works on a form that is not visible.
    static void choose(TfrmOrderDish *f, const QString &code)
    {
        f->EditMenuID->setText(code);
        f->EditMenuIDKeyDown();
    }
    // The item has to be chosen before the count is confirmed, since the count handler adds the
    // item the screen stands on. setText() goes past the key filter, so counts such as "abc" can
    // be tried. For a set meal the member dialog opens inside this call, so its handler must be
    // queued beforehand.
    static void addByEnter(TfrmOrderDish *f, const QString &code, const QString &count = S("1"))
    {
        choose(f, code);
        f->EditCount->setText(count);
        f->EditCountKeyDown();
    }
    // Switches the current user of the data module, whether cashier, clerk or manager. A form that
    // is already open should not be expected to follow; create it afterwards.
    void setManager(const QString &id, const QString &name)
    {
        dm->UserID = id;
        dm->UserName = name;
    }
    // Starts a station process of this program for each argument list, waits
    // until every one said "ready" and tells them all to go; then waits for
    // each to end with exit code 0 and returns what each printed.
    void runStations(const QList<QStringList> &args, QList<QByteArray> *outputs)
    {
        // QVERIFY and QCOMPARE leave a function with a bare return when they fail. That is why
        // this one is void and hands its results out through a pointer, and why callers test
        // QTest::currentTestFailed() before using them.
        QList<QProcess *> stations;
        for (const QStringList &a : args) {
            auto *p = new QProcess(this);
            // The argument lists hold mode, operator, bill, room and program directory. With the
            // program name and the switch that makes seven arguments, the number main() looks for;
            // a list of another length would start the whole test run again in the child.
            p->start(QCoreApplication::applicationFilePath(), QStringList{S("--station")} + a);
            stations << p;
        }
        // Output may arrive in pieces, so the loop waits for a complete line. A child that ends
        // early, for instance without a database connection, makes waitForReadyRead() fail, and
        // its error output becomes the failure text.
        for (QProcess *p : stations) {
            while (!p->canReadLine()) QVERIFY2(p->waitForReadyRead(600000), p->readAllStandardError().constData());
            // Reading the line also takes it out of the stream, so what is collected at the end
            // holds the results alone.
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        }
        for (QProcess *p : stations) p->write("go\n");
        for (QProcess *p : stations) {
            QVERIFY(p->waitForFinished(600000));
            // station() ends with 3 when it cannot connect, 4 when its preparing orders are
            // refused and 5 on a database error; a refusal after the start signal is printed as a
            // result and still ends with 0.
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            *outputs << p->readAllStandardOutput().trimmed();
        }
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(21, 0, 0)));   // a Tuesday evening, no promotion
        openVenue();
    }

    void init()
    {
        // Without an opened venue there is no data module and nothing to reset.
        if (!dm) return;
        // Opening the venue or an earlier test may have left messages here, and
        // gateOpensOrderingScreen() compares the complete list.
        sent.clear();
        setManager(S("000001"), S("张明"));
        dm->RightOrder = true;
        // A static hook outlives the forms. giftCardConfirmation() sets it, and later tests would
        // inherit it.
        TfrmOrderDish::ConfirmGiverCard = nullptr;
        // The settings must be reset before the room is opened below: with 启用开台后自动落单 still on,
        // opening could put a plan's lines on the new bill. The cap is restored for clerk 000010
        // alone, because instantPayPlacing() changes it; clerk 000009 keeps the 0 that stands for
        // no limit.
        for (const char *sql : {"DELETE FROM T_消费明细库", "DELETE FROM T_帐单库", "DELETE FROM T_备落单套餐成员明细",
                                "DELETE FROM T_赠送人可赠菜品库", "UPDATE T_房台库 SET 房台状态代码 = 0, 帐单号 = ''",
                                "UPDATE T_高级经营权限人 SET 已赠送金额 = 0", "UPDATE T_点单员 SET 当前落单金额 = 0",
                                "UPDATE T_点单员 SET 落单金额上限 = 2000 WHERE 员工代码 = '000010'",
                                "UPDATE T_经营参数 SET 启用收银赠送需权限卡 = 0, 即付款流程模式 = 0, 启用开台后自动落单 = 0, "
                                "赠送限额方式 = 0"})
            execSql(db, S(sql));
        QCOMPARE(openRoom(db, kRoom), 0);
        bill = billOf(db, kRoom);
    }

    void gateOpensOrderingScreen()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        QString shown;
        // Handlers given to onModal() answer the coming modal dialogs in the order they were
        // queued. They must be in place before the call that opens the dialog, because that call
        // returns only after the dialog has closed.
        script.onModal([&](QDialog *d) {
            shown = d->objectName();
            d->done(mrCancel);
        });
        QCOMPARE(dm->OrderDish(bill, kRoom, false, S("201")), 1);
        QCOMPARE(shown, S("TfrmOrderDish"));
        // The message goes out once, although the screen was cancelled.
        QCOMPARE(sent, QStringList{MsgOrderPlaced});
    }

    void creationByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("allowance");
        QTest::addColumn<QString>("kindBox");
        // Object names of the tool buttons that must be disabled, separated by spaces; the other
        // tool buttons must be enabled.
        QTest::addColumn<QString>("disabled");
        QTest::newRow("cashier") << 0 << "000001" << "可落单金额：" << "0" << "";
        QTest::newRow("order clerk") << 1 << "000010" << "可落单金额：2000.00" << "0" << "ToolButton3 ToolButton4";
        // 落单金额上限 0: no limit, whatever the clerk has ordered.
        QTest::newRow("order clerk without a limit") << 1 << "000009" << "可落单金额：不限" << "0" << "ToolButton3 ToolButton4";
        // The manager's amount is what may still be given away, not ordered, and the kind box
        // starts at 1, so what is added on this screen is a gift.
        QTest::newRow("manager") << 2 << "000011" << "可赠送金额：1000.00" << "1" << "BtnAdd ToolButton4 BtnInstantSell";
    }
    void creationByMode()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, mode);
        QFETCH(QString, user);
        setManager(user, S("某人"));
        // The condition on the cap confines this to the clerk without a limit. For 000010, whose
        // cap is 2000, no row matches and the label still shows the full 2000.00.
        execSql(db, S("UPDATE T_点单员 SET 当前落单金额 = 2088 WHERE 员工代码 = :u AND 落单金额上限 = 0"), {{S("u"), user}});
        auto f = screen(mode);
        QCOMPARE(f->LabelRoomName1->text(), S(" 当前房台：201"));
        QCOMPARE(f->LabelUser->text(), S("点菜人：某人 (%1)").arg(user));
        QTEST(f->LabelCanOrderMoney->text(), "allowance");
        QTEST(f->EditULType->text(), "kindBox");
        // Only the cashier may choose the kind; the clerk is held at 0 and the manager at 1.
        QCOMPARE(f->EditULType->isReadOnly(), mode != 0);
        QFETCH(QString, disabled);
        // The buttons of the count spins, named UpDown, are left out. For the cashier the empty
        // text splits into one empty string, which matches no named button, so the named ones are
        // expected to be enabled.
        for (QToolButton *b : f->findChildren<QToolButton *>())
            if (!b->objectName().startsWith(S("UpDown")))
                QCOMPARE(b->isEnabled(), !disabled.split(QLatin1Char(' ')).contains(b->objectName()));
        QCOMPARE(f->PriceField, S("包房单价1"));
        // As long as no category is chosen, the list holds the items on sale from all categories.
        QCOMPARE(f->ADOQueryMenu->recordCount(), scalar(db, S("SELECT COUNT(*) FROM T_菜品库 WHERE 启用状态 = 1")).toInt());
        // Categories under their statistic classes; a category node shows its items.
        QCOMPARE(f->TreeViewMenuType->topLevelItemCount(), 5);
        QCOMPARE(f->TreeViewMenuType->topLevelItem(0)->child(0)->text(0), S("01 | 啤酒"));
        // Changing the current node filters the list at once through the tree's signal, so the
        // next lines can read the result without running the event loop.
        f->TreeViewMenuType->setCurrentItem(f->TreeViewMenuType->topLevelItem(1)->child(0));
        QCOMPARE(f->ADOQueryMenu->recordCount(), 9);
        QCOMPARE(f->ADOQueryMenu->field(S("菜类代码")).asTrimmed(), S("05"));
    }

    // The demo's time rule: private rooms take price set 2 from Friday to
    // Sunday, 20:00 to 02:00; a night belongs to the day it began.
    void priceColumnByTime_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("column");
        const QDate friday(2026, 3, 13), monday(2026, 3, 16);
        // Mode 2 picks the price set by time, mode 0 keeps the first set. The rows sit on the
        // edges of the period: 19:59:59 is just outside, 02:00:00 still inside and 02:00:01
        // outside again.
        QTest::newRow("Friday evening") << 2 << kRoom << QDateTime(friday, QTime(21, 0)) << "包房单价2";
        QTest::newRow("Friday before the period") << 2 << kRoom << QDateTime(friday, QTime(19, 59, 59)) << "包房单价1";
        // The calendar says Friday, but half past midnight still belongs to Thursday's night,
        // which is not covered. The Monday 00:30 row is the opposite case: it belongs to Sunday
        // and gets set 2.
        QTest::newRow("Thursday night, Friday 00:30") << 2 << kRoom << QDateTime(friday, QTime(0, 30)) << "包房单价1";
        QTest::newRow("Friday night, Saturday 01:59") << 2 << kRoom << QDateTime(friday.addDays(1), QTime(1, 59)) << "包房单价2";
        QTest::newRow("Sunday night, Monday 00:30") << 2 << kRoom << QDateTime(monday, QTime(0, 30)) << "包房单价2";
        QTest::newRow("Sunday night, Monday 02:00") << 2 << kRoom << QDateTime(monday, QTime(2, 0)) << "包房单价2";
        QTest::newRow("Monday 02:00:01") << 2 << kRoom << QDateTime(monday, QTime(2, 0, 1)) << "包房单价1";
        QTest::newRow("Monday evening") << 2 << kRoom << QDateTime(monday, QTime(21, 0)) << "包房单价1";
        // The time fits, but the rule is for private rooms, so the hall table keeps its own first
        // price.
        QTest::newRow("hall table, rule for rooms") << 2 << kHall << QDateTime(friday, QTime(21, 0)) << "大厅单价1";
        QTest::newRow("fixed price sets") << 0 << kRoom << QDateTime(friday, QTime(21, 0)) << "包房单价1";
    }
    void priceColumnByTime()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, mode);
        QFETCH(QString, room);
        QFETCH(QDateTime, at);
        execSql(db, S("UPDATE T_经营参数 SET 菜品单价执行模式 = :m"), {{S("m"), mode}});
        Clock::setFixed(at);
        // A named object, because the procedure leaves its answer in the execPriceField member,
        // which is read after the call.
        procs::RoomPriceField price{.roomId = room};
        price.call(db);
        // Clock and price mode go back before the check, not after it: a failing QTEST leaves the
        // function, and init() resets neither of them, so the following tests would run on the
        // wrong evening.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(21, 0, 0)));
        execSql(db, S("UPDATE T_经营参数 SET 菜品单价执行模式 = 0"));
        QTEST(price.execPriceField, "column");
    }

    void hallTableShowsHallPrices()
    {
        KTV_REQUIRE_ENGINE();
        // init() opens only kRoom, so the hall table needs a bill of its own before the screen can
        // look it up.
        QCOMPARE(openRoom(db, kHall), 0);
        auto f = screen(0, kHall, S("大厅01"));
        QCOMPARE(f->PriceField, S("大厅单价1"));
        // The heading stays 单价 whichever price column feeds it.
        QCOMPARE(f->DBGridMenu->model()->headerData(4, Qt::Horizontal).toString(), S("单价"));
        QCOMPARE(f->DBGridMenu->model()->index(0, 4).data().toString(), S("15.00"));
    }

    void codeAndNameLookup()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        auto f = screen();
        f->show();
        // Two digits show their category and select its node, which clears the box.
        QTest::keyClicks(f->EditMenuID, S("05"));
        QCOMPARE(f->ADOQueryMenu->field(S("菜类代码")).asTrimmed(), S("05"));
        QCOMPARE(f->EditMenuID->text(), QString());
        QCOMPARE(f->TreeViewMenuType->currentItem()->text(0), S("05 | 小吃"));
        // The same digits again keep the node and the text; the full code is found.
        QTest::keyClicks(f->EditMenuID, S("05x03"));
        // The box takes digits only: of the five keys typed, x is dropped and 0503 remains.
        QCOMPARE(f->EditMenuID->text(), S("0503"));
        QTest::keyClick(f->EditMenuID, Qt::Key_Return);
        QCOMPARE(f->EditMenuName->text(), S("鸭脖"));
        QCOMPARE(f->CurrentMenuID(), S("0503"));
        // An unknown code is refused and cleared.
        f->EditMenuID->setText(S("0199"));
        QTest::keyClick(f->EditMenuID, Qt::Key_Return);
        QCOMPARE(script.lastMessage(), S("没有此【代码】的菜品。"));
        QCOMPARE(f->EditMenuID->text(), QString());
        // "%" is a character like any other.
        f->EditMenuName->setText(S("%"));
        // As a pattern, % would match every item and Enter would take the first one. Taken
        // literally it begins no name and no pinyin code, so the lookup has to fail.
        QTest::keyClick(f->EditMenuName, Qt::Key_Return);
        QCOMPARE(script.lastMessage(), S("无效的【菜品名称】或【拼音码】。请核对。"));
        QCOMPARE(f->EditMenuID->text(), QString());
        // Only 0, 1 and 2 are taken in the kind box.
        f->EditULType->setText(S("0"));
        QTest::keyClicks(f->EditULType, S("7a"));
        QCOMPARE(f->EditULType->text(), S("0"));
        f->done(mrCancel);
    }

    // The code box names the item the buttons act on, the count starts again
    // from one after each item, and the blinking total moves nothing.
    void screenShowsWhatItActsOn()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        auto f = screen();
        f->resize(800, 600);
        f->show();
        // Typing in the name box moves the list to its first match, and the code box has to follow
        // without Enter.
        QTest::keyClicks(f->EditMenuName, S("qdp"));
        QCOMPARE(f->EditMenuID->text(), f->CurrentMenuID());
        QCOMPARE(f->EditMenuID->text(), S("0101"));
        addByEnter(f.get(), S("0101"), S("7"));
        QCOMPARE(f->EditCount->text(), S("1"));
        addByEnter(f.get(), S("0101"), S("150"));   // out of range: the default one, not the last seven
        // 7 + 1 = 8. Had the count box kept its last valid value, 150 would have fallen back to 7
        // and the sum would be 14.
        QCOMPARE(scalar(db, S("SELECT SUM(数量) FROM T_消费明细库 WHERE 菜品代码 = '0101'")).toInt(), 8);
        QVERIFY(script.messages().isEmpty());
        // Qt puts layout work off until the event loop runs. Activating the layout by hand makes
        // the geometry current, both here and after each tick, so that a shift could not go
        // unnoticed.
        f->layout()->activate();
        const QRect before = f->LabelOrderedCount->geometry();
        // Two ticks take the blinking label through both of its states.
        for (int i = 0; i < 2; ++i) {
            f->TimerTimer();
            f->layout()->activate();
            QCOMPARE(f->LabelOrderedCount->geometry(), before);
        }
        f->done(mrCancel);
    }

    // The name box lists the items whose pinyin or name begins with its
    // text as it is after each key; Enter takes the first one.
    void nameLookup_data()
    {
        QTest::addColumn<QString>("typed");      // "<" is a backspace
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("code");
        QTest::newRow("b") << "b" << 3 << "0102";                  // 百威啤酒, 百龄坛, 爆米花
        QTest::newRow("bw") << "bw" << 1 << "0102";
        QTest::newRow("qdp") << "qdp" << 2 << "0101";              // 青岛啤酒, 青岛啤酒整打
        // The z narrows the list to the one item whose pinyin goes on with it; after the backspace
        // both must be back, so the filter has to work from the current text and not from the last
        // key.
        QTest::newRow("qdpz, backspace") << "qdpz<" << 2 << "0101";
        QTest::newRow("name") << "青岛纯" << 1 << "0106";
        // With nothing listed, Enter has no first item to take: the code box stays empty and a
        // message appears.
        QTest::newRow("nothing matches") << "qq" << 0 << "";
    }
    void nameLookup()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, typed);
        dlg::Script script;
        auto f = screen();
        f->show();
        for (const QChar c : typed) {
            if (c == QLatin1Char('<')) {
                QTest::keyClick(f->EditMenuName, Qt::Key_Backspace);
            } else {
                // Chinese characters arrive as key events with text, as from an input method.
                QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? int(c.toUpper().unicode()) : 0, Qt::NoModifier, QString(c));
                // sendEvent() delivers the event before it returns, so the list is already
                // filtered when the next character follows, and the event may live on the stack.
                QCoreApplication::sendEvent(f->EditMenuName, &press);
            }
        }
        QTEST(f->ADOQueryMenu->recordCount(), "listed");
        QCOMPARE(f->LastEntryBox, f->EditMenuName);
        QTest::keyClick(f->EditMenuName, Qt::Key_Return);
        QTEST(f->EditMenuID->text(), "code");
        // Exactly one of the two must happen: a code was found, or a message explains why not.
        QCOMPARE(script.messages().isEmpty(), !f->EditMenuID->text().isEmpty());
        f->done(mrCancel);
    }

    // Eight pending lines at most, counted per operator.
    void eightLineLimitPerOperator()
    {
        KTV_REQUIRE_ENGINE();
        // Three lines of another operator go in first. If the limit counted the whole bill, the
        // operator below would be stopped after five lines instead of eight.
        for (int i = 0; i < 3; ++i) {
            Order o{S("0402")};
            o.ordererName = S("李红");
            o.ordererId = S("000002");
            QCOMPARE(orderDish(db, bill, o), 0);
        }
        dlg::Script script;
        auto f = screen();
        QCOMPARE(f->ADOQueryConsume->recordCount(), 0);
        for (int i = 0; i < 8; ++i) addByEnter(f.get(), S("0101"));
        QCOMPARE(pending(), 8);
        QCOMPARE(f->ADOQueryConsume->recordCount(), 8);
        QCOMPARE(f->LabelOrderedCount->text(), S("已点数量：8"));
        // Eight lines at the room price of 25.00 each.
        QCOMPARE(f->EditSumMoney->text(), S("200.00"));
        QVERIFY(script.messages().isEmpty());

        addByEnter(f.get(), S("0102"));
        QCOMPARE(script.lastMessage(), kLimitMessage);
        QCOMPARE(script.records.last().icon, MsgIcon::Warning);
        QCOMPARE(pending(), 8);
        // The procedure holds the limit whoever asks.
        QString reason;
        // This call goes straight to the procedure. The 8 is its return code for the refusal and
        // not a number of lines; twoStationsAtOnce() counts the same code.
        QCOMPARE(orderDish(db, bill, {S("0102")}, &reason), 8);
        QCOMPARE(reason, kLimitMessage);

        // Removes one pending line, 8 - 1 = 7, which makes room for exactly one more.
        f->ToolButton5Click();
        QCOMPARE(pending(), 7);
        addByEnter(f.get(), S("0102"));
        QCOMPARE(pending(), 8);
        QCOMPARE(pending(S("000002")), 3);
    }

    void countEntries_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("ordered");
        QTest::addColumn<QString>("message");
        // Out of range for the spin, so the default of 1 is ordered and no message appears.
        QTest::newRow("150 keeps the spin's value") << "150" << 1 << "";
        QTest::newRow("0") << "0" << 0 << "请输入点菜的【数量】，并且保证其数量值不为【0】。）";
        QTest::newRow("empty") << "" << 0 << "请输入点菜的【数量】，并且保证其数量值不为【0】。）";
        // Letters typed by key never reach the box, but text set by the program does, so the
        // handler still has to check it.
        QTest::newRow("abc") << "abc" << 0 << "【abc】不是一个有效的数量值。请重新输入。";
        QTest::newRow("7") << "7" << 7 << "";
    }
    void countEntries()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, typed);
        dlg::Script script;
        auto f = screen();
        addByEnter(f.get(), S("0101"), typed);
        QFETCH(int, ordered);
        // SUM over no rows yields NULL, which COALESCE turns into 0 for the refused entries.
        QCOMPARE(scalar(db, S("SELECT COALESCE(SUM(数量), 0) FROM T_消费明细库")).toInt(), ordered);
        QFETCH(QString, message);
        QCOMPARE(script.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) QCOMPARE(script.records.first().icon, MsgIcon::Error);
        // Letters typed into the count box are dropped.
        f->EditCount->clear();
        QTest::keyClicks(f->EditCount, S("a2b"));
        QCOMPARE(f->EditCount->text(), S("2"));
    }

    // Which ways of adding ask the consumption ceiling first.
    void ceilingCheckByWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("checked");
        QTest::newRow("enter in the count box") << "enter" << false;
        QTest::newRow("点单") << "add" << true;
        QTest::newRow("赠送") << "gift" << false;
        QTest::newRow("提成") << "commission" << true;
        QTest::newRow("double click") << "double" << true;
    }
    void ceilingCheckByWay()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, way);
        QFETCH(bool, checked);
        execSql(db, S("UPDATE T_帐单库 SET 启用消费限制 = 1, 消费限制金额 = 20 WHERE 帐单号 = :b"), {{S("b"), bill}});
        dlg::Script script;
        auto f = screen();
        choose(f.get(), S("0101"));   // 25.00, over the ceiling of 20
        if (way == QLatin1String("enter")) {
            f->EditCountKeyDown();
        } else {
            // These ways ask for the count in a dialog first, and a gift or a commission then asks
            // for the person. The handlers are queued in that same order.
            script.onModal(inputCount(S("1")));
            if (way == QLatin1String("gift")) script.onModal(pickMan(S("000011")));
            if (way == QLatin1String("commission")) script.onModal(pickMan(S("000013")));
            if (way == QLatin1String("add")) f->BtnAddClick();
            if (way == QLatin1String("gift")) f->ToolButton3Click();
            if (way == QLatin1String("commission")) f->ToolButton4Click();
            if (way == QLatin1String("double")) f->DBGridMenuDblClick();
        }
        // The dialogs queued for the refused ways must have been used up too: the ceiling is asked
        // after the count and the person are known.
        QCOMPARE(script.pendingModals(), 0);
        // Without any message the last one is empty, so startsWith() gives false, as the unchecked
        // ways expect.
        QCOMPARE(script.lastMessage().startsWith(kCeilingMessage), checked);
        QCOMPARE(pending(), checked ? 0 : 1);
        if (way == QLatin1String("enter")) {
            // Placing checks the ceiling again and keeps the line pending.
            script.answerYes();
            f->ToolButton1Click();
            QVERIFY(script.lastMessage().startsWith(S("落单失败！") + kCeilingMessage));
            QCOMPARE(pending(), 1);
        }
    }

    void setMeal_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("sets");
        // The lines on the bill afterwards: one for the set meal itself and one for each ticked
        // member. Required members alone give 1 + 2 = 3.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << "cancel" << 1 << 0 << "";
        QTest::newRow("required members") << "ok" << 1 << 3 << "";
        // More sets raise the quantities and the price, not the number of lines.
        QTest::newRow("two sets") << "ok" << 2 << 3 << "";
        // 12 + 1 + 1 = 14 reaches the limit exactly, and that is allowed.
        QTest::newRow("all within the limit") << "all" << 1 << 4 << "";
        QTest::newRow("Space ticks a member, not a required one off") << "space" << 1 << 4 << "";
        QTest::newRow("over the limit") << "over" << 1 << 0 << "已选择的套餐成员数量超过套餐方案限制，不能落单。";
    }
    void setMeal()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, what);
        QFETCH(int, sets);
        dlg::Script script;
        auto f = screen();
        // Stays at -1 if the dialog never opens, so the later comparison with 14 also proves that
        // the handler ran.
        int shownLimit = -1;
        script.onModal([&](QDialog *d) {
            auto *g = static_cast<TfrmSelectGroupMenu *>(d);
            shownLimit = g->Label4->text().toInt();
            // A failed check in here leaves the handler, not the test function.
            QCOMPARE(g->AdvListView->topLevelItemCount(), 3);
            QVERIFY(g->isTicked(0) && g->isTicked(1) && !g->isTicked(2));
            if (what == QLatin1String("cancel")) return g->SpeedButtonCancelClick();
            if (what == QLatin1String("over")) {
                g->AdvListView->setCurrentItem(g->AdvListView->topLevelItem(2));
                // SpeedButton3Click() opens the count dialog on top of this one, so its answer is
                // queued from inside the running handler, just before the click.
                script.onModal(inputCount(S("2")));
                g->SpeedButton3Click();   // 12 + 1 + 2 > 14
            }
            if (what == QLatin1String("space")) {
                // Space on row 2 ticks it; on row 0, a required member, it must change nothing.
                // The check below covers both.
                for (int row : {2, 0}) {
                    g->AdvListView->setCurrentItem(g->AdvListView->topLevelItem(row));
                    QTest::keyClick(g->AdvListView, Qt::Key_Space);
                }
                QVERIFY(g->isTicked(0) && g->isTicked(2));
            } else if (what != QLatin1String("ok")) {
                // Ticks the remaining members. In the "over" case the third one already carries
                // the count of 2 set above.
                g->SpeedButton1Click();
            }
            g->SpeedButtonOKClick();
            // A refused confirmation leaves the dialog open. It has to be closed here, or
            // addByEnter() would not come back from the modal loop.
            if (g->isVisible()) g->SpeedButtonCancelClick();
        });
        addByEnter(f.get(), S("0701"), QString::number(sets));
        QCOMPARE(shownLimit, 14);
        QFETCH(int, rows);
        QCOMPARE(pending(), rows);
        QFETCH(QString, message);
        QCOMPARE(script.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(lines(S("1 = 1")), rows);
        // The table that holds the chosen members between dialog and order must be empty after
        // every outcome, the cancelled and the refused ones included.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_备落单套餐成员明细")).toInt(), 0);
        if (rows == 0) return;
        // One bundle: the set meal at its price, the members at 0 with counts per set.
        QCOMPARE(scalar(db, S("SELECT COUNT(DISTINCT 落单序号) FROM T_消费明细库")).toInt(), 1);
        // 398.00 a set, so two sets make 79600 cents. Amounts are compared in whole cents to keep
        // rounding out of it.
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 金额 FROM T_消费明细库 WHERE 菜品代码 = '0701'"))).cents(), 39800 * sets);
        // The plan's count times the number of sets: 12 for one, 24 for two.
        QCOMPARE(scalar(db, S("SELECT 数量 FROM T_消费明细库 WHERE 菜品代码 = '0101'")).toInt(), 12 * sets);
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT SUM(金额) FROM T_消费明细库 WHERE 菜品代码 <> '0701'"))).cents(), 0);
        QCOMPARE(scalar(db, S("SELECT 出品部门代码 FROM T_消费明细库 WHERE 菜品代码 = '0602'")).toString(), S("000003"));
        // A bundle cannot be changed on the screen.
        f->ADOQueryConsume->first();
        f->ToolBtnModifClick();
        QCOMPARE(script.lastMessage(), S("此菜品为【消费例送项】或【套餐成员】，不能修改此菜品及其成员！"));
    }

    // A refused set-meal order leaves no members, and an order never takes
    // members that another left behind.
    void setMealMembersBelongToTheirOrder()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        auto f = screen();
        // A second connection plays the other station, so the order has to notice a change that
        // was not made on its own connection.
        QSqlDatabase other = tdb->openAnother(S("station%1").arg(++m_stations));
        script.onModal([&](QDialog *d) {
            auto *g = static_cast<TfrmSelectGroupMenu *>(d);
            g->SpeedButton1Click();
            // The room changes after the members were ticked and before they are confirmed, so the
            // screen had no reason to refuse earlier; the order itself must fail.
            execSql(other, S("UPDATE T_房台库 SET 房台状态代码 = 8 WHERE 房台代码 = :c"), {{S("c"), kRoom}});
            g->SpeedButtonOKClick();
        });
        addByEnter(f.get(), S("0701"));
        QCOMPARE(script.lastMessage(), S("点单失败！此房台的【房台状态】可能已经发生改变。"));
        QCOMPARE(lines(), 0);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_备落单套餐成员明细")).toInt(), 0);

        // Back to the state that an opened room has, so that the second half can order again on
        // the same bill.
        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = 3 WHERE 房台代码 = :c"), {{S("c"), kRoom}});
        // Rows that an earlier dialog left on the bill are not this order's.
        execSql(db, S("INSERT INTO T_备落单套餐成员明细 (帐单号, 套餐方案代码, 菜品代码, 数量) VALUES (:b, '01', '0501', 5)"),
                {{S("b"), bill}});
        script.onModal([](QDialog *d) { static_cast<TfrmSelectGroupMenu *>(d)->SpeedButtonOKClick(); });
        addByEnter(f.get(), S("0701"));
        // The set meal and its two required members. The stale 0501 row with its count of 5
        // neither joins them nor survives.
        QCOMPARE(lines(), 3);
        QCOMPARE(lines(S("菜品代码 = '0501'")), 0);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_备落单套餐成员明细")).toInt(), 0);
    }

    void groupMenuDialogRules()
    {
        KTV_REQUIRE_ENGINE();
        // A plan made for this test: 2 required pieces, then optional members of 3 and 1, so that
        // ticking the second row takes the total from 2 to 5.
        execSql(db, S("INSERT INTO T_套餐方案 (套餐方案代码, 菜类代码, 菜品代码, 菜品名称, 套餐成员限制数量, 启用状态) "
                      "VALUES ('09', '07', '0709', '测试套餐', 4, 1)"));
        execSql(db, S("INSERT INTO T_套餐成员明细 (套餐方案代码, 菜品代码, 菜品名称, 数量, 启用落单必点) VALUES "
                      "('09', '0101', '青岛啤酒', 2, 1), ('09', '0501', '爆米花', 3, 0), ('09', '0402', '雪碧', 1, 0)"));
        const auto rows = [&] { return scalar(db, S("SELECT COUNT(*) FROM T_备落单套餐成员明细 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(); };
        dlg::Script script;
        {
            // The limit that counts is this argument, not the one stored with the plan: further
            // down the same plan is opened with 5 and then accepts 2 + 3.
            TfrmSelectGroupMenu g(nullptr, bill, S("09"), S("测试套餐"), 4, dm.get());
            QCOMPARE(g.Label2->text(), S("测试套餐"));
            QVERIFY(g.isTicked(0) && g.isRequired(0) && !g.isTicked(1));
            // A required member stays ticked; others toggle.
            for (int row : {0, 1}) {
                g.AdvListView->setCurrentItem(g.AdvListView->topLevelItem(row));
                g.AdvListViewClick();
            }
            QVERIFY(g.isTicked(0) && g.isTicked(1));
            // 2 + 3 over a limit of 4.
            g.SpeedButtonOKClick();
            QCOMPARE(script.lastMessage(), S("已选择的套餐成员数量超过套餐方案限制，不能落单。"));
            // Still 0, so the dialog was not confirmed and its state carries over to the next
            // attempts.
            QCOMPARE(g.result(), 0);
            // A ticked member with 0 stops the confirmation; an unticked one is ignored.
            g.AdvListView->setCurrentItem(g.AdvListView->topLevelItem(1));
            script.onModal(inputCount(S("0")));
            g.SpeedButton3Click();
            g.SpeedButtonOKClick();
            QCOMPARE(script.lastMessage(), S("落单必点套餐成员 数量不能为0，不能落单。"));
            script.onModal(inputCount(S("x")));
            g.SpeedButton3Click();
            g.SpeedButtonOKClick();
            QVERIFY(script.lastMessage().contains(S("不是有效的整数")));
            // Three confirmations were refused by now, and none of them may have written part of
            // the selection.
            QCOMPARE(rows(), 0);
            // The unusable count stays with the row, but once unticked it no longer matters, and
            // the required member alone is written.
            g.AdvListViewClick();   // untick
            g.SpeedButtonOKClick();
            QCOMPARE(g.result(), int(mrOk));
            QCOMPARE(rows(), 1);
        }
        // Clears the row of the first dialog, so that the counts below belong to the second one.
        execSql(db, S("DELETE FROM T_备落单套餐成员明细"));
        {
            // Under a limit of 5 both members are written, in list order.
            TfrmSelectGroupMenu g(nullptr, bill, S("09"), S("测试套餐"), 5, dm.get());
            g.AdvListView->setCurrentItem(g.AdvListView->topLevelItem(1));
            g.AdvListViewClick();
            g.SpeedButtonOKClick();
            QCOMPARE(g.result(), int(mrOk));
            QCOMPARE(rows(), 2);
            QCOMPARE(scalar(db, S("SELECT SUM(数量) FROM T_备落单套餐成员明细")).toInt(), 5);
        }
        {
            // A plan without members confirms and writes nothing.
            TfrmSelectGroupMenu g(nullptr, bill, S("08"), S("空套餐"), 0, dm.get());
            // No members and a limit of 0: nothing is selected, so nothing exceeds the limit and
            // no count can be wrong.
            QCOMPARE(g.AdvListView->topLevelItemCount(), 0);
            g.SpeedButtonOKClick();
            QCOMPARE(g.result(), int(mrOk));
        }
    }

    // The room moved to state 8 by another station while the operator confirms.
    void refusedPlacingKeepsLines()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        auto f = screen();
        addByEnter(f.get(), S("0101"));
        addByEnter(f.get(), S("0501"));
        QSqlDatabase other = tdb->openAnother(S("station%1").arg(++m_stations));
        // The function runs while the confirmation question is open and its return value is the
        // answer, here Yes. The state therefore changes after the click on the button, and the
        // procedure has to catch it.
        script.answerWith([&] {
            execSql(other, S("UPDATE T_房台库 SET 房台状态代码 = 8 WHERE 房台代码 = :c"), {{S("c"), kRoom}});
            return true;
        });
        f->ToolButton1Click();
        QCOMPARE(script.lastMessage(), kStateChanged);
        QCOMPARE(script.records.last().icon, MsgIcon::Error);
        // The screen closes with mrOk even though the placing was refused; the order is not lost,
        // because its lines stay pending on the bill.
        QCOMPARE(f->result(), int(mrOk));
        QCOMPARE(pending(), 2);

        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = 3 WHERE 房台代码 = :c"), {{S("c"), kRoom}});
        // A new screen finds the operator's pending lines in the database, so the refused order
        // can be placed from there.
        auto again = screen();
        QCOMPARE(again->ADOQueryConsume->recordCount(), 2);
        script.answerYes();
        again->ToolButton1Click();
        QCOMPARE(pending(), 0);
        QCOMPARE(lines(S("出品状态 = '刚落单'")), 2);
    }

    void closingDropsOwnLinesOnly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow(" 取消 ") << "cancel";
        QTest::newRow("close key") << "close";
        QTest::newRow("closed from outside") << "outside";
    }
    void closingDropsOwnLinesOnly()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, how);
        Order theirs{S("0402")};
        theirs.ordererName = S("李红");
        theirs.ordererId = S("000002");
        QCOMPARE(orderDish(db, bill, theirs), 0);
        QCOMPARE(orderDish(db, bill, theirs), 0);
        dlg::Script script;
        auto f = screen();
        addByEnter(f.get(), S("0101"));
        addByEnter(f.get(), S("0501"));
        script.onModal([](QDialog *d) { static_cast<TfrmSelectGroupMenu *>(d)->SpeedButtonOKClick(); });
        addByEnter(f.get(), S("0701"));
        // Two single items and a set meal of three lines.
        QCOMPARE(pending(), 5);
        if (how == QLatin1String("cancel")) f->ToolBtnCancelClick();
        else if (how == QLatin1String("close")) {
            script.answerYes();
            f->reject();
            QCOMPARE(script.lastMessage(), S("有未落单的菜品，确定放弃吗？"));
        }
        else {
            // Ends the running dialog through done(), without calling reject() as the close key
            // does. The operator's lines have to be dropped on this path too.
            script.onModal([](QDialog *d) { d->done(mrCancel); });
            QCOMPARE(dlg::showModal(f.get()), int(mrCancel));
        }
        QCOMPARE(f->result(), int(mrCancel));
        QCOMPARE(pending(), 0);
        QCOMPARE(pending(S("000002")), 2);
    }

    // Esc with unplaced lines asks first: No (the answer Enter gives) keeps
    // the screen and the lines. Without lines it closes at once.
    void escapeAsksBeforeDropping()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        {
            auto empty = screen();
            empty->show();
            // The key goes to the widget with the focus, as it would for a user, and has to find
            // its way from there to the dialog.
            QTest::keyClick(empty->focusWidget(), Qt::Key_Escape);
            QCOMPARE(empty->result(), int(mrCancel));
            QCOMPARE(script.messages(), QStringList());
        }
        auto f = screen();
        f->show();
        addByEnter(f.get(), S("0101"));
        addByEnter(f.get(), S("0501"));
        script.answerNo();
        QTest::keyClick(f->focusWidget(), Qt::Key_Escape);
        // The whole list is compared: one question, and nothing else was said.
        QCOMPARE(script.messages(), QStringList{S("有未落单的菜品，确定放弃吗？")});
        QVERIFY(f->isVisible());
        QCOMPARE(pending(), 2);
        script.answerYes();
        QTest::keyClick(f->focusWidget(), Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(mrCancel));
        QCOMPARE(pending(), 0);
    }

    // By keyboard alone: the screen opens in the code box, an item goes in
    // with Enter in each box, and the key on " 落单 " places the order.
    void keyboardOrdering()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        auto f = screen();
        f->show();
        QCOMPARE(f->focusWidget(), f->EditMenuID);
        // The first two digits choose the category (and clear the box).
        QTest::keyClicks(f->focusWidget(), S("01"));
        QCOMPARE(f->focusWidget(), f->EditMenuID);
        // Enter moves the focus on, so the three texts land in the code, kind and count boxes in
        // turn. The 2 has to replace the 1 standing in the count box: the last check wants a
        // quantity of 2, not 12.
        for (const QString &typed : {S("0101"), S("0"), S("2")}) {
            QTest::keyClicks(f->focusWidget(), typed);
            QTest::keyClick(f->focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(pending(), 1);
        QCOMPARE(f->focusWidget(), f->EditMenuID);
        QVERIFY(f->ToolButton1->text().contains(S("F12")));
        // An optional picture for a person to look at; the test result does not depend on it.
        if (qEnvironmentVariableIsSet("KTV_SCREENSHOT_DIR"))
            f->grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + S("/ordering-keyboard.png"));
        script.answerYes();
        QTest::keyClick(f->focusWidget(), Qt::Key_F12);
        QCOMPARE(script.lastMessage(), S("是否【确认】落单？"));
        QCOMPARE(f->result(), int(mrOk));
        QCOMPARE(pending(), 0);
        QCOMPARE(lines(S("出品状态 = '刚落单' AND 数量 = 2")), 1);
    }

    void totalsByMode()
    {
        KTV_REQUIRE_ENGINE();
        setManager(S("000011"), S("黄志强"));
        // An ordinary sale on a bill that then receives a gift, both by the same operator, so only
        // the kind can tell the two apart.
        Order sale{S("0501")};
        sale.ordererName = S("黄志强");
        sale.ordererId = S("000011");
        QCOMPARE(orderDish(db, bill, sale), 0);
        dlg::Script script;
        auto gifts = screen(2);
        addByEnter(gifts.get(), S("0101"), S("2"));
        QCOMPARE(lines(S("提赠方式代码 = 1 AND 提赠人代码 = '000011'")), 1);
        // The label adds up quantities, not lines: one gift line of 2 pieces at 25.00 gives 2 and
        // 50.00. The sale of 28.00 is in the list but not in these totals, and the cashier's
        // screen below counts the other way round.
        QCOMPARE(gifts->LabelOrderedCount->text(), S("已点数量：2"));
        QCOMPARE(gifts->EditSumMoney->text(), S("50.00"));
        QCOMPARE(gifts->ADOQueryConsume->recordCount(), 2);
        auto sales = screen(0);
        QCOMPARE(sales->LabelOrderedCount->text(), S("已点数量：1"));
        QCOMPARE(sales->EditSumMoney->text(), S("28.00"));
        execSql(db, S("DELETE FROM T_消费明细库"));
        // The rows were deleted behind the screen's back, so it is told to count again. With
        // nothing left both totals go blank instead of showing 0.
        sales->UpdateOrderedTotals();
        QCOMPARE(sales->LabelOrderedCount->text(), S("已点数量："));
        QCOMPARE(sales->EditSumMoney->text(), QString());
    }

    void giftRefusedByProcedureOnScreen()
    {
        KTV_REQUIRE_ENGINE();
        setManager(S("000011"), S("黄志强"));
        dlg::Script script;
        auto f = screen(2);
        choose(f.get(), S("0801"));   // cigarettes may not be given
        // Only the count is answered: on the manager's screen the manager is the giver and no
        // picker is needed.
        script.onModal(inputCount(S("1")));
        f->ToolButton3Click();
        QCOMPARE(script.lastMessage(), S("点单失败！此菜品不允许赠送。"));
        QCOMPARE(lines(), 0);
    }

    void giftChecks_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("giver");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("rc");
        QTest::newRow("within the allowance") << "0201" << 1 << 1 << "000011" << "" << 0;
        QTest::newRow("item may not be given") << "0801" << 1 << 1 << "000011" << "" << 7;
        QTest::newRow("giver without the gift right") << "0101" << 1 << 1 << "000012" << "" << 7;
        QTest::newRow("no giver") << "0101" << 1 << 1 << "" << "" << 7;
        // One piece of 0201 fits into the allowance of 1000.00, two do not. The next row reaches
        // the same total with one pending piece and one new one.
        QTest::newRow("beyond the allowance") << "0201" << 2 << 1 << "000011" << "" << 7;
        QTest::newRow("pending gifts count") << "0201" << 1 << 1 << "000011" << "pending" << 7;
        // 990.00 already given plus 25.00 makes 1015.00, over the allowance of 1000.00.
        QTest::newRow("allowance used by placed gifts") << "0101" << 1 << 1 << "000011" << "used" << 7;
        QTest::newRow("listed item within its count") << "0602" << 1 << 1 << "000011" << "list" << 0;
        // The giver's row has 可赠数量 1 and 限制数量 5. Two pieces are refused, so it is the 1 that
        // decides.
        QTest::newRow("listed item beyond its count") << "0602" << 2 << 1 << "000011" << "list" << 7;
        // Without a list this giver may give 0101; as soon as a list exists, items missing from it
        // are refused.
        QTest::newRow("item not on the giver's list") << "0101" << 1 << 1 << "000011" << "list" << 7;
        // The limit now follows the bill's consumption, and this bill has no lines yet.
        QTest::newRow("share of the bill") << "0101" << 1 << 1 << "000011" << "share" << 7;
        QTest::newRow("commission without earner") << "0101" << 1 << 2 << "" << "" << 6;
        QTest::newRow("commission") << "0101" << 1 << 2 << "000013" << "" << 0;
        QTest::newRow("count below 1") << "0101" << 0 << 0 << "" << "" << 4;
        QTest::newRow("item not on sale") << "0101" << 1 << 0 << "" << "off" << 3;
    }
    void giftChecks()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, setup);
        if (setup == QLatin1String("pending")) {
            // The pending gift was entered by another operator, 000002, for the same giver. The
            // allowance must be counted by giver, whoever keys the gift in.
            Order g{S("0201"), 1, 1, S("黄志强"), S("000011")};
            g.ordererId = S("000002");
            QCOMPARE(orderDish(db, bill, g), 0);
        }
        if (setup == QLatin1String("used")) execSql(db, S("UPDATE T_高级经营权限人 SET 已赠送金额 = 990 WHERE 员工代码 = '000011'"));
        if (setup == QLatin1String("list"))
            execSql(db, S("INSERT INTO T_赠送人可赠菜品库 (赠送人代码, 菜品代码, 限制数量, 可赠数量) VALUES ('000011', '0602', 5, 1)"));
        if (setup == QLatin1String("share")) execSql(db, S("UPDATE T_经营参数 SET 赠送限额方式 = 1"));
        if (setup == QLatin1String("off")) execSql(db, S("UPDATE T_菜品库 SET 启用状态 = 0 WHERE 菜品代码 = '0101'"));
        QFETCH(QString, item);
        QFETCH(int, count);
        QFETCH(int, kind);
        QFETCH(QString, giver);
        // Counted after the setup, because the "pending" case has already put a line on the bill.
        const int before = lines();
        const int rc = orderDish(db, bill, {item, count, kind, S("某人"), giver});
        // The sale flag is restored before the checks, since a failing one leaves the function and
        // init() does not touch this column.
        if (setup == QLatin1String("off")) execSql(db, S("UPDATE T_菜品库 SET 启用状态 = 1 WHERE 菜品代码 = '0101'"));
        QTEST(rc, "rc");
        QCOMPARE(lines(), before + (rc == 0 ? 1 : 0));
    }

    // A cancelled picker leaves the following adds ordinary orders.
    void cancelledPickerLeavesOrdinaryOrder()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        auto f = screen();
        choose(f.get(), S("0101"));
        f->EditULType->setText(S("1"));
        script.modalResult(mrCancel);
        // Confirming kind 1 opens the picker. Cancelling it must take both the box and CurULType
        // back to 0, or the next item would go out as a gift without a giver.
        f->EditULTypeKeyDown();
        QCOMPARE(f->EditULType->text(), S("0"));
        QCOMPARE(f->CurULType, 0);
        script.onModal(inputCount(S("1")));
        script.modalResult(mrCancel);
        f->ToolButton3Click();
        QCOMPARE(lines(), 0);
        QCOMPARE(f->CurULType, 0);
        addByEnter(f.get(), S("0101"));
        QCOMPARE(lines(S("提赠方式代码 = 0 AND 提赠人代码 = ''")), 1);
        // In the cashier's mode an item that may not be given is refused before the picker.
        choose(f.get(), S("0801"));
        script.onModal(inputCount(S("1")));
        f->ToolButton3Click();
        // The screen's own message, without the 点单失败！ that the procedure's refusal carries. Only
        // the count dialog was queued, so the refusal has to come before a person is asked for.
        QCOMPARE(script.lastMessage(), S("此菜品不允许赠送。"));
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(lines(), 1);
    }

    void giftCardConfirmation_data()
    {
        QTest::addColumn<QString>("card");   // the card on the reader; "-" no card routine, "" prompt cancelled
        QTest::addColumn<int>("added");
        QTest::newRow("no card routine") << "-" << 0;
        QTest::newRow("prompt cancelled") << "" << 0;
        QTest::newRow("another manager's card") << "000012" << 0;
        QTest::newRow("the giver's card") << "000011" << 1;
    }
    void giftCardConfirmation()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, card);
        execSql(db, S("UPDATE T_经营参数 SET 启用收银赠送需权限卡 = 1"));
        // Without this assignment the hook stays null, as init() left it, and a gift that needs a
        // card is refused outright.
        if (card != QLatin1String("-")) TfrmOrderDish::ConfirmGiverCard = confirmGiverByManagerCard;
        dlg::Script script;
        auto f = screen();
        choose(f.get(), S("0101"));
        script.onModal(inputCount(S("1")));
        // The dialogs come in this order: count, giver, card. The picked giver is 000011, so only
        // that card can confirm.
        script.onModal(pickMan(S("000011")));
        QString prompt;
        script.onModal([&](QDialog *d) {
            prompt = d->objectName();
            auto *wait = static_cast<TfrmInsertICWait *>(d);
            if (card.isEmpty()) return wait->done(mrCancel);
            wait->CardNo = card;
            wait->done(mrOk);
        });
        f->ToolButton3Click();
        QTEST(lines(S("提赠方式代码 = 1")), "added");
        // Without a card routine the prompt must not open; its handler is then left unused and the
        // name stays empty.
        QCOMPARE(prompt, card == QLatin1String("-") ? QString() : S("TfrmInsertICWait"));
        QFETCH(int, added);
        // A confirmed gift leaves the kind at 1, a refused one puts it back to 0, which happens to
        // equal the number of lines added.
        QCOMPARE(f->CurULType, added);
        if (!added) QCOMPARE(script.lastMessage(), S("赠送须由赠送人【黄志强】刷经理权限卡确认。"));
    }

    // Placed lines reach their departments through the view the stations poll.
    void placedLinesReachProduction()
    {
        KTV_REQUIRE_ENGINE();
        dlg::Script script;
        Order gift{S("0602"), 1, 1, S("黄志强"), S("000011")};
        QCOMPARE(orderDish(db, bill, gift), 0);
        Order theirs{S("0402")};
        // A pending line of a second operator on the same bill, to show that placing leaves it
        // alone.
        theirs.ordererId = S("000002");
        QCOMPARE(orderDish(db, bill, theirs), 0);
        auto f = screen();
        addByEnter(f.get(), S("0101"), S("2"));
        // The requirement and the instant sale below act on the current line, so the cursor is
        // moved to the one just added.
        f->ADOQueryConsume->last();
        for (QAction *a : f->PopupMenuMarkNeed->actions())
            if (a->text() == S("加冰")) a->trigger();
        addByEnter(f.get(), S("0501"));
        addByEnter(f.get(), S("0404"));
        f->ADOQueryConsume->last();
        script.answerYes();
        f->BtnInstantSellClick();
        QCOMPARE(f->ADOQueryConsume->field(S("现卖否")).asInt(), 1);
        // Nothing pending is on the bill's print.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM V_消费明细统计 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 0);
        script.answerYes();
        f->ToolButton1Click();
        QCOMPARE(f->result(), int(mrOk));
        QCOMPARE(pending(), 0);

        // Reads one department's view and writes the rows as item, count and requirement, so two
        // pieces of 0101 with ice become "0101x2加冰".
        const auto station = [&](const QString &dept) {
            QStringList items;
            Dataset v(db);
            v.setSql(S("SELECT 菜品代码, 数量, 出品要求 FROM V_刚落单菜品明细 WHERE 出品部门代码 = :d ORDER BY 落单序号"));
            v.bind(S("d"), dept);
            v.open();
            for (v.first(); !v.eof(); v.next())
                items << S("%1x%2%3").arg(v.field(0).asTrimmed()).arg(v.field(1).asInt()).arg(v.field(2).asTrimmed());
            return items;
        };
        QCOMPARE(station(S("000002")), QStringList{S("0101x2加冰")});
        QCOMPARE(station(S("000001")), QStringList{S("0501x1")});
        QCOMPARE(station(S("000003")), QStringList{S("0602x1")});
        // Sold on the spot, so there is nothing to produce: the line appears in none of the
        // department lists above, yet it belongs to the order and to the bill.
        QCOMPARE(lines(S("菜品代码 = '0404' AND 出品状态 = '不出品'")), 1);
        // The gift and the three lines from the screen share the first order number, although the
        // gift was entered through the procedure.
        QCOMPARE(lines(S("明细号 = '1'")), 4);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM V_消费明细统计 WHERE 帐单号 = :b"), {{S("b"), bill}}).toInt(), 4);
        // The gift is charged to its giver when placed.
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'"))).cents(), 8800);
        // The other operator's line waits for its own order, which gets the next number.
        QCOMPARE(pending(S("000002")), 1);
        QCOMPARE(commitOrder(db, bill, kRoom, S("李红"), S("000002")), 0);
        QCOMPARE(lines(S("明细号 = '2'")), 1);
        QString reason;
        // Nothing of this operator is pending any more, so there is no third order and the
        // procedure returns 3.
        QCOMPARE(commitOrder(db, bill, kRoom, S("李红"), S("000002"), &reason), 3);
    }

    void instantPayPlacing_data()
    {
        QTest::addColumn<int>("flowMode");
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("rc");
        QTest::addColumn<QString>("state");
        // The amount, in whole units, that the clerk has to account for after placing.
        QTest::addColumn<int>("debt");
        // Two pieces of 0101 at the hall price of 15.00 make 30.
        QTest::newRow("order clerk collects") << 0 << 2000 << 0 << "刚落单" << 30;
        QTest::newRow("food runner collects") << 1 << 2000 << 0 << "刚落单" << 0;
        QTest::newRow("released by the cashier") << 2 << 2000 << 0 << "待付款" << 30;
        // 30 is over the cap of 20, so placing is refused: the lines stay pending with an empty
        // state and the clerk owes nothing.
        QTest::newRow("over the clerk's cap") << 0 << 20 << 6 << "" << 0;
        QTest::newRow("no cap") << 0 << 0 << 0 << "刚落单" << 30;
    }
    void instantPayPlacing()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, flowMode);
        QFETCH(int, cap);
        execSql(db, S("UPDATE T_经营参数 SET 即付款流程模式 = :m"), {{S("m"), flowMode}});
        execSql(db, S("UPDATE T_点单员 SET 落单金额上限 = :c WHERE 员工代码 = '000010'"), {{S("c"), cap}});
        QCOMPARE(openRoom(db, kHall), 0);
        const QString hallBill = billOf(db, kHall);
        Order o{S("0101"), 2};
        o.room = kHall;
        o.ordererName = S("郑敏");
        o.ordererId = S("000010");
        QCOMPARE(orderDish(db, hallBill, o), 0);
        // A gift in the same order. The expected debt stays at the 30 of the sale, so the gift
        // adds nothing to it, but the line is marked unpaid like the other.
        Order g{S("0404"), 1, 1, S("黄志强"), S("000011")};
        g.room = kHall;
        g.ordererId = S("000010");
        QCOMPARE(orderDish(db, hallBill, g), 0);
        QTEST(commitOrder(db, hallBill, kHall, S("郑敏"), S("000010")), "rc");
        QFETCH(QString, state);
        QCOMPARE(lines(S("菜品代码 = '0101' AND 出品状态 = '%1'").arg(state)), 1);
        QCOMPARE(lines(S("付款状态 = '未付款'")), state.isEmpty() ? 0 : 2);
        QFETCH(int, debt);
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 当前落单金额 FROM T_点单员 WHERE 员工代码 = '000010'"))).cents(), debt * 100);
    }

    void autoOrderPlanOnOpening()
    {
        KTV_REQUIRE_ENGINE();
        execSql(db, S("UPDATE T_经营参数 SET 启用开台后自动落单 = 1"));
        QCOMPARE(openRoom(db, S("000037")), 0);   // VIP1 with the welcome fruit plan
        const QString vipBill = billOf(db, S("000037"));
        Dataset l(db);
        l.setSql(S("SELECT * FROM T_消费明细库 WHERE 帐单号 = :b"));
        l.bind(S("b"), vipBill);
        // open() returns the number of rows, so this also checks that the plan ordered exactly one
        // line.
        QCOMPARE(l.open(), 1);
        QCOMPARE(l.field(S("菜品代码")).asTrimmed(), S("0601"));
        QCOMPARE(l.field(S("提赠方式代码")).asInt(), 1);
        QCOMPARE(l.field(S("提赠人代码")).asTrimmed(), S("000011"));
        QCOMPARE(l.field(S("出品状态")).asTrimmed(), S("刚落单"));
        QCOMPARE(l.field(S("明细号")).asTrimmed(), S("1"));
        // The plan's gift of 128.00 is charged to its giver at opening, because the line is placed
        // at once and does not wait as pending.
        QCOMPARE(Money::fromVariant(scalar(db, S("SELECT 已赠送金额 FROM T_高级经营权限人 WHERE 员工代码 = '000011'"))).cents(), 12800);
        // A plan the giver can no longer afford orders nothing, and the room still opens.
        execSql(db, S("UPDATE T_高级经营权限人 SET 已赠送金额 = 1000 WHERE 员工代码 = '000011'"));
        QCOMPARE(openRoom(db, S("000038")), 0);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), billOf(db, S("000038"))}}).toInt(), 0);
        QCOMPARE(scalar(db, S("SELECT 房台状态代码 FROM T_房台库 WHERE 房台代码 = '000038'")).toInt(), 3);
    }

    // Two stations on one bill at the same moment: the ceiling, the
    // eight-line limit and a giver's allowance still hold.
    void twoStationsAtOnce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("ceiling") << "ceiling";
        QTest::newRow("eight lines") << "lines";
        QTest::newRow("gift allowance") << "gift";
    }
    void twoStationsAtOnce()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, mode);
        // The ceiling is set in all three modes, but orderDish() does not ask it; only the placing
        // in the "ceiling" mode runs into it.
        execSql(db, S("UPDATE T_帐单库 SET 启用消费限制 = 1, 消费限制金额 = 100 WHERE 帐单号 = :b"), {{S("b"), bill}});
        // Comes before the stations are started, since a child process takes over the environment
        // its parent has at that moment.
        tdb->applyEnvironment();
        test::Installation inst({S("libAmbrel.so")});
        QList<QStringList> args;
        // For the line limit both stations work as operator 000009, because the limit is counted
        // per operator. Two operators with six lines each would both stay under eight and prove
        // nothing.
        for (const char *op : {"000001", "000002"})
            args << QStringList{mode, mode == QLatin1String("lines") ? S("000009") : S(op), bill, kRoom, inst.dir()};
        QList<QByteArray> outputs;
        runStations(args, &outputs);
        if (QTest::currentTestFailed()) return;
        QList<int> results;
        for (const QByteArray &out : outputs)
            for (const QByteArray &l : out.split('\n'))
                if (!l.trimmed().isEmpty()) results << l.trimmed().toInt();
        if (mode == QLatin1String("gift")) {
            // The giver's allowance covers one of the two gifts.
            std::sort(results.begin(), results.end());
            QCOMPARE(results, (QList<int>{0, 7}));
            QCOMPARE(lines(S("提赠方式代码 = 1 AND 提赠人代码 = '000011'")), 1);
        } else if (mode == QLatin1String("ceiling")) {
            std::sort(results.begin(), results.end());
            // Each station has three lines of 25.00, together 75.00. One order fits under 100, the
            // second would bring 150 and gets code 4; its three lines stay pending.
            QCOMPARE(results, (QList<int>{0, 4}));
            QCOMPARE(Money::fromVariant(scalar(db, S("SELECT SUM(金额) FROM T_消费明细库 WHERE COALESCE(明细号, '') <> ''"))).cents(), 7500);
            QCOMPARE(lines(S("COALESCE(明细号, '') = ''")), 3);
        } else {
            // 6 + 6 = 12 attempts: eight pass, and the other four return code 8.
            QCOMPARE(int(results.count(0)), 8);
            QCOMPARE(int(results.count(8)), 4);
            QCOMPARE(pending(S("000009")), 8);
        }
    }

    // Twenty stations, each placing orders of one line back to back, on one
    // bill or each on a bill of its own: every line is placed exactly once,
    // each order under a number of its own, and no station sees an error.
    void twentyStations_data()
    {
        QTest::addColumn<bool>("oneBill");
        QTest::newRow("one bill") << true;
        QTest::newRow("twenty bills") << false;
    }
    void twentyStations()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, oneBill);
        constexpr int kStations = 20, kOrders = 10;
        QStringList rooms{kRoom};
        for (int i = 1; i < kStations; ++i) {
            // Six digits counting on from kRoom: i = 1 gives 000014 and i = 19 gives 000032. kRoom
            // itself is open already, so the loop starts at 1.
            const QString room = QStringLiteral("%1").arg(13 + i, 6, 10, QLatin1Char('0'));
            if (!oneBill) QCOMPARE(openRoom(db, room), 0);
            rooms << room;
        }
        tdb->applyEnvironment();
        test::Installation inst({S("libAmbrel.so")});
        QList<QStringList> args;
        for (int i = 0; i < kStations; ++i) {
            const QString room = oneBill ? kRoom : rooms[i];
            // Station 3 works as operator 900003. Each needs a code of its own, because placing
            // takes the operator's pending lines on the bill, and on the shared bill one station
            // would otherwise place another's.
            args << QStringList{S("orders"), QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0')), billOf(db, room), room,
                                inst.dir()};
        }
        QList<QByteArray> outputs;
        runStations(args, &outputs);
        if (QTest::currentTestFailed()) return;
        // One line for each order, first the code of ordering and then that of placing. Any
        // refusal or lost order changes the list.
        for (const QByteArray &out : outputs) QCOMPARE(out.split('\n'), QByteArrayList(kOrders, "0 0"));
        const int all = kStations * kOrders;
        QCOMPARE(lines(), all);
        QCOMPARE(lines(S("COALESCE(明细号, '') <> '' AND 出品状态 = '刚落单'")), all);
        // Line numbers must be unique across the bills too, so the 200 lines need 200 different
        // ones.
        QCOMPARE(scalar(db, S("SELECT COUNT(DISTINCT 落单序号) FROM T_消费明细库")).toInt(), all);
        // Order numbers start again on each bill, so the pair of bill and number is what has to be
        // unique. The alias after the subquery is needed because some engines reject a derived
        // table without a name.
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM (SELECT DISTINCT 帐单号, 明细号 FROM T_消费明细库) o")).toInt(), all);
        for (int i = 0; i < kStations; ++i)
            QCOMPARE(lines(QStringLiteral("点菜人代码 = '9%1'").arg(i, 5, 10, QLatin1Char('0'))), kOrders);
        if (!oneBill)
            for (const QString &room : rooms)
                QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b"), {{S("b"), billOf(db, room)}}).toInt(),
                         kOrders);
    }

    // The clock setting is static and would otherwise stay fixed after this class.
    void cleanupTestCase() { Clock::useSystem(); }
};

// A station of its own process: with "ceiling" it adds three lines, says
// ready, waits and places them; with "lines" it says ready, waits and adds
// six lines; with "gift" it says ready, waits and adds one gift of 000011; with "orders" it says ready, waits and places ten orders of one
// line each. It prints the return values; an error ends it with code 5.
static int station(const QStringList &args)
{
    // args[0] is the program and args[1] the switch; the rest comes in the order in which the
    // tests build their lists.
    const QString mode = args[2], op = args[3], bill = args[4], room = args[5];
    setProgramDirForTests(args[6]);
    registerAllProcedures();
    TDModCore dm;
    if (!dm.ConnectDatabase()) return 3;
    const QSqlDatabase db = dm.ADOConnection;
    Order o{S("0101")};
    o.ordererName = S("站点");
    o.ordererId = op;
    o.room = room;
    const bool ceiling = mode == QLatin1String("ceiling");
    // These lines go in before the station reports ready, so that placing is the only step left
    // for the contest. Three lines of 25.00 stay under the ceiling of 100 on their own.
    if (ceiling)
        for (int i = 0; i < 3; ++i)
            if (orderDish(db, bill, o) != 0) return 4;
    printf("ready\n");
    // Output to a pipe is buffered in blocks. Without the flush the parent would wait for "ready"
    // while this process waits for "go", and neither would move on.
    fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    if (ceiling) {
        printf("%d\n", commitOrder(db, bill, room, o.ordererName, op));
    } else if (mode == QLatin1String("gift")) {
        // Filled by position, in the order in which Order declares its fields.
        printf("%d\n", orderDish(db, bill, {S("0201"), 1, 1, S("黄志强"), S("000011"), o.ordererName, op, room}));
    } else if (mode == QLatin1String("orders")) {
        try {
            for (int i = 0; i < 10; ++i) {
                // Ordered in a statement of its own: as two arguments of one printf the calls
                // could run in either order, and placing might come before there is a line to
                // place.
                const int ordered = orderDish(db, bill, o);
                printf("%d %d\n", ordered, commitOrder(db, bill, room, o.ordererName, op));
            }
        } catch (const DbError &e) {
            // The error text goes to the error stream, which runStations() shows when the exit
            // code is not 0, and so stays out of the results.
            fprintf(stderr, "%s\n", qPrintable(e.detail()));
            return 5;
        }
    } else {
        // The loop goes on after a refusal, so six codes are printed in any case and the parent
        // can count them.
        for (int i = 0; i < 6; ++i) printf("%d\n", orderDish(db, bill, o));
    }
    return 0;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Must be decided before the test object takes over: the children are this same program, and
    // qExec() would not know the switch.
    if (args.size() == 7 && args[1] == QLatin1String("--station")) return station(args);
    TstOrdering t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_ordering.moc"
