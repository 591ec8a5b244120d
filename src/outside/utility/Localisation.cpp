#include "outside/utility/Localisation.h"

#include "outside/utility/Journal.h"

#include <mutex>

namespace Zb::Localisation {

namespace {

std::mutex& lock()
{
   static std::mutex mutex;
   return mutex;
}

Language& current()
{
   static Language language = getDefaultLanguage();
   return language;
}

} // namespace

std::vector<Language> getSupportedLanguages()
{
   // The resource tables hold English texts only.
   return {getDefaultLanguage()};
}

Language getDefaultLanguage()
{
   return Language{L"English", "en"};
}

Language getCurrentLanguage()
{
   std::lock_guard<std::mutex> hold(lock());
   return current();
}

void useLanguage(const Language& language)
{
   {
      std::lock_guard<std::mutex> hold(lock());
      current() = language;
   }
   Journal::record("Zb::Localisation::useLanguage", {std::string(language.code.c_str())});
}

} // namespace Zb::Localisation
