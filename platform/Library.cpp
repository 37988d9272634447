/*
 * Builds the absolute path of a .so, loads it in the constructor and unloads it in the destructor;
 * a failure is kept as text, not thrown.
 */
#include "platform/Library.h"
#include "platform/IniFile.h"
#include <QFileInfo>

namespace ktv {

QString libraryPath(const QString &baseName, const QString &folder)
{
    const QString dir = folder.isEmpty() ? programDir() : folder;
    return QFileInfo(dir + QLatin1String("/lib") + baseName + QLatin1String(".so")).absoluteFilePath();
}

LibraryHandle::LibraryHandle(const QString &baseName, const QString &folder)
{
    const QString path = libraryPath(baseName, folder);
    // Tested first, so a missing file is reported with its full path.
    if (!QFileInfo::exists(path)) {
        m_error = QStringLiteral("%1 not found").arg(path);
        return;
    }
    m_lib.setFileName(path);
    if (!m_lib.load()) m_error = m_lib.errorString();
}

LibraryHandle::~LibraryHandle() { unload(); }

void LibraryHandle::unload()
{
    if (m_lib.isLoaded()) m_lib.unload();
}

} // namespace ktv
