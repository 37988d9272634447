// The room board with 500 and 2,000 rooms: a reload (state counts, the
// board query, the tile model) and the painting of the frame after it, timed
// apart, against the bare board query reading the same rows; the shared board and the
// reception's (its context menu and data module over the same board); and
// the lobby terminal's grid of a clerk (the instant-pay tables) and of a
// manager (every room).
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "shared/DModCore.h"
#include "shared/FormChildRoomList.h"
#include "lobby/DataModule.h"
#include "lobby/FormRoomList.h"
#include "reception/DataModule.h"
#include "reception/FormChildRoomListReception.h"
#include "database/Schema.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>

using namespace ktv;
using bench::median;
using namespace ktv::shared;

namespace {
constexpr int kRuns = 40;

// Writes five areas, five types and the given number of rooms in one transaction. All values
// follow from the room's number, so each call with the same count gives the same venue.
void makeVenue(QSqlDatabase &db, int rooms)
{
    runInTransaction(db, [&] {
        for (int a = 1; a <= 5; ++a)
            execSql(db, QStringLiteral("INSERT INTO T_房台区域 (房台区域代码, 房台区域描述) VALUES (:c, :d)"),
                    {{QStringLiteral("c"), QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'))}, {QStringLiteral("d"), QStringLiteral("%1楼").arg(a)}});
        for (int t = 1; t <= 5; ++t)
            execSql(db, QStringLiteral("INSERT INTO T_房台类型 (房台类型代码, 房台类型描述) VALUES (:c, :d)"),
                    {{QStringLiteral("c"), QStringLiteral("%1").arg(t, 2, 10, QLatin1Char('0'))}, {QStringLiteral("d"), QStringLiteral("类型%1").arg(t)}});
        QSqlQuery room(db);
        // Both statements are prepared once and executed for each room. Their values are bound by
        // position, so the addBindValue calls below must keep the order of the placeholders.
        room.prepare(QStringLiteral(
            "INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 房台类型代码, 容纳人数, 房台费, 最低消费, 启用即付款结算, "
            "启用最低消费, 启用状态, 房台状态代码, 当日开台次数, 帐单号, 客户姓名) VALUES (?, ?, ?, ?, 8, 100, 500, ?, 1, 1, ?, ?, ?, ?)"));
        QSqlQuery bill(db);
        bill.prepare(QStringLiteral("INSERT INTO T_帐单库 (帐单号, 房台代码, 房台名称, 帐单状态代码, 收入类别, 开台时间, 赠送金额, 应收金额) "
                                    "VALUES (?, ?, ?, 0, 0, '2024-05-01 20:00:00', 0, 880)"));
        for (int i = 1; i <= rooms; ++i) {
            const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            // The number is padded to a fixed width for the venue's size, 房001 for 500 rooms and
            // 房0001 for 2,000, so that names sorted as text follow the room numbers.
            const QString name = QStringLiteral("房%1").arg(i, rooms > 999 ? 4 : 3, 10, QLatin1Char('0'));
            const int state = i % 10;
            // Four states in ten carry a bill, so 500 rooms give 200 open bills and 2,000 rooms
            // give 800.
            const bool open = state == 3 || state == 4 || state == 6 || state == 7;
            const QString billNo = open ? QStringLiteral("B%1").arg(i, 8, 10, QLatin1Char('0')) : QString();
            room.addBindValue(code);
            room.addBindValue(name);
            // Area and type use the same formula and stay within the 01 to 05 inserted above: room
            // 7 gets 03 for both. Area and type therefore always go together in this data.
            room.addBindValue(QStringLiteral("%1").arg(i % 5 + 1, 2, 10, QLatin1Char('0')));
            room.addBindValue(QStringLiteral("%1").arg(i % 5 + 1, 2, 10, QLatin1Char('0')));
            // Every seventh room settles at once, 71 of 500. The flag does not depend on the
            // state, so such rooms occur both with and without a bill.
            room.addBindValue(i % 7 == 0 ? 1 : 0);
            room.addBindValue(state);
            room.addBindValue(open ? 1 : 0);
            // A null QString would be bound as SQL NULL, so a room without a bill gets a literal
            // instead of billNo itself.
            room.addBindValue(billNo.isEmpty() ? QStringLiteral("") : billNo);
            room.addBindValue(open ? QStringLiteral("王先生") : QStringLiteral(""));
            if (!room.exec()) throwSqlError(room.lastError());
            // The bill repeats the number, code and name just written to the room, so the two rows
            // match when joined by any of them.
            if (open) {
                bill.addBindValue(billNo);
                bill.addBindValue(code);
                bill.addBindValue(name);
                if (!bill.exec()) throwSqlError(bill.lastError());
            }
        }
    });
}

// Milliseconds of one call.
template <typename F> double timed(F fn)
{
    // Nanoseconds are divided by 1e6 to keep the fraction: 1,500,000 ns becomes 1.5 ms. Whole
    // milliseconds would be too coarse for the short queries.
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

// Reads every column of every row of a prepared statement.
int readAll(QSqlQuery &q)
{
    // Executing again restarts the prepared query with the values already bound, so callers
    // prepare and bind once and call this in each run.
    if (!q.exec()) throwSqlError(q.lastError(), q.lastQuery());
    const int n = q.record().count();
    int rows = 0;
    while (q.next()) {
        // The value is dropped, but fetching it makes the bare query pay for reading the columns,
        // as a board that shows them must.
        for (int c = 0; c < n; ++c) q.value(c);
        ++rows;
    }
    return rows;
}

// The verdict is only printed; a missed goal does not change the exit code.
const char *verdict(bool met) { return met ? "met" : "NOT MET"; }

// A reload of the board (state counts, the board query, the tiles) and the
// frame painted after it, each timed on its own, against the board query
// prepared once and read bare.
template <class DataModule, class Board> void runBoard(const char *which, int rooms, const char *engine)
{
    // Each call has its own database, so the 2,000 rooms are not added to an earlier 500. The
    // board is declared after its data module and so is destroyed before it.
    test::TestDatabase tdb;
    QSqlDatabase db = tdb.db();
    makeVenue(db, rooms);
    execSql(db, QStringLiteral("ANALYZE"));
    DataModule dm;
    dm.attachConnection(tdb.connectionName());
    Board board(nullptr, &dm);
    board.resize(1280, 720);
    board.show();
    QCoreApplication::processEvents();

    QVariantMap none;
    QSqlQuery q(db);
    // Must be set before the query is executed. The rows are read once in order, so the driver
    // need not keep them for going back.
    q.setForwardOnly(true);
    // The SQL comes from the board itself, so the bare query cannot drift from what the board
    // asks. Nothing is bound from the map, which relies on a freshly made board needing no
    // parameters.
    if (!q.prepare(board.boardSql(&none))) throwSqlError(q.lastError(), q.lastQuery());
    QVector<double> bare, reload, frame;
    // The three timings alternate within a run instead of being taken in blocks, so that caches
    // and load affect them evenly.
    for (int run = 0; run < kRuns; ++run) {
        int read = 0;
        bare << timed([&] { read = readAll(q); });
        if (read != rooms) fprintf(stderr, "bare query read %d rooms\n", read);
        reload << timed([&] { board.RefreshRoomList(); });
        if (board.RoomModel->roomCount() != rooms) fprintf(stderr, "board shows %d rooms\n", board.RoomModel->roomCount());
        // grab() renders the widget into a pixmap before it returns, so the painting is complete
        // when the timer is read.
        frame << timed([&] { const QPixmap shot = board.grab(); });
    }
    const double b = median(bare), r = median(reload), f = median(frame);
    printf("%-9s board %5d rooms  %-8s  bare query %6.2f ms  reload %6.2f ms  ratio %4.2f  frame %6.2f ms  "
           "reload + frame %6.2f ms",
           which, rooms, engine, b, r, r / b, f, r + f);
    // This completes the line begun above, which has no line break. With a bare query of 4 ms, a
    // reload of 5.5 and a frame of 9, the ratio is 1.38 and the sum 14.5, so the goal is met; a
    // frame of 11 makes 16.5 and misses it. Larger boards are judged by the frame alone.
    if (rooms <= 500)
        printf("  goal ratio <= 1.50 and reload + frame <= 16 ms: %s\n", verdict(r / b <= 1.5 && r + f <= 16));
    else
        printf("  goal frame <= 16 ms: %s\n", verdict(f <= 16));
}

void runLobby(const char *engine)
{
    test::TestDatabase tdb;
    QSqlDatabase db = tdb.db();
    makeVenue(db, 500);
    execSql(db, QStringLiteral("ANALYZE"));
    // Both kinds of operator use the same 500 rooms, but each gets a new data module and grid. The
    // kind is set before the grid is made and asked for its SQL.
    for (const lobby::TOperatorKind kind : {lobby::okOrderClerk, lobby::okManager}) {
        lobby::TDMod ldm;
        ldm.attachConnection(tdb.connectionName());
        ldm.OperatorKind = kind;
        lobby::TfrmRoomList grid(nullptr, &ldm);
        grid.setAttribute(Qt::WA_DontShowOnScreen);
        grid.show();
        grid.resize(1280, 720);
        QCoreApplication::processEvents();
        QVariantMap params;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(grid.roomListSql(&params))) throwSqlError(q.lastError(), q.lastQuery());
        // The map's keys lack the colon that the placeholders have, so it is added here. Binding
        // has to follow prepare(), and the values then hold for all 40 runs.
        for (auto it = params.cbegin(); it != params.cend(); ++it) q.bindValue(QLatin1Char(':') + it.key(), it.value());
        QVector<double> lbare, lreload, lpaint;
        int shown = 0;
        for (int run = 0; run < kRuns; ++run) {
            // The expected count is taken from the query and not fixed at 500, because the kind of
            // operator decides which rooms are listed. The grid must then show the same number.
            lbare << timed([&] { shown = readAll(q); });
            lreload << timed([&] { grid.LoadRoomList(); });
            if (grid.RoomModel->roomCount() != shown) fprintf(stderr, "lobby grid shows %d rooms\n", grid.RoomModel->roomCount());
            lpaint << timed([&] { const QPixmap shot = grid.grab(); });
        }
        const double lb = median(lbare), lr = median(lreload), lp = median(lpaint);
        printf("lobby %-7s %5d rooms  %-8s  bare query %6.2f ms  reload %6.2f ms  ratio %4.2f  frame %6.2f ms  "
               "reload + frame %6.2f ms\n",
               kind == lobby::okOrderClerk ? "clerk" : "manager", shown, engine, lb, lr, lr / lb, lp, lr + lp);
    }
}

// The larger venue is measured on the shared board only; the reception's board and the lobby's
// grids run with 500 rooms.
void runBench(const char *engine)
{
    runBoard<TDModCore, TfrmRoomList>("shared", 500, engine);
    runBoard<reception::TDMod, reception::TfrmRoomListReception>("reception", 500, engine);
    runBoard<TDModCore, TfrmRoomList>("shared", 2000, engine);
    runLobby(engine);
}
} // namespace

int main(int argc, char **argv)
{
    // Offscreen is only the default, and has to be in place before QApplication reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAllProcedures();
    bench::onBothEngines(runBench);
    return 0;
}
