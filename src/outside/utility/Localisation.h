#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/ResourceStrings.h"

#include <cstddef>
#include <vector>

namespace Zb::Localisation {

// A language of the user interface: its own name and its code ("en"). Two languages are the
// same language when their codes are equal.
struct UTILITY_API Language
{
   LightweightString<wchar_t> name;
   LightweightString<char> code;

   bool operator==(const Language& other) const { return code == other.code; }
   bool operator!=(const Language& other) const { return !(*this == other); }
};

// The languages the resource tables hold texts for, in the order offered to the user:
// English, then the languages added with addLanguage, in the order they were added.
UTILITY_API std::vector<Language> getSupportedLanguages();
// The language the editor starts in.
UTILITY_API Language getDefaultLanguage();
// The language in use: the last one useLanguage picked, else the one kept in the preference
// "UI : Language" when that is a supported language, else the default. Any thread.
UTILITY_API Language getCurrentLanguage();
// Makes a language the one in use (journalled "Zb::Localisation::useLanguage" with its code)
// and keeps its code in the preference "UI : Language". From then on resourceStrW gives the
// language's own texts; ids it has no text for give the English ones.
UTILITY_API void useLanguage(const Language& language);

// Adds a language with its texts (a language added before gets these texts as well). The
// default language cannot be added: its texts are the resource table's own.
UTILITY_API void addLanguage(const Language& language, const ResourceStringEntry* texts, size_t count);

// The current language's own text of id; false when it is the default language or has none.
bool findText(ResId id, LightweightString<wchar_t>& text);

} // namespace Zb::Localisation
