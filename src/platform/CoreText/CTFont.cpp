/*
 * Opens a font file at one size and answers for its metrics, glyphs, advances, shaped text and
 * fallback fonts. FreeType reads the face, HarfBuzz shapes over that same face, and cairo gets a
 * face of its own made from the file path. CTFontCreateWithFontFile works out the metrics once;
 * the glyph, advance, cairo, shaper and fallback caches fill on demand. libraryMutex covers
 * opening and closing faces, each font's faceMutex covers lookups and shaping on its face, and its
 * fallbackMutex covers the fonts it has found for characters it lacks.
 */
#include "platform/CoreText/CTFont.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <hb-ft.h>
#include <hb.h>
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
      // A failed start is remembered as null and not tried again; CTFontCreateWithFontFile then
      // refuses each font.
      FT_Library l = nullptr;
      if (FT_Init_FreeType(&l) != 0)
         l = nullptr;
      return l;
   }();
   return lib;
}

} // namespace

// Owns its FreeType face, its cairo face, its shaper and one reference to each font in
// fallbackFonts. The mutable members are caches or locks, so that const lookups can fill them.
struct __CTFont : __CFType
{
   ~__CTFont() override
   {
      for (CTFontRef fallback : fallbackFonts)
         CFRelease(fallback);
      // The shaper's HarfBuzz face holds a reference to the FreeType face. Dropping it first
      // leaves the actual closing to FT_Done_Face below, which runs under the library lock.
      if (shaper)
         hb_font_destroy(shaper);
      if (cairoFace)
         cairo_font_face_destroy(cairoFace);
      std::lock_guard<std::mutex> g(libraryMutex());
      FT_Done_Face(face);
   }

   // In font units; the face is read under faceMutex only.
   double unitsToPoints(double units) const { return units * size / face->units_per_EM; }

   // Creation refuses a face with no units per em, so the division in unitsToPoints cannot be by
   // zero.
   FT_Face face = nullptr;
   std::string path;
   int faceIndex = 0;
   CGFloat size = 0;
   // These metrics are in points, set at creation and not changed afterwards, so the getters read
   // them without a lock.
   CGFloat ascent = 0;
   CGFloat descent = 0;
   CGFloat leading = 0;
   CGFloat capHeight = 0;
   mutable std::mutex faceMutex;
   // cairo opens the file itself, so drawing never shares our FreeType face across threads.
   mutable cairo_font_face_t* cairoFace = nullptr;
   // HarfBuzz's font over the face (it reads the face's tables), in font units; made at the
   // first shaping, used under faceMutex.
   mutable hb_font_t* shaper = nullptr;
   // Faces for code points this one lacks, under fallbackMutex: by code point (null: none
   // has it), and each face opened once.
   mutable std::mutex fallbackMutex;
   // Holds no references of its own: a non-null entry points to a font that fallbackFonts keeps
   // alive.
   mutable std::unordered_map<uint32_t, CTFontRef> fallbackFor;
   mutable std::vector<CTFontRef> fallbackFonts;

   // What the face has answered, kept under faceMutex: the face's lookups cost hundreds of
   // instructions a character, and every line typeset asks them again.
   static constexpr uint32_t kPage = 256;
   // Lies outside the 16-bit glyph range, so a remembered 0, the missing glyph, can be told from a
   // character not yet looked up.
   static constexpr uint32_t kNoGlyph = 0xFFFFFFFF;
   // Has no initial values here; CTFontCreateWithFontFile must fill it with kNoGlyph before the
   // first lookup.
   mutable uint32_t latinGlyphs[kPage];                           // code points below 256
   mutable std::unordered_map<uint32_t, CGGlyph> otherGlyphs;      // the rest
   mutable std::vector<std::unique_ptr<double[]>> advancePages;    // by glyph, kPage a page; NaN unknown

   // The caller must hold faceMutex, since a miss both reads the face and writes a cache.
   CGGlyph glyphOf(uint32_t character) const
   {
      if (character < kPage && latinGlyphs[character] != kNoGlyph)
         return CGGlyph(latinGlyphs[character]);
      if (character >= kPage)
         if (const auto found = otherGlyphs.find(character); found != otherGlyphs.end())
            return found->second;
      const FT_UInt index = FT_Get_Char_Index(face, character);
      // An index above 0xFFFF is reported as 0, so callers treat the character as missing.
      const CGGlyph glyph = index <= 0xFFFF ? CGGlyph(index) : 0;
      if (character < kPage)
         latinGlyphs[character] = glyph;
      else
         otherGlyphs.emplace(character, glyph);
      return glyph;
   }

