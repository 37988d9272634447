// Installation tool for the venue database.
//   ktvdb create [--demo] [--force]    create the database the programs use, at the newest version
//   ktvdb upgrade                      apply the migrations after the database's version
//   ktvdb set-password TABLE CODE      reads the new password from standard input
//   ktvdb check                        exits 0 when the programs can connect
//   ktvdb import-attendance FILE       loads daily attendance records (CSV)
//   ktvdb set-operation-password halvik|demo
//                                      the day wizard's operation password, from standard input
// The database is the one the connection agent opens (etc/Ambrel.ini and
// the KTV_DB_* environment). Only create makes a missing SQLite file, and
// makes it readable and writable by its owner alone.
#include "platform/ConnectionSettings.h"
#include "platform/IniFile.h"
#include "platform/Password.h"
#include "database/AttendanceImport.h"
#include "database/Schema.h"
#include "platform/Dataset.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSqlDatabase>
#include <QTextStream>
#include <cstdio>

using namespace ktv;

namespace {
QTextStream err(stderr);

// Opens the database the agent would open; with `create` a missing SQLite
// file is made first (mode 0600), otherwise it is reported missing.
bool openDatabase(QSqlDatabase &db, bool create)
{
    // The checks run before the connection is added, so a bad host name or a missing file is
    // reported in plain words. SQLite itself would make a missing file on opening, which is why
    // the file is looked for first.
    const ConnectionSettings settings = ConnectionSettings::read();
    if (settings.postgres && !settings.hostIsValid()) {
        err << "the database server name is not a host name\n";
        return false;
    }
    if (!settings.postgres && !QFileInfo::exists(settings.file)) {
        if (!create) {
            err << "the database file is missing: " << settings.file << "\n";
            return false;
        }
        QDir().mkpath(QFileInfo(settings.file).absolutePath());
        QFile f(settings.file);
        // NewOnly makes the open fail when the file has appeared since the check above, so an
        // existing database is not truncated. The permissions are given at creation, so the file
        // is at no time open to other users. It stays empty, which SQLite accepts as a new
        // database.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
            err << "cannot create the database file " << settings.file << ": " << f.errorString() << "\n";
            return false;
        }
    }
    // `db` is set here for the caller; on the earlier returns it stays as it was passed in.
    db = settings.addConnection(QStringLiteral("ktvdb"));
    if (!db.open()) {
        err << "cannot open the database: " << db.lastError().text() << "\n";
        return false;
    }
    prepareConnection(db);
    return true;
}

// The name under which the demo data registers this computer: KTV_STATION_NAME when it is set and
// not empty, otherwise the host name up to its first dot, so "till3.lan" gives "till3".
QString stationName()
{
    const QByteArray e = qgetenv("KTV_STATION_NAME");
    if (!e.isEmpty()) return QString::fromUtf8(e);
    return QHostInfo::localHostName().section(QLatin1Char('.'), 0, 0);
}
} // namespace

