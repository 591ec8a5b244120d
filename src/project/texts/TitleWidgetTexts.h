#pragma once

#include "misc/ResourceStrings.h"

// The texts of an open project's title strip and of the panels on the root canvas that the code names
// (TitleWidgetTexts.cpp adds them).
namespace TitleWidgetTexts {
constexpr ResId kDelete = 11650;
constexpr ResId kInsert = 11653;
constexpr ResId kUnmark = 11659;
constexpr ResId kMarkIn = 11660;
constexpr ResId kMarkOut = 11661;
constexpr ResId kRemove = 11662;
constexpr ResId kReplace = 11668;
constexpr ResId kLobby = 10264;
constexpr ResId kProjectSettings = 12265;
constexpr ResId kHardwareConsole = 13100;
constexpr ResId kOnScreenConsole = 13101;
} // namespace TitleWidgetTexts
