#pragma once
// A realistic business day made directly in the database for the report
// tests: settled private-room bills paid in cash, by credit card, in several
// lines, signed, charged to an account, booked to the house, by member card
// and run out; void and open bills; instant-pay hall bills; two card classes
// with today's and earlier top-ups and card payments; room moves and merges.
#include <QSqlDatabase>
#include <QString>

namespace ktv::test {

struct BillSpec {
    QString no;
    QString roomCode, roomName;
    int state = 1;                      // 0 open, 1 settled, 2 void
    int incomeClass = 0;                // 0 private room, 1 instant pay
    QString cashierCode = QStringLiteral("000001"), cashierName = QStringLiteral("张敏");
    QString booker;
    int rate = 100;
    QString discount = QStringLiteral("0"), gift = QStringLiteral("0");
    QString due = QStringLiteral("0"), received = QStringLiteral("0"), minimum = QStringLiteral("0");
    QString itemAmount = QStringLiteral("0");
    QString remark, card, signer, guarantor, host;
};

void insertBill(const QSqlDatabase &db, const BillSpec &b);
void insertPay(const QSqlDatabase &db, const QString &bill, const QString &type, const QString &amount,
               const QString &note = QString(), const QString &cashierCode = QStringLiteral("000001"),
               const QString &cashierName = QStringLiteral("张敏"));
// Venue name, business day, areas, rooms, cashiers (the master rows only).
void makeVenue(const QSqlDatabase &db);
// The whole day (includes makeVenue).
void makeBusinessDay(const QSqlDatabase &db);

// Figures of the day that the tests check against.
namespace day {
inline const QString kVenue = QStringLiteral("星光娱乐城");
inline const QString kWorkDay = QStringLiteral("2026-03-14");
constexpr int kPrivateSettled = 9;      // settled private-room bills
constexpr int kCashier1Settled = 5;     // of them, cashier 000001's
constexpr int kHallSettled = 2;
}

} // namespace ktv::test
