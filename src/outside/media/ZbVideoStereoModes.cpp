// The stereoscopic modes the video hardware shows; settable, since the hardware is stood in for.
#include "outside/media/ZbVideoResourceInfo.h"

#include <mutex>

namespace {

std::mutex& modesLock()
{
   static std::mutex* const lock = new std::mutex;
   return *lock;
}

std::vector<eStereoModes::eStereoMode>& supportedModes()
{
   static auto* const modes = new std::vector<eStereoModes::eStereoMode>{
      eStereoModes::eStereoMode(1), eStereoModes::eStereoMode(2), eStereoModes::eStereoMode(3)};
   return *modes;
}

} // namespace

std::vector<eStereoModes::eStereoMode> ZbVideoResourceInfo::getAllSupportedStereoModes()
{
   std::lock_guard<std::mutex> hold(modesLock());
   return supportedModes();
}

void ZbVideoResourceInfo::setAllSupportedStereoModes(const std::vector<eStereoModes::eStereoMode>& modes)
{
   std::lock_guard<std::mutex> hold(modesLock());
   supportedModes() = modes;
}
