// Settles a bill on the database the environment names, as another cashier
// station: waits until the file GO exists, then pays what the bill still
// owes in one row (from member card CARD, or in cash when CARD is "-") and
// prints the outcome's code.
//   settle_worker BILL CARD GO
#include "database/Schema.h"
#include "database/procs/Payments.h"
#include "platform/ConnectionSettings.h"
#include "platform/Db.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

using namespace ktv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    registerAllProcedures();
    QSqlDatabase db = ConnectionSettings::read().addConnection(QStringLiteral("worker"));
    if (!db.open()) return 1;
    prepareConnection(db);
    procs::PaymentLine row;
    row.amount = procs::settlementDue(db, args[1]).due;
    if (args[2] != QLatin1String("-")) {
        row.payType = QStringLiteral("会员卡");
        row.cardNo = args[2];
    }
    // The stations start together: the test creates GO once all are connected.
    const QDeadlineTimer limit(120000);
    while (!QFile::exists(args[3]) && !limit.hasExpired()) QThread::msleep(2);
    QTextStream(stdout) << procs::saveSettlement(db, args[1], {row}, QStringLiteral("李红"), QStringLiteral("000002")).code
                        << '\n';
    return 0;
}
