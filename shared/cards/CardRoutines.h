#pragma once
// Staff, manager and member cards on the contactless reader: the card
// number is six characters in block 9 of sector 2, followed by ten bytes
// 0x01; the card serial is kept as unsigned decimal text (cardserial).
//
// The reader library is libmwrf32.so in the program folder, loaded for each
// call; the sector key and the device access code come from
// etc/CardKeys.ini (see ktvcards::CardKeys). Every failure gives -1 and
// shows nothing; the caller decides what to tell the user.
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

// The reader settings of etc/Device.config, section LocalRunCfg, shared by
// the cashier, the lobby terminal and the configuration tool.
struct CardReaderSettings {
    bool UseICCardDrv = false;   // a reader is attached
    int CardType = 0;            // 0: contactless reader, the only type served here
    int ICDrvPort = 0;
    int ICDrvBaud = 9600;
    static CardReaderSettings load();
};

// Reads the card in the field: 0 with the number and the serial, else -1.
// The serial is written as soon as the reader selected a card (0 when none
// was in the field); the number only on success. A card whose number is
// empty (a blank card) is a failed read.
int ReadCardNo(quint16 port, quint32 baud, bool beep, QString &cardNo, quint32 &cardSerial);
// -1 at once, touching neither the reader nor the outputs, for a reader type
// other than 0; else ReadCardNo.
int ReadCardNoByType(int readerType, quint16 port, quint32 baud, bool beep, QString &cardNo, quint32 &cardSerial);

// Writes the first six characters of cardNo (at least six are needed).
int WriteCardNo(quint16 port, quint32 baud, bool beep, const QString &cardNo, quint32 &cardSerial);
int WriteCardNoByType(int readerType, quint16 port, quint32 baud, bool beep, const QString &cardNo, quint32 &cardSerial);

// A card serial as it is stored and compared: unsigned decimal text.
QString CardSerialText(quint32 serial);
// Whether a card with this serial is the person's whose row stores
// `storedSerial` (cardserial): a row without one takes any card of its
// number; a number copied onto another card is not the person's.
bool CardSerialMatches(const QString &storedSerial, quint32 serial);

// Whether the card read (number and serial) is the card of a holder of that
// kind: an enabled staff member (T_点单员), an enabled manager
// (T_高级经营权限人) or a member card in use (T_会员卡信息, state 0) of that
// number, whose cardserial, where one is stored, is this card's. Every card
// check goes through here, so a number copied onto another card is refused
// alike everywhere. A failed look-up throws DbError.
bool CardHolderMatches(const QSqlDatabase &db, TICCardKind kind, const QString &cardNo, quint32 serial);

// The card on the reader, read and checked with CardHolderMatches.
enum THolderCardRead : int {
    hcrAccepted = 0,    // cardNo and cardSerial are the holder's card
    hcrNoCard = -1,     // no card read (no reader, no card in the field)
    hcrRefused = 1,     // a card was read but is not a holder's of the kind
};
THolderCardRead ReadHolderCard(const QSqlDatabase &db, const CardReaderSettings &reader, TICCardKind kind, bool beep,
                               QString &cardNo, quint32 &cardSerial);

} // namespace ktv::shared
