// Fendrak: the production dispatch program of a kitchen or bar.
#include "database/Schema.h"
#include "dispatch/DataModule.h"
#include "dispatch/FormMain.h"
#include "platform/Application.h"

int main(int argc, char **argv)
{
    ktv::Application app(argc, argv, QStringLiteral("Travok娱乐管理"));
    ktv::registerAllProcedures();
    try {
        // Declared before the main form, so it is destroyed after it.
        ktv::dispatch::TDMod dmod;
        // A value here is the exit code and ends the program before the main form is built.
        if (const std::optional<int> rc = dmod.DataModuleCreate()) return *rc;
        ktv::dispatch::TfrmMain main;
        main.FormCreate();
        main.showMaximized();
        return app.exec();
    } catch (...) {
        // Start-up errors are shown, and the program still exits with 0.
        ktv::Application::showException(std::current_exception());
        return 0;
    }
}
