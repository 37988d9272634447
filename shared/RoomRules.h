#pragma once
// The room-state tables of the programs: for each operation, the states in
// which its board offers it, the states it accepts and the states it
// leaves. A program's data module hands its table to the shared room
// routines (TDModCore::roomRules); menus, gates and guarded updates read it.
#include "database/RoomStates.h"

namespace ktv::shared {

// The cashier program's.
const RoomRules &cashierRoomRules();
// The lobby terminal's: it opens free, reserved and led-in tables and works
// on occupied ones; it sets no state by itself.
const RoomRules &lobbyRoomRules();
// The reception program's.
const RoomRules &receptionRoomRules();

} // namespace ktv::shared
