// Installation tool for the venue database.
//   ktvdb create [--demo] [--force]    create the database the programs use, at the newest version
//   ktvdb upgrade                      apply the migrations after the database's version
//   ktvdb set-password TABLE CODE      reads the new password from standard input
//   ktvdb check                        exits 0 when the programs can connect
//   ktvdb import-attendance FILE       loads daily attendance records (CSV)
//   ktvdb set-operation-password halvik|demo
//                                      the day wizard's operation password, from standard input
//   ktvdb station add NAME PORT [ADDRESS] | list | remove NAME
//                                      the workstations of S_系统客户端
// The database is the one the connection agent opens (etc/Ambrel.ini and
// the KTV_DB_* environment). Only create makes a missing SQLite file, and
// makes it readable and writable by its owner alone.
#include "platform/ConnectionSettings.h"
#include "platform/IniFile.h"
#include "platform/InputRules.h"
#include "platform/Log.h"
#include "platform/Password.h"
#include "database/AttendanceImport.h"
#include "database/Schema.h"
#include "database/procs/DayCloseProcs.h"
#include "platform/Dataset.h"
#include "shared/StationMessages.h"
#include <QNetworkInterface>
#include <algorithm>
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
// file is made first (mode 0600), otherwise it is reported missing. Why it
// was not opened is said and kept in ktvdb.log, as the programs keep theirs.
bool openDatabase(QSqlDatabase &db, bool create)
{
    // Gives false every time, so a failing step can report and leave in one return statement.
    auto refuse = [](const QString &why) {
        err << why << "\n";
        writeLog(QStringLiteral("connection ktvdb not opened: ") + why);
        return false;
    };
    const ConnectionSettings settings = ConnectionSettings::read();
    if (!settings.refusal.isEmpty()) return refuse(settings.refusal);
    // The host matters to PostgreSQL alone; for SQLite only the file path is used.
    if (settings.postgres && !settings.hostIsValid()) return refuse(QStringLiteral("数据库服务器名不是有效的主机名"));
    // Tested before opening, because SQLite itself creates a missing file: a wrong path would
    // otherwise open as a new, empty database.
    if (!settings.postgres && !QFileInfo::exists(settings.file)) {
        if (!create) return refuse(QStringLiteral("数据库文件不存在：") + settings.file);
        // QFile does not create folders, so the path is made first. Its result is not looked at;
        // if it failed, the open below fails and reports the reason.
        QDir().mkpath(QFileInfo(settings.file).absolutePath());
        QFile f(settings.file);
        // NewOnly makes the open fail when the file has appeared since the test above, so an
        // existing database is not emptied. The permissions go in with the creation, which leaves
        // no moment with wider ones. The file stays empty, which SQLite takes as an empty
        // database.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return refuse(QStringLiteral("无法创建数据库文件 ") + settings.file + QStringLiteral("：") + f.errorString());
    }
    db = settings.addConnection(QStringLiteral("ktvdb"));
    if (!db.open()) {
        const QString at = settings.postgres ? QStringLiteral("%1:%2/%3").arg(settings.host).arg(settings.port).arg(settings.database)
                                             : settings.file;
        return refuse(QStringLiteral("无法打开数据库 %1：%2").arg(at, db.lastError().text()));
    }
    try {
        // A connection that opened but could not be prepared is closed again, so false never
        // leaves an open one behind.
        prepareConnection(db);
    } catch (const DbError &e) {
        db.close();
        return refuse(e.detail());
    }
    return true;
}

const QString kUsage = QStringLiteral(
    "用法：ktvdb 命令\n"
    "  create [--demo] [--force]        建立各程序使用的数据库（最新版本）\n"
    "                                   （--demo：同时载入演示场所，并将本机登记为工作站；\n"
    "                                   --force：以新数据库替换现有数据库，其全部数据将丢失）\n"
    "  upgrade                          将数据库升级到本程序的版本\n"
    "  set-password TABLE CODE          设置操作员密码（从标准输入读取）\n"
    "  check                            数据库存在且版本一致时返回 0\n"
    "  station add NAME PORT [ADDRESS]  登记工作站：计算机名、接收站间消息的 UDP 端口和地址\n"
    "                                   （地址缺省为 NAME 解析到的地址）\n"
    "  station list                     列出已登记的工作站\n"
    "  station remove NAME              删除工作站\n"
    "  import-attendance FILE           导入日考勤记录（CSV 文件）\n"
    "  set-operation-password halvik|demo\n"
    "                                   设置营业初始化向导的操作密码（从标准输入读取）\n"
    "数据库由 etc/Ambrel.ini 和 KTV_DB_* 环境变量指定。\n");

