// The personnel chart library Brondel: staff by department and post, operators by kind.
#include "plugins/Brondel/FormMain.h"
#include "plugins/PluginCall.h"

KTV_PLUGIN_EXPORT void ShowBrondel()
{
    ktv::plugins::showOwnWindow<ktv::plugins::brondel::TfrmMain>(QStringLiteral("Brondel"));
}
