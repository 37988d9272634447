// The configuration program's tables the other programs read: business
// parameters, pay types, currencies, account companies, card classes,
// public-relations groups and card classes, commissions and promotions.
#include "config/DataModule.h"
#include "config/FormCCHeadTop.h"
#include "config/FormConsumeLargessConditionSet.h"
#include "config/FormConsumeLargessSet.h"
#include "config/FormMain.h"
#include "config/FormMoneySet.h"
#include "config/FormPayType.h"
#include "config/FormRegAccountCorp.h"
#include "config/FormStartEndTimeSet.h"
#include "config/FormSysParameter.h"
#include "config/FormUpMoneyDeptSet.h"
#include "config/FormUpMoneyManSet.h"
#include "config/FromMemberCardClass.h"
#include "shared/FormSelectMan.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/TestVenue.h"
#include <QAbstractButton>
#include <QtTest>

using namespace ktv;
using namespace ktv::config;
using ktv::test::S;
using ktv::test::count;
using ktv::test::money;
using ktv::test::text;
using ktv::test::type;
using ktv::test::retype;

namespace {
// The fourteen choice groups: object name, column, items, stored value of item i.
struct Choice {
    const char *group;
    const char *column;
    // Also clamps the test rows: qMin(item, items - 1) turns item 2 into 1 for a two-item group,
    // so one data row can serve groups of both sizes.
    int items;
    // Added to the item index to get the stored number: item 2 of a price set is stored as 3, item
    // 2 of a group with offset 0 as 2. A stored 0 therefore matches no item of a price set, which
    // parameterOutOfRangeKept uses.
    int offset;   // 1 for the price sets
};
// parameterChoices compares the form's group count with a literal 14 and not with this table's
// length, so a new group has to be added here and counted there.
const Choice kChoices[] = {
    {"RadioGroup_AccountUnitPrintPlan", "打印结帐方式", 2, 0},  {"RadioGroup_InstantPayExecPrice", "大厅菜品执行单价", 3, 1},
    {"RadioGroup_RoomExecPrice", "包房菜品执行单价", 3, 1},      {"RadioGroup_LargessMoneyPeriod", "赠送额有效期限", 2, 0},
    {"RadioGroup_UpMoneySumType", "提成额计算方式", 2, 0},       {"RadioGroup_LowMoneySumType", "最低消费计算方式", 2, 0},
    {"RadioGroup_FullLowAgioType", "满最低消费打折方案", 3, 0},  {"RadioGroup_UnFullLowAgioType", "不满最低消费打折方案", 3, 0},
    {"RadioGroup_ActMoneySumTtype", "节目费计算方式", 2, 0},     {"RadioGroup_InstantPayPlan", "即付款流程模式", 3, 0},
    {"RadioGroup_ConsumeLargessType", "消费赠送执行方式", 2, 0}, {"RadioGroup_LargessLevelType", "赠送限额方式", 2, 0},
    {"RadioGroup_RoomCustemPlan", "房台封顶消费限制方案", 2, 0}, {"RadioGroupPriceExecMod", "菜品单价执行模式", 3, 0},
};
// Reads one column of the parameter row straight from the database, past the form's dataset, so it
// shows only what was really posted. The column name is pasted into the SQL because an identifier
// cannot be bound; pass fixed names only.
int parameter(const QSqlDatabase &db, const char *column)
{
    return count(db, S("SELECT %1 FROM T_经营参数 WHERE ID = 1").arg(S(column)));
}
} // namespace

// Each test opens its own venue, and the codes and row counts it expects depend on the demo flag.
// With demo data the next card class is "000002", while the tests that pass false start from
// "000001" or "01".
class TstConfigTables : public test::VenueTest<TDMod> {
    Q_OBJECT

    void openAdminVenue(bool demo = true) { openVenue({.demo = demo, .userId = S("000008"), .userName = S("孙伟")}); }

private slots:
    void initTestCase() { KTV_REQUIRE_ENGINE(); }
    // Qt Test calls this after every test function and every data row, even when a failed check
    // has returned early. The forms are locals of the tests, so they are already destroyed when
    // the venue closes.
    void cleanup() { closeVenue(); }

