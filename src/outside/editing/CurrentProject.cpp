/*
 * Holds the folder of the current project for the whole process and keeps the project's settings
 * there as JSON files. The folder is the shared state, guarded by a lock; the attribute and frame
 * rate calls ask getFolder() for it each time and go to the file, so they follow a setFolder at
 * once. Until a folder is set, the first request enters a "Lobby" folder under the user data path.
 */
#include "outside/editing/CurrentProject.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/TemporaryFiles.h"
#include "misc/PathsLite.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditingFiles.h"
#include "outside/editing/ProjectFolders.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <string>

namespace Zb {

namespace {

const wchar_t kSettingsFile[] = L"Project.json";
const char kFrameRateKey[] = "frame_rate";

struct State
{
   CriticalSection lock;
   LightweightString<wchar_t> folder;
};

State& state()
{
   // Allocated once and never freed, so the state stays usable by code that runs while static
   // objects are being destroyed at exit.
   static State* const instance = new State;
   return *instance;
}

LightweightString<wchar_t> withSeparator(const LightweightString<wchar_t>& folder)
{
   // File names are appended straight to the folder, so it must end in a separator. The empty test
   // comes first because the last character is read at size() - 1.
   const wchar_t separator = OS()->fileMgr()->getPathSeparator();
   return folder.empty() || folder[folder.size() - 1] == separator ? folder : folder + separator;
}

// Used on both reading and writing, so a number from a settings file becomes a FrameRate only if
// it is listed here.
bool isKnownRate(int64_t rate)
{
   switch (rate) {
   case eFrameRate24:
   case eFrameRate23_976:
   case eFrameRate25:
   case eFrameRate30:
   case eFrameRate29_97:
   case eFrameRate50:
   case eFrameRate60:
   case eFrameRate59_94:
   case eFrameRate100:
      return true;
   default:
      return false;
   }
}

} // namespace

std::vector<LogAttribute> CurrentProject::getCustomAttributes()
{
   return LogAttribute::load(getFolder() + L"CustomAttributes.json");
}

bool CurrentProject::setCustomAttributes(const std::vector<LogAttribute>& attributes)
{
   return LogAttribute::save(getFolder() + L"CustomAttributes.json", attributes);
}

std::vector<LogAttribute> CurrentProject::getUserVisibleAttributes()
{
   const LightweightString<wchar_t> file = getFolder() + L"UserVisibleAttributes.json";
   // The defaults apply only while the file does not exist; a saved empty list stays empty.
   return OS()->fileMgr()->fileExists(file) ? LogAttribute::load(file) : getDefaultUserVisibleAttributes();
}

bool CurrentProject::setUserVisibleAttributes(const std::vector<LogAttribute>& attributes)
{
   return LogAttribute::save(getFolder() + L"UserVisibleAttributes.json", attributes);
}

std::vector<LogAttribute> CurrentProject::getDefaultUserVisibleAttributes()
{
   std::vector<LogAttribute> attributes;
   for (const char* name : {"name", "Duration", "frame_rate", "creation_time", "comment"})
      attributes.push_back(Edit::findAttribDefinition(name));
   return attributes;
}

LogAttribute CurrentProject::findAttribute(LogAttribute::eType type)
{
   // Built-in types skip the project's file altogether. A custom type that the project does not
   // list gets an attribute made from the type alone.
   if (type >= LogAttribute::eFirstCustomType)
      for (const LogAttribute& attribute : getCustomAttributes())
         if (attribute.getType() == type)
            return attribute;
   return LogAttribute(type);
}

LightweightString<wchar_t> CurrentProject::getFolder()
{
   State& s = state();
   CriticalSectionScope hold(s.lock);
   // The first use sets the folder up under the lock, so two threads cannot both do it.
   if (s.folder.empty()) {
      s.folder = withSeparator(PathsLite::getUserDataPath() + L"Lobby");
      OS()->fileMgr()->createDirectory(s.folder);
   }
   return s.folder;
}

bool CurrentProject::setFolder(const LightweightString<wchar_t>& folder)
{
   if (folder.empty())
      return false;
   const LightweightString<wchar_t> entered = withSeparator(folder);
   {
      // The lock covers the switch and the creation of the directory, and is released before the
      // clean-up below, so callers of getFolder() do not wait for that work.
      State& s = state();
      CriticalSectionScope hold(s.lock);
      s.folder = entered;
      OS()->fileMgr()->createDirectory(s.folder);
   }
   // The project's folder is the program's own: what saves killed in it left goes now, and
   // later saves in it and below take what such saves left there.
   claimFolder(toUTF8(entered));
   // What unpacks into the folder's imports left when cut short is finished or removed, so
   // that it never piles up.
   ProjectFolders::removeUnfinishedIn(withSeparator(entered + ProjectFolders::kImportFolder), false);
   return true;
}

FrameRate CurrentProject::getFrameRate()
{
   const LightweightString<wchar_t> path = getFolder() + kSettingsFile;
   const Zb::Ptr<JSON::Element> settings = JSON::parseFile(path, StoredFile::eSetting);
   const int64_t rate = settings ? settings->getInt(kFrameRateKey, int64_t(eFrameRate25)) : int64_t(eFrameRate25);
   // A file that gives no settings, a missing key and an unlisted number all lead to 25 frames per
   // second.
   return isKnownRate(rate) ? FrameRate(rate) : eFrameRate25;
}

bool CurrentProject::setFrameRate(FrameRate rate)
{
   // A rate accepted here also passes the check in getFrameRate, so once written it is read back
   // as it was set.
   if (!isKnownRate(rate))
      return false;
   JSON::Builder builder;
   builder.startChild("");
   builder.add(kFrameRateKey, int32_t(rate));
   builder.endChild();
   return EditingFiles::writeText(getFolder() + kSettingsFile, toUTF8(builder.getOutput()));
}

FrameRate CurrentProject::getDefaultAudioFrameRate()
{
   // The audio rate is not stored on its own: it is worked out from the project's frame rate at
   // each call and changes with it.
   return getBaseFrameRate(getFrameRate());
}

bool CurrentProject::setDefaultVideoFrameRate(FrameRate rate)
{
   Journal::record("CurrentProject::setDefaultVideoFrameRate", {std::to_string(int(rate)).c_str()});
   // Asking for the rate already in force succeeds without a write. That includes 25 when it is
   // only the fallback, so success does not mean that a settings file exists.
   return rate == getFrameRate() || setFrameRate(rate);
}

void CurrentProject::setDefaultAudioFrameRate(FrameRate rate)
{
   Journal::record("CurrentProject::setDefaultAudioFrameRate", {std::to_string(int(rate)).c_str()});
}

ShotVideoMetadata CurrentProject::getOutputImageFormat()
{
   // The same format for every project, whatever its frame rate.
   return ShotVideoMetadata(Image::kFormatYUY2, 1920, 1080);
}

} // namespace Zb
