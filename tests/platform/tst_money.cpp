/*
 * Pins down the arithmetic of Money, held as whole cents, and Rate, held in ten-thousandths.
 * Tables feed text, numbers and nulls through the parsers, and further checks cover rounding, the
 * two text forms and the limits of a 64-bit count. Results that do not fit must throw
 * MoneyOverflow, whereas Money::fromString reports failure through its flag and Rate::parse
 * through an empty optional.
 */
#include "platform/Money.h"
#include "platform/Rate.h"
#include <QtTest>
#include <cmath>
#include <functional>

// Lets a test table carry callables as column values; the macro has to stand at global scope,
// ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(std::function<ktv::Money()>)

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
        // 0.125 yuan is 12.5 cents, and the half rounds up to 13.
        QTest::newRow("third decimal rounds") << QVariant(QStringLiteral("0.125")) << qint64(13);
        // The sum is slightly above 0.3 in binary, so the conversion must round to the nearest
        // cent.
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

    void overflowIsAnError_data()
    {
        // Rows hold the calculation, not its result, so that the exception is thrown inside the
        // check and not while the table is being built.
        QTest::addColumn<std::function<Money()>>("calc");
        // The lambdas run after this function has returned, so they capture these two by value.
        const Money max = Money::fromCents(INT64_MAX), min = Money::fromCents(INT64_MIN);
        QTest::newRow("sum") << std::function<Money()>([=] { return max + Money::fromCents(1); });
        QTest::newRow("running sum") << std::function<Money()>([=] { Money m = max; m += Money::fromCents(1); return m; });
        QTest::newRow("difference") << std::function<Money()>([=] { return min - Money::fromCents(1); });
        // INT64_MIN has no positive counterpart in 64 bits, so even a plain sign change can
        // overflow.
        QTest::newRow("negation") << std::function<Money()>([=] { return -min; });
        // The huge quantity that once wrapped to a negative line.
        QTest::newRow("price times count") << std::function<Money()>([] { return Money::fromYuan(1000).times(INT64_MAX / 1000); });
        // The count of yuan fits, but turning it into cents multiplies by 100 and goes about ten
        // times past the limit.
        QTest::newRow("yuan") << std::function<Money()>([] { return Money::fromYuan(INT64_MAX / 10); });
        QTest::newRow("percent") << std::function<Money()>([=] { return max.percent(200); });
        QTest::newRow("rate") << std::function<Money()>([=] { return max.mulRate(Rate::fromWhole(8)); });
        // A scaled rate of 5000 is 0.5, so this division doubles the amount.
        QTest::newRow("divided by a small rate") << std::function<Money()>([=] { return max.divRate(Rate::fromScaled(5000)); });
        QTest::newRow("double") << std::function<Money()>([] { return Money::fromDouble(1e20); });
        // NaN compares false with both bounds, so a range check has to be written to catch it.
        QTest::newRow("not a number") << std::function<Money()>([] { return Money::fromDouble(std::nan("")); });
        QTest::newRow("variant text") << std::function<Money()>([] { return Money::fromVariant(QStringLiteral("1e30")); });
        // The same digits given to fromString in limits() yield zero and a false flag; fromVariant
        // has no flag and must throw.
        QTest::newRow("variant digits") << std::function<Money()>([] { return Money::fromVariant(QStringLiteral("123456789012345678901234")); });
        QTest::newRow("variant integer") << std::function<Money()>([] { return Money::fromVariant(qlonglong(INT64_MAX / 10)); });
        // Cast to a signed integer this would become -1, a believable amount, so the unsigned case
        // needs its own range check.
        QTest::newRow("variant unsigned") << std::function<Money()>([] { return Money::fromVariant(qulonglong(UINT64_MAX)); });
    }
    void overflowIsAnError()
    {
        QFETCH(std::function<Money()>, calc);
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, calc());
    }

    void limits()
    {
        bool ok = true;
        QCOMPARE(Money::fromString(QStringLiteral("123456789012345678901234"), &ok).cents(), 0);
        QVERIFY(!ok);
        QCOMPARE(Money::fromString(QStringLiteral("-92233720368547758.07"), &ok).cents(), -INT64_MAX);
        QVERIFY(ok);
        // The magnitude ending in 08 is one more than INT64_MAX, so formatting cannot simply
        // negate the signed count first.
        QCOMPARE(Money::fromCents(INT64_MIN).toString(), QStringLiteral("-92233720368547758.08"));
        // fitsColumn is far tighter than the 64-bit range: twelve digits before the point, with
        // the same limit on both sides of zero.
        QVERIFY(Money::fromString(QStringLiteral("999999999999.99")).fitsColumn());
        QVERIFY(Money::fromString(QStringLiteral("-999999999999.99")).fitsColumn());
        QVERIFY(!Money::fromString(QStringLiteral("1000000000000.00")).fitsColumn());
        QVERIFY(!Money::fromString(QStringLiteral("-1000000000000.00")).fitsColumn());
        // The edge itself is no overflow.
        QCOMPARE((Money::fromCents(INT64_MAX - 1) + Money::fromCents(1)).cents(), INT64_MAX);
    }

    void sumsStayExact()
    {
        Money total;
        // A thousand times 10 cents is exactly 10000; adding 0.10 as a double would gather error.
        for (int i = 0; i < 1000; ++i) total += Money::fromString(QStringLiteral("0.10"));
        QCOMPARE(total.toString(), QStringLiteral("100.00"));
    }

    void rateParse_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("scaled");
        QTest::newRow("stored text") << QVariant(QStringLiteral("6.8312")) << true << qint64(68312);
        QTest::newRow("whole number") << QVariant(8) << true << qint64(80000);
        // 6.8312 has no exact binary form, so scaling by 10000 must round; cutting off could give
        // 68311.
        QTest::newRow("SQLite real") << QVariant(6.8312) << true << qint64(68312);
        QTest::newRow("fifth decimal rounds") << QVariant(QStringLiteral("0.00005")) << true << qint64(1);
        // Zero parses successfully, so a caller about to divide must test for it separately.
        QTest::newRow("zero is a rate, not a usable one") << QVariant(QStringLiteral("0")) << true << qint64(0);
        // Unlike Money::fromVariant, which reads null as zero, a missing rate stays
        // distinguishable from a rate of zero.
        QTest::newRow("null") << QVariant() << false << qint64(0);
        QTest::newRow("empty") << QVariant(QStringLiteral("")) << false << qint64(0);
        // Trailing text spoils the whole value; the leading 8 must not be taken as the rate.
        QTest::newRow("not a number") << QVariant(QStringLiteral("8元")) << false << qint64(0);
    }
    void rateParse()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, valid);
        const std::optional<Rate> r = Rate::parse(value);
        QCOMPARE(r.has_value(), valid);
        if (r) QTEST(qint64(r->scaled()), "scaled");
        // orZero must agree with parse on valid input and fall back to zero where parse gives
        // nothing.
        QCOMPARE(Rate::orZero(value).scaled(), r ? r->scaled() : 0);
    }

    void rates()
    {
        QCOMPARE(Rate::fromScaled(68312).toString(), QStringLiteral("6.8312"));
        QCOMPARE(Rate::fromScaled(-5000).toString(), QStringLiteral("-0.5000"));
        QCOMPARE(Money::fromCents(1250).toVariant(), QVariant(QStringLiteral("12.50")));
        // The rest of a bill in a currency of rate 8: 800 / 8.
        QCOMPARE(Money::fromYuan(800).divRate(Rate::fromWhole(8)).toString(), QStringLiteral("100.00"));
        // 10000 / 3 is 3333.33 cents, rounded to 3333.
        QCOMPARE(Money::fromYuan(100).divRate(Rate::fromWhole(3)).toString(), QStringLiteral("33.33"));
        // 1235 cents times 6.5 is 8027.5, which rounds to 8028.
        QCOMPARE(Money::fromString(QStringLiteral("12.35")).mulRate(Rate::fromScaled(65000)).toString(), QStringLiteral("80.28"));
        QCOMPARE(Money::fromString(QStringLiteral("10.05")).percent(50).toString(), QStringLiteral("5.03"));
        // Halves round away from zero: -1005 cents at 50 percent is -502.5 and becomes -503,
        // mirroring the positive case above.
        QCOMPARE(Money::fromString(QStringLiteral("-10.05")).percent(50).toString(), QStringLiteral("-5.03"));
        QCOMPARE(Money::fromString(QStringLiteral("12.50")).toDisplay(), QStringLiteral("12.5"));
    }

    void text_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("display");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0.00") << QStringLiteral("0");
        QTest::newRow("cents only") << qint64(7) << QStringLiteral("0.07") << QStringLiteral("0.07");
        // -50 / 100 is 0 in whole numbers, which loses the sign, so the minus has to be written
        // separately.
        QTest::newRow("negative cents") << qint64(-50) << QStringLiteral("-0.50") << QStringLiteral("-0.5");
        QTest::newRow("whole") << qint64(120000) << QStringLiteral("1200.00") << QStringLiteral("1200");
        QTest::newRow("negative whole") << qint64(-300) << QStringLiteral("-3.00") << QStringLiteral("-3");
        QTest::newRow("tenths") << qint64(1010) << QStringLiteral("10.10") << QStringLiteral("10.1");
        // Only trailing zeros are dropped for display; the zero in .05 holds its place.
        QTest::newRow("both digits") << qint64(100105) << QStringLiteral("1001.05") << QStringLiteral("1001.05");
        // A double cannot hold this many digits exactly, so both forms must be built from the
        // integer.
        QTest::newRow("largest") << qint64(INT64_MAX) << QStringLiteral("92233720368547758.07") << QStringLiteral("92233720368547758.07");
    }

    void text()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QFETCH(QString, display);
        QCOMPARE(Money::fromCents(cents).toString(), text);
        QCOMPARE(Money::fromCents(cents).toDisplay(), display);
    }
};

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
