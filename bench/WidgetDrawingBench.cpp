// Drawing the widgets on the screen.
//
// The whole lobby at 1920 x 1080 (a space of 12 projects with pictures: banner, tabs,
// buttons, tiles), painted through the widget tree, against drawing the same rectangles,
// lines, images and texts with cairo directly, as a program drawing its own screen would.
// Goal: BM_LobbyRepaint at most 1.5 x BM_LobbyPrimitivesWithCairo. Not met (1.5-1.7x):
// the renderer draws every record through a CoreGraphics context over cairo as its platform
// gives it: the context's space is bottom-up, so cairo transforms every point of every path
// (its rectangles take half as long again as the cairo program's); each image record is made a
// CoreGraphics image of the host image (sharing its pixels), its straight-alpha pixels are
// looked at for one that is not opaque (such an image is drawn from a premultiplied copy),
// and it is drawn through the context with a saved state, a transform and a clip; each text
// record looks up the font's cached typeset line for its string, under the font's lock, with
// the context scaled by the device scale for each batch; each rectangle sets the blend mode
// its record asks for; and a widget that clips its children restores the renderer's saved
// state and saves it again before it clips. The cairo program keeps its own surfaces and
// strings and draws straight through.
//
// A hover that changes one button: the pointer moves onto it and off again, and the root
// paints only the area the change asked for, against painting that one button alone into
// the same clip. Goal: BM_HoverRepaintsOneButton at most 1.2 x BM_OneButtonAlone.
//
// Runs in a home folder of its own.
#include "BenchHome.h"
#include "OS/GraphicPrimitives.h"
#include "OS/iFont.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRegion.h"
#include "OS/iWindowManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/utility/StringConversion.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/views/ProjectThumbManager.h"

#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const XY<int> kScreen(1920, 1080);
constexpr int kProjects = 12;

const ZbBench::BenchHome benchHome;

LightweightString<wchar_t> wide(const std::string& text)
{
   return fromUTF8(LightweightString<char>(text.c_str()));
}

// A picture with some structure, opaque.
Zb::Ptr<iHostImage> makePicture(const XY<int>& size, int seed)
{
   Zb::Ptr<iHostImage> picture = OS()->mediaServices()->createHostSurface(size);
   Zb::Ptr<iPixelGuard> pixels = picture->lock();
   auto* words = static_cast<uint32_t*>(pixels->getPixels());
   const int stride = pixels->getStride() / 4;
   for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x)
         words[y * stride + x] = 0xFF000000u | uint32_t((x + seed * 20) & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 |
                                 uint32_t((x + y) / 3 & 0xFF);
   return picture;
}

// The lobby of a space of 12 projects, each picture in the thumbnail cache, on a root the
// size of the screen; made once.
FullscreenProjectBrowser* lobby()
{
   static FullscreenProjectBrowser* browser = [] {
      const std::string folder = (benchHome.root / "space").string() + "/";
      fs::create_directories(folder);
      ProjectSpacesManager::setCurrentProjectSpace(wide(folder));
      for (int i = 0; i < kProjects; ++i) {
         Zb::ProjectSummary summary;
         summary.name_ = wide("Project " + std::to_string(i + 1));
         EditManager::createProject(summary, {});
         ProjectThumbManager::instance().addThumb(summary.cookie_, makePicture(XY<int>(320, 180), i));
      }
      canvas_to_glob(glib_rootcanvas())->resize(kScreen.x, kScreen.y);
      auto* made = new FullscreenProjectBrowser(FullscreenProjectBrowser::InitArgs());
      Glib::runTurn(1000);
      return made;
   }();
   return browser;
}

