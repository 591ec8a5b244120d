// Measuring label texts with a font and its line cache, against cairo's text extents for the
// same font file, which is what a C++ programmer on Linux would call directly (each call
// without a cache, and kept by text as the font keeps its lines); and shaped text measured
// and drawn against HarfBuzz and cairo called directly.
#include "OS/LightweightString.h"
#include "OS/Mac/Font.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreText/CTLine.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <hb.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

const wchar_t* const kTexts[] = {L"Timeline 1 - Scene 4 take 2", L"00:01:23:12", L"Audio A1",
                                 L"Export settings...", L"Render in progress 42%"};
const char* const kUtf8Texts[] = {"Timeline 1 - Scene 4 take 2", "00:01:23:12", "Audio A1", "Export settings...",
                                  "Render in progress 42%"};

// Texts with kerning pairs and ligatures, as labels and names have them.
const wchar_t* const kShapedTexts[] = {L"AVI file To office", L"Wave: Yellow take 7", L"Timeline 1 - Scene 4 take 2",
                                       L"Rendering 42% (LT)", L"Fade from white"};
const char* const kShapedUtf8Texts[] = {"AVI file To office", "Wave: Yellow take 7", "Timeline 1 - Scene 4 take 2",
                                        "Rendering 42% (LT)", "Fade from white"};
Zb::Ptr<Font> makeFont()
{
   return Zb::Ptr<Font>(new Font(LightweightString<wchar_t>(L"DejaVu Sans"), 16, 0, 0));
}

void BM_FontMeasureCached(benchmark::State& state)
{
   const Zb::Ptr<Font> font = makeFont();
   LightweightString<wchar_t> texts[5];
   for (int i = 0; i < 5; ++i)
      texts[i] = LightweightString<wchar_t>(kTexts[i]);
   int i = 0;
   for (auto _ : state)
      benchmark::DoNotOptimize(font->measure(texts[i++ % 5], -1));
}
BENCHMARK(BM_FontMeasureCached);

// Each of the texts measured in turn, typeset afresh every time.
void measureAfresh(benchmark::State& state, const wchar_t* const* sources)
{
   const Zb::Ptr<Font> font = makeFont();
   LightweightString<wchar_t> texts[5];
   for (int i = 0; i < 5; ++i)
      texts[i] = LightweightString<wchar_t>(sources[i]);
   int i = 0;
   for (auto _ : state) {
      font->clearLineCache();
      benchmark::DoNotOptimize(font->measure(texts[i++ % 5], -1));
   }
}

// Against BM_CairoTextExtents, which lays glyphs side by side unshaped: the font shapes each
// line with HarfBuzz (kerning, ligatures), which costs about three times cairo's lookup of
// advances; the shaped work is measured against HarfBuzz itself below.
void BM_FontMeasureUncached(benchmark::State& state)
{
   measureAfresh(state, kTexts);
}
BENCHMARK(BM_FontMeasureUncached);

void BM_CairoTextExtents(benchmark::State& state)
{
   const Zb::Ptr<Font> font = makeFont();
   cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
   cairo_t* cr = cairo_create(surface);
   cairo_set_font_face(cr, CTFontGetCairoFontFace(font->ctFont()));
   cairo_set_font_size(cr, CTFontGetSize(font->ctFont()));
   int i = 0;
   for (auto _ : state) {
      cairo_text_extents_t extents;
      cairo_text_extents(cr, kUtf8Texts[i++ % 5], &extents);
      benchmark::DoNotOptimize(extents.x_advance);
   }
   cairo_destroy(cr);
   cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoTextExtents);

// The pair of BM_FontMeasureCached: cairo's extents kept by text, as the font keeps its lines.
void BM_CairoTextExtentsCached(benchmark::State& state)
{
   const Zb::Ptr<Font> font = makeFont();
   cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
   cairo_t* cr = cairo_create(surface);
   cairo_set_font_face(cr, CTFontGetCairoFontFace(font->ctFont()));
   cairo_set_font_size(cr, CTFontGetSize(font->ctFont()));
   std::unordered_map<std::string, double> advances;
   int i = 0;
   for (auto _ : state) {
      const char* text = kUtf8Texts[i++ % 5];
      auto found = advances.find(text);
      if (found == advances.end()) {
         cairo_text_extents_t extents;
         cairo_text_extents(cr, text, &extents);
         found = advances.emplace(text, extents.x_advance).first;
      }
      benchmark::DoNotOptimize(found->second);
   }
   cairo_destroy(cr);
   cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoTextExtentsCached);

constexpr int kCanvasWidth = 400, kCanvasHeight = 40;

