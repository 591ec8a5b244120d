#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/editing/FrameRate.h"
#include "outside/editing/LogAttribute.h"
#include "outside/plugins/ShotVideoMetadata.h"

#include <vector>

namespace Zb {

// The project the editor works in: its folder and its settings. The folder holds the
// project's edits and external ids, and its settings in "Project.json". Before a folder is
// set, the project is the lobby: the folder "Lobby" of the user-data folder. Safe from any
// thread.
class EDITING_API CurrentProject
{
public:
   // The project's folder, ending in the path separator.
   static LightweightString<wchar_t> getFolder();
   // Makes the project in folder current (the folder is created when missing); false when
   // folder is empty.
   static bool setFolder(const LightweightString<wchar_t>& folder);

   // The project's frame rate (25 when the project sets none).
   static FrameRate getFrameRate();
   // Stores the project's frame rate in its settings; false when they cannot be written.
   static bool setFrameRate(FrameRate rate);

   // The rate that sound-only material of the project is counted in: the base rate of the
   // project's frame rate (getBaseFrameRate).
   static FrameRate getDefaultAudioFrameRate();

   // The project's custom log attributes, in order: the definitions file
   // "CustomAttributes.json" of its folder (LogAttribute::load); none without one.
   static std::vector<LogAttribute> getCustomAttributes();
   // The definition of an attribute type: the project's custom attribute of that type, else
   // the engine's own attribute of that type.
   static LogAttribute findAttribute(LogAttribute::eType type);

   // Tells the open project that the output quality changed (recorded
   // "Zb::CurrentProject::outputQualityChange").
   static void outputQualityChange();

   // The picture format the project's output is made in: high definition, 1920 x 1080,
   // packed 4:2:2.
   static ShotVideoMetadata getOutputImageFormat();
};

} // namespace Zb
