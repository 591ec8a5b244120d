#pragma once

#include "misc/ResourceStrings.h"

// The texts of the lobby set-up panel that the code names (LobbySetupTexts.cpp adds them).
namespace LobbySetupTexts {
constexpr ResId kEdit = 11714;
constexpr ResId kNewLobbyName = 11956;
constexpr ResId kDeleteLobbyQuestion = 11960;
constexpr ResId kChooseLocalFolder = 11986;
constexpr ResId kProjectSpaces = 11987;
constexpr ResId kChooseSharedFolder = 11988;
constexpr ResId kNone = 12494;
constexpr ResId kLocal = 13384;
constexpr ResId kShared = 13385;
constexpr ResId kServerDetailsNotSaved = 13389;
} // namespace LobbySetupTexts
