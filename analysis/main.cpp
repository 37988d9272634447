// Quarnet: the back office's query and report program.
#include "analysis/DataModule.h"
#include "analysis/FormMain.h"
#include "database/Schema.h"
#include "platform/Application.h"

// Keeps the application object alive around everything else, registers the procedures, then lets
// the data module's creation end the program early with its own exit code; exceptions caught after
// registration are shown and return 0.
int main(int argc, char **argv)
{
    ktv::Application app(argc, argv, QStringLiteral("Travok娱乐管理"));
    ktv::registerAllProcedures();
    try {
        ktv::analysis::TDMod dmod;
        if (const std::optional<int> rc = dmod.DataModuleCreate()) return *rc;
        ktv::analysis::TfrmMain main;
        main.showFullScreen();
        return app.exec();
    } catch (...) {
        ktv::Application::showException(std::current_exception());
        return 0;
    }
}
