#pragma once
// Moving a frameless window (or a panel inside one) by dragging one of its
// parts, such as a title bar or a title picture, with the left button.
class QWidget;

namespace ktv::shared {

// Dragging `handle` moves `target`; the handle owns what this sets up.
void dragBy(QWidget *handle, QWidget *target);

} // namespace ktv::shared
