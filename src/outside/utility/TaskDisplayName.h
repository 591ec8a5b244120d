#pragma once

#include "OS/LightweightString.h"

#include <cctype>
#include <string>

// What names a background task where a person reads it (a task list, the record of a completed
// task): its description, or for a task without one its id made readable ("ProjectUpgradeTask"
// reads "Project upgrade task"), so that no row is blank.
inline LightweightString<wchar_t> taskDisplayName(const LightweightString<wchar_t>& description,
                                                  const LightweightString<char>& id)
{
   if (!description.empty())
      return description;
   std::wstring name;
   const char* text = id.c_str();
   for (size_t i = 0; text[i]; ++i) {
      const unsigned char c = (unsigned char)text[i];
      if (i > 0 && std::isupper(c) && std::islower((unsigned char)text[i - 1])) {
         name += L' ';
         name += wchar_t(std::tolower(c));
      } else {
         name += wchar_t(c);
      }
   }
   return LightweightString<wchar_t>(name.c_str());
}
