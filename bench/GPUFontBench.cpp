// Drawing label texts onto GPU surfaces: the OpenGL font's cached text images against what a
// C++ programmer on Linux would otherwise do, drawing each label with cairo, uploading it as a
// texture and keeping the texture by its text.
#include "OS/Mac/Font.h"
#include "OS/Mac/GPUFont.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "platform/OpenGL/gl.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>

#include <cmath>
#include <string>
#include <unordered_map>

namespace {

// Times drawing five short labels over and over, once through GPUFont::renderText and once through
// textures drawn by cairo and found again by their text. Both loops step through the same five
// strings with i++ % 5, and the cairo loop calls uploadText only when its map lacks the text. Each
// benchmark fetches the OpenGLUtils instance first and holds an OpenGLContextProtector around its
// timed loop.
const wchar_t* const kTexts[] = {L"Timeline 1 - Scene 4 take 2", L"00:01:23:12", L"Audio A1", L"Export settings...",
                                 L"Render in progress 42%"};
// Must hold the same strings in the same order as kTexts, or the two benchmarks draw different
// labels. A sixth text would also need the literal 5s below changed.
const char* const kUtf8Texts[] = {"Timeline 1 - Scene 4 take 2", "00:01:23:12", "Audio A1", "Export settings...",
                                  "Render in progress 42%"};

void BM_GPUFontRenderTextCached(benchmark::State& state)
{
   OpenGLUtils::instance();
   const Zb::Ptr<GPUFont> font(new GPUFont(LightweightString<wchar_t>(L"DejaVu Sans"), 16, 0, 0));
   TextDescription records[5];
   for (int i = 0; i < 5; ++i)
      records[i] = TextDescription(LightweightString<wchar_t>(kTexts[i]), XY<int>(10, 20 * i),
                                   NormalisedRGB(1.0f, 1.0f, 0.0f, 1.0f), TextAlignment(), font);
   OpenGLContextProtector protector;
   int i = 0;
   for (auto _ : state)
      benchmark::DoNotOptimize(font->renderText(records[i++ % 5]).get());
   OpenGLFontBase::shutdown();
}
BENCHMARK(BM_GPUFontRenderTextCached);

// One label drawn by cairo and uploaded as a texture.
GLuint uploadText(cairo_font_face_t* face, double pointSize, const char* text)
{
   // A cairo context needs a surface, but the label's size is known only after measuring, so a 1 x
   // 1 surface serves for that.
   cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
   cairo_t* measure = cairo_create(probe);
   cairo_set_font_face(measure, face);
   cairo_set_font_size(measure, pointSize);
   cairo_font_extents_t fe;
   cairo_text_extents_t te;
   cairo_font_extents(measure, &fe);
   cairo_text_extents(measure, text, &te);
   cairo_destroy(measure);
   cairo_surface_destroy(probe);

   // Rounded up plus two spare pixels: an advance of 61.3 gives 62 + 2 = 64.
   const int w = int(std::ceil(te.x_advance)) + 2;
   const int h = int(std::ceil(fe.ascent + fe.descent)) + 2;
   cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
   cairo_t* cr = cairo_create(surface);
   cairo_set_source_rgb(cr, 0, 0, 0);
   cairo_paint(cr);
   cairo_set_source_rgb(cr, 1, 1, 1);
   cairo_set_font_face(cr, face);
   cairo_set_font_size(cr, pointSize);
   // cairo places text by its baseline, so moving down by the ascent keeps the glyph tops inside
   // the image.
   cairo_move_to(cr, 0, std::ceil(fe.ascent));
   cairo_show_text(cr, text);
   cairo_surface_flush(surface);

   GLuint texture = 0;
   glGenTextures(1, &texture);
   glBindTexture(GL_TEXTURE_2D, texture);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
   // OpenGL counts the row length in pixels and cairo the stride in bytes, hence the division by
   // 4. It is set back to 0 below because it would otherwise apply to later uploads in this
   // context.
   glPixelStorei(GL_UNPACK_ROW_LENGTH, cairo_image_surface_get_stride(surface) / 4);
   // ARGB32 pixels are native 32-bit words, so on a little-endian machine their bytes lie in BGRA
   // order.
   glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, cairo_image_surface_get_data(surface));
   glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
   glBindTexture(GL_TEXTURE_2D, 0);
   cairo_destroy(cr);
   cairo_surface_destroy(surface);
   return texture;
}

// The pair of BM_GPUFontRenderTextCached: the same cache, a texture kept per text.
void BM_CairoTextTextureCache(benchmark::State& state)
{
   OpenGLUtils::instance();
   const Zb::Ptr<Font> font(new Font(LightweightString<wchar_t>(L"DejaVu Sans"), 16, 0, 0));
   cairo_font_face_t* face = CTFontGetCairoFontFace(font->ctFont());
   const double pointSize = CTFontGetSize(font->ctFont());
   OpenGLContextProtector protector;
   std::unordered_map<std::string, GLuint> textures;
   int i = 0;
   for (auto _ : state) {
      const char* text = kUtf8Texts[i++ % 5];
      auto found = textures.find(text);
      // The map starts empty on each run, so at most five uploads fall inside the timed loop, and
      // longer runs spread their cost thinner.
      if (found == textures.end())
         found = textures.emplace(text, uploadText(face, pointSize, text)).first;
      benchmark::DoNotOptimize(found->second);
   }
   for (const auto& [text, texture] : textures)
      glDeleteTextures(1, &texture);
}
BENCHMARK(BM_CairoTextTextureCache);

} // namespace
