#pragma once
// Small fixtures over a test database shared by the room, board, card,
// ordering and station tests: a data module on it, a room's state and bill.
#include "tests/support/TestDb.h"
#include <memory>

namespace ktv::test {

// A data module (TDModCore or a program's TDMod) on the test database.
template <class DataModule> std::unique_ptr<DataModule> dataModuleOn(const TestDatabase &tdb)
{
    auto dm = std::make_unique<DataModule>();
    dm->attachConnection(tdb.connectionName());
    return dm;
}

// 房台状态代码 of a room, written or read directly.
void setRoomState(const QSqlDatabase &db, const QString &room, int state);
int roomState(const QSqlDatabase &db, const QString &room);
// The bill a room is open on ("" when none).
QString billOf(const QSqlDatabase &db, const QString &room);

} // namespace ktv::test
