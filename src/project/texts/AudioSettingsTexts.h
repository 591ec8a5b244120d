#pragma once

#include "misc/ResourceStrings.h"

// The texts of the audio normalisation and track grouping panels that the code names
// (AudioSettingsTexts.cpp adds them).
namespace AudioSettingsTexts {
constexpr ResId kLevelPerShotOrigin = 10212;
constexpr ResId kUniformLevel = 10214;
constexpr ResId kLevelDb = 10215;
constexpr ResId kGroupAudioTracks = 10233;
constexpr ResId kNormalisation = 10236;
constexpr ResId kDefaultLevel = 13317;
} // namespace AudioSettingsTexts
