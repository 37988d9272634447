/*
 * Builds, upgrades and fills the venue database from SQL resources. A resource is read and split
 * into statements for the connected engine, then run inside a transaction; numbered migrations
 * follow the base schema in order, and a version row records the last one applied. The version
 * read back from that row decides what an upgrade still has to run and whether program and
 * database match. The demo loaders work on a schema that already exists and write through the same
 * transaction helper, taking their dates from the clock so that the data looks current.
 */
#include "database/Schema.h"
#include "platform/Clock.h"
#include "platform/StoredProc.h"
#include "database/procs/BillProcs.h"
#include "database/procs/Procs.h"
#include "platform/Dataset.h"
#include "platform/Password.h"
#include "platform/Statements.h"
#include <QDir>
#include <QSqlQuery>
#include <algorithm>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

// Stands outside the namespace because Q_INIT_RESOURCE declares a global function and cannot be
// used within one. It makes the resources available even when this code is linked from a static
// library.
static void initResources() { Q_INIT_RESOURCE(database); }

namespace ktv::schema {

// Splits by lines, not by parsing SQL: a statement ends where a trimmed line ends with a
// semicolon. Two statements on one line therefore stay together, a semicolon followed by a comment
// does not end one, and a body whose inner lines end with semicolons would be cut apart.
QStringList statements(Engine engine, const QString &resource)
{
    initResources();
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("cannot read %1").arg(resource));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QLatin1String("{{ID}}"), identityColumnType(engine));
    text.replace(QLatin1String("{{BLOB}}"), blobType(engine));
    QStringList out;
    QString current;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // Blank and comment lines are dropped only between statements. Once a statement has begun
        // they are kept, so text inside it stays as written.
        if (current.isEmpty() && (t.isEmpty() || t.startsWith(QLatin1String("--")))) continue;
        current += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    // The last statement may lack its semicolon.
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    // A statement for one engine only begins with its name: {{PostgreSQL}}.
    const QString mine = engine == Engine::PostgreSQL ? QStringLiteral("{{PostgreSQL}}") : QStringLiteral("{{SQLite}}");
    const QString other = engine == Engine::PostgreSQL ? QStringLiteral("{{SQLite}}") : QStringLiteral("{{PostgreSQL}}");
    QStringList kept;
    for (const QString &s : std::as_const(out)) {
        // Runs after the split because the engine marker belongs to a whole statement: the other
        // engine's are dropped, this engine's lose the marker, and unmarked ones pass unchanged.
        if (s.startsWith(other)) continue;
        kept << (s.startsWith(mine) ? s.mid(mine.size()).trimmed() : s);
    }
    return kept;
}

bool exists(const QSqlDatabase &db)
{
    // Case is ignored because PostgreSQL folds unquoted names to lower case, while SQLite reports
    // them as they were written.
    return db.tables().contains(QStringLiteral("t_经营参数"), Qt::CaseInsensitive);
}

namespace {
// Stops at the first statement that fails and puts up to 300 characters of it in the error.
// Undoing the earlier ones is left to the caller's transaction.
void runAll(QSqlDatabase &db, const QStringList &stmts)
{
    QSqlQuery q(db);
    for (const QString &s : stmts)
        if (!q.exec(s)) throwSqlError(q.lastError(), s.left(300));
}
} // namespace

// Four-digit numbers make name order the same as numeric order. A stray file, a gap or a repeated
// number throws: after 0001, a file 0003 fails because version 2 is expected. So the entry at
// index i has version i + 1, which create() relies on.
QList<Migration> migrations(const QString &dir)
{
    initResources();
    static const QRegularExpression name(QStringLiteral("^(\\d{4})-[A-Za-z0-9_-]+\\.sql$"));
    const QDir d(dir);
    QList<Migration> out;
    for (const QString &file : d.entryList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("migration %1: the name is not NNNN-name.sql").arg(file));
        const int v = m.captured(1).toInt();
        if (v != out.size() + 1)
            throw DbError(QStringLiteral("migration %1: version %2 expected").arg(file).arg(out.size() + 1));
        out << Migration{v, file, d.filePath(file)};
    }
    return out;
}

