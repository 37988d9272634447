/*
 * Turns history bills and consumption lines into report figures, and deletes old history. The
 * usual path is that a date window becomes the bounds :f and :t, Read runs one statement and holds
 * its rows, and a loop adds them up as Money and builds grid rows whose cells match their captions
 * by position alone. Work that replaces stored rows does its delete, insert and read back in one
 * transaction and leaves the result in the caller's dataset. makeMenuRows has to run before
 * storeMakeMenuRows, which stores just what it is given. cleanKind checks nothing itself, so
 * cleanupRefusal must be asked first.
 */
#include "analysis/Queries.h"
#include "database/procs/ProductionProcs.h"
#include "database/procs/DayCloseProcs.h"
#include "database/procs/Procs.h"
#include "platform/Db.h"
#include <QHash>
#include <QSqlQuery>

namespace ktv::analysis {

namespace {
// The literals hold Chinese table, column and caption names, so they must be decoded as UTF-8 for
// the SQL and the field lookups to match.
QString u(const char *s) { return QString::fromUtf8(s); }

// Opens a statement (prepared once per connection and reused) and returns its rows.
struct Read {
    // Kept as a member so that the rows stay readable through at() for as long as the Read lives.
    Dataset ds;
    Read(const QSqlDatabase &db, const QString &sql, const QVariantMap &params) : ds(db)
    {
        // The statement is set before its parameters are bound, and opened last. Parameter keys
        // carry no colon: the key f fills :f.
        ds.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it) ds.bind(it.key(), it.value());
        ds.open();
    }
    int count() const { return ds.recordCount(); }
    // Cells are addressed by their position in the SELECT list, so reordering a statement's
    // columns means changing the numbers in the loop that reads it.
    QVariant at(int row, int column) const { return ds.rowAt(row).at(column); }
};

// Keeps a null sum null, so that a bill without matching lines shows an empty cell and not an
// amount of zero. Other values are normalised through Money and passed on as text.
QVariant moneyOrNull(const QVariant &v) { return v.isNull() ? QVariant() : QVariant(Money::fromVariant(v).toString()); }
QVariant moneyValue(const Money &m) { return QVariant(m.toString()); }
} // namespace

// ---- 营业明细

QString takingSql()
{
    // The columns the list, its print and its totals show.
    return u("SELECT 帐单号, 查询日期, 房台名称, 帐单状态代码, 订位人姓名, 房台费, 最低消费金额, 节目费金额, 服务费金额, "
             "小时费金额, 折扣率, 折扣金额, 打折人姓名, 赠送金额, 菜类消费金额, 付款方式, 应收金额, 实收金额 "
             "FROM T_历史帐单库 WHERE 查询日期 >= :f AND 查询日期 <= :t ORDER BY 查询日期, 房台名称");
}

TakingTotals takingTotals(const Dataset &bills)
{
    // The bill count is taken before the loop and the amounts inside it. With three bills of which
    // one has state 2, bills is 3 while the three sums cover two bills.
    TakingTotals t;
    t.bills = bills.recordCount();
    const int state = bills.fieldIndex(u("帐单状态代码")), received = bills.fieldIndex(u("实收金额")),
              given = bills.fieldIndex(u("赠送金额")), discount = bills.fieldIndex(u("折扣金额"));
    // Without the state column void bills can't be told apart, so just the count is returned. The
    // other three columns are not tested: a dataset that has the state column must have them too,
    // as the one opened from takingSql does.
    if (state < 0) return t;
    for (int r = 0; r < t.bills; ++r) {
        const QVector<QVariant> &row = bills.rowAt(r);
        if (row[state].toInt() == 2) continue;    // a void bill is no turnover
        t.received += Money::fromVariant(row[received]);
        t.given += Money::fromVariant(row[given]);
        t.discounted += Money::fromVariant(row[discount]);
    }
    return t;
}

QStringList TakingTotals::labels() const
{
    // The trailing blanks of the first three texts are the gaps between the figures when they
    // stand side by side; the last text needs none.
    return {u("开台总数：") + QString::number(bills) + u("   "), u("营业总额：") + received.toString() + u("   "),
            u("赠送总额：") + given.toString() + u("   "), u("折扣总额：") + discounted.toString()};
}

