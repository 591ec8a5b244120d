#pragma once

#include "misc/ResourceStrings.h"

// The texts of rooms that the code names (RoomTexts.cpp adds them).
namespace RoomTexts {
constexpr ResId kRoom = 10060;
constexpr ResId kNewRoom = 12202;
constexpr ResId kProjectRooms = 12408;
constexpr ResId kRoomName = 12409;
constexpr ResId kDeleteRoom = 14634;
} // namespace RoomTexts
