/*
 * Turns a stored reference into a file path. Absolute references and those with a ".." part are
 * told apart first, so that a relative one joined to a resources folder stays below it.
 */
#include "outside/editing/ProjectFileResource.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/utility/FilespecUtils.h"

namespace {

bool isAbsolute(const LightweightString<wchar_t>& reference)
{
   return !reference.empty() && (reference[0] == L'/' || reference[0] == L'\\');
}

// Whether one part of the path, between separators, is "..".
bool climbs(const LightweightString<wchar_t>& reference)
{
   // Whole parts are compared: "a/../b" climbs, while "a..b" does not. Both slash kinds separate
   // parts.
   const std::wstring text(reference.c_str());
   size_t start = 0;
   while (start <= text.size()) {
      size_t end = text.find_first_of(L"/\\", start);
      if (end == std::wstring::npos)
         end = text.size();
      if (text.compare(start, end - start, L"..") == 0)
         return true;
      // After the last part this passes the text's length, which ends the loop.
      start = end + 1;
   }
   return false;
}

} // namespace

LightweightString<wchar_t> findProjectFileResource(const LightweightString<wchar_t>& reference, const Cookie& project)
{
   if (reference.empty())
      return {};
   iFileManager* files = OS()->fileMgr();
   if (isAbsolute(reference))
      return files->fileExists(reference) ? reference : LightweightString<wchar_t>();
   if (climbs(reference))
      return {};
   // Existence is checked after joining, so the caller gets either a path that was there or an
   // empty one.
   const LightweightString<wchar_t> path = joinPaths(getProjectResourcesDir(project), reference);
   return files->fileExists(path) ? path : LightweightString<wchar_t>();
}

LightweightString<wchar_t> resourcePathIn(const LightweightString<wchar_t>& reference,
                                          const LightweightString<wchar_t>& resourcesFolder)
{
   // Unlike the lookup above, absolute references are refused and the file need not exist.
   if (reference.empty() || isAbsolute(reference) || climbs(reference))
      return {};
   return joinPaths(resourcesFolder, reference);
}
