// Corvane: the configuration program.
#include "config/DataModule.h"
#include "config/FormMain.h"
#include "database/Schema.h"
#include "platform/Application.h"

int main(int argc, char **argv)
{
    ktv::Application app(argc, argv, QStringLiteral("Travok娱乐管理"));
    ktv::registerAllProcedures();
    try {
        ktv::config::TDMod dmod;
        // A value ends the program with that exit code before the main window is built; dmod,
        // declared first, outlives the window. Exceptions from either are shown and give -1.
        if (const std::optional<int> rc = dmod.DataModuleCreate()) return *rc;
        ktv::config::TfrmMain main;
        main.show();
        return app.exec();
    } catch (...) {
        ktv::Application::showException(std::current_exception());
        return -1;
    }
}
