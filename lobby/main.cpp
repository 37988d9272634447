// Lobrin: the lobby ordering terminal.
#include "database/Schema.h"
#include "lobby/DataModule.h"
#include "lobby/FormMain.h"
#include "platform/Application.h"
#include "shared/cards/FormInsertICCardWait.h"

int main(int argc, char **argv)
{
    ktv::Application app(argc, argv, QStringLiteral("Travok娱乐管理"));
    ktv::registerAllProcedures();
    // This program's card prompt asks for a manager card whatever the kind.
    ktv::shared::TfrmInsertICWait::ManagerPromptOnly = true;
    try {
        ktv::lobby::TDMod dmod;
        if (const std::optional<int> rc = dmod.DataModuleCreate()) return *rc;
        ktv::lobby::TfrmMain main(&dmod);
        main.show();
        return app.exec();
    } catch (...) {
        ktv::Application::showException(std::current_exception());
        return 0;
    }
}
