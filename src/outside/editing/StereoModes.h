#pragma once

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