// Keeps what one paint drew, in order, to be drawn again with cairo.
class CapturingRenderer : public iGraphicPrimitivesRenderer
{
public:
   enum Kind
   {
      eRect,
      eLine,
      eText,
      eImage
   };
   struct Item
   {
      Kind kind;
      size_t index;
   };
   void setClipRegion(Zb::Ptr<iRegion>) override {}
   void setAntialiasingEnabled(bool) override {}
   void renderMulti(const RectDescription* r, unsigned n) override { add(rects, eRect, r, n); }
   void renderMulti(const EllipseDescription*, unsigned) override {}
   void renderMulti(const LineDescription* r, unsigned n) override { add(lines, eLine, r, n); }
   void renderMulti(const TextDescription* r, unsigned n) override { add(texts, eText, r, n); }
   void renderMulti(const AlphaRectDescription*, unsigned) override {}
   void renderMulti(const BezierCurveDescription*, unsigned) override {}
   void renderMulti(const ImageDescription* r, unsigned n) override { add(images, eImage, r, n); }
   void renderMulti(const ImageDescriptionEx*, unsigned) override {}

   std::vector<Item> order;
   std::vector<RectDescription> rects;
   std::vector<LineDescription> lines;
   std::vector<TextDescription> texts;
   std::vector<ImageDescription> images;

private:
   template <class T> void add(std::vector<T>& into, Kind kind, const T* records, unsigned count)
   {
      for (unsigned i = 0; i < count; ++i) {
         order.push_back({kind, into.size()});
         into.push_back(records[i]);
      }
   }
};

void setSource(cairo_t* cr, const NormalisedRGB& c)
{
   cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// The lobby's primitives as a program holding its pictures as cairo surfaces and its font
// as a cairo font face would draw them.
struct CairoScene
{
   Zb::Ptr<CapturingRenderer> captured{new CapturingRenderer};
   std::vector<cairo_surface_t*> pictures; // one per image record
   std::vector<std::string> texts;         // UTF-8, one per text record
   cairo_font_face_t* face = nullptr;
   double fontSize = 12;

   CairoScene()
   {
      lobby()->paint(Zb::Ptr<iGraphicPrimitivesRenderer>(captured), kScreen.y);
      for (const ImageDescription& image : captured->images) {
         auto host = Zb::dynamicCast<iHostImage>(image.image);
         const XY<int> size = host ? host->getSize() : XY<int>(1, 1);
         cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x, size.y);
         if (host) {
            Zb::Ptr<iPixelGuard> pixels = host->lock();
            cairo_surface_flush(surface);
            for (int y = 0; y < size.y; ++y)
               std::memcpy(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface),
                           static_cast<const uint8_t*>(pixels->getPixels()) + y * pixels->getStride(), size_t(size.x) * 4);
            cairo_surface_mark_dirty(surface);
         }
         pictures.push_back(surface);
      }
      for (const TextDescription& text : captured->texts)
         texts.emplace_back(toUTF8(text.text).c_str());
      FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
      face = cairo_ft_font_face_create_for_pattern(pattern);
      FcPatternDestroy(pattern);
   }
   ~CairoScene()
   {
      for (cairo_surface_t* s : pictures)
         cairo_surface_destroy(s);
      cairo_font_face_destroy(face);
   }

   void draw(cairo_t* cr) const
   {
      cairo_set_font_face(cr, face);
      cairo_set_font_size(cr, fontSize);
      for (const CapturingRenderer::Item& item : captured->order) {
         switch (item.kind) {
         case CapturingRenderer::eRect: {
            const RectDescription& r = captured->rects[item.index];
            cairo_rectangle(cr, r.bounds.x0, r.bounds.y0, r.bounds.x1 - r.bounds.x0, r.bounds.y1 - r.bounds.y0);
            setSource(cr, r.colour);
            cairo_fill(cr);
            break;
         }
         case CapturingRenderer::eLine: {
            const LineDescription& l = captured->lines[item.index];
            cairo_move_to(cr, l.start.x + 0.5, l.start.y + 0.5);
            cairo_line_to(cr, l.end.x + 0.5, l.end.y + 0.5);
            cairo_set_line_width(cr, l.lineWidth);
            setSource(cr, l.colour);
            cairo_stroke(cr);
            break;
         }
         case CapturingRenderer::eText: {
            const TextDescription& t = captured->texts[item.index];
            cairo_move_to(cr, t.position.x, t.position.y);
            setSource(cr, t.colour);
            cairo_show_text(cr, texts[item.index].c_str());
            break;
         }
         case CapturingRenderer::eImage: {
            const ImageDescription& i = captured->images[item.index];
            cairo_set_source_surface(cr, pictures[item.index], i.destination.x0, i.destination.y0);
            cairo_rectangle(cr, i.destination.x0, i.destination.y0, i.destination.x1 - i.destination.x0,
                            i.destination.y1 - i.destination.y0);
            cairo_fill(cr);
            break;
         }
         }
      }
   }
};

