// The lobby terminal in card mode on the simulated contactless reader: the
// card logon, and the end of a turn when the card leaves the reader (or
// another card takes its place) while the logon, the grid or the ordering
// screen is open, with the start screen's timers running inside the modal
// windows. Also the lobby's build of the insert-card prompt.
#include "lobby/FormMain.h"
#include "platform/IniFile.h"
#include "shared/FormGetMenuFromLib.h"
#include "shared/cards/FormInsertICCardWait.h"
#include "tests/support/DialogScripts.h"
#include "tests/cards/CardFixture.h"
#include "tests/lobby/LobbyFixture.h"
#include <QSignalSpy>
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
constexpr quint32 kClerkSerial = 1000000009u;     // the demo cards' serials
constexpr quint32 kManagerSerial = 1000000011u;
// Long enough for a busy machine; a poll comes every second.
constexpr int kWaitMs = 60000;
} // namespace

class TstLobbyCards : public VenueTest<TDMod> {
    Q_OBJECT
    std::unique_ptr<Installation> m_inst;
    std::unique_ptr<CardReaders> m_readers;

    // The turn's room list: 取酒 on the hall table.
    static void takeOutAtTheHall(QDialog *d)
    {
        auto *g = static_cast<TfrmRoomList *>(d);
        g->selectRecord(g->RoomModel->recordOfCode(kHall));
        g->ToolButton2Click();
    }

    void card(const QByteArray &number, quint32 serial, const QString &name = QStringLiteral("c"))
    {
        m_readers->put("rf", m_readers->newRfCard(name, serial, number));
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        shared::setCoreDMod(dm.get());
        countAccountTotals();
        m_inst = std::make_unique<Installation>(QStringList{QStringLiteral("libmwrf32.so")});
        setProgramDirForTests(m_inst->dir());
    }

    void init()
    {
        if (!dm) return;
        m_readers = std::make_unique<CardReaders>();
        clearBills(db);
        accountTotals() = 0;
        dm->UseICCardDrv = true;
        dm->CardType = 0;
    }

    void cleanup() { m_readers.reset(); }

    void cleanupTestCase()
    {
        setProgramDirForTests(QString());
        shared::setCoreDMod(nullptr);
        closeVenue();
    }

