#pragma once
// Moving a frameless window (or a panel inside one) by dragging one of its
// parts, such as a title bar or a title picture, with the left button.
class QLabel;
class QString;
class QWidget;

namespace ktv::shared {

// Dragging `handle` moves `target`; the handle owns what this sets up.
void dragBy(QWidget *handle, QWidget *target);

// The title strip of a frameless window ("PanelTitle"): the title on the
// left, `right` (a label the window fills) on the right; dragging the strip
// moves the window. `title` is set to the title's label when given.
QWidget *titleStrip(QWidget *window, const QString &text, QLabel *right, QLabel **title = nullptr);

} // namespace ktv::shared
