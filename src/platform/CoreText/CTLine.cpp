/*
 * Turns an attributed string into positioned glyph runs, measures them and draws them with cairo.
 * CTLineCreateWithAttributedString does the costly work once: it decodes the text to code points,
 * splits it into spans of one font, shapes each span and stores the result in run objects. The
 * getters read that stored result, and CTLineDraw replays it at the context's text position.
 * Ownership runs downwards by counted references: a line holds its runs and its font, a run holds
 * its font, and an attributed string holds its string and attributes.
 */
#include "platform/CoreText/CTLine.h"

#include "platform/CoreFoundation/CFNumber.h"
#include "platform/CoreFoundation/UTF8.h"

#include <cairo.h>
#include <hb.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Both keys are made by calls at program start, so static initialisers in other source files must
// not count on them being set.
const CFStringRef kCTFontAttributeName =
   CFStringCreateWithCString(kCFAllocatorDefault, "NSFont", kCFStringEncodingUTF8);
const CFStringRef kCTForegroundColorFromContextAttributeName =
   CFStringCreateWithCString(kCFAllocatorDefault, "CTForegroundColorFromContext", kCFStringEncodingUTF8);

struct __CFAttributedString : __CFType
{
   // The string is released without a test because CFAttributedStringCreate refuses a null one;
   // the attributes may be absent.
   ~__CFAttributedString() override
   {
      CFRelease(string);
      if (attributes)
         CFRelease(attributes);
   }
   CFStringRef string = nullptr;
   CFDictionaryRef attributes = nullptr;
};

// The shaped glyphs of one span. Entry g of each of the four arrays describes the same glyph. The
// destructor releases the font without a test, so whoever makes a run must set its font.
struct __CTRun : __CFType
{
   explicit __CTRun(size_t glyphCount)
      : count(glyphCount),
        block(new unsigned char[glyphCount * (sizeof(NSPoint) + sizeof(double) + sizeof(CFIndex) + sizeof(CGGlyph))])
   {
      // One block for the four arrays, the most aligned first.
      positions = reinterpret_cast<NSPoint*>(block.get());
      // Each array begins where the previous one ends, so the order here must match the falling
      // alignment of the element types. Moving glyphs forward, for example, could leave the
      // doubles misaligned after an odd glyph count.
      advances = reinterpret_cast<double*>(positions + count);
      indices = reinterpret_cast<CFIndex*>(advances + count);
      glyphs = reinterpret_cast<CGGlyph*>(indices + count);
   }
   ~__CTRun() override { CFRelease(font); }
   CTFontRef font = nullptr;
   size_t count;
   // Owns the storage of all four arrays; the pointers below only point into it.
   std::unique_ptr<unsigned char[]> block;
   // Measured from the start of the line, not of this run, with y up.
   NSPoint* positions;
   double* advances;
   // Indices into the code points of the whole string, not of this run's part.
   CFIndex* indices;
   CGGlyph* glyphs;
};

struct __CTLine : __CFType
{
   ~__CTLine() override
   {
      CFRelease(runs);
      CFRelease(font);
   }
   CTFontRef font = nullptr;
   CFArrayRef runs = nullptr;
   // Sum over the runs. It can differ from the number of code points, since a ligature merges
   // several into one glyph.
   CFIndex glyphCount = 0;
   double width = 0;
   // When false, CTLineDraw paints in opaque black.
   bool contextColour = false;
};

namespace {

// Code points of valid UTF-8 (the platform strings hold nothing else) into `into`, which has
// room for one per byte; their count.
size_t codePoints(const char* s, size_t bytes, uint32_t* into)
{
   size_t count = 0;
   for (size_t i = 0; i < bytes;) {
      // ASCII bypasses the decoder. The cast matters where char is signed: bytes from 0x80 up
      // would be negative there and pass this test.
      if (static_cast<unsigned char>(s[i]) < 0x80) {
         into[count++] = static_cast<unsigned char>(s[i++]);
         continue;
      }
      const utf8::Run run = utf8::nextRun(s, bytes, i);
      into[count++] = run.value;
      // Steps over the bytes the decoder consumed. "aé" is three bytes (61 C3 A9) and yields two
      // code points, 0x61 and 0xE9.
      i += run.seen;
   }
   return count;
}

} // namespace

CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef, CFStringRef string, CFDictionaryRef attributes)
{
   if (!string)
      return nullptr;
   auto* a = new __CFAttributedString;
   a->string = static_cast<CFStringRef>(CFRetain(string));
   a->attributes = attributes ? static_cast<CFDictionaryRef>(CFRetain(attributes)) : nullptr;
   return a;
}

