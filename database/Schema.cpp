#include "database/Schema.h"
#include "platform/Dataset.h"
#include "platform/Clock.h"
#include "platform/Password.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

static void initResources() { Q_INIT_RESOURCE(database); }

namespace ktv::schema {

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
        if (current.isEmpty() && (t.isEmpty() || t.startsWith(QLatin1String("--")))) continue;
        current += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

bool exists(const QSqlDatabase &db)
{
    return db.tables().contains(QStringLiteral("t_经营参数"), Qt::CaseInsensitive);
}

namespace {
void runAll(QSqlDatabase &db, const QStringList &stmts)
{
    QSqlQuery q(db);
    for (const QString &s : stmts)
        if (!q.exec(s)) throwSqlError(q.lastError(), s.left(300));
}
} // namespace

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
    static const int latest = int(migrations().size());
    return latest;
}

namespace {
const char *const kVersionTable = "s_数据库版本";

void applyMigration(QSqlDatabase &db, const Migration &m)
{
    runAll(db, statements(engineOf(db), m.path));
    execSql(db, QStringLiteral("UPDATE S_数据库版本 SET 版本号 = :v"), {{QStringLiteral("v"), m.version}});
}
} // namespace

void create(QSqlDatabase &db, int version)
{
    const QList<Migration> all = migrations();
    if (version < 0) version = int(all.size());
    if (version > all.size())
        throw DbError(QStringLiteral("there is no schema version %1 (newest: %2)").arg(version).arg(all.size()));
    const QStringList stmts = statements(engineOf(db));
    runInTransaction(db, [&] {
        runAll(db, stmts);
        for (int i = 0; i < version; ++i) applyMigration(db, all[i]);
    }, 1);
}

int version(const QSqlDatabase &db)
{
    const QStringList tables = db.tables();
    if (!tables.contains(QString::fromUtf8(kVersionTable), Qt::CaseInsensitive)) return exists(db) ? 0 : -1;
    return scalar(db, QStringLiteral("SELECT MAX(版本号) FROM S_数据库版本")).toInt();
}

int upgrade(QSqlDatabase &db, const QList<Migration> &all)
{
    const int from = version(db);
    if (from < 0) throw DbError(QStringLiteral("there is no venue database to upgrade"));
    if (from > all.size())
        throw DbError(QStringLiteral("the database is at version %1, newer than this program's %2").arg(from).arg(all.size()));
    int applied = 0;
    for (const Migration &m : all) {
        if (m.version <= from) continue;
        bool done = false;
        runInTransaction(db, [&] {
            // The version row is taken first: of two upgrades at once, the
            // second finds the migration applied.
            if (m.version > 1
                && scalar(db, QStringLiteral("UPDATE S_数据库版本 SET 版本号 = 版本号 RETURNING 版本号")).toInt() >= m.version)
                return;
            applyMigration(db, m);
            done = true;
        }, 1);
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
    for (int d = 1; d < today.day(); ++d) {
        const QDate day(today.year(), today.month(), d);
        for (int i = 0; i < 4; ++i) {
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

void loadDemoData(QSqlDatabase &db, const QString &demoPassword, const QString &stationName, int port)
{
    const QStringList stmts = statements(engineOf(db), QStringLiteral(":/database/demo.sql"));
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
        execSql(db, QStringLiteral("DELETE FROM S_系统客户端 WHERE 主机名 = :n"), {{QStringLiteral("n"), stationName}});
        execSql(db, QStringLiteral("INSERT INTO S_系统客户端 (主机名, 系统交互端口号, IP地址) VALUES (:n, :p, '127.0.0.1')"),
                {{QStringLiteral("n"), stationName}, {QStringLiteral("p"), port}});
    }, 1);
}

} // namespace ktv::schema