    // Each group stores its item (the price sets item + 1) and shows it again.
    void parameterChoices_data()
    {
        QTest::addColumn<int>("item");
        QTest::newRow("first items") << 0;
        QTest::newRow("last items") << 2;
    }
    void parameterChoices()
    {
        QFETCH(int, item);
        openAdminVenue();
        dlg::Script script;
        {
            // The inner block destroys this form before a second one is built on the same shared
            // dataset.
            TfrmSysParameter f(nullptr);
            QCOMPARE(f.RadioGroups.size(), 14);
            for (const Choice &c : kChoices) {
                DBRadioGroup *g = f.group(c.group);
                // QVERIFY2 returns from the test on a null group, so the lines below never
                // dereference it; the group's name becomes the failure message.
                QVERIFY2(g, c.group);
                QCOMPARE(g->binding()->field(), S(c.column));
                g->choose(qMin(item, c.items - 1));
            }
            f.BtnOK->click();
            QVERIFY(!f.isVisible());
            QCOMPARE(f.result(), int(mrOk));
        }
        // With item 2, 包房菜品执行单价 must hold 2 + 1 = 3, while a two-item group such as 提成额计算方式 must
        // hold qMin(2, 1) + 0 = 1.
        for (const Choice &c : kChoices) QCOMPARE(parameter(db, c.column), qMin(item, c.items - 1) + c.offset);
        // The dataset belongs to the data module and outlives the first form. Closing it keeps the
        // second form from simply showing the row the first one left loaded.
        dm->ADOTableSysPare->close();
        TfrmSysParameter again(nullptr);
        for (const Choice &c : kChoices) QCOMPARE(again.group(c.group)->itemIndex(), qMin(item, c.items - 1));
        QVERIFY(script.records.isEmpty());
    }

    // A stored value outside a group's list shows no item and is kept.
    void parameterOutOfRangeKept()
    {
        openAdminVenue();
        // 7 lies past the last item (2) of the payment flow group, and 0 lies below the first
        // stored value (1) of the price set, so both ends of the range are covered.
        execSql(db, S("UPDATE T_经营参数 SET 即付款流程模式 = 7, 大厅菜品执行单价 = 0 WHERE ID = 1"));
        dlg::Script script;
        TfrmSysParameter f(nullptr);
        QCOMPARE(f.group("RadioGroup_InstantPayPlan")->itemIndex(), -1);
        QCOMPARE(f.group("RadioGroup_InstantPayExecPrice")->itemIndex(), -1);
        // Changing another group gives the save something to write. The two odd values then have
        // to survive a real post, not just a form that was closed unchanged.
        f.group("RadioGroup_RoomExecPrice")->choose(1);
        f.BtnOK->click();
        QCOMPARE(parameter(db, "即付款流程模式"), 7);
        QCOMPARE(parameter(db, "大厅菜品执行单价"), 0);
        QCOMPARE(parameter(db, "包房菜品执行单价"), 2);
    }

