/*
 * Looks up display texts by number, asking Zb::Localisation first, then a process-wide table, and
 * last building a placeholder from the number. The UTF-8, padded and ellipsis forms go through
 * resourceStrW, so they fall back alike. A text added to the table shows only while
 * Zb::Localisation has none for that id.
 */
#include "misc/ResourceStrings.h"

#include "OS/LightweightString.h"
#include "outside/utility/Localisation.h"
#include "outside/utility/StringConversion.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace {

struct Table
{
   std::shared_mutex lock;
   std::map<ResId, LightweightString<wchar_t>> texts;
};

// Never destroyed: texts may be read while the process ends.
Table& table()
{
   // Made on the first call, so static initialisers elsewhere can already add texts.
   static Table* const instance = new Table;
   return *instance;
}

} // namespace

LightweightString<char> resourceStr(ResId id, ResStrFmt format)
{
   return toUTF8(resourceStrW(id, format));
}

LightweightString<wchar_t> paddedResourceStrW(ResId id, const wchar_t* before, const wchar_t* after, ResStrFmt format)
{
   LightweightString<wchar_t> text(before);
   text += resourceStrW(id, format).c_str();
   text += after;
   return text;
}

LightweightString<wchar_t> ellipsisResourceStrW(ResId id, ResStrFmt format)
{
   LightweightString<wchar_t> text = resourceStrW(id, format);
   text += L"...";
   return text;
}

LightweightString<wchar_t> resourceStrW(ResId id, ResStrFmt)
{
   LightweightString<wchar_t> own;
   if (Zb::Localisation::findText(id, own))
      return own;
   Table& t = table();
   {
      // Lookups share the lock; the text is copied out before it is released.
      std::shared_lock<std::shared_mutex> hold(t.lock);
      const auto found = t.texts.find(id);
      if (found != t.texts.end())
         return found->second;
   }
   const std::wstring placeholder = L"<res " + std::to_wstring(id) + L">";
   return LightweightString<wchar_t>(placeholder.c_str());
}

void addResourceString(ResId id, const LightweightString<wchar_t>& text)
{
   Table& t = table();
   std::unique_lock<std::shared_mutex> hold(t.lock);
   t.texts[id] = text;
}

void addResourceStrings(const ResourceStringEntry* entries, size_t count)
{
   if (!entries)
      return;
   Table& t = table();
   // Held for the whole batch, so no lookup sees half; a repeated id keeps its last text.
   std::unique_lock<std::shared_mutex> hold(t.lock);
   for (size_t i = 0; i < count; ++i)
      t.texts[entries[i].id] = LightweightString<wchar_t>(entries[i].text);
}
