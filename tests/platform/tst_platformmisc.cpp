// Passwords, version blocks and outside libraries.
#include "platform/IniFile.h"
#include "platform/Library.h"
#include "platform/Password.h"
#include "platform/Version.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace ktv;

class TstPlatformMisc : public QObject {
    Q_OBJECT
private slots:
    void passwords()
    {
        // The library takes no cost from the environment; a test binary may
        // lower it, never below the floor.
        qputenv("KTV_PBKDF2_ITERATIONS", "5");
        QCOMPARE(passwordIterations(), 120000);
        setTestPasswordIterations(5);
        QCOMPARE(passwordIterations(), 1000);
        QVERIFY(hashPassword(QStringLiteral("x")).startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
        const QString stored = hashPassword(QStringLiteral("1234"));
        QVERIFY(!stored.contains(QStringLiteral("1234")));
        QVERIFY(verifyPassword(QStringLiteral("1234"), stored));
        QVERIFY(!verifyPassword(QStringLiteral("1234 "), stored));   // untrimmed: a different password
        QVERIFY(!verifyPassword(QStringLiteral("12345"), stored));
        QVERIFY(hashPassword(QStringLiteral("1234")) != stored);     // salted
        // Old or broken stored values never match, not even the same text.
        for (const QString &bad : {QString(), QStringLiteral("1234"), QStringLiteral("pbkdf2-sha256$0$AA==$AA=="),
                                   QStringLiteral("pbkdf2-sha256$x$$"), QStringLiteral("md5$1$a$b")})
            QVERIFY2(!verifyPassword(QStringLiteral("1234"), bad), qPrintable(bad));
    }

    void versionBlock()
    {
        QCOMPARE(GetFileVersionText(QCoreApplication::applicationFilePath()), buildVersion());
        QCOMPARE(buildVersion().count(QLatin1Char('.')), 3);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("plain.bin")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no version here");
        f.close();
        QCOMPARE(GetFileVersionText(f.fileName()), QString());
        QCOMPARE(GetFileVersionText(dir.filePath(QStringLiteral("missing"))), QString());
    }

    void missingLibraryIsACleanFailure()
    {
        QTemporaryDir dir;
        setProgramDirForTests(dir.path());
        bool called = false;
        using Fn = int (*)();
        QVERIFY(!callLibrary<Fn>(QStringLiteral("Nowhere"), "Anything", [&](Fn) { called = true; }));
        // A file that is not a library, in the program's folder.
        QFile junk(dir.filePath(QStringLiteral("libJunk.so")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not an ELF file");
        junk.close();
        QVERIFY(!callLibrary<Fn>(QStringLiteral("Junk"), "Anything", [&](Fn) { called = true; }));
        QVERIFY(!called);
        QVERIFY(libraryPath(QStringLiteral("Ambrel")).startsWith(dir.path() + QLatin1Char('/')));
        setProgramDirForTests(QString());
    }

    void missingFunctionIsACleanFailure()
    {
        // The agent exists in the build folder but has no such export.
        setProgramDirForTests(qEnvironmentVariable("KTV_BIN_DIR"));
        using Fn = int (*)();
        bool called = false;
        QVERIFY(!callLibrary<Fn>(QStringLiteral("Ambrel"), "NoSuchExport", [&](Fn) { called = true; }));
        QVERIFY(!called);
        using Agent = bool (*)(const char *, int);
        QVERIFY(callLibrary<Agent>(QStringLiteral("Ambrel"), "ConnectionToSQLServer", [&](Agent) { called = true; }));
        QVERIFY(called);
        setProgramDirForTests(QString());
    }
};

QTEST_GUILESS_MAIN(TstPlatformMisc)
#include "tst_platformmisc.moc"
