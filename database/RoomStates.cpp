/*
 * Turns sets of room states into SQL conditions and looks up operations in the rule tables. A
 * caller takes the accepted states from a rule and hands them to a guarded UPDATE, whose row count
 * tells whether the room was still in one of them. The check and the change are one statement, so
 * no state read earlier has to be relied on.
 */
#include "database/RoomStates.h"
#include "platform/Dataset.h"
#include <stdexcept>

namespace ktv {

RoomState roomStateOf(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull()) return RoomState::Free;
    // toInt yields an int, so this picks the header's constexpr overload and does not call itself.
    // A stored 12 lies outside 0 to 9 and becomes Free.
    return roomStateOf(stored.toInt()).value_or(RoomState::Free);
}

QList<RoomState> RoomStates::states() const
{
    QList<RoomState> out;
    for (int c = 0; c < RoomStateCount; ++c)
        if (contains(RoomState(c))) out << RoomState(c);
    return out;
}

QList<int> RoomStates::codes() const
{
    QList<int> out;
    for (RoomState s : states()) out << code(s);
    return out;
}

QString RoomStates::sqlCondition(const QString &column, const QString &prefix, QVariantMap *params) const
{
    if (isAll()) return QString();
    // An empty set has to match no row; an empty string here would lift the restriction instead.
    if (isEmpty()) return QStringLiteral(" AND 1 = 0");
    QStringList names;
    // With prefix "f", Occupied and BillRequested give IN (:f3, :f6). The prefix keeps these names
    // apart from those the caller has already bound in params.
    for (int c : codes()) {
        const QString name = prefix + QString::number(c);
        names << QLatin1Char(':') + name;
        params->insert(name, c);
    }
    return QStringLiteral(" AND %1 IN (%2)").arg(column, names.join(QLatin1String(", ")));
}

RoomState RoomRule::result() const
{
    const QList<RoomState> s = leaves.states();
    if (s.isEmpty()) throw std::logic_error("room operation without a resulting state");
    // First means lowest code, not first written: a row leaving {Occupied, Free} results in Free.
    return s.first();
}

const RoomRule *RoomRules::find(RoomOp op) const
{
    for (const RoomRule &r : m_rules)
        if (r.op == op) return &r;
    return nullptr;
}

const RoomRule &RoomRules::rule(RoomOp op) const
{
    if (const RoomRule *r = find(op)) return *r;
    throw std::logic_error("room operation missing from the table");
}

bool RoomRules::offers(RoomOp op, RoomState s) const
{
    const RoomRule *r = find(op);
    return r && r->offered.contains(s);
}

bool RoomRules::accepts(RoomOp op, RoomState s) const
{
    const RoomRule *r = find(op);
    return r && r->accepts.contains(s);
}

RoomStates RoomRules::setStateGuard(RoomState target) const
{
    // SetState has one row per target, so find(), which stops at the first row, would not do here.
    for (const RoomRule &r : m_rules)
        if (r.op == RoomOp::SetState && r.leaves.contains(target)) return r.accepts;
    return {};
}

int changeRoomState(const QSqlDatabase &db, const QString &roomCode, RoomState to, RoomStates from)
{
    QVariantMap params{{QStringLiteral("s"), code(to)}, {QStringLiteral("c"), roomCode}};
    const QString guard = from.sqlCondition(QStringLiteral("房台状态代码"), QStringLiteral("f"), &params);
    return execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = :s WHERE 房台代码 = :c") + guard, params);
}

namespace {
// Something is due on the room row's (T_房台库) open bill: a private room's
// bill, or an instant-pay bill with a line or a payment.
const QString kDueOnOpenBill = QStringLiteral(
    "EXISTS (SELECT 1 FROM T_帐单库 b WHERE b.帐单号 = T_房台库.帐单号 AND b.帐单状态代码 = 0 AND (b.收入类别 <> 1 "
    "OR EXISTS (SELECT 1 FROM T_消费明细库 l WHERE l.帐单号 = b.帐单号) "
    "OR EXISTS (SELECT 1 FROM T_帐单付款方式明细 p WHERE p.帐单号 = b.帐单号)))");
} // namespace

int freeRoom(const QSqlDatabase &db, const QString &roomCode, RoomStates from)
{
    QVariantMap params{{QStringLiteral("s"), code(RoomState::Free)}, {QStringLiteral("c"), roomCode},
                       {QStringLiteral("b"), code(RoomState::BillRequested)}};
    const QString states = from.sqlCondition(QStringLiteral("房台状态代码"), QStringLiteral("f"), &params);
    // The condition starts with AND or is empty, hence the 1 = 1 before it. With an empty set the
    // first branch matches nothing and just the bill-requested branch can free the room.
    return execSql(db,
                   QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = :s WHERE 房台代码 = :c AND ((1 = 1") + states
                       + QStringLiteral(") OR (房台状态代码 = :b AND NOT ") + kDueOnOpenBill + QStringLiteral("))"),
                   params);
}

bool billRequestedWithNothingDue(const QSqlDatabase &db, const QString &roomCode)
{
    return scalar(db,
                  QStringLiteral("SELECT COUNT(*) FROM T_房台库 WHERE 房台代码 = :c AND 房台状态代码 = :b AND NOT ")
                      + kDueOnOpenBill,
                  {{QStringLiteral("c"), roomCode}, {QStringLiteral("b"), code(RoomState::BillRequested)}})
               .toInt()
        > 0;
}

} // namespace ktv
