#pragma once
// The card printer's frames, card data encoding and print templates, as
// plain functions.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kelmora {

constexpr char STX = 0x02, ETX = 0x03, ACK = 0x06;

// The command XOR every data byte XOR ETX.
quint8 checkByte(quint8 command, const QByteArray &data);
// STX, command, data, ETX, check byte.
QByteArray frame(quint8 command, const QByteArray &data);

// Card memory: Base64 of the bytes, then every Base64 character as "="
// and two upper-case hexadecimal digits.
QByteArray encodeCardData(const QByteArray &bytes);
// The reverse: "=XX" (either case) becomes the byte XX, other characters
// stay; Base64 stops at the first "=" and takes a character outside its
// alphabet as 63.
QByteArray decodeCardData(const QByteArray &encoded);

// What has arrived of a reply to a frame that awaits `awaited`.
struct ReplyScan {
    enum State {
        Incomplete,   // nothing usable yet
        Foreign,      // a whole reply to something else: `length` bytes to drop
        Started,      // (ACK) STX awaited and at least one more byte, no ETX yet
        Complete,     // (ACK) STX awaited ... ETX check byte
    } state = Incomplete;
    int length = 0;    // bytes of the buffer that belong to the reply
    int start = 0;     // 1 when the reply begins with ACK
};
ReplyScan scanReply(const QByteArray &buffer, quint8 awaited);

// A text cut at a separator into at most `limit` parts. An empty text gives
// none; a text ending in the separator gives an empty last part; what is
// left after `limit` parts is dropped.
QStringList splitAtMost(const QString &text, const QString &separator, int limit);

using Pairs = QList<QPair<QString, QString>>;
// "name=value;name=value": at most 20 pairs, names and values trimmed, a
// value ending before a second "=", a pair without "=" with an empty value.
Pairs parsePairs(const QString &parameters);

// Replaces markers by the values of the pairs whose names occur in the
// line, first pair first, until no "@" is left or no name occurs. At most
// `limit` replacements, so a value holding its own marker ends too.
QString replaceMarkers(QString line, const Pairs &pairs, int limit = 100);

// A print line of the database template: orientation, left, top, text.
QString printLine(int orientation, int left, int top, const QString &text);

// The card-face lines of the cashier's three prints.
enum class Face { MakeCard, Consume, Plus };
struct CardRecord {
    QString cardNo, name, amount, balance, points, cardClass, issueDate, totalConsume;
};
QStringList cardFaceLines(Face face, const CardRecord &r);

} // namespace kelmora
