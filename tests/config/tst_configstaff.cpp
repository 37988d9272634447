// The configuration program's people: operators of the seven kinds with
// their rights and passwords, the administrators who must remain, the
// order clerk / privileged person exclusion, giftable items and gift plans,
// and staff cards on the simulated contactless reader.
#include "config/DataModule.h"
#include "config/FormLargessMenuLibEdit.h"
#include "config/FormLargessPlanSet.h"
#include "config/FormMakeICCard.h"
#include "config/FormMenuSelect.h"
#include "config/FormOperUserSet.h"
#include "config/FormSelectUser.h"
#include "config/FormULCSet.h"
#include "config/OperatorRules.h"
#include "shared/FormInput.h"
#include "shared/FormLogon.h"
#include "platform/IniFile.h"
#include "shared/Operators.h"
#include "tests/cards/CardFixture.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/TestVenue.h"
#include <QGroupBox>
#include <QtTest>

using namespace ktv;
using namespace ktv::config;
using ktv::test::S;
using ktv::test::count;
using ktv::test::text;
using ktv::test::type;
using ktv::test::retype;

namespace {
// A column name as SQL takes it.
QString column(const QString &name) { return name.contains(QLatin1Char('/')) ? QLatin1Char('"') + name + QLatin1Char('"') : name; }

// Answers the person picker with the person of that code.
void pickPerson(dlg::Script &script, TDMod *dm, const QString &code)
{
    // Queues the answer for the next modal dialog, so it has to be called before the click that
    // opens the picker. The lambda runs after this function has returned, which is why it holds
    // the code by value. It moves the data module's personnel dataset to the person and then
    // presses OK.
    script.onModal([dm, code](QDialog *d) {
        // A different dialog gives null here. QVERIFY then leaves only the lambda, not the test
        // that queued it.
        auto *picker = qobject_cast<TfrmSelectUser *>(d);
        QVERIFY(picker);
        QVERIFY(dm->ADOQueryPersonnelLib->locate(S("员工代码"), code));
        picker->BtnOK->click();
    });
}
} // namespace

// Each test opens its own venue, logged on as administrator 000008, and works through the real
// dialogs. It then compares three things: the state of the shared dataset, the messages the script
// recorded, and the rows read back with SQL. The expected codes and counts are those of the demo
// rows, so a change to the demo data changes them too.
class TstConfigStaff : public test::VenueTest<TDMod> {
    Q_OBJECT

    void openAdminVenue(bool demo = true) { openVenue({.demo = demo, .userId = S("000008"), .userName = S("孙伟")}); }

private slots:
    void initTestCase() { KTV_REQUIRE_ENGINE(); }
    // Qt Test runs this after every data row, also after a failed one, so the tests do not close
    // the venue themselves.
    void cleanup() { closeVenue(); }