int latestVersion()
{
    // Counted once per process. If migrations() throws, the static stays uninitialised and the
    // next call tries again.
    static const int latest = int(migrations().size());
    return latest;
}

namespace {
const char *const kVersionTable = "s_数据库版本";

// Has to run inside the caller's transaction, so that the schema change and its number are kept or
// lost together. The UPDATE adds no row: once migration 1 has run, the version table must exist
// and hold one.
void applyMigration(QSqlDatabase &db, const Migration &m)
{
    runAll(db, statements(engineOf(db), m.path));
    execSql(db, QStringLiteral("UPDATE S_数据库版本 SET 版本号 = :v"), {{QStringLiteral("v"), m.version}});
}
} // namespace

// A negative version means the newest, 0 the base schema alone, and 3 the base plus the first
// three migrations.
void create(QSqlDatabase &db, int version)
{
    const QList<Migration> all = migrations();
    if (version < 0) version = int(all.size());
    if (version > all.size())
        throw DbError(QStringLiteral("there is no schema version %1 (newest: %2)").arg(version).arg(all.size()));
    // The base statements are read before the transaction starts, so an unreadable resource fails
    // with nothing written.
    const QStringList stmts = statements(engineOf(db));
    runInTransaction(db, [&] {
        runAll(db, stmts);
        for (int i = 0; i < version; ++i) applyMigration(db, all[i]);
    }, Isolation::ReadCommitted, 0);
}

void recreate(QSqlDatabase &db)
{
    // Migrations and statements are loaded before anything is dropped; a misnamed or unreadable
    // base file then leaves the old database as it was.
    const QList<Migration> all = migrations();
    const QStringList stmts = statements(engineOf(db));
    const bool pg = isPostgres(db);
    runInTransaction(db, [&] {
        // The names come from the catalogue; the database has no foreign keys.
        QStringList drops;
        const QString list = pg ? QStringLiteral(
                                      "SELECT 'VIEW', table_name FROM information_schema.views WHERE table_schema = current_schema() "
                                      "UNION ALL SELECT 'TABLE', table_name FROM information_schema.tables "
                                      "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE' "
                                      "UNION ALL SELECT 'SEQUENCE', sequence_name FROM information_schema.sequences "
                                      "WHERE sequence_schema = current_schema()")
                                : QStringLiteral("SELECT UPPER(type), name FROM sqlite_master "
                                                 "WHERE type IN ('view', 'table') AND name NOT LIKE 'sqlite%'");
        // The names are collected first and the drops run later, so the catalogue is not changed
        // while it is being read.
        forEachRow(db, list, {}, [&](const QSqlQuery &q) {
            const QString name = q.value(1).toString();
            // Quotes inside a name are doubled to keep it one identifier. On PostgreSQL, dropping
            // a table also removes the sequences its columns own, so IF EXISTS lets the later DROP
            // SEQUENCE pass.
            drops << QStringLiteral("DROP %1 IF EXISTS \"%2\"%3")
                         .arg(q.value(0).toString(), QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")),
                              pg ? QStringLiteral(" CASCADE") : QString());
        });
        // Views first: a table that a view reads is dropped after it.
        std::stable_sort(drops.begin(), drops.end(), [](const QString &a, const QString &b) {
            // Ranks only views against the rest; all other pairs count as equal and keep their
            // catalogue order.
            return a.startsWith(QLatin1String("DROP VIEW")) && !b.startsWith(QLatin1String("DROP VIEW"));
        });
        runAll(db, drops);
        runAll(db, stmts);
        for (const Migration &m : all) applyMigration(db, m);
    }, Isolation::ReadCommitted, 0);
}

// Gives -1 when there is no venue database and 0 for a base schema without a version table. An
// empty version table also gives 0, since MAX is then NULL.
int version(const QSqlDatabase &db)
{
    const QStringList tables = db.tables();
    if (!tables.contains(QString::fromUtf8(kVersionTable), Qt::CaseInsensitive)) return exists(db) ? 0 : -1;
    return scalar(db, QStringLiteral("SELECT MAX(版本号) FROM S_数据库版本")).toInt();
}

