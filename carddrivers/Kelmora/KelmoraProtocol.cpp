/*
 * Turns requests for the card printer into bytes and print text, and its replies back into data,
 * without touching the port or keeping state between calls. A command is packed by frame, and
 * scanReply judges the bytes received so far and tells how many belong to the reply or can be
 * dropped. Card data has its own text encoding, with a decoder that tolerates odd characters. For
 * templates, parsePairs yields the pairs that replaceMarkers puts into a line, while cardFaceLines
 * builds finished lines in the printLine format.
 */
#include "carddrivers/Kelmora/KelmoraProtocol.h"
#include <cctype>
#include <cstring>

namespace kelmora {

namespace {
// Texts are heap copies: this library is unloaded after the call.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
} // namespace

quint8 checkByte(quint8 command, const QByteArray &data)
{
    // STX stays out of the sum: command 0x31 with the data byte 0x41 gives 0x31 ^ 0x03 ^ 0x41 =
    // 0x73.
    quint8 c = command ^ quint8(ETX);
    for (const char b : data) c ^= quint8(b);
    return c;
}

QByteArray frame(quint8 command, const QByteArray &data)
{
    QByteArray f;
    f.reserve(data.size() + 4);
    f.append(STX).append(char(command)).append(data).append(ETX).append(char(checkByte(command, data)));
    return f;
}

QByteArray encodeCardData(const QByteArray &bytes)
{
    const char *digits = "0123456789ABCDEF";
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    out.reserve(b64.size() * 3);
    // The byte 0x41 is "QQ==" in Base64 and leaves here as "=51=51=3D=3D"; the padding is escaped
    // too.
    for (const char c : b64) out.append('=').append(digits[quint8(c) >> 4]).append(digits[quint8(c) & 15]);
    return out;
}

QByteArray decodeCardData(const QByteArray &encoded)
{
    QByteArray b64;
    for (int i = 0; i < encoded.size(); ++i) {
        // Both digits must be present. A cut-off escape such as a final "=5" is kept as it stands,
        // and its "=" then ends the Base64 loop below.
        if (encoded[i] == '=' && i + 2 < encoded.size() && isHexDigit(encoded[i + 1]) && isHexDigit(encoded[i + 2])) {
            b64.append(QByteArray::fromHex(encoded.mid(i + 1, 2)));
            i += 2;
        } else {
            b64.append(encoded[i]);
        }
    }
    QByteArray out;
    quint32 bits = 0;
    int count = 0;
    for (const char c : b64) {
        if (c == '=') break;
        // A zero byte must not reach strchr, which would find the terminator of the alphabet and
        // give the index 64.
        const char *p = c ? std::strchr(kAlphabet, c) : nullptr;
        const quint32 v = p ? quint32(p - kAlphabet) : 63;
        // Old bits may run off the top, since only the lowest count bits are still unread. "QQ"
        // gives 16 twice, twelve bits whose upper eight are 0x41; the four left over are dropped.
        bits = (bits << 6) | v;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.append(char((bits >> count) & 0xFF));
        }
    }
    return out;
}

ReplyScan scanReply(const QByteArray &buffer, quint8 awaited)
{
    ReplyScan r;
    if (buffer.isEmpty()) return r;
    const int start = buffer[0] == ACK ? 1 : 0;
    if (buffer.size() <= start) return r;
    if (buffer[start] != STX) {   // a stray byte (NAK, noise): drop it
        r.state = ReplyScan::Foreign;
        r.length = start + 1;
        return r;
    }
    if (buffer.size() < start + 2) return r;
    // The search starts behind the command byte, and the first ETX found ends the reply. For 06 02
    // 31 41 03 and a check byte, start is 1, etx is 4 and length is 6.
    const qsizetype etx = buffer.indexOf(ETX, start + 2);
    const bool complete = etx >= 0 && etx + 1 < buffer.size();
    if (quint8(buffer[start + 1]) != awaited) {
        // A foreign reply that is still arriving stays Incomplete with length 0, so it can be
        // dropped whole once its check byte is there.
        if (complete) {
            r.state = ReplyScan::Foreign;
            r.length = int(etx + 2);
        }
        return r;
    }
    r.start = start;
    if (complete) {
        r.state = ReplyScan::Complete;
        r.length = int(etx + 2);
    } else if (buffer.size() >= 4) {
        // Also reached when the ETX has arrived but its check byte has not.
        r.state = ReplyScan::Started;
        r.length = int(buffer.size());
    }
    return r;
}

QStringList splitAtMost(const QString &text, const QString &separator, int limit)
{
    QStringList parts;
    if (text.isEmpty()) return parts;
    QString rest = text;
    while (parts.size() < limit) {
        const qsizetype i = rest.indexOf(separator);
        if (i < 0) {
            parts << rest;
            break;
        }
        parts << rest.left(i);
        rest = rest.mid(i + separator.size());
    }
    return parts;
}

Pairs parsePairs(const QString &parameters)
{
    Pairs pairs;
    // A trailing ";" yields one more pair with an empty name, which replaceMarkers skips.
    for (const QString &p : splitAtMost(parameters, s(";"), 20)) {
        const QStringList nv = splitAtMost(p, s("="), 3);
        const QString name = nv.value(0).trimmed();
        const QString value = nv.size() > 1 ? nv.at(1).trimmed() : QString();
        pairs << qMakePair(name, value);
    }
    return pairs;
}

QString replaceMarkers(QString line, const Pairs &pairs, int limit)
{
    for (int done = 0; done < limit && line.contains(QLatin1Char('@')); ++done) {
        bool replaced = false;
        for (const auto &p : pairs) {
            // An empty name would be found at position 0 of any line and use up the limit by
            // inserting its value there.
            if (p.first.isEmpty()) continue;
            const qsizetype i = line.indexOf(p.first);
            if (i < 0) continue;
            // Only one occurrence is replaced before the search restarts at the first pair, so a
            // name that occurs twice takes two of the limit.
            line = line.left(i) + p.second + line.mid(i + p.first.size());
            replaced = true;
            break;
        }
        if (!replaced) break;
    }
    return line;
}

QString printLine(int orientation, int left, int top, const QString &text)
{
    return QString::number(orientation) + QLatin1Char(',') + QString::number(left) + QLatin1Char(',') + QString::number(top)
           + QLatin1Char(',') + text;
}

QStringList cardFaceLines(Face face, const CardRecord &r)
{
    QStringList texts{s("卡号：") + r.cardNo, s("姓名：") + r.name};
    switch (face) {
    case Face::MakeCard:
        texts << s("类别：") + r.cardClass << s("余额：") + r.balance << s("积分：") + r.points
              << s("发卡日期：") + r.issueDate.left(10);
        break;
    case Face::Consume:
        texts << s("本次消费：") + r.amount << s("余额：") + r.balance << s("积分：") + r.points
              << s("累计消费：") + r.totalConsume;
        break;
    case Face::Plus:
        texts << s("充值前余额：") + r.amount << s("余额：") + r.balance << s("积分：") + r.points
              << s("类别：") + r.cardClass;
        break;
    }
    // The layout of the database template's default rows: left 20, top 40, 30 apart.
    QStringList lines;
    // Six texts are printed on each face, so the tops run from 40 to 190.
    for (int i = 0; i < texts.size(); ++i) lines << printLine(0, 20, 40 + 30 * i, texts.at(i));
    return lines;
}

} // namespace kelmora
