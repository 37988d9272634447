// Places an order on an open bill from the database the environment names,
// as another station: COUNT of ITEM ordered and placed on ROOM's bill BILL;
// prints the outcome's code.
//   order_worker ROOM BILL ITEM COUNT
#include "database/Schema.h"
#include "database/procs/OrderProcs.h"
#include "platform/ConnectionSettings.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include <QCoreApplication>
#include <QTextStream>

using namespace ktv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return 2;
    registerAllProcedures();
    QSqlDatabase db = ConnectionSettings::read().addConnection(QStringLiteral("worker"));
    if (!db.open()) return 1;
    prepareConnection(db);
    // The ordering screen's gate takes a room whose bill is being printed
    // back to occupied before it orders.
    execSql(db, QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 3 WHERE 房台代码 = :r AND 房台状态代码 IN (6, 7)"),
            {{QStringLiteral("r"), args[1]}});
    Outcome o = procs::OrderDish{.roomId = args[1], .accountNo = args[2], .menuId = args[3], .orderCount = args[4].toInt(),
                                 .ordererName = QStringLiteral("张明"), .ordererId = QStringLiteral("000001")}
                    .call(db);
    if (o.done())
        o = procs::CommitOrderDish{.accountNo = args[2], .roomId = args[1], .ordererName = QStringLiteral("张明"),
                                   .ordererId = QStringLiteral("000001")}
                .call(db);
    QTextStream(stdout) << o.code << '\n';
    return 0;
}
