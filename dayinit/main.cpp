// Halvik: the day-initialization wizard. Built a second time with
// KTV_PRACTICE_BUILD as Demo_Halvik, the practice edition.
#include "dayinit/FormMain.h"
#include "database/Schema.h"
#include "platform/Application.h"

// Runs the wizard and turns its outcome into the exit code: FormCreate's own code when it ends
// early, the window's exitCode after the event loop, or 1 when something was thrown.
int main(int argc, char **argv)
{
#ifdef KTV_PRACTICE_BUILD
    constexpr auto edition = ktv::dayinit::Edition::Practice;
#else
    constexpr auto edition = ktv::dayinit::Edition::Halvik;
#endif
    ktv::Application app(argc, argv, edition == ktv::dayinit::Edition::Halvik ? QStringLiteral("Halvik")
                                                                              : QStringLiteral("Demo_Halvik"));
    ktv::registerAllProcedures();
    try {
        // The window lives inside the try block, so it is already destroyed when the handler
        // reports an exception, while app still exists.
        ktv::dayinit::TfrmMain main(edition);
        if (const std::optional<int> rc = main.FormCreate()) return *rc;
        main.show();
        app.exec();
        return main.exitCode();
    } catch (...) {
        ktv::Application::showException(std::current_exception());
        return 1;
    }
}
