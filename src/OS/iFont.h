#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/XY.h"
#include "OS/iObject.h"

#include <cstdint>
#include <vector>

// A font of one family, pixel size and style, for measuring text and placing carets.
// Fonts are immutable after construction; any thread may measure with one.
class iFont : public iObject
{
public:
   // How locateCharacter moves from a character index.
   enum eCharSeekMethod
   {
      ePreviousChar = 0,
      eNextChar = 1,
      eNextWord = 2,
      ePreviousWord = 3,
      eStart = 4,
      eEnd = 5,
   };

   // The four metrics, in whole pixels, as getMetrics packs them (capHeight lowest).
   struct Metrics
   {
      int16_t capHeight = 0;
      int16_t descent = 0;
      int16_t lineHeight = 0;
      int16_t ascent = 0;

      static Metrics unpack(uint64_t packed)
      {
         Metrics m;
         m.capHeight = static_cast<int16_t>(packed & 0xFFFF);
         m.descent = static_cast<int16_t>((packed >> 16) & 0xFFFF);
         m.lineHeight = static_cast<int16_t>((packed >> 32) & 0xFFFF);
         m.ascent = static_cast<int16_t>((packed >> 48) & 0xFFFF);
         return m;
      }
      uint64_t pack() const
      {
         return uint64_t(uint16_t(capHeight)) | uint64_t(uint16_t(descent)) << 16 |
                uint64_t(uint16_t(lineHeight)) << 32 | uint64_t(uint16_t(ascent)) << 48;
      }
   };

   ~iFont() override = default;

   virtual uint64_t getMetrics() const = 0;
   virtual uint32_t getStyle() const = 0;
   // Width of the text (of its first n characters when 0 < n < length) and the line height.
   virtual XY<int> measure(const LightweightString<wchar_t>& text, short n) const = 0;
   // Appends the x of each character's right edge.
   virtual void measure(const LightweightString<wchar_t>& text, std::vector<int>& edges) const = 0;
   // The new index in the low 32 bits, its x position in the high 32 bits.
   virtual uint64_t locateCharacter(const LightweightString<wchar_t>& text, eCharSeekMethod how,
                                    unsigned index) const = 0;
   // The character index at pixel x in the low 32 bits, x in the high 32 bits.
   virtual uint64_t getCharacterUnderPixel(const LightweightString<wchar_t>& text, unsigned x) const = 0;

   // Helpers for the packed pair results.
   static uint32_t lowHalf(uint64_t pair) { return static_cast<uint32_t>(pair & 0xFFFFFFFFu); }
   static uint32_t highHalf(uint64_t pair) { return static_cast<uint32_t>(pair >> 32); }
};