// ---- 提成查询

int commissionRate(const QString &text)
{
    // Blanks around the number are accepted, so " 5 " gives 5, while an empty box, "5.5" or "5%"
    // throws. No range is enforced: a negative rate or one above 100 is returned as typed. The
    // message quotes the text untrimmed, just as the user entered it.
    bool ok = false;
    const int rate = text.trimmed().toInt(&ok);
    if (!ok) throw UserError(u("'%1' 不是有效的整数。").arg(text));
    return rate;
}

QString roomCommissionSql()
{
    // The line sum is a subselect and not a join, because a join would repeat a bill for each of
    // its lines and inflate both COUNT(*) and the received total. A bill with three lines at
    // 启用计入最低消费 = 0 still counts once. The flag 有订位人 treats a NULL and an empty booker code alike.
    // The result's column order is relied on by roomCommission.
    return u("SELECT x.订位人姓名, x.订位人代码, COUNT(*) AS 订位次数, SUM(x.非低消金额) AS 非低消金额, "
             "SUM(x.实收金额) AS 实消总额 FROM ("
             "SELECT CASE WHEN COALESCE(b.订位人代码, '') = '' THEN 0 ELSE 1 END AS 有订位人, "
             "b.订位人姓名, b.订位人代码, b.实收金额, "
             "(SELECT SUM(d.金额) FROM T_历史消费明细库 d WHERE d.帐单号 = b.帐单号 AND d.启用计入最低消费 = 0) AS 非低消金额 "
             "FROM T_历史帐单库 b WHERE b.查询日期 >= :f AND b.查询日期 <= :t AND b.帐单状态代码 <> 2) x "
             "GROUP BY x.有订位人, x.订位人姓名, x.订位人代码 ORDER BY x.订位人代码, x.订位人姓名");
}

RoomCommission roomCommission(const QSqlDatabase &db, const DateWindow &w, int ratePct)
{
    // Each bill once, with the sum of its lines outside the minimum charge;
    // then per booker. Bills without a booker are one group of their own,
    // counted in the bottom bar only.
    const Read r(db, roomCommissionSql(), w.params());
    RoomCommission c;
    c.persons.fields = {u("订位人姓名"), u("订位人代码"), u("订位次数"), u("非低消金额"), u("实消总额"), u("提成金额")};
    for (int i = 0; i < r.count(); ++i) {
        // The bar's count and received total are raised before the test for a blank booker code,
        // so these bills reach the bar but get no row. Moving the test up would drop them from
        // both.
        const int bills = r.at(i, 2).toInt();
        const Money received = Money::fromVariant(r.at(i, 4));
        c.bills += bills;
        c.received += received;
        if (r.at(i, 1).toString().trimmed().isEmpty()) continue;
        // The commission base is the received amount less the sum of the lines outside the minimum
        // charge. With 1000 received, 200 in such lines and a rate of 5, the row gets 5 percent of
        // 800, which is 40.
        const Money nonMinimum = Money::fromVariant(r.at(i, 3));
        c.persons.rows.push_back({r.at(i, 0), r.at(i, 1), bills, moneyOrNull(r.at(i, 3)), moneyValue(received),
                                  moneyValue((received - nonMinimum).percent(ratePct))});
    }
    // The bar applies the rate to the whole received total, without the deduction made per row and
    // with the bills that have no booker. It is therefore not the sum of the 提成金额 column: a single
    // bill of 1000 at 5 percent adds 50 here.
    c.commission = c.received.percent(ratePct);
    return c;
}

QString RoomCommission::bottomText() const
{
    return u("订位总数：") + QString::number(bills) + u("       实收合计：") + received.toString() + u("       提成合计：")
        + commission.toString();
}

