// The schema on both engines: every view answers on the demo venue, the
// seed rows are there, the installation tool sets a password digest, and
// databases of older versions are upgraded keeping every row.
#include "platform/Dataset.h"
#include "platform/Password.h"
#include "database/Schema.h"
#include "database/procs/DayCloseProcs.h"
#include "database/procs/Procs.h"
#include "platform/Statements.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "tests/support/TestDb.h"
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

using namespace ktv;

namespace {
// The demo data on a database of an older version: the statements the older
// schema cannot take yet are left out.
int loadDemoWhatFits(QSqlDatabase &db)
{
    // Counts the statements the database refused. That count is the result; the statements that
    // were taken stay in the same transaction.
    int left = 0;
    runInTransaction(db, [&] {
        QSqlQuery q(db);
        for (const QString &s : schema::statements(engineOf(db), QStringLiteral(":/database/demo.sql"))) {
            // A savepoint around each statement, because PostgreSQL fails everything after an
            // error until the transaction is rolled back to a savepoint. Without it the first
            // refused statement would make all the later ones count as refused too.
            q.exec(QStringLiteral("SAVEPOINT demo"));
            if (!q.exec(s)) {
                ++left;
                // Undoes the refused statement but leaves the savepoint standing, so the RELEASE
                // below is right on both paths and no savepoints of the same name pile up.
                q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT demo"));
            }
            q.exec(QStringLiteral("RELEASE SAVEPOINT demo"));
        }
    }, Isolation::ReadCommitted, 0);
    return left;
}

// Runs the installation tool on the database the environment names.
int ktvdb(const QStringList &args, QByteArray *output = nullptr)
{
    // No environment is set on the process, so the tool inherits this program's. A test therefore
    // calls applyEnvironment() on its database before it comes here.
    QProcess p;
    // Messages and errors arrive in one buffer, so a caller can look for a text without knowing
    // which channel carries it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(test::binDir() + QStringLiteral("/ktvdb"), args);
    // Ends the tool's standard input at once: a command that reads from it sees the end of input
    // and does not wait.
    p.closeWriteChannel();
    // Ten minutes at most. A tool that does not start ends here as well, and -1 differs from the
    // 0, 1 and 2 the tests expect; the caller's output buffer then keeps what it held before.
    if (!p.waitForFinished(600000)) return -1;
    if (output) *output = p.readAll();
    return p.exitCode();
}

// WriteOnly empties a file that exists, and the QFile destructor flushes and closes it, so the
// text is on disk when the caller goes on. A failing QVERIFY leaves only this helper: the test is
// marked failed, but its next lines still run.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

// The slots share no members: one that needs a database, a directory or an installation builds its
// own, so each can be run alone. A slot ending in _data fills the table whose rows Qt Test passes,
// one at a time, to the slot of the same name without that ending.
class TstSchema : public QObject {
    Q_OBJECT
private slots:
    // Takes the view names from the schema's own statements and opens each view once, so a view
    // added to the schema is tried without being listed here.
    void viewsAnswerOnDemoVenue()
    {
        KTV_REQUIRE_ENGINE();
        test::TestDatabase tdb(true);
        QSqlDatabase db = tdb.db();
        const QStringList stmts = schema::statements(engineOf(db));
        QStringList views;
        // Anchored at the start, so a CREATE VIEW further inside a statement does not count. The
        // name is what follows up to the next white space.
        const QRegularExpression re(QStringLiteral("^CREATE VIEW (\\S+)"));
        for (const QString &s : stmts) {
            const auto m = re.match(s);
            if (m.hasMatch()) views << m.captured(1);
        }
        // Fails when a view is added or dropped until the number is changed with it. It also keeps
        // the loop below from passing on an empty list, should the pattern stop matching.
        QCOMPARE(views.size(), 24);
        for (const QString &v : views) {
            Dataset ds(db);
            ds.setSql(QStringLiteral("SELECT * FROM %1").arg(v));
            ds.open();   // throws on a broken view
        }
        // The statistics view has to give as many rows as the state table holds, ten in both.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_房台状态")).toInt(), 10);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM V_房台状态统计")).toInt(), 10);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_经营参数")).toInt(), 1);
        QVERIFY(scalar(db, QStringLiteral("SELECT COUNT(*) FROM V_RoomStateDisplay WHERE 启用状态 = 1")).toInt() >= 40);
        // Demo passwords are digests, never the text.
        const QString pw = scalar(db, QStringLiteral("SELECT 密码 FROM T_收银员 WHERE 员工代码 = '000001'")).toString();
        QVERIFY(pw.startsWith(QStringLiteral("pbkdf2-sha256$")));
        // The prefix alone would also pass on a digest of some other text, so the demo password is
        // checked against it as well.
        QVERIFY(verifyPassword(QStringLiteral("1234"), pw));
    }

