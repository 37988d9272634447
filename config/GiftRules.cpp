/*
 * Fills and clears the lists of giftable items, both those of a giver and those of a gift plan.
 * The three adding functions share one pattern: a single INSERT from a SELECT inside a
 * transaction, where NOT EXISTS drops items already listed, so running one again adds nothing
 * twice. They return the row count of that statement. Codes are trimmed before they are bound.
 */
#include "config/GiftRules.h"
#include "platform/Db.h"
#include "platform/Dataset.h"

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

int copyGiftPlan(QSqlDatabase db, const QString &giver, const QString &planCode)
{
    int added = 0;
    runInTransaction(db, [&] {
        // The plan's limit fills both the limit and the giftable quantity, so a limit of 5 starts
        // with 5 left to give. Items already listed keep their own figures.
        added = execSql(db,
                        S("INSERT INTO T_赠送人可赠菜品库 (赠送人代码, 菜品代码, 限制数量, 可赠数量) "
                          "SELECT :g, d.菜品代码, d.限制数量, d.限制数量 FROM T_赠送方案明细 d "
                          "WHERE d.赠送方案代码 = :p AND NOT EXISTS (SELECT 1 FROM T_赠送人可赠菜品库 x "
                          "WHERE x.赠送人代码 = :g2 AND x.菜品代码 = d.菜品代码)"),
                        {{S("g"), giver.trimmed()}, {S("g2"), giver.trimmed()}, {S("p"), planCode.trimmed()}});
    });
    return added;
}

int addGiftCategory(QSqlDatabase db, const QString &giver, const QString &categoryName, const Money &below, int limit)
{
    int added = 0;
    runInTransaction(db, [&] {
        // One price below the bound is enough: with a bound of 50, an item at 60 in the hall and
        // 45 in a room is added. The comparison is strict, so 50 itself does not count.
        added = execSql(db,
                        S("INSERT INTO T_赠送人可赠菜品库 (赠送人代码, 菜品代码, 限制数量, 可赠数量) "
                          "SELECT :g, i.菜品代码, :l, :l2 FROM T_菜品库 i JOIN T_菜类库 c ON c.菜类代码 = i.菜类代码 "
                          "WHERE i.启用允许赠送 = 1 AND c.菜类名称 = :c AND (i.大厅单价1 < :p OR i.包房单价1 < :p2) "
                          "AND NOT EXISTS (SELECT 1 FROM T_赠送人可赠菜品库 x WHERE x.赠送人代码 = :g2 "
                          "AND x.菜品代码 = i.菜品代码)"),
                        {{S("g"), giver.trimmed()}, {S("g2"), giver.trimmed()}, {S("l"), limit}, {S("l2"), limit},
                         {S("c"), categoryName}, {S("p"), below.toVariant()}, {S("p2"), below.toVariant()}});
    });
    return added;
}

int addPlanCategory(QSqlDatabase db, const QString &planCode, const QString &categoryCode, int limit)
{
    int added = 0;
    runInTransaction(db, [&] {
        // Name and unit are copied into the plan's rows along with the item code.
        added = execSql(db,
                        S("INSERT INTO T_赠送方案明细 (赠送方案代码, 菜品代码, 菜品名称, 单位, 限制数量) "
                          "SELECT :p, i.菜品代码, i.菜品名称, i.单位, :l FROM T_菜品库 i WHERE i.菜类代码 = :c "
                          "AND NOT EXISTS (SELECT 1 FROM T_赠送方案明细 x WHERE x.赠送方案代码 = :p2 "
                          "AND x.菜品代码 = i.菜品代码)"),
                        {{S("p"), planCode.trimmed()}, {S("p2"), planCode.trimmed()}, {S("l"), limit},
                         {S("c"), categoryCode.trimmed()}});
    });
    return added;
}

void deleteGiftItem(QSqlDatabase db, const QString &giver, const QString &itemCode)
{
    execSql(db, S("DELETE FROM T_赠送人可赠菜品库 WHERE 赠送人代码 = :g AND 菜品代码 = :i"),
            {{S("g"), giver.trimmed()}, {S("i"), itemCode.trimmed()}});
}

void deleteGiftPlan(QSqlDatabase db, const QString &planCode)
{
    runInTransaction(db, [&] {
        // Items go before their plan, so no item row is ever left pointing at a deleted plan.
        execSql(db, S("DELETE FROM T_赠送方案明细 WHERE 赠送方案代码 = :p"), {{S("p"), planCode.trimmed()}});
        execSql(db, S("DELETE FROM T_赠送方案 WHERE 赠送方案代码 = :p"), {{S("p"), planCode.trimmed()}});
    });
}

QString planCodeOf(const QString &choice)
{
    // The first separator decides: "12 | A | B" gives "12". Text without one is taken whole and
    // trimmed.
    const int bar = choice.indexOf(QLatin1String(" | "));
    return (bar < 0 ? choice : choice.left(bar)).trimmed();
}

// Both sizes are tested because " 1" has two characters but only one after trimming.
bool isGiftPlanCode(const QString &code) { return code.size() == 2 && code.trimmed().size() == 2; }

} // namespace ktv::config