CFStringRef CFAttributedStringGetString(CFAttributedStringRef string)
{
   return string ? string->string : nullptr;
}

CFIndex CFAttributedStringGetLength(CFAttributedStringRef string)
{
   return string ? CFStringGetLength(string->string) : 0;
}

CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef string)
{
   if (!string || !string->attributes)
      return nullptr;
   const auto font = static_cast<CTFontRef>(CFDictionaryGetValue(string->attributes, kCTFontAttributeName));
   if (!font)
      return nullptr;
   const auto colour = static_cast<CFBooleanRef>(
      CFDictionaryGetValue(string->attributes, kCTForegroundColorFromContextAttributeName));

   // Labels are short: their code points are read on the stack.
   const char* text = CFStringGetCStringPtr(string->string, kCFStringEncodingUTF8);
   const size_t bytes = text ? std::strlen(text) : 0;
   uint32_t shortText[256];
   // The byte count bounds the code point count, so up to 256 bytes fit the stack array and this
   // vector stays empty. A text of 300 bytes goes to the heap even if it holds only 150
   // characters.
   std::vector<uint32_t> longText(bytes > std::size(shortText) ? bytes : 0);
   uint32_t* chars = longText.empty() ? shortText : longText.data();
   const CFIndex n = CFIndex(codePoints(text, bytes, chars));

   // Runs of one face each: the font's own where it has the character, else the face that
   // fontconfig gives for it (a mark stays with the face of its run where that face has it).
   // A text the font has whole, the common case, is one run; nothing here allocates for it.
   CGGlyph shortGlyphs[std::size(shortText)];
   std::vector<CGGlyph> longGlyphs(longText.size());
   CGGlyph* own = longGlyphs.empty() ? shortGlyphs : longGlyphs.data();
   struct Span
   {
      CTFontRef font;
      CFIndex start;
      CFIndex end;
   };
   const Span whole{font, 0, n};
   std::vector<Span> spans;
   // A true result leaves spans empty, which stands for one run over the whole text. Otherwise
   // glyph 0 in `own` marks the characters that need another face.
   if (!CTFontGetGlyphsForCharacters(font, chars, own, n))
      for (CFIndex i = 0; i < n; ++i) {
         CTFontRef face = font;
         if (own[i] == 0) {
            CGGlyph kept = 0;
            const bool mark = hb_unicode_general_category(hb_unicode_funcs_get_default(), chars[i]) ==
                              HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
            // The font itself is excluded because own[i] == 0 has already shown that it lacks the
            // mark. If no fallback is found either, the character stays with the font and shows as
            // its glyph 0.
            if (mark && !spans.empty() && spans.back().font != font &&
                CTFontGetGlyphsForCharacters(spans.back().font, &chars[i], &kept, 1))
               face = spans.back().font;
            else if (CTFontRef fallback = CTFontGetFallbackForCharacter(font, chars[i]))
               face = fallback;
         }
         // Neighbours with the same font pointer are joined, so that the shaper can kern and
         // ligate across them. If a font lacks only the middle two of four characters and one
         // fallback serves both, the spans are [0,1), [1,3) and [3,4).
         if (!spans.empty() && spans.back().font == face)
            spans.back().end = i + 1;
         else
            spans.push_back(Span{face, i, i + 1});
      }
   const Span* const first = spans.empty() ? &whole : spans.data();
   const size_t spanCount = spans.empty() ? (n > 0 ? 1 : 0) : spans.size();

   // Kept per thread so that its capacity is reused from line to line. It must be cleared before
   // each span because the shaper appends.
   thread_local std::vector<CTFontShapedGlyph> shaped;
   const void* oneRun[1];
   std::vector<const void*> manyRuns(spanCount > 1 ? spanCount : 0);
   const void** runs = manyRuns.empty() ? oneRun : manyRuns.data();
   CFIndex glyphCount = 0;
   double x = 0;
   for (size_t r = 0; r < spanCount; ++r) {
      const Span& span = first[r];
      shaped.clear();
      CTFontShapeCharacters(span.font, chars, n, span.start, span.end, shaped);
      auto* run = new __CTRun(shaped.size());
      run->font = static_cast<CTFontRef>(CFRetain(span.font));
      for (size_t g = 0; g < shaped.size(); ++g) {
         run->glyphs[g] = shaped[g].glyph;
         run->indices[g] = shaped[g].index;
         run->advances[g] = shaped[g].advance;
         // The pen x carries on across runs. With no offsets, advances of 5 and 6 in the first run
         // put its glyphs at 0 and 5, and the second run starts at 11.
         run->positions[g] = NSPoint{x + shaped[g].x, shaped[g].y};
         x += shaped[g].advance;
      }
      glyphCount += CFIndex(shaped.size());
      runs[r] = run;
   }

   auto* line = new __CTLine;
   // The requested font is kept besides the runs' fonts: it supplies the line's metrics, and an
   // empty line has no run to take them from.
   line->font = static_cast<CTFontRef>(CFRetain(font));
   line->glyphCount = glyphCount;
   line->width = x;
   line->contextColour = CFBooleanGetValue(colour);
   // An empty string has no runs.
   line->runs = CFArrayCreate(kCFAllocatorDefault, runs, CFIndex(spanCount), &kCFTypeArrayCallBacks);
   // The array retained the runs through its callbacks; dropping the creation references leaves it
   // their sole owner.
   for (size_t r = 0; r < spanCount; ++r)
      CFRelease(runs[r]);
   return line;
}

