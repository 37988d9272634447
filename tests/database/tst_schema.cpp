// The schema on both engines: every view answers on the demo venue, the
// seed rows are there, and the installation tool sets a password digest.
#include "platform/Dataset.h"
#include "platform/Password.h"
#include "database/Schema.h"
#include "tests/support/TestDb.h"
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

using namespace ktv;

class TstSchema : public QObject {
    Q_OBJECT
private slots:
    void viewsAnswerOnDemoVenue()
    {
        KTV_REQUIRE_ENGINE();
        test::TestDatabase tdb(true);
        QSqlDatabase db = tdb.db();
        const QStringList stmts = schema::statements(engineOf(db));
        QStringList views;
        const QRegularExpression re(QStringLiteral("^CREATE VIEW (\\S+)"));
        for (const QString &s : stmts) {
            const auto m = re.match(s);
            if (m.hasMatch()) views << m.captured(1);
        }
        QCOMPARE(views.size(), 24);
        for (const QString &v : views) {
            Dataset ds(db);
            ds.setSql(QStringLiteral("SELECT * FROM %1").arg(v));
            ds.open();   // throws on a broken view
        }
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_房台状态")).toInt(), 10);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM V_房台状态统计")).toInt(), 10);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_经营参数")).toInt(), 1);
        QVERIFY(scalar(db, QStringLiteral("SELECT COUNT(*) FROM V_RoomStateDisplay WHERE 启用状态 = 1")).toInt() >= 40);
        // Demo passwords are digests, never the text.
        const QString pw = scalar(db, QStringLiteral("SELECT 密码 FROM T_收银员 WHERE 员工代码 = '000001'")).toString();
        QVERIFY(pw.startsWith(QStringLiteral("pbkdf2-sha256$")));
        QVERIFY(verifyPassword(QStringLiteral("1234"), pw));
    }

    void installationToolSetsPassword()
    {
        KTV_REQUIRE_ENGINE();
        test::TestDatabase tdb(false);
        tdb.applyEnvironment();
        const QString tool = test::binDir() + QStringLiteral("/ktvdb");
        QProcess p;
        p.start(tool, {QStringLiteral("set-password"), QStringLiteral("T_系统管理员"), QStringLiteral("000000")});
        p.write("s3cret pass\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString pw = scalar(tdb.db(), QStringLiteral("SELECT 密码 FROM T_系统管理员 WHERE 员工代码 = '000000'")).toString();
        QVERIFY(verifyPassword(QStringLiteral("s3cret pass"), pw));
        // The tool takes no lower cost from the environment (scripts/test sets one).
        QCOMPARE(pw.section(QLatin1Char('$'), 1, 1), QStringLiteral("120000"));
        // An empty password and an unknown table are refused.
        p.start(tool, {QStringLiteral("set-password"), QStringLiteral("T_系统管理员"), QStringLiteral("000000")});
        p.write("\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        p.start(tool, {QStringLiteral("set-password"), QStringLiteral("T_房台库; DROP TABLE T_房台库"), QStringLiteral("000000")});
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
    }

    // An SQLite database the tool creates is its owner's alone; a check of a
    // missing file says so and creates nothing.
    void installationToolFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("data/venue.db"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KTV_DB_ENGINE"), QStringLiteral("sqlite"));
        env.insert(QStringLiteral("KTV_DB_FILE"), file);
        auto tool = [&](const QString &command, QByteArray *errors = nullptr) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(test::binDir() + QStringLiteral("/ktvdb"), {command});
            p.waitForFinished(60000);
            if (errors) *errors = p.readAllStandardError();
            return p.exitCode();
        };
        QByteArray errors;
        QCOMPARE(tool(QStringLiteral("check"), &errors), 1);
        QVERIFY2(errors.contains("missing"), errors.constData());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("data"))));
        QCOMPARE(tool(QStringLiteral("create")), 0);
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther;
        for (const QString &f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
            if (QFileInfo::exists(f)) QVERIFY2(!(QFile::permissions(f) & others), qPrintable(f));
        QVERIFY(QFile::permissions(file) & QFile::WriteOwner);
        QCOMPARE(tool(QStringLiteral("check")), 0);
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
