// Issues applicant, file and employee numbers on the database the
// environment names, giving every fifth one back at once; prints the
// numbers it kept, one a line.
#include "personnel/Numbers.h"
#include "platform/ConnectionSettings.h"
#include "platform/Db.h"
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

using namespace ktv;
using namespace ktv::personnel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = app.arguments().value(1, QStringLiteral("500")).toInt();
    QSqlDatabase db = ConnectionSettings::read().addConnection(QStringLiteral("worker"));
    if (!db.open()) return 1;
    prepareConnection(db);
    QTextStream out(stdout);
    try {
        for (int i = 1; i <= count; ++i)
            for (Counter c : {Counter::Applicant, Counter::PersonnelFile, Counter::Employee}) {
                const NumberOutcome o = issueNumber(db, c, QDate::currentDate());
                if (!o.ok()) return 2;
                if (i % 5 == 0) giveBackNumber(db, c, o.number, QDate::currentDate());
                else out << int(c) << ' ' << o.number << '\n';
            }
    } catch (const DbError &e) {
        QTextStream(stderr) << e.message() << '\n';
        return 3;
    }
    return 0;
}