Rows roomCommissionDetail(const QSqlDatabase &db, const DateWindow &w, const QString &booker, int ratePct)
{
    // The window's parameters are copied so that the booker's code can be added as :c beside :f
    // and :t.
    QVariantMap p = w.params();
    p.insert(u("c"), booker);
    const Read r(db,
                 u("SELECT b.帐单号, b.查询日期 AS 日期, b.房台名称, b.订位人姓名, b.订位人代码, b.房台费, b.最低消费金额, "
                   "b.菜类消费金额, (SELECT SUM(d.金额) FROM T_历史消费明细库 d WHERE d.帐单号 = b.帐单号 "
                   "AND d.启用计入最低消费 = 0) AS 非低消金额, b.实收金额 "
                   "FROM T_历史帐单库 b WHERE b.订位人代码 = :c AND b.查询日期 >= :f AND b.查询日期 <= :t "
                   "AND b.帐单状态代码 <> 2 ORDER BY b.查询日期, b.帐单号"),
                 p);
    Rows out;
    out.fields = {u("帐单号"), u("日期"), u("房台名称"), u("订位人姓名"), u("订位人代码"), u("房台费"), u("最低消费金额"),
                  u("菜类消费金额"), u("非低消金额"), u("实消总额"), u("提成金额")};
    for (int i = 0; i < r.count(); ++i) {
        // Column 9 is the received amount and column 8 the sum of the lines outside the minimum
        // charge, the same difference that roomCommission uses per booker. Here it is taken bill
        // by bill.
        const Money net = Money::fromVariant(r.at(i, 9)) - Money::fromVariant(r.at(i, 8));
        QVector<QVariant> row;
        // Each row must end up with the eleven cells named in fields: five copied as read, four
        // amounts that may stay null, then the difference and its commission.
        for (int c = 0; c < 5; ++c) row << r.at(i, c);
        for (int c = 5; c < 9; ++c) row << moneyOrNull(r.at(i, c));
        row << moneyValue(net) << moneyValue(net.percent(ratePct));
        out.rows.push_back(row);
    }
    return out;
}

ItemCommission itemCommission(const QSqlDatabase &db, const DateWindow &noon, int ratePct)
{
    // Selects by the time column 日期, so the caller has to pass a noon window; plain business dates
    // would not carry the hours. Cancelled lines are left out, and just lines with 提赠方式代码 2 count.
    const Read r(db,
                 u("SELECT 提赠人姓名 AS 提成人姓名, 提赠人代码 AS 提成人代码, COUNT(*) AS 提成品数, SUM(金额) AS 金额 "
                   "FROM T_历史消费明细库 WHERE 日期 >= :f AND 日期 <= :t AND 取消单否 = 0 AND 提赠方式代码 = 2 "
                   "GROUP BY 提赠人姓名, 提赠人代码 ORDER BY 提赠人代码, 提赠人姓名"),
                 noon.params());
    ItemCommission c;
    c.persons.fields = {u("提成人姓名"), u("提成人代码"), u("提成品数"), u("提成金额")};
    // The plain amounts are summed and the rate is applied once after the loop, so rounding in the
    // single rows doesn't build up in the total. The bar may therefore differ from the added
    // column by a few cents.
    Money all;
    for (int i = 0; i < r.count(); ++i) {
        const Money amount = Money::fromVariant(r.at(i, 3));
        c.lines += r.at(i, 2).toInt();
        all += amount;
        c.persons.rows.push_back({r.at(i, 0), r.at(i, 1), r.at(i, 2), moneyValue(amount.percent(ratePct))});
    }
    c.commission = all.percent(ratePct);
    return c;
}

QString ItemCommission::bottomText() const
{
    return u("提成品总数：") + QString::number(lines) + u("       提成总金额：") + commission.toString();
}

QString itemCommissionDetailSql()
{
    // The caller binds :c, :f and :t. COALESCE makes a NULL name fail the test just as an empty
    // one does, so lines with a code but no name are not listed.
    return u("SELECT 日期, 房台名称, 菜品代码, 菜品名称, 单位, 单价, 数量, 金额 FROM T_历史消费明细库 "
             "WHERE 取消单否 = 0 AND 提赠人代码 = :c AND COALESCE(提赠人姓名, '') <> '' AND 日期 >= :f AND 日期 <= :t "
             "ORDER BY 日期");
}

// ---- 营业汇总

