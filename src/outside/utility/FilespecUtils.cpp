#include "outside/utility/FilespecUtils.h"

#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <cwchar>

namespace Zb::FilespecUtils {

LightweightString<wchar_t> makeValidFilespecNTFS(const LightweightString<wchar_t>& folder, const LightweightString<wchar_t>& name,
                                                 const LightweightString<wchar_t>& extension, bool keepPath, wchar_t replacement)
{
   std::wstring valid;
   for (const wchar_t c : std::wstring(name.c_str(), name.size())) {
      const bool separator = c == L'/' && keepPath;
      const bool bad = c < 0x20 || c == 0x7F || std::wcschr(L"/\\:*?\"<>|", c) != nullptr;
      valid += bad && !separator ? replacement : c;
   }
   if (valid.empty() || valid == L"." || valid == L"..") {
      Log("makeValidFilespecNTFS: \"%s\" is no file name\n", toUTF8(name).c_str());
      return {};
   }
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
