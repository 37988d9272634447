/*
 * Has the agent library beside this binary open a database connection under a unique name, and
 * closes and removes that connection on destruction.
 */
#include "platform/LibraryConnection.h"
#include "platform/Library.h"
#include <QFileInfo>
#include <QUuid>
#include <dlfcn.h>

namespace ktv {

namespace {
// An address that is always this binary's own.
void anchor() {}
} // namespace

QString ownBinaryDir()
{
    // dladdr finds the file that holds anchor(): for a plug-in the library, not the host.
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&anchor), &info) == 0 || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

LibraryConnection::LibraryConnection(const QString &prefix)
    : m_name(prefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128))
{
    using AgentFn = bool (*)(const char *, int);
    LibraryHandle agent(QStringLiteral("Ambrel"), ownBinaryDir());
    if (const auto connect = agent.resolve<AgentFn>("ConnectionToSQLServer")) m_open = connect(m_name.toUtf8().constData(), 0);
}

LibraryConnection::~LibraryConnection()
{
    if (!QSqlDatabase::contains(m_name)) return;
    // The temporary handle dies with this statement, before removeDatabase needs it gone.
    database().close();
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace ktv
