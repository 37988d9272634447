#pragma once
// The base of database tests, and small fixtures over a test database: a
// data module on it, a room's state and bill.
#include "database/Schema.h"
#include "tests/support/TestDb.h"
#include <QObject>
#include <memory>

namespace ktv::test {

// A data module (TDModCore or a program's TDMod) on the test database.
template <class DataModule> std::unique_ptr<DataModule> dataModuleOn(const TestDatabase &tdb)
{
    auto dm = std::make_unique<DataModule>();
    dm->attachConnection(tdb.connectionName());
    return dm;
}

// The base of a database test: the test class derives from it and opens the
// venue in initTestCase (or init), after KTV_REQUIRE_ENGINE():
//
//     class TstThing : public test::VenueTest<TDMod> {
//         Q_OBJECT
//     private slots:
//         void initTestCase() { KTV_REQUIRE_ENGINE(); openVenue(); }
//
// openVenue registers the procedures, makes a test database on the run's
// engine (the demo venue unless told otherwise), builds the data module on
// it with an operator logged on, and collects the station messages the data
// module sends in `sent`. The venue is closed when the test object goes, or
// earlier with closeVenue().
template <class DataModule> class VenueTest : public QObject {
public:
    struct Options {
        bool demo = true;
        QString userId = QStringLiteral("000001");
        QString userName = QStringLiteral("张明");
    };

    ~VenueTest() override { closeVenue(); }

protected:
    std::unique_ptr<TestDatabase> tdb;
    QSqlDatabase db;
    std::unique_ptr<DataModule> dm;
    QStringList sent;

    void openVenue(const Options &o = Options())
    {
        registerAllProcedures();
        tdb = std::make_unique<TestDatabase>(o.demo);
        db = tdb->db();
        dm = dataModuleOn<DataModule>(*tdb);
        dm->UserID = o.userId;
        dm->UserName = o.userName;
        sent.clear();
        dm->stationMessageSink = [this](const QString &code) { sent << code; };
    }

    void closeVenue()
    {
        dm.reset();
        db = QSqlDatabase();
        tdb.reset();
    }
};

// 房台状态代码 of a room, written or read directly.
void setRoomState(const QSqlDatabase &db, const QString &room, int state);
int roomState(const QSqlDatabase &db, const QString &room);
// The bill a room is open on ("" when none).
QString billOf(const QSqlDatabase &db, const QString &room);

} // namespace ktv::test
