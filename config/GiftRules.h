#pragma once
// Giftable items of the privileged persons and the gift plans they are
// copied from: each change is one transaction and says what it did.
#include "platform/Money.h"
#include <QSqlDatabase>
#include <QString>

namespace ktv::config {

// Copies the items of a gift plan into a giver's list, limit as giftable
// quantity; items the giver already has are skipped. Returns the rows added.
int copyGiftPlan(QSqlDatabase db, const QString &giver, const QString &planCode);
// Adds the giftable items of a category (by name) whose room or hall price 1
// is below `below`, with the limit; items the giver has are skipped.
int addGiftCategory(QSqlDatabase db, const QString &giver, const QString &categoryName, const Money &below, int limit);
// Adds every item of a category to a gift plan with the limit; items the
// plan holds are skipped. Returns the rows added.
int addPlanCategory(QSqlDatabase db, const QString &planCode, const QString &categoryCode, int limit);
// Deletes one giftable item of a giver.
void deleteGiftItem(QSqlDatabase db, const QString &giver, const QString &itemCode);
// Deletes a gift plan with its items.
void deleteGiftPlan(QSqlDatabase db, const QString &planCode);
// The plan code of a choice "code | name": the text up to " | ".
QString planCodeOf(const QString &choice);
// A gift-plan code is exactly two characters (no blanks).
bool isGiftPlanCode(const QString &code);

} // namespace ktv::config
