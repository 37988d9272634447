#include "shared/StationMessages.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QTimer>
#include <QUdpSocket>

namespace ktv::shared {

namespace {
const QHostAddress kLoopbackBroadcast(QStringLiteral("127.255.255.255"));
constexpr int kReloadMs = 60000;

QList<TStationListener *> &listeners()
{
    static QList<TStationListener *> all;
    return all;
}

QHostAddress plain(const QHostAddress &a)
{
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : a;
}
} // namespace

QString stationComputerName()
{
    const QString env = qEnvironmentVariable("KTV_STATION_NAME").trimmed();
    if (!env.isEmpty()) return env;
    const QString set = IniFile(etcPath(QStringLiteral("Station.ini")))
                            .readString(QStringLiteral("Station"), QStringLiteral("ComputerName"))
                            .trimmed();
    if (!set.isEmpty()) return set;
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).left(255);
}

int stationPort(const QSqlDatabase &db, const QString &computerName)
{
    // Computer names compare without regard to ASCII case.
    const QVariant v = scalar(db, QStringLiteral("SELECT 系统交互端口号 FROM S_系统客户端 WHERE LOWER(主机名) = LOWER(:n)"),
                              {{QStringLiteral("n"), computerName}});
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

std::optional<StationMessage> parseStationMessage(const QByteArray &datagram)
{
    const QString text = QString::fromUtf8(datagram.left(2048));
    if (text.size() < 5) return std::nullopt;
    return StationMessage{text.left(5), text.mid(6).trimmed()};
}

TStationListener::TStationListener(const QSqlDatabase &db, QObject *parent) : QObject(parent), m_db(db)
{
    setObjectName(QStringLiteral("NMUDPDDE"));
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) m_own << plain(a);
    m_own << QHostAddress(QHostAddress::LocalHost) << QHostAddress(QHostAddress::LocalHostIPv6);
    m_reload = new QTimer(this);
    m_reload->setInterval(kReloadMs);
    connect(m_reload, &QTimer::timeout, this, &TStationListener::reloadStations);
    listeners() << this;
}

TStationListener::~TStationListener() { listeners().removeOne(this); }

void TStationListener::stationsChanged()
{
    for (TStationListener *l : listeners()) l->reloadStations();
}

void TStationListener::reloadStations()
{
    QList<QHostAddress> registered;
    try {
        Dataset q(m_db);
        q.setSql(QStringLiteral("SELECT IP地址 FROM S_系统客户端"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QHostAddress a(q.field(QStringLiteral("IP地址")).asTrimmed());
            if (!a.isNull()) registered << plain(a);
        }
    } catch (const DbError &e) {
        qWarning("station messages: the registered stations could not be read again: %s", qPrintable(e.message()));
        return;
    }
    m_registered = registered;
}

bool TStationListener::listen(quint16 port)
{
    if (port == 0) return false;
    if (!m_socket) {
        m_socket = new QUdpSocket(this);
        connect(m_socket, &QUdpSocket::readyRead, this, &TStationListener::readPending);
    }
    // Every program of this computer shares the computer's port; IPv4 and
    // IPv6 where the computer has both.
    const auto mode = QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;
    if (!m_socket->bind(QHostAddress::Any, port, mode) && !m_socket->bind(QHostAddress::AnyIPv4, port, mode)) {
        qWarning("station messages: cannot listen on UDP port %u: %s", unsigned(port),
                 qPrintable(m_socket->errorString()));
        return false;
    }
    m_port = port;
    reloadStations();
    m_reload->start();
    return true;
}

bool TStationListener::isListening() const { return m_socket && m_socket->state() == QAbstractSocket::BoundState; }

bool TStationListener::isOwnAddress(const QHostAddress &a) const
{
    for (const QHostAddress &o : m_own)
        if (o.isEqual(a, QHostAddress::ConvertV4MappedToIPv4)) return true;
    return false;
}

bool TStationListener::isRegisteredSender(const QHostAddress &sender) const
{
    const QHostAddress from = plain(sender);
    const bool local = isOwnAddress(from);
    for (const QHostAddress &registered : m_registered) {
        // A program of this computer speaks for this computer's row.
        if (local ? isOwnAddress(registered) : registered.isEqual(from, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    }
    return false;
}

void TStationListener::readPending()
{
    QList<StationMessage> batch;
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram(2048);
        if (!d.isValid()) continue;
        const QHostAddress from = plain(d.senderAddress());
        if (!isRegisteredSender(from)) continue;
        if (!isOwnAddress(from)) {
            // From another computer: only one program here got it; hand it
            // to every program of this computer, this one included.
            QUdpSocket relay;
            relay.writeDatagram(d.data(), kLoopbackBroadcast, m_port);
            continue;
        }
        if (std::optional<StationMessage> m = parseStationMessage(d.data())) {
            m->sender = from.toString();
            batch << *m;
        }
    }
    if (!batch.isEmpty()) emit messagesReceived(batch);
}

} // namespace ktv::shared
