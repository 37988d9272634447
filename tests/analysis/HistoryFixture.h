#pragma once
// Closed business days written straight into the history tables, as the day
// close leaves them, for the analysis tests and benchmark.
#include <QSqlDatabase>
#include <QString>

namespace ktv::test {

struct HistoryBill {
    QString no;
    QString day = QStringLiteral("2009-06-01");          // 查询日期
    QString room = QStringLiteral("000013"), roomName = QStringLiteral("201");
    int state = 1, income = 0;
    QString bookerName, bookerCode;
    QString received = QStringLiteral("0"), gift = QStringLiteral("0"), discount = QStringLiteral("0");
    QString items = QStringLiteral("0"), minimum = QStringLiteral("0"), roomFee = QStringLiteral("0");
    QString card, pay = QStringLiteral("现金"), remark;
    QString signer, signerCode, guarantor, guarantorCode, host, hostCode;
    int rate = 100;
    int printCount = 1;
};

struct HistoryLine {
    QString bill;
    QString time;                                         // 日期; 查询日期 is its business date
    QString dish = QStringLiteral("0101"), name = QStringLiteral("青岛啤酒"), unit = QStringLiteral("瓶");
    QString category = QStringLiteral("01");
    QString price = QStringLiteral("25");
    int quantity = 1;
    QString amount;                                       // price × quantity when empty
    int kind = 0;                                         // 提赠方式代码
    QString giverName, giverCode;
    QString ordererName = QStringLiteral("吴强"), ordererCode = QStringLiteral("000009");
    bool cancelled = false;
    bool countsToMinimum = true;
    QString roomName = QStringLiteral("201");
};

void insertHistoryBill(const QSqlDatabase &db, const HistoryBill &b);
// Returns the line's ID.
qint64 insertHistoryLine(const QSqlDatabase &db, const HistoryLine &l);
void insertHistoryPay(const QSqlDatabase &db, const QString &bill, const QString &type, const QString &amount,
                      const QString &day = QStringLiteral("2009-06-01"));
// Removes every history row (bills, payments, lines, moves, hostess log,
// day summaries, operation log) and the reservations.
void clearHistory(const QSqlDatabase &db);

} // namespace ktv::test
