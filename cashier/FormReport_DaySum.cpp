/*
 * Builds the day's business report and two plain lists, the room move log and the void bills,
 * shows the chosen one in a grid and prints it. BuildDaySumRows turns one ordered pass over bills
 * and payment lines into rows: the bill columns, the ten fixed pay types, then the pay types the
 * venue added, with a total row at the end. The window's constructor picks the report by number,
 * loads the data module's dataset, designs the page, and only then attaches the grid and the
 * report to that dataset. Page columns find their values by field name, so names in the rows and
 * on the page must agree.
 */
#include "cashier/FormReport_DaySum.h"
#include "cashier/DataModule.h"
#include "database/procs/Payments.h"
#include "platform/Db.h"
#include "shared/FormProgress.h"
#include "cashier/ufrmReportBase.h"
#include "platform/Money.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <memory>

namespace ktv::cashier {
using namespace ktv::shared;

using namespace report;

namespace {
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// The pay types every report shows, in the order of their columns.
const QStringList kPayColumns = {u("现金"), u("信用卡"), u("支票"), u("现金支票"), u("会员卡"),
                                 u("签单"),  u("记帐"),   u("公司数"), u("跑单"),    u("挂账")};

// BillCol indexes this list, from cBill = 0 to cApprover = 11, so a column is added or moved in
// both at once. The list's size, 12, is also where the pay columns start in a row.
const QStringList kBillColumns = {u("帐单号"), u("房台名称"), u("收银员姓名"), u("订位人姓名"), u("折扣率"), u("折扣金额"),
                                  u("赠送金额"), u("实收金额"), u("应收金额"), u("最低消费"), u("凭证号"), u("核准人")};
enum BillCol { cBill, cRoom, cCashier, cBooker, cRate, cDiscount, cGift, cReceived, cDue, cMinimum, cVoucher, cApprover };

// The bill column a payment line of a type names on its row: the voucher
// (the remark of a credit card, the card of a member card) or the approver.
enum class Names { Nothing, Remark, Card, Signer, Guarantor, Host };
Names namedBy(const QString &payType)
{
    // 记帐 and 挂账 both name the guarantor. A type missing here, such as 现金 or 支票, falls to Nothing
    // and leaves the voucher and approver as they are.
    static const QHash<QString, Names> names = {{u("信用卡"), Names::Remark}, {u("会员卡"), Names::Card},
                                                {u("签单"), Names::Signer},   {u("记帐"), Names::Guarantor},
                                                {u("挂账"), Names::Guarantor}, {u("公司数"), Names::Host}};
    return names.value(payType, Names::Nothing);
}

// The sums of one bill's payment lines by pay type, written to its row
// once its last line is read.
struct BillPay {
    QVector<Money> sums;
    // Only these types are written to the row, so a type without a line stays a null cell, while a
    // type whose lines add up to zero shows a zero.
    QVector<int> met;                           // the types with a line, in the order met
    explicit BillPay(int types) : sums(types) {}
    void add(int type, Money amount)
    {
        // A type must be listed once: writeTo clears its sum after writing, so a second entry
        // would overwrite the cell with zero.
        if (!met.contains(type)) met << type;
        sums[type] += amount;
    }
    // Moves the sums into the row at base + column[type], adds them to the column totals, and
    // empties itself so that the same object serves the next bill. Calling it with nothing met
    // changes nothing.
    void writeTo(QVector<QVariant> &row, int base, const QVector<int> &column, QVector<Money> &totals)
    {
        for (int t : std::as_const(met)) {
            row[base + column[t]] = sums[t].toString();
            totals[column[t]] += sums[t];
            sums[t] = Money();
        }
        met.clear();
    }
};
} // namespace

// Reads the closed bills (status 1), one row each, sorted by room name with the total row last.
// The statement delivers a bill once per payment line, so the loop separates what is taken once
// per bill from what is taken per line. progress may be empty. A statement that fails goes to
// throwSqlError.
DaySumRows BuildDaySumRows(const QSqlDatabase &db, int reportNo, const QString &cashierCode,
                           const std::function<void(int, int)> &progress)
{
    // One statement reads the bills with their payment lines, so the report
    // sees one consistent state of the day.
    QString sql = u("SELECT b.帐单号, b.房台名称, b.收银员姓名, b.订位人姓名, b.折扣率, b.折扣金额, b.赠送金额, b.实收金额, "
                    "b.应收金额, b.最低消费金额, b.备注, b.会员卡编号, b.签单人, b.记帐保证人, b.公司数接待人, "
                    "p.付款方式名称, p.付款金额, t.付款方式代码, p.汇率 "
                    "FROM T_帐单库 b "
                    "LEFT JOIN T_帐单付款方式明细 p ON p.帐单号 = b.帐单号 "
                    "LEFT JOIN T_付款方式 t ON t.付款方式名称 = p.付款方式名称 "
                    "WHERE b.帐单状态代码 = 1 AND b.收入类别 = :cls");
    // Report 3 takes bills with 收入类别 1; the other numbers take 0.
    QVariantMap params{{QStringLiteral(":cls"), reportNo == 3 ? 1 : 0}};
    if (reportNo == 1) {
        // Report 1 alone is narrowed to one cashier. The condition and its value are added
        // together, so that no placeholder is left unbound and no value lacks its placeholder.
        sql += u(" AND b.收银员代码 = :code");
        params.insert(QStringLiteral(":code"), cashierCode);
    }
    // The loop below starts a new row when the bill number changes, so a bill's lines must arrive
    // next to each other. The payment ID settles which line comes last when several name the same
    // column.
    sql += u(" ORDER BY b.帐单号, p.ID");

    QSqlQuery q(db);
    // Rows can be read only once in this mode, so everything needed is collected in the single
    // loop below.
    q.setForwardOnly(true);
    // Asks the driver for numbers as strings rather than doubles, so amounts reach Money without
    // binary rounding.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) q.bindValue(it.key(), it.value());
    if (!q.exec()) throwSqlError(q.lastError(), sql);

    // Pay types by column: the fixed ones, then those the venue added in the
    // order they are met, with their codes and what they name on the row.
    const int fixed = int(kPayColumns.size());
    QHash<QString, int> typeColumn;
    QVector<Names> typeNames;
    // Gives each fixed type the same index in typeColumn, typeNames and the pay columns. Types met
    // later continue from 10.
    for (int k = 0; k < fixed; ++k) {
        typeColumn.insert(kPayColumns[k], k);
        typeNames << namedBy(kPayColumns[k]);
    }
    // Both lists are indexed by the type's number less the fixed count: type 10 is entry 0.
    QStringList extraNames, extraCodes;
    // The lines of the venue's pay types: their columns are known once
    // every type is met.
    struct ExtraLine { int bill, type; Money amount; };
    QVector<ExtraLine> extraLines;

    // Each bill's row is made as its first line is read; its pay columns
    // are written after its last.
    const int payBase = int(kBillColumns.size());
    QVector<QVector<QVariant>> made;
    // The fixed types are already numbered in column order, so their map is the identity. writeTo
    // takes a map because the added types are sorted after they are met.
    QVector<int> fixedColumn(fixed);
    std::iota(fixedColumn.begin(), fixedColumn.end(), 0);
    BillPay billPay(fixed);
    Money tDiscount, tGift, tDue, tReceived;
    QVector<Money> tPay(fixed);
    // Rooms in the order met, and each bill's room among them.
    QHash<QString, int> roomIndex;
    // Runs parallel to made: entry i is the room of bill i, first as its number in the order met,
    // later as its rank by name.
    QVector<int> billRoom;
    QString current;
    // Reads a column of the current record as money and, if given a total, adds to it. It belongs
    // in the new-bill branch only: a bill paid in three lines comes three times, and its discount
    // would otherwise be totalled three times.
    auto money = [&q](int c, Money *total = nullptr) {
        const Money m = Money::fromVariant(q.value(c));
        if (total) *total += m;
        return m.toString();
    };
    while (q.next()) {
        const QString no = q.value(0).toString();
        if (made.isEmpty() || no != current) {
            // The previous bill is complete now. Its sums have to be written before the next row
            // is appended, while it is still the last one.
            if (!made.isEmpty()) billPay.writeTo(made.last(), payBase, fixedColumn, tPay);
            current = no;
            // Makes a row of 12 + 10 = 22 null cells.
            made.emplace_back(payBase + fixed);
            QVector<QVariant> &row = made.last();
            const QString room = q.value(1).toString();
            row[cBill] = no;
            row[cRoom] = room;
            row[cCashier] = q.value(2);
            row[cBooker] = q.value(3);
            const QVariant rate = q.value(4);
            // A null rate leaves its cell null instead of becoming 0.
            if (!rate.isNull()) row[cRate] = rate.toInt();
            row[cDiscount] = money(5, &tDiscount);
            row[cGift] = money(6, &tGift);
            row[cReceived] = money(7, &tReceived);
            row[cDue] = money(8, &tDue);
            row[cMinimum] = money(9);
            row[cVoucher] = QString();
            row[cApprover] = QString();
            auto it = roomIndex.constFind(room);
            // The size before the insertion becomes the room's number, so rooms count 0, 1, 2 in
            // the order met.
            if (it == roomIndex.cend()) it = roomIndex.insert(room, int(roomIndex.size()));
            billRoom << *it;
        }
        const QString type = q.value(15).toString().trimmed();
        // The left join yields one record with a null pay type for a bill without payment lines.
        // Its row has been made above and stays, with empty pay cells.
        if (type.isEmpty()) continue;
        auto it = typeColumn.constFind(type);
        // The first type not among the fixed ones gets number 10. typeNames, extraNames and
        // extraCodes grow together here, which keeps their indexes in step.
        if (it == typeColumn.cend()) {
            it = typeColumn.insert(type, int(typeNames.size()));
            typeNames << Names::Nothing;
            extraNames << type;
            extraCodes << QString();
        }
        // A line for which paidAtRate gives no amount counts as zero, yet its type still counts as
        // met.
        const Money amount = procs::paidAtRate(q.value(16), q.value(18)).value_or(Money());
        if (*it < fixed) {
            billPay.add(*it, amount);       // every line of a type counts
        } else {
            // Stays empty for a type that T_付款方式 does not list; the sort below puts such types
            // last.
            extraCodes[*it - fixed] = q.value(17).toString().trimmed();
            // The lines are stored in bill order, which the grouping further down relies on.
            extraLines.push_back({int(made.size()) - 1, *it - fixed, amount});
        }
        // Every row repeats its bill's columns: the one this line names is read here.
        QVector<QVariant> &row = made.last();
        // A later line overwrites an earlier one: with a credit card line followed by a member
        // card line, the voucher shows the member card.
        switch (typeNames[*it]) {
        case Names::Remark: row[cVoucher] = q.value(10).toString().trimmed(); break;
        case Names::Card: row[cVoucher] = q.value(11).toString().trimmed(); break;
        case Names::Signer: row[cApprover] = q.value(12).toString().trimmed(); break;
        case Names::Guarantor: row[cApprover] = q.value(13).toString().trimmed(); break;
        case Names::Host: row[cApprover] = q.value(14).toString().trimmed(); break;
        case Names::Nothing: break;
        }
    }
    // The last bill has no successor to trigger the write in the loop, so its pay columns are
    // filled here.
    if (!made.isEmpty()) billPay.writeTo(made.last(), payBase, fixedColumn, tPay);
    q.finish();

    DaySumRows out;
    out.payColumns = kPayColumns;
    // Pay types the venue added: by their code, those no longer listed last,
    // by name among equals. Their columns follow the fixed ones.
    if (!extraNames.isEmpty()) {
        QVector<int> extras(extraNames.size());
        std::iota(extras.begin(), extras.end(), 0);
        // If just one code is empty, the type that has a code comes first. Codes compare as text,
        // so "10" sorts before "9".
        std::sort(extras.begin(), extras.end(), [&](int a, int b) {
            const QString &ca = extraCodes[a], &cb = extraCodes[b];
            if (ca.isEmpty() != cb.isEmpty()) return cb.isEmpty();
            if (ca != cb) return ca < cb;
            return extraNames[a] < extraNames[b];
        });
        QVector<int> column(extraNames.size());     // met order -> column among the extras
        for (int k = 0; k < extras.size(); ++k) {
            out.payColumns << extraNames[extras[k]];
            // This inverts the sort. If the type met first has code 12 and the second code 11,
            // extras is {1, 0}: the second goes to column 0 and the first to column 1.
            column[extras[k]] = k;
        }
        const int extraBase = payBase + fixed;
        // Widens the rows with null cells before writeTo indexes into them, and keeps them as long
        // as the list of fields.
        for (QVector<QVariant> &row : made) row.resize(extraBase + extras.size());
        QVector<Money> tExtra(extras.size());
        BillPay extraPay(int(extras.size()));
        for (int i = 0; i < extraLines.size(); ++i) {
            const ExtraLine &l = extraLines[i];
            extraPay.add(l.type, l.amount);
            // A bill's lines lie together, so its sums are written when the next line belongs to
            // another bill or there is none.
            if (i + 1 == extraLines.size() || extraLines[i + 1].bill != l.bill)
                extraPay.writeTo(made[l.bill], extraBase, column, tExtra);
        }
        // The totals now follow the order of payColumns, fixed types first, as the total row
        // needs.
        tPay << tExtra;
    }
    out.fields = kBillColumns + out.payColumns;

    // Bills by room name, each room's in bill order: the rooms sorted, then
    // the bills counted into their room's place.
    QVector<int> rooms(roomIndex.size());
    std::iota(rooms.begin(), rooms.end(), 0);
    // Holds pointers to the keys inside roomIndex, so that hash must not change until the sort is
    // done.
    QVector<const QString *> roomName(roomIndex.size());
    for (auto it = roomIndex.cbegin(); it != roomIndex.cend(); ++it) roomName[it.value()] = &it.key();
    std::sort(rooms.begin(), rooms.end(), [&roomName](int a, int b) { return *roomName[a] < *roomName[b]; });
    QVector<int> start(rooms.size() + 1, 0);
    {
        QVector<int> rank(rooms.size());
        for (int r = 0; r < rooms.size(); ++r) rank[rooms[r]] = r;
        // Replaces each bill's room number by the room's place in the sorted names.
        for (int &r : billRoom) r = rank[r];
    }
    // A counting sort that keeps bill order within a room. For bills of rank 1, 0, 1 the counts
    // are {0, 1, 2} and the running sums {0, 1, 3}, so room 1 starts at place 1.
    for (int r : billRoom) ++start[r + 1];
    for (int r = 0; r < rooms.size(); ++r) start[r + 1] += start[r];
    const int count = int(made.size());
    QVector<int> order(count);
    // Each bill takes its room's next free place and moves it on. In the example above, order
    // becomes {1, 0, 2}.
    for (int i = 0; i < count; ++i) order[start[billRoom[i]]++] = i;

    out.rows.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        if (progress) progress(i, count);
        // order names each bill once, so a row is moved out only once; made is not read after
        // this.
        out.rows.push_back(std::move(made[order[i]]));
    }
    if (progress) progress(count, count);

