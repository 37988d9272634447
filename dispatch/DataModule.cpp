/*
 * Takes one department's order lines from 刚落单 through 待出品 to 已出品 and prints tickets for them.
 * DataModuleCreate comes first: it connects, logs on and sets OutMarkDept and HostName, by which
 * the statements pick lines and tickets. New lines are read as groups, claimed and given a stored
 * ticket in one transaction; printing works later from the stored text, so a ticket that was not
 * printed can be found again. Confirming output stores its tickets the same way and can also
 * charge the runner. The daily summary is rebuilt from the same lines.
 */
#include "dispatch/DataModule.h"
#include "database/procs/ProductionProcs.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/Statements.h"
#include "platform/print/PrintService.h"
#include "shared/FormLogon.h"
#include "shared/StationMessages.h"
#include "shared/cards/CardRoutines.h"
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <cstdlib>

namespace ktv::dispatch {
using namespace ktv::shared;

TDMod *DMod = nullptr;

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// A claim or confirmation that found its lines taken: nothing of it is kept.
struct Taken {};
// Thrown inside ConfirmOutput's transaction to abandon it; the reason reaches the caller as the
// outcome.
struct Refused {
    QString reason;
};

// The dataset must stand on a row and hold every column named here, so the selects in
// ReadNewGroups and readLines have to change together with this list.
TicketRow rowOf(const Dataset &ds)
{
    TicketRow r;
    r.billNo = ds.field(S("帐单号")).asTrimmed();
    r.roomName = ds.field(S("房台名称")).asTrimmed();
    r.ordererName = ds.field(S("点菜人姓名")).asTrimmed();
    r.itemName = ds.field(S("菜品名称")).asTrimmed();
    r.quantity = ds.field(S("数量")).asInt64();
    r.unit = ds.field(S("单位")).asTrimmed();
    r.price = ds.field(S("单价")).asMoney();
    r.amount = ds.field(S("金额")).asMoney();
    r.giverName = ds.field(S("提赠人姓名")).asTrimmed();
    r.ulType = ds.field(S("提赠方式代码")).asInt();
    // The only text taken untrimmed.
    r.demand = ds.field(S("出品要求")).asString();
    return r;
}

const char *const kTicketTitle = "出品小票";
} // namespace

// Gives the table expression for a SELECT or an UPDATE. INDEXED BY makes SQLite use the named
// index or fail the statement, so the WHERE clause of the caller has to include the condition of
// that partial index. PostgreSQL has no such clause and gets the bare table name.
QString linesIn(const QSqlDatabase &db, const char *partialIndex)
{
    if (isPostgres(db)) return S("T_消费明细库");
    return S("T_消费明细库 INDEXED BY ") + QLatin1String(partialIndex);
}

void testStopPoint(const char *point)
{
    // _Exit ends the process at once, without destructors, much like a crash. "claim" lies after a
    // claim is committed, and "print" lies between printing a ticket and marking it printed.
    if (qEnvironmentVariable("KTV_TEST_STOP_AFTER") == QLatin1String(point)) std::_Exit(9);
}

TDMod::TDMod(QObject *parent) : TDModCore(parent)
{
    setObjectName(QStringLiteral("DMod"));
    // The first module made becomes the global one and a second leaves it alone; the destructor
    // likewise clears the pointer only for its own instance.
    if (!DMod) DMod = this;
    MessageTitle = S("Travok娱乐管理");
    auto query = [this](const char *name) { return new Dataset(this, QString::fromLatin1(name)); };
    ADOQuerySum = query("ADOQuerySum");
    ADOQueryPrint = query("ADOQueryPrint");
    ADOQueryHis = query("ADOQueryHis");
    ADOQueryCancelOrderMenu = query("ADOQueryCancelOrderMenu");
    ADOQueryReport = query("ADOQueryReport");
    ADOQueryTemp1 = query("ADOQueryTemp1");
    ADOStoredProcCreateMaxOutMakeMenuNo = new StoredProc(QSqlDatabase(), S("usp_CreateMaxOutMakeMenuNo"), this,
                                                         S("ADOStoredProcCreateMaxOutMakeMenuNo"));
}

