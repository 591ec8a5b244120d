#pragma once

#include "misc/ResourceStrings.h"

// The resource texts of the task panels (PanelTexts.cpp adds them).
namespace PanelTexts {
constexpr ResId kDescription = 15601;
constexpr ResId kProgress = 15602;
constexpr ResId kStatus = 15603;
constexpr ResId kCompletedAt = 15604;
constexpr ResId kAbort = 15605;
constexpr ResId kClear = 15606;
constexpr ResId kWaiting = 15607;
// Task statuses 0 to 5, in order.
constexpr ResId kStatusNoOutcome = 15610;
} // namespace PanelTexts
