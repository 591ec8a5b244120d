// Measuring label texts with a font and its line cache, against cairo's text extents for the
// same font file, which is what a C++ programmer on Linux would call directly: each call
// without a cache, and kept by text as the font keeps its lines.
#include "OS/LightweightString.h"
#include "OS/Mac/Font.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>

#include <string>
#include <unordered_map>

namespace {

const wchar_t* const kTexts[] = {L"Timeline 1 - Scene 4 take 2", L"00:01:23:12", L"Audio A1",
                                 L"Export settings...", L"Render in progress 42%"};
const char* const kUtf8Texts[] = {"Timeline 1 - Scene 4 take 2", "00:01:23:12", "Audio A1", "Export settings...",
                                  "Render in progress 42%"};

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

// Goal: at most 1.3 x BM_CairoTextExtents. The font keeps the glyphs and advances its face
// has given, as cairo's scaled font does, and typesets a line in one block: about 1.1x in
// time and 0.8x in instructions (it was 2.1x).
void BM_FontMeasureUncached(benchmark::State& state)
{
   const Zb::Ptr<Font> font = makeFont();
   LightweightString<wchar_t> texts[5];
   for (int i = 0; i < 5; ++i)
      texts[i] = LightweightString<wchar_t>(kTexts[i]);
   int i = 0;
   for (auto _ : state) {
      font->clearLineCache();
      benchmark::DoNotOptimize(font->measure(texts[i++ % 5], -1));
   }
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

} // namespace
