#pragma once
// The ID-card reader on a serial port: it sends a line whose characters 6
// to 11 are the card number when a card is presented.
#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;
class QTimer;

namespace vantrel {

// Characters 6 to 11 of what the reader sent.
QString idCardNumber(const QByteArray &received);
// Opens the port at 9600 baud, 8 data bits, no parity, one stop bit, and
// empties its input. Null (and the port's error in `error`) on failure.
QSerialPort *openIDCardPort(const QString &device, QObject *parent, QString *error);

// One read of the ID-card reader: the port is opened on creation; the text
// is taken 200 ms after the first characters arrive, and the port is closed
// then or when the time is up.
class TfrmIDCardComm {
public:
    TfrmIDCardComm(const QString &device, int timeoutMs);
    ~TfrmIDCardComm();
    TfrmIDCardComm(const TfrmIDCardComm &) = delete;
    TfrmIDCardComm &operator=(const TfrmIDCardComm &) = delete;

    bool opened() const { return m_opened; }
    QString errorString() const { return m_error; }
    // Waits, letting the host handle its events, until the port is closed.
    void waitUntilClosed();
    QString Text;

private:
    void take();
    void closePort();

    QObject m_owner;
    QSerialPort *MSComm = nullptr;
    QTimer *Timer = nullptr;
    QTimer *m_settle = nullptr;
    bool m_opened = false;
    bool m_closed = false;
    int m_timeoutMs;
    QString m_error;
};

} // namespace vantrel
