#include "platform/CoreText/CTFont.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// FreeType's library object is not thread-safe for opening and closing faces.
std::mutex& libraryMutex()
{
   static std::mutex m;
   return m;
}

FT_Library library()
{
   // Never freed: fonts may be released during static destruction.
   static FT_Library lib = [] {
      FT_Library l = nullptr;
      if (FT_Init_FreeType(&l) != 0)
         l = nullptr;
      return l;
   }();
   return lib;
}

} // namespace

struct __CTFont : __CFType
{
   ~__CTFont() override
   {
      if (cairoFace)
         cairo_font_face_destroy(cairoFace);
      std::lock_guard<std::mutex> g(libraryMutex());
      FT_Done_Face(face);
   }

   // In font units; the face is read under faceMutex only.
   double unitsToPoints(double units) const { return units * size / face->units_per_EM; }

   FT_Face face = nullptr;
   std::string path;
   int faceIndex = 0;
   CGFloat size = 0;
   CGFloat ascent = 0;
   CGFloat descent = 0;
   CGFloat leading = 0;
   CGFloat capHeight = 0;
   mutable std::mutex faceMutex;
   // cairo opens the file itself, so drawing never shares our FreeType face across threads.
   mutable cairo_font_face_t* cairoFace = nullptr;

   // What the face has answered, kept under faceMutex: the face's lookups cost hundreds of
   // instructions a character, and every line typeset asks them again.
   static constexpr uint32_t kPage = 256;
   static constexpr uint32_t kNoGlyph = 0xFFFFFFFF;
   mutable uint32_t latinGlyphs[kPage];                           // code points below 256
   mutable std::unordered_map<uint32_t, CGGlyph> otherGlyphs;      // the rest
   mutable std::vector<std::unique_ptr<double[]>> advancePages;    // by glyph, kPage a page; NaN unknown

   CGGlyph glyphOf(uint32_t character) const
   {
      if (character < kPage && latinGlyphs[character] != kNoGlyph)
         return CGGlyph(latinGlyphs[character]);
      if (character >= kPage)
         if (const auto found = otherGlyphs.find(character); found != otherGlyphs.end())
            return found->second;
      const FT_UInt index = FT_Get_Char_Index(face, character);
      const CGGlyph glyph = index <= 0xFFFF ? CGGlyph(index) : 0;
      if (character < kPage)
         latinGlyphs[character] = glyph;
      else
         otherGlyphs.emplace(character, glyph);
      return glyph;
   }

   double advanceOf(CGGlyph glyph) const
   {
      const uint32_t page = glyph / kPage;
      if (page >= advancePages.size())
         advancePages.resize(page + 1);
      std::unique_ptr<double[]>& advances = advancePages[page];
      if (!advances) {
         advances.reset(new double[kPage]);
         std::fill(advances.get(), advances.get() + kPage, std::numeric_limits<double>::quiet_NaN());
      }
      double& known = advances[glyph % kPage];
      if (std::isnan(known)) {
         FT_Fixed units = 0;
         if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &units) != 0)
            units = 0;
         known = unitsToPoints(double(units));
      }
      return known;
   }
};

