// The network-message library: delivers a station message to every
// workstation registered in S_系统客户端, the sending one included.
//
// One UDP datagram goes to each registered (IP地址, 系统交互端口号). A row
// whose address belongs to this computer is reached through the loopback
// broadcast address, so that every program of this computer listening on
// that port receives it (a unicast datagram would reach only one of them).
// The station list is read at each send through a connection of our own,
// opened by the connection agent beside this library and closed again, so
// nothing of ours outlives the call.
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QLibrary>
#include <QNetworkInterface>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUdpSocket>
#include <dlfcn.h>

#define SILVARO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QString g_userName;
bool g_initialized = false;

QString ownFolder()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&ownFolder), &info) == 0 || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

struct Destination {
    QHostAddress address;
    quint16 port = 0;
};

bool isOwnAddress(const QHostAddress &a)
{
    if (a.isLoopback()) return a == QHostAddress(QHostAddress::LocalHost) || a == QHostAddress(QHostAddress::LocalHostIPv6);
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    for (const QHostAddress &o : own)
        if (o.isEqual(a, QHostAddress::ConvertV4MappedToIPv4)) return true;
    return false;
}

QList<Destination> readDestinations()
{
    using AgentFn = bool (*)(const char *, int);
    QList<Destination> out;
    const QString conn = QStringLiteral("Silvaro");
    QLibrary agent(ownFolder() + QLatin1String("/libAmbrel.so"));
    if (!agent.load()) return out;
    auto connect = reinterpret_cast<AgentFn>(agent.resolve("ConnectionToSQLServer"));
    if (connect && connect(conn.toUtf8().constData(), 0)) {
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("SELECT IP地址, 系统交互端口号 FROM S_系统客户端"))) {
                QSet<QString> seen;
                while (q.next()) {
                    const QHostAddress address(q.value(0).toString().trimmed());
                    const int port = q.value(1).toInt();
                    if (address.isNull() || port <= 0 || port > 65535) continue;
                    Destination d;
                    d.port = quint16(port);
                    // Every program of this computer shares its row's port.
                    d.address = isOwnAddress(address) && address.protocol() != QAbstractSocket::IPv6Protocol
                        ? QHostAddress(QStringLiteral("127.255.255.255"))
                        : address;
                    const QString key = d.address.toString() + QLatin1Char(':') + QString::number(d.port);
                    if (seen.contains(key)) continue;
                    seen.insert(key);
                    out << d;
                }
            }
        }
        db.close();
        db = QSqlDatabase();
    }
    if (QSqlDatabase::contains(conn)) QSqlDatabase::removeDatabase(conn);
    agent.unload();
    return out;
}

} // namespace

// Called once by the main window with the application object and the
// operator's name.
SILVARO_EXPORT void InitializSilvaro(void * /*application*/, const char *userName)
{
    g_userName = userName ? QString::fromUtf8(userName) : QString();
    g_initialized = true;
}

// Sends the code text as a station message; returns the number of
// workstations it went to.
SILVARO_EXPORT int SendSysDDEMsg(const char *code)
{
    if (!code) return 0;
    const QByteArray datagram = QByteArray(code).left(2048);
    if (datagram.isEmpty()) return 0;
    const QList<Destination> destinations = readDestinations();
    int sent = 0;
    QUdpSocket socket;
    for (const Destination &d : destinations)
        if (socket.writeDatagram(datagram, d.address, d.port) == datagram.size()) ++sent;
    return sent;
}
