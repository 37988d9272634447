#include "lobby/TouchSizes.h"
#include <QWidget>

namespace ktv::lobby {

void useTouchSizes(QWidget *window)
{
    // A style rule reaches the window's buttons and, as children of the
    // window, those of the message boxes it opens; it comes last, so it
    // also outweighs the logon keypad's own rule.
    window->setStyleSheet(window->styleSheet()
                          + QStringLiteral(" QPushButton, QToolButton, QFrame#PanelKey QToolButton { min-height: %1px; min-width: %1px; }")
                                .arg(TouchHeight));
}

} // namespace ktv::lobby