void rebuildBusinessSum(QSqlDatabase db, const DateWindow &w, Dataset *into)
{
    // The two lists are joined in this order, counts first, and the position in the joined list
    // decides how a value is converted below. A new count column belongs in kCounts, and the test
    // i < 2 has to grow with it.
    static const char *const kCounts[] = {"开台次数", "消费人数"};
    static const char *const kAmounts[] = {"赠送合计", "折扣合计", "菜类消费金额", "房台费合计", "小时费合计", "节目费合计",
                                           "服务费合计", "现金合计", "信用卡合计", "会员卡", "签单合计", "记帐合计",
                                           "公司数合计", "跑单合计", "应收合计", "实收合计"};
    // The same index ties a column to its sum and to its placeholder: column 0 is read from result
    // column 0 and written through :v0, and the 18 columns end at :v17.
    QStringList columns, sums, binds;
    for (const char *c : kCounts) columns << u(c);
    for (const char *c : kAmounts) columns << u(c);
    for (int i = 0; i < columns.size(); ++i) {
        sums << QStringLiteral("SUM(%1) AS %1").arg(columns[i]);
        binds << QStringLiteral(":v%1").arg(i);
    }
    // The stored total row is excluded by name, so that it can never be added into its own sums.
    const QString sumSql = u("SELECT %1 FROM T_历史日营业汇总统计表 WHERE 查询日期 >= :f AND 查询日期 <= :t AND 查询日期 <> '统计'")
                               .arg(sums.join(u(", ")));
    const QString insertSql = u("INSERT INTO T_历史日营业汇总统计表 (查询日期, 房台区域描述, %1) VALUES ('统计', '统计合计', %2)")
                                  .arg(columns.join(u(", ")), binds.join(u(", ")));
    // SERIALIZABLE: every station rebuilds the one '统计' row; its delete,
    // insert and read must not see another station's row.
    runInTransaction(db, [&] {
        // The old total goes first, so that one row with the key 统计 is left after the insert.
        execSql(db, u("DELETE FROM T_历史日营业汇总统计表 WHERE 查询日期 = :k"), {{u("k"), u("统计")}});
        const Read s(db, sumSql, w.params());
        QVariantMap values;
        for (int i = 0; i < columns.size(); ++i) {
            // An aggregate without GROUP BY returns one row even when no day matches, with NULL in
            // each sum. An empty window thus stores a total row of nulls and not of zeros.
            const QVariant v = s.count() ? s.at(0, i) : QVariant();
            values.insert(QStringLiteral("v%1").arg(i),
                          v.isNull() ? QVariant() : i < 2 ? QVariant(v.toLongLong()) : moneyOrNull(v));
        }
        execSql(db, insertSql, values);
        // The total row's key is no date and lies outside the window's range, so it is fetched by
        // the OR branch, and the CASE sorts it behind the days. The dataset is opened inside the
        // transaction so that it shows the row just inserted.
        into->setSql(u("SELECT * FROM T_历史日营业汇总统计表 WHERE (查询日期 >= :f AND 查询日期 <= :t) OR 查询日期 = :k "
                       "ORDER BY CASE WHEN 查询日期 = :k THEN 1 ELSE 0 END, 查询日期, 房台区域描述"));
        into->clearParams();
        into->bind(u("f"), w.from);
        into->bind(u("t"), w.to);
        into->bind(u("k"), u("统计"));
        into->open();
    }, Isolation::Serializable);
}

// ---- 出品查询

QString makeMenuLinesSql()
{
    // The CASE expressions have no ELSE, so a group without a matching line yields NULL and not 0,
    // which makeMenuRows keeps as an empty value. Grouping by 取消单否 keeps cancelled lines apart, so
    // the caller can use them for the categories and skip them in the sums.
    return u("SELECT 菜类代码, 菜品代码, 菜品名称, 单位, 取消单否, "
             "SUM(CASE WHEN 提赠方式代码 <> 1 THEN 数量 END) AS 买单数, "
             "SUM(CASE WHEN 提赠方式代码 = 1 THEN 数量 END) AS 赠送数, SUM(金额) AS 出品金额, SUM(数量) AS 合计数 "
             "FROM T_历史消费明细库 WHERE 日期 >= :f AND 日期 <= :t "
             "GROUP BY 菜类代码, 菜品代码, 菜品名称, 单位, 取消单否");
}

