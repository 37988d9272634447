// Stand-ins for windows that are not built yet.
#include "Dialogs.h"
#include "Screens.h"
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv {

int showNotYetAvailable(const QString &caption)
{
    KDialog d;
    d.setObjectName(QStringLiteral("TfrmNotYetAvailable"));
    d.setWindowTitle(caption);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(new QLabel(QStringLiteral("【%1】功能尚未提供。").arg(caption), &d));
    auto *ok = new QPushButton(QStringLiteral("关闭"), &d);
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.done(mrCancel); });
    l->addWidget(ok);
    return dlg::showModal(&d);
}

int showMoveRoomScreen(const QString &, const QString &) { return showNotYetAvailable(QStringLiteral("转/并台")); }

int showPatchBillScreen(QObject *, const QString &, const QString &, const QString &)
{
    return showNotYetAvailable(QStringLiteral("补单"));
}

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
