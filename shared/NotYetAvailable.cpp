/*
 * Shows a modal notice built in code, in which the caption serves as both the window title and the
 * function's name in the text.
 */
#include "shared/NotYetAvailable.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv::shared {

int showNotYetAvailable(const QString &caption, QWidget *owner)
{
    KDialog d(owner);
    d.setObjectName(QStringLiteral("TfrmNotYetAvailable"));
    d.setWindowTitle(caption);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(new QLabel(QStringLiteral("【%1】功能尚未提供。").arg(caption), &d));
    auto *ok = new QPushButton(QStringLiteral("关闭"), &d);
    // Closing through done() makes mrCancel the result that showModal hands back.
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.done(mrCancel); });
    l->addWidget(ok);
    return dlg::showModal(&d);
}

} // namespace ktv::shared
