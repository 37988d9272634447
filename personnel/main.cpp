// Pelmar: the personnel program.
#include "personnel/DataModule.h"
#include "personnel/FormMain.h"
#include "platform/Application.h"
#include "database/Schema.h"
#include <QScreen>

// The application object stands outside the try so that the catch can still show a message box.
// dmod is declared before main and outlives it; a value from DataModuleCreate() ends the program
// before the main window is made.
int main(int argc, char **argv)
{
    ktv::Application app(argc, argv, QStringLiteral("Travok人事管理系统"));
    ktv::registerAllProcedures();
    try {
        ktv::personnel::TDMod dmod;
        if (const std::optional<int> rc = dmod.DataModuleCreate()) return *rc;
        ktv::personnel::TfrmMain main;
        if (const QScreen *screen = main.screen()) main.setGeometry(screen->geometry());
        main.showFullScreen();
        return app.exec();
    } catch (...) {
        ktv::Application::showException(std::current_exception());
        return 0;
    }
}