QTextStream out(stdout);

// What each command takes, and whether its arguments (the command first)
// are that.
struct Command {
    QString name, usage;
    // A plain function pointer, so the lambdas in the table must capture nothing. The sizes they
    // test include the command itself: set-password TABLE CODE has size 3.
    bool (*fits)(const QStringList &args);
};
const QList<Command> &commands()
{
    // Built on the first call and shared afterwards. Callers take cbegin() and cend() from
    // separate calls, which works only because both refer to this one list.
    static const QList<Command> all{
        {QStringLiteral("create"), QStringLiteral("create [--demo] [--force]"),
         [](const QStringList &a) {
             // With no options the range is empty and all_of gives true, so a bare create fits.
             // Options may come in either order, and a repeated one is accepted.
             return std::all_of(a.cbegin() + 1, a.cend(), [](const QString &o) {
                 return o == QLatin1String("--demo") || o == QLatin1String("--force");
             });
         }},
        {QStringLiteral("upgrade"), QStringLiteral("upgrade"), [](const QStringList &a) { return a.size() == 1; }},
        {QStringLiteral("check"), QStringLiteral("check"), [](const QStringList &a) { return a.size() == 1; }},
        {QStringLiteral("set-password"), QStringLiteral("set-password TABLE CODE（密码从标准输入读取）"),
         [](const QStringList &a) { return a.size() == 3; }},
        {QStringLiteral("station"), QStringLiteral("station add NAME PORT [ADDRESS] | list | remove NAME"),
         [](const QStringList &a) {
             // value(1) gives an empty string when no subcommand was typed, where a[1] would be
             // out of range; the empty string then matches none of the three.
             const QString sub = a.value(1);
             return (sub == QLatin1String("add") && (a.size() == 4 || a.size() == 5))
                    || (sub == QLatin1String("list") && a.size() == 2) || (sub == QLatin1String("remove") && a.size() == 3);
         }},
        {QStringLiteral("import-attendance"), QStringLiteral("import-attendance FILE"),
         [](const QStringList &a) { return a.size() == 2; }},
        {QStringLiteral("set-operation-password"), QStringLiteral("set-operation-password halvik|demo（密码从标准输入读取）"),
         [](const QStringList &a) {
             // The size test must stay first, since it guards a[1].
             return a.size() == 2 && (a[1] == QLatin1String("halvik") || a[1] == QLatin1String("demo"));
         }},
    };
    return all;
}

// A password read from standard input, by the rules the logon types by;
// empty (and the reason said) when refused.
QString readPassword()
{
    // Takes the first line without its line end; further input is ignored, so the password can be
    // piped in or typed.
    const QString pw = QTextStream(stdin).readLine();
    QVariant checked;
    QString refusal;
    // The text is returned as read; the converted value in checked is not used. Callers take an
    // empty result as refused and exit with 2, so nothing is stored for it.
    if (checkInput(InputRule::password(), pw, &checked, &refusal)) return pw;
    err << refusal << "\n";
    return QString();
}

QString where(const ConnectionSettings &s)
{
    // The database in words for the messages of create: name, host and port for a server, the path
    // for a file.
    return s.postgres ? QStringLiteral("PostgreSQL 数据库 %1（%2:%3）").arg(s.database, s.host).arg(s.port)
                      : QStringLiteral("SQLite 文件 %1").arg(s.file);
}