   // Needs faceMutex too. Pages are made when a glyph of theirs is first asked for: glyph 600 lies
   // in page 2, slot 88, and page 1 stays null if unused.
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
      // NaN compares unequal even to itself, so "not known yet" has to be tested with isnan.
      if (std::isnan(known)) {
         FT_Fixed units = 0;
         // FT_LOAD_NO_SCALE gives the advance in font units: 1024 units in a face of 2048 per em
         // are 6 points at size 12. A failure is stored as 0 and not asked again.
         if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &units) != 0)
            units = 0;
         known = unitsToPoints(double(units));
      }
      return known;
   }
};

// The caller owns the returned font. Null comes back for a missing path, a size that is not
// positive, a file FreeType cannot open, or a face without scalable outlines.
CTFontRef CTFontCreateWithFontFile(const char* path, int faceIndex, CGFloat size)
{
   if (!path || size <= 0 || !library())
      return nullptr;
   FT_Face face = nullptr;
   {
      // The inner block releases the lock before the check below may take it again; std::mutex
      // cannot be locked twice by one thread.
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
   // FreeType gives the descender as negative below the baseline, while descent is kept positive:
   // -200 of 1000 units at size 10 becomes 2 points.
   font->descent = font->unitsToPoints(-face->descender);
   // The height is the distance between baselines, so this is the gap left between lines: 1200 -
   // 900 + (-200) = 100 units. A face whose height is smaller than its extent gets 0 instead of a
   // negative gap.
   font->leading = std::max(0.0, font->unitsToPoints(face->height - face->ascender + face->descender));

   // Cap height from the OS/2 table when it has one, else the top of "H".
   double cap = 0;
   const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
   // sCapHeight exists from version 2 of the table on. When neither the table nor an "H" helps,
   // the cap height stays 0.
   if (os2 && os2->version >= 2 && os2->sCapHeight > 0)
      cap = os2->sCapHeight;
   else if (const FT_UInt h = FT_Get_Char_Index(face, 'H');
            h && FT_Load_Glyph(face, h, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      cap = double(face->glyph->metrics.horiBearingY);
   font->capHeight = font->unitsToPoints(cap);
   return font;
}

// Like the metric getters after it, gives 0 for a null font.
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

// The string is newly created, so the caller has to release it; null means no font or a face
// without a family name.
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

// The whole batch runs under one lock. Every glyph is filled in even after a miss, with 0 for a
// missing one; the result is true only if none was missing, and so also for an empty batch.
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

// Sums the face's own advances, without kerning and regardless of the orientation. `advances` may
// be null when just the total is wanted.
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

// The text belongs to the font and is valid while the font lives.
const char* CTFontGetFilePath(CTFontRef font)
{
   return font ? font->path.c_str() : nullptr;
}

int CTFontGetFaceIndex(CTFontRef font)
{
   return font ? font->faceIndex : 0;
}

// The face is lent: the font keeps the reference and drops it in its destructor. A failure is not
// remembered, so the next call tries again.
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
      // cairo reports failure through an error object instead of null, so the status has to be
      // asked.
      if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
         cairo_font_face_destroy(face);
         return nullptr;
      }
      font->cairoFace = face;
   }
   return font->cairoFace;
}

