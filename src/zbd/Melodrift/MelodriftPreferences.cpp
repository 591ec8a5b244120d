/*
 * Reads and writes single preferences as UTF-8 text in the user settings store, which is fetched
 * anew for each call. Numbers are converted to and from text on the way.
 */
#include "MelodriftPreferences.h"

#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "outside/utility/StringConversion.h"

namespace {

const char kSection[] = "Preferences";

Zb::Ptr<iSettings> store()
{
   return OS()->shell()->getSettings(iSettings::eUser);
}

void set(const char* key, const LightweightString<char>& value)
{
   // Without a store the value is dropped silently.
   if (const Zb::Ptr<iSettings> settings = store()) {
      settings->setValue(key, value.c_str(), kSection);
      settings->persist();
   }
}

} // namespace

int MelodriftPreferences::getInt(const char* key, int defaultValue)
{
   const Zb::Ptr<iSettings> settings = store();
   if (!settings)
      return defaultValue;
   // A missing key reads as empty text, and the conversion is given defaultValue to fall back on.
   return Zb::IntFromWString(fromUTF8(settings->getValue(key, "", kSection)), defaultValue);
}

void MelodriftPreferences::setInt(const char* key, int value)
{
   set(key, StringFromInteger(value));
}

LightweightString<wchar_t> MelodriftPreferences::getString(const char* key)
{
   const Zb::Ptr<iSettings> settings = store();
   // Callers cannot tell a missing store from a missing key.
   return settings ? fromUTF8(settings->getValue(key, "", kSection)) : LightweightString<wchar_t>();
}

void MelodriftPreferences::setString(const char* key, const LightweightString<wchar_t>& value)
{
   set(key, toUTF8(value));
}