    // Each kind edits its own table with its own rights, and every right
    // reaches its column.
    void operatorKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("panel");
        // The number of check boxes expected in Rights. Production has none, because what it edits
        // instead is the person's department.
        QTest::addColumn<int>("rights");
        QTest::addColumn<QString>("code");
        QTest::newRow("0 order clerks") << 0 << "T_点单员" << "点单员设置" << "PanelDD" << 5 << "000009";
        QTest::newRow("1 cashiers") << 1 << "T_收银员" << "收银员设置" << "PanelSY" << 11 << "000001";
        QTest::newRow("2 hosts") << 2 << "T_咨客员" << "咨客员设置" << "PanelZK" << 7 << "000003";
        QTest::newRow("3 production") << 3 << "T_出品员" << "出品员设置" << "PanelCP" << 0 << "000004";
        QTest::newRow("4 back office") << 4 << "T_后台查询员" << "后台查询员设置" << "PanelHT" << 20 << "000006";
        QTest::newRow("5 personnel") << 5 << "E_人事管理员" << "人事管理员设置" << "PanelRS" << 7 << "000007";
        // The row edited is 000000 and not the logged-on 000008, because the test flips every
        // right and an administrator is refused the loss of his own.
        QTest::newRow("6 administrators") << 6 << "T_系统管理员" << "系统管理员设置" << "PanelXT" << 1 << "000000";
    }
    void operatorKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, caption);
        QFETCH(QString, panel);
        QFETCH(int, rights);
        QFETCH(QString, code);
        openAdminVenue();
        dlg::Script script;
        TfrmOperUserSet f(nullptr, kind);
        // All seven kinds share this one dataset. The dialog's constructor has already pointed it
        // at the kind's table, so the checks below need no show().
        Dataset *ds = dm->ADOTableOperUserSet;
        QCOMPARE(f.windowTitle(), caption);
        QCOMPARE(ds->updateTable(), table);
        QCOMPARE(ds->recordCount(), count(db, S("SELECT COUNT(*) FROM %1").arg(table)));
        // Only the kind's rights group.
        for (const char *p : {"PanelDD", "PanelSY", "PanelZK", "PanelCP", "PanelHT", "PanelRS", "PanelXT"})
            QCOMPARE(f.findChild<QGroupBox *>(S(p)) != nullptr, panel == S(p));
        QCOMPARE(int(f.Rights.size()), rights);
        // Both controls are null for the other kinds, so the code below tests the kind before it
        // uses either.
        QCOMPARE(f.LookupDept != nullptr, kind == 3);
        QCOMPARE(f.EditOrderLimit != nullptr, kind == 0);

        // Every right flips and is saved into its column.
        QVERIFY(ds->locate(S("员工代码"), code));
        // Maps each column to the value it must hold after the save. It is filled from the boxes'
        // own bindings, so a right added to a dialog is tested without a change here, apart from
        // the count in the data table.
        QMap<QString, int> expected;
        for (DBCheckBox *c : f.Rights) {
            // Read before the click, because the click flips it: a box that was ticked is expected
            // as 0, an unticked one as 1.
            const bool was = c->isChecked();
            c->click();
            expected.insert(c->binding()->field(), was ? 0 : 1);
        }
        // Production has no rights to flip, so choosing the department is the only change this
        // save has to store.
        if (kind == 3) f.LookupDept->selectKey(S("000003"));
        if (kind == 0) retype(f.EditOrderLimit, S("1500.5"));
        f.BtnSave->click();
        // Browse shows that the save was accepted; a refused one would leave the row in Edit.
        QCOMPARE(ds->state(), Dataset::Browse);
        const QVariantMap c{{S("c"), code}};
        // Reads every column back from the table itself and not from the dataset. column() puts
        // double quotes around a name that contains a slash, which SQL would otherwise take for a
        // division.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(count(db, S("SELECT %1 FROM %2 WHERE 员工代码 = :c").arg(column(it.key()), table), c), it.value());
        if (kind == 3) QCOMPARE(text(db, S("SELECT 所属出品部门 FROM T_出品员 WHERE 员工代码 = :c"), c), S("000003"));
        // The limit typed as 1500.5 comes back as money text with two decimals, 1500.50.
        if (kind == 0) QCOMPARE(test::money(db, S("SELECT 落单金额上限 FROM T_点单员 WHERE 员工代码 = :c"), c), S("1500.50"));
        // Administrators: rights apply at the next logon; this one keeps his own.
        if (kind == 6) QCOMPARE(count(db, S("SELECT 启用系统设置 FROM T_系统管理员 WHERE 员工代码 = '000008'")), 1);
        f.reject();
        // Taken only when the directory is set, and after f is rejected, because screenshot()
        // opens a second dialog on the same shared dataset.
        if (!qEnvironmentVariableIsEmpty("KTV_SCREENSHOT_DIR") && (kind == 0 || kind == 4)) screenshot(kind);
    }

    // The code 添加 proposes: after the base, never one the table (or, for
    // order clerks, a privileged person) holds.
    void operatorCodes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("extra");   // codes added to the kind's table first
        QTest::addColumn<QString>("next");
        QTest::newRow("after the highest code") << 4 << QStringList{S("000020")} << "000021";
        // ZZZZZZ sorts behind the digits and so becomes the base. It counts as 1, and 1 + 1 gives
        // 000002.
        QTest::newRow("not a number counts as 1") << 4 << QStringList{S("ZZZZZZ")} << "000002";
        // The same base proposes 000002 first; that row exists, so the count goes on to 000003.
        QTest::newRow("a taken code is skipped") << 4 << QStringList{S("ZZZZZZ"), S("000002")} << "000003";
        // The clerks' codes reach 000010. 000011 and 000012 belong to privileged persons, so the
        // first code free in both tables is 000013.
        QTest::newRow("clerks skip managers' codes") << 0 << QStringList{} << "000013";
    }
    void operatorCodes()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, extra);
        QFETCH(QString, next);
        openAdminVenue();
        // A table name cannot be a bound parameter, so it is put into the SQL text, while the code
        // is bound.
        const QString table = operatorKind(kind).table;
        for (const QString &code : extra)
            execSql(db, S("INSERT INTO %1 (员工代码, 员工姓名, 启用状态) VALUES (:c, 'x', 1)").arg(table), {{S("c"), code}});
        dlg::Script script;
        // Built only after the extra rows are in the table, so that its dataset and the base code
        // take them into account.
        TfrmOperUserSet f(nullptr, kind);
        Dataset *ds = dm->ADOTableOperUserSet;
        f.BtnAdd->click();
        QCOMPARE(ds->state(), Dataset::Insert);
        QCOMPARE(ds->value(S("员工代码")).toString(), next);
        // The proposed code may be overtyped only while the row is new. After the save below the
        // same edit is read-only.
        QVERIFY(!f.EditCode->isReadOnly());
        QCOMPARE(ds->value(S("启用状态")).toInt(), 1);
        type(f.EditName, S("新人"));
        f.BtnSave->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM %1 WHERE 员工代码 = :c").arg(table), {{S("c"), next}}), 1);
        QVERIFY(f.EditCode->isReadOnly());   // a saved code stays
        // The saved code becomes the base, so the next new person is numbered from it.
        QCOMPARE(f.baseCode(), next);
        f.reject();
    }

    void codesAreSixDigitsAndFollowTheLastSave()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmOperUserSet f(nullptr, 1);
        Dataset *ds = dm->ADOTableOperUserSet;
        // On opening, the base is the highest code in the table, here the second of the two demo
        // cashiers.
        QCOMPARE(f.baseCode(), S("000002"));
        // Saving an older row makes it the base; the next free code follows.
        QVERIFY(ds->locate(S("员工代码"), S("000001")));
        // Nothing was edited, yet the save still moves the base to the current row.
        f.BtnSave->click();
        QCOMPARE(f.baseCode(), S("000001"));
        f.BtnAdd->click();
        // From base 000001 the next number is 000002, which is taken, so 000003 is proposed.
        QCOMPARE(ds->value(S("员工代码")).toString(), S("000003"));
        // A code that is not six digits is refused and nothing is written.
        for (const char *bad : {"12345", "System", "00000a"}) {
            // The three values fail in different ways: five digits, six letters, and five digits
            // followed by a letter. A check of the length alone would let the last two through.
            retype(f.EditCode, S(bad));
            script.clear();
            f.BtnSave->click();
            QCOMPARE(script.lastMessage(), OperatorCodeText);
            // The refused row stays in Insert with its edits, so the next bad code can be typed
            // over it.
            QCOMPARE(ds->state(), Dataset::Insert);
        }
        // The two demo cashiers are still the only rows: none of the three refused saves wrote
        // anything.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_收银员")), 2);
        // 添加 during an edit saves it first.
        retype(f.EditCode, S("000003"));
        type(f.EditName, S("钱多"));
        // One click does two things: it posts 000003, which becomes the base, and then starts a
        // new row, which is therefore numbered 000004.
        f.BtnAdd->click();
        QCOMPARE(text(db, S("SELECT 员工姓名 FROM T_收银员 WHERE 员工代码 = '000003'")), S("钱多"));
        QCOMPARE(ds->value(S("员工代码")).toString(), S("000004"));
        f.reject();
    }

    // The logged-on administrator keeps his row, his enabled state and his
    // right; some enabled administrator with the right always remains.
    void administratorsCannotLockThemselvesOut()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmOperUserSet f(nullptr, 6);
        Dataset *ds = dm->ADOTableOperUserSet;
        // Packs both columns into one number: 11 is enabled with the right, 10 enabled without it,
        // 1 the right on a disabled row, and 0 neither.
        const auto right = [&](const char *code) {
            return count(db, S("SELECT 启用状态 * 10 + 启用系统设置 FROM T_系统管理员 WHERE 员工代码 = :c"), {{S("c"), S(code)}});
        };
        // "000000" is never deleted, silently.
        QVERIFY(ds->locate(S("员工代码"), S("000000")));
        f.BtnDelete->click();
        QVERIFY(script.records.isEmpty());
        QCOMPARE(right("000000"), 11);
        // The own row: not deleted, not disabled, the right not cleared.
        QVERIFY(ds->locate(S("员工代码"), S("000008")));
        f.BtnDelete->click();
        QCOMPARE(script.lastMessage(), OwnAdministratorText);
        QCOMPARE(right("000008"), 11);
        f.CheckEnabled->click();
        f.BtnSave->click();
        QCOMPARE(script.lastMessage(), OwnAdministratorText);
        // After the refusal the unticked box is still a pending edit, so the reject below brings
        // up the close query.
        QCOMPARE(ds->state(), Dataset::Edit);
        // Answers are queued ahead of the question, so this has to come before reject().
        script.answerNo();
        f.reject();   // the close query drops the change
        QCOMPARE(right("000008"), 11);
        // The rejected dialog is shown again and used further; its dataset is back on the stored
        // values.
        f.show();
        QVERIFY(ds->locate(S("员工代码"), S("000008")));
        f.Rights.first()->click();
        f.BtnSave->click();
        QCOMPARE(script.lastMessage(), OwnAdministratorText);
        // Drops the refused edit, so that the next part starts from the stored row.
        ds->cancel();
        // Logged on as "System" (no row): the last administrator with the right stays.
        dm->UserID = S("System");
        QVERIFY(ds->locate(S("员工代码"), S("000000")));
        // This is allowed, since 000008 is still enabled and has the right. It leaves 000000 at 10
        // and makes 000008 the last administrator who can use the system settings.
        f.Rights.first()->click();
        f.BtnSave->click();
        QCOMPARE(right("000000"), 10);
        QVERIFY(ds->locate(S("员工代码"), S("000008")));
        f.Rights.first()->click();
        script.clear();
        f.BtnSave->click();
        QCOMPARE(script.lastMessage(), LastAdministratorText);
        QCOMPARE(right("000008"), 11);
        // The pending edit is dropped first, so that the delete is judged on the stored row, which
        // still has the right.
        ds->cancel();
        f.BtnDelete->click();
        QCOMPARE(script.lastMessage(), LastAdministratorText);
        QCOMPARE(right("000008"), 11);
        f.reject();
    }

    // A password typed here is stored as its digest and logs on at the
    // shared logon; the edit never shows the column; an empty edit keeps it.
    void passwords()
    {
        openAdminVenue();
        dlg::Script script;
        {
            // The inner block destroys this dialog before the logon dialog is opened on the same
            // data module.
            TfrmOperUserSet f(nullptr, 1);
            Dataset *ds = dm->ADOTableOperUserSet;
            QCOMPARE(f.Password->Edit->maxLength(), 12);
            QCOMPARE(f.Password->Edit->echoMode(), QLineEdit::Password);
            f.BtnAdd->click();
            type(f.EditName, S("钱多"));
            f.BtnSave->click();   // enabled without a password: it cannot log on, and says so
            // This message is a warning and not a refusal: the row is saved, as the digest read
            // back for 000003 below shows.
            QCOMPARE(script.lastMessage(), NoPasswordText);
            QCOMPARE(f.Password->Note->text(), PasswordUnsetNote);
            type(f.Password->Edit, S("5678"));
            // The password edit is not bound to the column, so typing must put the dataset into
            // Edit by itself. Without that, a save or a row change would see nothing to store.
            QCOMPARE(ds->state(), Dataset::Edit);
            script.clear();
            f.BtnSave->click();
            QVERIFY(script.records.isEmpty());
            // The save empties the edit. A text left in it would be taken as a new password by the
            // next save.
            QVERIFY(f.Password->Edit->text().isEmpty());
            QCOMPARE(f.Password->Note->text(), PasswordSetNote);
            const QString digest = text(db, S("SELECT 密码 FROM T_收银员 WHERE 员工代码 = '000003'"));
            QVERIFY(digest.startsWith(S("pbkdf2-sha256$")));
            // A save without typing keeps the digest.
            retype(f.EditName, S("钱多多"));
            f.BtnSave->click();
            // The digest is unchanged although the row was written again with a new name, so an
            // empty edit does not count as an empty password.
            QCOMPARE(text(db, S("SELECT 密码 FROM T_收银员 WHERE 员工代码 = '000003'")), digest);
            f.reject();
        }
        // The cashier logs on with it at the shared logon.
        script.onModal([](QDialog *d) {
            // The logon takes a user as code and name with a bar between them. The name is the one
            // from the last save above, 钱多多.
            auto *l = static_cast<shared::TfrmLogon *>(d);
            l->CBoxUserName->setEditText(S("000003 | 钱多多"));
            l->EditPassword->setText(S("5678"));
            l->ImageOK->click();
        });
        {
            shared::TfrmLogon logon(nullptr, 0, dm.get());
            QCOMPARE(dlg::showModal(&logon), int(mrOk));
        }
        // The logon replaced the data module's current user. The test therefore sets 000008 again
        // before it opens the privileged persons' dialog.
        QCOMPARE(dm->UserID, S("000003"));
        QVERIFY(!shared::checkOperatorPassword(db, S("T_收银员"), S("000003"), S("0000")));
        // A privileged person's password the same way.
        dm->UserID = S("000008");
        {
            TfrmULCSet f(nullptr);
            QVERIFY(dm->ADOTableULC->locate(S("员工代码"), S("000012")));
            type(f.Password->Edit, S("abc123"));
            f.BtnSave->click();
            f.reject();
        }
        QVERIFY(shared::checkOperatorPassword(db, ManagerTable, S("000012"), S("abc123")));
        // One line for each password set, and never the password or its digest.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '设置密码'")), 2);
        // The two passwords typed above and the start of a digest are searched for in the
        // descriptions of all log lines, not only in those about passwords.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作描述 LIKE '%5678%' OR 操作描述 LIKE '%abc123%' "
                             "OR 操作描述 LIKE '%pbkdf2%'")),
                 0);
    }

    // A picture chosen with the arrow keys is a change like a click: a row
    // change saves it, a close asks about it.
    void avatarChosenByKeys_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::newRow("row change") << false;
        QTest::newRow("close") << true;
    }
    void avatarChosenByKeys()
    {
        QFETCH(bool, byClose);
        openAdminVenue();
        dlg::Script script;
        TfrmOperUserSet f(nullptr, 1);
        Dataset *ds = dm->ADOTableOperUserSet;
        f.show();
        QVERIFY(ds->locate(S("员工代码"), S("000001")));
        // The stored picture code is the row number in the picker, so the two are compared
        // directly.
        const auto stored = [&] { return count(db, S("SELECT 头像代码 FROM T_收银员 WHERE 员工代码 = '000001'")); };
        const int before = stored();
        QCOMPARE(f.ImagePicker->currentRow(), before);
        f.ImagePicker->setFocus();
        // Right moves to the next picture. On the last one it would do nothing, so Left is pressed
        // there and the key changes the picture from any start.
        QTest::keyClick(f.ImagePicker, before + 1 < TfrmOperUserSet::AvatarCount ? Qt::Key_Right : Qt::Key_Left);
        const int chosen = f.ImagePicker->currentRow();
        QVERIFY(chosen != before);
        // The key press alone has to open the edit, since no click reaches the picker in this
        // test.
        QCOMPARE(ds->state(), Dataset::Edit);
        if (byClose) {
            // Queued before the close, which then asks exactly one question; Yes saves the
            // picture.
            script.answerYes();
            f.reject();
            QCOMPARE(script.messages(), QStringList{S("是否保存当前设置？")});
        } else {
            // Moving the dataset to another row saves the pending one without asking. The picker
            // then shows the picture of 000002, and that change made by the program must not start
            // an edit on the new row.
            QVERIFY(ds->locate(S("员工代码"), S("000002")));
            QVERIFY(script.records.isEmpty());
            QCOMPARE(ds->state(), Dataset::Browse);   // the next row's own picture is no change
        }
        QCOMPARE(stored(), chosen);
    }

    // One person is an order clerk or a privileged person, never both: both
    // ways, numbered by hand or picked from the personnel files.
    void clerkOrManager_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("asClerk");
        QTest::addColumn<QString>("code");
        QTest::newRow("manager as clerk, numbered") << 0 << true << "000011";
        QTest::newRow("manager as clerk, picked") << 1 << true << "000011";
        QTest::newRow("clerk as manager, numbered") << 0 << false << "000009";
        QTest::newRow("clerk as manager, picked") << 1 << false << "000009";
    }
    void clerkOrManager()
    {
        QFETCH(int, mode);
        QFETCH(bool, asClerk);
        QFETCH(QString, code);
        openAdminVenue();
        dm->NewOperMode = mode;
        // The table, the refusal and the dialog all follow from the direction tested, so one body
        // covers both.
        const QString table = asClerk ? ClerkTable : ManagerTable;
        const QString refusal = asClerk ? ClerkIsManagerText : ManagerIsClerkText;
        const int before = count(db, S("SELECT COUNT(*) FROM %1").arg(table));
        dlg::Script script;
        std::unique_ptr<TfrmMasterData> f;
        if (asClerk) f = std::make_unique<TfrmOperUserSet>(nullptr, 0);
        else f = std::make_unique<TfrmULCSet>(nullptr);
        // The base class has the buttons and the dataset, but each dialog has its own code edit,
        // hence the casts.
        auto *codeEdit = asClerk ? static_cast<TfrmOperUserSet *>(f.get())->EditCode : static_cast<TfrmULCSet *>(f.get())->EditCode;
        // Privileged persons are always picked; numbered, the code is then retyped.
        if (mode == 1) pickPerson(script, dm.get(), code);
        else if (!asClerk) pickPerson(script, dm.get(), S("000001"));
        // With a picked code the refusal comes here, as soon as the person is chosen. In mode 0
        // this click succeeds, because 000001 is neither clerk nor manager, and the refusal comes
        // at the save.
        f->BtnAdd->click();
        if (mode == 0) {
            QVERIFY(!codeEdit->isReadOnly());
            retype(codeEdit, code);
            f->BtnSave->click();
            // The refused row is still pending, so nothing has reached the table.
            QCOMPARE(f->dataset()->state(), Dataset::Insert);
        }
        QCOMPARE(script.lastMessage(), refusal);
        QCOMPARE(script.records.last().icon, MsgIcon::Error);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM %1").arg(table)), before);
        script.answerNo();
        f->reject();
    }

    // A code retyped to one the table holds already is refused in words,
    // never with the database's key error; nothing is added.
    void codeAlreadyListed_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("code");
        QTest::newRow("privileged person") << true << "000012";
        QTest::newRow("cashier") << false << "000002";
    }
    void codeAlreadyListed()
    {
        QFETCH(bool, manager);
        QFETCH(QString, code);
        openAdminVenue();
        dm->NewOperMode = 0;
        const QString table = manager ? ManagerTable : S("T_收银员");
        const int before = count(db, S("SELECT COUNT(*) FROM %1").arg(table));
        dlg::Script script;
        std::unique_ptr<TfrmMasterData> f;
        if (manager) f = std::make_unique<TfrmULCSet>(nullptr);
        else f = std::make_unique<TfrmOperUserSet>(nullptr, 1);
        auto *codeEdit = manager ? static_cast<TfrmULCSet *>(f.get())->EditCode : static_cast<TfrmOperUserSet *>(f.get())->EditCode;
        // Only the privileged persons' dialog opens the picker in mode 0; for the cashier a code
        // is proposed and no modal answer is needed.
        if (manager) pickPerson(script, dm.get(), S("000001"));
        f->BtnAdd->click();
        QCOMPARE(f->dataset()->state(), Dataset::Insert);
        retype(codeEdit, code);
        // Forgets earlier messages, so that the one compared below comes from the save.
        script.clear();
        f->BtnSave->click();
        // The duplicate is found before the row is posted, which is how the user sees a sentence
        // and not a key error.
        QCOMPARE(f->dataset()->state(), Dataset::Insert);
        QCOMPARE(script.lastMessage(), manager ? ManagerDuplicateText : OperatorTakenText);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM %1").arg(table)), before);
        script.answerNo();
        f->reject();
    }

    // The giftable items follow the person; a plan is copied once per item.
    void giftableItems()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmULCSet f(nullptr);
        // The second dataset is a detail of the first: it holds the items of the current person
        // and is refilled whenever the person changes.
        Dataset *people = dm->ADOTableULC, *list = dm->ADOQueryLargessMenuLib;
        // The values follow the table's column order: person, item, then the two quantities. The
        // row is added before the locate below, which loads it into the list.
        execSql(db, S("INSERT INTO T_赠送人可赠菜品库 VALUES ('000011', '0101', 2, 2)"));
        QVERIFY(people->locate(S("员工代码"), S("000011")));
        QCOMPARE(list->recordCount(), 1);
        QVERIFY(people->locate(S("员工代码"), S("000012")));
        QCOMPARE(list->recordCount(), 0);
        QVERIFY(f.EditLargessed->isReadOnly() && f.EditAgioed->isReadOnly());

        // From a plan, chosen as "code | name": twice gives the three items once.
        const auto choosePlan = [&] {
            script.onModal([](QDialog *d) {
                auto *box = static_cast<shared::TfrmInput *>(d);
                QCOMPARE(box->Label->text(), S("请选择一个赠送方案"));
                QCOMPARE(box->Edit->itemText(0), S("01 | 经理日常赠送"));
                box->Edit->setCurrentIndex(0);
                box->BitBtn1->click();
            });
            f.BtnFromPlan->click();
        };
        // Each call queues one answer and opens the plan choice once.
        choosePlan();
        choosePlan();
        QCOMPARE(list->recordCount(), 3);
        // A copied item starts with all of its limit still to give, so both quantities are equal
        // in all three rows.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_赠送人可赠菜品库 WHERE 赠送人代码 = '000012' AND 可赠数量 = 限制数量")), 3);

        // A category: with none chosen nothing is added, yet the editor returns 1.
        script.onModal([](QDialog *d) {
            auto *e = static_cast<TfrmLargessMenuLibEdit *>(d);
            QVERIFY(e->categoryMode());
            QCOMPARE(e->EditLimit->text(), S("10"));
            e->BtnOK->click();
        });
        f.BtnFromType->click();
        QCOMPARE(script.records.last().objectName, S("TfrmLargessMenuLibEdit"));
        QCOMPARE(list->recordCount(), 3);
        // 果盘 below 50: the two items priced below it, limit 4.
        script.onModal([](QDialog *d) {
            auto *e = static_cast<TfrmLargessMenuLibEdit *>(d);
            e->ComboMenuType->setCurrentText(S("果盘"));
            retype(e->EditLimit, S("4"));
            type(e->EditPrice, S("50"));
            e->BtnOK->click();
        });
        f.BtnFromType->click();
        // The three items from the plan plus 0603 and 0604 make five.
        QCOMPARE(list->recordCount(), 5);
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_赠送人可赠菜品库 WHERE 赠送人代码 = '000012' AND 菜品代码 IN ('0603', '0604') "
                             "AND 限制数量 = 4 AND 可赠数量 = 4")),
                 2);

        // One item: a duplicate is refused with the error, and the editor stays open.
        script.onModal([&](QDialog *d) {
            // 0602 came with the plan, so adding it again is the duplicate. The same open editor
            // then accepts 0101, which shows that a refusal does not spoil the entry.
            auto *e = static_cast<TfrmLargessMenuLibEdit *>(d);
            e->DBLookupComboBox1->selectKey(S("0602"));
            retype(e->DBEditLimit, S("3"));
            // Counted inside the handler, because opening the editor is itself recorded.
            const int before = int(script.records.size());
            e->BtnOK->click();
            QVERIFY(e->isVisible());
            QCOMPARE(int(script.records.size()), before + 1);
            QCOMPARE(script.records.last().icon, MsgIcon::Error);
            e->DBLookupComboBox1->selectKey(S("0101"));
            e->BtnOK->click();
        });
        f.BtnItemAdd->click();
        QCOMPARE(list->recordCount(), 6);
        // The limit was typed as 3, and the quantity still to give starts at the same number.
        QCOMPARE(count(db, S("SELECT 可赠数量 FROM T_赠送人可赠菜品库 WHERE 赠送人代码 = '000012' AND 菜品代码 = '0101'")), 3);
        // Changing an item: the row of the list.
        QVERIFY(list->locate(S("菜品代码"), S("0404")));
        script.onModal([](QDialog *d) {
            auto *e = static_cast<TfrmLargessMenuLibEdit *>(d);
            QCOMPARE(e->DBEditLimit->text(), S("20"));
            retype(e->DBEditLimit, S("25"));
            e->BtnOK->click();
        });
        f.DBAdvStringGrid2DblClick();
        QCOMPARE(count(db, S("SELECT 限制数量 FROM T_赠送人可赠菜品库 WHERE 赠送人代码 = '000012' AND 菜品代码 = '0404'")), 25);
        // Deleting asks first.
        QVERIFY(list->locate(S("菜品代码"), S("0404")));
        script.answerNo();
        f.BtnItemDelete->click();
        // After No the count is still six; the same click with Yes takes it to five.
        QCOMPARE(list->recordCount(), 6);
        script.answerYes();
        f.BtnItemDelete->click();
        QCOMPARE(list->recordCount(), 5);
        // The item given to 000011 at the start is still there, so copying, adding and deleting
        // touched only the current person's rows.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_赠送人可赠菜品库 WHERE 赠送人代码 = '000011'")), 1);
        f.reject();
        if (!qEnvironmentVariableIsEmpty("KTV_SCREENSHOT_DIR")) screenshotUlc();
    }

    void giftPlans()
    {
        openAdminVenue();
        dlg::Script script;
        TfrmLargessPlanSet f(nullptr);
        Dataset *plans = dm->ADOTableLargessPlan, *items = dm->ADOTableLargessPlanList;
        // Opens the input box once and fills in both fields. The answer is queued before the click
        // because the click returns only when the box has closed.
        const auto addPlan = [&](const char *code, const char *name) {
            script.onModal([code, name](QDialog *d) {
                auto *box = static_cast<shared::TfrmInput *>(d);
                box->Edit->setEditText(S(code));
                box->Edit2->setEditText(S(name));
                box->BitBtn1->click();
            });
            f.BtnAddPlan->click();
        };
        // A plan code has exactly two characters: one, three and none are all refused.
        for (const char *bad : {"1", "123", ""}) {
            script.clear();
            addPlan(bad, "节日赠送");
            QCOMPARE(script.lastMessage(), GiftPlanInvalidText);
        }
        script.clear();
        addPlan("02", "");
        QCOMPARE(script.lastMessage(), GiftPlanInvalidText);
        addPlan("02", "节日赠送");
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_赠送方案")), 2);
        // The new plan becomes the current row, so the items added below go to 02 and not to the
        // demo plan.
        QCOMPARE(plans->field(S("赠送方案代码")).asTrimmed(), S("02"));
        QCOMPARE(items->recordCount(), 0);

        // An item double-clicked in the picker, with its limit; the picker stores nothing else.
        script.onModal([&](QDialog *d) {
            auto *p = static_cast<TfrmMenuSelect *>(d);
            QVERIFY(!p->DBGridMember->isVisibleTo(p));
            QVERIFY(dm->ADOQueryMenu->locate(S("菜品代码"), S("0102")));
            p->DBGridMenuDblClick();
        });
        // The second answer in the queue. One click opens the picker and then the quantity box, so
        // the handlers have to be queued in that order.
        script.onModal([](QDialog *d) {
            auto *box = static_cast<shared::TfrmInput *>(d);
            QCOMPARE(box->Label->text(), S("请输入限制数量："));
            box->UpDown->setPosition(6);
            box->BitBtn1->click();
        });
        f.BtnAddItem->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_赠送方案明细 WHERE 赠送方案代码 = '02' AND 菜品代码 = '0102' "
                             "AND 菜品名称 = '百威啤酒' AND 单位 = '瓶' AND 限制数量 = 6")),
                 1);
        // The picker can also edit the members of a package. Opened from here it hides that grid
        // and must leave no member rows behind under an empty package code.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_套餐成员明细 WHERE 套餐方案代码 = ''")), 0);
        // A category chosen in the picker's tree: its items not yet in the plan.
        script.onModal([](QDialog *d) {
            auto *p = static_cast<TfrmMenuSelect *>(d);
            QTreeWidgetItem *beer = p->TreeViewMenuType->topLevelItem(0)->child(0)->child(0);
            QCOMPARE(beer->text(0), S("(01) 啤酒"));
            p->TreeViewMenuType->setCurrentItem(beer);
            p->BtnOK->click();
        });
        script.onModal([](QDialog *d) {
            auto *box = static_cast<shared::TfrmInput *>(d);
            QCOMPARE(box->Label->text(), S("输入菜类【啤酒】限制数量："));
            box->UpDown->setPosition(2);
            box->BitBtn1->click();
        });
        f.BtnAddType->click();
        QCOMPARE(items->recordCount(), 7);
        // 0102 was in the plan already, so the category skipped it: it keeps its limit of 6 and
        // does not take the 2 typed for the others.
        QCOMPARE(count(db, S("SELECT 限制数量 FROM T_赠送方案明细 WHERE 赠送方案代码 = '02' AND 菜品代码 = '0102'")), 6);
        QVERIFY(items->locate(S("菜品代码"), S("0107")));
        f.BtnDelete->click();
        QCOMPARE(items->recordCount(), 6);

        // Deleting a plan asks, then takes its items with it.
        script.answerCancel();
        f.BtnDeletePlan->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_赠送方案")), 2);
        script.answerYes();
        f.BtnDeletePlan->click();
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_赠送方案")), 1);
        // No item rows may outlive their plan; otherwise a later plan with the code 02 would
        // inherit them.
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM T_赠送方案明细 WHERE 赠送方案代码 = '02'")), 0);
        // Without a plan nothing can be added.
        execSql(db, S("DELETE FROM T_赠送方案明细"));
        execSql(db, S("DELETE FROM T_赠送方案"));
        // The rows were deleted by SQL behind the dataset's back, so it has to be read again
        // before the dialog can see that no plan is left.
        plans->requery();
        script.clear();
        f.BtnAddItem->click();
        QCOMPARE(script.lastMessage(), GiftPlanMissingText);
        // Every queued answer was used, so each dialog the test expected did open.
        QCOMPARE(script.pendingModals(), 0);
    }

    // Staff cards: the code on the card, its serial in unsigned decimal.
    void staffCards_data()
    {
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<QString>("stored");
        QTest::newRow("0") << quint32(0) << "0";
        QTest::newRow("0x7FFFFFFF") << quint32(0x7FFFFFFF) << "2147483647";
        // The first value above the signed range. Taken as a signed number it would be stored as
        // -2147483648.
        QTest::newRow("0x80000000") << quint32(0x80000000) << "2147483648";
        QTest::newRow("0xFFFFFFFF") << quint32(0xFFFFFFFF) << "4294967295";
    }
    void staffCards()
    {
        QFETCH(quint32, serial);
        QFETCH(QString, stored);
        openAdminVenue();
        test::CardReaders readers;
        test::Installation inst({S("libmwrf32.so")});
        setProgramDirForTests(inst.dir());
        // Added before the form is built, so that its clerk list includes the person.
        execSql(db, S("INSERT INTO T_点单员 (员工代码, 员工姓名, 启用状态) VALUES ('000123', '周强', 1)"));
        dlg::Script script;
        TfrmMakeICCard f(nullptr);
        QCOMPARE(f.Clerks.info->text(), S("卡信息："));
        QVERIFY(f.Clerks.ds->locate(S("员工代码"), S("000123")));
        // The rights columns show check marks.
        const QModelIndex enabled = f.Clerks.grid->model()->index(f.Clerks.ds->recNo() - 1, 7);
        // Column 7 is found by number, so its heading is checked first. The row number above is
        // recNo() - 1 because records count from 1 and model rows from 0.
        QCOMPARE(f.Clerks.grid->model()->headerData(7, Qt::Horizontal).toString(), S("启用状态"));
        QCOMPARE(enabled.data().toString(), S("√"));
        QCOMPARE(enabled.siblingAtColumn(3).data().toString(), QString());   // 启用传菜 off
        readers.put("rf", readers.newRfCard(S("blank"), serial));
        f.Clerks.make->click();
        QVERIFY(script.records.isEmpty());
        QCOMPARE(text(db, S("SELECT cardserial FROM T_点单员 WHERE 员工代码 = '000123'")), stored);
        QCOMPARE(f.Clerks.info->text(), S("卡信息:000123"));
        // Block 9 holds 16 bytes: the six digits of the code, then ten bytes of 0x01 as filling.
        QCOMPARE(test::blockBytes(readers.rfCard(S("blank")), 9), QByteArray("000123") + QByteArray(10, '\x01'));
        QCOMPARE(count(db, S("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 = '制卡' AND 操作描述 LIKE '%000123%'")), 1);
        // The test read shows the number on the card.
        f.Clerks.info->setText(S("卡信息："));
        // The label was reset just before, so the number it shows now was read from the card and
        // is not left over from writing it.
        f.Clerks.test->click();
        QCOMPARE(f.Clerks.info->text(), S("卡信息:000123"));
        // Another card for the same person replaces the serial.
        readers.put("rf", readers.newRfCard(S("second"), 12345));
        f.Clerks.make->click();
        // Only the newest card's serial is kept for a person; the first card's serial is
        // overwritten.
        QCOMPARE(text(db, S("SELECT cardserial FROM T_点单员 WHERE 员工代码 = '000123'")), S("12345"));
        // A privileged person's card on the other page.
        QVERIFY(f.Managers.ds->locate(S("员工代码"), S("000012")));
        readers.put("rf", readers.newRfCard(S("third"), serial));
        f.Managers.make->click();
        QCOMPARE(text(db, S("SELECT cardserial FROM T_高级经营权限人 WHERE 员工代码 = '000012'")), stored);
        QCOMPARE(f.Managers.info->text(), S("卡信息:000012"));
        // The program directory is a global setting, so it is reset before inst goes out of scope
        // and the next test starts.
        setProgramDirForTests(QString());
    }

    // A reader type other than the contactless one: nothing is touched.
    void cardTypeOtherThanContactless()
    {
        openAdminVenue();
        test::CardReaders readers;
        test::Installation inst({S("libmwrf32.so")});
        setProgramDirForTests(inst.dir());
        // Set before the dialog is built, so that it holds from the dialog's first use of the
        // reader.
        dm->CardType = 1;
        dlg::Script script;
        TfrmMakeICCard f(nullptr);
        QVERIFY(f.Clerks.ds->locate(S("员工代码"), S("000009")));
        // A person without a card may have a null serial. COALESCE turns it into an empty text, so
        // before and after compare alike.
        const QString serial = text(db, S("SELECT COALESCE(cardserial, '') FROM T_点单员 WHERE 员工代码 = '000009'"));
        readers.put("rf", readers.newRfCard(S("blank"), 77));
        // Drops what the reader has traced so far, so that the check below sees only calls caused
        // by the two buttons.
        readers.takeTrace("rf");
        f.Clerks.make->click();
        f.Clerks.test->click();
        QVERIFY(readers.takeCalls("rf").isEmpty());
        QCOMPARE(f.Clerks.info->text(), S("卡信息："));
        QCOMPARE(text(db, S("SELECT COALESCE(cardserial, '') FROM T_点单员 WHERE 员工代码 = '000009'")), serial);
        QCOMPARE(test::blockBytes(readers.rfCard(S("blank")), 9).left(6), QByteArray(6, '\0'));
        setProgramDirForTests(QString());
    }

    // A card that carries a member's number or another person's code is
    // written over only after Yes.
    void cardInUseAsked_data()
    {
        QTest::addColumn<QByteArray>("onCard");
        QTest::addColumn<bool>("asked");
        QTest::newRow("member card") << QByteArray("100001") << true;
        QTest::newRow("another clerk") << QByteArray("000010") << true;
        QTest::newRow("a manager") << QByteArray("000011") << true;
        // Writing a person's own code again takes the card from nobody, so no question is asked.
        QTest::newRow("the same clerk") << QByteArray("000009") << false;
        // The number belongs to no member and no staff, so the card counts as free although it is
        // not blank.
        QTest::newRow("an unknown number") << QByteArray("999999") << false;
    }
    void cardInUseAsked()
    {
        QFETCH(QByteArray, onCard);
        QFETCH(bool, asked);
        openAdminVenue();
        test::CardReaders readers;
        test::Installation inst({S("libmwrf32.so")});
        setProgramDirForTests(inst.dir());
        dlg::Script script;
        TfrmMakeICCard f(nullptr);
        QVERIFY(f.Clerks.ds->locate(S("员工代码"), S("000009")));
        const QString serial = text(db, S("SELECT COALESCE(cardserial, '') FROM T_点单员 WHERE 员工代码 = '000009'"));
        readers.put("rf", readers.newRfCard(S("used"), 4242, onCard));
        if (asked) {
            script.answerNo();
            f.Clerks.make->click();
            QCOMPARE(script.records.size(), 1);
            QCOMPARE(script.records.first().kind, dlg::Record::Question);
            // The question names the number found on the card, so the user can tell whose card it
            // is.
            QVERIFY(script.lastMessage().contains(QString::fromLatin1(onCard)));
            // No has to stop both halves: the card keeps its number, and the clerk keeps the
            // serial stored before.
            QCOMPARE(test::blockBytes(readers.rfCard(S("used")), 9).left(6), onCard);
            QCOMPARE(text(db, S("SELECT COALESCE(cardserial, '') FROM T_点单员 WHERE 员工代码 = '000009'")), serial);
            script.answerYes();
        }
        // Shared by both cases. Where a question is expected it uses the Yes queued above;
        // otherwise the card is written straight away.
        f.Clerks.make->click();
        QCOMPARE(test::blockBytes(readers.rfCard(S("used")), 9).left(6), QByteArray("000009"));
        QCOMPARE(text(db, S("SELECT cardserial FROM T_点单员 WHERE 员工代码 = '000009'")), S("4242"));
        // The Yes was used up, so the second attempt asked again and did not rely on the earlier
        // No.
        QCOMPARE(script.pendingAnswers(), 0);
        setProgramDirForTests(QString());
    }

private:
    // A private method and not a slot, so Qt Test does not run it as a test.
    void screenshot(int kind)
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        TfrmOperUserSet f(nullptr, kind);
        f.show();
        // Runs the event loop for 200 ms, so that the window is laid out and painted before it is
        // grabbed.
        QTest::qWait(200);
        f.grab().save(dir + S("/TfrmOperUserSet-%1.png").arg(kind));
        f.reject();
    }
    void screenshotUlc()
    {
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        TfrmULCSet f(nullptr);
        // Moves to the person whose items the test changed, so that the picture shows a filled
        // list.
        dm->ADOTableULC->locate(S("员工代码"), S("000012"));
        f.show();
        QTest::qWait(200);
        f.grab().save(dir + S("/TfrmULCSet.png"));
        f.reject();
    }
};

// The generated main creates the QApplication that the dialogs need. A main written by hand is not
// needed here, since these tests start no second process of this program.
QTEST_MAIN(TstConfigStaff)
#include "tst_configstaff.moc"
