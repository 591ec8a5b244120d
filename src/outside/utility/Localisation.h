#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <vector>

namespace Zb::Localisation {

// A language of the user interface: its own name and its code ("en").
struct UTILITY_API Language
{
   LightweightString<wchar_t> name;
   LightweightString<char> code;
};

// The languages the resource tables hold texts for, in the order offered to the user.
UTILITY_API std::vector<Language> getSupportedLanguages();
// The language the editor starts in.
UTILITY_API Language getDefaultLanguage();
// The language in use: the default until useLanguage picks another. Any thread.
UTILITY_API Language getCurrentLanguage();
// Makes a language the one in use (journalled "Zb::Localisation::useLanguage" with its code).
UTILITY_API void useLanguage(const Language& language);

} // namespace Zb::Localisation
