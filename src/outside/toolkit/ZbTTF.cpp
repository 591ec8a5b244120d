/*
 * Names the toolkit's glyph font and puts glyph codes into words.
 */
#include "outside/toolkit/ZbTTF.h"

#include <cwchar>

LightweightString<wchar_t> getZbUtilityFontName()
{
   return L"ZbUtility";
}

LightweightString<wchar_t> ZbTTF::getDescription(unsigned glyph)
{
   switch (glyph) {
   case ePlay: return L"Play";
   case eStop: return L"Stop";
   case ePause: return L"Pause";
   case eRewind: return L"Rewind";
   case eFastForward: return L"Fast forward";
   case eArrowLeft: return L"Left arrow";
   case eArrowRight: return L"Right arrow";
   case eArrowUp: return L"Up arrow";
   case eArrowDown: return L"Down arrow";
   case eClose: return L"Close";
   case eSettings: return L"Settings";
   case eSearch: return L"Search";
   default: break;
   }
   // An unlisted code such as 0x5A gives "Glyph 5A". The buffer has room for the six leading
   // characters, eight digits of a 32-bit code and the terminator.
   wchar_t buf[32];
   std::swprintf(buf, 32, L"Glyph %X", glyph);
   return buf;
}
