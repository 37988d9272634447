/*
 * Wraps calls into DLLs that may be absent; the loading itself is left to the function passed in,
 * and only the outcome is reported here.
 */
#include "shared/OutsideLibraries.h"
#include "platform/Dialogs.h"
#include "platform/Library.h"

namespace ktv::shared {

bool callOutsideLibrary(QWidget *parent, const std::function<bool()> &call, const QString &library,
                        const QString &what, const QString &title)
{
    const bool called = call();
    if (!called)
        dlg::showMessage(parent,
                         QStringLiteral("加载动态链接库 %1.dll 发生错误，无法显示%2。\n\n"
                                        "请确认此文件是否存在于本程序执行文件的目录下。")
                             .arg(library, what),
                         title, MsgIcon::Error);
    return called;
}

bool showFormRoomStateTotal()
{
    using ShowFn = void (*)();
    // ShowFn must match the exported function's real signature, because an address looked up by
    // name carries no type to check.
    return callLibrary<ShowFn>(QStringLiteral("Dornick"), "ShowFormRoomStateTotal", [](ShowFn f) { f(); });
}

} // namespace ktv::shared
