/*
 * Decides whether a card that was read belongs to a current holder. The kind picks the table, the
 * number finds the row, and the serial must then equal the one stored there; each failed step
 * gives an empty name, and the yes/no check is built on that name.
 */
#include "shared/CardHolders.h"
#include "platform/Dataset.h"
#include <QStringList>

namespace ktv::shared {

QString CardSerialText(quint32 serial) { return QString::number(serial); }

// The comparison is on text, so a stored "0123" does not match serial 123.
bool CardSerialMatches(const QString &storedSerial, quint32 serial)
{
    const QString stored = storedSerial.trimmed();
    return !stored.isEmpty() && stored == CardSerialText(serial);
}

QString CardHolderName(const QSqlDatabase &db, TICCardKind kind, const QString &cardNo, quint32 serial, const QString &right)
{
    // A column name cannot be bound as a parameter, so `right` goes into the SQL as text; this
    // list limits what can get there.
    static const QStringList rights{QStringLiteral("启用传菜"), QStringLiteral("启用大堂点菜"), QStringLiteral("启用允许赠送"),
                                    QStringLiteral("启用允许积分兑换")};
    const QString number = cardNo.trimmed();
    if (number.isEmpty() || (!right.isEmpty() && !rights.contains(right))) return QString();
    QString sql;
    switch (kind) {
    case ickStaff:
        sql = QStringLiteral("SELECT 员工姓名, cardserial FROM T_点单员 WHERE 启用状态 = 1 AND 员工代码 = :code");
        break;
    case ickMember:
        sql = QStringLiteral("SELECT 会员卡编号, cardserial FROM T_会员卡信息 WHERE 状态代码 = 0 AND 会员卡编号 = :code");
        break;
    case ickManager:
    default:
        sql = QStringLiteral("SELECT 员工姓名, cardserial FROM T_高级经营权限人 WHERE 启用状态 = 1 AND 员工代码 = :code");
        break;
    }
    if (!right.isEmpty()) sql += QStringLiteral(" AND %1 = 1").arg(right);   // one of `rights`
    Dataset holder(db);
    holder.setSql(sql);
    holder.bind(QStringLiteral("code"), number);
    if (holder.open() == 0 || !CardSerialMatches(holder.field(QStringLiteral("cardserial")).asTrimmed(), serial))
        return QString();
    // Column 0 is the name or the card number, so the order of columns in the SELECTs above
    // matters.
    return holder.field(0).asTrimmed();
}

bool CardHolderMatches(const QSqlDatabase &db, TICCardKind kind, const QString &cardNo, quint32 serial, const QString &right)
{
    return !CardHolderName(db, kind, cardNo, serial, right).isEmpty();
}

} // namespace ktv::shared
