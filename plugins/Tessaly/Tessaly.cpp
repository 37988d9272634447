// The personnel chart library Tessaly: staff by personnel state, education and age.
#include "plugins/PluginCall.h"
#include "plugins/Tessaly/FormMain.h"

KTV_PLUGIN_EXPORT void ShowTessaly()
{
    ktv::plugins::showOwnWindow<ktv::plugins::tessaly::TfrmMain>(QStringLiteral("Tessaly"));
}
