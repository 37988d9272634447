#pragma once
// TDMod: the production program's data module. Reads the station settings,
// opens the connection through the agent, logs the production operator in,
// and holds the shared datasets and the production operations: claiming
// new groups of lines with their tickets, confirming output (with the
// runner's debt), reprints, the stored tickets and the daily summary.
#include "dispatch/Tickets.h"
#include "platform/Outcome.h"
#include "shared/DModCore.h"
#include <QHash>
#include <QSet>
#include <functional>
#include <optional>
#include <utility>

namespace ktv::dispatch {
using namespace ktv::shared;

// A group of just-placed lines: one room, one order time, its lines in
// 落单序号 order.
struct NewGroup {
    QString roomCode, roomName, orderTime;
    QList<qint64> ids;
    QList<TicketRow> rows;
};

// A ticket stored in the database and not yet marked printed.
struct StoredTicket {
    qint64 id = 0;
    QString text;
    QString number = {};
};

// Who takes chosen lines out, and what the confirmation writes with them.
struct TakeOut {
    QString runnerCode, runnerName;
    bool tickets = false;          // output tickets of the lines confirmed
    bool raiseDebt = false;        // instant-pay flow mode 1: the runner collects
    bool blockOpenDebt = false;    // an open debt refuses any take-out
};

// What a confirmation did: the lines it confirmed (lines another station
// confirmed meanwhile are left out), the lines that are no longer in the
// day's lines (moved to history by a day close, or deleted), the tickets it
// stored, or a refusal that changed nothing.
struct Confirmation {
    Outcome outcome;
    QList<qint64> confirmed;
    QList<qint64> gone;
    QList<StoredTicket> tickets;
    Money unpaid;                  // added to the runner's running amount
};

class TDMod : public TDModCore {
    Q_OBJECT
public:
    explicit TDMod(QObject *parent = nullptr);
    ~TDMod() override;

    // Start-up steps 1 to 5. Returns the exit code when the program must
    // end (connection failed: 0; logon cancelled: -1), nothing to go on.
    std::optional<int> DataModuleCreate();
    // Reads etc/Sorvent_Local.config and takes the computer name.
    void LoadLocalConfig();

    // Station settings, named after their keys.
    QString OutMarkDept = QStringLiteral("000002");
    int PrintOption = 0;
    int CardType = 0;
    bool UseICCardDev = false;
    int ICDrvPort = 0;
    int ICDrvBaud = 115200;
    QString HostName;

    // Shared datasets and the ticket-number procedure, by component name.
    Dataset *ADOQuerySum, *ADOQueryPrint, *ADOQueryHis, *ADOQueryCancelOrderMenu, *ADOQueryReport, *ADOQueryTemp1;
    StoredProc *ADOStoredProcCreateMaxOutMakeMenuNo;

    // ---- tickets
    // The next ticket number of the department (inside the caller's
    // transaction when there is one).
    QString CreateMaxOutMakeMenuNo();
    // A new-order ticket of the group's rows, with a new number (given
    // back in *number).
    QString BuildTicketText(const QList<TicketRow> &rows, const QString &roomName, const QString &ordererName,
                            const QString &runnerName, QString *number = nullptr);
    // Prints a stored ticket under its key and marks it printed. A failed
    // print throws and leaves it unprinted, to be printed again. A ticket
    // whose lines are no longer among the day's lines (or that a day close
    // deleted) is not printed: it is deleted and noted for
    // TakeDroppedTickets; false then.
    bool PrintStoredTicket(const StoredTicket &ticket);
    // Prints this station's unprinted tickets, oldest first.
    int PrintUnprintedTickets();
    // The tickets not printed since the last call because their lines were
    // gone: "小票号 <number> (<出票时间>)" each.
    QStringList TakeDroppedTickets();
    bool HasUnprintedTickets() const { return m_unprinted; }
    // Whether this station left tickets unprinted (a crash, a failed print):
    // the next poll prints them first. Returns how many.
    int CheckUnprintedTickets();

    // ---- the poll
    // The department's groups of just-placed lines, oldest first.
    QList<NewGroup> ReadNewGroups();
    // Claims a group for this station in one transaction: its lines set
    // "待出品" by ID (each still "刚落单"), a number taken and the ticket
    // stored. Nothing, and nothing changed, when another station (or a
    // cancellation) took one of its lines first.
    std::optional<StoredTicket> ClaimNewOrderGroup(const NewGroup &group);
    // PrintOption 1: every just-placed line of the department "待出品", no ticket.
    int MoveNewLinesToPending();
    // Opens ADOQuery on the department's pending lines whose IDs are not in
    // `listed`, in 落单序号 order. With moveNew its just-placed lines are set
    // "待出品" first (print option 1) and come back with them, in the same
    // statement on PostgreSQL.
    int OpenPendingLines(const QList<qint64> &listed, bool moveNew);

    // ---- output
    // Confirms the chosen lines (IDs in list order) in one transaction:
    // each line not yet confirmed set "已出品" with the operator and the
    // runner; with the runner's debt checked and raised, and the output
    // tickets stored, in the same transaction.
    Confirmation ConfirmOutput(const QList<qint64> &chosen, const TakeOut &takeOut);
    // Reprint tickets of the chosen lines, stored in a transaction of their
    // own; lines no longer among the day's lines get none and are given back
    // in *gone.
    QList<StoredTicket> StoreReprintTickets(const QList<qint64> &chosen, const QString &runnerName,
                                            QList<qint64> *gone = nullptr);
    // Those of the lines that are still among the day's lines (T_消费明细库).
    QSet<qint64> PresentLines(const QList<qint64> &ids);

    // The enabled runner whose staff card this is (its number, and its
    // serial, which the row must store); empty name when none.
    QString RunnerOfCard(const QString &cardNo, quint32 serial);

    // ---- daily output summary
    // Rebuilds the department's rows of T_出品日汇总报表 in one transaction;
    // `progress` gets the item count, then each item's index.
    void BuildOutputSummary(const std::function<void(int count, int index)> &progress = {});
    // The department's name (T_出品部门), "" when it has no row.
    QString DepartmentName();

private:
    // Output tickets of lines by ID (in that order), one per run of lines
    // of one room, each with a new number, stored; lines that are gone are
    // left out and added to *gone.
    QList<StoredTicket> storeOutputTickets(const QList<qint64> &ids, OutputKind kind, const QString &runnerName,
                                           QList<qint64> *gone = nullptr);
    // Stores a ticket with the lines it prints.
    qint64 storeTicket(const QString &number, const QString &text, const QList<qint64> &lines);
    // The lines of `ids` by ID, each with its room code.
    QHash<qint64, std::pair<TicketRow, QString>> readLines(const QList<qint64> &ids);
    bool m_unprinted = false;
    QStringList m_dropped;
};

extern TDMod *DMod;

// T_消费明细库 for a statement over the lines one of its partial indexes
// holds (the department's just-placed or pending lines). Once it has
// statistics, SQLite reads the department's unconfirmed lines
// (ix_consume_dept_confirm) instead, unless the statement sorts by the
// partial index: there the index is named.
QString linesIn(const QSqlDatabase &db, const char *partialIndex);

// Test settings that end a station at a chosen point, as a crash would
// (KTV_TEST_STOP_AFTER: "claim" after a ticket's claim is committed,
// "print" after it was printed and before it is marked).
void testStopPoint(const char *point);

} // namespace ktv::dispatch
