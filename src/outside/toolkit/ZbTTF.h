#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

// The font a widget draws its text in: the family name and the size in points.
struct TOOLKIT_API FontDescription
{
   FontDescription() = default;
   FontDescription(const LightweightString<wchar_t>& name, int size) : name_(name), size_(size) {}
   LightweightString<wchar_t> name_;
   int size_ = 0;
};

// The name of the toolkit's utility font, whose characters are glyphs (arrows, play marks).
TOOLKIT_API LightweightString<wchar_t> getZbUtilityFontName();

// The utility font's glyph codes and what they show.
class TOOLKIT_API ZbTTF
{
public:
   enum eGlyph : unsigned
   {
      ePlay = 0x41,
      eStop = 0x42,
      ePause = 0x43,
      eRewind = 0x44,
      eFastForward = 0x45,
      eArrowLeft = 0x46,
      eArrowRight = 0x47,
      eArrowUp = 0x48,
      eArrowDown = 0x49,
      eClose = 0x4A,
      eSettings = 0x4B,
      eSearch = 0x4C
   };
   // A person's words for a glyph; "Glyph" and the code in hexadecimal for unknown codes.
   static LightweightString<wchar_t> getDescription(unsigned glyph);
};
