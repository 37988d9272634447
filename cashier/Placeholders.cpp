// Stand-ins for windows that are not built yet.
#include "cashier/Screens.h"

namespace ktv::cashier {
using namespace ktv::shared;

int showInstantAccountMagrScreen(const QString &, const QString &, const QString &)
{
    return showNotYetAvailable(QStringLiteral("即付款帐单管理"));
}

} // namespace ktv::cashier
