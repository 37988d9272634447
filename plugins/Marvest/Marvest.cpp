// The operation-log viewer library.
#include "plugins/Marvest/FormMainQuery.h"
#include "plugins/PluginCall.h"

// The live log. The text is not used; a null pointer is accepted.
KTV_PLUGIN_EXPORT void ShowMarvest(const char * /*unused*/)
{
    ktv::plugins::showOwnWindow<ktv::plugins::TfrmMainQuery>(QStringLiteral("Marvest"), false);
}

// The history log between two business dates.
KTV_PLUGIN_EXPORT void ShowMarvestByDate()
{
    ktv::plugins::showOwnWindow<ktv::plugins::TfrmMainQuery>(QStringLiteral("Marvest"), true);
}
