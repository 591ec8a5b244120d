/*
 * Fills in an import item and derives the two texts shown for it: a name taken from its path and a
 * one-line summary of its picture format. Both are worked out from the current fields at each
 * call, so they follow later changes.
 */
#include "outside/importexport/ImportFileInfoRep.h"

#include "OS/PathFunctions.h"
#include "outside/utility/StringConversion.h"

#include <string>

ImportFileInfoRep::ImportFileInfoRep(const LightweightString<wchar_t>& path, int number, const Cookie& cookie,
                                     int logType, const LightweightString<wchar_t>& text)
   : path_(path), number_(number), cookie_(cookie), logType_(logType), text_(text)
{
}

ImportFileInfoRep::ImportFileInfoRep(const LightweightString<wchar_t>& path) : path_(path)
{
}

LightweightString<wchar_t> ImportFileInfoRep::getDisplayName() const
{
   if (!displayName_.empty())
      return displayName_;
   const std::wstring path(path_.c_str());
   const size_t slash = path.find_last_of(L'/');
   // "/media/a.mov" gives "a.mov"; a path without a slash is its own name.
   return slash == std::wstring::npos ? path_ : LightweightString<wchar_t>(path.substr(slash + 1).c_str());
}

LightweightString<wchar_t> ImportVideoDescription::getDisplayText() const
{
   // Without a size, codec and rate are dropped too, so sound-only items give an empty text.
   if (getWidth() == 0 && getHeight() == 0)
      return LightweightString<wchar_t>();
   // Scan mode 3 is what probeMedia() stores for progressive pictures; any other value reads as
   // "i".
   std::string text = std::to_string(getWidth()) + "x" + std::to_string(getHeight()) +
                      (format.getVideoData().getScanMode() == 3 ? "p" : "i");
   if (!codec.empty())
      text += " " + std::string(codec.c_str());
   LightweightString<wchar_t> wide = fromUTF8(text.c_str());
   const LightweightString<wchar_t> rate = Zb::getDisplayString(frameRate);
   if (!rate.empty())
      wide = wide + L" " + rate;
   return wide;
}
