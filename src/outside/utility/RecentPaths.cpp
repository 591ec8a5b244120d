/*
 * Keeps a newest-first folder list as one newline-separated preference text. The text is parsed
 * afresh on each call, so the object holds no copy, and add rewrites it whole under the lock that
 * getPaths also takes.
 */
#include "outside/utility/RecentPaths.h"

#include "outside/utility/EditorPreferences.h"

namespace {

const char* const kKey = "Recent paths";

std::vector<LightweightString<wchar_t>> readPaths()
{
   std::vector<LightweightString<wchar_t>> paths;
   const LightweightString<wchar_t> text = prefs().getPreference(kKey, L"");
   uint32_t start = 0;
   while (start < text.size()) {
      int32_t end = text.find(L"\n", start);
      if (end < 0)
         end = int32_t(text.size());
      // Skips empty lines: "a\n\nb" gives a and b.
      if (uint32_t(end) > start)
         paths.push_back(text.substr(start, uint32_t(end) - start));
      start = uint32_t(end) + 1;
   }
   return paths;
}

} // namespace

RecentPaths* RecentPaths::instance()
{
   static RecentPaths paths;
   return &paths;
}

void RecentPaths::add(const LightweightString<wchar_t>& folder)
{
   if (folder.empty())
      return;
   const std::lock_guard<std::mutex> hold(lock_);
   std::vector<LightweightString<wchar_t>> paths = readPaths();
   // Erasing before inserting moves a known folder to the front: adding b to a, b, c gives b, a,
   // c.
   std::erase(paths, folder);
   paths.insert(paths.begin(), folder);
   if (paths.size() > kMax)
      paths.resize(kMax);
   LightweightString<wchar_t> text;
   for (const LightweightString<wchar_t>& path : paths)
      text = text.empty() ? path : text + L"\n" + path;
   prefs().setPreference(kKey, text);
}

std::vector<LightweightString<wchar_t>> RecentPaths::getPaths() const
{
   const std::lock_guard<std::mutex> hold(lock_);
   return readPaths();
}
