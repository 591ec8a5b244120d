// Drawing into a 1920x1080 host image through the CoreGraphics renderer, against the same
// drawing done with cairo directly into a buffer of the same size.
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/Font.h"
#include "OS/Mac/GraphicPrimitivesRenderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRectangles = 10000;
constexpr int kTextLines = 1000;

// Spreads rectangles over the image in a fixed pattern, so both sides draw the same ones. Number
// 100 has x = 3700 % 1856 = 1844 and y = 5300 % 1032 = 140, is 20 wide and 28 high, and ends at
// (1864, 168). Widths stay within 16 to 63 and heights within 8 to 47, so the far corner never
// passes (1918, 1078) and nothing is clipped.
Zb::Rectangle<int> rectangleNumber(int i)
{
   const int x = (i * 37) % (kWidth - 64);
   const int y = (i * 53) % (kHeight - 48);
   return Zb::Rectangle<int>(x, y, x + 16 + i % 48, y + 8 + i % 40);
}

// Each channel stays below 1 and alpha is 1, so all fills are opaque. The colours repeat after 7 x
// 11 x 13 = 1001 numbers.
NormalisedRGB colourNumber(int i)
{
   return NormalisedRGB(float(i % 7) / 7, float(i % 11) / 11, float(i % 13) / 13, 1);
}

LightweightString<wchar_t> textNumber(int i)
{
   static const wchar_t* const texts[] = {L"Timeline 1 - Scene 4 take 2", L"00:01:23:12", L"Audio A1",
                                          L"Export settings...", L"Render in progress 42%"};
   return LightweightString<wchar_t>(texts[i % 5]);
}

Zb::Ptr<iHostImage> makeImage()
{
   return Zb::Ptr<iHostImage>(new CocoaImage(XY<int>(kWidth, kHeight), 1));
}

// Owns the context and its surface through raw pointers and frees both, so it must not be copied;
// the benchmarks each keep one as a local.
struct CairoTarget
{
   CairoTarget()
   {
      surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
      cr = cairo_create(surface);
   }
   ~CairoTarget()
   {
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
   }
   cairo_surface_t* surface;
   cairo_t* cr;
};

void BM_RendererFillRectangles(benchmark::State& state)
{
   auto image = makeImage();
   auto renderer = image->getPrimitivesRenderer(true);
   // The records are built before the loop, so only renderMulti is timed. The cairo side works out
   // each rectangle and colour inside its loop.
   std::vector<RectDescription> records;
   for (int i = 0; i < kRectangles; ++i)
      records.emplace_back(rectangleNumber(i), colourNumber(i), 1);
   for (auto _ : state)
      renderer->renderMulti(records.data(), unsigned(records.size()));
   state.SetItemsProcessed(state.iterations() * kRectangles);
}
BENCHMARK(BM_RendererFillRectangles)->Unit(benchmark::kMillisecond);

void BM_CairoFillRectangles(benchmark::State& state)
{
   CairoTarget t;
   for (auto _ : state) {
      for (int i = 0; i < kRectangles; ++i) {
         const Zb::Rectangle<int> r = rectangleNumber(i);
         const NormalisedRGB c = colourNumber(i);
         cairo_set_source_rgba(t.cr, c.r, c.g, c.b, c.a);
         cairo_rectangle(t.cr, r.x0, r.y0, r.width(), r.height());
         // Filling also clears the current path, so the next rectangle starts afresh with its own
         // colour.
         cairo_fill(t.cr);
      }
   }
   state.SetItemsProcessed(state.iterations() * kRectangles);
}
BENCHMARK(BM_CairoFillRectangles)->Unit(benchmark::kMillisecond);

// Outlines as the toolkit draws them: four one-pixel lines along the edges.
void BM_RendererStrokeRectangles(benchmark::State& state)
{
   auto image = makeImage();
   auto renderer = image->getPrimitivesRenderer(true);
   // Holds four lines for each rectangle, 40,000 in all, each starting where the one before ended.
   // The item count below is still in rectangles, as on the cairo side, so the two rates can be
   // compared.
   std::vector<LineDescription> records;
   for (int i = 0; i < kRectangles; ++i) {
      const Zb::Rectangle<int> r = rectangleNumber(i);
      const NormalisedRGB c = colourNumber(i);
      records.emplace_back(XY<int>(r.x0, r.y0), XY<int>(r.x1, r.y0), c, 1);
      records.emplace_back(XY<int>(r.x1, r.y0), XY<int>(r.x1, r.y1), c, 1);
      records.emplace_back(XY<int>(r.x1, r.y1), XY<int>(r.x0, r.y1), c, 1);
      records.emplace_back(XY<int>(r.x0, r.y1), XY<int>(r.x0, r.y0), c, 1);
   }
   for (auto _ : state)
      renderer->renderMulti(records.data(), unsigned(records.size()));
   state.SetItemsProcessed(state.iterations() * kRectangles);
}
BENCHMARK(BM_RendererStrokeRectangles)->Unit(benchmark::kMillisecond);