    // Versions have to run 1, 2, 3 and so on without a gap, which is why the newest version equals
    // the number of migrations. With three files the list holds 1, 2 and 3 and the latest version
    // is 3.
    void migrationsRunInOrder()
    {
        const QList<schema::Migration> all = schema::migrations();
        QVERIFY(!all.isEmpty());
        QCOMPARE(schema::latestVersion(), int(all.size()));
        QCOMPARE(all.first().name, QStringLiteral("0001-schema-version.sql"));
        for (int i = 0; i < all.size(); ++i) QCOMPARE(all[i].version, i + 1);
    }

    void misnamedMigrationsAreRefused_data()
    {
        // Each row breaks one rule of the numbering: numbers follow each other, occur once, are
        // present, and begin at 1. In the first row 1 is followed by 3.
        QTest::addColumn<QStringList>("files");
        QTest::newRow("a gap") << QStringList{"0001-a.sql", "0003-c.sql"};
        QTest::newRow("two of one number") << QStringList{"0001-a.sql", "0001-b.sql"};
        QTest::newRow("no number") << QStringList{"0001-a.sql", "b.sql"};
        QTest::newRow("not starting at 1") << QStringList{"0002-b.sql"};
    }
    void misnamedMigrationsAreRefused()
    {
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        // The text is a sound statement in each file, so the names are the only thing that can be
        // refused. No database is involved: reading the directory has to throw.
        for (const QString &f : files) writeFile(dir.filePath(f), "SELECT 1;\n");
        QVERIFY_THROWS_EXCEPTION(DbError, schema::migrations(dir.path()));
    }

