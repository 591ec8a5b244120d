/*
 * Reads and writes settings through the shell's store, which is fetched again on each call by the
 * type given at construction. Without a store, reads give the caller's default, writes and
 * removals give false, and persist does nothing. Numbers and booleans travel as text: the setters
 * format them and hand over to the text overload, the getters let ConfigText parse what the store
 * returns.
 */
#include "outside/utility/RegistryConfig.h"

#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/utility/ConfigText.h"
#include "outside/utility/StringConversion.h"

namespace {

Zb::Ptr<iSettings> storeOf(iSettings::eType type)
{
   return OS()->shell()->getSettings(type);
}

} // namespace

RegistryConfig::String RegistryConfig::getValue(const String& section, const String& key, const String& defaultValue) const
{
   const Zb::Ptr<iSettings> settings = storeOf(type_);
   if (!settings)
      return defaultValue;
   // The store takes the key first and the section last, unlike the methods here.
   return settings->getValue(key.c_str(), defaultValue.c_str(), section.c_str());
}

int RegistryConfig::getValue(const String& section, const char* key, int defaultValue) const
{
   const Zb::Ptr<iSettings> settings = storeOf(type_);
   if (!settings)
      return defaultValue;
   // An absent key reads as the empty text, which is no number: the default.
   return ConfigText::toInt(settings->getValue(key, "", section.c_str()).c_str(), defaultValue);
}

bool RegistryConfig::getValue(const String& section, const char* key, bool defaultValue) const
{
   const Zb::Ptr<iSettings> settings = storeOf(type_);
   if (!settings)
      return defaultValue;
   return ConfigText::toBool(settings->getValue(key, "", section.c_str()).c_str(), defaultValue);
}

bool RegistryConfig::setValue(const String& section, const char* key, const String& value)
{
   const Zb::Ptr<iSettings> settings = storeOf(type_);
   // The null test comes first, so a missing store gives false without being called.
   return settings && settings->setValue(key, value.c_str(), section.c_str());
}

bool RegistryConfig::setValue(const String& section, const char* key, int value)
{
   // The formatted text selects the String overload, which makes the actual store call.
   return setValue(section, key, StringFromInteger(value));
}

bool RegistryConfig::setValue(const String& section, const char* key, bool value)
{
   return setValue(section, key, String(ConfigText::fromBool(value)));
}

bool RegistryConfig::removeValue(const String& section, const char* key)
{
   const Zb::Ptr<iSettings> settings = storeOf(type_);
   return settings && settings->removeValue(key, section.c_str());
}

void RegistryConfig::persist()
{
   if (const Zb::Ptr<iSettings> settings = storeOf(type_))
      settings->persist();
}
