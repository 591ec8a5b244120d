#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/iSettings.h"

// The editor's view of one of the OS layer's two settings stores (the user or the global
// settings of the shell). Holds no state of its own: every call goes to the store, whose
// lock makes it safe from any thread.
//
// Integers are decimal text; a value that is not a whole number reads as the default.
// Booleans are written "true" or "false"; "true", "yes", "on" and a non-zero number read as
// true, "false", "no", "off" and 0 as false (letter case ignored), anything else as the
// default.
class UTILITY_API RegistryConfig
{
public:
   using String = LightweightString<char>;

   explicit RegistryConfig(iSettings::eType type) : type_(type) {}

   iSettings::eType type() const { return type_; }

   // The value of key in section, or defaultValue when there is none.
   String getValue(const String& section, const String& key, const String& defaultValue) const;
   String getValue(const String& section, const char* key, String defaultValue) const
   {
      return getValue(section, String(key), defaultValue);
   }
   // Without this a literal default would pick the bool overload.
   String getValue(const String& section, const char* key, const char* defaultValue) const
   {
      return getValue(section, String(key), String(defaultValue));
   }
   int getValue(const String& section, const char* key, int defaultValue) const;
   bool getValue(const String& section, const char* key, bool defaultValue) const;

   // Sets key in section; false when the store is not available.
   bool setValue(const String& section, const char* key, const String& value);
   bool setValue(const String& section, const char* key, const char* value) { return setValue(section, key, String(value)); }
   bool setValue(const String& section, const char* key, int value);
   bool setValue(const String& section, const char* key, bool value);

   // Removes key from section; false when it was not there.
   bool removeValue(const String& section, const char* key);

   // Writes the store's file.
   void persist();

private:
   iSettings::eType type_;
};
