#include "database/Schema.h"
#include "platform/Dataset.h"
#include "platform/Password.h"
#include <QFile>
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

void create(QSqlDatabase &db)
{
    const QStringList stmts = statements(engineOf(db));
    runInTransaction(db, [&] { runAll(db, stmts); }, 1);
}

QStringList operatorTables()
{
    return {QStringLiteral("T_收银员"), QStringLiteral("T_咨客员"), QStringLiteral("T_出品员"),
            QStringLiteral("T_后台查询员"), QStringLiteral("T_系统管理员"), QStringLiteral("E_人事管理员"),
            QStringLiteral("T_点单员"), QStringLiteral("T_高级经营权限人")};
}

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
        execSql(db, QStringLiteral("DELETE FROM S_系统客户端 WHERE 主机名 = :n"), {{QStringLiteral("n"), stationName}});
        execSql(db, QStringLiteral("INSERT INTO S_系统客户端 (主机名, 系统交互端口号, IP地址) VALUES (:n, :p, '127.0.0.1')"),
                {{QStringLiteral("n"), stationName}, {QStringLiteral("p"), port}});
    }, 1);
}

} // namespace ktv::schema
