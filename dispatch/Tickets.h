#pragma once
// Production tickets as text: the item line of fixed byte widths (GB2312,
// a Chinese character counts two and is never split) and the two kinds of
// ticket, the new-order ticket of a group and the output ticket of chosen
// lines (normal or a reprint marked "[补] ").
#include "platform/Money.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace ktv::dispatch {

// One line of an order as a ticket prints it.
struct TicketRow {
    QString billNo;         // 帐单号
    QString roomName;       // 房台名称
    QString ordererName;    // 点菜人姓名
    QString itemName;       // 菜品名称
    qint64 quantity = 0;    // 数量
    QString unit;           // 单位
    Money price;            // 单价
    Money amount;           // 金额
    QString giverName;      // 提赠人姓名
    int ulType = 0;         // 提赠方式代码
    QString demand;         // 出品要求
};

// The texts of one ticket line, in order: item name, quantity, unit,
// price, giver, mark.
struct TOutMakePrintPage {
    QString name, quantity, unit, price, giver, mark;
    QString joined() const { return name + quantity + unit + price + giver + mark; }
};
TOutMakePrintPage ticketPage(const TicketRow &row);

enum class OutputKind { Normal, Reprint };

constexpr int kTicketRuleWidth = 40;

// The new-order ticket of a group (all rows, gifts counted in the total),
// lines joined with CR LF. The bill number is the first row's.
QString newOrderTicketText(const QList<TicketRow> &rows, const QString &number, const QString &roomName,
                           const QString &ordererName, const QString &runnerName, const QDateTime &now);
// The output ticket of one run of lines (gifts left out of the total); the
// bill, room and orderer are the last row's.
QString outputTicketText(const QList<TicketRow> &rows, const QString &number, OutputKind kind,
                         const QString &runnerName, const QDateTime &now);

} // namespace ktv::dispatch
