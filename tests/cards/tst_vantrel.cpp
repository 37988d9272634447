// The card library on every reader kind: the simulated contactless, 4442
// and magnetic readers, and the ID-card reader played by the test on the
// master side of a pseudo-terminal.
#include "tests/cards/CardFixture.h"
#include "platform/IniFile.h"
#include "platform/cards/PseudoTerminal.h"
#include "tests/support/TestDb.h"
#include "carddrivers/Vantrel/Vantrel.h"
#include <QApplication>
#include <QLabel>
#include <QLibrary>
#include <QTimer>

using namespace ktv;
using ktv::test::CardReaders;

namespace {

// Loads the library by its full path and resolves seven exports by name. The casts are not checked
// by the compiler, so the types have to match the library's header. If loading fails, the pointers
// keep their null defaults and ok() is false, which makes init stop the test.
struct Vantrel {
    explicit Vantrel(const QString &dir) : lib(dir + QStringLiteral("/libVantrel.so"))
    {
        if (!lib.load()) return;
        read = reinterpret_cast<ReadDataFromCardFn>(lib.resolve("ReadDataFromCard"));
        readDirectly = reinterpret_cast<ReadDataFromCardDirectlyFn>(lib.resolve("ReadDataFromCardDirectly"));
        readWithSerial = reinterpret_cast<ReadDataFromCardDirectlyWithCardSerialFn>(lib.resolve("ReadDataFromCardDirectlyWithCardSerial"));
        write = reinterpret_cast<WriteDataToCardFn>(lib.resolve("WriteDataToCard"));
        writeWithSerial = reinterpret_cast<WriteDataToCardWithCardSerialFn>(lib.resolve("WriteDataToCardWithCardSerial"));
        beep = reinterpret_cast<BeepFn>(lib.resolve("Beep"));
        errorMsg = reinterpret_cast<GetErrorMsgFn>(lib.resolve("GetErrorMsg"));
    }
    // Error text is state inside the library. Unloading it lets the next test begin with a library
    // that no call has used yet.
    ~Vantrel() { lib.unload(); }
    bool ok() const { return read && readDirectly && readWithSerial && write && writeWithSerial && beep && errorMsg; }
    QString lastError() const
    {
        char buf[256];
        // GetErrorMsg may leave the buffer alone. The preset text tells that case apart from an
        // empty error text, which means the last call succeeded.
        std::strcpy(buf, "untouched");
        errorMsg(buf, sizeof buf);
        return QString::fromUtf8(buf);
    }
    QString readText(int *result = nullptr) const
    {
        // A failed read is expected to clear the buffer, and "stale" would show it if that did not
        // happen.
        char buf[64] = "stale";
        const int r = readDirectly(buf, sizeof buf);
        if (result) *result = r;
        return QString::fromUtf8(buf);
    }

    QLibrary lib;
    ReadDataFromCardFn read = nullptr;
    ReadDataFromCardDirectlyFn readDirectly = nullptr;
    ReadDataFromCardDirectlyWithCardSerialFn readWithSerial = nullptr;
    WriteDataToCardFn write = nullptr;
    WriteDataToCardWithCardSerialFn writeWithSerial = nullptr;
    BeepFn beep = nullptr;
    GetErrorMsgFn errorMsg = nullptr;
};

// The library under test and the reader libraries it uses for the contactless, 4442 and magnetic
// kinds. The ID-card reader needs none, as it is read through a serial port.
const QStringList kLibraries = {QStringLiteral("libVantrel.so"), QStringLiteral("libmwrf32.so"),
                                QStringLiteral("libMWIC_32.so"), QStringLiteral("libYLE300_Api.so")};

} // namespace

