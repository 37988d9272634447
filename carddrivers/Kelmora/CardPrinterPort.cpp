/*
 * Drives one serial port in a request and reply pattern: a command frame is written, then incoming
 * bytes are collected until the awaited reply is complete, falls silent or times out. With a Qt
 * application the wait runs a nested event loop, so other calls can arrive in the middle of it.
 * The busy flag refuses a second exchange meanwhile, while closing the port or clearing the flag
 * ends the wait. The depth counter keeps the port object alive until no wait uses it any more.
 */
#include "carddrivers/Kelmora/CardPrinterPort.h"
#include "platform/cards/CardSupport.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "carddrivers/Kelmora/KelmoraProtocol.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <cstdio>

namespace kelmora {

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

void tell(const char *text, const char *title)
{
    // A message box needs a QApplication; a host without one gets the text on stderr.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        ktv::dlg::showMessage(nullptr, s(text), s(title), ktv::MsgIcon::Error);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title, text);
}

} // namespace

CardPrinterPort::~CardPrinterPort()
{
    delete m_port;
}

bool CardPrinterPort::isOpen() const { return m_port && m_port->isOpen(); }

void CardPrinterPort::open(int comNumber)
{
    // A port that is already open is kept, whatever number is asked for.
    if (isOpen()) return;
    // Reply times: [CardPrinter] ReplyTimeout (all attempts) and ReplyGap
    // (quiet time that ends a reply without ETX) of etc/Device.config.
    const ktv::IniFile ini(m_dir + s("/etc/Device.config"));
    // A timeout of 0 still allows one pass over the input. The gap is held to at least 1 ms.
    m_timeoutMs = qMax(0, ini.readInteger(s("CardPrinter"), s("ReplyTimeout"), 45000));
    m_gapMs = qMax(1, ini.readInteger(s("CardPrinter"), s("ReplyGap"), 100));

    if (!m_port) m_port = new QSerialPort;
    m_port->setPortName(ktvcards::serialDevice(m_dir, comNumber));
    if (!m_port->open(QIODevice::ReadWrite)) {
        release();
        tell("打开通信端口错误!!", "Comm Error");
        return;
    }
    const bool set = m_port->setBaudRate(QSerialPort::Baud9600) && m_port->setDataBits(QSerialPort::Data8)
                     && m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop);
    if (!set) {
        m_port->close();
        release();
        tell("通信端口设置错误!!!", "Set Error");
    }
}

void CardPrinterPort::close()
{
    // Clearing the flag and waking the loop lets await() return at once, with the reply left
    // unanswered.
    m_busy = false;
    if (m_wait) m_wait->quit();
    if (isOpen()) m_port->close();
    release();
}

void CardPrinterPort::release()
{
    // A wait in progress still uses the object; the outermost call frees it.
    if (m_depth == 0 && m_port && !m_port->isOpen()) {
        delete m_port;
        m_port = nullptr;
    }
}

void CardPrinterPort::send(quint8 command, const QByteArray &data)
{
    if (!isOpen()) return;
    // The frame is on the line before this returns: a close that follows
    // (a reset, or the host during a wait) must not drop it.
    m_port->write(frame(command, data));
    // flush() may hand over only part of the frame, so up to one second is allowed for the rest.
    if (!m_port->flush() || m_port->bytesToWrite() > 0) m_port->waitForBytesWritten(1000);
}

Reply CardPrinterPort::exchange(quint8 command, const QByteArray &data, quint8 awaited)
{
    if (m_busy || !isOpen()) return Reply();
    m_port->clear(QSerialPort::Input);   // an old reply is not this one's
    send(command, data);
    return await(awaited);
}

Reply CardPrinterPort::await(quint8 awaited)
{
    Reply r;
    QByteArray buffer;
    QDeadlineTimer deadline(m_timeoutMs);
    QElapsedTimer quiet;
    quiet.start();
    m_busy = true;
    ++m_depth;
    // A local copy, because the wait needs the object until it ends; the raised depth stops
    // release() from deleting it.
    QSerialPort *port = m_port;

    const bool withLoop = QCoreApplication::instance() != nullptr;
    QEventLoop loop;
    QTimer tick;
    tick.setSingleShot(true);
    if (withLoop) {
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(port, &QSerialPort::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(port, &QSerialPort::aboutToClose, &loop, &QEventLoop::quit);
    }
    // Waits can nest once the flag has been cleared during one, so the outer loop is remembered
    // and restored. The inner wait leaves the flag cleared, which ends the outer one too.
    QEventLoop *outer = m_wait;
    m_wait = &loop;

    while (m_busy && port->isOpen()) {
        const QByteArray more = port->readAll();
        if (!more.isEmpty()) {
            buffer += more;
            quiet.restart();
        }
        ReplyScan scan = scanReply(buffer, awaited);
        // Foreign replies are cut off the front, so an awaited reply right behind them is still
        // found.
        while (scan.state == ReplyScan::Foreign) {   // someone else's reply: not ours
            r.bytes = buffer.left(scan.length);
            buffer.remove(0, scan.length);
            scan = scanReply(buffer, awaited);
        }
        if (!buffer.isEmpty()) r.bytes = buffer;
        // A reply without its end mark counts as finished after m_gapMs of silence.
        if (scan.state == ReplyScan::Complete || (scan.state == ReplyScan::Started && quiet.elapsed() >= m_gapMs)) {
            r.answered = true;
            r.bytes = buffer.mid(scan.start, scan.length - scan.start);
            break;
        }
        if (deadline.hasExpired()) break;
        qint64 wait = deadline.remainingTime();
        // With a gap of 100 ms and 30 ms of silence so far, the next wait lasts at most 70 ms.
        if (scan.state == ReplyScan::Started) wait = qMin<qint64>(wait, qMax<qint64>(1, m_gapMs - quiet.elapsed()));
        if (withLoop) {
            tick.start(int(qMax<qint64>(1, wait)));
            loop.exec();   // the host's events are handled meanwhile
        } else {
            port->waitForReadyRead(int(qMax<qint64>(1, wait)));
        }
    }

    m_wait = outer;
    --m_depth;
    m_busy = false;
    return r;
}

} // namespace kelmora
