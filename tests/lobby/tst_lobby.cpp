// The lobby terminal on both engines: the data module's room checks and
// opening, the logon and its password change, the start screen in click
// mode, the room grid (geometry, queries, ordering, opening, reloads) and
// the order query; and the real program after a failed connection.
#include "lobby/FormMain.h"
#include "lobby/FormOrderQuery.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Version.h"
#include "shared/Operators.h"
#include "tests/lobby/LobbyFixture.h"
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <memory>

using namespace ktv;
using namespace ktv::test;
using lobby::okManager;
using lobby::TDMod;
using lobby::TfrmLogon;
using lobby::TfrmMain;
using lobby::TfrmOrderQuery;
using lobby::TfrmRoomList;
using lobby::TGridGeometry;
using lobby::cutLogonEntry;
using lobby::TLogonEntry;
using shared::TRoomInfo;

namespace {
// Title expected on the logon's error box and on the grid's refusals to order or query; the
// password change has a title of its own for two entries that differ.
const QString kTitle = QStringLiteral("Travok娱乐管理");
// The same text meets a wrong password, an unknown or cut-off code, a manager without the gift
// right and a password change with the wrong old password, so the tests can't tell these refusals
// apart by message.
const QString kWrong = QStringLiteral("用户不存在或密码不正确！请核对。");

// Lists the room codes in tile order. Tiles are numbered from 1 like the dataset's records, so the
// loop includes roomCount() itself; an empty grid gives an empty list.
QStringList gridCodes(const TfrmRoomList &g)
{
    QStringList codes;
    for (int r = 1; r <= g.RoomModel->roomCount(); ++r) codes << g.RoomModel->tile(r).code;
    return codes;
}
} // namespace

