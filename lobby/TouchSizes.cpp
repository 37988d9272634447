#include "lobby/TouchSizes.h"
#include <QWidget>

namespace ktv::lobby {

void useTouchSizes(QWidget *window)
{
    // A style rule reaches the window's buttons and, as children of the
    // window, those of the message boxes it opens; it comes last, so it
    // also outweighs the logon keypad's own rule. Drop-downs, password
    // boxes and the rows of trees are touched as well.
    window->setStyleSheet(window->styleSheet()
                          + QStringLiteral(" QPushButton, QToolButton, QFrame#PanelKey QToolButton { min-height: %1px; min-width: %1px; }"
                                           " QComboBox, QLineEdit[echoMode=\"2\"] { min-height: %1px; }"
                                           " QTreeView::item { min-height: %1px; }")
                                .arg(TouchHeight));
}

} // namespace ktv::lobby
