#pragma once
// A simulated card printer/dispenser on a pseudo-terminal. It takes frames
// STX, command, data, ETX, check byte (command XOR data XOR ETX) and answers
// ACK, STX, echo, data, ETX, check byte:
//   0x22 read card      echo 0x22, data: a status character ("0") + the card memory
//   0x39 write card     keeps the data as the card memory
//   0x31 "2"            echo with the data "2" (check byte 0x00)
//   0x40 start print    clears the card face
//   0x41 without data   echo 0x49; 0x49 echo 0x49
//   0x41 with a line    prints the line on the card face
//   0x46 "1"            ends the print (printed() is emitted)
//   0x50 eject          ejected() is emitted
//   0x5F reset          no answer
// Frames with a wrong check byte are answered with NAK.
#include "platform/cards/PseudoTerminal.h"
#include <QList>
#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace ktvcards {

class CardPrinterDevice : public QObject {
    Q_OBJECT
public:
    enum Mode {
        Normal,      // one reply at once
        Silent,      // never answers
        Split,       // the reply in pieces, splitDelayMs apart
        WrongEcho,   // echoes the wrong command
    };
    struct Frame {
        quint8 command;
        QByteArray data;
    };

    explicit CardPrinterDevice(QObject *parent = nullptr);
    bool isOpen() const { return m_pty.isOpen(); }
    QString errorString() const { return m_pty.errorString(); }
    QString portPath() const { return m_pty.slavePath(); }

    void setMode(Mode m) { m_mode = m; }
    Mode mode() const { return m_mode; }
    int splitDelayMs = 30;
    char readStatus = '0';        // the character before the card data in a read reply
    // The card memory (what 0x39 wrote); kept in cardFile when one is set.
    QByteArray memory;
    QString cardFile;
    void loadCard();

    QList<Frame> frames;          // every frame received, in order
    QStringList face;             // lines printed since the last 0x40 or 0x46
    int ejects = 0;
    int resets = 0;

    static QByteArray frame(quint8 command, const QByteArray &data);
    static Mode modeFromName(const QString &name, bool *ok = nullptr);

signals:
    void frameReceived(quint8 command, const QByteArray &data);
    void printed(const QStringList &lines);
    void ejected();

private:
    void onReadable();
    void handle(quint8 command, const QByteArray &data);
    void reply(quint8 echo, const QByteArray &data);
    void saveCard();

    PseudoTerminal m_pty;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_in;
    Mode m_mode = Normal;
};

} // namespace ktvcards
