#include "shared/DragHandle.h"
#include "platform/Application.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace ktv::shared {

namespace {
class DragHandle : public QObject {
public:
    DragHandle(QWidget *handle, QWidget *target) : QObject(handle), m_target(target) { handle->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::LeftButton) m_from = m->globalPosition().toPoint() - m_target->frameGeometry().topLeft();
        } else if (event->type() == QEvent::MouseMove) {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->buttons() & Qt::LeftButton) m_target->move(m->globalPosition().toPoint() - m_from);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_target;
    QPoint m_from;   // where the press was, from the target's top left corner
};
} // namespace

void dragBy(QWidget *handle, QWidget *target) { new DragHandle(handle, target); }

QWidget *titleStrip(QWidget *window, const QString &text, QLabel *right, QLabel **title)
{
    auto *strip = new QWidget(window);
    strip->setObjectName(QStringLiteral("PanelTitle"));
    strip->setFixedHeight(30);
    strip->setStyleSheet(QStringLiteral("#PanelTitle { background: #1f4e8c; } QLabel { color: white; }"));
    auto *caption = new QLabel(text, strip);
    caption->setFont(uiFont(12, true));
    if (title) *title = caption;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(caption);
    row->addStretch();
    if (right) {
        right->setParent(strip);
        row->addWidget(right);
    }
    dragBy(strip, window);
    return strip;
}

} // namespace ktv::shared