TDMod::~TDMod()
{
    if (DMod == this) DMod = nullptr;
}

// A returned value means that the start is over: the code from connecting, or -1 after a cancelled
// logon. nullopt means the module is ready, with the station's settings and the system options
// loaded.
std::optional<int> TDMod::DataModuleCreate()
{
    if (const std::optional<int> rc = ConnectOrAskServer()) return rc;
    {
        TfrmLogon logon(nullptr, 2, this);
        if (dlg::showModal(&logon) == mrCancel) return -1;
    }
    LoadLocalConfig();
    LoadSysOptions(SysOpt);
    return std::nullopt;
}

// An entry that is missing takes the default given beside it, so a station without any settings
// works for department 000002.
void TDMod::LoadLocalConfig()
{
    const QString s = S("LocalRunCfg");
    const IniFile f(etcPath(S("Sorvent_Local.config")));
    // A stored picker entry ("000003 | 水果房") gives its code.
    OutMarkDept = f.readString(s, S("OutMarkDept"), S("000002")).left(6);
    PrintOption = f.readInteger(s, S("PrintOption"), 0);
    CardType = f.readInteger(s, S("CardType"), 0);
    ICDrvPort = f.readInteger(s, S("ICDrvPort"), 0);
    ICDrvBaud = f.readInteger(s, S("ICDrvBaud"), 115200);
    UseICCardDev = f.readInteger(s, S("UseICCardDev"), 0) == 1;
    // Tickets are stored and searched under this name, cut to 64 characters. A station that is
    // renamed no longer finds the unprinted tickets it stored before.
    HostName = stationComputerName();
}

// ---- tickets

QString TDMod::CreateMaxOutMakeMenuNo()
{
    return procs::takeTicketNumber(ADOConnection, OutMarkDept);
}

QString TDMod::BuildTicketText(const QList<TicketRow> &rows, const QString &roomName, const QString &ordererName,
                               const QString &runnerName, QString *number)
{
    // The number is taken before the text is built because it is printed in it. Each call takes
    // another number, so a ticket's text should be built once and stored.
    const QString no = CreateMaxOutMakeMenuNo();
    if (number) *number = no;
    return newOrderTicketText(rows, no, roomName, ordererName, runnerName, Clock::now());
}

// Stores the ticket as not yet printed, links it to its lines and returns its ID. The callers run
// it in the transaction that claims or confirms the lines, so a ticket and the state of its lines
// are kept or dropped together.
qint64 TDMod::storeTicket(const QString &number, const QString &text, const QList<qint64> &lines)
{
    const qint64 id = scalar(ADOConnection,
                             S("INSERT INTO T_出品小票 (部门代码, 小票号, 站点, 小票内容, 出票时间, 已打印否) "
                               "VALUES (:d, :n, :s, :t, :w, 0) RETURNING ID"),
                             {{S("d"), OutMarkDept}, {S("n"), number}, {S("s"), HostName.left(64)}, {S("t"), text},
                              {S("w"), Clock::nowStamp()}})
                          .toLongLong();
    // inList adds its own parameters to p beside the ticket ID. The links are selected from the
    // line table, so an id that is no longer there gets none.
    QVariantMap p{{S("t"), id}};
    execSql(ADOConnection,
            S("INSERT INTO T_出品小票明细 (小票ID, 明细ID) SELECT DISTINCT CAST(:t AS BIGINT), ID FROM T_消费明细库 WHERE ")
                + inList(ADOConnection, S("ID"), S("ids"), lines, p),
            p);
    return id;
}

