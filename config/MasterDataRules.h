#pragma once
// The writes of the configuration program that must not be composed in a
// dialog: each is one guarded statement or one transaction, and tells the
// caller whether it was done.
#include "platform/Dataset.h"
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>

namespace ktv::config {

inline const QString RoomInUseText = QStringLiteral("此房台正在使用中（已开台、有未结帐单或预订），不能删除。");

// Deletes a room only while nothing uses it: state 0 (free), no bill number,
// no open bill and no reservation. One statement; its row count decides, so
// a station opening the room at the same moment wins or loses whole.
Outcome deleteRoom(const QSqlDatabase &db, const QString &roomCode);

// The highest item code of a category in T_菜品库 (items and set meals; "" for none).
QString highestItemCode(const QSqlDatabase &db, const QString &category);
// True when the item code is the category followed by two digits.
bool isItemCodeOf(const QString &category, const QString &itemCode);

// The set meal's columns that its mirror row in T_菜品库 repeats.
QStringList groupMealMirrorColumns();
// Saves the set meal pending in `plan` (a dataset over T_套餐方案 in edit
// or insert state) and writes its mirror row, in one transaction. On a
// failure nothing is written and the dataset keeps its state.
void saveGroupMeal(QSqlDatabase db, Dataset &plan);
// Deletes a set meal with its members and its mirror row, in one transaction.
void deleteGroupMeal(QSqlDatabase db, const QString &planCode, const QString &itemCode);

// Deletes an automatic order plan with its items, in one transaction.
void deleteAutoOrderPlan(QSqlDatabase db, const QString &planCode);
// Deletes a promotion period with its conditions, in one transaction.
void deletePromotionPeriod(QSqlDatabase db, const QString &periodCode);

} // namespace ktv::config
