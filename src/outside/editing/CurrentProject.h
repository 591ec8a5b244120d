#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/editing/StereoModes.h"
#include "outside/editing/FrameRate.h"
#include "outside/editing/LogAttribute.h"

#include <vector>

namespace Zb {

// The project the editor works in: its folder and its settings. The folder holds the
// project's edits and external ids, and its settings in "Project.json". Before a folder is
// set, the project is the lobby: the folder "Lobby" of the user-data folder. Safe from any
// thread.
class EDITING_API CurrentProject
{
public:
   // The stereoscopic preview mode of an output target and the flag stored with it, kept in
   // "StereoPreview.json" of the project's folder; mode 0 (none) for a target never set.
   struct StereoPreviewMode
   {
      eStereoModes::eStereoMode mode = eStereoModes::eNoMode;
      bool flag = false;
   };
   static StereoPreviewMode getStereoscopicPreviewMode(eStereoOutputTargets::eStereoOutputTarget target);
   // Stores a target's mode (recorded "Zb::CurrentProject::setStereoscopicPreviewMode" with
   // target, mode and flag); false when the project's files cannot be written.
   static bool setStereoscopicPreviewMode(eStereoOutputTargets::eStereoOutputTarget target, eStereoModes::eStereoMode mode,
                                          bool flag);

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
};

} // namespace Zb
