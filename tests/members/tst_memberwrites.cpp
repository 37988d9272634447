// Writes that must neither lose nor double, on both engines: stored liquor
// taken and never placed goes back to the card whichever way its bill ends;
// a top-up, deposit, write-off or points exchange whose COMMIT answer was
// lost reports an unknown outcome and its repeat is recognised as done; and
// a station killed before any statement of a liquor take-out or a top-up
// leaves stock and balance whole.
#include "cashier/DataModule.h"
#include "database/procs/BillProcs.h"
#include "database/procs/MemberProcs.h"
#include "database/procs/Procs.h"
#include "database/procs/RoomProcs.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "shared/MemberCards.h"
#include "tests/support/TestVenue.h"
#include <QUuid>
#include <QtTest>
#include <utility>

using namespace ktv;
using namespace ktv::cashier;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

// Demo: card 100002 (银卡, balance 1500, 12 points after the fixture);
// private room 201 and instant-pay table 大厅01 are free; 黄志强 (000011) is
// an enabled manager who may approve exchanges.
const QString kCard = S("100002");
const QString kItem = S("0202");
const QString k201 = S("000013"), kHall1 = S("000001");
const QString kManager = S("000011");

// A station ended at a statement: nothing after it is sent.
struct Killed {};

// Kills the program before its n-th statement (BEGIN and COMMIT included)
// from now on; counts the statements sent.
class KillPoint {
public:
    explicit KillPoint(int at) : m_at(at)
    {
        setStatementHookForTests([this](const QString &) {
            if (++m_sent == m_at) throw Killed{};
        });
    }
    ~KillPoint() { setStatementHookForTests({}); }
    int sent() const { return m_sent; }
private:
    int m_at;
    int m_sent = 0;
};

// The answer of the next COMMIT lost (once).
class LoseNextCommit {
public:
    LoseNextCommit()
    {
        setCommitAnswerLostForTests([this] { return !std::exchange(m_used, true); });
    }
    ~LoseNextCommit() { setCommitAnswerLostForTests({}); }
private:
    bool m_used = false;
};
} // namespace

class TstMemberWrites : public test::VenueTest<TDMod> {
    Q_OBJECT