    void cardLogon_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("entry");    // "" when the card is refused
        QTest::newRow("manager") << QByteArray("000011") << kManagerSerial << QString() << U("(高)000011 | 黄志强");
        QTest::newRow("clerk") << QByteArray("000009") << kClerkSerial << QString() << U("(点)000009 | 吴强");
        QTest::newRow("number copied onto another card") << QByteArray("000009") << 77u << QString() << QString();
        QTest::newRow("clerk without a stored serial")
            << QByteArray("000010") << 5u << U("UPDATE T_点单员 SET cardserial = NULL WHERE 员工代码 = '000010'") << QString();
        QTest::newRow("manager who may not grant gifts")
            << QByteArray("000012") << 12u << U("UPDATE T_高级经营权限人 SET cardserial = '12' WHERE 员工代码 = '000012'")
            << QString();
        QTest::newRow("disabled clerk") << QByteArray("000009") << kClerkSerial
                                        << U("UPDATE T_点单员 SET 启用状态 = 0 WHERE 员工代码 = '000009'") << QString();
        QTest::newRow("code in both tables")
            << QByteArray("000011") << kManagerSerial
            << U("INSERT INTO T_点单员 (员工代码, 员工姓名, 启用状态, 启用大堂点菜, cardserial) VALUES ('000011', '黄', 1, 1, '1000000011')")
            << U("(高)000011 | 黄志强");
    }
    void cardLogon()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QByteArray, number);
        QFETCH(quint32, serial);
        QFETCH(QString, setup);
        QFETCH(QString, entry);
        if (!setup.isEmpty()) execSql(db, setup);
        card(number, serial);
        TfrmMain main(dm.get());
        dlg::Script script;
        QString shown;
        bool locked = false;
        script.onModal([&](QDialog *d) {
            auto *logon = static_cast<TfrmLogon *>(d);
            QCOMPARE(main.frmLogon.data(), logon);
            QVERIFY(!main.Timer->isActive());
            shown = logon->CBoxUserName->currentText();
            locked = !logon->CBoxUserName->isEnabled();
            logon->ImageCancel->click();
        });
        main.TimerTimer();
        if (entry.isEmpty()) {
            QCOMPARE(script.messages(), QStringList{U("此卡无效！请核对。")});
            QCOMPARE(script.records.first().title, U("Travok娱乐管理"));
            QCOMPARE(script.records.first().icon, MsgIcon::Error);
            QCOMPARE(script.pendingModals(), 1);
        } else {
            QVERIFY(script.messages().isEmpty());
            QCOMPARE(shown, entry);
            QVERIFY(locked);
        }
        // The card-logon poll goes on either way; nothing opened stays.
        QVERIFY(main.Timer->isActive());
        QVERIFY(!main.frmLogon && !main.frmRoomList);
        execSql(db, U("DELETE FROM T_点单员 WHERE 员工代码 = '000011'"));
        execSql(db, U("UPDATE T_点单员 SET 启用状态 = 1, cardserial = '1000000010' WHERE 员工代码 = '000010'"));
        execSql(db, U("UPDATE T_点单员 SET 启用状态 = 1 WHERE 员工代码 = '000009'"));
        execSql(db, U("UPDATE T_高级经营权限人 SET cardserial = NULL WHERE 员工代码 = '000012'"));
    }

    // A reader kind other than the contactless one reads nothing.
    void otherReaderKindReadsNothing()
    {
        KTV_REQUIRE_ENGINE();
        dm->CardType = 1;
        card("000009", kClerkSerial);
        TfrmMain main(dm.get());
        dlg::Script script;
        main.TimerTimer();
        QVERIFY(script.records.isEmpty());
        QVERIFY(main.Timer->isActive());
        QVERIFY(m_readers->takeCalls("rf").isEmpty());
    }

    // A card logon and an order with pending lines; then the card leaves the
    // reader, or another card takes its place: the next presence poll ends
    // the turn from inside the ordering screen.
    void turnEndsWithTheCard_data()
    {
        QTest::addColumn<bool>("swapped");
        QTest::newRow("card taken away") << false;
        QTest::newRow("another card laid on the reader") << true;
    }
    void turnEndsWithTheCard()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, swapped);
        const QString bill = openOnBill(db, kHall);
        card("000009", kClerkSerial, U("wu"));
        TfrmMain main(dm.get());
        dlg::Script script;
        QStringList seen;
        script.onModal(logOnWith(U("1234")));
        script.onModal([&](QDialog *d) {
            auto *g = static_cast<TfrmRoomList *>(d);
            QCOMPARE(main.frmRoomList.data(), g);
            QVERIFY(!g->ToolButton10->isEnabled());
            QCOMPARE(g->LabelICUser->text(), U("当前点菜人：吴强( 000009 )"));
            g->selectRecord(g->RoomModel->recordOfCode(kHall));
            g->ToolBtnOrderDishClick();
            seen << QStringLiteral("grid back");
        });
        script.onModal([&](QDialog *d) {
            auto *f = static_cast<shared::TfrmOrderDish *>(d);
            addItem(f, U("0101"), U("2"));
            addItem(f, U("0102"));
            QCOMPARE(pendingLines(db, bill), 2);
            // The same card stays: the polls leave the turn alone.
            QVERIFY(main.Timer2->isActive());
            main.Timer2Timer();
            QVERIFY(f->isVisible());
            if (swapped) card("000011", kManagerSerial, U("boss"));
            else m_readers->take("rf");
            QSignalSpy finished(f, &QDialog::finished);
            QVERIFY(finished.wait(kWaitMs));   // the next presence poll, inside this modal window
            QCOMPARE(finished.first().first().toInt(), int(mrCancel));
            seen << QStringLiteral("ordering closed");
        });
        main.TimerTimer();
        QCOMPARE(seen, (QStringList{QStringLiteral("ordering closed"), QStringLiteral("grid back")}));
        QCOMPARE(script.pendingModals(), 0);
        QVERIFY(script.messages().isEmpty());
        // The pending lines are gone, nothing was placed and no totals ran.
        QCOMPARE(pendingLines(db, bill), 0);
        QCOMPARE(placedLines(db, bill), 0);
        QCOMPARE(accountTotals(), 0);
        // Back at the idle start screen, waiting for a card.
        QVERIFY(!main.frmLogon && !main.frmRoomList);
        QVERIFY(!main.cardTurn());
        QVERIFY(main.Timer->isActive());
        QVERIFY(main.Timer2->isActive());
    }

    // A withdrawal at the terminal: the member's card and the witness's own
    // card take the clerk's place on the reader without ending the turn; the
    // bottle goes onto the selected table's bill with the witness.
    void withdrawalAtTheTerminal()
    {
        KTV_REQUIRE_ENGINE();
        IniFile(m_inst->etc(U("Device.config"))).writeBool(U("LocalRunCfg"), U("UseICCardDrv"), true);
        const auto noReader = qScopeGuard([this] { QFile::remove(m_inst->etc(U("Device.config"))); });
        shared::TfrmGetMenuFromLib::ConfirmWitnessCard = nullptr;
        const QString bill = openOnBill(db, kHall);
        card("000009", kClerkSerial, U("wu"));
        TfrmMain main(dm.get());
        dlg::Script script;
        script.onModal(logOnWith(U("1234")));
        script.onModal([&](QDialog *d) {
            QVERIFY(static_cast<TfrmRoomList *>(d)->ToolButton2->isEnabled());
            takeOutAtTheHall(d);
            QVERIFY(!static_cast<TfrmRoomList *>(d)->SwappingCards);
        });
        script.onModal([&](QDialog *d) {   // the member's card
            card("100001", 2000100001u, U("member"));   // the demo card's own serial
            main.Timer2Timer();   // another card: the turn goes on meanwhile
            QVERIFY(main.frmRoomList);
            static_cast<shared::TfrmInsertICWait *>(d)->TimerTimer();
        });
        script.onModal([&](QDialog *d) {
            auto *w = static_cast<shared::TfrmGetMenuFromLib *>(d);
            QCOMPARE(w->CurAccountNo, bill);
            QCOMPARE(w->ADOQueryMC_MenuLib->field(U("菜品代码")).asTrimmed(), U("0201"));
            w->BtnAdd->click();
            script.answerYes();
            w->ToolButton1->click();
        });
        script.onModal(test::inputCount(U("1")));
        script.onModal(test::pickMan(kManager));
        script.onModal([&](QDialog *d) {   // the witness's own card, then the clerk's again
            card("000011", kManagerSerial, U("boss"));
            static_cast<shared::TfrmInsertICWait *>(d)->TimerTimer();
            card("000009", kClerkSerial, U("wu"));
        });
        main.TimerTimer();
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(script.messages(), QStringList{U("是否确认落单？\n\n注意：点击“确认后必须选择保证人才能提交。”")});
        QCOMPARE(scalar(db, U("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 提赠方式代码 = 3 AND 明细号 <> '' "
                              "AND 提赠人姓名 = '黄志强' AND 点菜人代码 = '000009'"),
                        {{U("b"), bill}})
                     .toInt(),
                 1);
        QCOMPARE(scalar(db, U("SELECT 数量 FROM T_会员卡存酒库 WHERE 会员卡编号 = '100001' AND 菜品代码 = '0201'")).toInt(), 0);
        execSql(db, U("UPDATE T_会员卡存酒库 SET 数量 = 1 WHERE 会员卡编号 = '100001' AND 菜品代码 = '0201'"));
    }

    // 取酒 takes the member's own card only: the right number on another
    // card (another serial) is refused at the prompt.
    void withdrawalRefusesACopiedCard()
    {
        KTV_REQUIRE_ENGINE();
        IniFile(m_inst->etc(U("Device.config"))).writeBool(U("LocalRunCfg"), U("UseICCardDrv"), true);
        const auto noReader = qScopeGuard([this] { QFile::remove(m_inst->etc(U("Device.config"))); });
        openOnBill(db, kHall);
        card("000009", kClerkSerial, U("wu"));
        TfrmMain main(dm.get());
        dlg::Script script;
        script.onModal(logOnWith(U("1234")));
        script.onModal(takeOutAtTheHall);
        script.onModal([&](QDialog *d) {
            card("100007", 5, U("copy"));   // the card's own serial is 2000100007
            auto *prompt = static_cast<shared::TfrmInsertICWait *>(d);
            prompt->TimerTimer();
            QVERIFY(prompt->CardNo.isEmpty());
            prompt->done(mrCancel);
            card("000009", kClerkSerial, U("wu"));
        });
        main.TimerTimer();
        QCOMPARE(script.pendingModals(), 0);
        QCOMPARE(script.messages(), QStringList{U("此卡无效！请核对。")});
    }

    void cardTakenAwayDuringTheLogon()
    {
        KTV_REQUIRE_ENGINE();
        card("000011", kManagerSerial);
        TfrmMain main(dm.get());
        dlg::Script script;
        script.onModal([&](QDialog *d) {
            auto *logon = static_cast<TfrmLogon *>(d);
            logon->EditPassword->setText(U("12"));
            m_readers->take("rf");
            QSignalSpy finished(d, &QDialog::finished);
            QVERIFY(finished.wait(kWaitMs));
        });
        script.onModal([](QDialog *d) { d->done(mrCancel); });   // a grid, were one opened
        main.TimerTimer();
        QCOMPARE(script.pendingModals(), 1);
        QCOMPARE(script.records.size(), 1);
        QCOMPARE(script.records.first().objectName, U("TfrmLogon"));
        QVERIFY(!main.frmLogon && !main.frmRoomList);
        QVERIFY(main.Timer->isActive());
    }

    // The lobby's build asks for a manager card whatever the kind.
    void insertCardPromptAsksForAManagerCard()
    {
        shared::CardReaderSettings reader;
        reader.UseICCardDrv = true;
        shared::TfrmInsertICWait member(nullptr, shared::ickMember, reader);
        QCOMPARE(member.Label->text(), U("请插入会员IC卡..."));
        shared::TfrmInsertICWait::ManagerPromptOnly = true;
        for (const shared::TICCardKind kind : {shared::ickStaff, shared::ickManager, shared::ickMember}) {
            shared::TfrmInsertICWait prompt(nullptr, kind, reader);
            QCOMPARE(prompt.Label->text(), U("请插入具有相应操作权限的管理卡..."));
        }
        shared::TfrmInsertICWait::ManagerPromptOnly = false;
    }
};

QTEST_MAIN(TstLobbyCards)
#include "tst_lobbycards.moc"