// The address other stations reach a computer at: what its name resolves
// to, this computer's own network address for a name that resolves to
// loopback only (as /etc/hosts makes it for the local name).
QString addressOf(const QString &name)
{
    // Waits for the lookup to finish. A name that cannot be resolved gives an empty list.
    QList<QHostAddress> found = QHostInfo::fromName(name).addresses();
    // Puts IPv4 before the rest and, being stable, keeps the resolver's order within each group:
    // an IPv6 address A followed by IPv4 addresses B and C becomes B, C, A. An IPv6 address is
    // thus chosen only when no usable IPv4 one was found.
    std::stable_sort(found.begin(), found.end(), [](const QHostAddress &a, const QHostAddress &b) {
        return (a.protocol() == QAbstractSocket::IPv4Protocol) > (b.protocol() == QAbstractSocket::IPv4Protocol);
    });
    for (const QHostAddress &a : found)
        if (!a.isLoopback()) return a.toString();
    // This test separates an unknown name, which gives an empty string for the caller to report,
    // from a name that resolved to loopback only, which goes on to the search of the interfaces.
    if (found.isEmpty()) return QString();
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
    // Reached when the name is loopback only and no interface has another IPv4 address, as on a
    // computer without a network; the station can then be reached only from itself.
    return QStringLiteral("127.0.0.1");
}

