#pragma once
// The lobby terminal is worked by finger: its windows' buttons, the keypad's
// keys, the buttons of the message boxes opened over them, drop-downs,
// password boxes and tree rows are at least TouchHeight pixels high.
class QWidget;

namespace ktv::lobby {

constexpr int TouchHeight = 48;

void useTouchSizes(QWidget *window);

} // namespace ktv::lobby
