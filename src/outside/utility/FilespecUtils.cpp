/*
 * Builds paths from folders and names, and tests them, purely as text: nothing here asks the file
 * system, so links and existing files play no part. joinPathsWithin and joinFileName first check
 * the part to be added, then hand over to joinPaths, and report refusal as an empty path. Callers
 * therefore need to test for empty before using the result.
 */
#include "outside/utility/FilespecUtils.h"

#include "OS/LightweightString.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <cwchar>
#include <string>

namespace Zb::FilespecUtils {

LightweightString<wchar_t> makeValidFilespecNTFS(const LightweightString<wchar_t>& folder, const LightweightString<wchar_t>& name,
                                                 const LightweightString<wchar_t>& extension, bool keepPath, wchar_t replacement)
{
   std::wstring valid;
   for (const wchar_t c : std::wstring(name.c_str(), name.size())) {
      const bool separator = c == L'/' && keepPath;
      // NUL is caught by the range test; wcschr would also match it, as the list's terminator.
      const bool bad = c < 0x20 || c == 0x7F || std::wcschr(L"/\\:*?\"<>|", c) != nullptr;
      valid += bad && !separator ? replacement : c;
   }
   if (valid.empty() || valid == L"." || valid == L"..") {
      Log("makeValidFilespecNTFS: \"%s\" is no file name\n", logName(name).c_str());
      return {};
   }
   // No separator is added here, so folder brings its own, and extension its dot: "/a" with "b"
   // and ".txt" gives "/ab.txt".
   LightweightString<wchar_t> path = folder;
   path += valid.c_str();
   path += extension.c_str();
   return path;
}

} // namespace Zb::FilespecUtils

LightweightString<wchar_t> joinPaths(const LightweightString<wchar_t>& a, const LightweightString<wchar_t>& b)
{
   if (a.empty())
      return b;
   if (b.empty())
      return a;
   LightweightString<wchar_t> joined = a;
   const bool aEnds = a.endsWith(L"/") || a.endsWith(L"\\");
   const bool bStarts = b.startsWith(L"/");
   if (aEnds && bStarts)
      joined += b.c_str() + 1;
   else if (!aEnds && !bStarts)
      joined = joined + L'/' + b;
   else
      joined += b.c_str();
   return joined;
}

namespace {

LightweightString<wchar_t> withoutTrailingSlashes(LightweightString<wchar_t> path)
{
   // Stopping at one character keeps the root "/" from becoming empty.
   while (path.size() > 1 && path.endsWith(L"/"))
      path.resize(path.size() - 1);
   return path;
}

} // namespace

bool isPathInFolder(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& folder)
{
   const LightweightString<wchar_t> inner = withoutTrailingSlashes(path);
   const LightweightString<wchar_t> outer = withoutTrailingSlashes(folder);
   if (outer.empty() || !inner.startsWith(outer.c_str()))
      return false;
   // The character after the prefix decides: for "/a/bc" and "/a/b" it is inner[4], 'c', so the
   // answer is false. The root ends in its own slash and needs no further one.
   return inner.size() == outer.size() || outer.endsWith(L"/") || inner[outer.size()] == L'/';
}

bool hasParentStep(const LightweightString<wchar_t>& path)
{
   unsigned start = 0;
   // Runs one step past the end to test the last component too: in "a/.." start is 2 and i reaches
   // 4.
   for (unsigned i = 0; i <= path.size(); ++i)
      if (i == path.size() || path[i] == L'/' || path[i] == L'\\') {
         if (i - start == 2 && path[start] == L'.' && path[start + 1] == L'.')
            return true;
         start = i + 1;
      }
   return false;
}

LightweightString<wchar_t> joinPathsWithin(const LightweightString<wchar_t>& folder, const LightweightString<wchar_t>& relative)
{
   // isPathInFolder compares text without resolving "..", so such steps have to be refused before
   // joining.
   if (folder.empty() || hasParentStep(relative))
      return LightweightString<wchar_t>();
   const LightweightString<wchar_t> joined = joinPaths(folder, relative);
   return isPathInFolder(joined, folder) ? joined : LightweightString<wchar_t>();
}

bool isSafeFileName(const LightweightString<wchar_t>& name)
{
   if (name.empty() || name == L"." || name == L"..")
      return false;
   for (wchar_t c : name)
      if (c == L'/' || c == L'\\' || (c >= 0 && c < 0x20) || c == 0x7F)
         return false;
   // Counted in bytes, not characters: 128 two-byte letters make 256 and are refused.
   return toUTF8(name).size() <= 255;
}

LightweightString<wchar_t> joinFileName(const LightweightString<wchar_t>& folder, const LightweightString<wchar_t>& name)
{
   if (folder.empty() || !isSafeFileName(name)) {
      Log("joinFileName: \"%s\" is no single file name\n", logName(name).c_str());
      return LightweightString<wchar_t>();
   }
   return joinPaths(folder, name);
}

LightweightString<wchar_t> fixForeignOSFileName(const LightweightString<wchar_t>& path)
{
   LightweightString<wchar_t> fixed = path;
   fixed.substituteInPlace(L'\\', L'/');
   return fixed;
}

LightweightString<wchar_t> fixForeignOSFileName(const LightweightString<char>& path)
{
   return fixForeignOSFileName(fromUTF8(path));
}
