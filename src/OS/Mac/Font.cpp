/*
 * Typesets text with Core Text and answers questions about its size and about the character at a
 * position. The constructor chooses the platform font and builds the attributes that getLine gives
 * to each line it typesets. Both measure overloads get their line from getLine; locateCharacter
 * and getCharacterUnderPixel build on them and return a character index and a pixel position in
 * one 64-bit value. The line cache changes even in const methods, so access to it while the font
 * is in use goes through lock_.
 */
#include "OS/Mac/Font.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSFontManager.h"
#include "platform/CoreFoundation/CFNumber.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFontWeight = 4;

CTFontRef findFont(const LightweightString<char>& family, unsigned style, CGFloat points)
{
   NSFontTraitMask traits = 0;
   if (style & 1)
      traits |= NSBoldFontMask;
   if (style & 2)
      traits |= NSItalicFontMask;
   return NSFontManager::sharedFontManager()->fontWithFamily(family.c_str(), traits, kFontWeight, points);
}

uint64_t pair(uint32_t low, uint32_t high)
{
   // The index sits in the lower half, the pixel in the upper: pair(3, 24) is 0x0000001800000003.
   // high is widened before the shift, since shifting a 32-bit value by 32 is undefined.
   return uint64_t(low) | uint64_t(high) << 32;
}

} // namespace

Font::Font(const LightweightString<wchar_t>& family, unsigned size, unsigned style, unsigned /*extra*/)
   : style_(style)
{
   // The platform measures in points; our sizes are pixels at 96 per inch.
   const CGFloat points = size * 0.75;
   ctFont_ = findFont(OS()->utils()->toUTF8(family), style, points);
   if (!ctFont_) {
      const LightweightString<wchar_t> line = LightweightString<wchar_t>(L"Font::Font() unable to find '") + family + L"'\n";
      OS()->utils()->log(line.c_str(), nullptr);
      ctFont_ = findFont(LightweightString<char>("helvetica"), style, points);
   }

   const CGFloat ascent = CTFontGetAscent(ctFont_);
   const CGFloat descent = CTFontGetDescent(ctFont_);
   capHeight_ = static_cast<int16_t>(std::ceil(CTFontGetCapHeight(ctFont_)));
   descent_ = static_cast<int16_t>(std::ceil(descent));
   // The sum is rounded once, so it can be less than ascent_ + descent_: 11.2 and 3.3 give a line
   // height of 15, but 12 and 4 on their own.
   lineHeight_ = static_cast<int16_t>(std::ceil(ascent + descent));
   ascent_ = static_cast<int16_t>(std::ceil(ascent));

   attributes_ = CFDictionaryCreateMutable(kCFAllocatorDefault, 2, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks);
   CFDictionarySetValue(attributes_, kCTFontAttributeName, ctFont_);
   // The colour is taken from the context at drawing time, so one cached line serves for text of
   // any colour.
   CFDictionarySetValue(attributes_, kCTForegroundColorFromContextAttributeName, kCFBooleanTrue);
   lock_ = OS()->threadMgr()->createCriticalSection(0);
}

Font::~Font()
{
   lineCache_.clear();
   CFRelease(attributes_);
   if (ctFont_)
      CFRelease(ctFont_);
}

uint64_t Font::getMetrics() const
{
   Metrics m;
   m.capHeight = capHeight_;
   m.descent = descent_;
   m.lineHeight = lineHeight_;
   m.ascent = ascent_;
   return m.pack();
}

uint32_t Font::getStyle() const
{
   return style_;
}

CTLineHolder Font::getLine(const LightweightString<wchar_t>& text) const
{
   // Held from the lookup to the insertion, so two threads that miss on the same text do not
   // typeset it twice.
   CriticalSectionLock hold(lock_);
   if (const auto it = lineCache_.find(text); it != lineCache_.end())
      return it->second;
   // Cleared wholesale: callers keep their own holds, so lines in use stay valid.
   if (lineCache_.size() > kMaxCachedLines)
      lineCache_.clear();

   static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32");
   const CFStringRef string =
      CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.c_str()),
                              CFIndex(text.size()) * 4, kCFStringEncodingUTF32LE, false);
   if (!string)
      return {};
   const CFAttributedStringRef attributed = CFAttributedStringCreate(kCFAllocatorDefault, string, attributes_);
   // The attributed string keeps what it needs of the text, so this reference can go at once; the
   // same holds for the attributed string once the line exists.
   CFRelease(string);
   const CTLineRef line = CTLineCreateWithAttributedString(attributed);
   CFRelease(attributed);
   if (!line)
      return {};
   CTLineHolder holder = CTLineHolder::adopt(line);
   // A miss at 50 lines still adds one, so the cache peaks at 51; the next miss empties it and
   // leaves 1.
   lineCache_.emplace(text, holder);
   return holder;
}

