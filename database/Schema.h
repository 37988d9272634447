#pragma once
// Creating and upgrading the venue database, and the demo data.
//
// One SQL source for both engines: schema.sql is version 0, and every later
// change is a migration database/migrations/NNNN-name.sql that brings the
// database from version NNNN-1 to NNNN. A new database is schema.sql plus
// every migration; the newest version is the number of the last migration.
// The database records its version in S_数据库版本.
#include "platform/Db.h"
#include <QSqlDatabase>
#include <QStringList>

namespace ktv::schema {

// The statements of schema.sql (or demo.sql) with the dialect tokens replaced;
// a statement that begins with {{PostgreSQL}} or {{SQLite}} is for that engine only.
QStringList statements(Engine engine, const QString &resource = QStringLiteral(":/database/schema.sql"));
struct Migration {
    int version = 0;     // the version it brings the database to
    QString name;        // the file name
    QString path;        // resource or file to read
};
// The migrations in `dir`, in order. Throws DbError when a file is named
// otherwise or the numbers do not run 1, 2, 3 ... without a gap.
QList<Migration> migrations(const QString &dir = QStringLiteral(":/database/migrations"));
// The version this program's schema is at.
int latestVersion();

// Creates every object at `version` (default: the newest) in one
// transaction; throws DbError.
void create(QSqlDatabase &db, int version = -1);
// Creates the schema afresh over an existing venue database (ktvdb create
// --force): every view, table and sequence of the database is dropped and
// `create` runs, all in one transaction; throws DbError.
void recreate(QSqlDatabase &db);
// True when the database already holds the schema.
bool exists(const QSqlDatabase &db);
// The version the database records: 0 for a venue database from before
// versions were recorded, -1 when it is no venue database.
int version(const QSqlDatabase &db);
// Applies the migrations after the database's version in order, each in
// one transaction with its new version; returns how many were applied.
// Throws DbError when the database is no venue database or newer than the
// last migration, or when a migration fails (earlier ones stay applied).
int upgrade(QSqlDatabase &db, const QList<Migration> &all = migrations());
// The text for a database at another version than the program's (empty when
// they agree): both versions and what to do.
QString versionMismatch(const QSqlDatabase &db);
// Loads the demo venue and sets the demo operators' passwords (digests of
// `demoPassword`); registers `stationName` in S_系统客户端 on `port`.
// With `openBills`, two rooms are left open with bills to try the bill
// windows on (demo-bills.sql).
void loadDemoData(QSqlDatabase &db, const QString &demoPassword, const QString &stationName, int port,
                  bool openBills = false);
// A closed-out business day for the demo installation: settled bills of the
// open business day with their lines and payments (not part of the test venue).
void loadDemoDay(QSqlDatabase &db);
// The demo venue's evening as a new demo database starts it: today's
// reservations (two holding their rooms, one not yet assigned) and a
// station for each program ("cashier" on UDP port 8001, "reception" on
// 8002), so two programs of one computer can run as two stations.
void loadDemoEvening(QSqlDatabase &db);
// Three closed business days before the open one in the history tables of
// the demo venue (after loadDemoData).
void loadDemoHistory(QSqlDatabase &db);
// Every operator table with its code and password columns.
QStringList operatorTables();

} // namespace ktv::schema

namespace ktv {
// Registers every stored procedure of the database.
void registerAllProcedures();
}