// Gives each migration its own transaction: if the third fails, the first two stay applied and a
// later call resumes from there. The return value counts what this call applied, leaving out
// migrations another upgrade finished first.
int upgrade(QSqlDatabase &db, const QList<Migration> &all)
{
    const int from = version(db);
    if (from < 0) throw DbError(QStringLiteral("没有可升级的场所数据库"));
    if (from > all.size())
        throw DbError(QStringLiteral("数据库为第 %1 版，比本程序的第 %2 版新").arg(from).arg(all.size()));
    int applied = 0;
    for (const Migration &m : all) {
        if (m.version <= from) continue;
        bool done = false;
        // Migration 1 skips the check because the version table may not exist before it. For later
        // ones the UPDATE changes nothing but locks the row, so a waiting upgrade reads the number
        // the other has committed.
        runInTransaction(db, [&] {
            // The version row is taken first: of two upgrades at once, the
            // second finds the migration applied.
            if (m.version > 1
                && scalar(db, QStringLiteral("UPDATE S_数据库版本 SET 版本号 = 版本号 RETURNING 版本号")).toInt() >= m.version)
                return;
            applyMigration(db, m);
            done = true;
        }, Isolation::ReadCommitted, 0);
        if (done) ++applied;
    }
    return applied;
}

QString versionMismatch(const QSqlDatabase &db)
{
    const int have = version(db), want = latestVersion();
    if (have == want) return QString();
    return QStringLiteral("数据库版本与程序版本不一致：数据库版本为 %1，程序版本为 %2。\n\n%3")
        .arg(have)
        .arg(want)
        .arg(have < want ? QStringLiteral("请先用 ktvdb upgrade 升级数据库。")
                         : QStringLiteral("请换用与数据库版本相同的程序。"));
}

