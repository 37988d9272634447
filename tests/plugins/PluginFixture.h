#pragma once
// The plug-in tests call the real libraries the way a host does: copied
// with the connection agent into an installation folder, loaded by
// absolute path, called and released. The window a call shows is answered
// by the test's dialog script.
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "plugins/PluginApi.h"
#include "tests/support/TestDb.h"
#include <QtTest>
#include <functional>
#include <memory>

namespace ktv::test {

struct PluginInstallation {
    PluginInstallation()
        : db(std::make_unique<TestDatabase>()),
          inst(std::make_unique<Installation>(QStringList{QStringLiteral("libAmbrel.so"), QStringLiteral("libMarvest.so"),
                                                          QStringLiteral("libTessaly.so"), QStringLiteral("libBrondel.so")}))
    {
        db->applyEnvironment();
        setProgramDirForTests(inst->dir());
    }
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<Installation> inst;
};

using WindowScript = std::function<void(QDialog *window, dlg::Script &script)>;

struct WindowRun {
    bool called = false;     // the library and its export were found
    bool shown = false;      // the call showed its window
    QStringList messages;    // the messages shown meanwhile
};

// Calls a plug-in through its host call and runs fn on the window it shows;
// the window is closed when fn leaves it open.
inline WindowRun inWindow(bool (*show)(), const WindowScript &fn)
{
    dlg::Script s;
    WindowRun run;
    s.onModal([&](QDialog *w) {
        run.shown = true;
        fn(w, s);
    });
    run.called = show();
    run.messages = s.messages();
    return run;
}

} // namespace ktv::test
