// The exports of the card printer library. While one call waits for the
// device, the host's events run; a call that needs the port during that
// wait is refused, except CloseComm and the resets, which end the wait.
#include "carddrivers/Kelmora/Kelmora.h"
#include "carddrivers/Kelmora/CardPrinterPort.h"
#include "platform/cards/CardSupport.h"
#include "platform/Gb2312.h"
#include "carddrivers/Kelmora/KelmoraProtocol.h"
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringDecoder>
#include <string>

using namespace kelmora;

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }
// A null pointer from the host is read as an empty string.
QString in(const char *utf8) { return QString::fromUtf8(utf8 ? utf8 : ""); }

// The address of an export lies inside this library, so the folder found is the library's own and
// not that of the host program.
QString installDir() { return ktvcards::moduleFolder(reinterpret_cast<const void *>(&AddNum)); }

// The one port shared by all exports, which is why a call made during another call's wait finds it
// busy.
CardPrinterPort g_port(installDir());
// The returned pointer is valid only until the next call of either function, which clears this
// string first.
std::string g_text;   // what ReadCard and ReadCard_harnix return

constexpr int kDefaultPort = 5;

// Runs at the end of every export.
struct CallScope {
    // As a destructor it also covers the early returns. release() frees the port object only if
    // the port is closed and no wait is running, so a nested call cannot take it from the outer
    // one.
    ~CallScope() { g_port.release(); }
};

// Each line is sent after the previous exchange has ended. An unanswered line does not stop the
// next, but once the port is closed the remaining exchanges return at once.
void printLines(const QStringList &lines)
{
    for (const QString &line : lines) g_port.exchange(0x41, ktv::toGb(line), 0x41);
}

void printSequence(quint8 second, const QString &line)
{
    g_port.exchange(0x40, QByteArray(), 0x40);
    g_port.exchange(second, QByteArray(), 0x49);
    g_port.exchange(0x41, ktv::toGb(line), 0x41);
    g_port.exchange(0x31, QByteArrayLiteral("2"), 0x31);
    g_port.exchange(0x46, QByteArrayLiteral("1"), 0x46);
}

void eject() { g_port.exchange(0x50, QByteArray(), 0x50); }

