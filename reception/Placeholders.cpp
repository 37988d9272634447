// Stand-ins for windows that are not built yet.
#include "reception/Screens.h"
#include "shared/NotYetAvailable.h"

namespace ktv::reception {
using namespace ktv::shared;

int showScheduleEditScreen(const QString &, const QString &) { return showNotYetAvailable(QStringLiteral("预订登记")); }

int showScheduleViewScreen() { return showNotYetAvailable(QStringLiteral("查看预订信息")); }

int showScheduleModifyScreen(QWidget *owner, bool, bool) { return showNotYetAvailable(QStringLiteral("预订事务登记"), owner); }

int showAccountMagrScreen(QWidget *owner, const QString &, const QString &, const QString &)
{
    return showNotYetAvailable(QStringLiteral("帐单管理"), owner);
}

int showInstandAccountMagrScreen(QWidget *owner, const QString &, const QString &, const QString &)
{
    return showNotYetAvailable(QStringLiteral("即付款帐单管理"), owner);
}

int showEscapeScreen(QWidget *owner) { return showNotYetAvailable(QStringLiteral("走客登记"), owner); }

void showReportCollect(QWidget *owner) { showNotYetAvailable(QStringLiteral("汇总报表"), owner); }

} // namespace ktv::reception
