// The stereoscopic preview modes of the current project, kept in "StereoPreview.json" of
// its folder: one object per output target, {"mode", "flag"}.
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

namespace Zb {

namespace {

const wchar_t kStereoFile[] = L"StereoPreview.json";

// One mutex serves readers and writers of the file, so the read, merge and rewrite of one set is
// not mixed with another thread's.
std::mutex& stereoLock()
{
   // Allocated once and never deleted, so it still exists for code that runs while statics are
   // destroyed.
   static std::mutex* const lock = new std::mutex;
   return *lock;
}

// The file's object; null when there is none to read.
Zb::Ptr<JSON::Element> readStereoFile(const LightweightString<wchar_t>& path)
{
   const Zb::Ptr<JSON::Element> settings = JSON::parseFile(path, StoredFile::eSetting);
   // JSON that is not an object, such as an array, counts as no file: the getter then gives the
   // defaults and the setter starts a fresh object.
   return settings && settings->isObject() ? settings : Zb::Ptr<JSON::Element>();
}

} // namespace

CurrentProject::StereoPreviewMode CurrentProject::getStereoscopicPreviewMode(eStereoOutputTargets::eStereoOutputTarget target)
{
   std::lock_guard<std::mutex> hold(stereoLock());
   const Zb::Ptr<JSON::Element> settings = readStereoFile(getFolder() + kStereoFile);
   const Zb::Ptr<JSON::Element> found = settings ? settings->getObject(std::to_string(int(target)).c_str()) : nullptr;
   StereoPreviewMode result;
   if (found) {
      // Limited to the int32_t range before the cast, so a stored 5000000000 becomes 2147483647
      // instead of wrapping.
      result.mode = eStereoModes::eStereoMode(std::clamp<int64_t>(found->getInt("mode", 0), INT32_MIN, INT32_MAX));
      result.flag = found->getBool("flag", false);
   }
   return result;
}

bool CurrentProject::setStereoscopicPreviewMode(eStereoOutputTargets::eStereoOutputTarget target, eStereoModes::eStereoMode mode,
                                                bool flag)
{
   // Recorded before the write, so a set that fails is in the journal too.
   Journal::record("Zb::CurrentProject::setStereoscopicPreviewMode",
                   {std::to_string(int(target)), std::to_string(int(mode)), flag ? "true" : "false"});
   std::lock_guard<std::mutex> hold(stereoLock());
   const LightweightString<wchar_t> path = getFolder() + kStereoFile;
   const Zb::Ptr<JSON::Element> settings = readStereoFile(path);
   const std::string key = std::to_string(int(target));
   // The other targets' entries are kept as they are.
   JSON::Builder builder;
   // Rebuilds the whole object: with entries "0" and "1" in the file, setting target 1 copies "0",
   // skips the old "1" and adds the new "1" at the end.
   builder.startChild("");
   for (unsigned i = 0; settings && i < settings->getNumChildren(); ++i)
      if (key != settings->getName(int(i)).c_str())
         builder.add(settings->getName(int(i)).c_str(), settings->getChild(int(i)));
   builder.startChild(key.c_str());
   builder.add("mode", int32_t(mode));
   builder.add("flag", flag);
   builder.endChild();
   builder.endChild();
   return EditingFiles::writeText(path, toUTF8(builder.getOutput()));
}

} // namespace Zb
