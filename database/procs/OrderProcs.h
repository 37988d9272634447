#pragma once
// Typed entries of the ordering procedures: pending lines, placing an
// order, dropping a pending order and the automatic order plans.
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>

namespace ktv { class Dataset; }

namespace ktv::procs {

// The condition on T_消费明细库 of a line written but not yet placed.
inline constexpr char PendingLine[] = "COALESCE(明细号, '') = '' AND COALESCE(出品状态, '') = '' AND 取消单否 = 0";

// usp_OrderDish: one pending line of an item on a bill (with the members of
// a set meal and the gifts of a promotion under its order number).
struct OrderDish {
    QString roomName = {};
    QString roomId = {};
    QString accountNo = {};
    QString menuId = {};               // the item's code
    qint64 orderCount = 1;
    int ulmType = 0;                   // 0 sale, 1 gift, 2 commission
    QString ulmName = {};              // the giver or the commission taker
    QString ulmId = {};
    QString ordererName = {};
    QString ordererId = {};
    QString orderUnitNo = QStringLiteral("0");
    Outcome call(const QSqlDatabase &db) const;
};

// usp_CommitOrderDish: places the orderer's pending lines of a bill as one order.
struct CommitOrderDish {
    QString accountNo = {};
    QString roomId = {};
    QString ordererName = {};
    QString ordererId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// usp_CancelMenu: with doAction 0, drops the operator's pending lines of one
// order number; with 1, cancels a placed line with its group and its return
// lines (cancelManId: the manager whose card allowed it, holding
// 启用允许取消单, or the operator himself when he is a cashier who may change
// lines; refused otherwise, or when the line is stored liquor, paid, or no
// longer there).
struct CancelMenu {
    QString accountNo = {};
    qint64 orderNo = 0;
    int doAction = 0;
    QString cancelManId = {};
    QString cancelDesc = {};
    QString userName = {};
    QString userId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// usp_ExecReservAutoOrder: the items of an automatic order plan ordered and
// placed on a bill.
struct ExecReservAutoOrder {
    QString roomId = {};
    QString accountNo = {};
    QString userName = {};
    QString userId = {};
    QString autoOrderPlanId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// The price and count of a supplementary line (the current row of `line`):
// refused with code 8 unless the price is 0 or more and the count a whole
// number from 1 to kMaxItemCount, their amount fitting a money column.
Outcome checkSupplementaryLine(const Dataset &line);

// A supplementary line placed on a room's bill: `line` holds the new row of
// T_消费明细库 (in insert state, every column filled in by the caller). It must
// pass checkSupplementaryLine. In one transaction the bill must still
// be open and the room's current bill, in a state that takes orders (code 1
// otherwise), the row is written, usp_CommitOrderDish places the orderer's
// pending lines of the bill (its refusal refuses the whole, with its code),
// and "补单" goes to the operation log. Nothing is written on a refusal and
// the row stays in insert state; when done the dataset holds it as written.
Outcome placeSupplementaryLine(QSqlDatabase db, Dataset &line, const QString &accountNo, const QString &roomCode,
                               const QString &userName, const QString &userId);

} // namespace ktv::procs
