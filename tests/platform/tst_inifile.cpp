/*
 * Checks how IniFile reads and writes ini text by putting known bytes on disk and comparing what
 * comes back. One table runs each content through the string, integer and boolean readers; writes
 * are judged by the raw bytes left in the file as well as by the returned result. The slots share
 * a temporary folder and a counter for file names, so they depend on no order among themselves.
 */
#include "platform/IniFile.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ktv;

class TstIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString write(const QByteArray &content)
    {
        // The counter rises before use, giving t1.ini, t2.ini and so on, so no row meets a file
        // left by an earlier one.
        const QString p = dir.filePath(QStringLiteral("t%1.ini").arg(++n));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        // Leaving scope closes f and flushes it, so the caller finds the whole content on disk.
        return p;
    }
    int n = 0;

private slots:
    void missingFileGivesDefaults()
    {
        // No slot creates none.ini, so the readers must hand back the defaults passed to them.
        IniFile ini(dir.filePath(QStringLiteral("none.ini")));
        QCOMPARE(ini.readString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName"), QStringLiteral("SQL")),
                 QStringLiteral("SQL"));
        QCOMPARE(ini.readInteger(QStringLiteral("LocalRunCfg"), QStringLiteral("ICDrvBaud"), 9600), 9600);
        QCOMPARE(ini.readBool(QStringLiteral("LocalRunCfg"), QStringLiteral("UseICCardDrv"), false), false);
    }

    void values_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("plain") << QByteArray("[S]\r\nK=abc\r\n") << "K" << "abc" << -1 << true;
        QTest::newRow("case-insensitive names") << QByteArray("[s]\nuseiccarddrv = 1\n") << "UseICCardDrv"
                                                << "1" << 1 << true;
        QTest::newRow("blanks trimmed") << QByteArray("[S]\nK =   42   \n") << "K" << "42" << 42 << true;
        QTest::newRow("quotes removed") << QByteArray("[S]\nK=\"a b\"\n") << "K" << "a b" << -1 << true;
        // A semicolon starts a comment only at the head of a line; commas and backslashes are
        // plain text too, unlike in QSettings.
        QTest::newRow("semicolon kept in value") << QByteArray("[S]\nK=a;b,c\\d\n") << "K" << "a;b,c\\d" << -1 << true;
        QTest::newRow("comment line ignored") << QByteArray("[S]\n;K=1\nK=2\n") << "K" << "2" << 2 << true;
        // The default passed in values() is true, so false can only come from the stored 0.
        QTest::newRow("zero is false") << QByteArray("[S]\nK=0\n") << "K" << "0" << 0 << false;
        QTest::newRow("any number is true") << QByteArray("[S]\nK=-3\n") << "K" << "-3" << -3 << true;
        QTest::newRow("garbled number gives default") << QByteArray("[S]\nK=yes\n") << "K" << "yes" << -1 << true;
        // K exists, but under [T]; a lookup that ignored sections would return 1 instead of the
        // default.
        QTest::newRow("key in other section") << QByteArray("[T]\nK=1\n[S]\nX=1\n") << "K" << "def" << -1 << true;
        QTest::newRow("GBK file") << QByteArray("[S]\nK=\xca\xd5\xd2\xf8\n") << "K" << QString::fromUtf8("收银") << -1 << true;
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[S\x01\nK") << "K" << "def" << -1 << true;
    }

    void values()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        IniFile ini(write(content));
        const QString s = QStringLiteral("S");
        QTEST(ini.readString(s, key, QStringLiteral("def")), "text");
        QTEST(ini.readInteger(s, key, -1), "integer");
        QTEST(ini.readBool(s, key, true), "boolean");
    }

    void writeChangesOnlyItsKey()
    {
        const QString p = write("; venue settings\r\n[A]\r\nX=1\r\nname=a;b\r\n\r\n[B]\r\nY=2\r\n");
        IniFile ini(p);
        // Names match without regard to case: the old name=a;b line is replaced in place and takes
        // the caller's spelling, while the header stays [A].
        QVERIFY(ini.writeString(QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("new")));
        QVERIFY(ini.writeBool(QStringLiteral("B"), QStringLiteral("Flag"), true));
        // There is no [C] yet, so a blank line, the header and the key go at the end of the file.
        QVERIFY(ini.writeInteger(QStringLiteral("C"), QStringLiteral("Z"), 7));
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("; venue settings\r\n[A]\r\nX=1\r\nNAME=new\r\n\r\n[B]\r\nY=2\r\nFlag=1\r\n\r\n[C]\r\nZ=7\r\n"));
        // A second object reads from disk, so the result cannot come from state held by the first.
        IniFile again(p);
        QCOMPARE(again.readBool(QStringLiteral("B"), QStringLiteral("flag")), true);
        QCOMPARE(again.readString(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
    }

    void writeRefusesLineBreaks_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as it stands, this value would open a [Connection] section with its own Engine
        // key.
        QTest::newRow("value adding a section") << "SQLServerCfg" << "SQLServerName" << "db\r\n[Connection]\r\nEngine=postgres";
        QTest::newRow("value with a bare LF") << "SQLServerCfg" << "SQLServerName" << "db\nEngine=x";
        QTest::newRow("value with a bare CR") << "SQLServerCfg" << "SQLServerName" << "db\rEngine=x";
        QTest::newRow("key") << "SQLServerCfg" << "A\nB" << "x";
        QTest::newRow("section") << "S\n[T]" << "A" << "x";
    }
    void writeRefusesLineBreaks()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before("[SQLServerCfg]\r\nSQLServerName=SQL\r\n");
        const QString p = write(before);
        IniFile ini(p);
        QVERIFY(!ini.writeString(section, key, value));
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Returning false is not enough; the bytes on disk must also be untouched.
        QCOMPARE(f.readAll(), before);
    }

    void writeCreatesFileAndFolder()
    {
        // The etc folder does not exist yet, so the write has to create it before the file.
        const QString p = dir.filePath(QStringLiteral("etc/DBConnSrv.ini"));
        IniFile ini(p);
        QVERIFY(ini.writeString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName"), QString()));
        IniFile again(p);
        // A key stored without text still counts as present, so the SQL default below must not be
        // used.
        QVERIFY(again.hasKey(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName")));
        QCOMPARE(again.readString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName"), QStringLiteral("SQL")),
                 QString());
    }
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