QVector<MakeMenuRow> makeMenuRows(const QSqlDatabase &db, const DateWindow &noon,
                                  const std::function<void(int, int)> &progress)
{
    // One grouped pass over the window's lines gives the categories (of any
    // line), the items of each category (name, code and unit of lines not
    // cancelled) and the sums of each item code (of its lines not cancelled,
    // whatever their category, name or unit).
    const Read lines(db, makeMenuLinesSql(), noon.params());
    struct Sums {
        // An empty optional means that no line had a value, which prints as a blank cell; a real
        // sum of zero stays 0.
        std::optional<qint64> sold, given, total;
        std::optional<Money> amount;
    };
    struct Item {
        QString code;
        QVariant name, unit;
        // Needed by the contains() test below, which lists an item once per category. A changed
        // name or unit makes a separate item even under the same code.
        bool operator==(const Item &o) const { return code == o.code && name == o.name && unit == o.unit; }
    };
    auto add = [](std::optional<qint64> &to, const QVariant &v) {
        if (!v.isNull()) to = to.value_or(0) + v.toLongLong();
    };
    QStringList categories;
    QHash<QString, QVector<Item>> items;
    QHash<QString, Sums> sums;
    for (int i = 0; i < lines.count(); ++i) {
        const QVariant category = lines.at(i, 0), code = lines.at(i, 1);
        // Collected before the test for cancelled lines. A category whose lines are all cancelled
        // thus still gets its subtotal, with zeros, and its spacer.
        if (!category.isNull() && !categories.contains(category.toString())) categories << category.toString();
        if (lines.at(i, 4).toInt() != 0 || code.isNull()) continue;
        // Keyed by the item code alone and filled before the category test, so a line without a
        // category still counts for its item.
        Sums &s = sums[code.toString()];
        add(s.sold, lines.at(i, 5));
        add(s.given, lines.at(i, 6));
        add(s.total, lines.at(i, 8));
        if (!lines.at(i, 7).isNull()) s.amount = s.amount.value_or(Money()) + Money::fromVariant(lines.at(i, 7));
        if (category.isNull()) continue;
        const Item item{code.toString(), lines.at(i, 2), lines.at(i, 3)};
        QVector<Item> &list = items[category.toString()];
        if (!list.contains(item)) list << item;
    }
    std::sort(categories.begin(), categories.end());

    // Both lookup tables are read once up front, which spares a query per category or item inside
    // the loops.
    QHash<QString, QString> categoryNames;
    const Read names(db, u("SELECT 菜类代码, 菜类名称 FROM T_菜类库"), {});
    for (int i = 0; i < names.count(); ++i) categoryNames.insert(names.at(i, 0).toString(), names.at(i, 1).toString());
    QHash<QString, QVariant> costs;
    const Read dishes(db, u("SELECT 菜品代码, 成本 FROM T_菜品库"), {});
    for (int i = 0; i < dishes.count(); ++i) costs.insert(dishes.at(i, 0).toString(), dishes.at(i, 1));

    QVector<MakeMenuRow> out;
    for (int c = 0; c < categories.size(); ++c) {
        // Told before the category is worked on, so the positions run from 0 to one less than the
        // maximum. An empty function is allowed.
        if (progress) progress(c, int(categories.size()));
        const QString name = categoryNames.value(categories[c], QStringLiteral(""));
        QVector<Item> list = items.value(categories[c]);
        // Sorts by code, then name, then unit, so that the order doesn't depend on how the
        // database returned the groups.
        std::sort(list.begin(), list.end(), [](const Item &a, const Item &b) {
            if (a.code != b.code) return a.code < b.code;
            if (a.name.toString() != b.name.toString()) return a.name.toString() < b.name.toString();
            return a.unit.toString() < b.unit.toString();
        });
        qint64 sold = 0, given = 0, amount = 0, quantity = 0, cost = 0;
        for (const Item &item : list) {
            // Looked up by code, so two rows of one code under different names show the same
            // figures. A code without sums gives empty optionals.
            const Sums s = sums.value(item.code);
            MakeMenuRow row;
            row.category = name;
            row.item = item.name;
            row.unit = item.unit;
            row.sold = s.sold;
            row.given = s.given;
            row.total = s.total;
            row.amount = s.amount;
            sold += s.sold.value_or(0);
            given += s.given.value_or(0);
            // Each item's amount is rounded to a whole number before it is added. Two items of
            // 10.40 give 10 + 10 = 20 in the subtotal, although their exact sum is 20.80.
            amount += s.amount.value_or(Money()).wholeRounded();
            quantity += s.total.value_or(0);
            const QVariant unitCost = costs.value(item.code);
            // An item without a cost entry, or with a blank one, keeps an empty cost and adds
            // nothing to the subtotal. Multiplying in cents before dividing matters: 3 pieces at
            // 1.55 give 3 * 155 / 100 = 4, while dividing first would give 3.
            if (!unitCost.isNull() && !unitCost.toString().trimmed().isEmpty()) {
                // The quantity times the unit cost, cut toward zero.
                row.cost = s.total.value_or(0) * Money::fromVariant(unitCost).cents() / 100;
                cost += *row.cost;
            }
            out.push_back(row);
        }
        MakeMenuRow subtotal;
        subtotal.category = u("-------") + name + u("合计：");
        subtotal.sold = sold;
        subtotal.given = given;
        subtotal.amount = Money::fromYuan(amount);
        subtotal.total = quantity;
        subtotal.cost = cost;
        out.push_back(subtotal);
        MakeMenuRow spacer;
        spacer.category = QStringLiteral("");
        out.push_back(spacer);
    }
    return out;
}

