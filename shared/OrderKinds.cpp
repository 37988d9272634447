/*
 * Paints order-line marks at run time: orderKindIcon picks the character and colour for a kind,
 * and markIcon draws them.
 */
#include "shared/OrderKinds.h"
#include "platform/Application.h"
#include <QPainter>
#include <QPixmap>

namespace ktv::shared {

QIcon markIcon(const QString &text, const QColor &colour)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    // Empty text leaves a transparent 16 x 16 picture, unlike the null icon of kind 0.
    if (!text.isEmpty()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 14, 14);
        p.setPen(Qt::white);
        QFont f = uiFont(7, true);
        // A size in pixels keeps the character inside the 14-pixel disc whatever the screen's DPI.
        f.setPixelSize(10);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    }
    return QIcon(pm);
}

QIcon orderKindIcon(int ulType)
{
    switch (ulType) {
    case 0: return QIcon();
    case 1: return markIcon(QStringLiteral("赠"), QColor(0xc6, 0x28, 0x28));
    case 2: return markIcon(QStringLiteral("提"), QColor(0x15, 0x65, 0xc0));
    case 3: return markIcon(QStringLiteral("取"), QColor(0x6a, 0x1b, 0x9a));
    default: return markIcon(QString::number(ulType), Qt::darkGray);
    }
}

} // namespace ktv::shared
