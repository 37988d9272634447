/*
 * Carries out the configuration writes that touch several rows or depend on the state of others.
 * Deleting a room is one conditional statement, while set meals, order plans and promotion periods
 * are changed in transactions that keep dependent rows in step. Saving a set meal writes the plan
 * row first, then copies its columns to the item table, and only afterwards tells the dataset that
 * its pending values are stored.
 */
#include "config/MasterDataRules.h"
#include "database/RoomStates.h"
#include "platform/Db.h"
#include <QRegularExpression>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
} // namespace

Outcome deleteRoom(const QSqlDatabase &db, const QString &roomCode)
{
    // COALESCE makes a null bill or reservation number count as empty; a plain comparison with
    // null would never match and the room could not be deleted.
    const int n = execSql(db,
                          S("DELETE FROM T_房台库 WHERE 房台代码 = :c AND 房台状态代码 = :free AND COALESCE(帐单号, '') = '' "
                            "AND COALESCE(预订服务号, '') = '' AND NOT EXISTS "
                            "(SELECT 1 FROM T_帐单库 b WHERE b.房台代码 = :c2 AND b.帐单状态代码 = 0)"),
                          {{S("c"), roomCode.trimmed()}, {S("c2"), roomCode.trimmed()}, {S("free"), code(RoomState::Free)}});
    // Zero rows also covers a code that is no longer in the table; the caller gets the same
    // refusal.
    return n == 1 ? Outcome::ok() : Outcome::refused(RoomInUseText);
}

QString highestItemCode(const QSqlDatabase &db, const QString &category)
{
    return scalar(db, S("SELECT COALESCE(MAX(菜品代码), '') FROM T_菜品库 WHERE 菜类代码 = :c"),
                  {{S("c"), category.trimmed()}})
        .toString()
        .trimmed();
}

bool isItemCodeOf(const QString &category, const QString &itemCode)
{
    const QString c = category.trimmed();
    static const QRegularExpression twoDigits(QStringLiteral("^\\d\\d$"));
    // The length test comes first in effect: for category "03", "0317" passes, while "03170" and
    // "031" fail before the digits are looked at. An empty category matches nothing.
    return !c.isEmpty() && itemCode.size() == c.size() + 2 && itemCode.startsWith(c)
        && twoDigits.match(itemCode.mid(c.size())).hasMatch();
}

QStringList groupMealMirrorColumns()
{
    return {S("菜类代码"), S("菜品代码"), S("拼音"), S("菜品名称"), S("包房单价1"), S("包房单价2"), S("包房单价3"),
            S("大厅单价1"), S("大厅单价2"), S("大厅单价3"), S("会员单价"), S("单位"), S("提成金额"), S("成本"),
            S("出品部门代码"), S("启用允许打折"), S("启用收取服务费"), S("启用计入最低消费"), S("启用允许赠送"),
            S("启用状态"), S("跟随房台出品设置")};
}

void saveGroupMeal(QSqlDatabase db, Dataset &plan)
{
    if (plan.state() == Dataset::Browse) plan.edit();   // the mirror is rewritten on every save
    // Read after the edit() above, so a browsed row counts as an existing one and its old item
    // code is looked up.
    const bool inserting = plan.state() == Dataset::Insert;
    const QString planCode = plan.value(S("套餐方案代码")).toString().trimmed();
    // The mirror row that exists now: an existing set meal keeps its item code.
    const QString oldItem = inserting ? QString() : plan.valueAt(plan.recNo() - 1, S("菜品代码")).toString().trimmed();
    // One list serves as both target and source columns, which keeps the values in matching order.
    const QString cols = groupMealMirrorColumns().join(QLatin1String(", "));
    QVector<QVariant> written;
    runInTransaction(db, [&] {
        // Must run before the mirror statements: they read their values from T_套餐方案, not from the
        // dataset, and inside the transaction they see this new row.
        written = plan.writePending();
        // The mirror is rewritten in place, so an order taken meanwhile sees
        // the old set meal or the new one, never none.
        int updated = 0;
        // The row is found by its old item code because the item code is itself among the copied
        // columns. If it changes from "0305" to "0306", this row is renamed rather than doubled.
        if (!oldItem.isEmpty())
            updated = execSql(db, S("UPDATE T_菜品库 SET (%1) = (SELECT %1 FROM T_套餐方案 WHERE 套餐方案代码 = :p) "
                                    "WHERE 菜品代码 = :d").arg(cols),
                              {{S("p"), planCode}, {S("d"), oldItem}});
        // Nothing updated means a new set meal, or one whose mirror row is gone; either way the
        // row is created here.
        if (updated == 0)
            execSql(db, S("INSERT INTO T_菜品库 (%1) SELECT %1 FROM T_套餐方案 WHERE 套餐方案代码 = :p").arg(cols),
                    {{S("p"), planCode}});
    });
    // Reached only if the transaction did not throw, so after a failure the edit is still pending.
    plan.acceptWritten(written);
}

void deleteGroupMeal(QSqlDatabase db, const QString &planCode, const QString &itemCode)
{
    runInTransaction(db, [&] {
        execSql(db, S("DELETE FROM T_套餐成员明细 WHERE 套餐方案代码 = :p"), {{S("p"), planCode.trimmed()}});
        // A set meal without an item code has no mirror row that could be found, so this step is
        // skipped.
        if (!itemCode.trimmed().isEmpty())
            execSql(db, S("DELETE FROM T_菜品库 WHERE 菜品代码 = :d"), {{S("d"), itemCode.trimmed()}});
        execSql(db, S("DELETE FROM T_套餐方案 WHERE 套餐方案代码 = :p"), {{S("p"), planCode.trimmed()}});
    });
}

void deleteAutoOrderPlan(QSqlDatabase db, const QString &planCode)
{
    runInTransaction(db, [&] {
        execSql(db, S("DELETE FROM T_自动落单项明细 WHERE 自动落单方案代码 = :p"), {{S("p"), planCode.trimmed()}});
        execSql(db, S("DELETE FROM T_自动落单方案 WHERE 自动落单方案代码 = :p"), {{S("p"), planCode.trimmed()}});
    });
}

void deletePromotionPeriod(QSqlDatabase db, const QString &periodCode)
{
    runInTransaction(db, [&] {
        // Conditions share the period's code and go first, so none is left without its period.
        execSql(db, S("DELETE FROM T_消费赠送条件 WHERE 代码 = :c"), {{S("c"), periodCode.trimmed()}});
        execSql(db, S("DELETE FROM T_消费赠送时间段 WHERE 代码 = :c"), {{S("c"), periodCode.trimmed()}});
    });
}

} // namespace ktv::config
