#pragma once

#include "misc/ResourceStrings.h"

// The texts of the docked page layout that the code names (LayoutTexts.cpp adds them).
namespace LayoutTexts {
constexpr ResId kEmptyClip = 13442;
constexpr ResId kLogPage = 13522;
constexpr ResId kEditPage = 13523;
constexpr ResId kVfxPage = 13524;
constexpr ResId kFileCard = 13540;
// The commands that show the pages 0 to 3, in order.
constexpr ResId kShowLogPage = 13583;
constexpr ResId kTimeline = 13923;
constexpr ResId kAnalysisMarkers = 14180;
constexpr ResId kAssociates = 14282;
constexpr ResId kReviewNotes = 14307;
} // namespace LayoutTexts