// Returns true once the ticket is printed and marked, and false when it was dropped because its
// lines are gone. A print error is passed on, with the ticket still unmarked for a later attempt.
bool TDMod::PrintStoredTicket(const StoredTicket &ticket)
{
    Dataset q(ADOConnection);
    q.setSql(S("SELECT t.小票号, t.出票时间, CASE WHEN %1 THEN 1 ELSE 0 END FROM T_出品小票 t WHERE t.ID = :id")
                 .arg(QString::fromUtf8(procs::kTicketLinesGone)));
    q.bind(S("id"), ticket.id);
    // A ticket whose own row is missing takes the same path as one whose lines are gone; its
    // number then comes from the caller's copy.
    if (q.open() == 0 || q.valueAt(0, 2).toInt() == 1) {
        // Its lines went to history with a day close (or were deleted): a
        // ticket for them would send out an order nobody waits for.
        const QString number = q.recordCount() ? q.valueAt(0, 0).toString().trimmed() : ticket.number;
        const QString when = q.recordCount() ? q.valueAt(0, 1).toString().trimmed() : QString();
        // Both deletes share a transaction, so no links remain without their ticket.
        runInTransaction(ADOConnection, [&] {
            execSql(ADOConnection, S("DELETE FROM T_出品小票 WHERE ID = :id"), {{S("id"), ticket.id}});
            execSql(ADOConnection, S("DELETE FROM T_出品小票明细 WHERE 小票ID = :id"), {{S("id"), ticket.id}});
        });
        // Remembered for TakeDroppedTickets. Number 15 alone reads "小票号 15"; when the time is
        // known it follows in brackets.
        m_dropped << S("小票号 ") + (when.isEmpty() ? number : S("%1 (%2)").arg(number, when));
        return false;
    }
    try {
        // The key comes from the ticket's ID, so ticket 42 is "ticket-42" on every attempt. If the
        // program stops after printing but before the UPDATE, 已打印否 is still 0 and the next attempt
        // prints under the same key.
        print::printTextSlipKeyed(ticket.text, S(kTicketTitle), QStringLiteral("ticket-%1").arg(ticket.id));
        testStopPoint("print");
        execSql(ADOConnection, S("UPDATE T_出品小票 SET 已打印否 = 1 WHERE ID = :id"), {{S("id"), ticket.id}});
    } catch (...) {
        // Tells the rest of the module that a ticket is waiting; PrintUnprintedTickets clears it
        // after a complete round.
        m_unprinted = true;
        throw;
    }
    return true;
}

// Hands the list over and leaves an empty one, so a dropped ticket is reported once.
QStringList TDMod::TakeDroppedTickets() { return std::exchange(m_dropped, {}); }

// Prints this station's unmarked tickets in the order they were stored. An exception from one ends
// the round: the later ones wait and m_unprinted stays set. The count returned includes tickets
// that were dropped instead of printed.
int TDMod::PrintUnprintedTickets()
{
    Dataset q(ADOConnection);
    q.setSql(S("SELECT ID, 小票内容, 小票号 FROM T_出品小票 WHERE 站点 = :s AND 已打印否 = 0 ORDER BY ID"));
    q.bind(S("s"), HostName.left(64));
    const int n = q.open();
    for (int r = 0; r < n; ++r)
        PrintStoredTicket({q.valueAt(r, 0).toLongLong(), q.valueAt(r, 1).toString(), q.valueAt(r, 2).toString().trimmed()});
    m_unprinted = false;
    return n;
}

// Sets the flag from the table without printing, which also finds tickets left by an earlier run
// of the program.
int TDMod::CheckUnprintedTickets()
{
    const int n = scalar(ADOConnection, S("SELECT COUNT(*) FROM T_出品小票 WHERE 站点 = :s AND 已打印否 = 0"),
                         {{S("s"), HostName.left(64)}})
                      .toInt();
    m_unprinted = n > 0;
    return n;
}

// ---- the poll

