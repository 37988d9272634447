// The PostgreSQL server going away under a running data module: the next
// action opens the connection again and runs; a transaction cut off is run
// again whole; while the server is away the operator reads one clear
// message, and the SQL and the driver's words go to the program's log.
#include "cashier/DataModule.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Log.h"
#include "database/Schema.h"
#include "tests/support/TestVenue.h"
#include <QProcess>
#include <QtTest>
#include <memory>

using namespace ktv;
using namespace ktv::cashier;

namespace {
const QString kLost = QStringLiteral("数据库连接已中断，请稍后重试。");

// A PostgreSQL cluster of this test's own, so that stopping it disturbs no
// other test.
class PrivateCluster {
public:
    PrivateCluster() : m_script(qEnvironmentVariable("KTV_SOURCE_DIR") + QLatin1String("/scripts/pg-cluster"))
    {
        m_dir.setAutoRemove(false);   // the script removes it
        QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7755));
        QProcess p;
        p.start(m_script, {QStringLiteral("start"), m_dir.path()});
        p.waitForFinished(600000);
        m_ok = p.exitCode() == 0;
        for (const QString &word : QString::fromUtf8(p.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")))) {
            const int eq = word.indexOf(QLatin1Char('='));
            if (eq > 0) m_env.insert(word.left(eq), word.mid(eq + 1));
        }
        m_error = QString::fromUtf8(p.readAllStandardError());
    }
    ~PrivateCluster() { run(QStringLiteral("stop")); }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString value(const QString &name) const { return m_env.value(name); }
    bool run(const QString &command)
    {
        QProcess p;
        p.start(m_script, {command, m_dir.path()});
        return p.waitForFinished(600000) && p.exitCode() == 0;
    }
private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/ktv-pg.XXXXXX")};
    QString m_script;
    bool m_ok = false;
    QString m_error;
    QHash<QString, QString> m_env;
};

// Opens a room as the operator does; a database error reaches the
// application's display, as it does in the program.
void openRoom(TDMod &dm, const QString &room, dlg::Script &script)
{
    script.answerYes();
    script.onModal([](QDialog *count) { count->done(mrOk); });
    try {
        dm.OpenRoom(room);
    } catch (...) {
        Application::showException(std::current_exception());
    }
}
} // namespace