// Adds three reservations for the current business day, two with a room and one without, then
// registers two client stations. The rooms, the parameter row and the counter row must already be
// there.
void loadDemoEvening(QSqlDatabase &db)
{
    const QDate day = Clock::businessDate(Clock::now());
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString prefix = QLatin1Char('S') + Clock::now().date().toString(QStringLiteral("yyMMdd"));
    const struct { const char *room, *guest, *phone, *time, *booker, *bookerName; } rows[] = {
        {"000018", "陈先生", "13800138001", "20:30:00", "000012", "林小燕"},
        {"000028", "刘女士", "13800138002", "21:00:00", "", ""},
        {"", "赵先生", "13800138003", "22:00:00", "000012", "林小燕"},
    };
    runInTransaction(db, [&] {
        int n = 0;
        for (const auto &r : rows) {
            // The number is S, the six-digit calendar date and a seven-digit count, so the first
            // ends in 0000001. The calendar date can differ from the business date used for the
            // reservation itself.
            const QString no = prefix + QStringLiteral("%1").arg(++n, 7, 10, QLatin1Char('0'));
            const QString room = QString::fromUtf8(r.room);
            const QString guest = QString::fromUtf8(r.guest);
            const QString at = date + QLatin1Char(' ') + QString::fromLatin1(r.time);
            // Selecting from the parameter row with ID 1 yields one row to insert. The left joins
            // keep it when the room is blank, and COALESCE turns the missing names into empty
            // strings.
            execSql(db,
                    QStringLiteral("INSERT INTO T_预订事务 (预订服务号, 受理日期, 预留日期, 查询日期, 客户姓名, 称谓, 客源, 人数, 订金, "
                                   "手机, 预订房台类型, 预订房台区域, 预订房台代码, 预订房台名称, 排房状态, 订位人代码, 订位人姓名, "
                                   "预订受理否, 取消预订否, 操作员代码, 操作员姓名) "
                                   "SELECT :n, :t, :at, :d, :g, '先生', '电话', 6, 0, :m, "
                                   "COALESCE(t.房台类型描述, ''), COALESCE(a.房台区域描述, ''), :r, COALESCE(r.房台名称, ''), :as, :bc, :bn, "
                                   "0, 0, '000003', '王芳' FROM T_经营参数 p "
                                   "LEFT JOIN T_房台库 r ON r.房台代码 = :r "
                                   "LEFT JOIN T_房台类型 t ON t.房台类型代码 = r.房台类型代码 "
                                   "LEFT JOIN T_房台区域 a ON a.房台区域代码 = r.房台区域代码 WHERE p.ID = 1"),
                    {{QStringLiteral("n"), no}, {QStringLiteral("t"), Clock::nowStamp()}, {QStringLiteral("at"), at},
                     {QStringLiteral("d"), date}, {QStringLiteral("g"), guest}, {QStringLiteral("m"), QString::fromLatin1(r.phone)},
                     {QStringLiteral("r"), room}, {QStringLiteral("as"), room.isEmpty() ? 0 : 1},
                     {QStringLiteral("bc"), QString::fromLatin1(r.booker)}, {QStringLiteral("bn"), QString::fromUtf8(r.bookerName)}});
            // Only a reservation with a room marks one: state 1 is Reserved, and the number links
            // the room back to it.
            if (!room.isEmpty())
                execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 1, 预订服务号 = :n, 客户姓名 = :g WHERE 房台代码 = :r"),
                        {{QStringLiteral("n"), no}, {QStringLiteral("g"), guest}, {QStringLiteral("r"), room}});
            // Leaves the counter at the last number used.
            execSql(db, QStringLiteral("UPDATE T_最大预订服务号 SET 预订服务号 = :n"), {{QStringLiteral("n"), no}});
        }
        for (const auto &[name, port] : {std::pair{"cashier", 8001}, std::pair{"reception", 8002}}) {
            // Deleting first leaves one row per station name when the loader runs again.
            execSql(db, QStringLiteral("DELETE FROM S_系统客户端 WHERE 主机名 = :n"), {{QStringLiteral("n"), QString::fromLatin1(name)}});
            execSql(db, QStringLiteral("INSERT INTO S_系统客户端 (主机名, 系统交互端口号, IP地址) VALUES (:n, :p, '127.0.0.1')"),
                    {{QStringLiteral("n"), QString::fromLatin1(name)}, {QStringLiteral("p"), port}});
        }
    }, Isolation::ReadCommitted, 0);
}

// loadDemoData sets a password in each of these tables, so a table listed here needs the columns
// 员工代码 and 密码.
QStringList operatorTables()
{
    return {QStringLiteral("T_收银员"), QStringLiteral("T_咨客员"), QStringLiteral("T_出品员"),
            QStringLiteral("T_后台查询员"), QStringLiteral("T_系统管理员"), QStringLiteral("E_人事管理员"),
            QStringLiteral("T_点单员"), QStringLiteral("T_高级经营权限人")};
}

namespace {
// The punches of the current month up to yesterday for a few employees: on
// time, late, a missing evening punch now and then.
void loadAttendanceDemo(QSqlDatabase &db)
{
    const QDate today = Clock::now().date();
    const struct { const char *code, *name, *initials; } staff[] = {
        {"000001", "张明", "ZM"}, {"000002", "李红", "LH"}, {"000009", "吴强", "WQ"}, {"000010", "郑敏", "ZM"}};
    // Ends before today, so on the first of a month nothing is inserted.
    for (int d = 1; d < today.day(); ++d) {
        const QDate day(today.year(), today.month(), d);
        for (int i = 0; i < 4; ++i) {
            // Day 5 with index 1 sums to 6 and is late; day 8 with index 1 sums to 9 and lacks the
            // evening punch. A sum of 18 is both.
            const bool late = (d + i) % 6 == 0, missing = (d + i) % 9 == 0;
            execSql(db,
                    QStringLiteral("INSERT INTO E_日考勤表 (日期, 员工姓名, 员工代码, 姓名拼音, 上班打卡时间, 下班打卡时间, "
                                   "迟退旷状态, 迟退差时) VALUES (:d, :n, :c, :p, :a, :b, :s, :t)"),
                    {{QStringLiteral("d"), day.toString(QStringLiteral("yyyy-MM-dd"))},
                     {QStringLiteral("n"), QString::fromUtf8(staff[i].name)}, {QStringLiteral("c"), QString::fromUtf8(staff[i].code)},
                     {QStringLiteral("p"), QString::fromUtf8(staff[i].initials)},
                     {QStringLiteral("a"), late ? QStringLiteral("09:17:00") : QStringLiteral("08:55:00")},
                     {QStringLiteral("b"), missing ? QVariant() : QVariant(QStringLiteral("18:02:00"))},
                     {QStringLiteral("s"), late ? 2 : 1}, {QStringLiteral("t"), late ? QStringLiteral("17分钟") : QString()}});
        }
    }
}
} // namespace

