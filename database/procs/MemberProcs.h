#pragma once
// Member cards: the card ledger, top-ups and the stored liquor members take
// onto a bill.
//
// A card's balance changes only with its row locked: lockMemberCard takes
// the row and reads it as locked, so every writer of the balance (top-ups
// here, card payments in the payment confirmations) sees the one before it.
// Stored liquor leaves the stock by one guarded statement, so two stations
// can never take the same bottle.
#include "platform/Money.h"
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>

namespace ktv::procs {

// A member card as read with its row locked.
struct LockedCard {
    bool found = false;        // a card of that number in state 0
    Money balance;             // 余额
    Money spent;               // 累计消费金额
};
// Locks the card's row when the card is in state 0 (normal) and reads it;
// `found` is false, with nothing locked, for any other card. Inside the
// caller's transaction.
LockedCard lockMemberCard(const QSqlDatabase &db, const QString &cardNo);

// What the dialogs and the procedure say when a card cannot be topped up.
QString cardNotUsableText();

// usp_MC_PlusMoney: tops a card in state 0 up by plusMoney (above 0) for
// factMoney received (0 or more); the card row is locked, its balance
// raised, one history row written (存前金额, 存后金额, 增值金额 = plusMoney -
// factMoney, the business day) and "会员卡充值" logged. recordId is the
// history row written; the receipt prints that row. A top-up with an
// operation key already stored was applied before (its COMMIT answer was
// lost): nothing is written again, `repeated` is set and recordId is the
// earlier history row.
struct PlusMoney {
    QString cardNo = {};
    Money plusMoney = {};
    Money factMoney = {};
    QString userName = {};
    QString userId = {};
    QString opKey = {};
    qint64 recordId = 0;     // out
    bool repeated = false;   // out
    Outcome call(const QSqlDatabase &db);
};

// Refusals of the stored-liquor procedures.
enum LiquorRefusal : int {
    kLiquorBillRefused = 1,   // the bill is not open, not the room's, or the room takes no orders
    kLiquorCardRefused = 2,   // the card is missing or not in state 0
    kLiquorShort = 3,         // less in store than asked for
    kLiquorBadCount = 4,      // a count that is not a whole number from 1 up
    kLiquorNoLine = 5,        // no pending stored-liquor line of that number and card
    kLiquorWitness = 6,       // the witness is not an enabled manager
    // 10 + code: another refusal of the placing (usp_CommitOrderDish's code)
};

// usp_MC_GetMenuFromLib: takes getCount of a card's stored item out of the
// store (one guarded statement) and puts it on the bill as a pending line of
// kind 3 (stored liquor), price 0, naming the card. orderNo is the line's
// 落单序号.
struct GetMenuFromLib {
    QString roomName = {};
    QString roomId = {};
    QString accountNo = {};
    QString cardNo = {};
    QString menuId = {};
    qint64 getCount = 1;
    QString ordererName = {};
    QString ordererId = {};
    qint64 orderNo = 0;      // out
    Outcome call(const QSqlDatabase &db);
};

// usp_MC_CancelGetMenu: drops the bill's pending stored-liquor line of that
// number and card and gives its count back to the store. Nothing pending
// (placed meanwhile, or dropped already) changes nothing and is done.
struct CancelGetMenu {
    QString accountNo = {};
    QString cardNo = {};
    qint64 orderNo = 0;
    Outcome call(const QSqlDatabase &db) const;
};

// usp_MC_CommitGetMenu: places the pending stored-liquor line of that number
// and card as usp_CommitOrderDish places an order, with the witness as its
// 提赠人, and writes the withdrawal to both liquor histories. The card must
// still be in state 0. attestorId, when given, must be an enabled manager,
// whose name from the table is the witness.
struct CommitGetMenu {
    QString roomName = {};
    QString roomId = {};
    QString accountNo = {};
    QString cardNo = {};
    qint64 orderNo = 0;
    QString attestor = {};
    QString attestorId = {};
    QString userName = {};
    QString userId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// The pending stored-liquor lines of one order number on a bill (of every
// order number with kEveryOrder; of one card, or of any when cardNo is
// empty; of one orderer, or of any when ordererId is empty) dropped, each
// count given back to its card's store. Lines placed meanwhile are left
// alone. Inside the caller's transaction: every path that removes a pending
// withdrawal (cancel, settlement, void) goes through it.
inline constexpr qint64 kEveryOrder = -1;
void dropPendingLiquor(const QSqlDatabase &db, const QString &accountNo, qint64 orderNo,
                       const QString &cardNo = QString(), const QString &ordererId = QString());

void registerMemberProcedures();

} // namespace ktv::procs
