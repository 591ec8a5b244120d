// The widget gallery: every widget kind, in each of its states, drawn into one picture and
// compared with tests/fixtures/widget-gallery.png. After an intended change of look, run
//    ZB_GALLERY_WRITE=tests/fixtures/widget-gallery.png build/tests/outside/toolkit/toolkitTest --gtest_filter='Gallery.*'
// from the checkout, look at the picture, and commit it.

#include "outside/toolkit/gallery/Gallery.h"

#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/UifStd.h"
#include "support/ToolkitFixture.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace ZbTest {

std::vector<GallerySection>& gallerySections()
{
   static std::vector<GallerySection> sections;
   return sections;
}

namespace {

struct RootPanel
{
   Glob* area;
   Glob* panel;
   int x, y;
};

std::vector<RootPanel>& rootPanels()
{
   static std::vector<RootPanel> panels;
   return panels;
}

std::vector<std::function<void()>>& tidies()
{
   static std::vector<std::function<void()>> kept;
   return kept;
}

// Runs the sections' tidies however the test ends, newest first.
struct Tidy
{
   ~Tidy()
   {
      rootPanels().clear();
      while (!tidies().empty()) {
         const std::function<void()> tidy = std::move(tidies().back());
         tidies().pop_back();
         tidy();
      }
   }
};

} // namespace

void showOnRootCanvas(Glob* area, Glob* panel, int x, int y)
{
   rootPanels().push_back({area, panel, x, y});
}

void afterGallery(std::function<void()> tidy)
{
   tidies().push_back(std::move(tidy));
}

namespace {

constexpr int kWidth = 1600;
constexpr int kGap = 8;

// The gallery's background: the toolkit's plain window shade.
class GalleryBackground : public Glob
{
public:
   GalleryBackground(int w, int h) : Glob(w, h) {}
   void draw() override { fillRect(0, 0, width(), height(), UifStd::getColourScheme().window(2)); }
};

struct Picture
{
   int width = 0;
   int height = 0;
   std::vector<uint32_t> pixels; // 0xRRGGBB, rows top-down
};

Picture pictureOf(const Zb::Ptr<iHostImage>& image)
{
   Picture out;
   if (!image)
      return out;
   const Zb::Ptr<iPixelGuard> guard = image->lock();
   if (!guard)
      return out;
   const XY<int> size = guard->getSize();
   out.width = size.x;
   out.height = size.y;
   out.pixels.resize(size_t(size.x) * size_t(size.y));
   const auto* bytes = static_cast<const uint8_t*>(guard->getPixels());
   for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x) {
         uint32_t word;
         std::memcpy(&word, bytes + size_t(y) * size_t(guard->getStride()) + size_t(x) * 4, 4);
         out.pixels[size_t(y) * size_t(size.x) + size_t(x)] = word & 0xFFFFFFu;
      }
   return out;
}

} // namespace

class Gallery : public ToolkitFixture
{
};

TEST_F(Gallery, EveryWidgetKindDrawsAsTheStoredPicture)
{
   // Sections flow left to right in rows, in the order of their names.
   std::vector<GallerySection> sections = gallerySections();
   std::sort(sections.begin(), sections.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
   struct Cell
   {
      int x, top;
   };
   std::vector<Cell> cells;
   int x = kGap, top = kGap, rowHeight = 0;
   for (const GallerySection& s : sections) {
      if (x + s.width + kGap > kWidth && x > kGap) {
         x = kGap;
         top += rowHeight + kGap;
         rowHeight = 0;
      }
      cells.push_back({x, top});
      x += s.width + kGap;
      rowHeight = std::max(rowHeight, s.height);
   }
   const int height = top + rowHeight + kGap;

   const Tidy tidy;
   auto* background = new GalleryBackground(kWidth, height);
   for (size_t i = 0; i < sections.size(); ++i) {
      auto* area = new Glob(sections[i].width, sections[i].height, background);
      area->setPos(cells[i].x, height - cells[i].top - sections[i].height);
      area->setIdString(LightweightString<char>(sections[i].name.c_str()));
      sections[i].build(area);
   }
   // Whatever the sections queued (deferred layout, timers) runs before the picture.
   Glib::runTurn(1000);
   // Root-canvas widgets place themselves on the root; they stand over their sections here.
   for (const RootPanel& p : rootPanels())
      if (is_good_glob_ptr(p.panel))
         p.panel->setPos(p.area->getX() + p.x, p.area->getY() + p.y);

   Zb::Ptr<iRootWindow> window = OS()->windowMgr()->createRootWindow();
   ASSERT_TRUE(window);
   Zb::Ptr<iImageBase> canvas = window->createCompatibleImage(XY<int>(kWidth, height));
   auto host = Zb::dynamicCast<iHostImage>(canvas);
   ASSERT_TRUE(host);
   background->paint(canvas->getPrimitivesRenderer(false), height);
   for (const RootPanel& p : rootPanels())
      if (is_good_glob_ptr(p.panel))
         p.panel->paint(canvas->getPrimitivesRenderer(false), height);
   const Picture drawn = pictureOf(host);

   if (const char* out = std::getenv("ZB_GALLERY_WRITE")) {
      ASSERT_TRUE(OS()->imageManager()->saveImage(host, wide(out), 0)) << out;
      GTEST_SKIP() << "gallery written to " << out;
   }
   const Picture stored = pictureOf(OS()->imageManager()->loadImage(ZB_TEST_FIXTURES L"/widget-gallery.png"));
   ASSERT_EQ(stored.width, drawn.width) << "refresh the stored picture (see the head of this file)";
   ASSERT_EQ(stored.height, drawn.height) << "refresh the stored picture (see the head of this file)";
   // Small differences of anti-aliasing pass; a changed widget does not.
   size_t differing = 0;
   for (size_t i = 0; i < drawn.pixels.size(); ++i) {
      const uint32_t a = drawn.pixels[i], b = stored.pixels[i];
      int worst = 0;
      for (int shift = 0; shift < 24; shift += 8)
         worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
      if (worst > 24)
         ++differing;
   }
   EXPECT_LE(differing, drawn.pixels.size() / 2000) << differing << " pixels differ from the stored picture";
}

} // namespace ZbTest
