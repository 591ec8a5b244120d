// The stereoscopic preview modes of the current project, kept in "StereoPreview.json" of
// its folder: one object per output target, {"mode", "flag"}.
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace Zb {

namespace {

const wchar_t kStereoFile[] = L"StereoPreview.json";

std::mutex& stereoLock()
{
   static std::mutex* const lock = new std::mutex;
   return *lock;
}

nlohmann::json readStereoFile(const LightweightString<wchar_t>& path)
{
   std::ifstream in(toUTF8(path).c_str(), std::ios::binary);
   nlohmann::json settings = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
   return settings.is_object() ? settings : nlohmann::json::object();
}

} // namespace

CurrentProject::StereoPreviewMode CurrentProject::getStereoscopicPreviewMode(eStereoOutputTargets::eStereoOutputTarget target)
{
   std::lock_guard<std::mutex> hold(stereoLock());
   const nlohmann::json settings = readStereoFile(getFolder() + kStereoFile);
   const auto found = settings.find(std::to_string(int(target)));
   StereoPreviewMode result;
   if (found != settings.end() && found->is_object()) {
      result.mode = eStereoModes::eStereoMode(found->value("mode", 0));
      result.flag = found->value("flag", false);
   }
   return result;
}

bool CurrentProject::setStereoscopicPreviewMode(eStereoOutputTargets::eStereoOutputTarget target, eStereoModes::eStereoMode mode,
                                                bool flag)
{
   Journal::record("Zb::CurrentProject::setStereoscopicPreviewMode",
                   {std::to_string(int(target)), std::to_string(int(mode)), flag ? "true" : "false"});
   std::lock_guard<std::mutex> hold(stereoLock());
   const LightweightString<wchar_t> path = getFolder() + kStereoFile;
   nlohmann::json settings = readStereoFile(path);
   settings[std::to_string(int(target))] = {{"mode", int(mode)}, {"flag", flag}};
   return EditingFiles::writeText(path, LightweightString<char>(settings.dump().c_str()));
}

} // namespace Zb
