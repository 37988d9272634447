/*
 * Opens a bill with its placed lines into datasets the caller supplies, and paints a room's state
 * into an edit box. The bill and its lines are two separate queries on the same bill number, so
 * the lines can be reopened alone with a narrower condition.
 */
#include "shared/BillView.h"
#include <QLineEdit>

namespace ktv::shared {

void openBillAndLines(TDModCore &dm, Dataset *bill, Dataset *lines, const QString &accountNo)
{
    dm.RunQuery(bill, QStringLiteral("SELECT * FROM T_帐单库 WHERE 帐单号 = :b"), {{QStringLiteral("b"), accountNo}}, true);
    openBillLines(dm, lines, accountNo);
}

void openBillLines(TDModCore &dm, Dataset *lines, const QString &accountNo, const QString &lineCondition,
                   const QVariantMap &params)
{
    // Pending lines (no 明细号 yet) belong to their orderer until placed.
    QVariantMap all = params;
    // Inserted after the caller's values, so the name b is reserved: a lineCondition using :b gets
    // the bill number.
    all.insert(QStringLiteral("b"), accountNo);
    dm.RunQuery(lines,
                QStringLiteral("SELECT * FROM T_消费明细库 WHERE 取消单否 = 0 AND 帐单号 = :b AND COALESCE(明细号, '') <> ''%1 "
                               "ORDER BY 落单序号, ID")
                    .arg(lineCondition.isEmpty() ? QString() : QStringLiteral(" AND ") + lineCondition),
                all, true);
}

void showRoomStateBox(QLineEdit *box, TDModCore &dm, RoomState state)
{
    box->setText(dm.GetRoomStateDesc(state));
    // Red sits in the lowest byte: 65280 (0x00FF00) becomes rgb(0, 255, 0).
    const int c = dm.GetRoomStateColor(state);
    box->setStyleSheet(QStringLiteral("background: rgb(%1, %2, %3);").arg(c & 0xff).arg((c >> 8) & 0xff).arg((c >> 16) & 0xff));
}

} // namespace ktv::shared
