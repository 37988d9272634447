#include "shared/DragHandle.h"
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

} // namespace ktv::shared
