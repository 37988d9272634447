#include "platform/Money.h"
#include <QtTest>

using namespace ktv;

class TstMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("numeric text") << QVariant(QStringLiteral("12.50")) << qint64(1250);
        QTest::newRow("negative") << QVariant(QStringLiteral("-0.30")) << qint64(-30);
        QTest::newRow("third decimal rounds") << QVariant(QStringLiteral("0.125")) << qint64(13);
        QTest::newRow("double noise") << QVariant(0.1 + 0.2) << qint64(30);
        QTest::newRow("integer") << QVariant(7) << qint64(700);
        QTest::newRow("null") << QVariant() << qint64(0);
        QTest::newRow("large") << QVariant(QStringLiteral("999999999999.99")) << qint64(99999999999999);
    }
    void parse()
    {
        QFETCH(QVariant, value);
        QTEST(qint64(Money::fromVariant(value).cents()), "cents");
    }

    void sumsStayExact()
    {
        Money total;
        for (int i = 0; i < 1000; ++i) total += Money::fromString(QStringLiteral("0.10"));
        QCOMPARE(total.toString(), QStringLiteral("100.00"));
    }

    void rates()
    {
        // The rest of a bill in a currency of rate 8: 800 / 8.
        QCOMPARE(Money::fromYuan(800).divRate(QStringLiteral("8.0000")).toString(), QStringLiteral("100.00"));
        QCOMPARE(Money::fromYuan(100).divRate(QStringLiteral("3")).toString(), QStringLiteral("33.33"));
        QCOMPARE(Money::fromString(QStringLiteral("12.35")).mulRate(QStringLiteral("6.5")).toString(), QStringLiteral("80.28"));
        QCOMPARE(Money::fromString(QStringLiteral("10.05")).percent(50).toString(), QStringLiteral("5.03"));
        QCOMPARE(Money::fromString(QStringLiteral("-10.05")).percent(50).toString(), QStringLiteral("-5.03"));
        QCOMPARE(Money::fromString(QStringLiteral("12.50")).toDisplay(), QStringLiteral("12.5"));
    }
};

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
