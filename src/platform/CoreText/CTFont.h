#pragma once

#include "platform/CoreFoundation/CFBase.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/Foundation/NSGeometry.h"

#include <cstdint>

// Fonts of the platform's text layout, backed by FreeType faces that fontconfig finds.
// Sizes and metrics are in points, one point per user-space unit, unhinted as the platform
// measures. Fonts are immutable; any thread may use one. Release with CFRelease.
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

// What the drawing context needs to draw this font's glyphs with its own rasteriser.
const char* CTFontGetFilePath(CTFontRef font);
int CTFontGetFaceIndex(CTFontRef font);
// cairo's face of the same font file, made once and owned by the font; null when cairo cannot
// make one. Sized in points like the font.
typedef struct _cairo_font_face cairo_font_face_t;
cairo_font_face_t* CTFontGetCairoFontFace(CTFontRef font);
