#pragma once

#include "platform/CoreFoundation/CFArray.h"
#include "platform/CoreFoundation/CFBase.h"
#include "platform/CoreFoundation/CFDictionary.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreText/CTFont.h"

#include <utility>

// Attributed strings and typeset lines. A line is shaped by HarfBuzz (kerning, ligatures,
// marks) in runs of one face each: the font's own, or a fallback face fontconfig gives for a
// character the font lacks. Glyphs stay in logical order, left to right (no bidirectional
// reordering). String indices count code points of the string. Lines are immutable, counted platform
// objects (CFRetain, CFRelease), so any thread may hold and read one.

// Attribute keys: the font (a CTFontRef), and whether the drawing context's fill colour is
// used for the glyphs (a CFBoolean).
extern const CFStringRef kCTFontAttributeName;
extern const CFStringRef kCTForegroundColorFromContextAttributeName;

using CFAttributedStringRef = const struct __CFAttributedString*;
// The whole string carries the attributes. Null for a null string.
CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef allocator, CFStringRef string,
                                               CFDictionaryRef attributes);
CFStringRef CFAttributedStringGetString(CFAttributedStringRef string);
CFIndex CFAttributedStringGetLength(CFAttributedStringRef string);

using CTLineRef = const struct __CTLine*;
using CTRunRef = const struct __CTRun*;

// Null when the string has no font attribute.
CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef string);
// The advance width of the line; ascent, descent and leading of its font when asked for.
double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading);
CFIndex CTLineGetGlyphCount(CTLineRef line);
// The runs in order; the array belongs to the line.
CFArrayRef CTLineGetGlyphRuns(CTLineRef line);
// Whether glyphs take the drawing context's fill colour.
bool CTLineUsesContextColour(CTLineRef line);
// Draws the glyphs with their baseline origin at the context's text position (in its current,
// bottom-up space), in the context's fill colour, and advances the text position by the width.
void CTLineDraw(CTLineRef line, CGContextRef context);

CFIndex CTRunGetGlyphCount(CTRunRef run);
// Arrays of CTRunGetGlyphCount entries, owned by the run.
const CGGlyph* CTRunGetGlyphsPtr(CTRunRef run);
const NSPoint* CTRunGetPositionsPtr(CTRunRef run);
const double* CTRunGetAdvancesPtr(CTRunRef run);
const CFIndex* CTRunGetStringIndicesPtr(CTRunRef run);
// The run's font; it belongs to the run.
CTFontRef CTRunGetFont(CTRunRef run);

// A counted hold on a line: copies retain it, the last one releases it.
class CTLineHolder
{
public:
   CTLineHolder() = default;
   // Takes over the caller's reference.
   static CTLineHolder adopt(CTLineRef line)
   {
      CTLineHolder h;
      h.line_ = line;
      return h;
   }
   // Takes a reference of its own.
   static CTLineHolder retain(CTLineRef line)
   {
      if (line)
         CFRetain(line);
      return adopt(line);
   }
   CTLineHolder(const CTLineHolder& other) : line_(other.line_)
   {
      if (line_)
         CFRetain(line_);
   }
   CTLineHolder(CTLineHolder&& other) noexcept : line_(other.line_) { other.line_ = nullptr; }
   CTLineHolder& operator=(CTLineHolder other) noexcept
   {
      std::swap(line_, other.line_);
      return *this;
   }
   ~CTLineHolder()
   {
      if (line_)
         CFRelease(line_);
   }

   CTLineRef get() const { return line_; }
   explicit operator bool() const { return line_ != nullptr; }

private:
   CTLineRef line_ = nullptr;
};