    int stock() const
    {
        return scalar(db, S("SELECT 数量 FROM T_会员卡存酒库 WHERE 会员卡编号 = :c AND 菜品代码 = :i"),
                      {{S("c"), kCard}, {S("i"), kItem}})
            .toInt();
    }
    void setStock(int count)
    {
        execSql(db, S("DELETE FROM T_会员卡存酒库 WHERE 会员卡编号 = :c AND 菜品代码 = :i"), {{S("c"), kCard}, {S("i"), kItem}});
        execSql(db,
                S("INSERT INTO T_会员卡存酒库 (会员卡编号, 菜品代码, 菜品名称, 单位, 数量, 存酒日期) "
                  "SELECT :c, 菜品代码, 菜品名称, 单位, :n, '2026-03-01' FROM T_菜品库 WHERE 菜品代码 = :i"),
                {{S("c"), kCard}, {S("i"), kItem}, {S("n"), count}});
    }
    // Bottles counted out in the history, and still pending on bills.
    int takenOut() const
    {
        return scalar(db, S("SELECT COALESCE(SUM(取出数量), 0) FROM T_会员卡存取酒记录明细 WHERE 会员卡编号 = :c AND 菜品代码 = :i"),
                      {{S("c"), kCard}, {S("i"), kItem}})
            .toInt();
    }
    int pending() const
    {
        return scalar(db,
                      S("SELECT COALESCE(SUM(数量), 0) FROM T_消费明细库 WHERE 会员卡编号 = :c AND 菜品代码 = :i "
                        "AND 提赠方式代码 = 3 AND COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = ''"),
                      {{S("c"), kCard}, {S("i"), kItem}})
            .toInt();
    }
    Money balance() const
    {
        return Money::fromVariant(scalar(db, S("SELECT 余额 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), kCard}}));
    }
    int topUps() const
    {
        return scalar(db, S("SELECT COUNT(*) FROM T_会员卡充值记录明细 WHERE 会员卡编号 = :c"), {{S("c"), kCard}}).toInt();
    }
    Money toppedUp() const
    {
        return Money::fromVariant(
            scalar(db, S("SELECT COALESCE(SUM(充值金额), 0) FROM T_会员卡充值记录明细 WHERE 会员卡编号 = :c"), {{S("c"), kCard}}));
    }
    QString openRoom(const QString &room)
    {
        // A room left paid but not left by an earlier settlement is freed first.
        execSql(db, S("UPDATE T_房台库 SET 房台状态代码 = 0, 帐单号 = '' WHERE 房台代码 = :r"), {{S("r"), room}});
        const Outcome o =
            procs::OpenRoom{.roomId = room, .userName = S("张明"), .userId = S("000001"), .consumerCount = 2}.call(db);
        if (!o.done()) qWarning() << o.reason;
        return test::billOf(db, room);
    }
    procs::GetMenuFromLib take(const QString &room, const QString &bill, qint64 count, const QString &by = S("000001"))
    {
        return procs::GetMenuFromLib{.roomId = room, .accountNo = bill, .cardNo = kCard, .menuId = kItem,
                                     .getCount = count, .ordererName = S("张明"), .ordererId = by};
    }
    // The bill ended as the cashier ends it: voided, or settled (a private
    // bill after its print).
    Outcome endBill(const QString &bill, bool settle)
    {
        if (settle) execSql(db, S("UPDATE T_帐单库 SET 帐单打印次数 = 1 WHERE 帐单号 = :b"), {{S("b"), bill}});
        return procs::CommitAccountUnit{.accountNo = bill, .commitType = settle ? 1 : 2, .desc = S("测试"),
                                        .userName = S("张明"), .userId = S("000001")}
            .call(db);
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(21, 0)));
    }
    void cleanupTestCase() { Clock::useSystem(); }
    void cleanup()
    {
        setStatementHookForTests({});
        setCommitAnswerLostForTests({});
    }

    // Liquor taken and never placed (the window died, or was closed another
    // way) goes back to the card when its bill is voided or settled, with no
    // history row; liquor placed stays taken.
    void pendingLiquorGivenBack_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("settle");
        QTest::addColumn<QString>("takenBy");
        QTest::newRow("void") << k201 << false << S("000001");
        QTest::newRow("void, taken by another operator") << k201 << false << S("000002");
        QTest::newRow("settle private room") << k201 << true << S("000001");
        QTest::newRow("settle instant-pay table") << kHall1 << true << S("000001");
    }
    void pendingLiquorGivenBack()
    {
        QFETCH(QString, room);
        QFETCH(bool, settle);
        QFETCH(QString, takenBy);
        setStock(5);
        const QString bill = openRoom(room);
        QVERIFY(!bill.isEmpty());
        const int history = takenOut();
        // One line placed with its witness, one left pending.
        auto placed = take(room, bill, 1, takenBy);
        QVERIFY(placed.call(db).done());
        QVERIFY((procs::CommitGetMenu{.roomId = room, .accountNo = bill, .cardNo = kCard, .orderNo = placed.orderNo,
                                      .attestorId = kManager, .userName = S("张明"), .userId = S("000001")}
                     .call(db)
                     .done()));
        QVERIFY(take(room, bill, 2, takenBy).call(db).done());
        QCOMPARE(stock(), 2);
        QCOMPARE(pending(), 2);

        const Outcome o = endBill(bill, settle);
        QVERIFY2(o.done(), qPrintable(o.reason));
        QCOMPARE(stock(), 4);
        QCOMPARE(pending(), 0);
        QCOMPARE(takenOut(), history + 1);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND 提赠方式代码 = 3"), {{S("b"), bill}}).toInt(), 1);
    }