class TstReconnect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (test::engine() != Engine::PostgreSQL) QSKIP("a lost connection is PostgreSQL's");
        KTV_REQUIRE_ENGINE();
        registerAllProcedures();
    }

    // The server ends this station's session in the middle of a transaction:
    // the transaction runs again whole on a new connection.
    void cutOffTransactionRunsAgainWhole()
    {
        test::TestDatabase tdb(true);
        auto dm = test::dataModuleOn<TDMod>(tdb);
        QSqlDatabase other = tdb.openAnother(QStringLiteral("other"));
        QSqlDatabase db = dm->ADOConnection;
        const QVariant pid = scalar(db, QStringLiteral("SELECT pg_backend_pid()"));
        int runs = 0;
        runInTransaction(db, [&] {
            ++runs;
            execSql(db, QStringLiteral("INSERT INTO S_系统操作日志 (员工代码, 操作类型) VALUES ('000001', 'first')"));
            if (runs == 1)
                QVERIFY(scalar(other, QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid}}).toBool());
            execSql(db, QStringLiteral("INSERT INTO S_系统操作日志 (员工代码, 操作类型) VALUES ('000001', 'second')"));
        });
        QCOMPARE(runs, 2);
        QCOMPARE(scalar(other, QStringLiteral("SELECT COUNT(*) FROM S_系统操作日志 WHERE 操作类型 IN ('first', 'second')")).toInt(), 2);
        // A plain read after the session ended is simply read again.
        const QVariant pid2 = scalar(db, QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(scalar(other, QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid2}}).toBool());
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = '000013'")).toInt(), 1);
    }

    // A session the server ended is followed by a new one without a word
    // about the statements prepared on the old one; other warnings still
    // pass once it is over.
    void reconnectSaysNothingOfTheOldStatements()
    {
        test::TestDatabase tdb(true);
        QSqlDatabase other = tdb.openAnother(QStringLiteral("other"));
        QSqlDatabase db = tdb.db();
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &, const QString &m) {
            if (t != QtDebugMsg && t != QtInfoMsg) warnings << m;
        });
        const auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });
        const QString count = QStringLiteral("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = :c");
        const QVariantMap room{{QStringLiteral("c"), QStringLiteral("000013")}};
        for (int round = 0; round < 2; ++round) {
            const QVariant pid = scalar(db, QStringLiteral("SELECT pg_backend_pid()"));
            QCOMPARE(scalar(db, count, room).toInt(), 1);
            QVERIFY(scalar(other, QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid}}).toBool());
            // Read again on a new session: the statement that found the old
            // one gone, then the others prepared afresh.
            QCOMPARE(scalar(db, count, room).toInt(), 1);
            QVERIFY(scalar(db, QStringLiteral("SELECT pg_backend_pid()")) != pid);
        }
        qWarning("after the reconnect");
        QCOMPARE(warnings.join(QLatin1Char('|')), QStringLiteral("after the reconnect"));
    }

    void serverRestartsUnderARunningProgram()
    {
        PrivateCluster cluster;
        QVERIFY2(cluster.ok(), qPrintable(cluster.error()));
        const QByteArray port = qgetenv("KTV_TEST_PG_PORT"), password = qgetenv("KTV_TEST_PG_PASSWORD");
        qputenv("KTV_TEST_PG_PORT", cluster.value(QStringLiteral("KTV_TEST_PG_PORT")).toUtf8());
        qputenv("KTV_TEST_PG_PASSWORD", cluster.value(QStringLiteral("KTV_TEST_PG_PASSWORD")).toUtf8());
        {
            auto tdb = std::make_unique<test::TestDatabase>(true);
            test::Installation inst({QStringLiteral("libAmbrel.so")});
            setProgramDirForTests(inst.dir());
            tdb->applyEnvironment();
            TDMod dm;
            QVERIFY(dm.ConnectDatabase());
            dm.UserID = QStringLiteral("000001");
            dm.UserName = QStringLiteral("张明");
            dm.RightOpenRoom = true;
            QSqlDatabase check = tdb->db();

            // Restarted while the program stood idle: the next opening works.
            QVERIFY(cluster.run(QStringLiteral("restart")));
            {
                dlg::Script script;
                openRoom(dm, QStringLiteral("000013"), script);
                QCOMPARE(script.messages().size(), 1);   // the question only
            }
            QCOMPARE(test::roomState(check, QStringLiteral("000013")), 3);

            // Away: one clear message, no SQL, nothing half done.
            QVERIFY(cluster.run(QStringLiteral("pause")));
            {
                dlg::Script script;
                openRoom(dm, QStringLiteral("000014"), script);
                QCOMPARE(script.lastMessage(), kLost);
                for (const QString &m : script.messages()) QVERIFY2(!m.contains(QLatin1String("SELECT")), qPrintable(m));
            }
            QVERIFY(cluster.run(QStringLiteral("resume")));
            QCOMPARE(test::roomState(check, QStringLiteral("000014")), 0);

            // Back: the same data module opens the room.
            {
                dlg::Script script;
                openRoom(dm, QStringLiteral("000014"), script);
                QCOMPARE(script.messages().size(), 1);
            }
            QCOMPARE(test::roomState(check, QStringLiteral("000014")), 3);
            QCOMPARE(scalar(check, QStringLiteral("SELECT COUNT(*) FROM T_帐单库 WHERE 房台代码 = '000014'")).toInt(), 1);

            // The log beside the program has the driver's words, never the password.
            QFile log(logFilePath());
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(log.readAll());
            QVERIFY2(text.contains(QLatin1String("SELECT")) || text.contains(QLatin1String("BEGIN")), qPrintable(text));
            QVERIFY(!text.contains(cluster.value(QStringLiteral("KTV_TEST_PG_PASSWORD"))));
            setProgramDirForTests(QString());
        }
        qputenv("KTV_TEST_PG_PORT", port);
        qputenv("KTV_TEST_PG_PASSWORD", password);
    }
};

QTEST_MAIN(TstReconnect)
#include "tst_reconnect.moc"
