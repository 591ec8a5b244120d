#pragma once

#include "misc/ResourceStrings.h"

// The texts of the tutorial viewer that the code names (TutorialTexts.cpp adds them).
namespace TutorialTexts {
constexpr ResId kClipPrefix = 10042;
constexpr ResId kDeleteTutorial = 10098;
constexpr ResId kCategory = 10284;
constexpr ResId kEdit = 11085;
constexpr ResId kPlay = 11665;
constexpr ResId kStop = 11677;
} // namespace TutorialTexts
