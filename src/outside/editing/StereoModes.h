#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <cstdint>

// Where a stereoscopic preview goes. Values are stored in project files.
namespace eStereoOutputTargets {
enum eStereoOutputTarget : int32_t
{
   eNoTarget = 0,
   eViewer = 1,
   eSecondDisplay = 2,
   eRecordMonitor = 3,
   eVideoOutput = 4
};
} // namespace eStereoOutputTargets

// How the two eyes of a stereoscopic picture are shown: 1 to 12 are modes; 0 is none.
namespace eStereoModes {
enum eStereoMode : int32_t
{
   eNoMode = 0,
   eFirstMode = 1,
   eLastMode = 12
};
} // namespace eStereoModes

// The text forms kept in files: "StereoTarget<n>" for a target, "StereoMode<n>" for a mode.
EDITING_API LightweightString<char> getPersistableString(eStereoOutputTargets::eStereoOutputTarget target);
EDITING_API LightweightString<char> getPersistableString(eStereoModes::eStereoMode mode);
// The mode of a text form; eNoMode for any other text.
EDITING_API eStereoModes::eStereoMode getStereoModeFromPersistableString(const LightweightString<char>& text);
