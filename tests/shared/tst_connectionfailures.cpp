// Every program and the installation tool on connection settings that cannot
// be used, and on a database that cannot be opened: the operator reads why,
// the process ends with a failure code and the program's log keeps the
// reason.
#include "platform/IniFile.h"
#include "tests/support/TestDb.h"
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTcpServer>
#include <QtTest>
#include <memory>

using namespace ktv;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

const QStringList kPrograms{s("Account"), s("Ostrel"), s("Corvane"), s("Fendrak"), s("Lobrin"),
                            s("Quarnet"), s("Pelmar"), s("Halvik"), s("Demo_Halvik")};

struct Run {
    int exitCode = -1;
    QString errors;
    QString log;
};
} // namespace

class TstConnectionFailures : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Installation> inst;

    // Runs a program of the installation with the settings given (the
    // variables in `env`, the keys of etc/Ambrel.ini [Connection] in `ini`).
    Run run(const QString &program, const QStringList &args, const QHash<QString, QString> &env,
            const QHash<QString, QString> &ini)
    {
        QFile::remove(inst->etc(s("Ambrel.ini")));
        QFile::remove(inst->path(program + s(".log")));
        for (auto it = ini.cbegin(); it != ini.cend(); ++it)
            IniFile(inst->etc(s("Ambrel.ini"))).writeString(s("Connection"), it.key(), it.value());
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString &name : e.keys())
            if (name.startsWith(s("KTV_DB_"))) e.remove(name);
        e.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
        e.insert(s("KTV_DIALOG_SCRIPT"), inst->path(s("none.json")));
        for (auto it = env.cbegin(); it != env.cend(); ++it) e.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(inst->path(program), args);
        p.closeWriteChannel();
        Run r;
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit) return r;
        r.exitCode = p.exitCode();
        r.errors = QString::fromUtf8(p.readAllStandardError());
        QFile log(inst->path(program + s(".log")));
        if (log.open(QIODevice::ReadOnly)) r.log = QString::fromUtf8(log.readAll());
        return r;
    }

