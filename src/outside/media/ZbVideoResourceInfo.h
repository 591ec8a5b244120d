#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/StereoModes.h"
#include "outside/media/PictureSettings.h"

#include <cstdint>
#include <vector>

// The video hardware and standards of the editor. Journal stand-in: each call is recorded
// under "ZbVideoResourceInfo::<call>".
class MEDIA_API ZbVideoResourceInfo
{
public:
   static void createTestPatternGenerator();
   // Recorded with the settings' text.
   static void setVideoStandard(const Legacy::PictureSettings& settings);
   static void init();

   // Degrees Celsius of the video board; 0 (no board) until set. Reads are recorded,
   // setting is not.
   static uint8_t getVideoBoardTemperature();
   static void setVideoBoardTemperature(uint8_t degrees);

   // The stereoscopic modes the video output can show, in the hardware's order (modes 1 to
   // 3 until set); not recorded.
   static std::vector<eStereoModes::eStereoMode> getAllSupportedStereoModes();
   static void setAllSupportedStereoModes(const std::vector<eStereoModes::eStereoMode>& modes);
};