void Font::clearLineCache() const
{
   CriticalSectionLock hold(lock_);
   lineCache_.clear();
}

size_t Font::cachedLineCount() const
{
   CriticalSectionLock hold(lock_);
   return lineCache_.size();
}

XY<int> Font::measure(const LightweightString<wchar_t>& text, short n) const
{
   XY<int> result(0, 0);
   // n counts characters: 3 measures "hel" of "hello", while zero, a negative n or one past the
   // end measures the whole text.
   const LightweightString<wchar_t> counted = (n > 0 && unsigned(n) < text.size()) ? text.substr(0, unsigned(n)) : text;
   if (counted.empty())
      return result;
   const CTLineHolder line = getLine(counted);
   if (!line)
      return result;
   // Full width: long texts are wider than 16 bits hold.
   result.x = static_cast<int>(CTLineGetTypographicBounds(line.get(), nullptr, nullptr, nullptr));
   result.y = lineHeight_;
   return result;
}

void Font::measure(const LightweightString<wchar_t>& text, std::vector<int>& edges) const
{
   const CTLineHolder line = getLine(text);
   if (!line)
      return;
   // New edges go after those the caller already has, so positions are counted from here.
   const size_t first = edges.size();
   const size_t length = text.size();
   double sum = 0;
   // The runs belong to the line and are not released; the holder above must outlive the loop.
   const CFArrayRef runs = CTLineGetGlyphRuns(line.get());
   for (CFIndex r = 0; r < CFArrayGetCount(runs); ++r) {
      const auto run = static_cast<CTRunRef>(CFArrayGetValueAtIndex(runs, r));
      const CFIndex count = CTRunGetGlyphCount(run);
      const double* advances = CTRunGetAdvancesPtr(run);
      const CFIndex* indices = CTRunGetStringIndicesPtr(run);
      for (CFIndex g = 0; g < count; ++g) {
         // With "fi" drawn as one glyph, "fin" has glyphs at characters 0 and 2. For advances 10
         // and 8 the edges become 10, 10, 18.
         if (size_t(count) < length) {
            // Characters folded into an earlier glyph share its right edge.
            const size_t k = size_t(indices[g]);
            while (edges.size() - first < k)
               edges.push_back(static_cast<int>(sum));
         }
         sum += advances[g];
         // The running sum is cut to whole pixels, not each advance, so errors do not add up: 7.6
         // twice gives 7 and 15, not 14.
         edges.push_back(static_cast<int>(sum));
      }
   }
   // So do those folded into the last glyph (a ligature at the end): one edge per character.
   while (edges.size() - first < length)
      edges.push_back(static_cast<int>(sum));
}

uint64_t Font::locateCharacter(const LightweightString<wchar_t>& text, eCharSeekMethod how, unsigned index) const
{
   if (text.empty())
      return 0;
   const unsigned length = text.size();
   // An index past the end means the end.
   index = std::min(index, length);
   const wchar_t* s = text.c_str();
   unsigned found = index;
   switch (how) {
   case ePreviousChar:
      found = index > 0 ? index - 1 : 0;
      break;
   case eNextChar:
      found = index < length ? index + 1 : length;
      break;
   // Goes to the start of the next word: in "ab  cd" index 0 leads to 4. ePreviousWord goes back
   // from 4 to 0. Only a space separates words.
   case eNextWord:
      while (found < length && s[found] != L' ')
         ++found;
      while (found < length && s[found] == L' ')
         ++found;
      break;
   case ePreviousWord:
      while (found > 0 && s[found - 1] == L' ')
         --found;
      while (found > 0 && s[found - 1] != L' ')
         --found;
      break;
   case eStart:
      found = 0;
      break;
   case eEnd:
      found = length;
      break;
   default:
      break;
   }
   // The text is cut here because measure's own count is a short and could not hold a large index.
   const int x = found == 0 ? 0 : measure(text.substr(0, found), -1).x;
   return pair(found, static_cast<uint32_t>(x));
}

uint64_t Font::getCharacterUnderPixel(const LightweightString<wchar_t>& text, unsigned x) const
{
   std::vector<int> edges;
   measure(text, edges);
   for (size_t i = 0; i < edges.size(); ++i) {
      const unsigned edge = static_cast<unsigned>(edges[i]);
      if (edge <= x)
         continue;
      const int previous = i == 0 ? 0 : edges[i - 1];
      // Picks the character boundary nearer to x. With edges 10 and 20, x = 13 leaves 7 pixels to
      // the right edge, at least half of 10, and gives 1; x = 16 leaves 4 and gives 2.
      const int64_t half = (int64_t(edges[i]) - previous) / 2;
      const bool leftHalf = int64_t(edge) - int64_t(x) >= half;
      return pair(static_cast<uint32_t>(leftHalf ? i : i + 1), x);
   }
   return pair(text.size(), x);
}
