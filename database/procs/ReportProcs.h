#pragma once
// Typed entries of the cashier's report procedures: the revenue report rows,
// the lists of its filters and the business day.
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace ktv::procs {

// The revenue report's rows of the live day: Harnix_000023 (every bill),
// Harnix_000024 (one cashier's) or Harnix_000025 (one room area's).
struct RevenueReport {
    enum class Scope { All, Cashier, Area };
    Scope scope = Scope::All;
    QString code = {};                 // the cashier or the area, by scope
    int roomClass = 2;                 // 0 private rooms, 1 instant-pay tables, 2 both
    int billKind = 1;                  // 1 normal income, 2 void bills
    QStringList fields = {};           // out
    QVector<QVector<QVariant>> rows = {}; // out
    Outcome call(const QSqlDatabase &db);
};

// usp_GetBalanceList: the enabled cashiers as "@code name" entries.
struct BalanceList {
    int showBalanceId = 1;
    QString balanceListList = {};      // out
    Outcome call(const QSqlDatabase &db);
};

// Harnix_000071: the room areas as "@code name" entries.
struct RoomPlaceList {
    int showRoomPlaceId = 1;
    QString roomPlaceDescList = {};    // out
    Outcome call(const QSqlDatabase &db);
};

// usp_GetWorkDay: the open business day ("yyyy-MM-dd").
struct WorkDay {
    QString workDay = {};              // out
    Outcome call(const QSqlDatabase &db);
};

} // namespace ktv::procs
