// Stand-ins for windows that are not built yet.
#include "cashier/Screens.h"

namespace ktv::cashier {
using namespace ktv::shared;

int showBillPrintScreen(const QString &, int, const QString &, const QString &, const QString &)
{
    return showNotYetAvailable(QStringLiteral("打印帐单"));
}

int showInstantAccountMagrScreen(const QString &, const QString &, const QString &)
{
    return showNotYetAvailable(QStringLiteral("即付款帐单管理"));
}

int showPayTypeScreen(QWidget *, const QString &, Money, const QString &title, const CollectionWrites &)
{
    return showNotYetAvailable(title);
}

} // namespace ktv::cashier
