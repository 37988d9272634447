#pragma once
// Station messages as the cashier and reception programs receive them: the
// workstation's name and port, the datagram format ("0x011", one separator,
// the payload) and the receiver that accepts datagrams only from the
// workstations registered in S_系统客户端.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <optional>

class QTimer;
class QUdpSocket;

namespace ktv::shared {

// This workstation's computer name as registered in S_系统客户端: the
// environment variable KTV_STATION_NAME, else the setting ComputerName in
// etc/Station.ini [Station], else the short form of the host name ("" when
// the platform gives none).
QString stationComputerName();

// The UDP port of a workstation (系统交互端口号), 0 when it has no row.
int stationPort(const QSqlDatabase &db, const QString &computerName);

struct StationMessage {
    QString code;       // characters 1 to 5
    QString payload;    // from character 7, blanks trimmed
    QString sender;     // the address it came from (this computer's for one handed on)
};

// Splits a datagram (at most 2048 bytes are read); nothing for one shorter
// than five characters.
std::optional<StationMessage> parseStationMessage(const QByteArray &datagram);

// The receiver on the workstation's port. Every program of a computer binds
// the computer's port shared; a datagram from another computer reaches only
// one of them, which hands it on to all of them (itself included) through
// the loopback broadcast address, so each acts on it once.
//
// The registered addresses are kept in memory, read when listening starts,
// every minute and whenever stationsChanged() is called, so a datagram from
// elsewhere is dropped without touching the database.
class TStationListener : public QObject {
    Q_OBJECT
public:
    explicit TStationListener(const QSqlDatabase &db, QObject *parent = nullptr);
    ~TStationListener() override;
    // Binds the port; false (and not listening) for port 0 or a failed bind.
    bool listen(quint16 port);
    quint16 port() const { return m_port; }
    bool isListening() const;
    // Whether a datagram from this address comes from a registered workstation.
    bool isRegisteredSender(const QHostAddress &sender) const;
    // Reads the registered addresses again; on a database error the ones
    // read before stay.
    void reloadStations();
    // S_系统客户端 was changed by this program: every listener reads it again.
    static void stationsChanged();

signals:
    // The messages of one batch of datagrams, in the order they arrived.
    void messagesReceived(const QList<ktv::shared::StationMessage> &messages);

private:
    void readPending();
    bool isOwnAddress(const QHostAddress &a) const;
    QSqlDatabase m_db;
    QUdpSocket *m_socket = nullptr;
    quint16 m_port = 0;
    QList<QHostAddress> m_own;
    QList<QHostAddress> m_registered;
    QTimer *m_reload = nullptr;
};

} // namespace ktv::shared