    void parameterFields()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmSysParameter f(nullptr);
        // The state after checkout: free or paid but not left, nothing else.
        QCOMPARE(f.LookupRoomState->count(), 2);
        f.LookupRoomState->selectKey(S("0"));
        QCOMPARE(f.LookupRoomState->keyValue(), S("0"));
        // Percentages take 0 to 100 only.
        DBEdit *rate = f.field(S("服务费率"));
        QVERIFY(rate);
        rate->selectAll();
        // The field is emptied first because each key is judged by the text it would produce
        // together with what is already there.
        QTest::keyClick(rate, Qt::Key_Backspace);
        QTest::keyClicks(rate, S("150"));
        // "1" and "15" are within the range, but the last key would make 150 and is refused. The
        // next keys continue from "15" and give 15.5, which is read back below as 15.50.
        QCOMPARE(rate->text(), S("15"));
        QTest::keyClicks(rate, S(".5"));
        DBEdit *floor = f.field(S("最低折扣限制"));
        floor->selectAll();
        QTest::keyClick(floor, Qt::Key_Backspace);
        QTest::keyClicks(floor, S("100"));
        QTest::keyClicks(floor, S("0"));
        // The upper bound itself is accepted; the extra 0 would make 1000 and is dropped.
        QCOMPARE(floor->text(), S("100"));
        // The service fee counted in the minimum has its column.
        f.checkBox(S("服务费_启用入最低消费"))->click();
        type(f.field(S("场收名称")), S("新"));
        // The tree shows the page, titled.
        f.TreeView1->setCurrentItem(f.TreeView1->topLevelItem(5));
        // Top-level tree items and notebook pages share their index, so reordering one without the
        // other would show the wrong page.
        QCOMPARE(f.Notebook->currentIndex(), 5);
        QCOMPARE(f.PanelTitle->text(), S("  服务费选项"));
        // Closing with the close box asks; Cancel stays, Yes saves.
        script.answerCancel();
        // reject() runs the question before it returns, so the answer has to be queued beforehand.
        f.reject();
        QCOMPARE(script.messages(), QStringList{S("是否保存当前设置？")});
        // After Cancel the row is still being edited, so everything typed above is kept for the
        // second reject(), which saves it.
        QCOMPARE(dm->ADOTableSysPare->state(), Dataset::Edit);
        script.answerYes();
        f.reject();
        QCOMPARE(parameter(db, "结帐后房台状态"), 0);
        QCOMPARE(money(db, S("SELECT 服务费率 FROM T_经营参数")), S("15.50"));
        QCOMPARE(parameter(db, "最低折扣限制"), 100);
        QCOMPARE(parameter(db, "服务费_启用入最低消费"), 1);
        // Only the ending is compared, so the check does not depend on the name that was there
        // before typing.
        QVERIFY(text(db, S("SELECT 场收名称 FROM T_经营参数")).endsWith(S("新")));
        // 取消 drops what was typed.
        TfrmSysParameter again(nullptr);
        again.checkBox(S("启用短信平台"))->click();
        // This button discards the edit at once, unlike reject() above, which asks first.
        again.BitBtn2->click();
        QCOMPARE(parameter(db, "启用短信平台"), 0);
        QCOMPARE(again.result(), int(mrCancel));
    }

    void payTypes()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmPayType f(nullptr);
        Dataset *ds = dm->ADOTablePayType;
        QVERIFY(f.EditCode->isReadOnly() && f.EditName->isReadOnly() && f.EditClass->isReadOnly());
        // The system's pay types stay.
        QVERIFY(ds->locate(S("付款方式代码"), S("05")));
        f.BtnDelete->click();
        QCOMPARE(script.lastMessage(), PayTypeSystemText);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_付款方式 WHERE 付款方式代码 = '05'")), 1);
        // A new one: its name and class are typed until it is saved.
        f.BtnAdd->click();
        // The code is assigned by the add button and not typed. "08" holds only as long as the
        // demo data's highest pay type is 07.
        QCOMPARE(ds->value(S("付款方式代码")).toString(), S("08"));
        QVERIFY(!f.EditName->isReadOnly() && !f.EditClass->isReadOnly());
        type(f.EditName, S("微信"));
        type(f.EditClass, S("08"));
        f.BtnSave->click();
        QVERIFY(f.EditName->isReadOnly() && f.EditClass->isReadOnly());
        QCOMPARE(text(db, S("SELECT 付款方式名称 FROM T_付款方式 WHERE 付款方式代码 = '08'")), S("微信"));
        // The row just saved is still the current one, so no locate is needed. It also shows that
        // the refusal above concerns certain rows and not deleting as such.
        f.BtnDelete->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_付款方式 WHERE 付款方式代码 = '08'")), 0);
        // No code after 99.
        execSql(db, S("INSERT INTO T_付款方式 (付款方式代码, 付款方式名称, 统计分类代码) VALUES ('99', '末', '99')"));
        // The row for 99 was inserted behind the dataset's back; the requery brings it into the
        // form's view before the next code is worked out.
        ds->requery();
        f.BtnAdd->click();
        QCOMPARE(script.lastMessage(), PayTypeLimitText);
        QCOMPARE(script.records.last().icon, MsgIcon::None);
        // The refusal must leave no half-started insert behind.
        QCOMPARE(ds->state(), Dataset::Browse);
        f.reject();
    }

    void currencies()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmMoneySet f(nullptr);
        Dataset *ds = dm->ADOTableMoneySet;
        // A rate must be above 0.
        f.BtnAdd->click();
        type(f.EditName, S("欧元"));
        type(f.EditRate, S("0"));
        f.BtnSave->click();
        QCOMPARE(script.lastMessage(), RateText);
        // A refused save keeps the new row pending, so the user can correct the rate and save
        // again without retyping the name.
        QCOMPARE(ds->state(), Dataset::Insert);
        retype(f.EditRate, S("7.85"));
        f.BtnSave->click();
        QCOMPARE(money(db, S("SELECT 汇率 FROM T_汇率 WHERE 币种 = '欧元'")), S("7.85"));
        // Closing drops a half-typed rate without asking.
        QVERIFY(ds->locate(S("币种"), S("港币")));
        // retype replaces the field's content and puts the row into edit; the value is
        // deliberately never saved.
        retype(f.EditRate, S("0.5"));
        // Forgets the earlier rate message, so the emptiness check below covers the closing alone.
        script.clear();
        f.BtnOK->click();
        QVERIFY(script.records.isEmpty());
        // The stored 0.92 proves the typed 0.5 was dropped. This differs from the company form,
        // where closing with a pending row asks first.
        QCOMPARE(money(db, S("SELECT 汇率 FROM T_汇率 WHERE 币种 = '港币'")), S("0.92"));
        QCOMPARE(ds->state(), Dataset::Browse);
    }

    void companiesAndCardClasses()
    {
        openAdminVenue(false);
        dlg::Script script;
        {
            TfrmRegAccountCorp f(nullptr);
            f.BtnAdd->click();
            QCOMPARE(dm->ADOTableRegAccountCorp->value(S("客户代码")).toString(), S("000001"));
            QCOMPARE(f.focusWidget(), f.EditName);
            type(f.EditName, S("华信"));
            f.BtnSave->click();
            execSql(db, S("INSERT INTO T_记帐客户 (客户代码, 客户名称) VALUES ('000099', 'x')"));
            dm->ADOTableRegAccountCorp->requery();
            f.BtnAdd->click();
            // The next code is the highest plus one. Counting the two rows would give 000003, and
            // filling gaps would give 000002.
            QCOMPARE(dm->ADOTableRegAccountCorp->value(S("客户代码")).toString(), S("000100"));
            script.answerNo();
            f.reject();
            // Answering No drops the pending company, and closing the form also closes its
            // dataset.
            QVERIFY(!dm->ADOTableRegAccountCorp->isActive());
        }
        TfrmMemberCardClass f(nullptr);
        f.BtnAdd->click();
        QCOMPARE(dm->ADOTableMemberCardClass->value(S("类别代码")).toString(), S("01"));
        type(f.EditName, S("金卡"));
        QTest::keyClicks(f.EditRate, S("101"));
        // The third key would make 101, above 100, so the field stays at "10" and is stored as
        // 10.00.
        QCOMPARE(f.EditRate->text(), S("10"));
        f.BtnSave->click();
        QCOMPARE(money(db, S("SELECT 折扣率 FROM T_会员卡分类 WHERE 类别代码 = '01'")), S("10.00"));
        execSql(db, S("INSERT INTO T_会员卡分类 (类别代码, 类别名称) VALUES ('99', 'x')"));
        // No requery precedes this click, unlike the pay types and the companies, so the limit
        // check has to notice the 99 inserted by SQL on its own.
        f.BtnAdd->click();
        QCOMPARE(script.lastMessage(), CardClassLimitText);
        f.reject();
    }

    void publicRelations()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmCCHeadTop f(nullptr);
        QCOMPARE(f.windowTitle(), S("公关业务组设置"));
        f.CardType.add->click();
        QCOMPARE(f.CardType.ds->value(S("卡类别代码")).toString(), S("000002"));
        // The deduction is preset when the row is added. It is never typed here, yet it must reach
        // the table when the row is saved.
        QCOMPARE(f.CardType.ds->field(S("扣款额")).asMoney().toString(), S("50.00"));
        type(f.CardType.name, S("金牌公关卡"));
        f.CardType.save->click();
        QCOMPARE(money(db, S("SELECT 扣款额 FROM T_公关卡分类 WHERE 卡类别代码 = '000002'")), S("50.00"));
        f.Group.add->click();
        QCOMPARE(f.Group.ds->value(S("公关业务组代码")).toString(), S("000002"));
        // This group is left unsaved on purpose. The count of 1 after closing means that only the
        // row already present remains.
        type(f.Group.name, S("公关二组"));
        // Closing asks nothing, drops the pending group and closes both tables.
        f.BtnOK->click();
        QVERIFY(script.records.isEmpty());
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_公关业务组")), 1);
        QVERIFY(!f.Group.ds->isActive() && !f.CardType.ds->isActive());
    }

    void commissions()
    {
        openAdminVenue();
        dlg::Script script;
        {
            TfrmUpMoneyDeptSet f(nullptr);
            f.BtnAdd->click();
            QCOMPARE(dm->ADOTableUpMoneyDept->value(S("提成部门代码")).toString(), S("000002"));
            type(f.EditName, S("销售部"));
            f.BtnSave->click();
            QCOMPARE(dm->ADOTableUpMoneyMan->recordCount(), 0);   // the new department's persons
            QVERIFY(dm->ADOTableUpMoneyDept->locate(S("提成部门代码"), S("000001")));
            // The persons follow the current department: none for the one just added, one again
            // after moving back to 000001.
            QCOMPARE(dm->ADOTableUpMoneyMan->recordCount(), 1);
            f.reject();
        }
        execSql(db, S("INSERT INTO T_提成权限人 (提成人代码, 提成人姓名, 提成部门代码) VALUES ('000099', 'x', '000002')"));
        TfrmUpMoneyManSet f(nullptr);
        // The previous form showed this same dataset limited to one department. Here it must show
        // both persons, of 000001 and 000002, so that restriction must not linger.
        QCOMPARE(dm->ADOTableUpMoneyMan->recordCount(), 2);   // standing alone
        f.BtnAdd->click();
        // One above the inserted 000099, although that person belongs to another department: the
        // numbering runs across departments.
        QCOMPARE(dm->ADOTableUpMoneyMan->value(S("提成人代码")).toString(), S("000100"));
        type(f.EditName, S("新人"));
        f.LookupDept->selectKey(S("000002"));
        f.BtnSave->click();
        QCOMPARE(text(db, S("SELECT 提成部门代码 FROM T_提成权限人 WHERE 提成人代码 = '000100'")), S("000002"));
        f.reject();
    }

    // Period codes follow the highest by number, "100" after "99".
    void promotionPeriods()
    {
        openAdminVenue(false);
        dlg::Script script;
        TfrmConsumeLargessSet f(nullptr);
        // Adds one period through the dialog. The handler is registered before the click because
        // the click does not return until the modal dialog is closed. A failed QVERIFY inside the
        // handler leaves the handler only, not the test.
        const auto addPeriod = [&](const char *start, const char *end, bool instant) {
            script.onModal([=](QDialog *d) {
                auto *t = static_cast<TfrmStartEndTimeSet *>(d);
                // The box starts checked for each new period, even after one was saved unchecked.
                QVERIFY(t->CheckBox1->isChecked());
                t->DateTimePicker1->setTime(QTime::fromString(S(start), S("HH:mm:ss")));
                t->DateTimePicker2->setTime(QTime::fromString(S(end), S("HH:mm:ss")));
                t->CheckBox1->setChecked(instant);
                t->BtnOK->click();
            });
            f.BtnAddTime->click();
        };
        // Reads the codes in order of start time, not of code, so last() is the period that starts
        // latest. The start times in this test are chosen to rise with the expected codes.
        const auto codes = [&] {
            QStringList c;
            Dataset q(db);
            q.setSql(S("SELECT 代码 FROM T_消费赠送时间段 ORDER BY 开始时间"));
            q.open();
            for (; !q.eof(); q.next()) c << q.field(0).asTrimmed();
            return c;
        };
        addPeriod("12:00:00", "20:00:00", false);
        QCOMPARE(codes(), QStringList{S("01")});
        QCOMPARE(count(db, S("SELECT 启用允许即付款 FROM T_消费赠送时间段 WHERE 代码 = '01'")), 0);
        QCOMPARE(text(db, S("SELECT 截止时间 FROM T_消费赠送时间段 WHERE 代码 = '01'")), S("20:00:00"));
        // Fills 02 to 09 directly, starting at 13:02 to 13:09, so they sort between the period at
        // 12:00 and the next one at 15:00.
        for (int i = 2; i <= 9; ++i)
            execSql(db, S("INSERT INTO T_消费赠送时间段 (代码, 开始时间, 截止时间) VALUES (:c, :t, :t2)"),
                    {{S("c"), S("0%1").arg(i)}, {S("t"), S("13:0%1:00").arg(i)}, {S("t2"), S("14:00:00")}});
        addPeriod("15:00:00", "16:00:00", true);
        QCOMPARE(codes().last(), S("10"));
        execSql(db, S("INSERT INTO T_消费赠送时间段 (代码, 开始时间, 截止时间) VALUES ('99', '17:00:00', '18:00:00')"));
        addPeriod("19:00:00", "20:00:00", true);
        addPeriod("21:00:00", "22:00:00", true);
        // Two periods are added after 99 because one would prove too little. Compared as text,
        // "99" ranks above "100", so the second add would produce 100 again; by number it gives
        // 101.
        QCOMPARE(codes().mid(codes().size() - 3), (QStringList{S("99"), S("100"), S("101")}));
        f.reject();
    }

    // A condition is complete, with whole quantities from 1, before it is saved.
    void promotionConditions()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmConsumeLargessSet f(nullptr);
        Dataset *conditions = dm->ADOTableConsumeLargessCondition;
        QCOMPARE(conditions->recordCount(), 1);
        // The handler runs inside the BtnAdd click further down, so the locals it captures by
        // reference are still alive. All checks on the open editor have to be made in here.
        script.onModal([&](QDialog *d) {
            auto *c = static_cast<TfrmConsumeLargessConditionSet *>(d);
            // The list starts the insert before it opens the editor, which works on that pending
            // row.
            QCOMPARE(conditions->state(), Dataset::Insert);
            QCOMPARE(c->EditCount->text(), S("1"));
            QCOMPARE(c->EditGiftCount->text(), S("1"));
            // An unknown item: the code between 【 and 】, the focus kept.
            type(c->EditMenuCode, S("0999"));
            // The exit handler is called directly instead of moving the focus, so the focus check
            // after it shows what the handler itself did.
            c->EditMenuCodeExit();
            QCOMPARE(script.lastMessage(), S("代码为：【0999】的菜品不存在，请重新输入。"));
            QCOMPARE(c->focusWidget(), c->EditMenuCode);
            retype(c->EditMenuCode, S("0102"));
            c->EditMenuCodeExit();
            QCOMPARE(c->EditMenuName->text(), S("百威啤酒"));
            QCOMPARE(c->LabelUnit->text(), S("瓶"));
            type(c->EditGiftCode, S("0507"));
            c->EditGiftCodeExit();
            retype(c->EditCount, S("6"));
            // No giver: refused, the giver's edit focused.
            QVERIFY(!c->BtnSaveClick());
            QCOMPARE(script.lastMessage(), ConditionIncompleteText);
            QCOMPARE(c->focusWidget(), c->EditGiver);
            // A second script serves the picker opened from within this dialog. While it exists it
            // also receives the messages, which is why the quantity text below is read from it and
            // not from the outer one.
            dlg::Script inner;
            inner.onModal([](QDialog *p) {
                auto *picker = static_cast<shared::TfrmSelectMan *>(p);
                // One person is offered, in the form "code | name"; the code part is what ends up
                // in the stored condition.
                QCOMPARE(picker->entries(), QStringList{S("000011 | 黄志强")});
                picker->ListBox->setCurrentRow(0);
                picker->BtnOK->click();
            });
            c->BtnGiverClick();
            // Quantities are whole numbers from 1.
            retype(c->EditGiftCount, S("0"));
            // The giver is now set, so this refusal comes from the quantity 0 alone.
            QVERIFY(!c->BtnSaveClick());
            QCOMPARE(inner.lastMessage(), ConditionQuantityText);
            retype(c->EditGiftCount, S("2"));
            c->BtnAddClick();   // saves, then starts the next one
            QCOMPARE(conditions->state(), Dataset::Insert);
            // Drops the empty row that the add started. One condition is saved in total, which
            // takes the count from 1 to 2.
            c->BtnCancelClick();
        });
        f.BtnAdd->click();
        // All values are matched in a single query, so they must sit in the same row. The gift's
        // name was never typed; it comes from the lookup of code 0507.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_消费赠送条件 WHERE 代码 = '01' AND 菜品代码 = '0102' AND 消费数量 = 6 "
                             "AND 赠送菜品代码 = '0507' AND 赠送菜品名称 = '瓜子' AND 赠送数量 = 2 AND 赠送人代码 = '000011'")),
                 1);
        QCOMPARE(conditions->recordCount(), 2);
        // Deleting a period takes its conditions with it.
        f.BtnDeleteTime->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_消费赠送条件")), 0);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_消费赠送时间段")), 0);
        // Without the row-count guard, an empty list reports the data layer's error.
        script.clear();
        f.BtnDeleteTime->click();
        QCOMPARE(script.records.size(), 1);
        // The error icon tells this message apart from the form's own questions and notices.
        QCOMPARE(script.records.first().icon, MsgIcon::Error);
    }

    // An unfinished condition is never stored: Esc or the close box of the
    // condition editor drops it, and a pending one is checked before any
    // post the list makes (确定 → 是, a click on another period).
    void unfinishedCondition_data()
    {
        QTest::addColumn<QString>("trigger");
        // These names also select the branches below, so they must match the comparisons there
        // exactly; "other period" is handled by the final else.
        for (const char *t : {"Esc", "close box", "OK, Yes", "other period"}) QTest::newRow(t) << S(t);
    }
    void unfinishedCondition()
    {
        QFETCH(QString, trigger);
        openAdminVenue();
        // A second period is needed so that there is another row to click on.
        execSql(db, S("INSERT INTO T_消费赠送时间段 (代码, 开始时间, 截止时间) VALUES ('02', '20:00:00', '23:00:00')"));
        const int before = count(db, S("SELECT COUNT(*) FROM T_消费赠送条件"));
        dlg::Script script;
        TfrmConsumeLargessSet f(nullptr);
        // The form has to be shown for the isVisible check and for the mouse click, which needs
        // the grid's real layout.
        f.show();
        Dataset *conditions = dm->ADOTableConsumeLargessCondition;
        // Leaves the condition with an item but no gift and no giver, so it is incomplete however
        // it is then closed.
        const auto typeItemOnly = [&](TfrmConsumeLargessConditionSet *c) {
            type(c->EditMenuCode, S("0102"));
            c->EditMenuCodeExit();
            QCOMPARE(c->EditMenuName->text(), S("百威啤酒"));
        };
        if (trigger == S("Esc") || trigger == S("close box")) {
            script.onModal([&](QDialog *d) {
                auto *c = static_cast<TfrmConsumeLargessConditionSet *>(d);
                typeItemOnly(c);
                if (trigger == S("Esc")) QTest::keyClick(c, Qt::Key_Escape);
                else c->close();
            });
            f.BtnAdd->click();
            // Leaving the editor must already have cancelled the insert. The OK and Yes that
            // follow check that nothing remains to be posted.
            QCOMPARE(conditions->state(), Dataset::Browse);
            script.answerYes();
            f.BtnOK->click();
        } else {
            // The condition left pending by the editor (as before Esc dropped it).
            conditions->append();
            // The row is built without the editor. Both quantities are valid, so only the missing
            // gift and giver make it incomplete.
            conditions->setValue(S("菜品代码"), S("0102"));
            conditions->setValue(S("消费数量"), 1);
            conditions->setValue(S("赠送数量"), 1);
            if (trigger == S("OK, Yes")) {
                script.answerYes();
                f.BtnOK->click();
                // The refused save must also stop the closing, or the user could not finish the
                // condition.
                QVERIFY(f.isVisible());
            } else {
                // Clicks the centre of the second row. Leaving the current period would post its
                // pending condition, so the check must refuse the move and the period stays at 01.
                QTest::mouseClick(f.DBGridTime->viewport(), Qt::LeftButton, {},
                                  f.DBGridTime->visualRect(f.DBGridTime->model()->index(1, 0)).center());
                QCOMPARE(dm->ADOTableConsumeLargessTime->field(S("代码")).asTrimmed(), S("01"));
            }
            QCOMPARE(script.lastMessage(), ConditionIncompleteText);
            QCOMPARE(conditions->state(), Dataset::Insert);
            // Removes the pending row before the form is destroyed, so that the final count
            // reflects the refusal alone.
            conditions->cancel();
        }
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_消费赠送条件")), before);
    }

    // Every entry of the main window opens its dialog.
    void mainWindowEntries()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmMain w;
        // The order must match the rows of ListView1, since row i is expected to open entry i. The
        // loop runs over this list, so a new entry needs its class name here at the same position.
        const QStringList first = {S("TfrmSysParameter"), S("TfrmMakeMenuDept"), S("TfrmMenuTypeTotalClass"), S("TfrmMenuTypeSet"),
                                   S("TfrmMenuSet"), S("TfrmGroupMealSet"), S("TfrmAutoOrderPlanSet"), S("TfrmRoomStateSet"),
                                   S("TfrmRoomPlace"), S("TfrmRoomTypeSet"), S("TfrmRoomSet"), S("TfrmConsumeLargessSet"),
                                   S("TfrmUpMoneyDeptSet"), S("TfrmUpMoneyManSet"), S("TfrmRegAccountCorp"),
                                   S("TfrmMemberCardClass"), S("TfrmPayType"), S("TfrmRoomAutoOpenCancel"), S("TfrmMoneySet"),
                                   S("TfrmTimePriceSet"), S("TfrmCCHeadTop")};
        // No two buttons of one panel share an Alt key (twin panels may
        // repeat their captions).
        QStringList clashes;
        // Clashes are collected and not checked on the spot, so one run reports those of all
        // dialogs at the end.
        const auto checkMnemonics = [&](QDialog *d) {
            QMap<QPair<const QObject *, QChar>, QString> seen;
            for (const QAbstractButton *b : d->findChildren<QAbstractButton *>()) {
                const qsizetype amp = b->text().indexOf(QLatin1Char('&'));
                // Skips captions without an ampersand, or with nothing after it, and so avoids
                // reading past the end of the text.
                if (amp < 0 || amp + 1 >= b->text().size()) continue;
                // Upper-casing makes "&a" and "&A" the same key. The parent is part of the key, so
                // equal letters in different panels do not count as a clash.
                const QPair<const QObject *, QChar> key{b->parent(), b->text().at(amp + 1).toUpper()};
                if (seen.contains(key)) clashes << d->objectName() + S(": ") + seen[key] + S(" / ") + b->text();
                seen[key] = b->text();
            }
        };
        for (int i = 0; i < first.size(); ++i) {
            w.ListView1->setCurrentRow(i);
            // A handler serves one dialog, so it is registered anew before each double click.
            script.onModal(checkMnemonics);
            w.ListView1DblClick();
            QCOMPARE(script.records.last().objectName, first[i]);
        }
        for (int i = 0; i < 9; ++i) {
            w.ListView2->setCurrentRow(i);
            script.onModal(checkMnemonics);
            w.ListView2DblClick();
            // Rows 0 to 6 share one dialog class, row 7 opens TfrmULCSet and row 8 TfrmMakeICCard.
            QCOMPARE(script.records.last().objectName,
                     i < 7 ? S("TfrmOperUserSet") : i == 7 ? S("TfrmULCSet") : S("TfrmMakeICCard"));
            // Those seven entries also share this dataset, so it has to be closed before the next
            // one opens it.
            if (i < 7) QVERIFY(!dm->ADOTableOperUserSet->isActive());
        }
        // Zero means that each of the 21 + 9 registered handlers was used, so every double click
        // really opened a dialog.
        QCOMPARE(script.pendingModals(), 0);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(S("; "))));
        // Takes pictures only when the variable names a directory; no check depends on them. The
        // waits let the event loop paint the form before it is grabbed.
        if (!qEnvironmentVariableIsEmpty("KTV_SCREENSHOT_DIR")) {
            TfrmSysParameter f(&w);
            f.show();
            QTest::qWait(200);
            f.grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + S("/TfrmSysParameter.png"));
            f.TreeView1->setCurrentItem(f.TreeView1->topLevelItem(2));
            QTest::qWait(100);
            f.grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + S("/TfrmSysParameter-3.png"));
            f.BitBtn2->click();
        }
    }
};

// Supplies main() with an application object, which the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstConfigTables)
#include "tst_configtables.moc"