// Loads the demo rows first, since the passwords, bill times and totals are then written onto
// them. It is all one transaction, so a failure in a later step does not leave half the data
// behind.
void loadDemoData(QSqlDatabase &db, const QString &demoPassword, const QString &stationName, int port, bool openBills)
{
    QStringList stmts = statements(engineOf(db), QStringLiteral(":/database/demo.sql"));
    if (openBills) stmts += statements(engineOf(db), QStringLiteral(":/database/demo-bills.sql"));
    runInTransaction(db, [&] {
        runAll(db, stmts);
        // One digest per row, each with its own salt.
        for (const QString &table : operatorTables()) {
            Dataset ds(db);
            ds.setSql(QStringLiteral("SELECT 员工代码 FROM %1").arg(table));
            ds.open();
            for (ds.first(); !ds.eof(); ds.next())
                execSql(db, QStringLiteral("UPDATE %1 SET 密码 = :p WHERE 员工代码 = :c").arg(table),
                        {{QStringLiteral("p"), hashPassword(demoPassword)},
                         {QStringLiteral("c"), ds.field(QStringLiteral("员工代码")).asString()}});
        }
        loadAttendanceDemo(db);
        // The open demo bills were opened an hour ago, on this business day.
        const QDateTime opened = Clock::now().addSecs(-3600);
        // The business day is taken from the opening time, not from now: shortly after the day
        // changes, an hour ago still belongs to the previous one.
        execSql(db, QStringLiteral("UPDATE T_帐单库 SET 开台时间 = :t, 查询日期 = :d WHERE 帐单状态代码 = 0"),
                {{QStringLiteral("t"), Clock::stamp(opened)},
                 {QStringLiteral("d"), Clock::businessDate(opened).toString(QStringLiteral("yyyy-MM-dd"))}});
        // Totals are computed by a registered procedure. Where it has not been registered the step
        // is skipped and the bills keep the amounts from the SQL file.
        if (ProcRegistry::find(QStringLiteral("usp_AccountTotal"))) {
            Dataset open(db);
            open.setSql(QStringLiteral("SELECT 帐单号, 房台代码 FROM T_帐单库 WHERE 帐单状态代码 = 0"));
            open.open();
            for (open.first(); !open.eof(); open.next())
                procs::AccountTotal{.accountNo = open.field(QStringLiteral("帐单号")).asTrimmed(),
                                    .roomId = open.field(QStringLiteral("房台代码")).asTrimmed()}
                    .call(db);
        }
        execSql(db, QStringLiteral("DELETE FROM S_系统客户端 WHERE 主机名 = :n"), {{QStringLiteral("n"), stationName}});
        execSql(db, QStringLiteral("INSERT INTO S_系统客户端 (主机名, 系统交互端口号, IP地址) VALUES (:n, :p, '127.0.0.1')"),
                {{QStringLiteral("n"), stationName}, {QStringLiteral("p"), port}});
    }, Isolation::ReadCommitted, 0);
}

