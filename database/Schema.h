#pragma once
// Creating the venue database: the schema (tables, views, indexes, seed
// rows) from one SQL source for both engines, and the demo data.
#include "platform/Db.h"
#include <QSqlDatabase>
#include <QStringList>

namespace ktv::schema {

// The statements of schema.sql (or demo.sql) with the dialect tokens replaced.
QStringList statements(Engine engine, const QString &resource = QStringLiteral(":/database/schema.sql"));
// Creates every object in one transaction; throws DbError.
void create(QSqlDatabase &db);
// True when the database already holds the schema.
bool exists(const QSqlDatabase &db);
// Loads the demo venue and sets the demo operators' passwords (digests of
// `demoPassword`); registers `stationName` in S_系统客户端 on `port`.
void loadDemoData(QSqlDatabase &db, const QString &demoPassword, const QString &stationName, int port);
// Every operator table with its code and password columns.
QStringList operatorTables();

} // namespace ktv::schema

namespace ktv {
// Registers every stored procedure of the database.
void registerAllProcedures();
}
