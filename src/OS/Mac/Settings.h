#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iCriticalSection.h"
#include "OS/iSettings.h"

#include <cstring>
#include <map>

// One settings file: the user settings (type 0) or the global settings (any other type),
// in the Preferences folder of the application's folder in the user's home folder. Loaded
// when built; written only by persist(). Every operation holds the object's lock.
class Settings : public iSettings
{
public:
   explicit Settings(iSettings::eType type);
   ~Settings() override;

   bool setValue(const char* key, const char* value, const char* section) override;
   LightweightString<char> getValue(const char* key, const char* defaultValue, const char* section) override;
   bool removeValue(const char* key, const char* section) override;
   bool getMultipleValues(PairVector& values, const char* section) override;
   void persist() override;

private:
   // Byte order (strcmp); also compares with plain text so that look-ups need no copy.
   struct ByteOrder
   {
      using is_transparent = void;
      static const char* text(const LightweightString<char>& s) { return s.c_str(); }
      static const char* text(const char* s) { return s ? s : ""; }
      template <class A, class B> bool operator()(const A& a, const B& b) const
      {
         return std::strcmp(text(a), text(b)) < 0;
      }
   };
   using Section = std::map<LightweightString<char>, LightweightString<char>, ByteOrder>;
   using Sections = std::map<LightweightString<char>, Section, ByteOrder>;

   // Drops everything and reads the file again.
   void restore();
   // Writes the whole file; false when it could not be written, the old file then stays.
   bool save() const;
   // The file's path; makes the Preferences folder (and its missing parents). Empty when
   // the home folder is unknown.
   LightweightString<wchar_t> getPath() const;
   // The section an operation means: null or empty is "Configuration" for the global
   // settings and the empty name for the user settings.
   const char* sectionName(const char* section) const;

   Sections sections_;
   iSettings::eType type_;
   bool changed_ = false;
   Zb::Ptr<iCriticalSection> lock_;
};
