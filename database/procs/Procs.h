#pragma once
// Registration of the stored-procedure families, and the helpers the
// procedures share.
#include "database/RoomStates.h"
#include "database/SysOptions.h"
#include <QSqlDatabase>
#include <QString>

namespace ktv::procs {
void registerCoreProcedures();     // operation log and counters
void registerRoomProcedures();     // opening rooms, ceilings, price rule

// What the operator reads when a repeat found its write already applied.
QString operationDoneText();

// One row of the operation log.
void writeOperationLog(const QSqlDatabase &db, const QString &userName, const QString &userId,
                       const QString &type, const QString &desc);
// The open business day ("yyyy-MM-dd"): the parameters' 当前营业日期, or
// the business date of now before the first day is opened.
QString businessDay(const QSqlDatabase &db);
QString businessDay(const TSysOptInfo &options);
// The next order sequence number: on PostgreSQL from a sequence no
// transaction holds, on SQLite one UPDATE ... RETURNING of the counter row
// (on its own when no transaction is open). Numbers never repeat; a
// transaction rolled back leaves a gap.
qint64 nextOrderNo(const QSqlDatabase &db);
// The last order sequence number given, and setting it (loaders).
qint64 lastOrderNo(const QSqlDatabase &db);
void setLastOrderNo(const QSqlDatabase &db, qint64 n);
// The T_菜品库 price column that applies to a room now: one of
// 包房单价1-3 or 大厅单价1-3.
QString priceColumnForRoom(const QSqlDatabase &db, const QString &roomCode);
// A new open instant-pay bill on `day` for an enabled instant-pay table,
// written into the room's 帐单号; "" (nothing written) for any other room.
QString createInstantPayBill(const QSqlDatabase &db, const QString &roomCode, const QString &day);
// The room states the procedures accept and leave: every program's opening
// and ordering reach the room through them.
const RoomRules &procedureRoomRules();
}
namespace ktv::procs { void registerMemberProcedures(); }   // member card top-ups and stored liquor
namespace ktv::procs { void registerReportProcedures(); }   // the cashier's revenue report rows and lists
namespace ktv::procs { void registerOrderProcedures(); }    // ordering, placing, dropping pending lines, automatic orders
namespace ktv::procs { void registerDayCloseProcedures(); } // the day close and the practice close
namespace ktv::procs { void registerBillProcedures(); }     // bill figures, line changes, cancels and returns, void
namespace ktv::procs { void registerMoveProcedures(); }     // moving, merging and swapping rooms
namespace ktv::procs { void registerProductionProcedures(); }   // production ticket numbers
namespace ktv::procs { void registerReserveProcedures(); }  // moving a reservation
namespace ktv::procs { void registerInstantPayProcedures(); }   // instant pay: the amount inside a paid minimum
