#pragma once
// The options of the card library and the device object of one call.
#include "platform/cards/CardSupport.h"
#include <QByteArray>
#include <QString>
#include <memory>

namespace vantrel {

// DLL/ICDrvConfig.ini, read again at every call.
struct TCardOpts {
    int CardType = 3;          // [CardType] CardType
    int Port = 1;              // [MachineConnection] Port
    int Baud = 9600;           // [MachineConnection] baud
    int RFSector = 2;          // [RF] Sector
    int RFTrackNo = 9;         // [RF] TrackNo: the block
    int RFDatalength = 6;      // [RF] Datalength
    int RDOffset = 32;         // [RD] Offset
    int RDDatalength = 6;      // [RD] Datalength
    int MagTrackNo = 2;        // [magcard] TrackNo
    int MagDatalength = 6;     // [magcard] Datalength
    // How long the ID-card reader is given: [IDCard] ReadTimeout and
    // SwipeTimeout (the swipe dialog), in milliseconds.
    int IDReadTimeout = 3000;
    int SwipeTimeout = 5000;
};

TCardOpts LoadCardOptions(const QString &installDir);
QString optionsFile(const QString &installDir);

enum ReaderKind { rkContactless = 0, rkContact4442 = 1, rkMagnetic = 2, rkIDCard = 3 };

// One call's reader: created (options read), opened, used once, destroyed
// (reader closed). The error text of the last failure stays readable.
class TReadAndWriteCard {
public:
    explicit TReadAndWriteCard(const QString &installDir);
    ~TReadAndWriteCard();
    TReadAndWriteCard(const TReadAndWriteCard &) = delete;
    TReadAndWriteCard &operator=(const TReadAndWriteCard &) = delete;

    bool Open();
    // The card data up to its first zero byte (GB2312 bytes).
    bool Read(QByteArray &data, quint32 *serial);
    bool Write(const QByteArray &data, quint32 *serial);
    bool Beep(int duration, int count);

    QString ErrorMsg() const { return m_error; }
    const TCardOpts &Opts() const { return m_opts; }
    // The reader's text for a status, or "" when it has none.
    static QString ErrorText(int kind, int status);

private:
    bool fail(int status);
    bool failWith(const QString &text);
    bool readIDCard(QByteArray &data);

    QString m_dir;
    TCardOpts m_opts;
    bool m_opened = false;
    long m_handle = 0;
    int m_status = 0;
    QString m_error;
    std::unique_ptr<ktvcards::Mwrf32> m_rf;
    std::unique_ptr<ktvcards::Mwic32> m_ic;
    std::unique_ptr<ktvcards::Yle300> m_mag;
};

} // namespace vantrel
