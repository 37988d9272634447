#pragma once
// Typed entries of the bill procedures: the bill's figures, changing,
// returning and cancelling placed lines, voiding a bill, and the bill
// settings the cashier changes.
#include "platform/Money.h"
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace ktv::procs {

// usp_AccountTotal: brings the figures of an open bill (item sums, gifts,
// fees, minimum charge, service, discount, tax, amount due) up to date from
// its settings and its placed lines, in one statement over the lines.
// Refused (code 1, nothing written) for an unknown bill or one that is not
// open. The amount due is whole yuan.
struct AccountTotal {
    QString accountNo = {};
    QString roomId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// usp_ModificationMenu: a line's gift or commission kind, its giver and its
// production request. Count and price are sent back unchanged; others are
// refused. Only the part of the line not sent back changes: on a line
// partly sent back, the part sent back becomes a line of its own (new order
// number, the former kind and person) with its return lines. A gift is
// checked against the new giver's allowance; on a placed line the former
// giver gets the live part back and the new one is charged for it.
struct ModificationMenu {
    QString accountNo = {};
    qint64 orderNo = 0;
    qint64 count = 0;
    Money price = {};
    int ulType = 0;                    // 0 none, 1 gift, 2 commission
    QString ulManName = {};
    QString ulManId = {};
    QString markRequest = {};
    QString userName = {};
    QString userId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// travok_getbackmenunum: how much of a placed line may still be returned
// (0 for a line that cannot be returned).
struct GetBackMenuNum {
    qint64 id = 0;
    QString accountNo = {};
    qint64 maxNum = 0;                 // out
    Outcome call(const QSqlDatabase &db);
};

// usp_MenuSendBack: returns part of a placed line as a return line of
// negative count with an order number of its own. The returnable count is
// checked again under the line's lock (code 2 past it).
struct MenuSendBack {
    qint64 id = 0;
    int ulTypeId = 0;                  // the line's 提赠方式代码
    qint64 backSendCount = 0;          // minus the count returned
    Outcome call(const QSqlDatabase &db) const;
};

// usp_CommitAccountUnit: closes an open bill. commitType 1 settles it once
// its payment lines are written (procs::saveSettlement calls it inside its
// transaction): the bill takes the value of all its lines, its pay types
// and a credit card's voucher; the signers', guarantors' and discounting
// manager's running amounts grow; pending lines go; the room is freed or
// left paid but not left. Refused: a private bill never printed (3), an
// instant-pay bill with an unpaid line (4), a line without a usable rate
// (5). commitType 2 voids it (the room is freed, gifts and unpaid
// instant-pay debts given back, payment lines kept as the record). Refused
// (code 1) when the bill is no longer open.
struct CommitAccountUnit {
    QString accountNo = {};
    int commitType = 2;
    QString desc = {};
    QString userName = {};
    QString userId = {};
    Outcome call(const QSqlDatabase &db) const;
};

// The bill settings the cashier may change in the bill window.
const QStringList &billSettingColumns();

// Writes the changed settings of an open bill (column -> new value, only
// columns of billSettingColumns()), never its figures, and logs "改单" with
// the old and new values, in one transaction. Fees, prices and limits must
// be 0 or more, the service rate 0 to 100, guests 1 to 100, the discount
// rate 1 to 100; a discounting manager is named by code (打折人代码) and must
// be allowed to discount; a currency must have a usable rate, which is
// written with it. Refused with the reason otherwise, or when the bill is
// no longer open. Run usp_AccountTotal afterwards.
// `read` holds the settings as the editor read them: a changed column that
// no longer holds its value there refuses the whole save with
// staleRecordText() and code kStaleBillSettings, writing nothing.
constexpr int kStaleBillSettings = 5;
Outcome saveBillSettings(const QSqlDatabase &db, const QString &accountNo, const QVariantMap &changes,
                         const QString &userName, const QString &userId, const QVariantMap &read = {});

} // namespace ktv::procs
