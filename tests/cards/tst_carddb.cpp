// Card flows that reach the database: the insert-card prompt looking cards
// up, and the card printer's template from 打印参数表.
#include "tests/cards/CardFixture.h"
#include "shared/DModCore.h"
#include "shared/cards/FormInsertICCardWait.h"
#include "tests/cards/KelmoraFixture.h"
#include "tests/support/TestVenue.h"
#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTimer>

using namespace ktv;
using namespace ktv::shared;
using ktv::test::CardReaders;

namespace {

// Binds the values by position. On an error QFAIL marks the test as failed but returns only from
// this helper, so the caller carries on.
void exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values) q.addBindValue(v);
    if (!q.exec()) QFAIL(qPrintable(sql));
}

// Gives default settings apart from the driver switch; reader(false) stands for a till with no
// card reader.
CardReaderSettings reader(bool attached = true)
{
    CardReaderSettings r;
    r.UseICCardDrv = attached;
    return r;
}

} // namespace

// Each test function, and each data row, gets its own venue, driver folder and readers through
// init() and cleanup(), so no card or database change carries over.
class TstCardDb : public test::VenueTest<TDModCore> {
    Q_OBJECT

    std::unique_ptr<test::Installation> m_inst;
    std::unique_ptr<CardReaders> m_readers;

