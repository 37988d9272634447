// The contactless card routines on the simulated reader (libmwrf32.so).
#include "tests/cards/CardFixture.h"
#include "shared/cards/CardRoutines.h"
#include "platform/IniFile.h"
#include "tests/support/TestDb.h"
#include <QProcess>

using namespace ktv;
using namespace ktv::shared;
using ktv::test::CardReaders;

namespace {
// These five calls, in this order, take a contactless operation as far as an accepted sector key.
// Expected traces append the transfer and the closing calls to the list, and the lists are
// compared whole, so a change in the opening order shows up in each test that builds on it.
const QStringList kOpen = {"rf_init", "open_dev", "rf_load_key_hex", "rf_card", "rf_authentication"};
}

// The routines take no directory argument: they find the reader library and the key settings
// through the program directory, which init points at a fresh installation for each test. The
// tests create their own CardReaders, put a card on "rf", call a routine, and then compare its
// result and outputs with the recorded reader calls and the bytes on the card.
class TstCardRoutines : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Installation> m_inst;

private slots:
    void init()
    {
        // The first name is the library the routines load; the second is the command that
        // cardMadeWithTheCommand runs as a process of its own.
        m_inst = std::make_unique<test::Installation>(QStringList{QStringLiteral("libmwrf32.so"), QStringLiteral("ktvcard")});
        setProgramDirForTests(m_inst->dir());
    }
    void cleanup()
    {
        // The override is cleared while the installation still exists, so at no moment does the
        // program directory name an installation that is gone.
        setProgramDirForTests(QString());
        m_inst.reset();
    }

    void writeThenReadBack()
    {
        CardReaders readers;
        const quint32 serial = 3735928559u;   // above 2^31: kept unsigned
        readers.put("rf", readers.newRfCard(QStringLiteral("member"), serial));

        quint32 written = 0;
        // The card starts without a number, so a write needs no earlier content. The true flag
        // asks for the beep, which comes after rf_write and before the card is halted.
        QCOMPARE(WriteCardNo(0, 9600, true, QStringLiteral("000123"), written), 0);
        QCOMPARE(written, serial);
        // Success closes with close_dev before rf_exit, which the failing paths leave out. Taking
        // the calls also empties the record, so the comparison after the read sees the read's
        // calls alone.
        QCOMPARE(readers.takeCalls("rf"), (kOpen + QStringList{"rf_write", "rf_beep", "rf_halt", "close_dev", "rf_exit"}));
        // A block has 16 bytes: the six characters of the number, then ten bytes of value 1, which
        // is not the character "1".
        QCOMPARE(test::blockBytes(readers.rfCard(QStringLiteral("member")), 9),
                 QByteArray("000123") + QByteArray(10, '\x01'));

        QString number;
        quint32 read = 0;
        // Card type 0 leads to the same contactless calls as the plain routine, so a number
        // written by WriteCardNo must come back through the ByType form.
        QCOMPARE(ReadCardNoByType(0, 0, 9600, false, number, read), 0);
        QCOMPARE(number, QStringLiteral("000123"));
        QCOMPARE(read, serial);
        // As a signed 32-bit value this serial would print as -559038737.
        QCOMPARE(CardSerialText(read), QStringLiteral("3735928559"));
        // No beep without the flag.
        QCOMPARE(readers.takeCalls("rf"), (kOpen + QStringList{"rf_read", "rf_halt", "close_dev", "rf_exit"}));
    }

    void onlyTheFirstSixCharactersAreWritten()
    {
        CardReaders readers;
        readers.put("rf", readers.newRfCard(QStringLiteral("c"), 7));
        quint32 serial = 0;
        // Ten characters go in, "000123" is stored and "4567" is dropped, yet the result is 0.
        // Numbers that share their first six characters therefore end up the same on the card.
        QCOMPARE(WriteCardNo(0, 9600, false, QStringLiteral("0001234567"), serial), 0);
        QCOMPARE(test::blockBytes(readers.rfCard(QStringLiteral("c")), 9), QByteArray("000123") + QByteArray(10, '\x01'));
        // Fewer than six characters never reach the reader.
        readers.takeTrace("rf");
        // The trace was emptied just before, so finding it empty afterwards shows that the length
        // is checked before rf_init and not merely before rf_write.
        QCOMPARE(WriteCardNo(0, 9600, false, QStringLiteral("12"), serial), -1);
        QVERIFY(readers.takeTrace("rf").isEmpty());
    }

    // A setup is a card state or "fail:function:code". The expected serial shows how far the call
    // got: 77 means it ended before rf_card and left the output alone, 0 means rf_card found no
    // card, and 4242 means the card had answered before the failure.
    void failures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<quint32>("serial");   // serial output afterwards (set to 77 before)

        // A failed operation ends without beep and close_dev, even when the beep flag is set.
        const QStringList halt = {"rf_halt", "rf_exit"};
        QTest::newRow("no card") << "nocard" << QStringList{"rf_init", "open_dev", "rf_load_key_hex", "rf_card"} + halt << 0u;
        QTest::newRow("wrong sector key") << "wrongkey" << kOpen + halt << 4242u;
        // Here the reader delivers the block, but a card made without a number holds nothing that
        // counts as one, so the call fails after a working rf_read.
        QTest::newRow("blank card") << "blank" << kOpen + QStringList{"rf_read"} + halt << 4242u;
        QTest::newRow("reader not opened") << "fail:rf_init:-32" << QStringList{"rf_init"} << 77u;
        // A handle of 0 counts as a failure just like a negative one. In both cases there is
        // nothing to close, so rf_exit must not follow.
        QTest::newRow("reader gives handle 0") << "fail:rf_init:0" << QStringList{"rf_init"} << 77u;
        // The handle exists by now and must be released with rf_exit, but rf_halt is left out
        // because the device was never opened.
        QTest::newRow("access refused") << "fail:open_dev:-16" << QStringList{"rf_init", "open_dev", "rf_exit"} << 77u;
        // Once open_dev has worked, the failing path includes rf_halt, although no card has been
        // selected yet.
        QTest::newRow("key not loaded") << "fail:rf_load_key_hex:-50"
                                        << QStringList{"rf_init", "open_dev", "rf_load_key_hex"} + halt << 77u;
        // The calls match those of the blank card, but the cause is a positive code from the
        // reader. Failure codes are not limited to negative values.
        QTest::newRow("read fails") << "fail:rf_read:18" << kOpen + QStringList{"rf_read"} + halt << 4242u;
    }

    void failures()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, calls);
        QFETCH(quint32, serial);
        CardReaders readers;
        // This key differs from the one the routines load when the settings name none, so the card
        // answers with its serial and then refuses authentication.
        if (setup == QLatin1String("wrongkey"))
            readers.put("rf", readers.newRfCard(QStringLiteral("c"), 4242, "000001", "A0A1A2A3A4A5"));
        else if (setup == QLatin1String("blank"))
            readers.put("rf", readers.newRfCard(QStringLiteral("c"), 4242));
        else if (setup != QLatin1String("nocard"))
            readers.put("rf", readers.newRfCard(QStringLiteral("c"), 4242, "000001"));
        if (setup.startsWith(QLatin1String("fail:"))) {
            // "fail:rf_init:-32" splits into "fail", "rf_init" and "-32"; toInt keeps the sign.
            const QStringList p = setup.split(QLatin1Char(':'));
            readers.fail("rf", p[1].toLatin1().constData(), p[2].toInt());
        }
        // Both outputs start with recognisable values, so that an output left alone can be told
        // from one that was cleared.
        QString number = QStringLiteral("before");
        quint32 out = 77;
        QCOMPARE(ReadCardNo(0, 9600, true, number, out), -1);
        // The number keeps its old value on each of these failures while the serial may change, so
        // a caller has to go by the result and not by the outputs.
        QCOMPARE(number, QStringLiteral("before"));
        QCOMPARE(out, serial);
        const QStringList trace = readers.takeTrace("rf");
        QStringList names;
        // A trace line starts with the function name, followed by a space and details. Only the
        // name is compared here.
        for (const QString &l : trace) names << l.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(names, calls);
        // The mark is searched for in the full lines, because the list of names has dropped
        // everything after the function name.
        QVERIFY2(!trace.join(QLatin1Char('\n')).contains(QLatin1String("dead-handle")), qPrintable(trace.join('\n')));
    }

    void writeFailureCleansUp()
    {
        CardReaders readers;
        readers.put("rf", readers.newRfCard(QStringLiteral("c"), 5, "000001"));
        readers.fail("rf", "rf_write", 15);
        quint32 serial = 0;
        QCOMPARE(WriteCardNoByType(0, 0, 9600, true, QStringLiteral("000999"), serial), -1);
        // The serial is set as soon as the card has answered, so a serial other than zero does not
        // mean that the write worked.
        QCOMPARE(serial, 5u);
        // The beep was asked for but belongs to success only; after the failed write the card is
        // halted and the handle released.
        QCOMPARE(readers.takeCalls("rf"), (kOpen + QStringList{"rf_write", "rf_halt", "rf_exit"}));
        QCOMPARE(test::blockBytes(readers.rfCard(QStringLiteral("c")), 9).left(6), QByteArray("000001"));
    }

    void otherReaderTypesTouchNothing()
    {
        CardReaders readers;
        readers.put("rf", readers.newRfCard(QStringLiteral("c"), 5, "000001"));
        QString number = QStringLiteral("keep");
        quint32 serial = 99;
        // Types 1 and 3 are turned down before any reader call. The serial stays 99, unlike the
        // case of a missing card, where it becomes 0.
        QCOMPARE(ReadCardNoByType(1, 0, 9600, true, number, serial), -1);
        QCOMPARE(WriteCardNoByType(3, 0, 9600, true, QStringLiteral("000002"), serial), -1);
        QCOMPARE(number, QStringLiteral("keep"));
        QCOMPARE(serial, 99u);
        QVERIFY(readers.takeTrace("rf").isEmpty());
    }

    void keysComeFromTheSettingsAndStaySecret()
    {
        CardReaders readers;
        // The failures test shows that a card with this key is refused under the default settings,
        // so the successful read below proves that the key came from the settings file.
        readers.put("rf", readers.newRfCard(QStringLiteral("c"), 5, "000321", "A0A1A2A3A4A5"));
        IniFile keys(m_inst->etc(QStringLiteral("CardKeys.ini")));
        keys.writeString(QStringLiteral("Contactless"), QStringLiteral("SectorKey"), QStringLiteral("A0A1A2A3A4A5"));
        keys.writeString(QStringLiteral("Contactless"), QStringLiteral("AccessCode"), QStringLiteral("S3cretAccess123"));
        QString number;
        quint32 serial = 0;
        QCOMPARE(ReadCardNo(0, 9600, true, number, serial), 0);
        QCOMPARE(number, QStringLiteral("000321"));
        const QString trace = readers.takeTrace("rf").join(QLatin1Char('\n'));
        // Only the first half of the key is searched for, in either case, so a shortened or
        // lower-case copy in the trace would be found too.
        QVERIFY(!trace.contains(QLatin1String("A0A1A2"), Qt::CaseInsensitive));
        QVERIFY(!trace.contains(QLatin1String("S3cret")));

        // A malformed key never reaches the reader.
        keys.writeString(QStringLiteral("Contactless"), QStringLiteral("SectorKey"), QStringLiteral("A0A1A2"));
        // The new setting counts on the very next call, so the key from the first call is not
        // kept. Six hexadecimal digits are half of what the working key has.
        QCOMPARE(ReadCardNo(0, 9600, true, number, serial), -1);
        QVERIFY(readers.takeTrace("rf").isEmpty());
    }

    void missingLibraryIsAFailure()
    {
        CardReaders readers;
        readers.put("rf", readers.newRfCard(QStringLiteral("c"), 5, "000001"));
        // A card is in place, so the missing library is the only cause of failure. When the whole
        // class runs, earlier tests have already used the library from their installations, and
        // that must not help here.
        QFile::remove(m_inst->path(QStringLiteral("libmwrf32.so")));
        QString number;
        quint32 serial = 0;
        QCOMPARE(ReadCardNo(0, 9600, true, number, serial), -1);
        QCOMPARE(WriteCardNo(0, 9600, true, QStringLiteral("000001"), serial), -1);
    }

    // The by-hand route: a card made and put on the reader with ktvcard.
    void cardMadeWithTheCommand()
    {
        CardReaders readers;
        // The command runs in another process, so the cards and what lies on the readers have to
        // live outside this one for the routines to see them.
        auto run = [&](const QStringList &args) {
            QProcess p;
            p.start(m_inst->path(QStringLiteral("ktvcard")), args);
            if (!p.waitForFinished(10000)) return QByteArray("timeout");
            // A nonzero exit code becomes text that begins with "failed" and carries the error
            // output; the checks below look for that beginning.
            return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("failed: ") + p.readAllStandardError();
        };
        QVERIFY(!run({"new", "waiter", "--number", "000042", "--serial", "4000000001"}).startsWith("failed"));
        QVERIFY(!run({"put", "rf", "waiter"}).startsWith("failed"));
        QString number;
        quint32 serial = 0;
        QCOMPARE(ReadCardNo(0, 9600, true, number, serial), 0);
        QCOMPARE(number, QStringLiteral("000042"));
        QCOMPARE(serial, 4000000001u);
        const QByteArray shown = run({"show", "rf"});
        QVERIFY2(shown.contains("card number 000042") && shown.contains("serial 4000000001"), shown.constData());
        QVERIFY(!run({"take", "rf"}).startsWith("failed"));
        // The same call worked while the card was on the reader, so the removal made by the other
        // process is seen at once.
        QCOMPARE(ReadCardNo(0, 9600, true, number, serial), -1);
    }
};

// These tests open no windows, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TstCardRoutines)
#include "tst_cardroutines.moc"