// Runs one command and returns its exit code: 0 when it is done, 1 when the work failed, 2 for
// wrong usage or refused input. Messages about failures go to standard error and results to
// standard output, so a script can tell them apart.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        err << "usage: ktvdb create [--demo] [--force] | upgrade | set-password TABLE CODE | check | import-attendance FILE | set-operation-password halvik|demo\n";
        return 2;
    }
    // Handled before the database is opened, because this password lives in a settings file: the
    // command works with no database in place.
    if (args[0] == QLatin1String("set-operation-password")) {
        const QString build = args.value(1);
        if (args.size() != 2 || (build != QLatin1String("halvik") && build != QLatin1String("demo"))) {
            err << "usage: ktvdb set-operation-password halvik|demo\n";
            return 2;
        }
        // Read from standard input, so the password does not show in the process list or the shell
        // history as an argument would.
        const QString pw = QTextStream(stdin).readLine();
        if (pw.isEmpty()) {
            err << "an empty password is refused\n";
            return 2;
        }
        if (!setOperationPassword(build == QLatin1String("halvik") ? QStringLiteral("Halvik") : QStringLiteral("Demo_Halvik"), pw)) {
            err << "cannot write the settings file\n";
            return 1;
        }
        return 0;
    }
    try {
        QSqlDatabase db;
        const QString cmd = args[0];
        // Only create passes true, so a mistyped path in another command is reported instead of
        // leaving an empty database file behind.
        if (!openDatabase(db, cmd == QLatin1String("create"))) return 1;
        if (cmd == QLatin1String("check")) {
            // A database without the schema gives exit code 1 with no message; a schema at another
            // version also prints what to do.
            if (!schema::exists(db)) return 1;
            const QString mismatch = schema::versionMismatch(db);
            if (mismatch.isEmpty()) return 0;
            err << mismatch << "\n";
            return 1;
        }
        if (cmd == QLatin1String("upgrade")) {
            // Read before the upgrade, since afterwards the old version is gone from the database.
            // The new version is read back from the database for the message.
            const int from = schema::version(db);
            const int applied = schema::upgrade(db);
            QTextStream(stdout) << (applied == 0 ? QStringLiteral("the database is at version %1\n").arg(from)
                                                 : QStringLiteral("upgraded from version %1 to %2\n")
                                                       .arg(from)
                                                       .arg(schema::version(db)));
            return 0;
        }
        if (cmd == QLatin1String("create")) {
            if (schema::exists(db)) {
                if (!args.contains(QLatin1String("--force"))) {
                    err << "the database already exists (version " << schema::version(db) << ")\n";
                    return 0;
                }
            } else {
                schema::create(db);
            }
            if (args.contains(QLatin1String("--demo"))) {
                const QString pw = qEnvironmentVariable("KTV_DEMO_PASSWORD", QStringLiteral("1234"));
                // The integer read gives 0 when the variable is missing or no number, so such
                // values, and negative ones, fall back to port 8001.
                schema::loadDemoData(db, pw, stationName(), qEnvironmentVariableIntValue("KTV_STATION_PORT") > 0
                                                                ? qEnvironmentVariableIntValue("KTV_STATION_PORT")
                                                                : 8001);
                schema::loadDemoDay(db);
                // The day wizard's demo operation passwords, unless set.
                if (!hasOperationPassword(QStringLiteral("Halvik"))) setOperationPassword(QStringLiteral("Halvik"), QStringLiteral("2468"));
                if (!hasOperationPassword(QStringLiteral("Demo_Halvik")))
                    setOperationPassword(QStringLiteral("Demo_Halvik"), QStringLiteral("abcde1234"));
            }
            return 0;
        }
        if (cmd == QLatin1String("set-password") && args.size() == 3) {
            // The table name is put into the SQL text below, as a table name cannot be a bound
            // value. Only names from operatorTables get that far; upper and lower case are treated
            // alike.
            if (!schema::operatorTables().contains(args[1], Qt::CaseInsensitive)) {
                err << "unknown operator table\n";
                return 2;
            }
            QTextStream in(stdin);
            const QString pw = in.readLine();
            if (pw.isEmpty()) {
                err << "an empty password is refused\n";
                return 2;
            }
            // Stores the hash, not the password. The count of changed rows tells whether the code
            // exists: 0 rows means there is no such operator.
            const int n = execSql(db, QStringLiteral("UPDATE %1 SET 密码 = :p WHERE 员工代码 = :c").arg(args[1]),
                                  {{QStringLiteral("p"), hashPassword(pw)}, {QStringLiteral("c"), args[2]}});
            if (n != 1) {
                err << "no such operator\n";
                return 1;
            }
            return 0;
        }
        if (cmd == QLatin1String("import-attendance") && args.size() == 2) {
            QFile file(args[1]);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                err << "cannot read " << args[1] << "\n";
                return 1;
            }
            // Opened as text, so Windows line ends arrive as plain newlines and the split leaves
            // no carriage return at the end of a record.
            const AttendanceImport r = importAttendance(db, QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')));
            if (!r.ok()) {
                err << "line " << r.badLine << ": " << r.error << "; nothing imported\n";
                return 1;
            }
            QTextStream(stdout) << r.rows << " records imported\n";
            return 0;
        }
        // Also reached when a known command has the wrong number of arguments, such as
        // set-password with a table but no code.
        err << "unknown command\n";
        return 2;
    } catch (const DbError &e) {
        // The schema functions report failure by throwing, so a failed create or upgrade ends here
        // with its message and exit code 1.
        err << e.message() << "\n";
        return 1;
    }
}