QList<NewGroup> TDMod::ReadNewGroups()
{
    RunQuery(ADOQueryPrint,
             S("SELECT ID, 房台代码, 房台名称, 落单时间, 帐单号, 点菜人姓名, 菜品名称, 数量, 单位, 单价, 金额, "
               "提赠人姓名, 提赠方式代码, 出品要求 FROM V_刚落单菜品明细 WHERE 出品部门代码 = :d ORDER BY 落单序号, ID"),
             {{S("d"), OutMarkDept}}, true);
    QList<NewGroup> groups;
    // Maps a group's key to its place in groups, so lines of one group need not be neighbours and
    // the groups keep the order of their first line. Lines of A, B, A give A with two lines, then
    // B with one.
    QHash<QString, int> index;
    for (ADOQueryPrint->first(); !ADOQueryPrint->eof(); ADOQueryPrint->next()) {
        const QString code = ADOQueryPrint->field(S("房台代码")).asTrimmed();
        const QString name = ADOQueryPrint->field(S("房台名称")).asTrimmed();
        const QString time = ADOQueryPrint->field(S("落单时间")).asTrimmed();
        // The separator keeps the parts apart; without it "1" with "23" and "12" with "3" would
        // make the same key.
        const QString key = code + QChar(0x1f) + name + QChar(0x1f) + time;
        auto it = index.constFind(key);
        if (it == index.cend()) {
            it = index.insert(key, int(groups.size()));
            groups.append(NewGroup{code, name, time, {}, {}});
        }
        // Taken after the append, which may move the elements and would leave an earlier reference
        // dangling.
        NewGroup &g = groups[*it];
        g.ids << ADOQueryPrint->field(S("ID")).asInt64();
        g.rows << rowOf(*ADOQueryPrint);
    }
    return groups;
}

// Claims the whole group or nothing. nullopt means the group was empty or at least one of its
// lines was no longer free; otherwise the ticket is stored and is left for the caller to print.
std::optional<StoredTicket> TDMod::ClaimNewOrderGroup(const NewGroup &group)
{
    if (group.ids.isEmpty()) return std::nullopt;
    StoredTicket ticket;
    try {
        runInTransaction(ADOConnection, [&] {
            QVariantMap p{{S("d"), OutMarkDept}};
            // The conditions are checked again in the UPDATE itself, so its row count tells
            // whether every line was still free. With three ids and one taken by another station
            // it changes 2 rows, 2 differs from 3, and Taken abandons the claim.
            if (execSql(ADOConnection,
                        S("UPDATE T_消费明细库 SET 出品状态 = '待出品' WHERE 出品部门代码 = :d AND 出品状态 = '刚落单' "
                          "AND 取消单否 = 0 AND 确认出品否 = 0 AND ")
                            + inList(ADOConnection, S("ID"), S("ids"), group.ids, p),
                        p)
                != group.ids.size())
                throw Taken{};
            // A number is taken only once the lines are claimed. The first line's orderer stands
            // for the whole group.
            ticket.text = BuildTicketText(group.rows, group.roomName, group.rows.first().ordererName, QString(), &ticket.number);
            ticket.id = storeTicket(ticket.number, ticket.text, group.ids);
        });
    } catch (const Taken &) {
        return std::nullopt;
    }
    testStopPoint("claim");
    return ticket;
}

// Makes the department's new lines pending without a ticket and returns how many there were.
// Cancelled and confirmed lines keep their state.
int TDMod::MoveNewLinesToPending()
{
    return execSql(ADOConnection,
                   S("UPDATE ") + linesIn(ADOConnection, "ix_consume_just_placed")
                       + S(" SET 出品状态 = '待出品' WHERE 出品状态 = '刚落单' AND 取消单否 = 0 "
                           "AND 确认出品否 = 0 AND 出品部门代码 = :d"),
                   {{S("d"), OutMarkDept}});
}