CTFontRef CTFontCreateWithFontFile(const char* path, int faceIndex, CGFloat size)
{
   if (!path || size <= 0 || !library())
      return nullptr;
   FT_Face face = nullptr;
   {
      std::lock_guard<std::mutex> g(libraryMutex());
      if (FT_New_Face(library(), path, faceIndex, &face) != 0)
         return nullptr;
   }
   if (face->units_per_EM == 0 || !(face->face_flags & FT_FACE_FLAG_SCALABLE)) {
      std::lock_guard<std::mutex> g(libraryMutex());
      FT_Done_Face(face);
      return nullptr;
   }
   auto* font = new __CTFont;
   std::fill(std::begin(font->latinGlyphs), std::end(font->latinGlyphs), __CTFont::kNoGlyph);
   font->face = face;
   font->path = path;
   font->faceIndex = faceIndex;
   font->size = size;
   font->ascent = font->unitsToPoints(face->ascender);
   font->descent = font->unitsToPoints(-face->descender);
   font->leading = std::max(0.0, font->unitsToPoints(face->height - face->ascender + face->descender));

   // Cap height from the OS/2 table when it has one, else the top of "H".
   double cap = 0;
   const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
   if (os2 && os2->version >= 2 && os2->sCapHeight > 0)
      cap = os2->sCapHeight;
   else if (const FT_UInt h = FT_Get_Char_Index(face, 'H');
            h && FT_Load_Glyph(face, h, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      cap = double(face->glyph->metrics.horiBearingY);
   font->capHeight = font->unitsToPoints(cap);
   return font;
}

CGFloat CTFontGetSize(CTFontRef font)
{
   return font ? font->size : 0;
}

CGFloat CTFontGetAscent(CTFontRef font)
{
   return font ? font->ascent : 0;
}

CGFloat CTFontGetDescent(CTFontRef font)
{
   return font ? font->descent : 0;
}

CGFloat CTFontGetLeading(CTFontRef font)
{
   return font ? font->leading : 0;
}

CGFloat CTFontGetCapHeight(CTFontRef font)
{
   return font ? font->capHeight : 0;
}

CFStringRef CTFontCopyFamilyName(CTFontRef font)
{
   if (!font || !font->face->family_name)
      return nullptr;
   return CFStringCreateWithCString(kCFAllocatorDefault, font->face->family_name, kCFStringEncodingUTF8);
}

bool CTFontIsBold(CTFontRef font)
{
   return font && (font->face->style_flags & FT_STYLE_FLAG_BOLD);
}

bool CTFontIsItalic(CTFontRef font)
{
   return font && (font->face->style_flags & FT_STYLE_FLAG_ITALIC);
}

bool CTFontGetGlyphsForCharacters(CTFontRef font, const uint32_t* characters, CGGlyph* glyphs, CFIndex count)
{
   if (!font || count < 0 || (count > 0 && (!characters || !glyphs)))
      return false;
   std::lock_guard<std::mutex> g(font->faceMutex);
   bool all = true;
   for (CFIndex i = 0; i < count; ++i) {
      glyphs[i] = font->glyphOf(characters[i]);
      all = all && glyphs[i] != 0;
   }
   return all;
}

double CTFontGetAdvancesForGlyphs(CTFontRef font, CTFontOrientation, const CGGlyph* glyphs, double* advances,
                                  CFIndex count)
{
   if (!font || count <= 0 || !glyphs)
      return 0;
   std::lock_guard<std::mutex> g(font->faceMutex);
   double total = 0;
   for (CFIndex i = 0; i < count; ++i) {
      const double a = font->advanceOf(glyphs[i]);
      if (advances)
         advances[i] = a;
      total += a;
   }
   return total;
}

const char* CTFontGetFilePath(CTFontRef font)
{
   return font ? font->path.c_str() : nullptr;
}

int CTFontGetFaceIndex(CTFontRef font)
{
   return font ? font->faceIndex : 0;
}

cairo_font_face_t* CTFontGetCairoFontFace(CTFontRef font)
{
   if (!font)
      return nullptr;
   std::lock_guard<std::mutex> g(font->faceMutex);
   if (!font->cairoFace) {
      FcPattern* pattern = FcPatternCreate();
      FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(font->path.c_str()));
      FcPatternAddInteger(pattern, FC_INDEX, font->faceIndex);
      // Unhinted outlines, so drawn glyphs sit where the layout measured them.
      FcPatternAddBool(pattern, FC_HINTING, FcFalse);
      cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
      FcPatternDestroy(pattern);
      if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
         cairo_font_face_destroy(face);
         return nullptr;
      }
      font->cairoFace = face;
   }
   return font->cairoFace;
}
