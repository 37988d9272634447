// Runs the business or the production summary of a window again and again
// as one station, on the database the environment names, and prints the
// figures it read back each time: the opening count and received total of
// the total row, or the quantity and amount of the summary's rows.
#include "analysis/Queries.h"
#include "platform/ConnectionSettings.h"
#include "platform/Db.h"
#include <QCoreApplication>
#include <QTextStream>

using namespace ktv;
using namespace ktv::analysis;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6) return 2;
    QSqlDatabase db = ConnectionSettings::read().addConnection(QStringLiteral("worker"));
    if (!db.open()) return 1;
    prepareConnection(db);
    const QDate from = QDate::fromString(a[3], QStringLiteral("yyyy-MM-dd")), to = QDate::fromString(a[4], QStringLiteral("yyyy-MM-dd"));
    QTextStream out(stdout);
    try {
        for (int i = 0; i < a[5].toInt(); ++i) {
            Dataset rows(db);
            if (a[1] == QLatin1String("business")) {
                rebuildBusinessSum(db, businessWindow(from, to), &rows);
                rows.last();
                if (rows.field(QStringLiteral("查询日期")).asString() != QStringLiteral("统计")) return 4;
                out << rows.field(QStringLiteral("开台次数")).asInt() << ' ' << rows.field(QStringLiteral("实收合计")).asMoney().toString()
                    << '\n';
            } else {
                const DateWindow w = noonWindow(from, to);
                storeMakeMenuRows(db, a[2], makeMenuRows(db, w), &rows);
                // The subtotal row of the one category.
                rows.setRecNo(rows.recordCount() - 1);
                out << rows.field(QStringLiteral("合计数")).asInt() << ' ' << rows.field(QStringLiteral("出品金额")).asMoney().toString()
                    << '\n';
            }
            out.flush();
        }
    } catch (const DbError &e) {
        QTextStream(stderr) << e.message() << '\n';
        return 3;
    }
    return 0;
}