// Opens in ADOQuery the pending lines that are not in listed, so a caller can add them to those it
// already shows, and returns their number. With moveNew the department's new lines become pending
// in the same call and are included.
int TDMod::OpenPendingLines(const QList<qint64> &listed, bool moveNew)
{
    // One list serves both selects and the RETURNING clause, because UNION ALL matches columns by
    // position.
    const QString columns = S("ID, 落单序号, 房台名称, 落单时间, 菜品名称, 数量, 单位, 出品要求, 提赠人姓名, 提赠方式代码, "
                              "点菜人姓名, 传菜人姓名, 金额");
    QVariantMap p{{S("d"), OutMarkDept}};
    QString sql = S("SELECT ") + columns + S(" FROM ") + linesIn(ADOConnection, "ix_consume_pending_output")
                  + S(" WHERE 出品状态 = '待出品' AND 取消单否 = 0 AND 确认出品否 = 0 AND 出品部门代码 = :d AND NOT (")
                  + inList(ADOConnection, S("ID"), S("listed"), listed, p) + QLatin1Char(')');
    if (moveNew && isPostgres(ADOConnection)) {
        // The moved lines come back from the update; the read beside it
        // sees the table as it was before, so no line comes twice.
        p.insert(S("d2"), OutMarkDept);
        sql = S("WITH moved AS (UPDATE T_消费明细库 SET 出品状态 = '待出品' WHERE 出品状态 = '刚落单' AND 取消单否 = 0 "
                "AND 确认出品否 = 0 AND 出品部门代码 = :d2 RETURNING ")
              + columns + S(") SELECT ") + columns + S(" FROM moved UNION ALL ") + sql;
    } else if (moveNew) {
        // Here the update runs first as a statement of its own, and the select then finds the
        // moved lines among the pending ones.
        MoveNewLinesToPending();
    }
    return RunQuery(ADOQuery, sql + S(" ORDER BY 落单序号, ID"), p, true);
}

// ---- output

QHash<qint64, std::pair<TicketRow, QString>> TDMod::readLines(const QList<qint64> &ids)
{
    QVariantMap p;
    Dataset q(ADOConnection);
    q.setSql(S("SELECT ID, 帐单号, 房台代码, 房台名称, 点菜人姓名, 菜品名称, 数量, 单位, 单价, 金额, 提赠人姓名, "
               "提赠方式代码, 出品要求 FROM T_消费明细库 WHERE ")
             + inList(ADOConnection, S("ID"), S("ids"), ids, p));
    // inList has put the id parameters into p, and each has to be bound before the query opens.
    for (auto it = p.cbegin(); it != p.cend(); ++it) q.bind(it.key(), it.value());
    q.open();
    // Keyed by ID because the select sets no order and the caller walks its own list. The room
    // code is stored beside the row because rowOf does not read it.
    QHash<qint64, std::pair<TicketRow, QString>> lines;
    for (q.first(); !q.eof(); q.next())
        lines.insert(q.field(S("ID")).asInt64(), {rowOf(q), q.field(S("房台代码")).asTrimmed()});
    return lines;
}

// Cuts the ids into runs of the same room and stores one ticket per run; rooms A, A, B, A give
// three tickets. An id without a line is reported in gone and does not break a run. Callers
// provide the transaction.
QList<StoredTicket> TDMod::storeOutputTickets(const QList<qint64> &ids, OutputKind kind, const QString &runnerName,
                                              QList<qint64> *gone)
{
    QList<StoredTicket> out;
    QList<TicketRow> run;
    QList<qint64> runIds;
    QString runRoom;
    // Turns the run gathered so far into a stored ticket and empties it. Without lines it takes no
    // number and stores nothing.
    auto finish = [&] {
        if (run.isEmpty()) return;
        StoredTicket t;
        t.number = CreateMaxOutMakeMenuNo();
        t.text = outputTicketText(run, t.number, kind, runnerName, Clock::now());
        t.id = storeTicket(t.number, t.text, runIds);
        out << t;
        run.clear();
        runIds.clear();
    };
    // Lines of one room that follow each other share a ticket.
    const QHash<qint64, std::pair<TicketRow, QString>> lines = readLines(ids);
    for (const qint64 id : ids) {
        const auto line = lines.constFind(id);
        if (line == lines.cend()) {
            if (gone) *gone << id;
            continue;
        }
        const QString &room = line->second;
        // The old run has to be closed before the line is added, or the first line of the new room
        // would land on the ticket of the old one.
        if (!run.isEmpty() && room != runRoom) finish();
        run << line->first;
        runIds << id;
        runRoom = room;
    }
    // The last run has no change of room after it to close it.
    finish();
    return out;
}

