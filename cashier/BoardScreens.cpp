// Stand-ins for the bill windows and the payment dialog until they are built.
#include "BoardScreens.h"
#include "Screens.h"

namespace ktv {

int showAccountMagrScreen(const QString &, const QString &, const QString &)
{
    return showNotYetAvailable(QStringLiteral("帐单管理"));
}

int showInstantAccountMagrScreen(const QString &, const QString &, const QString &)
{
    return showNotYetAvailable(QStringLiteral("即付款帐单管理"));
}

int showPayTypeScreen(QWidget *, const QString &, Money, const QString &title)
{
    return showNotYetAvailable(title);
}

} // namespace ktv
