/*
 * Incoming bytes collect in m_in, where onReadable cuts out complete frames, checks them and
 * passes each to handle, which updates the card memory, the face or the counters and answers
 * through reply. The socket notifier and the split timers need a running Qt event loop. The mode
 * alters only what is sent back: a silent or wrongly echoing device still carries out the command.
 */
#include "platform/cards/CardPrinterDevice.h"
#include "platform/Gb2312.h"
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

namespace ktvcards {

namespace {
constexpr char STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15;
}

CardPrinterDevice::CardPrinterDevice(QObject *parent) : QObject(parent)
{
    if (!m_pty.isOpen()) return;
    m_notifier = new QSocketNotifier(m_pty.masterFd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CardPrinterDevice::onReadable);
}

QByteArray CardPrinterDevice::frame(quint8 command, const QByteArray &data)
{
    // STX is left out of the check. Command 0x40 without data gives 0x40 XOR 0x03 = 0x43, so the
    // whole frame is 02 40 03 43.
    quint8 check = command ^ quint8(ETX);
    for (const char c : data) check ^= quint8(c);
    QByteArray f;
    f.append(STX).append(char(command)).append(data).append(ETX).append(char(check));
    return f;
}

CardPrinterDevice::Mode CardPrinterDevice::modeFromName(const QString &name, bool *ok)
{
    const QString n = name.toLower();
    if (ok) *ok = true;
    if (n == QLatin1String("normal")) return Normal;
    if (n == QLatin1String("silent")) return Silent;
    if (n == QLatin1String("split")) return Split;
    if (n == QLatin1String("wrong-echo")) return WrongEcho;
    if (ok) *ok = false;
    return Normal;
}

void CardPrinterDevice::loadCard()
{
    QFile f(cardFile);
    // Trimming takes off the newline that saveCard adds. With no file set, or one that cannot be
    // opened, the memory stays as it was.
    if (!cardFile.isEmpty() && f.open(QIODevice::ReadOnly)) memory = f.readAll().trimmed();
}

void CardPrinterDevice::saveCard()
{
    if (cardFile.isEmpty()) return;
    QFile f(cardFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(memory + '\n');
}

void CardPrinterDevice::onReadable()
{
    m_in += m_pty.readAvailable();
    for (;;) {
        const qsizetype start = m_in.indexOf(STX);
        if (start < 0) {
            m_in.clear();
            return;
        }
        m_in.remove(0, start);
        // The shortest frame is STX, command, ETX and check byte; anything less stays in m_in
        // until more arrives.
        if (m_in.size() < 4) return;
        const qsizetype end = m_in.indexOf(ETX, 2);
        if (end < 0 || end + 1 >= m_in.size()) return;
        const quint8 command = quint8(m_in[1]);
        const QByteArray data = m_in.mid(2, end - 2);
        const quint8 check = quint8(m_in[end + 1]);
        // The frame leaves the buffer before its check byte is judged, so a bad one is not met
        // again and parsing goes on behind it.
        m_in.remove(0, end + 2);
        if (quint8(frame(command, data).back()) != check) {
            if (m_mode != Silent) m_pty.write(QByteArray(1, NAK));
            continue;
        }
        frames << Frame{command, data};
        emit frameReceived(command, data);
        handle(command, data);
    }
}

void CardPrinterDevice::handle(quint8 command, const QByteArray &data)
{
    switch (command) {
    case 0x22:
        reply(0x22, QByteArray(1, readStatus) + memory);
        return;
    case 0x39:
        memory = data;
        saveCard();
        reply(0x39, QByteArray());
        return;
    case 0x40:
        face.clear();
        reply(0x40, QByteArray());
        return;
    case 0x41:
        if (data.isEmpty()) {
            reply(0x49, QByteArray());
        } else {
            face << ktv::fromGb(data);
            reply(0x41, QByteArray());
        }
        return;
    case 0x46: {
        // Copied before the clear, so printed() still carries the lines although face is already
        // empty.
        const QStringList lines = face;
        face.clear();
        reply(0x46, data);
        emit printed(lines);
        return;
    }
    case 0x50:
        ++ejects;
        reply(0x50, QByteArray());
        emit ejected();
        return;
    case 0x5F:
        ++resets;
        face.clear();
        return;
    default:
        reply(command, data);   // 0x31 "2", 0x49 and anything else: echoed
        return;
    }
}

void CardPrinterDevice::reply(quint8 echo, const QByteArray &data)
{
    if (m_mode == Silent) return;
    // The check byte is computed over the changed echo, so the frame stays well formed: 0x40 comes
    // back as 0x41 with check 0x42.
    if (m_mode == WrongEcho) echo = quint8(echo + 1);
    const QByteArray bytes = QByteArray(1, ACK) + frame(echo, data);
    if (m_mode != Split) {
        m_pty.write(bytes);
        return;
    }
    // ACK, STX and the echo first, then the data and ETX, then the check byte.
    m_pty.write(bytes.left(3));
    // For the reply 06 02 40 03 43 the pieces are 06 02 40, then 03, then 43.
    const QByteArray middle = bytes.mid(3, bytes.size() - 4), last = bytes.right(1);
    QTimer::singleShot(splitDelayMs, this, [this, middle] { m_pty.write(middle); });
    QTimer::singleShot(2 * splitDelayMs, this, [this, last] { m_pty.write(last); });
}

} // namespace ktvcards