void storeMakeMenuRows(QSqlDatabase db, const QString &station, const QVector<MakeMenuRow> &rows, Dataset *into)
{
    // Rows go in batches of one statement each, prepared once per batch size.
    constexpr int kBatch = 100;
    // The order of these columns must match the placeholders of each VALUES group below. 序号 is not
    // supplied here, yet the read back sorts by it.
    const QString columns = u("(菜类名称, 菜品名称, 单位, 买单数, 赠送数, 合计数, 成本, 出品金额, 站点)");
    auto opt = [](const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); };
    runInTransaction(db, [&] {
        // Just this station's rows are replaced, so stations can share the table. With no rows to
        // store, the delete still happens and the dataset opens empty.
        execSql(db, u("DELETE FROM T_出品汇总查询 WHERE 站点 = :s"), {{u("s"), station}});
        for (int start = 0; start < rows.size(); start += kBatch) {
            // The last batch takes what is left: 250 rows go as 100, 100 and 50, which makes two
            // different statement texts.
            const int n = qMin(kBatch, int(rows.size()) - start);
            QStringList values;
            QVariantMap p;
            for (int i = 0; i < n; ++i) {
                const MakeMenuRow &r = rows[start + i];
                const QString k = QString::number(i);
                // The row's number in the batch makes its eight placeholders unique, while :st is
                // shared by the whole batch. A full batch binds 801 values, so a larger kBatch has
                // to respect the database's parameter limit.
                values << u("(:c%1, :i%1, :u%1, :s%1, :g%1, :t%1, :k%1, :a%1, :st)").arg(k);
                p.insert(u("c") + k, r.category);
                p.insert(u("i") + k, r.item);
                p.insert(u("u") + k, r.unit);
                p.insert(u("s") + k, opt(r.sold));
                p.insert(u("g") + k, opt(r.given));
                p.insert(u("t") + k, opt(r.total));
                p.insert(u("k") + k, opt(r.cost));
                p.insert(u("a") + k, r.amount ? QVariant(r.amount->toString()) : QVariant());
            }
            p.insert(u("st"), station);
            execSql(db, u("INSERT INTO T_出品汇总查询 %1 VALUES %2").arg(columns, values.join(u(", "))), p);
        }
        into->setSql(u("SELECT 序号, 菜类名称, 菜品名称, 单位, 买单数, 赠送数, 合计数, 成本, 出品金额 FROM T_出品汇总查询 "
                       "WHERE 站点 = :s ORDER BY 序号"));
        into->clearParams();
        into->bind(u("s"), station);
        into->open();
    });
}

QString makeMenuClassTotalsSql()
{
    // Reads a view and not the line table, and leaves out cancelled lines. The caller binds :f and
    // :t to times, since the test is on 日期.
    return u("SELECT 消费类, SUM(数量) AS 数量, SUM(小计) AS 金额 FROM V_历史消费分类统计 "
             "WHERE 取消单否 = 0 AND 日期 >= :f AND 日期 <= :t GROUP BY 消费类 ORDER BY 消费类");
}

// ---- 数据库维护

