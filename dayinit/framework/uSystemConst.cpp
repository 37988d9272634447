/*
 * Answers where the program lives and which objects it has by asking the running process on each
 * call. The folder getters build on GetAppPath and the file name getters on a folder getter, so
 * asking for a file name also makes its folder. The title comes from TFileInfo and the font from
 * the window that GetMainFormHandle finds.
 */
#include "dayinit/framework/uSystemConst.h"
#include "dayinit/framework/uFileInfo.h"
#include "platform/IniFile.h"
#include <QApplication>
#include <QDir>
#include <QWidget>
#include <dlfcn.h>

namespace ktv::dayinit {

namespace {
QString subfolder(const QString &base, const char *name)
{
    // The base must already end with "/": "/opt/app/" and "Temp" give "/opt/app/Temp/".
    const QString path = base + QLatin1String(name) + QLatin1Char('/');
    // mkpath makes missing parents too and accepts a folder that exists, so repeated calls do no
    // harm.
    QDir().mkpath(path);
    return path;
}
} // namespace

QString TSystemConst::GetAppName() const { return QCoreApplication::applicationFilePath(); }
QString TSystemConst::GetAppPath() const { return programDir() + QLatin1Char('/'); }
QString TSystemConst::GetAppDLLPath() const { return subfolder(GetAppPath(), "DLL"); }
QString TSystemConst::GetAppParamPath() const { return subfolder(GetAppPath(), "Param"); }
QString TSystemConst::GetAppParamFileName() const { return GetAppParamPath() + QStringLiteral("Param.dat"); }
QString TSystemConst::GetAppExceptFileName() const { return GetAppParamPath() + QStringLiteral("Except.ini"); }
QString TSystemConst::GetAppTempPath() const { return subfolder(GetAppPath(), "Temp"); }
// The shared TFileInfo answers, so a SetFileName on it changes this title as well.
QString TSystemConst::GetAppTitle() const { return TFileInfo::Instance()->GetFileDescription(); }
void *TSystemConst::GetAppHandle() const { return dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD); }
QCoreApplication *TSystemConst::GetApplicationHandle() const { return QCoreApplication::instance(); }
QIcon TSystemConst::GetAppICON() const { return QApplication::windowIcon(); }

QWidget *TSystemConst::GetMainFormHandle() const
{
    // The main window: the first top-level window the program made.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isWindow() && !w->parentWidget() && w->windowType() != Qt::Desktop) return w;
    return nullptr;
}

std::optional<QFont> TSystemConst::GetAppFont() const
{
    if (const QWidget *w = GetMainFormHandle()) return w->font();
    return std::nullopt;
}

} // namespace ktv::dayinit
