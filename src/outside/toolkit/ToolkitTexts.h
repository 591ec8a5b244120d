#pragma once

#include "misc/ResourceStrings.h"

// The texts of the toolkit's standard buttons and answers (ToolkitTexts.cpp adds them).
namespace ToolkitTexts {
constexpr ResId kOk = 10000;
constexpr ResId kCancel = 10001;
constexpr ResId kOkAnswer = 10006;
// The wizard's buttons.
constexpr ResId kNext = 11288;
constexpr ResId kBack = 11290;
// A file browser's way to the folder above.
constexpr ResId kUpFolder = 15762;
} // namespace ToolkitTexts