// Ascent, descent and leading come from the requested font alone, so fallback runs do not alter
// them. A null line writes zeros.
double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading)
{
   if (ascent)
      *ascent = line ? CTFontGetAscent(line->font) : 0;
   if (descent)
      *descent = line ? CTFontGetDescent(line->font) : 0;
   if (leading)
      *leading = line ? CTFontGetLeading(line->font) : 0;
   return line ? line->width : 0;
}

CFIndex CTLineGetGlyphCount(CTLineRef line)
{
   return line ? line->glyphCount : 0;
}

CFArrayRef CTLineGetGlyphRuns(CTLineRef line)
{
   return line ? line->runs : nullptr;
}

bool CTLineUsesContextColour(CTLineRef line)
{
   return line && line->contextColour;
}

CFIndex CTRunGetGlyphCount(CTRunRef run)
{
   return run ? CFIndex(run->count) : 0;
}

const CGGlyph* CTRunGetGlyphsPtr(CTRunRef run)
{
   return run ? run->glyphs : nullptr;
}

const NSPoint* CTRunGetPositionsPtr(CTRunRef run)
{
   return run ? run->positions : nullptr;
}

const double* CTRunGetAdvancesPtr(CTRunRef run)
{
   return run ? run->advances : nullptr;
}

const CFIndex* CTRunGetStringIndicesPtr(CTRunRef run)
{
   return run ? run->indices : nullptr;
}

CTFontRef CTRunGetFont(CTRunRef run)
{
   return run ? run->font : nullptr;
}

void CTLineDraw(CTLineRef line, CGContextRef context)
{
   cairo_t* cr = CGContextGetCairo(context);
   if (!line || !cr)
      return;
   const CGPoint origin = CGContextGetTextPosition(context);
   CGFloat rgba[4] = {0, 0, 0, 1};
   if (line->contextColour)
      CGContextGetFillColor(context, rgba);
   // Save and restore keep the translation, the flip, the colour and the font from leaking into
   // the caller's later drawing.
   cairo_save(cr);
   cairo_translate(cr, origin.x, origin.y);
   // Glyph outlines are y-down in cairo's text space; the context is y-up.
   cairo_scale(cr, 1, -1);
   cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
   std::vector<cairo_glyph_t> glyphs;
   for (CFIndex r = 0; r < CFArrayGetCount(line->runs); ++r) {
      const auto run = static_cast<CTRunRef>(CFArrayGetValueAtIndex(line->runs, r));
      cairo_font_face_t* face = CTFontGetCairoFontFace(run->font);
      // A run without a cairo face is left out, yet the later ones keep their places because
      // positions count from the line's start.
      if (!face)
         continue;
      cairo_set_font_face(cr, face);
      cairo_set_font_size(cr, CTFontGetSize(run->font));
      glyphs.clear();
      // The offset is negated to cancel the flip above: a mark raised by 2 gets y = -2 here and
      // lands 2 above the baseline.
      for (size_t g = 0; g < run->count; ++g)
         glyphs.push_back(cairo_glyph_t{run->glyphs[g], run->positions[g].x, -run->positions[g].y});
      cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
   }
   cairo_restore(cr);
   CGContextSetTextPosition(context, origin.x + line->width, origin.y);
}
