#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/editing/StereoModes.h"
#include "outside/editing/FrameRate.h"
#include "outside/editing/LogAttribute.h"
#include "outside/plugins/ShotVideoMetadata.h"
#include "OS/PtrFwd.h"
#include "Zb/Notifier.h"

#include <cstdint>
#include <vector>

namespace Zb {

// Aspect-ratio conversion presets: 0 none, 1 to 3 the three conversions.
namespace ARCPresets {
using ARCPreset = int32_t;
}

// The two aspect-ratio conversion presets of a project.
struct ARCSettings
{
   int32_t first_ = 0;
   int32_t second_ = 0;
};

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

   // The rates new material is counted in by default. The video default is the project's
   // frame rate (stored only when it changes; false when it cannot be); the sound default
   // follows it (its base rate), so a sound default is recorded only. Both are journalled
   // ("CurrentProject::setDefaultVideoFrameRate", "...AudioFrameRate" with the rate).
   static bool setDefaultVideoFrameRate(FrameRate rate);
   static void setDefaultAudioFrameRate(FrameRate rate);

   // The project's custom log attributes, in order: the definitions file
   // "CustomAttributes.json" of its folder (LogAttribute::load); none without one.
   static std::vector<LogAttribute> getCustomAttributes();
   // Replaces them (the file is rewritten); false when it cannot be written.
   static bool setCustomAttributes(const std::vector<LogAttribute>& attributes);
   // The attributes the project's views show (its "UserVisibleAttributes.json"); the
   // engine's default list when none were set.
   static std::vector<LogAttribute> getUserVisibleAttributes();
   static bool setUserVisibleAttributes(const std::vector<LogAttribute>& attributes);
   // The engine's default list: name, duration, frame rate, creation time and comment.
   static std::vector<LogAttribute> getDefaultUserVisibleAttributes();
   // The definition of an attribute type: the project's custom attribute of that type, else
   // the engine's own attribute of that type.
   static LogAttribute findAttribute(LogAttribute::eType type);

   // Tells the open project that the output quality changed (recorded
   // "Zb::CurrentProject::outputQualityChange").
   static void outputQualityChange();

   // The picture format the project's output is made in: high definition, 1920 x 1080,
   // packed 4:2:2.
   static ShotVideoMetadata getOutputImageFormat();

   // Video output settings of the project, kept in "VideoSettings.json" of its folder. Each
   // setter stores the value and, with `notify`, tells the listeners (addListener) with the
   // flag of what changed; each set is recorded in the journal with its value.
   enum eChangeFlags : uint32_t
   {
      eViewLUTChanged = 128,
      eImageFormatChanged = 2048,
      eARCChanged = 4096
   };
   struct ChangeDescription
   {
      uint32_t flags_ = 0;
   };
   // Listeners hear NotifierEvent<ChangeDescription> on the thread that changed the setting.
   static Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifierEvent<ChangeDescription>>>& callback);

   // Whether the viewers show pictures through the view LUT (off by default), and its name.
   static bool getViewLUTEnabled();
   static void setViewLUTEnabled(bool on, bool notify);
   static LightweightString<wchar_t> getViewLUT();
   static void setViewLUT(const LightweightString<wchar_t>& name, bool notify);
   static ARCSettings getARCSettings();
   static void setARCSettings(const ARCSettings& settings, bool notify);
   // The intermediate GPU image format (0 by default).
   static uint32_t getIntermediateImageFormat();
   static void setIntermediateImageFormat(uint32_t format, bool notify);
};

// Full-frame standard-definition output (off by default), a setting of the project kept
// with its video settings; setting it is recorded. The format table: a format's picture
// size and the divisor kept with it for its thumbnails.
class EDITING_API DigitalVideoFormats
{
public:
   static bool getFullFrameSD();
   static void setFullFrameSD(bool on);

   struct Format
   {
      uint32_t uid = 0;
      uint32_t width = 0;
      uint32_t height = 0;
      uint32_t divisor = 1;
   };
   // The format with that UID; null for one the table does not hold.
   static const Format* findByUID(uint32_t uid);
};

} // namespace Zb
