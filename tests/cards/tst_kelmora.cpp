// The card printer library: its frames and texts, and its calls against the
// simulated card printer on a pseudo-terminal.
#include "tests/cards/KelmoraFixture.h"
#include "carddrivers/Kelmora/KelmoraProtocol.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>

using namespace ktv;
using ktv::test::PrinterInstallation;
using ktvcards::CardPrinterDevice;

namespace {
// Takes plain ints so that a test can write bytes({0x39, 0x31}) and compare it with the recorded
// commands. Each value is cut to 8 bits.
QList<quint8> bytes(std::initializer_list<int> l)
{
    QList<quint8> out;
    for (int b : l) out << quint8(b);
    return out;
}
} // namespace

// The first half tests plain functions on frames and texts. The second half calls the library
// against a device object living in the test, so the library's waits have to run the event loop
// for the device to answer. Tests read the device's recorded frames in order and clear them
// between steps; otherwise frames from an earlier call would be counted again.
class TstKelmora : public QObject {
    Q_OBJECT

private slots:
    // ---- frames and texts

    void frames_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        // A frame is 02, the command, the data, 03 and a check byte. The check byte is the XOR of
        // all that follows 02: 22 xor 03 gives 21.
        QTest::newRow("read") << 0x22 << QByteArray() << QByteArray::fromHex("02220321");
        // 31 xor 32 xor 03 is 0, so a zero byte can be a valid end of a frame. Code that treats
        // frames as zero-terminated text would lose it.
        QTest::newRow("confirm: check byte 0") << 0x31 << QByteArray("2") << QByteArray::fromHex("0231320300");
        QTest::newRow("end of print") << 0x46 << QByteArray("1") << QByteArray::fromHex("0246310374");
        QTest::newRow("eject") << 0x50 << QByteArray() << QByteArray::fromHex("02500353");
        QTest::newRow("reset") << 0x5F << QByteArray() << QByteArray::fromHex("025F035C");
        // The comma belongs to the data and enters the check byte like any other character: 41,
        // 30, 2C, 31 and 03 give 6F.
        QTest::newRow("print line") << 0x41 << QByteArray("0,1") << QByteArray::fromHex("0241302C3103") + char(0x41 ^ '0' ^ ',' ^ '1' ^ 0x03);
    }
    void frames()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        QCOMPARE(kelmora::frame(quint8(command), data), expected);
        // frame and checkByte have to agree. The cast is needed because back() gives a char, which
        // may be signed.
        QCOMPARE(kelmora::checkByte(quint8(command), data), quint8(expected.back()));
    }

    void cardData_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("encoded");
        // The text becomes Base64 first, "MDAwMTIz", and then each of its characters is written as
        // "=" with two hexadecimal digits, so six characters take 24 bytes.
        QTest::newRow("card number") << QByteArray("000123") << QByteArray("=4D=44=41=77=4D=54=49=7A");
        // Four characters give "MDAwMQ==". The two fill signs are encoded like the rest, as "=3D".
        QTest::newRow("with fill") << QByteArray("0001") << QByteArray("=4D=44=41=77=4D=51=3D=3D");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void cardData()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(kelmora::encodeCardData(text), encoded);
        QCOMPARE(kelmora::decodeCardData(encoded), text);
        // Lowering the text changes "=4D" to "=4d", which is still "M". The case of the Base64
        // characters themselves is kept, since it lies in the digit values.
        QCOMPARE(kelmora::decodeCardData(encoded.toLower()), text);   // hexadecimal digits in either case
    }

    void cardDataDecodingRules()
    {
        // Characters not in the "=XX" form stay; Base64 stops at the first "=".
        QCOMPARE(kelmora::decodeCardData("MDAw=4D=54=49=7A"), QByteArray("000123"));
        // "=x=" is not a valid pair of digits, so its "=" stays and ends the Base64 text. "MDAw"
        // gives "000", "MQ" gives "1", and the later "=4D" is not decoded.
        QCOMPARE(kelmora::decodeCardData("MDAwMQ=x=4D"), QByteArray("0001"));
        // A character outside the alphabet counts as 63.
        QCOMPARE(kelmora::decodeCardData("////"), kelmora::decodeCardData("/!/?"));
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("awaited");
        // The state is carried as an int, which spares the enum a metatype declaration for the
        // test table.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("length");
        using S = kelmora::ReplyScan;
        // The length covers the leading ACK as well as the frame: 1 and 6 bytes.
        QTest::newRow("ACK and whole reply") << QByteArray::fromHex("060222303D034C") << 0x22 << int(S::Complete) << 7;
        // A reply counts without an ACK in front, and a check byte of 0 must not be taken for a
        // missing one.
        QTest::newRow("whole reply, zero check byte") << QByteArray::fromHex("0231320300") << 0x31 << int(S::Complete) << 5;
        // The awaited command has been echoed and data has begun, but the end mark is not there
        // yet. The length is what has arrived so far.
        QTest::newRow("started") << QByteArray::fromHex("06022230") << 0x22 << int(S::Started) << 4;
        // The echo is already here, but three bytes are not enough to count as started, and the
        // length stays 0. One more byte makes the difference, as the row above shows.
        QTest::newRow("too short") << QByteArray::fromHex("060222") << 0x22 << int(S::Incomplete) << 0;
        // A well-formed frame for command 23 does not answer command 22. Its length is reported
        // all the same, as is that of the single NAK byte below.
        QTest::newRow("another command's reply") << QByteArray::fromHex("0602230320") << 0x22 << int(S::Foreign) << 5;
        QTest::newRow("NAK") << QByteArray::fromHex("15") << 0x22 << int(S::Foreign) << 1;
    }
    void replies()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, awaited);
        QFETCH(int, state);
        QFETCH(int, length);
        const kelmora::ReplyScan scan = kelmora::scanReply(buffer, quint8(awaited));
        QCOMPARE(int(scan.state), state);
        QCOMPARE(scan.length, length);
    }

    void splitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("parts");
        // Empty text gives no parts at all, where QString::split would give one empty part.
        QTest::newRow("empty") << "" << 20 << QStringList{};
        QTest::newRow("two lines") << "a$$b" << 20 << QStringList{"a", "b"};
        // A separator at the end opens one more part, which is empty, so such a text yields three
        // parts and not two.
        QTest::newRow("ends in separator") << "a$$b$$" << 20 << QStringList{"a", "b", ""};
        // Parts beyond the limit are dropped: "4" is gone and is not joined to the third part.
        QTest::newRow("limit") << "1$$2$$3$$4" << 3 << QStringList{"1", "2", "3"};
    }
    void splitting()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QStringList, parts);
        QCOMPARE(kelmora::splitAtMost(text, QStringLiteral("$$"), limit), parts);
    }

    void pairs()
    {
        // Spaces around names and values are trimmed. A value ends at a second "=", so "=x" is
        // lost, and an entry without "=" becomes a name with an empty value.
        const kelmora::Pairs p = kelmora::parsePairs(QStringLiteral(" @卡号@ = 000123 ;@姓名@=张三=x;novalue"));
        QCOMPARE(p.size(), 3);
        QCOMPARE(p[0], qMakePair(QStringLiteral("@卡号@"), QStringLiteral("000123")));
        QCOMPARE(p[1], qMakePair(QStringLiteral("@姓名@"), QStringLiteral("张三")));
        QCOMPARE(p[2], qMakePair(QStringLiteral("novalue"), QString()));
        QStringList many;
        for (int i = 0; i < 25; ++i) many << QStringLiteral("n%1=v").arg(i);
        // Twenty pairs is the most that comes back; 25 go in here. The test checks the count, not
        // which pairs were kept.
        QCOMPARE(kelmora::parsePairs(many.join(QLatin1Char(';'))).size(), 20);
    }

    void markers_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("printed");
        const QString p = QStringLiteral("@卡号@=000123;@姓名@=张三");
        QTest::newRow("no marker") << "会员卡" << p << "会员卡";
        QTest::newRow("unknown marker") << "余额：@余额@" << p << "余额：@余额@";
        QTest::newRow("two markers") << "@卡号@ @姓名@ @卡号@" << p << "000123 张三 000123";
        // Pairs are applied one after another, so text put in by the first is still open to the
        // second: "[@b@]" turns into "[x]".
        QTest::newRow("value with another marker") << "@a@" << "@a@=[@b@];@b@=x" << "[x]";
        // A value equal to its own marker must come out unchanged and must not keep the
        // replacement running forever.
        QTest::newRow("value with its own marker") << "@a@" << "@a@=@a@" << "@a@";
        // Each replacement leaves more markers than it took, so this would never finish without a
        // limit. The null text tells the test to check bounds instead of an exact result.
        QTest::newRow("value that grows its marker") << "@a@!" << "@a@=@a@@a@" << QString();
    }
    void markers()
    {
        QFETCH(QString, line);
        QFETCH(QString, parameters);
        QFETCH(QString, printed);
        const QString out = kelmora::replaceMarkers(line, kelmora::parsePairs(parameters));
        if (!printed.isNull()) QCOMPARE(out, printed);
        else QVERIFY(out.endsWith(QLatin1Char('!')) && out.size() < 1000);   // bounded
    }

    // ---- the device

    void writeThenReadCard()
    {
        PrinterInstallation p;
        QCOMPARE(p.lib->writeCard("000123", 3), 1);
        // A write sends the encoded number with 39, confirms with 31 and ejects the card with 50.
        QCOMPARE(p.commands(), bytes({0x39, 0x31, 0x50}));
        QCOMPARE(p.device.frames[0].data, QByteArray("=4D=44=41=77=4D=54=49=7A"));
        QCOMPARE(p.device.frames[1].data, QByteArray("2"));
        p.device.frames.clear();
        QCOMPARE(p.lib->readCard(3), QStringLiteral("000123"));
        QCOMPARE(p.commands(), bytes({0x22, 0x50}));
        // One eject belongs to the write and one to the read, so a card has to be put in again
        // between two operations on a real device.
        QCOMPARE(p.device.ejects, 2);
        QCOMPARE(p.lib->writeCard("", 3), 0);   // nothing to write: nothing sent
        // The two frames are those of the read, so an empty number sends nothing, not even the
        // eject.
        QCOMPARE(p.device.frames.size(), 2);
    }

    void readReplyWithZeroCheckByte()
    {
        PrinterInstallation p;
        // A status character that makes the read reply's check byte 0.
        p.device.memory = kelmora::encodeCardData("000123");
        // XOR with an equal value gives 0. Taking the check byte of the reply without a status
        // character as the status character therefore makes the check byte of the full reply 0.
        p.device.readStatus = char(kelmora::checkByte(0x22, p.device.memory));
        // Confirms the setup before the read. If the encoding ever changed, the test would
        // otherwise pass without covering the zero byte.
        QCOMPARE(kelmora::checkByte(0x22, p.device.readStatus + p.device.memory), quint8(0));
        QCOMPARE(p.lib->readCard(3), QStringLiteral("000123"));
    }

    void replyInPieces()
    {
        PrinterInstallation p;
        // An answer may arrive over several reads, so the library has to keep what it has and scan
        // again until the frame is whole.
        p.device.setMode(CardPrinterDevice::Split);
        QCOMPARE(p.lib->writeCard("000456", 3), 1);
        QCOMPARE(p.lib->readCard(3), QStringLiteral("000456"));
    }

    void deviceThatDoesNotAnswer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("silent") << int(CardPrinterDevice::Silent);
        QTest::newRow("wrong echo") << int(CardPrinterDevice::WrongEcho);
    }
    void deviceThatDoesNotAnswer()
    {
        QFETCH(int, mode);
        PrinterInstallation p;
        // The device holds a valid number, so an empty result below comes from the missing answer
        // and not from an empty card.
        p.device.memory = kelmora::encodeCardData("000123");
        p.device.setMode(CardPrinterDevice::Mode(mode));
        p.replyTimes(300, 50);   // every exchange runs out of time
        // The confirm and eject commands go out although the first exchange failed. The card is
        // not kept inside, and the result still reports the failure.
        QCOMPARE(p.lib->writeCard("000789", 3), 0);
        // Each exchange gives up after its time and the sequence goes on.
        QCOMPARE(p.commands(), bytes({0x39, 0x31, 0x50}));
        QCOMPARE(p.lib->readCard(3), QString());
    }

    void printSequences()
    {
        PrinterInstallation p;
        // The spy must exist before the print call, since a signal sent earlier is not recorded.
        QSignalSpy printed(&p.device, &CardPrinterDevice::printed);
        p.lib->callText("PrintCard", QByteArrayLiteral("0,20,40,会员卡"));
        // One text gives two 41 frames. The first has no data and does not show up among the
        // printed lines; the second carries the text.
        QCOMPARE(p.commands(), bytes({0x40, 0x41, 0x41, 0x31, 0x46}));
        QCOMPARE(p.device.frames[1].data, QByteArray());
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed[0][0].toStringList(), QStringList{QStringLiteral("0,20,40,会员卡")});
        // PrintCard leaves the card inside; it comes out with OutCard.
        QCOMPARE(p.device.ejects, 0);
        // The port stayed open: the harnix calls work on it.
        p.device.frames.clear();
        p.lib->callText("PrintCard_harnix", QByteArrayLiteral("x"));
        p.lib->call("OutCard");
        // Here 49 stands where PrintCard sends its empty 41. The 50 at the end comes from OutCard.
        QCOMPARE(p.commands(), bytes({0x40, 0x49, 0x41, 0x31, 0x46, 0x50}));
        p.lib->call("CloseComm");
        p.device.frames.clear();
        p.lib->call("OutCard");   // no open port: nothing
        // Unlike OutCard, ResetCard works with no port open, so 5F is the only command that
        // arrives.
        p.lib->call("ResetCard");
        // The call may return before the device has handled the frame, so the event loop runs
        // until the count rises.
        QTRY_COMPARE_WITH_TIMEOUT(p.device.resets, 1, 20000);
        QCOMPARE(p.commands(), bytes({0x5F}));
    }

    void cardFaces()
    {
        PrinterInstallation p;
        QSignalSpy printed(&p.device, &CardPrinterDevice::printed);
        // The entries are told apart by position alone, so their order has to match what the
        // library expects.
        const QList<QByteArray> record{"000123", "张三", "0", "500.00", "120", "金卡", "2024-05-01 10:00:00", "0.00"};
        p.lib->face("PrintMakeCard", record, 3);
        QCOMPARE(printed.size(), 1);
        const QStringList lines = printed[0][0].toStringList();
        QCOMPARE(lines.first(), QStringLiteral("0,20,40,卡号：000123"));
        QVERIFY(lines.contains(QStringLiteral("0,20,70,姓名：张三")));
        // The record holds a date with a time of day; only the date is printed.
        QVERIFY(lines.contains(QStringLiteral("0,20,190,发卡日期：2024-05-01")));
        p.lib->face("PrintCardConsume", record, 3);
        p.lib->face("PrintCardPlus", record, 3);
        QCOMPARE(printed.size(), 3);
        // The spy keeps the faces in call order, so index 1 is the consumption and index 2 the
        // top-up. Both use the same place on the card with a label of their own.
        QVERIFY(printed[1][0].toStringList().contains(QStringLiteral("0,20,100,本次消费：0")));
        QVERIFY(printed[2][0].toStringList().contains(QStringLiteral("0,20,100,充值前余额：0")));
        // The port is closed after each: a harnix call finds none.
        p.device.frames.clear();
        // OutCard acts only on an open port, so its silence shows that the port was closed.
        // PrintCard, in contrast, leaves it open.
        p.lib->call("OutCard");
        QVERIFY(p.device.frames.isEmpty());
    }

    void templateFile()
    {
        PrinterInstallation p;
        QFile f(p.inst.path(QStringLiteral("face.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("卡号：@卡号@\n无标记行\n姓名：@姓名@ @未知@\n自己：@自己@\n");
        // Closing writes out the buffered text, which has to be on disk before the library reads
        // the file.
        f.close();
        QSignalSpy printed(&p.device, &CardPrinterDevice::printed);
        auto print = p.lib->fn<void (*)(const char *, const char *)>("PrintCardFromFile");
        // The bare file name is found in the installation directory, where the test has put the
        // file.
        print("face.txt", "@卡号@=000123;@姓名@=张三;@自己@=@自己@@自己@");
        QCOMPARE(printed.size(), 1);
        const QStringList lines = printed[0][0].toStringList();
        QCOMPARE(lines.mid(0, 3), (QStringList{"卡号：000123", "无标记行", "姓名：张三 @未知@"}));
        // The line break at the end of the file does not add a fifth, empty line.
        QCOMPARE(lines.size(), 4);
        // Only the beginning is compared, because this value contains its own marker twice and
        // grows until the replacement limit is reached.
        QVERIFY(lines[3].startsWith(QStringLiteral("自己：@自己@")));
    }

    void portThatCannotOpen()
    {
        PrinterInstallation p;
        QString read = QStringLiteral("stale");
        // The failed open shows a modal message box, which would hold up the test. The helper runs
        // the call and gathers the texts of the boxes shown meanwhile.
        const QStringList boxes = test::messageBoxesDuring([&] { read = p.lib->readCard(9); });
        QCOMPARE(read, QString());
        QCOMPARE(boxes, QStringList{QStringLiteral("Comm Error: 打开通信端口错误!!")});
        QVERIFY(p.device.frames.isEmpty());
    }

    void oneExchangeAtATime()
    {
        PrinterInstallation p;
        p.device.setMode(CardPrinterDevice::Silent);
        // writeCard returns 0 or 1 in these tests, so a 0 found later shows that the timer's
        // function ran.
        int nested = -1;
        QElapsedTimer t;
        // While the read waits: a second call is refused, CloseComm ends the wait.
        QTimer::singleShot(0, [&] {
            // The timer fires once the wait inside readCard runs the event loop, so this call is
            // made in the middle of the read.
            nested = p.lib->writeCard("000999", 3);
            // The device stays silent, so without this the read would wait out its full time.
            p.lib->call("CloseComm");
        });
        t.start();
        QCOMPARE(p.lib->readCard(3), QString());
        QCOMPARE(nested, 0);
        // Neither the refused write nor an eject reached the device: after the port is closed the
        // read sends nothing more.
        QCOMPARE(p.commands(), bytes({0x22}));
        QVERIFY(t.elapsed() < 15000);   // the wait ended long before its time
        // The library is usable again afterwards.
        p.device.setMode(CardPrinterDevice::Normal);
        // Had the ended wait left the library marked as busy, this call would be refused as well.
        QCOMPARE(p.lib->writeCard("000999", 3), 1);
    }

    void addNum()
    {
        PrinterInstallation p;
        QCOMPARE(p.lib->fn<int (*)(int, int)>("AddNum")(2, 40), 42);
    }

    // The simulator program, as a person starts it.
    void simulatorProgram()
    {
        test::Installation inst({QStringLiteral("libKelmora.so")});
        QProcess sim;
        sim.start(test::binDir() + QStringLiteral("/ktvcardprinter-sim"), {QStringLiteral("--mode"), QStringLiteral("split")});
        QVERIFY(sim.waitForStarted(60000));
        QVERIFY(sim.waitForReadyRead(60000));
        // The program prints the name of its terminal first. The name is new with each start, so
        // it has to be read before the settings can point to it.
        const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY2(port.startsWith(QLatin1String("/dev/")), qPrintable(port));
        // The library is given port number 2 below and finds the terminal through this COM2 entry.
        IniFile(inst.etc(QStringLiteral("Device.config"))).writeString(QStringLiteral("SerialPorts"), QStringLiteral("COM2"), port);
        {
            // The inner block releases the library, and with it the terminal, before the simulator
            // is stopped.
            test::KelmoraLib lib(inst.dir());
            QCOMPARE(lib.writeCard("000321", 2), 1);
            QCOMPARE(lib.readCard(2), QStringLiteral("000321"));
        }
        sim.terminate();
        QVERIFY(sim.waitForFinished(600000));
        // The output is read after the process has ended, so the log is complete. Its first line,
        // the terminal name, has been taken already.
        const QByteArray log = sim.readAllStandardOutput();
        QVERIFY2(log.contains("frame 39") && log.contains("card ejected"), log.constData());
    }
};

// The library shows message boxes, so a full widget application is needed.
QTEST_MAIN(TstKelmora)
#include "tst_kelmora.moc"