namespace {

// The face fontconfig ranks first, for the font's family and style, among those that have
// the character; null when none has it.
CTFontRef findFallback(CTFontRef font, uint32_t character)
{
   FcPattern* pattern = FcPatternCreate();
   if (font->face->family_name)
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font->face->family_name));
   FcPatternAddInteger(pattern, FC_WEIGHT, CTFontIsBold(font) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
   FcPatternAddInteger(pattern, FC_SLANT, CTFontIsItalic(font) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
   FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
   FcCharSet* wanted = FcCharSetCreate();
   FcCharSetAddChar(wanted, character);
   FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
   FcCharSetDestroy(wanted);
   // fontconfig expects both substitutions before a sort: the first applies the user's
   // configuration, the second fills in what is still unset.
   FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
   FcDefaultSubstitute(pattern);
   FcResult result = FcResultNoMatch;
   FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
   FcPatternDestroy(pattern);
   std::string path;
   int index = 0;
   // The wanted character only influences the ranking, so each candidate's own character set is
   // checked until one has it.
   for (int i = 0; sorted && i < sorted->nfont && path.empty(); ++i) {
      FcCharSet* has = nullptr;
      FcChar8* file = nullptr;
      if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
          !FcCharSetHasChar(has, character) ||
          FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
         continue;
      if (FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
         index = 0;
      // The file name belongs to the sorted set, so it is copied before the set is destroyed
      // below.
      path = reinterpret_cast<const char*>(file);
   }
   if (sorted)
      FcFontSetDestroy(sorted);
   // The asking font's own face coming first means there is no other face worth opening.
   if (path.empty() || (path == font->path && index == font->faceIndex))
      return nullptr;
   return CTFontCreateWithFontFile(path.c_str(), index, font->size);
}

} // namespace

// The result is borrowed from the asking font and must not be released by the caller. The found
// font's faceMutex is taken while fallbackMutex is held, so this must not be called with a
// faceMutex held.
CTFontRef CTFontGetFallbackForCharacter(CTFontRef font, uint32_t character)
{
   // Control characters, 0x00 to 0x1F and 0x7F to 0x9F, get no fallback.
   if (!font || character < 0x20 || (character >= 0x7F && character < 0xA0))
      return nullptr;
   std::lock_guard<std::mutex> g(font->fallbackMutex);
   // A stored null is an answer too, and saves another costly sort for a character that no font
   // has.
   if (const auto known = font->fallbackFor.find(character); known != font->fallbackFor.end())
      return known->second;
   CTFontRef found = findFallback(font, character);
   if (found) {
      // One font per face: a face found for an earlier character serves this one too.
      for (CTFontRef open : font->fallbackFonts)
         if (open->path == found->path && open->faceIndex == found->faceIndex) {
            // Gives back the duplicate just opened; the earlier font is already held by
            // fallbackFonts.
            CFRelease(found);
            found = open;
            break;
         }
      if (std::find(font->fallbackFonts.begin(), font->fallbackFonts.end(), found) == font->fallbackFonts.end())
         font->fallbackFonts.push_back(found);
      CGGlyph glyph = 0;
      // The face may still lack the glyph despite fontconfig's answer. Null is then remembered for
      // this character, while the font stays in fallbackFonts for others.
      if (!CTFontGetGlyphsForCharacters(found, &character, &glyph, 1))
         found = nullptr;
   }
   font->fallbackFor.emplace(character, found);
   return found;
}

// Appends to `out` without clearing it, so a caller can gather several runs. An empty or
// out-of-range span adds nothing.
void CTFontShapeCharacters(CTFontRef font, const uint32_t* text, CFIndex length, CFIndex start, CFIndex end,
                           std::vector<CTFontShapedGlyph>& out)
{
   if (!font || !text || start < 0 || end > length || start >= end)
      return;
   // One buffer per thread, kept: shaping a label allocates nothing once it has grown.
   thread_local std::unique_ptr<hb_buffer_t, void (*)(hb_buffer_t*)> buffer(hb_buffer_create(), hb_buffer_destroy);
   hb_buffer_t* b = buffer.get();
   hb_buffer_clear_contents(b);
   // The whole text is passed with the span to shape, so HarfBuzz sees the neighbours as context
   // and clusters count from the start of the text: with start 4, the first character has cluster
   // 4.
   hb_buffer_add_utf32(b, text, int(length), unsigned(start), int(end - start));
   // Logical order, left to right, as the rest of the layout counts characters.
   hb_buffer_set_direction(b, HB_DIRECTION_LTR);
   // Keeps characters in clusters of their own where possible, so that glyphs can be traced back
   // to single characters.
   hb_buffer_set_cluster_level(b, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
   // Fills in the script and language; the direction set above is kept.
   hb_buffer_guess_segment_properties(b);

   std::lock_guard<std::mutex> g(font->faceMutex);
   if (!font->shaper) {
      hb_face_t* face = hb_ft_face_create_referenced(font->face);
      font->shaper = hb_font_create(face);
      // The HarfBuzz font holds its own reference to the face, so the local one can go.
      hb_face_destroy(face);
      const int units = int(font->face->units_per_EM);
      // With a scale equal to the units per em, positions come out in font units; at size 12 and
      // 1000 units per em, an advance of 500 becomes 6 points below.
      hb_font_set_scale(font->shaper, units, units);
   }
   hb_shape(font->shaper, b, nullptr, 0);
   unsigned count = 0;
   // Both arrays belong to the thread's buffer and are valid until it is next changed, so their
   // values are copied into `out`.
   const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(b, &count);
   const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(b, nullptr);
   const double scale = font->size / font->face->units_per_EM;
   out.reserve(out.size() + count);
   for (unsigned i = 0; i < count; ++i)
      out.push_back(CTFontShapedGlyph{CGGlyph(infos[i].codepoint <= 0xFFFF ? infos[i].codepoint : 0),
                                      CFIndex(infos[i].cluster), positions[i].x_advance * scale,
                                      positions[i].x_offset * scale, positions[i].y_offset * scale});
}
