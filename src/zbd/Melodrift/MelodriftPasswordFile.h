#pragma once

#include "OS/LightweightStringFwd.h"

// The remembered Melodrift password ("Clip Settings"): "^v^" and the Base64 of its UTF-8
// form, kept in a file of the user-data folder that only the user may read, never in the
// preferences, which other programs and backups see.
class MelodriftPasswordFile
{
public:
   // <user data><application description>/Preferences/MelodriftClipSettings
   static LightweightString<wchar_t> path();
   // Replaces the file's text; the file is written beside it and renamed over it, with
   // owner-only access from the start. False when it could not be written.
   static bool write(const LightweightString<char>& text);
};
