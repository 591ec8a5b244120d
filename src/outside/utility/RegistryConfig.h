#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/iSettings.h"

// The editor's view of one of the OS layer's two settings stores (the user or the global
// settings of the shell).
class UTILITY_API RegistryConfig
{
public:
   using String = LightweightString<char>;

   explicit RegistryConfig(iSettings::eType type) : type_(type) {}

   // The value of key in section, or defaultValue when there is none.
   String getValue(const String& section, const String& key, const String& defaultValue) const;
   String getValue(const String& section, const char* key, String defaultValue) const
   {
      return getValue(section, String(key), defaultValue);
   }

private:
   iSettings::eType type_;
};
