#include "outside/utility/Localisation.h"

#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"

#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace Zb::Localisation {

namespace {

const char* const kLanguagePreference = "UI : Language";

struct Table
{
   Language language;
   std::map<ResId, LightweightString<wchar_t>> texts;
};

struct State
{
   std::shared_mutex lock;
   std::vector<Table> added;
   Language current;
   // Whether current was chosen (useLanguage) or read from the preference.
   bool resolved = false;
};

// Never destroyed: texts may be read while the process ends.
State& state()
{
   static State* const instance = new State{{}, {}, getDefaultLanguage(), false};
   return *instance;
}

// Set once a language is added: until then no text can differ from the table's, and the
// preference is not read (resource texts are read before the preferences can be).
std::atomic<bool> anyAdded{false};

// The current language, read from the preference on first need.
Language resolveCurrent()
{
   State& s = state();
   {
      std::shared_lock<std::shared_mutex> hold(s.lock);
      if (s.resolved)
         return s.current;
   }
   // Read outside the lock: the preferences take their own.
   const LightweightString<char> code = prefs().getPreference(kLanguagePreference, getDefaultLanguage().code);
   std::unique_lock<std::shared_mutex> hold(s.lock);
   if (!s.resolved) {
      s.resolved = true;
      for (const Table& table : s.added)
         if (table.language.code == code)
            s.current = table.language;
   }
   return s.current;
}

} // namespace

std::vector<Language> getSupportedLanguages()
{
   std::vector<Language> languages{getDefaultLanguage()};
   State& s = state();
   std::shared_lock<std::shared_mutex> hold(s.lock);
   for (const Table& table : s.added)
      languages.push_back(table.language);
   return languages;
}

Language getDefaultLanguage()
{
   return Language{L"English", "en"};
}

Language getCurrentLanguage()
{
   return resolveCurrent();
}

void useLanguage(const Language& language)
{
   {
      State& s = state();
      std::unique_lock<std::shared_mutex> hold(s.lock);
      s.current = language;
      s.resolved = true;
   }
   prefs().setPreference(kLanguagePreference, language.code);
   Journal::record("Zb::Localisation::useLanguage", {std::string(language.code.c_str())});
}

void addLanguage(const Language& language, const ResourceStringEntry* texts, size_t count)
{
   if (language == getDefaultLanguage())
      return;
   State& s = state();
   std::unique_lock<std::shared_mutex> hold(s.lock);
   Table* table = nullptr;
   for (Table& existing : s.added)
      if (existing.language == language)
         table = &existing;
   if (!table) {
      s.added.push_back(Table{language, {}});
      table = &s.added.back();
   }
   for (size_t i = 0; texts && i < count; ++i)
      table->texts[texts[i].id] = LightweightString<wchar_t>(texts[i].text);
   anyAdded = true;
}

bool findText(ResId id, LightweightString<wchar_t>& text)
{
   if (!anyAdded)
      return false;
   const Language current = resolveCurrent();
   State& s = state();
   std::shared_lock<std::shared_mutex> hold(s.lock);
   for (const Table& table : s.added) {
      if (table.language != current)
         continue;
      const auto found = table.texts.find(id);
      if (found == table.texts.end())
         return false;
      text = found->second;
      return true;
   }
   return false;
}

} // namespace Zb::Localisation
