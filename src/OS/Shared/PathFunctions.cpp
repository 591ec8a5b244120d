/*
 * Splits paths at their last slash and last dot, and packs short codes into integers. The path
 * functions work on the text alone and do not touch the disk.
 */
#include "OS/PathFunctions.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"

WString getPath(const WString& path)
{
   const int32_t slash = path.find_last_of(L"/");
   if (slash < 0)
      return path;
   // Keeps the slash: /a/b.txt gives /a/.
   return path.substr(0, uint32_t(slash + 1));
}

WString stripPath(const WString& path)
{
   const int32_t slash = path.find_last_of(L"/");
   return slash < 0 ? path : path.substr(uint32_t(slash + 1));
}

WString stripPathAndExt(const WString& path)
{
   const wchar_t separator[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   const int32_t slash = path.find_last_of(separator);
   WString name = slash < 0 ? path : path.substr(uint32_t(slash + 1));
   // Cuts the last extension alone: b.tar.gz gives b.tar.
   const int32_t dot = name.find_last_of(L".");
   return dot < 0 ? name : name.substr(0, uint32_t(dot));
}

WString stripExtension(const WString& path)
{
   // Only a dot of the file name counts: /a.b/c has no extension to strip.
   const int32_t slash = path.find_last_of(L"/");
   const int32_t dot = path.find_last_of(L".");
   if (dot < 0 || dot < slash)
      return path;
   return path.substr(0, uint32_t(dot));
}

uint32_t StringAsFourCC(const LightweightString<char>& code)
{
   uint32_t packed = 0;
   for (uint32_t i = 0; i < 4; ++i) {
      packed <<= 8;
      // The first character lands in the highest byte and short codes are padded with zeros: "AB"
      // gives 0x41420000. The unsigned cast stops characters above 127 from sign-extending over
      // the others.
      if (i < code.size())
         packed |= static_cast<unsigned char>(code[i]);
   }
   return packed;
}