// Confirms those chosen lines that are still open and, as takeOut asks, adds their unpaid sum to
// the runner's balance and stores tickets, all in one transaction. Unlike a claim, a line lost to
// another station is simply left out; a refusal abandons everything.
Confirmation TDMod::ConfirmOutput(const QList<qint64> &chosen, const TakeOut &takeOut)
{
    Confirmation result;
    try {
        runInTransaction(ADOConnection, [&] {
            // Cleared inside the body, so nothing from an earlier run of it can remain.
            result = Confirmation();
            const QString when = Clock::timeText();
            // A line confirmed by another station meanwhile is that station's.
            QVariantMap p{{S("t"), when}, {S("n"), UserName}, {S("u"), UserID}, {S("rc"), takeOut.runnerCode},
                          {S("rn"), takeOut.runnerName}, {S("d"), OutMarkDept}};
            QSet<qint64> confirmed;
            // RETURNING names the lines this statement really changed; those already confirmed
            // fail the condition 确认出品否 = 0.
            forEachRow(ADOConnection,
                       S("UPDATE T_消费明细库 SET 出品状态 = '已出品', 确认出品否 = 1, 出品时间 = :t, "
                         "出品人姓名 = :n, 出品人代码 = :u, 传菜人代码 = :rc, 传菜人姓名 = :rn "
                         "WHERE 出品部门代码 = :d AND 确认出品否 = 0 AND ")
                           + inList(ADOConnection, S("ID"), S("ids"), chosen, p) + S(" RETURNING ID"),
                       p, [&](const QSqlQuery &q) { confirmed.insert(q.value(0).toLongLong()); });
            // Walks chosen instead of the set to keep the caller's order, on which the grouping of
            // tickets by room depends.
            for (const qint64 id : chosen)
                if (confirmed.contains(id)) result.confirmed << id;
            // With five lines chosen, three confirmed and four present, one line belongs to
            // another station and one is reported as gone.
            if (result.confirmed.size() < chosen.size()) {
                // A line not confirmed here is either another station's or
                // no longer among the day's lines.
                const QSet<qint64> present = PresentLines(chosen);
                for (const qint64 id : chosen)
                    if (!present.contains(id)) result.gone << id;
            }
            if (takeOut.raiseDebt) {
                // The runner collects what the lines booked: their uncancelled
                // sales, gifts left out.
                QVariantMap u;
                // Summed over the lines confirmed by this call, so those another station confirmed
                // are not charged here.
                result.unpaid = Money::fromVariant(
                    scalar(ADOConnection,
                           S("SELECT SUM(金额) FROM V_即付款消费明细 WHERE 付款状态 = '未付款' AND 取消单否 = 0 "
                             "AND 提赠方式代码 <> 1 AND ")
                               + inList(ADOConnection, S("ID"), S("ids"), result.confirmed, u),
                           u));
                // The balance is read here and written back as a new total below. On PostgreSQL
                // FOR UPDATE locks the runner's row in between, so two stations cannot both add to
                // the same old balance.
                Dataset r(ADOConnection);
                r.setSql(S("SELECT 落单金额上限, 当前落单金额 FROM T_点单员 WHERE 员工代码 = :c")
                         + (isPostgres(ADOConnection) ? S(" FOR UPDATE") : QString()));
                r.bind(S("c"), takeOut.runnerCode);
                if (r.open() == 0) throw Refused{S("当前卡无效，操作不能继续！")};
                const Money limit = r.field(S("落单金额上限")).asMoney();
                const Money current = r.field(S("当前落单金额")).asMoney();
                // blockOpenDebt refuses on any balance above zero, before the limit is looked at.
                // The limit then counts the new lines too: with a limit of 500 and a balance of
                // 300, unpaid lines of 250 are refused, while 200 reach exactly 500 and pass.
                if (takeOut.blockOpenDebt && current > Money())
                    throw Refused{S("您有欠款[%1]未结算,请到收银消款后再传菜.").arg(current.toDisplay())};
                // A limit of 0 is no limit.
                if (limit > Money() && current + result.unpaid > limit)
                    throw Refused{S("您有欠款[%1]未结算,已超出最高传菜金额限制.\n\n请到收银消款后再传菜.")
                                      .arg(current.toDisplay())};
                if (!result.unpaid.isZero())
                    execSql(ADOConnection, S("UPDATE T_点单员 SET 当前落单金额 = :a WHERE 员工代码 = :c"),
                            {{S("a"), (current + result.unpaid).toVariant()}, {S("c"), takeOut.runnerCode}});
            }
            // Comes after the refusals, and covers only the lines confirmed here. Nothing is
            // printed inside the transaction; the caller gets the stored tickets.
            if (takeOut.tickets)
                result.tickets = storeOutputTickets(result.confirmed, OutputKind::Normal, takeOut.runnerName);
        });
    } catch (const Refused &r) {
        // result still holds what the abandoned transaction gathered, so a fresh object carries
        // only the reason.
        Confirmation refused;
        refused.outcome = Outcome::refused(r.reason);
        return refused;
    }
    return result;
}