QStringList templateFileLines(const QString &fileName)
{
    // A name with a slash is used as given; a bare file name is looked up in the library's folder.
    const QString path = fileName.contains(QLatin1Char('/')) ? fileName : installDir() + QLatin1Char('/') + fileName;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringList();
    const QByteArray raw = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(raw);
    if (utf8.hasError()) text = ktv::fromGb(raw);   // a template saved as GB2312
    text.replace(s("\r\n"), s("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty last element, which is dropped: "a\r\nb\r\n" gives two
    // lines. Empty lines in between are kept.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The rows of 打印参数表, through the connection agent.
struct DbTemplate {
    bool loaded = false;
    int orientation = 0, left = 0, top = 0;
    QString content;
};

DbTemplate loadDbTemplate()
{
    DbTemplate t;
    ktvcards::VendorLibrary agent(installDir() + s("/libAmbrel.so"));
    using AgentFn = bool (*)(const char *, int);
    const auto connect = agent.resolve<AgentFn>("ConnectionToSQLServer");
    const char *name = "KelmoraTemplate";
    // Without the agent or its connection the defaults are returned: not loaded, zero margins and
    // no content.
    if (!connect || !connect(name, 0)) return t;
    {
        // Fetches the connection registered under this name, without opening it. The inner scopes
        // matter: Qt requires the query and this handle to be gone before removeDatabase below.
        QSqlDatabase db = QSqlDatabase::database(s(name), false);
        {
            QSqlQuery q(db);
            q.prepare(s("SELECT 参数, 取值 FROM 打印参数表 WHERE 参数 IN (?, ?, ?, ?)"));
            for (const char *key : {"横向打印", "左边距", "上边距", "打印内容"}) q.addBindValue(s(key));
            if (q.exec()) {
                t.loaded = true;
                while (q.next()) {
                    const QString key = q.value(0).toString().trimmed();
                    const QString value = q.value(1).toString();
                    // A missing row or one that is not a whole number counts as 0.
                    if (key == s("横向打印")) t.orientation = value.trimmed().toInt();
                    else if (key == s("左边距")) t.left = value.trimmed().toInt();
                    else if (key == s("上边距")) t.top = value.trimmed().toInt();
                    else if (key == s("打印内容")) t.content = value;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(s(name));
    return t;
}

// Shared body of the three card face exports, which differ only in the face they pass. It opens
// the port, prints the lines and closes it again; a call made during another wait returns before
// touching the port.
void printFace(Face face, const char *cardNo, const char *name, const char *amount, const char *balance, const char *points,
               const char *cardClass, const char *issueDate, const char *totalConsume, int port)
{
    CallScope scope;
    if (g_port.busy()) return;
    g_port.open(port);
    if (!g_port.isOpen()) return;
    const CardRecord r{in(cardNo), in(name), in(amount), in(balance), in(points), in(cardClass), in(issueDate), in(totalConsume)};
    printLines(cardFaceLines(face, r));
    g_port.exchange(0x46, QByteArrayLiteral("1"), 0x46);
    g_port.close();
}

} // namespace

void OpenComm(void)
{
    CallScope scope;
    g_port.open(kDefaultPort);
}

void OpenComm_harnix(int port)
{
    CallScope scope;
    g_port.open(port);
}

void CloseComm(void)
{
    CallScope scope;
    // There is no busy check here, so the host can end a running wait with this call.
    g_port.close();
}

// Opens the port, reads, ejects and closes in one call. The result is the decoded card data as
// UTF-8, or an empty string if the port is busy, cannot be opened or gives no usable reply.
const char *ReadCard(int port)
{
    CallScope scope;
    g_text.clear();
    if (g_port.busy()) return g_text.c_str();
    g_port.open(port);
    if (!g_port.isOpen()) return g_text.c_str();
    const Reply r = g_port.exchange(0x22, QByteArray(), 0x22);
    // Three bytes in front and two behind are framing, so a 10-byte reply leaves the 5 bytes from
    // index 3. A reply of 5 bytes or fewer has no data.
    QByteArray data;
    // STX, echo and a status character; the card data; ETX and check byte.
    if (r.answered && r.bytes.size() > 5) data = decodeCardData(r.bytes.mid(3, r.bytes.size() - 5));
    // The card is ejected whether or not it could be read.
    eject();
    g_port.close();
    g_text = ktv::fromGb(data).toStdString();
    return g_text.c_str();
}

// Works on a port the host has opened and leaves it open. It returns the reply bytes as they came,
// framing included and without decoding, even when the wait ended unanswered; the card is ejected
// only if something arrived.
const char *ReadCard_harnix(void)
{
    CallScope scope;
    g_text.clear();
    if (g_port.busy() || !g_port.isOpen()) return g_text.c_str();
    const Reply r = g_port.exchange(0x22, QByteArray(), 0x22);
    if (!r.bytes.isEmpty()) {
        g_text = r.bytes.toStdString();
        eject();
    }
    return g_text.c_str();
}

// Returns 1 only if both the write and the command after it were answered. The limit of 63 counts
// bytes after conversion to GB, where a Chinese character takes two, so 31 such characters fit.
int WriteCard(const char *cardNo, int port)
{
    CallScope scope;
    const QByteArray number = ktv::toGb(in(cardNo));
    if (number.isEmpty() || number.size() > 63 || g_port.busy()) return 0;
    g_port.open(port);
    if (!g_port.isOpen()) return 0;
    const bool stored = g_port.exchange(0x39, encodeCardData(number), 0x39).answered;
    // Sent even when the write got no answer, and the card is ejected in either case.
    const bool confirmed = g_port.exchange(0x31, QByteArrayLiteral("2"), 0x31).answered;
    eject();
    g_port.close();
    return stored && confirmed ? 1 : 0;
}

// Unlike WriteCard it sends the text without encodeCardData, accepts up to 255 bytes and requires
// an open port. It then prints one line and has no result to report.
void WriteCard_harnix(const char *text, const char *printLine)
{
    CallScope scope;
    const QByteArray data = ktv::toGb(in(text));
    if (data.isEmpty() || data.size() > 255 || g_port.busy() || !g_port.isOpen()) return;
    g_port.exchange(0x39, data, 0x39);
    printSequence(0x49, in(printLine));
}

// Opens the default port if needed and leaves it open on return.
void PrintCard(const char *printLine)
{
    CallScope scope;
    if (g_port.busy()) return;
    g_port.open(kDefaultPort);
    if (!g_port.isOpen()) return;
    printSequence(0x41, in(printLine));
}

void PrintCard_harnix(const char *printLine)
{
    CallScope scope;
    if (g_port.busy() || !g_port.isOpen()) return;
    printSequence(0x49, in(printLine));
}

void OutCard(void)
{
    CallScope scope;
    if (g_port.busy() || !g_port.isOpen()) return;
    eject();
}

// Made to work during another call's wait, so it does not check the busy flag. send() is used
// because no reply is awaited, and it gives the frame time to leave before the port is closed,
// which also ends the wait.
void ResetCard(void)
{
    CallScope scope;
    g_port.open(kDefaultPort);
    g_port.clearBusy();
    g_port.send(0x5F, QByteArray());
    g_port.close();
}

// Leaves the port open and does nothing if it was closed.
void ResetCard_harnix(void)
{
    CallScope scope;
    if (!g_port.isOpen()) return;
    g_port.clearBusy();
    g_port.send(0x5F, QByteArray());
}

// Markers are replaced line by line. A file that cannot be opened gives no lines, yet the closing
// 0x46 command is still sent.
void PrintCardFromFile(const char *fileName, const char *parameters)
{
    CallScope scope;
    if (g_port.busy()) return;
    g_port.open(kDefaultPort);
    if (!g_port.isOpen()) return;
    const Pairs pairs = parsePairs(in(parameters));
    QStringList lines;
    for (const QString &line : templateFileLines(in(fileName))) lines << replaceMarkers(line, pairs);
    printLines(lines);
    g_port.exchange(0x46, QByteArrayLiteral("1"), 0x46);
    g_port.close();
}

void PrintCardFromDatabase(const char *parameters)
{
    CallScope scope;
    if (g_port.busy()) return;
    g_port.open(kDefaultPort);
    if (!g_port.isOpen()) return;
    const Pairs pairs = parsePairs(in(parameters));
    // Read after the port has opened, so a missing printer costs no database connection.
    const DbTemplate t = loadDbTemplate();
    QStringList lines;
    // Each part separated by "$$" becomes one printed row, placed 30 below the one before: a top
    // margin of 10 gives 10, 40 and 70.
    const QStringList content = splitAtMost(t.content, s("$$"), 20);
    for (int k = 0; k < content.size(); ++k)
        lines << printLine(t.orientation, t.left, t.top + 30 * k, replaceMarkers(content.at(k), pairs));
    printLines(lines);
    g_port.exchange(0x46, QByteArrayLiteral("1"), 0x46);
    // Ends with the same reset frame as ResetCard, sent without waiting for a reply.
    g_port.clearBusy();
    g_port.send(0x5F, QByteArray());
    g_port.close();
}

void PrintMakeCard(const char *cardNo, const char *name, const char *amount, const char *balance, const char *points,
                   const char *cardClass, const char *issueDate, const char *totalConsume, int port)
{
    printFace(Face::MakeCard, cardNo, name, amount, balance, points, cardClass, issueDate, totalConsume, port);
}

void PrintCardConsume(const char *cardNo, const char *name, const char *amount, const char *balance, const char *points,
                      const char *cardClass, const char *issueDate, const char *totalConsume, int port)
{
    printFace(Face::Consume, cardNo, name, amount, balance, points, cardClass, issueDate, totalConsume, port);
}

void PrintCardPlus(const char *cardNo, const char *name, const char *amount, const char *balance, const char *points,
                   const char *cardClass, const char *issueDate, const char *totalConsume, int port)
{
    printFace(Face::Plus, cardNo, name, amount, balance, points, cardClass, issueDate, totalConsume, port);
}

// Its address is also what installDir() uses to locate the library.
int AddNum(int a, int b) { return a + b; }
