#pragma once
// TSystemConst: the application's folders and objects, answered from the
// running program. Folders end with "/"; DLL/, Param/ and Temp/ are made
// when missing.
#include "dayinit/framework/uSingleton.h"
#include <QFont>
#include <QIcon>
#include <optional>

class QCoreApplication;
class QWidget;

namespace ktv::dayinit {

class TSystemConst : public TSingleton {
public:
    static QString ClassName() { return QStringLiteral("TSystemConst"); }
    static TSystemConst *Instance() { return InstanceOf<TSystemConst>(); }

    QString GetAppName() const;
    QString GetAppPath() const;
    QString GetAppDLLPath() const;
    QString GetAppParamPath() const;
    QString GetAppParamFileName() const;
    QString GetAppExceptFileName() const;
    QString GetAppTempPath() const;
    QString GetAppTitle() const;                 // FileDescription of the running program
    void *GetAppHandle() const;                  // the executable's module
    QCoreApplication *GetApplicationHandle() const;
    QIcon GetAppICON() const;
    std::optional<QFont> GetAppFont() const;     // the main window's, none before there is one
    QWidget *GetMainFormHandle() const;          // none before there is one
};

} // namespace ktv::dayinit
