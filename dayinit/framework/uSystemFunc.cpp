/*
 * Calls functions in other libraries by name, shows message boxes and steers the event loop. A
 * library call is a chain: LoadDLLForm uses GetLibProcAddress, which uses LoadLibHandle, which
 * looks up the loader in the host's own module; a null at one step ends the chain with null or 0.
 * MsgBox splits its flags into icon and buttons and turns the dialog's answer into one of the ID
 * constants.
 */
#include "dayinit/framework/uSystemFunc.h"
#include "dayinit/framework/uSystemConst.h"
#include "platform/Dialogs.h"
#include <QCoreApplication>
#include <dlfcn.h>

namespace ktv::dayinit {

void *TSystemFunc::GetDLLManagerHandle() const { return dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD); }

void *TSystemFunc::LoadLibHandle(const QString &libraryName) const
{
    using LoadFn = void *(*)(const char *);
    void *self = GetDLLManagerHandle();
    // dlsym finds the loader only if the host exports it unmangled in its dynamic symbol table.
    const auto load = self ? reinterpret_cast<LoadFn>(dlsym(self, "LoadLibraryEx")) : nullptr;
    return load ? load(libraryName.toUtf8().constData()) : nullptr;
}

void *TSystemFunc::GetLibProcAddress(const QString &libraryName, const char *functionName) const
{
    void *module = LoadLibHandle(libraryName);
    return module ? dlsym(module, functionName) : nullptr;
}

int TSystemFunc::LoadDLLForm(const QString &libraryName, const char *functionName) const
{
    using FormFn = int (*)();
    const auto fn = reinterpret_cast<FormFn>(GetLibProcAddress(libraryName, functionName));
    return fn ? fn() : 0;
}

int TSystemFunc::MsgBox(const QString &text, int flags, const QString &caption) const
{
    if (text.isEmpty()) return 0;
    const QString title = caption.isEmpty() ? TSystemConst::Instance()->GetAppTitle() : caption;
    MsgIcon icon = MsgIcon::None;
    // The high half of the byte picks the icon and the low half the buttons: 0x24 is 0x20, the
    // question icon, plus 0x4, yes and no. An icon value not listed keeps None.
    switch (flags & 0xF0) {
    case MB_ICONERROR: icon = MsgIcon::Error; break;
    case MB_ICONQUESTION: icon = MsgIcon::Question; break;
    case MB_ICONWARNING: icon = MsgIcon::Warning; break;
    case MB_ICONINFORMATION: icon = MsgIcon::Information; break;
    }
    switch (flags & 0x0F) {
    // The yes/no dialog serves here too, with yes read as IDOK and no as IDCANCEL.
    case MB_OKCANCEL: return dlg::askYesNo(nullptr, text, title, icon) ? IDOK : IDCANCEL;
    case MB_YESNO: return dlg::askYesNo(nullptr, text, title, icon) ? IDYES : IDNO;
    case MB_YESNOCANCEL: {
        const int r = dlg::askYesNoCancel(nullptr, text, title, icon);
        return r == mrYes ? IDYES : r == mrNo ? IDNO : IDCANCEL;
    }
    // Button codes not listed above, MB_OK among them, show a plain message and answer IDOK.
    default: dlg::showMessage(nullptr, text, title, icon); return IDOK;
    }
}

void TSystemFunc::ProcessMessage() const { QCoreApplication::processEvents(); }
void TSystemFunc::SystemExit() const { QCoreApplication::quit(); }

void *GetLibProcAddress(const QString &libraryName, const char *functionName)
{
    return TSystemFunc::Instance()->GetLibProcAddress(libraryName, functionName);
}

} // namespace ktv::dayinit