// A test writes the reader kind to the options file (0 contactless, 1 for 4442, 2 magnetic, 3 ID
// card), prepares a card and calls the library. The options are read when a call is made and not
// at loading, so a test can change them between calls. Results are 1 for success and 0 for
// failure, with the reason in lastError.
class TstVantrel : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Installation> m_inst;
    std::unique_ptr<CardReaders> m_readers;
    std::unique_ptr<Vantrel> m_lib;

    // The kind chooses the reader; further entries are given as section, key and value, for
    // example {"RF", "TrackNo", "64"}.
    void options(int kind, const QList<std::tuple<const char *, const char *, QString>> &more = {})
    {
        // The folder has to be there before the settings file is written. mkpath also succeeds if
        // it exists, so options can be called again within a test.
        QDir().mkpath(m_inst->path(QStringLiteral("DLL")));
        IniFile ini(m_inst->path(QStringLiteral("DLL/ICDrvConfig.ini")));
        ini.writeInteger(QStringLiteral("CardType"), QStringLiteral("CardType"), kind);
        for (const auto &[section, key, value] : more)
            ini.writeString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    // Card codes have a file of their own, apart from the options.
    void secrets(const char *section, const char *key, const QString &value)
    {
        QDir().mkpath(m_inst->path(QStringLiteral("DLL")));
        IniFile(m_inst->path(QStringLiteral("DLL/ICDrvKeys.ini"))).writeString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    // Serial port names are mapped to devices in the installation's settings. Pointing COM1 at a
    // pseudo-terminal puts the test in the place of the reader.
    void comPort1(const QString &device)
    {
        IniFile(m_inst->etc(QStringLiteral("Device.config"))).writeString(QStringLiteral("SerialPorts"), QStringLiteral("COM1"), device);
    }

private slots:
    void init()
    {
        m_inst = std::make_unique<test::Installation>(kLibraries);
        m_readers = std::make_unique<CardReaders>();
        m_lib = std::make_unique<Vantrel>(m_inst->dir());
        // A failure in init keeps the test function from running, so the tests can call the
        // function pointers without checking them.
        QVERIFY2(m_lib->ok(), qPrintable(m_lib->lib.errorString()));
    }
    void cleanup()
    {
        // The reverse of the order in init: the library is unloaded while the readers and the
        // directory it works with still exist.
        m_lib.reset();
        m_readers.reset();
        m_inst.reset();
    }

    void errorTextBeforeAndAfterCalls()
    {
        options(0);
        QCOMPARE(m_lib->lastError(), QStringLiteral("untouched"));   // no call yet
        m_readers->put("rf", m_readers->newRfCard(QStringLiteral("c"), 11, "000123"));
        int r = 0;
        QCOMPARE(m_lib->readText(&r), QStringLiteral("000123"));
        QCOMPARE(r, 1);
        // Success replaces the error text with an empty one, so an old error does not linger.
        // Before the first call the buffer was not written at all.
        QCOMPARE(m_lib->lastError(), QString());
        m_readers->take("rf");
        QCOMPARE(m_lib->readText(&r), QString());
        QCOMPARE(r, 0);
        QCOMPARE(m_lib->lastError(), QStringLiteral("无卡"));
    }

    void contactlessWriteThenRead()
    {
        options(0);
        // The serial lies above 2^31, so it would come back negative if it passed through a signed
        // 32-bit value.
        m_readers->put("rf", m_readers->newRfCard(QStringLiteral("c"), 3000000000u));
        quint32 serial = 0;
        QCOMPARE(m_lib->writeWithSerial("000123", &serial), 1);
        QCOMPARE(serial, 3000000000u);
        QCOMPARE(test::blockBytes(m_readers->rfCard(QStringLiteral("c")), 9), QByteArray("000123") + QByteArray(10, '\x01'));
        // This library makes no open_dev or close_dev call, halts the card twice and beeps after a
        // write without being asked. The order differs from that of the contactless card routines,
        // so their expected calls cannot be reused here.
        QCOMPARE(m_readers->takeCalls("rf"), (QStringList{"rf_init", "rf_load_key_hex", "rf_card", "rf_authentication",
                                                          "rf_write", "rf_beep", "rf_halt", "rf_halt", "rf_exit"}));
        char text[16] = "stale";
        // Cleared so that the serial checked below can only come from the read.
        serial = 0;
        QCOMPARE(m_lib->readWithSerial(text, sizeof text, &serial), 1);
        QCOMPARE(QString::fromUtf8(text), QStringLiteral("000123"));
        QCOMPARE(serial, 3000000000u);
        QCOMPARE(m_lib->write("000456"), 1);
        QCOMPARE(m_lib->readText(), QStringLiteral("000456"));
    }

    void contactlessFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        // Once the port is open, failed and successful operations close with the same three calls.
        const QStringList close = {"rf_halt", "rf_halt", "rf_exit"};
        QTest::newRow("no card") << "nocard" << "无卡" << QStringList{"rf_init", "rf_load_key_hex", "rf_card"} + close;
        QTest::newRow("wrong key") << "wrongkey" << "未验证密码"
                                   << QStringList{"rf_init", "rf_load_key_hex", "rf_card", "rf_authentication"} + close;
        // Without an open port there is no handle, so none of the closing calls follow.
        QTest::newRow("port not opened") << "fail:rf_init:-32" << "打开通信口失败" << QStringList{"rf_init"};
        QTest::newRow("read fails") << "fail:rf_read:18" << "读失败"
                                    << QStringList{"rf_init", "rf_load_key_hex", "rf_card", "rf_authentication", "rf_read"} + close;
    }
    void contactlessFailures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        options(0);
        if (setup == QLatin1String("wrongkey"))
            m_readers->put("rf", m_readers->newRfCard(QStringLiteral("c"), 9, "000123", "A0A1A2A3A4A5"));
        else if (setup != QLatin1String("nocard"))
            m_readers->put("rf", m_readers->newRfCard(QStringLiteral("c"), 9, "000123"));
        if (setup.startsWith(QLatin1String("fail:"))) {
            const QStringList p = setup.split(QLatin1Char(':'));
            m_readers->fail("rf", p[1].toLatin1().constData(), p[2].toInt());
        }
        char text[16] = "stale";
        quint32 serial = 77;
        QCOMPARE(m_lib->readWithSerial(text, sizeof text, &serial), 0);
        // On failure the text is cleared, where the contactless card routines leave their number
        // output as it was.
        QCOMPARE(QString::fromUtf8(text), QString());
        QCOMPARE(m_lib->lastError(), error);
        const QStringList trace = m_readers->takeTrace("rf");
        QStringList names;
        for (const QString &l : trace) names << l.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(names, calls);
        QVERIFY(!trace.join(QLatin1Char('\n')).contains(QLatin1String("dead-handle")));
    }

    void contactlessBlockAbove63SkipsAuthentication()
    {
        // Moves the read to block 64, the first one for which no authentication is made.
        options(0, {{"RF", "TrackNo", QStringLiteral("64")}});
        m_readers->put("rf", m_readers->newRfCard(QStringLiteral("c"), 9, "000123"));
        // The card does hold a number, but in block 9, so the read of block 64 finds none and the
        // text is empty.
        QCOMPARE(m_lib->readText(), QString());
        QCOMPARE(m_readers->takeCalls("rf"), (QStringList{"rf_init", "rf_load_key_hex", "rf_card", "rf_read", "rf_halt", "rf_halt", "rf_exit"}));
        // A write always authenticates.
        QCOMPARE(m_lib->write("000123"), 0);
        QVERIFY(m_readers->takeCalls("rf").contains(QStringLiteral("rf_authentication")));
    }

    void beepCounts_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("beeps");
        QTest::newRow("three") << 100 << 3 << 3;
        // A count over the limit gives no beep at all; it is not cut down to ten.
        QTest::newRow("more than ten") << 100 << 11 << 0;
        // The count of 10 is allowed, but 1000 times 10 makes 10000 ms in all, which is already
        // too long. The first row comes to 300 ms.
        QTest::newRow("10000 ms in all") << 1000 << 10 << 0;
        QTest::newRow("no duration") << 0 << 2 << 0;
    }
    void beepCounts()
    {
        QFETCH(int, duration);
        QFETCH(int, count);
        QFETCH(int, beeps);
        options(0);
        // A request outside the limits is skipped without a sound and still counts as success.
        QCOMPARE(m_lib->beep(duration, count), 1);
        QCOMPARE(int(m_readers->takeCalls("rf").count(QStringLiteral("rf_beep"))), beeps);
        m_readers->fail("rf", "rf_init", -32);
        // A reader that cannot be opened is a failure even for the rows that would not beep, so
        // the port is opened whatever the count is.
        QCOMPARE(m_lib->beep(duration, count), 0);
        QCOMPARE(m_lib->lastError(), QStringLiteral("打开通信口失败"));
    }

    void contact4442()
    {
        options(1);
        const QString card = m_readers->newContactCard(QStringLiteral("ic"), "A1B2C3");
        m_readers->put("ic", card);
        // The library has to present the code the card was made with; reading needs no such step,
        // but a write fails without it.
        secrets("4442", "SecurityCode", QStringLiteral("A1B2C3"));
        QCOMPARE(m_lib->write("000456"), 1);
        ktvsim::ContactCard c;
        c.load(card.toStdString());
        // The stored card is loaded separately, so the check does not rely on the library's own
        // read. The number takes six bytes from byte 32 on.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(c.memory().data()) + 32, 6), QByteArray("000456"));
        QCOMPARE(m_lib->readText(), QStringLiteral("000456"));
        // Only the contactless reader gives a serial.
        quint32 serial = 77;
        char text[16];
        QCOMPARE(m_lib->readWithSerial(text, sizeof text, &serial), 1);
        QCOMPARE(m_lib->writeWithSerial("000456", &serial), 1);
        // The calls succeed and leave the caller's serial alone, so a caller has to set it
        // beforehand.
        QCOMPARE(serial, 77u);
        QCOMPARE(m_lib->beep(50, 2), 1);
        // Two beeps come from the writes and two from the beep call; the reads make none. Taking
        // the calls also clears them for the check of the code call below.
        QCOMPARE(int(m_readers->takeCalls("ic").count(QStringLiteral("dv_beep"))), 4);   // one after each write

        // A malformed code is never presented: the card keeps its three tries.
        secrets("4442", "SecurityCode", QStringLiteral("A1B2CZ"));
        QCOMPARE(m_lib->write("000789"), 0);
        QCOMPARE(m_lib->lastError(), QStringLiteral("IC卡密码设置错误"));
        QVERIFY(!m_readers->takeCalls("ic").contains(QStringLiteral("csc_4442")));
        // The card is loaded again to see its state after the refused write.
        c.load(card.toStdString());
        QCOMPARE(c.errorsLeft(), 3);

        // Three wrong codes lock the card for good.
        secrets("4442", "SecurityCode", QStringLiteral("000000"));
        // Each write presents the wrong code once and uses up one try, so the count goes from 3 to
        // 0.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_lib->write("000789"), 0);
            QCOMPARE(m_lib->lastError(), QStringLiteral("操作失败"));
        }
        secrets("4442", "SecurityCode", QStringLiteral("A1B2C3"));
        // The code is right again, but with no tries left the card refuses it, and the number from
        // the first write stays.
        QCOMPARE(m_lib->write("000789"), 0);
        c.load(card.toStdString());
        QCOMPARE(c.errorsLeft(), 0);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(c.memory().data()) + 32, 6), QByteArray("000456"));
    }

    void magnetic()
    {
        options(2, {{"MachineConnection", "Port", QStringLiteral("3")}});
        m_readers->put("mag", m_readers->newMagCard(QStringLiteral("m"), "000789"));
        QCOMPARE(m_lib->readText(), QStringLiteral("000789"));
        quint32 serial = 77;
        QCOMPARE(m_lib->writeWithSerial("000111", &serial), 1);
        QCOMPARE(serial, 77u);
        QCOMPARE(m_lib->readText(), QStringLiteral("000111"));
        // The beep is reported as done although nothing sounds, so callers need not treat this
        // reader differently.
        QCOMPARE(m_lib->beep(100, 2), 1);   // the magnetic reader has no sounder
        const QStringList calls = m_readers->takeTrace("mag");
        QVERIFY2(calls.first().startsWith(QLatin1String("YLE300_Open port=4")), qPrintable(calls.first()));   // Port + 1
        QVERIFY(calls.contains(QStringLiteral("YLE300_Write track=2 -> 0")));
        // Two reads, one write and the beep each open and close the reader, so no connection stays
        // open between calls.
        QCOMPARE(int(calls.count(QStringLiteral("YLE300_Close"))), 4);

        m_readers->take("mag");
        // Starts at 1 so that the 0 checked below must have been set by the call.
        int r = 1;
        m_lib->readText(&r);
        QCOMPARE(r, 0);
        QCOMPARE(m_lib->lastError(), QStringLiteral("操作已经超时"));
        m_readers->fail("mag", "YLE300_Open", -12);
        QCOMPARE(m_lib->write("000111"), 0);
        QCOMPARE(m_lib->lastError(), QStringLiteral("磁卡读写机未联机"));
        // When the reader cannot be opened, the write ends there and does not try the track.
        QVERIFY(!m_readers->takeCalls("mag").contains(QStringLiteral("YLE300_Write")));
    }

    void unsupportedKindFails()
    {
        options(7);
        int r = 1;
        m_lib->readText(&r);
        QCOMPARE(r, 0);
        QVERIFY(!m_lib->lastError().isEmpty());
        QCOMPARE(m_lib->write("000123"), 0);
        // An unknown kind fails for the beep too, in contrast to a known reader that has no
        // sounder.
        QCOMPARE(m_lib->beep(10, 1), 0);
    }

    void missingReaderLibraryFails()
    {
        options(1);
        // The card library is already loaded at this point, so it looks for the reader library
        // only when a call needs it. The missing file then gives an error text and not a failed
        // load.
        QFile::remove(m_inst->path(QStringLiteral("libMWIC_32.so")));
        int r = 1;
        m_lib->readText(&r);
        QCOMPARE(r, 0);
        QCOMPARE(m_lib->lastError(), QStringLiteral("读卡器驱动程序库不可用"));
    }

    // Kind 3 is the default: no options file at all.
    void idCardReaderWithoutOptions()
    {
        ktvcards::PseudoTerminal reader;
        QVERIFY2(reader.isOpen(), qPrintable(reader.errorString()));
        comPort1(reader.slavePath());
        // The port is open and emptied once the library waits for the reader.
        QTimer::singleShot(0, [&] { reader.write("ID:01000123\r\n"); });
        int r = 0;
        // The reader sends eight digits and the last six are the number: "01000123" gives
        // "000123".
        QCOMPARE(m_lib->readText(&r), QStringLiteral("000123"));
        QCOMPARE(r, 1);
        QCOMPARE(m_lib->lastError(), QString());
        QTimer::singleShot(0, [&] { reader.write("ID:01000124\r\n"); });
        char text[16] = "stale";
        quint32 serial = 77;
        QCOMPARE(m_lib->readWithSerial(text, sizeof text, &serial), 1);
        QCOMPARE(QString::fromUtf8(text), QStringLiteral("000124"));
        // The read succeeded, but an ID card gives no serial, so the preset 77 is still there.
        QCOMPARE(serial, 77u);
        // Nothing is written to an ID card.
        QCOMPARE(m_lib->writeWithSerial("000123", &serial), 0);
        QVERIFY(!m_lib->lastError().isEmpty());
        QCOMPARE(m_lib->beep(100, 1), 1);
    }

    void idCardReaderSilent()
    {
        ktvcards::PseudoTerminal reader;
        comPort1(reader.slavePath());
        // A short time limit lets the silent reader fail quickly.
        options(3, {{"IDCard", "ReadTimeout", QStringLiteral("150")}});
        int r = 1;
        QCOMPARE(m_lib->readText(&r), QString());
        QCOMPARE(r, 0);
        // A port that is not there.
        comPort1(m_inst->path(QStringLiteral("no-such-port")));
        // This path does not exist, so the call fails at opening and does not wait for the time
        // limit. The error text tells the two cases apart.
        m_lib->readText(&r);
        QCOMPARE(r, 0);
        QCOMPARE(m_lib->lastError(), QStringLiteral("打开通信口失败"));
    }

    void swipeDialog()
    {
        ktvcards::PseudoTerminal reader;
        comPort1(reader.slavePath());
        // Time enough for a busy machine: the card and the cancel keys end the wait.
        options(0, {{"IDCard", "SwipeTimeout", QStringLiteral("60000")}});
        int nested = -1;
        QString prompt;
        // The dialog blocks the caller, so everything done to it has to be queued before the call.
        // The function runs in the dialog's own event loop, when activeModalWidget finds it.
        QTimer::singleShot(0, [&] {
            if (auto *lbl = QApplication::activeModalWidget()->findChild<QLabel *>(QStringLiteral("lbl1"))) prompt = lbl->text();
            char other[16];
            // The second call comes back with 0 while the first dialog stays open and goes on
            // waiting.
            nested = m_lib->read(0, other, sizeof other);   // one dialog at a time
            // Sent after the refused call, so the outer dialog is certain to be still waiting when
            // that call is made. The number then ends the wait.
            reader.write("ID:01000777\r\n");
        });
        char text[16] = "stale";
        // The options name the contactless kind, yet the number comes from the ID-card reader on
        // COM1, so the dialog does not depend on the kind.
        QCOMPARE(m_lib->read(2, text, sizeof text), 1);
        QCOMPARE(QString::fromUtf8(text), QStringLiteral("000777"));
        QCOMPARE(nested, 0);
        QCOMPARE(prompt, QStringLiteral("请刷IC卡..."));

        // Esc cancels; the cancel text does too; time up gives 0.
        QElapsedTimer waited;
        waited.start();
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        QCOMPARE(m_lib->read(2, text, sizeof text), 0);
        // Cancelling clears the text, so the number from the earlier swipe is not left in the
        // buffer.
        QCOMPARE(QString::fromUtf8(text), QString());
        QTimer::singleShot(0, [] {
            QTest::mouseClick(QApplication::activeModalWidget()->findChild<QLabel *>(QStringLiteral("lbl2")), Qt::LeftButton);
        });
        QCOMPARE(m_lib->read(2, text, sizeof text), 0);
        QVERIFY(waited.elapsed() < 50000);   // ended by the keys, not by the time
        // The shorter time applies to the next dialog. Nobody answers it, so the time limit ends
        // it with the same result as a cancel.
        options(0, {{"IDCard", "SwipeTimeout", QStringLiteral("150")}});
        QCOMPARE(m_lib->read(2, text, sizeof text), 0);
    }
};

// The swipe dialog is a widget and receives key and mouse events, which needs a full widget
// application.
QTEST_MAIN(TstVantrel)
#include "tst_vantrel.moc"