// Stores new tickets under new numbers for the chosen lines, whatever their state, and leaves the
// lines themselves unchanged.
QList<StoredTicket> TDMod::StoreReprintTickets(const QList<qint64> &chosen, const QString &runnerName,
                                               QList<qint64> *gone)
{
    QList<StoredTicket> out;
    QList<qint64> missing;
    runInTransaction(ADOConnection, [&] {
        missing.clear();
        out = storeOutputTickets(chosen, OutputKind::Reprint, runnerName, &missing);
    });
    // Handed over only after the transaction has succeeded, so the caller's list stays untouched
    // when it throws.
    if (gone) *gone = missing;
    return out;
}

// Tells which of the ids are still in the line table, in whatever state; ConfirmOutput and its
// callers can take the others as gone.
QSet<qint64> TDMod::PresentLines(const QList<qint64> &ids)
{
    QSet<qint64> present;
    if (ids.isEmpty()) return present;
    QVariantMap p;
    forEachRow(ADOConnection, S("SELECT ID FROM T_消费明细库 WHERE ") + inList(ADOConnection, S("ID"), S("ids"), ids, p), p,
               [&](const QSqlQuery &q) { present.insert(q.value(0).toLongLong()); });
    return present;
}

QString TDMod::RunnerOfCard(const QString &cardNo, quint32 serial)
{
    return CardHolderName(ADOConnection, ickStaff, cardNo, serial, S("启用传菜"));
}

// ---- daily output summary

