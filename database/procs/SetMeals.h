#pragma once
// Ordering a set meal with the members the operator chose: the choice is
// checked, the members are staged in T_备落单套餐成员明细 for the order
// that takes them (usp_OrderDish), and both are one transaction.
#include "platform/Outcome.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace ktv::procs {

// A ticked member as the operator left it: its count is still text.
struct SetMealChoice {
    QString item, name, countText;
};
struct SetMealMember {
    QString item;
    qint64 count = 0;
};
struct SetMealMembers {
    QList<SetMealMember> members;
    Outcome outcome;        // refused with the operator's reason
};
// The ticked members as counts: every count a whole number, none 0, and
// together no more than the plan's limit.
SetMealMembers checkSetMealChoice(const QList<SetMealChoice> &ticked, qint64 limit);

// Stages the members of one set-meal order on the bill and runs `order`
// (the order that takes them; its return value, 0 done) in the same
// transaction, after dropping what an earlier choice left for the plan.
// A refused order takes the members back: the outcome is refused with the
// order's code (the caller reads its reason). Without `order`, the members
// are only staged for the order that follows.
Outcome orderSetMealWithMembers(QSqlDatabase db, const QString &billNo, const QString &planCode,
                                const QList<SetMealMember> &members, const std::function<int()> &order);

} // namespace ktv::procs
