#pragma once

#include "OS/LightweightString.h"

// The editor preferences the Melodrift repository reads and writes ("MDT User",
// "MDT License"), kept in the user settings store under the section "Preferences" and
// written through at once.
class MelodriftPreferences
{
public:
   static int getInt(const char* key, int defaultValue);
   static void setInt(const char* key, int value);
   static LightweightString<wchar_t> getString(const char* key);
   static void setString(const char* key, const LightweightString<wchar_t>& value);
};
