/*
 * Performs one read of a card reader on a serial port and leaves the number in Text. With a Qt
 * application running, the first bytes start a short settle timer whose end calls take(), while a
 * second timer closes the port when nothing comes. Without one no timers exist, and
 * waitUntilClosed() does the same work by blocking on the port. Both ways end in closePort(), and
 * m_closed makes later calls harmless.
 */
#include "carddrivers/Vantrel/u_FrmIDCardComm.h"
#include "platform/Gb2312.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

namespace vantrel {

namespace {
constexpr int kSettleMs = 200;   // the rest of the line arrives meanwhile
}

// Positions count decoded characters, not bytes: "00012345678" gives "345678". Five characters or
// fewer give an empty text.
QString idCardNumber(const QByteArray &received) { return ktv::fromGb(received).mid(5, 6).trimmed(); }

QSerialPort *openIDCardPort(const QString &device, QObject *parent, QString *error)
{
    auto *port = new QSerialPort(parent);
    port->setPortName(device);
    if (port->isOpen()) port->close();
    if (!port->open(QIODevice::ReadWrite)) {
        if (error) *error = port->errorString();
        delete port;
        return nullptr;
    }
    port->setBaudRate(QSerialPort::Baud9600);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->clear(QSerialPort::Input);
    return port;
}

TfrmIDCardComm::TfrmIDCardComm(const QString &device, int timeoutMs) : m_timeoutMs(timeoutMs)
{
    MSComm = openIDCardPort(device, &m_owner, &m_error);
    m_opened = MSComm != nullptr;
    // A port that did not open counts as closed, so waitUntilClosed() returns at once.
    m_closed = !m_opened;
    if (!m_opened || !QCoreApplication::instance()) return;
    Timer = new QTimer(&m_owner);
    Timer->setSingleShot(true);
    QObject::connect(Timer, &QTimer::timeout, &m_owner, [this] { closePort(); });
    m_settle = new QTimer(&m_owner);
    m_settle->setSingleShot(true);
    QObject::connect(m_settle, &QTimer::timeout, &m_owner, [this] { take(); });
    QObject::connect(MSComm, &QSerialPort::readyRead, &m_owner, [this] {
        // Later chunks do not restart the timer: the wait runs from the first bytes, not the last.
        if (!m_settle->isActive()) m_settle->start(kSettleMs);
    });
    Timer->start(timeoutMs);
}

TfrmIDCardComm::~TfrmIDCardComm() { closePort(); }

void TfrmIDCardComm::take()
{
    if (m_closed) return;
    const QByteArray received = MSComm->readAll();
    if (!received.isEmpty()) Text = idCardNumber(received);
    MSComm->clear(QSerialPort::Input);
    closePort();
}

void TfrmIDCardComm::closePort()
{
    if (m_closed) return;
    // Set before close(), whose aboutToClose signal ends the loop in waitUntilClosed().
    m_closed = true;
    if (Timer) Timer->stop();
    if (m_settle) m_settle->stop();
    if (MSComm && MSComm->isOpen()) MSComm->close();
}

void TfrmIDCardComm::waitUntilClosed()
{
    if (m_closed) return;
    if (QCoreApplication::instance()) {
        QEventLoop loop;   // the port closes from a handler run by this loop
        QObject::connect(MSComm, &QSerialPort::aboutToClose, &loop, &QEventLoop::quit);
        if (!m_closed) loop.exec();
        return;
    }
    // A host without an event loop: wait on the port itself.
    if (MSComm->waitForReadyRead(m_timeoutMs)) {
        QDeadlineTimer settle(kSettleMs);
        // Each wait gets what is left of the 200 ms, so a chunk after 50 ms leaves at most 150.
        while (!settle.hasExpired() && MSComm->waitForReadyRead(int(settle.remainingTime()))) {
        }
        take();
    }
    closePort();
}

} // namespace vantrel
