/*
 * Names the numbers under which the menu's wording is registered, so a caller picks a text by its
 * role and never spells out the wording itself.
 */
#pragma once

#include "misc/ResourceStrings.h"

// The texts of the lobby's settings menu and its archive browser that the code names
// (LobbyMenuTexts.cpp adds them).
namespace LobbyMenuTexts {
constexpr ResId kKeyAssignments = 10293;
constexpr ResId kOn = 10511;
constexpr ResId kOff = 10513;
constexpr ResId kCredits = 10557;
constexpr ResId kNoOutputFormat = 11287;
constexpr ResId kEditWording = 11373;
constexpr ResId kHints = 11466;
constexpr ResId kTitleBar = 11934;
constexpr ResId kComponentOutput = 11936;
constexpr ResId kLanguage = 11990;
constexpr ResId kGraphicsTests = 12244;
constexpr ResId kManageProjectSpaces = 13045;
constexpr ResId kChooseArchive = 13078;
constexpr ResId kVideoDevice = 13081;
constexpr ResId kStudioOutputBoard = 13085;
// ZbLogo.cpp has its own constant for 13088 and compares the HardwareIODevice preference with this
// text. The wording therefore takes part in a decision: a stored value that differs from it counts
// as a chosen device.
constexpr ResId kNoDevice = 13088;
constexpr ResId kTooltips = 13120;
constexpr ResId kOutputTests = 13294;
constexpr ResId kAbout = 13297;
constexpr ResId kUserInterface = 13298;
constexpr ResId kAppearance = 13299;
constexpr ResId kVideoHardware = 13300;
constexpr ResId kConsoleSupport = 13411;
constexpr ResId kProjectSpaces = 13486;
constexpr ResId kWindowStyle = 13623;
constexpr ResId kFixedLayout = 13624;
constexpr ResId kFloatingWindows = 13625;
// EditorTexts has a constant of the same name for 11706, a separate entry with the same wording.
constexpr ResId kPreviewMonitor = 13701;
constexpr ResId kOutputFormat = 14395;
constexpr ResId kAutomaticFormat = 14396;
} // namespace LobbyMenuTexts
