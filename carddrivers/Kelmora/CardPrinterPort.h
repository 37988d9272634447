#pragma once
// The one serial port of the card printer library and its exchanges.
#include <QByteArray>
#include <QString>

class QEventLoop;
class QSerialPort;

namespace kelmora {

struct Reply {
    bool answered = false;
    QByteArray bytes;   // the reply without its ACK; or what came last when unanswered
};

class CardPrinterPort {
public:
    explicit CardPrinterPort(const QString &installDir) : m_dir(installDir) {}
    ~CardPrinterPort();

    bool isOpen() const;
    bool busy() const { return m_busy; }
    // Opens "COM<n>" (the device of etc/Device.config [SerialPorts]) unless
    // a port is open; tells the user when it cannot.
    void open(int comNumber);
    // Ends a reply wait in progress and closes the port.
    void close();
    void clearBusy() { m_busy = false; }

    void send(quint8 command, const QByteArray &data);
    // Sends and awaits the echo; refused (not sent) while another exchange runs.
    Reply exchange(quint8 command, const QByteArray &data, quint8 awaited);
    // Called when an export returns: a closed port leaves nothing behind.
    void release();

private:
    Reply await(quint8 awaited);
    QString m_dir;
    QSerialPort *m_port = nullptr;
    bool m_busy = false;
    int m_depth = 0;
    QEventLoop *m_wait = nullptr;
    int m_timeoutMs = 45000;
    int m_gapMs = 100;
};

} // namespace kelmora