// Adds four settled bills for the current business day, each with one item line and its payments.
// Bill, line and payments share the bill number, and the amounts have to agree: 300.00 cash and
// 186.00 by card make up the 486.00 due.
void loadDemoDay(QSqlDatabase &db)
{
    const QString day = Clock::businessDate(Clock::now()).toString(QStringLiteral("yyyy-MM-dd"));
    const QString prefix = QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyMMdd"));
    const auto u = [](const char *t) { return QString::fromUtf8(t); };
    struct Bill { const char *room, *name; int income; const char *due; QList<QPair<const char *, const char *>> pays; };
    const QList<Bill> bills = {
        {"000013", "201", 0, "486.00", {{"现金", "300.00"}, {"信用卡", "186.00"}}},
        {"000014", "202", 0, "380.00", {{"会员卡", "380.00"}}},
        {"000037", "VIP1", 0, "1280.00", {{"签单", "1280.00"}}},
        {"000002", "大厅02", 1, "56.00", {{"现金", "56.00"}}},
    };
    runInTransaction(db, [&] {
        int n = 0;
        // The day's lines take the next order numbers, after the open bills'.
        const qint64 orders = procs::lastOrderNo(db);
        for (const Bill &b : bills) {
            // The six-digit business date and a seven-digit count, starting from 0000001.
            const QString no = prefix + QStringLiteral("%1").arg(++n, 7, 10, QLatin1Char('0'));
            execSql(db,
                    u("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 结算时间, 查询日期, 消费人数, "
                      "菜类消费金额, 合计金额, 应收金额, 实收金额, 收银员姓名, 收银员代码, 付款方式) "
                      "VALUES (:b, :r, :n, 1, :i, :o, :c, :d, 4, :m, :m, :m, :m, '张明', '000001', :w)"),
                    {{u("b"), no}, {u("r"), u(b.room)}, {u("n"), u(b.name)}, {u("i"), b.income},
                     {u("o"), day + u(" 20:00:00")}, {u("c"), day + u(" 23:40:00")}, {u("d"), day}, {u("m"), u(b.due)},
                     {u("w"), u(b.pays.first().first)}});
            // One line carries the whole amount with quantity 1, so the lines add up to the bill.
            // If the last order number was 12, the four lines take 13 to 16. Only the bill with
            // income 1 has its line marked as paid.
            execSql(db,
                    u("INSERT INTO T_消费明细库 (帐单号, 日期, 落单序号, 明细号, 房台代码, 房台名称, 菜品代码, 菜品名称, 单位, 单价, "
                      "数量, 金额, 点菜人姓名, 点菜人代码, 付款状态, 出品状态) VALUES (:b, :t, :k, '1', :r, :n, '0101', '青岛啤酒', "
                      "'瓶', :m, 1, :m, '吴强', '000009', :p, '已出品')"),
                    {{u("b"), no}, {u("t"), day + u(" 21:00:00")}, {u("k"), orders + n}, {u("r"), u(b.room)}, {u("n"), u(b.name)},
                     {u("m"), u(b.due)}, {u("p"), b.income == 1 ? u("已付款") : QString()}});
            // Each row holds its own part as 付款金额 but repeats the bill's full amount as 应收金额, so
            // summing the latter over a split payment counts it twice.
            for (const auto &p : b.pays)
                execSql(db,
                        u("INSERT INTO T_帐单付款方式明细 (帐单号, 付款方式名称, 币种, 汇率, 收银员代码, 收银员姓名, 付款金额, 应收金额) "
                          "VALUES (:b, :t, '人民币', 1, '000001', '张明', :a, :m)"),
                        {{u("b"), no}, {u("t"), u(p.first)}, {u("a"), u(p.second)}, {u("m"), u(b.due)}});
        }
        // Counters only ever go up: the open bills' numbers stay taken.
        execSql(db, u("UPDATE T_最大帐单号 SET 帐单序号 = :n WHERE 帐单序号 < :m"), {{u("n"), n}, {u("m"), n}});
        // After the loop n is 4, so this stores the number of the last line inserted.
        procs::setLastOrderNo(db, orders + n);
        // Moves the venue's current business date to the day these bills belong to.
        execSql(db, u("UPDATE T_经营参数 SET 当前营业日期 = :d"), {{u("d"), day}});
    }, Isolation::ReadCommitted, 0);
}

} // namespace ktv::schema
