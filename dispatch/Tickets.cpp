/*
 * Turns order lines into the text of kitchen and bar tickets. ticketPage cuts one row into
 * fixed-width pieces, itemLines stacks those with the requirement lines, and the two ticket
 * functions frame the stack with a header, rules, a total and a time. They differ in which row
 * fills the header and in whether gifts count. The time is passed in, so the same input gives the
 * same text.
 */
#include "dispatch/Tickets.h"
#include "platform/Gb2312.h"

namespace ktv::dispatch {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QString rule() { return QString(kTicketRuleWidth, QLatin1Char('-')); }

QString mark(int ulType)
{
    // Code 0 gives two spaces, the same two bytes as a Chinese mark; a code outside the list
    // prints as its number.
    switch (ulType) {
    case 0: return QStringLiteral("  ");
    case 1: return QStringLiteral("赠");
    case 2: return QStringLiteral("提");
    case 3: return QStringLiteral("取");
    default: return QString::number(ulType);
    }
}

// The item lines with their requirement lines.
QStringList itemLines(const QList<TicketRow> &rows, const QString &demandPrefix)
{
    QStringList out;
    for (const TicketRow &r : rows) {
        out << ticketPage(r).joined();
        // A requirement of blanks alone adds no line; any other is printed untrimmed.
        if (!r.demand.trimmed().isEmpty()) out << demandPrefix + r.demand;
    }
    return out;
}

QString stamp(const QDateTime &now) { return now.toString(QStringLiteral("yy-MM-dd HH:mm")); }
} // namespace

TOutMakePrintPage ticketPage(const TicketRow &row)
{
    TOutMakePrintPage p;
    // The widths are bytes: 14 + 4 + 4 + 5 = 27, and with giver and mark 27 + 6 + 2 = 35, inside
    // the 40 of the rule.
    p.name = gbFit(row.itemName, 14);
    p.quantity = gbFit(QString::number(row.quantity), 4);
    p.unit = gbFit(row.unit, 4);
    p.price = gbFit(row.price.toDisplay(), 5);
    // Without a giver the mark stays empty too, whatever ulType says.
    if (!row.giverName.isEmpty()) {
        p.giver = gbFit(row.giverName, 6);
        p.mark = mark(row.ulType);
    }
    return p;
}

QString newOrderTicketText(const QList<TicketRow> &rows, const QString &number, const QString &roomName,
                           const QString &ordererName, const QString &runnerName, const QDateTime &now)
{
    qint64 total = 0;
    // Each amount is rounded before it is added: two lines of 10.4 total 20, not 21.
    for (const TicketRow &r : rows) total += r.amount.wholeRounded();
    QStringList lines;
    lines << QStringLiteral("帐单号:") + (rows.isEmpty() ? QString() : rows.first().billNo) + QStringLiteral("   No:") + number
          << QStringLiteral("房台:") + roomName + QStringLiteral("  点菜人:") + ordererName << rule();
    lines << itemLines(rows, QStringLiteral(" **出品要求:"));
    lines << rule() << QStringLiteral("合计：%1    传菜人:").arg(total) + runnerName << stamp(now);
    return lines.join(kCrLf);
}

QString outputTicketText(const QList<TicketRow> &rows, const QString &number, OutputKind kind,
                         const QString &runnerName, const QDateTime &now)
{
    qint64 total = 0;
    for (const TicketRow &r : rows)
        if (r.ulType != 1) total += r.amount.wholeRounded();
    // last() needs a non-empty list, so no rows means a blank row and a blank header.
    const TicketRow last = rows.isEmpty() ? TicketRow() : rows.last();
    QStringList lines;
    lines << QStringLiteral("帐单号:") + last.billNo + QStringLiteral("   No:") + number
          << (kind == OutputKind::Reprint ? QStringLiteral("[补] ") : QString()) + QStringLiteral("房台:") + last.roomName
                 + QStringLiteral("  点菜人:") + last.ordererName
          << rule();
    lines << itemLines(rows, QStringLiteral(" **要求:"));
    lines << rule() << QStringLiteral("合计：%1   传菜人:").arg(total) + runnerName << stamp(now);
    return lines.join(kCrLf);
}

} // namespace ktv::dispatch
