#include "outside/utility/RegistryConfig.h"

#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"

RegistryConfig::String RegistryConfig::getValue(const String& section, const String& key, const String& defaultValue) const
{
   const Zb::Ptr<iSettings> settings = OS()->shell()->getSettings(type_);
   if (!settings)
      return defaultValue;
   return settings->getValue(key.c_str(), defaultValue.c_str(), section.c_str());
}
