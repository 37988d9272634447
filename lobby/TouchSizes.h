#pragma once
// The lobby terminal is worked by finger: its windows' buttons, the keypad's
// keys and the buttons of the message boxes opened over them are at least
// TouchHeight pixels high.
class QWidget;

namespace ktv::lobby {

constexpr int TouchHeight = 48;

void useTouchSizes(QWidget *window);

} // namespace ktv::lobby
