#pragma once
// Staff, manager and member cards on the contactless reader: the card
// number is six characters in block 9 of sector 2, followed by ten bytes
// 0x01; the card serial is kept as unsigned decimal text (cardserial).
//
// The reader library is libmwrf32.so in the program folder, loaded for each
// call; the sector key and the device access code come from
// etc/CardKeys.ini (see ktvcards::CardKeys). Every failure gives -1 and
// shows nothing; the caller decides what to tell the user.
#include "shared/CardHolders.h"
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

namespace ktv::shared {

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

// The card on the reader, read and checked with CardHolderMatches.
enum THolderCardRead : int {
    hcrAccepted = 0,    // cardNo and cardSerial are the holder's card
    hcrNoCard = -1,     // no card read (no reader, no card in the field)
    hcrRefused = 1,     // a card was read but is not a holder's of the kind
};
THolderCardRead ReadHolderCard(const QSqlDatabase &db, const CardReaderSettings &reader, TICCardKind kind, bool beep,
                               QString &cardNo, quint32 &cardSerial);

} // namespace ktv::shared
