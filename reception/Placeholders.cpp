// Stand-ins for windows that are not built yet.
#include "reception/Screens.h"
#include "shared/NotYetAvailable.h"

namespace ktv::reception {
using namespace ktv::shared;

int showScheduleEditScreen(const QString &, const QString &) { return showNotYetAvailable(QStringLiteral("预订登记")); }

int showScheduleViewScreen() { return showNotYetAvailable(QStringLiteral("查看预订信息")); }

int showScheduleModifyScreen(QWidget *owner, bool, bool) { return showNotYetAvailable(QStringLiteral("预订事务登记"), owner); }

} // namespace ktv::reception