void BM_CairoStrokeRectangles(benchmark::State& state)
{
   CairoTarget t;
   cairo_set_line_width(t.cr, 1);
   // A one-pixel line on whole coordinates straddles two rows of pixels; with antialiasing cairo
   // would spread it over both at partial strength.
   cairo_set_antialias(t.cr, CAIRO_ANTIALIAS_NONE);
   for (auto _ : state) {
      for (int i = 0; i < kRectangles; ++i) {
         const Zb::Rectangle<int> r = rectangleNumber(i);
         const NormalisedRGB c = colourNumber(i);
         // Corner 0 is repeated at the end so that edge k always runs from point k to point k + 1;
         // for k = 3 that closes the outline.
         const int xs[] = {r.x0, r.x1, r.x1, r.x0, r.x0};
         const int ys[] = {r.y0, r.y0, r.y1, r.y1, r.y0};
         for (int k = 0; k < 4; ++k) {
            cairo_set_source_rgba(t.cr, c.r, c.g, c.b, c.a);
            cairo_move_to(t.cr, xs[k], ys[k]);
            cairo_line_to(t.cr, xs[k + 1], ys[k + 1]);
            // Stroked once per edge, not once per outline, to match the four separate line records
            // of the renderer.
            cairo_stroke(t.cr);
         }
      }
   }
   state.SetItemsProcessed(state.iterations() * kRectangles);
}
BENCHMARK(BM_CairoStrokeRectangles)->Unit(benchmark::kMillisecond);

void BM_RendererText(benchmark::State& state)
{
   auto image = makeImage();
   auto renderer = image->getPrimitivesRenderer(true);
   Zb::Ptr<iFont> font(new Font(LightweightString<wchar_t>(L"DejaVu Sans"), 16, 0, 0));
   std::vector<TextDescription> records;
   for (int i = 0; i < kTextLines; ++i)
      records.emplace_back(textNumber(i), XY<int>((i * 97) % (kWidth - 300), 20 + (i * 23) % (kHeight - 40)),
                           colourNumber(i), TextAlignment(), font);
   for (auto _ : state)
      renderer->renderMulti(records.data(), unsigned(records.size()));
   state.SetItemsProcessed(state.iterations() * kTextLines);
}
BENCHMARK(BM_RendererText)->Unit(benchmark::kMillisecond);

void BM_CairoText(benchmark::State& state)
{
   CairoTarget t;
   cairo_select_font_face(t.cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
   // Comes to 16, the size given to the renderer's font: 16 x 0.75 = 12, and 12 x 96 / 72 = 16.
   cairo_set_font_size(t.cr, 16 * 0.75 * 96 / 72);
   std::vector<std::string> texts;
   // The five texts are narrowed before the timing. They are plain ASCII, so copying each
   // character gives the UTF-8 that cairo_show_text takes. The 5 here and in the index below must
   // match the number of texts in textNumber.
   for (int i = 0; i < 5; ++i) {
      const LightweightString<wchar_t> w = textNumber(i);
      texts.emplace_back(w.begin(), w.end());
   }
   for (auto _ : state) {
      for (int i = 0; i < kTextLines; ++i) {
         const NormalisedRGB c = colourNumber(i);
         cairo_set_source_rgba(t.cr, c.r, c.g, c.b, c.a);
         cairo_move_to(t.cr, (i * 97) % (kWidth - 300), 20 + (i * 23) % (kHeight - 40));
         cairo_show_text(t.cr, texts[size_t(i % 5)].c_str());
      }
   }
   state.SetItemsProcessed(state.iterations() * kTextLines);
}
BENCHMARK(BM_CairoText)->Unit(benchmark::kMillisecond);

} // namespace
