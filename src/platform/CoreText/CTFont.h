#pragma once

#include "platform/CoreFoundation/CFBase.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/Foundation/NSGeometry.h"

#include <cstdint>
#include <vector>

// Fonts of the platform's text layout, backed by FreeType faces that fontconfig finds and
// shaped by HarfBuzz over those faces. Sizes and metrics are in points, one point per
// user-space unit, unhinted as the platform measures. Fonts are immutable; any thread may
// use one. Release with CFRelease.
using CTFontRef = const struct __CTFont*;
using CGGlyph = uint16_t;

enum CTFontOrientation : uint32_t
{
   kCTFontOrientationDefault = 0,
   kCTFontOrientationHorizontal = 1,
};

// Makes a font from a face of a font file; null when FreeType cannot open it.
CTFontRef CTFontCreateWithFontFile(const char* path, int faceIndex, CGFloat size);

CGFloat CTFontGetSize(CTFontRef font);
CGFloat CTFontGetAscent(CTFontRef font);
// Positive: the distance below the baseline.
CGFloat CTFontGetDescent(CTFontRef font);
CGFloat CTFontGetLeading(CTFontRef font);
CGFloat CTFontGetCapHeight(CTFontRef font);
CFStringRef CTFontCopyFamilyName(CTFontRef font);
// True when the face has the bold or italic look.
bool CTFontIsBold(CTFontRef font);
bool CTFontIsItalic(CTFontRef font);

// Code points (not UTF-16 units) to glyphs; a code point the face lacks gives glyph 0 and a
// false result.
bool CTFontGetGlyphsForCharacters(CTFontRef font, const uint32_t* characters, CGGlyph* glyphs, CFIndex count);
// Fills advances (when not null) with each glyph's unhinted horizontal advance; returns their sum.
double CTFontGetAdvancesForGlyphs(CTFontRef font, CTFontOrientation orientation, const CGGlyph* glyphs,
                                  double* advances, CFIndex count);

// The face fontconfig prefers for a code point this font lacks, at the same size and in the
// same style; null when no installed face has it. The font owns it (it lives as long as the
// font). Control characters get none.
CTFontRef CTFontGetFallbackForCharacter(CTFontRef font, uint32_t character);

// One glyph of shaped text: its string index (of the code point it comes from, the first of
// its cluster), its advance, and where it sits from the pen (points; y up).
struct CTFontShapedGlyph
{
   CGGlyph glyph;
   CFIndex index;
   double advance;
   double x;
   double y;
};
// Shapes text[start, end) of a text of `length` code points (the rest is context for the
// shaper) with the font's OpenType features (kerning, ligatures, marks), left to right;
// appends the glyphs in order to `out`.
void CTFontShapeCharacters(CTFontRef font, const uint32_t* text, CFIndex length, CFIndex start, CFIndex end,
                           std::vector<CTFontShapedGlyph>& out);

// What the drawing context needs to draw this font's glyphs with its own rasteriser.
const char* CTFontGetFilePath(CTFontRef font);
int CTFontGetFaceIndex(CTFontRef font);
// cairo's face of the same font file, made once and owned by the font; null when cairo cannot
// make one. Sized in points like the font.
typedef struct _cairo_font_face cairo_font_face_t;
cairo_font_face_t* CTFontGetCairoFontFace(CTFontRef font);