private slots:
    void initTestCase()
    {
        QStringList files = kPrograms;
        files << s("ktvdb");
        for (const QString &lib : QDir(test::binDir()).entryList({s("*.so")}, QDir::Files)) files << lib;
        inst = std::make_unique<test::Installation>(files);
        QFile script(inst->path(s("none.json")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("[]");
    }

    // An engine that is none of the two, a port that is no port: refused,
    // naming the setting, never taken for SQLite or port 0.
    void unusableSettingsAreRefused_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("key");     // a variable, or "ini:<key>"
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");   // how the refusal names the setting
        for (const QString &program : kPrograms + QStringList{s("ktvdb")}) {
            const QByteArray p = program.toUtf8();
            QTest::newRow(p + " oracle") << program << s("KTV_DB_ENGINE") << s("oracle") << s("KTV_DB_ENGINE 的值“oracle”");
            QTest::newRow(p + " port abc") << program << s("KTV_DB_PORT") << s("abc") << s("KTV_DB_PORT 的值“abc”");
        }
        QTest::newRow("Account port 70000") << s("Account") << s("KTV_DB_PORT") << s("70000") << s("KTV_DB_PORT 的值“70000”");
        QTest::newRow("Account port 0") << s("Account") << s("KTV_DB_PORT") << s("0") << s("KTV_DB_PORT 的值“0”");
        QTest::newRow("Account ini engine") << s("Account") << s("ini:Engine") << s("Oracle")
                                            << s("etc/Ambrel.ini [Connection] Engine 的值“Oracle”");
        QTest::newRow("ktvdb ini port") << s("ktvdb") << s("ini:Port") << s("5432x")
                                        << s("etc/Ambrel.ini [Connection] Port 的值“5432x”");
        QTest::newRow("Halvik ini port") << s("Halvik") << s("ini:Port") << s("-1")
                                         << s("etc/Ambrel.ini [Connection] Port 的值“-1”");
    }
    void unusableSettingsAreRefused()
    {
        QFETCH(QString, program);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, named);
        QHash<QString, QString> env, ini;
        const bool port = key.endsWith(s("PORT")) || key.endsWith(s("Port"));
        if (port) env.insert(s("KTV_DB_ENGINE"), s("postgres"));
        env.insert(s("KTV_DB_HOST"), s("127.0.0.1"));
        if (key.startsWith(s("ini:"))) ini.insert(key.mid(4), value);
        else env.insert(key, value);
        const Run r = run(program, program == s("ktvdb") ? QStringList{s("check")} : QStringList{}, env, ini);
        QVERIFY2(r.exitCode != 0 && r.exitCode != -1, qPrintable(QString::number(r.exitCode) + r.errors));
        QVERIFY2(r.errors.contains(s("数据库连接设置有误：") + named), qPrintable(r.errors));
        if (program != s("ktvdb")) {
            QVERIFY2(r.errors.contains(s("[message] 数据库连接失败: 数据库连接设置有误：")), qPrintable(r.errors));
            QCOMPARE(r.errors.count(s("[message]")), 1);
            QVERIFY2(r.log.contains(named), qPrintable(r.log));
        }
    }

    // A connection that fails leaves the driver's reason in the program's
    // log, and the process ends with exit code 1.
    void failedConnectionIsLogged_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("file");    // SQLite: "missing" or "junk"
        for (const QString &program : kPrograms + QStringList{s("ktvdb")}) {
            const QByteArray p = program.toUtf8();
            QTest::newRow(p + " postgres, nothing listening") << program << s("postgres") << QString();
        }
        for (const QString &program : {s("Account"), s("Halvik"), s("Quarnet"), s("ktvdb")}) {
            const QByteArray p = program.toUtf8();
            QTest::newRow(p + " sqlite, no file") << program << s("sqlite") << s("missing");
            QTest::newRow(p + " sqlite, not a database") << program << s("sqlite") << s("junk");
        }
    }
    void failedConnectionIsLogged()
    {
        QFETCH(QString, program);
        QFETCH(QString, engine);
        QFETCH(QString, file);
        QHash<QString, QString> env{{s("KTV_DB_ENGINE"), engine}};
        QString reason;
        if (engine == s("postgres")) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const QString port = QString::number(closed.serverPort());
            closed.close();
            env.insert(s("KTV_DB_HOST"), s("127.0.0.1"));
            env.insert(s("KTV_DB_PORT"), port);
            env.insert(s("KTV_DB_NAME"), s("venue"));
            env.insert(s("KTV_DB_USER"), s("nobody"));
            env.insert(s("KTV_DB_PASSWORD"), s("Pw-not-logged"));
            // The driver's own words for that failure.
            {
                QSqlDatabase probe = QSqlDatabase::addDatabase(s("QPSQL"), s("probe"));
                probe.setHostName(s("127.0.0.1"));
                probe.setPort(port.toInt());
                probe.setDatabaseName(s("venue"));
                probe.setUserName(s("nobody"));
                QVERIFY(!probe.open());
                reason = probe.lastError().databaseText().trimmed();   // the driver's own caption is translated
            }
            QSqlDatabase::removeDatabase(s("probe"));
        } else if (file == s("missing")) {
            env.insert(s("KTV_DB_FILE"), inst->path(s("data/none.db")));
            reason = inst->path(s("data/none.db"));
        } else {
            QFile junk(inst->path(s("junk.db")));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(4096, 'j'));
            junk.close();
            env.insert(s("KTV_DB_FILE"), junk.fileName());
            reason = s("file is not a database");
        }
        QVERIFY(!reason.isEmpty());
        const bool tool = program == s("ktvdb");
        const Run r = run(program, tool ? QStringList{s("check")} : QStringList{}, env, {});
        QVERIFY2(r.exitCode == 1, qPrintable(QString::number(r.exitCode) + s(" ") + r.errors));
        // The configuration tool says it on standard error, the others in a message.
        if (!tool)
            QVERIFY2(r.errors.contains(program == s("Corvane") ? s("Corvane: 数据库连接失败") : s("[message] 数据库连接失败")),
                     qPrintable(r.errors));
        QVERIFY2(r.log.contains(s("not opened")) && r.log.contains(reason), qPrintable(r.log + s("\n---\n") + reason));
        QVERIFY(!r.log.contains(s("Pw-not-logged")));
    }
};

QTEST_GUILESS_MAIN(TstConnectionFailures)
#include "tst_connectionfailures.moc"
