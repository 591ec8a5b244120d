// The current project's video output settings, kept in "VideoSettings.json" of its folder.
#include "OS/iFileManager.h"
#include "Zb/CriticalSection.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <map>
#include <string>

namespace Zb {

namespace {

// Appended to the project folder without a separator, so the folder's path has to end with one.
const wchar_t kFile[] = L"VideoSettings.json";

// One lock for reading and rewriting the file, so two setters never lose each other's value.
CriticalSection& fileLock()
{
   static CriticalSection* const lock = new CriticalSection;
   return *lock;
}

// Made at first use and never destroyed, so listeners can still reach it while other statics are
// torn down at exit.
NotifierEx<CurrentProject::ChangeDescription>& notifier()
{
   static auto* const instance = new NotifierEx<CurrentProject::ChangeDescription>;
   return *instance;
}

// Built anew on each call, so the settings follow the project that is current at that moment.
LightweightString<wchar_t> settingsPath()
{
   return CurrentProject::getFolder() + kFile;
}

// Parses the file on each call, with no cache, so a getter sees what the last setter wrote. The
// getters treat a null result as "nothing stored" and return their defaults.
Zb::Ptr<JSON::Element> load()
{
   const LightweightString<wchar_t> path = settingsPath();
   return JSON::parseFile(path, StoredFile::eSetting);
}

// The stored values as JSON texts, so one key can be replaced and the rest written back.
std::map<std::string, std::string> loadRaw()
{
   std::map<std::string, std::string> values;
   if (const Zb::Ptr<JSON::Element> settings = load())
      for (unsigned i = 0; i < settings->getNumChildren(); ++i)
         values[settings->getName(int(i)).c_str()] = settings->getChild(int(i))->toText().c_str();
   return values;
}

// Replaces one value and writes the whole file again. With {"arc_first":1} stored, setting
// view_lut_enabled to true gives {"arc_first":1,"view_lut_enabled":true}. The lock covers both the
// read and the write; released between them, a second setter could write back a stale copy. The
// key goes between quotes as it stands, so it must need no JSON escaping.
void store(const char* key, const Zb::Ptr<JSON::Element>& value)
{
   CriticalSectionScope hold(fileLock());
   std::map<std::string, std::string> values = loadRaw();
   values[key] = value->toText().c_str();
   std::string text = "{";
   for (const auto& [name, json] : values) {
      // Longer than the opening brace means a member is already there, so a comma comes first.
      if (text.size() > 1)
         text += ",";
      text += "\"" + name + "\":" + json;
   }
   text += "}";
   EditingFiles::writeText(settingsPath(), LightweightString<char>(text.c_str()));
}

// Parses a bare JSON value such as true or 12, so callers can pass literals as text.
Zb::Ptr<JSON::Element> element(const std::string& json)
{
   return JSON::parse(LightweightString<char>(json.c_str()));
}

template <class T>
void storeNumber(const char* key, T value)
{
   store(key, element(std::to_string(value)));
}

// Wraps the text in a small object under "v" so that the builder does the quoting, then stores
// just that child; the wrapper never reaches the file.
void storeText(const char* key, const LightweightString<wchar_t>& value)
{
   JSON::Builder builder;
   builder.startChild("");
   builder.add("v", value);
   builder.endChild();
   store(key, JSON::parse(toUTF8(builder.getOutput()))->getChild("v"));
}

// The flags tell listeners which setting changed, since the message type is the same for all of
// them. Setters call this after storing, so a listener that reads the setting back finds the new
// value.
void announce(bool notify, uint32_t flags)
{
   if (!notify)
      return;
   NotifierEvent<CurrentProject::ChangeDescription> event;
   event.value_.flags_ = flags;
   notifier().issueNotification(event, NotifyMsgTypeDictionary::instance().generalType());
}

} // namespace

// Registers for the same general message type that announce issues; with another type the callback
// would not hear these changes.
Zb::Ptr<Zb::Guard> CurrentProject::addListener(
   const Zb::Ptr<iCallbackBase<int, NotifierEvent<ChangeDescription>>>& callback)
{
   return notifier().addListener(callback, NotifyMsgTypeDictionary::instance().generalType());
}

// Off when the file or the key is missing.
bool CurrentProject::getViewLUTEnabled()
{
   const Zb::Ptr<JSON::Element> s = load();
   return s && s->getBool("view_lut_enabled", false);
}

void CurrentProject::setViewLUTEnabled(bool on, bool notify)
{
   Journal::record("Zb::CurrentProject::setViewLUTEnabled", {on ? "true" : "false", notify ? "true" : "false"});
   store("view_lut_enabled", element(on ? "true" : "false"));
   announce(notify, eViewLUTChanged);
}

LightweightString<wchar_t> CurrentProject::getViewLUT()
{
   const Zb::Ptr<JSON::Element> s = load();
   return s ? s->getWString("view_lut") : LightweightString<wchar_t>();
}

// Sends the same flag as setViewLUTEnabled, so a listener has to read both the name and the switch
// to learn which one changed.
void CurrentProject::setViewLUT(const LightweightString<wchar_t>& name, bool notify)
{
   Journal::record("Zb::CurrentProject::setViewLUT", {toUTF8(name).c_str(), notify ? "true" : "false"});
   storeText("view_lut", name);
   announce(notify, eViewLUTChanged);
}

namespace {

// The presets of a project that has not chosen its own: letterboxing, one the card shows.
constexpr int32_t kDefaultARCPreset = 1;

} // namespace

// Each preset falls back on its own: a file with just arc_first 3 gives {3, 1}.
ARCSettings CurrentProject::getARCSettings()
{
   ARCSettings settings{kDefaultARCPreset, kDefaultARCPreset};
   if (const Zb::Ptr<JSON::Element> s = load()) {
      settings.first_ = int32_t(s->getInt("arc_first", kDefaultARCPreset));
      settings.second_ = int32_t(s->getInt("arc_second", kDefaultARCPreset));
   }
   return settings;
}

void CurrentProject::setARCSettings(const ARCSettings& settings, bool notify)
{
   Journal::record("Zb::CurrentProject::setARCSettings",
                   {std::to_string(settings.first_), std::to_string(settings.second_), notify ? "true" : "false"});
   // Each call rewrites the file; the single notice waits until both presets are stored.
   storeNumber("arc_first", settings.first_);
   storeNumber("arc_second", settings.second_);
   announce(notify, eARCChanged);
}

uint32_t CurrentProject::getIntermediateImageFormat()
{
   const Zb::Ptr<JSON::Element> s = load();
   return s ? uint32_t(s->getInt("intermediate_format", 0)) : 0u;
}

// The format is kept as unsigned decimal digits, and 0 is what the getter returns when none was
// stored.
void CurrentProject::setIntermediateImageFormat(uint32_t format, bool notify)
{
   Journal::record("Zb::CurrentProject::setIntermediateImageFormat", {std::to_string(format), notify ? "true" : "false"});
   storeNumber("intermediate_format", format);
   announce(notify, eImageFormatChanged);
}

bool DigitalVideoFormats::getFullFrameSD()
{
   const Zb::Ptr<JSON::Element> s = load();
   return s && s->getBool("full_frame_sd", false);
}

// Kept in the current project's file like the settings above, so it changes with the project.
// Nobody is notified.
void DigitalVideoFormats::setFullFrameSD(bool on)
{
   Journal::record("Zb::DigitalVideoFormats::setFullFrameSD", {on ? "true" : "false"});
   store("full_frame_sd", element(on ? "true" : "false"));
}

} // namespace Zb

// EditManager lies outside Zb but uses the same file helpers, which are visible only within this
// source file. The duration is 0 until one is stored.
double EditManager::getSoftCutDuration()
{
   const Zb::Ptr<JSON::Element> s = Zb::load();
   return s ? s->getDouble("soft_cut", 0) : 0.0;
}

void EditManager::setSoftCutDuration(double duration)
{
   Journal::record("EditManager::setSoftCutDuration", {std::to_string(duration)});
   Zb::storeNumber("soft_cut", duration);
}
