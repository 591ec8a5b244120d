/*
 * Keeps the editor's preferences as text values in memory, backed by one JSON file in the user
 * data folder. The file is read on the first access, and a change writes the whole set back. The
 * typed getters and setters only convert: reads go through readText() and writes through store(),
 * both of which take lock_ and call loadIfNeeded() before touching values_. importFrom() merges
 * values from another file and can also pass key bindings to the KeybindingManager.
 */
#include "outside/utility/EditorPreferences.h"

#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/PathsLite.h"
#include "outside/utility/ConfigText.h"
#include "outside/utility/FileData.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string keyOf(const LightweightString<char>& key)
{
   return std::string(key.c_str(), key.size());
}

LightweightString<char> narrowOf(const std::string& text)
{
   return LightweightString<char>(text.c_str(), unsigned(text.size()));
}

std::string textOf(const LightweightString<char>& text)
{
   return std::string(text.c_str(), text.size());
}

// The whole file, or false when it cannot be read (as a stored settings file).
bool readFile(const LightweightString<wchar_t>& path, std::string& text)
{
   const Zb::Ptr<iMemHolder> bytes = loadStoredFile(path, StoredFile::eSetting);
   if (!bytes)
      return false;
   text.assign(static_cast<const char*>(bytes->getBuffer()), bytes->getUsed());
   return true;
}

} // namespace

EditorPreferences::EditorPreferences() = default;
EditorPreferences::~EditorPreferences() = default;

