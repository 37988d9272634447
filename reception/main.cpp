// Ostrel: the reception program.
#include "database/Schema.h"
#include "platform/Application.h"
#include "reception/DataModule.h"
#include "reception/FormMain.h"
#include <QScreen>

// Runs the reception program: procedures are registered first, then the data module is created,
// then the main window that relies on it. Either creation step can end the program with its own
// exit code. Being declared first, the data module outlives the window.
int main(int argc, char **argv)
{
    ktv::Application app(argc, argv, QStringLiteral("Travok娱乐管理"));
    ktv::registerAllProcedures();
    try {
        ktv::reception::TDMod dmod;
        if (const std::optional<int> rc = dmod.DataModuleCreate()) return *rc;
        ktv::reception::TfrmMain main;
        if (const std::optional<int> rc = main.FormCreate()) return *rc;
        if (const QScreen *screen = main.screen()) main.setGeometry(screen->availableGeometry());
        main.showMaximized();
        return app.exec();
    } catch (...) {
        ktv::Application::showException(std::current_exception());
        return 0;
    }
}