int station(QSqlDatabase &db, const QStringList &args)
{
    // The exit codes of the branches below: 0 when done, 1 when the station or an address is not
    // found, 2 when the arguments are refused.
    const QString sub = args.value(1);
    if (sub == QLatin1String("list") && args.size() == 2) {
        Dataset q(db);
        q.setSql(QStringLiteral("SELECT 主机名, 系统交互端口号, IP地址 FROM S_系统客户端 ORDER BY 主机名"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field(QStringLiteral("主机名")).asTrimmed() << '\t' << q.field(QStringLiteral("系统交互端口号")).asInt()
                << '\t' << q.field(QStringLiteral("IP地址")).asTrimmed() << '\n';
        return 0;
    }
    if (sub == QLatin1String("remove") && args.size() == 3) {
        // Both sides are lowered, so a name matches in whatever case it was registered. The number
        // of deleted rows tells an unknown station from a removed one.
        const int n = execSql(db, QStringLiteral("DELETE FROM S_系统客户端 WHERE LOWER(主机名) = LOWER(:n)"),
                              {{QStringLiteral("n"), args[2]}});
        if (n == 0) {
            err << QStringLiteral("没有工作站 ") << args[2] << "\n";
            return 1;
        }
        out << QStringLiteral("已删除工作站 ") << args[2] << "\n";
        return 0;
    }
    if (sub == QLatin1String("add") && (args.size() == 4 || args.size() == 5)) {
        const QString name = args[2].trimmed();
        QVariant checked;
        QString refusal;
        if (!checkInput(InputRule::typed(QStringLiteral("计算机名"), 64), name, &checked, &refusal)) {
            err << refusal << "\n";
            return 2;
        }
        bool ok = false;
        // ok turns false for text that is not a whole number. Together with the range this refuses
        // "abc", 0 and 65536 and accepts 1 to 65535.
        const int port = args[3].toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            err << kUsage;
            return 2;
        }
        // The lookup runs only when no address was typed, so a station that cannot be resolved
        // from here can still be registered by giving one.
        const QString address = args.size() == 5 ? args[4].trimmed() : addressOf(name);
        // QHostAddress parses numeric addresses and does not look names up, so a host name typed
        // as ADDRESS is refused here. The message depends on whether the address was typed or
        // looked up.
        if (address.isEmpty() || QHostAddress(address).isNull()) {
            err << (args.size() == 5 ? QStringLiteral("不是有效的地址：") + address
                                     : QStringLiteral("找不到 %1 的地址，请在命令中给出").arg(name))
                << "\n";
            return 1;
        }
        // Adding a registered name replaces its row. The delete ignores case, so "Bar1" takes the
        // place of "BAR1" and does not stand beside it. Both statements share one transaction, so
        // that a failed insert does not cost the station its old row.
        runInTransaction(db, [&] {
            execSql(db, QStringLiteral("DELETE FROM S_系统客户端 WHERE LOWER(主机名) = LOWER(:n)"), {{QStringLiteral("n"), name}});
            execSql(db, QStringLiteral("INSERT INTO S_系统客户端 (主机名, 系统交互端口号, IP地址) VALUES (:n, :p, :a)"),
                    {{QStringLiteral("n"), name}, {QStringLiteral("p"), port}, {QStringLiteral("a"), address}});
        });
        out << QStringLiteral("工作站 %1：端口 %2，地址 %3\n").arg(name).arg(port).arg(address);
        return 0;
    }
    err << kUsage;
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program's own name, so args[0] is the command, as the size tests in commands()
    // expect.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        err << kUsage;
        return 2;
    }
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h") || args[0] == QLatin1String("help")) {
        out << kUsage;
        return 0;
    }
    const QString cmd = args[0];
    // Name and arguments are both checked before the database is opened, so a mistyped command
    // neither connects nor creates a file.
    const auto known = std::find_if(commands().cbegin(), commands().cend(), [&](const Command &c) { return c.name == cmd; });
    if (known == commands().cend()) {
        err << QStringLiteral("未知的命令\n");
        return 2;
    }
    if (!known->fits(args)) {
        err << QStringLiteral("用法：ktvdb ") << known->usage << "\n";
        return 2;
    }
    // Stands before openDatabase because it writes a settings file only; it works while the
    // database is missing or cannot be reached.
    if (cmd == QLatin1String("set-operation-password")) {
        const QString pw = readPassword();
        if (pw.isEmpty()) return 2;
        // The lower-case words of the command line are mapped to the names the passwords are
        // stored under, the same two names that create --demo uses further down. fits() has let
        // only these two words through.
        if (!setOperationPassword(args[1] == QLatin1String("halvik") ? QStringLiteral("Halvik") : QStringLiteral("Demo_Halvik"), pw)) {
            err << QStringLiteral("无法写入设置文件\n");
            return 1;
        }
        return 0;
    }
    try {
        QSqlDatabase db;
        // openDatabase has already told the reason, so only the exit code is left to give.
        if (!openDatabase(db, cmd == QLatin1String("create"))) return 1;
        if (cmd == QLatin1String("check")) {
            // A database without the schema gives 1 with no message; a wrong version gives 1 and
            // says so. Scripts should go by the exit code.
            if (!schema::exists(db)) return 1;
            const QString mismatch = schema::versionMismatch(db);
            if (mismatch.isEmpty()) return 0;
            err << mismatch << "\n";
            return 1;
        }
        if (cmd == QLatin1String("upgrade")) {
            // Read before the upgrade, which changes it: the message needs the old version as well
            // as the new one, and the new one is asked for again afterwards.
            const int from = schema::version(db);
            const int applied = schema::upgrade(db);
            QTextStream(stdout) << (applied == 0 ? QStringLiteral("数据库已是第 %1 版\n").arg(from)
                                                 : QStringLiteral("数据库已从第 %1 版升级到第 %2 版\n")
                                                       .arg(from)
                                                       .arg(schema::version(db)));
            return 0;
        }
        if (cmd == QLatin1String("station")) return station(db, args);
        if (cmd == QLatin1String("create")) {
            // openDatabase keeps its settings to itself, so they are read again to name the place
            // in the messages.
            const QString place = where(ConnectionSettings::read());
            if (schema::exists(db)) {
                // Without --force an existing database is left as it is and the exit code is still
                // 0, so create can be run repeatedly. The return also skips --demo: demo data goes
                // only into a database made or replaced in this run.
                if (!args.contains(QLatin1String("--force"))) {
                    err << QStringLiteral("数据库已存在（第 %1 版）：%2\n").arg(schema::version(db)).arg(place);
                    return 0;
                }
                // --force: the existing database is replaced by a new one.
                schema::recreate(db);
                procs::refreshStatistics(db);
                out << QStringLiteral("已用新数据库替换原数据库：%1\n").arg(place);
            } else {
                schema::create(db);
                procs::refreshStatistics(db);
                out << QStringLiteral("已建立场所数据库：") << place << "\n";
            }
            if (args.contains(QLatin1String("--demo"))) {
                const QString pw = qEnvironmentVariable("KTV_DEMO_PASSWORD", QStringLiteral("1234"));
                // This computer, under the name the programs look it up by.
                const QString name = shared::stationComputerName();
                // The function gives 0 for a variable that is unset or not a number, so those
                // cases, and negative values, fall back to 8001.
                const int port = qEnvironmentVariableIntValue("KTV_STATION_PORT") > 0
                                     ? qEnvironmentVariableIntValue("KTV_STATION_PORT")
                                     : 8001;
                registerAllProcedures();   // the open demo bills are totalled
                schema::loadDemoData(db, pw, name, port, true);
                schema::loadDemoEvening(db);
                schema::loadDemoHistory(db);
                schema::loadDemoDay(db);
                // The refresh after the creation came before the demo rows, so the statistics are
                // taken again now that the tables are filled.
                procs::refreshStatistics(db);
                // The day wizard's demo operation passwords, unless set.
                if (!hasOperationPassword(QStringLiteral("Halvik"))) setOperationPassword(QStringLiteral("Halvik"), QStringLiteral("2468"));
                if (!hasOperationPassword(QStringLiteral("Demo_Halvik")))
                    setOperationPassword(QStringLiteral("Demo_Halvik"), QStringLiteral("abcde1234"));
                // The card reader settings, unless set: no reader, so the
                // lobby terminal starts in click mode.
                if (!QFile::exists(etcPath(QStringLiteral("Device.config")))) {
                    IniFile device(etcPath(QStringLiteral("Device.config")));
                    const QString s = QStringLiteral("LocalRunCfg");
                    device.writeBool(s, QStringLiteral("UseICCardDrv"), false);
                    device.writeInteger(s, QStringLiteral("CardType"), 0);
                    device.writeInteger(s, QStringLiteral("ICDrvPort"), 0);
                    device.writeInteger(s, QStringLiteral("ICDrvBaud"), 9600);
                }
                out << QStringLiteral("已载入演示场所；本机登记为工作站 %1，UDP 端口 %2\n").arg(name).arg(port);
            }
            return 0;
        }
        if (cmd == QLatin1String("set-password")) {
            // The table name goes into the SQL text below, because a table name cannot be a bound
            // parameter. This list is what limits it to operator tables, so the check must stay
            // ahead of the UPDATE.
            if (!schema::operatorTables().contains(args[1], Qt::CaseInsensitive)) {
                err << QStringLiteral("没有这个操作员表\n");
                return 2;
            }
            const QString pw = readPassword();
            if (pw.isEmpty()) return 2;
            // Only the hash is stored. The hash and the employee code are bound as parameters,
            // unlike the table name.
            const int n = execSql(db, QStringLiteral("UPDATE %1 SET 密码 = :p WHERE 员工代码 = :c").arg(args[1]),
                                  {{QStringLiteral("p"), hashPassword(pw)}, {QStringLiteral("c"), args[2]}});
            // No changed row means that no operator in this table has the code.
            if (n != 1) {
                err << QStringLiteral("没有这个操作员\n");
                return 1;
            }
            return 0;
        }
        if (cmd == QLatin1String("import-attendance")) {
            QFile file(args[1]);
            if (!file.open(QIODevice::ReadOnly)) {
                err << QStringLiteral("无法读取文件 ") << args[1] << "\n";
                return 1;
            }
            // The import reports by its result: on failure badLine and error describe the first
            // obstacle, on success rows is the count.
            const AttendanceImport r = importAttendance(db, file);
            if (!r.ok()) {
                err << QStringLiteral("第 %1 行：%2；未导入任何记录\n").arg(r.badLine).arg(r.error);
                return 1;
            }
            QTextStream(stdout) << QStringLiteral("已导入 %1 条记录\n").arg(r.rows);
            return 0;
        }
        // Reached only by a command that is listed in commands() but has no branch above, so a new
        // command needs both.
        err << QStringLiteral("未知的命令\n");
        return 2;
    } catch (const DbError &e) {
        // Database errors thrown by a command end here as a message and exit code 1, so the
        // branches above do not catch them themselves.
        err << e.message() << "\n";
        return 1;
    }
}