    // Stores holders that are accepted beside ones that must be refused: enabled and disabled,
    // with and without a card serial. The serials above 2147483647 do not fit a signed 32-bit
    // number, so a wrong conversion on the way would show up as a refusal.
    void people()
    {
        exec(db, QStringLiteral("INSERT INTO T_高级经营权限人 (员工代码, 员工姓名, 启用状态, cardserial) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("000101"), QStringLiteral("王经理"), 1, QStringLiteral("3000000001")});
        exec(db, QStringLiteral("INSERT INTO T_高级经营权限人 (员工代码, 员工姓名, 启用状态, cardserial) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("000102"), QStringLiteral("停用"), 0, QVariant(QMetaType::fromType<QString>())});
        // A null QString variant is stored as SQL NULL, which differs from an empty text or a
        // serial of 0.
        exec(db, QStringLiteral("INSERT INTO T_点单员 (员工代码, 员工姓名, 启用状态, cardserial) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("000201"), QStringLiteral("李点单"), 1, QVariant(QMetaType::fromType<QString>())});
        exec(db, QStringLiteral("INSERT INTO T_点单员 (员工代码, 员工姓名, 启用状态, cardserial) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("000202"), QStringLiteral("赵点单"), 1, QStringLiteral("3000000202")});
        exec(db, QStringLiteral("INSERT INTO T_会员卡信息 (会员卡编号, 状态代码) VALUES (?, ?)"), {QStringLiteral("800001"), 0});
        // State 3 is the cancelled member card of the prompt test; the other two members have
        // state 0.
        exec(db, QStringLiteral("INSERT INTO T_会员卡信息 (会员卡编号, 状态代码) VALUES (?, ?)"), {QStringLiteral("800002"), 3});
        exec(db, QStringLiteral("INSERT INTO T_会员卡信息 (会员卡编号, 状态代码, cardserial) VALUES (?, ?, ?)"),
             {QStringLiteral("800003"), 0, QStringLiteral("4000000003")});
    }

private slots:
    void init()
    {
        KTV_REQUIRE_ENGINE();
        openVenue({.demo = false});
        setCoreDMod(dm.get());
        m_inst = std::make_unique<test::Installation>(QStringList{QStringLiteral("libmwrf32.so")});
        // Points the program at the folder that holds libmwrf32.so. This comes before a test
        // builds a prompt, which needs the card driver.
        setProgramDirForTests(m_inst->dir());
        m_readers = std::make_unique<CardReaders>();
        people();
    }
    // Clears the program folder setting before that folder is deleted, and the shared data module
    // before the venue behind it is closed.
    void cleanup()
    {
        setProgramDirForTests(QString());
        m_readers.reset();
        m_inst.reset();
        setCoreDMod(nullptr);
        closeVenue();
    }

    // "kind" is cast to TICCardKind: 0 is the staff prompt, 1 the manager prompt and 2 the member
    // prompt. "number" and "serial" describe the card on the reader, not the database row.
    void promptChecksTheCard_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("manager's own card") << 1 << QByteArray("000101") << 3000000001u << true;
        // The number belongs to an enabled manager, but serial 77 is not the stored 3000000001. A
        // number can be copied to another card, so both must match.
        QTest::newRow("manager's number copied to another card") << 1 << QByteArray("000101") << 77u << false;
        QTest::newRow("disabled manager") << 1 << QByteArray("000102") << 5u << false;
        // 000201 is an enabled employee, but is stored in T_点单员 and not among the managers.
        QTest::newRow("staff card at the manager prompt") << 1 << QByteArray("000201") << 5u << false;
        // A row that stores no serial has had no card made: no card is its.
        QTest::newRow("staff without a stored serial") << 0 << QByteArray("000201") << 5u << false;
        // A NULL serial that was read as 0 would match this card, so the missing value has to be
        // refused before any comparison.
        QTest::newRow("staff without a stored serial, serial 0") << 0 << QByteArray("000201") << 0u << false;
        QTest::newRow("staff's own card") << 0 << QByteArray("000202") << 3000000202u << true;
        QTest::newRow("member without a stored serial") << 2 << QByteArray("800001") << 9u << false;
        QTest::newRow("cancelled member card") << 2 << QByteArray("800002") << 9u << false;
        QTest::newRow("member's own card") << 2 << QByteArray("800003") << 4000000003u << true;
        QTest::newRow("member's number copied to another card") << 2 << QByteArray("800003") << 9u << false;
    }
    void promptChecksTheCard()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, number);
        QFETCH(quint32, serial);
        QFETCH(bool, accepted);
        m_readers->put("rf", m_readers->newRfCard(QStringLiteral("c"), serial, number));
        dlg::Script script;
        TfrmInsertICWait prompt(nullptr, TICCardKind(kind), reader());
        // Calls the timer's handler directly instead of waiting for a tick. The script does
        // nothing else, so it is the prompt itself that closes, whether it accepts or refuses the
        // card.
        script.onModal([&](QDialog *) { prompt.TimerTimer(); });
        const int result = dlg::showModal(&prompt);
        if (accepted) {
            QCOMPARE(result, int(mrOk));
            QCOMPARE(prompt.CardNo, QString::fromLatin1(number));
            QCOMPARE(prompt.CardSerial, serial);
            QVERIFY(script.messages().isEmpty());
        } else {
            QCOMPARE(result, int(mrCancel));
            // A number was read from the card, but a refused one must not reach the caller.
            QCOMPARE(prompt.CardNo, QString());
            QCOMPARE(script.messages(), QStringList{QStringLiteral("此卡无效！请核对。")});
            QCOMPARE(script.records.last().title, QStringLiteral("Travok娱乐管理"));
        }
    }

    // The one read-and-check routine: nothing read, refused, accepted.
    void readHolderCard()
    {
        // Both variables are filled by the calls and carry over from one to the next, so the order
        // of the checks matters.
        QString number;
        quint32 serial = 0;
        QCOMPARE(ReadHolderCard(db, reader(), ickMember, false, number, serial), hcrNoCard);
        m_readers->put("rf", m_readers->newRfCard(QStringLiteral("copy"), 9u, "800003"));
        // The card is already on the reader here, but with the driver switched off it must not be
        // read.
        QCOMPARE(ReadHolderCard(db, reader(false), ickMember, false, number, serial), hcrNoCard);
        QCOMPARE(ReadHolderCard(db, reader(), ickMember, false, number, serial), hcrRefused);
        // The number is handed back even on refusal; only the result tells whether the card may be
        // used.
        QCOMPARE(number, QStringLiteral("800003"));
        m_readers->put("rf", m_readers->newRfCard(QStringLiteral("own"), 4000000003u, "800003"));
        QCOMPARE(ReadHolderCard(db, reader(), ickMember, false, number, serial), hcrAccepted);
        QCOMPARE(serial, 4000000003u);
        // The same card that was just accepted for a member is refused for a manager, since 800003
        // is not in the manager table.
        QCOMPARE(ReadHolderCard(db, reader(), ickManager, false, number, serial), hcrRefused);
    }

    // The 500 ms timer finds the card once it is put on the reader.
    void promptPollsTheReader()
    {
        dlg::Script script;
        TfrmInsertICWait prompt(nullptr, ickManager, reader());
        QCOMPARE(prompt.Label->text(), QStringLiteral("请插入具有相应操作权限的管理卡..."));
        QCOMPARE(prompt.Timer->interval(), 500);
        script.onModal([&](QDialog *d) {
            // No card, then a blank one: nothing is said and nothing is looked up.
            prompt.TimerTimer();
            // The blank card carries the manager's own serial but no number, so a matching serial
            // alone must not identify anyone.
            m_readers->put("rf", m_readers->newRfCard(QStringLiteral("blank"), 3000000001u));
            prompt.TimerTimer();
            QVERIFY(prompt.Timer->isActive());
            m_readers->put("rf", m_readers->newRfCard(QStringLiteral("boss"), 3000000001u, "000101"));
            // No event loop runs between putting the card down and creating the spy, so the
            // closing signal cannot be missed. wait() then lets the real timer fire; the long
            // limit is only for a slow machine.
            QSignalSpy finished(d, &QDialog::finished);
            QVERIFY(finished.wait(60000));   // the next 500 ms tick takes the card
        });
        QCOMPARE(dlg::showModal(&prompt), int(mrOk));
        QCOMPARE(prompt.CardNo, QStringLiteral("000101"));
        QVERIFY(script.messages().isEmpty());
        QVERIFY(!prompt.Timer->isActive());
    }

    void promptWithoutReader()
    {
        dlg::Script script;
        // The error is reported while the prompt is being constructed, so the script must exist
        // first and already holds one record before anything is shown.
        TfrmInsertICWait prompt(nullptr, ickMember, reader(false));
        QCOMPARE(script.records.size(), 1);
        QVERIFY(script.lastMessage().startsWith(QStringLiteral("IC卡读写设备初始化错误！")));
        QCOMPARE(script.records.first().icon, MsgIcon::Error);
        QCOMPARE(prompt.Label->text(), QStringLiteral("IC卡设别连接失败，请按ESC键退出。"));
        QVERIFY(!prompt.Timer->isActive());
        // With the timer stopped no card can end the prompt, so Escape is the way out.
        script.onModal([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
        QCOMPARE(dlg::showModal(&prompt), int(mrCancel));
    }

    void writePrompt()
    {
        dlg::Script script;
        // A card number in place of a kind opens the prompt for writing. Nothing is polled: a card
        // is written only when the action is triggered.
        TfrmInsertICWait prompt(nullptr, QStringLiteral("800001"), reader());
        QCOMPARE(prompt.Label->text(), QStringLiteral("插入IC卡后，按回车键(Enter)开始写卡..."));
        QVERIFY(!prompt.Timer->isActive());
        // No card: the prompt stays for another try.
        script.onModal([&](QDialog *) {
            prompt.ActionWriteCard->trigger();
            QVERIFY(prompt.isVisible());
            m_readers->put("rf", m_readers->newRfCard(QStringLiteral("new"), 123456u));
            prompt.ActionWriteCard->trigger();
        });
        QCOMPARE(dlg::showModal(&prompt), int(mrOk));
        // The caller gets the serial of the card just written, which is what a later check
        // compares with the stored one.
        QCOMPARE(prompt.CardSerial, 123456u);
        // The card was made without a number, so these digits come from the write: six of them
        // plus ten 0x01 bytes fill the 16-byte block.
        QCOMPARE(test::blockBytes(m_readers->rfCard(QStringLiteral("new")), 9), QByteArray("800001") + QByteArray(10, '\x01'));
        QVERIFY(script.messages().isEmpty());
    }

    void printerTemplateFromTheDatabase()
    {
        // In the template "$$" ends a line and a name between two "@" is replaced by its value.
        // "卡号@卡号@" with 000123 becomes "卡号000123", and the "$$" at the end leaves an empty third
        // line.
        exec(db, QStringLiteral("UPDATE 打印参数表 SET 取值 = ? WHERE 参数 = ?"),
             {QStringLiteral("卡号@卡号@$$姓名@姓名@$$"), QStringLiteral("打印内容")});
        exec(db, QStringLiteral("UPDATE 打印参数表 SET 取值 = ? WHERE 参数 = ?"), {QStringLiteral("x"), QStringLiteral("左边距")});
        tdb->applyEnvironment();
        test::PrinterInstallation p({QStringLiteral("libAmbrel.so")});
        // The spy has to be connected before the call, because the print is expected to be
        // complete when the call returns.
        QSignalSpy printed(&p.device, &ktvcards::CardPrinterDevice::printed);
        // The values come as "@name@=value" pairs separated by semicolons.
        p.lib->callText("PrintCardFromDatabase", QByteArrayLiteral("@卡号@=000123;@姓名@=张三"));
        QCOMPARE(printed.size(), 1);
        // 横向打印 0, 左边距 not a whole number (0), 上边距 40; three lines, the last empty.
        QCOMPARE(printed[0][0].toStringList(), (QStringList{"0,0,40,卡号000123", "0,0,70,姓名张三", "0,0,100,"}));
        // The reset may reach the simulated printer after the library call has returned, so this
        // check keeps processing events until it arrives.
        QTRY_COMPARE_WITH_TIMEOUT(p.device.resets, 1, 20000);
        // The library reads the template over a named connection of its own, which must be gone
        // afterwards.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("KelmoraTemplate")));
    }
};

QTEST_MAIN(TstCardDb)
#include "tst_carddb.moc"