EditorPreferences::WString EditorPreferences::getFilePath()
{
   const wchar_t separator[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   // The user data path must already end in a separator, as none is added after it.
   return Zb::PathsLite::getUserDataPath() + L"Preferences" + separator + L"EditorPreferences.json";
}

// The caller must hold lock_. It is const because reads trigger the load too.
void EditorPreferences::loadIfNeeded() const
{
   if (loaded_)
      return;
   // Set before reading, so a missing or malformed file is tried once and not again on each
   // lookup.
   loaded_ = true;
   std::string text;
   if (!readFile(getFilePath(), text))
      return;
   // With exceptions turned off, a syntax error gives a discarded value, which is not an object
   // and so fails the test below.
   const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
   if (!document.is_object()) {
      Log("EditorPreferences::load() : %s is not a preferences file, starting with defaults\n",
          toUTF8(getFilePath()).c_str());
      return;
   }
   for (const auto& [key, value] : document.items())
      values_[key] = value.is_string() ? value.get<std::string>() : value.dump();
}

// Copies the text out under the lock, so callers convert it without holding the lock. text is left
// alone when the key is absent.
bool EditorPreferences::readText(const Key& key, std::string& text) const
{
   CriticalSectionScope hold(lock_);
   loadIfNeeded();
   const auto found = values_.find(keyOf(key));
   if (found == values_.end())
      return false;
   text = found->second;
   return true;
}

void EditorPreferences::store(const Key& key, const std::string& text)
{
   CriticalSectionScope hold(lock_);
   loadIfNeeded();
   // emplace() leaves an existing entry as it is and returns its position, so one lookup serves
   // both adding and comparing. Setting the text already stored returns early and writes no file.
   const auto [where, added] = values_.emplace(keyOf(key), text);
   if (!added) {
      if (where->second == text)
         return;
      where->second = text;
   }
   save();
}

// The caller must hold lock_ and have loaded the file, since the whole document is rebuilt from
// values_. A failed write is only logged, and the new values stay in memory.
void EditorPreferences::save() const
{
   nlohmann::ordered_json document = nlohmann::ordered_json::object();
   for (const auto& [key, value] : values_)
      document[key] = value;
   iFileManager* files = OS()->fileMgr();
   const WString dataFolder = Zb::PathsLite::getUserDataPath();
   if (!files->fileExists(dataFolder + L"Preferences")) {
      // The parent folder is made before the folder inside it.
      files->createDirectory(dataFolder);
      files->createDirectory(dataFolder + L"Preferences");
   }
   // Invalid UTF-8 in a value is replaced rather than failing the whole file.
   const std::string text = document.dump(3, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
   if (!saveFile(getFilePath(), text.data(), unsigned(text.size())))
      Log("EditorPreferences::save() : cannot write %s\n", toUTF8(getFilePath()).c_str());
}

// Text that is no boolean gives the default as well as a missing key; a stored number counts as
// true unless it is 0, so "7" reads as true.
bool EditorPreferences::getPreference(const Key& key, bool defaultValue) const
{
   std::string text;
   return readText(key, text) ? ConfigText::toBool(text.c_str(), defaultValue) : defaultValue;
}

int EditorPreferences::getPreference(const Key& key, int defaultValue) const
{
   std::string text;
   return readText(key, text) ? ConfigText::toInt(text.c_str(), defaultValue) : defaultValue;
}

EditorPreferences::WString EditorPreferences::getPreference(const Key& key, const WString& defaultValue) const
{
   std::string text;
   return readText(key, text) ? fromUTF8(narrowOf(text)) : defaultValue;
}

// Needed beside the WString overload: a bare pointer would otherwise convert to bool, a built-in
// conversion that the language prefers to making a string. The const char* overloads and the
// setters have the same need.
EditorPreferences::WString EditorPreferences::getPreference(const Key& key, const wchar_t* defaultValue) const
{
   return getPreference(key, WString(defaultValue));
}

LightweightString<char> EditorPreferences::getPreference(const Key& key, const LightweightString<char>& defaultValue) const
{
   std::string text;
   return readText(key, text) ? narrowOf(text) : defaultValue;
}

LightweightString<char> EditorPreferences::getPreference(const Key& key, const char* defaultValue) const
{
   return getPreference(key, LightweightString<char>(defaultValue));
}

void EditorPreferences::setPreference(const Key& key, bool value)
{
   store(key, ConfigText::fromBool(value));
}

void EditorPreferences::setPreference(const Key& key, int value)
{
   store(key, std::to_string(value));
}

void EditorPreferences::setPreference(const Key& key, const WString& value)
{
   store(key, textOf(toUTF8(value)));
}

void EditorPreferences::setPreference(const Key& key, const wchar_t* value)
{
   setPreference(key, WString(value));
}

void EditorPreferences::setPreference(const Key& key, const LightweightString<char>& value)
{
   store(key, textOf(value));
}

void EditorPreferences::setPreference(const Key& key, const char* value)
{
   setPreference(key, LightweightString<char>(value));
}

bool EditorPreferences::hasPreference(const Key& key) const
{
   std::string text;
   return readText(key, text);
}

// Saves only when something was erased; false means the key was not there.
bool EditorPreferences::removePreference(const Key& key)
{
   CriticalSectionScope hold(lock_);
   loadIfNeeded();
   if (values_.erase(keyOf(key)) == 0)
      return false;
   save();
   return true;
}

// Returns copies, so the caller can walk the list without the lock while preferences change.
std::vector<std::pair<EditorPreferences::Key, LightweightString<char>>> EditorPreferences::getAVPairs() const
{
   CriticalSectionScope hold(lock_);
   loadIfNeeded();
   std::vector<std::pair<Key, LightweightString<char>>> pairs;
   for (const auto& [key, value] : values_)
      pairs.emplace_back(Key(key.c_str()), LightweightString<char>(value.c_str()));
   return pairs;
}

// Works in two passes: the first sorts entries into plain values and key bindings and refuses the
// file at the first bad one, the second applies the groups chosen by flags. Both groups are
// checked whatever the flags are, so a bad binding also stops an import of values alone. True
// means that the file was accepted, even if the flags selected nothing from it.
bool EditorPreferences::importFrom(const WString& path, unsigned flags)
{
   static const std::string kKeyPrefix = "Key : ";
   // Copied into a string of its own, because the temporary from toUTF8() ends with this
   // statement.
   const std::string name = toUTF8(path).c_str();
   const Zb::Ptr<iMemHolder> bytes = loadStoredFile(path, kImportLimit);
   if (!bytes) {
      Log("EditorPreferences::importFrom() : %s cannot be read or is larger than %u bytes, not imported\n", name.c_str(),
          unsigned(kImportLimit));
      return false;
   }
   const auto* begin = static_cast<const char*>(bytes->getBuffer());
   const nlohmann::ordered_json document = nlohmann::ordered_json::parse(begin, begin + bytes->getUsed(), nullptr, false);
   if (!document.is_object()) {
      Log("EditorPreferences::importFrom() : %s is not a preferences file, not imported\n", name.c_str());
      return false;
   }
   // Everything is checked before anything is applied: a bad file changes nothing.
   std::vector<std::pair<std::string, std::string>> values;
   std::vector<std::pair<uint32_t, std::string>> keys;
   for (const auto& [key, value] : document.items()) {
      // Unlike loadIfNeeded(), this accepts strings only. Keys with an embedded null are refused
      // too; getAVPairs() hands keys on as C strings, which end at the first null.
      if (!value.is_string() || key.empty() || key.find('\0') != std::string::npos) {
         Log("EditorPreferences::importFrom() : %s holds a value that is not a text, not imported\n", name.c_str());
         return false;
      }
      const std::string text = value.get<std::string>();
      if (key.compare(0, kKeyPrefix.size(), kKeyPrefix) != 0) {
         values.emplace_back(key, text);
         continue;
      }
      // The rest of the name is the key code, in decimal or after 0x in hexadecimal: "Key : 0x41"
      // and "Key : 65" both give 65. A bare "0x" is not taken as hexadecimal and fails on its x.
      const std::string code = key.substr(kKeyPrefix.size());
      const bool hex = code.size() > 2 && code[0] == '0' && (code[1] == 'x' || code[1] == 'X');
      const std::string digits = hex ? code.substr(2) : code;
      uint64_t number = 0;
      // The length limits keep the sum well inside 64 bits for valid input, so the range test
      // below sees the true number: the ten digits of 4294967296 pass here and are refused there.
      // An empty command name is refused as well.
      bool valid = !digits.empty() && digits.size() <= (hex ? 8u : 10u) && !text.empty();
      for (const char c : digits) {
         const int digit = c >= '0' && c <= '9' ? c - '0'
                           : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                           : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
         if (digit < 0) {
            valid = false;
            break;
         }
         number = number * (hex ? 16 : 10) + uint64_t(digit);
      }
      if (!valid || number == 0 || number > UINT32_MAX) {
         Log("EditorPreferences::importFrom() : %s holds a key binding that is not valid, not imported\n", name.c_str());
         return false;
      }
      keys.emplace_back(uint32_t(number), text);
   }
   // All values are merged under one hold of the lock and saved once. Existing keys are
   // overwritten, and keys the file does not name are kept.
   if ((flags & kImportValues) && !values.empty()) {
      CriticalSectionScope hold(lock_);
      loadIfNeeded();
      for (const auto& [key, value] : values)
         values_[key] = value;
      save();
   }
   if (flags & kImportKeys)
      for (const auto& [code, command] : keys)
         KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, code), narrowOf(command));
   return true;
}

// The dictionary is asked for a type by a name made of this prefix and the key, so whoever sends a
// notification for a key must get its type from here for listeners to match.
int EditorPreferences::makeNotificationType(const Key& key)
{
   return NotifyMsgTypeDictionary::instance().getType(LightweightString<char>("EditorPreferences : ") + key);
}

Zb::Ptr<Zb::Guard> EditorPreferences::addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, const Key& key)
{
   return notifier_.addListener(callback, makeNotificationType(key));
}

// Making the store does not load the preferences; the first access does that through
// loadIfNeeded().
EditorPreferences& prefs()
{
   // Never destroyed: shut-down callbacks and other threads may still read preferences while
   // the process's statics go.
   static EditorPreferences* const store = new EditorPreferences;
   return *store;
}
