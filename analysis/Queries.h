#pragma once
// The reads and writes of the analysis reports that do more than open one
// statement: the bill list's totals, the commissions, the business and
// production summaries and the history clean-up. Each reads its rows in
// one pass of prepared statements and works the figures out in exact money.
#include "analysis/QueryBase.h"
#include "platform/Money.h"
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <functional>
#include <optional>

namespace ktv::analysis {

// ---- "营业明细": the history bills of a business-date window.
QString takingSql();
// The bottom bar's figures over the bills read: every bill counts as an
// opening; the amounts leave void bills out.
struct TakingTotals {
    int bills = 0;
    Money received, given, discounted;
    QStringList labels() const;        // "开台总数：…   ", "营业总额：…   ", "赠送总额：…   ", "折扣总额：…"
};
TakingTotals takingTotals(const Dataset &bills);

// Rows worked out in memory for a grid (Dataset::setData).
struct Rows {
    QStringList fields;
    QVector<QVector<QVariant>> rows;
};

// ---- "提成查询". The rate is a whole percentage.
// Room mode: per booker, the non-void bills of the window, each bill once
// with the sum of its lines outside the minimum charge; the bottom bar
// over every non-void bill, with or without a booker.
struct RoomCommission {
    Rows persons;                      // 订位人姓名, 订位人代码, 订位次数, 非低消金额, 实消总额, 提成金额
    int bills = 0;                     // bottom bar
    Money received, commission;
    QString bottomText() const;
};
RoomCommission roomCommission(const QSqlDatabase &db, const DateWindow &businessDates, int ratePct);
// Its one statement: per booker (and one group of the bills without one).
QString roomCommissionSql();
// The bills of one booker: 帐单号, 日期, 房台名称, 订位人姓名, 订位人代码, 房台费, 最低消费金额,
// 菜类消费金额, 非低消金额, 实消总额, 提成金额.
Rows roomCommissionDetail(const QSqlDatabase &db, const DateWindow &businessDates, const QString &booker, int ratePct);
// Item mode: per person, the commission lines (提赠方式代码 2) of the noon window.
struct ItemCommission {
    Rows persons;                      // 提成人姓名, 提成人代码, 提成品数, 提成金额
    int lines = 0;
    Money commission;
    QString bottomText() const;
};
ItemCommission itemCommission(const QSqlDatabase &db, const DateWindow &noon, int ratePct);
// The person's lines of any kind on the calendar days of the pickers.
QString itemCommissionDetailSql();
// The rate typed in the box: a whole number, else a conversion error.
int commissionRate(const QString &text);

// ---- "营业汇总": replaces the total row '统计' by the sums of the window's
// days and reads the days with the total row, in one transaction.
void rebuildBusinessSum(QSqlDatabase db, const DateWindow &businessDates, Dataset *into);

// ---- "出品查询"
struct MakeMenuRow {
    QString category;                  // the category, the subtotal caption or "" (spacer)
    QVariant item, unit;
    std::optional<qint64> sold, given, total, cost;
    std::optional<Money> amount;
};
// The rows of the production summary: per category its items, a subtotal
// row and a spacer row. `progress` is told the category being worked on.
QVector<MakeMenuRow> makeMenuRows(const QSqlDatabase &db, const DateWindow &noon,
                                  const std::function<void(int position, int maximum)> &progress = {});
// Their one statement: the window's lines grouped by category, item, name,
// unit and the cancelled flag.
QString makeMenuLinesSql();
// Replaces this station's rows of the work table by the rows and reads
// them back in order, in one transaction.
void storeMakeMenuRows(QSqlDatabase db, const QString &station, const QVector<MakeMenuRow> &rows, Dataset *into);
// The class totals: 消费类, 数量, 金额.
QString makeMenuClassTotalsSql();

// ---- "数据库维护"
struct CleanKind {
    QString box;                       // the check box's caption
    QString status;                    // LabelState while it runs
    bool noon = false;                 // the noon window on 日期, else business dates
    QStringList statements;
};
// The seven kinds in the order they run.
const QList<CleanKind> &cleanKinds();
// Why the clean-up may not run now (nothing when it may): a day close that
// has not finished, or reservations of the open business day.
Outcome cleanupRefusal(const QSqlDatabase &db, const QStringList &boxes, const QDate &from, const QDate &to);
// Deletes one kind in one transaction.
void cleanKind(QSqlDatabase db, const CleanKind &kind, const QDate &from, const QDate &to);

} // namespace ktv::analysis
