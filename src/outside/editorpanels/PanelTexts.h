#pragma once

#include "misc/ResourceStrings.h"

// The resource texts of the task, batch metadata and search panels (PanelTexts.cpp adds them).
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
// The batch metadata table: its columns, the three modes and the button.
constexpr ResId kApply = 15620;
constexpr ResId kAttribute = 15621;
constexpr ResId kMode = 15622;
constexpr ResId kNewText = 15623;
constexpr ResId kModeReplace = 15624; // then append, prepend
constexpr ResId kUpdate = 15627;
// What the batch metadata panel tells once the update was asked for: done, or nothing done.
constexpr ResId kMetadataUpdated = 15631;
constexpr ResId kMetadataNotUpdated = 15632;
// The search card: its title and what its list shows when nothing was found.
constexpr ResId kSearch = 15628;
constexpr ResId kNothingFound = 15629;
// The relocation source menu's entry for the selected items.
constexpr ResId kSelectedItems = 10027;
// The metadata card's pages: the file card, markers and associates.
constexpr ResId kFileCardPage = 13540;
constexpr ResId kMarkerFields = 10565;
constexpr ResId kAssociatesPage = 14282;
} // namespace PanelTexts