void TDMod::BuildOutputSummary(const std::function<void(int count, int index)> &progress)
{
    // SERIALIZABLE: the department's stations rebuild the same rows; the
    // delete, inserts and read must not see another station's rows.
    runInTransaction(ADOConnection, [&] {
        // The department's old rows go first, so a rebuild replaces the report; other departments
        // keep theirs.
        execSql(ADOConnection, S("DELETE FROM T_出品日汇总报表 WHERE 部门代码 = :d"), {{S("d"), OutMarkDept}});
        // Items with a confirmed line; their sums count every line of the item.
        RunQuery(ADOQueryTemp,
                 S("SELECT 菜品名称, 菜品代码, 单位 FROM T_消费明细库 WHERE 确认出品否 = 1 AND 出品部门代码 = :d "
                   "GROUP BY 菜品名称, 菜品代码, 单位 ORDER BY 菜品代码, 菜品名称"),
                 {{S("d"), OutMarkDept}}, true);
        // Three sums come from one scan. A cancelled line counts under 取消数 alone, whatever its
        // 提赠方式代码: 5 sold, 2 given and 1 cancelled give 5, 2 and 1.
        RunQuery(ADOQueryTemp1,
                 S("SELECT 菜品代码, "
                   "SUM(CASE WHEN 提赠方式代码 = 0 AND 取消单否 = 0 THEN 数量 ELSE 0 END) AS 买单数, "
                   "SUM(CASE WHEN 提赠方式代码 = 1 AND 取消单否 = 0 THEN 数量 ELSE 0 END) AS 赠送数, "
                   "SUM(CASE WHEN 取消单否 = 1 THEN 数量 ELSE 0 END) AS 取消数 "
                   "FROM T_消费明细库 WHERE 出品部门代码 = :d GROUP BY 菜品代码"),
                 {{S("d"), OutMarkDept}}, true);
        struct Sums { qint64 sold = 0, given = 0, cancelled = 0; };
        QHash<QString, Sums> sums;
        for (ADOQueryTemp1->first(); !ADOQueryTemp1->eof(); ADOQueryTemp1->next())
            sums.insert(ADOQueryTemp1->field(S("菜品代码")).asTrimmed(),
                        {ADOQueryTemp1->field(S("买单数")).asInt64(), ADOQueryTemp1->field(S("赠送数")).asInt64(),
                         ADOQueryTemp1->field(S("取消数")).asInt64()});
        const int count = ADOQueryTemp->recordCount();
        // Announces the number of items before the loop, even when it is 0; inside the loop the
        // index runs from 0 to count - 1.
        if (progress) progress(count, 0);
        Sums total;
        const QString insert = S("INSERT INTO T_出品日汇总报表 (ID, 菜品代码, 菜品名称, 单位, 买单数, 赠送数, 取消数, 合计, 部门代码) "
                                 "VALUES (:i, :c, :n, :u, :b, :g, :x, :t, :d)");
        int i = 0;
        for (ADOQueryTemp->first(); !ADOQueryTemp->eof(); ADOQueryTemp->next(), ++i) {
            if (progress) progress(count, i);
            const QString code = ADOQueryTemp->field(S("菜品代码")).asTrimmed();
            const Sums s = sums.value(code);
            // 合计 is sold plus given, with cancelled left out: 5, 2 and 1 give 7. The running index
            // becomes the row's ID and keeps the order of the item list.
            execSql(ADOConnection, insert,
                    {{S("i"), i}, {S("c"), code}, {S("n"), ADOQueryTemp->field(S("菜品名称")).asTrimmed()},
                     {S("u"), ADOQueryTemp->field(S("单位")).asTrimmed()}, {S("b"), s.sold}, {S("g"), s.given},
                     {S("x"), s.cancelled}, {S("t"), s.sold + s.given}, {S("d"), OutMarkDept}});
            total.sold += s.sold;
            total.given += s.given;
            total.cancelled += s.cancelled;
        }
        // The closing total has no ID, code or unit, and its cancelled count is also written into
        // the name. The null values carry their types for binding.
        execSql(ADOConnection, insert,
                {{S("i"), QVariant(QMetaType::fromType<int>())}, {S("c"), QVariant(QMetaType::fromType<QString>())},
                 {S("n"), S("合计： 取消(%1)").arg(total.cancelled)}, {S("u"), QVariant(QMetaType::fromType<QString>())}, {S("b"), total.sold}, {S("g"), total.given}, {S("x"), total.cancelled},
                 {S("t"), total.sold + total.given}, {S("d"), OutMarkDept}});
        // Read in the same transaction, so the report shows the rows just written. The ORDER BY
        // puts the row without an ID last, which makes the total the final line.
        RunQuery(ADOQueryReport,
                 S("SELECT ID, 菜品代码, 菜品名称, 单位, 买单数, 赠送数, 取消数, 合计 FROM T_出品日汇总报表 "
                   "WHERE 部门代码 = :d ORDER BY CASE WHEN ID IS NULL THEN 1 ELSE 0 END, ID"),
                 {{S("d"), OutMarkDept}}, true);
    }, Isolation::Serializable);
}

// Looked up on each call, so a changed name or a changed OutMarkDept takes effect at once.
QString TDMod::DepartmentName()
{
    return scalar(ADOConnection, S("SELECT 部门名称 FROM T_出品部门 WHERE 部门代码 = :d"), {{S("d"), OutMarkDept}})
        .toString()
        .trimmed();
}

} // namespace ktv::dispatch