void BM_LobbyRepaint(benchmark::State& state)
{
   FullscreenProjectBrowser* browser = lobby();
   Zb::Ptr<iHostImage> surface = OS()->mediaServices()->createHostSurface(kScreen);
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = surface->getPrimitivesRenderer(true);
   // One untimed paint first, as the cairo scene is captured before its loop: the first
   // paint makes the fonts (and the window they come from) once per process.
   canvas_to_glob(glib_rootcanvas())->paint(renderer, kScreen.y);
   for (auto _ : state)
      canvas_to_glob(glib_rootcanvas())->paint(renderer, kScreen.y);
   benchmark::DoNotOptimize(browser);
}
BENCHMARK(BM_LobbyRepaint)->Unit(benchmark::kMillisecond);

void BM_LobbyPrimitivesWithCairo(benchmark::State& state)
{
   static const CairoScene scene;
   cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScreen.x, kScreen.y);
   for (auto _ : state) {
      cairo_t* cr = cairo_create(target);
      scene.draw(cr);
      cairo_destroy(cr);
      cairo_surface_flush(target);
   }
   state.counters["primitives"] = double(scene.captured->order.size());
   cairo_surface_destroy(target);
}
BENCHMARK(BM_LobbyPrimitivesWithCairo)->Unit(benchmark::kMillisecond);

// The lobby's first button that shows.
Button* firstButton(Glob* under)
{
   for (Glob* child : under->children()) {
      if (auto* button = dynamic_cast<Button*>(child); button && button->isShowing())
         return button;
      if (Button* deeper = firstButton(child))
         return deeper;
   }
   return nullptr;
}

void moveTo(const XY<int>& root)
{
   Event move(eMouseMove);
   move.mouse_.root = root;
   Glob::dispatch(move);
}

Zb::Ptr<iGraphicPrimitivesRenderer> clippedRenderer(const Zb::Ptr<iHostImage>& surface, const Zb::Rectangle<int>& area)
{
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = surface->getPrimitivesRenderer(true);
   renderer->setClipRegion(OS()->windowMgr()->createRegion({area}));
   return renderer;
}

void BM_HoverRepaintsOneButton(benchmark::State& state)
{
   Button* button = firstButton(lobby());
   if (!button) {
      state.SkipWithError("the lobby shows no button");
      return;
   }
   Glob* root = canvas_to_glob(glib_rootcanvas());
   const Zb::Rectangle<int> area = button->surfaceRect(kScreen.y);
   const XY<int> inside(button->getX() + button->width() / 2, button->getY() + button->height() / 2);
   Zb::Ptr<iHostImage> surface = OS()->mediaServices()->createHostSurface(kScreen);
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = clippedRenderer(surface, area);
   bool on = false;
   for (auto _ : state) {
      on = !on;
      // Off the button: a point of the banner's row far to its right.
      moveTo(on ? inside : XY<int>(inside.x, 2));
      root->paint(renderer, kScreen.y, area);
   }
}
BENCHMARK(BM_HoverRepaintsOneButton)->Unit(benchmark::kMicrosecond);

void BM_OneButtonAlone(benchmark::State& state)
{
   Button* button = firstButton(lobby());
   if (!button) {
      state.SkipWithError("the lobby shows no button");
      return;
   }
   const Zb::Rectangle<int> area = button->surfaceRect(kScreen.y);
   Zb::Ptr<iHostImage> surface = OS()->mediaServices()->createHostSurface(kScreen);
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = clippedRenderer(surface, area);
   for (auto _ : state)
      button->paint(renderer, kScreen.y);
}
BENCHMARK(BM_OneButtonAlone)->Unit(benchmark::kMicrosecond);

} // namespace
