#pragma once
// Orders placed for the production stations, station data modules on the
// test database, and the tickets they printed into a spool folder.
#include "database/procs/OrderProcs.h"
#include "database/procs/RoomProcs.h"
#include "dispatch/DataModule.h"
#include "dispatch/FormMain.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "tests/report/PdfTools.h"
#include "tests/support/TestVenue.h"
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace ktv::test {

inline QString U(const char *utf8) { return QString::fromUtf8(utf8); }

// One line of an order: the item and its count, and what the test sets on
// the pending line before it is placed (empty: as ordered).
struct LineSpec {
    QString item = QStringLiteral("0101");   // 青岛啤酒, department 000002
    qint64 count = 1;
    QString demand = {};
    QString name = {};                       // another item name
    QString price = {};                      // another price (amount = price x count)
    int kind = 0;                            // 提赠方式代码
    QString giver = {};
};

// Places an order on the room (opened first when it has no bill) as the
// order clerk 000009 吴强, at most eight lines to a commit. What a line's
// spec asks is set on it before it is placed; its kind and giver after
// (so the giver's allowance is not asked). The lines' IDs in order.
inline QList<qint64> placeOrder(const QSqlDatabase &db, const QString &room, const QList<LineSpec> &lines)
{
    if (billOf(db, room).isEmpty()) {
        const Outcome o = procs::OpenRoom{.roomId = room, .userName = U("张明"), .userId = U("000001"), .consumerCount = 4}.call(db);
        if (!o.done()) qFatal("open %s: %s", qPrintable(room), qPrintable(o.reason));
    }
    const QString bill = billOf(db, room);
    const QString roomName = scalar(db, U("SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :c"), {{U("c"), room}}).toString();
    auto commit = [&] {
        const Outcome c = procs::CommitOrderDish{.accountNo = bill, .roomId = room, .ordererName = U("吴强"), .ordererId = U("000009")}
                              .call(db);
        if (!c.done()) qFatal("commit %s: %s", qPrintable(room), qPrintable(c.reason));
    };
    QList<qint64> ids;
    for (int i = 0; i < lines.size(); ++i) {
        const LineSpec &l = lines[i];
        const qint64 before = scalar(db, U("SELECT COALESCE(MAX(ID), 0) FROM T_消费明细库")).toLongLong();
        const Outcome o = procs::OrderDish{.roomName = roomName, .roomId = room, .accountNo = bill, .menuId = l.item,
                                           .orderCount = l.count, .ordererName = U("吴强"), .ordererId = U("000009")}
                              .call(db);
        if (!o.done()) qFatal("order %s: %s", qPrintable(l.item), qPrintable(o.reason));
        const qint64 id = scalar(db, U("SELECT MIN(ID) FROM T_消费明细库 WHERE ID > :b AND 帐单号 = :bill"),
                                 {{U("b"), before}, {U("bill"), bill}}).toLongLong();
        QVariantMap set{{U("id"), id}, {U("q"), l.demand}};
        QString sql = U("UPDATE T_消费明细库 SET 出品要求 = :q");
        if (!l.name.isEmpty()) {
            sql += U(", 菜品名称 = :n");
            set.insert(U("n"), l.name);
        }
        if (!l.price.isEmpty()) {
            sql += U(", 单价 = :p, 金额 = :a");
            const Money p = Money::fromString(l.price);
            set.insert(U("p"), p.toVariant());
            set.insert(U("a"), p.times(l.count).toVariant());
        }
        execSql(db, sql + U(" WHERE ID = :id"), set);
        ids << id;
        if (i % 8 == 7) commit();
    }
    if (lines.size() % 8 != 0) commit();
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].kind != 0 || !lines[i].giver.isEmpty())
            execSql(db, U("UPDATE T_消费明细库 SET 提赠方式代码 = :k, 提赠人姓名 = :g WHERE ID = :id"),
                    {{U("k"), lines[i].kind}, {U("g"), lines[i].giver}, {U("id"), ids[i]}});
    return ids;
}

inline QString stateOf(const QSqlDatabase &db, qint64 id)
{
    return scalar(db, U("SELECT 出品状态 FROM T_消费明细库 WHERE ID = :id"), {{U("id"), id}}).toString();
}

// A station of a department on the test database under a station name.
inline std::unique_ptr<dispatch::TDMod> stationOn(const TestDatabase &tdb, const QString &dept, const QString &host,
                                                  int printOption = 0)
{
    auto dm = dataModuleOn<dispatch::TDMod>(tdb);
    dm->OutMarkDept = dept;
    dm->HostName = host;
    dm->PrintOption = printOption;
    dm->UserID = U("000005");
    dm->UserName = U("陈静");
    return dm;
}

// The station's main window on the program's data module, created as the
// program does but with its timers stopped: tests run its handlers.
inline std::unique_ptr<dispatch::TfrmMain> stationWindow()
{
    auto w = std::make_unique<dispatch::TfrmMain>();
    w->FormCreate();
    for (QTimer *t : {w->Timer, w->Timer1, w->TimerClock}) t->stop();
    return w;
}

// The spool folder the tickets of a test go to (KTV_PRINT_SPOOL).
class Spool {
public:
    Spool() { qputenv("KTV_PRINT_SPOOL", m_dir.path().toUtf8()); }
    ~Spool() { qunsetenv("KTV_PRINT_SPOOL"); }
    QString dir() const { return m_dir.path(); }
    // The job files written, by name.
    QStringList files() const { return QDir(m_dir.path()).entryList({U("*.pdf")}, QDir::Files, QDir::Name); }
    // The jobs of one stored ticket.
    QStringList ticketFiles(qint64 id) const
    {
        return QDir(m_dir.path()).entryList({U("ticket-%1-*.pdf").arg(id)}, QDir::Files, QDir::Name);
    }
    QString path(const QString &file) const { return m_dir.path() + QLatin1Char('/') + file; }
    void clear() const
    {
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(path(f));
    }
private:
    QTemporaryDir m_dir;
};

// The stored tickets of a station, oldest first: number and text.
inline QList<QPair<QString, QString>> ticketsOf(const QSqlDatabase &db, const QString &station = QString())
{
    QList<QPair<QString, QString>> out;
    Dataset q(db);
    q.setSql(station.isEmpty() ? U("SELECT 小票号, 小票内容 FROM T_出品小票 ORDER BY ID")
                               : U("SELECT 小票号, 小票内容 FROM T_出品小票 WHERE 站点 = :s ORDER BY ID"));
    if (!station.isEmpty()) q.bind(U("s"), station);
    for (int r = 0, n = q.open(); r < n; ++r) out << qMakePair(q.valueAt(r, 0).toString(), q.valueAt(r, 1).toString());
    return out;
}

} // namespace ktv::test
