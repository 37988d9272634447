#pragma once
// Who a staff, manager or member card belongs to: the card's number and
// its serial against the holder's row (cardserial, unsigned decimal text).
// One rule for every card read, whatever reads it.
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

namespace ktv::shared {

// The kind of card asked for.
enum TICCardKind : quint8 {
    ickStaff = 0,     // T_点单员
    ickManager = 1,   // T_高级经营权限人
    ickMember = 2,    // T_会员卡信息
};

// A card serial as it is stored and compared: unsigned decimal text.
QString CardSerialText(quint32 serial);
// Whether a card with this serial is the one made for the row that stores
// `storedSerial` (cardserial): only when the row stores this card's serial.
// A row without one has had no card made for it and takes none; a number
// copied onto another card is not the holder's.
bool CardSerialMatches(const QString &storedSerial, quint32 serial);

// The holder of the card read (number and serial) among holders of that
// kind: an enabled staff member (T_点单员), an enabled manager
// (T_高级经营权限人) or a member card in use (T_会员卡信息, state 0) of that
// number whose cardserial matches (CardSerialMatches). `right`, when given,
// is a Boolean column of the holder's row that must be 1 (one of
// 启用传菜, 启用大堂点菜, 启用允许赠送, 启用允许积分兑换; any other
// finds nobody). Answers the staff member's or manager's 员工姓名, the member
// card's number, or "" when the card is no such holder's. Every card check
// goes through here, so one rule holds for every card read. A failed
// look-up throws DbError.
QString CardHolderName(const QSqlDatabase &db, TICCardKind kind, const QString &cardNo, quint32 serial,
                       const QString &right = {});
// Whether CardHolderName finds a holder.
bool CardHolderMatches(const QSqlDatabase &db, TICCardKind kind, const QString &cardNo, quint32 serial,
                       const QString &right = {});

} // namespace ktv::shared
