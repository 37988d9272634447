#pragma once
// TSystemFunc: libraries loaded through the library manager that the host
// executable exports as "LoadLibraryEx" (given a library file name, the
// library's module handle); a host without it loads nothing, and every
// call ends in its default. Message boxes go through the dialogs seam.
#include "dayinit/framework/uSingleton.h"

namespace ktv::dayinit {

// Message box flags and answers as the framework's callers pass them.
enum : int { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_ICONERROR = 0x10,
             MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class TSystemFunc : public TSingleton {
public:
    static QString ClassName() { return QStringLiteral("TSystemFunc"); }
    static TSystemFunc *Instance() { return InstanceOf<TSystemFunc>(); }

    void *GetDLLManagerHandle() const;                       // the executable's module
    void *LoadLibHandle(const QString &libraryName) const;   // none without the host's "LoadLibraryEx"
    void *GetLibProcAddress(const QString &libraryName, const char *functionName) const;
    int LoadDLLForm(const QString &libraryName, const char *functionName) const;   // 0 when not found
    // Empty text: 0 and nothing shown. An empty caption shows the program's title.
    int MsgBox(const QString &text, int flags, const QString &caption) const;
    void ProcessMessage() const;
    void SystemExit() const;
};

void *GetLibProcAddress(const QString &libraryName, const char *functionName);

} // namespace ktv::dayinit
