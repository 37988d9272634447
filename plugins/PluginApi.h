#pragma once
// The plug-in libraries of the program folder and their exports. A host
// loads the library by absolute path when the operator asks for it, looks
// the export up, calls it and releases the library; each call shows one
// modal window on a connection of the library's own and returns when the
// window is closed, leaving nothing behind. A missing library or export
// makes no call.
//
//   libMarvest.so  void ShowMarvest(const char *unused)  operation log, live
//                  void ShowMarvestByDate()              operation log, history between two dates
//   libTessaly.so  void ShowTessaly()                    pies: personnel state, education, age bands
//   libBrondel.so  void ShowBrondel()                    department pie, post and operator bars
//
// ShowMarvest ignores its text (hosts pass ""; a null pointer is accepted).
#include "platform/Library.h"

namespace ktv::plugins {

using ShowMarvestFn = void (*)(const char *);
using ShowFn = void (*)();

// Each returns false, and shows nothing, when the library or its export is missing.
inline bool showMarvest()
{
    return callLibrary<ShowMarvestFn>(QStringLiteral("Marvest"), "ShowMarvest", [](ShowMarvestFn f) { f(""); });
}
inline bool showMarvestByDate()
{
    return callLibrary<ShowFn>(QStringLiteral("Marvest"), "ShowMarvestByDate", [](ShowFn f) { f(); });
}
inline bool showTessaly()
{
    return callLibrary<ShowFn>(QStringLiteral("Tessaly"), "ShowTessaly", [](ShowFn f) { f(); });
}
inline bool showBrondel()
{
    return callLibrary<ShowFn>(QStringLiteral("Brondel"), "ShowBrondel", [](ShowFn f) { f(); });
}

} // namespace ktv::plugins