// One venue and one installation directory serve the whole class. init() puts bills, room states
// and click mode back before each test and data row, but not 启用状态, passwords or added staff: a
// test that changes those has to restore them itself.
class TstLobby : public VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<Installation> inst;

    // QVERIFY in a helper leaves only the helper. A failed logon marks the test as failed, yet the
    // caller goes on with whoever was logged on before.
    void logOn(const QString &code)
    {
        QVERIFY(dm->LogOn(code, QStringLiteral("1234")));
    }
    // The logon has to come first: the window takes its toolbar rights and its room query from the
    // operator that dm holds when it is built.
    std::unique_ptr<TfrmRoomList> grid(const QString &code)
    {
        logOn(code);
        return std::make_unique<TfrmRoomList>(nullptr, dm.get());
    }
    // The grid with the tile of a room selected.
    std::unique_ptr<TfrmRoomList> gridOn(const QString &operatorCode, const QString &room)
    {
        auto g = grid(operatorCode);
        // Selection works by record number, so the code is first turned into the number its tile
        // has in this operator's list. The same room can have another number for a clerk, whose
        // list is shorter.
        g->selectRecord(g->RoomModel->recordOfCode(room));
        return g;
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // The clock is fixed before the venue opens, so that times taken from Clock are the same
        // on every run.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(21, 0, 0)));
        openVenue();
        // Has to be in place before the ordering tests read accountTotals(). Calling it again in
        // the same process changes nothing, because the wrapper is registered once.
        countAccountTotals();
        // Lobrin is among the installed files because programAfterAFailedConnection starts it from
        // this directory as a process of its own.
        inst = std::make_unique<Installation>(QStringList{QStringLiteral("Lobrin"), QStringLiteral("libAmbrel.so")});
        setProgramDirForTests(inst->dir());
    }

    void init()
    {
        // dm is null when no venue was opened, and there is then no database to reset.
        if (!dm) return;
        clearBills(db);
        accountTotals() = 0;
        // Tests run in click mode unless they ask for the card reader. Those that set this to true
        // leave it set and rely on this line.
        dm->UseICCardDrv = false;
    }

    void cleanupTestCase()
    {
        // Back to the default directory while inst still exists; inst is removed later, together
        // with the test object.
        setProgramDirForTests(QString());
        closeVenue();
    }

    // ---- the data module

    void settingsFromDeviceConfig()
    {
        IniFile ini(inst->etc(QStringLiteral("Device.config")));
        ini.writeBool(QStringLiteral("LocalRunCfg"), QStringLiteral("UseICCardDrv"), true);
        ini.writeInteger(QStringLiteral("LocalRunCfg"), QStringLiteral("ICDrvPort"), 3);
        // A data module of its own, without a connection, so that the settings read here don't
        // reach the dm the other tests share.
        TDMod other;
        other.ReadSettings();
        QCOMPARE(other.UseICCardDrv, true);
        // CardType and ICDrvBaud were not written to the file: 0 and 9600 are the defaults for
        // missing keys, while port 3 comes from the file.
        QCOMPARE(other.CardType, 0);
        QCOMPARE(other.ICDrvPort, 3);
        QCOMPARE(other.ICDrvBaud, 9600);
        // With the file gone the second read has to return UseICCardDrv to false. A read that
        // merely skipped missing keys would keep the true from the first one.
        QFile::remove(inst->etc(QStringLiteral("Device.config")));
        other.ReadSettings();
        QCOMPARE(other.UseICCardDrv, false);
    }

    void roomChecks_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("operable");
        // Of the five states tried, 3 and 4 let the operator work on the room. Once the bill is
        // requested (6) or being printed (7) the room is closed to operations, just as a free one
        // is.
        QTest::newRow("occupied") << 3 << true;
        QTest::newRow("member") << 4 << true;
        QTest::newRow("free") << 0 << false;
        QTest::newRow("bill requested") << 6 << false;
        QTest::newRow("bill being printed") << 7 << false;
    }
    void roomChecks()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, state);
        setRoomState(db, kHall, state);
        dlg::Script script;
        QTEST(dm->CheckRoomCanOperate(kHall), "operable");
        // The room becomes the current one even when the check refuses it; this is compared in the
        // refused rows too.
        QCOMPARE(dm->CurRoomCode, kHall);
        QFETCH(bool, operable);
        // The check shows its refusal itself and is silent when it passes, so a caller needs no
        // message of its own.
        QCOMPARE(script.messages(), operable ? QStringList() : QStringList{U("此房台没有【开台】，不能进行操作！")});
        if (!operable) QCOMPARE(script.records.first().icon, MsgIcon::Information);
        // The area's name is looked up for its code; an unknown name gives an empty string and no
        // error.
        QCOMPARE(dm->GetRoomAreaCode(U("一楼大厅")), U("01"));
        QCOMPARE(dm->GetRoomAreaCode(U("无此区域")), QString());
    }

    // ---- logon

    void entryCutByGb2312Bytes_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // The cut goes by GB2312 bytes, where a Chinese character takes two: "(点)" is 1 + 2 + 1 =
        // 4 bytes, the code the next 6, " | " another 3, and the name starts after byte 13.
        QTest::newRow("clerk") << U("(点)000009 | 吴强") << U("(点)") << U("000009") << U("吴强");
        QTest::newRow("manager") << U("(高)000011 | 黄志强") << U("(高)") << U("000011") << U("黄志强");
        QTest::newRow("latin name") << U("(点)000123 | Bob Li") << U("(点)") << U("000123") << U("Bob Li");
        QTest::newRow("exactly 13 bytes") << U("(点)000009 | ") << U("(点)") << U("000009") << QString();
        // Eight bytes: 4 for the prefix, and the remaining 4 become a short code. Entries that end
        // early give shorter or empty parts.
        QTest::newRow("shorter than 13 bytes") << U("(点)0000") << U("(点)") << U("0000") << QString();
        // The cut is by position and doesn't look for the brackets. Of these 11 bytes the first 4
        // are "0000", the next 6 "09 | W", and the last "u" falls into the 3 bytes skipped before
        // the name.
        QTest::newRow("no prefix typed") << U("000009 | Wu") << U("0000") << U("09 | W") << QString();
    }
    void entryCutByGb2312Bytes()
    {
        QFETCH(QString, entry);
        const TLogonEntry e = cutLogonEntry(entry);
        QTEST(e.prefix, "prefix");
        QTEST(e.code, "code");
        QTEST(e.name, "name");
    }

    void logonListsClerksThenManagers()
    {
        KTV_REQUIRE_ENGINE();
        TfrmLogon logon(nullptr, dm.get());
        QStringList entries;
        for (int i = 0; i < logon.CBoxUserName->count(); ++i) entries << logon.CBoxUserName->itemText(i);
        // Manager 000012 is missing from the list because she may not grant gifts; typing her
        // entry by hand is refused as well, as the logon rows show.
        QCOMPARE(entries, (QStringList{U("(点)000009 | 吴强"), U("(点)000010 | 郑敏"), U("(高)000011 | 黄志强")}));
        QCOMPARE(logon.CBoxUserName->currentIndex(), 0);
        QCOMPARE(logon.windowTitle(), U("系统登陆"));
        QCOMPARE(logon.size(), QSize(800, 600));
        QCOMPARE(logon.Label3->text(), U("Travok酒吧娱乐管理系统 V6.1"));
        QVERIFY(logon.findChild<QLabel *>(QStringLiteral("ImageUser"))->isVisibleTo(&logon));
        QVERIFY(logon.findChild<QLabel *>(QStringLiteral("Label2"))->styleSheet().contains(QStringLiteral("red")));
        // In card mode the start screen fills the box.
        dm->UseICCardDrv = true;
        TfrmLogon byCard(nullptr, dm.get());
        QCOMPARE(byCard.CBoxUserName->count(), 0);
    }

    void keypadTypesIntoTheFocusedBox()
    {
        KTV_REQUIRE_ENGINE();
        TfrmLogon logon(nullptr, dm.get());
        logon.show();
        logon.EditPassword->setFocus();
        auto key = [&](const QString &t) {
            for (QToolButton *k : logon.digitKeys)
                if (k->text() == t) k->click();
        };
        // The keys 1, 2, 0 give "120"; SpeedButton12 then takes off the last character and leaves
        // "12".
        key(U("1"));
        key(U("2"));
        key(U("0"));
        QCOMPARE(logon.EditPassword->text(), U("120"));
        logon.SpeedButton12->click();
        QCOMPARE(logon.EditPassword->text(), U("12"));
        QCOMPARE(logon.focusWidget(), static_cast<QWidget *>(logon.EditPassword));
        // The keypad types into whichever box has the focus. A key that took the focus when
        // pressed would pull it out of the password box and the digit would have nowhere to go.
        for (QToolButton *k : logon.digitKeys) QCOMPARE(k->focusPolicy(), Qt::NoFocus);
        QCOMPARE(logon.SpeedButton12->focusPolicy(), Qt::NoFocus);
        QCOMPARE(logon.EditPassword->echoMode(), QLineEdit::Password);
    }

    void logon_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QString>("name");
        // In the accepted rows kind 1 is a clerk and kind 0 a manager. A manager can't open tables
        // whatever his other rights are.
        QTest::newRow("clerk who may open tables") << U("(点)000009 | 吴强") << "1234" << true << 1 << true << U("吴强");
        QTest::newRow("clerk who may not") << U("(点)000010 | 郑敏") << "1234" << true << 1 << false << U("郑敏");
        QTest::newRow("manager") << U("(高)000011 | 黄志强") << "1234" << true << 0 << false << U("黄志强");
        QTest::newRow("name from the row, not the box") << U("(点)000009 | 冒名") << "1234" << true << 1 << true << U("吴强");
        // The logon finds the operator by code, so a manager's code behind the clerk's prefix
        // still logs on as the manager. The password change behaves differently and does go by the
        // prefix.
        QTest::newRow("the prefix does not choose the table") << U("(点)000011 | 黄志强") << "1234" << true << 0 << false
                                                              << U("黄志强");
        // For the refused rows the kind, canOpen and name values are fillers: the test returns
        // before it reads them.
        QTest::newRow("wrong password") << U("(点)000009 | 吴强") << "4321" << false << 0 << false << QString();
        QTest::newRow("manager who may not grant gifts") << U("(高)000012 | 林小燕") << "1234" << false << 0 << false
                                                         << QString();
        QTest::newRow("cashier") << U("(点)000001 | 张明") << "1234" << false << 0 << false << QString();
        QTest::newRow("typed entry too short") << U("(点)0000") << "1234" << false << 0 << false << QString();
    }
    void logon()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, entry);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        // Whoever was logged on before: a clerk with the right to open.
        logOn(kClerk);
        dlg::Script script;
        TfrmLogon logon(nullptr, dm.get());
        // Runs inside showModal() below, while the dialog is still open, so it can see that a
        // refusal has already emptied the password box.
        script.onModal([&](QDialog *d) {
            logOnWith(password, entry)(d);
            if (!accepted) QCOMPARE(logon.EditPassword->text(), QString());
        });
        QCOMPARE(dlg::showModal(&logon), accepted ? int(mrOk) : int(mrCancel));
        if (!accepted) {
            QCOMPARE(script.messages(), QStringList{kWrong});
            QCOMPARE(script.records.last().title, kTitle);
            QCOMPARE(script.records.last().icon, MsgIcon::Error);
            // Nothing of the refused operator reached the data module.
            QCOMPARE(dm->UserID, kClerk);
            QCOMPARE(dm->UserName, U("吴强"));
            return;
        }
        QVERIFY(script.messages().isEmpty());
        // The code is taken from the typed entry but the name from the operator's row: the entry
        // with 冒名 ends up as 吴强.
        QCOMPARE(dm->UserID, cutLogonEntry(entry).code);
        QTEST(dm->UserName, "name");
        QTEST(int(dm->OperatorKind), "kind");
        QTEST(dm->CanOpenRoom, "canOpen");
    }

    // A code in both tables logs on as the manager, who never keeps a
    // clerk's right to open tables.
    void codeInBothTablesIsTheManager()
    {
        KTV_REQUIRE_ENGINE();
        // Gives the manager's code a clerk row that may open tables, with the same password set
        // below, so both tables would accept the logon and only the order of preference decides.
        execSql(db, U("INSERT INTO T_点单员 (员工代码, 员工姓名, 启用状态, 启用大堂点菜, 启用开台) VALUES ('000011', '黄志强', 1, 1, 1)"));
        shared::setOperatorPassword(db, U("T_点单员"), kManager, U("1234"));
        // A clerk with the right logs on first so that CanOpenRoom is true beforehand. Without
        // this the later false could be a mere starting value and would not show that the
        // manager's logon clears it.
        logOn(kClerk);
        QVERIFY(dm->CanOpenRoom);
        logOn(kManager);
        QCOMPARE(dm->OperatorKind, okManager);
        QCOMPARE(dm->CanOpenRoom, false);
        // Staff rows aren't touched by init(), and a leftover clerk 000011 would add an entry to
        // the logon list.
        execSql(db, U("DELETE FROM T_点单员 WHERE 员工代码 = '000011'"));
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("clerk") << U("(点)000010 | 郑敏") << U("T_点单员") << "1234" << "5678" << "5678" << U("密码修改成功！！！");
        QTest::newRow("manager") << U("(高)000011 | 黄志强") << U("T_高级经营权限人") << "1234" << "5678" << "5678"
                                 << U("密码修改成功！！！");
        QTest::newRow("repetition differs") << U("(点)000010 | 郑敏") << U("T_点单员") << "1234" << "5678" << "5679"
                                            << U("两次新密码不一致！！！");
        // Two empty entries match each other, so it takes the check for emptiness, not the
        // comparison, to refuse this one.
        QTest::newRow("empty new password") << U("(点)000010 | 郑敏") << U("T_点单员") << "1234" << "" << ""
                                            << U("新密码不能为空！");
        QTest::newRow("old password not typed") << U("(点)000010 | 郑敏") << U("T_点单员") << "" << "5678" << "5678" << kWrong;
        // The prefix chooses the table here: "(高)" looks for clerk 000010 among the managers and
        // finds nobody, although the old password is right for the clerk. The table column names
        // the clerk's own table, to show that his password stayed as it was.
        QTest::newRow("wrong table by prefix") << U("(高)000010 | 郑敏") << U("T_点单员") << "1234" << "5678" << "5678"
                                               << kWrong;
    }
    void passwordChange()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, entry);
        QFETCH(QString, table);
        QFETCH(QString, current);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        const QString code = cutLogonEntry(entry).code;
        logOn(kClerk);
        dlg::Script script;
        TfrmLogon logon(nullptr, dm.get());
        logon.CBoxUserName->setEditText(entry);
        // The old password is the one typed on the logon itself; the box that follows asks only
        // for the new one, twice.
        logon.EditPassword->setText(current);
        script.onModal([&](QDialog *d) {
            auto *box = static_cast<shared::TfrmInput *>(d);
            QCOMPARE(box->windowTitle(), U("当前用户：") + entry);
            QCOMPARE(box->Label->text(), U("修改密码:"));
            // The logon's white captions stay on the logon: the box's prompts are readable.
            for (QLabel *l : {box->Label, box->Label2}) {
                // Colours from a style sheet reach a widget's palette when it is polished. Without
                // this call the test could read the colour from before the style was applied.
                l->ensurePolished();
                QVERIFY(l->palette().color(l->foregroundRole()) != QColor(Qt::white));
            }
            logon.Label3->ensurePolished();
            QCOMPARE(logon.Label3->palette().color(logon.Label3->foregroundRole()), QColor(Qt::white));
            QVERIFY(box->Edit2->isVisibleTo(box));
            QCOMPARE(box->Edit->lineEdit()->echoMode(), QLineEdit::Password);
            QCOMPARE(box->Edit2->lineEdit()->echoMode(), QLineEdit::Password);
            QCOMPARE(box->Edit->lineEdit()->maxLength(), 8);
            box->Edit->setEditText(first);
            box->Edit2->setEditText(second);
            box->BitBtn1->click();
        });
        // Shows the input box and returns when it is closed, so the scripted checks above have to
        // be queued before this call.
        logon.ImageUserClick();
        QCOMPARE(script.lastMessage(), message);
        if (message == U("两次新密码不一致！！！")) QCOMPARE(script.records.last().title, U("错误信息:"));
        // A change logs nobody on.
        QCOMPARE(dm->UserID, kClerk);
        const bool changed = message == U("密码修改成功！！！");
        // "5678" has to be valid exactly when success was reported. In the row whose repetition
        // differs the first entry was 5678, so a password stored before the comparison would show
        // up here.
        QCOMPARE(shared::checkOperatorPassword(db, table, code, U("5678")), changed);
        if (!changed) return;
        // The old password is cleared after a change, and the operator has to type the new one to
        // log on.
        QCOMPARE(logon.EditPassword->text(), QString());
        // The new password logs on.
        script.onModal(logOnWith(U("5678"), entry));
        QCOMPARE(dlg::showModal(&logon), int(mrOk));
        QCOMPARE(dm->UserID, code);
        // logOn() and the other tests expect 1234, and init() doesn't reset passwords.
        shared::setOperatorPassword(db, table, code, U("1234"));
    }

    // ---- start screen

    void startScreen()
    {
        KTV_REQUIRE_ENGINE();
        const QString picture = inst->path(QStringLiteral("Screen.bmp"));
        // An unusual size, so that finding 37 x 23 on the start screen shows the picture came from
        // Screen.bmp in the installation directory.
        QImage bmp(37, 23, QImage::Format_RGB32);
        bmp.fill(Qt::red);
        QVERIFY(bmp.save(picture, "BMP"));
        TfrmMain main(dm.get());
        QCOMPARE(main.Image2->pixmap().size(), QSize(37, 23));
        // Removed before the second start screen is built below, which then has to fall back to
        // its built-in picture.
        QFile::remove(picture);
        QCOMPARE(main.Label2->text(), U("金麦克量贩KTV大堂落单"));
        const QRect screen = main.screen()->geometry();
        // Centred with 2 px added to the label's width: on a screen 800 px wide a label of 298 px
        // would stand at (800 - 300) / 2 = 250.
        QCOMPARE(main.Label2->x(), (screen.width() - (main.Label2->width() + 2)) / 2);
        QCOMPARE(main.Label1->size(), QSize(193, 81));
        // At the left edge, 4 px above the bottom: on a screen 600 px high its top is 600 - 81 - 4
        // = 515.
        QCOMPARE(main.Label1->pos(), QPoint(0, screen.height() - 81 - 4));
        const QString version = GetFileVersionText(QCoreApplication::applicationFilePath());
        QVERIFY(!version.isEmpty());
        // Only the end of the caption is compared. The version is read from the running test
        // program, so a new build number doesn't break the test.
        QVERIFY2(main.PanelVersion->text().endsWith(U(" (版本号:") + version + U(")")), qPrintable(main.PanelVersion->text()));
        QCOMPARE(main.PanelVersion->height(), 31);
        QCOMPARE(main.Timer->interval(), 500);
        QCOMPARE(main.Timer2->interval(), 1000);
        // Click mode: the card polls never run.
        QVERIFY(!main.Timer->isActive());
        QVERIFY(!main.Timer2->isActive());
        TfrmMain plain(dm.get());
        QVERIFY(!plain.Image2->pixmap().isNull());   // the design-time picture
        main.show();
        // A double click on Label1 is the way out of the start screen: the window is gone
        // afterwards.
        main.Label1DblClick();
        QVERIFY(!main.isVisible());
    }

    void clickLogon_data()
    {
        QTest::addColumn<bool>("loggedOn");
        QTest::newRow("cancelled") << false;
        QTest::newRow("logged on") << true;
    }
    void clickLogon()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, loggedOn);
        TfrmMain main(dm.get());
        dlg::Script script;
        QString user;
        bool exitEnabled = false, openEnabled = false;
        // The first modal is the logon; the one queued after it is meant for the room grid.
        // frmLogon has to be set while the logon runs and empty again before the grid appears.
        script.onModal([&](QDialog *d) {
            QVERIFY(main.frmLogon);
            if (loggedOn) logOnWith(U("1234"), U("(点)000010 | 郑敏"))(d);
            else static_cast<TfrmLogon *>(d)->ImageCancel->click();
        });
        script.onModal([&](QDialog *d) {
            auto *g = static_cast<TfrmRoomList *>(d);
            QCOMPARE(main.frmRoomList.data(), g);
            QVERIFY(!main.frmLogon);
            user = g->LabelICUser->text();
            exitEnabled = g->ToolButton10->isEnabled();
            openEnabled = g->ToolButton3->isEnabled();
            // Leaves the grid. Image2Click() below returns only after the grid has closed, so what
            // is to be compared later is copied into locals first.
            g->ToolButton10->click();
        });
        main.Image2Click();
        // A cancelled logon leaves the second script unused, which shows that no grid was opened.
        QCOMPARE(script.pendingModals(), loggedOn ? 0 : 1);
        QVERIFY(!main.frmLogon && !main.frmRoomList);
        if (!loggedOn) return;
        QCOMPARE(user, U("当前点菜人：郑敏( 000010 )"));
        QVERIFY(exitEnabled);
        QVERIFY(!openEnabled);
    }

    void cardModeIgnoresClicks()
    {
        KTV_REQUIRE_ENGINE();
        dm->UseICCardDrv = true;
        TfrmMain main(dm.get());
        QVERIFY(main.Timer->isActive());
        QVERIFY(main.Timer2->isActive());
        // The card polls would otherwise be free to fire during the rest of the test; stopping
        // them leaves the click as the only thing under test.
        main.Timer->stop();
        main.Timer2->stop();
        dlg::Script script;
        main.Image2Click();
        QVERIFY(script.records.isEmpty());
        TfrmRoomList g(nullptr, dm.get());
        // In card mode the grid's exit button is disabled even for a grid opened directly, whereas
        // in click mode it is enabled.
        QVERIFY(!g.ToolButton10->isEnabled());
    }

    // ---- the room grid

    void gridGeometry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("columnWidth");
        // The numbers fit 16 px set aside for the scroll bar and tiles at least 83 px wide: 1016 -
        // 16 = 1000, 1000 / 83 gives 12 columns, and 1000 / 12 rounds down to 83 px each.
        QTest::newRow("1,016 px") << 1016 << 12 << 83;
        QTest::newRow("180 px") << 180 << 1 << 164;
        // 181 - 16 = 165 is one pixel short of 2 x 83, so a single column takes it all; at 182
        // there are 166 px and two columns of 83.
        QTest::newRow("just under two columns") << 181 << 1 << 165;
        QTest::newRow("two columns") << 182 << 2 << 83;
        QTest::newRow("1,280 px") << 1280 << 15 << 84;
        // There is at least one column, even when the 44 px left are less than a tile.
        QTest::newRow("narrower than one tile") << 60 << 1 << 44;
        // 10 - 16 would be negative; the column width stops at 1, so the grid never gets a zero or
        // negative size.
        QTest::newRow("under the scroll bar") << 10 << 1 << 1;
    }
    void gridGeometry()
    {
        QFETCH(int, width);
        const TGridGeometry g = lobby::gridGeometry(width);
        QTEST(g.columns, "columns");
        QTEST(g.columnWidth, "columnWidth");
    }

    void gridLaysTilesOutByWidth()
    {
        KTV_REQUIRE_ENGINE();
        auto g = grid(kManager);
        // The grid fills the window's width.
        g->setAttribute(Qt::WA_DontShowOnScreen);
        // The window is shown off screen because the column count follows from the real width,
        // which is settled once the window is laid out.
        g->show();
        g->resize(1016, 700);
        QCOMPARE(g->DBGridRoomList->width(), 1016);
        QCOMPARE(g->RoomModel->columns(), 12);
        QCOMPARE(g->DBGridRoomList->horizontalHeader()->sectionSize(0), 83);
        QCOMPARE(g->DBGridRoomList->verticalHeader()->sectionSize(0), 93);
        // The third tile of the second row is the 15th room of the query.
        const QModelIndex cell = g->RoomModel->index(1, 2);
        // Record numbers run along the rows from 1: row 1, column 2 with 12 columns is 1 x 12 + 2
        // + 1 = 15.
        QCOMPARE(g->RoomModel->recordAt(cell), 15);
        const QRect r = g->DBGridRoomList->visualRect(cell);
        QTest::mouseClick(g->DBGridRoomList->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(g->selectedRoomCode(), U("000015"));
        // The click moves the dataset's cursor along with the selection, so its fields can be read
        // for the chosen room.
        QCOMPARE(g->ADOQueryRoomList->recNo(), 15);
        QCOMPARE(g->ADOQueryRoomList->field(U("房台代码")).asString(), U("000015"));
        // Wider: more columns, the same room selected.
        g->resize(1280, 700);
        QCOMPARE(g->RoomModel->columns(), 15);
        QCOMPARE(g->DBGridRoomList->horizontalHeader()->sectionSize(0), 84);
        QCOMPARE(g->selectedRoomCode(), U("000015"));
        // With 15 columns record 15 is the last tile of the first row: (15 - 1) / 15 is row 0,
        // with column 14 left over.
        QCOMPARE(g->DBGridRoomList->currentIndex(), g->RoomModel->index(0, 14));
        // A press beyond the last room leaves the selection alone.
        g->resize(1016, 700);
        const QModelIndex empty = g->RoomModel->index(3, 11);   // record 48 of 40
        // Forty rooms in 12 columns take 4 rows of 48 cells, so the last 8 cells exist in the
        // model but hold no room. recordAt() reports these as 0, which is never a valid record
        // number.
        QCOMPARE(g->RoomModel->recordAt(empty), 0);
        QTest::mouseClick(g->DBGridRoomList->viewport(), Qt::LeftButton, {},
                          g->DBGridRoomList->visualRect(empty).center());
        QCOMPARE(g->selectedRoomCode(), U("000015"));
    }

    void queryByOperatorAndArea_data()
    {
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QString>("area");
        QTest::addColumn<int>("rooms");
        // Clerks see just the rooms with IsInstantPay set: 8 in the hall and 4 booths make the 12,
        // and none of the private rooms qualifies.
        QTest::newRow("clerk, every area") << kClerk << U("全部区域") << 12;
        QTest::newRow("clerk, the hall") << kClerk << U("一楼大厅") << 8;
        QTest::newRow("clerk, the VIP area's booths") << kClerk << U("VIP贵宾区") << 4;
        QTest::newRow("clerk, private rooms only") << kClerk << U("二楼包房") << 0;
        // All 40 rooms less the one disabled by the test. In the VIP area a manager sees 7 rooms
        // and a clerk 4, as the other 3 are not for instant payment.
        QTest::newRow("manager, every area") << kManager << U("全部区域") << 39;
        QTest::newRow("manager, the VIP area") << kManager << U("VIP贵宾区") << 7;
        QTest::newRow("manager, private rooms") << kManager << U("二楼包房") << 14;
    }
    void queryByOperatorAndArea()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, operatorCode);
        QFETCH(QString, area);
        // A disabled room is on no grid.
        execSql(db, U("UPDATE T_房台库 SET 启用状态 = 0 WHERE 房台代码 = '000040'"));
        auto g = grid(operatorCode);
        QCOMPARE(g->CBoxRoomPlace->itemText(0), U("全部区域"));
        QCOMPARE(g->CBoxRoomPlace->count(), 5);
        // Changing the area reloads the list by itself; there is no call to LoadRoomList() here.
        g->CBoxRoomPlace->setCurrentText(area);
        QTEST(g->RoomModel->roomCount(), "rooms");
        QVariantMap params;
        const QString sql = g->roomListSql(&params);
        QVERIFY(!sql.contains(area));   // the area is a parameter
        const QStringList codes = gridCodes(*g);
        // The codes have to come in ascending order. Other tests rely on it when they work out
        // which room moves into which cell.
        QStringList sorted = codes;
        sorted.sort();
        QCOMPARE(codes, sorted);
        for (const QString &c : codes) {
            TRoomInfo info;
            QCOMPARE(dm->GetRoomInfo(c, info), 1);
            if (operatorCode == kClerk) QVERIFY2(info.IsInstantPay, qPrintable(c));
            if (area != U("全部区域")) QCOMPARE(info.AreaDesc, area);
        }
        QVERIFY(!codes.contains(U("000040")));
        execSql(db, U("UPDATE T_房台库 SET 启用状态 = 1 WHERE 房台代码 = '000040'"));
    }

    // A reload (after any window above the grid) keeps the selected room.
    void reloadKeepsTheSelectedRoom()
    {
        KTV_REQUIRE_ENGINE();
        auto g = gridOn(kManager, U("000020"));
        QCOMPARE(g->ADOQueryRoomList->recNo(), 20);
        // Two rooms ahead of the selected one disappear, so 000020 moves from record 20 to 18. A
        // reload that kept the record number would land on another room.
        execSql(db, U("UPDATE T_房台库 SET 启用状态 = 0 WHERE 房台代码 IN ('000003', '000004')"));
        // Activated again (as after a message box): reloaded.
        g->setAttribute(Qt::WA_DontShowOnScreen);
        g->show();
        // Becoming the active window is what makes the grid reload; no other call in this test
        // asks for it.
        QApplication::setActiveWindow(g.get());
        QVERIFY(g->isActiveWindow());
        QCOMPARE(g->RoomModel->roomCount(), 38);
        QCOMPARE(g->selectedRoomCode(), U("000020"));
        QCOMPARE(g->ADOQueryRoomList->recNo(), 18);
        QCOMPARE(g->DBGridRoomList->currentIndex(), g->RoomModel->indexOfRecord(18));
        // The room leaves the grid: the first room.
        g->CBoxRoomPlace->setCurrentText(U("VIP贵宾区"));
        QCOMPARE(g->selectedRoomCode(), U("000009"));
        execSql(db, U("UPDATE T_房台库 SET 启用状态 = 1 WHERE 房台代码 IN ('000003', '000004')"));
    }

    void toolbarByOperator()
    {
        KTV_REQUIRE_ENGINE();
        auto clerk = grid(kClerk);
        // Each window is checked before the next operator logs on, since all three share one dm
        // and its operator changes.
        QVERIFY(clerk->ToolButton3->isEnabled());
        QVERIFY(clerk->ToolButton2->isEnabled());
        QVERIFY(!clerk->ToolButton5->isVisibleTo(clerk.get()));
        QVERIFY(clerk->ToolButton10->isEnabled());
        auto noRight = grid(kClerkNoOpen);
        QVERIFY(!noRight->ToolButton3->isEnabled());
        auto manager = grid(kManager);
        QVERIFY(!manager->ToolButton3->isEnabled());
        QCOMPARE(manager->ToolButton2->text(), U("取酒"));
        QCOMPARE(manager->ToolButton5->text(), U("房态统计"));
    }

    void orderingRefusedUnlessOccupied_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("free") << 0;
        QTest::newRow("bill requested") << 6;
        QTest::newRow("paid, not left") << 8;
    }
    void orderingRefusedUnlessOccupied()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, state);
        setRoomState(db, kHall, state);
        auto g = gridOn(kClerk, kHall);
        dlg::Script script;
        // The handlers are called one after the other under one script, so both refusals are
        // collected in this order. Ordering and the order query have the same condition but
        // different texts.
        g->ToolBtnOrderDishClick();
        g->ToolButton1Click();
        QCOMPARE(script.messages(), (QStringList{U("该房台不在入客状态，不能点菜。"), U("该房台不在入客状态，不能查询落单。")}));
        for (const dlg::Record &r : script.records) {
            QCOMPARE(r.title, kTitle);
            QCOMPARE(r.icon, MsgIcon::Error);
        }
    }

    void orderingByOperator_data()
    {
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("place");
        QTest::newRow("clerk places") << kClerk << 1 << true;
        QTest::newRow("manager places gifts") << kManager << 2 << true;
        QTest::newRow("clerk leaves") << kClerk << 1 << false;
    }
    void orderingByOperator()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, operatorCode);
        QFETCH(bool, place);
        // Opening the room on a bill also makes it occupied; otherwise the grid would refuse to
        // order.
        const QString bill = openOnBill(db, kHall);
        auto g = gridOn(operatorCode, kHall);
        dlg::Script script;
        int mode = -1;
        script.onModal([&](QDialog *d) {
            auto *f = static_cast<shared::TfrmOrderDish *>(d);
            QCOMPARE(g->frmOrderDish.data(), f);
            mode = f->Mode;
            QCOMPARE(f->AccountNo, bill);
            QCOMPARE(f->RoomCode, kHall);
            addItem(f, U("0101"), U("2"));
            // The item is in the database as soon as it is entered, as one line with count 2 and
            // an empty 明细号. It counts as pending until the order is placed.
            QCOMPARE(pendingLines(db, bill), 1);
            // Leaving by cancel has to remove the pending line again: the checks below expect
            // neither a pending nor a placed line on the bill.
            if (!place) return f->ToolBtnCancel->click();
            // Placing asks for confirmation, so the answer has to be queued before the click.
            script.answerYes();
            f->ToolButton1->click();
        });
        g->ToolBtnOrderDishClick();
        QTEST(mode, "mode");
        QVERIFY(!g->frmOrderDish);
        QCOMPARE(pendingLines(db, bill), 0);
        QCOMPARE(placedLines(db, bill), place ? 1 : 0);
        // The bill's figures follow a placed order only.
        QCOMPARE(accountTotals(), place ? 1 : 0);
        const int gift = scalar(db, U("SELECT 提赠方式代码 FROM T_消费明细库 WHERE 帐单号 = :b"), {{U("b"), bill}}).toInt();
        // Lines placed by a manager are recorded as gifts (1), a clerk's as ordinary ones (0).
        // Without a placed order there is no line to read, hence the condition.
        if (place) QCOMPARE(gift, operatorCode == kManager ? 1 : 0);
    }

    void openTable_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("count");   // "" cancels the guest count
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("after");
        const QString ask = U("是否确认将房台 【大厅01】设置为开台？");
        QTest::newRow("free table") << kHall << 0 << true << U("3") << QStringList{ask} << 3;
        // A "no" leaves the reservation as it was: the state stays 1 and no guest count is asked
        // for.
        QTest::newRow("reserved table asks first") << kHall << 1 << false << U("3") << QStringList{ask} << 1;
        QTest::newRow("guests led in") << kHall << 2 << true << U("2") << QStringList{ask} << 3;
        // Agreeing to the question is not enough; the table is opened only after the guest count
        // is confirmed, and cancelling it leaves the table free.
        QTest::newRow("guest count cancelled") << kHall << 0 << true << QString() << QStringList{ask} << 0;
        // The refusal is the only message, so the state is checked before the question is asked.
        QTest::newRow("occupied") << kHall << 3 << true << U("3")
                                  << QStringList{U("该房台不是空台、预订、带位状态，不能开台。")} << 3;
        QTest::newRow("bill requested") << kHall << 6 << true << U("3")
                                        << QStringList{U("该房台不是空台、预订、带位状态，不能开台。")} << 6;
        // A free table can still be refused: with a minimum consumption it has to be opened by the
        // cashier, and this too is said before any question.
        QTest::newRow("minimum consumption") << kBooth << 0 << true << U("3")
                                             << QStringList{U("该房台是低消房台，不能在落单点开台，请联系收银开台。")} << 0;
    }
    void openTable()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, room);
        QFETCH(int, state);
        QFETCH(bool, answer);
        QFETCH(QString, count);
        setRoomState(db, room, state);
        auto g = gridOn(kClerk, room);
        dlg::Script script;
        if (answer) script.answerYes(); else script.answerNo();
        script.onModal([&](QDialog *d) {
            auto *box = static_cast<shared::TfrmInput *>(d);
            QCOMPARE(box->windowTitle(), U("输入"));
            QCOMPARE(box->Label->text(), U("请输入客户人数："));
            // The count starts at 1, so confirming the box untouched gives one guest.
            QCOMPARE(box->UpDown->position(), 1);
            if (count.isEmpty()) return box->BitBtn2->click();
            guestCount(count)(d);
        });
        g->ToolButton3Click();
        QTEST(script.messages(), "messages");
        QTEST(roomState(db, room), "after");
        QFETCH(int, after);
        // Leaves out the row that was occupied from the start, since its state of 3 was set by the
        // test without a bill.
        if (after == 3 && state != 3) {
            const QString bill = billOf(db, room);
            QCOMPARE(scalar(db, U("SELECT 消费人数 FROM T_帐单库 WHERE 帐单号 = :b"), {{U("b"), bill}}).toString(), count);
            // The grid shows the table open.
            QCOMPARE(g->RoomModel->tile(g->RoomModel->recordOfCode(room)).state, RoomState::Occupied);
        }
        // Nothing tells the other stations.
        QVERIFY(sent.isEmpty());
    }

    void openNeedsTheRight()
    {
        KTV_REQUIRE_ENGINE();
        for (const QString &op : {kClerkNoOpen, kManager}) {
            auto g = gridOn(op, kHall);
            dlg::Script script;
            // The handler is called directly, past the disabled button, so it has to check the
            // right itself. It refuses without a message.
            g->ToolButton3Click();
            QVERIFY(script.records.isEmpty());
            QCOMPARE(roomState(db, kHall), 0);
        }
    }

    // The question and the opening act on the table chosen, whatever the
    // reloads meanwhile put in its cell.
    void openActsOnTheChosenTable()
    {
        KTV_REQUIRE_ENGINE();
        auto g = gridOn(kClerk, kHall2);
        dlg::Script script;
        // Runs at the moment the question would be on screen. With 000001 disabled the list moves
        // up by one and 000003 takes the cell where 000002 was selected.
        script.answerWith([&] {
            execSql(db, U("UPDATE T_房台库 SET 启用状态 = 0 WHERE 房台代码 = '000001'"));
            g->LoadRoomList();   // as after the question box
            return true;
        });
        script.onModal(guestCount(U("2")));
        g->ToolButton3Click();
        QCOMPARE(script.messages(), QStringList{U("是否确认将房台 【大厅02】设置为开台？")});
        QCOMPARE(roomState(db, kHall2), 3);
        // Room 000003 now stands in the old cell; it would have been opened if the handler had
        // read the selection by position after the question.
        QCOMPARE(roomState(db, U("000003")), 0);
        QCOMPARE(g->selectedRoomCode(), kHall2);
        execSql(db, U("UPDATE T_房台库 SET 启用状态 = 1 WHERE 房台代码 = '000001'"));
    }

    // Two terminals open one table at the same moment: one bill, and the
    // terminal that came second says why it could not.
    void twoTerminalsOpenOneTable()
    {
        KTV_REQUIRE_ENGINE();
        // The second terminal gets its own connection and data module, as two stations would have,
        // so the two share nothing but the database.
        tdb->openAnother(QStringLiteral("lobby-terminal-2"));
        {
            TDMod second;
            second.attachConnection(QStringLiteral("lobby-terminal-2"));
            QVERIFY(second.LogOn(kClerk, U("1234")));
            TfrmRoomList second_grid(nullptr, &second);
            second_grid.selectRecord(second_grid.RoomModel->recordOfCode(kHall));
            auto g = gridOn(kClerk, kHall);
            dlg::Script script;
            // While this terminal asks its question, the other one opens the table.
            script.answerWith([&] {
                // The second terminal's whole opening runs inside this terminal's question. It
                // uses up the next answer and the first guest count, so the order of the scripts
                // below matters.
                second_grid.ToolButton3Click();
                return true;
            });
            script.answerYes();
            script.onModal(guestCount(U("4")));   // the other terminal's count
            script.onModal(guestCount(U("2")));   // this one's
            g->ToolButton3Click();
            // The opening that finished first wins: one bill with 4 guests. This terminal's later
            // attempt with 2 adds no second bill and doesn't change the count.
            QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_帐单库 WHERE 房台代码 = :r"), {{U("r"), kHall}}).toInt(), 1);
            QCOMPARE(scalar(db, U("SELECT 消费人数 FROM T_帐单库 WHERE 房台代码 = :r"), {{U("r"), kHall}}).toInt(), 4);
            const QStringList m = script.messages();
            // Two questions, one from each terminal, and then the failure.
            QCOMPARE(m.size(), 3);
            QVERIFY2(m.last().startsWith(U("房台 【大厅01】开台失败：")), qPrintable(m.last()));
            // Something has to follow the colon: the reason for the failure, not just the fixed
            // opening words.
            QVERIFY(m.last().size() > U("房台 【大厅01】开台失败：").size());
            QCOMPARE(script.records.last().icon, MsgIcon::Warning);
            QCOMPARE(roomState(db, kHall), 3);
        }
        // Outside the block on purpose: Qt wants nothing to use a connection any more when it is
        // removed, and the second data module and its grid end with the block.
        QSqlDatabase::removeDatabase(QStringLiteral("lobby-terminal-2"));
    }

    // ---- the order query

    void orderQuery()
    {
        KTV_REQUIRE_ENGINE();
        const QString bill = openOnBill(db, kHall);
        auto g = gridOn(kClerk, kHall);
        dlg::Script script;
        QString totals;
        int rows = -1;
        script.onModal([&](QDialog *d) {
            auto *q = static_cast<TfrmOrderQuery *>(d);
            QCOMPARE(g->frmOrderQuery.data(), q);
            QCOMPARE(q->windowTitle(), U("落单查询"));
            totals = q->LabelTotalInfo->text();
            rows = q->DBAdvStringGrid1->model()->rowCount();
            QTest::keyClick(q, Qt::Key_Escape);
        });
        g->ToolButton1Click();
        QCOMPARE(rows, 0);
        // With no lines the number is 0 but quantity and amount are left blank, not shown as zero.
        QCOMPARE(totals, U("落单数：0  消费数量：  金额："));
        QVERIFY(!g->frmOrderQuery);

        // Two standing lines, a cancelled one and one still pending on an ordering screen.
        const QString insert = U("INSERT INTO T_消费明细库 (帐单号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 单价, 数量, 金额, "
                                 "落单时间, 出品状态, 取消单否, 点菜人姓名, 点菜人代码) VALUES (:b, :m, '000001', '大厅01', :c, :n, :p, :q, :a, :t, :s, :x, '吴强', '000009')");
        // Inserts one line of the bill directly, which lets the test choose states and times
        // freely. An empty 明细号 makes the line a pending one, and a final 1 marks it as cancelled.
        auto line = [&](const char *m, const char *c, const char *n, const char *p, int q, const char *a, const char *t,
                        const char *s, int x) {
            execSql(db, insert,
                    {{U("b"), bill}, {U("m"), U(m)}, {U("c"), U(c)}, {U("n"), U(n)}, {U("p"), U(p)}, {U("q"), q}, {U("a"), U(a)},
                     {U("t"), U(t)}, {U("s"), U(s)}, {U("x"), x}});
        };
        line("1", "0101", "青岛啤酒", "12.50", 2, "25.00", "20:10:00", "刚落单", 0);
        line("2", "0601", "大果盘", "100", 3, "300", "20:05:00", "已出品", 1);
        line("2", "0102", "百威啤酒", "30", 1, "30", "20:05:00", "已出品", 0);
        line("", "0102", "百威啤酒", "30", 5, "150", "", "", 0);
        script.onModal([&](QDialog *d) {
            auto *q = static_cast<TfrmOrderQuery *>(d);
            totals = q->LabelTotalInfo->text();
            QAbstractItemModel *m = q->DBAdvStringGrid1->model();
            rows = m->rowCount();
            QCOMPARE(m->columnCount(), 14);
            QCOMPARE(m->headerData(10, Qt::Horizontal).toString(), U("取消单否"));
            QStringList order;
            for (int r = 0; r < rows; ++r)
                order << m->index(r, 1).data().toString() + QLatin1Char('/') + m->index(r, 10).data().toString();
            // The two lines of 20:05:00 come before the one of 20:10:00, though that was inserted
            // first. The cancelled line stays in the list with a tick, and the pending line isn't
            // listed at all.
            QCOMPARE(order, (QStringList{U("百威啤酒/"), U("大果盘/√"), U("青岛啤酒/")}));
            QCOMPARE(m->index(2, 3).data().toString(), U("12.50"));
            q->BtnClose->click();
        });
        g->ToolButton1Click();
        QCOMPARE(rows, 3);
        // The cancelled line counts towards the number of lines but not the sums: 3 lines,
        // quantity 2 + 1 = 3, amount 25.00 + 30 = 55.00. The pending 5 for 150 appear in none of
        // them.
        QCOMPARE(totals, U("落单数：3  消费数量：3  金额：55.00"));
    }

    // Pictures of the windows for a look by eye, when KTV_SCREENSHOT_DIR is set.
    void screenshots()
    {
        KTV_REQUIRE_ENGINE();
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("KTV_SCREENSHOT_DIR is not set");
        auto save = [&](QWidget *w, const char *name) {
            // The events are processed between showing and grabbing so that the window is laid out
            // and painted when its picture is taken.
            w->show();
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
            w->hide();
        };
        TfrmMain main(dm.get());
        save(&main, "lobby-start-screen");
        {
            TfrmLogon logon(&main, dm.get());
            logon.EditPassword->setText(U("12"));
            save(&logon, "lobby-logon");
        }
        const QString bill = openOnBill(db, kHall);
        // A second open table and, below, a reserved one with a guest's name put tiles in
        // different states into the picture.
        openOnBill(db, U("000003"));
        execSql(db, U("UPDATE T_房台库 SET 房台状态代码 = 1, 客户姓名 = '王先生' WHERE 房台代码 = '000005'"));
        for (const char *values : {"'1', '0101', '青岛啤酒', 12.5, 6, 75, '瓶', '20:10:00', '已出品'",
                                   "'2', '0601', '大果盘', 100, 1, 100, '份', '20:25:00', '刚落单'"})
            execSql(db, U("INSERT INTO T_消费明细库 (帐单号, 明细号, 菜品代码, 菜品名称, 单价, 数量, 金额, 单位, 落单时间, 出品状态, "
                          "房台代码, 房台名称, 取消单否, 点菜人姓名, 点菜人代码, 付款状态) VALUES (:b, ")
                            + U(values) + U(", '000001', '大厅01', 0, '吴强', '000009', '未付款')"),
                    {{U("b"), bill}});
        auto g = gridOn(kClerk, kHall);
        // The grid is built directly and not by way of the start screen, so the caption with the
        // operator is filled in by hand.
        g->LabelICUser->setText(U("当前点菜人：吴强( 000009 )"));
        g->resize(1280, 800);
        save(g.get(), "lobby-grid");
        TfrmOrderQuery query(bill, g.get(), dm.get());
        save(&query, "lobby-order-query");
    }

    // ---- the real program

    void programAfterAFailedConnection_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("server name confirmed") << true;
        QTest::newRow("prompt cancelled") << false;
    }
    void programAfterAFailedConnection()
    {
        QFETCH(bool, confirmed);
        const QString ini = inst->etc(QStringLiteral("DBConnSrv.ini"));
        // Whether this file exists afterwards is the result of the test, so one left by the
        // previous row has to go first.
        QFile::remove(ini);
        // One scripted step for the child process: when the TfrmInput box appears, type the server
        // name, then press BitBtn1 to confirm or BitBtn2 to cancel.
        QJsonObject step{{QStringLiteral("modal"), QStringLiteral("TfrmInput")},
                         {QStringLiteral("set"), QJsonObject{{QStringLiteral("Edit"), QStringLiteral("hallserver")}}},
                         {QStringLiteral("click"), confirmed ? QStringLiteral("BitBtn1") : QStringLiteral("BitBtn2")}};
        QTemporaryDir dir;
        const QString scriptFile = dir.filePath(QStringLiteral("script.json"));
        QFile f(scriptFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonArray{step}).toJson());
        // Closed before the program starts, so that the whole script is on disk when the child
        // reads it.
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KTV_DIALOG_SCRIPT"), scriptFile);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KTV_DB_ENGINE"), QStringLiteral("sqlite"));
        // The directory doesn't exist, so SQLite can't create the file either and the connection
        // is bound to fail.
        env.insert(QStringLiteral("KTV_DB_FILE"), QStringLiteral("/nonexistent/venue.db"));
        p.setProcessEnvironment(env);
        p.start(inst->path(QStringLiteral("Lobrin")), {});
        // Allows ten minutes. The temporary directory with the script is deleted at the end of the
        // function, after the program has finished.
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // The program ends with 1 in both rows: a confirmed server name is saved but doesn't turn
        // this run into a success.
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(U("[message] 数据库连接失败: 数据库连接失败，请确认数据库服务器的IP地址或机器名是否正确")), qPrintable(err));
        // The name is written on confirmation alone; cancelling must not leave even an empty file.
        QCOMPARE(QFile::exists(ini), confirmed);
        if (confirmed)
            QCOMPARE(IniFile(ini).readString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName")), U("hallserver"));
    }
};

QTEST_MAIN(TstLobby)
#include "tst_lobby.moc"