// What a C++ programmer would write with HarfBuzz over the same file: a font at the face's
// own scale and one buffer, shaped afresh for every text.
struct DirectShaper
{
   explicit DirectShaper(CTFontRef font) : size(CTFontGetSize(font))
   {
      hb_blob_t* blob = hb_blob_create_from_file(CTFontGetFilePath(font));
      hb_face_t* face = hb_face_create(blob, unsigned(CTFontGetFaceIndex(font)));
      units = hb_face_get_upem(face);
      shaper = hb_font_create(face);
      hb_font_set_scale(shaper, int(units), int(units));
      hb_face_destroy(face);
      hb_blob_destroy(blob);
   }
   ~DirectShaper()
   {
      hb_buffer_destroy(buffer);
      hb_font_destroy(shaper);
   }
   // Shapes the text; the glyphs at their places from the pen (points), and the width.
   double shape(const char* text, std::vector<cairo_glyph_t>* glyphs)
   {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf8(buffer, text, -1, 0, -1);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(shaper, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
      const double scale = size / units;
      double x = 0;
      if (glyphs)
         glyphs->clear();
      for (unsigned i = 0; i < count; ++i) {
         if (glyphs)
            glyphs->push_back(cairo_glyph_t{infos[i].codepoint, x + positions[i].x_offset * scale,
                                            -positions[i].y_offset * scale});
         x += positions[i].x_advance * scale;
      }
      return x;
   }

   double size;
   unsigned units = 0;
   hb_font_t* shaper = nullptr;
   hb_buffer_t* buffer = hb_buffer_create();
};

// Goal: at most 1.3 x BM_HarfBuzzShapedMeasure, every text shaped afresh: about 1.24x in
// instructions (callgrind; wall times on a loaded machine vary by more than the difference).
// The shaping is the same work; the rest is the platform string the font makes of each text
// and the cached line's own objects, made for every text and released when the cache is
// cleared.
void BM_FontShapedMeasure(benchmark::State& state)
{
   measureAfresh(state, kShapedTexts);
}
BENCHMARK(BM_FontShapedMeasure);

void BM_HarfBuzzShapedMeasure(benchmark::State& state)
{
   const Zb::Ptr<Font> font = makeFont();
   DirectShaper direct(font->ctFont());
   int i = 0;
   for (auto _ : state)
      benchmark::DoNotOptimize(direct.shape(kShapedUtf8Texts[i++ % 5], nullptr));
}
BENCHMARK(BM_HarfBuzzShapedMeasure);

// Goal: at most 1.3 x BM_HarfBuzzCairoShapedDraw, every text shaped afresh and drawn: about
// 1.2x in instructions (callgrind), cairo drawing the same glyphs in both.
void BM_FontShapedDraw(benchmark::State& state)
{
   const Zb::Ptr<Font> font = makeFont();
   LightweightString<wchar_t> texts[5];
   for (int i = 0; i < 5; ++i)
      texts[i] = LightweightString<wchar_t>(kShapedTexts[i]);
   std::vector<uint32_t> pixels(size_t(kCanvasWidth) * kCanvasHeight);
   CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
   CGContextRef context = CGBitmapContextCreate(pixels.data(), kCanvasWidth, kCanvasHeight, 8, kCanvasWidth * 4,
                                                space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
   CGContextSetRGBFillColor(context, 1, 1, 1, 1);
   int i = 0;
   for (auto _ : state) {
      font->clearLineCache();
      const CTLineHolder line = font->getLine(texts[i++ % 5]);
      CGContextSetTextPosition(context, 2, 12);
      CTLineDraw(line.get(), context);
   }
   CGContextRelease(context);
   CGColorSpaceRelease(space);
}
BENCHMARK(BM_FontShapedDraw);

void BM_HarfBuzzCairoShapedDraw(benchmark::State& state)
{
   const Zb::Ptr<Font> font = makeFont();
   DirectShaper direct(font->ctFont());
   cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvasWidth, kCanvasHeight);
   cairo_t* cr = cairo_create(surface);
   cairo_set_font_face(cr, CTFontGetCairoFontFace(font->ctFont()));
   cairo_set_font_size(cr, direct.size);
   cairo_set_source_rgba(cr, 1, 1, 1, 1);
   cairo_translate(cr, 2, kCanvasHeight - 12);
   std::vector<cairo_glyph_t> glyphs;
   int i = 0;
   for (auto _ : state) {
      direct.shape(kShapedUtf8Texts[i++ % 5], &glyphs);
      cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
   }
   cairo_destroy(cr);
   cairo_surface_destroy(surface);
}
BENCHMARK(BM_HarfBuzzCairoShapedDraw);

} // namespace