    // A database of the previous version with the demo venue, upgraded by the
    // installation tool: every row is still there and the version is the newest.
    void upgradeKeepsEveryRow()
    {
        KTV_REQUIRE_ENGINE();
        const int latest = schema::latestVersion();
        // Builds the schema up to the version before the newest, so that exactly one migration is
        // left for the tool. The next check makes sure of it.
        test::TestDatabase tdb(false, latest - 1);
        QSqlDatabase db = tdb.db();
        QCOMPARE(schema::version(db), latest - 1);
        // The number left out is not checked, since it depends on what the newest migration adds.
        // The room count below shows that the demo did load, so the comparison is not one of empty
        // tables.
        loadDemoWhatFits(db);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_房台库")).toInt(), 40);
        // The columns are listed before the upgrade and used for both readings. A column the
        // migration adds is therefore no difference, while a value lost from an old column is one.
        QMap<QString, QStringList> columns = test::tableColumns(db);
        // The version table is the one whose rows an upgrade has to change, so it stays out of the
        // comparison.
        columns.remove(QStringLiteral("s_数据库版本"));
        const QMap<QString, QStringList> before = test::tableRows(db, columns);
        // From here on the tool started by ktvdb() works on this database; without the call it
        // would look wherever the environment pointed before.
        tdb.applyEnvironment();
        QByteArray out;
        // Exit code 1 stands here for a database that does not fit the program. The same command
        // gives 0 once the upgrade is through.
        QCOMPARE(ktvdb({QStringLiteral("check")}, &out), 1);
        QVERIFY2(out.contains("数据库版本与程序版本不一致"), out.constData());
        QCOMPARE(ktvdb({QStringLiteral("upgrade")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("升级到第 %1 版").arg(latest).toUtf8()), out.constData());
        QCOMPARE(schema::version(db), latest);
        QCOMPARE(test::rowsDiffer(before, test::tableRows(db, columns)), QString());
        QCOMPARE(schema::versionMismatch(db), QString());
        QCOMPARE(ktvdb({QStringLiteral("check")}), 0);
        // Nothing left to apply.
        QCOMPARE(ktvdb({QStringLiteral("upgrade")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("已是第 %1 版").arg(latest).toUtf8()), out.constData());
        QCOMPARE(test::rowsDiffer(before, test::tableRows(db, columns)), QString());
    }

    // Each migration is one transaction: a failing one leaves the database at
    // the version before it, the ones before it applied.
    void failedMigrationKeepsItsPredecessors()
    {
        KTV_REQUIRE_ENGINE();
        QTemporaryDir dir;
        // The directory must hold the complete sequence from 1, as a gap is refused, so the real
        // migrations are copied before the two probes are added behind them.
        for (const schema::Migration &m : schema::migrations())
            QVERIFY(QFile::copy(m.path, dir.filePath(m.name)));
        const int latest = schema::latestVersion();
        // Pads the number to four digits as in the real file names: version 7 with "good" becomes
        // 0007-good.sql. The name has to be built from the latest version, so the probes stay next
        // in line when a real migration is added.
        const auto name = [&](int v, const char *what) { return dir.filePath(QStringLiteral("%1-%2.sql").arg(v, 4, 10, QLatin1Char('0')).arg(QLatin1String(what))); };
        writeFile(name(latest + 1, "good"), "CREATE TABLE t_probe_a (名称 VARCHAR(4));\n");
        // The first statement succeeds and the second fails on a table that does not exist. Were
        // the two not one transaction, t_probe_b would stay behind, and the check for its absence
        // below would fail.
        writeFile(name(latest + 2, "bad"), "CREATE TABLE t_probe_b (名称 VARCHAR(4));\nINSERT INTO t_no_such_table VALUES (1);\n");
        test::TestDatabase tdb(false);
        QSqlDatabase db = tdb.db();
        // The database already stands at the newest real version, so only the probes are applied:
        // the good one is committed, then the bad one throws.
        QVERIFY_THROWS_EXCEPTION(DbError, schema::upgrade(db, schema::migrations(dir.path())));
        QCOMPARE(schema::version(db), latest + 1);
        QVERIFY(db.tables().contains(QStringLiteral("t_probe_a"), Qt::CaseInsensitive));
        QVERIFY(!db.tables().contains(QStringLiteral("t_probe_b"), Qt::CaseInsensitive));

        // This program's tool does not touch a database newer than itself.
        tdb.applyEnvironment();
        QByteArray out;
        // The tool knows its own migrations only, up to the latest, while the database is now one
        // version further. It has to stop with 1 and leave the version as it is.
        QCOMPARE(ktvdb({QStringLiteral("upgrade")}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("数据库为第 %1 版").arg(latest + 1).toUtf8()), out.constData());
        QCOMPARE(schema::version(db), latest + 1);
        // The message must name both versions, the database's and the program's, so that the
        // reader can tell which of them is behind.
        const QString text = schema::versionMismatch(db);
        QVERIFY(text.contains(QString::number(latest + 1)) && text.contains(QString::number(latest)));
    }

    void installationToolSetsPassword()
    {
        KTV_REQUIRE_ENGINE();
        test::TestDatabase tdb(false);
        tdb.applyEnvironment();
        const QString tool = test::binDir() + QStringLiteral("/ktvdb");
        QProcess p;
        // The password is not an argument; the tool reads it as a line from its standard input,
        // and the arguments name the table and the employee code.
        p.start(tool, {QStringLiteral("set-password"), QStringLiteral("T_系统管理员"), QStringLiteral("000000")});
        p.write("s3cret pass\n");
        // Closes the channel once the written bytes are out, so the tool gets the line and then
        // the end of input.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitCode(), 0);
        const QString pw = scalar(tdb.db(), QStringLiteral("SELECT 密码 FROM T_系统管理员 WHERE 员工代码 = '000000'")).toString();
        QVERIFY(verifyPassword(QStringLiteral("s3cret pass"), pw));
        // The tool takes no lower cost from the environment (scripts/test sets one).
        QCOMPARE(pw.section(QLatin1Char('$'), 1, 1), QStringLiteral("120000"));
        // An empty password and an unknown table are refused.
        p.start(tool, {QStringLiteral("set-password"), QStringLiteral("T_系统管理员"), QStringLiteral("000000")});
        // A line break alone is an empty password. The same QProcess can be started again because
        // the run before has finished.
        p.write("\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitCode(), 2);
        // A real table name with a second statement behind it. The argument has to be refused as a
        // whole, with the same exit code 2 as the empty password.
        p.start(tool, {QStringLiteral("set-password"), QStringLiteral("T_房台库; DROP TABLE T_房台库"), QStringLiteral("000000")});
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitCode(), 2);
        // A NUL and more than the operator dialog's 12 characters are
        // refused with the reason; the password stays. Twelve are taken.
        const QList<QPair<QByteArray, QString>> refused{
            {QByteArray("abc\0def\n", 8), QStringLiteral("【密码】的值无效：含有空字符")},
            {QByteArray(100000, 'x') + '\n', QStringLiteral("【密码】最多12个字符")},
            {QByteArray("abcdefghijklm\n"), QStringLiteral("【密码】最多12个字符")}};
        // The last of these is one over the limit: a to m are thirteen letters. The run after the
        // loop takes a to l, exactly twelve, so the two together fix the border.
        for (const auto &[typed, reason] : refused) {
            p.start(tool, {QStringLiteral("set-password"), QStringLiteral("T_系统管理员"), QStringLiteral("000000")});
            p.write(typed);
            p.closeWriteChannel();
            QVERIFY(p.waitForFinished(600000));
            QCOMPARE(p.exitCode(), 2);
            const QString errors = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(errors.contains(reason), qPrintable(errors));
            // Compares the stored digest itself with the one from the first run, so writing a
            // different digest would show even though the tool reported a refusal.
            QCOMPARE(scalar(tdb.db(), QStringLiteral("SELECT 密码 FROM T_系统管理员 WHERE 员工代码 = '000000'")).toString(), pw);
        }
        p.start(tool, {QStringLiteral("set-password"), QStringLiteral("T_系统管理员"), QStringLiteral("000000")});
        p.write("abcdefghijkl\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(verifyPassword(QStringLiteral("abcdefghijkl"),
                               scalar(tdb.db(), QStringLiteral("SELECT 密码 FROM T_系统管理员 WHERE 员工代码 = '000000'")).toString()));
    }

    // An operator's password and the day wizard's operation password take
    // what the logon can type: one line of at most 12 half-width characters.
    // A refused one is said and changes nothing.
    void installationToolPasswordRules_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QString>("reason");   // empty: taken
        // Both commands go through the same eight cases, which makes sixteen rows. The command
        // stands in front of the row name so that no name occurs twice.
        for (const QString &command : {QStringLiteral("set-password"), QStringLiteral("set-operation-password")}) {
            const QByteArray c = command.toUtf8() + ": ";
            // The length 8 is given because a QByteArray made from the bare literal would end at
            // the NUL and hold only "abc", a password that is taken.
            QTest::newRow(c + "NUL") << command << QByteArray("abc\0def\n", 8) << QStringLiteral("【密码】的值无效：含有空字符");
            QTest::newRow(c + "100,000 characters") << command << QByteArray(100000, 'x') + '\n'
                                                     << QStringLiteral("【密码】最多12个字符");
            QTest::newRow(c + "empty") << command << QByteArray("\n") << QStringLiteral("请输入【密码】");
            QTest::newRow(c + "tab") << command << QByteArray("ab\tcd\n") << QStringLiteral("【密码】不能含有制表符");
            // The literal is split after \x1b because a hex escape takes every hex digit that
            // follows, and c and d are hex digits. The expected text is the one for a tab: both
            // control characters get the same refusal.
            QTest::newRow(c + "ESC") << command << QByteArray("ab\x1b" "cd\n") << QStringLiteral("【密码】不能含有制表符");
            // Four characters, and twelve bytes in UTF-8, so the limit of 12 is kept either way
            // and only the width can be the reason for refusing it.
            QTest::newRow(c + "full-width digits") << command << QStringLiteral("１２３４\n").toUtf8()
                                                    << QStringLiteral("【密码】不能含有全角字符");
            QTest::newRow(c + "ideographic space") << command << QStringLiteral("12\u300034\n").toUtf8()
                                                    << QStringLiteral("【密码】不能含有全角字符");
            // Twelve characters counting the space in the middle, which has to be kept: the check
            // below trims only the ends of the line.
            QTest::newRow(c + "twelve characters") << command << QByteArray("Ab3 efghijkl\n") << QString();
        }
    }
    void installationToolPasswordRules()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, command);
        QFETCH(QByteArray, typed);
        QFETCH(QString, reason);
        test::TestDatabase tdb(false);
        tdb.applyEnvironment();
        // The tool is run from this installation and the ini file is looked up in the same one, so
        // setting the operation password does not touch any other installation's settings.
        test::Installation inst({QStringLiteral("ktvdb")});
        const bool operation = command == QLatin1String("set-operation-password");
        const QString ini = inst.etc(QStringLiteral("Halvik.ini"));
        // Reads the password from where the command keeps it, the ini file or the administrator's
        // row. It opens the source anew on each call, so the same check serves both commands and
        // sees what the tool has just written.
        auto stored = [&] {
            return operation ? IniFile(ini).readString(QStringLiteral("Security"), QStringLiteral("OperationPassword"))
                             : scalar(tdb.db(), QStringLiteral("SELECT 密码 FROM T_系统管理员 WHERE 员工代码 = '000000'")).toString();
        };
        const QString before = stored();
        QProcess p;
        // The operation password belongs to a named build, the operator's password to a table and
        // a code, hence one argument against two.
        p.start(inst.path(QStringLiteral("ktvdb")),
                operation ? QStringList{command, QStringLiteral("halvik")}
                          : QStringList{command, QStringLiteral("T_系统管理员"), QStringLiteral("000000")});
        p.write(typed);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(600000));
        const QString errors = QString::fromUtf8(p.readAllStandardError());
        if (reason.isEmpty()) {
            QCOMPARE(p.exitCode(), 0);
            // Trimming takes off the line break that ended the input; what is left must be the
            // password that was stored.
            QVERIFY(verifyPassword(QString::fromUtf8(typed).trimmed(), stored()));
        } else {
            QCOMPARE(p.exitCode(), 2);
            QVERIFY2(errors.contains(reason), qPrintable(errors));
            QCOMPARE(stored(), before);
        }
    }

    // A known command given the wrong arguments says what it takes.
    void installationToolSaysWhatACommandTakes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("usage");
        QTest::newRow("check with an argument") << QStringList{QStringLiteral("check"), QStringLiteral("now")}
                                                << QStringLiteral("用法：ktvdb check\n");
        QTest::newRow("set-password without a code") << QStringList{QStringLiteral("set-password"), QStringLiteral("T_收银员")}
                                                     << QStringLiteral("用法：ktvdb set-password TABLE CODE（密码从标准输入读取）\n");
        QTest::newRow("import-attendance without a file") << QStringList{QStringLiteral("import-attendance")}
                                                          << QStringLiteral("用法：ktvdb import-attendance FILE\n");
        QTest::newRow("station add without a port")
            << QStringList{QStringLiteral("station"), QStringLiteral("add"), QStringLiteral("bar-3")}
            << QStringLiteral("用法：ktvdb station add NAME PORT [ADDRESS] | list | remove NAME\n");
        // A misspelt option has to be refused rather than passed over, since create would
        // otherwise go on without the demo the user asked for.
        QTest::newRow("create with an unknown option") << QStringList{QStringLiteral("create"), QStringLiteral("--demmo")}
                                                       << QStringLiteral("用法：ktvdb create [--demo] [--force]\n");
        // Both halvik and demo are given where the command takes one of them.
        QTest::newRow("set-operation-password for no build")
            << QStringList{QStringLiteral("set-operation-password"), QStringLiteral("halvik"), QStringLiteral("demo")}
            << QStringLiteral("用法：ktvdb set-operation-password halvik|demo（密码从标准输入读取）\n");
    }
    // No engine is required and no database is set up, because wrong arguments have to be noticed
    // before a database is opened. The last check holds the tool to that: no data directory may
    // have come into being.
    void installationToolSaysWhatACommandTakes()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, usage);
        test::Installation inst({QStringLiteral("ktvdb")});
        QProcess p;
        p.start(inst.path(QStringLiteral("ktvdb")), args);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitCode(), 2);
        // Compared as a whole, so nothing else may be written to the error channel beside the
        // usage line.
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), usage);
        QVERIFY(!QFileInfo::exists(inst.path(QStringLiteral("data"))));
    }

    // An SQLite database the tool creates is its owner's alone; a check of a
    // missing file says so and creates nothing.
    void installationToolFiles()
    {
        QTemporaryDir dir;
        // The data directory does not exist yet. Creating the database has to make it, and a mere
        // check must not.
        const QString file = dir.filePath(QStringLiteral("data/venue.db"));
        // A copy of the environment with SQLite and this file set over it, so the test runs the
        // same whichever engine the others use, and this program's own environment stays
        // unchanged.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KTV_DB_ENGINE"), QStringLiteral("sqlite"));
        env.insert(QStringLiteral("KTV_DB_FILE"), file);
        auto tool = [&](const QString &command, QByteArray *errors = nullptr) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(test::binDir() + QStringLiteral("/ktvdb"), {command});
            p.waitForFinished(600000);
            if (errors) *errors = p.readAllStandardError();
            return p.exitCode();
        };
        QByteArray errors;
        // The two codes are told apart throughout: 1 for a database the command cannot work with,
        // 2 for a command line that is wrong.
        QCOMPARE(tool(QStringLiteral("check"), &errors), 1);
        QVERIFY2(QString::fromUtf8(errors).contains(QStringLiteral("数据库文件不存在")), errors.constData());
        // An unknown command is named as such, whatever the database.
        QCOMPARE(tool(QStringLiteral("nonsense"), &errors), 2);
        QCOMPARE(QString::fromUtf8(errors), QStringLiteral("未知的命令\n"));
        // Covers both runs above: neither the check nor the unknown command may leave the
        // directory behind.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("data"))));
        QCOMPARE(tool(QStringLiteral("create")), 0);
        // The six permission bits of the group and of all others; a single one of them set on a
        // file fails the loop below.
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther;
        // The -wal and -shm files hold database content while SQLite works in WAL mode and are
        // normally removed when the last connection closes, so they are checked only if they are
        // there.
        for (const QString &f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
            if (QFileInfo::exists(f)) QVERIFY2(!(QFile::permissions(f) & others), qPrintable(f));
        // Without this, a file nobody at all may write would also pass the test above.
        QVERIFY(QFile::permissions(file) & QFile::WriteOwner);
        QCOMPARE(tool(QStringLiteral("check")), 0);
    }

    // After ANALYZE over a table of produced lines, the production poll
    // reads its department's just-placed lines through their index.
    void productionPollStaysAnIndexSearch()
    {
        KTV_REQUIRE_ENGINE();
        test::TestDatabase tdb;
        QSqlDatabase db = tdb.db();
        const auto u = [](const char *s) { return QString::fromUtf8(s); };
        // Makes 30000 lines, all produced, eight to a bill by whole-number division: 8 to 15 fall
        // on B1. The remainder by 3 spreads them evenly, 10000 lines for each of three
        // departments.
        execSql(db, u("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                      "INSERT INTO T_消费明细库 (帐单号, 落单序号, 数量, 确认出品否, 出品状态, 出品部门代码, 取消单否) "
                      "SELECT 'B' || (i / 8), i, 1, 1, '已出品', "
                      "CASE i % 3 WHEN 0 THEN '000001' WHEN 1 THEN '000002' ELSE '000003' END, 0 FROM n"));
        // The one line still waiting. Its order number 40000 lies past the 30000 made above.
        execSql(db, u("INSERT INTO T_消费明细库 (帐单号, 落单序号, 数量, 出品状态, 出品部门代码) VALUES ('B1', 40000, 1, '刚落单', '000002')"));
        // Has to come after the inserts, as the planner chooses by the statistics and these must
        // describe the full table.
        procs::refreshStatistics(db);
        const bool pg = test::engine() == Engine::PostgreSQL;
        QString plan;
        // The plan's text is in the first column on PostgreSQL and in the fourth, the detail, on
        // SQLite. All its lines are joined, so the index may appear at any step.
        forEachRow(db,
                   (pg ? u("EXPLAIN ") : u("EXPLAIN QUERY PLAN "))
                       + u("SELECT ID FROM V_刚落单菜品明细 WHERE 出品部门代码 = '000002' ORDER BY 落单序号, ID"),
                   {}, [&](const QSqlQuery &q) { plan += q.value(pg ? 0 : 3).toString() + QLatin1Char('\n'); });
        QVERIFY2(plan.contains(QLatin1String("ix_consume_just_placed")), qPrintable(plan));
    }

    // Stations registered, listed and removed; the demo registers this
    // computer under the name the programs look it up by.
    void installationToolKeepsStations()
    {
        KTV_REQUIRE_ENGINE();
        test::TestDatabase tdb(false);
        tdb.applyEnvironment();
        // Hides the function of the same name above. This one gives the tool a fixed station name,
        // so the rows looked up below do not depend on the computer, and it returns the normal
        // output first and the errors after it, not interleaved.
        auto ktvdb = [](const QStringList &args, QString *out = nullptr) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KTV_STATION_NAME"), QStringLiteral("Cashier-1"));
            p.setProcessEnvironment(env);
            p.start(test::binDir() + QStringLiteral("/ktvdb"), args);
            p.closeWriteChannel();
            if (!p.waitForFinished(600000)) return -1;
            if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
            return p.exitCode();
        };
        auto rows = [&] {
            return scalar(tdb.db(), QStringLiteral("SELECT COUNT(*) FROM S_系统客户端")).toInt();
        };
        QString text;
        QCOMPARE(ktvdb({QStringLiteral("--help")}, &text), 0);
        QVERIFY(text.contains(QLatin1String("station add NAME PORT [ADDRESS]")));
        QVERIFY2(text.startsWith(QStringLiteral("用法：ktvdb 命令")), qPrintable(text));
        QCOMPARE(ktvdb({QStringLiteral("no-such-command")}, &text), 2);
        QCOMPARE(text, QStringLiteral("未知的命令\n"));
        QCOMPARE(ktvdb({QStringLiteral("create"), QStringLiteral("--demo"), QStringLiteral("--force")}, &text), 0);
        QVERIFY2(text.contains(QStringLiteral("工作站 Cashier-1，UDP 端口 8001")), qPrintable(text));
        // The counters are past every number the demo uses, so new orders
        // and bills never repeat one.
        auto countersAhead = [&] {
            // The last number may equal the highest the demo uses, but the next one must lie
            // beyond it: with 500 as the highest, the counter may stand at 500 and has to hand out
            // 501 or more.
            const qint64 lastOrder = procs::lastOrderNo(tdb.db());
            QVERIFY2(lastOrder >= scalar(tdb.db(), QStringLiteral("SELECT MAX(落单序号) FROM T_消费明细库")).toLongLong(),
                     qPrintable(QString::number(lastOrder)));
            QVERIFY(procs::nextOrderNo(tdb.db()) > scalar(tdb.db(), QStringLiteral("SELECT MAX(落单序号) FROM T_消费明细库")).toLongLong());
            QVERIFY(scalar(tdb.db(), QStringLiteral("SELECT 帐单序号 FROM T_最大帐单号")).toLongLong() >= 8);
        };
        // Run after each of the two creates, since replacing a database also sets up its counters
        // anew.
        countersAhead();
        // --force over the existing database replaces it.
        execSql(tdb.db(), QStringLiteral("INSERT INTO T_汇率 (币种, 汇率) VALUES ('测试币', 2)"));
        // The currency row added just before is the mark: it is in no demo data, so finding none
        // of it afterwards shows that the old rows went and were not merely added to.
        QCOMPARE(ktvdb({QStringLiteral("create"), QStringLiteral("--demo"), QStringLiteral("--force")}, &text), 0);
        QVERIFY2(text.contains(QStringLiteral("已用新数据库替换原数据库")), qPrintable(text));
        QCOMPARE(scalar(tdb.db(), QStringLiteral("SELECT COUNT(*) FROM T_汇率 WHERE 币种 = '测试币'")).toInt(), 0);
        countersAhead();
        QCOMPARE(scalar(tdb.db(), QStringLiteral("SELECT 系统交互端口号 FROM S_系统客户端 WHERE 主机名 = 'Cashier-1'")).toInt(), 8001);
        // The planner knows the loaded rows.
        QVERIFY(scalar(tdb.db(), test::engine() == Engine::PostgreSQL
                                     ? QStringLiteral("SELECT reltuples FROM pg_class WHERE relname = 't_房台库'")
                                     : QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'T_房台库'"))
                    .toDouble()
                > 0);
        // Open rooms of both kinds to move, merge and swap, each bill on its one room.
        QCOMPARE(scalar(tdb.db(), QStringLiteral("SELECT COUNT(*) FROM T_房台库 r JOIN T_帐单库 b ON b.帐单号 = r.帐单号 "
                                                 "AND b.房台代码 = r.房台代码 AND b.帐单状态代码 = 0 WHERE r.房台状态代码 = 3 "
                                                 "AND b.收入类别 = r.启用即付款结算")).toInt(),
                 8);
        // The same number without the join, so no open bill is left over that its room does not
        // point back to.
        QCOMPARE(scalar(tdb.db(), QStringLiteral("SELECT COUNT(*) FROM T_帐单库 WHERE 帐单状态代码 = 0")).toInt(), 8);
        // The instant-pay tables' debts are their clerks' unpaid sales.
        for (const char *clerk : {"000009", "000010"}) {
            const QVariantMap c{{QStringLiteral("c"), QString::fromLatin1(clerk)}};
            QCOMPARE(Money::fromVariant(scalar(tdb.db(), QStringLiteral("SELECT 当前落单金额 FROM T_点单员 WHERE 员工代码 = :c"), c)),
                     Money::fromVariant(scalar(tdb.db(), QStringLiteral("SELECT SUM(金额) FROM V_即付款消费明细 WHERE 点菜人代码 = :c "
                                                                       "AND 付款状态 = '未付款' AND 取消单否 = 0 AND 提赠方式代码 <> 1"), c)));
        }
        // The demo evening: a station for each program, today's reservations,
        // two of them holding their rooms.
        QCOMPARE(scalar(tdb.db(), QStringLiteral("SELECT 系统交互端口号 FROM S_系统客户端 WHERE 主机名 = 'reception'")).toInt(), 8002);
        // Today is the business date from the clock, not the calendar date, and is bound as text
        // in the form year-month-day.
        QCOMPARE(scalar(tdb.db(), QStringLiteral("SELECT COUNT(*) FROM T_预订事务 WHERE 查询日期 = :d"),
                        {{QStringLiteral("d"), Clock::businessDate(Clock::now()).toString(QStringLiteral("yyyy-MM-dd"))}}).toInt(), 3);
        QCOMPARE(scalar(tdb.db(), QStringLiteral("SELECT COUNT(*) FROM T_房台库 r JOIN T_预订事务 s ON s.预订服务号 = r.预订服务号 "
                                                 "WHERE r.房台状态代码 = 1")).toInt(), 2);
        // Taken after the last create, because that loads stations of its own. The counts below
        // are relative to this number.
        const int before = rows();
        QCOMPARE(ktvdb({QStringLiteral("station"), QStringLiteral("add"), QStringLiteral("bar-2"), QStringLiteral("8002"),
                        QStringLiteral("192.168.1.12")}), 0);
        // Adding a name again replaces its row, whatever the letter case.
        QCOMPARE(ktvdb({QStringLiteral("station"), QStringLiteral("add"), QStringLiteral("BAR-2"), QStringLiteral("8003"),
                        QStringLiteral("192.168.1.13")}), 0);
        // Two adds, but one row more: the second one wrote over the first, and the listing below
        // shows its spelling, port and address.
        QCOMPARE(rows(), before + 1);
        // Without an address the tool has to find one from the name, which works for localhost on
        // any computer. The table now holds two rows more than before.
        QCOMPARE(ktvdb({QStringLiteral("station"), QStringLiteral("add"), QStringLiteral("localhost"), QStringLiteral("8004")}), 0);
        QVERIFY(!scalar(tdb.db(), QStringLiteral("SELECT IP地址 FROM S_系统客户端 WHERE 主机名 = 'localhost'")).toString().isEmpty());
        QCOMPARE(ktvdb({QStringLiteral("station"), QStringLiteral("list")}, &text), 0);
        QVERIFY2(text.contains(QLatin1String("BAR-2\t8003\t192.168.1.13")), qPrintable(text));
        // The row is stored as BAR-2 and removed as bar-2, so removal ignores the letter case too.
        // The message repeats the name as typed, and a second removal finds nothing and gives 1.
        QCOMPARE(ktvdb({QStringLiteral("station"), QStringLiteral("remove"), QStringLiteral("bar-2")}, &text), 0);
        QCOMPARE(text, QStringLiteral("已删除工作站 bar-2\n"));
        QCOMPARE(ktvdb({QStringLiteral("station"), QStringLiteral("remove"), QStringLiteral("bar-2")}, &text), 1);
        QCOMPARE(text, QStringLiteral("没有工作站 bar-2\n"));
        // Of the two added stations only localhost remains.
        QCOMPARE(rows(), before + 1);
        // A port out of range and an address that is none are refused.
        QCOMPARE(ktvdb({QStringLiteral("station"), QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("70000")}), 2);
        QCOMPARE(ktvdb({QStringLiteral("station"), QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("8005"),
                        QStringLiteral("1.2.3.4; DROP")}, &text), 1);
        QCOMPARE(text, QStringLiteral("不是有效的地址：1.2.3.4; DROP\n"));
        // A name with a tab, a line break or another control character, or
        // with full-width characters.
        for (const QString &name : {QStringLiteral("bar\t3"), QStringLiteral("bar\n3"), QStringLiteral("bar\x1b""3")}) {
            QCOMPARE(ktvdb({QStringLiteral("station"), QStringLiteral("add"), name, QStringLiteral("8006"),
                            QStringLiteral("192.168.1.14")}, &text), 2);
            QCOMPARE(text, QStringLiteral("【计算机名】不能含有制表符、换行等控制字符。\n"));
        }
        for (const QString &name : {QStringLiteral("ＢＡＲ－３"), QStringLiteral("bar\u30003")}) {
            QCOMPARE(ktvdb({QStringLiteral("station"), QStringLiteral("add"), name, QStringLiteral("8006"),
                            QStringLiteral("192.168.1.14")}, &text), 2);
            QCOMPARE(text, QStringLiteral("【计算机名】不能含有全角字符。\n"));
        }
        // Still the count from after the removal, so none of the refused adds has written a row.
        QCOMPARE(rows(), before + 1);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