    // The answer of a write's COMMIT lost: the operator reads that the outcome
    // is unknown and where to look (never a plain "try again"); the write was
    // applied once, and its repeat with the same key is recognised as done
    // and applies nothing.
    void lostCommitRepeatRecognised_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("top-up") << "topup";
        QTest::newRow("liquor deposit") << "deposit";
        QTest::newRow("liquor write-off") << "writeoff";
        QTest::newRow("points exchange") << "exchange";
    }
    void lostCommitRepeatRecognised()
    {
        QFETCH(QString, write);
        setStock(5);
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 1500, 积分 = 12 WHERE 会员卡编号 = :c"), {{S("c"), kCard}});
        execSql(db, S("DELETE FROM T_会员卡充值记录明细 WHERE 会员卡编号 = :c"), {{S("c"), kCard}});
        execSql(db, S("DELETE FROM T_会员卡存取酒记录明细 WHERE 会员卡编号 = :c"), {{S("c"), kCard}});
        const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // What the write changes, as one text.
        auto state = [&] {
            return QStringList{balance().toString(), QString::number(topUps()), QString::number(stock()),
                               scalar(db, S("SELECT COUNT(*) FROM T_会员卡存取酒记录明细 WHERE 会员卡编号 = :c"), {{S("c"), kCard}}).toString(),
                               scalar(db, S("SELECT 积分 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), kCard}}).toString()}
                .join(QLatin1Char('|'));
        };
        QString expected;
        std::function<Outcome(bool *repeated)> run;
        if (write == S("topup")) {
            expected = S("2000.00|1|5|0|12");
            run = [&](bool *repeated) {
                procs::PlusMoney p{.cardNo = kCard, .plusMoney = Money::fromYuan(500), .factMoney = Money::fromYuan(500),
                                   .userName = S("张明"), .userId = S("000001"), .opKey = key};
                const Outcome o = p.call(db);
                // The receipt's row, the first time or again.
                *repeated = p.repeated && p.recordId > 0;
                return o;
            };
        } else if (write == S("deposit")) {
            expected = S("1500.00|0|8|1|12");
            run = [&](bool *repeated) {
                const Outcome o = shared::depositLiquor(db, kCard, kItem, 3, S("张明"), S("000001"), key);
                *repeated = !o.reason.isEmpty();
                return o;
            };
        } else if (write == S("writeoff")) {
            expected = S("1500.00|0|3|1|12");
            run = [&](bool *repeated) {
                const Outcome o = shared::writeOffLiquor(db, kCard, kItem, 2, kManager, S("张明"), S("000001"), key);
                *repeated = !o.reason.isEmpty();
                return o;
            };
        } else {
            expected = S("1500.00|0|5|0|7");
            execSql(db, S("UPDATE T_高级经营权限人 SET 启用允许积分兑换 = 1 WHERE 员工代码 = :m"), {{S("m"), kManager}});
            run = [&](bool *repeated) {
                const shared::PointsExchange r =
                    shared::exchangePoints(db, kCard, 5, kManager, 1000000011u, S("张明"), S("000001"), key);
                *repeated = !r.outcome.reason.isEmpty() && r.outcome.done() && r.left == 7;
                return r.outcome;
            };
        }

        bool repeated = false;
        {
            LoseNextCommit lose;
            try {
                run(&repeated);
                QFAIL("the lost COMMIT was not reported");
            } catch (const DbError &e) {
                QVERIFY(e.isOutcomeUnknown());
                QCOMPARE(e.message(), outcomeUnknownMessage());
                QVERIFY(!e.message().contains(S("重试")));
                QVERIFY(e.message().contains(S("记录")));
            }
        }
        QCOMPARE(state(), expected);   // applied, once

        // The operator repeats it: recognised, nothing applied again.
        const Outcome again = run(&repeated);
        QVERIFY2(again.done(), qPrintable(again.reason));
        QVERIFY(repeated);
        QCOMPARE(state(), expected);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_操作键 WHERE 操作键 = :k"), {{S("k"), key}}).toInt(), 1);

        // A new key is a new write.
        if (write == S("topup")) {
            procs::PlusMoney p{.cardNo = kCard, .plusMoney = Money::fromYuan(500), .factMoney = Money::fromYuan(500),
                               .userName = S("张明"), .userId = S("000001"),
                               .opKey = QUuid::createUuid().toString(QUuid::WithoutBraces)};
            QVERIFY(p.call(db).done());
            QVERIFY(!p.repeated);
            QCOMPARE(balance(), Money::fromYuan(2500));
        }
    }

    // A refused top-up, deposit, write-off or points exchange leaves its key
    // free: the next genuine try with that key is applied, not taken for a
    // repeat. A key longer than its column is refused, never cut.
    void refusalLeavesTheKeyFree_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("top-up") << "topup";
        QTest::newRow("liquor deposit") << "deposit";
        QTest::newRow("liquor write-off") << "writeoff";
        QTest::newRow("points exchange") << "exchange";
    }
    void refusalLeavesTheKeyFree()
    {
        QFETCH(QString, write);
        setStock(5);
        execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 1500, 积分 = 12 WHERE 会员卡编号 = :c"), {{S("c"), kCard}});
        execSql(db, S("UPDATE T_高级经营权限人 SET 启用允许积分兑换 = 1 WHERE 员工代码 = :m"), {{S("m"), kManager}});
        auto state = [&] {
            return QStringList{balance().toString(), QString::number(stock()),
                               scalar(db, S("SELECT 积分 FROM T_会员卡信息 WHERE 会员卡编号 = :c"), {{S("c"), kCard}}).toString()}
                .join(QLatin1Char('|'));
        };
        // refuse: the try the write refuses; the outcome and whether it was
        // taken for a repeat.
        std::function<Outcome(const QString &key, bool refuse)> run;
        QString expected;
        if (write == S("topup")) {
            expected = S("2000.00|5|12");
            run = [&](const QString &key, bool refuse) {
                procs::PlusMoney p{.cardNo = refuse ? S("999999") : kCard, .plusMoney = Money::fromYuan(500),
                                   .factMoney = Money::fromYuan(500), .userName = S("张明"), .userId = S("000001"),
                                   .opKey = key};
                const Outcome o = p.call(db);
                return p.repeated ? Outcome{0, procs::operationDoneText()} : o;
            };
        } else if (write == S("deposit")) {
            expected = S("1500.00|8|12");
            run = [&](const QString &key, bool refuse) {
                return shared::depositLiquor(db, refuse ? S("999999") : kCard, kItem, 3, S("张明"), S("000001"), key);
            };
        } else if (write == S("writeoff")) {
            expected = S("1500.00|3|12");
            run = [&](const QString &key, bool refuse) {
                return shared::writeOffLiquor(db, kCard, kItem, refuse ? 9 : 2, kManager, S("张明"), S("000001"), key);
            };
        } else {
            expected = S("1500.00|5|7");
            run = [&](const QString &key, bool refuse) {
                return shared::exchangePoints(db, kCard, refuse ? 50 : 5, kManager, 1000000011u, S("张明"), S("000001"), key)
                    .outcome;
            };
        }
        const QString before = state();
        const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(!run(key, true).done());
        QCOMPARE(state(), before);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_操作键 WHERE 操作键 = :k"), {{S("k"), key}}).toInt(), 0);
        const Outcome genuine = run(key, false);
        QVERIFY2(genuine.done() && genuine.reason.isEmpty(), qPrintable(genuine.reason));
        QCOMPARE(state(), expected);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_操作键 WHERE 操作键 = :k"), {{S("k"), key}}).toInt(), 1);

        // Over 40 characters: refused, nothing applied, nothing stored.
        const QString longKey = key + S("-0123");
        QCOMPARE(longKey.size(), kOperationKeyLength + 1);
        const Outcome tooLong = run(longKey, false);
        QVERIFY(!tooLong.done());
        QCOMPARE(tooLong.reason, operationKeyTooLongText());
        QCOMPARE(state(), expected);
        QCOMPARE(scalar(db, S("SELECT COUNT(*) FROM T_操作键 WHERE 操作键 LIKE :k"), {{S("k"), key.left(30) + S("%")}}).toInt(), 1);
    }

    // The operator's key: the same while the same write is tried again, a
    // new one once the outcome was known or the input changed.
    void operationKeyFollowsTheInput()
    {
        OperationKey k;
        const QString first = k.forInput(S("100002|500|500"));
        QVERIFY(!first.isEmpty());
        QCOMPARE(k.forInput(S("100002|500|500")), first);
        const QString other = k.forInput(S("100002|600|600"));
        QVERIFY(other != first);
        k.settle();
        QVERIFY(k.forInput(S("100002|600|600")) != other);
    }

    // A station killed before each statement of a liquor take-out (taken,
    // then placed with its witness) in turn: stock, pending lines and the
    // bottles counted out always add up to what the card held, and once the
    // bill is voided or settled nothing is left pending.
    void killedTakeOutKeepsStockWhole()
    {
        const int kStart = 5;
        auto flow = [&](const QString &bill) {
            auto t = take(kHall1, bill, 2);
            if (!t.call(db).done()) return;
            procs::CommitGetMenu{.roomId = kHall1, .accountNo = bill, .cardNo = kCard, .orderNo = t.orderNo,
                                 .attestorId = kManager, .userName = S("张明"), .userId = S("000001")}
                .call(db);
        };
        int statements = 0;
        {
            setStock(kStart);
            const QString bill = openRoom(kHall1);
            const int before = takenOut();
            KillPoint count(0);
            flow(bill);
            statements = count.sent();
            QCOMPARE(takenOut(), before + 2);
            QVERIFY(endBill(bill, false).done());
        }
        QVERIFY(statements >= 4);
        for (int at = 1; at <= statements + 1; ++at) {
            setStock(kStart);
            execSql(db, S("DELETE FROM T_会员卡存取酒记录明细 WHERE 会员卡编号 = :c"), {{S("c"), kCard}});
            const QString bill = openRoom(kHall1);
            QVERIFY(!bill.isEmpty());
            {
                KillPoint kill(at);
                try {
                    flow(bill);
                } catch (const Killed &) {
                }
            }
            const QString where = S("killed before statement %1 of %2").arg(at).arg(statements);
            QVERIFY2(stock() + pending() + takenOut() == kStart, qPrintable(where));
            const bool settle = at % 2 == 0;
            const Outcome o = endBill(bill, settle);
            QVERIFY2(o.done(), qPrintable(where + S(": ") + o.reason));
            QVERIFY2(pending() == 0, qPrintable(where));
            QVERIFY2(stock() + takenOut() == kStart, qPrintable(where));
        }
    }

    // A station killed before each statement of a top-up in turn: the balance
    // is the start plus what the history rows say, with at most one row; the
    // top-up repeated with its key then counts it exactly once.
    void killedTopUpKeepsBalanceWhole()
    {
        auto topUp = [&](const QString &key) {
            procs::PlusMoney p{.cardNo = kCard, .plusMoney = Money::fromYuan(500), .factMoney = Money::fromYuan(450),
                               .userName = S("张明"), .userId = S("000001"), .opKey = key};
            return p.call(db);
        };
        auto reset = [&] {
            execSql(db, S("UPDATE T_会员卡信息 SET 余额 = 1500 WHERE 会员卡编号 = :c"), {{S("c"), kCard}});
            execSql(db, S("DELETE FROM T_会员卡充值记录明细 WHERE 会员卡编号 = :c"), {{S("c"), kCard}});
        };
        int statements = 0;
        {
            reset();
            KillPoint count(0);
            QVERIFY(topUp(QUuid::createUuid().toString()).done());
            statements = count.sent();
        }
        QVERIFY(statements >= 4);
        const Money start = Money::fromYuan(1500);
        for (int at = 1; at <= statements + 1; ++at) {
            reset();
            const QString key = QUuid::createUuid().toString();
            {
                KillPoint kill(at);
                try {
                    topUp(key);
                } catch (const Killed &) {
                }
            }
            const QString where = S("killed before statement %1 of %2").arg(at).arg(statements);
            QVERIFY2(topUps() <= 1, qPrintable(where));
            QVERIFY2(balance() == start + toppedUp(), qPrintable(where));
            QVERIFY2(topUp(key).done(), qPrintable(where));
            QVERIFY2(topUps() == 1 && balance() == Money::fromYuan(2000), qPrintable(where));
        }
    }
};

QTEST_MAIN(TstMemberWrites)
#include "tst_memberwrites.moc"