const QList<CleanKind> &cleanKinds()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Statements run in the order listed: payment details are found through their
    // bills, so deleting the bills first would leave the subselect nothing to match. The third
    // value picks the window and must agree with the column the statements test, true for 日期 and
    // false for 查询日期.
    static const QList<CleanKind> kinds = {
        {u("帐单库"), u("正在删除帐单库以及相关库..."), false,
         {u("DELETE FROM T_历史帐单付款方式明细 WHERE 帐单号 IN "
            "(SELECT 帐单号 FROM T_历史帐单库 WHERE 查询日期 >= :f AND 查询日期 <= :t)"),
          u("DELETE FROM T_历史帐单库 WHERE 查询日期 >= :f AND 查询日期 <= :t")}},
        {u("预订信息"), u("正在删除预定信息库..."), false,
         {u("DELETE FROM T_预订事务 WHERE 查询日期 >= :f AND 查询日期 <= :t")}},
        {u("日营业汇总"), u("正在删除日营业汇总信息..."), false,
         {u("DELETE FROM T_历史日营业汇总统计表 WHERE 查询日期 >= :f AND 查询日期 <= :t")}},
        {u("转并台日志"), u("正在删除转并台日志..."), true,
         {u("DELETE FROM T_历史转并台日志 WHERE 日期 >= :f AND 日期 <= :t")}},
        // The production tickets of the window go with its lines, unless
        // they print a line of the open day.
        {u("消费明细"), u("正在删除消费明细信息..."), true,
         {u("DELETE FROM T_历史消费明细库 WHERE 日期 >= :f AND 日期 <= :t"),
          u("DELETE FROM T_出品小票 WHERE 出票时间 >= :f AND 出票时间 <= :t AND NOT EXISTS (SELECT 1 FROM T_出品小票明细 l "
            "JOIN T_消费明细库 d ON d.ID = l.明细ID WHERE l.小票ID = T_出品小票.ID)"),
          procs::deleteLeftTicketLinksSql()}},
        {u("公关业务明细"), u("正在删除公关业务明细..."), true,
         {u("DELETE FROM T_历史公关业务明细 WHERE 日期 >= :f AND 日期 <= :t")}},
        {u("系统操作日志"), u("正在删除系统操作日志..."), false,
         {u("DELETE FROM S_历史系统操作日志 WHERE 查询日期 >= :f AND 查询日期 <= :t")}},
    };
    return kinds;
}

Outcome cleanupRefusal(const QSqlDatabase &db, const QStringList &boxes, const QDate &from, const QDate &to)
{
    // An unfinished day close blocks each kind, so it is tested before the boxes are looked at.
    const QString closing = procs::unfinishedDayClose(db);
    if (!closing.isEmpty())
        return Outcome::refused(u("%1 的日结尚未完成，请先完成日结再删除历史数据。").arg(closing));
    // Compared with the box caption in cleanKinds; renaming it there alone would switch this test
    // off.
    if (boxes.contains(u("预订信息"))) {
        // Reservations have no history twin: those of the open day are live.
        const QString open = procs::businessDay(db);
        // Both sides are yyyy-MM-dd text, which sorts like the dates. If the open day is the 5th,
        // an end date of the 4th passes and the 5th is refused. A range with from after to matches
        // nothing and needs no refusal.
        if (from <= to && to.toString(QStringLiteral("yyyy-MM-dd")) >= open)
            return Outcome::refused(u("预订信息只能删除当前营业日(%1)之前的记录，请重新选择截至日期。").arg(open));
    }
    return Outcome::ok();
}

void cleanKind(QSqlDatabase db, const CleanKind &kind, const QDate &from, const QDate &to)
{
    // For the 1st to the 3rd a noon kind deletes from the 1st 12:00:00 to the 4th 12:00:00, the
    // other kinds the business dates 1 to 3.
    const DateWindow w = kind.noon ? noonWindow(from, to) : businessWindow(from, to);
    runInTransaction(db, [&] {
        // All statements of a kind succeed or fail together. Window values are bound just to
        // statements that contain :f, so a new statement that uses the window must name :f even if
        // it mainly tests :t.
        for (const QString &sql : kind.statements) execSql(db, sql, sql.contains(u(":f")) ? w.params() : QVariantMap{});
    });
}

} // namespace ktv::analysis
