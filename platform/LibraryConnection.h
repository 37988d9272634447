#pragma once
// The connection of a library that a host loads (a plug-in, an outside
// library) and that works on a database connection of its own: opened
// through the connection agent libAmbrel.so beside the library, under a
// name no other connection of the process has, and closed and removed when
// this goes, so nothing of it stays in the host. Whatever uses the
// connection must be gone first.
#include <QSqlDatabase>
#include <QString>

namespace ktv {

// The folder of the binary (library or program) this code is linked into.
QString ownBinaryDir();

class LibraryConnection {
public:
    explicit LibraryConnection(const QString &prefix);
    ~LibraryConnection();
    LibraryConnection(const LibraryConnection &) = delete;
    LibraryConnection &operator=(const LibraryConnection &) = delete;
    QString name() const { return m_name; }
    // What the agent said: a missing agent or function is a failed connection.
    bool isOpen() const { return m_open; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
};

} // namespace ktv
