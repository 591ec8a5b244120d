/*
 * Shortens a path by dropping characters from its front, one at a time, until the dots and the
 * remaining end measure within the width.
 */
#include "outside/toolkit/TextClip.h"

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iFont.h"

LightweightString<wchar_t> clipFilenameToFit(const LightweightString<wchar_t>& path, const Zb::Ptr<iFont>& font, int width)
{
   if (!font || width <= 0 || font->measure(path, 0).x <= width)
      return path;
   const LightweightString<wchar_t> dots(L"...");
   for (uint32_t from = 1; from < path.size(); ++from) {
      const LightweightString<wchar_t> clipped = dots + path.substr(from);
      if (font->measure(clipped, 0).x <= width)
         return clipped;
   }
   // Not even the last character fits after the dots, so they go back alone and unmeasured.
   return dots;
}