    // Added even when there are no bills. It is as wide as the field list, and cells not set below
    // stay null.
    out.rows.emplace_back(int(out.fields.size()));
    QVector<QVariant> &total = out.rows.back();
    // The printed page recognises the total row by this text in the room column, see
    // DesignDayReport.
    total[cRoom] = u("合计：");
    total[cDiscount] = tDiscount.toString();
    total[cGift] = tGift.toString();
    total[cDue] = tDue.toString();
    total[cReceived] = tReceived.toString();
    for (int k = 0; k < tPay.size(); ++k) total[payBase + k] = tPay[k].toString();
    return out;
}

// ---- window

TfrmReport_DaySum::TfrmReport_DaySum(QWidget *owner, int reportNo) : KDialog(owner), ReportNo(reportNo)
{
    setObjectName(QStringLiteral("TfrmReport_DaySum"));
    setWindowTitle(QStringLiteral("日营业汇总"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    DBGridOrderedMenu = new QTableView(this);
    DBGridOrderedMenu->setObjectName(QStringLiteral("DBGridOrderedMenu"));
    DBGridOrderedMenu->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridOrderedMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridOrderedMenu->verticalHeader()->setDefaultSectionSize(22);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    BitBtn5 = new QPushButton(QStringLiteral("打印报表"), Panel1);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn4 = new QPushButton(QStringLiteral("关闭"), Panel1);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    auto *bl = new QHBoxLayout(Panel1);
    bl->addStretch(1);
    bl->addWidget(BitBtn5);
    bl->addWidget(BitBtn4);
    auto *l = new QVBoxLayout(this);
    l->addWidget(DBGridOrderedMenu, 1);
    l->addWidget(Panel1);
    setFixedSize(1000, 640);
    // Without an owner the window is centred on the primary screen. rect() gives the final size
    // only after setFixedSize.
    if (!owner)
        if (const QScreen *s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());

    // The design methods called below write into this report, so it is created before the report
    // number is looked at.
    QuickRep1 = new report::Report(this, QStringLiteral("QuickRep1"));
    Dataset *ds = DMod->ADOQueryRoomDayReport;
    ds->setDatabase(DMod->ADOConnection);
    // Numbers 4 and 5 are plain lists taken straight from a query; the others are built as a day
    // report.
    if (reportNo == 4) {
        setWindowTitle(QStringLiteral("转并台日至查询"));
        DMod->RunQuery(ds, u("SELECT 操作类型, 日期, 源房台名称, 源房台区域, 源房台类型, 目标房台名称, 目标房台区域, "
                             "目标房台类型, 操作员姓名 FROM T_转并台日志 ORDER BY 日期, ID"),
                       true);
        DesignListReport(windowTitle(), {{u("操作类型"), 16}, {u("日期"), 34}, {u("源房台名称"), 22}, {u("源房台区域"), 20},
                                         {u("源房台类型"), 18}, {u("目标房台名称"), 22}, {u("目标房台区域"), 20},
                                         {u("目标房台类型"), 18}, {u("操作员姓名"), 18}});
    } else if (reportNo == 5) {
        setWindowTitle(QStringLiteral("作废帐单查询"));
        DMod->RunQuery(ds, u("SELECT * FROM T_帐单库 WHERE 帐单状态代码 = 2 ORDER BY 帐单号"), true);
        DesignListReport(windowTitle(), {{u("帐单号"), 26}, {u("房台名称"), 24}, {u("开台时间"), 32}, {u("结算时间"), 32},
                                         {u("应收金额"), 20}, {u("收银员姓名"), 18}, {u("备注"), 40}});
    } else {
        BuildDaySumReport(reportNo);
    }
    // Made after the dataset is filled, so that the columns can be sized to their contents.
    DataSourceRoomDayReport = new TReportGridModel(ds, this);
    DataSourceRoomDayReport->setObjectName(QStringLiteral("DataSourceRoomDayReport"));
    DBGridOrderedMenu->setModel(DataSourceRoomDayReport);
    DBGridOrderedMenu->resizeColumnsToContents();
    // Whole headers with a margin, not flush against their neighbours.
    QHeaderView *head = DBGridOrderedMenu->horizontalHeader();
    for (int c = 0; c < head->count(); ++c) head->resizeSection(c, head->sectionSize(c) + 12);
    QuickRep1->setDataset(ds);

    connect(BitBtn5, &QPushButton::clicked, this, &TfrmReport_DaySum::BitBtn5Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmReport_DaySum::BitBtn4Click);
}

void TfrmReport_DaySum::BuildDaySumReport(int n)
{
    // The unique_ptr removes the progress window on return and also when the row builder throws.
    std::unique_ptr<TfrmProgress> progress(new TfrmProgress(nullptr));
    progress->showNow();
    const DaySumRows rows = BuildDaySumRows(DMod->ADOConnection, n, DMod->UserID, [&](int pos, int max) {
        // The maximum is set before the position and only when it changes; the builder passes the
        // same bill count throughout.
        if (progress->ProgressBar->maximum() != max) progress->ProgressBar->setMaximum(max);
        progress->setPosition(pos);
    });
    // The rows go in first, then the page is designed, since its 其他 column depends on the pay
    // types found.
    DMod->ADOQueryRoomDayReport->setData(rows.fields, rows.rows);
    DesignDayReport(rows.payColumns);
}

void TfrmReport_DaySum::BitBtn5Click() { QuickRep1->print(); }
void TfrmReport_DaySum::BitBtn4Click() { done(mrOk); }

// The day report page: A4 portrait, margins top 8, bottom 10, left 10,
// right 8 mm; a boxed head and a boxed line per row. Pay types without a
// column of their own on the page add up under "其他".
void TfrmReport_DaySum::DesignDayReport(const QStringList &payColumns)
{
    Report &r = *QuickRep1;
    r.setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(10, 8, 8, 10));
    r.font = pixelFont(11);
    r.title = ReportNo == 3 ? u("Dellmere大厅散台日营业报表") : u("Dellmere包房日营业报表");
    const double w = r.contentWidth();

    // px is a relative width, scaled to the page below. Group 0 has a head of full height, 1
    // stands under the payment heading and 2 under the totals heading. An empty field marks the
    // computed column.
    struct Col { const char *head; const char *field; double px; bool number; int group; };
    const Col cols[] = {
        {"房台号", "房台名称", 56, false, 0}, {"订位人", "订位人姓名", 43, false, 0}, {"收银员", "收银员姓名", 44, false, 0},
        {"折扣率", "折扣率", 36, true, 0},    {"折扣额", "折扣金额", 48, true, 0},    {"赠送额", "赠送金额", 48, true, 0},
        {"跑单", "跑单", 48, true, 0},        {"签单", "签单", 48, true, 1},          {"公司数", "公司数", 48, true, 1},
        {"记帐", "记帐", 48, true, 1},        {"会员卡", "会员卡", 50, true, 1},      {"现金", "现金", 50, true, 1},
        {"信用卡", "信用卡", 50, true, 1},    {"其他", "", 48, true, 1},              {"实收", "实收金额", 50, true, 2},
        {"合计", "应收金额", 50, true, 2}};
    double totalPx = 0;
    for (const Col &c : cols) totalPx += c.px;
    // The widths add up to 765. With 192 mm between the margins (210 - 10 - 8) the factor is about
    // 0.251, and the room's 56 becomes about 14 mm.
    const double k = w / totalPx;     // the columns fill the width between the margins

    QStringList printed;
    for (const Col &c : cols) printed << QString::fromUtf8(c.field);
    // Among the fixed types these are 支票, 现金支票 and 挂账; the types the venue added join them.
    QStringList others;
    for (const QString &p : payColumns)
        if (!printed.contains(p)) others << p;

    r.titleBand.enabled = true;
    r.titleBand.height = 16;
    r.titleBand.addText(QRectF(0, 0, w, 10), r.title, Qt::AlignCenter).setName(QStringLiteral("QRLabelTitle"))
        .setFont(pixelFont(24, true));
    r.titleBand.addSystem(QRectF(w - 70, 10, 70, 5), SystemData::DateTime, u("打印时间："), Qt::AlignRight | Qt::AlignVCenter);

    r.columnHeader.enabled = true;
    r.columnHeader.height = 11;
    r.detail.height = 5.5;
    // A start of -1 means the group has no column yet. The heading spans from the first column's
    // start to the last one's end, so the columns of a group must stand side by side in cols.
    double x = 0, groupStart[3] = {-1, -1, -1}, groupEnd[3] = {0, 0, 0};
    for (const Col &c : cols) {
        const double cw = c.px * k;
        const QString head = QString::fromUtf8(c.head), field = QString::fromUtf8(c.field);
        if (c.group == 0) {
            r.columnHeader.addText(QRectF(x, 0, cw, 11), head, Qt::AlignCenter).setFrame(Frame::box());
        } else {
            r.columnHeader.addText(QRectF(x, 5.5, cw, 5.5), head, Qt::AlignCenter).setFrame(Frame::box());
            if (groupStart[c.group] < 0) groupStart[c.group] = x;
            groupEnd[c.group] = x + cw;
        }
        const Qt::Alignment a = (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        if (field.isEmpty()) {
            // The list is captured by value, because the function runs at printing time, when this
            // method has returned. Null and empty cells are skipped, and the cell stays blank if
            // none holds an amount.
            r.detail.addComputed(QRectF(x, 0, cw, 5.5), [others](const Context &ctx) {
                    Money sum;
                    bool any = false;
                    for (const QString &f : others) {
                        const QVariant v = ctx.value(f);
                        if (v.isNull() || v.toString().isEmpty()) continue;
                        sum += Money::fromVariant(v);
                        any = true;
                    }
                    return any ? sum.toString() : QString();
                }, a)
                .setFrame(Frame::box()).shrink().setName(QStringLiteral("QRExprOther"));
        } else {
            // 折扣率 is right-aligned like the amounts but is a rate, so it is kept out of the money
            // format.
            r.detail.addField(QRectF(x, 0, cw, 5.5), field, a)
                .setFormat(c.number && field != u("折扣率") ? Format::Money : Format::Auto)
                .setFrame(Frame::box())
                .shrink();
        }
        x += cw;
    }
    // The group headings come after the loop, when the extent of each group is known. They fill
    // the upper 5.5 mm that the column heads of these groups leave free.
    r.columnHeader.addText(QRectF(groupStart[1], 0, groupEnd[1] - groupStart[1], 5.5), u("付 款 方 式"), Qt::AlignCenter)
        .setFrame(Frame::box());
    r.columnHeader.addText(QRectF(groupStart[2], 0, groupEnd[2] - groupStart[2], 5.5), u("合 计 金 额"), Qt::AlignCenter)
        .setFrame(Frame::box());
    // The total row stands out.
    for (Item &it : r.detail.items)
        it.onPrint = [](const Context &ctx, Item &item) {
            // The text must stay the same as the label BuildDaySumRows writes into the total row,
            // or that row prints like the others.
            if (ctx.text(u("房台名称")) == u("合计：")) item.font.setBold(true);
        };

    r.pageFooter.enabled = true;
    r.pageFooter.height = 7;
    r.pageFooter.addSystem(QRectF(0, 1, w, 5), SystemData::PageNumber, u("页码:"), Qt::AlignCenter);
}

// The page of the move log and the void bills: their own columns, in mm.
void TfrmReport_DaySum::DesignListReport(const QString &title, const QList<QPair<QString, double>> &columns)
{
    // The widths are used as given, without scaling, so the caller has to keep their sum within
    // the 192 mm between the margins. The move log takes 188 and the void bills 192.
    Report &r = *QuickRep1;
    r.setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(10, 8, 8, 10));
    r.font = pixelFont(11);
    r.title = title;
    const double w = r.contentWidth();
    r.titleBand.enabled = true;
    r.titleBand.height = 16;
    r.titleBand.addText(QRectF(0, 0, w, 10), title, Qt::AlignCenter).setName(QStringLiteral("QRLabelTitle"))
        .setFont(pixelFont(24, true));
    r.titleBand.addSystem(QRectF(w - 70, 10, 70, 5), SystemData::DateTime, u("打印时间："), Qt::AlignRight | Qt::AlignVCenter);
    r.columnHeader.enabled = true;
    r.columnHeader.height = 6;
    r.detail.height = 5.5;
    double x = 0;
    for (const auto &c : columns) {
        // The column's name decides its format: 应收金额 ends in 金额 and is printed right-aligned as
        // money, the rest left-aligned as they are.
        const bool number = c.first.endsWith(u("金额"));
        r.columnHeader.addText(QRectF(x, 0, c.second, 6), c.first, Qt::AlignCenter).setFrame(Frame::box());
        r.detail.addField(QRectF(x, 0, c.second, 5.5), c.first, (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)
            .setFormat(number ? Format::Money : Format::Auto)
            .setFrame(Frame::box())
            .shrink();
        x += c.second;
    }
    r.pageFooter.enabled = true;
    r.pageFooter.height = 7;
    r.pageFooter.addSystem(QRectF(0, 1, w, 5), SystemData::PageNumber, u("页码:"), Qt::AlignCenter);
}

} // namespace ktv::cashier
