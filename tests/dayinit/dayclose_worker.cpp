// Closes a day on the database the environment names, as a second station:
// waits until the file GO exists, then runs the 14 steps of usp_Halvik for
// DAY as STATION and prints each step's return value, one a line.
//   dayclose_worker DAY STATION GO
#include "database/Schema.h"
#include "database/procs/DayCloseProcs.h"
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
    // Both stations start together: the test creates GO once both are connected.
    const QDeadlineTimer limit(120000);
    while (!QFile::exists(args[3]) && !limit.hasExpired()) QThread::msleep(2);
    QTextStream out(stdout);
    for (int step = 0; step < procs::kDayCloseSteps; ++step)
        out << procs::Halvik{.doAction = step, .workDay = args[1], .station = args[2]}.call(db).code << '\n';
    return 0;
}
