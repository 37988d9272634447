// Pinyin initials and business dates.
#include "shared/DModCore.h"
#include "platform/Gb2312.h"
#include <QtTest>

using namespace ktv;
using namespace ktv::shared;

class TstRoutines : public QObject {
    Q_OBJECT
private slots:
    void initialOfCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("initial");
        const struct { int code; const char *i; } rows[] = {
            {0xB0A1, "A"}, {0xB0C4, "A"}, {0xB0C5, "B"}, {0xB2C0, "B"}, {0xB2C1, "C"}, {0xC5BD, "O"},
            {0xC8F6, "S"}, {0xCBF0, "S"}, {0xCBF1, " "}, {0xCBF9, " "}, {0xCBFA, "T"}, {0xCEF4, "X"},
            {0xD188, "X"}, {0xD189, " "}, {0xD1B8, " "}, {0xD1B9, "Y"}, {0xD7F9, "Z"}, {0xD7FA, " "},
            {0xB0A0, " "}, {0xA1A1, " "}, {0x4131, " "},
        };
        for (const auto &r : rows)
            QTest::newRow(QByteArray::number(r.code, 16).constData()) << r.code << QString::fromLatin1(r.i);
    }
    void initialOfCode()
    {
        QFETCH(int, code);
        QTEST(QString(pinyinInitialOfCode(code)), "initial");
    }

    void initialOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initial");
        QTest::newRow("张 (0xD5C5)") << QStringLiteral("张") << "Z";
        QTest::newRow("所 (0xCBF9) in the S gap") << QStringLiteral("所") << " ";
        QTest::newRow("two ASCII characters") << QStringLiteral("A1") << " ";
        QTest::newRow("one byte") << QStringLiteral("A") << " ";
        QTest::newRow("three bytes") << QStringLiteral("张A") << " ";
        QTest::newRow("blank") << QStringLiteral("  ") << " ";
        QTest::newRow("second-level character") << QStringLiteral("亍") << " ";
        QTest::newRow("outside GB2312") << QStringLiteral("😀") << " ";
    }
    void initialOfText()
    {
        QFETCH(QString, text);
        QTEST(QString(TDModCore::GetPinyinInitial(text)), "initial");
    }

    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("final digit kept") << QStringLiteral("可乐2") << "KL2";
        QTest::newRow("blanks only") << QStringLiteral("   ") << "";
        QTest::newRow("single letter") << QStringLiteral("A") << "A";
        QTest::newRow("picker entry") << QStringLiteral("000001 | 张明") << "000001 | ZM";
        QTest::newRow("trimmed, inner blank kept") << QStringLiteral("  青岛 啤酒 ") << "QD PJ";
        QTest::newRow("outside the table gives a blank") << QStringLiteral("所有") << " Y";
        QTest::newRow("fullwidth punctuation") << QStringLiteral("果盘（大）") << "GP D ";
        QTest::newRow("emoji") << QStringLiteral("啤😀酒") << "P J";
    }
    void initials()
    {
        QFETCH(QString, text);
        QTEST(TDModCore::GetPinyinInitials(text), "initials");
    }

    void businessDate_data()
    {
        QTest::addColumn<QDateTime>("stamp");
        QTest::addColumn<QDate>("date");
        auto dt = [](const char *s) { return QDateTime::fromString(QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
        QTest::newRow("noon belongs to the day before") << dt("2009-06-09 12:00:00") << QDate(2009, 6, 8);
        QTest::newRow("one second after noon") << dt("2009-06-09 12:00:01") << QDate(2009, 6, 9);
        QTest::newRow("after midnight") << dt("2009-06-10 00:30:00") << QDate(2009, 6, 9);
        QTest::newRow("last second of the day") << dt("2009-06-09 23:59:59") << QDate(2009, 6, 9);
        QTest::newRow("new year's night") << dt("2010-01-01 03:00:00") << QDate(2009, 12, 31);
        QTest::newRow("new year's afternoon") << dt("2010-01-01 13:00:00") << QDate(2010, 1, 1);
        QTest::newRow("leap day morning") << dt("2012-03-01 11:59:59") << QDate(2012, 2, 29);
    }
    void businessDate()
    {
        QFETCH(QDateTime, stamp);
        QTEST(TDModCore::GetBusinessDate(stamp), "date");
    }

    void gbWidths()
    {
        QCOMPARE(gbWidth(QStringLiteral("可乐2")), 5);
        QCOMPARE(gbFit(QStringLiteral("青岛啤酒"), 5), QStringLiteral("青岛 "));
        QCOMPARE(gbFit(QStringLiteral("12"), 4, true), QStringLiteral("  12"));
        QCOMPARE(fromGb(toGb(QStringLiteral("收银结算"))), QStringLiteral("收银结算"));
    }
};

QTEST_GUILESS_MAIN(TstRoutines)
#include "tst_routines.moc"
