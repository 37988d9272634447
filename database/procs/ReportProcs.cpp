// The cashier's revenue report rows and the lists of its filters.
#include "database/procs/Payments.h"
#include "database/procs/Procs.h"
#include "database/procs/ReportProcs.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "database/procs/ProcSupport.h"
#include <QSqlQuery>
#include <QSqlRecord>

namespace ktv::procs {

namespace {
// Kinds of the revenue report's filters.
enum class Scope { All, Cashier, Area };

// The order is part of the code: revenueRows fills columns 0 to 9, 17 and 18 by position, while
// the pay types (10 to 16) and the voucher are found by name. Moving or inserting a column means
// changing those positions as well.
const QStringList kRevenueColumns = {
    S("帐单号"), S("房台名称"), S("订位人姓名"), S("收银员姓名"), S("最低消费"), S("菜类消费金额"), S("配送金额"),
    S("折扣率"), S("折扣金额"), S("赠送金额"), S("现金"), S("信用卡"), S("会员卡"), S("支票"), S("签单"), S("记帐"),
    S("公司数"), S("实收金额"), S("应收金额"), S("凭证号")};

// The result column that a pay type adds to (-1: none).
int payColumn(const QString &payType)
{
    // Two types share another's column: 现金支票 adds to 支票 and 挂账 to 记帐. A type missing here gets -1,
    // and its amount appears in no pay column.
    static const QHash<QString, QString> into = {
        {S("现金"), S("现金")}, {S("信用卡"), S("信用卡")}, {S("会员卡"), S("会员卡")}, {S("支票"), S("支票")},
        {S("现金支票"), S("支票")}, {S("签单"), S("签单")}, {S("记帐"), S("记帐")}, {S("挂账"), S("记帐")},
        {S("公司数"), S("公司数")}};
    const auto it = into.constFind(payType);
    return it == into.cend() ? -1 : int(kRevenueColumns.indexOf(*it));
}

// One row per bill of the live day: state 1 (normal income) or 2 (void
// bills) by bill kind, private rooms, instant-pay tables or both by room
// class, ordered by room name; each pay-type column the sum of the bill's
// payment lines of that type.
int revenueRows(ProcContext &c, Scope scope)
{
    const int roomClass = int(c.integer(QStringLiteral("@RoomClass")));
    const int billKind = int(c.integer(QStringLiteral("@BillKind")));
    QVector<QVector<QVariant>> rows;
    // A bill kind other than 1 or 2 becomes -1, which gives an empty report below instead of an
    // error.
    const int state = billKind == 1 ? 1 : billKind == 2 ? 2 : -1;
    QString code;
    if (scope == Scope::Cashier) code = c.text(QStringLiteral("@BalanceID"));
    if (scope == Scope::Area) code = c.text(QStringLiteral("@RoomPlaceID"));
    // The column names are still set, so a caller gets the same fields with no rows. An empty
    // cashier or area code is not read as "every bill".
    if (state < 0 || (scope != Scope::All && code.isEmpty())) {
        c.setResult(kRevenueColumns, rows);
        return 0;
    }

    // The left join repeats the bill's columns for each payment line and still gives one row, with
    // null payment columns, for a bill that has none. The reads by position below follow this
    // column order.
    QString sql = S("SELECT b.帐单号, b.房台名称, b.订位人姓名, b.收银员姓名, b.最低消费金额, b.菜类消费金额, b.折扣率, "
                    "b.折扣金额, b.赠送金额, b.实收金额, b.应收金额, b.备注, b.会员卡编号, p.付款方式名称, p.付款金额, p.汇率 "
                    "FROM T_帐单库 b LEFT JOIN T_帐单付款方式明细 p ON p.帐单号 = b.帐单号 ");
    QVariantMap params{{QStringLiteral("state"), state}};
    QStringList where{S("b.帐单状态代码 = :state")};
    // Another value, such as the 2 that RevenueReport starts with, adds no condition and so takes
    // both classes.
    if (roomClass == 0 || roomClass == 1) {
        where << S("b.收入类别 = :cls");
        params.insert(QStringLiteral("cls"), roomClass);
    }
    if (scope == Scope::Cashier) {
        where << S("b.收银员代码 = :code");
        params.insert(QStringLiteral("code"), code);
    } else if (scope == Scope::Area) {
        where << S("b.房台代码 IN (SELECT r.房台代码 FROM T_房台库 r WHERE r.房台区域代码 = :code)");
        params.insert(QStringLiteral("code"), code);
    }
    // The loop below starts a new report row whenever the bill number changes, so the lines of a
    // bill must arrive together. The bill number keeps them together when one room has several
    // bills, and p.ID fixes which card line comes last.
    sql += QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + S(" ORDER BY b.房台名称, b.帐单号, p.ID");

    const int n = int(kRevenueColumns.size());
    QVector<Money> sums;
    QString current;
    const int voucher = int(kRevenueColumns.indexOf(S("凭证号")));
    // Writes the finished bill's sums into the last row. The test picks the columns whose name
    // maps to themselves, which are the pay columns, so the others keep what the loop put there.
    // With no bill read yet there is no last row to touch, hence the check on current.
    auto flush = [&]() {
        if (current.isEmpty()) return;
        for (int i = 0; i < n; ++i)
            if (payColumn(kRevenueColumns[i]) == i) rows.last()[i] = sums[i].toString();
    };
    // For a bill with lines 现金 100, 现金 50 and 信用卡 30, each at a rate of 1, the first line opens
    // the row, the three add up in sums, and the next bill's first line flushes 150 and 30 into
    // it.
    eachRow(c.db, sql, params, [&](const QSqlQuery &q) {
        const QString bill = q.value(0).toString();
        if (bill != current) {
            flush();
            current = bill;
            sums = QVector<Money>(n);
            QVector<QVariant> row(n);
            row[0] = bill;
            row[1] = q.value(1);
            row[2] = q.value(2);
            row[3] = q.value(3);
            row[4] = Money::fromVariant(q.value(4)).toString();
            row[5] = Money::fromVariant(q.value(5)).toString();
            row[6] = Money().toString();                  // no source for delivery amounts
            row[7] = q.value(6);
            row[8] = Money::fromVariant(q.value(7)).toString();
            row[9] = Money::fromVariant(q.value(8)).toString();
            row[17] = Money::fromVariant(q.value(9)).toString();
            row[18] = Money::fromVariant(q.value(10)).toString();
            row[voucher] = QString();
            rows.push_back(row);
        }
        // The row is already in place by now, so such a bill still appears, with zero sums.
        if (q.value(13).isNull()) return;                 // a bill without payment lines
        const QString type = q.value(13).toString().trimmed();
        const int col = payColumn(type);
        // An amount for which paidAtRate gives no value counts as zero and does not stop the
        // report.
        if (col >= 0) sums[col] += paidAtRate(q.value(14), q.value(15)).value_or(Money());
        // The voucher is the bill's 备注 for a credit card and its 会员卡编号 for a member card. With
        // both on one bill, the later line overwrites the earlier.
        if (type == S("信用卡")) rows.last()[voucher] = q.value(11).toString();
        else if (type == S("会员卡")) rows.last()[voucher] = q.value(12).toString();
    });
    // The loop flushes only when another bill begins, so the last bill needs this call to get its
    // sums.
    flush();
    c.setResult(kRevenueColumns, rows);
    return 0;
}

// A list of "code name" entries, each after an "@" ('' for none).
QString codeList(const QSqlDatabase &db, const QString &sql)
{
    // Codes 01 and 02 named A and B give "@01 A@02 B". Both parts are trimmed, so padded columns
    // add no blanks between the entries.
    QString out;
    eachRow(db, sql, {}, [&](const QSqlQuery &q) {
        out += QLatin1Char('@') + q.value(0).toString().trimmed() + QLatin1Char(' ') + q.value(1).toString().trimmed();
    });
    return out;
}

int getBalanceList(ProcContext &c)
{
    const QString list = codeList(c.db, S("SELECT 员工代码, 员工姓名 FROM T_收银员 WHERE 启用状态 = 1 ORDER BY 员工代码"));
    // The length is only logged; the list is still returned whole.
    if (list.size() > 1000) qWarning("usp_GetBalanceList: the cashier list is %d characters long", int(list.size()));
    c.setOut(QStringLiteral("@BalanceListList"), list);
    return 0;
}

int getRoomPlaceList(ProcContext &c)
{
    c.setOut(QStringLiteral("@RoomPlaceDescList"),
             codeList(c.db, S("SELECT 房台区域代码, 房台区域描述 FROM T_房台区域 ORDER BY 房台区域代码")));
    return 0;
}

// The open business day; without one, the business date of now (a stamp
// after noon belongs to its own date, noon itself and earlier to the day before).
int getWorkDay(ProcContext &c)
{
    c.setOut(QStringLiteral("@WorkDay"), businessDay(c.db));
    return 0;
}
} // namespace

Outcome RevenueReport::call(const QSqlDatabase &db)
{
    QString name = S("Harnix_000023");
    if (scope == Scope::Cashier) name = S("Harnix_000024");
    if (scope == Scope::Area) name = S("Harnix_000025");
    // StoredProc is used directly because the report comes back as a result set, while callNamed
    // hands back output parameters only.
    StoredProc p(db, name);
    p.setParam(S("@RoomClass"), roomClass);
    p.setParam(S("@BillKind"), billKind);
    // The code is passed only under a scope whose procedure declares a parameter for it.
    if (scope == Scope::Cashier) p.setParam(S("@BalanceID"), code);
    if (scope == Scope::Area) p.setParam(S("@RoomPlaceID"), code);
    Outcome o;
    o.code = p.execProc();
    o.reason = p.reason();
    // Fields and rows are copied whatever the outcome, so a caller should look at the returned
    // code before using them.
    fields = p.resultFields();
    rows = p.resultRows();
    return o;
}

Outcome BalanceList::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("usp_GetBalanceList"), {{S("@ShowBalanceID"), showBalanceId}}, &outs);
    balanceListList = outs.value(S("@BalanceListList")).toString().trimmed();
    return o;
}

