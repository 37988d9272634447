// The dataset and stored-procedure layer on both engines.
#include "platform/Dataset.h"
#include "platform/Rate.h"
#include "platform/Db.h"
#include "platform/StoredProc.h"
#include "platform/Statements.h"
#include "tests/support/TestDb.h"
#include <QSqlQuery>
#include <QtTest>
#include <memory>
#include <utility>

using namespace ktv;

class TstDataset : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    QSqlDatabase db;

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        tdb = std::make_unique<test::TestDatabase>();
        db = tdb->db();
        execSql(db, QStringLiteral("CREATE TABLE t_probe (ID %1, 名称 VARCHAR(10), 金额 NUMERIC(14,2), 汇率 NUMERIC(9,4), 启用状态 SMALLINT NOT NULL DEFAULT 0, RoomStateCount INTEGER)")
                        .arg(identityColumnType(engineOf(db))));
        // A procedure that inserts and then refuses when asked to.
        ProcRegistry::add({QStringLiteral("usp_ProbeInsert"),
                           {{QStringLiteral("@Name"), ParamType::Text, 4, ParamDir::Input},
                            {QStringLiteral("@Refuse"), ParamType::Integer, 0, ParamDir::Input},
                            {QStringLiteral("@Count"), ParamType::Integer, 0, ParamDir::Output}},
                           [](ProcContext &c) {
                               execSql(c.db, QStringLiteral("INSERT INTO t_probe (名称, 金额) VALUES (:n, 1.5)"),
                                       {{QStringLiteral("n"), c.text(QStringLiteral("@Name"))}});
                               c.setOut(QStringLiteral("@Count"), scalar(c.db, QStringLiteral("SELECT COUNT(*) FROM t_probe")));
                               if (c.integer(QStringLiteral("@Refuse")))
                                   return c.refuse(3, QStringLiteral("refused"));
                               return 0;
                           }});
    }

    void init() { if (db.isValid()) execSql(db, QStringLiteral("DELETE FROM t_probe")); }

    void openEditAppendPost()
    {
        KTV_REQUIRE_ENGINE();
        Dataset ds(db);
        ds.setSql(QStringLiteral("SELECT * FROM t_probe ORDER BY ID"));
        ds.setUpdateTable(QStringLiteral("t_probe"), {QStringLiteral("ID")});
        QCOMPARE(ds.open(), 0);
        QVERIFY(ds.eof());
        int posts = 0;
        ds.beforePost = [&](Dataset &d) { ++posts; d.setValue(QStringLiteral("金额"), Money::fromString(QStringLiteral("0.10")).times(3).toVariant()); };
        ds.append();
        ds.setValue(QStringLiteral("名称"), QStringLiteral("可乐"));
        ds.post();
        QCOMPARE(posts, 1);
        QCOMPARE(ds.recordCount(), 1);
        // The row comes back as stored: identity and defaults filled in.
        QVERIFY(ds.field(QStringLiteral("id")).asInt() > 0);
        QCOMPARE(ds.field(QStringLiteral("启用状态")).asInt(), 0);
        QCOMPARE(ds.field(QStringLiteral("金额")).asMoney().toString(), QStringLiteral("0.30"));
        ds.edit();
        ds.setValue(QStringLiteral("名称"), QStringLiteral("雪碧"));
        ds.post();
        QCOMPARE(scalar(db, QStringLiteral("SELECT 名称 FROM t_probe")).toString(), QStringLiteral("雪碧"));
        // ASCII names are found whatever case the engine returns.
        QVERIFY(ds.fieldIndex(QStringLiteral("ROOMSTATECOUNT")) >= 0);
        ds.deleteRecord();
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 0);
    }

    // Money and rates reach the database as exact decimals: the largest
    // amount a column holds, cents added in SQL (read back through Money:
    // SQLite adds them in binary floating point), a stored amount found by
    // equality.
    // Every value set is checked by its column's rule, whoever sets it; a
    // refusal names the field (its caption where the editor gives one) and
    // changes nothing, not even the state.
    void setValueChecksAtTheWrite()
    {
        KTV_REQUIRE_ENGINE();
        const auto refusal = [](const std::function<void()> &fn) {
            try {
                fn();
            } catch (const InputRefused &e) {
                return e.message();
            }
            return QString();
        };
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES ('可乐')"));
        Dataset ds(db);
        ds.setSql(QStringLiteral("SELECT * FROM t_probe ORDER BY ID"));
        ds.setUpdateTable(QStringLiteral("t_probe"), {QStringLiteral("ID")});
        ds.open();
        QVERIFY(refusal([&] { ds.setValue(QStringLiteral("名称"), QString(11, QLatin1Char('x'))); }).contains(QStringLiteral("【名称】")));
        QVERIFY(refusal([&] { ds.setValue(QStringLiteral("启用状态"), QStringLiteral("1.5")); }).contains(QStringLiteral("【启用状态】")));
        QVERIFY(refusal([&] { ds.setValue(QStringLiteral("金额"), QStringLiteral("１２")); }).contains(QStringLiteral("【金额】")));
        QCOMPARE(ds.state(), Dataset::Browse);
        // What the editor adds: a caption, one line, a value a new row must have.
        ds.setFieldRule(QStringLiteral("名称"), {QStringLiteral("品名"), true, true});
        QCOMPARE(refusal([&] { ds.setValue(QStringLiteral("名称"), QStringLiteral("雪\t碧")); }),
                 QStringLiteral("【品名】不能含有制表符、换行等控制字符。"));
        ds.append();
        ds.setValue(QStringLiteral("金额"), QStringLiteral("2.50"));
        QCOMPARE(refusal([&] { ds.post(); }), QStringLiteral("请输入【品名】。"));
        QCOMPARE(ds.state(), Dataset::Insert);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 1);
        ds.setValue(QStringLiteral("名称"), QStringLiteral("雪碧"));
        ds.post();
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 2);
    }

    void moneyAndRatesBindExactly()
    {
        KTV_REQUIRE_ENGINE();
        const Money most = Money::fromString(QStringLiteral("999999999999.99"));
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称, 金额, 汇率) VALUES ('max', :a, :r)"),
                {{QStringLiteral("a"), most.toVariant()}, {QStringLiteral("r"), Rate::fromScaled(68312).toVariant()}});
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称, 金额) VALUES ('dime', 0)"));
        for (int i = 0; i < 3; ++i)
            execSql(db, QStringLiteral("UPDATE t_probe SET 金额 = 金额 + :a WHERE 名称 = 'dime'"),
                    {{QStringLiteral("a"), Money::fromCents(10).toVariant()}});
        QCOMPARE(Money::fromVariant(scalar(db, QStringLiteral("SELECT 金额 FROM t_probe WHERE 名称 = 'max'"))), most);
        QCOMPARE(Rate::parse(scalar(db, QStringLiteral("SELECT 汇率 FROM t_probe WHERE 名称 = 'max'"))), Rate::fromScaled(68312));
        QCOMPARE(Money::fromVariant(scalar(db, QStringLiteral("SELECT 金额 FROM t_probe WHERE 名称 = 'dime'"))).toString(),
                 QStringLiteral("0.30"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT 名称 FROM t_probe WHERE 金额 = :a"), {{QStringLiteral("a"), most.toVariant()}}).toString(),
                 QStringLiteral("max"));
    }

    // Binary numbers: the same amounts, exact to the cent through Money, up
    // to the largest a money column holds; the same text read both ways.
    void binaryNumbersReadTheSameAmounts()
    {
        KTV_REQUIRE_ENGINE();
        const QStringList amounts = {QStringLiteral("0.10"), QStringLiteral("-880.35"), QStringLiteral("999999999999.99"),
                                     QStringLiteral("1234567.89")};
        for (const QString &a : amounts)
            execSql(db, QStringLiteral("INSERT INTO t_probe (名称, 金额) VALUES ('x', :a)"), {{QStringLiteral("a"), a}});
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称, 金额) VALUES ('x', NULL)"));
        Dataset exact(db), binary(db);
        binary.setBinaryNumbers(true);
        for (Dataset *ds : {&exact, &binary}) {
            ds->setSql(QStringLiteral("SELECT 金额 FROM t_probe WHERE 名称 = :n ORDER BY ID"));
            ds->bind(QStringLiteral("n"), QStringLiteral("x"));
            QCOMPARE(ds->open(), 5);
        }
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(Money::fromVariant(binary.valueAt(r, 0)).toString(), amounts[r]);
            QCOMPARE(Money::fromVariant(exact.valueAt(r, 0)).toString(), amounts[r]);
        }
        QVERIFY(binary.valueAt(4, 0).isNull());
        if (engineOf(db) == Engine::PostgreSQL) QCOMPARE(binary.valueAt(0, 0).typeId(), int(QMetaType::Double));
    }

    void parametersAreNeverSpliced()
    {
        KTV_REQUIRE_ENGINE();
        const QString evil = QStringLiteral("x'); DELETE FROM t_probe; --");
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES ('keep')"));
        Dataset ds(db);
        ds.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM t_probe WHERE 名称 = :n OR 名称 = :n"));
        ds.bind(QStringLiteral("n"), evil);
        ds.open();
        QCOMPARE(ds.field(QStringLiteral("n")).asInt(), 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 1);
    }

    // Statements are prepared whether they bind values or not, and the
    // cache drops the least recently used one when full: inside a
    // transaction too, never the one whose rows are being read.
    void statementCacheDropsLeastRecentlyUsed()
    {
        KTV_REQUIRE_ENGINE();
        const auto probe = [](int n) { return QStringLiteral("SELECT %1 AS n FROM t_probe").arg(n); };
        setStatementCacheCapacity(db, 3);
        auto restore = qScopeGuard([&] { setStatementCacheCapacity(db, 500); });
        for (int n : {1, 2, 3, 1, 4}) scalar(db, probe(n));
        QCOMPARE(cachedStatements(db), (QStringList{probe(4), probe(1), probe(3)}));

        // Fifty statements inside one transaction: the cache keeps the last
        // three, the transaction goes on.
        runInTransaction(db, [&] {
            execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES ('a'), ('b')"));
            for (int n = 10; n < 60; ++n) scalar(db, probe(n));
            QCOMPARE(cachedStatements(db), (QStringList{probe(59), probe(58), probe(57)}));
            execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES ('c')"));
        });
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 3);

        // While its rows are read, a statement outlives the statements run
        // for each row, its own text among them (on PostgreSQL another
        // statement run meanwhile would discard the rows not yet read).
        if (test::engine() != Engine::SQLite) return;
        const QString outer = QStringLiteral("SELECT 名称 FROM t_probe ORDER BY 名称");
        QStringList names;
        int inner = 100;
        forEachRow(db, outer, {}, [&](const QSqlQuery &q) {
            names << q.value(0).toString();
            for (int k = 0; k < 5; ++k) scalar(db, probe(inner++));
            QVERIFY(cachedStatements(db).contains(outer));
            QCOMPARE(scalar(db, outer).toString(), QStringLiteral("a"));
        });
        QCOMPARE(names, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(cachedStatements(db).size(), 3);
    }

    // ID lists are bound as one value: the same statement serves any
    // number of IDs, and text values cannot break out of the list.
    void idListsAreBound_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("many") << 1500;
    }

    void idListsAreBound()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, count);
        runInTransaction(db, [&] {
            for (int i = 0; i < 2000; ++i)
                execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES (:n)"), {{QStringLiteral("n"), QString::number(i % 7)}});
        });
        QList<qint64> all;
        forEachRow(db, QStringLiteral("SELECT ID FROM t_probe ORDER BY ID"), {},
                   [&](const QSqlQuery &q) { all << q.value(0).toLongLong(); });
        QList<qint64> chosen;
        for (int i = 0; i < count; ++i) chosen << all[(i * 13) % all.size()];
        chosen << -5;   // no such row

        QVariantMap p;
        const QString sql = QStringLiteral("UPDATE t_probe SET 启用状态 = 1 WHERE ") + inList(db, QStringLiteral("ID"), QStringLiteral("ids"), chosen, p);
        QVERIFY(!sql.contains(QString::number(all.first())));
        QCOMPARE(execSql(db, sql, p), count);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe WHERE 启用状态 = 1")).toInt(), count);

        const QStringList texts{QStringLiteral("1"), QStringLiteral("a\"b"), QStringLiteral("c,d}"), QStringLiteral("e\\"),
                                QStringLiteral("x') OR 1=1 --")};
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES ('a\"b'), ('c,d}'), ('e\\'), ('other')"));
        QVariantMap t;
        const QString names = inList(db, QStringLiteral("名称"), QStringLiteral("names"), texts.mid(0, count == 0 ? 0 : 5), t);
        const int ones = scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe WHERE 名称 = '1'")).toInt();
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe WHERE ") + names, t).toInt(), count == 0 ? 0 : ones + 3);
    }

    void procedureRefusalRollsBack()
    {
        KTV_REQUIRE_ENGINE();
        StoredProc p(db, QStringLiteral("USP_PROBEINSERT"));
        p.setParam(QStringLiteral("@Name"), QStringLiteral("abcdefgh"));
        p.setParam(QStringLiteral("@Refuse"), 0);
        QCOMPARE(p.execProc(), 0);
        QCOMPARE(p.param(QStringLiteral("@Count")).toInt(), 1);
        // Text parameters are cut to their declared width.
        QCOMPARE(scalar(db, QStringLiteral("SELECT 名称 FROM t_probe")).toString(), QStringLiteral("abcd"));

        p.setParam(QStringLiteral("@Refuse"), 1);
        QCOMPARE(p.execProc(), 3);
        QCOMPARE(p.reason(), QStringLiteral("refused"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 1);
    }

    void undeclaredParameterIsAnError()
    {
        KTV_REQUIRE_ENGINE();
        auto namesBoth = [](const DbError &e) {
            return e.message().contains(QStringLiteral("usp_ProbeInsert")) && e.message().contains(QStringLiteral("@Nmae"));
        };
        StoredProc p(db, QStringLiteral("usp_ProbeInsert"));
        try {
            p.setParam(QStringLiteral("@Nmae"), QStringLiteral("x"));
            QFAIL("a misspelled parameter was taken");
        } catch (const DbError &e) {
            QVERIFY2(namesBoth(e), qPrintable(e.message()));
        }
        try {
            callProc(db, QStringLiteral("usp_ProbeInsert"), {{QStringLiteral("@Nmae"), QStringLiteral("x")}, {QStringLiteral("@Refuse"), 0}});
            QFAIL("a misspelled parameter was taken");
        } catch (const DbError &e) {
            QVERIFY2(namesBoth(e), qPrintable(e.message()));
        }
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 0);
        // Values set before the procedure was registered are checked when it runs.
        StoredProc early(db, QStringLiteral("usp_ProbeLater"));
        early.setParam(QStringLiteral("@Nmae"), QStringLiteral("x"));
        ProcRegistry::add({QStringLiteral("usp_ProbeLater"), {{QStringLiteral("@Name"), ParamType::Text, 4, ParamDir::Input}},
                           [](ProcContext &) { return 0; }});
        QVERIFY_THROWS_EXCEPTION(DbError, early.execProc());
        // Case and a missing '@' do not matter; the return value is always there.
        StoredProc ok(db, QStringLiteral("usp_ProbeLater"));
        ok.setParam(QStringLiteral("name"), QStringLiteral("x"));
        ok.setParam(QStringLiteral("@RETURN_VALUE"), 0);
        QCOMPARE(ok.execProc(), 0);
    }

    void procedureJoinsCallersTransaction()
    {
        KTV_REQUIRE_ENGINE();
        // A refusal inside the caller's transaction undoes only the procedure.
        runInTransaction(db, [&] {
            execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES ('caller')"));
            QCOMPARE(callProc(db, QStringLiteral("usp_ProbeInsert"), {{QStringLiteral("@Name"), QStringLiteral("p")}, {QStringLiteral("@Refuse"), 1}}), 3);
        });
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 1);
        // An exception undoes everything.
        QVERIFY_THROWS_EXCEPTION(DbError, runInTransaction(db, [&] {
            execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES ('lost')"));
            execSql(db, QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        }));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 1);
    }

    void serializationFailureIsRetried()
    {
        KTV_REQUIRE_ENGINE();
        if (test::engine() != Engine::PostgreSQL) QSKIP("SQLite takes the write lock up front");
        QSqlDatabase other = tdb->openAnother(QStringLiteral("other"));
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称, 金额) VALUES ('n', 0)"));
        int attempts = 0;
        runInTransaction(db, [&] {
            ++attempts;
            const int before = scalar(db, QStringLiteral("SELECT CAST(金额 AS INTEGER) FROM t_probe")).toInt();
            if (attempts == 1) // another station commits a change to the row we read
                execSql(other, QStringLiteral("UPDATE t_probe SET 金额 = 金额 + 1"));
            execSql(db, QStringLiteral("UPDATE t_probe SET 金额 = :v"), {{QStringLiteral("v"), before + 10}});
        }, Isolation::Serializable);
        QCOMPARE(attempts, 2);
        QCOMPARE(scalar(db, QStringLiteral("SELECT CAST(金额 AS INTEGER) FROM t_probe")).toInt(), 11);
    }

    // A transaction that keeps failing on a deadlock or a serialization
    // failure is run again until its time is up, then refused with the
    // try-again message, and leaves nothing behind.
    void retriesEndWithTryAgain_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("serialization failure") << QStringLiteral("40001");
        QTest::newRow("deadlock") << QStringLiteral("40P01");
        QTest::newRow("busy") << QStringLiteral("5");
    }
    void retriesEndWithTryAgain()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, code);
        int attempts = 0;
        try {
            runInTransaction(db, [&] {
                ++attempts;
                execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES ('lost')"));
                throw DbError(QStringLiteral("could not serialize access"), code);
            }, Isolation::ReadCommitted, 30);
            QFAIL("the transaction was not refused");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), tryAgainMessage());
            QCOMPARE(e.nativeCode(), code);
        }
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe WHERE 名称 = 'lost'")).toInt(), 0);
        // With no time to retry it runs once.
        attempts = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, runInTransaction(db, [&] {
            ++attempts;
            throw DbError(QStringLiteral("deadlock detected"), code);
        }, Isolation::ReadCommitted, 0));
        QCOMPARE(attempts, 1);
    }

    // Every post the dataset makes on its own (a move, an append, a master
    // moving on) runs the editor's save hook first; a refusal keeps the row
    // and its edits and writes nothing.
    void saveHookGuardsEveryPost_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("next row") << "next";
        QTest::newRow("next at the end") << "end";
        QTest::newRow("locate") << "locate";
        QTest::newRow("append") << "append";
        QTest::newRow("master moves") << "master";
    }
    void saveHookGuardsEveryPost()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, move);
        for (const char *n : {"a", "b", "c"})
            execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES (:n)"), {{QStringLiteral("n"), QString::fromLatin1(n)}});
        const auto open = [&](Dataset &d) {
            d.setSql(QStringLiteral("SELECT * FROM t_probe ORDER BY 名称"));
            d.setUpdateTable(QStringLiteral("t_probe"), {QStringLiteral("ID")});
            d.open();
        };
        Dataset ds(db), master(db);
        open(ds);
        open(master);
        master.addDetail(&ds);
        int calls = 0;
        bool allow = false;
        auto owner = std::make_unique<QObject>();
        ds.setSaveHook(owner.get(), [&](Dataset &d) {
            ++calls;
            if (allow) d.post();
            return allow;
        });
        if (move == QLatin1String("end")) ds.last();
        const int at = ds.recNo();
        ds.setValue(QStringLiteral("名称"), QStringLiteral("z"));
        const auto act = [&] {
            if (move == QLatin1String("next") || move == QLatin1String("end")) ds.next();
            else if (move == QLatin1String("locate")) ds.locate(QStringLiteral("名称"), QStringLiteral("c"));
            else if (move == QLatin1String("append")) ds.append();
            else master.next();
        };
        const auto stored = [&] { return scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe WHERE 名称 = 'z'")).toInt(); };
        QVERIFY_THROWS_EXCEPTION(PostRefused, act());
        QCOMPARE(calls, 1);
        QCOMPARE(ds.state(), Dataset::Edit);
        QCOMPARE(ds.recNo(), at);
        QCOMPARE(ds.field(QStringLiteral("名称")).asString(), QStringLiteral("z"));
        QCOMPARE(master.recNo(), 1);
        QCOMPARE(stored(), 0);
        allow = true;
        act();
        QCOMPARE(calls, 2);
        QCOMPARE(stored(), 1);
        QVERIFY(ds.state() != Dataset::Edit);
        // A hook whose owner is gone runs no more: a plain post.
        ds.cancel();
        ds.first();
        owner.reset();
        ds.setValue(QStringLiteral("名称"), QStringLiteral("y"));
        ds.next();
        QCOMPARE(calls, 2);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe WHERE 名称 = 'y'")).toInt(), 1);
    }

    // An edit writes only the columns it changed, and only where each still
    // holds what was read; otherwise nothing is written and the user reads
    // that another station changed the record.
    void editWritesOnlyWhatItRead_data()
    {
        QTest::addColumn<QString>("there");   // what another station does meanwhile
        QTest::addColumn<bool>("stale");
        QTest::newRow("another column changed") << "UPDATE t_probe SET 启用状态 = 1" << false;
        QTest::newRow("an amount summed there, unchanged") << "UPDATE t_probe SET 汇率 = 汇率" << false;
        QTest::newRow("the same column changed") << "UPDATE t_probe SET 金额 = 9" << true;
        QTest::newRow("a column read empty, set there") << "UPDATE t_probe SET RoomStateCount = 4" << true;
        QTest::newRow("the row deleted") << "DELETE FROM t_probe" << true;
    }
    void editWritesOnlyWhatItRead()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, there);
        QFETCH(bool, stale);
        // 汇率 made by arithmetic: on SQLite a binary number whose text is shorter.
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称, 金额, 汇率) VALUES ('a', 1.5, 0.1)"));
        execSql(db, QStringLiteral("UPDATE t_probe SET 汇率 = 汇率 + 0.2"));
        Dataset ds(db);
        ds.setSql(QStringLiteral("SELECT * FROM t_probe"));
        ds.setUpdateTable(QStringLiteral("t_probe"), {QStringLiteral("ID")});
        QCOMPARE(ds.open(), 1);
        ds.setValue(QStringLiteral("金额"), Money::fromYuan(7).toVariant());
        ds.setValue(QStringLiteral("汇率"), QStringLiteral("0.5"));
        ds.setValue(QStringLiteral("RoomStateCount"), 2);
        QSqlDatabase other = tdb->openAnother(QStringLiteral("station ") + QString::fromUtf8(QTest::currentDataTag()));
        execSql(other, there);
        const auto row = [&] {
            return scalar(db, QStringLiteral("SELECT CAST(金额 * 100 AS INTEGER) * 10 + COALESCE(RoomStateCount, 0) FROM t_probe")).toInt();
        };
        const int before = row();
        if (stale) {
            try {
                ds.post();
                QFAIL("written over another station's change");
            } catch (const DbError &e) {
                QVERIFY(e.message().startsWith(StaleRecordText));
            }
            // The row read again: the edits another station left alone stay.
            QCOMPARE(ds.state(), there.startsWith(QLatin1String("DELETE")) ? Dataset::Browse : Dataset::Edit);
            QCOMPARE(row(), before);
        } else {
            ds.post();
            QCOMPARE(row(), 7002);
            QCOMPARE(scalar(db, QStringLiteral("SELECT 启用状态 FROM t_probe")).toInt(), there.contains(QStringLiteral("启用状态")) ? 1 : 0);
            QCOMPARE(ds.field(QStringLiteral("启用状态")).asInt(), there.contains(QStringLiteral("启用状态")) ? 1 : 0);
        }
    }

    // A post whose COMMIT answer was lost: the user reads that the outcome is
    // unknown, and the dataset looks the row up before anything is written
    // again (at once, or at the next save while the server is away), so the
    // user's save again leaves one row (an insert whose ID the database
    // makes is found by its key).
    void lostCommitNeverDoubles_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<bool>("awayAtFirstLook");
        QTest::newRow("insert") << true << false;
        QTest::newRow("insert, server away at the first look") << true << true;
        QTest::newRow("edit") << false << false;
        QTest::newRow("edit, server away at the first look") << false << true;
    }
    void lostCommitNeverDoubles()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(bool, insert);
        QFETCH(bool, awayAtFirstLook);
        if (!insert) execSql(db, QStringLiteral("INSERT INTO t_probe (名称, 金额) VALUES ('奖励', 100)"));
        Dataset ds(db);
        ds.setSql(QStringLiteral("SELECT * FROM t_probe ORDER BY ID"));
        ds.setUpdateTable(QStringLiteral("t_probe"), {QStringLiteral("ID")});
        ds.open();
        if (insert) {
            ds.append();
            ds.setValue(QStringLiteral("名称"), QStringLiteral("奖励"));
        }
        ds.setValue(QStringLiteral("金额"), Money::fromYuan(500).toVariant());
        bool lost = false;
        int looks = 0;
        setCommitAnswerLostForTests([&] { return !std::exchange(lost, true); });
        setStatementHookForTests([&](const QString &sql) {
            if (lost && awayAtFirstLook && sql.startsWith(QLatin1String("SELECT")) && looks++ == 0)
                throw DbError(connectionLostMessage(), QString(), QStringLiteral("away (test)"), true);
        });
        const auto restore = qScopeGuard([] {
            setCommitAnswerLostForTests({});
            setStatementHookForTests({});
        });
        try {
            ds.post();
            QFAIL("the lost COMMIT was not reported");
        } catch (const DbError &e) {
            QVERIFY(e.isOutcomeUnknown());
            QCOMPARE(e.message(), outcomeUnknownMessage());
        }
        QCOMPARE(ds.state(), awayAtFirstLook ? (insert ? Dataset::Insert : Dataset::Edit) : Dataset::Browse);
        ds.save();   // the user saves again
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 1);
        QCOMPARE(Money::fromVariant(scalar(db, QStringLiteral("SELECT 金额 FROM t_probe"))), Money::fromYuan(500));
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.field(QStringLiteral("ID")).asInt(), scalar(db, QStringLiteral("SELECT ID FROM t_probe")).toInt());
    }

    // A post cut off before its COMMIT (the server ended the session) runs
    // again whole on a new connection: one row, and the dataset has it.
    void postCutOffRunsAgain()
    {
        KTV_REQUIRE_ENGINE();
        if (!isPostgres(db)) QSKIP("a server session cut off: PostgreSQL");
        QSqlDatabase other = tdb->openAnother(QStringLiteral("cutter"));
        const QVariant pid = scalar(db, QStringLiteral("SELECT pg_backend_pid()"));
        Dataset ds(db);
        ds.setSql(QStringLiteral("SELECT * FROM t_probe ORDER BY ID"));
        ds.setUpdateTable(QStringLiteral("t_probe"), {QStringLiteral("ID")});
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("名称"), QStringLiteral("奖励"));
        int inserts = 0;
        setStatementHookForTests([&](const QString &sql) {
            if (sql.startsWith(QLatin1String("INSERT INTO t_probe")) && ++inserts == 1)
                scalar(other, QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid}});
        });
        const auto restore = qScopeGuard([] { setStatementHookForTests({}); });
        ds.post();
        QCOMPARE(inserts, 2);
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_probe")).toInt(), 1);
    }

    // A save refused because another station changed the row reads the row
    // again: every column shows what the database holds, an edit survives
    // where that station left its column as read and gives way (named in the
    // message) where it did not; the next save is accepted. A row deleted
    // there leaves the dataset.
    void staleSaveReadsTheRowAgain_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");   // 名称|金额|启用状态 after the refusal
        QTest::addColumn<bool>("pending");
        QTest::newRow("the same column changed") << "UPDATE t_probe SET 金额 = 9, 启用状态 = 1"
                                                 << QStringLiteral("\n其他站点修改了：金额。") << "新|9.00|1" << true;
        QTest::newRow("every edited column changed") << "UPDATE t_probe SET 金额 = 9, 名称 = '他'"
                                                     << QStringLiteral("\n其他站点修改了：名称、金额。") << "他|9.00|0" << false;
        QTest::newRow("the row deleted") << "DELETE FROM t_probe" << QStringLiteral("\n此记录已被其他站点删除。") << "" << false;
    }
    void staleSaveReadsTheRowAgain()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, there);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(bool, pending);
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称, 金额) VALUES ('a', 1.5)"));
        Dataset ds(db);
        ds.setSql(QStringLiteral("SELECT * FROM t_probe"));
        ds.setUpdateTable(QStringLiteral("t_probe"), {QStringLiteral("ID")});
        ds.open();
        ds.setValue(QStringLiteral("名称"), QStringLiteral("新"));
        ds.setValue(QStringLiteral("金额"), Money::fromYuan(7).toVariant());
        QSqlDatabase other = tdb->openAnother(QStringLiteral("rereader ") + QString::fromUtf8(QTest::currentDataTag()));
        execSql(other, there);
        try {
            ds.post();
            QFAIL("written over another station's change");
        } catch (const StaleRecord &e) {
            QCOMPARE(e.message(), StaleRecordText + message);
        }
        const auto row = [&] {
            return ds.isEmpty() ? QString()
                                : QStringList{ds.field(QStringLiteral("名称")).asTrimmed(), ds.field(QStringLiteral("金额")).asMoney().toString(),
                                              ds.field(QStringLiteral("启用状态")).asString()}
                                      .join(QLatin1Char('|'));
        };
        QCOMPARE(row(), shown);
        QCOMPARE(ds.state(), pending ? Dataset::Edit : Dataset::Browse);
        if (ds.isEmpty()) return;
        ds.setValue(QStringLiteral("金额"), Money::fromYuan(8).toVariant());
        ds.post();
        QCOMPARE(scalar(db, QStringLiteral("SELECT 名称 FROM t_probe")).toString().trimmed(), shown.section(QLatin1Char('|'), 0, 0));
        QCOMPARE(Money::fromVariant(scalar(db, QStringLiteral("SELECT 金额 FROM t_probe"))), Money::fromYuan(8));
    }

    // Opening what a window shows reads an open dataset again, keeping the
    // record; a pending edit is kept as it is.
    void refreshReadsAgain()
    {
        KTV_REQUIRE_ENGINE();
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES ('a')"));
        execSql(db, QStringLiteral("INSERT INTO t_probe (名称) VALUES ('b')"));
        Dataset ds(db);
        ds.setSql(QStringLiteral("SELECT * FROM t_probe ORDER BY ID"));
        ds.setUpdateTable(QStringLiteral("t_probe"), {QStringLiteral("ID")});
        QCOMPARE(ds.refresh(), 2);
        ds.last();
        execSql(tdb->openAnother(QStringLiteral("refresher")), QStringLiteral("UPDATE t_probe SET 名称 = 'c' WHERE 名称 = 'b'"));
        QCOMPARE(ds.refresh(), 2);
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(ds.field(QStringLiteral("名称")).asTrimmed(), QStringLiteral("c"));
        ds.setValue(QStringLiteral("名称"), QStringLiteral("d"));
        ds.refresh();
        QCOMPARE(ds.state(), Dataset::Edit);
        QCOMPARE(ds.field(QStringLiteral("名称")).asTrimmed(), QStringLiteral("d"));
    }
};

QTEST_GUILESS_MAIN(TstDataset)
#include "tst_dataset.moc"