Outcome RoomPlaceList::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("Harnix_000071"), {{S("@ShowRoomPlaceID"), showRoomPlaceId}}, &outs);
    roomPlaceDescList = outs.value(S("@RoomPlaceDescList")).toString().trimmed();
    return o;
}

Outcome WorkDay::call(const QSqlDatabase &db)
{
    QVariantMap outs;
    const Outcome o = callNamed(db, S("usp_GetWorkDay"), {}, &outs);
    workDay = outs.value(S("@WorkDay")).toString();
    return o;
}

void registerReportProcedures()
{
    // The three revenue procedures share these parameters and one body. The scope bound into each
    // lambda decides which extra parameter revenueRows reads, so it has to match the one declared
    // beside it.
    const QList<ProcParam> revenue{in("@RoomClass", ParamType::Integer), in("@BillKind", ParamType::Integer)};
    ProcRegistry::add({QStringLiteral("Harnix_000023"), revenue, [](ProcContext &c) { return revenueRows(c, Scope::All); }});
    ProcRegistry::add({QStringLiteral("Harnix_000024"), revenue + QList<ProcParam>{in("@BalanceID", ParamType::Text, 6)},
                       [](ProcContext &c) { return revenueRows(c, Scope::Cashier); }});
    ProcRegistry::add({QStringLiteral("Harnix_000025"), revenue + QList<ProcParam>{in("@RoomPlaceID", ParamType::Text, 2)},
                       [](ProcContext &c) { return revenueRows(c, Scope::Area); }});
    ProcRegistry::add({QStringLiteral("usp_GetBalanceList"),
                       {in("@ShowBalanceID", ParamType::Integer), out("@BalanceListList", ParamType::Text)},
                       getBalanceList});
    ProcRegistry::add({QStringLiteral("Harnix_000071"),
                       {in("@ShowRoomPlaceID", ParamType::Integer), out("@RoomPlaceDescList", ParamType::Text)},
                       getRoomPlaceList});
    ProcRegistry::add({QStringLiteral("usp_GetWorkDay"), {out("@WorkDay", ParamType::Text, 10)}, getWorkDay});
}

} // namespace ktv::procs
